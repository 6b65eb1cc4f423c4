/* The dialog formats of the container, void unit, variable-set, use_method, use_named_unit and virtual_unit icons of the stdr folder. */
#ifndef VYR_STDR_FORMATS_H
#define VYR_STDR_FORMATS_H

#define VYR_OK_CANCEL "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "

/* container: 25 rows of input and output fields, then the kind */
#define VYR_CONT_TYPES "float|float[]|int[]|char[]|string|special"
#define VYR_CONT_ROW                                                                               \
    "%0:1:0:4b%linp|- %0:5:0:8b%l" VYR_CONT_TYPES " %j   %0:1:0:4b%lout|- %0:5:0:8b%l"            \
    VYR_CONT_TYPES " %j %n "
#define VYR_ROWS4(row) row row row row
inline constexpr char kContainerCreate[] =
    " container - general container unit %n               input dim:                 output dim: %n "
    "%0:0:0:4b%linp|inp %0:5:0:8b%l" VYR_CONT_TYPES " %j   %0:0:0:4b%lout|out %0:5:0:8b%l"
    VYR_CONT_TYPES " %j %n " VYR_ROWS4(VYR_ROWS4(VYR_CONT_ROW)) VYR_ROWS4(VYR_CONT_ROW)
    VYR_ROWS4(VYR_CONT_ROW) "Type will be  %b%l~~~~~plain~container~~~~~|thread_box %n " VYR_OK_CANCEL;
inline constexpr char kContainerConfig[] = " label : %{con|tainer%}%20t  %n " VYR_OK_CANCEL;

/* void unit: 17 input and output dimensions */
#define VYR_VOID_ROW(n) "in_" #n " : %j   out_" #n " : %j %n "
#define VYR_VOID_ROW2(n) "in_" #n ": %j   out_" #n ": %j %n "
inline constexpr char kVoidUnitCreate[] =
    " Make void unit: Enter dimensions: %n " VYR_VOID_ROW(0) VYR_VOID_ROW(1) VYR_VOID_ROW(2)
    VYR_VOID_ROW(3) VYR_VOID_ROW(4) VYR_VOID_ROW(5) VYR_VOID_ROW(6) VYR_VOID_ROW(7) VYR_VOID_ROW(8)
    VYR_VOID_ROW(9) VYR_VOID_ROW2(10) VYR_VOID_ROW2(11) VYR_VOID_ROW2(12) VYR_VOID_ROW2(13)
    VYR_VOID_ROW2(14) VYR_VOID_ROW2(15) VYR_VOID_ROW2(16) VYR_OK_CANCEL;
inline constexpr char kVoidUnitConfig[] = " Label : %12t%lcon|tainer %n  " VYR_OK_CANCEL;

/* variable sets: name, five index limits, 20 record rows, the kind */
#define VYR_VAR_TYPES "float|float[]|int[]|char[]|string"
#define VYR_VAR_ROW "%0:1:0:4b%lfld|- %0:4:0:8b%l" VYR_VAR_TYPES " %j %n "
inline constexpr char kVarUnitCreate[] =
    " var units - use variable sets %n name of variable set:: %n %{var%}%40t %n var_def: %%S to "
    "save, %%B to save binary %n index limits for array dimensions: %n dim 0: %1i  index limit = 0 "
    "makes %n dim 1: %1'%j  a dimension \"dynamic\". %n dim 2: %1'%j  var_set, var_get: %n dim 3: "
    "%1'%j  omit index limits %n dim 4: %1'%j  for linear indexing %n record format:  dim:  %n "
    "%0:0:0:4b%lfld|inp %0:4:0:8b%l" VYR_VAR_TYPES " %j %n " VYR_ROWS4(VYR_ROWS4(VYR_VAR_ROW))
    VYR_VAR_ROW VYR_VAR_ROW VYR_VAR_ROW
    "%[%0:1:1b%lvar_def %b%lvar_set %b%lvar_get  - unit %n " VYR_OK_CANCEL;

inline constexpr char kUseMethodCreate[] =
    " unit use_method - call other unit by name %n name of method:   %40t %n input  data transfer "
    "policy: %n                   %2'%0:1:0:25b%ltransfer~all~`pins|only~connected~`pins %n output "
    "data transfer policy: %n                   "
    "%1'%0:2:1:25b%l`by~reference|`by~redirection|`by~copy %n \"by redirection\": used unit is "
    "made to write into %n                   interface of calling use_method. %n                  "
    " This is the recommended default. %n \"by copy\"       : normal operation of used unit and %n"
    "                   copy of outputs into use_method  %n                   afterwards. Slowest "
    "but safest mode. %n \"by reference\"  : outputs of used unit only referenced %n              "
    "     by use_method unit. Fastest, but %n                   multiple refs cause side effects. "
    "%n%n " VYR_OK_CANCEL;

/* use_named_unit and virtual_unit: 13 interface rows joined by " %n " */
#define VYR_NAMED_TYPES "float|float[]|int16[]|byte[]|string|special"
#define VYR_NAMED_ROW(first, n, sp, second)                                                        \
    first "%l" VYR_NAMED_TYPES " in_" #n sp "[%j] -> field %j   field %j -> " second               \
          "%l" VYR_NAMED_TYPES " out_" #n sp "[%j] %n "
#define VYR_NAMED_ROWS                                                                             \
    VYR_NAMED_ROW("%0:5:0:7b", 0, " ", "%0:5b") VYR_NAMED_ROW("%0:5b", 1, " ", "%0:5b")           \
    VYR_NAMED_ROW("%0:5b", 2, " ", "%0:5b") VYR_NAMED_ROW("%0:5b", 3, " ", "%0:5b")               \
    VYR_NAMED_ROW("%0:5b", 4, " ", "%0:5b") VYR_NAMED_ROW("%0:5b", 5, " ", "%0:5b")               \
    VYR_NAMED_ROW("%0:5b", 6, " ", "%0:5b") VYR_NAMED_ROW("%0:5b", 7, " ", "%0:5b")               \
    VYR_NAMED_ROW("%0:5b", 8, " ", "%0:5b") VYR_NAMED_ROW("%0:5b", 9, " ", "%0:5b")               \
    VYR_NAMED_ROW("%0:5b", 10, "", "%0:5b") VYR_NAMED_ROW("%0:5b", 11, "", "%0:5b")               \
    VYR_NAMED_ROW("%0:5b", 12, "", "%b")
#define VYR_VIRTUAL_TYPES "float|float[]|int16[]|byte[]|string"
#define VYR_VIRTUAL_ROW(first, n, sp, second)                                                      \
    first "%l" VYR_VIRTUAL_TYPES " in_" #n sp "[%j] -> field %j   field %j -> " second             \
          "%l" VYR_VIRTUAL_TYPES " out_" #n sp "[%j] %n "
#define VYR_VIRTUAL_ROWS                                                                           \
    VYR_VIRTUAL_ROW("%1'%0:4:0:7b", 0, " ", "%1'%0:4b")                                            \
    VYR_VIRTUAL_ROW("%1'%0:4b", 1, " ", "%1'%0:4b") VYR_VIRTUAL_ROW("%1'%0:4b", 2, " ", "%1'%0:4b") \
    VYR_VIRTUAL_ROW("%1'%0:4b", 3, " ", "%1'%0:4b") VYR_VIRTUAL_ROW("%1'%0:4b", 4, " ", "%1'%0:4b") \
    VYR_VIRTUAL_ROW("%1'%0:4b", 5, " ", "%1'%0:4b") VYR_VIRTUAL_ROW("%1'%0:4b", 6, " ", "%1'%0:4b") \
    VYR_VIRTUAL_ROW("%1'%0:4b", 7, " ", "%1'%0:4b") VYR_VIRTUAL_ROW("%1'%0:4b", 8, " ", "%1'%0:4b") \
    VYR_VIRTUAL_ROW("%1'%0:4b", 9, " ", "%1'%0:4b")                                                \
    VYR_VIRTUAL_ROW("%1'%0:4b", 10, "", "%1'%0:4b")                                                \
    VYR_VIRTUAL_ROW("%1'%0:4b", 11, "", "%1'%0:4b") VYR_VIRTUAL_ROW("%1'%0:4b", 12, "", "%1'%b")
#define VYR_NAMED_TAIL                                                                             \
    "- negative field numbers count backwards (-1.. = highest field nr..) %n "                     \
    "- refer to a composite field by treating its pins as a sequence of non-composite fields %n "  \
    "  that share the same position, but differ in data type [requires to use ALL pins!]  %n "     \
    VYR_OK_CANCEL
#define VYR_NAMED_HEADER                                                                           \
    "input fields:                                          output fields: %n "
inline constexpr char kUseNamedCreate[] =
    " use_named_unit - use other unit in its place %n name of unit to use:  %40t %n Specify "
    "interface & mapping to fields of unit to use: %n " VYR_NAMED_HEADER VYR_NAMED_ROWS VYR_NAMED_TAIL;
inline constexpr char kVirtualCreate[] =
    " virtual_unit - reference outer unit as operand: %n reference operand at position:  %1:100:1i "
    "%n Specify interface & mapping to fields of referenced unit: %n " VYR_NAMED_HEADER
    VYR_VIRTUAL_ROWS VYR_NAMED_TAIL;

#endif

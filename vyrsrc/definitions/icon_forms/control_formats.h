/* The dialog formats of the control and routing icons: loops, conditionals, operators,
 * switches, mergers and splitters. */
#ifndef VYR_CONTROL_FORMATS_H
#define VYR_CONTROL_FORMATS_H

inline constexpr char kBreakUnitCreate[] =
    " break_unit - break out of loop %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kReturnUnitCreate[] =
    " return_unit - return to host level %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kNoOpCreate[] =
    " no_op - protect successors from execution: %n   # of successors to protect: %1i %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kWhileIdleCreate[] =
    " while_idle - iterate operands during idle time %n "
    "nr of operands:                      %1i %n "
    "target interval between invocations: %0:10000000:100f msec %n "
    "%0:1:1b%lforbid|allow concurrent invocation with RUX GUIs %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kVarInfoCreate[] =
    " var_info - retrieve info about var_unit %n name of var_unit:: %{var%}%20t %n "
    "nr of dimensions: %1i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kIfOpCreate[] =
    " unit if_op - conditional execution of unit(s) %n # of operand units: %1i %n "
    "Boolean expression to use: %n %60t %n use x0..x9 as input variables %n "
    "out_0 = numeric value %n out_1 = binary truth value [0/1] %n "
    "out_2 = binary complement  [1/0] %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* for_op and for_loop: the counts and the mode buttons of a loop over the
 * successors in the queue */
#define VYR_FOR_HEAD(name)                                                                         \
    " " name " - iterate successors in queue: %n   # of successors to iterate:  m = %1i %n "       \
    "  # of iterations (>0)      : nr = %1i %n "                                                   \
    "Mode choice:     single exec_unit():  single adapt_unit(): %n "                              \
    "                  nr iterations of:    nr iterations of: %n "                                \
    "%[%0:1:1:12b      %lno_adapt     e(1)..e(m);           -- %n "                               \
    "%b%lexec+adapt      e(1)..e(m)a(m)..a(1);      -- %n "                                       \
    "%b%ladapt1           e(1)..e(m);       a(m)..a(1); %n "                                      \
    "%b%ladapt2           e(1)..e(m);   e(m)a(m)..e(1)a(1); %n%] "
#define VYR_FOR_TAIL                                                                               \
    "e(i),a(i) = exec_unit,adapt_unit(successor_i) %n "                                            \
    "Further options: %40t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "

inline constexpr char kForOpCreate[] = VYR_FOR_HEAD("for_op") VYR_FOR_TAIL;

inline constexpr char kVirtualForOpCreate[] =
    " virtual_for_op - iterate successors of container: %n "
    "  # of inner successors to iterate:  m = %1i %n "
    "  # of outer successors to iterate:  n = %1i %n "
    "  # of iterations (>0)            : nr = %1i %n "
    "Mode choice:     single exec_unit():  single adapt_unit(): %n "
    "                  nr iterations of:    nr iterations of: %n "
    "%[%0:1:1:12b      %lno_adapt     e(1)..E(n);          -- %n "
    "%b%lexec+adapt      e(1)..E(n)A(n)..a(1);      -- %n "
    "%b%ladapt1           e(1)..E(n);       A(n)..a(1); %n "
    "%b%ladapt2           e(1)..E(n);   E(n)A(n)..e(1)a(1); %n%] "
    "e(i),a(i) = exec_unit,adapt_unit(inner successor_i) %n "
    "E(i),A(i) = exec_unit,adapt_unit(outer successor_i) %n Further options: %40t %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kForLoopCreate[] =
    VYR_FOR_HEAD("for_loop") "%b%lalways|once %n " VYR_FOR_TAIL;

inline constexpr char kForLoopConfig[] =
    " %d%lReset %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kMergerCreate[] =
    " Make merger unit: %n Enter input dimensions: %n in_0 : %j  %n in_1 : %j  %n "
    "in_2 : %j  %n in_3 : %j  %n in_4 : %j  %n in_5 : %j  %n in_6 : %j  %n in_7 : %j  %n "
    "in_8 : %j  %n in_9 : %j  %n in_10: %j  %n in_11: %j  %n in_12: %j  %n in_13: %j  %n "
    "in_14: %j  %n in_15: %j  %n in_16: %j  %n output field: %b%lunpacked|packed %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSplitterCreate[] =
    " Make splitter unit: %n Enter output dimensions: %n out_0 : %j  %n out_1 : %j  %n "
    "out_2 : %j  %n out_3 : %j  %n out_4 : %j  %n out_5 : %j  %n out_6 : %j  %n out_7 : %j  %n "
    "out_8 : %j  %n out_9 : %j  %n out_10: %j  %n out_11: %j  %n out_12: %j  %n out_13: %j  %n "
    "out_14: %j  %n out_15: %j  %n out_16: %j  %n input field: %b%lunpacked|packed %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSwitchInputCreate[] =
    " switch_input - switch one of a set %n                of vector inputs to output %n "
    "vector dimension   :  %1i %n # of input channels:  %2i %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSwitchOutputCreate[] =
    " switch_output - switch one of a set %n                 of vector outputs to input %n "
    "vector dimension    :  %1i %n # of output channels:  %2i %n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSwitchInputConfig[] =
    " switch_input - switch one of a set %n                of vector inputs to output %n "
    "select input # %0i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSwitchOutputConfig[] =
    " switch_output - switch one of a set %n                 of vector outputs to input %n "
    "select output # %0i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kSwitchOpCreate[] =
    " switch_op - execute selected operand %n list of case labels: %n %50:4t %n "
    "%1'%0:1:0:15b%ladditional|no~additional \"default-case\" operand.%n "
    "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

inline constexpr char kCtrlOpCreate[] =
    " ctrl_op - %n position of first operand: %1'%1i %n # of operands:             %1i %n "
    "Triggers: %n %40:5t %n Responses: %n %40:5t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

#endif

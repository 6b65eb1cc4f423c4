/* rux_prog.h: the scripting language: compiler, executor, packages and the scripted unit. */
#ifndef RUX_PROG_H
#define RUX_PROG_H

#include <stdint.h>

#include "rux_plot.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Limits of the executor
 * ====================================================================== */

#define PROG_STACK_SLOTS     5000  /* value-stack slots of 4 bytes                  */
#define PROG_STACK_ALERT     4950  /* slots above a run's base that stop a call      */
#define PROG_STATIC_CONTEXTS 1000  /* contexts kept in the static table             */
#define PROG_AUX_BYTES       10000 /* arena of small per-call blocks                */
#define PROG_AUX_BLOCK       500   /* blocks from this size on come from the heap   */
#define PROG_MAX_METHODS     20    /* methods of a program; method 0 is "main"      */
#define PROG_MAX_FUNCTIONS   100   /* source functions of a program                 */
#define PROG_FUN_PTR_SLOTS   10    /* function-pointer slots of a program           */
#define PROG_BUILTIN_SLOTS   30    /* name slots of the built-in scalar functions   */
#define PROG_BUILTIN_COUNT   27    /* built-in scalar functions in use              */

/* Sentinel variable indices passed between lookups and their callers. */
#define VAR_NOT_FOUND       9999990 /* no such variable; also a catch without pattern */
#define VAR_ALREADY_DEFINED 9999991 /* the name exists in the scope                   */
#define VAR_NO_FUNCTION     9999992 /* automatic variable asked outside any function  */

/* ======================================================================
 * Variable type words: element kind in bits 0..11, flags above
 * ====================================================================== */

#define VK_FLOAT             0x0         /* float                                        */
#define VK_SCALAR            0x2         /* "scalar" or implicit float                   */
#define VK_INT               0x4         /* int                                          */
#define VK_CHAR              0x8         /* char                                         */
#define VK_BYTE              0x10        /* byte                                         */
#define VK_CONST_TEXT        0x20        /* constant text                                */
#define VK_CONST_FLOAT       0x40        /* named float constant                         */
#define VK_CONST_INT         0x80        /* named int constant                           */
#define VK_CLASS             0x800       /* class or struct instance                     */
#define VK_MASK              0xfff       /* the element-kind bits                        */
#define VAR_LOCAL            0x1000      /* declared in a function body                  */
#define VAR_INP              0x2000      /* carries an input pin                         */
#define VAR_OUT              0x4000      /* carries an output pin                        */
#define VAR_ARRAY            0x8000      /* array, also array parameter                  */
#define VAR_RESIZABLE        0x10000     /* pointer variable                             */
#define VAR_OWNS_DATA        0x20000     /* owns its element block                       */
#define VAR_FLOAT            0x40000     /* element type float                           */
#define VAR_INT              0x80000     /* element type int                             */
#define VAR_BYTES            0x100000    /* one-byte elements                            */
#define VAR_OUT_ARRAY_MEMBER 0x200000    /* class member declared as output array        */
#define VAR_EXTERN           0x800000    /* data belong to another owner                 */
#define VAR_NEW_FIELD        0x1000000   /* the pin starts a new field                   */
#define VAR_NOSAVE           0x2000000   /* not saved with the unit                      */
#define VAR_STRUCT_ELEMENT   0x40000000  /* element of a script struct definition        */
#define VAR_BORROWED         0x80000000u /* class record that borrows its instance       */

/* ======================================================================
 * Instructions
 * ====================================================================== */

/* One operand word, as wide as a pointer: an integer (variable index, jump
 * target, count), a float constant or an address, by the kind. */
typedef union prog_operand {
    intptr_t i;    /* integer view                                       */
    float f;       /* float view (constants, vector signs)               */
    void *p;       /* address view (definitions, texts)                  */
    const char *s; /* text view                                          */
} prog_operand;

/* One instruction; kinds 0..315, 320 + n calls a package function with n
 * arguments. Jump targets index the program's instruction array. */
typedef struct prog_instruction {
    int32_t kind;   /* instruction kind                                   */
    prog_operand a; /* first operand: destination, index bound, pattern   */
    prog_operand b; /* second operand: variable, target, constant, ...    */
    prog_operand c; /* third operand, used by a few kinds                 */
    uint16_t fast;  /* package call may take the simple call path         */
    uint16_t line;  /* source line (low 16 bits)                          */
} prog_instruction;

/* Entry labels: instructions 1..6 jump to them. */
#define PROG_LABEL_EXEC   1
#define PROG_LABEL_ADAPT  2
#define PROG_LABEL_INIT   3
#define PROG_LABEL_RESET  4
#define PROG_LABEL_REMOVE 5
#define PROG_LABEL_CTRL   6

/* ======================================================================
 * Program records shared by the compiler and the executor
 * ====================================================================== */

/* A sorted name table with one integer per name. */
typedef struct symbol_t {
    int n;        /* number of names                                     */
    int capacity; /* room of the two arrays                              */
    int *values;  /* per name: variable index or position                */
    char **names; /* owned names in ascending strcmp order               */
} symbol_t;

/* The static variables of a program. The per-variable arrays are addressed
 * by the negative index: each pointer points one past its last slot. */
typedef struct static_var_t {
    int n;              /* number of static variables                    */
    int capacity;       /* room of the per-variable arrays               */
    int words_used;     /* storage words in use                          */
    int words_capacity; /* storage words allocated                       */
    float **adr;        /* per variable: address of its data             */
    float ***adr_loc;   /* per variable: the slot that holds the address */
    int *dim;           /* per variable: element count                   */
    int **dim_loc;      /* per variable: the slot that holds the count   */
    int *type;          /* per variable: type word                       */
    float *storage;     /* 4-byte words holding the statics' data        */
    symbol_t *names;    /* top-level names with their indices            */
    int n_saved_top;    /* top-level variables saved with the unit       */
    int n_saved_all;    /* all variables saved with the unit             */
} static_var_t;

struct prog_method_t;
struct class_def_t;
struct function_def_t;
struct loadlib_t;

/* Function kinds. */
#define PROG_FUN_VOID    0
#define PROG_FUN_FLOAT   1
#define PROG_FUN_INT     2
#define PROG_FUN_PUBLIC  3
#define PROG_FUN_UNTYPED 4

/* One source function of a program. */
typedef struct function_t {
    char *name;                   /* owned name                                   */
    char *signature;              /* one type character per parameter             */
    int kind;                     /* PROG_FUN_VOID .. PROG_FUN_UNTYPED            */
    struct prog_method_t *method; /* method record of a public function           */
    int n_params;                 /* number of parameters                         */
    int n_auto_params;            /* parameters with automatic slots              */
    int n_array_params;           /* "*", "&", "%" and "$" parameters             */
    int n_text_params;            /* "$" parameters                               */
    int n_struct_params;          /* struct parameters                            */
    int n_vars;                   /* automatic variables, parameters included     */
    int first_static;             /* static index of the function's first static  */
    symbol_t *statics;            /* the function's own statics                   */
    symbol_t *autos;              /* its automatic variables                      */
    float *storage;               /* initial image of the locals (4-byte words)   */
    int *offsets;                 /* word offset of local v - n_auto_params       */
    int context_size;             /* run-time context size in bytes               */
    int storage_used;             /* bytes of the image in use                    */
    int storage_capacity;         /* words of the image allocated                 */
    int *dims;                    /* per automatic variable: element count        */
    int *types;                   /* per automatic variable: type word            */
    int var_capacity;             /* room of the per-variable arrays              */
    int entry;                    /* index of the first instruction of the body   */
    int end;                      /* index of the body's last instruction         */
    int n_saved_statics;          /* own statics saved with the unit              */
} function_t;

/* One entry of a program's type table. */
typedef struct prog_type_t {
    char *name;    /* owned type name                                    */
    char pin_type; /* pin type character                                 */
} prog_type_t;

/* One method of a program: "main" or a public function, with the
 * variables bound to the unit's pins. */
typedef struct prog_method_t {
    function_t *function;             /* source function; NULL for "main"          */
    char *name;                       /* owned method name                         */
    int n_inputs;                     /* input entries                             */
    int n_outputs;                    /* output entries                            */
    int *input_size;                  /* per input entry: element count            */
    int *output_size;                 /* per output entry: element count           */
    int *input_var;                   /* per input entry: variable index           */
    int *output_var;                  /* per output entry: variable index          */
    int *input_pin;                   /* per input entry: first pin (0 new field)  */
    int *output_pin;                  /* per output entry: first pin               */
    int n_input_fields;               /* input field descriptions                  */
    int n_output_fields;              /* output field descriptions                 */
    char **input_type;                /* per input entry: owned pin type text      */
    char **output_type;               /* per output entry: owned pin type text     */
    int *input_elem;                  /* per input entry: element kind             */
    int *output_elem;                 /* per output entry: element kind            */
    float ***input_data;              /* per input entry: slot of the data address */
    float ***output_data;             /* per output entry: slot of the address     */
    struct class_def_t **input_class; /* per class entry: its class          */
    int *input_n_elements;            /* per class entry: accessed elements        */
    int **input_elem_dims;            /* per class entry: static dimension slot    */
    float ***input_elem_vars;         /* per class entry: static value slot        */
    float *float_shadow;              /* floats last copied from scalar inputs     */
    int *int_shadow;                  /* ints last copied from scalar inputs       */
    unsigned char *byte_shadow;       /* bytes last copied from scalar inputs      */
    char **input_field_text;          /* per input field: owned description        */
    char **output_field_text;         /* per output field: owned description       */
    unitptr unit;                     /* unit whose pins are bound now             */
    int flags;                        /* 1: runs operands, 2: container operands   */
} prog_method_t;

/* The imported packages of a program and what the compiler collected
 * from them; filled and released by the package loader. */
typedef struct prog_imports_t {
    int finalized;                        /* imports finalized                  */
    int n_loadlibs;                       /* imported packages                  */
    struct loadlib_t **loadlibs;          /* the packages                       */
    unsigned char **function_use;         /* per package: used functions        */
    unsigned char **class_use;            /* per package: used classes          */
    unsigned char **const_use;            /* per package: used constants        */
    void **userobj;                       /* per package: the user object       */
    int n_functions;                      /* collected functions                */
    struct function_def_t **functions;    /* their definitions                  */
    char **function_names;                /* their names                        */
    int n_classes;                        /* collected classes, structs last    */
    struct class_def_t **classes;         /* their definitions                  */
    char **class_names;                   /* their names                        */
    int n_struct_classes;                 /* of them made from script structs   */
    int n_constants;                      /* collected constants                */
    char **constant_names;                /* their names                        */
    struct function_def_t **fun_ptr_defs; /* free functions of function pointers */
} prog_imports_t;

/* The program record of a scripted unit. */
typedef struct prog_data {
    int n_methods;                            /* methods, 1..20; 0 is "main"               */
    prog_method_t **methods;                  /* 20 method slots                           */
    char *unit_name;                          /* name the program's messages cite          */
    unitptr unit;                             /* the scripted unit                         */
    prog_instruction *instructions;           /* NULL when the program did not translate   */
    char *error_text;                         /* owned compiler error text                 */
    char *source;                             /* kept source text ("#debug")               */
    static_var_t *statics;                    /* static variables                          */
    int n_types;                              /* entries of the type table                 */
    prog_type_t *types;                       /* type table                                */
    int n_functions;                          /* source functions                          */
    function_t **functions;                   /* indexed by operand b of a call            */
    prog_imports_t imports;                   /* imported packages                         */
    int is_exception_handler;                 /* the main program is one catch chain       */
    int status;                               /* 0, -252 uncaught exception, -255 stop     */
    int errtype_index;                        /* static index of "errtype"                 */
    int program_number;                       /* from a process-wide compilation counter   */
    char interface[5];                        /* interface code of X, Y, Z, T              */
    int fun_ptr_function[PROG_FUN_PTR_SLOTS]; /* function id per slot              */
    int fun_ptr_class[PROG_FUN_PTR_SLOTS];    /* class index per slot              */
    int debug_mode;                           /* debug switches each run starts with       */
    int break_count;                          /* 0 stop at breaks, n skip n, <0 skip all   */
    prog_instruction *err_instruction;        /* instruction of the last run-time error  */
} prog_data;

/* The record that each call of a script function pushes. */
typedef struct prog_context_t {
    function_t *function;        /* the called function                          */
    float **vars;                /* value addresses; heads the table block       */
    int *saved_dim_type;         /* caller's dimensions and type words (2n)      */
    int *shifts;                 /* index shifts of the callee's variables       */
    float *locals;               /* local value block                            */
    int n_byte_copies;           /* byte arrays converted for this call          */
    float **byte_copies;         /* their float copies                           */
    unsigned char **byte_arrays; /* the byte arrays they were made from          */
    int *byte_counts;            /* their element counts                         */
    int **refs;                  /* reference counters taken on struct arguments */
    int *ref_room[4];            /* inline room for four of them                 */
    struct prog_context_t *prev; /* the caller's context                         */
    prog_instruction *call;      /* the call instruction the return goes back to */
    float *arg_base;             /* first slot of the call's arguments           */
} prog_context_t;

/* ======================================================================
 * The current program (set whenever a program is compiled or runs)
 * ====================================================================== */

RUX_API extern prog_data *gpProgData;               /* program compiled or run     */
RUX_API extern prog_instruction *gpInstructionBase; /* its instruction array       */
RUX_API extern static_var_t *gpStatic;              /* its static variables        */
RUX_API extern symbol_t *gpGlobal;                  /* its top-level names         */
RUX_API extern float **gppfStaticVar;               /* static addresses            */
RUX_API extern float ***gpppfStaticVar;             /* static address slots        */
RUX_API extern int *gpiStaticDim;                   /* static element counts       */
RUX_API extern int **gppiStaticDim;                 /* static count slots          */
RUX_API extern int *gpiStaticType;                  /* static type words           */
RUX_API extern function_t *gpCurrentFunction;       /* running or compiled function */
RUX_API extern int *gpiAutoDim;                     /* its element counts          */
RUX_API extern int *gpiAutoType;                    /* its type words              */
RUX_API extern float **gppfAutoVar;                 /* automatic addresses         */
RUX_API extern int *gpiCurrentIndexShift;           /* automatic index shifts      */
RUX_API extern int *gpiFunctionForFunPtrId;         /* function id per slot        */
RUX_API extern int *gpiClassIndexForFunPtrId;       /* class index per slot        */

RUX_API void set_static_var_pointers(prog_data *prog);
RUX_API void set_current_function(function_t *function);
RUX_API void set_fun_ptr_access(prog_data *prog);
RUX_API void init_fun_ptr_access(void);

/* ======================================================================
 * The compiler's token reader
 * ====================================================================== */

RUX_API extern int giCurrentProgLine; /* source line of the token last read     */
/* With a text: restarts the reader on it (NULL result); with NULL: the next
 * token, valid for three more reads, or NULL at the end of the text. */
RUX_API char *rux_get_prog_token(char *text);
/* Puts the last token back; at most three in a row. */
RUX_API void rux_unget_prog_token(void);

/* ======================================================================
 * The compiler: programs, method records and diagnostics
 * ====================================================================== */

/* Compiles source for the interface code and the sizes of X, Y, Z and T
 * into prog (NULL: a new record); the record, with instructions NULL and
 * error_text set when the program did not translate. */
RUX_API prog_data *CompileProgram(char *source, const char *code, int nx, int ny, int nz, int nt,
                                  prog_data *prog);
/* The record's error text when its program did not translate, else NULL. */
RUX_API char *CompilationErrors(prog_data *prog);
/* Characters of the source before the last compile error. */
RUX_API int prog_error_position(void);
/* Frees a program record and all it owns. */
RUX_API void free_prog_data(prog_data *prog);
/* Set while a constant expression is compiled. */
RUX_API extern int giAllowOnlyConstExpr;
/* Field formats of a method's inputs or outputs (owned strings), their
 * number through n_fields; the methods and their entries on standard output. */
RUX_API char **rux_inpdesc_of(int method, int *n_fields, prog_data *prog);
RUX_API char **rux_outdesc_of(int method, int *n_fields, prog_data *prog);
RUX_API void print_interface(prog_data *prog);
/* Appends "%6i %s" (program number, text) to the diagnostics file. */
RUX_API void rux_add_prog_message(int program_number, const char *text);

/* ======================================================================
 * Running programs
 * ====================================================================== */

/* Runs prog from instruction start of array; returns the top slot's value. */
RUX_API float ExecuteInstructions0(float initial, prog_instruction *array, int start, int mode,
                                   prog_data *prog);
/* Runs prog from entry label 1..4 with no context; status -252: uncaught. */
RUX_API float ExecuteInstructions(int label, prog_data *prog);
/* Runs public function method of prog on value; 0 for no such method. */
RUX_API int CallPublicFunction(int value, int method, prog_data *prog);

/* Script function calls. */
RUX_API int CallFunction(float *top, int mode, int depth, prog_instruction *call);
RUX_API prog_instruction *ReturnFromFunction(float **top);
RUX_API void pop_current_context(void);
RUX_API void ClearContextStack(void);

/* Run-time errors: exceptions a catch can take, and printed reports. */
RUX_API int RuntimeException(prog_instruction *at, const char *type, const char *format, ...);
RUX_API int RuntimeError(prog_instruction *at, const char *format, ...);
RUX_API void OutOfBoundsMsg1(prog_instruction *at, int index, int v);
RUX_API void prog_throw(const char *type, const char *format, ...);
RUX_API void prog_throw_hook(const char *type, const char *text);
RUX_API int prog_exception(void);
RUX_API void rux_set_prog_errinstruc(prog_instruction *at);
RUX_API prog_instruction *rux_prog_errinstruc(void);

/* Script system commands: null when the user's permission file permits the
 * command, else the reason (a fixed text); the run returns the command's
 * wait status, or 0 after a refusal raised as "badop:denied" at `at`. */
RUX_API const char *IllegalSystemCall(const char *command);
RUX_API double ExecuteSystemCall(const char *command, prog_instruction *at);
/* The same for natively compiled script functions (no instruction of their own). */
RUX_API double rux_prog_checked_system(const char *command);
/* Pointer variables and class objects for natively compiled script functions:
 * a static pointer (negative index v) made anew or resized to n elements (the
 * new data address, null for none); a local pointer of elements of size bytes
 * whose count is *count, freed and made anew zero-filled, or reallocated with
 * the added elements zero-filled (the new address; n < 1 frees it); the data
 * of the object that class variable v holds. */
RUX_API void *GLOBAL_NEW__fn(int v, int n);
RUX_API void *GLOBAL_RESIZE__fn(int v, int n);
RUX_API void *LOCAL_NEW__fn(void *pointer, int size, int *count, int n);
RUX_API void *LOCAL_RESIZE__fn(void *pointer, int size, int *count, int n);
RUX_API void *OBJ__Ptr(int v);
/* A method call from compiled code: OBJ__Bind makes the instance of static
 * class variable v the current one, as the interpreter does for a method
 * call, keeps the previous binding in saved[2] and returns the instance's
 * data; for a variable without an instance it raises the run-time error
 * (naming method) and returns null. OBJ__Unbind restores the binding. */
RUX_API void *OBJ__Bind(int v, const char *method, void **saved);
RUX_API void OBJ__Unbind(void **saved);
/* As OBJ__Bind for element i of static class array v, which becomes the
 * array's current element; a bad index or an empty element raises the
 * run-time error and gives null. */
RUX_API void *OBJ__BindEl(int v, int i, const char *method, void **saved);
/* The instance of static class variable v as argument number (from 1) of a
 * call from compiled code; for a variable without an instance it raises the
 * run-time error and returns null, and the call is not made. */
RUX_API void *OBJ__Arg(int v, int number);
RUX_API const char *rux_name_of_prog_unit(void);

/* The error variables errtype and errtext of the current program. */
RUX_API void rux_set_prog_error(const char *type, const char *text);
RUX_API const char *rux_prog_errtype(void);
RUX_API const char *rux_prog_errtext(void);

/* ======================================================================
 * Executor services
 * ====================================================================== */

RUX_API int prog_set_debug_mode(int mode);
RUX_API int get_instruction_offset(prog_instruction **p);
RUX_API int get_int_instruction_offset(prog_instruction **p);
RUX_API int prog_current_index_shift(int v);
RUX_API int prog_clipped_index_shift(int v, int limit);
RUX_API int prog_clipped_index_shift2(int v, int dim, int *rest);
RUX_API void *rux_get_current_classvar(void);
RUX_API void *rux_set_current_classvar(void *var);
/* The operand service of the scripted unit. */
typedef int (*RuxInstructionService)(int service, int mode, int position, const char *name,
                                     int method, prog_data *prog);
RUX_API void prog_set_rux_instruction(RuxInstructionService service);
RUX_API float *get_prog_var_stack(void);
RUX_API void set_prog_var_stack(float *slot);
RUX_API void do_print_stack(const char *title, int n, float *top);
/* Texts from array variables and growing heap texts. */
RUX_API char *StrFromArrayVar(int v, int k);
RUX_API char *append_str(char *text, const char *more);

/* Element conversions for argument passing; the caller frees the result. */
RUX_API float *float_from_byte_vec(const unsigned char *bytes, int n);
RUX_API short *short_from_int_vec(const int *ints, int n);
RUX_API unsigned short *ushort_from_int_vec(const int *ints, int n);
RUX_API unsigned char *byte_from_float_vec(const float *floats, int n);
RUX_API double *double_from_float_vec(const float *floats, int n);
RUX_API char *str_from_float_vec(const float *floats, int n);
RUX_API int ArgsRuleOutSimpleContext(const char *types);

/* ======================================================================
 * Built-in scalar functions
 * ====================================================================== */

typedef double (*ProgBuiltinFunction)(double x);
RUX_API extern const char *apcBuiltinFunctionName[PROG_BUILTIN_SLOTS];
RUX_API extern ProgBuiltinFunction apBuiltinFunction[PROG_BUILTIN_SLOTS];
RUX_API int find_index_of_builtin_function(const char *name);
RUX_API double fermi(double x);
RUX_API double step(double x);
RUX_API double noneg(double x);
RUX_API double rnd(double x);
RUX_API double grnd(double x);
RUX_API float prog_grnd_function(float x);

/* ======================================================================
 * Packages: argument records, function, class and package definitions
 * ====================================================================== */

#define PROG_MAX_PACKAGE_ARGS    50  /* arguments of one package function ("?" too) */
#define PROG_MAX_TEMPLATE_PARAMS 10  /* template parameters T0..T9 of a class        */
#define PROG_PACKAGE_NAME_MAX    99  /* characters of a class or parent name         */
#define PROG_PACKAGE_FILE_MAX    299 /* characters of a parent's package file        */

/* One argument of a package function, filled by the declaration converter
 * and kept by the definition. A member variable has one record; the
 * converter's arrays hold one record after the last argument for marks of
 * the result. */
typedef struct arg_info_t {
    int code;                               /* type code byte, as a signed value       */
    char direction;                         /* ' ' none, '<' out, '>' in, '-' inout;   */
                                            /* members: '=' readonly, '~' dyn          */
    char *prototype;                        /* function pointer: result + argument codes */
    int n_prototype_templates;              /* template codes in the prototype         */
    struct class_def_t **prototype_classes; /* classes of its class arguments          */
    char **prototype_class_names;           /* their names, NULL-terminated (owned)    */
    char *class_name;                       /* class argument's name until resolved    */
    float default_value;                    /* default; NaN when there is none         */
    char *name;                             /* argument name (owned)                   */
    struct class_def_t *class_def;          /* class of a class argument               */
} arg_info_t;

/* Function kinds of package definitions. */
#define PKG_FREE_FUNCTION   0 /* free function                                  */
#define PKG_METHOD          1 /* method                                         */
#define PKG_CONSTRUCTOR     2 /* constructor                                    */
#define PKG_OBJECT_METHOD   3 /* method returning a class instance              */
#define PKG_OBJECT_FUNCTION 4 /* free function returning a class instance       */
#define PKG_STRUCT_CONSTR   5 /* constructor of a class made from a script struct */

/* Result type words of package definitions (the compiler's type words). */
#define PKG_T_FLOAT      0x0        /* float                                   */
#define PKG_T_INT        0x4        /* int                                     */
#define PKG_T_CHAR       0x8        /* char                                    */
#define PKG_T_BYTE       0x10       /* byte                                    */
#define PKG_T_SHORT      0x100      /* short                                   */
#define PKG_T_USHORT     0x200      /* unsigned short                          */
#define PKG_T_DOUBLE     0x400      /* double                                  */
#define PKG_T_CLASS      0x800      /* class instance                          */
#define PKG_T_VOID       0x4000000  /* no result                               */
#define PKG_T_FLOATS     0x48000    /* float array                             */
#define PKG_T_INTS       0x88004    /* int array                               */
#define PKG_T_TEXT       0x108008   /* text                                    */
#define PKG_T_BYTES      0x108010   /* byte array                              */
#define PKG_T_MEMBER     0x2400000  /* added for a member variable             */
#define PKG_T_MEMBER_ARR 0x200000   /* a "[]" member                           */
#define PKG_T_DYN        0x10000000 /* dyn member with a location accessor    */
#define PKG_T_READONLY   0x20000000 /* readonly member with a plain accessor  */

/* Member accessors: a plain one gives the values and writes the count, a
 * location one gives the slot of the data pointer and the count's address. */
typedef void *(*pkg_accessor_t)(int *count, void *data);
typedef void **(*pkg_location_accessor_t)(int **count, void *data);

/* One imported function, method, constructor or member variable. */
typedef struct function_def_t {
    char *name;                                /* plain name; free functions and members have */
                                               /* room for the namespace prefix in front      */
    char *symbol;                              /* C symbol (prefix + name); NULL for members  */
    struct class_def_t *owner;                 /* owning class, or the FUNCTIONS definition   */
    int n_args;                                /* number of arguments                         */
    int n_array_args;                          /* array and text arguments                    */
    int n_class_args;                          /* class-instance arguments                    */
    char *codes;                               /* argument codes; NULL for members            */
    char *marked_codes;                        /* codes with '<' before out, '>' before in    */
    char oneway;                               /* '^' for a one-way function, else 0          */
    arg_info_t *args;                          /* one record per argument, or NULL            */
    int kind;                                  /* PKG_FREE_FUNCTION .. PKG_STRUCT_CONSTR       */
    int result_type;                           /* result type word (PKG_T_...)                */
    int template_result;                       /* template code of the result, else 0         */
    char *result_class;                        /* class name of a named class result, or NULL */
    pkg_accessor_t accessor;                   /* plain accessor of a member                  */
    pkg_location_accessor_t location_accessor; /* location accessor of a member */
    void *entry;                               /* entry point                                 */
} function_def_t;

/* One class of a package, or a package's FUNCTIONS table (name NULL). */
typedef struct class_def_t {
    char *name;                                  /* class name with room for the prefix    */
    char *parent_name;                           /* from "EXTENDS", or NULL                */
    char *parent_file;                           /* from " FROM ", or NULL                 */
    int complete;                                /* a derived class was finalized          */
    struct class_def_t *parent;                  /* parent class, set at finalization      */
    struct loadlib_t *package;                   /* package; NULL for script structs       */
    int n_functions;                             /* function definitions                   */
    function_def_t **functions;                  /* constructors, methods, members         */
    int n_constants;                             /* constants                              */
    char **constant_names;                       /* with room for the prefix               */
    float *constant_values;                      /* their values                           */
    int *constant_types;                         /* 0 float, 4 int                         */
    int n_accessors;                             /* plain accessors                        */
    int n_location_accessors;                    /* location accessors                     */
    int n_members;                               /* member variables                       */
    int n_plain_array_members;                   /* array members with a plain accessor only */
    pkg_accessor_t *accessors;                   /* plain accessors in member order        */
    pkg_location_accessor_t *location_accessors; /* location accessors           */
    unsigned char *member_kinds;                 /* 2 instance, 1 location accessor, 0 plain */
    void (*free_fn)(void *data);                 /* FREE_                                  */
    void *(*copy_fn)(void *old, void *src);      /* COPY_                        */
    int (*compatible_fn)(void *a, void *b);      /* COMPATIBLE_                  */
    void *compare_fn;                            /* COMPARE_                               */
    void *save_fn;                               /* SAVE_                                  */
    void *load_fn;                               /* LOAD_                                  */
    void *ctrl_fn;                               /* CTRL_                                  */
    void *restore_fn;                            /* RESTORE_                               */
    char *(*describe_fn)(void *data);            /* DESCRIBE_                              */
    void **update_var;                           /* UPDATE_: the package's pointer variable */
    int *resize_var;                             /* RESIZE_: the package's int variable    */
    int pin_data_type;                           /* registered as a pin data type          */
    int non_opaque;                              /* 1 "STRUCT", 0 not declared, -1 forbidden */
    int n_template_params;                       /* template parameters                    */
    int template_constructor;                    /* constructor uses template parameters   */
    char template_codes[PROG_MAX_TEMPLATE_PARAMS + 1]; /* 0xE6.., zero-ended     */
    arg_info_t *template_args;                         /* one record per parameter               */
    void *struct_def;                                  /* script struct definition, or NULL      */
} class_def_t;

/* One opened package. */
typedef struct loadlib_t {
    int n_defs;                         /* definition entries: 1 + classes            */
    char *class_letters;                /* "a" + index per class, zero-ended          */
    class_def_t **defs;                 /* [0] FUNCTIONS, then the classes            */
    int n_imports;                      /* scripted units importing it now            */
    int n_dependants;                   /* subclasses in other packages               */
    void *handle;                       /* shared-object handle                       */
    char *file;                         /* where it was found; "" for a built-in      */
    char *name;                         /* name it was requested under                */
    char *prefix;                       /* namespace name followed by "."             */
    char *version_text;                 /* version lines of the class tables          */
    int n_foreign_versions;             /* version entries naming other packages      */
    int n_versions;                     /* version entries                            */
    char **version_names;               /* their names                                */
    char **version_texts;               /* their versions                             */
    int *version_foreign;               /* 1 when the name is not a class of this one */
    void (*free_userobj)(void *object); /* release of the user object       */
    void *fini;                         /* _fini hook                                 */
    void *init;                         /* _init hook                                 */
    int n_init_args;                    /* 0 or 1                                     */
    int n_fini_args;                    /* 0 or 1                                     */
    int transient;                      /* made by native compilation                 */
    struct loadlib_t *next;             /* next package                               */
    struct loadlib_t *prev;             /* previous package                           */
} loadlib_t;

/* The package base name of a file: after its last "/", cut at the first
 * ".", letters, digits and "_" kept and "+" made "x"; NULL when it does not
 * fit size bytes. */
RUX_API char *prog_package_base_name(char *out, size_t size, const char *file);
/* Makes FUNCTIONS_, CLASSES_ and NAMESPACE_ + the base name of file the
 * current table symbols; 0 when the base name is too long. */
RUX_API int prog_set_package_symbols(const char *file);
RUX_API const char *prog_functions_symbol(void);
RUX_API const char *prog_classes_symbol(void);
RUX_API const char *prog_namespace_symbol(void);
/* A symbol of the package: NULL when absent or defined by another object
 * (a built-in package, opened as the program, takes any of the process). */
RUX_API void *prog_package_symbol(void *handle, const char *name, int *elsewhere);

/* The namespace prefix of a package opened as file: the text of its
 * NAMESPACE_ or NAMESPACE symbol, else the base name, and "."; a new string. */
RUX_API char *prog_package_prefix(void *handle, const char *file);
/* Splits the package's version text into its version entries (names,
 * versions, foreign flags); the number of entries. */
RUX_API int prog_read_version_entries(loadlib_t *lib);
RUX_API void prog_free_version_entries(loadlib_t *lib);

/* Builds a class definition from a class table, or the FUNCTIONS definition
 * when table is NULL; NULL when nothing usable was found. */
RUX_API class_def_t *CreateClassDef(void *handle, const char *prefix, const char *package,
                                    const char **table, char **class_names, char **version,
                                    void **init, int *n_init_args, void **fini, int *n_fini_args);
RUX_API char *FindClassName(const char *prefix, const char **table);
RUX_API char *strdup_with_extra_bytes(const char *name, const char *prefix);
RUX_API char *prepend_namespace(char *name, const char *prefix);
RUX_API const char *QualifiedClassName(const class_def_t *c, const char *prefix);
RUX_API int name_conflict_for_function(char *name, const char *codes, const arg_info_t *args,
                                       const char *prefix);
RUX_API int name_conflict_for_class(char *name, const char *prefix);
RUX_API function_def_t *local_name_conflict_for_function(const char *name, const char *codes,
                                                         const arg_info_t *args,
                                                         function_def_t **defs, int n);
RUX_API int equal_signatures(int ignore_first, const char *codes, const arg_info_t *args,
                             const function_def_t *def);
RUX_API function_def_t *copy_of_function_def(const function_def_t *def, class_def_t *c);
RUX_API void free_function_def(function_def_t *def);
RUX_API void free_class_def(class_def_t *c);
/* Frees the texts and lists that a record owns and clears it. */
RUX_API void free_arg_info(arg_info_t *arg);

/* ======================================================================
 * Declarations of package tables
 * ====================================================================== */

/* Converts one declaration to a short definition. short_def must hold
 * strlen(line) + 16 bytes, qualifier 2 * PROG_PACKAGE_NAME_MAX bytes, args
 * PROG_MAX_PACKAGE_ARGS + 1 records. NULL: the line was a short definition
 * already; "": converted; else the error text. */
RUX_API const char *explicit_to_short_definition(char *qualifier, char *short_def, arg_info_t *args,
                                                 const char *line, const char *prefix,
                                                 char **class_names);
/* NULL when line is no "TEMPLATE<" line; "" with the codes (zero-ended, at
 * most 10) in codes; else the error text. */
RUX_API const char *template_parameters(const char *line, char *codes);
RUX_API unsigned int rux_prog_hash(const char *a, const char *b);

/* ======================================================================
 * Script objects, pointer variables and class arrays
 * ====================================================================== */

#define VAR_OUTSIDE_STORAGE 0x400000   /* elements live outside the program's storage */
#define PROG_VEC_INT        524288.0f  /* type marker of a vector of int elements    */
#define PROG_VEC_BYTES      1048576.0f /* type marker of a vector of one-byte elements */

/* One element of a class array. Elements that share an instance share the
 * two pointer tables; entry t of the tables belongs to the member at static
 * index first member - (member count - 1) + t. */
typedef struct class_array_el_t {
    void *data;           /* the element's instance data, or NULL              */
    int *refs;            /* the instance's shared counter, or NULL            */
    float **values;       /* member value storage, one entry per member        */
    int *dims;            /* member dimension storage                          */
    float ***value_slots; /* per member: address of its value slot             */
    int **dim_slots;      /* per member: address of its dimension              */
} class_array_el_t;

/* The holder behind a class variable or class array. */
typedef struct class_var_t {
    struct class_def_t *class_def; /* class of the instances                    */
    void *data;                    /* current instance (class array: last used) */
    int *refs;                     /* shared counter of that instance, or NULL  */
    int dim;                       /* element count of a class array, else 0    */
    int open_dim;                  /* declared "[]": may be resized             */
    int copy_ok;                   /* copying is possible                       */
    int out_flags;                 /* 2 output pointer member, 4 output array   */
    int connector;                 /* the instance's pins are its members       */
    int first_member;              /* static index of the first member variable */
    int last_used;                 /* index of the element last used            */
    class_array_el_t *elements;    /* element table, or NULL                    */
    void *template_info;           /* template type information                 */
} class_var_t;

/* The handle of a value of a template parameter T, also the form in which
 * struct arguments are passed. */
typedef struct prog_object_t {
    void *data;                    /* instance data                             */
    struct class_def_t *class_def; /* its class                                 */
    void *reserved;                /* carried by a by-reference copy            */
    int *refs;                     /* shared counter                            */
} prog_object_t;

/* Reference counting of instances shared by holders. */
RUX_API int *first_obj_ref(void);
RUX_API void inc_obj_refs(class_var_t *var);
RUX_API int dec_obj_refs(class_var_t *var);
RUX_API int dec_array_obj_refs(class_var_t *var, int i);
RUX_API void set_array_obj_null(class_var_t *var, int i);
RUX_API void dec_array_obj_refs2(void *data, class_var_t *var, int i);
RUX_API float *new_block(int n);
RUX_API int dec_refs_to(float **slot);
RUX_API void printf_ref(const int *counter);

/* Pointer variables: allocation, resizing, release, pointing into arrays,
 * taking over returned arrays and texts. A null instruction suppresses the
 * reports. */
RUX_API void allocate_pointer(int v, int n);
RUX_API void reallocate_pointer(int v, int n, prog_instruction *at);
RUX_API void nullify_pointer(int v);
RUX_API void assign_pointer_to_array(prog_instruction *at, int a, int offset, int n);
RUX_API float *assign_pointer_from_return_value(int v, float *top);
RUX_API float *add_str_function(int v, float *top, prog_instruction *at);
RUX_API void free_all_static_pointers(static_var_t *statics);
/* Pushes an array returned by a package as a vector value owning its block. */
RUX_API void PutVector(int n, void *data, int result_type, float **top);
/* Copies the visible elements of array source into array target, up to the
 * shorter length, converting between float, int and byte elements. */
RUX_API void rux_prog_copy_vector(int target, int source);
/* Applies function to the factor times each element of the vector below the
 * factor on top of the value stack and pops the factor; mode 0 a function
 * of a double, 1 of one float, 2 the package calling shape, 3 the counted
 * form (modes 1 to 3 return float). Returns the new top. */
RUX_API float *rux_apply_function(float *top, void *function, int mode);

/* Referencing and copying assignments of class variables and elements
 * (a source, b target; 1 done, 0 refused). */
RUX_API int AssignClassEl(int a, int b, prog_instruction *at);
RUX_API int AssignClassArrayEl0(int a, int b, int i);
RUX_API int AssignClassArrayEl1(int a, int b, int i);
RUX_API int AssignClassArrayEl2(int a, int i, int b, int j);
RUX_API int AssignClassElementInStruct(class_var_t *src, class_var_t *dst);
RUX_API int CopyClassEl(prog_instruction *at);
RUX_API int CopyClassArrayEl0(int i, prog_instruction *at);
RUX_API int CopyClassArrayEl1(int i, prog_instruction *at);
RUX_API int CopyClassArrayEl2(int i, int j, prog_instruction *at);
/* New instances in class arrays, resizing and use of their elements. */
RUX_API void PrepareNewClassArrayEl(int v, int i, int fresh);
RUX_API int AssignClassArrayEl3(prog_instruction *at, int i);
RUX_API int AssignClassArrayEl4(prog_instruction *at, int i);
RUX_API int AssignClassArrayEl5(prog_instruction *at, void *data, int *counter, int i);
RUX_API int ResizeObjArray(int n, int v);
RUX_API int ObjArrayElExists(int i, prog_instruction *at);
RUX_API int UseObject(int i, prog_instruction *at);

/* Per-type operations of template parameter values. */
RUX_API prog_object_t *INC_REFS_OF_T(prog_object_t *t);
RUX_API void FREE_T(prog_object_t *t);
RUX_API prog_object_t *OBJ_T(prog_object_t *t);
RUX_API void *TYPEINFO_T(void);
RUX_API prog_object_t *BY_REF_COPY_T(prog_object_t *dst, prog_object_t *src);
RUX_API prog_object_t *COPY_T(prog_object_t *t);
RUX_API int REFS_T(prog_object_t *t);
RUX_API void *ADR_OF_T(prog_object_t *t);

/* Member refresh of the current class variable from its data: plain and
 * nested members, and with the second also members bound by location. */
RUX_API void rux_prog_update_class_variables(void);
RUX_API void prog_update_all_class_variables(void);

/* Element variables of class variables (the compiler's registration). */
RUX_API int RegisterElementVarNames(const char *name, struct class_def_t *c);
RUX_API int RegisterElementVarsFor(const char *name, int is_input, int v);

/* ======================================================================
 * Calls into packages: services for package code during a call
 * ====================================================================== */

/* Resizes the resizable array behind args entry arg to n elements from the
 * argument's first element (1), or 0 when it was not passed as resizable. */
RUX_API int rux_redimension(void **arg, int n);
/* Hands the storage of a resizable argument over to the package (NULL when
 * it is not resizable); the script variable is left empty. */
RUX_API void *rux_release_pointer(void **arg);
/* 1 when the object whose method runs may have its storage replaced. */
RUX_API int rux_realloc_ok(void);
/* The marked code string of the function being called, its result code in
 * *result; NULL when none was called. */
RUX_API const char *rux_signature_of_currently_called_function(char *result);

/* The function pointers a package receives for its "^" arguments, by the
 * kind of the callee's first argument: none, an int or an array's element
 * count, a float, or a text or instance address. A package calls them
 * through these types with the callee's arguments in source order: a float
 * as a double, an int as an int, an array as its element count and then its
 * address, a text or instance as its address. The result is the callee's,
 * 0 for a callee without one. A pointer is valid only while the package
 * call that received it runs; a later call is refused with a warning. */
typedef float (*prog_callback_v)(void);
typedef float (*prog_callback_i)(int first, ...);
typedef float (*prog_callback_f)(double first, ...);
typedef float (*prog_callback_p)(void *first, ...);

/* ======================================================================
 * Script structs as classes
 * ====================================================================== */

#define PROG_STRUCT_MEMBERS 25 /* members of a struct: one location accessor each */

/* A script struct definition, made by the compiler. */
typedef struct struct_def {
    char *name;                   /* struct name (owned)                         */
    int n;                        /* number of members, at most 25               */
    char **names;                 /* member names (owned)                        */
    int *types;                   /* member type words                           */
    int *dims;                    /* member element counts (0 for pointers)      */
    float **values;               /* per member its initial values, or NULL      */
    int copy_ok;                  /* every class member may be copied            */
    struct class_var_t **classes; /* per class member its template holder        */
    char letter;                  /* "a" + index among the program's structs     */
    int *refs;                    /* instances and classes using the definition  */
    int owned;                    /* owned by its class (imported)               */
} struct_def;

/* The data of a struct instance. */
typedef struct struct_instance_t {
    int *dims;          /* element count per member                         */
    int *types;         /* type word per member                             */
    void **data;        /* per member its block, or a class member's holder */
    struct_def *def;    /* the struct definition                            */
} struct_instance_t;

RUX_API class_def_t *AddStructDefToImport(struct_def *def);
RUX_API class_def_t *CreateClassDefFromStructDef(struct_def *def);
RUX_API class_def_t *FindClassDefFromArgChar(int letter);
RUX_API void *CreateStructInstance(struct_def *def, int holder_type);
RUX_API int InstantiateStruct(int v);
RUX_API void InitializeStructArrayEl(int i, class_var_t *holder, int holder_type);
RUX_API void ReferenceStructElements(int v, void *instance, int *refs);
RUX_API void *AdrOfStructMember(int i, void *instance);
RUX_API class_var_t *UninstantiatedCopyOfClassVar(const class_var_t *holder);
/* The special functions of struct classes. */
RUX_API void FreeStruct(void *instance);
RUX_API void FreeRestOfStruct(void *instance);
RUX_API void *CopyStruct(void *dst, void *src);
RUX_API void SaveStruct(FILE *stream, void *instance);
RUX_API void RestoreStruct(FILE *stream, void **place);
/* Releases a struct definition when its last user lets go of it. */
RUX_API void free_struct_def(struct_def *def);

/* ======================================================================
 * Extraction masks
 * ====================================================================== */

/* A compiled mask: which source element each destination element takes. */
typedef struct rux_extract_t {
    int n_source;   /* source elements the mask uses                      */
    int n_dest;     /* destination element count                          */
    int warnings;   /* 1 when characters or forms were skipped            */
    int *source;    /* per destination element its source index; -1 ends  */
    float *code;    /* per destination element the threshold of its group */
    char directive; /* 'd' when the mask held "%d", else 0               */
} rux_extract_t;

RUX_API rux_extract_t *rux_define_extract(int n, const char *mask);
RUX_API int rux_dim_from_mask(const char *mask);
RUX_API void rux_extract_f(float *dest, const float *src, const rux_extract_t *x);
RUX_API void rux_extract_i(int *dest, const int *src, const rux_extract_t *x);
RUX_API void rux_extract_b(unsigned char *dest, const unsigned char *src, const rux_extract_t *x);
RUX_API int rux_extract_dest_dim(const rux_extract_t *x);
RUX_API int rux_extract_warnings(const rux_extract_t *x);
RUX_API char rux_extract_directive(const rux_extract_t *x);
RUX_API void rux_free_extract(rux_extract_t *x);

/* ======================================================================
 * Expression types, integer division and element-wise math
 * ====================================================================== */

/* Turns each division of two ints (kind 37) into an integer division (216),
 * walking up to the terminating record of kind 0. */
RUX_API void rux_enforce_type_correct_rounding(prog_instruction *instructions);
/* VK_CONST_FLOAT when the expression leaves a float, else VK_CONST_INT. */
RUX_API int rux_type_of_expr(prog_instruction *instructions);
/* The C function of an element-wise math kind, or NULL. */
RUX_API ProgBuiltinFunction rux_function_of_instruction_type(int kind);
/* step, clip at 0, sign (0 for NaN), NaN test, logistic, scaled uniform and
 * scaled normal random numbers. */
RUX_API double step1(double x);
RUX_API double noneg1(double x);
RUX_API double sgn1(double x);
RUX_API double isnan1(double x);
RUX_API double fermi1(double x);
RUX_API double rnd01_1(double x);
RUX_API double grnd_1(double x);

/* ======================================================================
 * The package "debug": trace switches of the running program
 * ====================================================================== */

RUX_API extern const char *FUNCTIONS_debug[];
/* Each sets (argument not 0) or clears its bit 1, 2, 4 or 8 of the debug mode. */
RUX_API void dbg_print_lines(int *dims, void **args);
RUX_API void dbg_print_stack(int *dims, void **args);
RUX_API void dbg_print_instructions(int *dims, void **args);
RUX_API void dbg_print_statements(int *dims, void **args);

/* ======================================================================
 * Instruction listing, debug trace, source lines and the break console
 * ====================================================================== */

/* Lists n instructions from first on standard output; n = 0 lists up to
 * and including the next "end" or "throw". */
RUX_API void print_instructions(int n, prog_instruction *first);
/* The trace of one instruction by the mode bits 1 line, 2 stack top,
 * 4 instruction, 8 source statement. */
RUX_API void print_debug_info(int mode, prog_instruction *at, float *top);
/* Lines from..to of the kept source on standard error; the length of line
 * to with its line break. Without source a placeholder line (and 25). */
RUX_API int print_source_lines(int from, int to, const prog_data *prog);
/* The same into text of size bytes (from its start, always terminated);
 * without source the placeholder is appended to what text holds. */
RUX_API int sprint_source_lines(char *text, size_t size, int from, int to, const prog_data *prog);
/* The "#break" console: source around the break, commands from standard input. */
RUX_API void rux_prog_brk_point(prog_instruction *instruction, float *stack);


/* ======================================================================
 * Opening, importing and releasing packages
 * ====================================================================== */

RUX_API extern loadlib_t *gpFirstLoadlib; /* opened packages, newest first        */
RUX_API extern int giProgLoaderVerbose;   /* print opening, hooks and closing     */

/* Built-in package names, opened as the program that hosts the library. */
RUX_API void rux_prog_def_builtin_lib(const char *name);
RUX_API void init_builtin_libraries(void);
/* The id of the scripted unit being compiled or run. */
RUX_API int rux_prog_unit_id(void);
/* Opens the shared object of a package; the handle or NULL after a warning. */
RUX_API void *OpenLoadlib(const char *path);
RUX_API loadlib_t *FindLoadlib(const char *name);
/* The opened package of that name, opening it when needed; NULL on failure. */
RUX_API loadlib_t *RequestLoadlib(const char *name);
/* Imports the names of package name that match pattern (NULL: all) into
 * program; 1 when the package could be opened, else 0. */
RUX_API int ImportLoadlib(const char *name, const char *pattern, prog_data *program);
/* Imports a package by its plain name into the program being compiled. */
RUX_API int rux_prog_loadlib(const char *name);
/* Imports a package made by native compilation after finalization, in
 * place of the declarations of the functions it compiled. */
RUX_API int ImportTransientLoadlib(const char *name);
/* Releases every package that program imports and empties its import tables. */
RUX_API void ReleaseLoadlibsOf(prog_data *program);
RUX_API void free_loadlib_t(loadlib_t *lib);

/* ======================================================================
 * The error_handling and std_extensions packages, the user object
 * ====================================================================== */

#define PROG_SPRINTF_MAX 10000 /* bytes of a message formatted by prog_sprintf */

RUX_API extern class_def_t *gpUndefinedClass; /* the class "__UNDEFINED_CLASS__" */
RUX_API extern void *gpUserObjAdr;            /* current user object              */
RUX_API extern void (*gpFreeUserObj)(void *object); /* and its release            */

/* The user object that a package call or hook hands to the loader. */
RUX_API void *rux_prog_userobj(void);
RUX_API void rux_internal_set_userobj(void *object, void (*free_function)(void *object));
RUX_API void *rux_prog_def_userobj(void *object, void (*free_function)(void *object));
RUX_API int isInstanceOfUndefinedClass(int v);

/* Descriptor tables of the two built-in packages. */
RUX_API extern const char *NAMESPACE_error_handling;
RUX_API extern const char *FUNCTIONS_error_handling[];
RUX_API extern const char **CLASSES_error_handling[];
RUX_API extern const char *NAMESPACE_std_extensions;
RUX_API extern const char *FUNCTIONS_std_extensions[];
/* Their implementing functions. */
RUX_API int __errmatch(int *dims, void **args);
/* Shows the text, or the current error, in the modal alert box. */
RUX_API void __alert_box(int *dims, void **args);
RUX_API void _1_throw(int *dims, void **args);
RUX_API void _2_throw(int *dims, void **args);
RUX_API void _3_throw(int n, int *dims, void **args);
RUX_API void *____UNDEFINED_CLASS__(int *dims, void **args);
RUX_API void *__COPY___UNDEFINED_CLASS__(void *old, void *src);
RUX_API char *__DESCRIBE___UNDEFINED_CLASS__(void *data);
RUX_API void ___sleep(int *dims, void **args);

/* ======================================================================
 * The package "file": files and FIFOs by id, formatted input and output,
 * image files
 * ====================================================================== */

RUX_API extern const char *NAMESPACE_file;
RUX_API extern const char *FUNCTIONS_file[];
/* Constants: the standard stream ids 1, 2, 3, end of file and seek origins. */
RUX_API extern float __stdin, __stdout, __stderr, __EOF, __SEEK_SET, __SEEK_CUR, __SEEK_END;
/* Colour spaces of read_image: grey, red-green-blue, luminance-chrominance. */
RUX_API extern int __I_MONO, __I_RGB, __I_YUV;
/* Closes the files and FIFOs of the scripted unit that releases the package. */
RUX_API void ___fini(void);
RUX_API float __fopen(int *dims, void **args);
RUX_API float __fclose(float id);
RUX_API float __feof(float id);
RUX_API float __rewind(float id);
RUX_API float __ftell(float id);
RUX_API float __fflush(float id);
RUX_API float __fseek(float id, float offset, float whence);
RUX_API float __fgetc(float id);
RUX_API float __ungetc(float c, float id);
RUX_API float __fgets(int *dims, void **args);
RUX_API float __fputs(int *dims, void **args);
RUX_API float __skip_comments(float id, float c);
/* FIFOs: open or make one; the next word or line within a time-out. */
RUX_API int __fifo(int *dims, void **args);
RUX_API char *__fwaitw(int *dims, void **args);
RUX_API char *__fwaits(int *dims, void **args);
/* Formatted input and output with script values. */
RUX_API float __fprintf(int n, int *dims, void **args);
RUX_API float __fprintf_vec(int *dims, void **args);
RUX_API float __fscanf(int n, int *dims, void **args);
RUX_API float __sscanf(int n, int *dims, void **args);
/* PNM and JPEG images into byte arrays, rows bottom-up; PGM and PPM out. */
RUX_API void __peek_image(int *dims, void **args);
RUX_API unsigned char *_1_read_image(int *dims, void **args);
RUX_API unsigned char *_2_read_image(int *dims, void **args);
RUX_API float _1_write_pnm_file(int *dims, void **args);
RUX_API float _2_write_pnm_file(int *dims, void **args);

/* ======================================================================
 * The package "draw": draw units and pointer input for scripted units
 * ====================================================================== */

RUX_API extern const char *FUNCTIONS_draw[];
RUX_API extern const char **CLASSES_draw[];
/* Colours (plot colour numbers). */
RUX_API extern int __INVISIBLE, __WHITE, __RED, __GREEN, __BLUE, __YELLOW, __MAGENTA, __CYAN,
    __BLACK;
/* Symbols of the draw_sym units; arrows join a point to the one before. */
RUX_API extern int __POINT, __SQUARE, __DIAMOND, __TRIANGLE, __CROSS, __PLUS, __STAR, __CIRCLE,
    __FILLED_SQUARE, __FILLED_DIAMOND, __FILLED_TRIANGLE, __FILLED_STAR, __FILLED_CIRCLE,
    __ARROW, __FILLED_ARROW, __MIDARROW, __FILLED_MIDARROW;
/* Pointer buttons, text hot spots and rubber-band shapes. */
RUX_API extern int __LEFT_BUTTON, __MIDDLE_BUTTON, __RIGHT_BUTTON;
RUX_API extern int __WEST, __S_WEST, __SOUTH, __S_EAST, __EAST, __N_EAST, __NORTH, __N_WEST,
    __CENTER;
RUX_API extern int __NONE, __LINE, __RECTANGLE, __CENTERED_RECTANGLE;

/* Every entry has the calling shape of package calls: element counts,
 * argument pointers and, for methods, the object (the draw unit, or the
 * mouse record). Bad arguments raise script exceptions. */

/* Objects: draw units made in the host of the running scripted unit. */
RUX_API void *_1_draw_sym(int *dims, void **args);
RUX_API void *_2_draw_sym(int *dims, void **args);
RUX_API void *__draw_sym3d(int *dims, void **args);
RUX_API void *_1_draw_str(int *dims, void **args);
RUX_API void *_2_draw_str(int *dims, void **args);
RUX_API void *__draw_str3d(int *dims, void **args);
RUX_API void *__pix_draw_pix(int *dims, void **args);
RUX_API void __FREE_draw_sym(void *unit);
RUX_API void __FREE_draw_str(void *unit);
RUX_API void __pix_FREE_draw_pix(void *unit);

/* Pins that stay for later drawing, window and buffer services. */
RUX_API void __symbol(int *dims, void **args, void *unit);
RUX_API void __color(int *dims, void **args, void *unit);
RUX_API void __size(int *dims, void **args, void *unit);
RUX_API void __linewidth(int *dims, void **args, void *unit);
RUX_API void __clear(int *dims, void **args, void *unit);
RUX_API void __redraw(int *dims, void **args, void *unit);
RUX_API void _1_redraw(int *dims, void **args, void *unit);
RUX_API int __add(int *dims, void **args, void *unit);
RUX_API void __rescale(int *dims, void **args, void *unit);
RUX_API void __restore(int *dims, void **args, void *unit);
RUX_API void __labels(int *dims, void **args, void *unit);

/* Marks and joined points of draw_sym objects, by argument family. */
RUX_API void _1_mark(int *dims, void **args, void *unit);
RUX_API void _1_draw(int *dims, void **args, void *unit);
RUX_API void _2_mark(int *dims, void **args, void *unit);
RUX_API void _2_draw(int *dims, void **args, void *unit);
RUX_API void _3_mark(int *dims, void **args, void *unit);
RUX_API void _3_draw(int *dims, void **args, void *unit);
RUX_API void _4_mark(int *dims, void **args, void *unit);
RUX_API void _4_draw(int *dims, void **args, void *unit);
RUX_API void _5_mark(int *dims, void **args, void *unit);
RUX_API void _5_draw(int *dims, void **args, void *unit);
RUX_API void _6_mark(int *dims, void **args, void *unit);
RUX_API void _6_draw(int *dims, void **args, void *unit);
RUX_API void _7_mark(int *dims, void **args, void *unit);
RUX_API void _7_draw(int *dims, void **args, void *unit);
/* Lines and arrows, rectangles, circles and ellipses. */
RUX_API void _0_line(int *dims, void **args, void *unit);
RUX_API void _1_line(int *dims, void **args, void *unit);
RUX_API void _2_line(int *dims, void **args, void *unit);
RUX_API void _4_line(int *dims, void **args, void *unit);
RUX_API void _0_rect(int *dims, void **args, void *unit);
RUX_API void _1_rect(int *dims, void **args, void *unit);
RUX_API void __circle(int *dims, void **args, void *unit);
RUX_API void _1_circle(int *dims, void **args, void *unit);
RUX_API void _0_ellipse(int *dims, void **args, void *unit);
RUX_API void __ellipse(int *dims, void **args, void *unit);
RUX_API void _1_ellipse(int *dims, void **args, void *unit);

/* Texts of draw_str objects: formatted, plain, one token per point. */
RUX_API void __hotspot(int *dims, void **args, void *unit);
RUX_API float __fontwidth(int *dims, void **args, void *unit);
RUX_API float __fontheight(int *dims, void **args, void *unit);
RUX_API void str1_printf(int n, int *dims, void **args, void *unit);
RUX_API void str2_printf(int n, int *dims, void **args, void *unit);
RUX_API void str1_draw(int *dims, void **args, void *unit);
RUX_API void str2_draw(int *dims, void **args, void *unit);
RUX_API void str3_draw(int *dims, void **args, void *unit);
RUX_API void str4_draw(int *dims, void **args, void *unit);
RUX_API void str5_draw(int *dims, void **args, void *unit);

/* Images of draw_pix objects. */
RUX_API void __pix_draw(int *dims, void **args, void *unit);
RUX_API void __pix_1_draw(int *dims, void **args, void *unit);

/* The pointer in a list of windows. */
RUX_API void *__mouse(int *dims, void **args);
RUX_API void __FREE_mouse(void *record);
RUX_API void __shape(int *dims, void **args, void *record);
RUX_API void _1_color(int *dims, void **args, void *record);
RUX_API int _1_poll(int *dims, void **args, void *record);
RUX_API int _2_poll(int *dims, void **args, void *record);
RUX_API int _1_wait(int *dims, void **args, void *record);
RUX_API int _2_wait(int *dims, void **args, void *record);
RUX_API int _1_track(int *dims, void **args, void *record);
RUX_API int _2_track(int *dims, void **args, void *record);

/* ======================================================================
 * The packages "random", "string" and "rux": random vectors and samplers,
 * C string and memory functions on script texts, other units' inputs,
 * dialog button presses and the window queue
 * ====================================================================== */

RUX_API extern const char *NAMESPACE_random;
RUX_API extern const char *FUNCTIONS_random[];
RUX_API extern const char **CLASSES_random[];
/* Vectors: new arrays whose element count goes to dims[-1]. */
RUX_API void *_1_rnd_vec(int *dims, void **args);
RUX_API void *_1_grnd_vec(int *dims, void **args);
RUX_API void *_2_rnd_vec(int *dims, void **args);
RUX_API void *_2_grnd_vec(int *dims, void **args);
/* The separately seeded generator random(), and its draws. */
RUX_API void zq_srandom(int *dims, void **args);
RUX_API int zq_irandom(int *dims, void **args);
RUX_API float zq_frandom(int *dims, void **args);
RUX_API int zq_rnd_wta(int *dims, void **args);
RUX_API void *zq_rnd_frame(int *dims, void **args);
RUX_API void zq_rnd_sphere(int *dims, void **args);
RUX_API void zq_rnd_multihedron(int *dims, void **args);
RUX_API void *zq_rnd_hypercorner(int *dims, void **args);
RUX_API void *_1_multihedron(int *dims, void **args);
RUX_API void *_1_hypercube(int *dims, void **args);
RUX_API void *_2_hypercube(int *dims, void **args);
/* Sampling image: pixel positions drawn from a probability image. */
RUX_API void *img_img_sample(int *dims, void **args);
RUX_API void img_FREE_img_sample(void *record);
RUX_API int img_init(int *dims, void **args, void *record);
RUX_API void *img_dx(int *count, void *record);
RUX_API void *img_dy(int *count, void *record);
RUX_API void *img_num(int *count, void *record);
RUX_API int img_sample(int *dims, void **args, void *record);
/* Mixture of Gaussians; plain freeing releases a whole mixture. */
RUX_API void *zq_mog(int *dims, void **args);
RUX_API void *_2_vec(int *dims, void **args, void *record);
RUX_API void *_3_vec(int *dims, void **args, void *record);
RUX_API void _1_vec(int *dims, void **args, void *record);
RUX_API void *_1_prob(int *count, void *record);
/* Markov chain emitting a symbol per transition (Reber grammar by default). */
RUX_API void *m__markov_chain(int *dims, void **args);
RUX_API void m__FREE_markov_chain(void *record);
RUX_API float m__init(int *dims, void **args, void *record);
RUX_API int m__next(int *dims, void **args, void *record);

RUX_API extern const char *FUNCTIONS_string[];
/* Results are indices (-1: not found) or 0/-1 for complete/cut copies;
 * texts written into float arrays end with an element 0. */
RUX_API float __strcmp(int *dims, void **args);
RUX_API float __strncmp(int *dims, void **args);
RUX_API float __strcpy(int *dims, void **args);
RUX_API float __strncpy(int *dims, void **args);
RUX_API int __strspn(int *dims, void **args);
RUX_API int __strcspn(int *dims, void **args);
RUX_API float _b0_memcpy(int *dims, void **args);
RUX_API float _i0_memcpy(int *dims, void **args);
RUX_API float _f0_memcpy(int *dims, void **args);
RUX_API float _b1_memcpy(int *dims, void **args);
RUX_API float _i1_memcpy(int *dims, void **args);
RUX_API float _f1_memcpy(int *dims, void **args);
RUX_API float _b2_memcpy(int *dims, void **args);
RUX_API float _i2_memcpy(int *dims, void **args);
RUX_API float _f2_memcpy(int *dims, void **args);
RUX_API float _b3_memcpy(int *dims, void **args);
RUX_API float _i3_memcpy(int *dims, void **args);
RUX_API float _f3_memcpy(int *dims, void **args);
RUX_API float __memove(int *dims, void **args);
RUX_API float __memset(int *dims, void **args);
RUX_API float __strcat(int *dims, void **args);
RUX_API float __strstr(int *dims, void **args);
RUX_API float __strchr(int *dims, void **args);
RUX_API float __strrchr(int *dims, void **args);
RUX_API float __strpbrk(int *dims, void **args);
RUX_API void *_1_strtok(int *dims, void **args);
RUX_API void *_2_strtok(int *dims, void **args);
RUX_API void *_3_strtok(int *dims, void **args);
RUX_API float __strtoken(int *dims, void **args);
RUX_API float __atof(int *dims, void **args);
RUX_API float __atoi(int *dims, void **args);
RUX_API float __strtol(int *dims, void **args);
RUX_API float __strtod(int *dims, void **args);
RUX_API float ___toupper(float ch);
RUX_API float ___tolower(float ch);
RUX_API float ___isdigit(float ch);
RUX_API float ___isalpha(float ch);
RUX_API float ___isupper(float ch);
RUX_API float ___islower(float ch);

RUX_API extern const char *NAMESPACE_rux;
RUX_API extern const char *FUNCTIONS_rux[];
RUX_API void print_window_queue(int *dims, void **args);
/* Presses a labelled button of an input_window unit found from the running
 * method; the methods' bindings are ended around the press. */
RUX_API int prog_press_button(int *dims, void **args);
/* Values into the input pins of a unit found by name, from pin p of field
 * f on (both 0 when not given). */
RUX_API int _1_inp(int n, int *dims, void **args);
RUX_API int _2_inp(int n, int *dims, void **args);
RUX_API int _3_inp(int n, int *dims, void **args);

/* ======================================================================
 * The packages "math" and "matrix": special functions, sorting, image
 * routines, colour mapping, grid iterators, differential equations and
 * eigenvalues for scripted units
 * ====================================================================== */

RUX_API extern const char *NAMESPACE_math;
RUX_API extern const char *FUNCTIONS_math[];
RUX_API extern const char **CLASSES_math[];
RUX_API extern const char *FUNCTIONS_matrix[];

/* Entries of one to two floats by value. */
RUX_API float ___lgamma(float x);
RUX_API float ___atan2(float y, float x);
RUX_API float ___dfermi(float x);
RUX_API float ___dtanh(float x);
/* Sorting blocks by a key element, a script value or a script comparison. */
RUX_API void ___qsort(int *dims, void **args);
RUX_API void _m1_qsort(int *dims, void **args);
RUX_API void _m2_qsort(int *dims, void **args);
RUX_API void ___laplacian(int *dims, void **args);
RUX_API void ___colorize(int *dims, void **args);
/* Extremes of a script function (golden section) and of a vector. */
RUX_API float _m1_argmin(int *dims, void **args);
RUX_API float _m1_argmax(int *dims, void **args);
RUX_API float _m2_argmin(int *dims, void **args);
RUX_API float _m2_argmax(int *dims, void **args);
/* Convolutions with a square, a rectangular, two separable and a Gaussian
 * mask; interleaved RGB of bytes, ints and floats to planes and back. */
RUX_API void _m1_convolve(int *dims, void **args);
RUX_API void _m2_convolve(int *dims, void **args);
RUX_API void _m3_convolve(int *dims, void **args);
RUX_API void _m4_convolve(int *dims, void **args);
RUX_API void _m1_rgb_split(int *dims, void **args);
RUX_API void _m1_rgb_merge(int *dims, void **args);
RUX_API void _m2_rgb_split(int *dims, void **args);
RUX_API void _m2_rgb_merge(int *dims, void **args);
RUX_API void _m3_rgb_split(int *dims, void **args);
RUX_API void _m3_rgb_merge(int *dims, void **args);

/* The class grid_iterator. */
RUX_API void *ma_grid_iterator(int n, int *dims, void **args);
RUX_API void ma_FREE_grid_iterator(void *data);
RUX_API void *ma_COPY_grid_iterator(void *old, void *src);
RUX_API void ma_set_limits(int n, int *dims, void **args, void *self);
RUX_API void ma_set_points(int n, int *dims, void **args, void *self);
RUX_API void *ma_for_points(int *dims, void **args, void *self);

/* The class diffeqn: constructor, members and integration (timestep and
 * trajectory give 0 done, 1 failed, -1 stopped by the derivative function;
 * trajectory the index of the failing interval or the last block). */
RUX_API void *ma_diffeqn(int *dims, void **args);
RUX_API void ma_FREE_diffeqn(void *data);
RUX_API void ma_resize(int *dims, void **args, void *self);
RUX_API void *ma_dim(int *count, void *data);
RUX_API void *ma_t(int *count, void *data);
RUX_API void *ma_dt(int *count, void *data);
RUX_API void *ma_dt0(int *count, void *data);
RUX_API void *ma_x(int *count, void *data);
RUX_API void *ma_eps(int *count, void *data);
RUX_API void *ma_nok(int *count, void *data);
RUX_API void *ma_nbad(int *count, void *data);
RUX_API int ma_timestep(int *dims, void **args, void *self);
RUX_API int ma_trajectory(int *dims, void **args, void *self);
RUX_API int ma_2_timestep(int *dims, void **args, void *self);
RUX_API int ma_2_trajectory(int *dims, void **args, void *self);

/* The package "matrix"; each stores its result's element count in dims[-1]. */
RUX_API void *__eigval(int *dims, void **args);
RUX_API void *__eigval2(int *dims, void **args);
RUX_API void *__diag(int *dims, void **args);
RUX_API void *__autocorr(int *dims, void **args);

/* ======================================================================
 * Script printf and sprintf
 * ====================================================================== */

/* Kinds 207 and 208: pops the arguments; the characters printed or stored,
 * or -1 after a refusal (an exception is pending). */
RUX_API int do_printf(prog_instruction *instruction, float **top);
/* Formats values[0] with the following values into out, which holds
 * PROG_SPRINTF_MAX bytes; scalars have element count 0. */
RUX_API void prog_sprintf(char *out, int count, int *element_counts, void **values);
/* The offset of an array argument after its index shift, clipped with a
 * "badop:index" report when it is out of range. */
RUX_API int check_index_shift_for_array_arg(int v, int offset, int number, int dim,
                                            prog_instruction *instruction);
RUX_API int zero_shift_and_warn(prog_instruction *instruction, const char *function, int number);


/* ======================================================================
 * Lookups of imported definitions and their readable forms
 * ====================================================================== */

/* Classes by name ("vec", "std.vec", "struct.pt") and by argument record. */
RUX_API class_def_t *FindClassDefFromName(const char *name);
RUX_API class_def_t *FindClassDefFromClassId(const arg_info_t *record);
/* 1 + the parent steps from a's class up to b's; 0 when unrelated; 1 for
 * the placeholder class. */
RUX_API int IsSubClassOf(const arg_info_t *a, const arg_info_t *b);
/* Functions of a class or of the imports by name; the "all" forms return a
 * new NULL-ended array (at most 100) or NULL. */
RUX_API function_def_t *FindClassFunctionDef(const char *name, const class_def_t *c);
RUX_API function_def_t **FindAllClassFunctionDef(const char *name, const class_def_t *c);
RUX_API function_def_t *FindLoadedFunctionDef(const char *name);
RUX_API function_def_t **FindAllLoadedFunctionDef(const char *name);
/* For "instance.method" of a class variable: its method (NULL for a local
 * variable), the variable index in place; else the imported function and
 * 9999990 in place. */
RUX_API function_def_t *FindFunctionDefAndInstance(const char *name, int *place);
RUX_API function_def_t **FindAllFunctionDefsAndInstance(const char *name, int *place);
RUX_API int NumTemplateArgsIn(const char *codes);
/* Readable forms: "T0".."T9" or "?", a function-pointer type, and
 * name(argument types) written into buffer of size bytes. */
RUX_API const char *PrintNameOfGenericTemplateArg(int code);
RUX_API const char *ExpandTypeOfFunctionArg(const arg_info_t *record);
RUX_API void ExpandTypeOfArgStr(char *buffer, size_t size, const char *name,
                                const function_def_t *def);
/* Listings on standard error for verbose compilation: a definition, the
 * hooks of a package, and all that the unit imports from its i-th package. */
RUX_API extern const loadlib_t *gpCurrentlyDescribedLoadlib;
RUX_API void DescribeFunction(int number, const char *name, const function_def_t *def);
RUX_API void DescribeLoadlibInitialization(const loadlib_t *lib);
RUX_API void DescribeLoadlib(int index);
/* Whether address lies in the package's file ("" for a built-in: any). */
RUX_API int BelongsToSharedLibrary(const void *address, const char *file);
RUX_API void *find_function_ptr(const char *symbol, void *handle);


/* ======================================================================
 * Finalizing the imports of a scripted unit
 * ====================================================================== */

/* Builds the current program's collected tables, short names, program
 * constants, argument classes and derived classes, checks versions and
 * closes the imports; 1. */
RUX_API int FinalizeImportedLibraries(void);
/* Names with a "." become their short form when no rival has the same one
 * and it is not a reserved word. */
RUX_API void process_names(char **names, int count);
/* Checks the parent chain of c for cycles and completes c from its parent;
 * non-zero on success. */
RUX_API int FinalizeDerivedClass(class_def_t *c);


/* ======================================================================
 * The match table of overloaded package calls
 * ====================================================================== */

#define PROG_MATCH_TYPES 27    /* actual-type characters, the space last    */
#define PROG_NO_MATCH    65535 /* the actual type cannot take the formal one */

RUX_API extern const char gacActualType[PROG_MATCH_TYPES + 1];   /* rows    */
RUX_API extern const char gacPossibleType[PROG_MATCH_TYPES + 1]; /* columns */
RUX_API extern unsigned short gaiMatchTable[PROG_MATCH_TYPES][PROG_MATCH_TYPES];
RUX_API extern int giInitialized; /* the table is filled                       */

/* Fills the table once per process and registers the built-in package "test". */
RUX_API void init_match_table(void);
/* The position of a type character in the list (the space for any other). */
RUX_API int match_type_index(int type);
/* The cost of passing actual type as formal type, or PROG_NO_MATCH. */
RUX_API int match_cost(int actual, int formal);


/* ======================================================================
 * The scripted unit prog_unit
 * ====================================================================== */

/* The record that a prog unit and its method subunits hold in their vqueue
 * head slot; owned by the prog unit. */
typedef struct prog_unit_rec {
    prog_data *prog;   /* the program; NULL when it did not translate      */
    char *diagnostics; /* owned text shown when it did not translate       */
} prog_unit_rec;

/* Makes a prog unit in host from the program text source; nx..nt are the
 * sizes of the interface variables X, Y, Z, T and code their four pin
 * characters ("i" "I" "o" "O" "[" "]", "." none). NULL on failure. */
RUX_API unitptr prog_unit(int nx, int ny, int nz, int nt, const char *code, char *source,
                          unitptr host);

/* Queries. */
RUX_API int rux_is_prog_unit(unitptr u);
RUX_API int checkmem3(int unused, unitptr u);
RUX_API int rux_is_virtual_prog_op(unitptr u);
RUX_API prog_data *rux_get_prog_data(unitptr u); /* 0 for a NULL unit          */
RUX_API prog_data *rux_prog_data_of(unitptr u);
RUX_API int rux_prog_errors(void);               /* the last unit did not translate */
RUX_API unitptr rux_currently_created_prog_unit(void);
RUX_API unitptr rux_prog_host(void);             /* hidden operand container   */
RUX_API unitptr rux_current_method_unit(void);
RUX_API unitptr rux_my_prog_unit(void);
RUX_API int num_prog_methods_of(prog_data *prog);
RUX_API int num_inputs_of(int method, prog_data *prog);
RUX_API int num_outputs_of(int method, prog_data *prog);
RUX_API const char *name_of_prog_method(int method, prog_data *prog);

/* Binding of pins and program variables. */
RUX_API void rux_init_prog_interface(unitptr u, int method, prog_data *prog);
RUX_API void rux_init_prog_interface0(unitptr u, int method, prog_data *prog);
RUX_API void rux_begin_prog(int method, prog_data *prog);
RUX_API void rux_end_prog(int method, prog_data *prog);
RUX_API void rux_finish_prog(unitptr u);
RUX_API void rux_adjust_element_vars_of(prog_method_t *method, int entry, void *data);

/* Behaviour slots. */
RUX_API int exec_prog_unit(unitptr u);
RUX_API int adapt_prog_unit(unitptr u);
RUX_API int ctrl_prog_unit(int mode, unitptr u);
RUX_API int exec_dummy_prog_unit(unitptr u);
RUX_API int save_prog_unit(FILE *stream, unitptr u);
RUX_API int load_prog_unit(FILE *stream, unitptr u);
RUX_API int skip_prog_data(FILE *stream, unitptr u);
RUX_API int remove_prog_unit(unitptr u);

/* Texts: an owned copy of the last n lines of text (marker in front when
 * text was cut); the comment of a parameterless function; text and char or
 * float vectors (at most n - 1 elements, the rest of them zero). */
RUX_API char *rux_tail_of_str(const char *text, const char *marker, int n);
RUX_API char *rux_prog_comment_of(const char *name, char **cursor);
RUX_API void rux_str_to_strvec(const char *text, char *dst, int n);
RUX_API void rux_str_to_strvec2(const char *text, float *dst, int n);
RUX_API void rux_strvec_to_str2(const float *src, char *dst, int n);
/* Reads stream past the next occurrence of pattern; the characters read. */
RUX_API long fstrstr0(FILE *stream, const char *pattern);

/* ======================================================================
 * Saved script variables (after "@VARIABLES" in a unit's data)
 * ====================================================================== */

RUX_API int prog_save_variables(FILE *stream, prog_data *prog);
RUX_API int prog_load_variables(FILE *stream, prog_data *prog); /* 1 ok, 0 format error */
RUX_API int prog_variables_to_save(prog_data *prog);
RUX_API const char *rux_name_of_var_type(int type);
RUX_API void clear_save_mark_of(class_var_t *holder);
/* Passes a ctrl mode to the CTRL_ function of every global class object. */
RUX_API void ctrl_prog_objects(int mode, prog_data *prog);

#ifdef __cplusplus
}
#endif

#endif /* RUX_PROG_H */

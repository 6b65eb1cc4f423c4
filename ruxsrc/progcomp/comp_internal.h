/* Compiler internals: the token reader, compile errors, instruction emission and the symbol tables. */
#ifndef RUX_PROGCOMP_INTERNAL_H
#define RUX_PROGCOMP_INTERNAL_H

#include <string>

#include "progexec/prog_kinds.h"
#include "rux_prog.h"

/* ---- compile errors ---- */

constexpr int kCompErrorBytes = 700; /* the first error message, line feed included */
extern int giNoErrors;               /* 1 until the first error                      */
extern const char *gpcErrorMsg;      /* the recorded error after CompError(NULL)     */
/* Records the first error; a null message only makes gpcErrorMsg valid. Returns 0. */
int CompError(const char *message);
/* Starts a compilation's error state afresh. */
void reset_comp_errors();

/* ---- token reader ---- */

constexpr int kTokenSlot = 100; /* characters of a token-ring slot */
char *strToken(char *text);
int tok_io(int get, char *text);
int CompToken(const char *token);
void removeComments(char *text);
const char *FindStartOfComment(const char *line);
char *GetCurrentComment();
extern int giGets; /* token reads since the start of the compilation */

/* ---- constants ---- */

int CompConst(prog_instruction **cursor);
int CompConstSymbol(prog_instruction **cursor);
int isCharConst(const char *text, char *value);
int CompConstStr(char **result, int escapes);
int CompNameStr(int *var, int *length, prog_instruction **cursor);
int IsConstOrNameStr(const char *token);
int CompPointerFromConstStr(int var);

/* ---- instruction emission and the optimiser ---- */

extern int giNoIntRounding; /* folds give float constants only */
int prog_no_int_rounding();
/* Writes kind with the current line at the cursor and advances it. */
prog_instruction *emit_instruction(prog_instruction **cursor, int kind, intptr_t a = 0,
                                   intptr_t b = 0);
/* Writes a constant (kind 39 or 40) with its float in operand b. */
prog_instruction *emit_constant(prog_instruction **cursor, int kind, float value);
void SetInstruction(prog_instruction **cursor, int sign, int kind);
int result_type_of_const_pair(int kind1, int kind2);
void optimize_instructions(int n, prog_instruction *list);

/* ---- symbol tables ---- */

extern char *gpcImplicit; /* letters of "#implicit"; NULL: every new name */
symbol_t *new_symbol_t(int capacity);
void free_symbol_t(symbol_t *table);
int add_symbol_name(const char *name, int value, int refuse_duplicate, symbol_t *table);
int find_symbol(const char *name, const symbol_t *table); /* value or VAR_NOT_FOUND */

static_var_t *init_static_var(int index_capacity, int storage_words);
void free_static_var_t(static_var_t *table);
int index_for_new_static_var();
int index_for_new_auto_var(function_t *function);
float *add_static_symbol_storage(int size, int type);
float *add_auto_symbol_storage(int size, int type, function_t *function);
float *explicit_static_define(const char *name, int size, int type, int *error_out,
                              function_t *function);
float *explicit_auto_define(const char *name, int size, int type, int *error_out,
                            function_t *function);
int index_of_previous_static_define();
float **adr_loc_of_previous_static_define();
int definition_of_scalar_variable(const char *name, int *kind_out, function_t *function);
int definition_of_const_str(const char *text, int *index_out, int *length_out);

function_t *insert_function(const char *name, const char *signature, int kind);
int declare_function(const char *name, const char *signature, int kind);
function_t *rux_find_prog_function(const char *name);
int find_index_of_source_function(const char *name);
int isDeclaredFunction(const char *name);
int isFullyDefinedFunction(const char *name);
void free_function_t(function_t *function);
void begin_compiler_functions(); /* empties the compiler's function table */
extern function_t *gapFunction[PROG_MAX_FUNCTIONS];
extern int giNumFunctions;

int index_of_local_symbol(const char *name, function_t *function);
int index_of_global_symbol(const char *name);
int index_of_symbol(const char *name, function_t *function);
int index_of_local_static_symbol(const char *name, function_t *function);
const char *name_of_var(int index, prog_data *prog);
const char *name_of_auto_var(int index, function_t *function);
const char *name_of_var2(const float *address, prog_data *prog);
int is_variable(const char *name);
int adr_of_const_variable(const char *name, int *index_out);
int dim_of_variable(const char *name);
int is_array_variable(const char *name, int *is_array_parameter_out);
int is_array_and_not_pointer(const char *name);
int is_pointer_variable(const char *name);
int is_resizeable_variable(const char *name);
char typechar_of(int type);
int CompatibleType(int type_a, int type_b);
int isModifyableScalarType(int type);
int is_reserved_word(const char *name);
int is_reserved_word_or_function(const char *name);
void print_symbols();

void init_type_definitions(prog_data *prog);
/* At the end of a compilation: the record takes the compiler's functions, and
 * the methods of public functions fill the method slots 1..19 in order. */
void adopt_all_defined_functions(prog_data *prog);
void adopt_all_defined_methods(prog_data *prog);
void free_prog_data(prog_data *prog);
void free_prog_data0(prog_data *prog);
void prog_nullify_extern_references(prog_data *prog);

/* Variable queries by index: static for v < 0, automatic for v >= 0. */
int var_type_of(int v);
int var_dim_of(int v);

#endif

/* Compiler internals: the token reader, compile errors, instruction emission and the symbol tables. */
#ifndef RUX_PROGCOMP_INTERNAL_H
#define RUX_PROGCOMP_INTERNAL_H

#include <string>
#include <vector>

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
/* rux_get_prog_token(nullptr) and rux_unget_prog_token for the compiler's own
 * calls, which thus stay inside the library. */
char *read_prog_token();
void unread_prog_token();
int CompToken(const char *token);
/* The tokens taken so far (read and not put back): a rule that leaves it
 * unchanged consumed nothing. */
long prog_tokens_taken();
/* The offset in the reader's text of the start (end 0) or the end (end 1)
 * of the last token read; -1 while tokens are put back. */
long rux_prog_token_offset(int end);
/* The reader's text (comments blanked) between two such offsets. */
std::string rux_prog_text_between(long begin, long end);
/* Up to max characters of the text after the last token read (comments
 * blanked); empty while tokens are put back. */
std::string rux_prog_text_after_token(long max);
/* The first character of the next token, read nothing; '\0' at the end. */
char rux_peek_prog_char();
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
/* How operand b of a kind names a jump target: not at all, the record to
 * continue with, or the record to continue behind. One table serves every
 * pass that moves, copies or inserts records among jumps. */
enum class JumpTarget { None, At, Past };
JumpTarget jump_target_of(int kind);
inline bool has_jump_target(int kind) { return jump_target_of(kind) != JumpTarget::None; }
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
/* strcmp's order written out: names are short and mostly differ early, where
 * the loop is cheaper than the library call. */
inline int compare_names(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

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
/* 1 when name may name a new variable; otherwise the compile error. */
int CompNewVariableName(const char *name);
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

/* ---- the instruction buffer and the driver ---- */

constexpr int kInstructionCapacity = 5000; /* records of the shared instruction buffer */
extern prog_instruction gInstructionStack[kInstructionCapacity];
/* Index of a record of the buffer: jump targets are such indices. */
inline int index_of(const prog_instruction *p) { return static_cast<int>(p - gInstructionStack); }
extern int giSwitchNestingDepth; /* switch statements being compiled             */
extern int giSwitchStackSlots;   /* stack slots their tested values hold          */
extern int giVerbose;            /* "#verbose": list the compiled program          */
extern int giNoCompile;          /* "#nocompile"                                   */
extern int giDebugMode;          /* "#debug" while compiling (the executor's mode) */
extern int giErrorPosition;      /* characters of the source before the error      */
extern char *gpcPostponedErrors; /* errors that fail the compilation at its end    */
extern prog_instruction *gpStartOfMain;
extern const char **gppcLabel; /* entry label names, null-terminated */
void CompPostponedError(const char *message);
int CompProgram(prog_instruction **pc);
int CompProgram0(prog_instruction **pc);
int CompEnd();
void PrependJumpTable(prog_instruction **pc, const char **labels);
int MakeLibNameAndMask(const char *token, char **lib, char **mask);
void CollapseBlankLines(char *text);
prog_instruction *CompileInstructions(char *source, char **error_text);
void begin_current_function(prog_instruction **pc);
void finish_current_function(prog_instruction **pc);
void discard_current_function(prog_instruction **pc);
void reset_entry_point(prog_instruction **pc);
/* Prints the next token with tag and puts it back (a trace aid). */
void rux_peek_prog_token(int tag);
/* Texts owned by records of the buffer (printf signatures): released when
 * the compilation fails or their records are dropped. */
char *owned_instruction_text(const char *text);

/* ---- method records ---- */

extern int giStartNewField; /* the next bound variable opens a field; bit 24: once */
prog_method_t *new_method(function_t *function);
void free_prog_method_t(prog_method_t *method);
void resize_prog_method_t(prog_method_t *method);
void resize_all_methods(prog_data *prog);
prog_method_t *find_current_method();
void start_new_declaration();
int add_input_variable(int size, const char *type, int var, void **data_slot,
                       struct class_def_t *class_def);
int add_output_variable(int size, const char *type, int var, void **data_slot);
int NumAllVarDefsOfClass(const struct class_def_t *class_def);

/* ---- tokens for the grammar ---- */

/* Whether strtod could read a number from text starting with c: blanks, a
 * sign, a digit, a point, or the first letter of "inf" or "nan"; reading
 * words with it costs more than this test. */
inline bool may_start_number(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'i' || c == 'I' ||
           c == 'n' || c == 'N' || c == ' ' || (c >= '\t' && c <= '\r');
}
/* The next token (valid for three more reads), or null at the end. */
inline const char *get_token() { return read_prog_token(); }
/* Puts the last token read back; only after a read that gave a token. */
inline void unget_token() { unread_prog_token(); }
/* Whether the next token is text, taken when consume is set: a read and a
 * put-back as the grammar does them, without copying the token again. */
bool match_prog_token(const char *text, bool consume);

/* Consumes the next token when it is text; false (nothing consumed) else. */
bool accept_token(const char *text);
/* Whether the next token is text; nothing is consumed. */
bool next_token_is(const char *text);

/* ---- expressions ---- */

extern prog_instruction *gpRhsOfLastLogOp; /* start of the last comparison's right side */
int CompDisj(prog_instruction **pc);
int CompConj(prog_instruction **pc);
int CompExpr(prog_instruction **pc);
int CompLogRhs(prog_instruction **pc, int logic);
int CompLogOp(prog_instruction **pc, char *op);
int CompTerm0(prog_instruction **pc);
int CompTerm(prog_instruction **pc);
int CompFactorProduct(prog_instruction **pc);
int CompRemainingFactorProduct(prog_instruction **pc);
int CompPower0(prog_instruction **pc);
int CompUnsignedNumeric(prog_instruction **pc);
int CompExpr0(prog_instruction **pc);
int CompExpr1(prog_instruction **pc);
int CompOperator(prog_instruction **pc);
int CompExecOpndsFunction(prog_instruction **pc);
/* exec_opnd, adapt_opnd, init_opnd, reset_opnd and ctrl_opnd; 0: none of them. */
int CompRuxFunction(prog_instruction **pc);
int CompAdaptOpndsFunction(prog_instruction **pc);
int CompSyncFunction(prog_instruction **pc);
int CompIndexLimitQueryFunction(prog_instruction **pc);
int CompDimFromMask(prog_instruction **pc);
int CompTestInstantiation(prog_instruction **pc);
int CompConstExpr(prog_instruction **pc, int *type, float *value);
int CompConstIntExpr(prog_instruction **pc, int *value);
prog_instruction *GetRhsOfLastLogOp();
/* The instruction kind of a built-in function of one argument, or -1. */
int builtin_function_kind(const char *name);
/* A text argument (string constant or array name) pushed as offset and
 * variable; 1 when one was compiled, the variable in *var. */
int CompTextArgument(prog_instruction **pc, int *var);

/* ---- lvalues, rvalues and pointer assignments ---- */

int CompArrayEl(char *name_out, int *is_parameter_out, int must_index, prog_instruction **pc);
int CompArrayEl0(const char *name, int *is_parameter_out, int must_index, prog_instruction **pc);
int CompErrorArrayVarUse(const char *name);
/* The variable of that name when its type word has one of the flags and it
 * is no class instance; VAR_NOT_FOUND else. */
int variable_with_any_of(const char *name, int flags);
int CompScalarArrayLValue(const char *name, int index, int is_parameter, prog_instruction **pc);
int CompScalarLValue1(const char *name, int index, int *kind_out, int *flag_out,
                      prog_instruction **pc);
int CompScalarLValue(int *kind_out, int *flag_out, prog_instruction **pc);
int CompIndexedElement(prog_instruction **pc, int *kind_out, int *flag_out, int *result_out,
                       int *lvalue_out, char *element_out);
int CompLValOrRVal(int *kind_out, int *flag_out, int *result_out, prog_instruction **pc);
int CompRVal(prog_instruction **pc);
int CompRVal0(prog_instruction **pc, int is_constant);
int CompValue(prog_instruction **pc);
int CompPointerAssignment(prog_instruction **pc, int *index_flag_out);
int CompRestOfPointerOrVectorAssignment(int index, prog_instruction **pc);
int CompPointerRValue(int pointer, int type, int is_append, prog_instruction **pc);
int CompPointerRValue0(int pointer, int type, int is_append, prog_instruction **pc);
int CompPointerSum(int target, int is_append, prog_instruction **pc);
int CompPointerTerm(int accumulator, int is_append, prog_instruction **pc);
int SameStride(int type_a, int type_b);
int is_postfix_instruction(const prog_instruction *record);
void move_postfix_instructions(prog_instruction *start, prog_instruction *middle,
                               prog_instruction *end);
/* The kinds of one store family: its load, compound and increment forms. */
struct StoreFamily {
    int store, load, add, sub, mul, div, st_inc, st_dec, ld_inc, ld_dec, inc_ld, dec_ld;
};
const StoreFamily *store_family_of(int kind); /* by any of its store kinds, or null */
/* The load a store (or an increment store) turns into as a value, or -1. */
int load_kind_of_store(int kind);

/* ---- statements ---- */

int CompBody(prog_instruction **pc);
int CompOptionalCase(prog_instruction **pc);
int CompStatement(prog_instruction **pc, int *type);
int CompIfExpr(prog_instruction **pc);
int CompWhileExpr(prog_instruction **pc);
int CompDoWhileExpr(prog_instruction **pc);
int CompForExpr(prog_instruction **pc);
int CompSwitch(prog_instruction **pc);
int CompSwitchCase(prog_instruction **pc, int text, int later);
int CompCaseLabel(prog_instruction **pc, int *value, int text);
int CompBreakAndSemiColon(prog_instruction **pc);
int CompContinueAndSemiColon(prog_instruction **pc);
int CompReturn(prog_instruction **pc);
int CompBrkPoint(prog_instruction **pc);
int CompResizeStatement(prog_instruction **pc);
int CompCatchChain(prog_instruction **pc);
int CompPrintf(prog_instruction **pc);
int CompThrowInstruction(prog_instruction **pc);
int is_call_of_void_function(const prog_instruction *record);
/* Turns the break and cont records of [from, to) into jumps; a negative
 * target leaves that kind alone. */
void patch_loop_exits(int from, int to, int break_target, int cont_target);

/* ---- rules of other modules, tried in their place ----
 * Each compiles its form and returns nonzero, or puts back what it read and
 * returns 0 when the tokens are not of its form. */

extern int giLoadedFunctionUndefined; /* a name met is no defined package function */
int CompFunctionDef(prog_instruction **pc);
int CompGlobalVarDeclaration(prog_instruction **pc);
int CompConstScalarDef(prog_instruction **pc);
/* Statements on class variables; *type (when given) 1 for a value left on the stack. */
int CompClassAssignment(prog_instruction **pc, int *type = nullptr);
int CompVectorAssignment(prog_instruction **pc);
int CompRestOfVectorAssignment(int target, prog_instruction **pc);
int CompSubVectorAssignment(int target, prog_instruction **pc);
int CompVecToScalarAssignment(int target, prog_instruction **pc);
int CompVectorExpr0(prog_instruction **pc);
int CompFunctionCall(prog_instruction **pc, int *context);
int CompOverloadedFunctionCall(prog_instruction **pc, int *requested);
int CompAnyFunctionCall(prog_instruction **pc);
int CompLibraryFunction(prog_instruction **pc); /* text and unit functions */
int CompIsImportedVectorFunction(prog_instruction **pc);
int CompIsImportedStringFunction(prog_instruction **pc);

/* ---- declarations ---- */

int CompLocalVarDeclaration(prog_instruction **pc);
/* The element-kind bits of a type word ("scalar", "float", "int", "char",
 * "byte"), or -1 when the token is none. */
int type_word_bits(const char *token);
/* "class" and "struct" declarations (the type has the direction bits). */
int CompClassDef(int type, prog_instruction **pc);
int CompStructDeclaration(int type, prog_instruction **pc);
/* The pin or pins of an INP or OUT class variable. */
int Install_IO_Pin_for(int v, int type);
extern int giInitializerArgs; /* a declaration's constructor arguments are compiled */

/* ---- source functions ---- */

extern int giRequestCompilation; /* the function being compiled is "compiled"      */
extern int giForbidCompilation;  /* an ordinary body was compiled: no "compiled"   */
int isVarIdent(const char *text);
int isFuncVarIdent(const char *text);
int isFuncIdent(const char *text);
char FindStructArgChar(const char *name);
/* The function of "apply": a built-in's kind (*is_source_out 0), or a
 * source function of one scalar parameter returning a value: its index plus
 * one (*is_source_out 1); 0 with the token put back for anything else. */
int CompApplyFunction(int *is_source_out);
/* Empties the list of unresolved calls and the compile-state switches. */
void reset_unresolved_functions();
/* At the end of the text: the error naming the unresolved calls, or 1. */
int CompUnresolvedFunctions();

/* ---- arguments of calls ---- */

/* Compiles one argument and returns its type character (0: none of its
 * forms, the cursor restored; or an error). */
int CompFunctionArg(int position, int is_package, int mode, int *has_offset_out, int *revision_out,
                    int *class_var_out, int *reference_var_out, prog_instruction **pc);
int CompNullArg(prog_instruction **pc, int with_revision);
int CompConstOffset0(prog_instruction **pc);
int CompRevisedDimension(prog_instruction **pc);
int CompStrFunction(prog_instruction **pc);

/* ---- overload resolution and calls of package functions ---- */

constexpr int kMaxCallArgs = PROG_MAX_PACKAGE_ARGS; /* arguments of one package call     */
constexpr int kMaxSignature = 100;                  /* characters of a function-pointer signature */
/* Why a function-pointer argument was not resolved; the next bad-call report shows it. */
extern char *gpcAmbiguousFunctionArg;
void compare_init(const char *actual);
/* PROG_NO_MATCH (cannot take the call), 1 (better than all so far), 0 (a tie), -1 (not better). */
int compare_signatures(const char *actual, const arg_info_t *actual_args, const char *formal,
                       const arg_info_t *formal_args);
int compare_function_args(const arg_info_t *a, const arg_info_t *f);
/* The best definition of the name for the actual signature (NULL: no argument
 * list), or null after the report. */
function_def_t *FindLoadedFunctionDef1(const char *name, const char *actual,
                                       const arg_info_t *args, int *package_out);
function_def_t *FindClassFunctionDef1(const char *name, const char *actual, const arg_info_t *args,
                                      const class_def_t *c);
/* A method of an instance (its variable in *var_out) or a package function
 * (its package index in *var_out). */
function_def_t *FindFunctionDefAndInstance1(const char *name, const char *actual,
                                            const arg_info_t *args, int *var_out);
const class_def_t *ClassDefOfFunction(const char *name);
void CompErrorForBadFunctionCall(const char *name, const char *actual, const arg_info_t *args,
                                 int last, int count,
                                 const std::vector<function_def_t *> &candidates);
int has_template_parameters(const function_def_t *def);

/* Requests of a call's result: 1 scalar, 2 void, 3 array, 2048 instance; 4 an
 * operand (scalar or void), 5 a statement (array or void). In: the request;
 * out: the kind the definition gives (or the refused one). */
int IsRequestedReturnType(const function_def_t *def, int *requested);
int CompOverloadedFunctionArgs(const char *name, prog_instruction **pc, int *has_result);
int is_reserved_symbol(const char *text);
int IsScalarArg(int c);
int NeedsArrayTypeConversion(const char *formal, const char *actual);
/* A function name as argument: "pass fun" written, the signature and class
 * list in the record; 0 when the tokens are no function name. */
int CompFunctionParameter(const char *called, int position, arg_info_t *record,
                          prog_instruction **pc);
int CompArgType(std::string &types, std::vector<class_def_t *> &classes);
int CompFunctionArgTypeList(std::string &types, std::vector<class_def_t *> &classes);
std::vector<class_def_t *> FunctionClassArgDefForSrcFunction(const char *signature);
function_def_t *find_index_of_imported_function0(const char *name, const char *signature,
                                                 int *index_out, int *object_out,
                                                 int *overloaded_out);

#endif

/* Source functions: heads and parameter lists, prototypes, the frames of bodies, checked calls and the list of unresolved calls.
 *
 * A head is tried at every top-level position; it commits to being one only
 * at a token that no declaration or statement can start with ("compiled",
 * "void", "public", or a name followed by "("), and otherwise puts back what
 * it read so that the declaration and statement rules can try the text. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"
#include "progcomp/native_compile.h"

int giRequestCompilation = 0;
int giForbidCompilation = 0;

namespace {

constexpr int kMaxParameters = 48;   /* parameters of one source function        */
constexpr int kUnresolvedPerRow = 5; /* entries of the unresolved list per line  */
constexpr int kNameShown = 99;       /* characters of an unresolved name shown  */

bool gbCompiledHead = false; /* the head being read is "compiled" */

std::string gUnresolved; /* " name()," entries of calls of unknown functions */
int giUnresolved = 0;

/* A function head: its name, signature and parameter names. */
struct FunctionHead {
    std::string name;
    std::string signature;
    std::vector<std::string> params;
};

/* The type characters of the parameter types, with the frame entry they make. */
struct ParamKind {
    char code;
    int dim;
    int type;
};
constexpr ParamKind kParamKinds[] = {
    {'.', 1, 0},        /* float       */
    {'*', 0, 0x48000},  /* float *     */
    {';', 1, VK_INT},   /* int         */
    {'&', 0, 0x88004},  /* int *       */
    {'%', 0, 0x108010}, /* byte *      */
    {'$', 0, 0x108008}, /* char *      */
};

const ParamKind *param_kind(char code) {
    for (const auto &k : kParamKinds)
        if (k.code == code) return &k;
    return nullptr;
}

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

/* One parameter declaration: its type character in *code; 0 when the tokens
 * start none (nothing consumed) or after an error. */
int CompArgDef(int index, FunctionHead &head, char *code) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string word = token;
    if (word == "float" || word == "int") {
        const bool array = accept_token("*");
        *code = word == "float" ? (array ? '*' : '.') : (array ? '&' : ';');
    } else if (word == "byte" || word == "char") {
        if (!accept_token("*"))
            return CompError(word == "byte" ? "'*' expected after 'byte'"
                                            : "'*' expected after 'char'");
        *code = word == "byte" ? '%' : '$';
    } else if (word == "struct") {
        const char *name = get_token();
        if (name == nullptr) return CompError("unexpected end!");
        *code = FindStructArgChar(name);
        if (*code == 0) return CompError("not a struct type!");
    } else {
        if (gbCompiledHead && FindClassDefFromName(word.c_str()) != nullptr) {
            char message[160];
            snprintf(message, sizeof message,
                     "arg #%d: illegal type!\n(compilation restricted to "
                     "int,int*,float,float*,char*)\n",
                     index + 1);
            return CompError(message);
        }
        unget_token();
        if (index > 0) return CompError("illegal argument declaration!");
        return 0;
    }
    const char *name = get_token();
    if (name == nullptr) return CompError("unexpected end");
    if (!isVarIdent(name) || *name == '\0') return CompError("argument name expected!");
    for (const std::string &p : head.params)
        if (p == name) return CompError("illegal redefinition!");
    if (is_reserved_word_or_function(name) || FindLoadedFunctionDef(name) != nullptr)
        return CompError("illegal redefinition!");
    head.params.emplace_back(name);
    return 1;
}

/* The parameters up to (not including) ")"; 0 when they form no list. */
int CompFunctionArgList(FunctionHead &head) {
    if (accept_token("void") || next_token_is(")")) return 1;
    for (int index = 0;; ++index) {
        if (index >= kMaxParameters) return CompError("too many arguments in function!");
        char code = 0;
        if (!CompArgDef(index, head, &code)) return 0;
        head.signature += code;
        if (next_token_is(";")) return CompError("',' expected!");
        if (!accept_token(",")) return 1;
    }
}

/* "compiled"? type? name "(" parameters ")"; false when there is none (the
 * tokens put back) or after an error. */
bool CompFunctionHead(FunctionHead &head, int *kind, int *compiled) {
    *kind = PROG_FUN_UNTYPED;
    *compiled = 0;
    gbCompiledHead = false;
    const char *token = get_token();
    if (token == nullptr) return false;
    if (strcmp(token, "catch") == 0) {
        unget_token();
        return false;
    }
    bool committed = false;
    if (strcmp(token, "compiled") == 0) {
        committed = true;
        if (giNoCompile == 0) {
            if (giForbidCompilation != 0) {
                CompError("illegal 'compiled' directive after uncompiled function(s)!\n");
                return false;
            }
            *compiled = 1;
            gbCompiledHead = true;
        }
        token = get_token();
        if (token == nullptr) {
            CompError("unexpected end!");
            return false;
        }
    }
    static const struct {
        const char *word;
        int kind;
    } kTypeWords[] = {{"void", PROG_FUN_VOID},
                      {"public", PROG_FUN_PUBLIC},
                      {"float", PROG_FUN_FLOAT},
                      {"int", PROG_FUN_INT}};
    bool typed = false;
    for (const auto &t : kTypeWords) {
        if (strcmp(token, t.word) == 0) {
            *kind = t.kind;
            typed = true;
        }
    }
    if (*kind == PROG_FUN_VOID || *kind == PROG_FUN_PUBLIC) committed = true;
    if (*kind == PROG_FUN_PUBLIC && *compiled != 0) {
        CompError("'compile' directive restricted to non-public functions!");
        return false;
    }
    if (typed) {
        token = get_token();
        if (token == nullptr) {
            CompError("unexpected end!");
            return false;
        }
    }
    const std::string name = token;
    const bool fits = isFuncIdent(name.c_str()) && name.find('.') == std::string::npos &&
                      !isFullyDefinedFunction(name.c_str()) &&
                      !IsCollectedCompiledFunction(name.c_str()) &&
                      /* untyped, these words begin whole-array targets */
                      (typed || (name != "col" && name != "row" && name != "rect"));
    if (!fits || !accept_token("(")) {
        if (committed) {
            CompError("malformed function declaration!");
            return false;
        }
        unget_token();
        if (typed) unget_token();
        return false;
    }
    if (*kind == PROG_FUN_PUBLIC && !next_token_is("void") && !next_token_is(")")) {
        CompError("'void' or ')' expected [public functions must be parameterless!]");
        return false;
    }
    if (!typed && accept_token(")")) {
        /* "name()" without a type word heads a body only */
        if (rux_peek_prog_char() != '{') {
            unget_token();
            unget_token();
            unget_token();
            return false;
        }
        head.name = name;
        return true;
    }
    head.name = name;
    if (!CompFunctionArgList(head)) {
        if (giNoErrors != 0) CompError("malformed function head!");
        return false;
    }
    if (!accept_token(")")) {
        CompError("\")\" expected!");
        return false;
    }
    return true;
}

/* The earlier declaration of the head's name; null when there is none or it
 * conflicts (with an error). */
function_t *find_and_check_function(const FunctionHead &head, int kind) {
    function_t *f = rux_find_prog_function(head.name.c_str());
    if (f == nullptr) return nullptr;
    if (f->kind != kind) {
        CompError("function type incompatible with prior declaration!");
        return nullptr;
    }
    if (head.signature != f->signature) {
        CompError("function parameter list incompatible with prior declaration!");
        return nullptr;
    }
    return f;
}

/* The record of a body's function with its parameters as automatic variables. */
function_t *define_function(const FunctionHead &head, int kind, function_t *f) {
    if (f == nullptr) f = insert_function(head.name.c_str(), head.signature.c_str(), kind);
    if (f == nullptr) return nullptr;
    const int n = static_cast<int>(head.signature.size());
    free_symbol_t(f->autos);
    f->autos = new_symbol_t(n > 0 ? n : 1);
    f->first_static = index_for_new_static_var();
    for (int k = 0; k < n; ++k) {
        const ParamKind *p = param_kind(head.signature[static_cast<size_t>(k)]);
        if (p == nullptr) {
            /* a struct parameter borrows the caller's instance; its holder
             * and member variables are the function's own statics, so that
             * they hide top-level names and other functions' parameters */
            ++f->n_struct_params;
            function_t *outer = gpCurrentFunction;
            set_current_function(f);
            CreateStructArg(head.params[static_cast<size_t>(k)].c_str(),
                            head.signature[static_cast<size_t>(k)]);
            set_current_function(outer);
            continue;
        }
        const int v = f->n_vars++;
        ++f->n_auto_params;
        f->dims[v] = p->dim;
        f->types[v] = p->type;
        add_symbol_name(head.params[static_cast<size_t>(k)].c_str(), v, 1, f->autos);
        if (p->dim == 0) ++f->n_array_params;
        if (p->code == '$') ++f->n_text_params;
    }
    if (kind == PROG_FUN_PUBLIC && f->method == nullptr) f->method = new_method(f);
    return f;
}

bool is_value_kind(int kind) { return kind == PROG_FUN_FLOAT || kind == PROG_FUN_INT; }

/* Whether argument character got fits parameter character want; 0 after the error. */
int check_argument(char want, char got, int position) {
    switch (want) {
        case '&':
            if (got == '&' || got == '0') return 1;
            return CompError("illegal argument: int array expected!");
        case '$':
        case '%':
            if (got == '%' || got == '$' || got == '0') return 1;
            return CompError(
                "illegal argument: identifier of char or byte array expected!\n(a "
                "source code function will not accept a string constant \n for a "
                "char* parameter)");
        case '*':
            if (got == '*' || got == '%' || got == '$' || got == '0') return 1;
            return CompError("illegal argument: float array expected!");
        case '.':
        case ';':
            if (got == '.' || got == ';') return 1;
            {
                char message[80];
                snprintf(message, sizeof message,
                         "illegal function argument #%d (scalar value expected)!", position);
                return CompError(message);
            }
        default:
            if (got < 'a' || got > 'z')
                return CompError("illegal argument: identifier of struct expected!\n");
            if (got != want)
                return CompError("illegal argument: struct type differs from expected!\n");
            return 1;
    }
}

/* One argument of a call of an unknown function. */
int CompAnyArg(prog_instruction **pc) {
    int offset = 0, revision = 0, class_var = 0, reference = 0;
    if (CompFunctionArg(0, 1, 1, &offset, &revision, &class_var, &reference, pc)) return 1;
    if (giNoErrors == 0) return 0;
    if (CompDisj(pc)) return 1;
    if (giNoErrors == 0) return 0;
    return CompError("malformed argument!");
}

void AddUnresolvedFunction(const char *name) {
    char entry[kNameShown + 8];
    snprintf(entry, sizeof entry, " %.99s(),", name);
    if (gUnresolved.find(entry) != std::string::npos) return;
    if (giUnresolved > 0 && giUnresolved % kUnresolvedPerRow == 0) gUnresolved += " \n";
    gUnresolved += entry;
    ++giUnresolved;
}

/* The body of a "compiled" function: compiled into instructions to check
 * it (without implicit variables), then written as C and built natively;
 * its instructions and record are dropped, as the package that the built
 * functions form will stand for it. */
int CompCompiledFunctionBody(const FunctionHead &head, int kind, function_t *known,
                             prog_instruction **pc) {
    if (known != nullptr)
        return CompError("a \"compiled\" function cannot be declared before its definition!\n");
    if (!BeginCompilation(head.name.c_str(), kind, head.signature, head.params)) return 0;
    giRequestCompilation = 1;
    prog_instruction *const start = *pc;
    char *implicit = gpcImplicit;
    gpcImplicit = rux_strdup("");
    bool ok = false;
    function_t *f = define_function(head, kind, nullptr);
    if (f != nullptr) {
        set_current_function(f);
        begin_current_function(pc);
        while (CompLocalVarDeclaration(pc) || CompConstScalarDef(pc)) {
        }
        if (giNoErrors != 0 && !accept_token("}")) {
            if (CompProgram0(pc) && !accept_token("}")) CompError("\"}\" expected!");
        }
        ok = giNoErrors != 0 && EndCompilation(f) != 0;
    }
    free(gpcImplicit);
    gpcImplicit = implicit;
    if (!ok) CancelCompilation();
    *pc = start;
    if (f != nullptr) {
        set_current_function(f);
        discard_current_function(pc);
    }
    reset_entry_point(pc);
    return ok ? 1 : 0;
}

} // namespace

int isVarIdent(const char *text) {
    if (text == nullptr) return 0;
    if (*text == '\0') return 1;
    if (!is_name_start(*text)) return 0;
    for (const char *c = text + 1; *c != '\0'; ++c)
        if (!is_name_char(*c)) return 0;
    return 1;
}

int isFuncVarIdent(const char *text) {
    if (text == nullptr || !is_name_start(*text)) return 0;
    const char *c = text + 1;
    while (is_name_char(*c)) ++c;
    if (*c == '.') {
        ++c;
        if (!is_name_char(*c)) return 0;
        while (is_name_char(*c)) ++c;
    }
    return *c == '\0';
}

int isFuncIdent(const char *text) {
    return isFuncVarIdent(text) && !is_reserved_word(text) &&
           FindLoadedFunctionDef(text) == nullptr && !is_variable(text);
}

char FindStructArgChar(const char *name) {
    const class_def_t *c = FindClassDefFromName(name);
    if (c == nullptr || c->struct_def == nullptr) return 0;
    return static_cast<const struct_def *>(c->struct_def)->letter;
}

int CompApplyFunction(int *is_source_out) {
    *is_source_out = 0;
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int kind = builtin_function_kind(token);
    if (kind >= 0) return kind;
    const int index = find_index_of_source_function(token);
    const function_t *f = index >= 0 ? rux_find_prog_function(token) : nullptr;
    if (f != nullptr && is_value_kind(f->kind) &&
        (strcmp(f->signature, ".") == 0 || strcmp(f->signature, ";") == 0)) {
        *is_source_out = 1;
        return index + 1;
    }
    unget_token();
    return 0;
}

int CompFunctionDef(prog_instruction **pc) {
    if (giNoErrors == 0 || CompEnd()) return 0;
    FunctionHead head;
    int kind = 0, compiled = 0;
    if (!CompFunctionHead(head, &kind, &compiled)) return 0;
    giRequestCompilation = 0;
    function_t *known = find_and_check_function(head, kind);
    if (giNoErrors == 0) return 0;
    if (accept_token(";")) {
        if (kind == PROG_FUN_UNTYPED)
            return CompError("missing return type for function declaration!");
        if (known != nullptr) return 1;
        if (!declare_function(head.name.c_str(), head.signature.c_str(), kind))
            return CompError("illegal function declaration!");
        return 1;
    }
    if (!accept_token("{")) return CompError("illegal token after function head!");
    if (compiled != 0) return CompCompiledFunctionBody(head, kind, known, pc);
    giForbidCompilation = 1;
    if (!CompileAndLoadFunctionLibrary()) return 0;
    function_t *f = define_function(head, kind, known);
    if (f == nullptr) return 0;
    set_current_function(f);
    begin_current_function(pc);
    while (CompLocalVarDeclaration(pc) || CompConstScalarDef(pc)) {
    }
    if (giNoErrors == 0) return 0;
    if (!accept_token("}")) {
        if (!CompProgram0(pc)) return 0;
        if (!accept_token("}")) return CompError("\"}\" expected!");
    }
    finish_current_function(pc);
    return 1;
}

int CompFunctionCall(prog_instruction **pc, int *context) {
    if (giAllowOnlyConstExpr != 0) return 0;
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int index = find_index_of_source_function(token);
    if (index < 0) {
        unget_token();
        return 0;
    }
    const function_t *f = rux_find_prog_function(token);
    const bool value = is_value_kind(f->kind);
    if (context != nullptr && f->kind != PROG_FUN_UNTYPED) {
        const int asked = *context;
        if ((asked == 1 && !value) || (asked == 2 && value) || asked == 3) {
            unget_token();
            *context = value ? 1 : 2;
            return 0;
        }
        if (asked != 1 && asked != 2) *context = value ? 1 : 2;
    }
    if (!accept_token("(")) return CompError(" '(' expected!");
    const int n = f->n_params;
    int given = 0;
    if (!accept_token(")")) {
        for (;;) {
            if (given >= n) {
                char message[64];
                snprintf(message, sizeof message, " only %d args expected!", n);
                return CompError(message);
            }
            int offset = 0, revision = 0, class_var = 0, reference = 0;
            const char got = static_cast<char>(
                CompFunctionArg(given, 0, 0, &offset, &revision, &class_var, &reference, pc));
            if (giNoErrors == 0) return 0;
            if (got == 0) return CompError("malformed function argument!");
            if (!check_argument(f->signature[given], got, given)) return 0;
            ++given;
            if (accept_token(")")) break;
            if (!accept_token(",")) return CompError("',' or ')' expected!");
        }
    }
    if (given < n) {
        char message[64];
        snprintf(message, sizeof message, "too few arguments! (%d expected)!", n);
        return CompError(message);
    }
    emit_instruction(pc, OP_CALL, 0, index);
    return 1;
}

int CompAnyFunctionCall(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    if (!isFuncVarIdent(name.c_str()) || is_reserved_word(name.c_str()) ||
        isDeclaredFunction(name.c_str()) ||
        index_of_symbol(name.c_str(), gpCurrentFunction) != VAR_NOT_FOUND || !next_token_is("(")) {
        unget_token();
        return 0;
    }
    accept_token("(");
    prog_instruction *start = *pc;
    if (!accept_token(")")) {
        for (;;) {
            if (!CompAnyArg(pc)) return 0;
            if (accept_token(")")) break;
            if (!accept_token(",")) return CompError("\",\" expected!");
        }
    }
    *pc = start; /* no call is made: the compilation fails at its end */
    int kind = 0;
    std::string signature;
    /* a compiled function calls one compiled before it natively */
    if (InsideCompiledFunction() && CompiledFunctionSignature(name.c_str(), &kind, &signature))
        return 1;
    AddUnresolvedFunction(name.c_str());
    return 1;
}

void AddUnresolvedEntry(const char *entry) {
    if (gUnresolved.find(entry) != std::string::npos) return;
    if (giUnresolved > 0 && giUnresolved % kUnresolvedPerRow == 0) gUnresolved += " \n";
    gUnresolved += entry;
    ++giUnresolved;
}

void reset_unresolved_functions() {
    gUnresolved.clear();
    giUnresolved = 0;
    giForbidCompilation = 0;
    giRequestCompilation = 0;
    CancelCompilation();
    FreeCompilationStuff();
}

int CompUnresolvedFunctions() {
    if (giUnresolved == 0) return 1;
    const std::string message =
        "*** the following functions and/or classes are unresolved: \n" + gUnresolved;
    return CompError(message.c_str());
}

/* Calls of package functions: recognising the name, compiling the arguments with their type characters, choosing the definition and writing the call with its store-back records.
 *
 * The call instruction is kind 320 plus the number of arguments written,
 * with the definition in operand b and the package index in operand a; the
 * executor pushes the defaults of arguments left out. Its fast flag allows
 * the executor's simple path, which passes whole arrays and plain scalars
 * only. In a variadic tail of scalars ("-", "=") each scalar is followed by
 * the marker 999999.5, because the executor reads the tail from its top. */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"
#include "progcomp/comp_internal.h"
#include "progcomp/native_compile.h"
#include "progexec/package_call_internal.h"

namespace {

using uchar = unsigned char;

constexpr float kVariadicScalarMark = 999999.5f; /* on top of a scalar in a "-" or "=" tail */

const char *const kReservedSymbols[] = {"=",  "==", "+",  "++", "-",  "--", "+=",  "-=", "*",
                                        "*=", "/",  "/=", "%",  "%=", "!",  "!=",  "^",  ";",
                                        "&&", "||", "{",  "}",  "[",  "]",  "(",   ")",  "<",
                                        "<=", ">",  ">=", "=>", "=<", ":=", "::=", ","};

bool is_data_item(const function_def_t *def) {
    return def->accessor != nullptr || def->location_accessor != nullptr;
}

bool array_result(const function_def_t *def) {
    return static_cast<int16_t>(def->result_type & 0xFFFF) < 0;
}

/* One argument of the call being compiled. */
struct Argument {
    arg_info_t record{};
    int write_back = VAR_NOT_FOUND; /* variable written back after the call      */
    int first = -1;                 /* record index where its code starts        */
    int end = -1;                   /* one past its code: scalars only, else -1  */
};

struct Call {
    std::string actual;
    std::vector<Argument> args;
    int fast = 1;
    ~Call() {
        for (Argument &a : args) {
            free(a.record.prototype);
            free(a.record.prototype_classes);
        }
    }
};

/* Inserts one record at index at, moving the records up to the cursor; jumps
 * among [from, cursor) that land beyond at follow their target. */
prog_instruction *insert_record(int from, int at, prog_instruction **pc) {
    emit_instruction(pc, OP_NOP);
    if (giNoErrors == 0) return nullptr;
    const int end = index_of(*pc) - 1; /* the new last record */
    memmove(&gInstructionStack[at + 1], &gInstructionStack[at],
            static_cast<size_t>(end - at) * sizeof(prog_instruction));
    for (int i = from; i <= end; ++i) {
        prog_instruction &r = gInstructionStack[i];
        if (i == at) continue;
        /* a jump to the record at keeps landing on the new one; every later
         * target moves up with its record */
        const JumpTarget target = jump_target_of(r.kind);
        if ((target == JumpTarget::At && r.b.i > at) || (target == JumpTarget::Past && r.b.i >= at))
            ++r.b.i;
    }
    gInstructionStack[at] = prog_instruction{};
    return &gInstructionStack[at];
}

/* Marks every scalar of the variadic tail: the marker follows its code. */
int make_scalars_array_conforming(Call &call, int variadic_from, int call_start,
                                  prog_instruction **pc) {
    for (int i = static_cast<int>(call.args.size()) - 1; i >= variadic_from; --i) {
        const Argument &a = call.args[static_cast<size_t>(i)];
        if (a.end < 0) continue;
        const int line = gInstructionStack[a.end - 1].line;
        prog_instruction *marker = insert_record(call_start, a.end, pc);
        if (marker == nullptr) return 0;
        marker->kind = OP_CONST_INT;
        marker->b.f = kVariadicScalarMark;
        marker->line = static_cast<uint16_t>(line);
    }
    return 1;
}

/* An instance of the called object's own class must have its bindings. */
bool same_bindings_as_caller(int position, const class_var_t *arg) {
    const class_var_t *caller = gpClassVarToResolveTi;
    if (caller == nullptr || caller->class_def != arg->class_def) return true;
    const int n = arg->class_def != nullptr ? arg->class_def->n_template_params : 0;
    const auto *a = static_cast<const type_info_t *>(arg->template_info);
    const auto *b = static_cast<const type_info_t *>(caller->template_info);
    if (!TemplateBindingsDiffer(n, a, b)) return true;
    char *bound_a = ExpandTemplateArgs(n, a);
    char *bound_b = ExpandTemplateArgs(n, b);
    const char *name = plain_class_name(arg->class_def);
    char message[kCompErrorBytes];
    snprintf(message, sizeof message,
             "type mismatch of arg #%d: has type \n   class %s %s \nwhile caller's instance has "
             "type\n   class %s %s \n(template bindings must not differ!) \n",
             position + 1, name, bound_a, name, bound_b);
    free(bound_a);
    free(bound_b);
    CompError(message);
    return false;
}

/* One argument: a function pointer, else the argument compiler's forms. */
int compile_argument(const char *name, Call &call, prog_instruction **pc) {
    const int position = static_cast<int>(call.args.size());
    if (position >= kMaxCallArgs) return CompError("too many arguments (at most 50)!");
    call.args.emplace_back();
    Argument &a = call.args.back();
    a.record.default_value = NAN;
    a.first = index_of(*pc);
    int code = 0;
    if (CompFunctionParameter(name, position, &a.record, pc)) {
        if (giNoErrors == 0) return 0;
        if (static_cast<int>(strlen(a.record.prototype)) > kMaxSignature)
            return CompError("function pointer signature too long (at most 100 characters)!");
        code = '^';
        call.fast = 0;
    } else {
        if (giNoErrors == 0) return 0;
        int has_offset = 0, revision = 0, class_var = VAR_NOT_FOUND;
        code =
            CompFunctionArg(position, 1, 1, &has_offset, &revision, &class_var, &a.write_back, pc);
        if (giNoErrors == 0) return 0;
        if (code == 0 || code == '"') return CompError("illegal argument!\n");
        if (has_offset != 0 || revision != 0) call.fast = 0;
        if (const class_var_t *arg = class_var_of(class_var)) {
            a.record.class_def = arg->class_def;
            call.fast = 0;
            if (!same_bindings_as_caller(position, arg)) return 0;
        }
        if (strchr("%&*$0", code) == nullptr) a.end = index_of(*pc);
    }
    a.record.code = code;
    call.actual += static_cast<char>(code);
    return 1;
}

int compile_argument_list(const char *name, Call &call, prog_instruction **pc) {
    if (accept_token(")")) return 1;
    for (;;) {
        if (!compile_argument(name, call, pc)) return 0;
        if (accept_token(")")) return 1;
        if (!accept_token(",")) return CompError("',' or ')' expected!\n");
    }
}

/* A package name used without argument list: the program constant's value. */
int compile_constant(const char *name, prog_instruction **pc) {
    int v = VAR_NOT_FOUND;
    const char *dot = strrchr(name, '.');
    if (adr_of_const_variable(name, &v) < 0 &&
        (dot == nullptr || adr_of_const_variable(dot + 1, &v) < 0))
        return CompError(" no such constant!");
    const int type = var_type_of(v);
    const float *data = v < 0 ? *gpppfStaticVar[v] : nullptr;
    float value = data != nullptr ? *data : 0.0f;
    if (data != nullptr && (type & VK_CONST_INT) != 0) {
        int32_t i;
        memcpy(&i, data, sizeof i);
        value = static_cast<float>(i);
    }
    emit_constant(pc, OP_CONST_FLOAT, value);
    return 1;
}

/* The store-back record of one argument passed by reference. */
void emit_store_back(int index, const Argument &a, prog_instruction **pc) {
    int kind;
    switch (a.record.code) {
        case '.':
            kind = OP_BACKSTO;
            break;
        case ';':
            kind = OP_BACKSTO_INT;
            break;
        case '%':
            kind = OP_BACKSTO_BYTE;
            break;
        default:
            printf("prog_aux4 %d: this should not happen! '%c'\n", 4148, a.record.code);
            return;
    }
    emit_instruction(pc, kind, index, a.write_back);
}

} // namespace

int IsScalarArg(int c) {
    const uchar u = static_cast<uchar>(c);
    return u == '.' || u == ';' || u == '|' || u == 0xB0 || u == 0xDF || u == 0xE4 || u == 0xF6;
}

int NeedsArrayTypeConversion(const char *formal, const char *actual) {
    const size_t n = strlen(formal);
    if (n == 0) return 0;
    for (size_t i = 0; actual[i] != '\0'; ++i) {
        const uchar f = static_cast<uchar>(formal[i < n ? i : n - 1]);
        const uchar a = static_cast<uchar>(actual[i]);
        const bool text_a = a == '$' || a == '%' || a == 0xC4;
        if (f == '*' && a != '*') return 1;
        if ((f == '$' || f == '%' || f == 0xC4) && !text_a) return 1;
    }
    return 0;
}

int is_reserved_symbol(const char *text) {
    /* every reserved symbol starts with a punctuation character */
    const auto first = static_cast<unsigned char>(text[0]);
    if (first == '\0' || std::isalnum(first) || first == '_' || first == '.') return 0;
    for (const char *s : kReservedSymbols)
        if (strcmp(s, text) == 0) return 1;
    return 0;
}

int IsRequestedReturnType(const function_def_t *def, int *requested) {
    const int word = def->result_type;
    const bool array = array_result(def);
    const bool is_void = (word & PKG_T_VOID) != 0;
    const bool is_class = !array && (word & VK_MASK) == VK_CLASS;
    /* 1 scalar, 2 void, 3 array, 2048 class instance */
    const int kind = array ? 3 : is_void ? 2 : is_class ? 2048 : 1;
    switch (*requested) {
        case 1:
        case 3:
        case 4: {
            const bool accepted = *requested == 4 ? kind == 1 || kind == 2 : kind == *requested;
            *requested = kind;
            return accepted ? 1 : 0;
        }
        case 2:
            *requested = kind == 2 ? 2 : kind == 3 ? 3 : 1;
            return kind == 2 ? 1 : 0;
        case 5:
            *requested = kind == 3 || kind == 2 ? kind : 1;
            return kind == 3 || kind == 2 ? 1 : 0;
        default:
            *requested = is_void ? 2 : 1;
            return 1;
    }
}

int CompOverloadedFunctionArgs(const char *name, prog_instruction **pc, int *has_result) {
    free(gpcAmbiguousFunctionArg);
    gpcAmbiguousFunctionArg = nullptr;
    const function_def_t *by_name = FindLoadedFunctionDef(name);
    Call call;
    if (by_name != nullptr && ArgsRuleOutSimpleContext(by_name->codes) != 0) call.fast = 0;
    const int call_start = index_of(*pc);
    const bool has_list = accept_token("(");
    const long paren = has_list ? rux_prog_token_offset(0) : -1; /* for compiled code */
    if (has_list && !compile_argument_list(name, call, pc)) return 0;

    std::vector<arg_info_t> records;
    for (const Argument &a : call.args) records.push_back(a.record);
    int object = VAR_NOT_FOUND;
    function_def_t *def = FindFunctionDefAndInstance1(
        name, has_list ? call.actual.c_str() : nullptr, records.data(), &object);
    if (def == nullptr) return 0;
    if (has_result != nullptr) *has_result = (def->result_type & PKG_T_VOID) != 0 ? 0 : 1;
    if (!has_list) return compile_constant(name, pc);
    if (InsideCompiledFunction()) NoteNativePackageCall(paren, def, object);

    const char *codes = def->codes != nullptr ? def->codes : "";
    const size_t L = strlen(codes);
    if (L > 0 && (codes[L - 1] == '-' || codes[L - 1] == '=')) {
        if (!make_scalars_array_conforming(call, static_cast<int>(L) - 1, call_start, pc)) return 0;
        call.fast = 0;
    }
    /* the simple path knows neither the chosen overload's other codes, nor
     * conversions, nor a null array */
    if (ArgsRuleOutSimpleContext(codes) != 0 ||
        NeedsArrayTypeConversion(codes, call.actual.c_str()) ||
        call.actual.find('0') != std::string::npos || array_result(def) || def->kind > 1 ||
        def->template_result != 0)
        call.fast = 0;
    const int n = static_cast<int>(call.args.size());
    prog_instruction *ins = emit_instruction(pc, OP_PACKAGE_CALL + n, object);
    if (giNoErrors == 0) return 0;
    ins->b.p = def;
    ins->fast = static_cast<uint16_t>(call.fast);
    /* a template method runs with the signature its instance's bindings give */
    if (gpClassVarToResolveTi != nullptr && has_template_parameters(def))
        ins->c.p = template_signature_of(def, gpClassVarToResolveTi, nullptr);
    for (int i = 0; i < n; ++i) {
        const Argument &a = call.args[static_cast<size_t>(i)];
        if (a.write_back != VAR_NOT_FOUND) emit_store_back(i, a, pc);
    }
    return def->kind > 2 ? -1 : 1;
}

int CompOverloadedFunctionCall(prog_instruction **pc, int *requested) {
    giLoadedFunctionUndefined = 1;
    if (giAllowOnlyConstExpr != 0 || gpProgData == nullptr || gpProgData->imports.n_loadlibs == 0)
        return 0;
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    /* a method of an instance, also of a class element reached by a member name */
    const bool method = name.find('.') != std::string::npos && ClassDefOfFunction(name.c_str());
    if (!method &&
        (!isFuncVarIdent(name.c_str()) || is_reserved_word(name.c_str()) ||
         is_reserved_symbol(name.c_str()) || find_index_of_source_function(name.c_str()) >= 0)) {
        unget_token();
        return 0;
    }
    if (name.find('.') != std::string::npos) {
        const int r = CompOverloadedFunctionCall1(name.c_str(), pc, requested);
        if (r != 0) {
            giLoadedFunctionUndefined = 0;
            return r;
        }
        if (giNoErrors == 0) return 0;
    }
    int place = VAR_NOT_FOUND;
    const function_def_t *def = FindFunctionDefAndInstance(name.c_str(), &place);
    /* methods of instances are compiled by the class rules */
    if (def == nullptr || place != VAR_NOT_FOUND || is_data_item(def)) {
        unget_token();
        return 0;
    }
    giLoadedFunctionUndefined = 0;
    if (!IsRequestedReturnType(def, requested)) {
        unget_token();
        return 0;
    }
    return CompOverloadedFunctionArgs(name.c_str(), pc, nullptr);
}

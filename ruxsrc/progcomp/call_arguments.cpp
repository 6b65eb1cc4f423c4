/* Arguments of calls: what an argument is, the values that push it and its type character, and the built-in strlen and system calls.
 *
 * Package mode pushes a revision value before each array (1e9 without a
 * cast, 1e8 after "(&)", or the count of a "DIM" cast), then the offset and
 * the array record; an array without cast and offset shrinks to one record.
 * Source-function mode pushes only the offset and the array record. An
 * argument that turns out to be of another form restores the cursor, so that
 * callers can try alternatives. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"

namespace {

constexpr float kNoRevision = 1e9f;    /* no cast: the array's own dimension    */
constexpr float kReferenceCast = 1e8f; /* "(&)": the package may replace data   */
constexpr float kWholeArray = 1e8f;    /* count referring to a whole array     */
constexpr int kNoVariable = VAR_NOT_FOUND;

/* Characters that start no argument. */
bool starts_no_argument(const char *token) {
    static const char kRefused[] = ")[]{}<>^\xA7$%/=?~#:;|*\xDF\xB4`\xF6\xE4\xFC\xD6\xC4\xDC@";
    return token[0] != '\0' && strchr(kRefused, token[0]) != nullptr;
}

char array_char(int type) {
    switch (type & VK_MASK) {
        case VK_INT:
            return '&';
        case VK_CHAR:
        case VK_CONST_TEXT:
            return '$';
        case VK_BYTE:
            return '%';
        default:
            return (type & VAR_INT) != 0 ? '&' : '*';
    }
}

bool is_const_record(const prog_instruction *r, float value) {
    return (r->kind == OP_CONST_INT || r->kind == OP_CONST_FLOAT) && r->b.f == value;
}

/* The record that pushes an array argument: one record of kind 315 in
 * place of the two constants of "no cast, offset 0" in package mode. */
void emit_array(prog_instruction **pc, int v, int a, bool package, prog_instruction *revision) {
    prog_instruction *last = *pc - 1;
    if (package && revision != nullptr && last - 1 == revision &&
        is_const_record(revision, kNoRevision) && is_const_record(last, 0.0f)) {
        *pc = revision;
        emit_instruction(pc, OP_ARRAY_NO_REVISION, a, v);
        return;
    }
    emit_instruction(pc, OP_ARRAY, a, v);
}

/* Whether the variable is a scalar whose address can be passed. */
bool is_plain_scalar(int type) {
    const int kind = type & VK_MASK;
    return (type & (VAR_ARRAY | VAR_RESIZABLE)) == 0 &&
           (kind == VK_FLOAT || kind == VK_SCALAR || kind == VK_INT);
}

/* A scalar expression as argument; its character or 0. */
int scalar_argument(prog_instruction **pc, prog_instruction *start) {
    *pc = start;
    int type = 0;
    if (!CompStatement(pc, &type)) {
        if (giNoErrors == 0) return 0;
        *pc = start;
        return 0;
    }
    if (type != 1) return CompError("non-void scalar value expected!");
    const prog_instruction saved = **pc;
    (*pc)->kind = OP_END;
    const int kind = rux_type_of_expr(start);
    **pc = saved;
    return kind == VK_CONST_FLOAT ? '.' : ';';
}

/* After the name of an instance array: whether the argument's text is the
 * element, or a member of it, standing alone (",", ")" or the end follows,
 * or an array member, which may take an offset term); otherwise it is a term
 * of an expression. Only brackets are matched. */
bool element_stands_alone(const std::string &name) {
    const std::string text = rux_prog_text_after_token(4096);
    size_t i = 0;
    auto skip_space = [&] {
        while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    auto skip_group = [&] {
        int depth = 0;
        for (; i < text.size(); ++i) {
            if (text[i] == '[' || text[i] == '(') ++depth;
            if ((text[i] == ']' || text[i] == ')') && --depth == 0) {
                ++i;
                return true;
            }
        }
        return false;
    };
    skip_space();
    if (i >= text.size() || text[i] != '[' || !skip_group()) return true;
    skip_space();
    if (i < text.size() && text[i] == '.') {
        const size_t from = i++;
        while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        const std::string member = name + text.substr(from, i - from);
        skip_space();
        /* an array member without index is an array argument, with an
         * optional offset term */
        const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
        if (m != kNoVariable && m < 0 && (var_type_of(m) & (VAR_ARRAY | VAR_RESIZABLE)) != 0 &&
            (i >= text.size() || text[i] != '['))
            return true;
        if (i < text.size() && (text[i] == '[' || text[i] == '(') && !skip_group()) return true;
        skip_space();
    }
    return i >= text.size() || text[i] == ',' || text[i] == ')';
}

/* A new hidden pointer of the element type of an array member; its index. */
int hidden_member_pointer(int member_type) {
    static int counter = 0;
    const std::string name = "$member" + std::to_string(++counter);
    const int type = (member_type & (VK_MASK | VAR_FLOAT | VAR_INT | VAR_BYTES)) | VAR_ARRAY |
                     VAR_RESIZABLE | VAR_NOSAVE;
    int error = 0;
    explicit_static_define(name.c_str(), 0, type, &error, nullptr);
    return error != 0 ? kNoVariable : index_of_previous_static_define();
}

/* The value of the scalar or element store just emitted, with its character. */
int member_value(int m, prog_instruction **pc) {
    if (!CompRVal0(pc, 0)) return 0;
    const int kind = var_type_of(m) & VK_MASK;
    return kind == VK_FLOAT || kind == VK_SCALAR ? '.' : ';';
}

/* A member of an element of an instance array, after the element's index
 * (compiled from index_start on): a method's value, a scalar member, an
 * element of an array member, or an array member passed as an array. The
 * use_obj right before each points the member variable at that element. */
int element_member_argument(const std::string &member, int v, bool package,
                            prog_instruction *index_start, prog_instruction **pc) {
    if (next_token_is("(")) {
        int type = 1;
        if (!CompIndexedClassFunction(member.c_str(), v, index_start, &type, pc)) return 0;
        if (type == 2) return CompError("illegal argument: cannot have void type!");
        const prog_instruction saved = **pc;
        (*pc)->kind = OP_END;
        const int kind = rux_type_of_expr(index_start);
        **pc = saved;
        return kind == VK_CONST_FLOAT ? '.' : ';';
    }
    const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
    if (m == kNoVariable || m >= 0) return CompError("unknown class member!");
    emit_instruction(pc, OP_USE_OBJ, m, v);
    const int type = var_type_of(m);
    if ((type & (VAR_ARRAY | VAR_RESIZABLE)) == 0) {
        emit_instruction(pc, (type & VK_MASK) == VK_INT ? OP_STOR_INT : OP_STOR, 0, m);
        return member_value(m, pc);
    }
    if (accept_token("[")) {
        if (!CompDisj(pc) || !accept_token("]")) return CompError("illegal argument!");
        if (!CompScalarArrayLValue(member.c_str(), m, 0, pc)) return 0;
        return member_value(m, pc);
    }
    /* the member variable follows the last use_obj: a hidden pointer keeps
     * this element's member for the call, so that two arguments can name
     * the member of two elements */
    const int kept = hidden_member_pointer(type);
    if (kept == kNoVariable) return CompError("illegal definition!");
    emit_constant(pc, OP_CONST_FLOAT, kWholeArray);
    CompConstOffset0(pc);
    emit_instruction(pc, OP_ARRAY, var_dim_of(m) - 1, m);
    emit_instruction(pc, OP_P2A, 0, kept);
    if (package) emit_constant(pc, OP_CONST_FLOAT, kNoRevision);
    if (!CompTerm(pc)) {
        if (giNoErrors == 0) return 0;
        CompConstOffset0(pc);
    }
    emit_instruction(pc, OP_ARRAY, var_dim_of(kept) - 1, kept);
    return array_char(type);
}

/* A class instance or an element of an instance array: element index,
 * variable and element flag (package mode), or the struct's variable. */
int class_argument(int v, const std::string &name, bool package, int *class_var_out,
                   prog_instruction **pc) {
    const class_var_t *var = class_var_of(v);
    if (var == nullptr || var->class_def == nullptr) return CompError("this should not happen!!!");
    const bool array = var->dim > 0 || var->open_dim != 0;
    const bool is_struct = var->class_def->struct_def != nullptr;
    if (array) {
        prog_instruction *const index_start = *pc;
        if (!accept_token("[")) return CompError("class array cannot be parameter!");
        if (!CompDisj(pc)) return giNoErrors != 0 ? CompError("illegal index expression!") : 0;
        if (!accept_token("]")) return CompError("illegal index expression!");
        const char *next = get_token();
        if (next != nullptr && next[0] == '.' && next[1] != '\0') {
            const std::string member = name + next;
            return element_member_argument(member, v, package, index_start, pc);
        }
        if (next != nullptr) unget_token();
        if (!package) {
            emit_instruction(pc, OP_USE_OBJ, 0, v);
            emit_instruction(pc, OP_KIND_306, 0, v);
            *class_var_out = v;
            return find_class_char_of_arg(var->class_def);
        }
        emit_constant(pc, OP_CONST_FLOAT, static_cast<float>(v));
        emit_constant(pc, OP_CONST_FLOAT, 1.0f);
    } else if (!package) {
        if (!is_struct) return CompError("expected struct but got class instance!");
        emit_instruction(pc, OP_KIND_306, 0, v);
    } else {
        emit_constant(pc, OP_CONST_FLOAT, 0.0f);
        emit_constant(pc, OP_CONST_FLOAT, static_cast<float>(v));
        emit_constant(pc, OP_CONST_FLOAT, 0.0f);
    }
    *class_var_out = v;
    return find_class_char_of_arg(var->class_def);
}

int RequireRightBracket(bool opened) {
    if (opened && !accept_token(")")) return CompError("missing ')'!");
    return 1;
}

} // namespace

int CompConstOffset0(prog_instruction **pc) {
    emit_constant(pc, OP_CONST_INT, 0.0f);
    return 1;
}

int CompNullArg(prog_instruction **pc, int with_revision) {
    if (!accept_token("NULL")) return 0;
    if (with_revision != 0) CompConstOffset0(pc);
    CompConstOffset0(pc);
    /* a source function must see no array: -1 would name the first static */
    emit_instruction(pc, OP_ARRAY, -1, with_revision != 0 ? -1 : kNoVariable);
    return 1;
}

int CompRevisedDimension(prog_instruction **pc) {
    if (!accept_token("(")) {
        emit_constant(pc, OP_CONST_FLOAT, kNoRevision);
        return 0;
    }
    if (accept_token("&")) {
        if (!accept_token(")")) return CompError("')' expected!");
        emit_constant(pc, OP_CONST_FLOAT, kReferenceCast);
        return 2;
    }
    if (!accept_token("DIM")) {
        unget_token();
        emit_constant(pc, OP_CONST_FLOAT, kNoRevision);
        return 0;
    }
    const bool bracket = accept_token("[");
    if (!CompDisj(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("expression expected!");
    }
    if (bracket && !accept_token("]")) return CompError("']' expected!");
    if (!accept_token(")")) return CompError("')' expected!");
    return 1;
}

int CompFunctionArg(int position, int is_package, int mode, int *has_offset_out, int *revision_out,
                    int *class_var_out, int *reference_var_out, prog_instruction **pc) {
    (void)position;
    *has_offset_out = 0;
    *revision_out = 0;
    *class_var_out = kNoVariable;
    *reference_var_out = kNoVariable;
    const bool package = is_package != 0;
    prog_instruction *start = *pc;
    if (CompNullArg(pc, is_package)) return '0';
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    if (starts_no_argument(token)) return CompError("function argument expected!");
    const bool text = IsConstOrNameStr(token) != 0;
    unget_token();
    if (text && mode != 1 && mode != 2) {
        if (package) return CompError("no string constant allowed here!");
        /* a source function takes no string constant: it is reported as none of its kinds */
        char *skipped = nullptr;
        if (!CompConstStr(&skipped, 1)) return 0;
        free(skipped);
        return '"';
    }

    int revision = 0;
    prog_instruction *revision_record = nullptr;
    if (package) {
        revision_record = *pc;
        revision = CompRevisedDimension(pc);
        if (giNoErrors == 0) return 0;
        *revision_out = revision;
    }
    const bool opened = revision != 0 && accept_token("(");

    /* the unit's name or a string constant: a char array at offset 0 */
    if (revision != 2) {
        int v = kNoVariable, n = 0;
        if ((mode == 1 || mode == 2) && CompNameStr(&v, &n, pc)) {
            CompConstOffset0(pc);
            emit_array(pc, v, n - 1, package, revision_record);
            return RequireRightBracket(opened) ? '$' : 0;
        }
        if (giNoErrors == 0) return 0;
        token = get_token();
        if (token != nullptr && token[0] == '"' && (mode == 1 || mode == 2)) {
            unget_token();
            char *chars = nullptr;
            if (!CompConstStr(&chars, 1)) return 0;
            const int defined = definition_of_const_str(chars, &v, &n);
            free(chars);
            if (!defined) return CompError("illegal definition!");
            CompConstOffset0(pc);
            emit_array(pc, v, n - 1, package, revision_record);
            return RequireRightBracket(opened) ? '$' : 0;
        }
        if (token != nullptr) unget_token();

        /* "&" scalar: a one-element array at offset 0 */
        if (accept_token("&")) {
            const char *name = get_token();
            if (name == nullptr) return CompError("unexpected end!");
            v = index_of_symbol(name, gpCurrentFunction);
            if (v == kNoVariable) return CompError("undefined variable!");
            const int type = var_type_of(v);
            if ((type & (VK_CONST_FLOAT | VK_CONST_INT)) != 0)
                return CompError(" &(const var) instead of array var found!");
            if (!is_plain_scalar(type)) return CompError("address of non-scalar variable!");
            CompConstOffset0(pc);
            emit_instruction(pc, OP_ARRAY, 0, v);
            if (!RequireRightBracket(opened)) return 0;
            return (type & VK_MASK) == VK_INT ? '&' : '*';
        }
    }

    const char *name_token = get_token();
    if (name_token == nullptr) return CompError("unexpected end!");
    const std::string name = name_token;
    /* a member of a single instance: "p.w" names its element variable */
    const bool member = isFuncVarIdent(name.c_str()) && strchr(name.c_str(), '.') != nullptr &&
                        CompCheckClass(name.c_str(), pc);
    const int v = isVarIdent(name.c_str()) || member
                      ? index_of_symbol(name.c_str(), gpCurrentFunction)
                      : kNoVariable;
    if (revision == 2) {
        if (v == kNoVariable)
            return CompError("'(&)' may only be followed by explicitly declared variable!");
        const int type = var_type_of(v);
        if ((type & VAR_RESIZABLE) == 0) {
            if (!isModifyableScalarType(type))
                return CompError("identifier of pointer or of (non-const) scalar expected!");
            /* the marker becomes the variable's value, written back after the call */
            prog_instruction *marker = *pc - 1;
            *pc = marker;
            emit_instruction(pc, (type & VK_MASK) == VK_INT ? OP_LOAD_INT : OP_LOAD, 0, v);
            *reference_var_out = v;
            if (!RequireRightBracket(opened)) return 0;
            return (type & VK_MASK) == VK_INT ? ';' : '.';
        }
    }
    const int type = v != kNoVariable ? var_type_of(v) : 0;
    if (v != kNoVariable && giInitializerArgs != 0 && (type & VAR_INP) != 0)
        return CompError("argument in initializer must not be input variable!\n");
    if (is_class_var(v) && revision == 0 && !opened) {
        const class_var_t *var = class_var_of(v);
        if (var != nullptr && (var->dim > 0 || var->open_dim != 0) && !element_stands_alone(name)) {
            unget_token(); /* an element's member in an expression */
            return scalar_argument(pc, start);
        }
        *pc = start; /* an instance takes no revision value */
        return class_argument(v, name, package, class_var_out, pc);
    }
    const bool array = v != kNoVariable && (type & VAR_ARRAY) != 0 && (type & VK_MASK) != VK_CLASS;
    const bool interface_call =
        name.size() == 1 && strchr("XYZT", name[0]) != nullptr && next_token_is("(");
    if (!array || next_token_is("[") || interface_call) {
        unget_token();
        if (opened) unget_token();
        return scalar_argument(pc, start);
    }
    if (CompTerm(pc)) {
        if (revision == 1 && !opened)
            return CompError("expression following (DIM ..) cast must be in brackets!");
        *has_offset_out = 1;
    } else {
        if (giNoErrors == 0) return 0;
        CompConstOffset0(pc);
    }
    if (mode == -1 && (type & VAR_RESIZABLE) == 0)
        return CompError("expected pointer (instead of fixed array)!");
    emit_array(pc, v, var_dim_of(v) - 1, package, revision == 0 ? revision_record : nullptr);
    if (!RequireRightBracket(opened)) return 0;
    return array_char(type);
}

int CompStrFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool is_strlen = strcmp(token, "strlen") == 0;
    if (!is_strlen && strcmp(token, "system") != 0) {
        unget_token();
        return 0;
    }
    if (giAllowOnlyConstExpr != 0) return CompError("const value required!");
    if (!accept_token("(")) return CompError(" '(' expected!");
    int offset = 0, revision = 0, class_var = 0, reference = 0;
    const int code = CompFunctionArg(0, 0, 1, &offset, &revision, &class_var, &reference, pc);
    if (giNoErrors == 0) return 0;
    static const char kArrays[] = "/*&\xB5\xDC\xD6%$";
    if (code == 0 || strchr(kArrays, code) == nullptr || (*pc - 1)->kind != OP_ARRAY)
        return CompError(" array or string constant expected!");
    const prog_instruction array = *(*pc - 1);
    if (!accept_token(")")) return CompError(" ')' expected!");
    emit_instruction(pc, is_strlen ? OP_STRLEN : OP_SYSTEM, array.a.i, array.b.i);
    return 1;
}

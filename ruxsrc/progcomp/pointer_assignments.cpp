/* Assignments of pointer variables: allocation, resizing, emptying, references into arrays and string sums of char pointers. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"

namespace {

constexpr float kAllElements = 1e8f;     /* element count of a reference without "(DIM n)" */
constexpr float kWholeText = 9999999.0f; /* characters of a strdup without a count         */

/* "(" count ")" of new and resize. */
int parenthesised_count(prog_instruction **pc) {
    if (!accept_token("(") || !CompDisj(pc) || !accept_token(")")) {
        if (giNoErrors == 0) return 0;
        return CompError("malformed argument!");
    }
    return 1;
}

/* The pointer refers to an array member of an element of an instance
 * array, after its count (from start on): "[" index "]" "." member with an
 * optional offset term; or it takes the vector a method of the element
 * returns. */
int element_member_reference(int pointer, const std::string &name, int v, prog_instruction *start,
                             prog_instruction **pc) {
    prog_instruction *const index_start = *pc;
    if (!accept_token("[")) return CompError("vector or vector function expected!");
    if (!CompDisj(pc)) return giNoErrors != 0 ? CompError("illegal index expression!") : 0;
    if (!accept_token("]")) return CompError(" ']' expected!");
    const char *next = get_token();
    if (next == nullptr || next[0] != '.' || next[1] == '\0')
        return CompError("element must not be class-valued!");
    const std::string member = name + next;
    if (next_token_is("(")) {
        /* the count is not wanted: the method's vector replaces the data */
        const int shift = static_cast<int>(index_start - start);
        std::copy(index_start, *pc, start);
        *pc -= shift;
        int type = 1;
        if (!CompIndexedClassFunction(member.c_str(), v, start, &type, pc)) return 0;
        const prog_instruction *call = *pc - 1;
        while (call > start && call->kind < OP_PACKAGE_CALL) --call;
        const auto *def = call->kind >= OP_PACKAGE_CALL
                              ? static_cast<const function_def_t *>(call->b.p)
                              : nullptr;
        int requested = 3;
        if (def == nullptr || !IsRequestedReturnType(def, &requested))
            return CompError("vector or vector function expected!");
        emit_instruction(pc, OP_PASN, 0, pointer);
        return 1;
    }
    const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
    if (m == VAR_NOT_FOUND || m >= 0) return CompError("unknown class member!");
    const int type = var_type_of(m);
    if ((type & VK_MASK) == VK_CLASS) return CompError("element must not be class-valued!");
    if ((type & (VAR_ARRAY | VAR_RESIZABLE)) == 0)
        return CompError("vector or vector function expected!");
    emit_instruction(pc, OP_USE_OBJ, m, v);
    if (!CompTerm(pc)) {
        if (giNoErrors == 0) return 0;
        emit_constant(pc, OP_CONST_INT, 0.0f);
    }
    emit_instruction(pc, OP_ARRAY, var_dim_of(m) - 1, m);
    emit_instruction(pc, OP_P2A, 0, pointer);
    return 1;
}

/* The pointer refers into a fixed array: "(DIM n)" and the array with an
 * optional offset term; 0 (tokens put back) when no array name follows. */
int compile_array_reference(int pointer, int type, prog_instruction **pc) {
    prog_instruction *start = *pc;
    if (accept_token("(")) {
        if (!accept_token("DIM")) {
            unget_token();
            return 0;
        }
        if (!CompDisj(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("expr expected!");
        }
        if (!accept_token(")")) return CompError("')' expected!");
    } else {
        emit_constant(pc, OP_CONST_FLOAT, kAllElements);
    }
    const char *token = get_token();
    const int a = token != nullptr ? index_of_symbol(token, gpCurrentFunction) : VAR_NOT_FOUND;
    const class_var_t *instances = class_var_of(a);
    if (instances != nullptr && (instances->dim > 0 || instances->open_dim != 0))
        return element_member_reference(pointer, token, a, start, pc);
    if (a == VAR_NOT_FOUND || (var_type_of(a) & (VAR_ARRAY | VAR_RESIZABLE)) != VAR_ARRAY) {
        if (token != nullptr) unget_token();
        *pc = start;
        return 0;
    }
    if (!SameStride(type, var_type_of(a))) {
        char line[400];
        snprintf(line, sizeof line,
                 "   line %d: type mismatch of attempted pointer reference to array '%s'!\n",
                 giCurrentProgLine, token);
        const int number = gpProgData != nullptr ? gpProgData->program_number : 0;
        rux_add_prog_message(number, line);
        rux_add_prog_message(number,
                             "   [change declaration of pointer or array from 'char' "
                             "to 'float' or vice versa to ensure correct operation]\n");
    }
    if (!CompTerm(pc)) {
        if (giNoErrors == 0) return 0;
        emit_constant(pc, OP_CONST_INT, 0.0f);
    }
    emit_instruction(pc, OP_ARRAY, var_dim_of(a) - 1, a);
    emit_instruction(pc, OP_P2A, 0, pointer);
    return 1;
}

/* The text a strdup copies: an optional cast ("(DIM n)" limits the count),
 * a char or byte array and an optional offset term; pushes the cast's
 * count, the offset and the array as a package argument. The array, or
 * VAR_NOT_FOUND after an error. */
int strdup_source(prog_instruction **pc) {
    const int cast = CompRevisedDimension(pc);
    if (giNoErrors == 0) return VAR_NOT_FOUND;
    if (cast == 2) {
        CompError("no '(&)' allowed here!");
        return VAR_NOT_FOUND;
    }
    const bool opened = cast == 1 && accept_token("(");
    const char *name = get_token();
    const int v =
        name != nullptr ? variable_with_any_of(name, VAR_ARRAY | VAR_RESIZABLE) : VAR_NOT_FOUND;
    if (v == VAR_NOT_FOUND || (var_type_of(v) & VAR_BYTES) == 0) {
        CompError("array parameter expected!");
        return VAR_NOT_FOUND;
    }
    if (CompTerm(pc)) {
        if (cast == 1 && !opened) {
            CompError("brackets around type cast adr expr required!");
            return VAR_NOT_FOUND;
        }
    } else {
        if (giNoErrors == 0) return VAR_NOT_FOUND;
        emit_constant(pc, OP_CONST_INT, 0.0f);
    }
    if (opened && !accept_token(")")) {
        CompError("')' expected!");
        return VAR_NOT_FOUND;
    }
    emit_instruction(pc, OP_ARRAY, var_dim_of(v) - 1, v);
    return v;
}

/* What a term of a string sum pushed. */
enum class Term {
    Variable, /* nothing: the term is its variable's text            */
    Strdup,   /* a strdup's count, offset, array and character count  */
    Function, /* the text a package function returned                */
};

/* One term of a string sum: a string constant, strdup(...), a package
 * function returning a text or an array; its variable (0 for a function),
 * or VAR_NOT_FOUND (tokens put back); *form_out tells what it pushed. */
int string_term(bool first, bool is_append, Term *form_out, prog_instruction **pc) {
    *form_out = Term::Variable;
    if (CompIsImportedStringFunction(pc)) {
        *form_out = Term::Function;
        return 0;
    }
    if (giNoErrors == 0) return VAR_NOT_FOUND;
    const char *token = get_token();
    if (token == nullptr) return VAR_NOT_FOUND;
    if (token[0] == '"') {
        unget_token();
        char *text = nullptr;
        int v = VAR_NOT_FOUND, n = 0;
        if (!CompConstStr(&text, 1)) return VAR_NOT_FOUND;
        const int defined = definition_of_const_str(text, &v, &n);
        free(text);
        return defined ? v : VAR_NOT_FOUND;
    }
    if (strcmp(token, "strdup") == 0) {
        if (!accept_token("(")) {
            CompError("'(' expected!");
            return VAR_NOT_FOUND;
        }
        const int v = strdup_source(pc);
        if (v == VAR_NOT_FOUND) return VAR_NOT_FOUND;
        if (accept_token(",")) {
            if (!CompDisj(pc)) {
                if (giNoErrors != 0) CompError("expr expected!");
                return VAR_NOT_FOUND;
            }
        } else {
            emit_constant(pc, OP_CONST_FLOAT, kWholeText);
        }
        if (!accept_token(")")) {
            CompError("')' expected!");
            return VAR_NOT_FOUND;
        }
        *form_out = Term::Strdup;
        return v;
    }
    const int v = variable_with_any_of(
        token, (first && !is_append) ? VAR_RESIZABLE : VAR_ARRAY | VAR_RESIZABLE);
    if (v != VAR_NOT_FOUND) {
        if (next_token_is("[")) { /* an element: no text term */
            unget_token();
            return VAR_NOT_FOUND;
        }
        return v;
    }
    unget_token();
    return VAR_NOT_FOUND;
}

/* The instruction that adds a term of the form to the accumulator. */
void add_term(Term form, int v, int accumulator, prog_instruction **pc) {
    switch (form) {
        case Term::Variable:
            emit_instruction(pc, OP_ADD_STR, v, accumulator);
            break;
        case Term::Strdup:
            emit_instruction(pc, OP_ADD_STR_STRDUP, 0, accumulator);
            break;
        case Term::Function:
            emit_instruction(pc, OP_ADD_STR_FUN, 0, accumulator);
            break;
    }
}

} // namespace

int SameStride(int type_a, int type_b) {
    return ((type_a & VAR_BYTES) != 0) == ((type_b & VAR_BYTES) != 0);
}

int CompPointerTerm(int accumulator, int is_append, prog_instruction **pc) {
    Term form = Term::Variable;
    const int v = string_term(false, is_append != 0, &form, pc);
    if (v == VAR_NOT_FOUND) return 0;
    add_term(form, v, accumulator, pc);
    return 1;
}

int CompPointerSum(int target, int is_append, prog_instruction **pc) {
    prog_instruction *start = *pc;
    Term form = Term::Variable;
    const int first = string_term(true, is_append != 0, &form, pc);
    if (first == VAR_NOT_FOUND) {
        if (giNoErrors != 0) *pc = start;
        return 0;
    }
    if (form == Term::Function && is_append == 0 && !next_token_is("+")) {
        /* the pointer takes the returned text over */
        emit_instruction(pc, OP_PASN, 0, target);
        return 1;
    }
    int accumulator = VAR_NOT_FOUND, n = 0;
    if (!definition_of_const_str("", &accumulator, &n)) return CompError("illegal definition!");
    gpiStaticType[accumulator] |= VAR_RESIZABLE;
    switch (form) {
        case Term::Variable:
            emit_instruction(pc, OP_BGN_STR_SUM, first, accumulator);
            break;
        case Term::Strdup:
            emit_instruction(pc, OP_BGN_STR_STRDUP, 0, accumulator);
            break;
        case Term::Function:
            /* the accumulator may hold the text of a sum that an exception left */
            emit_instruction(pc, OP_PNULL, 0, accumulator);
            emit_instruction(pc, OP_ADD_STR_FUN, 0, accumulator);
            break;
    }
    while (giNoErrors != 0 && accept_token("+")) {
        if (!CompPointerTerm(accumulator, is_append, pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("pointer var or const string or string function expected!");
        }
    }
    if (giNoErrors == 0) return 0;
    /* the sum appends the accumulated text to the target: an assignment
     * empties the target first, after the terms have read it */
    if (is_append == 0) emit_instruction(pc, OP_PNULL, 0, target);
    emit_instruction(pc, is_append != 0 ? OP_END_STR_SUM_ADD : OP_END_STR_SUM, accumulator, target);
    return 1;
}

int CompPointerRValue0(int pointer, int type, int is_append, prog_instruction **pc) {
    if ((type & VAR_BYTES) != 0) {
        if (CompPointerSum(pointer, is_append, pc)) return 1;
        if (giNoErrors == 0) return 0;
    }
    if (is_append != 0) return CompError("illegal pointer assignment!");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end");
    if (strcmp(token, "new") == 0 || strcmp(token, "resize") == 0) {
        const int kind = token[0] == 'n' ? OP_PNEW : OP_PRES;
        if (!parenthesised_count(pc)) return 0;
        emit_instruction(pc, kind, 0, pointer);
        return 2;
    }
    if (strcmp(token, "NULL") == 0) {
        emit_instruction(pc, OP_PNULL, 0, pointer);
        return 2;
    }
    unget_token();
    if (CompIsImportedVectorFunction(pc)) {
        emit_instruction(pc, OP_PASN, 0, pointer);
        return 1;
    }
    if (giNoErrors == 0) return 0;
    if (compile_array_reference(pointer, type, pc)) return 1;
    if (giNoErrors == 0) return 0;
    return CompError("illegal pointer assignment!");
}

int CompPointerRValue(int pointer, int type, int is_append, prog_instruction **pc) {
    return CompPointerRValue0(pointer, type, is_append, pc);
}

int CompRestOfPointerOrVectorAssignment(int index, prog_instruction **pc) {
    if (next_token_is(":")) return CompRestOfVectorAssignment(index, pc);
    if ((var_type_of(index) & VAR_RESIZABLE) == 0) return CompError("pointer variable expected!");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end");
    const bool append = strcmp(token, "+=") == 0;
    if (!append && strcmp(token, "=") != 0) return CompError("'=' expected!");
    const int type = var_type_of(index);
    if ((type & VAR_INP) != 0) return CompError("pointer of type INP float* cannot be lvalue!");
    return CompPointerRValue(index, type, append ? 1 : 0, pc);
}

int CompPointerAssignment(prog_instruction **pc, int *index_flag_out) {
    if (index_flag_out != nullptr) *index_flag_out = 0;
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int v = variable_with_any_of(token, VAR_RESIZABLE);
    if (v == VAR_NOT_FOUND || next_token_is("[") || next_token_is(":")) {
        unget_token();
        return 0;
    }
    return CompRestOfPointerOrVectorAssignment(v, pc);
}

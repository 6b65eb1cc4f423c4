/* Whole-array statements: the compiler of ":=" and "::=" assignments and of vector expressions.
 *
 * A statement pushes an accumulator for its target, compiles each term of
 * the right side and adds it in, and stores the accumulator. A term is a
 * prefactor (the product of the scalars written before its vector, else
 * 1), its vector, and a post-factor (1 times the scalars written after
 * it); a product or quotient of two vectors carries both factors' scalars.
 * Shapes of matrices are left to the run time: the compiler only decides
 * what is a vector and what is a scalar, and in which order values are
 * pushed. Every entry point gives back what it read when the text is not of
 * its form, and reports the first error through CompError. */
#include <cstring>
#include <string>

#include "progcomp/class_internal.h"
#include "progcomp/comp_internal.h"

namespace {

enum Factor { kNoFactor = 0, kScalarFactor = 1, kVectorFactor = 2 };
/* What a term left: a scalar, a vector to add, or a product or quotient
 * whose own instruction added it. */
enum Term { kNoTerm = 0, kScalarTerm, kVectorTerm, kProductTerm };

constexpr const char *kCompiledFunction =
    "inside compiled function: no matrix algebra expression permitted!\n";

prog_instruction *emit_signed(prog_instruction **pc, int kind, int sign) {
    prog_instruction *r = emit_instruction(pc, kind);
    r->b.i = 0;
    r->b.f = sign < 0 ? -1.0f : 1.0f;
    return r;
}

void emit_one(prog_instruction **pc) { emit_constant(pc, OP_CONST_FLOAT, 1.0f); }

/* "+" 1, "-" -1, else 0 (nothing read). */
int CompSign() {
    if (accept_token("+")) return 1;
    if (accept_token("-")) return -1;
    return 0;
}

int array_variable(const char *name) { return variable_with_any_of(name, VAR_ARRAY); }

/* An array name not followed by "[" (nor by "(" for the interface names
 * X, Y, T, Z...): its variable in *v. */
int CompArrayId(int *v) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int found = array_variable(token);
    const char next = rux_peek_prog_char();
    if (found == VAR_NOT_FOUND || next == '[' ||
        (strchr("XYTZ", token[0]) != nullptr && next == '(')) {
        unget_token();
        return 0;
    }
    *v = found;
    return 1;
}

/* A scalar factor; an array there is refused. */
int CompScalarFac(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool array = array_variable(token) != VAR_NOT_FOUND && rux_peek_prog_char() != '[';
    unget_token();
    if (array) return CompError("scalar expected!");
    return CompPower0(pc);
}

/* Post-factors: "*" or "/" and a scalar factor, each then multiplied in. */
int CompPostFac(prog_instruction **pc) {
    for (;;) {
        int kind = 0;
        if (accept_token("*"))
            kind = OP_MUL;
        else if (accept_token("/"))
            kind = OP_DIV1;
        else
            return giNoErrors;
        if (!CompScalarFac(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("scalar expected!");
        }
        emit_instruction(pc, kind);
    }
}

/* A postfix operator after a vector factor: "'" (transpose) or "^" and
 * the exponent. */
int CompMatrixOp(prog_instruction **pc) {
    if (accept_token("'")) {
        emit_instruction(pc, OP_TRANSPOSE_VEC);
        return 1;
    }
    if (accept_token("^")) {
        if (!CompScalarFac(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("no exponent after '^'!");
        }
        emit_instruction(pc, OP_POW_VEC);
    }
    return giNoErrors;
}

/* The arguments after the array of col, row or rect, each a full scalar
 * expression; their number in *count. */
int CompVectorFuncArgs(prog_instruction **pc, int *count) {
    *count = 0;
    while (accept_token(",")) {
        if (!CompDisj(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("scalar expression expected!");
        }
        ++*count;
    }
    return 1;
}

/* "(" A, arguments ")" of col, row or rect (the word already read): the
 * argument code emitted, the array in *v. */
int CompSubMatrixCall(const std::string &word, prog_instruction **pc, int *v) {
    if (!accept_token("(")) return CompError("'(' expected!");
    if (!CompArrayId(v)) {
        if (giNoErrors == 0) return 0;
        return CompError("array id expected!");
    }
    int count = 0;
    if (!CompVectorFuncArgs(pc, &count)) return 0;
    if (!accept_token(")")) return CompError("')' expected!");
    if (word == "col" && count != 2)
        return CompError("wrong nr of arguments (3 expected A,iCol,iColsOfA)!\n");
    if (word == "row" && count != 2)
        return CompError("wrong nr of arguments (3 expected: A,iRow,iColsOfA)!\n");
    if (word == "rect" && count != 4 && count != 5)
        return CompError(
            "wrong nr of arguments (6 expected: A,iFirstCol,iFirstRow,iDx,iDy,iColsOfA)!\n");
    if (word == "rect" && count == 4) emit_constant(pc, OP_CONST_FLOAT, 0.0f);
    return 1;
}

bool is_submatrix_word(const char *token) {
    return strcmp(token, "col") == 0 || strcmp(token, "row") == 0 || strcmp(token, "rect") == 0;
}

/* A package function of one scalar argument that can be applied to every
 * element: its definition, and in *kind the instruction kind that applies
 * it; null when the name is none. */
const function_def_t *CompIsScalarLoadlibFunction(const char *name, int *kind) {
    int place = VAR_NOT_FOUND;
    const function_def_t *def = FindFunctionDefAndInstance(name, &place);
    if (def == nullptr || place != VAR_NOT_FOUND || def->kind != PKG_FREE_FUNCTION ||
        def->n_args != 1 || def->accessor != nullptr || def->location_accessor != nullptr ||
        def->template_result != 0 || def->codes == nullptr)
        return nullptr;
    switch (def->codes[0]) {
        case '1':
            *kind = OP_APPLY_FLOAT_FUN;
            return def;
        case '.':
            *kind = OP_APPLY_PKG_FUN;
            return def;
        case '?':
            *kind = OP_APPLY_VAR_FUN;
            return def;
        default:
            return nullptr;
    }
}

/* NAME "(" vector-expression-0 ")" for a function applied to every
 * element, or "(" vector-expression-0 ")"; 0 with the tokens given back
 * when the text after "(" is no such expression. */
int CompAppliedFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    if (name == "(") {
        if (!CompVectorExpr0(pc)) {
            if (giNoErrors == 0) return 0;
            unget_token();
            return 0;
        }
        if (!accept_token(")")) return CompError("missing ')'!");
        emit_instruction(pc, OP_POP_FAC2);
        return 1;
    }
    if (rux_peek_prog_char() != '(') {
        unget_token();
        return 0;
    }
    int builtin = builtin_function_kind(name.c_str()), source = -1, package_kind = 0;
    const function_def_t *def = nullptr;
    if (builtin < 0) {
        unget_token();
        int is_source = 0;
        const int found = CompApplyFunction(&is_source);
        if (found != 0 && is_source != 0) {
            source = found - 1;
        } else if (found == 0) {
            def = CompIsScalarLoadlibFunction(name.c_str(), &package_kind);
            if (def == nullptr) return 0; /* the name was given back */
            get_token();
        } else {
            builtin = found;
        }
    }
    get_token(); /* "(" */
    if (!CompVectorExpr0(pc)) {
        if (giNoErrors == 0) return 0;
        unget_token();
        unget_token();
        return 0;
    }
    if (!accept_token(")")) return CompError("missing ')'!");
    if (builtin >= 0) {
        emit_instruction(pc, OP_APPLY_FUNCTION, 0, builtin);
    } else if (source >= 0) {
        emit_instruction(pc, OP_SRC_FUNC0, 0, source);
        emit_instruction(pc, OP_SRC_FUNC1, 0, source);
    } else {
        prog_instruction *r = emit_instruction(pc, package_kind);
        r->b.p = const_cast<function_def_t *>(def);
    }
    return 1;
}

/* A vector factor: an array (a reference), col, row or rect of an array
 * (a copy), a package function's array result, an element-wise function
 * of a vector expression, or a parenthesised vector expression. */
int CompObviousVector(prog_instruction **pc) {
    int v = 0;
    if (CompArrayId(&v)) {
        emit_instruction(pc, OP_INS_VECTOR, 0, v);
        return 1;
    }
    const char *token = get_token();
    if (token == nullptr) return 0;
    if (is_submatrix_word(token) && rux_peek_prog_char() == '(') {
        const std::string word = token;
        if (!CompSubMatrixCall(word, pc, &v)) return 0;
        const int kind = word == "col" ? OP_LOAD_COL : word == "row" ? OP_LOAD_ROW : OP_LOAD_RECT;
        emit_instruction(pc, kind, 0, v);
        return 1;
    }
    unget_token();
    if (CompIsImportedVectorFunction(pc)) return giNoErrors;
    if (giNoErrors == 0) return 0;
    return CompAppliedFunction(pc);
}

/* The instance array of that name, or null. */
const class_var_t *instance_array(const char *name) {
    const class_var_t *var = class_var_of(index_of_symbol(name, gpCurrentFunction));
    return var != nullptr && (var->dim > 0 || var->open_dim != 0) ? var : nullptr;
}

/* Whether the next factor is plainly a scalar: any name but an array
 * without "[" or an instance array, and any literal or parenthesis. */
bool CompObviousScalarFac() {
    const char *token = get_token();
    if (token == nullptr) return false;
    const bool array = (array_variable(token) != VAR_NOT_FOUND && rux_peek_prog_char() != '[') ||
                       instance_array(token) != nullptr;
    const bool closing = strchr(";,)]:", token[0]) != nullptr && token[1] == '\0';
    unget_token();
    return !array && !closing;
}

int CompVectorTerm1New(prog_instruction **pc, int op);
int CompMemberOfClassArrayElFactor(prog_instruction **pc, int op);

/* The scalar chain after a scalar factor reached through op ("*", "/" or
 * none): the factor is combined with the product so far, and "*" or "/"
 * lead on. */
int CompVectorPostFac(prog_instruction **pc, int op) {
    if (op == '*') emit_instruction(pc, OP_MUL);
    if (op == '/') emit_instruction(pc, OP_DIV1);
    if (accept_token("*")) return CompVectorTerm1New(pc, '*');
    if (accept_token("/")) {
        /* CompVectorTerm0New: after "/" only a scalar may follow */
        const char *token = get_token();
        if (token == nullptr) return CompError("unexpected end!");
        const bool array = array_variable(token) != VAR_NOT_FOUND && rux_peek_prog_char() != '[';
        const bool element = instance_array(token) != nullptr && rux_peek_prog_char() == '[';
        unget_token();
        if (element) return CompMemberOfClassArrayElFactor(pc, '/');
        if (array) return CompError("scalar value expected!!");
        if (!CompPower0(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("scalar value expected!!");
        }
        return CompVectorPostFac(pc, '/');
    }
    return kScalarFactor;
}

/* A member of an element of an instance array, a[i].m, as a factor (the
 * prefactor, at the start of a term, not yet emitted): a member array or a
 * method's array result is a vector, a scalar member or a method's value
 * a scalar of the chain. kNoFactor with nothing read when the name is no
 * instance array. */
int CompMemberOfClassArrayElFactor(prog_instruction **pc, int op) {
    const char *token = get_token();
    if (token == nullptr) return kNoFactor;
    const std::string name = token;
    const int v = index_of_symbol(name.c_str(), gpCurrentFunction);
    if (instance_array(name.c_str()) == nullptr || rux_peek_prog_char() != '[') {
        unget_token();
        return kNoFactor;
    }
    prog_instruction *const start = *pc;
    get_token();
    if (!CompDisj(pc) || !accept_token("]"))
        return giNoErrors != 0 ? CompError("illegal index expression!") : kNoFactor;
    const char *next = get_token();
    if (next == nullptr || next[0] != '.' || next[1] == '\0')
        return CompError("class member expected!");
    const std::string member = name + next;
    if (rux_peek_prog_char() == '(') {
        int place = VAR_NOT_FOUND;
        const function_def_t *def = FindFunctionDefAndInstance(member.c_str(), &place);
        const bool array = def != nullptr && (def->result_type & 0x8000) != 0;
        int type = 1;
        if (array && op == '/') return CompError("scalar function value expected!");
        if (!CompIndexedClassFunction(member.c_str(), v, start, &type, pc)) return kNoFactor;
        if (!array) return CompVectorPostFac(pc, op);
        if (op == 0) { /* the prefactor goes in front of the call's code */
            memmove(start + 1, start, static_cast<size_t>(*pc - start) * sizeof(prog_instruction));
            ++*pc;
            prog_instruction *end = *pc;
            *pc = start;
            emit_one(pc);
            *pc = end;
        }
        return CompMatrixOp(pc) ? kVectorFactor : kNoFactor;
    }
    const int m = index_of_symbol(member.c_str(), gpCurrentFunction);
    if (m == VAR_NOT_FOUND || m >= 0) return CompError("unknown class member!");
    const int type = var_type_of(m);
    if ((type & VK_MASK) == VK_CLASS) return CompError("class valued variable illegal here!");
    emit_instruction(pc, OP_USE_OBJ, m, v);
    if ((type & VAR_ARRAY) != 0) {
        if (op == '/') return CompError("scalar value expected!");
        if (op == 0) emit_one(pc);
        emit_instruction(pc, OP_INS_VECTOR, 0, m);
        return CompMatrixOp(pc) ? kVectorFactor : kNoFactor;
    }
    emit_instruction(pc, (type & VK_MASK) == VK_INT ? OP_LOAD_INT : OP_LOAD, 0, m);
    return CompVectorPostFac(pc, op);
}

/* A factor, entered with the operator that led to it (0 at the start of a
 * term, where the prefactor 1 is emitted first). */
int CompVectorTerm1New(prog_instruction **pc, int op) {
    if (op == 0) emit_one(pc);
    if (CompObviousVector(pc)) {
        if (!CompMatrixOp(pc)) return kNoFactor;
        return kVectorFactor;
    }
    if (giNoErrors == 0) return kNoFactor;
    if (op == 0) --*pc; /* the prefactor is withdrawn */
    if (!CompObviousScalarFac()) return CompMemberOfClassArrayElFactor(pc, op);
    if (!CompPower0(pc)) return kNoFactor;
    return CompVectorPostFac(pc, op);
}

/* A term with its sign: a factor, optionally "*", "/" or "\" and a second
 * factor, then post-factors. */
int CompVectorTerm2(prog_instruction **pc, int sign) {
    const int first = CompVectorTerm1New(pc, 0);
    if (first == kNoFactor) return kNoTerm;
    if (first == kScalarFactor) {
        if (accept_token("\\")) return CompError("left factor of '\\' must not be scalar!");
        return kScalarTerm;
    }
    int op = 0;
    if (accept_token("*"))
        op = '*';
    else if (accept_token("/"))
        op = '/';
    else if (accept_token("\\"))
        op = '\\';
    if (op == 0) {
        emit_one(pc);
        return CompPostFac(pc) ? kVectorTerm : kNoTerm;
    }
    const int second = CompVectorTerm1New(pc, 0);
    if (second == kNoFactor) {
        if (giNoErrors == 0) return kNoTerm;
        return CompError("malformed operand!");
    }
    if (second == kVectorFactor) {
        emit_one(pc);
        if (!CompPostFac(pc)) return kNoTerm;
        emit_signed(pc,
                    op == '*'   ? OP_MULT_ADD_VEC
                    : op == '/' ? OP_RDIV_ADD_VEC
                                : OP_LDIV_ADD_VEC,
                    sign);
        return kProductTerm;
    }
    if (op == '\\') return CompError("'\\' not followed by vector!");
    if (op == '/') emit_instruction(pc, OP_RECIP);
    return kVectorTerm;
}

/* Terms separated by "+" and "-", each added into the accumulator. The
 * number of terms and whether the only one was a positive scalar are
 * given for the scalar targets. */
int CompVectorExpr(prog_instruction **pc, bool *lone_scalar = nullptr) {
    int sign = CompSign();
    if (sign == 0) sign = 1;
    int terms = 0;
    bool scalar_only = false;
    for (;;) {
        const int term = CompVectorTerm2(pc, sign);
        if (term == kNoTerm) {
            if (giNoErrors == 0) return 0;
            return CompError("vector term expected!");
        }
        if (term == kVectorTerm) emit_signed(pc, OP_ADD_VEC, sign);
        if (term == kScalarTerm) emit_signed(pc, OP_ADD_SCALAR, sign);
        scalar_only = ++terms == 1 && term == kScalarTerm && sign > 0;
        sign = CompSign();
        if (sign == 0) break;
    }
    if (lone_scalar != nullptr) *lone_scalar = scalar_only && terms == 1;
    return 1;
}

/* The operator ":=" (1) or "::=" (0); -1 after an error. */
int CompAssignmentOp() {
    if (!accept_token(":")) return CompError("':=' or '::=' expected!\n") - 1;
    if (accept_token("=")) return 1;
    if (accept_token(":") && accept_token("=")) return 0;
    return CompError("'=' expected!") - 1;
}

/* The right side of a plain array target when it is one array name and
 * ";": its variable, else VAR_NOT_FOUND with nothing read. */
int CompSimpleVectorRhs() {
    const char *token = get_token();
    if (token == nullptr) return VAR_NOT_FOUND;
    const int v = array_variable(token);
    if (v != VAR_NOT_FOUND && rux_peek_prog_char() == ';') return v;
    unget_token();
    return VAR_NOT_FOUND;
}

/* Begin kind, vector expression and end kind of a target. */
int compile_target_statement(prog_instruction **pc, int begin, int end, int target) {
    emit_instruction(pc, begin, 0, target);
    if (!CompVectorExpr(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("vector expression expected!");
    }
    emit_instruction(pc, end, 0, target);
    return giNoErrors;
}

} // namespace

int CompVectorExpr0(prog_instruction **pc) {
    int v = 0;
    if (!CompArrayId(&v)) return 0;
    emit_instruction(pc, OP_LOAD_VEC, 0, v);
    if (!CompMatrixOp(pc)) return 0;
    emit_one(pc);
    if (!CompPostFac(pc)) return 0;
    for (int sign = CompSign(); sign != 0; sign = CompSign()) {
        const int factor = CompVectorTerm1New(pc, 0);
        if (factor == kNoFactor) {
            if (giNoErrors == 0) return 0;
            return CompError("vector term expected!");
        }
        if (factor == kVectorFactor) emit_one(pc);
        if (!CompPostFac(pc)) return 0;
        emit_signed(pc, factor == kVectorFactor ? OP_ADD_VEC : OP_ADD_SCALAR, sign);
    }
    return 1;
}

int CompRestOfVectorAssignment(int target, prog_instruction **pc) {
    const int report = CompAssignmentOp();
    if (report < 0) return 0;
    const int source = CompSimpleVectorRhs();
    if (source != VAR_NOT_FOUND) {
        emit_instruction(pc, OP_COPY_VEC, source, target);
        return 1;
    }
    return compile_target_statement(pc, report != 0 ? OP_BGN_STOR_VEC : OP_BGN_STOR_VEC0,
                                    OP_END_STOR_VEC, target);
}

int CompVectorAssignment(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string word = token;
    if (is_submatrix_word(token)) {
        if (giRequestCompilation != 0) return CompError(kCompiledFunction);
        int v = 0;
        if (!CompSubMatrixCall(word, pc, &v)) return 0;
        if (rux_peek_prog_char() != ':') {
            unget_token(); /* the ")": the statement then fails */
            return 0;
        }
        const int report = CompAssignmentOp();
        if (report < 0) return 0;
        int begin = 0;
        if (word == "col")
            begin = report != 0 ? OP_BGN_STOR_COL : OP_BGN_STOR_COL0;
        else if (word == "row")
            begin = report != 0 ? OP_BGN_STOR_ROW : OP_BGN_STOR_ROW0;
        else
            begin = report != 0 ? OP_BGN_STOR_RECT : OP_BGN_STOR_RECT0;
        return compile_target_statement(pc, begin, OP_END_STOR_RECT, v);
    }
    const int v = array_variable(token);
    if (v == VAR_NOT_FOUND || rux_peek_prog_char() != ':') {
        unget_token();
        return 0;
    }
    if (giRequestCompilation != 0) return CompError(kCompiledFunction);
    return CompRestOfVectorAssignment(v, pc);
}

int CompSubVectorAssignment(int target, prog_instruction **pc) {
    if (!CompDisj(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("illegal index expression!\n");
    }
    if (!accept_token("]")) return CompError("']' expected!\n");
    const int report = CompAssignmentOp();
    if (report < 0) return 0;
    return compile_target_statement(pc, report != 0 ? OP_BGN_STOR_SUBVEC : OP_BGN_STOR_SUBVEC0,
                                    OP_END_STOR_SUBVEC, target);
}

int CompVecToScalarAssignment(int target, prog_instruction **pc) {
    if (!accept_token(":")) return 0;
    if (!accept_token("=")) return CompError("'=' expected!");
    prog_instruction *begin = emit_instruction(pc, OP_BGN_VEC_TO_SCALAR, 0, target);
    bool lone_scalar = false;
    if (!CompVectorExpr(pc, &lone_scalar)) {
        if (giNoErrors == 0) return 0;
        return CompError("vector expression expected!");
    }
    if (!lone_scalar) {
        emit_instruction(pc, OP_END_VEC_TO_SCALAR, 0, target);
        return giNoErrors;
    }
    /* one scalar term: a plain scalar assignment, which the caller stores */
    --*pc; /* the add_scalar */
    bool jumps = false;
    for (const prog_instruction *r = begin + 1; r < *pc; ++r)
        jumps = jumps || has_jump_target(r->kind);
    if (jumps) {
        begin->kind = OP_NOP;
        begin->b.i = 0;
    } else {
        memmove(begin, begin + 1, static_cast<size_t>(*pc - begin - 1) * sizeof(prog_instruction));
        --*pc;
    }
    return 2;
}

/* The next name as a package function (or a method of an instance) whose
 * result is an array (text: with the char bit), its call compiled. */
static int CompIsImportedVectorFunction0(prog_instruction **pc, bool text) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    unget_token();
    int place = VAR_NOT_FOUND;
    const function_def_t *def = FindFunctionDefAndInstance(name.c_str(), &place);
    if (def == nullptr && place != VAR_NOT_FOUND) {
        /* a method the instance's own definitions do not name: the call
         * resolves it, or says that the member is unknown */
        get_token();
        if (rux_peek_prog_char() != '(') {
            unget_token();
            return 0;
        }
        int type = 1;
        return CompIndexedClassFunction(name.c_str(), place, *pc, &type, pc);
    }
    if (def == nullptr || def->accessor != nullptr || def->location_accessor != nullptr ||
        def->template_result != 0)
        return 0;
    const int low = def->result_type & 0xffff;
    if ((low & 0x8000) == 0 || (text && (low & VK_CHAR) == 0)) return 0;
    int requested = 3;
    return CompOverloadedFunctionCall(pc, &requested);
}

int CompIsImportedVectorFunction(prog_instruction **pc) {
    return CompIsImportedVectorFunction0(pc, false);
}

int CompIsImportedStringFunction(prog_instruction **pc) {
    return CompIsImportedVectorFunction0(pc, true);
}

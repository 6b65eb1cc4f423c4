/* Scalar expressions: logical, comparison, sum, product, power and unary levels, built-in and operand functions, constant expressions.
 *
 * Every rule that does not recognise its first token puts it back and
 * returns 0 without a message, so that its caller can try the next rule; an
 * error is recorded with CompError and ends the compilation. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"

// Compiles scalar expressions by recursive descent, writing instruction records at the cursor pc
// in the order in which they run. Control goes down from CompDisj through CompConj, CompExpr, the
// sum and product rules and CompPower0 to CompUnsignedNumeric; CompExpr1 starts again from the top
// for brackets and calls. The rules share the token stream and giNoErrors, which is 0 after an
// error. As 0 from a rule can also mean "not mine", callers test giNoErrors before trying another
// rule. This pointer marks the first record of the latest comparison's right side. CompConstExpr
// runs its records at once and resets the cursor.
prog_instruction *gpRhsOfLastLogOp = nullptr;
// Nonzero while CompConstExpr compiles. The random functions and the index queries are then
// refused, because their results belong to run time.
int giAllowOnlyConstExpr = 0;

namespace {

/* The built-in functions of one argument and their instruction kinds. */
const struct {
    const char *name;
    int kind;
} kBuiltins[] = {
    {"abs", OP_ABS},     {"sqrt", OP_SQRT},   {"step", OP_STEP},   {"noneg", OP_NONEG},
    {"erf", OP_ERF},     {"erfc", OP_ERFC},   {"sgn", OP_SGN},     {"exp", OP_EXP},
    {"log", OP_LOG},     {"log10", OP_LOG10}, {"rnd", OP_RND01},   {"grnd", OP_GRND},
    {"srand", OP_SEED},  {"rint", OP_RINT},   {"floor", OP_FLOOR}, {"ceil", OP_CEIL},
    {"isnan", OP_ISNAN}, {"sin", OP_SIN},     {"cos", OP_COS},     {"tan", OP_TAN},
    {"asin", OP_ASIN},   {"acos", OP_ACOS},   {"atan", OP_ATAN},   {"sinh", OP_SINH},
    {"cosh", OP_COSH},   {"tanh", OP_TANH},   {"asinh", OP_ASINH}, {"acosh", OP_ACOSH},
    {"atanh", OP_ATANH}, {"fermi", OP_FERMI},
};

/* The comparison operators and their kinds. */
const struct {
    const char *op;
    int kind;
} kComparisons[] = {{"<", OP_LT},  {"<=", OP_LE}, {">", OP_GT},
                    {">=", OP_GE}, {"==", OP_EQ}, {"!=", OP_NE}};

int builtin_kind(const char *name) {
    for (const auto &b : kBuiltins)
        if (strcmp(b.name, name) == 0) return b.kind;
    return -1;
}

// Seeding counts too, since it changes the state of the generator. Running one of these kinds
// during compilation would freeze a single drawn value into the program.
bool is_random(int kind) { return kind == OP_RND01 || kind == OP_GRND || kind == OP_SEED; }

/* "(" and ")" of a function without arguments. */
int empty_argument_list() {
    if (!accept_token("(")) return CompError("'(' expected!");
    if (!accept_token(")")) return CompError("')' expected!");
    return 1;
}

/* One "&&" or "||" chain link: the jump, the next operand, the joining record. */
int chain_link(prog_instruction **pc, int jump, int join, int (*operand)(prog_instruction **)) {
    // The jump target is unknown until the operand is compiled, so the record is kept and patched
    // below. For "a && b" the order is a, OP_LJZ, b, OP_AND; when a is 0 the jump goes past OP_AND
    // and the 0 stays as the result.
    prog_instruction *test = emit_instruction(pc, jump);
    if (!operand(pc)) {
        if (giNoErrors != 0) CompError("missing rhs of boolean expr!");
        return 0;
    }
    prog_instruction *joined = emit_instruction(pc, join);
    test->b.i = index_of(joined);
    // The expression now ends in a joining record, so the right side of an earlier comparison no
    // longer describes it and the mark is cleared.
    gpRhsOfLastLogOp = nullptr;
    return 1;
}

/* The variable of a text or array argument of the index queries: a string
 * constant (for string_ok) or an array variable; VAR_NOT_FOUND else. */
int array_argument(bool string_ok) {
    const char *token = get_token();
    if (token == nullptr) return VAR_NOT_FOUND;
    if (string_ok && token[0] == '"') {
        // The literal is put back because CompConstStr has to read it from its start. It then
        // becomes a variable index, so callers handle literals and arrays alike.
        unget_token();
        char *text = nullptr;
        int v = VAR_NOT_FOUND, n = 0;
        if (!CompConstStr(&text, 1)) return VAR_NOT_FOUND;
        const int defined = definition_of_const_str(text, &v, &n);
        free(text);
        if (!defined) {
            CompError("illegal definition!");
            return VAR_NOT_FOUND;
        }
        return v;
    }
    const int v = variable_with_any_of(token, VAR_ARRAY | VAR_RESIZABLE);
    if (v == VAR_NOT_FOUND) unget_token();
    return v;
}

} // namespace

prog_instruction *GetRhsOfLastLogOp() { return gpRhsOfLastLogOp; }

int builtin_function_kind(const char *name) { return builtin_kind(name); }

int CompConj(prog_instruction **pc) {
    if (!CompExpr(pc)) return 0;
    while (giNoErrors != 0 && accept_token("&&"))
        if (!chain_link(pc, OP_LJZ, OP_AND, CompExpr)) return 0;
    return giNoErrors;
}

// The operands of "||" are whole CompConj chains, which makes "&&" bind tighter: "a || b && c"
// compiles as a, OP_LJNZ, b, OP_LJZ, c, OP_AND, OP_OR.
int CompDisj(prog_instruction **pc) {
    if (!CompConj(pc)) return 0;
    while (giNoErrors != 0 && accept_token("||"))
        if (!chain_link(pc, OP_LJNZ, OP_OR, CompConj)) return 0;
    return giNoErrors;
}

int CompExpr(prog_instruction **pc) {
    // CompTerm needs a leading sign and takes "-a + b"; CompTerm0 takes a sum without one.
    if (!CompTerm(pc)) {
        if (giNoErrors == 0 || !CompTerm0(pc)) return 0;
    }
    // The comparison is optional, so a result of 0 is ignored here and giNoErrors tells whether
    // its right side failed.
    CompLogRhs(pc, 0);
    return giNoErrors;
}

// Returns 0 when no comparison follows. op may be null; otherwise it needs room for three
// characters, as "<=" takes two and the terminating zero one.
int CompLogOp(prog_instruction **pc, char *op) {
    (void)pc;
    const char *token = get_token();
    if (token == nullptr) return 0;
    for (const auto &c : kComparisons) {
        if (strcmp(c.op, token) == 0) {
            if (op != nullptr) strcpy(op, c.op);
            return c.kind;
        }
    }
    unget_token();
    return 0;
}

// With logic 0 this takes one optional comparison and leaves chains to the callers. Otherwise it
// continues an expression whose left operand is already compiled, where "&&" or "||" may follow
// directly or after a comparison.
int CompLogRhs(prog_instruction **pc, int logic) {
    if (logic == 0 || (!next_token_is("&&") && !next_token_is("||"))) {
        char op[3];
        const int kind = CompLogOp(pc, op);
        if (kind == 0) {
            if (logic == 0) return 0;
        } else {
            prog_instruction *rhs = *pc;
            if (!CompTerm(pc) && (giNoErrors == 0 || !CompTerm0(pc))) {
                if (giNoErrors != 0) CompError("missing rhs of boolean expr!");
                return 0;
            }
            emit_instruction(pc, kind);
            // Set after the operand is compiled, since brackets inside it may hold comparisons
            // that overwrite the mark.
            gpRhsOfLastLogOp = rhs;
            if (logic == 0) return 1;
        }
    }
    while (giNoErrors != 0 && accept_token("&&"))
        if (!chain_link(pc, OP_LJZ, OP_AND, CompConj)) return 0;
    while (giNoErrors != 0 && accept_token("||"))
        if (!chain_link(pc, OP_LJNZ, OP_OR, CompDisj)) return 0;
    return giNoErrors;
}

int CompTerm0(prog_instruction **pc) {
    if (!CompFactorProduct(pc)) return 0;
    // CompTerm recurses over the remaining summands, so sums are joined from the right: "2 + 3 +
    // 4" folds 3 and 4 to 7, then 2 and 7 to 9.
    if (CompTerm(pc)) SetInstruction(pc, 1, OP_ADD);
    return giNoErrors;
}

int CompTerm(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    int sign;
    if (strcmp(token, "+") == 0) {
        sign = 1;
    } else if (strcmp(token, "-") == 0) {
        sign = -1;
    } else {
        unget_token();
        return 0;
    }
    if (!CompFactorProduct(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError(CompEnd() ? "unexpected end!" : "Factor 0 expected!");
    }
    // The minus follows the whole product and the join is then a plain addition: "a - b + c"
    // becomes a + ((-b) + c). "-2^2" gives -4, because the power is compiled before the negation.
    if (sign < 0) emit_instruction(pc, OP_NEG);
    if (CompTerm(pc)) SetInstruction(pc, 1, OP_ADD);
    return giNoErrors;
}

int CompFactorProduct(prog_instruction **pc) {
    if (!CompPower0(pc)) return 0;
    return CompRemainingFactorProduct(pc);
}

// Products are joined from the left, one operator per round. With int constants and int rounding
// in force, "7 / 2 * 2" folds to 3 and then to 6.
int CompRemainingFactorProduct(prog_instruction **pc) {
    for (;;) {
        const char *token = get_token();
        if (token == nullptr) return giNoErrors;
        int kind;
        if (strcmp(token, "*") == 0) {
            kind = OP_MUL;
        } else if (strcmp(token, "/") == 0) {
            kind = OP_DIV1;
        } else if (strcmp(token, "%") == 0) {
            kind = OP_MOD;
        } else {
            unget_token();
            return giNoErrors;
        }
        // The minus is passed on as sign, so that SetInstruction can fold it or pick a negating
        // record such as OP_LMUL_NEG: "6 / -2" becomes the constant -3.
        const int sign = accept_token("-") ? -1 : 1;
        if (!CompPower0(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError(CompEnd() ? "unexpected end!" : "Factor 0 expected!");
        }
        SetInstruction(pc, sign, kind);
    }
}

int CompPower0(prog_instruction **pc) {
    if (!CompUnsignedNumeric(pc)) return 0;
    if (accept_token("^")) {
        if (!CompUnsignedNumeric(pc)) {
            if (giNoErrors == 0) return 0;
            return CompError("missing exponent after '^'!");
        }
        // Written directly, because SetInstruction does not fold powers.
        emit_instruction(pc, OP_POW);
    }
    return giNoErrors;
}

int CompUnsignedNumeric(prog_instruction **pc) {
    // Pairs of "!" cancel: three emit one OP_NOT, two emit none.
    int nots = 0;
    while (accept_token("!")) ++nots;
    if (nots > 0 && CompTestInstantiation(pc)) {
        if (nots % 2 != 0) emit_instruction(pc, OP_NOT);
        return giNoErrors;
    }
    if (giNoErrors == 0) return 0;
    if (!CompValue(pc)) {
        if (giNoErrors == 0 || !CompExpr1(pc)) return 0;
    }
    if (nots % 2 != 0) emit_instruction(pc, OP_NOT);
    return giNoErrors;
}

// Tried after a "!", where a bare array name stands for its dimension, so "!x" asks whether array
// x is empty. A following "[" or "(" means an element or a call, and the name goes back.
int CompTestInstantiation(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int v = variable_with_any_of(token, VAR_ARRAY);
    if (v == VAR_NOT_FOUND || next_token_is("[") || next_token_is("(")) {
        unget_token();
        return 0;
    }
    emit_instruction(pc, OP_DIMOF, 0, v);
    return 1;
}

// The content is compiled by CompStatement, not CompDisj, and has to come out as type 1, a scalar
// value. Callers have already settled on this rule, so a missing "(" is an error here.
int CompExpr0(prog_instruction **pc) {
    if (!accept_token("(")) return CompError("'(' expected!");
    if (accept_token(")")) return CompError("empty expression \"()\"!");
    int type = 0;
    if (!CompStatement(pc, &type)) return CompError("malformed expr in '(..)'");
    if (type != 1) return CompError("non-void scalar expression expected!");
    if (!accept_token(")")) return CompError("no matching )");
    return 1;
}

int CompExpr1(prog_instruction **pc) {
    if (next_token_is("(")) return CompExpr0(pc);
    // OP_ABS_VEC needs two operands, the vector and the number in "[..]". Without brackets the
    // constant 2 takes that place, so "|v|" equals "|v|[2]".
    if (accept_token("|")) {
        if (!CompVectorExpr0(pc)) return CompError("vector expression expected!");
        if (!accept_token("|")) return CompError("matching '|' expected!");
        if (accept_token("[")) {
            if (!CompDisj(pc)) return CompError("expression expected!");
            if (!accept_token("]")) return CompError("matching ']' expected!");
        } else {
            emit_constant(pc, OP_CONST_FLOAT, 2.0f);
        }
        emit_instruction(pc, OP_ABS_VEC);
        return 1;
    }
    int requested = 4; /* an operand: a scalar or void result */
    if (CompOverloadedFunctionCall(pc, &requested)) {
        CompThrowInstruction(pc);
        // requested goes in as 4; coming back as 2 it reports a function without a result, which
        // cannot serve as an operand.
        if (requested == 2) return CompError("non-void return value expected!");
        return giNoErrors;
    }
    if (giNoErrors == 0) return 0;
    int context = 1;
    if (CompFunctionCall(pc, &context)) return giNoErrors;
    if (giNoErrors == 0) return 0;
    if (CompLibraryFunction(pc) || CompPrintf(pc) || CompStrFunction(pc) ||
        CompIndexLimitQueryFunction(pc) || CompDimFromMask(pc) || CompRuxFunction(pc) ||
        CompExecOpndsFunction(pc) ||
        CompAdaptOpndsFunction(pc) || CompSyncFunction(pc) || CompOperator(pc))
        return giNoErrors;
    /* a name no rule knew, followed by "(": a call of an unknown function;
     * a package function refused in this place is no unknown one */
    if (giLoadedFunctionUndefined == 0) return 0;
    // Cleared before the call is compiled, so that the flag raised for this name does not carry
    // over to a later one.
    giLoadedFunctionUndefined = 0;
    return giNoErrors != 0 ? CompAnyFunctionCall(pc) : 0;
}

int CompOperator(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const int kind = builtin_kind(token);
    if (kind < 0) {
        unget_token();
        return 0;
    }
    if (giAllowOnlyConstExpr != 0 && is_random(kind)) {
        unget_token();
        return CompError("const value required!");
    }
    if (!CompExpr0(pc)) return CompError("malformed function argument!");
    emit_instruction(pc, kind);
    return 1;
}

int CompExecOpndsFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool container = strcmp(token, "exec_container_opnds") == 0;
    if (!container && strcmp(token, "exec_opnds") != 0) {
        unget_token();
        return 0;
    }
    if (!empty_argument_list()) return 0;
    if (container && gpCurrentFunction != nullptr)
        return CompError("exec_container_opnds() not allowed in public method!");
    emit_constant(pc, OP_CONST_INT, 1.0f);
    emit_instruction(pc, container ? OP_EXEC_CONTAINER_OPNDS : OP_EXEC_OPNDS);
    // The method is marked with 1 for the plain form and 2 for the container form.
    // CompAdaptOpndsFunction sets the same two values.
    if (prog_method_t *m = find_current_method()) m->flags |= container ? 2 : 1;
    return 1;
}

int CompAdaptOpndsFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool container = strcmp(token, "adapt_container_opnds") == 0;
    if (!container && strcmp(token, "adapt_opnds") != 0) {
        unget_token();
        return 0;
    }
    if (!empty_argument_list()) return 0;
    if (container && gpCurrentFunction != nullptr)
        return CompError("adapt_container_opnds() not allowed in public method!");
    emit_constant(pc, OP_CONST_INT, 1.0f);
    emit_instruction(pc, container ? OP_ADAPT_CONTAINER_OPNDS : OP_ADAPT_OPNDS);
    if (prog_method_t *m = find_current_method()) m->flags |= container ? 2 : 1;
    return 1;
}

int CompSyncFunction(prog_instruction **pc) {
    if (!accept_token("sync_ports")) return 0;
    if (!empty_argument_list()) return 0;
    emit_instruction(pc, OP_SYNC_PORTS);
    return 1;
}

int CompIndexLimitQueryFunction(prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    int kind;
    if (strcmp(token, "dimof") == 0) {
        kind = OP_DIMOF;
    } else if (strcmp(token, "bgnof") == 0) {
        kind = OP_BGNOF;
    } else if (strcmp(token, "endof") == 0) {
        kind = OP_ENDOF;
    } else {
        unget_token();
        return 0;
    }
    if (giAllowOnlyConstExpr != 0) return CompError("const value required!");
    if (!accept_token("(")) return CompError("'(' expected!");
    // dimof accepts a string literal, bgnof and endof do not. VAR_NOT_FOUND can also mean that an
    // error is already recorded, hence the giNoErrors test before the message.
    const int v = array_argument(kind == OP_DIMOF);
    if (giNoErrors == 0) return 0;
    if (v == VAR_NOT_FOUND) return CompError("array argument expected!");
    if (!accept_token(")")) return CompError("')' expected!");
    emit_instruction(pc, kind, 0, v);
    return 1;
}

int CompDimFromMask(prog_instruction **pc) {
    if (!accept_token("dim_from_mask")) return 0;
    if (!accept_token("(")) return CompError("'(' expected!");
    const int v = array_argument(true);
    if (giNoErrors == 0) return 0;
    if (v == VAR_NOT_FOUND) return CompError("array argument expected!");
    if ((var_type_of(v) & VAR_BYTES) == 0) return CompError("byte or char array arg expected!");
    if (!accept_token(")")) return CompError("')' expected!");
    emit_instruction(pc, OP_DIM_FROM_MASK, 0, v);
    return 1;
}

int CompTextArgument(prog_instruction **pc, int *var) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const bool text = token[0] == '"';
    unget_token();
    int v = VAR_NOT_FOUND;
    if (text) {
        v = array_argument(true);
    } else {
        v = array_argument(false);
        // A "[" means one element such as s[2], not the whole text, so the name goes back for
        // another rule.
        if (v != VAR_NOT_FOUND && next_token_is("[")) {
            unget_token();
            return 0;
        }
    }
    if (v == VAR_NOT_FOUND) return 0;
    // The index 0 is the start of the text; the record's a is the number of dimensions less one,
    // so 1 for a two-dimensional array.
    emit_constant(pc, OP_CONST_INT, 0.0f);
    emit_instruction(pc, OP_ARRAY, var_dim_of(v) - 1, v);
    if (var != nullptr) *var = v;
    return 1;
}

int CompConstExpr(prog_instruction **pc, int *type, float *value) {
    const int allowed = giAllowOnlyConstExpr;
    // The old value is saved and put back before the result is tested, so a failure leaves no
    // restriction behind and a nested use keeps the outer one.
    giAllowOnlyConstExpr = 1;
    prog_instruction *start = *pc;
    const int compiled = CompDisj(pc);
    giAllowOnlyConstExpr = allowed;
    if (!compiled || giNoErrors == 0) {
        *pc = start;
        return 0;
    }
    // OP_END closes the list for the type analysis and the run. The type is determined before
    // rounding is enforced on the records.
    emit_instruction(pc, OP_END);
    if (type != nullptr) *type = rux_type_of_expr(start);
    if (giNoIntRounding == 0) rux_enforce_type_correct_rounding(start);
    /* the executor runs the records at once; they are dropped afterwards */
    const int debug_mode = giDebugMode;
    const float result = ExecuteInstructions0(0, gInstructionStack, index_of(start), 0, gpProgData);
    giDebugMode = debug_mode;
    gpInstructionBase = gInstructionStack;
    if (value != nullptr) *value = result;
    *pc = start;
    return 1;
}

int CompConstIntExpr(prog_instruction **pc, int *value) {
    float x = 0;
    if (!CompConstExpr(pc, nullptr, &x)) return 0;
    // NaN differs from its own floor and is refused here; an infinity passes and is caught by the
    // range test.
    if (x != std::floor(x)) return CompError("integral value required!");
    // The upper bound is exclusive because 2147483647 has no exact float: the largest accepted
    // value is 2147483520. Outside this range the cast below would be undefined.
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return CompError("integral value out of range!");
    if (value != nullptr) *value = static_cast<int>(x);
    return 1;
}

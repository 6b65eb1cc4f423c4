/* The expression compiler: boolean and arithmetic expressions over x0..x9 to stack code, by recursive descent.
 *
 * Each grammar level is one function that returns whether its part parsed
 * and emits code as it goes; the current token of the tokenizer is the
 * lookahead. Code is written into one table of RUX_EXPR_MAX_INSTRUC
 * instructions, and a successful compilation hands out an exact copy. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_internal.h"
#include "rux_kernel.h"

int iTrace = 0;

const char *gapcBoolTokenSet[] = {"(",  ")", "_Efloat", "_float", "_integer", "+", "-",    "*",
                                  "/",  "%", "x",       "==",     "!=",       "!", ">=",   ">",
                                  "<=", "<", "&&",      "&",      "||",       "|", nullptr};
const char *gapcArithTokenSet[] = {"(", ")", "_float", "_integer", "+",    "-",
                                   "*", "/", "%",      "x",        nullptr};

namespace {

/* Parentheses nested deeper than this fail to compile instead of
 * exhausting the stack. */
constexpr int kMaxNesting = 200;

/* Trace names of the instruction kinds, as the code trace prints them. */
const char *symbol_of(int kind) {
    switch (kind) {
        case RUX_INS_OR:
            return "OR";
        case RUX_INS_AND:
            return "AND";
        case RUX_INS_NOT:
            return "NOT";
        case RUX_INS_NEG:
            return "NEG";
        case RUX_INS_ADD:
            return "ADD";
        case RUX_INS_MUL:
            return "MUL";
        case RUX_INS_RECIP:
            return "1/";
        case RUX_INS_EQ:
            return "==";
        case RUX_INS_LE:
            return "<=";
        case RUX_INS_GE:
            return ">=";
        case RUX_INS_LT:
            return "<";
        case RUX_INS_GT:
            return ">";
        case RUX_INS_NE:
            return "!=";
        case RUX_INS_REM:
            return "%";
        default:
            return "?";
    }
}

rux_instruc gasInstruc[RUX_EXPR_MAX_INSTRUC];

struct CompilerState {
    int count = 0;         /* instructions written                          */
    bool overflow = false; /* the expression needs more than the table      */
    bool boolean = true;   /* parentheses hold disjunctions, not sums       */
    int nesting = 0;       /* parentheses open                              */
};

CompilerState g_comp;
std::string g_errinfo;

void emit(int kind, float operand) {
    if (g_comp.count >= RUX_EXPR_MAX_INSTRUC) {
        g_comp.overflow = true;
        return;
    }
    gasInstruc[g_comp.count++] = rux_instruc{kind, operand};
    if (iTrace != 2) return;
    if (kind == RUX_INS_CONST)
        rux_printf("[%g] ", static_cast<double>(operand));
    else if (kind == RUX_INS_VAR)
        rux_printf("var%d ", static_cast<int>(operand));
    else if (kind == RUX_INS_END)
        rux_printf("END.\n");
    else
        rux_printf("%s(%d) ", symbol_of(kind), static_cast<int>(operand));
}

/* Emits an n-ary kind when the level had two or more operands. */
void emit_nary(int kind, int n) {
    if (n >= 2) emit(kind, static_cast<float>(n - 1));
}

void trace_step(const char *rule) {
    if (iTrace == 1) rux_printf("parse %s: \"%s\"\n", rule, rux_get_token());
}

bool disjunction();
bool sum();

/* constant := _Efloat | _float | _integer */
bool constant() {
    if (rux_which_token("_Efloat", "_float", "_integer", nullptr) < 0) return false;
    emit(RUX_INS_CONST, rux::double_to_float(std::strtod(rux_get_token(), nullptr)));
    rux_next_token();
    return true;
}

/* variable := "x" _integer, the integer at most 9 */
bool variable() {
    if (!rux_is_token("x")) return false;
    rux_next_token();
    if (!rux_is_token("_integer")) return false;
    const double index = std::strtod(rux_get_token(), nullptr);
    if (index > RUX_EXPR_NVARS - 1) return false;
    emit(RUX_INS_VAR, static_cast<float>(index));
    rux_next_token();
    return true;
}

/* primary := constant | variable | "(" inner ")" */
bool primary() {
    trace_step("primary");
    if (rux_is_token("(")) {
        if (++g_comp.nesting > kMaxNesting) return false;
        rux_next_token();
        if (!(g_comp.boolean ? disjunction() : sum())) return false;
        if (!rux_is_token(")")) return false;
        --g_comp.nesting;
        rux_next_token();
        return true;
    }
    if (rux_is_token("x")) return variable();
    return constant();
}

/* product := primary { ("*" | "/") primary } */
bool product() {
    trace_step("product");
    if (!primary()) return false;
    int n = 1;
    for (int op; (op = rux_which_token("*", "/", nullptr)) >= 0; ++n) {
        rux_next_token();
        if (!primary()) return false;
        if (op == 1) emit(RUX_INS_RECIP, 0.0f);
    }
    emit_nary(RUX_INS_MUL, n);
    return true;
}

/* A level of operands of the next level joined by op1 or op2 (may be null);
 * two or more operands emit kind with their count. */
bool chain(const char *rule, bool (*next)(), const char *op1, const char *op2, int kind) {
    trace_step(rule);
    if (!next()) return false;
    int n = 1;
    for (; rux_which_token(op1, op2, nullptr) >= 0; ++n) {
        rux_next_token();
        if (!next()) return false;
    }
    emit_nary(kind, n);
    return true;
}

/* remainder := product { "%" product } */
bool remainder() { return chain("remainder", product, "%", nullptr, RUX_INS_REM); }

/* sum := [ "+" | "-" ] remainder { ("+" | "-") remainder } */
bool sum() {
    trace_step("sum");
    const int sign = rux_which_token("+", "-", nullptr);
    if (sign >= 0) rux_next_token();
    if (!remainder()) return false;
    if (sign == 1) emit(RUX_INS_NEG, 0.0f);
    int n = 1;
    for (int op; (op = rux_which_token("+", "-", nullptr)) >= 0; ++n) {
        rux_next_token();
        if (!remainder()) return false;
        if (op == 1) emit(RUX_INS_NEG, 0.0f);
    }
    emit_nary(RUX_INS_ADD, n);
    return true;
}

/* negation := { "!" } sum */
bool negation() {
    trace_step("negation");
    int nots = 0;
    for (; rux_is_token("!"); ++nots) rux_next_token();
    if (!sum()) return false;
    if (nots % 2) emit(RUX_INS_NOT, 0.0f);
    return true;
}

/* comparison := negation [ op negation ] */
bool comparison() {
    trace_step("comparison");
    if (!negation()) return false;
    static const int kinds[] = {RUX_INS_EQ, RUX_INS_LE, RUX_INS_GE,
                                RUX_INS_NE, RUX_INS_LT, RUX_INS_GT};
    const int op = rux_which_token("==", "<=", ">=", "!=", "<", ">", nullptr);
    if (op < 0) return true;
    rux_next_token();
    if (!negation()) return false;
    emit(kinds[op], 1.0f);
    return true;
}

/* conjunction := comparison { ("&" | "&&") comparison } */
bool conjunction() { return chain("conjunction", comparison, "&&", "&", RUX_INS_AND); }

/* disjunction := conjunction { ("|" | "||") conjunction } */
bool disjunction() { return chain("disjunction", conjunction, "||", "|", RUX_INS_OR); }

rux_instruc *compile(const char *text, const char **set, bool boolean) {
    const char **previous = rux_tokenset(set);
    g_comp = CompilerState{};
    g_comp.boolean = boolean;
    rux_init_token(text);
    const bool parsed = disjunction() && rux_is_token(nullptr);
    rux_tokenset(previous);
    if (!parsed) return nullptr;
    emit(RUX_INS_END, -1.0f);
    return rux_end_compile();
}

} // namespace

extern "C" rux_instruc *rux_end_compile(void) {
    if (g_comp.overflow || g_comp.count == 0) return nullptr;
    const size_t n = static_cast<size_t>(g_comp.count);
    auto *code = static_cast<rux_instruc *>(std::malloc(n * sizeof(rux_instruc)));
    if (code) std::memcpy(code, gasInstruc, n * sizeof(rux_instruc));
    return code;
}

extern "C" rux_instruc *rux_compile_bool(const char *text) {
    return compile(text, gapcBoolTokenSet, true);
}

extern "C" rux_instruc *rux_compile_arith(const char *text) {
    return compile(text, gapcArithTokenSet, false);
}

extern "C" void rux_set_parse_errinfo(const char *format, ...) {
    if (!format) {
        g_errinfo.clear();
        return;
    }
    va_list ap, copy;
    va_start(ap, format);
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        g_errinfo.clear();
    } else {
        g_errinfo.assign(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(g_errinfo.data(), g_errinfo.size(), format, ap);
        g_errinfo.resize(static_cast<size_t>(n));
    }
    va_end(ap);
}

extern "C" const char *rux_get_parse_errinfo(void) { return g_errinfo.c_str(); }

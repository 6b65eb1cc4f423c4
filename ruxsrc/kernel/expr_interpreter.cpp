/* The interpreter of compiled expression code: runs the instructions on a float stack.
 *
 * Operators with operand s consume their s + 1 top values and push one
 * result. Code made by the compiler always fits the stack made for it by
 * rux_create_stack_for; hand-made code that would read below the bottom, or
 * past the default stack, stops with a stack error instead. */
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

float gafStack[RUX_EXPR_STACK];

/* How many values an instruction takes from the stack and leaves; false
 * for a kind that is not an instruction. */
bool stack_effect(const rux_instruc &ins, int *pops, int *pushes) {
    switch (ins.kind) {
        case RUX_INS_CONST:
        case RUX_INS_VAR:
            *pops = 0;
            *pushes = 1;
            return true;
        case RUX_INS_NOT:
        case RUX_INS_NEG:
        case RUX_INS_RECIP:
            *pops = 1;
            *pushes = 1;
            return true;
        case RUX_INS_EQ:
        case RUX_INS_LE:
        case RUX_INS_GE:
        case RUX_INS_LT:
        case RUX_INS_GT:
        case RUX_INS_NE:
            *pops = 2;
            *pushes = 1;
            return true;
        case RUX_INS_OR:
        case RUX_INS_AND:
        case RUX_INS_ADD:
        case RUX_INS_MUL:
        case RUX_INS_REM: {
            const int s = rux::float_to_int(ins.operand);
            if (s < 0 || s == INT_MAX) return false;
            *pops = s + 1;
            *pushes = 1;
            return true;
        }
        default:
            return false;
    }
}

/* Integer remainder without the traps of C's %: a zero divisor is the
 * caller's to refuse, and anything modulo -1 is 0. */
int32_t int_remainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

float truth(bool b) { return b ? 1.0f : 0.0f; }

/* Truth values as the comparisons of the floating-point unit give them: a
 * mask of all ones or all zeros, and with 1.0 that is 1.0 or 0.0. They stay
 * in the vector registers, so that no branch and no trip through the
 * integer unit lies between a value and the truth drawn from it. NaN is
 * unequal to everything and so counts as true. */
#if defined(__SSE2__)
using Mask = __m128;
inline Mask vec(float v) { return _mm_set_ss(v); }
inline float truth_of(Mask m) { return _mm_cvtss_f32(_mm_and_ps(m, _mm_set_ss(1.0f))); }
inline Mask is_eq(float a, float b) { return _mm_cmpeq_ss(vec(a), vec(b)); }
inline Mask is_ne(float a, float b) { return _mm_cmpneq_ss(vec(a), vec(b)); }
inline Mask is_lt(float a, float b) { return _mm_cmplt_ss(vec(a), vec(b)); }
inline Mask is_le(float a, float b) { return _mm_cmple_ss(vec(a), vec(b)); }
inline Mask both(Mask a, Mask b) { return _mm_and_ps(a, b); }
inline Mask either(Mask a, Mask b) { return _mm_or_ps(a, b); }
#else
using Mask = bool;
inline float truth_of(Mask m) { return truth(m); }
inline Mask is_eq(float a, float b) { return a == b; }
inline Mask is_ne(float a, float b) { return a != b; }
inline Mask is_lt(float a, float b) { return a < b; }
inline Mask is_le(float a, float b) { return a <= b; }
inline Mask both(Mask a, Mask b) { return a && b; }
inline Mask either(Mask a, Mask b) { return a || b; }
#endif

inline Mask is_true(float v) { return is_ne(v, 0.0f); }

} // namespace

extern "C" int rux_numvar_of_code(const rux_instruc *code) {
    if (!code) return 0;
    int n = 0;
    for (const rux_instruc *ip = code; ip->kind != RUX_INS_END; ++ip) {
        if (ip->kind != RUX_INS_VAR) continue;
        const int v = rux::float_to_int(ip->operand);
        if (v >= 0 && v < RUX_EXPR_NVARS && v + 1 > n) n = v + 1;
    }
    return n;
}

extern "C" float *rux_create_stack_for(const rux_instruc *code) {
    long depth = 0, deepest = 0;
    if (code) {
        for (const rux_instruc *ip = code; ip->kind != RUX_INS_END; ++ip) {
            int pops = 0, pushes = 0;
            if (!stack_effect(*ip, &pops, &pushes)) break;
            depth += pushes - pops;
            if (depth > deepest) deepest = depth;
        }
    }
    return static_cast<float *>(std::calloc(static_cast<size_t>(deepest) + 1, sizeof(float)));
}

namespace {

/* a op b for a comparison kind. */
float compare(int32_t kind, float a, float b) {
    switch (kind) {
        case RUX_INS_EQ:
            return truth_of(is_eq(a, b));
        case RUX_INS_LE:
            return truth_of(is_le(a, b));
        case RUX_INS_GE:
            return truth_of(is_le(b, a));
        case RUX_INS_LT:
            return truth_of(is_lt(a, b));
        case RUX_INS_GT:
            return truth_of(is_lt(b, a));
        default:
            return truth_of(is_ne(a, b));
    }
}

/* Whether an operand is 1.0, tested on its bits: only 1.0 itself has them,
 * and one integer compare costs less than a float compare and its NaN test. */
inline bool is_one(const float &operand) {
    uint32_t bits;
    std::memcpy(&bits, &operand, sizeof bits);
    return bits == 0x3F800000u;
}

/* Replaces the n values from first by the result of an n-ary kind; false
 * (after the warning) on a zero divisor of the remainder chain. */
[[gnu::noinline]] bool fold(int32_t kind, float *first, long n) {
    float r = 0.0f;
    switch (kind) {
        case RUX_INS_OR: {
            bool any = false;
            for (long i = 0; i < n; ++i) any |= first[i] != 0.0f;
            r = truth(any);
            break;
        }
        case RUX_INS_AND: {
            bool all = true;
            for (long i = 0; i < n; ++i) all &= first[i] != 0.0f;
            r = truth(all);
            break;
        }
        case RUX_INS_ADD:
            r = first[0];
            for (long i = 1; i < n; ++i) r += first[i];
            break;
        case RUX_INS_MUL:
            r = first[0];
            for (long i = 1; i < n; ++i) r *= first[i];
            break;
        default: {
            // a1 % (a2 % (... % an)), folded from the top.
            int32_t q = rux::float_to_int(first[n - 1]);
            for (long i = n - 2; i >= 0; --i) {
                if (q == 0) {
                    rux_warning("division by zero attempted - illegal result! \n");
                    return false;
                }
                q = int_remainder(rux::float_to_int(first[i]), q);
            }
            r = static_cast<float>(q);
        }
    }
    *first = r;
    return true;
}

/* The value of variable number f, 0.0 for a missing one. */
float variable(float **variables, float f) {
    const float *p =
        variables && f >= 0.0f && f < RUX_EXPR_NVARS ? variables[static_cast<int>(f)] : nullptr;
    return p ? *p : 0.0f;
}

/* Every value on the stack is kept in memory and the top one also in a
 * register, so that unary and binary operators read at most one value
 * back. Each kind has its own dispatch jump; a variable followed by a
 * constant and a comparison (x0 > 1), or by a NOT (!x2), runs as one step,
 * and the n-ary kinds have a path of their own for two values.
 *
 * bounded: the stack is the default one of RUX_EXPR_STACK values, and a
 * push that would pass its end is a stack error. A caller's stack has no
 * such bound (rux_create_stack_for makes it deep enough for its code), so
 * that form tests no room at all. */
template <bool bounded>
float interpret(const rux_instruc *code, float **variables, float *const base) {
    /* Whether n more values fit on the stack over sp. */
    const auto room = [](long sp, long n) { return !bounded || sp + n <= RUX_EXPR_STACK; };
    long sp = 0;      // values on the stack; the top is base[sp - 1]
    float top = 0.0f; // base[sp - 1] while sp > 0
    const rux_instruc *ip = code;

    // clang-format off
    /* Kinds 0 to 21 index the table directly; END is entry 22 and every
     * other kind entry 23. */
    static const void *const kHandlers[] = {
        &&bad, &&op_or, &&op_and, &&op_not, &&op_neg, &&op_add, &&op_mul, &&op_recip,
        &&cmp, &&cmp,   &&cmp,    &&cmp,    &&cmp,    &&cmp,    &&n_ary,  &&bad,
        &&bad, &&bad,   &&bad,    &&bad,    &&push_c, &&push_v, &&end,    &&bad};
    // clang-format on
    /* After "var; const": the step of the comparison that follows, by
     * its kind (others and kinds from 24 on: the variable alone). */
    static const void *const kVarConst[] = {
        &&var_alone, &&var_alone, &&var_alone, &&var_alone, &&var_alone, &&var_alone,
        &&var_alone, &&var_alone, &&var_eq,    &&var_le,    &&var_ge,    &&var_lt,
        &&var_gt,    &&var_ne,    &&var_alone, &&var_alone, &&var_alone, &&var_alone,
        &&var_alone, &&var_alone, &&var_alone, &&var_alone, &&var_alone, &&var_alone};
    /* A new top value and the record after it, by its kind (0 and kinds
     * from 7 on: pushed). */
    static const void *const kJoin[] = {&&push_top, &&join_or,  &&join_and, &&push_top,
                                        &&push_top, &&join_add, &&join_mul};
#define RUX_NEXT()                                                            \
    do {                                                                      \
        const uint32_t k = static_cast<uint32_t>(ip->kind);                   \
        goto *kHandlers[k <= RUX_INS_VAR ? k : k == RUX_INS_END ? 22u : 23u]; \
    } while (0)

// The common case of the n-ary kinds: two values, a below the top.
#define RUX_BINARY(label, expr)                     \
    label:                                          \
    if (!is_one(ip->operand) || sp < 2) goto n_ary; \
    {                                               \
        const float a = base[sp - 2];               \
        top = (expr);                               \
    }                                               \
    base[sp - 2] = top;                             \
    --sp;                                           \
    ++ip;                                           \
    RUX_NEXT();

    RUX_NEXT();

push_c:
    if (!room(sp, 1)) goto stack_error;
    top = ip->operand;
    base[sp++] = top;
    ++ip;
    RUX_NEXT();

push_v:
    if (!room(sp, 1)) goto stack_error;
    top = variables != nullptr ? variable(variables, ip->operand) : 0.0f;
    /* "var; const; comparison" goes to the step of its comparison, "var;
     * not" to its own; any other record after the variable to the join */
    if (ip[1].kind == RUX_INS_CONST && room(sp, 2)) {
        const uint32_t k = static_cast<uint32_t>(ip[2].kind);
        goto *kVarConst[k < 24 ? k : 23u];
    }
    if (ip[1].kind == RUX_INS_NOT) {
        top = truth_of(is_eq(top, 0.0f));
        ip += 2;
        goto join;
    }
    ++ip;
    goto join;

#define RUX_VAR_COMPARE(label, mask)            \
    label:                                      \
    if (!is_one(ip[2].operand)) goto var_alone; \
    {                                           \
        const float c = ip[1].operand;          \
        top = truth_of(mask);                   \
    }                                           \
    ip += 3;                                    \
    goto join;

    RUX_VAR_COMPARE(var_eq, is_eq(top, c))
    RUX_VAR_COMPARE(var_le, is_le(top, c))
    RUX_VAR_COMPARE(var_ge, is_le(c, top))
    RUX_VAR_COMPARE(var_lt, is_lt(top, c))
    RUX_VAR_COMPARE(var_gt, is_lt(c, top))
    RUX_VAR_COMPARE(var_ne, is_ne(top, c))
#undef RUX_VAR_COMPARE

var_alone:
    ++ip;

/* The new value is the top: a two-value OR, AND, sum or product that
 * follows takes it at once (and an END after it ends the evaluation);
 * any other record finds it pushed. */
join : {
    const uint32_t k = static_cast<uint32_t>(ip->kind);
    if (sp >= 1 && is_one(ip->operand)) goto *kJoin[k < 7 ? k : 0u];
    goto push_top;
}

#define RUX_JOIN(label, expr)                           \
    label:                                              \
    top = (expr);                                       \
    base[sp - 1] = top;                                 \
    ++ip;                                               \
    if (ip->kind == RUX_INS_END && sp == 1) return top; \
    RUX_NEXT();

    RUX_JOIN(join_or, truth_of(either(is_true(base[sp - 1]), is_true(top))))
    RUX_JOIN(join_and, truth_of(both(is_true(base[sp - 1]), is_true(top))))
    RUX_JOIN(join_add, base[sp - 1] + top)
    RUX_JOIN(join_mul, base[sp - 1] * top)
#undef RUX_JOIN

push_top:
    base[sp++] = top;
    RUX_NEXT();

op_not:
    if (sp < 1) goto stack_error;
    top = truth_of(is_eq(top, 0.0f));
    base[sp - 1] = top;
    ++ip;
    RUX_NEXT();

op_neg:
    if (sp < 1) goto stack_error;
    top = -top;
    base[sp - 1] = top;
    ++ip;
    RUX_NEXT();

op_recip:
    if (sp < 1) goto stack_error;
    if (top == 0.0f) {
        rux_warning("division by zero attempted - illegal result! \n");
        return 0.0f;
    }
    top = 1.0f / top;
    base[sp - 1] = top;
    ++ip;
    RUX_NEXT();

// Comparisons: a below the top, b the top, replaced by 1.0 or 0.0.
cmp:
    if (sp < 2 || !is_one(ip->operand)) goto stack_error;
    top = compare(ip->kind, base[sp - 2], top);
    base[sp - 2] = top;
    --sp;
    ++ip;
    RUX_NEXT();

    RUX_BINARY(op_or, truth_of(either(is_true(a), is_true(top))))
    RUX_BINARY(op_and, truth_of(both(is_true(a), is_true(top))))
    RUX_BINARY(op_add, a + top)
    RUX_BINARY(op_mul, a * top)

n_ary : {
    // Operand s: the s + 1 top values, s a whole number below sp.
    const float s = ip->operand;
    if (!(s >= 0.0f && s < static_cast<float>(sp)) || s != static_cast<float>(static_cast<long>(s)))
        goto stack_error;
    const long n = static_cast<long>(s) + 1;
    float *const first = base + sp - n;
    if (!fold(ip->kind, first, n)) return 0.0f;
    top = *first;
    sp -= n - 1;
    ++ip;
    RUX_NEXT();
}

end:
    if (sp != 1) goto stack_error;
    return top;

bad:
stack_error:
    rux_printf("rux_interprete(): stack error!\n");
    return 0.0f;
#undef RUX_BINARY
#undef RUX_NEXT
}

} // namespace

extern "C" float rux_interprete(const rux_instruc *code, float **variables, float *stack) {
    if (!code) return 0.0f;
    return stack ? interpret<false>(code, variables, stack)
                 : interpret<true>(code, variables, gafStack);
}

/* The interpreter of compiled expression code: runs the instructions on a float stack.
 *
 * Operators with operand s consume their s + 1 top values and push one
 * result. Code made by the compiler always fits the stack made for it by
 * rux_create_stack_for; hand-made code that would read below the bottom, or
 * past the default stack, stops with a stack error instead. */
#include <climits>
#include <cstdio>
#include <cstdlib>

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

extern "C" float rux_interprete(const rux_instruc *code, float **variables, float *stack) {
    if (!code) return 0.0f;
    float *const base = stack ? stack : gafStack;
    const long limit = stack ? LONG_MAX : RUX_EXPR_STACK;
    long sp = 0; // values on the stack; the top is base[sp - 1]

    for (const rux_instruc *ip = code;; ++ip) {
        switch (ip->kind) {
            case RUX_INS_CONST:
                if (sp >= limit) goto stack_error;
                base[sp++] = ip->operand;
                break;
            case RUX_INS_VAR: {
                if (sp >= limit) goto stack_error;
                const float f = ip->operand;
                const float *p = variables && f >= 0.0f && f < RUX_EXPR_NVARS
                                     ? variables[static_cast<int>(f)]
                                     : nullptr;
                base[sp++] = p ? *p : 0.0f;
                break;
            }
            case RUX_INS_NOT:
                if (sp < 1) goto stack_error;
                base[sp - 1] = truth(base[sp - 1] == 0.0f);
                break;
            case RUX_INS_NEG:
                if (sp < 1) goto stack_error;
                base[sp - 1] = -base[sp - 1];
                break;
            case RUX_INS_RECIP:
                if (sp < 1) goto stack_error;
                if (base[sp - 1] == 0.0f) {
                    rux_warning("division by zero attempted - illegal result! \n");
                    return 0.0f;
                }
                base[sp - 1] = 1.0f / base[sp - 1];
                break;
// Comparisons: a below the top, b the top, replaced by 1.0 or 0.0.
#define RUX_COMPARE(kind, op)                                \
    case kind:                                               \
        if (sp < 2 || ip->operand != 1.0f) goto stack_error; \
        base[sp - 2] = truth(base[sp - 2] op base[sp - 1]);  \
        --sp;                                                \
        break;
                RUX_COMPARE(RUX_INS_EQ, ==)
                RUX_COMPARE(RUX_INS_LE, <=)
                RUX_COMPARE(RUX_INS_GE, >=)
                RUX_COMPARE(RUX_INS_LT, <)
                RUX_COMPARE(RUX_INS_GT, >)
                RUX_COMPARE(RUX_INS_NE, !=)
#undef RUX_COMPARE
            case RUX_INS_OR:
            case RUX_INS_AND:
            case RUX_INS_ADD:
            case RUX_INS_MUL:
            case RUX_INS_REM: {
                // Operand s: the s + 1 top values, s a whole number below sp.
                const float s = ip->operand;
                if (!(s >= 0.0f && s < static_cast<float>(sp)) ||
                    s != static_cast<float>(static_cast<long>(s)))
                    goto stack_error;
                const long n = static_cast<long>(s) + 1;
                float *const first = base + sp - n;
                float r = 0.0f;
                switch (ip->kind) {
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
                                return 0.0f;
                            }
                            q = int_remainder(rux::float_to_int(first[i]), q);
                        }
                        r = static_cast<float>(q);
                    }
                }
                *first = r;
                sp -= n - 1;
                break;
            }
            case RUX_INS_END:
                if (sp != 1) goto stack_error;
                return base[0];
            default:
                goto stack_error;
        }
    }
stack_error:
    rux_printf("rux_interprete(): stack error!\n");
    return 0.0f;
}

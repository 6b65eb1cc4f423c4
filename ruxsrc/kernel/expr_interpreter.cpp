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
#include "rux_all.h"

namespace {

float gafStack[RUX_EXPR_STACK];

void stack_error() { std::fputs("rux_interprete(): stack error!\n", stdout); }

/* How many values an instruction takes from the stack and leaves; false
 * for a kind that is not an instruction. */
bool stack_effect(const rux_instruc &ins, int *pops, int *pushes) {
    switch (ins.kind) {
    case RUX_INS_CONST:
    case RUX_INS_VAR: *pops = 0; *pushes = 1; return true;
    case RUX_INS_NOT:
    case RUX_INS_NEG:
    case RUX_INS_RECIP: *pops = 1; *pushes = 1; return true;
    case RUX_INS_OR:
    case RUX_INS_AND:
    case RUX_INS_ADD:
    case RUX_INS_MUL:
    case RUX_INS_EQ:
    case RUX_INS_LE:
    case RUX_INS_GE:
    case RUX_INS_LT:
    case RUX_INS_GT:
    case RUX_INS_NE:
    case RUX_INS_REM: {
        const int s = rux::float_to_int(ins.operand);
        if (s < 0 || s == INT_MAX) return false;
        *pops = s + 1;
        *pushes = 1;
        return true;
    }
    default: return false;
    }
}

/* Integer remainder without the traps of C's %: a zero divisor is the
 * caller's to refuse, and anything modulo -1 is 0. */
int32_t int_remainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

float truth(bool b) { return b ? 1.0f : 0.0f; }

}  // namespace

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
    long sp = 0;  // values on the stack; the top is base[sp - 1]

    for (const rux_instruc *ip = code;; ++ip) {
        if (ip->kind == RUX_INS_END) {
            if (sp != 1) {
                stack_error();
                return 0.0f;
            }
            return base[0];
        }
        int pops = 0, pushes = 0;
        if (!stack_effect(*ip, &pops, &pushes) || pops > sp || sp - pops + pushes > limit) {
            stack_error();
            return 0.0f;
        }
        float *const top = base + sp - 1;   // the top value
        float *const first = base + sp - pops;  // the first operand
        switch (ip->kind) {
        case RUX_INS_CONST: top[1] = ip->operand; break;
        case RUX_INS_VAR: {
            const int v = rux::float_to_int(ip->operand);
            const float *p = variables && v >= 0 && v < RUX_EXPR_NVARS ? variables[v] : nullptr;
            top[1] = p ? *p : 0.0f;
            break;
        }
        case RUX_INS_NOT: *top = truth(*top == 0.0f); break;
        case RUX_INS_NEG: *top = -*top; break;
        case RUX_INS_RECIP:
            if (*top == 0.0f) {
                rux_warning("division by zero attempted - illegal result! \n");
                return 0.0f;
            }
            *top = 1.0f / *top;
            break;
        case RUX_INS_OR: {
            bool any = false;
            for (int i = 0; i < pops; ++i) any = any || first[i] != 0.0f;
            *first = truth(any);
            break;
        }
        case RUX_INS_AND: {
            bool all = true;
            for (int i = 0; i < pops; ++i) all = all && first[i] != 0.0f;
            *first = truth(all);
            break;
        }
        case RUX_INS_ADD: {
            float s = first[0];
            for (int i = 1; i < pops; ++i) s += first[i];
            *first = s;
            break;
        }
        case RUX_INS_MUL: {
            float s = first[0];
            for (int i = 1; i < pops; ++i) s *= first[i];
            *first = s;
            break;
        }
        case RUX_INS_EQ: *first = truth(first[0] == first[1]); break;
        case RUX_INS_LE: *first = truth(first[0] <= first[1]); break;
        case RUX_INS_GE: *first = truth(first[0] >= first[1]); break;
        case RUX_INS_LT: *first = truth(first[0] < first[1]); break;
        case RUX_INS_GT: *first = truth(first[0] > first[1]); break;
        case RUX_INS_NE: *first = truth(first[0] != first[1]); break;
        case RUX_INS_REM: {
            // a1 % (a2 % (... % an)), folded from the top.
            int32_t r = rux::float_to_int(first[pops - 1]);
            for (int i = pops - 2; i >= 0; --i) {
                if (r == 0) {
                    rux_warning("division by zero attempted - illegal result! \n");
                    return 0.0f;
                }
                r = int_remainder(rux::float_to_int(first[i]), r);
            }
            *first = static_cast<float>(r);
            break;
        }
        }
        sp += pushes - pops;
    }
}

/* Handlers of the scalar and element instruction kinds, inlined into the interpreter loop.
 *
 * Every slot is a float; int and byte elements are computed in float and
 * truncated when stored. A handler returns false when it raised a run-time
 * exception (the interpreter then runs its exception handling). */
#ifndef RUX_PROGEXEC_SCALAR_KINDS_H
#define RUX_PROGEXEC_SCALAR_KINDS_H

#include <cmath>
#include <cstdlib>

#include "progexec/exec_internal.h"

namespace progexec {

// Both texts report the same condition and differ only in the blank before the newline, so
// changing one for the other changes what is printed.
inline constexpr const char *kDiv0 = "division by zero attempted!\n";
inline constexpr const char *kDiv0Spaced = "division by zero attempted! \n";

/* ---- element access ---- */

enum class Elem { Float, Int, Byte };

template <Elem E>
inline float elem_get(float *base, int i) {
    // The index counts elements of type E, not slots: byte 5 lies inside the second float of base.
    // An int element is read as the bits of its slot and then converted, so a magnitude above 2^24
    // can be rounded, as 16777217 becomes 16777216.
    if constexpr (E == Elem::Float)
        return base[i];
    else if constexpr (E == Elem::Int)
        return static_cast<float>(word_int(base + i));
    else
        return static_cast<float>(reinterpret_cast<unsigned char *>(base)[i]);
}

/* Stores x as the element type and returns the stored value as a float. */
template <Elem E>
inline float elem_put(float *base, int i, float x) {
    if constexpr (E == Elem::Float) {
        base[i] = x;
        return x;
    } else if constexpr (E == Elem::Int) {
        // The return value is what the element now holds, not x: storing 2.7 returns 2.
        const int32_t v = trunc_int(x);
        set_word_int(base + i, v);
        return static_cast<float>(v);
    } else {
        // Going through int32 and uint32 keeps the low eight bits, so 300 is stored as 44 and -1
        // as 255.
        const auto v = static_cast<unsigned char>(static_cast<uint32_t>(trunc_int(x)));
        reinterpret_cast<unsigned char *>(base)[i] = v;
        return static_cast<float>(v);
    }
}

/* The index in slot for array b of ip. Plain: indices up to the bound a are
 * only checked for sign. Shifted: the array's shift is added and written back. */
template <bool Shifted>
inline bool elem_index(prog_instruction *ip, float *slot, int &i) {
    const intptr_t v = ip->b.i;
    if constexpr (!Shifted) {
        i = trunc_int(*slot);
        // The bound a is inclusive and must lie below the real dimension, because indices up to it
        // never reach var_dim. With a = 9, index 9 passes at once, while 12 passes only if the
        // current dimension is at least 13.
        if (i < 0 || i > ip->a.i) {
            const int n = var_dim(v);
            if (i < 0 || i >= n) {
                RuntimeException(ip, "badop:index", "index (value=%d) out of range [0..%d[!\n", i,
                                 n);
                return false;
            }
        }
    } else {
        // With a shift of 3, a slot holding 2 becomes 5. The slot is rewritten before the range
        // check, so it holds the shifted index on failure too.
        i = trunc_int(*slot) + prog_current_index_shift(static_cast<int>(v));
        *slot = static_cast<float>(i);
        if (i < 0 || i >= var_dim(v)) {
            OutOfBoundsMsg1(ip, i, static_cast<int>(v));
            return false;
        }
    }
    return true;
}

// The order within a name is the order of the steps. LdInc leaves the old value on the stack,
// IncLd the new one, and StInc the value stored before the increment.
enum class EOp {
    Load,
    Store,
    Inc,
    Dec,
    LdInc,
    LdDec,
    IncLd,
    DecLd,
    StInc,
    StDec,
    Add,
    Sub,
    Mul,
    Div
};

template <Elem E, bool Shifted, EOp O>
inline bool elem_op(prog_instruction *ip, float *&sp) {
    // These operations find the value on top and the index below it; the others find the index on
    // top. After the pop, sp is at the index slot in both cases, and the result replaces the index
    // there. Inc and Dec write no result, so their slot keeps the index.
    constexpr bool takes_value = O == EOp::Store || O == EOp::StInc || O == EOp::StDec ||
                                 O == EOp::Add || O == EOp::Sub || O == EOp::Mul || O == EOp::Div;
    float x = 0;
    if constexpr (takes_value) x = *sp--;
    int i;
    // On failure a value operation has already popped its operand, so sp stays one lower than on
    // entry.
    if (!elem_index<Shifted>(ip, sp, i)) return false;
    float *base = var_adr(ip->b.i);
    if constexpr (O == EOp::Load)
        *sp = elem_get<E>(base, i);
    else if constexpr (O == EOp::Store)
        *sp = elem_put<E>(base, i, x);
    else if constexpr (O == EOp::Inc)
        elem_put<E>(base, i, elem_get<E>(base, i) + 1.0f);
    else if constexpr (O == EOp::Dec)
        elem_put<E>(base, i, elem_get<E>(base, i) - 1.0f);
    else if constexpr (O == EOp::LdInc || O == EOp::LdDec) {
        const float old = elem_get<E>(base, i);
        *sp = old;
        // A byte element of 255 leaves 255 on the stack and wraps to 0 in the array.
        elem_put<E>(base, i, O == EOp::LdInc ? old + 1.0f : old - 1.0f);
    } else if constexpr (O == EOp::IncLd)
        *sp = elem_put<E>(base, i, elem_get<E>(base, i) + 1.0f);
    else if constexpr (O == EOp::DecLd)
        *sp = elem_put<E>(base, i, elem_get<E>(base, i) - 1.0f);
    else if constexpr (O == EOp::StInc || O == EOp::StDec) {
        // The step starts from the converted value, not from x: StInc of 2.7 into an int element
        // leaves 2 on the stack and 3 in the element.
        const float stored = elem_put<E>(base, i, x);
        *sp = stored;
        elem_put<E>(base, i, O == EOp::StInc ? stored + 1.0f : stored - 1.0f);
    } else {
        const float e = elem_get<E>(base, i);
        // The arithmetic is done in float and only the result is truncated: an int element 7
        // divided by 2 gives 3.5 and stores 3, and 3 multiplied by 1.5 stores 4.
        const float r = O == EOp::Add   ? e + x
                        : O == EOp::Sub ? e - x
                        : O == EOp::Mul ? e * x
                                        : e / x;
        *sp = elem_put<E>(base, i, r);
    }
    return true;
}

/* ---- integer operations on truncated operands ---- */

inline float int_quotient(int64_t a, int64_t b) { return static_cast<float>(a / b); }
// The remainder takes the sign of the dividend, so -7 and 3 give -1. The 64-bit operands let the
// smallest 32-bit int be combined with -1 without overflow. b must not be zero.
inline float int_remainder(int64_t a, int64_t b) { return static_cast<float>(a % b); }

/* pow with the check of a negative base and a non-integral power. */
inline bool checked_pow(prog_instruction *ip, float base, float power, float &out) {
    // A power equal to its floor counts as integral: -2 to the power 3 gives -8, while -8 to the
    // power 0.5 raises the exception and leaves out untouched.
    if (base < 0 && power != std::floor(power)) {
        RuntimeException(ip, "badarg:value", "non-integral power of negative value! \n");
        return false;
    }
    out = static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(power)));
    return true;
}

/* ---- the built-in math kinds (70..106): top is replaced ---- */

inline bool math_kind(prog_instruction *ip, float *sp) {
    // The work is done in double and rounded to float once, at the final store.
    const double x = *sp;
    double r;
    switch (ip->kind) {
        case OP_ABS:
            r = std::fabs(x);
            break;
        case OP_SQRT:
            // NaN compares false here and passes through to the result; negative zero passes as
            // well.
            if (x < 0)
                return RuntimeException(ip, "badarg:value", "sqrt of neg value (=%g) attempted! \n",
                                        x);
            r = std::sqrt(x);
            break;
        case OP_STEP:
            // Zero and NaN both give 0.
            r = x > 0 ? 1 : 0;
            break;
        case OP_NONEG:
            // The test x != x is true only for NaN, which is thus kept and not turned into 0.
            r = (x >= 0 || x != x) ? x : 0;
            break;
        case OP_SGN:
            r = x > 0 ? 1 : x < 0 ? -1 : 0;
            break;
        case OP_ERF:
            r = std::erf(x);
            break;
        case OP_ERFC:
            r = std::erfc(x);
            break;
        case OP_EXP:
            r = std::exp(x);
            break;
        case OP_LOG:
            // Zero is let through and gives minus infinity.
            if (x < 0)
                return RuntimeException(ip, "badarg:value",
                                        "log of negative value (=%g) attempted! \n", x);
            r = std::log(x);
            break;
        case OP_LOG10:
            if (x < 0)
                return RuntimeException(ip, "badarg:value",
                                        "log10 of negative value (=%g) attempted! \n", x);
            r = std::log10(x);
            break;
        case OP_RND01:
            // drand48 yields values from 0 up to but excluding 1, so a positive x is an upper
            // limit.
            r = drand48() * x;
            break;
        case OP_GRND:
            r = grnd(x);
            break;
        case OP_SEED:
            // The early return skips the final store, so the slot still holds the seed.
            srand48(trunc_int(x));
            return true;
        case OP_RINT:
            // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4.
            r = std::rint(x);
            break;
        case OP_FLOOR:
            r = std::floor(x);
            break;
        case OP_CEIL:
            r = std::ceil(x);
            break;
        case OP_ISNAN:
            r = x != x ? 1 : 0;
            break;
        case OP_SIN:
            r = std::sin(x);
            break;
        case OP_COS:
            r = std::cos(x);
            break;
        case OP_TAN:
            r = std::tan(x);
            break;
        case OP_ASIN:
            if (std::fabs(x) > 1)
                return RuntimeException(ip, "badarg:value",
                                        "asin(): argument (=%g) out of range! \n", x);
            r = std::asin(x);
            break;
        case OP_ACOS:
            if (std::fabs(x) > 1)
                return RuntimeException(ip, "badarg:value",
                                        "acos(): argument (=%g) out of range! \n", x);
            r = std::acos(x);
            break;
        case OP_ATAN:
            r = std::atan(x);
            break;
        case OP_SINH:
            r = std::sinh(x);
            break;
        case OP_COSH:
            r = std::cosh(x);
            break;
        case OP_TANH:
            r = std::tanh(x);
            break;
        case OP_ASINH:
            r = std::asinh(x);
            break;
        case OP_ACOSH:
            if (std::fabs(x) < 1)
                return RuntimeException(ip, "badarg:value",
                                        "acosh(): argument (=%g) out of range! \n", x);
            r = std::log(x + std::sqrt(x - 1) * std::sqrt(x + 1));
            break;
        case OP_ATANH:
            // Exactly 1 and -1 pass and give the matching infinity.
            if (std::fabs(x) > 1)
                return RuntimeException(ip, "badarg:value",
                                        "atanh(): argument (=%g) out of range! \n", x);
            r = std::atanh(x);
            break;
        case OP_FERMI:
            // The result is 0.5 at zero and tends to 1 for large x. For a very negative x the
            // exponential overflows to infinity and the quotient becomes 0.
            r = 1.0 / (1.0 + std::exp(-x));
            break;
        default:
            // A kind without a case leaves the slot as it is and counts as success.
            return true;
    }
    *sp = static_cast<float>(r);
    return true;
}

} // namespace progexec

#endif

/* Exact orientation and in-circle tests on float coordinates.
 *
 * The filtered tests (inline in the header) decide in double precision
 * when they can; what they cannot decide comes here. Every float is written
 * as an integer mantissa times a power of two; all coordinates of one test
 * are shifted onto the smallest exponent among them and the polynomial is
 * evaluated with fixed-width signed integers: a float spans at most 300 bits that way, so
 * the degree-four in-circle determinant fits in 24 limbs of 64 bits. */
#include <cmath>
#include <cstdint>
#include <cstring>

#include "voronoi_internal.h"

namespace {

constexpr int kLimbs = 24;

/* A signed integer of up to kLimbs 64-bit limbs, magnitude and sign. */
struct Wide {
    uint64_t limb[kLimbs];
    int used; /* limbs in use; the top one is nonzero, 0 for zero */
    bool negative;
};

Wide zero() {
    Wide w;
    std::memset(w.limb, 0, sizeof w.limb);
    w.used = 0;
    w.negative = false;
    return w;
}

void trim(Wide &w) {
    while (w.used > 0 && w.limb[w.used - 1] == 0) --w.used;
    if (w.used == 0) w.negative = false;
}

/* m * 2^shift for an integer mantissa |m| < 2^25 and shift < 1400. */
Wide from_mantissa(int64_t m, int shift) {
    Wide w = zero();
    if (m == 0) return w;
    w.negative = m < 0;
    const uint64_t mag = static_cast<uint64_t>(m < 0 ? -m : m);
    const int word = shift / 64;
    const int bit = shift % 64;
    w.limb[word] = mag << bit;
    if (bit != 0 && word + 1 < kLimbs) w.limb[word + 1] = mag >> (64 - bit);
    w.used = word + 2 < kLimbs ? word + 2 : kLimbs;
    trim(w);
    return w;
}

int compare_magnitude(const Wide &a, const Wide &b) {
    if (a.used != b.used) return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

/* |a| + |b|. */
Wide add_magnitude(const Wide &a, const Wide &b) {
    Wide r = zero();
    const int n = a.used > b.used ? a.used : b.used;
    uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned __int128 s = static_cast<unsigned __int128>(a.limb[i]) + b.limb[i] + carry;
        r.limb[i] = static_cast<uint64_t>(s);
        carry = static_cast<uint64_t>(s >> 64);
    }
    r.used = n;
    if (carry != 0 && n < kLimbs) r.limb[r.used++] = carry;
    trim(r);
    return r;
}

/* |a| - |b| for |a| >= |b|. */
Wide subtract_magnitude(const Wide &a, const Wide &b) {
    Wide r = zero();
    uint64_t borrow = 0;
    for (int i = 0; i < a.used; ++i) {
        const uint64_t bi = b.limb[i];
        const uint64_t d = a.limb[i] - bi - borrow;
        borrow = (a.limb[i] < bi || (a.limb[i] == bi && borrow != 0)) ? 1 : 0;
        r.limb[i] = d;
    }
    r.used = a.used;
    trim(r);
    return r;
}

Wide add(const Wide &a, const Wide &b) {
    if (a.negative == b.negative) {
        Wide r = add_magnitude(a, b);
        r.negative = r.used > 0 && a.negative;
        return r;
    }
    const int c = compare_magnitude(a, b);
    if (c == 0) return zero();
    Wide r = c > 0 ? subtract_magnitude(a, b) : subtract_magnitude(b, a);
    r.negative = r.used > 0 && (c > 0 ? a.negative : b.negative);
    return r;
}

Wide negate(Wide a) {
    if (a.used > 0) a.negative = !a.negative;
    return a;
}

Wide subtract(const Wide &a, const Wide &b) { return add(a, negate(b)); }

Wide multiply(const Wide &a, const Wide &b) {
    Wide r = zero();
    if (a.used == 0 || b.used == 0) return r;
    for (int i = 0; i < a.used; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.used && i + j < kLimbs; ++j) {
            const unsigned __int128 p =
                static_cast<unsigned __int128>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
            r.limb[i + j] = static_cast<uint64_t>(p);
            carry = static_cast<uint64_t>(p >> 64);
        }
        if (i + b.used < kLimbs) r.limb[i + b.used] = carry;
    }
    r.used = a.used + b.used < kLimbs ? a.used + b.used : kLimbs;
    r.negative = a.negative != b.negative;
    trim(r);
    return r;
}

int sign_of(const Wide &w) { return w.used == 0 ? 0 : (w.negative ? -1 : 1); }

/* The coordinates of one test as exact integers on a common scale. */
template <int N>
struct ScaledCoordinates {
    Wide value[N];

    explicit ScaledCoordinates(const float (&v)[N]) {
        int64_t mantissa[N];
        int exponent[N];
        int lowest = 0;
        bool any = false;
        for (int i = 0; i < N; ++i) {
            int e = 0;
            const float m = std::frexp(v[i], &e); /* v = m 2^e, 0.5 <= |m| < 1 */
            mantissa[i] = static_cast<int64_t>(std::ldexp(m, 24));
            exponent[i] = e - 24;
            if (mantissa[i] != 0 && (!any || exponent[i] < lowest)) {
                lowest = exponent[i];
                any = true;
            }
        }
        for (int i = 0; i < N; ++i)
            value[i] = mantissa[i] == 0 ? zero() : from_mantissa(mantissa[i], exponent[i] - lowest);
    }
};

} // namespace

namespace rux {

int orient_sign_exact(float ax, float ay, float bx, float by, float cx, float cy) {
    const float v[6] = {ax, ay, bx, by, cx, cy};
    const ScaledCoordinates<6> s(v);
    const Wide abx = subtract(s.value[2], s.value[0]);
    const Wide aby = subtract(s.value[3], s.value[1]);
    const Wide acx = subtract(s.value[4], s.value[0]);
    const Wide acy = subtract(s.value[5], s.value[1]);
    return sign_of(subtract(multiply(abx, acy), multiply(aby, acx)));
}

int incircle_sign_exact(float ax, float ay, float bx, float by, float cx, float cy, float dx,
                        float dy) {
    const float v[8] = {ax, ay, bx, by, cx, cy, dx, dy};
    const ScaledCoordinates<8> s(v);
    const Wide adx = subtract(s.value[0], s.value[6]);
    const Wide ady = subtract(s.value[1], s.value[7]);
    const Wide bdx = subtract(s.value[2], s.value[6]);
    const Wide bdy = subtract(s.value[3], s.value[7]);
    const Wide cdx = subtract(s.value[4], s.value[6]);
    const Wide cdy = subtract(s.value[5], s.value[7]);
    const Wide alift = add(multiply(adx, adx), multiply(ady, ady));
    const Wide blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const Wide clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    const Wide bc = subtract(multiply(bdx, cdy), multiply(cdx, bdy));
    const Wide ca = subtract(multiply(cdx, ady), multiply(adx, cdy));
    const Wide ab = subtract(multiply(adx, bdy), multiply(bdx, ady));
    const Wide det = add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab));
    return sign_of(det);
}

} // namespace rux

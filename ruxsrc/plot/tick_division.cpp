/* Where ticks go: linear and logarithmic 2D axes, and the ticks of the 3D frame.
 *
 * Every division ends on every input: a range that is not finite, or a
 * logarithmic range that is not positive, gives no ticks, and the lists
 * grow as needed however many decades a range spans. */
#include <cmath>
#include <cstdio>
#include <limits>

#include "kernel/data_reader.h"
#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

namespace {

/* Divisors of a major step: a count, then the divisors. */
const int kTableA[] = {3, 1, 2, 5};
const int kTableB[] = {2, 1, 5};
const int kTableC[] = {3, 1, 2, 4};

/* Decade patterns of logarithmic axes, coarse to fine: a count, then
 * entries e for the value |e| * p / 10 in the decade starting at p;
 * positive entries are labelled; the last entry / 10 is the factor to the
 * next repetition. */
const int kPattern0[] = {4, -100, -1000, -10000, 100000};
// With p = 1 this gives 10 unlabelled and 100 labelled. The factor 1000 / 10 = 100 then moves the
// next round to 1000 and 10000.
const int kPattern1[] = {2, -100, 1000};
const int kPattern2[] = {10, -20, -30, -40, -50, -100, -200, -300, -400, -500, 1000};
const int kPattern3[] = {2, -50, 100};
const int kPattern4[] = {5, -20, -30, -40, -50, 100};
const int kPattern5[] = {5, -20, -30, -40, 50, 100};
const int kPattern6[] = {9, -20, -30, -40, 50, -60, -70, -80, -90, 100};
const int kPattern7[] = {5, 20, -30, -40, 50, 100};
const int kPattern8[] = {9, 20, -30, -40, 50, -60, -70, -80, -90, 100};
const int kPattern9[] = {9, 20, -30, 40, -50, 60, -70, 80, -90, 100};
const int kPattern10[] = {18, -15, 20, -25, 30, -35, 40, -45, 50, -55,
                          60, -65, 70, -75, 80, -85, 90, -95, 100};
const int kPattern11[] = {45,  -12, -14, -16, -18, 20,  -22, -24, -26, -28, 30,  -32,
                          -34, -36, -38, 40,  -42, -44, -46, -48, 50,  -52, -54, -56,
                          -58, 60,  -62, -64, -66, -68, 70,  -72, -74, -76, -78, 80,
                          -82, -84, -86, -88, 90,  -92, -94, -96, -98, 100};
// The order matters: log_division takes the first pattern that yields enough ticks, so a finer one
// placed earlier would crowd the axis.
const int *const kPatterns[] = {kPattern0, kPattern1, kPattern2, kPattern3, kPattern4,  kPattern5,
                                kPattern6, kPattern7, kPattern8, kPattern9, kPattern10, kPattern11};

/* 3D steps (times a power of ten) and subintervals per labelled step. */
const float kDel[15] = {50, 20, 10, 5, 2, 1, 0.5f, 0.2f, 0.1f, 40, 4, 0.4f, 25, 2.5f, 0.1f};
// Entry i belongs to entry i of kDel: a step of 50 splits into 5 parts of 10, a step of 20 into 4
// parts of 5.
const int kStp[15] = {5, 4, 5, 5, 4, 5, 5, 4, 5, 4, 4, 4, 5, 5, 5};

/* The list of one pattern from a up to the first value at or beyond b. */
std::vector<float> pattern_list(const int *pattern, double a, double b, double p) {
    const int count = pattern[0];
    const int *entry = pattern + 1;
    std::vector<float> out;
    auto value = [&](int e, double q) { return std::abs(entry[e]) * q / 10; };
    // The sign goes into the list only; the returned magnitude lets the loop below compare with b.
    auto push = [&](int e, double q) {
        const double v = value(e, q);
        out.push_back(static_cast<float>(entry[e] > 0 ? v : -v));
        return v;
    };
    int e = 0;
    double q = p, last;
    auto advance = [&] {
        if (++e == count) {
            q *= entry[count - 1] / 10.0;
            e = 0;
        }
    };
    if (p < a) {
        while (value(e, q) < a) advance();
        last = push(e, q);
        advance();
    } else {
        // No pattern has an entry for the decade start itself, so p is added here, as a labelled
        // value.
        out.push_back(static_cast<float>(p));
        last = p;
    }
    // Testing the previous value lets one value at or beyond b in. For a = 1, b = 100 and
    // kPattern1 the list is 1, -10, 100.
    while (last < b && out.size() < static_cast<size_t>(rux::plot::kMaxTicks)) {
        last = push(e, q);
        advance();
    }
    return out;
}

} // namespace

namespace rux::plot {

bool linear_division(int n, int m, double a, double b, double &start, double &major, double &minor,
                     double &count) {
    count = 0;
    if (n <= 0 || !std::isfinite(a) || !std::isfinite(b)) {
        // start is set even on failure, because find_linear_division passes it on in that case
        // too.
        start = a <= 0 && 0 <= b ? 0 : a;
        return false;
    }
    double range = std::abs(b - a), s = range / n;
    if (!std::isfinite(s)) {
        start = a;
        return false;
    }
    // An empty range is widened rather than refused, which also keeps the scaling loops below from
    // running on s = 0.
    if (s == 0) {
        rux_eprintf(stderr, "vanishing scaling range: %f - %f !\n", a, b);
        b = a + 0.0001;
        range = 0.0001;
        s = 0.0001 / n;
    }
    // Splits the raw step into s in [1, 10) and a power of ten p. A range of 100 with n = 3 gives
    // s = 3.33 and p = 10, hence d = 3 and a major step of 25. Rounding the step down keeps at
    // least n steps in the range.
    double p = 1;
    while (s < 1) s *= 10, p *= 0.1;
    while (s >= 10) s *= 0.1, p *= 10;
    const double d = std::floor(s);
    const int *table = kTableA;
    if (d > 6) {
        major = 5 * p;
    } else if (d == 3 || d == 4) {
        major = 2.5 * p, table = kTableB;
    } else if (d == 2) {
        major = 2 * p, table = kTableC;
    } else {
        major = d * p;
    }
    double step = major;
    minor = major;
    // Tries ever finer minor steps, a tenth of the size each round, until the range holds m of
    // them. For major = 25 and m = 10, kTableB offers 25 (4 steps), then 5 (20 steps), which is
    // taken. The kMaxTicks test ends the search when m is out of reach.
    for (int round = 0; round < 1000; ++round, step *= 0.1) {
        int i = 1;
        for (; i <= table[0]; ++i) {
            minor = step / table[i];
            if (range / minor + 0.0001 >= m || range / minor >= kMaxTicks) break;
        }
        if (i <= table[0]) break;
    }
    if (a <= 0 && 0 <= b) {
        start = 0;
        // Counts steps on both sides of 0: for -10 to 25 with major = 10 this is 2 + 1 = 3.
        count = std::floor(b / major) + std::floor(-a / major);
        return true;
    }
    count = std::floor(b / major) - std::ceil(a / major);
    // With ten or more steps, start is aligned to a coarser multiple q of the major step. The walk
    // down stops before reaching a, so from 10 to 40 in steps of 10 start is 20, not 10.
    double c = count, q = major;
    while (c >= 10) c /= 10, q *= 10;
    start = std::floor(b / q) * q;
    for (int i = 0; i < kMaxTicks && start - q > a; ++i) start -= q;
    return true;
}

LogTicks log_division(int n, int m, float a, float b) {
    LogTicks t;
    // Stands as the result for refused ranges and for lists without a labelled value.
    t.first = a;
    if (n <= 0 || !std::isfinite(a) || !std::isfinite(b) || a <= 0 || b <= 0) return t;
    if (b / a <= 4) {
        double start = 0, major = 0, minor = 0, count = 0;
        if (!linear_division(n, m, a, b, start, major, minor, count)) return t;
        // start may lie some steps above a, so both sequences walk back to their lowest tick. The
        // factor 0.9999 keeps a tick that rounding puts just below a.
        double first_major = start, first_minor = start;
        for (int i = 0; i < kMaxTicks && first_major - 0.9999 * major >= a; ++i)
            first_major -= major;
        for (int i = 0; i < kMaxTicks && first_minor - 0.9999 * minor >= a; ++i)
            first_minor -= minor;
        const int k = rux::float_to_int(major / minor + 0.0001);
        // Minor ticks before the first major one. For 12 to 47 with major = 10 and minor = 2 these
        // are -12, -14, -16 and -18; the loop below continues with 20, -22 and so on to -46.
        // Multiplying by i avoids summing up rounding errors.
        for (int i = 0; i < kMaxTicks; ++i) {
            const double v = first_minor + i * minor;
            if (v >= first_major - 0.0001 * minor) break;
            t.values.push_back(static_cast<float>(-v));
        }
        for (int i = 0; i < kMaxTicks; ++i) {
            const double v = first_major + i * major;
            if (v > b) break;
            t.values.push_back(static_cast<float>(v));
            for (int j = 1; j < k && v + j * minor <= b; ++j)
                t.values.push_back(static_cast<float>(-(v + j * minor)));
        }
        t.linear = true;
        t.first = static_cast<float>(first_major);
        return t;
    }
    const double p = std::pow(10.0, std::floor(std::log10(static_cast<double>(a))));
    // For 1 to 1000 with n = 3 and m = 5, the first three patterns label at most two values;
    // kPattern3 gives 1, -5, 10, -50, 100, -500, 1000 and is taken. If none suffices, the list of
    // the finest pattern stays.
    for (const int *pattern : kPatterns) {
        t.values = pattern_list(pattern, a, b, p);
        int labelled = 0;
        for (float v : t.values) labelled += v > 0;
        if (labelled >= n && static_cast<int>(t.values.size()) >= m) break;
    }
    for (float v : t.values) {
        if (v > 0) {
            t.first = v;
            break;
        }
    }
    return t;
}

// The result is either the caller's own pointer or a string literal, so it must not be freed and
// lives no longer than format does.
const char *checked_float_format(const char *format, const char *routine) {
    if (rux::format_prints_kind(format, rux::ValueKind::kFloat)) return format;
    rux_warning("%s: \"%s\" is no format of one float; labels use \"%%g\"\n", routine,
                format != nullptr ? format : "(null)");
    return "%g";
}

char *format_tick_label(char *buf, size_t size, const char *format, double value) {
    // The check must precede snprintf, which is handed one double: a format expecting anything
    // else would be undefined behaviour.
    if (!rux::format_prints_kind(format, rux::ValueKind::kFloat)) format = "%g";
    std::snprintf(buf, size, format, value);
    return buf;
}

} // namespace rux::plot

namespace {
/* The list handed out by find_log_division, valid until its next call. */
std::vector<float> gLogValues;
} // namespace

extern "C" {

int find_linear_division(int n, int m, float a, float b, float *start, float *major, float *minor) {
    double s = 0, ma = 0, mi = 0, count = 0;
    const bool divided = rux::plot::linear_division(n, m, a, b, s, ma, mi, count);
    if (start != nullptr) *start = static_cast<float>(s);
    // major and minor keep their old contents when the range cannot be divided.
    if (!divided) return 0;
    if (major != nullptr) *major = static_cast<float>(ma);
    if (minor != nullptr) *minor = static_cast<float>(mi);
    return rux::float_to_int(count);
}

int find_log_division(int n, int m, float a, float b, float *first, float **values) {
    rux::plot::LogTicks t = rux::plot::log_division(n, m, a, b);
    gLogValues = std::move(t.values);
    int result = static_cast<int>(gLogValues.size());
    if (!t.linear && !gLogValues.empty()) {
        gLogValues.push_back(gLogValues.back()); /* the list ends with its last value twice */
        // The count leaves out the repeated last value.
        result = static_cast<int>(gLogValues.size()) - 1;
    }
    if (first != nullptr) *first = t.first;
    // Taken after the push_back above, which may move the storage. The caller gets a view of
    // gLogValues, not a copy to free.
    if (values != nullptr) *values = gLogValues.data();
    return result;
}

void rux_find_ticks(float lo, float hi, int n, float *first, float *sub, int *nsub,
                    const char **format) {
    const double r0 = static_cast<double>(hi) - lo;
    // Written as a negation so that NaN is refused along with empty and reversed ranges; only nsub
    // is then set.
    if (!(r0 > 0) || !std::isfinite(r0)) {
        if (nsub != nullptr) *nsub = 0;
        return;
    }
    double r = r0, p = 1;
    while (r >= 100) r /= 10, p *= 10;
    while (r < 1) r *= 10, p /= 10;
    int k = 0;
    double step = p * kDel[0];
    // Takes the first step that fits n times between its multiples in the range. For 0 to 7 with n
    // = 3, steps 50 to 5 give at most 1 and step 2 gives 3, so the subinterval is 2 / 4 = 0.5.
    for (; k < 14; ++k) {
        step = p * kDel[k];
        if (std::floor(hi / step) - std::ceil(lo / step) >= n) break;
    }
    // Needed when no step sufficed: k is then 14, an entry the loop never tried.
    step = p * kDel[k];
    if (first != nullptr) *first = static_cast<float>(std::ceil(lo / step) * step);
    if (nsub != nullptr) *nsub = kStp[k];
    if (sub != nullptr) *sub = static_cast<float>(step / kStp[k]);
    if (format != nullptr) *format = "%g";
}

} // extern "C"

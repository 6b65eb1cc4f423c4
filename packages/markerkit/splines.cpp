/* Cubic splines of the polynomial contours: natural open splines, closed (periodic) splines solved as a dense cyclic system, their values and the parameters where they cross a level. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

// Builds cubic splines from coordinate pairs, either y over x (function_spline) or one coordinate
// over a parameter from 0 to 1 (build_parametric), and then evaluates and searches them. Both
// builders fill the knots t and values y first and then solve for the second derivatives y2, which
// spline_value and the extremum search read. Level crossings build on both: the extrema cut the
// curve into pieces, and bisection with spline_value finds the crossing in a piece. A closed
// spline has m segments and uses knot m as a copy of knot 0; an open one has m - 1 segments.
constexpr float kBisectionStep = 0.0001f;
constexpr int kMaxHalvings = 100;

// Zero-filled, with room for at least one element even when n is 0 or negative.
float *floats(int n) {
    return static_cast<float *>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(float)));
}

/* Natural spline: second derivative 0 at both ends (tridiagonal sweep). */
void solve_open(Spline *s) {
    const int m = s->m;
    const float *t = s->t, *y = s->y;
    float *y2 = s->y2;
    std::vector<float> u(static_cast<size_t>(m > 0 ? m : 1), 0.0f);
    // With fewer than three knots there is no inner knot to solve for, so zero second derivatives
    // leave a straight line.
    if (m < 3) {
        for (int i = 0; i < m; ++i) y2[i] = 0;
        return;
    }
    y2[0] = u[0] = 0;
    // The divisions need strictly increasing knots. Until the back substitution, y2[i] holds the
    // factor of y2[i + 1] and u[i] the constant part: with equal spacing, sig is 0.5, and at i = 1
    // p is 2 and y2[1] becomes -0.25.
    for (int i = 1; i < m - 1; ++i) {
        const float sig = (t[i] - t[i - 1]) / (t[i + 1] - t[i - 1]);
        const float p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        const float slope =
            (y[i + 1] - y[i]) / (t[i + 1] - t[i]) - (y[i] - y[i - 1]) / (t[i] - t[i - 1]);
        u[i] = (6 * slope / (t[i + 1] - t[i - 1]) - sig * u[i - 1]) / p;
    }
    y2[m - 1] = 0;
    // Must run downwards, because each y2[k] needs the finished y2[k + 1].
    for (int k = m - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

/* Closed spline: the second derivatives at knots 1 .. m from the cyclic
 * continuity conditions; knot 0 shares the closing knot's. */
void solve_closed(Spline *s) {
    const int m = s->m;
    const float *t = s->t, *y = s->y;
    std::vector<float> b(static_cast<size_t>(m)), x(static_cast<size_t>(m));
    std::vector<int> index(static_cast<size_t>(m) + 1);
    // The matrix is accumulated with += below, so whatever an earlier solve left in A has to be
    // cleared first.
    std::fill(s->A, s->A + static_cast<size_t>(m) * m, 0.0f);
    /* knot j (1 .. m) is unknown j - 1; its neighbours wrap round */
    const auto knot_t = [&](int j) { return j <= m ? t[j] : 1 + t[j - m]; };
    // Knot m + 1 is knot 1 one period later: with m = 4 and even spacing, knot 5 has t = 1.25 and
    // the value y[1]. This relies on the period being 1.
    const auto knot_y = [&](int j) { return y[j > m ? j - m : j]; };
    for (int j = 1; j <= m; ++j) {
        const float h0 = knot_t(j) - knot_t(j - 1), h1 = knot_t(j + 1) - knot_t(j);
        const float sum = h0 + h1;
        const int row = j - 1;
        const int prev = j == 1 ? m - 1 : j - 2, next = j == m ? 0 : j;
        float *r = s->A + static_cast<size_t>(row) * m;
        // Added rather than assigned because columns can coincide: for m = 2, prev and next are
        // the same column and both shares must count.
        r[row] += 2;
        r[prev] += h0 / sum;
        r[next] += h1 / sum;
        b[static_cast<size_t>(row)] =
            6 / sum * ((knot_y(j + 1) - knot_y(j)) / h1 - (knot_y(j) - knot_y(j - 1)) / h0);
    }
    float d = 1;
    // A non-null result is an error message that is freed here; the zeroed second derivatives then
    // turn the curve into straight segments between the knots.
    if (char *message = rux_lineqs_1(m, s->A, b.data(), x.data(), &d, index.data(), 0, 1)) {
        std::free(message);
        std::fill(s->y2, s->y2 + m + 1, 0.0f);
        return;
    }
    for (int j = 1; j <= m; ++j) s->y2[j] = x[static_cast<size_t>(j - 1)];
    s->y2[0] = s->y2[m];
}

/* Knot interval [lo, lo + 1] of t, over all knots. */
int interval_of(const Spline *s, float t) {
    const int last = s->closed ? s->m : s->m - 1;
    int lo = 0, hi = last;
    while (hi - lo > 1) {
        const int k = (lo + hi) / 2;
        if (s->t[k] > t)
            hi = k;
        else
            lo = k;
    }
    return lo;
}

/* The parameters of [t_i, t_i+1) where the derivative of the segment vanishes. */
void extrema_of_segment(const Spline *s, int i, std::vector<float> &out) {
    const float h = s->t[i + 1] - s->t[i];
    if (h <= 0) return;
    const float ylo = s->y[i], yhi = s->y[i + 1], dlo = s->y2[i], dhi = s->y2[i + 1];
    /* derivative in u = t - t_i: a u^2 + b u + c */
    const double a = (dhi - dlo) / (2.0 * h), b = dlo,
                 c = (yhi - ylo) / h - h * (2.0 * dlo + dhi) / 6;
    std::vector<double> roots;
    // The derivative is then at most linear. If it is zero throughout, the segment is flat and its
    // midpoint stands for it.
    if (a == 0) {
        if (b != 0)
            roots.push_back(-c / b);
        else if (c == 0)
            roots.push_back(h / 2.0);
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            // r / |a| is the distance between the two roots; nearly equal roots are reported as
            // one.
            if (r / std::fabs(a) <= 1e-6) {
                roots.push_back(-b / (2 * a));
            } else {
                roots.push_back((-b - r) / (2 * a));
                roots.push_back((-b + r) / (2 * a));
            }
        }
    }
    /* a root at a knot may come out a rounding step outside its segment */
    const double slack = 1e-5 * h;
    for (double u : roots)
        if (u >= -slack && u <= h + slack)
            out.push_back(static_cast<float>(s->t[i] + std::clamp(u, 0.0, static_cast<double>(h))));
}

/* Bisection between t values a (value below c) and b. */
float find_zero(const Spline *s, float below, float above, float c) {
    float step = above - below, t = below;
    for (int k = 0; k < kMaxHalvings; ++k) {
        step /= 2;
        const float mid = t + step;
        const float v = spline_value(s, mid);
        if (v == c) return mid;
        if (v < c) t = mid;
        if (std::fabs(step) < kBisectionStep) return t + step / 2;
    }
    rux_fprintf(stderr, "too many iterations in findzero()\n");
    return t;
}

} // namespace

// The arrays hold m + 1 entries to leave room for the closing knot. Only a closed spline gets the
// m by m matrix; otherwise A stays null. Release with free_spline.
Spline *new_spline(int m, int closed) {
    auto *s = static_cast<Spline *>(std::calloc(1, sizeof(Spline)));
    if (!s) return nullptr;
    s->m = m;
    s->closed = closed;
    s->t = floats(m + 1);
    s->y = floats(m + 1);
    s->y2 = floats(m + 1);
    if (closed) s->A = floats(m * m);
    return s;
}

void free_spline(Spline *s) {
    if (!s) return;
    std::free(s->A);
    std::free(s->t);
    std::free(s->y);
    std::free(s->y2);
    std::free(s);
}

Spline *function_spline(int n, const float *pos) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps points of equal x in input order, so the first one given is kept: x
    // values 3, 1, 3, 2, 4 leave 1, 2, 3, 4, just enough for a spline.
    std::stable_sort(order.begin(), order.end(),
                     [pos](int a, int b) { return pos[2 * a] < pos[2 * b]; });
    std::vector<int> kept;
    for (int i : order)
        if (kept.empty() || pos[2 * kept.back()] != pos[2 * i]) kept.push_back(i);
    const int m = static_cast<int>(kept.size());
    if (m < 4) {
        rux_fprintf(stderr,
                    "spline(): too few points (%d) left after omitting %d points with same "
                    "abscissa value!\n",
                    m, n - m);
        return nullptr;
    }
    Spline *s = new_spline(m, 0);
    if (!s) return nullptr;
    for (int k = 0; k < m; ++k) {
        s->t[k] = pos[2 * kept[static_cast<size_t>(k)]];
        s->y[k] = pos[2 * kept[static_cast<size_t>(k)] + 1];
    }
    solve_open(s);
    return s;
}

// Takes coordinate k of each (x, y) pair. The arrays are not resized, so n must not exceed the m
// the spline was created with. Four points give knots 0, 0.25, 0.5, 0.75 plus a closing 1 when
// closed, and 0, 1/3, 2/3, 1 when open.
void build_parametric(Spline *s, int n, const float *pos, int k) {
    const int m = s->m = n;
    for (int j = 0; j < m; ++j) {
        s->t[j] = s->closed ? static_cast<float>(j) / static_cast<float>(m)
                            : static_cast<float>(j) / static_cast<float>(m > 1 ? m - 1 : 1);
        s->y[j] = pos[2 * j + k];
    }
    if (!s->closed) {
        solve_open(s);
        return;
    }
    s->t[m] = 1;
    s->y[m] = s->y[0];
    solve_closed(s);
}

float spline_value(const Spline *s, float t) {
    if (!s || s->m < 1) return 0;
    const int last = s->closed ? s->m : s->m - 1;
    if (last < 1) return s->y[0];
    const int lo = interval_of(s, t), hi = lo + 1;
    const float h = s->t[hi] - s->t[lo];
    if (h == 0) return s->y[lo];
    const float A = (s->t[hi] - t) / h, B = (t - s->t[lo]) / h;
    // The cubic terms vanish where A or B is 0 or 1, so the curve passes through its knots.
    // Outside the knots the end segment's cubic is continued.
    return A * s->y[lo] + B * s->y[hi] +
           ((A * A * A - A) * s->y2[lo] + (B * B * B - B) * s->y2[hi]) * h * h / 6;
}

std::vector<float> spline_extrema(const Spline *s) {
    std::vector<float> found;
    if (!s || s->m < 2) return found;
    const int last = s->closed ? s->m : s->m - 1;
    for (int i = 0; i < last; ++i) extrema_of_segment(s, i, found);
    // std::unique compares neighbours only, so the values must be sorted first.
    std::sort(found.begin(), found.end());
    /* one extremum at a knot, found from both of its segments, counts once */
    found.erase(
        std::unique(found.begin(), found.end(), [](float a, float b) { return b - a <= 1e-6f; }),
        found.end());
    return found;
}

std::vector<float> spline_crossings(const Spline *s, float c) {
    std::vector<float> found;
    if (!s || s->m < 2) return found;
    const int last = s->closed ? s->m : s->m - 1;
    // The search covers parameters 0 to 1, the range build_parametric lays out. Between
    // neighbouring bounds the curve is monotone, so a piece yields at most one crossing and the
    // loop stops at the first.
    std::vector<float> bounds{0};
    const std::vector<float> extrema = spline_extrema(s);
    bounds.insert(bounds.end(), extrema.begin(), extrema.end());
    const size_t n_extrema = extrema.size();
    bounds.push_back(1);
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const float p0 = bounds[k], p1 = bounds[k + 1];
        /* the piece walked through the knots inside it */
        std::vector<float> steps{p0};
        for (int j = 0; j <= last; ++j)
            if (s->t[j] > p0 && s->t[j] < p1) steps.push_back(s->t[j]);
        steps.push_back(p1);
        for (size_t q = 0; q + 1 < steps.size(); ++q) {
            const float a = steps[q], b = steps[q + 1];
            const float ya = spline_value(s, a), yb = spline_value(s, b);
            // A step whose right end equals c is passed over, since the next step starts at that
            // point and reports it; otherwise it would count twice.
            if (!((c - ya) * (c - yb) <= 0 && c != yb)) continue;
            if (c == ya) {
                found.push_back(a);
                // Bounds 1 to n_extrema are extrema. A level met exactly at one is entered twice,
                // like a double root.
                const bool extremum = q == 0 && k > 0 && k <= n_extrema;
                if (extremum) found.push_back(a);
            } else {
                // find_zero expects the end whose value is below c first, so a falling piece
                // passes its ends swapped.
                found.push_back(ya < c ? find_zero(s, a, b, c) : find_zero(s, b, a, c));
            }
            break;
        }
    }
    return found;
}

} // namespace markerkit

/* Colour units of the folder "woxutil": colour conversions, coloured clusters and point sets, false-colour views of complex data and the min/max scaling of a vector. */
#include <algorithm>
#include <cmath>

#include "woxutil.h"

using woxutil::element;
using woxutil::kept;

namespace {

/* The cluster colours, index 1 first. */
const float kClusterColours[12][3] = {
    {1, 1, 1},         {1, 0, 0},         {0, 1, 0},     {0, 0, 1},
    {1, 1, 0},         {1, 0, 1},         {0, 1, 1},     {1, 0.647f, 0},
    {0.769f, 0, 1},    {0, 0.647f, 1},    {0, 1, 0.741f}, {1, 0, 0.748f},
};

// Address of the first pin's data. For a float vector group this is the whole vector; scalar pins
// are read one by one through element or scalar instead.
float *floats_of(field *f) { return static_cast<float *>(f->p[0]->adr); }

// Joins each point with its cluster's colour: three coordinates in, six values out. Point 1 fills
// out[6..8] with its position and out[9..11] with red, green and blue in 0..255.
int exec_cluster_meshdat(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    const float *clusters = floats_of(u->inp[0]), *points = floats_of(u->inp[1]);
    float *out = floats_of(u->out[0]);
    for (int i = 0; i < par[0]; ++i) {
        /* the remainder of the truncated number keeps its sign: negative
         * numbers fall outside 1..12 and are white */
        const int c = static_cast<int>(clusters[i]);
        float rgb[3];
        // Numbers wrap after 12 and are shifted by one: 0 and 12 give index 1, white, while 1 and
        // 13 give index 2, red.
        colindex2rgb(c % 12 + 1, &rgb[0], &rgb[1], &rgb[2]);
        for (int j = 0; j < 3; ++j) {
            out[6 * i + j] = points[3 * i + j];
            out[6 * i + 3 + j] = 255.0f * rgb[j];
        }
    }
    return 0;
}

/* Parameters of complex_view, in the order kept. */
enum { kPart, kPost, kCount };

// Splits the chosen part into its positive values and the magnitudes of its negative ones, then
// stretches both to 0..255. With part 2 the input holds n plain values; otherwise it holds n
// pairs, of which part 1 takes the second number and other values the first.
int exec_complex_view(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    const int part = par[kPart], post = par[kPost], n = par[kCount];
    const float *in = floats_of(u->inp[0]);
    float *plus = floats_of(u->out[0]), *minus = floats_of(u->out[1]);
    const int used = part == 2 ? n : 2 * n;
    float c = 0.0f;
    // The peak is taken over both numbers of each pair, not just the part shown, so views of
    // either part share one scale. The pair (3, -4) has peak 4, and its first number scales
    // linearly to 3 * 255 / 4 = 191.25.
    for (int i = 0; i < used; ++i) c = std::max(c, std::fabs(in[i]));
    for (int i = 0; i < n; ++i) {
        const float x = part == 2 ? in[i] : in[2 * i + (part == 1 ? 1 : 0)];
        plus[i] = x > 0.0f ? x : 0.0f;
        minus[i] = x > 0.0f ? 0.0f : -x;
    }
    /* all-zero data scale to zeros: there is nothing to stretch */
    if (c <= 0.0f || post < 1) return 0;
    // A post of 1 scales linearly, a larger one by logarithm; both send 0 to 0 and the peak to
    // 255. Below 1 the split values stay unscaled.
    for (float *o : {plus, minus})
        for (int i = 0; i < n; ++i)
            o[i] = post == 1 ? o[i] * 255.0f / c
                             : static_cast<float>(255.0 / std::log(c + 1.0) * std::log(o[i] + 1.0));
    return 0;
}

int exec_mmscale(unitptr u) {
    const int *par = kept(u);
    // An empty vector has no smallest element to dereference below.
    if (!par || par[0] < 1) return 0;
    const int n = par[0];
    const float *in = floats_of(u->inp[0]);
    float *out = floats_of(u->out[0]);
    const float low = woxutil::scalar(u->inp[1], 0), high = woxutil::scalar(u->inp[1], 1);
    const auto [lo, hi] = std::minmax_element(in, in + n);
    const double mn = *lo, mx = *hi;
    // Straight line that sends the minimum to low and the maximum to high. For 2, 4, 6 with low 0
    // and high 1 the offset is -0.5 and the slope 0.25, giving 0, 0.5, 1. With low above high the
    // order is reversed. A constant vector would divide by zero, so it is passed on unscaled.
    for (int j = 0; j < n; ++j)
        out[j] = mx - mn < 1e-16 ? static_cast<float>(mx)
                                 : static_cast<float>((mx * low - mn * high) / (mx - mn) +
                                                      (high - low) / (mx - mn) * in[j]);
    return 0;
}

int exec_rgb_mesh(unitptr u) {
    const int *par = kept(u);
    if (!par) return 0;
    const int n = par[0];
    const float *in = floats_of(u->inp[0]);
    float *out = floats_of(u->out[0]);
    for (int c = 0; c < 3; ++c) {
        // The first point seeds both limits, so n must be at least 1. Each of the three columns
        // has its own limits.
        float least = in[c], greatest = in[c];
        for (int i = 1; i < n; ++i) {
            least = std::min(least, in[3 * i + c]);
            greatest = std::max(greatest, in[3 * i + c]);
        }
        const float range = greatest - least;
        // A column of 10, 20, 30 becomes 0, 127.5, 255. A constant column has no range to divide
        // by and becomes 255 throughout.
        for (int i = 0; i < n; ++i)
            out[3 * i + c] = range < 1e-16f ? 255.0f : 255.0f * (in[3 * i + c] - least) / range;
    }
    if (woxutil::scalar(u->inp[1], 0) == 0.0f) return 0;
    /* maximal intensity: each colour at full value, hue and saturation kept */
    for (int i = 0; i < n; ++i) {
        float *rgb = out + 3 * i;
        float h, s, v;
        // The conversion runs on 0..1 and the result is scaled back. (51, 102, 0) has hue 90 and
        // saturation 1, and becomes (127.5, 255, 0). Black has saturation 0 and so becomes white.
        rgb2hsv(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, &h, &s, &v);
        hsv2rgb(h, s, 1.0f, &rgb[0], &rgb[1], &rgb[2]);
        for (int c = 0; c < 3; ++c) rgb[c] *= 255.0f;
    }
    return 0;
}

int exec_rgb2hsv(unitptr u) {
    field *in = u->inp[0], *out = u->out[0];
    rgb2hsv(*element(in, 0), *element(in, 1), *element(in, 2), element(out, 0), element(out, 1),
            element(out, 2));
    return 0;
}

int exec_hsv2rgb(unitptr u) {
    field *in = u->inp[0], *out = u->out[0];
    const float v = *element(in, 2);
    // Black is written here whatever the hue, because hsv2rgb leaves its outputs untouched for a
    // hue out of range.
    if (v == 0.0f) {
        for (int i = 0; i < 3; ++i) *element(out, i) = 0.0f;
        return 0;
    }
    hsv2rgb(*element(in, 0), *element(in, 1), v, element(out, 0), element(out, 1), element(out, 2));
    return 0;
}

} // namespace

// Hue is in degrees, saturation in 0..1, and the value is the largest component in the scale of
// the input. This overload has C++ linkage, since the unit constructor of the same name below
// takes the C name.
void rgb2hsv(float r, float g, float b, float *h, float *s, float *v) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    *v = mx;
    // Leaves before the division by mx.
    if (mx <= 0.0f) {
        *s = 0.0f;
        *h = 0.0f;
        return;
    }
    const float d = mx - mn;
    *s = d / mx;
    /* a grey has no hue; it gets 0 rather than 0/0 */
    if (d <= 0.0f) {
        *h = 0.0f;
        return;
    }
    const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    // The largest component picks the base, 0, 2 or 4 sixths of the circle, and the other two move
    // the hue around it; on a tie red goes before green. (1, 0, 0.5) gives 0.5 - 1 = -0.5, that is
    // -30 degrees, which the loop turns into 330.
    float hue = r == mx ? bc - gc : g == mx ? 2.0f + rc - bc : 4.0f + gc - rc;
    hue *= 60.0f;
    while (hue < 0.0f) hue += 360.0f;
    while (hue > 360.0f) hue -= 360.0f;
    *h = hue;
}

void hsv2rgb(float h, float s, float v, float *r, float *g, float *b) {
    // 360 is the same red as 0, but would give sector 6, which has no row in the table.
    if (h == 360.0f) h = 0.0f;
    const float hh = h / 60.0f;
    const float fl = std::floor(hh);
    const float f = hh - fl;
    // Within a sector p is the lowest component, q falls and t rises with f. Hue 30 with s and v
    // at 1 has f = 0.5 in sector 0, whose row v, t, p gives (1, 0.5, 0).
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    /* a hue outside [0, 360) leaves the colour as it was */
    if (!(fl >= 0.0f && fl < 6.0f)) return;
    // The negated test above also turns away a NaN hue, so i is within 0..5 here.
    const int i = static_cast<int>(fl);
    *r = table[i][0];
    *g = table[i][1];
    *b = table[i][2];
}

extern "C" {

// Components are in 0..1, and any index outside 1..12 gives the first entry, white.
void colindex2rgb(int k, float *r, float *g, float *b) {
    const float *c = k >= 1 && k <= 12 ? kClusterColours[k - 1] : kClusterColours[0];
    *r = c[0];
    *g = c[1];
    *b = c[2];
}

unitptr cluster_meshdat(int n, unitptr host) {
    // The largest pin count is formed in 64 bits, so that it can be judged before 6 * n is
    // computed as an int.
    if (woxutil::refused("cluster_meshdat", 1, 6LL * n)) return nullptr;
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, n, RUX_INP, RUX_FLOAT, 3 * n, RUX_OUT, RUX_FLOAT,
                               6 * n, RUX_HOST, host);
    if (!u) return nullptr;
    woxutil::keep(u, &n, 1);
    return woxutil::finish(u, "cluster_meshdat", exec_cluster_meshdat);
}

unitptr complex_view(int dx, int dy, int part, int post, unitptr host) {
    // The product is 64 bits wide, and each side is also checked by itself, since two negative
    // sides would give a plausible count: -2 * -3 = 6.
    const long long n = static_cast<long long>(dx) * dy;
    if (woxutil::refused("complex_view", 1, dx) || woxutil::refused("complex_view", 2, dy) ||
        woxutil::refused("complex_view", 1, 2 * n))
        return nullptr;
    const int values = static_cast<int>(part == 2 ? n : 2 * n);
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, values, RUX_OUT, RUX_FLOAT, static_cast<int>(n),
                               RUX_OUT, RUX_FLOAT, static_cast<int>(n), RUX_HOST, host);
    if (!u) return nullptr;
    // The order must match the enum kPart, kPost, kCount, by which exec_complex_view reads these
    // back.
    const int par[] = {part, post, static_cast<int>(n)};
    woxutil::keep(u, par, 3);
    return woxutil::finish(u, "complex_view", exec_complex_view);
}

unitptr mmscale(int n, unitptr host) {
    if (woxutil::refused("mmscale", 1, n)) return nullptr;
    // The two scalar pins are the target limits, low first.
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, n, RUX_INP, RUX_SCALAR, 2, RUX_OUT, RUX_FLOAT, n,
                               RUX_HOST, host);
    if (!u) return nullptr;
    woxutil::keep(u, &n, 1);
    return woxutil::finish(u, "mmscale", exec_mmscale);
}

unitptr rgb_mesh(int n, unitptr host) {
    if (woxutil::refused("rgb_mesh", 1, 3LL * n)) return nullptr;
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, 3 * n, RUX_INP, RUX_SCALAR, 6, RUX_OUT, RUX_FLOAT,
                               3 * n, RUX_HOST, host);
    if (!u) return nullptr;
    woxutil::keep(u, &n, 1);
    return woxutil::finish(u, "rgb_mesh", exec_rgb_mesh);
}

unitptr rgb2hsv(unitptr host) {
    unitptr u = primitive_unit(RUX_INP, RUX_SCALAR, 3, RUX_OUT, RUX_SCALAR, 3, RUX_HOST, host);
    return woxutil::finish(u, "rgb2hsv", exec_rgb2hsv);
}

unitptr hsv2rgb(unitptr host) {
    unitptr u = primitive_unit(RUX_INP, RUX_SCALAR, 3, RUX_OUT, RUX_SCALAR, 3, RUX_HOST, host);
    return woxutil::finish(u, "hsv2rgb", exec_hsv2rgb);
}

} // extern "C"

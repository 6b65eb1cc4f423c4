/* Colour mapping of vectors for the package "math": option fields choose which components drive red, green and blue, or hue, saturation and intensity, or a grey level, over which data range onto which target range.
 *
 * The whole options text is read before a byte is written: an option the
 * mapping does not support is reported and leaves rgb as it was. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "progexec/math_package_internal.h"

namespace {

constexpr const char *kLetters = "MDRGBHSIP";
constexpr const char *kDefaultOptions = "%0:0:0H";

/* Hue rows: blue, cyan, green, yellow-green, yellow, orange, red, magenta, blue. */
constexpr float kHues[9][3] = {{0, 0, 255},   {0, 255, 255}, {0, 255, 0},
                               {170, 255, 0}, {255, 255, 0}, {255, 170, 0},
                               {255, 0, 0},   {255, 0, 255}, {0, 0, 255}};

enum class Mode { Rgb, Hsi, Grey };

struct Channel {
    int index = 0;        /* component of a point                 */
    float lo = 0, hi = 0; /* data range; equal: the data's extent */
    float target_min = 0, target_max = 1;
    double slope = 0, offset = 0;   /* data to target, in double: a target */
                                    /* at a whole colour stays whole        */
    float clip_lo = 0, clip_hi = 0; /* the data range, ordered              */
    bool named = false;             /* some field chose this channel        */

    double map(float x) const {
        x = x < clip_lo ? clip_lo : (x > clip_hi ? clip_hi : x);
        return slope * x + offset;
    }
};

/* One option field "%a:b:c:dX" as rux_options reads it. */
struct Field {
    char letter = 0; /* 0: a field outside the letters */
    int count = 0;
    float v[4] = {0, 0, 0, 0};
};

/* The fields of text in order, at most most of them; their number. */
int read_fields(const char *text, Field *fields, int most) {
    int n = 0;
    const char *pos = text;
    while (n < most) {
        Field f;
        const char *at = rux_options(pos, kLetters, &f.count, &f.v[0], &f.v[1], &f.v[2], &f.v[3]);
        if (at == nullptr || *at == '\0') break;
        f.letter = *at == '%' ? 0 : *at;
        if (f.letter == 0) f.count = 0;
        fields[n++] = f;
        pos = at + 1;
    }
    return n;
}

void find_limits(float *min, float *max, const float *start, int stride, const float *end) {
    *min = *max = *start;
    for (const float *p = start + stride; p < end; p += stride) {
        if (*p < *min) *min = *p;
        if (*p > *max) *max = *p;
    }
}

/* Applies a channel field: its component, data range and linear map. */
void set_channel(Channel &ch, const Field &f, int comps, int npts, const float *vec) {
    ch.named = true;
    ch.index = 0;
    float index = -1;
    switch (f.count) {
        case 1:
            index = f.v[0];
            break;
        case 2:
            ch.hi = f.v[0];
            index = f.v[1];
            break;
        case 3:
            ch.lo = f.v[0];
            ch.hi = f.v[1];
            index = f.v[2];
            break;
        default:
            break;
    }
    if (index >= 0 && index < comps) ch.index = static_cast<int>(index);
    if (ch.lo == ch.hi)
        find_limits(&ch.lo, &ch.hi, vec + ch.index, comps, vec + static_cast<size_t>(npts) * comps);
    ch.slope =
        ch.hi != ch.lo ? (double{ch.target_max} - ch.target_min) / (double{ch.hi} - ch.lo) : 0;
    ch.offset = ch.target_min - ch.slope * ch.lo;
}

/* In double, so that a colour a hair below a whole number is not cut to the
 * one below it. */
unsigned char *hsi_to_rgb(unsigned char *out, double h, double s, double i) {
    if (!std::isfinite(h)) h = 0;
    const double f = h - std::floor(h);
    const int k = std::min(static_cast<int>(8 * f), 7);
    const double w = 8 * f - k;
    for (int c = 0; c < 3; ++c) {
        const double colour = (1 - w) * kHues[k][c] + w * kHues[k + 1][c];
        *out++ = mathpkg::low_byte(((colour - 255) * s + 255) * i);
    }
    return out;
}

} // namespace

namespace mathpkg {

bool make_view(int comps, const float *vec, int nrgb, unsigned char *rgb, const char *options) {
    constexpr int kMostFields = 64;
    Field fields[kMostFields];
    const int nfields =
        read_fields(options != nullptr ? options : kDefaultOptions, fields, kMostFields);
    const int npts = nrgb / 3;
    Channel ch[3];
    ch[1].index = comps > 1 ? 1 : 0;
    ch[2].index = comps > 2 ? 2 : 0;
    ch[0].target_min = -0.05f;
    ch[0].target_max = 0.75f;

    /* first pass: target bounds */
    int most_p_numbers = -1;
    for (int k = 0; k < nfields; ++k) {
        const Field &f = fields[k];
        if (f.letter == 'P') {
            if (f.count == 1) ch[0].target_max = f.v[0];
            if (f.count >= 2) ch[0].target_min = f.v[0], ch[0].target_max = f.v[1];
            if (f.count >= 3) ch[1].target_min = f.v[2];
            if (f.count >= 4) ch[2].target_min = f.v[3];
            most_p_numbers = std::max(most_p_numbers, f.count);
        } else if (f.letter == 'R' || f.letter == 'G' || f.letter == 'B') {
            if (most_p_numbers < 1) ch[0].target_max = 1;
            if (most_p_numbers < 2) ch[0].target_min = 0;
        }
    }

    /* second pass: channels */
    Mode mode = Mode::Hsi;
    bool hsi_given[3] = {false, false, false};
    for (int k = 0; k < nfields; ++k) {
        const Field &f = fields[k];
        const char *rgb_at = std::strchr("RGB", f.letter);
        const char *hsi_at = std::strchr("HSI", f.letter);
        if (f.letter == 'P') continue;
        if (f.letter != 0 && rgb_at != nullptr) {
            mode = Mode::Rgb;
            set_channel(ch[rgb_at - "RGB"], f, comps, npts, vec);
        } else if (f.letter != 0 && hsi_at != nullptr) {
            mode = Mode::Hsi;
            hsi_given[hsi_at - "HSI"] = true;
            set_channel(ch[hsi_at - "HSI"], f, comps, npts, vec);
        } else if (f.letter == 'M') {
            mode = Mode::Grey;
            set_channel(ch[0], f, comps, npts, vec);
        } else {
            std::fputs("make_view(): option not yet supported!\n", stderr);
            return false;
        }
    }
    if (mode == Mode::Hsi && !hsi_given[0] && !hsi_given[1] && !hsi_given[2]) {
        Field hue;
        hue.letter = 'H';
        hue.count = 1;
        set_channel(ch[0], hue, comps, npts, vec);
        hsi_given[0] = true;
    }
    if (mode == Mode::Grey) ch[0].slope *= 255, ch[0].offset *= 255;
    for (Channel &c : ch) c.clip_lo = std::min(c.lo, c.hi), c.clip_hi = std::max(c.lo, c.hi);

    unsigned char *out = rgb;
    for (int k = 0; k < npts; ++k) {
        const float *x = vec + static_cast<size_t>(k) * comps;
        if (mode == Mode::Grey) {
            const unsigned char v = low_byte(ch[0].map(x[ch[0].index]));
            *out++ = v, *out++ = v, *out++ = v;
        } else if (mode == Mode::Rgb) {
            for (const Channel &c : ch) *out++ = c.named ? low_byte(255 * c.map(x[c.index])) : 0;
        } else {
            double hsi[3];
            for (int c = 0; c < 3; ++c)
                hsi[c] = hsi_given[c] ? ch[c].map(x[ch[c].index]) : ch[c].target_max;
            out = hsi_to_rgb(out, hsi[0], hsi[1], hsi[2]);
        }
    }
    return true;
}

} // namespace mathpkg

/* Numeric values and strings in dialog fields, centred messages, and texts with marked runs.
 *
 * A value that does not fit its field is cut where that loses no digits
 * before the decimal point, and shown as stars otherwise. Value formats
 * come from dialog descriptions, so a format is used only when it holds
 * exactly one numeric conversion. */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/widgets/widgets_internal.h"

namespace rux::widgets {

namespace {

constexpr int kStrMax = 255; /* characters rux_draw_str draws */

enum class Conversion { None, Float, Signed, Unsigned };

/* Rewrites a format with one numeric conversion so that it takes a double
 * (floating conversions) or a long long (integer ones); None when the
 * format has no such single conversion. */
Conversion checked_format(const char *format, std::string *out) {
    Conversion kind = Conversion::None;
    out->clear();
    for (const char *p = format; *p; ++p) {
        *out += *p;
        if (*p != '%') continue;
        if (p[1] == '%') {
            *out += *++p;
            continue;
        }
        if (kind != Conversion::None) return Conversion::None; /* a second conversion */
        ++p;
        while (*p && strchr("-+ #0", *p)) *out += *p++;
        while (*p >= '0' && *p <= '9') *out += *p++;
        if (*p == '.') {
            *out += *p++;
            while (*p >= '0' && *p <= '9') *out += *p++;
        }
        while (*p == 'h' || *p == 'l') ++p; /* the length is set below */
        if (*p && strchr("fFeEgGaA", *p)) {
            kind = Conversion::Float;
        } else if (*p == 'd' || *p == 'i') {
            kind = Conversion::Signed;
            *out += "ll";
        } else if (*p && strchr("uoxX", *p)) {
            kind = Conversion::Unsigned;
            *out += "ll";
        } else {
            return Conversion::None;
        }
        *out += *p;
    }
    return kind;
}

long long as_integer(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return LLONG_MAX;
    if (v <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(v);
}

std::string printed(double value, const char *format) {
    std::string checked;
    const Conversion kind = format ? checked_format(format, &checked) : Conversion::None;
    char buffer[512];
    switch (kind) {
        case Conversion::Float:
            snprintf(buffer, sizeof buffer, checked.c_str(), value);
            break;
        case Conversion::Signed:
            snprintf(buffer, sizeof buffer, checked.c_str(), as_integer(value));
            break;
        case Conversion::Unsigned:
            snprintf(buffer, sizeof buffer, checked.c_str(),
                     static_cast<unsigned long long>(as_integer(value)));
            break;
        case Conversion::None:
            rux_warning("rux_draw_value: format \"%s\" is not one numeric conversion - using %%g\n",
                        format ? format : "(null)");
            snprintf(buffer, sizeof buffer, "%g", value);
            break;
    }
    return buffer;
}

} // namespace

std::string value_text(double value, const char *format, int width, float dx) {
    std::string text = printed(value, format);
    if (dx <= 0 || text.size() * dx <= width) return text;
    const size_t n = static_cast<size_t>(std::max(0, trunc_px(width / dx)));
    if (text.find_first_of("eE") != std::string::npos) return std::string(n, '*');
    const char cut = text[n];
    text.resize(n);
    if (cut != '.' && text.find('.') == std::string::npos) return std::string(n, '*');
    return text;
}

} // namespace rux::widgets

using namespace rux::widgets;

extern "C" {

void rux_draw_value(int x0, int y0, int x1, int y1, double value, const char *format) {
    const std::string text = value_text(value, format, x1 - x0, char_dx());
    rux_color(kBackground);
    rux_rectfi(x0, y0 - 3, x1, y1 - 2);
    rux_color(kText);
    rux_cmov2i(x0, y0);
    rux_charstr(text.c_str());
}

void rux_draw_str(int x0, int y0, int x1, int y1, const char *text, int n) {
    rux_color(kBackground);
    rux_rectfi(x0, y0 - 3, trunc_px(x1 + char_dx()), y1 - 2);
    if (n > kStrMax) {
        rux_warning("string too long - truncated to 255 chars!\n");
        n = kStrMax;
    }
    std::string shown = text ? std::string(text, strnlen(text, static_cast<size_t>(std::max(n, 0))))
                             : std::string();
    if (const size_t line_break = shown.find('\n'); line_break != std::string::npos)
        shown.resize(line_break);
    rux_color(kText);
    rux_cmov2i(x0, y0);
    rux_charstr(shown.c_str());
}

void rux_draw_centered_str(int x0, int y0, int x1, int y1, const char *text) {
    if (!text) return;
    const double width = strlen(text) * static_cast<double>(char_dx());
    const int x = trunc_px(((x0 + x1) - width) * 0.5);
    const int y = trunc_px(((y0 + y1) - font_dy()) * 0.5);
    if (x1 - x <= width) return;
    rux_cmov2i(x, y);
    rux_charstr(text);
}

int rux_charstr1(const char *text, int state) {
    if (!text) return state;
    if (state != kMarkedText) state = kText;
    if (state == kText && !strchr(text, 21)) {
        std::string plain(text); /* a stray end marker is not drawn either */
        std::erase(plain, '\x14');
        rux_minimal_syntax_colored_charstr(plain.c_str());
        return state;
    }
    const char *p = text;
    while (*p) {
        const size_t n = strcspn(p, "\x14\x15");
        if (n > 0) {
            rux_color(state);
            rux_charstr(std::string(p, n).c_str());
        }
        p += n;
        if (*p == 21) state = kMarkedText;
        if (*p == 20) state = kText;
        if (*p) ++p;
    }
    return state;
}

} // extern "C"

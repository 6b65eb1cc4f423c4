/* Texts for fields of a fixed width: numbers formatted to fit, and copies with characters filtered out. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "rux_windows.h"

namespace {

/* Widest field the formatters fill. */
constexpr int kMaxWidth = 49;

} // namespace

extern "C" {

char *FilteredStrCpyOf(const char *text, const char *drop) { return rux_filtered_str(text, drop); }

char *FormatFloatToStr(char *buffer, double value, int width) {
    if (buffer == nullptr || width > kMaxWidth || width <= 0) return nullptr;
    /* "% -f" of the largest double has a little over 300 digits */
    char text[400];
    std::snprintf(text, sizeof text, "% -f", value);
    std::string s = text;
    const size_t point = s.find('.');
    if (point != std::string::npos) {
        while (s.size() > point + 1 && (s.back() == '0' || s.back() == ' ')) s.pop_back();
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    /* the digits before the point and the point itself must leave room */
    const size_t whole = point != std::string::npos ? point + 1 : s.size();
    if (whole >= static_cast<size_t>(width)) return nullptr;
    const size_t n = std::min(s.size(), static_cast<size_t>(width));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return buffer;
}

char *FormatIntToStr(char *buffer, int value, int width) {
    if (buffer == nullptr || width > kMaxWidth) return nullptr;
    char text[32];
    std::snprintf(text, sizeof text, "% -d", value);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > static_cast<size_t>(std::max(width, 0))) return nullptr;
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return buffer;
}

} // extern "C"

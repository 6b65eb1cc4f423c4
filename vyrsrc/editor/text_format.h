/* printf-style formatting into a std::string, for the editor's texts and dialog formats. */
#ifndef VYR_TEXT_FORMAT_H
#define VYR_TEXT_FORMAT_H

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace vyr {

inline std::string printf_text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string printf_text(const char *fmt, ...) {
    va_list ap, copy;
    va_start(ap, fmt);
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    return out;
}

} // namespace vyr

#endif

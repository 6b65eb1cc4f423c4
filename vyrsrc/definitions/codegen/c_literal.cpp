/* Texts put into generated C source: the body of a string literal and the text of a comment.
 *
 * Every text the editor writes into a generated string literal goes
 * through VyrCStringLiteral: backslash and double quote are escaped; "$",
 * "@" and "#" become octal escapes so that code-template expansion never
 * sees them as placeholders; control characters and bytes above 126 become
 * three-digit octal escapes (which no following digit can extend); and a
 * "?" that follows a "?" is written "\?" so no trigraph can form. */
#include "codegen/c_literal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char *to_heap(const std::string &s) {
    char *copy = static_cast<char *>(std::malloc(s.size() + 1));
    if (copy) std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

} // namespace

extern "C" {

char *VyrCStringLiteral(const char *text) {
    if (!text) return nullptr;
    std::string out;
    char previous = 0;
    for (const char *p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?' && previous == '?') {
            out += "\\?";
        } else if (c < 0x20 || c > 0x7e || c == '$' || c == '@' || c == '#') {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
        previous = static_cast<char>(c);
    }
    return to_heap(out);
}

char *VyrCCommentText(const char *text) {
    if (!text) return nullptr;
    std::string out;
    for (const char *p = text; *p; ++p) {
        out += *p;
        if (*p == '*' && p[1] == '/') out += ' ';
    }
    return to_heap(out);
}

} // extern "C"

/* Comparing two dialogs by the value entries their formats define, to tell whether a saved kind's dialog changed. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "folders/directory_folders.h"
#include "editor.h"

namespace {

/* The directives the comparison walks; upper-case entries count too. */
constexpr const char *kLetters = "%pnlbdfgijst{}[]^RXH=<'k?BDFGIJST";
constexpr const char *kValueEntries = "BDFGIJSTbdfgijst";

/* The counted part of a condensed format: without the final "dd" of the
 * standard button row. */
std::string counted(const std::string &condensed) {
    if (condensed.size() >= 2 && condensed.compare(condensed.size() - 2, 2, "dd") == 0)
        return condensed.substr(0, condensed.size() - 2);
    return condensed;
}

bool proper_prefix(const std::string &a, const std::string &b) {
    return a.size() < b.size() && b.compare(0, a.size(), a) == 0;
}

} // namespace

extern "C" {

char *condensed_fmt(const char *format) {
    std::string text;
    for (const char *c = format ? format : ""; *c; ++c)
        if (*c != '\n') text += *c;
    std::string out;
    int repeat = 0;
    const char *p = text.c_str();
    while (*p) {
        const char *percent = std::strchr(p, '%');
        if (!percent) break;
        int count = 0;
        float n[4] = {0, 0, 0, 0};
        const char *at = rux_options(p, kLetters, &count, &n[0], &n[1], &n[2], &n[3]);
        if (!at || !*at || at == percent) {
            p = percent + (percent[1] == '%' ? 2 : 1);
            continue;
        }
        const char letter = *at;
        p = at + 1;
        if (letter == '\'') {
            repeat = count > 0 ? std::abs(static_cast<int>(n[0])) : 0;
        } else if (letter == '?' || letter == 'R' || letter == 'X') {
            repeat = 0;
        } else if (std::strchr(kValueEntries, letter)) {
            if (repeat != 0) out += std::to_string(repeat);
            out += letter;
            repeat = 0;
        } else if (letter == '{') {
            /* the initial text up to its closing "%}" */
            while (*p) {
                if (p[0] == '%' && p[1] == '%') {
                    p += 2;
                } else if (p[0] == '%') {
                    if (p[1] == '}') p += 2;
                    else std::fputs("error in fmt string: missing delimiter!\n", stderr);
                    break;
                } else {
                    ++p;
                }
            }
        }
    }
    return rux_strdup(out.c_str());
}

int VyrCmpDialogs(unitptr window1, unitptr window2) {
    if (!window1 || !window2) return 999;
    char *a = condensed_fmt(input_wdw_fmt(window1));
    char *b = condensed_fmt(input_wdw_fmt(window2));
    const std::string full1 = a ? a : "", full2 = b ? b : "";
    std::free(a);
    std::free(b);
    const std::string c1 = counted(full1), c2 = counted(full2);
    if (proper_prefix(c1, c2)) return -1;
    if (proper_prefix(c2, c1)) return 1;
    if (c1.size() == c2.size() && full1 == full2) return 0;
    return 999;
}

} // extern "C"

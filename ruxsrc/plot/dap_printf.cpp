/* printf with directives that write data pictures whole or in pieces, and PostScript framing.
 *
 * A directive is handed to the standard printf only when nothing but flags,
 * digits and '.' stand between its '%' and its letter and it fits the
 * directive buffer; anything else (a '*' width, a length modifier, stray
 * text) is reported as unrecognized and takes no argument. So printf never
 * reads an argument that its directive did not announce, whatever the
 * format holds. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dap_internal.h"

namespace {

/* The directive letters; 'x' is among them so that a hex directive is
 * printed as one and does not run on to the next letter. */
constexpr const char *kLetters = "%cdeEfghGinusopxDFPTHMNXYZ?$</&";
constexpr size_t kDirectiveMax = 100; /* the directive buffer, with its NUL */

void unrecognized(const std::string &directive) {
    rux_warning("Warning: unrecognized format (%s)!\n", directive.c_str());
}

/* Flags, width and precision only, and short enough for the buffer. */
bool printf_safe(const std::string &directive) {
    if (directive.size() + 1 > kDirectiveMax) return false;
    for (size_t i = 1; i + 1 < directive.size(); ++i)
        if (!std::strchr("-+ #0123456789.", directive[i])) return false;
    return true;
}

/* The option letter of FWriteDap for a directive letter that writes one
 * piece of a data picture. */
const char *option_for(char letter) {
    switch (letter) {
        case 'D':
            return "D";
        case 'N':
            return "#";
        case 'X':
            return "x";
        case 'Y':
            return "y";
        case 'Z':
            return "z";
        case 'M':
            return "M";
        case 'F':
            return "F";
        case '/':
            return "/";
        case '?':
            return "?";
        case '$':
            return "$";
        case '<':
            return "<";
        case '&':
            return "!";
        default:
            return nullptr;
    }
}

/* One directive; args is advanced only by what it takes. */
void directive(FILE *fp, const std::string &d, bool bang, va_list *args) {
    const char letter = d.back();
    switch (letter) {
        case 'c':
        case 'd':
        case 'i':
        case 'x':
            if (!printf_safe(d)) return unrecognized(d);
            std::fprintf(fp, d.c_str(), va_arg(*args, int));
            return;
        case 'p':
            if (!printf_safe(d)) return unrecognized(d);
            std::fprintf(fp, d.c_str(), va_arg(*args, void *));
            return;
        case 's': {
            if (!printf_safe(d)) return unrecognized(d);
            const char *s = va_arg(*args, const char *);
            std::fprintf(fp, d.c_str(), s ? s : "(null)");
            return;
        }
        case 'E':
            if (bang) return FWriteDap(fp, va_arg(*args, Dap_t *), "e");
            [[fallthrough]];
        case 'e':
        case 'f':
        case 'g':
        case 'G':
            if (!printf_safe(d)) return unrecognized(d);
            std::fprintf(fp, d.c_str(), va_arg(*args, double));
            return;
        case 'P':
            if (bang)
                FWriteDap(fp, va_arg(*args, Dap_t *), "p");
            else
                WriteDap(fp, va_arg(*args, Dap_t *));
            return;
        case 'T':
            if (bang)
                std::fputs("\nshowpage\n", fp);
            else
                FWriteDap(fp, va_arg(*args, Dap_t *), "T");
            return;
        case 'H':
            open_postscript(fp);
            return;
        case 'n':
            std::fputs("H2\n", fp);
            if (fp == stdout) _iLastFmt_ = DAP_HDR2;
            return;
        case 'h':
        case 'u':
        case 'o':
            return unrecognized(d);
        default:
            if (const char *option = option_for(letter))
                FWriteDap(fp, va_arg(*args, Dap_t *), option);
            return;
    }
}

} // namespace

extern "C" {

void FPRINTFV(FILE *fp, const char *format, va_list args) {
    if (!fp || !format) return;
    va_list ap;
    va_copy(ap, args);
    const char *p = format;
    for (;;) {
        const char *pc = std::strchr(p, '%');
        if (!pc) {
            std::fputs(p, fp);
            break;
        }
        std::fwrite(p, 1, static_cast<size_t>(pc - p), fp);
        const char *letter = std::strpbrk(pc + 1, kLetters);
        if (!letter) {
            std::fputs(pc, fp);
            break;
        }
        if (*letter == '%') {
            /* Text up to the second '%', which may itself start a directive. */
            std::fwrite(pc, 1, static_cast<size_t>(letter - pc), fp);
            p = letter;
            continue;
        }
        const std::string d(pc, static_cast<size_t>(letter - pc) + 1);
        directive(fp, d, letter - 1 > pc && letter[-1] == '!', &ap);
        p = letter + 1;
    }
    va_end(ap);
}

void FPRINTF(FILE *fp, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    FPRINTFV(fp, format, ap);
    va_end(ap);
}

void PRINTF(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    FPRINTFV(stdout, format, ap);
    va_end(ap);
}

} // extern "C"

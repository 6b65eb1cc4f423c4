/* A table-driven tokenizer: reads tokens of an installed token set from one text, with push-backs.
 *
 * A token set is a null-terminated list of entries tried in order at each
 * position: "_"-names are character classes, anything else is a literal
 * matched by prefix. The text is split into the parsed part (everything
 * read so far) and the unparsed rest, for error messages that point at the
 * place where reading stopped. The state is process-wide: one text at a
 * time. */
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "rux_kernel.h"

namespace {

/* The character classes of token sets. */
enum TokenClass {
    TC_LITERAL = 0,
    TC_DIGIT = 1,   /* one decimal digit                                   */
    TC_CHAR = 2,    /* one printable character                             */
    TC_ALPHA = 3,   /* one letter                                          */
    TC_UPPER = 4,   /* one upper-case letter                               */
    TC_LOWER = 5,   /* one lower-case letter                               */
    TC_INTEGER = 6, /* a run of decimal digits                             */
    TC_FLOAT = 7,   /* digits, ".", digits; the "." is required            */
    TC_EFLOAT = 8,  /* a _float with an optional exponent                  */
    TC_STRING = 9,  /* a text in double quotes, with \" and \n             */
    TC_IDENT = 10,  /* a letter, then letters, digits and "_"              */
};

struct ClassName {
    const char *entry;
    TokenClass cls;
};

constexpr ClassName kClasses[] = {
    {"_digit", TC_DIGIT},   {"_char", TC_CHAR},       {"_alpha", TC_ALPHA}, {"_upper", TC_UPPER},
    {"_lower", TC_LOWER},   {"_integer", TC_INTEGER}, {"_float", TC_FLOAT}, {"_Efloat", TC_EFLOAT},
    {"_string", TC_STRING}, {"_ident", TC_IDENT},
};

TokenClass class_of(const char *entry) {
    if (entry[0] != '_') return TC_LITERAL;
    for (const ClassName &c : kClasses)
        if (std::strcmp(entry, c.entry) == 0) return c.cls;
    return TC_LITERAL;
}

constexpr const char *kUnknown = "_unknown_";
constexpr int kHistory = 4;     /* tokens remembered for push-backs          */
constexpr int kMaxPushback = 3; /* push-backs in a row                       */

struct Token {
    std::string text;
    std::string spec; /* the set entry that matched, "_unknown_" or ""   */
};

struct TokenizerState {
    const char **set = nullptr;
    std::string text;        /* the whole text being read                    */
    size_t pos = 0;          /* end of the parsed part                       */
    std::string parsed;      /* copy handed out by rux_get_parsed            */
    Token history[kHistory]; /* [0] the most recently read token         */
    int pushback = 0;        /* tokens pushed back; the current is history[pushback] */
};

TokenizerState g_tok;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

size_t digits_at(std::string_view s, size_t i) {
    size_t n = 0;
    while (i + n < s.size() && is_digit(s[i + n])) ++n;
    return n;
}

/* Length of a _float at the start of s, 0 when there is none. */
size_t float_len(std::string_view s) {
    size_t n = digits_at(s, 0);
    if (n >= s.size() || s[n] != '.') return 0;
    ++n;
    return n + digits_at(s, n);
}

/* Scans one entry at the start of s; returns the characters consumed (0:
 * no match) and the token's text. */
size_t scan_entry(const char *entry, std::string_view s, std::string &token) {
    size_t n = 0;
    if (s.empty()) return 0;
    const char c = s[0];
    switch (class_of(entry)) {
        case TC_LITERAL: {
            const size_t len = std::strlen(entry);
            if (len == 0 || s.substr(0, len) != entry) return 0;
            n = len;
            break;
        }
        case TC_DIGIT:
            n = is_digit(c) ? 1 : 0;
            break;
        case TC_CHAR:
            n = std::isprint(static_cast<unsigned char>(c)) ? 1 : 0;
            break;
        case TC_ALPHA:
            n = is_alpha(c) ? 1 : 0;
            break;
        case TC_UPPER:
            n = std::isupper(static_cast<unsigned char>(c)) ? 1 : 0;
            break;
        case TC_LOWER:
            n = std::islower(static_cast<unsigned char>(c)) ? 1 : 0;
            break;
        case TC_INTEGER:
            n = digits_at(s, 0);
            break;
        case TC_FLOAT:
            n = float_len(s);
            break;
        case TC_EFLOAT:
            n = float_len(s);
            if (n > 0 && n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
                size_t m = n + 1;
                if (m < s.size() && (s[m] == '+' || s[m] == '-')) ++m;
                const size_t d = digits_at(s, m);
                if (d > 0) n = m + d;
            }
            break;
        case TC_STRING: {
            if (c != '"') return 0;
            std::string body;
            size_t i = 1;
            for (; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) {
                    ++i;
                    if (s[i] == '"')
                        body += '"';
                    else if (s[i] == 'n')
                        body += '\n';
                } else {
                    body += s[i];
                }
            }
            if (i < s.size()) ++i; // the closing quote belongs to the token
            token = body;
            return body.empty() ? 0 : i;
        }
        case TC_IDENT:
            if (!is_alpha(c)) return 0;
            n = 1;
            while (n < s.size() && (is_alpha(s[n]) || is_digit(s[n]) || s[n] == '_')) ++n;
            break;
    }
    token.assign(s.substr(0, n));
    return n;
}

/* Skips white space and "//" comments up to the end of their lines. */
void skip_blanks_and_comments() {
    const std::string &t = g_tok.text;
    size_t &p = g_tok.pos;
    for (;;) {
        while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
        if (p + 1 < t.size() && t[p] == '/' && t[p + 1] == '/') {
            while (p < t.size() && t[p] != '\n') ++p;
            continue;
        }
        return;
    }
}

bool no_tokenset() {
    if (g_tok.set) return false;
    rux_fprintf(stderr,
                "Error in rux_init/next_token: no tokenset defined!\n(first initialize with "
                "rux_init_tokenset()!)\n");
    return true;
}

} // namespace

extern "C" const char **rux_tokenset(const char **set) {
    const char **previous = g_tok.set;
    g_tok.set = set;
    return previous;
}

extern "C" int rux_next_token_1(void) {
    if (no_tokenset()) return 0;
    for (int i = kHistory - 1; i > 0; --i) g_tok.history[i] = std::move(g_tok.history[i - 1]);
    Token &cur = g_tok.history[0];
    cur = Token{};
    skip_blanks_and_comments();
    const std::string_view rest = std::string_view(g_tok.text).substr(g_tok.pos);
    int found = 0;
    if (rest.empty()) {
        cur.spec = "";
    } else {
        cur.spec = kUnknown;
        for (const char **e = g_tok.set; *e; ++e) {
            std::string token;
            const size_t n = scan_entry(*e, rest, token);
            if (n == 0 || token.empty()) continue;
            cur.text = std::move(token);
            cur.spec = *e;
            g_tok.pos += n;
            found = 1;
            break;
        }
    }
    if (iTrace == 1) {
        rux_printf("status: \"%s@%s\"\n", rux_get_parsed(), rux_get_unparsed());
        rux_printf("next token: \"%s\"  (%s) iRet=%d\n", cur.text.c_str(), cur.spec.c_str(), found);
    }
    return found;
}

extern "C" int rux_next_token(void) {
    if (g_tok.pushback > 0) {
        --g_tok.pushback;
        return !g_tok.history[g_tok.pushback].text.empty();
    }
    return rux_next_token_1();
}

extern "C" int rux_init_token(const char *text) {
    g_tok.text = text ? text : "";
    g_tok.pos = 0;
    g_tok.pushback = 0;
    for (Token &t : g_tok.history) t = Token{};
    return rux_next_token_1();
}

extern "C" const char *rux_get_token(void) { return g_tok.history[g_tok.pushback].text.c_str(); }

extern "C" int rux_is_token(const char *t) {
    const Token &cur = g_tok.history[g_tok.pushback];
    if (!t) return cur.spec != kUnknown;
    return cur.text == t || cur.spec == t;
}

extern "C" int rux_which_token(const char *t, ...) {
    va_list ap;
    va_start(ap, t);
    int index = -1;
    for (int i = 0; t; ++i, t = va_arg(ap, const char *)) {
        if (rux_is_token(t)) {
            index = i;
            break;
        }
    }
    va_end(ap);
    return index;
}

extern "C" void rux_unget_token(void) {
    if (g_tok.pushback >= kMaxPushback) {
        rux_warning("max nr (%d) of pushbacks exceeded!\n", kHistory);
        return;
    }
    ++g_tok.pushback;
}

extern "C" const char *rux_get_parsed(void) {
    g_tok.parsed.assign(g_tok.text, 0, g_tok.pos);
    return g_tok.parsed.c_str();
}

extern "C" const char *rux_get_unparsed(void) { return g_tok.text.c_str() + g_tok.pos; }

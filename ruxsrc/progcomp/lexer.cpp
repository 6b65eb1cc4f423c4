/* The token reader of the scripting language: comments blanked, tokens cut in place, three put-backs.
 *
 * The reader works on its own copy of the program text. A token is cut by
 * saving the character behind it and writing a zero there; the next read
 * puts the character back. Tokens handed to the compiler are copies in a ring
 * of three slots, so that up to three of them can be put back and read again. */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <mutex>

#include "progcomp/comp_internal.h"

int giCurrentProgLine = 1;
int giGets = 0;

namespace {

std::string gSource;     /* the program text as given (for comments)      */
std::string gBuf;        /* the copy with comments blanked, cut in place  */
char *pcStart = nullptr; /* the current token                            */
char *pcEnd = nullptr;   /* behind it: holds the zero while it is current */
char cRestore = '\0';    /* the character the zero replaced               */

char acUndoBuf[3][kTokenSlot];
char *gpcUndoBuf[3] = {acUndoBuf[0], acUndoBuf[1], acUndoBuf[2]};
int giPrev0 = 0, giPrev1 = 1, giPrev2 = 2; /* newest .. oldest slot */
int giUndone = 0;
long glCut = 0; /* tokens cut from the text since it was given */

/* "\\" is the left matrix quotient of whole-array statements */
const char *kOperators = "+-*/\\()|&=;:<>{}!^%,[]'\"";

/* Which characters are operators, looked up for every character the reader passes. */
struct OperatorChars {
    bool is[256] = {};
    OperatorChars() {
        for (const char *p = kOperators; *p != '\0'; ++p) is[static_cast<unsigned char>(*p)] = true;
    }
};
const OperatorChars kOperatorChars;

bool is_operator(char c) { return kOperatorChars.is[static_cast<unsigned char>(c)]; }
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/* Numbers are read in the C locale whatever the process's locale. */
double c_strtod(const char *text, char **end) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, end, c_locale);
}

/* Length of the two-character operator at p, or 1. */
int operator_length(const char *p) {
    if (p[1] == '=' && strchr("+-*/=<>!", p[0]) != nullptr) return 2;
    if (p[1] == p[0] && strchr("+-&|", p[0]) != nullptr) return 2;
    return 1;
}

char *cut_token(char *start, char *end) {
    pcStart = start;
    pcEnd = end;
    cRestore = *end;
    *end = '\0';
    return start;
}

char *next_token() {
    if (gBuf.empty()) return nullptr;
    char *p = pcEnd;
    *p = cRestore;
    char *const first = &gBuf[0];
    if (p > first && p[-1] == '\'' && p[0] == ' ' && p[1] == '\'') return cut_token(p, p + 1);
    while (is_space(*p)) {
        if (*p == '\n') ++giCurrentProgLine;
        ++p;
    }
    if (*p == '\0') return cut_token(p, p);
    if (*p == '"') {
        for (char *q = p + 1; *q != '\0'; ++q)
            if (*q == '"' && q[-1] != '\\') return cut_token(p, q + 1);
    }
    if (is_operator(*p)) return cut_token(p, p + operator_length(p));
    if (p[0] == '.' && p[1] == '.') return cut_token(p, p + 2);
    char *number_end = p;
    char *digits_end = p;
    while (*digits_end >= '0' && *digits_end <= '9') ++digits_end;
    if (digits_end > p &&
        (*digits_end == '\0' || is_operator(*digits_end) || is_space(*digits_end)))
        number_end = digits_end; /* plain digits: where strtod would stop */
    else if (may_start_number(*p))
        c_strtod(p, &number_end);
    if (number_end > p) {
        if (number_end[-1] == '.' && *number_end == '.') --number_end;
        bool all_letters = true;
        for (char *q = p; q <= number_end && all_letters; ++q) all_letters = is_letter(*q);
        if (!all_letters) return cut_token(p, number_end);
    }
    char *q = p;
    while (*q != '\0' && !is_operator(*q) && !is_space(*q) && !(q[0] == '.' && q[1] == '.')) ++q;
    return cut_token(p, q);
}

void clear_ring() {
    for (int k = 0; k < 3; ++k) {
        if (gpcUndoBuf[k] != acUndoBuf[k]) free(gpcUndoBuf[k]);
        gpcUndoBuf[k] = acUndoBuf[k];
        acUndoBuf[k][0] = '\0';
    }
    giPrev0 = 0;
    giPrev1 = 1;
    giPrev2 = 2;
    giUndone = 0;
}

char *ring_token = nullptr; /* what the last tok_io get returned */

} // namespace

void removeComments(char *text) {
    bool in_string = text[0] == '"';
    /* only quotes and slashes matter: the search skips the rest */
    for (char *p = text + (in_string ? 1 : 0); (p = strpbrk(p, "\"/")) != nullptr; ++p) {
        if (*p == '"' && p[-1] != '\\') {
            in_string = !in_string;
        } else if (!in_string && p[0] == '/' && p[1] == '/') {
            while (*p != '\0' && *p != '\n') *p++ = ' ';
            if (*p == '\0') return;
        } else if (!in_string && p[0] == '/' && p[1] == '*') {
            char *close = strstr(p + 2, "*/");
            if (close == nullptr) return;
            for (; p < close + 2; ++p)
                if (*p != '\n') *p = ' ';
            --p;
        }
    }
}

const char *FindStartOfComment(const char *line) {
    bool in_string = line[0] == '"';
    for (const char *p = line + (in_string ? 1 : 0); *p != '\0' && *p != '\n'; ++p) {
        if (*p == '"' && p[-1] != '\\')
            in_string = !in_string;
        else if (!in_string && p[0] == '/' && p[1] == '/')
            return p;
    }
    return nullptr;
}

char *GetCurrentComment() {
    const char *line = gSource.c_str();
    for (int n = 1; n < giCurrentProgLine && line != nullptr; ++n) {
        line = strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    if (line == nullptr) return nullptr;
    const char *start = FindStartOfComment(line);
    if (start == nullptr) return nullptr;
    start += 2;
    const char *end = strchr(start, '\n');
    const size_t n = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
    char *comment = static_cast<char *>(malloc(n + 1));
    if (comment == nullptr) return nullptr;
    memcpy(comment, start, n);
    comment[n] = '\0';
    return comment;
}

char *strToken(char *text) {
    if (text == nullptr) return next_token();
    if (*text == '\0') return gBuf.empty() ? nullptr : &gBuf[0];
    gSource = text;
    gBuf = text;
    giCurrentProgLine = 1;
    removeComments(&gBuf[0]);
    pcStart = pcEnd = &gBuf[0];
    cRestore = *pcEnd;
    return nullptr;
}

int tok_io(int get, char *text) {
    if (get == 0) {
        if (giUndone >= 3) {
            fputs("warning: no more than three undo's for rux_get_prog_token!\n", stderr);
            return 0;
        }
        ++giUndone;
        return 1;
    }
    if (text != nullptr) {
        clear_ring();
        giGets = 0;
        glCut = 0;
        if (*text == '\0') { /* an empty text has no tokens */
            gSource.clear();
            gBuf.clear();
            pcStart = pcEnd = nullptr;
            giCurrentProgLine = 1;
        } else {
            strToken(text);
        }
        ring_token = nullptr;
        return 1;
    }
    ++giGets;
    if (giUndone > 0) {
        const int slot = giUndone == 1 ? giPrev0 : giUndone == 2 ? giPrev1 : giPrev2;
        --giUndone;
        ring_token = gpcUndoBuf[slot];
        return 1;
    }
    const char *token = strToken(nullptr);
    if (token == nullptr || *token == '\0') {
        ring_token = nullptr;
        return 0;
    }
    const int slot = giPrev2;
    if (gpcUndoBuf[slot] != acUndoBuf[slot]) free(gpcUndoBuf[slot]);
    const size_t n = static_cast<size_t>(pcEnd - pcStart); /* the token just cut */
    if (n <= kTokenSlot - 2) {
        gpcUndoBuf[slot] = acUndoBuf[slot];
    } else {
        gpcUndoBuf[slot] = static_cast<char *>(malloc(n + 1));
        if (gpcUndoBuf[slot] == nullptr) {
            gpcUndoBuf[slot] = acUndoBuf[slot];
            ring_token = nullptr;
            return 0;
        }
    }
    memcpy(gpcUndoBuf[slot], token, n + 1);
    ++glCut;
    giPrev2 = giPrev1;
    giPrev1 = giPrev0;
    giPrev0 = slot;
    ring_token = gpcUndoBuf[slot];
    return 1;
}

namespace {

/* The ring slot of the token that the next read gives back. */
int undone_slot() { return giUndone == 1 ? giPrev0 : giUndone == 2 ? giPrev1 : giPrev2; }

/* The slow paths of the reads below: a token cut from the text. Kept out
 * of line, so that the reads of tokens put back stay small. */
[[gnu::noinline]] char *read_fresh_token() {
    return tok_io(1, nullptr) != 0 ? ring_token : nullptr;
}

[[gnu::noinline]] bool match_fresh_token(const char *text, bool consume) {
    if (tok_io(1, nullptr) == 0) return false;
    const bool same = compare_names(ring_token, text) == 0;
    if (!same || !consume) ++giUndone;
    return same;
}

} // namespace

char *read_prog_token() {
    if (giUndone > 0) { /* a token put back: the grammar's usual read */
        ++giGets;
        const int slot = undone_slot();
        --giUndone;
        ring_token = gpcUndoBuf[slot];
        return ring_token;
    }
    return read_fresh_token();
}

void unread_prog_token() {
    if (giUndone < 3) {
        ++giUndone;
        return;
    }
    tok_io(0, nullptr); /* says why not */
}

char *rux_get_prog_token(char *text) {
    if (text != nullptr) {
        tok_io(1, text);
        return nullptr;
    }
    return read_prog_token();
}

void rux_unget_prog_token(void) { unread_prog_token(); }

bool match_prog_token(const char *text, bool consume) {
    if (giUndone > 0) { /* a read and, unless taken, its put-back, in one step */
        ++giGets;
        char *token = gpcUndoBuf[undone_slot()];
        ring_token = token;
        const bool same = compare_names(token, text) == 0;
        if (same && consume) --giUndone;
        return same;
    }
    return match_fresh_token(text, consume);
}

int CompToken(const char *token) {
    const char *next = read_prog_token();
    if (next == nullptr) return CompError("unexpected end");
    if (strcmp(next, token) == 0) return 1;
    unread_prog_token();
    return 0;
}

char rux_peek_prog_char() {
    if (giUndone > 0) {
        const int slot = giUndone == 1 ? giPrev0 : giUndone == 2 ? giPrev1 : giPrev2;
        return gpcUndoBuf[slot][0];
    }
    if (gBuf.empty() || pcEnd == nullptr || cRestore == '\0') return '\0';
    if (!is_space(cRestore)) return cRestore;
    const char *p = pcEnd + 1;
    while (is_space(*p)) ++p;
    return *p;
}

long prog_tokens_taken() { return glCut - giUndone; }

long rux_prog_token_offset(int end) {
    if (giUndone > 0 || gBuf.empty() || pcStart == nullptr) return -1;
    return static_cast<long>((end != 0 ? pcEnd : pcStart) - &gBuf[0]);
}

std::string rux_prog_text_between(long begin, long end) {
    const long size = static_cast<long>(gBuf.size());
    if (begin < 0 || end > size || begin > end) return std::string();
    std::string text = gBuf.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
    const long cut = static_cast<long>(pcEnd - &gBuf[0]);
    if (cut >= begin && cut < end) text[static_cast<size_t>(cut - begin)] = cRestore;
    return text;
}

std::string rux_prog_text_after_token(long max) {
    if (giUndone > 0 || gBuf.empty() || pcEnd == nullptr) return std::string();
    const long begin = static_cast<long>(pcEnd - &gBuf[0]);
    const long size = static_cast<long>(gBuf.size());
    return rux_prog_text_between(begin, std::min(size, begin + max));
}

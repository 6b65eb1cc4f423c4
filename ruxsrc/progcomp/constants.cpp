/* Literal and named constants of the scripting language, compiled into constant instructions. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "progcomp/comp_internal.h"

namespace {

const char *kUnexpectedEnd = "unexpected end!";
const char *kBadChar = "malformed or incomplete char value!";

// Reads "1.5" with a decimal point whatever locale the process has set. The locale object is made
// on the first call and kept.
double c_strtod(const char *text, char **end) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, end, c_locale);
}

/* Optional blanks, an optional sign, digits, optional blanks, the end. */
bool is_integer_text(const char *p) {
    while (*p == ' ') ++p;
    // Decides by spelling, not by value: "12" is an integer, while "12.0" and "1e3" are not.
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    while (*p == ' ') ++p;
    return *p == '\0';
}

// Only upper-case letters count as digits; 'a' gives -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_string_literal(const char *token) {
    const size_t n = strlen(token);
    return n >= 2 && token[0] == '"' && token[n - 1] == '"';
}

/* The element count of the interface variable name, 0 when there is none. */
int interface_size(const char *name) {
    const int n = dim_of_variable(name);
    return n > 0 ? n : 0;
}

} // namespace

// Takes the text between the quotes, not the quotes themselves, and leaves *value alone when it
// returns 0.
int isCharConst(const char *text, char *value) {
    const size_t n = strlen(text);
    if (n == 1) {
        *value = text[0];
        return 1;
    }
    if (n == 2 && text[0] == '\\') {
        static const char escapes[] = "0abfnrtv";
        static const char codes[] = {0, 7, 8, 12, 10, 13, 9, 11};
        // The two tables run in parallel: 'n' is at index 4 and gives 10. An unlisted character
        // stands for itself. The length test above ensures that text[1] is not the terminator,
        // which strchr would also find.
        const char *e = strchr(escapes, text[1]);
        *value = e != nullptr ? codes[e - escapes] : text[1];
        return 1;
    }
    if ((n == 3 || n == 4) && text[1] == 'x') {
        int v = 0, digits = 0;
        for (size_t i = 2; i < n; ++i) {
            const int d = hex_digit(text[i]);
            if (d < 0) break;
            // "\x41" gives 16 * 4 + 1 = 65. Two digits at most, so the value stays within one
            // byte.
            v = 16 * v + d;
            ++digits;
        }
        if (digits == 0) return 0;
        *value = static_cast<char>(v);
        return 1;
    }
    return 0;
}

int CompConst(prog_instruction **cursor) {
    const char *token = read_prog_token();
    if (token == nullptr) return CompError(kUnexpectedEnd);
    char *end = const_cast<char *>(token);
    double value = 0.0;
    const char *digit = token;
    // Up to 15 digits stay below 2^53, so each step is exact in a double. A longer number, or one
    // with a point or exponent, leaves the loop early and its partial value is replaced by
    // c_strtod.
    while (*digit >= '0' && *digit <= '9' && digit - token < 15)
        value = 10.0 * value + (*digit++ - '0'); /* exact, as strtod reads it */
    if (digit > token && *digit == '\0')
        end = const_cast<char *>(digit);
    else if (may_start_number(token[0]))
        value = c_strtod(token, &end);
    /* The whole token: a word such as "info" is no number. */
    if (end > token && *end == '\0') {
        // Integer constants are stored as floats too, so above 2^24 not every one survives:
        // 16777217 becomes 16777216.
        emit_constant(cursor, is_integer_text(token) ? OP_CONST_INT : OP_CONST_FLOAT,
                      static_cast<float>(value));
        return 1;
    }
    if (strcmp(token, "'") != 0) {
        unread_prog_token();
        return CompConstSymbol(cursor);
    }
    const char *body = read_prog_token();
    if (body == nullptr) return CompError(kUnexpectedEnd);
    std::string text = body;
    // The tokeniser can deliver the backslash on its own; the escaped character is then the next
    // token and is joined to it.
    if (text == "\\") {
        const char *escaped = read_prog_token();
        if (escaped == nullptr) return CompError(kUnexpectedEnd);
        text += escaped;
    }
    char c;
    if (!isCharConst(text.c_str(), &c)) return CompError(kBadChar);
    const char *close = read_prog_token();
    if (close == nullptr || strcmp(close, "'") != 0) return CompError(kBadChar);
    // Goes through unsigned char, so the result lies between 0 and 255 even where char is signed.
    emit_constant(cursor, OP_CONST_INT, static_cast<float>(static_cast<unsigned char>(c)));
    return 1;
}

// Returns 0 without recording an error when the token names no constant, and puts it back so that
// the caller can try something else.
int CompConstSymbol(prog_instruction **cursor) {
    const char *token = read_prog_token();
    if (token == nullptr) return 0;
    int v;
    if (adr_of_const_variable(token, &v) >= 0) {
        const int type = var_type_of(v);
        const float *data = *gpppfStaticVar[v];
        float value = 0;
        if (data != nullptr) {
            // Integer constants keep their int bits in the float slot, hence the memcpy: read as a
            // float, a stored 3 would come out as a tiny fraction. A constant without data counts
            // as 0.
            if ((type & (VK_INT | VAR_INT | VK_CONST_INT)) != 0) {
                int32_t i;
                memcpy(&i, data, sizeof i);
                value = static_cast<float>(i);
            } else {
                value = *data;
            }
        }
        // Narrower than the test above: a VK_INT or VAR_INT value without VK_CONST_INT is read as
        // an integer but emitted as a float constant.
        emit_constant(cursor, (type & VK_CONST_INT) != 0 ? OP_CONST_INT : OP_CONST_FLOAT, value);
        return 1;
    }
    static const char *const interface_names[][2] = {
        {"NX", "X"}, {"NY", "Y"}, {"NZ", "Z"}, {"NT", "T"}};
    for (const auto &names : interface_names) {
        if (strcmp(token, names[0]) == 0) {
            // Gives 0 when the program has no such interface variable, so scripts can use these
            // names in any case.
            emit_constant(cursor, OP_CONST_INT, static_cast<float>(interface_size(names[1])));
            return 1;
        }
    }
    if (strcmp(token, "M_PI") == 0) {
        emit_constant(cursor, OP_CONST_FLOAT, static_cast<float>(M_PI));
    } else if (strcmp(token, "NaN") == 0) {
        emit_constant(cursor, OP_CONST_FLOAT, std::nanf(""));
    } else if (strcmp(token, "__LINE__") == 0) {
        emit_constant(cursor, OP_CONST_INT, static_cast<float>(giCurrentProgLine));
    } else if (strcmp(token, "PI") == 0) {
        emit_constant(cursor, OP_CONST_FLOAT, static_cast<float>(M_PI));
        RuntimeError(
            nullptr,
            "\a(warning) encountered obsolete constant `PI':  please replace by `M_PI'!\n");
    } else {
        unread_prog_token();
        return 0;
    }
    return 1;
}

// Joins adjacent literals, so "ab" "cd" gives abcd. Returns 0 with nothing consumed if the next
// token is no string; on success the caller frees *result.
int CompConstStr(char **result, int escapes) {
    std::string text;
    bool any = false;
    for (;;) {
        const char *token = read_prog_token();
        if (token == nullptr) {
            // The end of the text is an error only if no literal came before it.
            if (!any) return CompError(kUnexpectedEnd);
            break;
        }
        if (!is_string_literal(token)) {
            unread_prog_token();
            break;
        }
        text.append(token + 1, strlen(token) - 2);
        any = true;
    }
    if (!any) return 0;
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy == nullptr) return 0;
    memcpy(copy, text.c_str(), text.size() + 1);
    // Works in place on the joined copy, whose buffer has just the length of the unprocessed text.
    if (escapes != 0) rux_process_quoted_chars_of(copy);
    *result = copy;
    return 1;
}

// Either output pointer may be null. Any token other than __NAME__ is put back and gives 0 without
// an error.
int CompNameStr(int *var, int *length, prog_instruction **cursor) {
    const char *token = read_prog_token();
    if (token == nullptr) return 0;
    if (strcmp(token, "__NAME__") != 0) {
        unread_prog_token();
        return 0;
    }
    int v = 0, n = 0;
    if (!definition_of_const_str("???????????????????", &v, &n)) return 0;
    emit_instruction(cursor, OP_NAME_STR, 0, v);
    if (var != nullptr) *var = v;
    if (length != nullptr) *length = n;
    return 1;
}

int IsConstOrNameStr(const char *token) {
    return token != nullptr && (strcmp(token, "__NAME__") == 0 || is_string_literal(token));
}

int CompPointerFromConstStr(int var) {
    // Static variables have negative indices; anything else is refused before a token is read.
    if (var >= 0 || gpppfStaticVar == nullptr) return 0;
    char *text = nullptr;
    if (!CompConstStr(&text, 1)) return 0;
    const int n = static_cast<int>(strlen(text));
    float **slot = gpppfStaticVar[var];
    // Only data marked as owned is released, and only after the new string has been read, so a
    // failed read leaves the variable unchanged.
    if ((gpiStaticType[var] & VAR_OWNS_DATA) != 0) free(*slot);
    if ((gpiStaticType[var] & VAR_BYTES) != 0) {
        *slot = reinterpret_cast<float *>(text);
    } else {
        // Other variables hold one float per character, the closing zero included: "ab" becomes
        // 97, 98, 0 with dimension 3. Bytes above 127 turn negative, unlike in CompConst.
        float *floats = static_cast<float *>(malloc(sizeof(float) * static_cast<size_t>(n + 1)));
        for (int i = 0; floats != nullptr && i <= n; ++i)
            floats[i] = static_cast<signed char>(text[i]);
        free(text);
        *slot = floats;
    }
    *gppiStaticDim[var] = n + 1;
    // Lets the next assignment free this block.
    gpiStaticType[var] |= VAR_OWNS_DATA;
    return 1;
}

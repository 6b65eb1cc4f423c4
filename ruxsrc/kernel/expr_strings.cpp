/* Arithmetic expression strings: numbers, + - * / ^ and parentheses, evaluated to a float.
 *
 * The grammar is the one the dialog formats and option fields have always
 * been written in: an operator is found by scanning from the right, outside
 * parentheses, and a "+" or "-" in front of a digit after "(", a blank, "*",
 * "/" or "^" is a sign that ends the search for that operator. So "5 - -3"
 * is not an expression while "5-(-3)" and "2*-3" are. */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

/* Nesting beyond this many levels makes an expression invalid instead of
 * exhausting the stack. */
constexpr int kMaxDepth = 1000;

using rux::double_to_float;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* The whole range [s, e) read as one number by strtod. */
bool read_number(const char *s, const char *e, float *value) {
    char *end = nullptr;
    double v = std::strtod(s, &end);
    if (end == e) {
        *value = double_to_float(v);
        return true;
    }
    if (end < e) return false;
    // The number runs past the range: read the range alone.
    std::string copy(s, e);
    v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    *value = double_to_float(v);
    return true;
}

/* The ")" that closes the "(" at s, or nullptr before e. */
const char *matching_paren(const char *s, const char *e) {
    int depth = 0;
    for (const char *p = s; p < e; ++p) {
        if (*p == '(')
            ++depth;
        else if (*p == ')' && --depth == 0)
            return p;
    }
    return nullptr;
}

bool evaluate(const char *s, const char *e, float *value, int depth);

/* The rightmost occurrence of op outside parentheses that may split [s, e),
 * or nullptr (also when a sign stops the search). */
const char *find_operator(const char *s, const char *e, char op) {
    int depth = 0;
    for (const char *p = e - 1; p > s; --p) {
        if (*p == ')')
            ++depth;
        else if (*p == '(')
            --depth;
        if (*p != op || depth != 0 || p + 1 >= e) continue;
        const char next = p[1];
        if (!(next == '(' || is_digit(next) || is_space(next) || next == '+' || next == '-'))
            continue;
        if ((op == '+' || op == '-') && is_digit(next) && std::strchr("( \t*/^", p[-1]))
            return nullptr;
        return p;
    }
    return nullptr;
}

float apply(char op, float a, float b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            return a / b; // infinities and NaN, as floating point gives them
        default:
            return std::pow(a, b);
    }
}

bool evaluate(const char *s, const char *e, float *value, int depth) {
    if (depth > kMaxDepth) return false;
    while (s < e && is_space(*s)) ++s;
    while (e > s && is_space(e[-1])) --e;
    if (s == e) return false;

    if (read_number(s, e, value)) return true;
    if (*s == '(' && matching_paren(s, e) == e - 1) return evaluate(s + 1, e - 1, value, depth + 1);

    for (char op : {'+', '-', '*', '/', '^'}) {
        const char *p = find_operator(s, e, op);
        if (!p) continue;
        float a = 0.0f, b = 0.0f;
        if (!evaluate(s, p, &a, depth + 1) || !evaluate(p + 1, e, &b, depth + 1)) return false;
        *value = apply(op, a, b);
        return true;
    }
    if (*s == '+' || *s == '-') {
        float v = 0.0f;
        if (!evaluate(s + 1, e, &v, depth + 1)) return false;
        *value = *s == '-' ? -v : v;
        return true;
    }
    return false;
}

} // namespace

extern "C" int rux_eval_expr(const char *text, float *result) {
    if (!text) return 0;
    float v = 0.0f;
    if (!evaluate(text, text + std::strlen(text), &v, 0)) return 0;
    if (result) *result = v;
    return 1;
}

extern "C" float rux_expr_to_double(const char *text, char **end, const char *separators) {
    if (end) *end = const_cast<char *>(text);
    if (!text) return 0.0f;
    const char *stop = nullptr;
    if (!separators) {
        stop = text + std::strlen(text);
    } else {
        char *after = nullptr;
        const double number = std::strtod(text, &after);
        if (after != text && (*after == '\0' || std::strchr(separators, *after))) {
            if (end) *end = after;
            return double_to_float(number);
        }
        // The expression ends at the first separator after the number, or
        // at the end of the text.
        stop = after + std::strcspn(after, separators);
    }
    float v = 0.0f;
    if (!evaluate(text, stop, &v, 0)) return 0.0f;
    if (end) *end = const_cast<char *>(stop);
    return v;
}

/* Native compilation: the rewriting of a compiled function's body text into C.
 *
 * The body has already been compiled into instructions, so its syntax and
 * names are known to be sound; the rewriting only replaces what C spells
 * differently: "NaN" and "__LINE__", return statements (which jump to the
 * function's single exit so that its result is set in one place), member
 * names "a.b" (C names "aOb"), and the statics the body uses, which become
 * definitions through the executor's address tables. */
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "progcomp/native_compile.h"

namespace {

bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

/* The position behind the literal that starts at i with quote q. */
size_t skip_literal(const std::string &s, size_t i, char q) {
    for (size_t k = i + 1; k < s.size(); ++k) {
        if (s[k] == '\\') {
            ++k;
            continue;
        }
        if (s[k] == q) return k + 1;
    }
    return s.size();
}

/* Index of the first non-blank character from i. */
size_t skip_blanks(const std::string &s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
    return i;
}

/* Names a compiled body may call: C keywords before "(", the C library's
 * math and text functions and the header's macros. Calls of script or
 * package functions would need wrappers this build does not generate; they
 * are refused at compile time rather than failing when the call runs. */
bool callable_in_c(const std::string &name) {
    static const char *const kNames[] = {
        "if",     "for",     "while",  "switch",  "return", "sizeof", "sin",    "cos",   "tan",
        "asin",   "acos",    "atan",   "atan2",   "sinh",   "cosh",   "tanh",   "exp",   "log",
        "log10",  "sqrt",    "pow",    "fabs",    "floor",  "ceil",   "fmod",   "abs",   "strlen",
        "strcmp", "strncmp", "strcpy", "strncpy", "memcpy", "memset", "rnd",    "srand", "grnd",
        "fermi",  "step",    "noneg",  "isnan",   "dimof",  "system", "drand48"};
    for (const char *n : kNames)
        if (name == n) return true;
    return false;
}

void add_accessed(std::vector<std::pair<int, std::string>> &accessed, int v,
                  const std::string &name) {
    for (const auto &a : accessed)
        if (a.first == v) return;
    accessed.emplace_back(v, name);
}

} // namespace

std::string RewriteCompiledBody(const std::string &body, int first_line, function_t *f,
                                std::vector<std::pair<int, std::string>> &accessed,
                                std::string &error) {
    std::string out;
    int line = first_line;
    int depth = 0;            /* parentheses and braces open */
    std::vector<int> returns; /* depths of the return statements open */
    for (size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (c == '\n') ++line;
        if (c == '"' || c == '\'') {
            const size_t end = skip_literal(body, i, c);
            for (size_t k = i; k < end; ++k)
                if (body[k] == '\n') ++line;
            out.append(body, i, end - i);
            i = end;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
            (c == '.' && i + 1 < body.size() &&
             std::isdigit(static_cast<unsigned char>(body[i + 1])))) {
            size_t end = i;
            while (end < body.size() && (name_char(body[end]) || body[end] == '.' ||
                                         ((body[end] == '+' || body[end] == '-') && end > i &&
                                          (body[end - 1] == 'e' || body[end - 1] == 'E'))))
                ++end;
            out.append(body, i, end - i);
            i = end;
            continue;
        }
        if (name_start(c)) {
            size_t end = i;
            while (end < body.size() &&
                   (name_char(body[end]) ||
                    (body[end] == '.' && end + 1 < body.size() && name_start(body[end + 1]))))
                ++end;
            std::string word = body.substr(i, end - i);
            i = end;
            if (word == "NaN") {
                out += "gfRuxNaN";
            } else if (word == "__LINE__") {
                out += std::to_string(line);
            } else if (word == "resize") {
                error = "inside compiled function: no 'resize' operation permitted!\n";
                return std::string();
            } else if (word == "return") {
                const size_t next = skip_blanks(body, i);
                if (next < body.size() && body[next] == ';') {
                    out += "goto RETURN";
                } else {
                    out += "{ THE_RETURN__VAL = ";
                    returns.push_back(depth);
                }
            } else if (skip_blanks(body, i) < body.size() && body[skip_blanks(body, i)] == '(' &&
                       !callable_in_c(word)) {
                error = "inside compiled function: call of '" + word + "()' not supported!\n";
                return std::string();
            } else {
                const int v = f != nullptr ? index_of_symbol(word.c_str(), f) : VAR_NOT_FOUND;
                if (v != VAR_NOT_FOUND && v < 0) add_accessed(accessed, v, word);
                /* the C text holds a copy of a pointer variable's address: an
                 * assignment would change the copy only */
                const size_t next = skip_blanks(body, i);
                if (v != VAR_NOT_FOUND && (var_type_of(v) & VAR_RESIZABLE) != 0 &&
                    next + 1 < body.size() && body[next] == '=' && body[next + 1] != '=') {
                    error = "inside compiled function: no assignment to pointer '" + word +
                            "' permitted!\n";
                    return std::string();
                }
                for (char &ch : word)
                    if (ch == '.') ch = 'O';
                out += word;
            }
            continue;
        }
        if (c == '^') { /* a power in scripts, another operator in C */
            error = "inside compiled function: write pow(x,y) for x^y!\n";
            return std::string();
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (c == ';' && !returns.empty() && returns.back() == depth) {
            returns.pop_back();
            out += "; goto RETURN; }";
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string DefinitionsOfAccessedStatics(const std::vector<std::pair<int, std::string>> &accessed,
                                         std::string &error) {
    std::string out = "\n/* definitions to access global prog_unit variables: */\n";
    char line[1200];
    for (const auto &[v, name] : accessed) {
        const int type = var_type_of(v);
        const int kind = type & VK_MASK;
        const char *n = name.c_str();
        if ((kind & (VK_CONST_INT | VK_CONST_FLOAT)) != 0) {
            const float *data = gpppfStaticVar[v][0];
            if ((kind & VK_CONST_INT) != 0) {
                int32_t i = 0;
                memcpy(&i, data, sizeof i);
                snprintf(line, sizeof line, "\n#define %s (%d)", n, i);
            } else {
                snprintf(line, sizeof line, "\n#define %s (%g)", n, static_cast<double>(data[0]));
            }
            out += line;
        } else if ((type & (VAR_ARRAY | VAR_RESIZABLE)) != 0) {
            const char *ct = (type & VAR_BYTES) != 0
                                 ? (kind == VK_CHAR ? "char" : "unsigned char")
                                 : ((type & VAR_INT) != 0 || kind == VK_INT ? "int" : "float");
            snprintf(line, sizeof line, "\n   %s *%s = (%s *) VARADR(%d);", ct, n, ct, v);
            out += line;
            if ((type & VAR_RESIZABLE) != 0)
                snprintf(line, sizeof line,
                         "\n   int *%s%s_Ptr = S_DIMADR(%d);\n#define %s%s (*%s%s_Ptr)", "DIM_OF__",
                         n, v, "DIM_OF__", n, "DIM_OF__", n);
            else
                snprintf(line, sizeof line, "\n   int %s%s = %d;", "DIM_OF__", n, var_dim_of(v));
            out += line;
        } else if (kind == VK_FLOAT || kind == VK_SCALAR || kind == VK_INT) {
            const char *ct = kind == VK_INT ? "int" : "float";
            snprintf(line, sizeof line, "\n   %s *%s_Ptr=(%s*) VARADR(%d);\n#define %s (*%s_Ptr)",
                     ct, n, ct, v, n, n);
            out += line;
        } else {
            error = "inside compiled function: variable '" + name + "' cannot be accessed!\n";
            return std::string();
        }
    }
    return out + "\n\n/* end */";
}

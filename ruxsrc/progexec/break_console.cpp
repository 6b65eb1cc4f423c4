/* The "#break" console: shows the source around a break and prints source lines and variables on request.
 *
 * It talks on standard error and reads bounded lines from standard input;
 * end of input continues the run as "c" does. Its only effect on the
 * program is the break counter (skip the next n breaks, or all of this run). */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/exec_internal.h"

namespace {

constexpr int kLineChars = 98; /* characters of one command line */
constexpr int kMaxWords = 4;   /* words of a command that count  */

const char *const kHelp =
    " ?          - print this help\n"
    " p          - print status info\n"
    " p i j      - print i source lines before and j source lines \n"
    "              after this break point\n"
    " p var      - print variable \"var\"\n"
    " p var i    - print array variable \"var[i]\"\n"
    " p var i j  - print array variables \"var[i..j]\"\n"
    " c          - continue \n"
    " c num      - continue, skipping num break points \n"
    " q          - quit until next exec\n";

/* One line of standard input without its line break; the rest of an
 * over-long line is dropped. False at the end of input. */
bool read_line(std::string &line) {
    char buffer[kLineChars + 2];
    if (fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
    line = buffer;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    } else {
        int c;
        while ((c = getchar()) != EOF && c != '\n') {
        }
    }
    return true;
}

std::vector<std::string> words_of(const std::string &line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (words.size() < static_cast<size_t>(kMaxWords)) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string::npos) break;
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

bool is_int(const std::string &word) { return isIntNum(word.c_str()) != 0; }

int int_of(const std::string &word) {
    const long n = strtol(word.c_str(), nullptr, 10);
    return n > INT_MAX / 2 ? INT_MAX / 2 : n < -INT_MAX / 2 ? -INT_MAX / 2 : static_cast<int>(n);
}

/* Element i of variable v, read by its element type. */
double element(intptr_t v, int i) {
    const float *data = progexec::var_adr(v);
    const int type = progexec::var_type(v);
    if ((type & VAR_BYTES) != 0) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(data);
        return (type & VK_CHAR) != 0 ? static_cast<signed char>(bytes[i]) : bytes[i];
    }
    if ((type & VK_MASK) == VK_INT) return progexec::word_int(data + i);
    return data[i];
}

bool is_int_var(intptr_t v) { return (progexec::var_type(v) & VK_MASK) == VK_INT; }

void print_element(const char *name, intptr_t v, int i) {
    if (is_int_var(v))
        fprintf(stderr, "%s[%d] = %d\n", name, i, static_cast<int>(element(v, i)));
    else
        fprintf(stderr, "%s[%d] = %g\n", name, i, element(v, i));
}

/* A variable index that the running program can read now. */
bool reachable(int v) {
    if (v == VAR_NOT_FOUND) return false;
    if (v < 0) return gpppfStaticVar != nullptr && gpStatic != nullptr && v >= -gpStatic->n;
    return gppfAutoVar != nullptr && gpCurrentFunction != nullptr && v < gpCurrentFunction->n_vars;
}

/* "p var", "p var i", "p var i j". */
void print_variable(const std::vector<std::string> &w) {
    const char *name = w[1].c_str();
    const int v = index_of_symbol(name, gpCurrentFunction);
    if (!reachable(v)) {
        fprintf(stderr, "variable \"%s\" does not exist!\n", name);
        return;
    }
    const int type = progexec::var_type(v);
    const int dim = progexec::var_adr(v) != nullptr ? progexec::var_dim(v) : 0;
    if ((type & VK_MASK) == VK_CLASS) {
        fprintf(stderr, "%s is an object\n", name);
        return;
    }
    if ((type & VAR_ARRAY) == 0) {
        if (dim < 1)
            fprintf(stderr, "variable \"%s\" does not exist!\n", name);
        else if (is_int_var(v))
            fprintf(stderr, "%s = %14d\n", name, static_cast<int>(element(v, 0)));
        else
            fprintf(stderr, "%s = %14g\n", name, element(v, 0));
        return;
    }
    if (w.size() == 2) {
        if ((type & VK_CHAR) != 0) {
            char *text = StrFromArrayVar(v, 0);
            fprintf(stderr, "%s = \"%s\"\n", name, text != nullptr ? text : "");
            free(text);
        } else {
            fprintf(stderr, "array of dim = %d\n", dim);
        }
        return;
    }
    if (!is_int(w[2]) || (w.size() == 4 && !is_int(w[3]))) return;
    const int i = int_of(w[2]);
    if (w.size() == 3) {
        if (i >= 0 && i < dim)
            print_element(name, v, i);
        else
            fprintf(stderr, "array %s[0..%d] has no element %d!\n", name, dim - 1, i);
        return;
    }
    const int from = i < 0 ? 0 : i;
    const int to = int_of(w[3]) > dim - 1 ? dim - 1 : int_of(w[3]);
    for (int k = from; k <= to; ++k) {
        if (is_int_var(v))
            fprintf(stderr, "%14d ", static_cast<int>(element(v, k)));
        else
            fprintf(stderr, "%14g ", element(v, k));
        if ((k - from + 1) % 5 == 0 || k == to) fputc('\n', stderr);
    }
}

} // namespace

void rux_prog_brk_point(prog_instruction *instruction, float *) {
    prog_data *prog = gpProgData;
    if (instruction == nullptr || prog == nullptr) return;
    const int line = progexec::trunc_int(instruction->b.f);
    const char *name = prog->unit_name != nullptr ? prog->unit_name : "?";
    fprintf(stderr, "#break in line #%d of %s:\n  ...\n", line, name);
    print_source_lines(line - 2, line, prog);
    fputc('\n', stderr);
    for (;;) {
        fprintf(stderr, "[%s]-> ", name);
        fflush(stderr);
        std::string text;
        if (!read_line(text)) return;
        const std::vector<std::string> w = words_of(text);
        if (w.empty() || w[0] == "?") {
            fputs(kHelp, stderr);
            continue;
        }
        switch (w[0][0]) {
            case 'c':
                if (w.size() > 1 && is_int(w[1])) prog->break_count = abs(int_of(w[1]));
                return;
            case 'q':
                prog->break_count = -1;
                return;
            case 'p':
                if (w.size() == 1) break;
                if (is_int(w[1])) {
                    const int before = int_of(w[1]);
                    const int after = w.size() > 2 && is_int(w[2]) ? int_of(w[2]) + 1 : 1;
                    print_source_lines(line - before, line + after, prog);
                    fputc('\n', stderr);
                } else {
                    print_variable(w);
                }
                break;
            default:
                break;
        }
    }
}

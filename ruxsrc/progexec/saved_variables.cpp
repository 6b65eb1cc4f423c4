/* Saved script variables: the text a scripted unit writes after "@VARIABLES", its reader, and the ctrl call of the program's class objects.
 *
 * The text is line oriented and read tolerantly: variables are found again
 * by name, unknown ones are skipped, arrays are cut to the variable's size.
 * A pointer variable is sized by the values actually present in the text,
 * never by the dimension the text claims, so a damaged count cannot make
 * the reader allocate more than the file holds. Class instances are written
 * and read by their classes; their entries are skipped up to their end
 * lines here. */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"
#include "progexec/saved_class_variables.h"

using namespace progexec;

namespace {

constexpr int kTextIndent = 5;       /* blanks before a continued quoted line */
constexpr int kWordMax = 255;        /* characters of a skipped word          */
constexpr long kDimLimit = 1L << 30; /* larger claimed dimensions are cut */

const char *const kFormatError =
    "prog_load_variables: error in file format!\n(was reading data for function \"%s\")\n";
const char *const kCountWarning =
    "prog_load_variables (var %s in function %s):\nread # of values "
    "(%d) differs from expected nr (%d)!\n";

bool is_saved(int type) {
    if ((type & VAR_NOSAVE) != 0) return false;
    if ((type & VAR_INP) != 0 && (type & VAR_RESIZABLE) != 0) return false;
    return true;
}

bool is_class(int type) { return (type & VK_MASK) == VK_CLASS; }

/* ---- writing ---- */

int write_text_lines(FILE *f, const unsigned char *text, int n) {
    int r = fputc('"', f);
    for (int k = 0; k < n && text[k] != '\0'; ++k) {
        const int c = text[k];
        switch (c) {
            case 7:
                r = fputs("\\a", f);
                break;
            case 8:
                r = fputs("\\b", f);
                break;
            case 9:
                r = fputs("\\t", f);
                break;
            case '"':
                r = fputs("\\\"", f);
                break;
            case '\\':
                r = fputs("\\\\", f);
                break;
            case '\n':
                r = fputs("\\n\"\n", f);
                if (k + 1 < n && text[k + 1] != '\0')
                    r = fprintf(f, "%*s\"", kTextIndent, "");
                else
                    return r;
                break;
            default:
                r = fputc(c, f);
                break;
        }
    }
    return fputs("\"\n", f);
}

int write_entry(FILE *f, const char *name, int v) {
    const int type = var_type(v), n = var_dim(v);
    const char *type_name = rux_name_of_var_type(type & VK_MASK);
    const float *data = var_adr(v);
    if (type_name == nullptr || n <= 0 || data == nullptr) return 0;
    fprintf(f, "  %s %s[%d] ", type_name, name, n);
    switch (type & VK_MASK) {
        case VK_INT:
            return rux_fprintf_intvec(f, n, reinterpret_cast<const int32_t *>(data));
        case VK_BYTE:
            return rux_fprintf_bytevec(f, n, reinterpret_cast<const unsigned char *>(data));
        case VK_CHAR:
            return write_text_lines(f, reinterpret_cast<const unsigned char *>(data), n);
        default:
            return rux_fprintf_fltvec(f, n, data);
    }
}

/* A function's section writes its class arrays in the instance form. */
int write_section(FILE *f, const symbol_t *names, bool function_section) {
    int r = 0;
    for (int i = 0; names != nullptr && i < names->n; ++i)
        if (is_saved(var_type(names->values[i]))) {
            const int v = names->values[i];
            r = is_class(var_type(v))
                    ? save_class_var(f, names->names[i], class_var(v), function_section)
                    : write_entry(f, names->names[i], v);
        }
    return r;
}

bool section_has_saved(const symbol_t *names) {
    for (int i = 0; names != nullptr && i < names->n; ++i)
        if (is_saved(var_type(names->values[i]))) return true;
    return false;
}

/* ---- reading ---- */

int next_non_blank(FILE *f) {
    int c;
    while ((c = fgetc(f)) != EOF && isspace(c)) {
    }
    if (c != EOF) ungetc(c, f);
    return c;
}

bool new_char_format(FILE *f) { return next_non_blank(f) == '"'; }

/* The quoted lines of a text into block (capacity bytes, always ended by a
 * zero); a null block only skips them. */
/* The quoted lines of a text, at most limit characters kept; *read counts
 * all the text held. */
std::string read_quoted_text(FILE *f, size_t limit, long *read) {
    std::string text;
    *read = 0;
    for (;;) {
        if (next_non_blank(f) != '"') break;
        std::string line;
        for (int c; (c = fgetc(f)) != EOF && c != '\n';) line += static_cast<char>(c);
        const size_t close = line.rfind('"');
        std::string inner =
            close != std::string::npos && close > 0 ? line.substr(1, close - 1) : "";
        rux_process_quoted_chars_of(inner.data());
        const size_t length = strlen(inner.c_str());
        if (length == 0) break; /* an empty quoted line ends the text */
        *read += static_cast<long>(length);
        if (text.size() < limit) text.append(inner, 0, std::min(length, limit - text.size()));
        if (inner[length - 1] != '\n') break; /* the text goes on only after a line break */
    }
    return text;
}

void warn_trailing(long read, long capacity, const char *name) {
    if (read <= capacity - 1) return;
    rux_warning(
        "prog_load_variables: unexpected trailing data (%d bytes) \nfor variable char *%s! "
        "[ignored]\n",
        static_cast<int>(std::min(read - capacity + 1, long{INT32_MAX})), name);
}

/* The text into block (capacity bytes, always ended by a zero); a null
 * block only skips it. */
void read_text_lines(FILE *f, int capacity, unsigned char *block, const char *name) {
    long read = 0;
    const std::string text = read_quoted_text(f, capacity > 0 ? capacity - 1 : 0, &read);
    if (block == nullptr || capacity <= 0) return;
    memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
    warn_trailing(read, capacity, name);
}

/* Up to n numbers into bytes, truncated; "NaN", "Inf" and "-Inf" give 0. */
int fscanf_fltvec_to_byte(FILE *f, int n, unsigned char *block) {
    int count = 0;
    char word[kWordMax + 1];
    while (count < n && fscanf(f, "%255s", word) == 1) {
        char *end = nullptr;
        const double x = strtod(word, &end);
        const bool special =
            strcmp(word, "NaN") == 0 || strcmp(word, "Inf") == 0 || strcmp(word, "-Inf") == 0;
        if (!special && (end == word || *end != '\0')) break;
        const int value = special || !std::isfinite(x) ? 0 : trunc_int(x); /* saturated */
        if (block != nullptr) block[count] = static_cast<unsigned char>(value);
        ++count;
    }
    return count;
}

void skip_words(FILE *f, long n) {
    for (long k = 0; k < n; ++k)
        if (fscanf(f, "%*s") == EOF) return;
}

/* Up to n values of the element type into data (null: skipped). */
int read_values(FILE *f, int kind, int n, float *data) {
    switch (kind) {
        case VK_INT:
            return rux_fscanf_intvec(f, n, reinterpret_cast<int32_t *>(data));
        case VK_BYTE:
            return rux_fscanf_bytevec(f, n, reinterpret_cast<unsigned char *>(data));
        case VK_CHAR:
            return fscanf_fltvec_to_byte(f, n, reinterpret_cast<unsigned char *>(data));
        default:
            return rux_fscanf_fltvec(f, n, data);
    }
}

/* A pointer variable takes exactly the values present, at most dim. */
int read_pointer(FILE *f, int v, int kind, long dim, const char *name) {
    std::vector<unsigned char> bytes;
    int count = 0;
    if (kind == VK_CHAR && new_char_format(f)) {
        /* the block holds the text present and its zero, at most dim bytes */
        long read = 0;
        const std::string text =
            read_quoted_text(f, dim > 0 ? static_cast<size_t>(dim - 1) : 0, &read);
        count = dim > 0 ? static_cast<int>(text.size()) + 1 : 0;
        allocate_pointer(v, count);
        if (count > 0 && var_adr(v) != nullptr)
            memcpy(var_adr(v), text.c_str(), static_cast<size_t>(count));
        warn_trailing(read, dim, name);
        return static_cast<int>(dim); /* a text counts as complete */
    }
    const size_t width = kind == VK_BYTE || kind == VK_CHAR ? 1 : 4;
    unsigned char one[4];
    while (count < dim && read_values(f, kind, 1, reinterpret_cast<float *>(one)) == 1) {
        bytes.insert(bytes.end(), one, one + width);
        ++count;
    }
    allocate_pointer(v, count);
    if (count > 0 && var_adr(v) != nullptr) memcpy(var_adr(v), bytes.data(), bytes.size());
    return count;
}

/* The values of one plain entry. */
void read_plain(FILE *f, const char *name, long dim, function_t *fn, bool skip_section,
                const char *section) {
    const int v = skip_section ? VAR_NOT_FOUND : index_of_local_static_symbol(name, fn);
    const int type = v != VAR_NOT_FOUND ? var_type(v) : 0;
    if (v == VAR_NOT_FOUND || (type & VAR_NOSAVE) != 0 || (type & VK_MASK) == VK_CLASS) {
        if (new_char_format(f))
            read_text_lines(f, 0, nullptr, name);
        else
            skip_words(f, dim);
        return;
    }
    const int kind = type & VK_MASK;
    int count = 0;
    if ((type & VAR_RESIZABLE) != 0 && (type & VAR_INP) == 0) {
        count = read_pointer(f, v, kind, dim, name);
    } else if (kind == VK_CHAR && new_char_format(f)) {
        read_text_lines(f, var_dim(v), reinterpret_cast<unsigned char *>(var_adr(v)), name);
        count = static_cast<int>(dim);
    } else {
        const long n = dim < var_dim(v) ? dim : var_dim(v);
        count = read_values(f, kind, static_cast<int>(n), var_adr(v));
        if (count == n && dim > n) read_values(f, kind, static_cast<int>(dim - n), nullptr);
    }
    if (count != dim) rux_warning(kCountWarning, name, section, count, static_cast<int>(dim));
}

} // namespace

extern "C" {

const char *rux_name_of_var_type(int type) {
    switch (type) {
        case VK_FLOAT:
            return "float";
        case VK_SCALAR:
            return "scalar";
        case VK_INT:
            return "int";
        case VK_CHAR:
            return "char";
        case VK_BYTE:
            return "byte";
        case VK_CONST_TEXT:
            return "const";
        default:
            return nullptr;
    }
}

int prog_variables_to_save(prog_data *prog) {
    return prog != nullptr && prog->statics != nullptr ? prog->statics->n_saved_all : 0;
}

int prog_save_variables(FILE *f, prog_data *prog) {
    if (f == nullptr || prog == nullptr) return 0;
    set_static_var_pointers(prog);
    if (prog_variables_to_save(prog) <= 0) return 0;
    int r = 0;
    if (section_has_saved(gpStatic->names)) {
        r = fputs("global program\n", f);
        r = write_section(f, gpStatic->names, false);
        clear_save_marks(gpStatic->names);
    }
    for (int i = 0; prog->functions != nullptr && i < prog->n_functions; ++i) {
        const function_t *fn = prog->functions[i];
        if (fn == nullptr || !section_has_saved(fn->statics)) continue;
        fprintf(f, "function %s\n", fn->name);
        r = write_section(f, fn->statics, true);
    }
    const int end = fputs("end data\n", f);
    /* the marks go on every path, a failed write included */
    clear_save_marks(gpStatic->names);
    for (int i = 0; prog->functions != nullptr && i < prog->n_functions; ++i)
        if (prog->functions[i] != nullptr) clear_save_marks(prog->functions[i]->statics);
    return end < 0 ? -1 : r;
}

int prog_load_variables(FILE *f, prog_data *prog) {
    if (f == nullptr || prog == nullptr) return 0;
    set_static_var_pointers(prog);
    function_t *fn = nullptr;
    bool skip_section = false;
    std::string section = "main program";
    for (;;) {
        char w1[100], w2[100];
        if (fscanf(f, "%99s %99[._a-zA-Z0-9]", w1, w2) != 2) {
            rux_error(kFormatError, section.c_str());
            return 0;
        }
        const std::string first = w1;
        if (first == "end") return 1;
        if (first == "global") {
            fn = nullptr;
            skip_section = false;
            section = "main program";
        } else if (first == "function") {
            fn = rux_find_prog_function(w2);
            skip_section = fn == nullptr;
            section = fn != nullptr ? fn->name : "???";
        } else if (first == "instance" || first == "class_array") {
            char class_name[100];
            int count = 0;
            const bool is_array = first == "class_array";
            const int got = is_array ? fscanf(f, "[%d] %*s %99[_a-zA-Z0-9] %*s", &count, class_name)
                                     : fscanf(f, " %*s %99s %*s", class_name);
            if (got != (is_array ? 2 : 1)) {
                rux_error(kFormatError, section.c_str());
                return 0;
            }
            if (skip_section)
                skip_to_end_of_class_data(f,
                                          first + ":" + w2 + ":of:" + class_name + ":end:data}\n");
            else
                load_class_entry(f, is_array, w2, class_name, count, fn);
        } else {
            char digits[20] = "1";
            const int got = fscanf(f, " [%19[0-9+]]", digits);
            if (got == EOF) {
                rux_error(kFormatError, section.c_str());
                return 0;
            }
            long dim = strtol(digits, nullptr, 10);
            if (dim < 0) dim = 0;
            if (dim > kDimLimit) dim = kDimLimit;
            read_plain(f, w2, dim, fn, skip_section, section.c_str());
        }
    }
}

void clear_save_mark_of(class_var_t *holder) {
    if (holder == nullptr) return;
    if (holder->refs != nullptr && *holder->refs < 0) *holder->refs = -*holder->refs;
    for (int i = 0; holder->elements != nullptr && i < holder->dim; ++i) {
        int *refs = holder->elements[i].refs;
        if (refs != nullptr && *refs < 0) *refs = -*refs;
    }
}

void ctrl_prog_objects(int mode, prog_data *prog) {
    if (prog == nullptr) return;
    set_static_var_pointers(prog);
    const symbol_t *names = gpStatic != nullptr ? gpStatic->names : nullptr;
    for (int i = 0; names != nullptr && i < names->n; ++i) {
        const int v = names->values[i];
        if ((var_type(v) & VK_MASK) != VK_CLASS) continue;
        class_var_t *h = class_var(v);
        if (h == nullptr || h->class_def == nullptr || h->class_def->ctrl_fn == nullptr) continue;
        auto ctrl = reinterpret_cast<void (*)(int, void *)>(h->class_def->ctrl_fn);
        if (h->dim > 0 && h->elements != nullptr) {
            for (int k = 0; k < h->dim; ++k)
                if (h->elements[k].data != nullptr) ctrl(mode, h->elements[k].data);
        } else if (h->data != nullptr) {
            ctrl(mode, h->data);
        }
    }
}

} // extern "C"

/* Ascii input and output units: a terminal dialogue that reads one value per output pin with a correction loop, and printers of input values.
 *
 * The units keep their own copies of the labels, texts and formats they are
 * given, freed with their private blocks. A print_field_fp format reaches
 * printf with one int argument, so it is checked once at creation: at most
 * one conversion, and that one an int conversion. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace {

/* The units' private texts: each a copied block, read back from the head. */
const char *next_text(unitptr u) {
    const char *t = static_cast<const char *>(vp_get(u));
    return t != nullptr ? t : "";
}

bool store_text(unitptr u, const char *text) {
    if (text == nullptr) text = "";
    return v_put(u, static_cast<int>(std::strlen(text) + 1), text) != nullptr;
}

/* Stores the labels so that label 0 is the first block. */
bool store_labels(unitptr u, int n, const char **labels) {
    for (int i = n - 1; i >= 0; --i)
        if (!store_text(u, labels != nullptr ? labels[i] : nullptr)) return false;
    return true;
}

std::vector<const char *> labels_of(unitptr u, int n) {
    std::vector<const char *> labels;
    u->vcur = u->vq;
    for (int i = 0; i < n; ++i) labels.push_back(next_text(u));
    return labels;
}

/* A block that holds the address of the unit's own copy of text, freed
 * with the block. */
bool store_owned_address(unitptr u, const char *text) {
    char *copy = strdup(text != nullptr ? text : "");
    if (copy == nullptr) return false;
    if (v_put(u, sizeof copy, &copy) == nullptr) {
        std::free(copy);
        return false;
    }
    u->vcur->own = -1;
    return true;
}

float *pin_value(const field *f, int i) { return static_cast<float *>(f->p[i]->adr); }

void print_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void print_line(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(RUX_LINE, sizeof RUX_LINE, format, ap);
    va_end(ap);
    printline();
}

/* Reads a float for a pin from standard input; an unreadable answer is
 * dropped up to the end of its line. False at the end of input. */
bool read_value(float *v) {
    std::fflush(stdout);
    float x = 0.0f;
    const int got = std::scanf("%f", &x);
    if (got == 1) {
        if (v != nullptr) *v = x;
        return true;
    }
    if (got == EOF) return false;
    for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
    }
    return !std::feof(stdin);
}

/* The answer of the correction loop; 0 (the list is correct) also for an
 * answer that is no number and at the end of input. */
int read_choice() {
    std::fflush(stdout);
    int k = 0;
    return std::scanf("%d", &k) == 1 ? k : 0;
}

/* At most one conversion, an int one (flags, width and precision as digits
 * allowed); "%%" is a literal. */
bool is_counter_format(const char *format) {
    int conversions = 0;
    for (const char *p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        p += std::strspn(p, "-+ #0");
        p += std::strspn(p, "0123456789");
        if (*p == '.') {
            ++p;
            p += std::strspn(p, "0123456789");
        }
        if (*p == '\0' || std::strchr("diouxXc", *p) == nullptr) return false;
        if (++conversions > 1) return false;
    }
    return true;
}

bool refuse_count(const char *routine, int n) {
    if (n >= 1) return false;
    error_msg(2, routine, 1, nullptr);
    return true;
}

unitptr failed(const char *routine, unitptr u) {
    if (u != nullptr) remove_unit(u);
    error_msg(29, routine, 0, nullptr);
    return nullptr;
}

/* The three blocks of print_field_fp in the order they are read back. */
struct FpState {
    const char *format;
    int *line;
    FILE *stream;
};

bool fp_state(unitptr u, FpState *s) {
    if (!rux::is_unit(u) || u->ninp < 1) return false;
    u->vcur = u->vq;
    auto *format = static_cast<char **>(vp_get(u));
    auto *line = static_cast<int *>(vp_get(u));
    auto *stream = static_cast<FILE **>(vp_get(u));
    if (format == nullptr || line == nullptr || stream == nullptr || *stream == nullptr)
        return false;
    *s = {*format != nullptr ? *format : "", line, *stream};
    return true;
}

} // namespace

extern "C" {

int exec_input_ascii(unitptr u) {
    if (!rux::is_unit(u) || u->nout < 1) return 0;
    const field *f = u->out[0];
    const int n = f->np;
    const std::vector<const char *> labels = labels_of(u, n);
    print_line("\n");
    bool more = true;
    for (int i = 0; i < n && more; ++i) {
        print_line("[%d] %s ", i + 1, labels[i]);
        more = read_value(pin_value(f, i));
    }
    while (more && n >= 2) {
        print_line("\nValues entered:");
        for (int i = 0; i < n; ++i) {
            const float *v = pin_value(f, i);
            print_line("\n[%d] %s %8.3f", i + 1, labels[i], v != nullptr ? *v : 0.0f);
        }
        print_line("\nTo change, enter line #; 0, if correct: ");
        const int k = read_choice();
        if (k == 0) break;
        if (k >= 1 && k <= n) {
            print_line("\n[%d] %s ", k, labels[k - 1]);
            more = read_value(pin_value(f, k - 1));
        }
    }
    return 0;
}

unitptr input_ascii(int n, const char **labels, unitptr host) {
    if (refuse_count("input_ascii", n)) return nullptr;
    unitptr u = primitive_unit(0, 1, n, host);
    if (u == nullptr) return nullptr;
    if (!store_labels(u, n, labels)) return failed("input_ascii", u);
    u->exec = exec_input_ascii;
    return u;
}

int exec_output_ascii(unitptr u) {
    if (!rux::is_unit(u) || u->ninp < 1) return 0;
    const field *f = u->inp[0];
    const std::vector<const char *> labels = labels_of(u, f->np);
    for (int i = 0; i < f->np; ++i) {
        const float *v = pin_value(f, i);
        print_line("%s %8.3f\n", labels[i], v != nullptr ? *v : 0.0f);
    }
    print_line("\n");
    return 0;
}

unitptr output_ascii(int n, const char **labels, unitptr host) {
    if (refuse_count("output_ascii", n)) return nullptr;
    unitptr u = primitive_unit(1, n, 0, host);
    if (u == nullptr) return nullptr;
    if (!store_labels(u, n, labels)) return failed("output_ascii", u);
    u->exec = exec_output_ascii;
    return u;
}

int exec_print_field(unitptr u) {
    if (!rux::is_unit(u) || u->ninp < 1) return 0;
    u->vcur = u->vq;
    auto *text = static_cast<char **>(vp_get(u));
    std::printf("%s", text != nullptr && *text != nullptr ? *text : "");
    const field *f = u->inp[0];
    for (int i = 0; i < f->np; ++i) {
        const float *v = pin_value(f, i);
        std::printf(" %8.3f", v != nullptr ? *v : 0.0f);
    }
    std::printf("\n");
    return 0;
}

unitptr print_field(int n, const char *text, unitptr host) {
    if (refuse_count("print_field", n)) return nullptr;
    unitptr u = primitive_unit(1, n, 0, host);
    if (u == nullptr) return nullptr;
    if (!store_owned_address(u, text)) return failed("print_field", u);
    u->exec = exec_print_field;
    return u;
}

int exec_print_field_fp(unitptr u) {
    FpState s{};
    if (!fp_state(u, &s)) return 0;
    std::fprintf(s.stream, s.format, (*s.line)++);
    const field *f = u->inp[0];
    for (int i = 0; i < f->np; ++i) {
        const float *v = pin_value(f, i);
        std::fprintf(s.stream, " %8.3f", v != nullptr ? *v : 0.0f);
    }
    std::fprintf(s.stream, "\n");
    return 0;
}

unitptr print_field_fp(int n, const char *format, FILE *file, unitptr host) {
    if (refuse_count("print_field_fp", n)) return nullptr;
    if (format == nullptr) format = "";
    if (!is_counter_format(format)) {
        error_msg(16, "print_field_fp", 2, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(1, n, 0, host);
    if (u == nullptr) return nullptr;
    FILE *stream = file != nullptr ? file : stdout;
    const int line = 0;
    if (v_put(u, sizeof stream, &stream) == nullptr || v_put(u, sizeof line, &line) == nullptr ||
        !store_owned_address(u, format))
        return failed("print_field_fp", u);
    u->exec = exec_print_field_fp;
    u->adapt = exec_print_field_fp;
    return u;
}

} // extern "C"

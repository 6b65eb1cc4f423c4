/* Command-line scanning: one option pattern per call, and a final report of the arguments none took.
 *
 * Every argument a pattern takes is marked in the used-argument table,
 * which grows with the command line, so that any number of arguments is
 * tracked and reported. Values copied as text never exceed the caller's
 * buffer. */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rux_kernel.h"

namespace {

/* Used counter of each argument index; indices beyond its size are unused. */
std::vector<int> g_used;

void mark_used(int index) {
    if (index >= static_cast<int>(g_used.size())) g_used.resize(static_cast<size_t>(index) + 1, 0);
    ++g_used[static_cast<size_t>(index)];
}

bool is_used(int index) {
    return index < static_cast<int>(g_used.size()) && g_used[static_cast<size_t>(index)] > 0;
}

/* The scanf conversions that store one value through a pointer; "%s" is
 * copied by hand and every other letter would make a malformed format. */
constexpr const char *kScanfLetters = "diouxXaAeEfFgGcpn";

/* One parsed option pattern. */
struct OptionSpec {
    bool negated = false;    /* takes arguments that do NOT fit the name     */
    int skip = 0;            /* candidates passed over before the taken one  */
    std::string name;        /* up to the first "%" or blank                 */
    bool whole_word = false; /* the name was followed by a blank           */
    bool has_value = false;  /* a "%" follows: not a flag                    */
    int shift = 0;           /* arguments the value lies further on          */
    char conversion = 's';   /* the letter after the last "%"                */
};

OptionSpec parse_spec(const char *spec) {
    OptionSpec o;
    const char *p = spec;
    if (*p == '!') {
        o.negated = true;
        ++p;
        while (*p == '!') {
            ++o.skip;
            ++p;
        }
    }
    const char *name_end = p + std::strcspn(p, "% ");
    o.name.assign(p, name_end);
    p = name_end;
    if (*p == ' ') {
        o.whole_word = true;
        ++p;
    }
    const char *last_percent = nullptr;
    int percents = 0;
    for (; *p; ++p) {
        if (*p == '%') {
            ++percents;
            last_percent = p;
        }
    }
    if (percents > 0) {
        o.has_value = true;
        o.shift = percents - 1;
        o.conversion = last_percent[1] ? last_percent[1] : 's';
    }
    return o;
}

bool fits(const OptionSpec &o, const char *arg) {
    if (!arg) return false;
    if (o.whole_word) return o.name == arg;
    return std::strncmp(arg, o.name.c_str(), o.name.size()) == 0;
}

void convert(const OptionSpec &o, const char *value, void *result, size_t result_size) {
    if (!result) return;
    if (o.conversion == 's') {
        if (result_size == 0) return;
        size_t n = std::strlen(value);
        if (n >= result_size) {
            rux_warning("ascanf(): value \"%s\" of option \"%s\" cut to %d characters\n", value,
                        o.name.c_str(), static_cast<int>(result_size - 1));
            n = result_size - 1;
        }
        std::memcpy(result, value, n);
        static_cast<char *>(result)[n] = '\0';
        return;
    }
    if (o.conversion == 'c' && result_size == 0) return;
    if (!std::strchr(kScanfLetters, o.conversion)) {
        rux_warning("ascanf(): conversion \"%%%c\" of option \"%s\" is not supported\n",
                    o.conversion, o.name.c_str());
        return;
    }
    const char format[3] = {'%', o.conversion, '\0'};
    std::sscanf(value, format, result); // a failed conversion leaves result as it was
}

/* The final call: report the unused arguments and clear the table. */
int report_unused(int argc, char *const *argv) {
    std::vector<int> unused;
    for (int k = 1; k < argc; ++k)
        if (!is_used(k)) unused.push_back(k);
    if (!unused.empty() && argv) {
        std::string text = "\n";
        text += argv[0] ? argv[0] : "";
        text += '\a';
        text += ": Warning - unrecognized command line arguments:\n  ";
        for (size_t j = 1; j <= unused.size(); ++j) {
            if (j % 8 == 0) text += "\n  ";
            const char *arg = argv[unused[j - 1]];
            text += ' ';
            text += arg ? arg : "";
        }
        text += '\n';
        rux_fprintf(stderr, "%s", text.c_str());
    }
    g_used.clear();
    return static_cast<int>(unused.size());
}

} // namespace

extern "C" int rux_ascanf_n(int argc, char *const *argv, const char *spec, void *result,
                            size_t result_size) {
    if (!spec && !result) return report_unused(argc, argv);
    if (!spec || !argv || argc <= 1) return 0;

    const OptionSpec o = parse_spec(spec);
    int taken = 0;
    for (int k = 1, skip = o.skip; k < argc; ++k) {
        if (fits(o, argv[k]) == o.negated) continue;
        if (skip-- > 0) continue;
        taken = k;
        break;
    }
    if (taken == 0) return 0;
    mark_used(taken);
    if (!o.has_value) return taken;

    long at = static_cast<long>(taken) + (o.whole_word ? 1 : 0) + o.shift;
    if (at >= argc) return 0;
    const int vi = static_cast<int>(at);
    const char *value = argv[vi];
    if (!value) return 0;
    if (vi == taken && !o.negated) value += o.name.size();
    if (*value == '\0') return 0;
    mark_used(vi);
    convert(o, value, result, result_size);
    return vi;
}

extern "C" int ascanf(int argc, char *const *argv, const char *spec, void *result) {
    return rux_ascanf_n(argc, argv, spec, result, RUX_ASCANF_WORDLEN);
}

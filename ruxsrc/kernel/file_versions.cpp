/* Versioned file names (base "." major "." minor suffix) and the choice of
 * the wanted version among the files of a directory. */
#include "rux_kernel.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file_paths.h"

namespace {

constexpr int kMaxEndings = 20; /* endings of one suffix list */

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

/* The value of a digit run, held at INT_MAX when it is larger. */
int digits_value(const char *p, size_t n) {
    long long v = 0;
    for (size_t i = 0; i < n; ++i) v = std::min<long long>(v * 10 + (p[i] - '0'), INT_MAX);
    return static_cast<int>(v);
}

/* The version that ends at split: read leftwards, a run of digits preceded
 * by "." is a number, and a second one before it makes the pair
 * major.minor. base_length is where the version part (or split) begins. */
struct VersionPart {
    size_t base_length = 0;
    int runs = 0; /* 0 no version, 1 major only, 2 major and minor */
    int major = 0;
    int minor = 0;
};

VersionPart version_before(const char *name, size_t split) {
    /* The start of the digit run that ends at end when "." precedes it. */
    auto run_start = [name](size_t end, size_t &start) {
        size_t j = end;
        while (j > 0 && is_digit(name[j - 1])) --j;
        if (j == end || j == 0 || name[j - 1] != '.') return false;
        start = j;
        return true;
    };
    VersionPart v;
    v.base_length = split;
    size_t last = 0, first = 0;
    if (!run_start(split, last)) return v;
    const int last_value = digits_value(name + last, split - last);
    if (run_start(last - 1, first)) {
        v.runs = 2;
        v.major = digits_value(name + first, last - 1 - first);
        v.minor = last_value;
        v.base_length = first - 1;
    } else {
        v.runs = 1;
        v.major = last_value;
        v.base_length = last - 1;
    }
    return v;
}

bool ends_with(const char *text, const char *end) {
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && std::memcmp(text + n - m, end, m) == 0;
}

/* Reads an optionally signed decimal number after optional white space, as
 * "%d" does, held within the int range. */
bool scan_int(const char *&p, int &out) {
    const char *q = p;
    while (std::isspace(static_cast<unsigned char>(*q))) ++q;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (!is_digit(*q)) return false;
    const char *start = q;
    while (is_digit(*q)) ++q;
    const int v = digits_value(start, static_cast<size_t>(q - start));
    out = negative ? -v : v;
    p = q;
    return true;
}

/* What a version text asks for. */
enum class Request {
    Highest,     /* the highest version of all                          */
    Major,       /* the highest minor of one major                      */
    Exact,       /* exactly major.minor                                 */
    Closest,     /* smallest minor at or above, else highest below      */
    Unversioned, /* a file without version                              */
};

struct Wanted {
    Request kind = Request::Highest;
    int major = 0;
    int minor = 0;
};

Wanted parse_request(char **version) {
    Wanted w;
    if (!version) {
        w.kind = Request::Major;
        return w;
    }
    const char *text = *version;
    if (!text) return w;
    if (std::strcmp(text, "-") == 0) {
        w.kind = Request::Unversioned;
        return w;
    }
    const char *p = text;
    if (!scan_int(p, w.major)) return w;
    w.kind = Request::Major;
    if (*p != '.') return w;
    ++p;
    if (!scan_int(p, w.minor)) return w;
    w.kind = *p ? Request::Closest : Request::Exact;
    return w;
}

std::vector<std::string> sorted_entries(DIR *dir) {
    std::vector<std::string> names;
    while (const dirent *e = readdir(dir)) names.emplace_back(e->d_name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

extern "C" {

int strreq(const char *text, const char *end) {
    if (!text || !end) return 0;
    return ends_with(text, end);
}

int rux_suffix_and_version(const char *name, const char *suffix, int *base_length, int *major,
                           int *minor) {
    if (!name) return 0;
    const size_t len = std::strlen(name);
    const bool gz = ends_with(name, ".gz");
    size_t split = gz ? len - 3 : len;
    if (suffix) {
        const size_t suffix_len = std::strlen(suffix);
        if (gz) {
            if (split < suffix_len) return 0;
            split -= suffix_len;
        } else {
            const char *dot = std::strrchr(name, '.');
            if (!dot) return 0;
            split = static_cast<size_t>(dot - name);
        }
        if (std::strncmp(name + split, suffix, suffix_len) != 0) return 0;
    }
    const VersionPart v = version_before(name, split);
    if (base_length) *base_length = static_cast<int>(std::min<size_t>(v.base_length, INT_MAX));
    if (v.runs >= 1 && major) *major = v.major;
    if (v.runs == 2 && minor) *minor = v.minor;
    return suffix != nullptr;
}

int rux_sscanf_version(const char *name, int *major, int *minor) {
    const VersionPart v = name ? version_before(name, std::strlen(name)) : VersionPart{};
    if (major) *major = v.major;
    if (minor) *minor = v.minor;
    return v.runs;
}

char *rux_find_file_version(const char *directory, const char *base, const char *suffixes,
                            char **version) {
    const char *dir_name = directory && *directory ? directory : "./";
    std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(dir_name), closedir);
    if (!dir) return nullptr;
    if (!base) base = "";
    const size_t base_len = std::strlen(base);

    std::vector<std::string> endings = rux::split_list(suffixes ? suffixes : "");
    if (endings.empty()) endings.emplace_back();
    if (endings.size() > kMaxEndings) endings.resize(kMaxEndings);

    const Wanted want = parse_request(version);
    int best_major =
        want.kind == Request::Highest || want.kind == Request::Unversioned ? -1 : want.major;
    int best_minor = want.kind == Request::Exact ? want.minor : -1;
    std::string chosen;
    /* For Closest: the best candidates at or above, and below, the minor. */
    std::string above, below;
    int above_minor = -1, below_minor = -1;

    for (const std::string &entry : sorted_entries(dir.get())) {
        if (entry == "." || entry.compare(0, base_len, base) != 0) continue;
        for (const std::string &ending : endings) {
            if (!ends_with(entry.c_str(), ending.c_str())) continue;
            const VersionPart v = version_before(entry.c_str(), entry.size() - ending.size());
            if (v.base_length > base_len) continue;
            switch (want.kind) {
                case Request::Unversioned:
                    if (v.runs == 0) {
                        chosen = entry;
                        break;
                    }
                    [[fallthrough]];
                case Request::Highest:
                    if (v.major > best_major || (v.major == best_major && v.minor > best_minor)) {
                        chosen = entry;
                        best_major = v.major;
                        best_minor = v.minor;
                    }
                    break;
                case Request::Major:
                    if (v.major == want.major && v.minor > best_minor) {
                        chosen = entry;
                        best_minor = v.minor;
                    }
                    break;
                case Request::Exact:
                    if (v.major == want.major && v.minor == want.minor) chosen = entry;
                    break;
                case Request::Closest:
                    if (v.major != want.major) break;
                    if (v.minor >= want.minor) {
                        if (above.empty() || v.minor < above_minor) {
                            above = entry;
                            above_minor = v.minor;
                        }
                    } else if (below.empty() || v.minor > below_minor) {
                        below = entry;
                        below_minor = v.minor;
                    }
                    break;
            }
        }
    }
    if (want.kind == Request::Closest) {
        chosen = above.empty() ? below : above;
        best_minor = above.empty() ? below_minor : above_minor;
    }
    if (version) {
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d", best_major, best_minor);
        *version = rux_strdup(text);
    }
    return chosen.empty() ? nullptr : rux_strdup(chosen.c_str());
}

} // extern "C"

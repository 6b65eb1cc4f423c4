/* The circuit file reader: one block (header or unit block, current or
 * old format) into a host icon, its members by recursion, the skipping
 * routines and the horizontal stretch of positions.
 *
 * Lines of any length are read. A load that cannot build a unit says so
 * and returns; nothing jumps out of the reader. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "circuit_files/reader_state.h"
#include "wires/wires.h"

extern "C" {
int giNewFormat = 1;
}

namespace vyr {

ReaderState &reader() {
    static ReaderState state;
    return state;
}

bool read_line(FILE *stream, std::string &line) {
    line.clear();
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

std::string first_word(const std::string &text, size_t *end, size_t limit) {
    size_t a = 0;
    while (a < text.size() && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    size_t b = a;
    while (b < text.size() && !std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    if (end) *end = b;
    std::string word = text.substr(a, b - a);
    if (limit && word.size() > limit) word.resize(limit);
    return word;
}

int peek(FILE *stream) {
    const int c = std::getc(stream);
    if (c != EOF) std::ungetc(c, stream);
    return c;
}

} // namespace vyr

namespace {

using vyr::reader;

/* Skips the rest of a line. */
void skip_line(FILE *stream) {
    int c;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
    }
}

/* Skips lines that begin (after white space) with the given character. */
bool skip_lines_beginning(FILE *stream, int first) {
    bool any = false;
    while (skip_white_space(stream) == first) {
        skip_line(stream);
        any = true;
    }
    return any;
}

bool may_hold_members(const std::string &cls) {
    return cls == "container" || cls == "void_unit" || cls == "thread_box";
}

/* Restores the library's home directory when a top-level read ends. */
struct HomeDirectory {
    std::string saved;
    bool changed = false;
    void enter() {
        if (!gpcVyrAlternateHomePath) return;
        const char *previous = rux_set_homepath(gpcVyrAlternateHomePath);
        saved = previous ? previous : "";
        changed = true;
    }
    void leave() {
        if (changed) rux_set_homepath(saved.c_str());
        changed = false;
    }
};
HomeDirectory g_home;

/* The keys after BEGIN: "<class> { %x,y". */
bool scan_begin(const std::string &rest, std::string &cls, int &x, int &y) {
    size_t end = 0;
    cls = vyr::first_word(rest, &end);
    if (cls.empty()) return false;
    const char *p = rest.c_str() + end;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '{') return false;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '%') return false;
    while (*p == '%') ++p;
    return std::sscanf(p, "%d,%d", &x, &y) == 2;
}

/* Ends a read that could not build a unit: the enclosing blocks read no
 * further members. */
void cancel_load() {
    --reader().call_level;
    if (reader().call_level <= 0) {
        reader().call_level = 0;
        reader().cancel = 0;
        guSelectedIcon = nullptr;
        g_home.leave();
        reader().end_of_circuit = 0;
    } else {
        reader().cancel = 1;
    }
}

#define VYR_MAX_CALL_LEVEL 200 /* deeper nesting is taken for a broken file */

} // namespace

extern "C" {

void VyrResetReader(void) {
    vyr::ReaderState &s = reader();
    s.end_of_circuit = 0;
    s.call_level = 0;
    s.cancel = 0;
    s.disable = 0;
    s.nested_reads = 0;
    s.refused = 0;
    giNewFormat = 1;
}

int VyrReadLine(FILE *stream, char **line, size_t *capacity) {
    std::string text;
    if (!vyr::read_line(stream, text)) return 0;
    if (!*line || *capacity < text.size() + 1) {
        char *grown = static_cast<char *>(std::realloc(*line, text.size() + 1));
        if (!grown) return 0;
        *line = grown;
        *capacity = text.size() + 1;
    }
    std::memcpy(*line, text.c_str(), text.size() + 1);
    return 1;
}

void VyrSetXStretchFactor(float factor) { reader().stretch = factor; }
float VyrXStretchFactor(void) { return reader().stretch; }

void VyrSetDefaultStretchFactors(void) {
    const int width = gasIconWdw[VYR_CIRCUIT_ROW].width;
    reader().stretch = width > 0 ? static_cast<float>(width) / 710.0f : 1.0f;
}

int VyrStretchX(int x) {
    const float f = reader().stretch;
    if (f == 0.0f) return x;
    const double v = static_cast<double>(x) * static_cast<double>(f);
    if (!(v > -2147483648.0 && v < 2147483647.0)) return x; /* out of range: keep it */
    return static_cast<int>(v);
}

const char *VyrFormatInfo(void) { return reader().format_info.c_str(); }

void VyrFileVersions(int *vyr_major, int *vyr_minor, int *rux_major, int *rux_minor) {
    if (vyr_major) *vyr_major = reader().vyr_major;
    if (vyr_minor) *vyr_minor = reader().vyr_minor;
    if (rux_major) *rux_major = reader().rux_major;
    if (rux_minor) *rux_minor = reader().rux_minor;
}

int skip_white_space(FILE *stream) {
    int c;
    while ((c = std::getc(stream)) != EOF && std::isspace(c)) {
    }
    if (c != EOF) std::ungetc(c, stream);
    return c;
}

int VyrSkipComments(FILE *stream) {
    if (reader().end_of_circuit) return vyr::peek(stream);
    for (;;) {
        const int c = skip_white_space(stream);
        if (c != '#') return c;
        std::string line;
        vyr::read_line(stream, line);
        if (line.compare(0, std::strlen(VYR_END_OF_CIRCUIT), VYR_END_OF_CIRCUIT) == 0) {
            reader().end_of_circuit = 1;
            return vyr::peek(stream);
        }
    }
}

int VyrSkipHtmlEntries(FILE *stream) {
    skip_lines_beginning(stream, '<');
    return vyr::peek(stream);
}

int SkipHTMLSubunitList(FILE *stream) {
    VyrSkipComments(stream);
    VyrSkipHtmlEntries(stream);
    return VyrSkipComments(stream);
}

int VyrSkipDefsForClassContainer(FILE *stream) { return skip_lines_beginning(stream, '{'); }

int VyrSkipDelimiter(FILE *stream) {
    skip_white_space(stream);
    int c;
    while ((c = std::getc(stream)) == '-') {
    }
    if (c != EOF) std::ungetc(c, stream);
    return c;
}

int VyrSubiconFollows(FILE *stream) { return VyrSkipComments(stream) == 'B'; }
int VyrWireFollows(FILE *stream) { return VyrSkipComments(stream) == 'W'; }
int VyrAnnotationFollows(FILE *stream) { return VyrSkipComments(stream) == 'A'; }

int VyrEndOfUnit(FILE *stream, const char *cls) {
    VyrSkipComments(stream);
    if (skip_white_space(stream) != 'E') return 0;
    std::string line;
    vyr::read_line(stream, line);
    size_t end = 0;
    const std::string w1 = vyr::first_word(line, &end, 19);
    const std::string w2 = vyr::first_word(line.substr(end), nullptr, 99);
    if (w1 != "ENDOF" || w2 != (cls ? cls : "")) {
        rux_warning("expected \"%s %s\" but found \"%s %s\"\n", "ENDOF", cls ? cls : "",
                    w1.c_str(), w2.c_str());
        return 0;
    }
    return 1;
}

int isSubcircuit(const char *word) {
    return word && std::strcmp(word, "{header}") != 0 && std::strcmp(word, "<header>") != 0;
}

int iIsByReference(const char *word) {
    return word && (word[0] == '*' || std::strcmp(word, "--BY_REFERENCE--") == 0);
}

int VyrStrnOfSameChar(const char *text, int c, int n) {
    if (!text) return 0;
    int k = 0;
    for (; text[k]; ++k)
        if (text[k] != c) return 0;
    return k >= n;
}

int VyrStrOfSameChar(const char *text, int c) { return VyrStrnOfSameChar(text, c, 1); }

} // extern "C"

namespace {

void read_member(FILE *stream, unitptr container);

/* One block into host; the icon made for it (null for none) goes to *made. */
int read_block(FILE *stream, unitptr host, unitptr *made) {
    vyr::ReaderState &s = reader();
    if (s.call_level <= 0) {
        /* a top-level read starts from a clean state */
        s.call_level = 0;
        s.cancel = 0;
        /* a kind's block read from its folder inside a by-reference use
         * keeps the tables of the file that uses it */
        if (s.nested_reads == 0) VyrWireIconTableClear(nullptr);
    }
    if (s.cancel) {
        if (--s.call_level <= 0) s.call_level = 0, s.cancel = 0;
        return 0;
    }
    if (!stream) return -1;
    if (s.call_level >= VYR_MAX_CALL_LEVEL) {
        rux_error("load_icon: blocks nested deeper than %d levels [cancelling load]\n",
                  VYR_MAX_CALL_LEVEL);
        s.cancel = 1;
        return -1;
    }
    ++s.call_level;
    const bool top = s.call_level == 1;
    if (top) {
        s.end_of_circuit = 0;
        g_home.enter();
    }
    /* every exit lowers the level; at the top the read's state is reset */
    auto finish = [&](int result) {
        if (--s.call_level <= 0) {
            s.call_level = 0;
            g_home.leave();
            s.end_of_circuit = 0;
        }
        return result;
    };

    VyrSkipComments(stream);
    std::string line;
    if (!vyr::read_line(stream, line)) {
        rux_warning("cannot find keyword in file!\n");
        return finish(-1);
    }
    size_t end = 0;
    std::string word = vyr::first_word(line, &end);
    if (word == "BOUNDING_AREA:") {
        int w = 0, h = 0;
        if (std::sscanf(line.c_str() + end, "%d %d", &w, &h) == 2 && w != 0)
            s.stretch = static_cast<float>(gasIconWdw[VYR_CIRCUIT_ROW].width) / static_cast<float>(w);
        VyrSkipComments(stream);
        if (!vyr::read_line(stream, line)) {
            rux_warning("cannot find keyword in file!\n");
            return finish(-1);
        }
        word = vyr::first_word(line, &end);
        giNewFormat = 1;
    }

    std::string cls;
    int x = 0, y = 0;
    bool header = false;
    bool members = true;
    if (word == "BEGIN") {
        giNewFormat = 1;
        if (!scan_begin(line.substr(end), cls, x, y)) {
            if (cls.empty()) cls = "?";
        }
        members = may_hold_members(cls);
    } else {
        giNewFormat = 0;
        cls = word;
        long third = 0;
        if (std::sscanf(line.c_str() + end, "%d %d %ld", &x, &y, &third) < 1 && !isSubcircuit(word.c_str()) &&
            !word.empty()) {
            header = true;
            giNewFormat = 1;
        }
    }
    x = VyrStretchX(x);
    bool new_format = giNewFormat != 0;
    VyrSkipComments(stream);

    int counts[3] = {0, 0, 0};
    unitptr icon = nullptr;
    bool dummy = false;
    s.disable = 0;
    if (header) {
        if (top) guSelectedIcon = nullptr;
        ReadStatusInfo(stream);
        VyrReadHeaderInfo(stream, nullptr, nullptr, nullptr, nullptr, host);
        /* a header of the old format is followed by its three counts */
        const int next = VyrSkipComments(stream);
        if (std::isdigit(next) || next == '-') {
            new_format = false;
            if (std::fscanf(stream, "%d %d %d", &counts[0], &counts[1], &counts[2]) != 3)
                counts[0] = counts[1] = counts[2] = 0;
        } else {
            VyrSkipHtmlEntries(stream);
        }
        icon = host;
    } else {
        VyrSkipHtmlEntries(stream);
        const long before = std::ftell(stream);
        const bool by_ref = iIsByReference(cls.c_str()) != 0;
        std::string folder = "-", fversion = "1.0", iversion = "1.0";
        int cancel = 0;
        if (by_ref) {
            std::string origin;
            vyr::read_line(stream, origin);
            size_t p = 0;
            vyr::first_word(origin, &p);
            std::string rest = origin.substr(p);
            size_t q = 0;
            const std::string f = vyr::first_word(rest, &q, 499);
            if (!f.empty()) folder = f;
            rest = rest.substr(q);
            const std::string fv = vyr::first_word(rest, &q, 99);
            if (!fv.empty()) fversion = fv;
            const std::string iv = vyr::first_word(rest.substr(q), nullptr, 99);
            if (!iv.empty()) iversion = iv;
            VyrSkipComments(stream);
            const vyr::ReaderState kept = s;
            unitptr kept_selection = guSelectedIcon;
            s.call_level = 0;
            ++s.nested_reads;
            VyrSetDefaultStretchFactors();
            icon = icon_unit_by_ref(stream, x, y, cls.c_str(), folder.c_str(), fversion.c_str(),
                                    iversion.c_str(), host);
            --s.nested_reads;
            s.call_level = kept.call_level;
            s.end_of_circuit = kept.end_of_circuit;
            s.stretch = kept.stretch;
            guSelectedIcon = kept_selection;
        } else {
            icon = icon_unit_fp(stream, x, y, cls.c_str(), &cancel, nullptr, host);
        }
        if (cancel) {
            if (!s.refused) rux_warning("load_icon: loading cancelled at unit \"%s\"\n", cls.c_str());
            s.refused = 0;
            cancel_load();
            guSelectedIcon = nullptr;
            return -1;
        }
        if (icon) {
            VyrSkipComments(stream);
            if (!giNewFormat && std::fscanf(stream, "%d %d %d", &counts[0], &counts[1], &counts[2]) != 3)
                counts[0] = counts[1] = counts[2] = 0;
        } else if (by_ref || std::ftell(stream) == before) {
            icon = dummy_icon(stream, x, y, cls.c_str(), by_ref ? folder.c_str() : nullptr,
                              by_ref ? fversion.c_str() : nullptr, by_ref ? iversion.c_str() : nullptr,
                              host);
            if (!icon) {
                rux_error("load_icon: failed to make dummy icon!\n(probably fatal)\n");
                rux_error("%s: illegal parameters! [cancelling load]\n", cls.c_str());
                cancel_load();
                return -1;
            }
            dummy = true;
        } else {
            rux_error("%s: illegal parameters! [cancelling load]\n", cls.c_str());
            cancel_load();
            return -1;
        }
        if (made) *made = icon;
        RepositionLastIcon(host);
        if (s.call_level == 1) guSelectedIcon = icon;
        if (s.disable)
            if (unitptr unit = VyrUnitOfIcon(icon)) unit->flags |= UNIT_DISABLED;
        s.disable = 0;
    }

    if (!dummy) {
        unitptr unit = VyrUnitOfIcon(icon);
        if (!header && unit && (unit->flags & UNIT_EXPORTS_METHODS)) {
            VyrSkipComments(stream);
            rux_load_defs_for_class_container(stream, unit);
        } else {
            VyrSkipComments(stream);
            if (VyrSkipDefsForClassContainer(stream)) members = false;
            /* sub-blocks set the format flag anew: the wire and note
             * readers get this block's */
            const int flag = new_format ? 1 : 0;
            if (new_format) {
                const bool allowed = members;
                while (allowed && !s.cancel && VyrSubiconFollows(stream)) read_member(stream, icon);
                giNewFormat = flag;
                while (allowed && !s.cancel && VyrWireFollows(stream)) {
                    const long at = std::ftell(stream);
                    load_wire_unit(stream, icon);
                    giNewFormat = flag;
                    if (std::ftell(stream) == at) break;
                }
                if (allowed && !s.cancel && VyrAnnotationFollows(stream)) load_annotation_unit(stream, icon);
            } else {
                for (int i = 0; i < counts[0] && !s.cancel && !std::feof(stream); ++i)
                    read_member(stream, icon);
                for (int i = 0; i < counts[1] && !s.cancel && !std::feof(stream); ++i) {
                    giNewFormat = flag;
                    load_wire_unit(stream, icon);
                }
                giNewFormat = flag;
                if (counts[2] != 0 && !s.cancel) load_annotation_unit(stream, icon);
            }
            giNewFormat = flag;
        }
    }
    VyrWireIconTableClear(icon);
    if (s.cancel) {
        if (--s.call_level <= 0) {
            s.call_level = 0;
            s.cancel = 0;
            guSelectedIcon = nullptr;
            g_home.leave();
            s.end_of_circuit = 0;
        }
        return -1;
    }
    const int level_after = s.call_level - 1;
    if (new_format && !dummy && !header) {
        s.call_level = level_after;
        VyrEndOfUnit(stream, cls.c_str());
        s.call_level = level_after + 1;
    }
    return finish(0);
}

/* A member block of a container, entered in the container's table of icons
 * in file order, which the indices of its "WIRE" lines name. */
void read_member(FILE *stream, unitptr container) {
    unitptr made = nullptr;
    read_block(stream, container, &made);
    VyrWireIconTableAppend(container, made);
}

} // namespace

extern "C" {

int load_icon_unit(FILE *stream, unitptr host) { return read_block(stream, host, nullptr); }

} // extern "C"

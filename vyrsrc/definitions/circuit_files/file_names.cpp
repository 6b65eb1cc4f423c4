/* Names the Load and Save commands derive from a circuit name, directory parts, and the line counts that size dialog windows. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"

namespace {

/* Expands a name as OpenFile does: "~" stands for the alternate home
 * directory when one is set. False when the expansion fails. */
bool expand_with_home(std::string &out, const char *name) {
    char *previous = nullptr;
    const bool swap = gpcVyrAlternateHomePath && *gpcVyrAlternateHomePath;
    const bool had = gpcRuxAlternateHomePath != nullptr;
    if (swap) previous = rux_set_homepath(gpcVyrAlternateHomePath);
    char *expanded = rux_expand_file_name(nullptr, name ? name : "");
    if (swap) {
        char *mine = rux_set_homepath(had ? previous : nullptr);
        std::free(mine);
        std::free(previous);
    }
    if (!expanded) return false;
    out = expanded;
    std::free(expanded);
    return true;
}

int count_of(const char *text, const char *what) {
    int n = 0;
    const size_t len = std::strlen(what);
    for (const char *p = std::strstr(text, what); p; p = std::strstr(p + len, what)) ++n;
    return n;
}

} // namespace

extern "C" {

int VyrExpandName(char *buffer, const char *name) {
    std::string e;
    if (!expand_with_home(e, name) || e.size() >= VYR_NAME_MAX) {
        rux_error("file name \"%s\" is too long\n", name ? name : "");
        buffer[0] = '\0';
        return 0;
    }
    std::strcpy(buffer, e.c_str());
    return 1;
}

char *VyrPathFromFile(const char *name) {
    const char *slash = name ? std::strrchr(name, '/') : nullptr;
    if (!slash) return rux_strdup(".");
    return rux_strdup(std::string(name, static_cast<size_t>(slash - name)).c_str());
}

char *mkBaseName(char *buffer, const char *name) {
    if (!VyrExpandName(buffer, name)) return buffer;
    /* Only a dot of the last name component starts an extension: a dot
     * in a directory name ("a.b/c", "../x") is never cut. */
    char *dot = std::strrchr(buffer, '.');
    const char *slash = std::strrchr(buffer, '/');
    if (dot && dot[1] != '/' && (!slash || dot > slash)) *dot = '\0';
    return buffer;
}

void mkFileNames(const char *name, char *circuit, char *data, char *help) {
    std::string c = name, d = name;
    const char *dot = std::strrchr(name, '.');
    int major = 0, minor = 0;
    if (dot && !rux_sscanf_version(name, &major, &minor) && !std::strchr(dot, '/')) {
        if (dot[1]) {
            for (size_t k = static_cast<size_t>(dot - name) + 1; k < c.size(); ++k)
                c[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[k])));
        } else {
            c.pop_back();
            d.pop_back();
        }
    } else {
        c += ".RUX";
        d += ".rux";
    }
    std::strcpy(circuit, c.c_str());
    if (data) std::strcpy(data, d.c_str());
    if (help) {
        std::string h = name;
        const size_t last = h.rfind('.');
        if (last != std::string::npos) h.resize(last);
        h += ".HLP";
        std::strcpy(help, h.c_str());
    }
}

int CountLinesInTxt(const char *text) {
    if (!text || !*text) return 0;
    return 1 + count_of(text, "\n");
}

int findWdwHeight(const char *format) {
    return static_cast<int>(gfRuxCurrentFontDy + 4) * (CountLinesInFmt(format) + 1);
}

} // extern "C"

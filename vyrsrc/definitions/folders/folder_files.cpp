/* Folder files and folder lists: reading folder files and the folder section of circuit files, writing a circuit's folder section, and the folders a circuit uses for generated code.
 *
 * A folder file is a text of words: pairs of folder name and file,
 * "FOLDERGROUP" lines, "#" comment lines before an entry, and "{end}".
 * A stream handed in by the circuit reader is read up to its "{end}" and
 * left open for the reader. */
#include <dlfcn.h>

#include <climits>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icons/icons.h"

namespace {

constexpr size_t kWordMax = 250; /* longest word of a folder file */

const char *g_source_circuit = nullptr; /* the circuit whose folders are read */

/* While a circuit's folder section is read, the shared objects it names
 * are opened only inside the allowed directories. Entries refused so are
 * kept (name and file as written) for the folder section of a later save. */
bool g_checking = false;
std::vector<std::pair<std::string, std::string>> g_refused;

std::string real_path(const std::string &path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::vector<std::string> split_dirs(const char *list) {
    std::vector<std::string> dirs;
    std::string text = list ? list : "";
    size_t from = 0;
    while (from <= text.size()) {
        size_t colon = text.find(':', from);
        if (colon == std::string::npos) colon = text.size();
        if (colon > from) dirs.push_back(text.substr(from, colon - from));
        from = colon + 1;
    }
    return dirs;
}

/* The directories searched for folder objects, as the loader searches. */
/* Where the library's loader looks for folders: the settings' path list,
 * else its built-in directory "vyr" beside the loaded library. */
std::vector<std::string> folder_search_dirs() {
    for (const char *var : {"RUX_LD_LIBRARY_PATH", "LD_LIBRARY_PATH"})
        if (const char *value = std::getenv(var); value && *value) return split_dirs(value);
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&rux_dlopen), &info) && info.dli_fname) {
        const std::string library = info.dli_fname;
        const size_t slash = library.rfind('/');
        if (slash != std::string::npos) return {library.substr(0, slash) + "/vyr"};
    }
    return {};
}

bool inside(const std::string &path, const std::string &dir) {
    if (dir.empty() || path.empty()) return false;
    if (dir == "/") return true;
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

enum class Word { Ok, End, TooLong };

/* Skips white space and the "#" comment lines before an entry. */
void skip_comments(FILE *stream) {
    for (;;) {
        int c;
        while ((c = std::getc(stream)) != EOF && std::isspace(c)) {
        }
        if (c != '#') {
            if (c != EOF) std::ungetc(c, stream);
            return;
        }
        while ((c = std::getc(stream)) != EOF && c != '\n') {
        }
    }
}

/* One word; the blank after it stays in the stream. */
Word read_word(FILE *stream, std::string &word) {
    word.clear();
    int c;
    while ((c = std::getc(stream)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
        if (word.size() == kWordMax) {
            std::ungetc(c, stream);
            return Word::TooLong;
        }
        word += static_cast<char>(c);
        c = std::getc(stream);
    }
    if (c != EOF) std::ungetc(c, stream);
    return word.empty() ? Word::End : Word::Ok;
}

FILE *open_folder_file(const char *search, const char *name, std::string &opened) {
    if (name[0] == '/') {
        opened = name;
        return std::fopen(name, "r");
    }
    const std::string list = search ? search : ".";
    size_t from = 0;
    for (;;) {
        const size_t colon = list.find(':', from);
        const std::string dir = list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (char *expanded = rux_expand_file_name(nullptr, dir.c_str())) {
            std::string d = expanded;
            std::free(expanded);
            if (!d.empty() && d.back() == '/') d.pop_back();
            opened = d + "/" + name;
            if (FILE *fp = std::fopen(opened.c_str(), "r")) return fp;
        }
        if (colon == std::string::npos) return nullptr;
        from = colon + 1;
    }
}

/* Whether a folder entry names a shared object of a directory that a
 * circuit may not open: refused entries are kept and skipped. */
bool refused_by_circuit(const std::string &name, const std::string &path) {
    if (!g_checking || !iHasSharedLibExtension(path.c_str())) return false;
    char *allowed = VyrAllowedFolderObject(path.c_str());
    if (allowed) {
        std::free(allowed);
        return false;
    }
    g_refused.emplace_back(name, path);
    return true;
}

int read_entries(FILE *stream, const char *file) {
    int added = 0;
    std::string name, path;
    while (NUMICONFOLDERS < 100) {
        skip_comments(stream);
        Word w = read_word(stream, name);
        if (w == Word::End || name == "{end}") break;
        if (w == Word::Ok) w = read_word(stream, path);
        if (w == Word::TooLong) {
            rux_warning(" Folder file \"%s\": a word is longer than %d characters \n"
                        " (remaining entries skipped) \n",
                        file, static_cast<int>(kWordMax));
            break;
        }
        if (w == Word::End) break;
        if (name == "FOLDERGROUP") {
            VyrSetFolderGroup(path.c_str());
            continue;
        }
        if (path[0] == '#') {
            rux_warning("Folder \"%s\" in folder file \"%s\":\nillegal file specification: \"%s\"\n"
                        "(file must not begin with a '#')\nRemaining entries skipped.\n",
                        name.c_str(), file, path.c_str());
            break;
        }
        if (NUMICONFOLDERS >= VYR_MAX_FOLDERS) {
            rux_warning(" Folder file \"%s\": too many folders \n to load them all! (skipping rest) \n", file);
            break;
        }
        if (refused_by_circuit(name, path)) continue;
        int result;
        if (iHasSharedLibExtension(path.c_str())) {
            result = VyrAddDynamicFolder(path.c_str(), name.c_str());
            if (result == 0)
                rux_warning(" unable to get compiled folder \"%s\", \n shared library \"%s\" specified in \n"
                            " folder file \"%s\" \n",
                            name.c_str(), path.c_str(), file);
        } else {
            result = VyrAddLoadableOrDynamicFolder(path.c_str(), name.c_str());
            if (result == 0)
                rux_warning(" unable to get loadable folder %s, \n directory \"%s\" specified in \n"
                            " folder file \"%s\" \n",
                            name.c_str(), path.c_str(), file);
        }
        if (result == 1) ++added;
    }
    return added;
}

std::string last_component(const char *path) {
    std::string p = path ? path : "";
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool is_shared_object_folder(const VyrFolderRow_ &row) { return row.folder && row.folder->handle; }

/* Replaces value at the start of path, or after a "/", by its variable
 * where a "/" or the end follows. */
std::string put_back(std::string path, const std::string &value, const std::string &variable,
                     bool anywhere) {
    if (value.empty()) return path;
    for (size_t at = 0; (at = path.find(value, at)) != std::string::npos;) {
        const size_t end = at + value.size();
        const bool starts = anywhere || at == 0;
        if (starts && (end == path.size() || path[end] == '/')) {
            path.replace(at, value.size(), variable);
            at += variable.size();
        } else {
            ++at;
        }
    }
    return path;
}

/* The value of a file-name variable as file names are expanded with it. */
std::string variable_value(const char *substitution, const char *env) {
    if (const char *value = rux_exists_filename_substitution(substitution)) return value;
    const char *value = std::getenv(env);
    return value ? value : "";
}

void write_folder_line(FILE *stream, const VyrFolderRow_ &row, const std::string &arch,
                       const std::string &home) {
    const VyrFolder_ *f = row.folder;
    if (!f || !f->path) {
        std::fputs("# WARNING! Guessed path for this folder: \n", stream);
        std::fprintf(stream, "  +%s  vyr_%s.so\n", row.name, row.name);
        return;
    }
    std::string file;
    if (f->handle && f->explicit_path) {
        char *p = PathUsingVariablesWhenPossible(arch.c_str(), home.c_str(),
                                                 const_cast<VyrFolderRow_ *>(&row));
        file = p ? p : "";
        std::free(p);
    } else {
        file = last_component(f->path);
    }
    std::fprintf(stream, "  +%s  %s\n", row.name, file.c_str());
}

struct SectionWriter {
    FILE *stream;
    std::set<int> written;
    std::string arch, home;

    void visit(unitptr icon) {
        VyrIcon_ *r = VyrIconRecord(icon);
        if (!r) return;
        for (int i = 0; i < NUMICONFOLDERS; ++i)
            if (!written.count(i) && counts(gasFolders[i], r)) {
                if (written.empty()) std::fputs("{folders}\n", stream);
                written.insert(i);
                write_folder_line(stream, gasFolders[i], arch, home);
            }
        for (unitptr u = icon->first; u; u = u->succ)
            if (isIconUnit(u)) visit(u);
    }

    static bool counts(VyrFolderRow_ &row, VyrIcon_ *r) {
        if (r->flags & VYR_ICON_BY_REF) {
            char icon[256] = "", folder[256] = "";
            if (!r->origin || std::sscanf(r->origin, "%255s %255s", icon, folder) != 2) return false;
            return row.name && std::strcmp(row.name, folder) == 0 && searchFolderForDef(icon, &row);
        }
        return r->def && is_shared_object_folder(row) && searchFolderForName(r->def, &row);
    }
};

bool has_dummy(unitptr icon) {
    if (isDummyIcon(icon)) return true;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u) && has_dummy(u)) return true;
    return false;
}

/* The object name of a folder in generated code: letters, digits, "_",
 * "-" and "." only, so that it cannot change the code it is written into. */
bool is_code_name(const std::string &name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

struct UsedFolders {
    FILE *stream;
    const char *format;
    std::set<int> written;
    int count = 0;

    void visit(unitptr icon) {
        VyrIcon_ *r = VyrIconRecord(icon);
        if (!r) return;
        if (r->def)
            for (int i = 0; i < NUMICONFOLDERS; ++i)
                if (!written.count(i) && searchFolderForName(r->def, &gasFolders[i])) {
                    written.insert(i);
                    write(gasFolders[i]);
                }
        for (unitptr u = icon->first; u; u = u->succ)
            if (isIconUnit(u)) visit(u);
    }

    void write(const VyrFolderRow_ &row) {
        const VyrFolder_ *f = row.folder;
        if (f && f->path && !f->handle) return; /* a directory folder's icons are circuits */
        std::string name = row.name ? row.name : "";
        if (f && f->handle) {
            name = last_component(f->path);
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos)
                rux_error("%S: illegal suffix for shared library: \"%s\" (ignored)\n",
                          "VyrWriterFolderObjList", name.c_str());
            else
                name.erase(dot);
        }
        if (!is_code_name(name)) {
            rux_warning("folder \"%s\": the name \"%s\" holds characters that generated code "
                        "cannot take (folder left out)\n",
                        row.name ? row.name : "", name.c_str());
            return;
        }
        std::fprintf(stream, format, name.c_str());
        ++count;
    }
};

} // namespace

extern "C" {

void VyrSetFolderSourceFile(const char *circuit) {
    /* a new circuit's refused entries replace those of the one before */
    if (circuit) g_refused.clear();
    g_source_circuit = circuit;
}
const char *VyrFolderSourceFile(void) { return g_source_circuit; }

int VyrCheckingFolderObjects(void) { return g_checking ? 1 : 0; }

char *VyrAllowedFolderObject(const char *path) {
    char *expanded = path ? rux_expand_file_name(nullptr, path) : nullptr;
    if (!expanded) return nullptr;
    const std::string given = expanded;
    std::free(expanded);
    const std::vector<std::string> search = folder_search_dirs();
    /* found as the loader finds it: a path, else in the search path */
    std::string found;
    if (given.find('/') != std::string::npos) {
        found = real_path(given);
    } else {
        for (const std::string &dir : search)
            if (!(found = real_path(dir + "/" + given)).empty()) break;
    }
    std::vector<std::string> roots;
    roots.push_back(real_path(gacVyrHome));
    for (const std::string &dir : search) roots.push_back(real_path(dir));
    if (g_source_circuit) {
        const std::string circuit = g_source_circuit;
        const size_t slash = circuit.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : circuit.substr(0, slash);
        roots.push_back(real_path(dir));
    }
    /* a path is opened as written, a name where it was found */
    for (const std::string &root : roots)
        if (inside(found, root))
            return rux_strdup(given.find('/') != std::string::npos ? given.c_str() : found.c_str());
    const std::string circuit = g_source_circuit ? std::string("circuit file \"") + g_source_circuit + "\""
                                                 : std::string("a circuit file");
    rux_warning("shared library \"%s\" named by %s is outside the installation, the folder search "
                "path and the circuit's directory: not opened\n",
                given.c_str(), circuit.c_str());
    return nullptr;
}

int VyrAddFoldersFromFile(FILE *stream, const char *search_path, const char *name, int silent) {
    if (!name || !*name) return 0;
    if (stream) {
        g_checking = true;
        const int added = read_entries(stream, "<unknown>");
        g_checking = false;
        return added;
    }
    std::string opened;
    FILE *fp = open_folder_file(search_path, name, opened);
    if (!fp) {
        if (!silent) rux_warning(" unable to access folder file \n \"%s\"! \n", opened.c_str());
        return 0;
    }
    rux_fprintf(stderr, "Folder file \"%s\":\n", opened.c_str());
    /* a folder named by a folder file is not named by a circuit */
    const char *circuit = g_source_circuit;
    g_source_circuit = nullptr;
    const int added = read_entries(fp, opened.c_str());
    g_source_circuit = circuit;
    std::fclose(fp);
    return added;
}

char *PathUsingVariablesWhenPossible(const char *arch, const char *home, VyrFolderRow_ *row) {
    const char *path = VyrPathOfFolder(row);
    if (!path) return nullptr;
    std::string p = path;
    if (arch && *arch) p = put_back(p, std::string("/o.") + arch, "/o.$ARCH", true);
    if (home && *home) {
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        p = put_back(p, h, "$VYRHOME", false);
    }
    return rux_strdup(p.c_str());
}

int VyrWriteReferencedFolders(FILE *stream, unitptr icon) {
    if (!stream || !icon) return 0;
    SectionWriter w{stream, {}, variable_value("$ARCH", "ARCH"), variable_value("$VYRHOME", "VYRHOME")};
    w.visit(icon);
    /* refused folders stay named while their icons are dummies */
    size_t kept = 0;
    if (has_dummy(icon))
        for (const auto &[name, path] : g_refused) {
            if (w.written.empty() && kept == 0) std::fputs("{folders}\n", stream);
            std::fprintf(stream, "  %s  %s\n", name.c_str(), path.c_str());
            ++kept;
        }
    if (!w.written.empty() || kept) std::fputs("{end}\n", stream);
    return static_cast<int>(w.written.size() + kept);
}

int VyrForUsedFoldersFprintf(FILE *stream, const char *format, unitptr icon) {
    if (!stream || !format || !icon) return 0;
    UsedFolders u{stream, format, {}};
    u.visit(icon);
    return u.count;
}

} // extern "C"

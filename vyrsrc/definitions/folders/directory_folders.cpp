/* Directory folders: finding a (versioned) folder directory, making one icon per saved circuit, the synopsis order, and reloading a folder in place.
 *
 * A directory folder's entries are one array: copies of the entries of its
 * shared objects, then one entry per circuit, ended by a null definition.
 * The definitions made for circuits, their labels and names live in a pool
 * of this module for the rest of the run, as icons and copies may still
 * point to them after the folder is closed or read again. */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "folders/directory_folders.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "circuit_files/reader_state.h"

namespace {

/* One definition made for a circuit file, with the texts it points to. */
struct CircuitKind {
    // The definition points into its own element: to rt and to the characters of the strings. An
    // element must therefore neither be copied elsewhere for use nor have its strings changed once
    // the pointers are taken.
    RuxIconDef_ def{};
    VyrIconDefRuntime_ rt{};
    std::string label, icon, folder;
};
// A deque keeps its elements in place when one is added at the end. A vector would move them as it
// grows and leave the pointers to definitions and names dangling.
std::deque<CircuitKind> &kinds() {
    static std::deque<CircuitKind> pool;
    return pool;
}

bool starts_with(const std::string &text, const char *start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool is_directory(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string expanded(const char *path) {
    char *e = rux_expand_file_name(nullptr, path ? path : "");
    std::string out = e ? e : "";
    std::free(e);
    return out;
}

/* The names of a directory, sorted, without "." and "..". */
bool list_directory(const std::string &path, std::vector<std::string> &names) {
    // Names are added to those already in the vector, and a directory that cannot be opened adds
    // none. Callers use the false result to tell a missing directory from an empty one, or ignore
    // it where the directory is optional.
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir) return false;
    while (const dirent *e = ::readdir(dir.get())) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    // readdir promises no order. Sorting makes the order of the icons, and which of several
    // versions of a circuit is read first, the same on each run.
    std::sort(names.begin(), names.end());
    return true;
}

/* The base name of a circuit file name (optional version, ".RUX",
 * optional ".gz"), or "" when it is none. */
std::string circuit_base(const std::string &entry) {
    // For example, "adder.2.1.RUX.gz" gives "adder", while "adder.txt" fails the test of the
    // ending and a bare ".RUX" has a base of length 0; both give "".
    if (!ends_with(entry, ".RUX") && !ends_with(entry, ".RUX.gz")) return "";
    int base = 0;
    if (!rux_suffix_and_version(entry.c_str(), ".RUX", &base, nullptr, nullptr)) return "";
    return base > 0 ? entry.substr(0, static_cast<size_t>(base)) : "";
}

/* The words of a text, "#" comments skipped to the end of their line. */
std::vector<std::string> words_of(FILE *stream) {
    std::vector<std::string> words;
    std::string word;
    bool comment = false;
    for (int c; (c = std::getc(stream)) != EOF;) {
        if (comment) {
            if (c == '\n') comment = false;
            continue;
        }
        if (std::isspace(c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        // A "#" opens a comment at the start of a word and nowhere else, so "a#b" stays one word.
        if (c == '#' && word.empty()) {
            comment = true;
            continue;
        }
        word += static_cast<char>(c);
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

/* The first word of a line after leading blanks. */
std::string first_word_of(const std::string &line) { return vyr::first_word(line); }

/* Reads lines of a stream into line; false at the end. */
bool next_line(FILE *f, std::string &line) { return vyr::read_line(f, line); }

bool is_blank_line(const std::string &line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

/* Whether a prog_unit's creation values start with a comment naming its
 * manual page: "/" "*" with "MANPAGE" on the first or second line after
 * the "@0" line that follows "# CREATE WITH:". */
bool prog_manpage_follows(FILE *f) {
    // Reading goes on from where process_loadable_icon stopped, and the lines taken here are gone
    // for the caller. An "ENDOF" before the creation values ends the search; after them, the first
    // "@0" line decides the result alone.
    std::string line;
    bool create = false;
    while (next_line(f, line)) {
        if (!create) {
            if (starts_with(line, "# CREATE WITH:")) create = true;
            if (starts_with(first_word_of(line), "ENDOF")) return false;
            continue;
        }
        if (!starts_with(line, "@0")) continue;
        for (int k = 0; k < 2 && next_line(f, line); ++k)
            if (line.find("/*") != std::string::npos && line.find("MANPAGE") != std::string::npos)
                return true;
        return false;
    }
    return false;
}

/* The by-reference marks and order a synopsis gives. */
struct Synopsis {
    bool all_by_reference = false; /* "^" after the package name */
    bool listed_by_reference = false; /* "^" as the first name   */
    std::vector<std::pair<std::string, bool>> names; /* name, marked with "^" */
};

Synopsis parse_synopsis(const std::vector<std::string> &words) {
    // For example, "PACKAGE: arith ^ EXPORTS: ^adder mult DESCRIPTION: ..." sets all_by_reference
    // and lists adder as marked and mult as unmarked. Words from DESCRIPTION on are ignored.
    Synopsis s;
    size_t i = 0;
    if (i < words.size() && (words[i] == "PACKAGE" || words[i] == "PACKAGE:")) {
        i += 2; /* the package name is read and not used further */
        if (i < words.size() && words[i] == "^") {
            s.all_by_reference = true;
            ++i;
        }
    }
    bool first = true;
    for (; i < words.size(); ++i) {
        const std::string &w = words[i];
        if (w == "DESCRIPTION" || w == "DESCRIPTION:") break;
        if (w == "EXPORTS" || w == "EXPORTS:") continue;
        // A lone "^" marks the whole list when it comes before the first name. Later on it is a
        // mark without a name and is dropped below.
        if (first && w == "^") {
            s.listed_by_reference = true;
            first = false;
            continue;
        }
        first = false;
        if (s.names.size() >= VYR_SYNOPSIS_NAMES) break;
        const bool marked = w[0] == '^';
        const std::string name = marked ? w.substr(1) : w;
        if (!name.empty()) s.names.emplace_back(name, marked);
    }
    return s;
}

/* A definition of the pool for a circuit icon of folder row. */
RuxIconDef_ *make_circuit_kind(const std::string &folder, const std::string &icon,
                               const std::string &label, int flags, int row) {
    // The element is put into the pool first and filled there, so that the pointers taken from its
    // strings stay good for the rest of the run.
    CircuitKind &k = kinds().emplace_back();
    k.folder = folder;
    k.icon = icon;
    k.label = label.substr(0, VYR_LABEL_LEN - 1);
    k.def.rt = &k.rt;
    k.def.label = k.label.c_str();
    if (flags & VYR_DEF_MANPAGE) k.def.class_name = k.icon.c_str();
    k.rt.flags = flags;
    k.rt.folder = row;
    return &k.def;
}

/* An icon of the definition in the folder's icon box, over a void unit. */
void make_folder_icon(unitptr box, RuxIconDef_ *def) {
    if (!box) return;
    unitptr unit = void_unit(0, 0, ROOT);
    unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, unit, box);
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) {
        // Without an icon record nothing takes charge of the void unit made above, so it is
        // removed here.
        remove_unit(unit);
        return;
    }
    r->def = def;
    std::strncpy(r->label, def->label ? def->label : "", VYR_LABEL_LEN - 1);
    // The icon takes the definition's present count as its serial and is entered as one more
    // reference to the definition.
    r->serial = def->rt ? def->rt->count : 0;
    if (def->rt) ++def->rt->refs;
    r->class_name = def->class_name;
}

/* A folder row taken by the adder and given back after a failure. */
void give_back_row(VyrFolderRow_ &row) {
    // This undoes what VyrAddLoadableFolder did to its row. It must run before the single entry
    // array is attached, as it frees the entries one by one, and on the row taken last, as it
    // lowers the folder count by one.
    if (VyrFolder_ *f = row.folder) {
        if (f->box) VyrClearIconBox(f->box, 1);
        std::free(f->path);
        std::free(f->package_path);
        f->path = f->package_path = nullptr;
    }
    VyrRemoveFromFolderGroup(&row);
    /* shared-object entries are one block each until the array is made */
    for (VyrIconEntry_ *e = row.first; e && e->def;) {
        VyrIconEntry_ *next = e->next;
        std::free(e);
        e = next;
    }
    row.first = nullptr;
    std::free(row.name);
    // The null name is also a signal: VyrUpdateLoadableFolder recognises by it that the row was
    // given back and restores name and path.
    row.name = nullptr;
    --NUMICONFOLDERS;
}

struct Circuit {
    std::string base, label;
    int flags = 0;
};

bool make_directory(const std::string &path) {
    // A directory that exists already counts as made, so the call can be repeated; a plain file of
    // that name is a failure.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && is_directory(path));
}

} // namespace

namespace vyr {

bool open_folder_dir(const std::string &path_in, FolderDirectory &found) {
    std::string path = path_in;
    // Blanks after a final slash are ignored. "math/ " becomes "math" and, having no other slash,
    // names the directory itself, without a search for versions. "libs/math/" becomes "libs/math"
    // and goes through the search below.
    const size_t last = path.find_last_not_of(" \t");
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && (last == std::string::npos || last <= slash)) {
        path.resize(slash);
        if (path.find('/') == std::string::npos) {
            if (!is_directory(path)) return false;
            found.directory = path;
            found.entry = path;
            found.major = -1;
            found.minor = 0;
            return true;
        }
    }
    const size_t cut = path.rfind('/');
    // "libs/math.2.1" is split into directory "libs" and wanted name "math.2.1", whose base is
    // "math" with version 2.1 asked for. A name without a slash is sought in ".", and one directly
    // under the root in "/".
    const std::string dir = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    const std::string wanted = cut == std::string::npos ? path : path.substr(cut + 1);
    int base = 0, req_major = -1, req_minor = 0;
    rux_suffix_and_version(wanted.c_str(), nullptr, &base, &req_major, &req_minor);
    const std::string base_name = wanted.substr(0, static_cast<size_t>(base));
    found.requested_major = req_major;
    found.requested_minor = req_minor;

    std::vector<std::string> names;
    list_directory(dir, names);
    const bool nearest = VyrExactVersion() || VyrClosestVersion();
    std::string chosen;
    int best_major = -1, best_minor = -1, best_distance = 0;
    for (const std::string &n : names) {
        if (!starts_with(n, base_name.c_str())) continue;
        int b = 0, major = 0, minor = 0;
        rux_suffix_and_version(n.c_str(), nullptr, &b, &major, &minor);
        // The test above lets through names that merely begin alike. Comparing the lengths of the
        // bases removes them: "mathlib.1.0" has a base of 7 characters, "math" one of 4.
        if (static_cast<size_t>(b) != base_name.size()) continue;
        if (!is_directory(dir + "/" + n)) continue;
        bool take = false;
        // A negative requested major means that no version was asked for. The highest version wins
        // then, major before minor, so 2.0 is taken over 1.9.
        if (req_major < 0) {
            take = chosen.empty() || major > best_major || (major == best_major && minor > best_minor);
        } else if (major == req_major) {
            // With a major given, other majors are never taken. In the exact or closest mode the
            // nearest minor wins and a tie goes to the higher one: for 2.3, both 2.1 and 2.5 are 2
            // away and 2.5 is chosen. Otherwise the highest minor wins, even one below the
            // request; the caller warns about that.
            if (nearest) {
                const int d = std::abs(minor - req_minor);
                take = chosen.empty() || d < best_distance || (d == best_distance && minor > best_minor);
                if (take) best_distance = d;
            } else {
                take = chosen.empty() || minor > best_minor;
            }
        }
        if (take) {
            chosen = n;
            best_major = major;
            best_minor = minor;
        }
    }
    if (!chosen.empty()) {
        found.directory = dir == "/" ? "/" + chosen : dir + "/" + chosen;
        found.entry = chosen;
        found.major = best_major;
        found.minor = best_minor;
        return true;
    }
    // Creating a directory is offered for paths with a slash; a bare name that matches nothing
    // simply fails.
    if (path.find('/') == std::string::npos) return false;
    char question[1200];
    std::snprintf(question, sizeof question,
                  " Unable to access folder directory %%n \"%s\" %%n Create a new folder "
                  "directory of that name? %%n",
                  path.substr(0, 1000).c_str());
    unitptr box = ChooseBox(question);
    const int yes = box ? QueryLoop(box) : 0;
    if (box) remove_unit(box);
    if (!yes) return false;
    // The "circuits" directory is made at once, because VyrAddLoadableFolder tells the new layout
    // from the old one by being able to list it.
    if (!VyrMakeDirectories(path.c_str()) || !make_directory(path + "/circuits")) return false;
    found.directory = path;
    found.entry = wanted;
    found.major = req_major;
    found.minor = req_minor;
    return true;
}

} // namespace vyr

extern "C" {

int IsHTMLComment(const char *line) { return line && std::strncmp(line, "#<HTML>", 7) == 0; }

int only_whitespace_follows(const char *text) {
    // The first character is passed over untested, so ")  " counts as followed by whitespace only.
    // A null or empty text does too.
    if (!text || !*text) return 1;
    for (const char *c = text + 1; *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) return 0;
    return 1;
}

int iTypeIsContainer(const char *text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    // The blank after the word is part of the test, so neither "containers" nor a line ending
    // right after "container" matches.
    return std::strncmp(text, "container ", 10) == 0;
}

int VyrMakeDirectories(const char *path) {
    if (!path || !*path) return 0;
    const std::string p = path;
    // The search starts at 1 so that a leading slash does not yield an empty path. "/a/b/c" makes
    // "/a", then "/a/b", and the last line makes the whole path.
    for (size_t at = p.find('/', 1); at != std::string::npos; at = p.find('/', at + 1))
        if (!make_directory(p.substr(0, at))) return 0;
    return make_directory(p) ? 1 : 0;
}

int process_loadable_icon(const char *file, char **label, int *flags) {
    // The outputs are set before anything can fail, so a caller may free the label after any
    // result. On success the label is a heap text owned by the caller, possibly empty.
    if (label) *label = nullptr;
    if (flags) *flags = VYR_DEF_FROM_FILE;
    char *found = nullptr;
    FILE *f = OpenFile(file, &found, "Rgz");
    std::free(found);
    if (!f) {
        rux_error("cannot open file %s\n", file ? file : "");
        return 0;
    }
    int bits = VYR_DEF_FROM_FILE;
    std::string line;
    bool have = next_line(f, line);
    if (have && !line.empty() && line[0] == '#') {
        while (have && (IsHTMLComment(line.c_str()) || is_blank_line(line))) have = next_line(f, line);
        // The mark counts if it is the first line after the HTML comments and blank lines. The
        // remaining comment lines are then skipped unread.
        if (have && starts_with(line, "#@MANPAGE")) bits |= VYR_DEF_MANPAGE;
        if (have && !line.empty() && line[0] == '#') {
            while (have && !line.empty() && line[0] == '#') have = next_line(f, line);
        }
    }
    while (have && is_blank_line(line)) have = next_line(f, line);
    std::string word = first_word_of(line);
    int result = 0;
    std::string text;
    // A file that starts with one of these header words is not taken as a circuit: the result
    // stays 0, as it does for a file that ends here.
    if (have && word != "{header}" && word != "<header>") {
        if (word == "BOUNDING_AREA:") {
            do have = next_line(f, line);
            while (have && (is_blank_line(line) || line[0] == '#'));
            word = first_word_of(line);
        }
        if (have && word == "BEGIN") {
            const std::string cls = vyr::first_word(line.substr(line.find("BEGIN") + 5));
            const bool container = cls == "container";
            if (container) bits |= VYR_DEF_CONTAINER;
            // The label must come before the body. A dashed line, a nested BEGIN, an ENDOF or a
            // quoted word ends the search, so that the label of an inner unit is not taken for the
            // icon's own. A circuit without a label is still accepted.
            while (next_line(f, line)) {
                const std::string w = first_word_of(line);
                if (w == "LABEL:") {
                    size_t end = 0;
                    vyr::first_word(line, &end);
                    text = vyr::first_word(line.substr(end));
                    break;
                }
                if (starts_with(w, "------") || w == "BEGIN" || w == "ENDOF" ||
                    (!w.empty() && w[0] == '"'))
                    break;
            }
            if (!container && cls == "prog_unit" && prog_manpage_follows(f)) bits |= VYR_DEF_MANPAGE;
            result = 1;
        } else if (have) {
            /* the old format: the type line, then a letter string whose L
             * puts the label after the interface */
            if (word == "container") bits |= VYR_DEF_CONTAINER;
            // At least three words are gathered, across lines if need be: the letter string, the
            // interface and the label. Lines starting with "#" do not count. Without an "L" in the
            // first word the third is something else and the label stays empty.
            std::vector<std::string> words;
            std::string rest;
            while (words.size() < 3 && next_line(f, rest)) {
                if (!rest.empty() && rest[0] == '#') continue;
                for (size_t end = 0;; rest = rest.substr(end)) {
                    const std::string w = vyr::first_word(rest, &end);
                    if (w.empty()) break;
                    words.push_back(w);
                }
            }
            if (words.size() >= 3 && words[0].find('L') != std::string::npos) text = words[2];
            result = 1;
        }
    }
    VyrCloseFile(f, "r");
    if (!result) return 0;
    // The label is read as a single word, so "~" stands for a blank in it: "Full~adder" becomes
    // "Full adder".
    std::replace(text.begin(), text.end(), '~', ' ');
    if (text.size() > VYR_LABEL_LEN - 1) text.resize(VYR_LABEL_LEN - 1);
    if (label) *label = rux_strdup(text.c_str());
    if (flags) *flags = bits;
    return 1;
}

int process_synopsis_file(const char *directory, const char *file, VyrFolderRow_ *row) {
    if (!directory || !file || !row) return 0;
    const std::string path = std::string(directory) + "/" + file;
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    const Synopsis s = parse_synopsis(words_of(f));
    std::fclose(f);
    // A synopsis without names is ignored with a warning, and the icons keep the order in which
    // they were made.
    if (s.names.empty()) {
        rux_warning("Unable to parse synopsis file \"%s\"! (ignored)\n", path.c_str());
        return 0;
    }
    unitptr box = VyrIconBoxOfFolder(row);
    if (!box) return 1;
    /* entries and icons stand in the same order */
    std::vector<unitptr> icons;
    std::vector<int> ranks;
    VyrIconEntry_ *e = row->first;
    for (unitptr u = box->first; u && e && e->def; u = u->succ) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (!r) continue;
        // Circuits the synopsis does not list get a rank beyond any listed position and so end up
        // behind the listed ones.
        int rank = 999999;
        bool marked = false;
        for (size_t k = 0; k < s.names.size(); ++k)
            if (e->icon && s.names[k].first == e->icon) {
                rank = static_cast<int>(k);
                marked = s.names[k].second || s.listed_by_reference;
                break;
            }
        if (s.all_by_reference || marked) r->flags |= VYR_ICON_BY_REF;
        icons.push_back(u);
        ranks.push_back(rank);
        // The entry advances only together with a unit that has an icon record. Other units in the
        // box are skipped above without losing the pairing.
        e = e->next;
    }
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            if (ranks[j] < ranks[i]) {
                // Ranks are exchanged along with the units, while icons[] keeps its pointers and
                // so stands for places in the box. Ranks 2, 0, 1 become 0, 2, 1 and then 0, 1, 2.
                // The entry array is not reordered, so the pairing used above holds only before
                // this sort.
                std::swap(ranks[i], ranks[j]);
                rux_swap_units(icons[i], icons[j]);
            }
    return 1;
}

int VyrAddLoadableFolder(const char *path_arg, const char *name_arg) {
    std::string name = name_arg ? name_arg : "";
    // A leading "+" means to add the folder only if there is none of that name yet; -1 reports
    // that it is there already. Otherwise the result is 1 for a folder added and 0 for a failure.
    if (!name.empty() && name[0] == '+') {
        name.erase(0, 1);
        if (VyrFindFolderByName(name.c_str())) return -1;
    }
    const std::string path = expanded(path_arg);
    vyr::FolderDirectory dir;
    if (!vyr::open_folder_dir(path, dir)) {
        rux_warning(" No directory for folder \"%s\"! \n (cannot access folder - proceeding without) \n",
                    name.c_str());
        return 0;
    }
    if (name == "<Unnamed>") name = dir.entry;
    name = name.substr(0, 10);
    // A mismatch is reported but does not stop the loading. If 2.3 was asked for, 2.1 gives the
    // warning in every mode, and 2.5 gives it only in the exact or closest mode.
    const int asked_minor = dir.requested_major < 0 ? 0 : dir.requested_minor;
    if (((VyrExactVersion() || VyrClosestVersion()) && dir.minor != asked_minor) ||
        dir.minor < asked_minor)
        rux_warning(" folder \"%s\": version mismatch!\n requested version: %d.%d  best available: "
                    "%d.%d \n [will try best version %d.%d] \n",
                    name.c_str(), dir.major, asked_minor, dir.major, dir.minor, dir.major, dir.minor);

    // The count is read before the row is taken, since it is the number the new row gets. The
    // definitions made below store it as their folder.
    const int index = NUMICONFOLDERS;
    VyrFolderRow_ *row = VyrTakeNextFolderRow(name.c_str());
    if (!row) return 0;
    VyrFolder_ *folder = row->folder;
    /* the directory actually read, so that its circuits are found again */
    folder->path = rux_strdup(dir.directory.c_str());
    folder->major = dir.major;
    folder->minor = dir.minor;
    VyrAddToCurrentFolderGroup(row);

    std::vector<std::string> names;
    const std::string circuits = dir.directory + "/circuits";
    // Being able to list "circuits" decides the layout. In the old one, circuits and shared
    // objects lie together in the folder directory and the first loop handles both; in the new
    // one, shared objects come from "o.$ARCH" in a second loop.
    const bool new_style = list_directory(circuits, names);
    const std::string listed = new_style ? circuits : dir.directory;
    if (!new_style) list_directory(dir.directory, names);

    std::vector<Circuit> found;
    int shared_icons = 0;
    // Adding a shared object hangs its entries on the row's list, so the whole list is counted
    // anew each time instead of keeping a running sum.
    auto count_shared = [&] {
        shared_icons = 0;
        for (VyrIconEntry_ *e = row->first; e && e->def; e = e->next) ++shared_icons;
    };
    auto too_many = [&](size_t remaining) {
        // Loading is cancelled when the limit is reached while directory names are still waiting,
        // whatever those names are. Reaching it exactly with the last name is allowed.
        const int count = static_cast<int>(found.size()) + shared_icons;
        if (count < VYR_DIR_FOLDER_ICONS || remaining == 0) return false;
        rux_warning(" Trying to load too many (%d) icons from \n directory \"%s\" \n into folder "
                    "\"%s\"\n (operation cancelled) \n",
                    count, listed.c_str(), name.c_str());
        return true;
    };
    for (size_t k = 0; k < names.size(); ++k) {
        if (too_many(names.size() - k)) {
            give_back_row(*row);
            return 0;
        }
        const std::string &entry = names[k];
        const std::string base = circuit_base(entry);
        if (!base.empty() && base.size() <= VYR_DIR_BASE_NAME) {
            // Several versions of a circuit share one base name and get one icon. Of
            // "adder.1.0.RUX" and "adder.2.0.RUX", the first in sorted order supplies label and
            // flags.
            if (std::any_of(found.begin(), found.end(), [&](const Circuit &c) { return c.base == base; }))
                continue;
            char *label = nullptr;
            int flags = 0;
            const std::string full = listed + "/" + entry;
            // A file that cannot be read as a circuit gets no icon and does not stop the others.
            // An empty label is replaced by the base name.
            if (process_loadable_icon(full.c_str(), &label, &flags) == 1)
                found.push_back({base, label && *label ? label : base, flags});
            std::free(label);
        } else if (!new_style && iHasSharedLibExtension(entry.c_str())) {
            VyrAddContentsOfDynamicFolder((listed + "/" + entry).c_str(), name.c_str());
            count_shared();
        }
    }
    if (!new_style) {
        rux_warning(" Folder directory %s/ has old-style layout. \n Please rearrange to new style: \n"
                    "                                %s/ : \n   synopsis :    circuits/ :      man/ "
                    ":     o.$ARCH/ :   ... \n [=former VYR]     *.RUX        examples/     *.so \n"
                    "                   *.rux         cat3/             \n"
                    "                                 html3/            \n",
                    name.c_str(), name.c_str());
    } else {
        // A missing object directory leaves the list empty and is no error: a folder may consist
        // of circuits alone.
        const std::string objects = dir.directory + "/" + expanded("o.$ARCH");
        std::vector<std::string> libs;
        list_directory(objects, libs);
        for (size_t k = 0; k < libs.size(); ++k) {
            if (too_many(libs.size() - k)) {
                give_back_row(*row);
                return 0;
            }
            if (iHasSharedLibExtension(libs[k].c_str())) {
                VyrAddContentsOfDynamicFolder((objects + "/" + libs[k]).c_str(), name.c_str());
                count_shared();
            }
        }
    }
    if (static_cast<int>(found.size()) + shared_icons > VYR_DIR_FOLDER_ICONS) {
        // A single shared object can overshoot the limit in one step, after the last test in the
        // loops. The argument 1 makes the test true here, so that the call prints its warning.
        too_many(1);
        give_back_row(*row);
        return 0;
    }

    /* one array: the shared-object entries, then the circuits */
    const size_t n = static_cast<size_t>(shared_icons) + found.size();
    // The extra element stays zeroed, and its null definition ends the list. Until the array is
    // attached to the row, a failure can still use give_back_row.
    auto *entries = static_cast<VyrIconEntry_ *>(std::calloc(n + 1, sizeof(VyrIconEntry_)));
    if (!entries) {
        give_back_row(*row);
        return 0;
    }
    size_t at = 0;
    for (VyrIconEntry_ *e = row->first; e && e->def;) {
        VyrIconEntry_ *next = e->next;
        /* the names of a shared-object entry live in its own block */
        CircuitKind &names_of = kinds().emplace_back();
        names_of.folder = e->folder ? e->folder : "";
        names_of.icon = e->icon ? e->icon : "";
        // The entry is copied whole and its two names are then pointed to the pool, because the
        // block that holds the originals is freed just below.
        entries[at] = *e;
        entries[at].folder = names_of.folder.c_str();
        entries[at].icon = names_of.icon.c_str();
        ++at;
        std::free(e);
        e = next;
    }
    for (const Circuit &c : found) {
        RuxIconDef_ *def = make_circuit_kind(name, c.base, c.label, c.flags, index);
        // make_circuit_kind has just added its element at the end of the pool, so back() is the
        // one that holds this circuit's names. Nothing may be added to the pool between the two
        // lines.
        CircuitKind &k = kinds().back();
        entries[at] = VyrIconEntry_{k.folder.c_str(), k.icon.c_str(), def, 0, nullptr};
        ++at;
    }
    // The copied entries still carry links to freed blocks and the circuits have none, so the list
    // must be linked anew before anyone walks it. The count includes the closing null entry.
    MkDefEntryList(entries, static_cast<int>(n + 1));
    row->first = entries;
    // The loop starts behind the shared-object entries and makes icons for the circuits in array
    // order. process_synopsis_file depends on this order when it pairs icons with entries.
    for (size_t k = static_cast<size_t>(shared_icons); k < n; ++k) {
        CheckNameConflictFor(&entries[k]);
        make_folder_icon(folder->box, entries[k].def);
    }
    // The synopsis is applied last because it works on finished icons and linked entries. Its
    // result is ignored, as a folder can do without one.
    process_synopsis_file(dir.directory.c_str(), new_style ? "synopsis" : "VYR", row);
    std::free(folder->package_path);
    folder->package_path =
        path.find('/') != std::string::npos ? rux_strdup((dir.directory + ":$VYRHOME").c_str()) : nullptr;
    ReportNameConflicts(name.c_str());
    return 1;
}

int VyrAddLoadableOrDynamicFolder(const char *path, const char *name) {
    const std::string e = expanded(path);
    if (!is_directory(e)) {
        // What is not a directory is first tried as a dynamic folder, and any result but 0 is
        // final. After a 0, a path without a shared-library extension still goes to
        // VyrAddLoadableFolder, since "libs/math" may exist merely as "libs/math.2.1".
        const int result = VyrAddDynamicFolder(path, name);
        if (result != 0) return result;
    }
    if (iHasSharedLibExtension(path)) return 0;
    const int index = NUMICONFOLDERS;
    const int result = VyrAddLoadableFolder(path, name);
    if (result == 1)
        rux_fprintf(stderr, "   adding folder \"%s\" (directory \"%s\")\n", gasFolders[index].name,
                    path ? path : "");
    return result;
}

const char *folder_path_and_version_for_loadable_icon(void *, const char *name, char *version) {
    // A null name stands for the first folder. The version text is written for up to 24 bytes, so
    // the caller's buffer must have that room.
    int i = 0;
    if (name) {
        VyrFolderRow_ *row = VyrFindFolderByName(name);
        if (!row) return nullptr;
        i = static_cast<int>(row - gasFolders);
    } else if (NUMICONFOLDERS == 0) {
        return nullptr;
    }
    if (version) {
        int major = 0, minor = 0;
        VyrGetFolderVersions(i, &major, &minor);
        std::snprintf(version, 24, "%d.%d", major, minor);
    }
    return VyrPathOfFolder(&gasFolders[i]);
}

const char *getFolderNameFromIconName(const char *class_name) {
    if (!class_name) return nullptr;
    // Folders are searched in table order and the first one with the definition wins. The name
    // returned is the row's own text, not a copy for the caller to free.
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (searchFolderForDef(class_name, &gasFolders[i])) return gasFolders[i].name;
    return nullptr;
}

char **GetIconStates(int i) {
    unitptr box = i >= 0 && i < NUMICONFOLDERS ? VyrIconBoxOfFolder(&gasFolders[i]) : nullptr;
    std::vector<std::string> states;
    for (unitptr u = box ? box->first : nullptr; u; u = u->succ)
        if (VyrIcon_ *r = VyrIconRecord(u))
            states.push_back(std::string(1, (r->flags & VYR_ICON_BY_REF) ? 'r' : '-') +
                             (r->label ? r->label : ""));
    // The spare zeroed element ends the list, so a folder number out of range gives an empty list.
    // VyrFreeIconStates releases it.
    auto **list = static_cast<char **>(std::calloc(states.size() + 1, sizeof(char *)));
    for (size_t k = 0; list && k < states.size(); ++k) list[k] = rux_strdup(states[k].c_str());
    return list;
}

void SetIconStates(int i, char **states) {
    unitptr box = i >= 0 && i < NUMICONFOLDERS ? VyrIconBoxOfFolder(&gasFolders[i]) : nullptr;
    for (char **s = states; box && s && *s; ++s) {
        // Only "r" states are applied, and no mark is ever cleared, so marks a synopsis has just
        // set survive. Icons are matched by label, and a state whose icon is gone has no effect.
        if ((*s)[0] != 'r') continue;
        for (unitptr u = box->first; u; u = u->succ) {
            VyrIcon_ *r = VyrIconRecord(u);
            if (r && r->label && std::strcmp(r->label, *s + 1) == 0) {
                r->flags |= VYR_ICON_BY_REF;
                break;
            }
        }
    }
}

void VyrFreeIconStates(char **states) {
    for (char **s = states; s && *s; ++s) std::free(*s);
    std::free(states);
}

int VyrUpdateLoadableFolder(int i) {
    if (i < 0 || i >= NUMICONFOLDERS || !gasFolders[i].folder || !gasFolders[i].folder->path) return 0;
    VyrFolderRow_ &row = gasFolders[i];
    unitptr box = row.folder->box;
    // Clearing the box removes its icons, so a selection inside it would point at a unit that is
    // gone. It is dropped, while a selection elsewhere is put back at the end.
    unitptr selected = guSelectedIcon && guSelectedIcon->host != box ? guSelectedIcon : nullptr;
    // The by-reference marks live in the icons and must be collected before the box is cleared.
    char **states = GetIconStates(i);
    if (box) VyrClearIconBox(box, 1);
    const int count = NUMICONFOLDERS;
    const int group = VyrRemoveFromFolderGroup(&row);
    // A loaded folder's entries are one block, so a single free releases them. The null pointer
    // lets the adder start from an empty list.
    std::free(row.first);
    row.first = nullptr;
    const int current_group = VyrCurrentFolderGroup();
    VyrSetFolderGroupId(group);
    // Both texts are copied, since the adder replaces or frees those of the row. The path names
    // the versioned directory that was read, such as "libs/math.2.1", so that version is asked for
    // again.
    const std::string path = row.folder->path, name = row.name ? row.name : "";
    // Lowering the count makes the adder take row i again instead of a new one at the end. The
    // real count is put back below on success and failure alike; without that, the later folders
    // would be lost.
    NUMICONFOLDERS = i;
    const int result = VyrAddLoadableFolder(path.c_str(), name.c_str());
    VyrSetFolderGroupId(current_group);
    if (result == 1) {
        if (row.folder->box) VyrArrangeIcons(row.folder->box);
        // The states are applied after the adder has run the synopsis, so the user's marks are
        // added to those the synopsis gives.
        SetIconStates(i, states);
    } else if (!row.name) {
        /* the adder gave the row back: it keeps its name and path for its owner */
        row.name = rux_strdup(name.c_str());
        row.folder->path = rux_strdup(path.c_str());
    }
    VyrFreeIconStates(states);
    NUMICONFOLDERS = count;
    guSelectedIcon = selected;
    return result == 1 ? 1 : 0;
}

} // extern "C"

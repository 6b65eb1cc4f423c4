/* Which unit kinds have manual pages and examples, read from the "man" directories of the folders' package paths, and the manual pages kept inside circuit files.
 *
 * A circuit file keeps its page either as "#@MANPAGE" ... "#@END" comment
 * lines before its unit block, or, for a scripted unit, as the opening
 * comment of its script: a comment opening whose first or second line
 * holds "MANPAGE", the page being the script lines after that line up to
 * the comment's end. */
#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/manual_pages.h"
#include "circuit_files/reader_state.h"

namespace {

constexpr int kPageTailBlanks = 67; /* the last line of a kept page: blanks the viewer is as wide as */

bool begins(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_html_comment(const std::string &line) { return begins(line, "#<HTML>"); }

bool is_blank(const std::string &line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

std::string owned_text(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

/* The page in a script's opening comment: among its first two lines the
 * first holding "MANPAGE" inside an open comment; the lines after it, cut
 * at the comment's end. */
bool page_of_script(const std::string &script, std::string *page) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < script.size();) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        lines.push_back(script.substr(at, end - at));
        at = end + 1;
    }
    bool open = false;
    for (size_t k = 0; k < lines.size() && k < 2; ++k) {
        const std::string &line = lines[k];
        size_t from = 0;
        if (!open) {
            const size_t start = line.find("/*");
            if (start == std::string::npos) continue;
            open = true;
            from = start + 2;
        }
        const size_t mark = line.find("MANPAGE", from);
        const size_t closed = line.find("*/", from);
        if (mark != std::string::npos && (closed == std::string::npos || closed > mark)) {
            std::string rest;
            for (size_t j = k + 1; j < lines.size(); ++j) rest += lines[j] + (j + 1 < lines.size() ? "\n" : "");
            const size_t end = rest.find("*/");
            if (end != std::string::npos) rest.erase(end);
            while (!rest.empty() && rest.back() == '\n') rest.pop_back();
            if (page) *page = rest;
            return true;
        }
        if (closed != std::string::npos) return false;
    }
    return false;
}

/* From a prog_unit block's header on: the "@0" script after "# CREATE
 * WITH:", and the page in its comment. */
bool prog_page_after_header(FILE *stream, std::string *page) {
    std::string line;
    bool create_with = false;
    while (vyr::read_line(stream, line)) {
        if (begins(line, "ENDOF")) return false;
        if (!create_with) {
            create_with = begins(line, "# CREATE WITH:");
            continue;
        }
        if (begins(line, "------")) return false;
        if (begins(line, "@0") && (line.size() == 2 || !std::isdigit(static_cast<unsigned char>(line[2])))) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) return false;
            const std::string script = owned_text(aux_read_text_lines(stream, line.c_str() + eq + 1));
            return page_of_script(script, page);
        }
    }
    return false;
}

/* A prog_unit block from line on (blank and "BOUNDING_AREA:" lines
 * skipped), with its page. */
bool prog_page_from(FILE *stream, std::string line, std::string *page) {
    while (is_blank(line) || begins(line, "BOUNDING_AREA:"))
        if (!vyr::read_line(stream, line)) return false;
    return begins(line, "BEGIN prog_unit {") && prog_page_after_header(stream, page);
}

std::vector<std::string> package_dirs(const char *path) {
    std::vector<std::string> dirs;
    std::string p = path ? path : "";
    for (size_t at = 0; at <= p.size();) {
        size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        if (end > at) dirs.push_back(p.substr(at, end - at));
        at = end + 1;
    }
    return dirs;
}

std::string expanded(const std::string &text) {
    char *e = rux_expand_file_name(nullptr, text.c_str());
    return e ? owned_text(e) : text;
}

/* The kind a file of a man directory documents, or "" for another file. */
using KindOfFile = std::string (*)(const std::string &name);

std::string page_kind(const std::string &name) {
    return name.size() > 2 && name.compare(name.size() - 2, 2, ".3") == 0 ? name.substr(0, name.size() - 2) : "";
}

std::string example_kind(const std::string &name) {
    for (const char *ending : {".RUX", ".RUX.gz"}) {
        const size_t n = std::strlen(ending);
        if (name.size() > n && name.compare(name.size() - n, n, ending) == 0) return name.substr(0, name.size() - n);
    }
    return "";
}

/* Flags the first definition of the folder with that class name that
 * does not carry the flag yet; a kind whose class name is empty goes by
 * its icon name. */
void flag_kind(VyrFolderRow_ &row, const std::string &kind, int flag) {
    for (VyrIconEntry_ *e = row.first; e; e = e->next) {
        RuxIconDef_ *def = e->def;
        if (!def || !def->rt || !def->class_name) continue;
        const char *name = *def->class_name ? def->class_name : e->icon;
        if (!name || kind != name) continue;
        if (def->rt->flags & flag) continue;
        def->rt->flags |= flag;
        return;
    }
}

int register_files(int first, int count, const char *base, const char *subdirectory, int flag,
                   KindOfFile kind_of) {
    if (!base || !*base) return 0;
    const int end = count > NUMICONFOLDERS - first ? NUMICONFOLDERS : first + count;
    for (int i = first < 0 ? 0 : first; i < end; ++i) {
        VyrFolderRow_ &row = gasFolders[i];
        for (const std::string &d : package_dirs(VyrPackagePathOfFolder(&row))) {
            std::string dir = expanded(d + "/" + subdirectory);
            if (dir.empty() || dir[0] != '/') {
                /* "../" would give "..//man": one dot less keeps it below base */
                const std::string rest = d == "../" ? dir.substr(1) : dir;
                dir = expanded(std::string(base) + "/" + rest);
            }
            std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(dir.c_str()), closedir);
            if (!listing) continue;
            while (const dirent *entry = readdir(listing.get())) {
                const std::string kind = kind_of(entry->d_name);
                if (!kind.empty()) flag_kind(row, kind, flag);
            }
        }
    }
    return 1;
}

} // namespace

extern "C" {

int VyrRegisterManpagesForFolders(int first, int count, const char *base) {
    return register_files(first, count, base, "man/cat3", VYR_DEF_MANPAGE, page_kind);
}

int VyrRegisterExamplesForFolders(int first, int count, const char *base) {
    return register_files(first, count, base, "man/examples", VYR_DEF_EXAMPLE, example_kind);
}

int VyrRegisterManpages(const char *base) { return VyrRegisterManpagesForFolders(0, NUMICONFOLDERS, base); }

int VyrRegisterExamples(const char *base) { return VyrRegisterExamplesForFolders(0, NUMICONFOLDERS, base); }

int HasProgManPage0(FILE *stream) { return stream && prog_page_after_header(stream, nullptr) ? 1 : 0; }

int HasProgManPage(FILE *stream) {
    std::string line;
    return stream && vyr::read_line(stream, line) && prog_page_from(stream, line, nullptr) ? 1 : 0;
}

char *VyrRetrieveManpage(FILE *stream) {
    std::string line;
    if (!stream || !vyr::read_line(stream, line)) return nullptr;
    while (is_html_comment(line))
        if (!vyr::read_line(stream, line)) return nullptr;
    std::string page;
    if (begins(line, "#@MANPAGE")) {
        bool more = true;
        for (bool first = true; more && !begins(line, "#@END"); first = false) {
            if (!first) page += '\n';
            page += line.size() > 2 ? line.substr(2) : "";
            more = vyr::read_line(stream, line);
        }
    } else if (!prog_page_from(stream, line, &page)) {
        return nullptr;
    }
    page += "\n" + std::string(kPageTailBlanks, ' ') + "\n";
    return rux_strdup(page.c_str());
}

} // extern "C"

/* The text page of an icon: its editable source file (first copied from the installation's template) filtered into the page, placeholders replaced and the parameter and interface tables filled from row tokens.
 *
 * A source line is read whole up to VYR_HTML_LINE_MAX characters. A
 * section token starts a table: the row tokens behind it put their texts
 * into its rows, over as many lines as they run, until an end token. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "folders/folders.h"
#include "html/html_doc.h"
#include "icons/icons.h"

using vyr::html::Replacement;
using vyr::html::two_frames;

namespace {

const char *const kNoDescription = "[No description]";
const char *const kTemplate = "$VYRHOME/include/DOCTEMPLATE.html";

/* A row of a section table. */
struct Row {
    std::string tag, text;
};
struct Section {
    const char *name;
    std::vector<Row> first, second; /* local and global, or inputs and outputs */
};

/* The tokens that end a section's rows; only "$[END]" is consumed. */
const char *const kEndTokens[] = {"$[END]", "$[SECTION:PARAMETERS]", "$[SECTION:INTERFACE]", "$[DESCRIPTION]"};
const char *const kSectionTokens[] = {"$[SECTION:PARAMETERS]", "$[SECTION:INTERFACE]"};

/* Row tokens: which table they address (0 first, 1 second, -1 both in one
 * sequence) and which column (0 tag, 1 text). */
struct RowPattern {
    const char *pattern;
    int table, column;
};
const RowPattern kRowPatterns[] = {
    {"$[*:TAG]", -1, 0},      {"$[*:TEXT]", -1, 1},      {"$[INP*:TAG]", 0, 0},
    {"$[INP*:TEXT]", 0, 1},   {"$[OUT*:TAG]", 1, 0},     {"$[OUT*:TEXT]", 1, 1},
    {"$[LOCAL*:TAG]", 0, 0},  {"$[LOCAL*:TEXT]", 0, 1},  {"$[GLOBAL*:TAG]", 1, 0},
    {"$[GLOBAL*:TEXT]", 1, 1},
};

/* The pattern's characters must be equal; "*" matches a decimal number.
 * Gives the length matched and the number, 0 when it does not match. */
size_t special_str_eq(const char *pattern, const char *text, int *number) {
    const char *t = text;
    for (const char *p = pattern; *p; ++p) {
        if (*p == '*') {
            if (!std::isdigit(static_cast<unsigned char>(*t))) return 0;
            long n = 0;
            while (std::isdigit(static_cast<unsigned char>(*t))) {
                if (n < 1000000) n = n * 10 + (*t - '0');
                ++t;
            }
            *number = static_cast<int>(n);
        } else if (*t++ != *p) {
            return 0;
        }
    }
    return static_cast<size_t>(t - text);
}

const RowPattern *row_token_at(const char *text, size_t *length, int *number) {
    for (const RowPattern &p : kRowPatterns)
        if (size_t n = special_str_eq(p.pattern, text, number)) {
            *length = n;
            return &p;
        }
    return nullptr;
}

const char *end_token_at(const char *text) {
    for (const char *t : kEndTokens)
        if (std::strncmp(text, t, std::strlen(t)) == 0) return t;
    return nullptr;
}

/* The source line by line, with a cursor in the current line. */
struct Source {
    FILE *in;
    std::string line;
    size_t pos = 0;
    bool next() {
        std::vector<char> buffer(VYR_HTML_LINE_MAX);
        if (!std::fgets(buffer.data(), static_cast<int>(buffer.size()), in)) return false;
        line = buffer.data();
        pos = 0;
        return true;
    }
    const char *here() const { return line.c_str() + pos; }
};

std::string format_field(field *f) {
    char *fmt = fmt_of_f(f);
    std::string s = fmt ? fmt : "";
    std::free(fmt);
    static const char *const kKinds[][2] = {{"t", "string [%d]\n"}, {"s", "scalar [%d]\n"},
                                            {"f", "float  [%d]\n"}, {"i", "int    [%d]\n"},
                                            {"c", "byte   [%d]\n"}};
    if (s.size() > 1 && s.find_first_not_of("0123456789", 1) == std::string::npos)
        for (const auto &k : kKinds)
            if (s[0] == k[0][0]) {
                char out[64];
                std::snprintf(out, sizeof out, k[1], std::atoi(s.c_str() + 1));
                return out;
            }
    if (s == "<F>") return "dyn float*";
    if (s == "<I>") return "dyn int*";
    if (s == "<C>") return "dyn byte*";
    if (s.find_first_of("<>") == std::string::npos) return s;
    char *e = VyrStrToHTMLStr(s.c_str(), 0);
    std::string out = e ? e : s;
    std::free(e);
    return out;
}

std::vector<Row> variable_rows(unitptr window, char mark) {
    std::vector<Row> rows;
    const int n = window ? num_input_entries_of(window) : 0;
    for (int k = 0; k < n; ++k) rows.push_back({mark + std::to_string(k), kNoDescription});
    return rows;
}

std::vector<Row> field_rows(unitptr icon, unitptr unit, int side) {
    std::vector<Row> rows;
    const int n = unit ? (side ? unit->nout : unit->ninp) : 0;
    for (int k = 0; k < n; ++k) {
        const char *title = VyrTitleOfAnnotationForField(k, side, icon);
        rows.push_back({format_field(side ? unit->out[k] : unit->inp[k]), title ? title : kNoDescription});
    }
    return rows;
}

Section collect(const char *token, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (std::strcmp(token, "$[SECTION:PARAMETERS]") == 0)
        return {"PARAMETERS", variable_rows(r ? r->define_window : nullptr, '@'), variable_rows(GlobalVarWdw(), '$')};
    unitptr unit = VyrUnitOfIcon(icon);
    return {"INTERFACE", field_rows(icon, unit, 0), field_rows(icon, unit, 1)};
}

void put_row(Section &s, const RowPattern &p, int r, const std::string &text) {
    std::vector<Row> *table = nullptr;
    if (p.table == 0) table = &s.first;
    else if (p.table == 1) table = &s.second;
    else if (r < static_cast<int>(s.first.size())) table = &s.first;
    else {
        table = &s.second;
        r -= static_cast<int>(s.first.size());
    }
    if (r < 0 || r >= static_cast<int>(table->size())) return;
    ((*table)[static_cast<size_t>(r)].*(p.column ? &Row::text : &Row::tag)) = text;
}

/* Reads the row tokens behind a section token into its tables; false when
 * the source ended. */
bool read_rows(Source &src, Section &s) {
    for (;;) {
        while (src.pos < src.line.size() && std::isspace(static_cast<unsigned char>(src.line[src.pos]))) ++src.pos;
        if (src.pos >= src.line.size()) {
            if (!src.next()) return false;
            continue;
        }
        size_t length = 0;
        int r = 0;
        const RowPattern *p = row_token_at(src.here(), &length, &r);
        if (!p) {
            if (const char *end = end_token_at(src.here()); end && std::strcmp(end, "$[END]") == 0)
                src.pos += std::strlen(end);
            return true;
        }
        src.pos += length;
        std::string text;
        for (;;) {
            size_t at = src.pos;
            bool found = false;
            while ((at = src.line.find("$[", at)) != std::string::npos) {
                size_t n = 0;
                int ignored = 0;
                if (row_token_at(src.line.c_str() + at, &n, &ignored) || end_token_at(src.line.c_str() + at)) {
                    found = true;
                    break;
                }
                at += 2;
            }
            if (found) {
                text += src.line.substr(src.pos, at - src.pos);
                src.pos = at;
                break;
            }
            text += src.line.substr(src.pos);
            if (!src.next()) {
                put_row(s, *p, r, text);
                return false;
            }
        }
        put_row(s, *p, r, text);
    }
}

void cell(FILE *out, int width, const std::string &text) {
    char attribute[32] = "";
    if (width > 0) std::snprintf(attribute, sizeof attribute, "width=\"%d%%\"", width);
    std::fprintf(out, "<td %s>%s</td>", attribute, text.c_str());
}

void write_section(FILE *out, const Section &s) {
    if (s.first.empty() && s.second.empty()) return;
    std::fprintf(out, "<h3><a NAME=\"%s\"></a>%s%s</font></h3>\n", s.name, "<font face=\"Arial,Helvetica\">", s.name);
    std::fputs("<table width=\"100%\">\n", out);
    const bool parameters = std::strcmp(s.name, "PARAMETERS") == 0;
    for (int table = 0; table < 2; ++table) {
        const std::vector<Row> &rows = table ? s.second : s.first;
        for (size_t k = 0; k < rows.size(); ++k) {
            std::fputs("<tr valign=\"top\">", out);
            if (parameters) {
                const int width = k == 0 || table == 1 ? 10 : 0;
                cell(out, width, k ? "" : table ? "<b>Global</b>" : "<b>Local</b>");
                cell(out, width, rows[k].tag);
            } else if (k == 0) {
                cell(out, 7, table ? "<b>OUT</b>" : "<b>INP</b>");
                cell(out, 3, "0");
                cell(out, 15, rows[k].tag);
            } else {
                cell(out, 0, "");
                cell(out, 0, std::to_string(k));
                cell(out, table ? 15 : 0, rows[k].tag);
            }
            cell(out, 0, rows[k].text);
            std::fputs("</tr>", out);
        }
    }
    std::fputs("</table>\n", out);
}

/* The first section token in the line from pos, or npos. */
size_t section_at(const std::string &line, size_t pos, const char **token) {
    size_t best = std::string::npos;
    for (const char *t : kSectionTokens) {
        const size_t at = line.find(t, pos);
        if (at < best) best = at, *token = t;
    }
    return best;
}

bool top_level(unitptr icon) { return icon == guRootIcon || !isIconUnit(icon->host); }

std::string base_of(unitptr icon, char mark) {
    char b[200];
    return BaseNameForIcon(b, mark, icon);
}

/* The manual page of the icon's kind: the class name with ".html" in
 * "man/html3" below a directory of its folder's package path. */
std::string manual_page(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->def || !r->def->class_name) return "";
    const char *packages = VyrPackagePathOfFolder(VyrFindFolderByIconDef(r->def));
    std::string list = packages ? packages : "";
    for (size_t from = 0; from <= list.size();) {
        size_t to = list.find(':', from);
        if (to == std::string::npos) to = list.size();
        std::string entry = list.substr(from, to - from);
        from = to + 1;
        if (entry.empty()) continue;
        char *e = rux_expand_file_name(nullptr, entry.c_str());
        entry = e ? e : entry;
        std::free(e);
        if (entry[0] != '/' && entry[0] != '~') {
            while (!entry.empty() && entry.back() == '/') entry.pop_back();
            entry = std::string(gacVyrHome) + "/" + entry;
        }
        std::string path = entry + "/man/html3/" + r->def->class_name + ".html";
        char *x = rux_expand_file_name(nullptr, path.c_str());
        if (x) path = x;
        std::free(x);
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            std::fclose(f);
            return path;
        }
    }
    return "";
}

std::string class_link(unitptr icon) {
    const std::string cls = ClassNameOfIcon(icon), page = manual_page(icon);
    return page.empty() ? cls : "<a href=\"" + page + "\">" + cls + "</a>";
}

std::string path_links(unitptr icon) {
    std::vector<unitptr> chain;
    for (unitptr i = icon; isIconUnit(i); i = i->host) {
        chain.insert(chain.begin(), i);
        if (i == guRootIcon) break;
    }
    std::string out;
    for (size_t k = 0; k < chain.size(); ++k) {
        if (k) out += ".";
        out += "&nbsp;<a href=\"" + two_frames(base_of(chain[k], '-')) + "\">" + base_of(chain[k], '!') + "-" +
               std::to_string(vyr::html::icon_id(chain[k])) + "</a>&nbsp;";
    }
    return out;
}

std::string dialog_link(const std::string &base, const char *kind) {
    return "[<a href=\"" + base + "-wrapper.html#" + kind + "\" target=\"UPPER\">" + kind + "</a>]\n";
}

std::string escaped(const char *text) {
    char *e = VyrStrToHTMLStr(text, 0);
    std::string out = e ? e : "";
    std::free(e);
    return out;
}

bool copy_file(const char *from, const char *to) {
    FILE *in = std::fopen(from, "rb");
    if (!in) return false;
    FILE *out = std::fopen(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[8192];
    bool ok = true;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) ok &= std::fwrite(buffer, 1, n, out) == n;
    ok &= !std::ferror(in);
    std::fclose(in);
    ok &= std::fclose(out) == 0;
    if (!ok) std::remove(to);
    return ok;
}

} // namespace

namespace vyr::html {

void filter_source(FILE *in, FILE *out, const Replacement *replacements, int count, unitptr icon) {
    Source src{in, {}, 0};
    while (src.next()) {
        bool ended = false;
        const char *token = nullptr;
        for (size_t at; (at = section_at(src.line, src.pos, &token)) != std::string::npos;) {
            std::fwrite(src.line.data() + src.pos, 1, at - src.pos, out);
            src.pos = at + std::strlen(token);
            Section s = collect(token, icon);
            ended = !read_rows(src, s);
            write_section(out, s);
            if (ended) return;
        }
        std::string line = src.line.substr(src.pos);
        for (int k = 0; k < count; ++k) {
            const Replacement &r = replacements[k];
            const size_t at = line.find(r.token);
            if (at == std::string::npos) continue;
            if (line.size() - std::strlen(r.token) + r.text.size() >= VYR_HTML_LINE_MAX) {
                rux_error("cannot replace token \"%s\" by \"%s\": buffer too short!\n", r.token, r.text.c_str());
                break;
            }
            line.replace(at, std::strlen(r.token), r.text);
        }
        std::fputs(line.c_str(), out);
    }
}

} // namespace vyr::html

extern "C" {

int UpdateMainDocumentationFile(const char *dir, const char *base, const char *date,
                                const char *version, const char *author, const char *bg,
                                unitptr icon) {
    (void)bg;
    const std::string source = std::string(dir) + "/html/" + base + ".html";
    FILE *in = std::fopen(source.c_str(), "r");
    if (!in) {
        char *templ = rux_expand_file_name(nullptr, kTemplate);
        const std::string from = templ ? templ : kTemplate;
        std::free(templ);
        if (!copy_file(from.c_str(), source.c_str())) {
            rux_fprintf(stderr, "vyr20 %d could not copy file %s\n", 1759, from.c_str());
            return 0;
        }
        in = std::fopen(source.c_str(), "r");
        if (!in) {
            rux_error("could not open copied file \"%s\" [this should not happen!]\n", source.c_str());
            return 0;
        }
    }
    const std::string page = vyr::html::page_path(dir, "auto", base, "main");
    FILE *out = std::fopen(page.c_str(), "w");
    if (!out) {
        std::fclose(in);
        rux_error("could not open file \"%s\" for writing!\n", page.c_str());
        return 0;
    }
    const VyrIcon_ *r = VyrIconRecord(icon);
    unitptr unit = VyrUnitOfIcon(icon);
    const bool top = top_level(icon), container = isContainer(unit) != 0;
    const bool has_define = r && r->define_window, has_creation = r && r->creation_dialog;
    const std::string b = base;
    const std::string up =
        top ? "" : "[<a href=\"" + two_frames(base_of(icon->host, '-')) + "\">Up</a>]";
    const std::string name = top ? std::string(std::strrchr(dir, '/') ? std::strrchr(dir, '/') : dir)
                                 : base_of(icon, '!') + "-" + std::to_string(vyr::html::icon_id(icon));
    const Replacement table[] = {
        {"$[NAME]", name},
        {"$[HELP]", top ? "(at <b>toplevel</b>)" : "(class <b>" + class_link(icon) + "</b>)"},
        {"$[DATE]", date},
        {"$[VERSION]", escaped(version)},
        {"$[BYAUTHOR]", *author ? "by " + escaped(author) : ""},
        {"$[PARAMETERS]", "[<a href=\"#PARAMETERS\">Parameters</a>]\n"},
        {"$[INTERFACE]", unit && unit->ninp + unit->nout > 0 ? "[<a href=\"#INTERFACE\">Interface</a>]\n" : ""},
        {"$[DESCRIPTION]", "[<a href=\"#DESCRIPTION\">Description</a>]\n"},
        {"$[CLASS]", class_link(icon)},
        {"$[END]", ""},
        {"$[UP]", up},
        {"$[PATH]", path_links(icon)},
        {"$[DIALOG]", container && !has_define ? "" : dialog_link(b, "dialog")},
        {"$[DIALOG1]", !container && has_creation && has_define ? dialog_link(b, "dialog1") : ""},
        {"$[DIALOG2]", r && r->config_dialog && !(container && !has_define) ? dialog_link(b, "dialog2") : ""},
        {"$[LISTING1]", ""},
        {"$[LISTING2]", ""},
        {"$[LISTING3]", ""},
        {"$[EDIT]", "(<a href=\"../html/" + b + ".html\" target=\"_new\">edit</a>)\n"},
    };
    vyr::html::filter_source(in, out, table, static_cast<int>(sizeof table / sizeof table[0]), icon);
    std::fclose(in);
    std::fclose(out);
    return 1;
}

} // extern "C"

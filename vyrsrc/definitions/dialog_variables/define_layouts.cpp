/* The layout text of a container's dialog: each value directive of the format marked with its variable token "@n=", and the translation back into a format that renumbers, redefines, drops and adds variables.
 *
 * The translation fills the renumbering table that the rewriting of
 * references reads; the table of the old directives keeps what each one was. */
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"

namespace {

/* Letters of the directives that are variables. */
constexpr const char *kReplaceSet = "bBcCdDfFgGiIjJmMsStT";

/* Changes of a directive's letter that keep a variable's value
 * meaningful: from the first letter of a row to any letter of it. */
constexpr const char *kCompatibleFmtTypes[] = {
    "iIcC",             /* integer                               */
    "IicC",             /* integer, slider form                  */
    "jJiIcC",           /* integer that may stay blank           */
    "JjIicC",
    "fFbBdDsSiIcC",     /* float and the buttons and sliders     */
    "gGbBdDfFsSiIjJcC", /* float that may stay blank             */
    "tTmM",             /* texts                                 */
    "TtmM",
    "MmtT",
    "mMtT",
};

std::vector<std::string> &specs_table() {
    static std::vector<std::string> table;
    return table;
}

/* The letter of the value directive that starts at q, or null. */
const char *value_directive_end(const char *q) {
    if (!q || q[0] != '%') return nullptr;
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    const char *at = rux_options(q, kReplaceSet, &count, &a, &b, &c, &d);
    if (!at || at == q || !*at) return nullptr;
    return at;
}

char letter_of(const std::string &directive) {
    if (directive.empty()) return 0;
    const char last = directive.back();
    return std::strchr(kReplaceSet, last) ? last : 0;
}

} // namespace

namespace vyr {

std::string AppendStdButtons(const std::string &format) { return format + kStdButtons; }

std::string RemoveStdButtons(const std::string &format) {
    const size_t bracket = format.rfind('[');
    if (bracket == std::string::npos) return format;
    return format.substr(0, bracket >= 2 ? bracket - 2 : 0);
}

std::string LayoutStrFromFormatStr(const char *fmt, std::vector<std::string> *specs, bool with_specs) {
    std::string out;
    int n = 0;
    if (specs) specs->clear();
    for (const char *q = fmt ? fmt : ""; *q;) {
        if (q[0] == '%' && q[1] == '%') {
            out += "%%";
            q += 2;
            continue;
        }
        if (const char *end = value_directive_end(q)) {
            const std::string directive(q, end + 1);
            out += "@" + std::to_string(n);
            if (with_specs) out += "=" + directive;
            if (specs) specs->push_back(directive);
            ++n;
            q = end + 1;
            continue;
        }
        out += *q++;
    }
    renumbering().new_count = n;
    return out;
}

bool isLegalRedefinition(const std::string &old_directive, const std::string &new_directive) {
    char from = letter_of(old_directive);
    const char to = letter_of(new_directive);
    if (!from || !to) return false;
    if (from == to) return true;
    if (std::strchr("fFbBdDsScC", from)) from = 'f';
    if (from == 'G') from = 'g';
    for (const char *row : kCompatibleFmtTypes)
        if (row[0] == from) return std::strchr(row, to) != nullptr;
    return false;
}

std::string UpdateFormatStrFromLayoutStr(const char *layout, const char *old_fmt, long insert_at,
                                         int *first_inserted) {
    std::vector<std::string> &specs = specs_table();
    LayoutStrFromFormatStr(old_fmt, &specs, false);
    Renumbering &table = renumbering();
    const int old_count = static_cast<int>(specs.size());
    table.old_count = old_count;
    table.new_pos.assign(static_cast<size_t>(old_count), -1);
    std::vector<bool> used(static_cast<size_t>(old_count), false);
    std::string out;
    int c = 0;
    bool first_found = false;
    const char *text = layout ? layout : "";
    for (const char *q = text; *q;) {
        if (q[0] == '@' && std::isdigit(static_cast<unsigned char>(q[1]))) {
            const char *r = q + 1;
            long n = 0;
            for (; std::isdigit(static_cast<unsigned char>(*r)); ++r)
                if (n < 100000000L) n = n * 10 + (*r - '0');
            const int v = static_cast<int>(n);
            if (v >= old_count) {
                rux_warning("undefined variable token \"@%d\" encountered! [ignored] ", v);
                q = r;
                continue;
            }
            if (used[static_cast<size_t>(v)]) {
                rux_warning("duplicate variable token \"@%d\" encountered! [ignored] ", v);
                q = r;
                continue;
            }
            used[static_cast<size_t>(v)] = true;
            table.new_pos[static_cast<size_t>(v)] = c++;
            const std::string &old_directive = specs[static_cast<size_t>(v)];
            const char *end = r[0] == '=' ? value_directive_end(r + 1) : nullptr;
            if (end) {
                const std::string fresh(r + 1, end + 1);
                if (isLegalRedefinition(old_directive, fresh)) {
                    out += fresh;
                } else {
                    rux_warning("Unable to perform format change according to  \"@%d=%s\": \n"
                                "new value is incompatible with existing value \"@%d=%s\"\n",
                                v, fresh.c_str(), v, old_directive.c_str());
                    out += old_directive;
                }
                q = end + 1;
            } else {
                out += old_directive;
                q = r;
            }
            continue;
        }
        if (q[0] == '%' && q[1] == '%') {
            out += "%%";
            q += 2;
            continue;
        }
        if (const char *end = value_directive_end(q)) {
            if (insert_at >= 0 && !first_found && q - text >= insert_at) {
                if (first_inserted) *first_inserted = c;
                first_found = true;
            }
            out.append(q, end + 1);
            ++c;
            q = end + 1;
            continue;
        }
        out += *q++;
    }
    table.new_count = c;
    return out;
}

const char *EndOfVar(const char *p) {
    while (p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
    return p;
}

} // namespace vyr

extern "C" {

int AcceptNewLayout(void) {
    const vyr::Renumbering &table = vyr::renumbering();
    std::string dropped;
    for (int n = 0; n < table.old_count; ++n)
        if (vyr::NewPosOfVar(n) < 0) dropped += "@" + std::to_string(n) + ",";
    if (dropped.empty()) return 1;
    const std::string format = " The following variables have become undefined: %n " + dropped +
                               "%n If you proceed, all occurrences of these variables %n will be replaced "
                               "by their current values. %n          %d%lCancel %d%lProceed ";
    unitptr box = makeQueryWdw("Warning:", format.c_str());
    if (!box) return 0;
    QueryLoop(box);
    const float *proceed = vyr::value_cell(box, 0, 1);
    const int accepted = proceed && *proceed > 0 ? 1 : 0;
    remove_unit(box);
    return accepted;
}

} // extern "C"

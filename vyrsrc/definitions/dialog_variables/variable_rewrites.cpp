/* Rewriting the dialog-variable references of a container's subtree: to new names, to new numbers after a layout change, and frozen into their values.
 *
 * All three walk the icons alike: a definition window is rewritten with
 * the kinds asked for; a non-container icon that has one keeps its own
 * "@" references in its creation and configuration windows and has only
 * its "$" references rewritten there; "$" reaches every depth. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icons.h"

namespace {

bool has_kind(const char *kinds, char kind) { return kinds && std::strchr(kinds, kind); }

bool escaped(const char *text, const char *at) { return at > text && at[-1] == '\\'; }

/* Scans the reference that starts at c with the owner of its kind made
 * current: the global owner for "$", the current icon for "@". */
int scan(const char *c, char **p, const char **name) {
    vyr::OwnerScope previous;
    if (*c == '$') VyrResolveVarsWithSlotsOf(VyrGlobalVarIcon(nullptr));
    *p = const_cast<char *>(c);
    return GetVarNum(p, name, nullptr);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

using TextRewrite = std::function<std::string(const char *text)>;

/* Rewrites every text field of a dialog; false for a null window. */
bool rewrite_window(unitptr wdw, const TextRewrite &rewrite) {
    if (!wdw) return false;
    for (int t = 1; t < wdw->nout; ++t) {
        const char *text = vyr::text_of_field(wdw, t);
        if (!text) continue;
        const std::string changed = rewrite(text);
        if (changed != text) vyr::store_text_field(wdw, t, changed.c_str());
    }
    return true;
}

/* One icon: its definition window with kinds; its creation and
 * configuration windows with kinds, or with "$" alone for a non-container
 * that has a definition window of its own. */
void walk_icon(const char *kinds, unitptr icon, const std::function<void(const char *, unitptr)> &window) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    const char *rest = kinds;
    if (r->use_window) {
        window(kinds, r->use_window);
        if (!VyrIsContainerOrThreadBox(r->unit)) {
            if (!has_kind(kinds, '$')) return;
            rest = "$";
        }
    }
    window(rest, r->creation_dialog);
    window(rest, r->config_dialog);
}

void walk_subunits(const char *kinds, unitptr icon, const std::function<void(const char *, unitptr)> &for_icon) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        for_icon(kinds, s);
        if (has_kind(kinds, '$')) walk_subunits("$", s, for_icon);
    }
}

} // namespace

namespace vyr {

Renumbering &renumbering() {
    static Renumbering table;
    return table;
}

int NewPosOfVar(int n) {
    const Renumbering &t = renumbering();
    return n >= 0 && n < static_cast<int>(t.new_pos.size()) && n < t.old_count ? t.new_pos[n] : -1;
}

std::string RenameVariablesInString(const char *kinds, const char *text,
                                    const std::vector<std::string> &names) {
    std::string out;
    if (!text) return out;
    for (const char *c = text; *c;) {
        char *p = nullptr;
        const char *name = nullptr;
        const int n = has_kind(kinds, *c) && !escaped(text, c) ? scan(c, &p, &name) : -1;
        if (n < 0 || n >= static_cast<int>(names.size())) {
            if (n >= 0) { /* a variable the window does not name stays as written */
                out.append(c, static_cast<size_t>(p - c));
                c = p;
                continue;
            }
            out += *c++;
            continue;
        }
        const std::string &fresh = names[static_cast<size_t>(n)];
        const bool was_braced = c[1] == '{';
        const bool numbered = is_digit(c[1]);
        const bool digit_name = !fresh.empty() && is_digit(fresh[0]);
        const char next = *p;
        bool braces = was_braced;
        if (was_braced && digit_name && !is_digit(next)) braces = false;
        if (numbered && (std::isalpha(static_cast<unsigned char>(next)) || next == '_') && !digit_name)
            braces = true;
        out += *c;
        out += braces ? "{" + fresh + "}" : fresh;
        c = p;
    }
    return out;
}

int RenameVariablesInWindow(const char *kinds, const std::vector<std::string> &names, unitptr wdw) {
    if (!kinds || !wdw) return 0;
    rewrite_window(wdw, [&](const char *text) { return RenameVariablesInString(kinds, text, names); });
    ctrl_unit(T_GET_PINS, wdw);
    return 1;
}

int RenameVariablesForIcon(const char *kinds, const std::vector<std::string> &names, unitptr icon) {
    walk_icon(kinds, icon, [&](const char *k, unitptr w) { RenameVariablesInWindow(k, names, w); });
    return 1;
}

int RenameVariablesForAllSubunitsOf(const char *kinds, const std::vector<std::string> &names,
                                    unitptr icon) {
    walk_subunits(kinds, icon, [&](const char *k, unitptr s) { RenameVariablesForIcon(k, names, s); });
    return 1;
}

std::string UpdateVariables(const char *kinds, const char *text, unitptr localWdw) {
    std::string out;
    if (!text) return out;
    unitptr gw = GlobalVarWdw();
    for (const char *c = text; *c;) {
        char *p = nullptr;
        const int n = has_kind(kinds, *c) && !escaped(text, c) ? scan(c, &p, nullptr) : -1;
        if (n < 0) {
            out += *c++;
            continue;
        }
        unitptr wdw = *c == '$' ? gw : localWdw;
        const int moved = NewPosOfVar(n);
        if (moved == n || !wdw) {
            out.append(c, static_cast<size_t>(p - c));
        } else if (moved < 0) {
            char *value = ValStr(n, wdw);
            if (!value) {
                out += *c + std::to_string(n);
            } else {
                const bool parens = !out.empty() && (out.back() == '+' || out.back() == '-') && isFloatNum(value);
                out += parens ? "(" + std::string(value) + ")" : std::string(value);
                std::free(value);
            }
        } else if (is_digit(c[1])) {
            out += *c + std::to_string(moved);
        } else {
            out.append(c, static_cast<size_t>(p - c));
        }
        c = p;
    }
    return out;
}

} // namespace vyr

extern "C" {

int RenameVariables(unitptr layoutWdw, unitptr icon) {
    if (!layoutWdw || !icon) return 1;
    ctrl_unit(T_SET_PINS, layoutWdw);
    const int n = num_input_entries_of(layoutWdw) - 11;
    const VyrIcon_ *r = VyrIconRecord(icon);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const char *field = vyr::text_of_field(layoutWdw, 4 + i);
        /* the name as it is stored: blanks around it are no part of it */
        std::string name = field ? field : "";
        name.erase(0, name.find_first_not_of(" \t\n"));
        name.erase(name.find_last_not_of(" \t\n") + 1);
        if (name.empty()) name = std::to_string(i);
        /* A variable the new layout drops keeps the name its references
         * use, so that they are still found when they are frozen. */
        const vyr::Renumbering &table = vyr::renumbering();
        if (i < table.old_count && vyr::NewPosOfVar(i) < 0)
            name = r && i < r->n_varnames && r->varnames[i] ? r->varnames[i] : std::to_string(i);
        names.push_back(name);
    }
    vyr::OwnerScope previous;
    VyrResolveVarsWithSlotsOf(icon);
    /* The top level's variables are "@" to its own units and "$" at every
     * depth: both kinds follow, as when they are renumbered or frozen. */
    vyr::RenameVariablesForAllSubunitsOf(icon == guRootIcon ? "@$" : "@", names, icon);
    return 1;
}

int UpdateVarsForWdw(const char *kinds, unitptr wdw) {
    if (!kinds || !wdw) return 0;
    unitptr local = guCurrentDefWdw;
    rewrite_window(wdw, [&](const char *text) { return vyr::UpdateVariables(kinds, text, local); });
    simplifyNumVals(wdw);
    ctrl_unit(T_GET_PINS, wdw);
    return 1;
}

int UpdateVarsForIcon(const char *kinds, unitptr icon) {
    walk_icon(kinds, icon, [](const char *k, unitptr w) { UpdateVarsForWdw(k, w); });
    return 1;
}

int UpdateVarsForAllSubunitsOf(unitptr icon, const char *kinds) {
    walk_subunits(kinds, icon, [](const char *k, unitptr s) { UpdateVarsForIcon(k, s); });
    return 1;
}

int ReplaceVarsByValuesForWdw(int, const char *kinds, unitptr wdw) {
    if (!kinds || !wdw) return 0;
    unitptr local = guCurrentDefWdw;
    rewrite_window(wdw, [&](const char *text) { return vyr::substitute(kinds, text, wdw, local); });
    simplifyNumVals(wdw);
    ctrl_unit(T_GET_PINS, wdw);
    return 1;
}

int ReplaceVarsByValuesForIcon(int, const char *kinds, unitptr icon) {
    walk_icon(kinds, icon, [](const char *k, unitptr w) { ReplaceVarsByValuesForWdw(0, k, w); });
    return 1;
}

int ReplaceVarsForAllSubunitsOf(unitptr icon, const char *kinds) {
    walk_subunits(kinds, icon, [](const char *k, unitptr s) { ReplaceVarsByValuesForIcon(0, k, s); });
    return 1;
}

int ReplaceAllVarsInContainer(unitptr icon, const char *kinds) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        if (isIconUnit(s)) {
            ReplaceVarsByValuesForIcon(0, kinds, s);
            if (has_kind(kinds, '$')) ReplaceVarsForAllSubunitsOf(s, "$");
        } else if (VyrIsAnnotationUnit(s)) {
            ReplaceVarsByValuesForAnnotation(kinds, s);
        }
    }
    return 1;
}

} // extern "C"

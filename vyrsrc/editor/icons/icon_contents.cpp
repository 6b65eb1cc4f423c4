/* What an icon holds: its user dialog fields, its sub-icons matched with its unit's subunits, clearing its contents, and which of its dialogs use dialog variables.
 *
 * Variable-use bits of an icon record: bit 0 some dialog refers to a local
 * variable ("@name"), bit 1 to a global one ("$name"). */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "circuit_files/circuit_files.h"
#include "icons/icon_operations.h"
#include "program/main_loop.h"

namespace {

// Keeps icon records in step with the dialogs, sub-icons and units that belong to them. Dialogs
// are handed over, forgotten or duplicated as one group with their layout and variable names.
// Variable use is read from the dialog texts as bits; an icon joins the global bit of its
// sub-icons to its own bits and stores the result in var_usage. Drawing reads that stored value,
// so a changed dialog text shows up only after VyrIconUsesVariables has run again.
constexpr int kLocal = 1, kGlobal = 2;

int user_dialog_bits(unitptr dialog) { return dialog ? VyrWindowUsesVariables(dialog) : 0; }

void redraw_icon_where_shown(unitptr container, unitptr icon) {
    for (int row : {VYR_MODULE_ROW, VYR_CIRCUIT_ROW}) {
        VyrIconWdw_ &w = gasIconWdw[row];
        if (w.icon == container && w.visible && w.window >= 0) {
            // Drawing goes to the current window, so the one that was current is put back
            // afterwards; a negative number means there was none.
            const int window = rux_winget();
            rux_winset(w.window);
            ctrl_unit(W_REDRAW, icon);
            if (window >= 0) rux_winset(window);
        }
    }
}

} // namespace

extern "C" {

int VyrIconHasUserWdw(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r && r->use_window ? 1 : 0;
}

// Only pointers change hands: both records refer to the same dialogs and strings until the source
// is emptied with VyrClearUserWdws.
void VyrMoveUserWdws(unitptr source, unitptr destination) {
    VyrIcon_ *s = VyrIconRecord(source), *d = VyrIconRecord(destination);
    if (!s || !d) return;
    d->use_window = s->use_window;
    d->define_window = s->define_window;
    d->layout = s->layout;
    d->n_varnames = s->n_varnames;
    d->varnames = s->varnames;
}

// Nothing is freed here, because after VyrMoveUserWdws another record still uses the same
// pointers.
void VyrClearUserWdws(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    r->use_window = r->define_window = nullptr;
    r->layout = nullptr;
    r->n_varnames = 0;
    r->varnames = nullptr;
}

void VyrCopyUserWdws(unitptr source, unitptr destination) {
    VyrIcon_ *s = VyrIconRecord(source), *d = VyrIconRecord(destination);
    // A copy onto itself is refused, since it would replace the record's own dialogs by
    // duplicates.
    if (!s || !d || s == d) return;
    d->use_window = s->use_window ? copy_of_input_window(s->use_window, 0, 0, ROOT) : nullptr;
    d->define_window = s->define_window ? copy_of_input_window(s->define_window, 0, 0, ROOT) : nullptr;
    d->layout = s->layout ? rux_strdup(s->layout) : nullptr;
    // The count stays 0 until the array is filled, so a failed allocation leaves a record that
    // claims no names.
    d->n_varnames = 0;
    d->varnames = nullptr;
    if (s->n_varnames > 0 && s->varnames) {
        d->varnames = static_cast<char **>(std::calloc(static_cast<size_t>(s->n_varnames), sizeof(char *)));
        if (!d->varnames) return;
        for (int k = 0; k < s->n_varnames; ++k)
            d->varnames[k] = s->varnames[k] ? rux_strdup(s->varnames[k]) : nullptr;
        d->n_varnames = s->n_varnames;
    }
}

int VyrClearIconBox(unitptr icon, int all) {
    if (!icon) return 0;
    if (all) {
        auto removable = [](unitptr u) { return isIconUnit(u) || (gpVyrIsNoteUnit && gpVyrIsNoteUnit(u)); };
        for (;;) {
            // Each round starts again from the end, because removing an icon also removes wires
            // and a remembered neighbour could be one of them.
            unitptr u = icon->last;
            while (u && !removable(u)) u = u->pred;
            if (!u) break;
            if (isIconUnit(u))
                VyrRemoveIconWithWires(u);
            else
                remove_unit(u);
        }
        return 1;
    }
    for (unitptr u = icon->last; u;) {
        unitptr before = u->pred;
        if (isIconUnit(u) && isSelected(u)) {
            VyrRemoveIconWithWires(u);
            u = icon->last; /* wires before it may have gone too */
            continue;
        }
        u = before;
    }
    VyrMoveAnnotations(icon, nullptr);
    return 1;
}

// Pairs icons and subunits by position. Children without an icon record use up no subunit: for
// icon A, a wire and icon B over subunits u1 and u2, A gets u1 and B gets u2.
void VyrCheckAndUpdateSubIcons(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit || (unit->flags & UNIT_EXPORTS_METHODS) || rux_is_thread_box(unit)) return;
    unitptr sub = unit->first;
    for (unitptr s = icon->first; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (!r) continue;
        if (!sub) break;
        // The unit must be right before the recursion, which starts from it to find the next
        // level's subunits.
        if (r->unit != sub) r->unit = sub;
        VyrCheckAndUpdateSubIcons(s);
        sub = sub->succ;
    }
}

void UpdateWireEditWdw(unitptr icon) {
    unitptr wire = guSelectedWire;
    if (wire && wire->host == icon) {
        VyrEditWire(icon, 1);
    } else {
        VyrEditWire(icon, 0);
        // The selection is put back after the call, so a wire selected in another container stays
        // selected.
        guSelectedWire = wire;
    }
}

// Counts all levels: two sub-icons, one of them holding three more, give 5.
int NumSubIcons(unitptr icon) {
    int n = 0;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) n += 1 + NumSubIcons(s);
    return n;
}

// Tests the character after the marker and leaves the marker itself to the caller: "@x1" passes,
// "@1" does not.
int VyrIsVarname(const char *at) {
    if (!at || !at[0]) return 0;
    const unsigned char c = static_cast<unsigned char>(at[1]);
    return std::isalpha(c) || c == '_' ? 1 : 0;
}

int VyrWindowUsesVariables(unitptr dialog) {
    if (!dialog || dialog->nout < 2) return 0;
    int bits = 0;
    // Field 0 is skipped, and of the others only the first pin is read, if it is text. "@file $1"
    // yields 1 | 2 = 3, which ends the search early.
    for (int k = 1; k < dialog->nout && bits != (kLocal | kGlobal); ++k) {
        field *f = dialog->out[k];
        if (!f || f->np < 1 || t_of_p(f->p[0]) != 't') continue;
        const char *text = static_cast<const char *>(get_adr(f->p[0]));
        for (const char *c = text; c && *c && bits != (kLocal | kGlobal); ++c) {
            if (*c != '@' && *c != '$') continue;
            if (std::isdigit(static_cast<unsigned char>(c[1])) || VyrIsVarname(c))
                bits |= *c == '@' ? kLocal : kGlobal;
        }
    }
    return bits;
}

int IconUsesVariables(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    // A user dialog takes the place of the creation and configuration dialogs, so their texts no
    // longer count.
    if (r->use_window) return user_dialog_bits(r->use_window);
    return user_dialog_bits(r->creation_dialog) | user_dialog_bits(r->config_dialog);
}

int VyrIconUsesVariables(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    int bits = IconUsesVariables(icon);
    if (!(bits & kGlobal)) {
        for (unitptr s = icon->first; s; s = s->succ) {
            if (!isIconUnit(s)) continue;
            // A value above 1 is 2 or 3, so the global bit is set. Local use stays with the
            // sub-icon and does not rise to its container.
            if (VyrIconUsesVariables(s) > 1) {
                bits |= kGlobal;
                break;
            }
        }
    }
    r->var_usage = bits;
    return bits;
}

int SubIconUsesGlobalVariables(unitptr icon) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s) && VyrIconUsesVariables(s) > 1) return kGlobal;
    return 0;
}

void NoGlobalVariables(unitptr icon) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (VyrIcon_ *r = VyrIconRecord(s)) {
            // Only the stored bit is cleared; the dialogs keep their text, so a later
            // VyrIconUsesVariables can set it again.
            r->var_usage &= ~kGlobal;
            NoGlobalVariables(s);
        }
}

int VyrSelectedIconsUseLocalVariables(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (unitptr s = shown ? shown->first : nullptr; s; s = s->succ)
        if (isIconUnit(s) && isSelected(s) && (VyrIconUsesVariables(s) & kLocal)) return 1;
    return 0;
}

void VyrNoHighlights(unitptr container) {
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (!r) continue;
        // The flag goes first because the redraw picks the tile colour from it.
        r->flags &= ~VYR_ICON_HIGHLIGHTED;
        redraw_icon_where_shown(container, s);
    }
}

} // extern "C"

/* Copies and moves of icons: one icon copied through a circuit text, the selection copied with the wires between its icons, and selected icons moved into another container.
 *
 * A copy writes the icon's block (and, for a normal copy, its unit's data)
 * to an unnamed temporary file and reads it back into the destination: the
 * reader makes the copy exactly as it would make the icon from a circuit
 * file. The file has no name in any shared directory and is closed on every
 * path. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

// Duplicates icons through a stream and moves icons by changing their hosts. A single copy comes
// back through the global guSelectedIcon, and guStrictCopyOrig holds the original's unit only
// while a strict copy is being made, so copies cannot be nested. A group copy makes the icons
// first and then the wires, whose ends are looked up in two parallel lists. A move drops the wires
// that would cross the border, then takes each icon's unit along with the icon.
unitptr guStrictCopyOrig = nullptr;

namespace {

/* The copy's by-reference state follows the original's. */
void copy_reference(unitptr icon, unitptr copy) {
    VyrIcon_ *r = VyrIconRecord(icon), *c = VyrIconRecord(copy);
    if (!r || !c || !(r->flags & VYR_ICON_BY_REF)) return;
    c->flags |= VYR_ICON_BY_REF;
    // The copy gets a string of its own, so either icon can later be removed without touching the
    // other's origin.
    std::free(c->origin);
    c->origin = r->origin ? rux_strdup(r->origin) : nullptr;
}

bool same_circuit(unitptr a, unitptr b) { return getTopLevelIcon(a) == getTopLevelIcon(b); }

/* Restores the shift and by-reference flag of the icon being copied. */
struct WrittenIcon {
    VyrIcon_ *record;
    unitptr icon;
    float x, y;
    int flags;
    // The original itself is altered, because the saver writes from the live record. With a shift
    // of 10 an icon at (100, 200) is written at (110, 190). The record is read without a test, so
    // the caller must have checked that it exists.
    WrittenIcon(unitptr i, bool strict, float shift)
        : record(VyrIconRecord(i)), icon(i), x(VyrIconX(i)), y(VyrIconY(i)), flags(record->flags) {
        VyrSetIconXY(icon, x + shift, y - shift);
        if (!strict) record->flags &= ~VYR_ICON_BY_REF;
    }
    ~WrittenIcon() {
        // Only the by-reference bit is restored; changes made to other flags in the meantime are
        // kept.
        record->flags = (record->flags & ~VYR_ICON_BY_REF) | (flags & VYR_ICON_BY_REF);
        VyrSetIconXY(icon, x, y);
    }
};

} // namespace

extern "C" {

unitptr CopyOfIcon_1(int strict, unitptr icon, unitptr destination) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !isIconUnit(destination)) return nullptr;
    FILE *file = std::tmpfile();
    if (!file) {
        AlertBox("Error: cannot write temp file for copy!%n");
        return nullptr;
    }
    if (icon != guRootIcon && icon->host) VyrResolveVarsWithSlotsOf(icon->host);
    {
        // The inner block ends before reading starts, so the original has its own position and
        // flag back by the time the copy is made.
        WrittenIcon written(icon, strict != 0, static_cast<float>(giShiftOfCopy));
        VyrSaveIcon(file, icon);
        if (!strict && r->unit) save_unit(file, r->unit);
    }
    std::fflush(file);
    // A stream that was written must be repositioned before it can be read.
    std::rewind(file);

    guStrictCopyOrig = strict ? r->unit : nullptr;
    // Cleared so that a load which makes no icon yields null here and not the earlier selection.
    guSelectedIcon = nullptr;
    load_icon_unit(file, destination);
    unitptr copy = guSelectedIcon;
    // Accepted is only a new icon that sits directly in the destination.
    if (copy && (!isIconUnit(copy) || copy->host != destination || copy == icon)) copy = nullptr;
    if (!copy) {
        if (guSelectedIcon && guSelectedIcon != icon && isIconUnit(guSelectedIcon) &&
            guSelectedIcon->host == destination)
            RemoveUnit(guSelectedIcon);
        guSelectedIcon = nullptr;
        guStrictCopyOrig = nullptr;
        std::fclose(file);
        return nullptr;
    }
    copy_reference(icon, copy);
    if (!strict && r->unit && VyrUnitOfIcon(copy)) {
        const int trace = RUX_TRACE;
        RUX_TRACE = -1;
        // The unit's data follows the icon block in the file, so it can only be read after
        // load_icon_unit. Tracing is off meanwhile, and a failure is reported but the copy is
        // kept.
        const int loaded = load_unit(file, VyrUnitOfIcon(copy));
        RUX_TRACE = trace;
        if (loaded < 0) error_msg(0, "Copy-Icon", 0, "error when copying data!");
    }
    guStrictCopyOrig = nullptr;
    std::fclose(file);
    if (r->unit && (r->unit->flags & UNIT_EXPORTS_METHODS))
        VyrCopyParametersForVirtualMethods(r->unit, VyrUnitOfIcon(copy));
    return copy;
}

unitptr CopyOfIcon(unitptr icon, unitptr destination) {
    unitptr copy = CopyOfIcon_1(0, icon, destination);
    if (copy && VyrUnitOfIcon(copy)) ctrl_unit(-38, VyrUnitOfIcon(copy));
    return copy;
}

unitptr VyrStrictCopyOfIcon(unitptr icon, unitptr destination) {
    return CopyOfIcon_1(1, icon, destination);
}

// The first list ends with null and the second runs parallel to it. Null comes back for an icon
// that is not listed and also for one whose copy failed.
unitptr findCopyOfIcon(unitptr icon, unitptr *copied, unitptr *copies) {
    for (int k = 0; copied && copied[k]; ++k)
        if (copied[k] == icon) return copies[k];
    return nullptr;
}

field *findCopyOfField(field *f, unitptr unit) {
    if (!f || !unit) return nullptr;
    const bool out = is_out_f(f) == 1;
    field **own = out ? f->u->out : f->u->inp;
    const int n = out ? f->u->nout : f->u->ninp;
    // Fields correspond by position: the third output maps to the unit's third output, or to null
    // if it has fewer.
    for (int k = 0; k < n; ++k)
        if (own[k] == f) return out ? (k < unit->nout ? unit->out[k] : nullptr)
                                    : (k < unit->ninp ? unit->inp[k] : nullptr);
    return nullptr;
}

int VyrCopySelectedIcons(unitptr source, unitptr destination) {
    if (!isIconUnit(source) || !isIconUnit(destination)) return 0;
    /* the lists grow: a larger selection is copied whole */
    std::vector<unitptr> icons, wires;
    // The lists are complete before the first copy is made, as source and destination may be the
    // same container and copies would then join the list being walked.
    for (unitptr s = source->first; s; s = s->succ) {
        if (isIconUnit(s) && isSelected(s))
            icons.push_back(s);
        else if (isWireUnit(s) && (isSelected(VyrWireSourceIcon(s)) || isSelected(VyrWireDestIcon(s))))
            wires.push_back(s);
    }
    std::vector<unitptr> copies(icons.size(), nullptr);
    // This null ends the list for findCopyOfIcon, which is why the copy loop stops one entry
    // short.
    icons.push_back(nullptr);
    rux_mask_windows();
    for (size_t k = 0; k + 1 < icons.size(); ++k) {
        copies[k] = CopyOfIcon(icons[k], destination);
        if (copies[k]) VyrSetIconId(copies[k]);
    }
    rux_unmask_windows();
    copies.push_back(nullptr);
    for (unitptr c : copies)
        if (c) VyrSelectIcon(c);
    for (unitptr w : wires) {
        // An end outside the selection has no copy and is passed on as null.
        unitptr a = findCopyOfIcon(VyrWireSourceIcon(w), icons.data(), copies.data());
        unitptr b = findCopyOfIcon(VyrWireDestIcon(w), icons.data(), copies.data());
        IruxallCopyOfWire(w, a, b, destination);
    }
    VyrCopySelectedAnnotations(source, destination);
    VyrDeselectAllSubicons(destination);
    VyrFindWindowHosts(destination);
    int n = 0;
    for (unitptr c : copies) {
        if (!c) continue;
        // Everything in the destination was deselected above, so the copies end up as its
        // selection.
        VyrSelectIcon(c);
        VyrExecInitMethods(c);
        ++n;
    }
    rux_immediate_join();
    return n;
}

int CanBeDestinationOfGroup(unitptr destination, unitptr source) {
    for (unitptr d = destination; d && d != ROOT; d = d->host)
        if (isIconUnit(d) && isSelected(d) && d->host && d->host->host == source) return 0;
    return 1;
}

// Returns how many annotations, icons and wires moved, or 0 when the move is refused.
int MoveIcons(unitptr source, unitptr destination, const char *text, int full) {
    if (!isIconUnit(source) || !isIconUnit(destination) || source == destination) return 0;
    VyrDeselectIcon(source);
    VyrDeselectIcon(destination);
    if (guSelectedIcon == source || guSelectedIcon == destination) guSelectedIcon = nullptr;
    /* the destination inside a moved icon, or a moved icon itself */
    if (!CanBeDestinationOfGroup(destination, source)) return 0;
    // Such a move would hang an icon below itself and close the host chain into a loop.
    for (unitptr d = destination; d && d != ROOT; d = d->host)
        if (d->host == source && isSelected(d)) return 0;

    deselectSubIcons(0, destination, !giDoHide);
    int count = VyrMoveAnnotations(source, destination);
    if (count < 0) count = 0;
    for (unitptr w = source->first; w;) {
        unitptr next = w->succ;
        if (isWireUnit(w)) {
            const bool a = isSelected(VyrWireSourceIcon(w)) != 0, b = isSelected(VyrWireDestIcon(w)) != 0;
            // A wire with one selected end would join icons in different containers, so it goes.
            // With both ends selected it moves along, with neither it stays.
            if (a != b) {
                if (guSelectedWire == w) guSelectedWire = nullptr;
                remove_unit(w);
            }
        }
        w = next;
    }
    VyrResolveVarsWithSlotsOf(source);
    const bool same = same_circuit(source, destination);
    const int from = same ? 0 : VyrGetCircuitOf(source), to = same ? 0 : VyrGetCircuitOf(destination);

    // Collected first, because changing a unit's host also changes the succ link the walk depends
    // on.
    std::vector<unitptr> moving;
    for (unitptr s = source->first; s; s = s->succ) {
        if (isIconUnit(s) && isSelected(s))
            moving.push_back(s);
        else if (isWireUnit(s) && isSelected(VyrWireSourceIcon(s)) && isSelected(VyrWireDestIcon(s)))
            moving.push_back(s);
    }
    unitptr target = VyrUnitOfIcon(destination);
    for (unitptr s : moving) {
        if (full)
            rux_change_host(s, destination);
        else
            rux_change_host0(s, destination);
        if (isIconUnit(s)) {
            // The unit follows its icon, as sub-icons and subunits are matched by position.
            if (unitptr u = VyrUnitOfIcon(s); u && target) {
                if (full)
                    rux_change_host(u, target);
                else
                    rux_change_host0(u, target);
            }
            RepositionLastIcon(destination);
            ReplaceVarsByValuesForIcon(0, text, s);
            // The replacement may have removed variables from the dialogs, so the stored usage is
            // worked out anew.
            VyrIconUsesVariables(s);
            // Both numbers are 0 for a move within one circuit, and the ids then stay as they are.
            if (from != to) VyrAdaptIconIdsForNewCircuit(s, from, to);
        } else {
            ctrl_unit(W_REDRAW, s);
        }
        ++count;
    }
    if (full)
        for (unitptr s = destination->first; s; s = s->succ)
            if (unitptr u = VyrUnitOfIcon(s)) rux_reconnect_use_method(u);
    return count;
}

int VyrMoveIcons(unitptr source, unitptr destination, const char *text) {
    return MoveIcons(source, destination, text, 1);
}

int VyrMoveIcons0(unitptr source, unitptr destination, const char *text) {
    return MoveIcons(source, destination, text, 0);
}

} // extern "C"

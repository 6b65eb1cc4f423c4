/* The order of a container icon's queue: icons by position (x from left to
 * right, then top to bottom) with their units in the same order in the
 * represented container, then the wires, then the notes unit; the layout of
 * the icons of a folder; and the operator and operand marks.
 *
 * The execution order of units follows from the icons' places, so every
 * addition of an icon, wire or note ends with RepositionLastIcon. */
#include <algorithm>
#include <cmath>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

extern "C" {

int (*gpVyrIsNoteUnit)(unitptr u) = nullptr;

} // extern "C"

namespace {

bool is_note(unitptr u) { return u && gpVyrIsNoteUnit && gpVyrIsNoteUnit(u); }
bool is_wire(unitptr u) { return isWireUnit(u) != 0; }

/* The icon's place among the icons before the first wire or note: the
 * index of the first one that does not come before it, or -1. */
int place_of(unitptr icon, unitptr container) {
    int k = 0;
    for (unitptr u = container->first; u && u != icon; u = u->succ, ++k) {
        if (is_wire(u) || is_note(u)) break;
        if (!isPriorIcon(u, icon)) return k;
    }
    return -1;
}

void mark_following_icons(unitptr op_icon, int n) {
    for (unitptr u = op_icon->succ; u && n > 0; u = u->succ) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (!r) continue;
        r->operand = 1;
        --n;
    }
}

/* The operand a subunit of an operator refers to, or null. */
unitptr operand_of_subunit(unitptr s) {
    if (rux_is_virtual_unit(s)) return getOperandOf(s);
    const int q = iOpndOfVirtualRpcUnit(s);
    return q == 0 ? nullptr : nth_successor_of(s->host, q);
}

void mark_referred_operands(unitptr op_icon, unitptr unit) {
    for (unitptr s = unit->first; s; s = s->succ) {
        unitptr operand = operand_of_subunit(s);
        if (!operand || operand->host != unit->host) continue;
        for (unitptr u = op_icon->succ; u; u = u->succ) {
            VyrIcon_ *r = VyrIconRecord(u);
            if (r && r->unit == operand) {
                r->operand |= 1;
                break;
            }
        }
    }
}

} // namespace

extern "C" {

void VyrQueueAtEnd(unitptr u) {
    if (!u || !u->host) return;
    /* a unit out of its queue is appended by a negative position */
    unqueue(u);
    queue_unit(u, -1);
}

void RepositionLastIcon(unitptr container) {
    if (!container || !container->last) return;
    unitptr last = container->last;
    if (is_note(last)) return;
    if (is_wire(last)) {
        if (is_note(last->pred)) VyrQueueAtEnd(last->pred);
        return;
    }
    unitptr icon = last;
    /* icons come before wires and notes: an icon added behind one it
     * follows stands in its place already (as every icon of a file read
     * in order does) */
    if (!icon->pred || isPriorIcon(icon->pred, icon)) return;
    unitptr notes = nullptr;
    for (unitptr u = icon->pred; u;) {
        unitptr before = u->pred;
        if (is_wire(u)) VyrQueueAtEnd(u);
        else if (is_note(u)) notes = u;
        u = before;
    }
    if (notes) VyrQueueAtEnd(notes);
    const int k = place_of(icon, container);
    if (k < 0) return;
    queue_unit(icon, k);
    unitptr unit = VyrUnitOfIcon(icon);
    if (unit && unit->host) queue_unit(unit, k);
}

void markOperatorsAndOperands(unitptr container) {
    if (!container) return;
    for (unitptr u = container->first; u; u = u->succ)
        if (VyrIcon_ *r = VyrIconRecord(u)) r->operand = r->operator_mark = 0;
    for (unitptr u = container->first; u; u = u->succ) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (!r || !r->unit) continue;
        r->operator_mark = isOperator(r->unit);
        if (!r->operator_mark) continue;
        const int n = r->unit->nops;
        if (n >= 1) mark_following_icons(u, n);
        else if (n == 0) mark_referred_operands(u, r->unit);
    }
}

int VyrArrangeIcons(unitptr container) {
    if (!container) return 0;
    const int n = getNumIconsInQueue(container);
    if (n == 0) return 0;
    const bool bottom_menu = VyrNewGui() != 0;
    float W, H;
    if (bottom_menu) {
        W = static_cast<float>(gasIconWdw[VYR_CIRCUIT_ROW].width);
        H = std::trunc(0.32f * static_cast<float>(gasIconWdw[VYR_CIRCUIT_ROW].height));
    } else {
        W = static_cast<float>(gasIconWdw[VYR_MODULE_ROW].width);
        H = static_cast<float>(gasIconWdw[VYR_MODULE_ROW].height);
    }
    const float h = 80.0f - static_cast<float>(giVyrSqueezeDy) * gfRuxCurrentFontDy;
    const float step = (n > 20 && bottom_menu) ? 89.0f : 95.0f;
    const float margin = 15.0f;
    float pitch = h + margin;
    const int rows = static_cast<int>((H - margin) / pitch);
    /* the columns the row break below really leaves: a row ends once the
     * next icon would reach the right edge, and holds at least one icon */
    int columns = 1;
    while (margin + static_cast<float>(columns + 1) * step < W) ++columns;
    if (n > rows * columns) {
        const int lines = (n + columns - 1) / columns;
        /* one row holds them all: nothing overlaps */
        if (lines > 1) pitch = std::max(0.0f, (H - 30.0f - h) / static_cast<float>(lines - 1));
    }
    float x = margin, y = H - h - margin;
    for (unitptr u = container->first; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        VyrSetIconXY(u, x, y);
        x += step;
        if (x + step >= W) {
            x = margin;
            y -= pitch;
        }
    }
    return 0;
}

} // extern "C"

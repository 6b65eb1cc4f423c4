/* The highlight of the icon under the pointer: at most one icon carries it
 * (flag VYR_ICON_HIGHLIGHTED, guHighlightedIcon), in all windows together,
 * and only it reacts to the buttons.
 *
 * Among overlapping icons under the pointer the one nearest in the queue
 * to the icon highlighted so far wins, so the highlight stays put while
 * the pointer stays on it. */
#include <cmath>
#include <vector>

#include "editor.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"

namespace {

bool highlighted(const VyrIcon_ *r) { return (r->flags & VYR_ICON_HIGHLIGHTED) != 0; }

bool in_folder_box(unitptr icon) {
    return icon && icon->host && icon->host == gasIconWdw[VYR_MODULE_ROW].icon;
}

bool bottom_menu_shows_folder() { return VyrNewGui() && VyrBottomMenuActive(); }

/* A folder icon drawn into the bottom menu, which lies outside the clip
 * rectangle that keeps the circuit above the menu. */
void draw_in_bottom_menu(unitptr icon) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    if (!vyr::row_on_screen(circuit)) return;
    vyr::KeepWindow keep(circuit.window);
    rux_no_clipping();
    vyr::draw_unit(icon);
    ClipRectangle();
}

void redraw(unitptr icon) {
    unitptr host = icon->host;
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    const VyrIconWdw_ &modules = gasIconWdw[VYR_MODULE_ROW];
    if (host && host == circuit.icon) {
        if (!vyr::row_on_screen(circuit)) return;
        vyr::KeepWindow keep(circuit.window);
        vyr::draw_unit(icon);
        RedrawWiresOf(host, icon, 0);
    } else if (in_folder_box(icon)) {
        if (vyr::row_on_screen(modules)) {
            vyr::KeepWindow keep(modules.window);
            vyr::draw_unit(icon);
        } else if (bottom_menu_shows_folder()) {
            draw_in_bottom_menu(icon);
        }
    }
}

/* Steps from one icon to another along the queue in one direction, while
 * the units passed are icons; -1 when the walk stops before reaching it. */
int steps_to(unitptr from, unitptr to, bool forwards) {
    int n = 0;
    unitptr u = from;
    while (u && isIconUnit(u)) {
        if (u == to) return n;
        u = forwards ? u->succ : u->pred;
        ++n;
    }
    return u == to ? n : -1;
}

} // namespace

extern "C" {

void VyrHighlightIcon(int on, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || highlighted(r) == (on != 0)) return;
    if (!on) {
        r->flags &= ~VYR_ICON_HIGHLIGHTED;
        if (guHighlightedIcon == icon) guHighlightedIcon = nullptr;
    } else {
        r->flags |= VYR_ICON_HIGHLIGHTED;
        /* the highlight moves: the icon that had it, in whichever window it
         * stands, is drawn plain again */
        unitptr old = guHighlightedIcon;
        guHighlightedIcon = icon;
        if (old && old != icon) {
            if (VyrIcon_ *o = VyrIconRecord(old)) o->flags &= ~VYR_ICON_HIGHLIGHTED;
            redraw(old);
        }
    }
    redraw(icon);
}

int Distance(unitptr from, unitptr to) {
    if (!from) return 999999;
    const int forwards = steps_to(from, to, true);
    if (forwards >= 0) return forwards;
    const int backwards = steps_to(from, to, false);
    return backwards >= 0 ? backwards : 999999;
}

void VyrHighlightIcon1(float x, float y, unitptr icon) {
    if (!icon || !icon->host) return;
    unitptr host = icon->host;
    std::vector<unitptr> candidates;
    for (unitptr u = host->first; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        float ix = 0, iy = 0;
        VyrGetIconPos(&ix, &iy, u);
        if (VyrSelectsIcon(static_cast<int>(std::trunc(x - ix)), static_cast<int>(std::trunc(y - iy))))
            candidates.push_back(u);
    }
    /* the nearest to the present highlight, measured before it is taken away */
    unitptr winner = nullptr;
    int best = 9999999;
    for (unitptr c : candidates) {
        const int d = Distance(guHighlightedIcon, c);
        if (d < best) best = d, winner = c;
    }
    for (unitptr u = host->first; u; u = u->succ)
        if (isIconUnit(u) && u != winner) VyrHighlightIcon(0, u);
    if (winner) VyrHighlightIcon(1, winner);
}

} // extern "C"

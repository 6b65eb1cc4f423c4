/* The drawing of operator scopes; their computation from the operand
 * counts and the dragging of their sides build on these. */
#include "operator_scopes.h"

#include <algorithm>

#include "diagram_postscript.h"
#include "editor.h"
#include "icons.h"

namespace vyr {

// The horizontal run passes outside both icon and scope with 10 units to spare, so the connector
// crosses neither. For an icon at (100, 200) and a scope from (0, 100) to (200, 150), the icon's
// middle 240 is above 125: the run lies at max(150, 280) + 10 = 290, and the points are (140,
// 285), (140, 290), (100, 290), (100, 150).
void scope_connector(int ix, int iy, const VyrScope_ &s, int out[4][2]) {
    const int mid = (s.left + s.right) / 2;
    const bool above = iy + 40 >= (s.bottom + s.top) / 2;
    const int t = above ? std::max(s.top, iy + 80) + 10 : std::min(iy, s.bottom) - 10;
    out[0][0] = ix + 40, out[0][1] = above ? iy + 85 : iy - 5;
    out[1][0] = ix + 40, out[1][1] = t;
    out[2][0] = mid, out[2][1] = t;
    out[3][0] = mid, out[3][1] = above ? s.top : s.bottom;
}

} // namespace vyr

extern "C" {

VyrScope_ *getScopeFromIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? static_cast<VyrScope_ *>(r->scope) : nullptr;
}

void VyrDrawScope(int colour, unitptr icon) {
    const VyrScope_ *s = getScopeFromIcon(icon);
    // The container shown in the circuit window gets no scope of its own.
    if (!s || icon == gasIconWdw[VYR_CIRCUIT_ROW].icon) return;
    VyrDrawDashedFrame2i(s->left, s->bottom, s->right, s->top, colour);
    if (s->offset == 0) return;
    int p[4][2];
    vyr::scope_connector(static_cast<int>(VyrIconX(icon)), static_cast<int>(VyrIconY(icon)), *s, p);
    rux_color(colour);
    rux_dashed(1);
    // The screen takes scaled coordinates; the PostScript copy below gets the same points in world
    // units.
    rux_move2i(static_cast<int>(p[0][0] * gfVyrXScale), static_cast<int>(p[0][1] * gfVyrYScale));
    for (int i = 1; i < 4; ++i)
        rux_draw2i(static_cast<int>(p[i][0] * gfVyrXScale), static_cast<int>(p[i][1] * gfVyrYScale));
    rux_dashed(0);
    if (!vyr::ps_mirroring()) return;
    vyr::ps_text("newpath\n");
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 1);
    ps_color(colour);
    ps_move2i(p[0][0], p[0][1]);
    for (int i = 1; i < 4; ++i) ps_draw2i(p[i][0], p[i][1]);
    vyr::ps_text("S\n");
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 0);
}

void VyrDrawAllScopes(int colour, unitptr host) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    if (!host || !circuit.visible || circuit.window < 0) return;
    // Window and colour are put back at the end, so a caller in the middle of drawing can carry
    // on. Only direct members of host are visited.
    const int previous_window = rux_winget();
    const int previous_colour = rux_getcolor();
    rux_winset(circuit.window);
    for (unitptr u = host->first; u; u = u->succ)
        if (isIconUnit(u)) VyrDrawScope(colour, u);
    rux_color(previous_colour);
    if (previous_window >= 0) rux_winset(previous_window);
}

} // extern "C"

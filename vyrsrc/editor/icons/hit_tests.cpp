/* Hit tests of icons: a point to an icon, its move area, a button or a
 * field mark; the marks of fields and their centres, where wires end; and
 * the snapping of icon positions to the grid.
 *
 * Areas exclude their border (a point on an icon's edge is outside it);
 * field marks include theirs, so the centre line of a thin mark is hit. */
#include <cmath>
#include <initializer_list>

#include "editor.h"
#include "icons/icon_geometry.h"
#include "icons/icons.h"

namespace {

/* The editor window showing icon as its enclosing box, or null; the
 * current window wins when it shows it. */
VyrIconWdw_ *box_row(unitptr icon) {
    if (!icon) return nullptr;
    if (gpsCurrentIconWdw && gpsCurrentIconWdw->icon == icon) return gpsCurrentIconWdw;
    for (int r : {VYR_MODULE_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW})
        if (gasIconWdw[r].icon == icon) return &gasIconWdw[r];
    return nullptr;
}

int side_count(unitptr unit, bool output) { return unit ? (output ? unit->nout : unit->ninp) : 0; }

// The icon's height of 80 is cut into n equal bands, with band 0 at the greatest dy: n = 4 and dy
// = 30 give 4 * 50 / 80 = 2.5, so slot 2. A point in the area of a side without fields still
// returns 1, with index -1, so callers have to check the index.
int selects_side(float dx, float dy, int *index, unitptr icon, bool output) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return 0;
    if (!isInArea(static_cast<int>(dx), static_cast<int>(dy), output ? 11 : 10)) return 0;
    const int n = side_count(unit, output);
    *index = n > 0 ? static_cast<int>(static_cast<float>(n) * (80.0f - dy) / 80.0f) : -1;
    /* a point just inside the lower edge stays in the last slot */
    if (n > 0 && *index >= n) *index = n - 1;
    return 1;
}

// x and y must be in the frame getFieldGeom answers in: window coordinates when an editor window
// shows the icon as its box, otherwise the frame of the icon's own position.
bool in_mark(float x, float y, field *f, unitptr icon) {
    float x0, y0, x1, y1, step;
    if (!getFieldGeom(icon, f, &x0, &y0, &x1, &y1, &step)) return false;
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

} // namespace

extern "C" {

int isInArea(int x, int y, int row) {
    if (row < 0 || row >= 15) return 0;
    const vyr::IconRow &r = vyr::kIconRows[row];
    return r.x < x && x < r.x + r.w && r.y < y && y < r.y + r.h;
}

int VyrSelectsIcon(int dx, int dy) { return isInArea(dx, dy, 0); }

int VyrSelectsHighlightedIcon(float x, float y) {
    if (!guHighlightedIcon) return 0;
    return VyrSelectsIcon(static_cast<int>(x - VyrIconX(guHighlightedIcon)),
                          static_cast<int>(y - VyrIconY(guHighlightedIcon)));
}

int selectsMove(int dx, int dy) { return isInArea(dx, dy, 1); }

// Row k of the icon table names a button; it counts only if it lies in 0 to 2 and the caller's
// array holds a non-zero entry for it.
int selectsMethod(int k, int dx, int dy, const int buttons[3]) {
    if (k < 0 || k >= 15 || !isInArea(dx, dy, k)) return 0;
    const int b = vyr::kIconRows[k].button;
    return buttons && b >= 0 && b < 3 && buttons[b] ? 1 : 0;
}

int selectsInputField(float dx, float dy, int *index, unitptr icon) {
    return selects_side(dx, dy, index, icon, false);
}

int selectsOutputField(float dx, float dy, int *index, unitptr icon) {
    return selects_side(dx, dy, index, icon, true);
}

// Tests the whole band of a field, not its thin mark, and tries the input side first. It returns
// the unit behind the icon, where VyrSelectsField returns the icon itself, and it leaves *f
// untouched on a miss.
unitptr selectsField(float dx, float dy, field **f, unitptr icon) {
    int index = -1;
    bool output = false;
    if (selectsInputField(dx, dy, &index, icon)) output = false;
    else if (selectsOutputField(dx, dy, &index, icon)) output = true;
    else return nullptr;
    if (index < 0) return nullptr;
    unitptr unit = VyrUnitOfIcon(icon);
    if (f) *f = output ? unit->out[index] : unit->inp[index];
    return unit;
}

unitptr VyrSelectsField(float dx, float dy, field **f, unitptr icon) {
    field *found = nullptr;
    // The band test takes offsets from the icon, the mark test absolute positions, so the icon's
    // position is added back for the second.
    if (selectsField(dx, dy, &found, icon) &&
        in_mark(dx + VyrIconX(icon), dy + VyrIconY(icon), found, icon)) {
        if (f) *f = found;
        return icon;
    }
    if (f) *f = nullptr;
    return nullptr;
}

unitptr VyrSelectsBoxField(float x, float y, field **f, unitptr icon) {
    VyrIconWdw_ *row = box_row(icon);
    if (!row || (row->index != VYR_CIRCUIT_ROW && row->index != VYR_WIRE_ROW)) return nullptr;
    if (row->width <= 0 || row->height <= 0) return nullptr;
    // Brings window coordinates to the 80 by 80 icon frame of the band test: in a window 400 wide,
    // x = 200 becomes 40. The mark test below takes the unscaled x and y.
    const float sx = x * 80.0f / static_cast<float>(row->width);
    const float sy = y * 80.0f / static_cast<float>(row->height);
    field *found = nullptr;
    if (!selectsField(sx, sy, &found, icon)) return nullptr;
    VyrIconWdw_ *saved = gpsCurrentIconWdw;
    gpsCurrentIconWdw = row;
    const bool hit = in_mark(x, y, found, icon);
    // Put back before either return, so the switch of the current window does not outlast this
    // test.
    gpsCurrentIconWdw = saved;
    if (!hit) return nullptr;
    if (f) *f = found;
    return icon;
}

// Where icons overlap, the first one in the container's list wins.
unitptr selectsAnyField(float x, float y, field **f, unitptr container) {
    for (unitptr s = container ? container->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s)) continue;
        float ix, iy;
        VyrGetIconPos(&ix, &iy, s);
        if (selectsField(x - ix, y - iy, f, s)) return s;
    }
    return nullptr;
}

int getFieldGeom(unitptr icon, field *f, float *x0, float *y0, float *x1, float *y1, float *step) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit || !f) return 0;
    const bool output = is_out_f(f) == 1;
    const int n = side_count(unit, output);
    if (n <= 0) return 0;
    int i = id_of_f(f);
    if (i < 0) i = 0;
    const float ix = VyrIconX(icon), iy = VyrIconY(icon);
    float box[4], p;
    vyr::field_mark(ix, iy, n, i, output, box, &p);
    // For an enclosing box the mark becomes relative to the window and is stretched to its size:
    // with a width of 400, offsets 2 to 10 become 10 to 50.
    if (VyrIconWdw_ *row = box_row(icon)) {
        const float sx = static_cast<float>(row->width) / 80.0f;
        const float sy = static_cast<float>(row->height) / 80.0f;
        p *= sy;
        box[0] = (box[0] - ix) * sx, box[2] = (box[2] - ix) * sx;
        box[1] = (box[1] - iy) * sy, box[3] = (box[3] - iy) * sy;
        if (row->index == VYR_CIRCUIT_ROW) {
            if (output) {
                // Keeps the right end and the last third of the width: 350 to 400 becomes about
                // 383 to 400. Input marks shrink towards the left edge instead, and the wire
                // window keeps full marks.
                box[0] = (box[0] + 2 * box[2]) / 3;
            } else {
                box[0] /= 3;
                box[2] /= 3;
            }
        }
    }
    *x0 = box[0], *y0 = box[1], *x1 = box[2], *y1 = box[3];
    if (step) *step = p;
    return 1;
}

int getFieldPos(unitptr icon, field *f, float *x, float *y) {
    float x0, y0, x1, y1, step;
    if (!getFieldGeom(icon, f, &x0, &y0, &x1, &y1, &step)) return 0;
    *x = x0 + (x1 - x0) / 2;
    *y = y0 + (y1 - y0) / 2;
    return 1;
}

int snapIcon(unitptr icon) {
    const int g = giPrefSnap;
    if (g <= 0 || !isIconUnit(icon)) return 0;
    // Adding half a step before the integer division rounds to the nearest grid line: with g = 10,
    // 14 goes to 10 and 15 to 20.
    auto snap = [g](float c) {
        const int t = static_cast<int>(std::trunc(c + 0.5f * static_cast<float>(g)));
        return static_cast<float>((t / g) * g);
    };
    VyrSetIconXY(icon, snap(VyrIconX(icon)), snap(VyrIconY(icon)));
    return 1;
}

} // extern "C"

/* Drawing of icons: scaled primitives, wires, frames around icons, field
 * marks coloured by pin type, titles, the icon labels and the icon unit's
 * exec, which composes a whole icon. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "circuit_files/circuit_files.h"
#include "circuit_windows/diagram_postscript.h"
#include "editor.h"
#include "icons/icon_geometry.h"
#include "icons/icons.h"
#include "wires/operator_scopes.h"

extern "C" {
// Draws icons, wires, frames, field marks and titles on the screen, and mirrors part of this into
// a diagram stream. The entry point is exec_icon_unit: it rounds the position, picks the tile
// colours, walks the row table for buttons and their marks, then adds field marks and the title.
// Most primitives take unscaled coordinates and apply gfVyrXScale and gfVyrYScale themselves,
// while the stream receives unscaled values. Colour and dashing are modes that stay on until
// changed, so they are set before each use and dashing is switched off again.
int giDisplayIconTypes = 0;
// The number of font heights by which icons in the modules window are made shorter; 0 gives them
// full height.
int giVyrSqueezeDy = 1;
// The icon that the vyr_set_ functions act on; VyrSetIcon must choose it before they are called.
unitptr guIcon = nullptr;
int giScopeColor = 1;
/* Dummy and remote icons are made by the circuit reader and the remote
 * icons; until they exist no icon is either. */
int (*gpVyrIsDummyIcon)(unitptr icon) = nullptr;
int (*gpVyrIsRemoteIcon)(unitptr icon) = nullptr;
} // extern "C"

namespace {
/* The colour index of the labels of containers and thread boxes: black (11)
 * until start-up sets it, and for a name the colour table does not know. */
constexpr int kUnknownLabelColour = 11;
int g_container_label_colour = kUnknownLabelColour;
} // namespace

namespace {

// Truncates after scaling: 33 at a scale of 0.5 becomes pixel 16. Shapes that share an edge
// coordinate therefore meet on the same pixel.
int px(float x) { return static_cast<int>(x * gfVyrXScale); }
int py(float y) { return static_cast<int>(y * gfVyrYScale); }
// Whole numbers for the diagram stream, without the window's scale, so the zoom does not change
// the diagram.
int wi(float v) { return static_cast<int>(v); }

bool dummy_icon(unitptr icon) { return icon && gpVyrIsDummyIcon && gpVyrIsDummyIcon(icon); }
bool remote_icon(unitptr icon) { return icon && gpVyrIsRemoteIcon && gpVyrIsRemoteIcon(icon); }

/* The outline of a box into the diagram stream: left and top edges in a,
 * right and bottom edges in b. */
void ps_outline(float x0, float y0, float x1, float y1, int a, int b) {
    if (!vyr::ps_mirroring()) return;
    ps_color(a);
    ps_move2i(wi(x0), wi(y0));
    ps_draw2i(wi(x0), wi(y1));
    ps_draw2i(wi(x1), wi(y1));
    ps_color(b);
    ps_move2i(wi(x1), wi(y1));
    ps_draw2i(wi(x1), wi(y0));
    ps_draw2i(wi(x0), wi(y0));
}

/* A dashed outline on the screen (pixel floats) and into the stream. */
void dashed_frame(float x0, float y0, float x1, float y1, int colour) {
    rux_color(colour);
    rux_dashed(1);
    rux_move2(x0 * gfVyrXScale, y0 * gfVyrYScale);
    rux_draw2(x0 * gfVyrXScale, y1 * gfVyrYScale);
    rux_draw2(x1 * gfVyrXScale, y1 * gfVyrYScale);
    rux_draw2(x1 * gfVyrXScale, y0 * gfVyrYScale);
    rux_draw2(x0 * gfVyrXScale, y0 * gfVyrYScale);
    // The screen and the stream each have a dash mode, and each is switched off separately, or
    // later lines would come out dashed as well.
    rux_dashed(0);
    if (!vyr::ps_mirroring()) return;
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 1);
    ps_outline(x0, y0, x1, y1, colour, colour);
    if (vyr::ps_writing()) rux_ps_dashed(fpPostScript, 0);
}

/* The type character of a pin and, for void and special pins, its type's name. */
char pin_type(pin *p, const char **name) {
    *name = nullptr;
    // The owner pointer is read as a pin extension only if the flag says there is one; a plain pin
    // counts as type 's'.
    if (!(p->flags & PIN_HAS_EXTENSION)) return 's';
    const pinext *e = static_cast<const pinext *>(p->owner);
    if (e->td) *name = e->td->name;
    return e->type;
}

bool top_icon(unitptr icon) { return icon == gasIconWdw[VYR_CIRCUIT_ROW].icon; }

bool is_shown_box(unitptr icon) {
    // True for an icon whose contents one of the three windows is showing. Rows without an icon
    // are passed over.
    for (int r : {VYR_MODULE_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW})
        if (gasIconWdw[r].icon && gasIconWdw[r].icon == icon) return true;
    return false;
}

void draw_mark(const vyr::IconRow &row, float x, float y, float s, const char *text, int colour,
               float dy = 0) {
    const float w = static_cast<float>(rux_strwidth(text));
    // Centres the text in the row's width. At scale 1, with x 10, width 20 and a text 7 pixels
    // wide, it starts at 10 + 10 - 3.5 + 0.5 = 17. The added half makes the truncation below round
    // to the nearest pixel.
    const float xt = (x + static_cast<float>(row.w) / 2) * gfVyrXScale - w / 2 + 0.5f;
    // s lowers the mark in unscaled units, while dy is a shift in pixels added after scaling.
    const float yt = (y - s) * gfVyrYScale + 0.5f + dy;
    rux_color(colour);
    rux_cmov2(std::trunc(xt), std::trunc(yt));
    rux_charstr(text);
}

void by_reference_mark(const vyr::IconRow &row, float x, float y, float s) {
    const float w = static_cast<float>(rux_strwidth("^"));
    const float xt = (x + static_cast<float>(row.w) / 2) * gfVyrXScale - w / 2 + 0.5f;
    const float yt = (y - s) * gfVyrYScale + 0.5f;
    rux_color(-22);
    // Ends up two pixels above the place draw_mark would use, so the caret sits over the mark
    // already drawn there.
    rux_cmov2(std::trunc(xt), std::trunc(yt + 1) + 1);
    rux_charstr("^");
}

/* The marks of an icon in the circuit window, row by row. */
void circuit_mark(int k, const vyr::IconRow &row, float x, float y, float s, unitptr icon,
                  const VyrIcon_ *r, int c) {
    unitptr unit = r->unit;
    const bool by_ref = r->flags & VYR_ICON_BY_REF;
    // An icon placed directly in one that exports methods stands for a method and gets different
    // marks.
    const bool in_class = isIconUnit(icon->host) && VyrIconExportsMethods(icon->host);
    switch (k) {
    case 3:
        // The first match wins, so the order of these tests matters: an icon that exports methods
        // shows "+" even if it also has parameters.
        if (VyrIconExportsMethods(icon)) {
            draw_mark(row, x, y, s, "+", -22);
        } else if (unit && (rux_is_use_method(unit) || rux_is_virtual_method(unit))) {
            // The colour is 1 for a method not yet bound, 2 for a bound one with parameters and 3
            // for a bound one without.
            draw_mark(row, x, y, s, "&", !rux_method_is_bound(unit) ? 1 : IconHasParameters(icon) ? 2 : 3);
        } else if (unit && rux_is_thread_box(unit)) {
            if (rux_is_active_thread_box(unit)) draw_mark(row, x, y, s, "-", 0);
            else draw_mark(row, x, y, s, "t", -22);
        } else if (isContainer(unit)) {
            draw_mark(row, x, y, s, "o", -22);
        } else if (IconHasParameters(icon)) {
            draw_mark(row, x, y, s, "=", by_ref ? -22 : c, -1);
        } else if (unit && rux_is_use_named_unit(unit)) {
            draw_mark(row, x, y, s, "&", c);
        } else if (in_class) {
            if (IconHasParameters(icon->host)) draw_mark(row, x, y, s, "=", -22);
            // Leaves before the by-reference caret, which methods of a class do not get here.
            return;
        } else {
            draw_mark(row, x, y, s, "-", by_ref ? -22 : c);
        }
        if (by_ref) by_reference_mark(row, x, y, s);
        break;
    case 4:
        if (!VyrIconAllowsModify(icon)) break;
        if ((unit && r->use_window) || (unit && rux_is_virtual_method(unit)))
            draw_mark(row, x, y, s, "m", -22);
        else
            draw_mark(row, x, y, s, in_class ? "?" : "m", c);
        break;
    case 5:
        if (!in_class) draw_mark(row, x, y, s, "c", c);
        break;
    case 6:
        // The two flag bits are tested before the thread box and the window, so "z" hides all the
        // other marks of this row and "." hides "a" and "x".
        if (unit && (unit->flags & 0x40000u))
            draw_mark(row, x, y, s, "z", 3);
        else if (unit && (unit->flags & 0x20000u))
            draw_mark(row, x, y, s, ".", -22, gfRuxCurrentFontDy / 4);
        else if (unit && rux_is_active_thread_box(unit))
            draw_mark(row, x, y, s, "a", -22);
        else
            draw_mark(row, x, y, s, "x", r->app_window ? -22 : c);
        break;
    default: break;
    }
}

/* The marks of an icon in the modules window, from its definition's flags. */
void module_mark(int k, const vyr::IconRow &row, float x, float y, float s, const VyrIcon_ *r,
                 int c) {
    const VyrIconDefRuntime_ *rt = r->def ? r->def->rt : nullptr;
    // A definition without runtime data counts as having no flags, which leaves only the
    // by-reference caret possible.
    const int f = rt ? rt->flags : 0;
    if (k == 5 && (f & 0x01)) draw_mark(row, x, y, s, "?", c);
    if (k == 6 && (f & 0x02)) draw_mark(row, x, y, s, "e", c);
    if (k != 3) return;
    if (f & 0x10) {
        draw_mark(row, x, y, s, "*", c);
        // The star stands alone: neither the container marks nor the caret are added to it.
        return;
    }
    if (f & 0x40)
        draw_mark(row, x, y, s, "o", -22);
    else if (f & 0x80)
        draw_mark(row, x, y, s, "-", (f & 0x100) ? 0 : -22);
    if (r->flags & VYR_ICON_BY_REF) by_reference_mark(row, x, y, s);
}

bool inside_thread_box(unitptr unit) {
    // The search starts at the host, so a thread box does not count as being inside itself.
    for (unitptr h = unit ? unit->host : nullptr; h; h = h->host)
        if (rux_is_thread_box(h)) return true;
    return false;
}

} // namespace

extern "C" {

void VyrSetIconColors(const char *name) {
    const int id = rux_colorname_to_id(name ? name : "");
    // Results above 999 are taken as "name not found" and replaced, so the label colour can be
    // used without another check.
    g_container_label_colour = id > 999 ? kUnknownLabelColour : id;
}

int VyrContainerLabelColor(void) { return g_container_label_colour; }

/* ---------------- scaled primitives ---------------- */

void VyrDrawLine(float x0, float y0, float x1, float y1, int colour) {
    rux_color(colour);
    rux_move2i(px(x0), py(y0));
    rux_draw2i(px(x1), py(y1));
}

void VyrRectf(float x0, float y0, float x1, float y1) { rux_rectfi(px(x0), py(y0), px(x1), py(y1)); }

void VyrGridf(float x0, float y0, float x1, float y1) {
    rux_rectfi(px(x0), py(y0), px(x1), py(y1));
    DrawLineGrid(static_cast<float>(px(x0)), static_cast<float>(py(y0)), static_cast<float>(px(x1)),
                 static_cast<float>(py(y1)));
}

void VyrRectf2(float x0, float y0, float x1, float y1, int a, int b) {
    const int p0 = px(x0), p1 = px(x1), d = p1 - p0;
    // Both halves get the same width. From 0 to 10 the split is at 5; from 0 to 11 it is at 6 and
    // the right half runs on to 12, one pixel past the edge.
    const int split = d % 2 == 0 ? p0 + d / 2 : p0 + (d + 1) / 2;
    rux_color(a);
    rux_rectfi(p0, py(y0), split, py(y1));
    rux_color(b);
    rux_rectfi(split, py(y0), d % 2 == 0 ? p1 : p1 + 1, py(y1));
}

void VyrRectf3(float x0, float y0, float x1, float y1, int fill, int frame, int width) {
    rux_color(fill);
    rux_rectfi(px(x0), py(y0), px(x1), py(y1));
    // The frame is drawn one pixel further in on the left and right, whatever the zoom.
    rux_draw_frame(px(x0) + 1, py(y0), px(x1) - 1, py(y1), width, frame);
}

// Reaches the screen only; a caller that wants the tile in the diagram as well has to send it
// there, as exec_icon_unit does.
void VyrDrawTile(float x0, float y0, float x1, float y1, int fill, int a, int b) {
    rux_draw_tile(px(x0), py(y0), px(x1), py(y1), fill, a, b);
}

void VyrTile3(float x0, float y0, float x1, float y1, int fill, int frame, int width) {
    VyrDrawTile(x0, y0, x1, y1, fill, 16, 17);
    // The extra unit at the bottom and the right is added before scaling, so it grows with the
    // zoom, unlike the inset in VyrRectf3.
    rux_draw_frame(px(x0), py(y0 - 1), px(x1 + 1), py(y1), width, frame);
}

void VyrDrawFrame(float x0, float y0, float x1, float y1, int width, int colour) {
    rux_draw_frame(px(x0), py(y0), px(x1), py(y1), width, colour);
    // Unlike the filled shapes above, outlines also go into the diagram stream.
    ps_outline(x0, y0, x1, y1, colour, colour);
}

void VyrDrawBox(float x0, float y0, float x1, float y1, int a, int b) {
    const int X0 = px(x0), Y0 = py(y0), X1 = px(x1), Y1 = py(y1);
    rux_color(a);
    rux_move2i(X0, Y0);
    rux_draw2i(X0, Y1);
    rux_draw2i(X1, Y1);
    // The second colour continues from the corner (X1, Y1) where the first stopped, so no new move
    // is needed.
    rux_color(b);
    rux_draw2i(X1, Y0);
    rux_draw2i(X0, Y0);
    ps_outline(x0, y0, x1, y1, a, b);
}

void VyrDrawDashedFrame(float x0, float y0, float x1, float y1, int colour) {
    dashed_frame(x0, y0, x1, y1, colour);
}

void VyrDrawDashedFrame2i(int x0, int y0, int x1, int y1, int colour) {
    dashed_frame(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                 static_cast<float>(y1), colour);
}

void VyrArrowf(int direction, float x0, float y0, float x1, float y1) {
    rux_arrowfi(direction, px(x0), py(y0), px(x1), py(y1));
}

void VyrDrawArrow(int direction, float x0, float y0, float x1, float y1, int fill, int rim,
                  int third) {
    rux_arrow(direction, px(x0), py(y0), px(x1), py(y1), fill, rim, third);
}

void VyrDiamondf(float x0, float y0, float x1, float y1) {
    rux_diamondfi(px(x0), py(y0), px(x1), py(y1));
}

// Shows the bits of VyrIconUsesVariables: local use in colour 3, global use in colour 1, and for
// both the left half local and the right half global. With 0 nothing is drawn.
void VyrShowVarUsage(float x0, float y0, float x1, float y1, int usage) {
    switch (usage) {
    case 1: rux_color(3); VyrRectf(x0, y0, x1, y1); break;
    case 2: rux_color(1); VyrRectf(x0, y0, x1, y1); break;
    case 3: VyrRectf2(x0, y0, x1, y1, 3, 1); break;
    default: break;
    }
}

/* ---------------- wires and frames ---------------- */

void VyrDrawWireShape(float x0, float y0, float x1, float y1, float shape[3], int colour) {
    vyr::Point p[12];
    // The corner cut depends on the scale, so the points are worked out anew for each drawing; the
    // stream gets the same points without scaling.
    vyr::wire_points(x0, y0, x1, y1, shape, vyr::wire_corner_cut(gfVyrXScale), p);
    rux_color(colour);
    rux_move2(p[0].x * gfVyrXScale, p[0].y * gfVyrYScale);
    for (int i = 1; i < 12; ++i) rux_draw2(p[i].x * gfVyrXScale, p[i].y * gfVyrYScale);
    if (vyr::ps_mirroring()) {
        ps_color(0);
        vyr::ps_text("newpath\n");
        ps_move2i(wi(p[0].x), wi(p[0].y));
        for (int i = 1; i < 12; ++i) ps_draw2i(wi(p[i].x), wi(p[i].y));
        vyr::ps_text("1 SLW S\n");
    }
    // The shape holds the centre x, the height of the level part and half its width: {50, 40, 20}
    // puts the vertical parts at x 30 and 70, joined at y 40.
    const float xa = shape[0] - shape[2], xb = shape[0] + shape[2], my = shape[1];
    // The dots must stand out from the line: a wire in colour 0 gets dots in 7, other colours get
    // 0, and 13 keeps its own.
    rux_color(colour == 0 ? 7 : colour == 13 ? 13 : 0);
    // Each part gets a dot at its middle, but only if it is at least 3 units long, as the dots
    // would otherwise run together.
    if (std::fabs(xa - xb) >= 3) rux_pnt2(shape[0] * gfVyrXScale, my * gfVyrYScale);
    if (std::fabs(y0 - my) >= 3) rux_pnt2(xa * gfVyrXScale, (y0 + my) / 2 * gfVyrYScale);
    if (std::fabs(my - y1) >= 3) rux_pnt2(xb * gfVyrXScale, (my + y1) / 2 * gfVyrYScale);
}

void VyrDrawNonintersectingFrame(float x0, float y0, float x1, float y1, int colour, int dashed,
                                 unitptr host) {
    // Each side is given as direction, fixed coordinate, start and end, so one cutting routine
    // serves all four.
    vyr::Side sides[4] = {
        {true, x0, y0, y1}, {true, x1, y0, y1}, {false, y0, x0, x1}, {false, y1, x0, x1}};
    for (unitptr u = host ? host->first : nullptr; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        // Every icon in the host is tried against every side, so the frame leaves gaps where icons
        // lie on it.
        for (vyr::Side &s : sides) vyr::cut_side(s, VyrIconX(u), VyrIconY(u));
    }
    rux_color(colour);
    if (dashed) rux_dashed(1);
    const bool ps = vyr::ps_mirroring();
    if (ps) {
        ps_color(colour);
        if (dashed && vyr::ps_writing()) rux_ps_dashed(fpPostScript, 1);
    }
    for (const vyr::Side &s : sides) {
        // A side with nothing left has its start at or past its end and is not drawn.
        if (!(s.a < s.b)) continue;
        const float ax = s.vertical ? s.at : s.a, ay = s.vertical ? s.a : s.at;
        const float bx = s.vertical ? s.at : s.b, by = s.vertical ? s.b : s.at;
        rux_move2i(px(ax), py(ay));
        rux_draw2i(px(bx), py(by));
        if (ps) {
            ps_move2i(wi(ax), wi(ay));
            ps_draw2i(wi(bx), wi(by));
        }
    }
    if (dashed) rux_dashed(0);
    if (ps && dashed && vyr::ps_writing()) rux_ps_dashed(fpPostScript, 0);
}

/* ---------------- field marks ---------------- */

int VyrPinColor(pin *p) {
    const char *name = nullptr;
    const char type = pin_type(p, &name);
    // Whether an array is dynamic is asked only for pins of type '<'; for other types the answer
    // is false without a call.
    return vyr::pin_color(type, name, type == '<' && rux_is_dynarray_p(p, 0) != 0);
}

int getFieldColor(field *f) {
    if (!f || f->np <= 0) return 0;
    char types[RUX_MAX_FIELDS + 1];
    const char *names[RUX_MAX_FIELDS + 1];
    bool dynamic[RUX_MAX_FIELDS + 1];
    // Pins past RUX_MAX_FIELDS do not influence the colour; the limit keeps the three arrays from
    // overflowing.
    const int n = f->np < RUX_MAX_FIELDS ? f->np : RUX_MAX_FIELDS;
    for (int i = 0; i < n; ++i) {
        types[i] = pin_type(f->p[i], &names[i]);
        dynamic[i] = types[i] == '<' && rux_is_dynarray_p(f->p[i], 0) != 0;
    }
    return vyr::field_color(n, types, names, dynamic);
}

void VyrDrawFields1(unitptr icon, field **fields, int is_output, int count, float offx, float offy,
                    float sx, float sy) {
    // Must come first, because the geometry is taken from fields[0].
    if (count <= 0) return;
    const bool top = top_icon(icon);
    float box[4], step;
    /* the icon shown as a window's enclosing box has its marks along that
     * window's border */
    if (!getFieldGeom(icon, fields[0], &box[0], &box[1], &box[2], &box[3], &step))
        vyr::field_mark(VyrIconX(icon), VyrIconY(icon), count, 0, is_output != 0, box, &step);
    box[0] -= offx, box[2] -= offx, box[1] -= offy, box[3] -= offy;
    // Marks fill at most 0.8 of their spacing so that gaps remain, but are not cut below 2 units.
    // With a step of 5, a mark from 10 to 18 shrinks around its middle, 14, to 12 to 16.
    float h = 0.8f * step;
    if (h < 2.0f) h = 2.0f;
    if (box[3] - box[1] > h) {
        const float mid = (box[1] + box[3]) / 2;
        box[1] = mid - h / 2, box[3] = mid + h / 2;
    }
    for (int i = 0; i < count; ++i) {
        // The box belongs to the first field and each further mark lies one step lower, so field 2
        // is 2 * step below it.
        const float b0 = box[0] * sx, b1 = (box[1] - i * step) * sy;
        const float b2 = box[2] * sx, b3 = (box[3] - i * step) * sy;
        int c = getFieldColor(fields[i]);
        // A colour above 10000 carries an extra marker: 10003 means colour 3 drawn with a frame.
        // The marker has to come off before the number is used as a colour.
        const bool dynamic = c > 10000;
        if (dynamic) c -= 10000;
        if (vyr::ps_mirroring()) {
            ps_color(c);
            if (fields[i]->flags & 0x02)
                ps_arrowfi(0, wi(b0), wi(b1 - 1), wi(b2), wi(b3 + 1));
            else
                ps_rectfi(wi(b0), wi(b1), wi(b2), wi(b3));
        }
        // Fields with this flag appear as arrows, one unit taller at both ends than the plain
        // mark.
        if (fields[i]->flags & 0x02) {
            rux_color(c);
            VyrArrowf(0, b0, b1 - 1, b2, b3 + 1);
        } else if (dynamic || c == 7) {
            if (top) VyrTile3(b0, b1, b2, b3, c, -5, 2);
            else VyrRectf3(b0, b1, b2, b3, c, -5, 1);
        } else if (top) {
            VyrDrawTile(b0, b1, b2, b3, c, 16, 17);
        } else {
            rux_color(c);
            VyrRectf(b0, b1, b2, b3);
        }
    }
}

void VyrDrawFields(unitptr icon, float offx, float offy, float sx, float sy) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return;
    VyrDrawFields1(icon, unit->inp, 0, unit->ninp, offx, offy, sx, sy);
    VyrDrawFields1(icon, unit->out, 1, unit->nout, offx, offy, sx, sy);
}

/* ---------------- titles ---------------- */

/* One centred title line on the screen and into the diagram stream. */
static void title_line(float x, float y, const char *line, int length, int colour, bool underline,
                       int under_gap) {
    const float half = gfRuxCurrentFontDx / 2;
    // The font does not grow with the zoom, so half the text width is subtracted in pixels after
    // scaling. The stream instead assumes 8 units per character, so a line of 10 characters starts
    // 40 units left of the centre.
    const float lx = x * gfVyrXScale - static_cast<float>(length) * half;
    rux_color(colour);
    rux_cmov2(lx, y * gfVyrYScale);
    rux_charstr(line);
    if (underline) {
        const int uy = static_cast<int>(y * gfVyrYScale) - under_gap;
        rux_move2i(static_cast<int>(lx), uy);
        rux_draw2i(static_cast<int>(lx + static_cast<float>(length) * gfRuxCurrentFontDx), uy);
    }
    if (vyr::ps_mirroring()) {
        ps_cmov2i(static_cast<int>(x - static_cast<float>(length) * 4.0f), static_cast<int>(y));
        ps_charstr(line);
    }
}

// Draws the label line by line downwards and, if there is room, one more line with the number or a
// state. A negative number suppresses that last line and allows a longer text.
void VyrDrawTitle(float x, float y, const char *title, int colour, int number, unitptr icon) {
    static char text[80];
    VyrIcon_ *r = VyrIconRecord(icon);
    const bool type_mode = giDisplayIconTypes && icon && icon->host == gasIconWdw[VYR_CIRCUIT_ROW].icon;
    float bottom = 0;
    bool named = false, user = false;
    if (type_mode) {
        // Also replaces the number by the one after '#' in the original's name, if there is one.
        GetLabelOfOrig(text, &number, icon);
        if (std::strcmp(text, "CONTAINER") == 0) std::strcpy(text, "CON|TAINER");
    } else {
        // A missing title is an error text only for virtual icons; any other icon stays without
        // one.
        if (!title && !isVirtualIcon(icon)) return;
        const char *source = title ? title : "NO_OPERND";
        // The limit of 79 fits the buffer exactly, with the last byte left for the terminator that
        // strncpy does not write for longer texts.
        size_t cut = number < 0 ? 79 : 19;
        if (r) {
            if (std::strcmp(source, "NO_OPERND") == 0 || dummy_icon(icon)) colour = 1;
            named = r->name != nullptr;
            // A name given to the icon wins over its label and is cut at 19 characters even where
            // the longer limit would apply.
            if (named) source = r->name, cut = 19;
            user = r->unit && (rux_is_use_named_unit(r->unit) || rux_is_use_method(r->unit));
            bottom = VyrIconY(icon) + 10;
        }
        std::strncpy(text, source, cut);
        text[cut] = '\0';
    }
    const bool underline = named || user;
    int under_gap = 1;
    if (named && std::strcmp(r->name, "_init") == 0) {
        const float half = gfRuxCurrentFontDx / 2;
        // "_init" gets a filled box 6 characters wide, leaving half a character on each side of
        // its 5, and the text is lowered to sit inside it.
        y -= 11.25f;
        under_gap = 2;
        const int bx0 = static_cast<int>(x * gfVyrXScale - 6 * half);
        const int bx1 = static_cast<int>(x * gfVyrXScale + 6 * half);
        const int by0 = static_cast<int>((y - 7.5f) * gfVyrYScale - 2);
        const int by1 = static_cast<int>((y + 15) * gfVyrYScale);
        rux_color(-5);
        rux_rectfi(bx0, by0, bx1, by1);
        rux_draw_frame(bx0, by0, bx1, by1, 1, 0);
        colour = 0;
    }
    vyr::TitleLine lines[40];
    const int n = vyr::split_title(text, lines, 40);
    for (int i = 0; i < n; ++i) {
        char line[80];
        std::memcpy(line, text + lines[i].start, static_cast<size_t>(lines[i].length));
        line[lines[i].length] = '\0';
        title_line(x, y, line, lines[i].length, colour, underline, under_gap);
        // Moves down only between lines, so after the loop y is still the height of the last line.
        if (i + 1 < n) y -= 15;
    }
    // For an icon at height 100 the bottom is 110, and the extra line appears only if the last
    // title line lies above 125; longer titles use up that room.
    if (number < 0 || !(y > bottom + 15)) return;
    y -= 15;
    char last[32] = "";
    if (type_mode) {
        std::snprintf(last, sizeof last, "#%d", number);
    } else if (underline) {
        // Underlined titles, meaning named icons and uses of named units or methods, show no
        // number.
        return;
    } else if (remote_icon(icon)) {
        std::strcpy(last, "remote");
        colour = 1;
    } else if (isVirtualIcon(icon)) {
        std::strcpy(last, "[virt]");
    } else if (dummy_icon(icon)) {
        std::strcpy(last, "[dummy]");
    } else {
        std::snprintf(last, sizeof last, "-%d-", number);
    }
    title_line(x, y, last, static_cast<int>(std::strlen(last)), colour, false, 0);
}

void VyrToggleCircuitDisplay(void) { giDisplayIconTypes = 1 - giDisplayIconTypes; }

// Splits a name such as "Add#12" into "Add" and 12. The number is left alone if there is no '#',
// so callers keep their own. The buffer needs at least 20 bytes.
void GetLabelOfOrig(char *buf, int *number, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    const char *name = r && r->orig_name ? r->orig_name : r && r->unit ? r->unit->name : nullptr;
    if (!buf) return;
    buf[0] = '\0';
    if (!name) return;
    std::strncpy(buf, name, 19);
    buf[19] = '\0';
    // Searched in the full name, so the number is found even if the '#' lies beyond the 19
    // characters that were copied.
    const char *hash = std::strchr(name, '#');
    if (char *cut = std::strchr(buf, '#')) *cut = '\0';
    if (number && hash) *number = static_cast<int>(std::strtol(hash + 1, nullptr, 10));
}

// The sign tells the cases apart: one pin gives its dimension as a negative number, several scalar
// pins give their count, and any mix with other types gives 0.
int getPlainFieldDim(field *f) {
    if (!f || f->np <= 0) return 0;
    if (f->np == 1) return -dim_of_p(f->p[0]);
    for (int i = 0; i < f->np; ++i)
        if (t_of_p(f->p[i]) != 's') return 0;
    return f->np;
}

/* ---------------- labels ---------------- */

char *VyrSetIconLabel(const char *text, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    if (!text) {
        rux_warning("VyrSetIconLabel: illegal request to set label to NULL\n");
        return r->label;
    }
    // A text no longer than the present one is written in place, so pointers to the label stay
    // valid. A longer one gets a new buffer, cut to VYR_LABEL_LEN - 1 characters, and the old
    // pointer is then dead.
    if (r->label && std::strlen(text) <= std::strlen(r->label)) {
        std::strcpy(r->label, text);
        return r->label;
    }
    char *fresh = static_cast<char *>(std::calloc(VYR_LABEL_LEN, 1));
    // Without memory the old label stays in use, and the caller receives that one.
    if (!fresh) return r->label;
    std::strncpy(fresh, text, VYR_LABEL_LEN - 1);
    std::free(r->label);
    r->label = fresh;
    return r->label;
}

void VyrSetIcon(unitptr icon) { guIcon = icon; }

char *vyr_set_iconlabel(const char *text) { return VyrSetIconLabel(text, guIcon); }

int VyrSetIconLabel1(const char *text, unitptr icon) {
    char label[VYR_LABEL_LEN];
    const int more = vyr::first_word_label(text, label);
    VyrSetIconLabel(label, icon);
    return more;
}

int vyr_set_iconlabel1(const char *text) { return VyrSetIconLabel1(text, guIcon); }

void vyr_set_icon_commands(const char *commands) {
    VyrIcon_ *r = VyrIconRecord(guIcon);
    if (!r || !commands) return;
    // The new text is allocated before the old one is freed, so a failed allocation leaves the
    // commands unchanged.
    char *copy = static_cast<char *>(std::malloc(std::strlen(commands) + 1));
    if (!copy) return;
    std::strcpy(copy, commands);
    std::free(r->commands);
    r->commands = copy;
}

int VyrIconIsByReference(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r && (r->flags & VYR_ICON_BY_REF) ? 1 : 0;
}

/* ---------------- the whole icon ---------------- */

void VyrGetIconPos(float *x, float *y, unitptr icon) {
    *x = static_cast<float>(std::rint(VyrIconX(icon) * gfVyrXScale) / gfVyrXScale);
    *y = static_cast<float>(std::rint(VyrIconY(icon) * gfVyrYScale) / gfVyrYScale);
}

int exec_icon_unit(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (!VyrIconExportsMethods(icon->host)) VyrDrawScope(giScopeColor, icon);
    vyr::ps_text("newpath\n");
    float X, Y;
    VyrGetIconPos(&X, &Y, icon);
    const bool in_modules = icon->host && icon->host == gasIconWdw[VYR_MODULE_ROW].icon;
    // Shortening applies only in the modules window; s is 0 everywhere else, and later steps use s
    // != 0 as the test for a short icon.
    const float s = in_modules ? static_cast<float>(giVyrSqueezeDy) * gfRuxCurrentFontDy : 0.0f;
    // An icon that is itself the content of a window is drawn as that window's border, so only its
    // field marks appear.
    if (is_shown_box(icon)) {
        VyrDrawFields(icon, 0, 0, 1.0f, 1.0f);
        vyr::ps_text("S\n");
        return 0;
    }
    const bool highlighted = r->flags & VYR_ICON_HIGHLIGHTED;
    const bool selected = icon == guSelectedIcon || (r->flags & VYR_ICON_SELECTED);
    // The button outlines follow the flags alone, while the tile also reacts to guSelectedIcon.
    const int c = (highlighted || (r->flags & VYR_ICON_SELECTED)) ? 17 : 13;
    int tile_normal = 12, tile_selected = 15;
    // A unit not marked thread-safe that lies within a thread box at any depth gets its own pair
    // of tile colours as a warning.
    if (r->unit && !(r->unit->flags & UNIT_THREAD_SAFE) && inside_thread_box(r->unit)) {
        tile_normal = rux_colorname_to_id("khaki");
        tile_selected = rux_colorname_to_id("brown2");
    }
    int t = tile_normal;
    // Selection and highlight together give 19, selection alone the selected tile and highlight
    // alone 18.
    if (selected) t = highlighted ? 19 : tile_selected;
    else if (highlighted) t = 18;

    const bool in_circuit = icon->host && icon->host == gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (int k = 0; k < 12; ++k) {
        const vyr::IconRow &row = vyr::kIconRows[k];
        rux_color(0);
        if (row.colour < 0) continue;
        const float x = std::trunc(X + static_cast<float>(row.x));
        const float y = std::trunc(Y + static_cast<float>(row.y));
        const float w = static_cast<float>(row.w), h = static_cast<float>(row.h);
        if (k == 0) {
            // Row 0 is the background and loses s from its top edge; it must be drawn before the
            // buttons that lie on it.
            VyrDrawTile(x, y, x + w, y + std::trunc(h - s), t, 16, 17);
            if (vyr::ps_mirroring()) ps_drawtile(wi(x), wi(y), wi(x + w), wi(y + std::trunc(h - s)), t, 16, 17);
            continue;
        }
        if (k == 9) {
            if (r->operand) VyrDrawDashedFrame(x, y, x + w, y + h, row.colour);
            continue;
        }
        if (k == 8) {
            if (r->operator_mark) VyrDrawFrame(x, y, x + w, y + h, 1, row.colour);
            continue;
        }
        // These rows have no place on a short icon.
        if (s != 0 && (k == 7 || k == 10 || k == 11)) continue;
        // Filled before the outline below, which would otherwise be painted over.
        if (k == 7) VyrShowVarUsage(x, y, x + w, y + h, r->var_usage);
        // The buttons slide down by s and keep their size, as it is the space above them that was
        // taken away.
        VyrDrawBox(x, y - s, x + w, y + h - s, c, c);
        rux_color(0);
        // A short icon carries marks only in rows 3, 5 and 6, the ones module_mark knows.
        if (s != 0 && k != 3 && k != 5 && k != 6) continue;
        if (!row.label) continue;
        if (in_modules)
            module_mark(k, row, x, y, s, r, c);
        else if (in_circuit)
            circuit_mark(k, row, x, y, s, icon, r, c);
    }
    VyrDrawBox(X, Y, X + 80, Y + std::trunc(80 - s), 16, 17);
    VyrDrawFields(icon, 0, 0, 1.0f, 1.0f);
    if (r->def || dummy_icon(icon) || r->unit) {
        const int colour = VyrIsContainerOrThreadBox(r->unit) ? VyrContainerLabelColor() : 0;
        const char *text = r->label;
        if (isVirtualIcon(icon)) {
            // A virtual icon shows the label of the operand at the end of its chain; with no
            // operand the text is null and VyrDrawTitle puts in its own.
            const VyrIcon_ *operand = VyrIconRecord(getUltimateOperandOfVirtualIcon(icon));
            text = operand ? operand->label : nullptr;
        }
        // The number -1 on a short icon selects the long text limit and drops the number line.
        VyrDrawTitle(std::trunc(X + 40), std::trunc(Y + 46 - s) + 2, text, colour,
                     s != 0 ? -1 : r->id, icon);
    }
    vyr::ps_text("S\n");
    return 0;
}

int VyrIconAllowsModify(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (r->def || (r->unit && rux_is_virtual_method(r->unit)) || dummy_icon(icon)) return 1;
    // A method icon has no definition of its own, so it can be modified only if its class supplies
    // a format for it.
    return FmtOfMethodIcon(icon) ? 1 : 0;
}

unitptr VyrIconStandingFor(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    // A unit that refers to a method is replaced by that method's icon. If none is found, the icon
    // itself comes back.
    if (!unit || !rux_is_method_baseunit(unit)) return icon;
    unitptr target = rux_ref_of_method(unit);
    unitptr target_icon = target ? getIconFromOrig(target, guRootIcon) : nullptr;
    return target_icon ? target_icon : icon;
}

int IconHasParameters(unitptr icon) {
    icon = VyrIconStandingFor(icon);
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (r->config_dialog) {
        unitptr d = r->config_dialog;
        // More than two pins in the first field, or a second field, count as parameters. An icon
        // with a configuration dialog is decided here and the method forms are not consulted.
        return (d->nout > 0 && d->out[0]->np > 2) || d->nout > 1;
    }
    if (!(isIconUnit(icon->host) && VyrIconExportsMethods(icon->host))) return 0;
    const VyrMethodIconForm_ *m = FmtsOfMethodIcon(icon);
    return m && m->par_func && m->par_format ? 1 : 0;
}

VyrMethodIconForm_ *FmtsOfMethodIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return nullptr;
    std::string path = r->unit->name;
    unitptr h = icon->host;
    // Climbs through nested boxes up to the outermost one that exports methods, putting each name
    // in front: unit "set" within "Inner" within a class gives "Inner:set", looked up in the
    // class's definition. A method directly in the class is simply "set".
    while (isIconUnit(h) && isIconUnit(h->host) && VyrIconExportsMethods(h->host)) {
        unitptr hu = VyrUnitOfIcon(h);
        path = std::string(hu ? hu->name : "") + ":" + path;
        h = h->host;
    }
    VyrIcon_ *hr = VyrIconRecord(h);
    if (!hr || !hr->def || !hr->def->rt) return nullptr;
    for (VyrMethodIconForm_ *m = hr->def->rt->methods; m; m = m->next)
        if (m->path && path == m->path) return m;
    return nullptr;
}

const char *FmtOfMethodIcon(unitptr icon) {
    const VyrMethodIconForm_ *m = FmtsOfMethodIcon(icon);
    return m ? m->format : nullptr;
}

} // extern "C"

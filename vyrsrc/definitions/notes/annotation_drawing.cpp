/* Drawing of notes in the circuit window and into the diagram PostScript
 * stream: the frame tile, the anchor sign or command arrow, and the text.
 *
 * Positions are circuit coordinates (y upwards); the screen gets them
 * scaled by the circuit window's scales, the stream unscaled. */
#include "notes/annotation_drawing.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_windows/diagram_postscript.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icons.h"

namespace {

constexpr int kFrameColour = 15;       /* tile of a framed note             */
constexpr int kFrameLitColour = 19;    /* tile of a framed note under the mouse */
constexpr int kLitColour = 3;          /* text of an unframed note under the mouse */
constexpr int kSelectedColour = 7;
constexpr int kPlainColour = 0;

float sx() { return gfVyrXScale > 0 ? gfVyrXScale : 1.0f; }
float sy() { return gfVyrYScale > 0 ? gfVyrYScale : 1.0f; }

/* The text a note shows: after "@COMMAND" for a command note, with the
 * dialog variables replaced by their values. */
std::string shown_text(int i, VyrNoteRecord_ *r) {
    const char *text = r->text[i] ? r->text[i] : "";
    if (isAnnotationCommand(i, r)) {
        const char *after = StrDefinesCommand(text);
        text = after ? after : "";
    }
    std::string out = text;
    if (std::strpbrk(text, "@$"))
        if (char *fresh = VyrSubstituteVariables("@$", text, guCurrentDefWdw)) {
            out = fresh;
            std::free(fresh);
        }
    return out;
}

/* The stroke of a sign code from the anchor: right, left, down, up. */
void stroke_end(int code, float x, float y, float length, float *ex, float *ey) {
    *ex = x, *ey = y;
    switch (code < 0 ? -code : code) {
    case 1: *ex = x + length; break;
    case 2: *ex = x - length; break;
    case 3: *ey = y - length; break;
    case 4: *ey = y + length; break;
    default: break;
    }
}

struct NoteBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, length = 0;
    int code = 0;
};

NoteBox box_of(int frame, int i, VyrNoteRecord_ *r, const char *text) {
    NoteBox b;
    b.code = getAnnoteFrameOrBoundingBox(frame, &b.x0, &b.y0, &b.x1, &b.y1, &b.length, i, r, text);
    return b;
}

/* The command arrow: to the right of the anchor, 0.6 box heights long and
 * high, centred one unit below it. */
void arrow_box(const NoteBox &b, float x, float y, float *ax0, float *ay0, float *ax1, float *ay1) {
    const float h = 0.6f * (b.y1 - b.y0);
    *ax0 = x;
    *ax1 = x + h;
    *ay0 = y - 1 - h / 2;
    *ay1 = y - 1 + h / 2;
}

template <class Fn> void each_line(const std::string &text, Fn fn) {
    size_t start = 0;
    for (int k = 0;; ++k) {
        const size_t end = text.find('\n', start);
        fn(k, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

} // namespace

extern "C" {

void draw_sign(int code, float x, float y, float length, int colour) {
    if (code == 0) return;
    rux_color(colour);
    const float X = x * sx(), Y = y * sy();
    if (code > 0) rux_filled_circ(X, Y, 4);
    else rux_circ(X, Y, 1);
    float ex = 0, ey = 0;
    stroke_end(code, x, y, 0.9f * length, &ex, &ey);
    rux_move2(X, Y);
    rux_draw2(ex * sx(), ey * sy());
}

void ps_draw_sign(int code, int x, int y, int length) {
    if (code == 0) return;
    ps_circ2i(x, y, code > 0 ? 4 : 1);
    float ex = 0, ey = 0;
    stroke_end(code, static_cast<float>(x), static_cast<float>(y), 0.9f * static_cast<float>(length), &ex,
               &ey);
    ps_move2i(x, y);
    ps_draw2i(static_cast<int>(ex), static_cast<int>(ey));
}

void ps_draw_annotation(int i, VyrNoteRecord_ *r, int colour) {
    if (!vyr::ps_mirroring() || !r || i < 0 || i >= r->n) return;
    const std::string text = shown_text(i, r);
    if (giFindPSDimensions) {
        const NoteBox f = box_of(1, i, r, text.c_str());
        updatePSDimensions(static_cast<int>(f.x0), static_cast<int>(f.y0));
        updatePSDimensions(static_cast<int>(f.x1), static_cast<int>(f.y1));
        return;
    }
    const NoteBox b = box_of(0, i, r, text.c_str());
    const int x = r->x[i], y = r->y[i];
    vyr::ps_text("newpath\n");
    if (b.length == 0)
        ps_drawtile(static_cast<int>(b.x0 - 16), static_cast<int>(b.y0 - 4), static_cast<int>(b.x1 + 4),
                    static_cast<int>(b.y1 + 4),
                    AnnotationIsHighlighted(i, r) ? kFrameLitColour : kFrameColour, 16, 17);
    ps_color(colour);
    if (isAnnotationCommand(i, r)) {
        float ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
        arrow_box(b, static_cast<float>(x), static_cast<float>(y), &ax0, &ay0, &ax1, &ay1);
        ps_arrowfi(0, static_cast<int>(ax0), static_cast<int>(ay0), static_cast<int>(ax1),
                   static_cast<int>(ay1));
    } else {
        ps_draw_sign(b.code, x, y, static_cast<int>(b.length));
    }
    const float fh = gfRuxCurrentFontDy / sy();
    each_line(text, [&](int k, const std::string &line) {
        ps_move2i(static_cast<int>(b.x0), static_cast<int>(b.y0 - static_cast<float>(k) * fh));
        ps_charstr(line.c_str());
    });
    vyr::ps_text("S\n");
}

void draw_annotation1(int i, VyrNoteRecord_ *r, int colour) {
    if (!r || i < 0 || i >= r->n) return;
    const std::string text = shown_text(i, r);
    const NoteBox b = box_of(0, i, r, text.c_str());
    const float x = static_cast<float>(r->x[i]), y = static_cast<float>(r->y[i]);
    if (b.length == 0)
        VyrDrawTile(b.x0 - 16, b.y0 - 4, b.x1 + 4, b.y1 + 4,
                    AnnotationIsHighlighted(i, r) ? kFrameLitColour : kFrameColour, 16, 17);
    else if (AnnotationIsHighlighted(i, r))
        colour = kLitColour;
    if (isAnnotationCommand(i, r)) {
        float ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
        arrow_box(b, x, y, &ax0, &ay0, &ax1, &ay1);
        VyrDrawArrow(0, ax0, ay0, ax1, ay1, colour, 16, 17);
    } else {
        draw_sign(b.code, x, y, b.length, colour);
    }
    rux_color(colour);
    const float fh = gfRuxCurrentFontDy;
    each_line(text, [&](int k, const std::string &line) {
        rux_cmov2(b.x0 * sx(), b.y0 * sy() - static_cast<float>(k) * fh + gfRuxCurrentOffset);
        rux_charstr(line.c_str());
    });
    ps_draw_annotation(i, r, colour);
}

void draw_annotation(int i, VyrNoteRecord_ *r) {
    if (!r || i < 0 || i >= r->n) return;
    draw_annotation1(i, r, (r->flags[i] & VYR_NOTE_SELECTED) ? kSelectedColour : kPlainColour);
}

int exec_annotation_unit(unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r || r->n == 0) return 0;
    /* only the notes of the container the circuit window shows are drawn */
    const VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    if (!unit->host || row.icon != unit->host) return 0;
    const bool open = row.visible && row.window >= 0;
    if (!open && !vyr::ps_mirroring()) return 0;
    VyrResolveVarsWithSlotsOf(unit->host);
    if (open) rux_winset(row.window);
    for (int i = 0; i < r->n; ++i) draw_annotation(i, r);
    return 0;
}

} // extern "C"

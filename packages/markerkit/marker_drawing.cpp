/* Drawing of marker sets: markers, handle ends, boxes, ellipses and handles through the drawing-callback interface. */
#include <algorithm>
#include <cmath>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

int window_width() {
    int w = 0, h = 0;
    rux_getsize(&w, &h);
    return w;
}

int own_or(int colour, int marker_colour) { return colour == kOwnColour ? marker_colour : colour; }

} // namespace

void handle_ends(const MarkerSet *s, int i, int set, float tail[2], float head[2]) {
    const float *p = &s->base.pos[2 * i];
    const float *v = set == 0 ? &s->dir[2 * i] : &s->dir2[2 * i];
    // In an aligned set the first handle is kept horizontal, whatever y its direction holds.
    const float vx = v[0], vy = set == 0 && s->aligned ? 0 : v[1];
    // Without a handle scale the direction is in data units. On a grid both ends move out by g
    // along the axis of the set: with g = 0.5, position (2, 3) and direction (4, 0), set 0 runs
    // from (-2, 3.5) to (7, 3.5).
    if (s->handle_scale <= 0) {
        const float g = half_offset(s);
        float e[2] = {0, 0};
        if (s->grid) e[set] = g;
        tail[0] = p[0] + g - vx - e[0];
        tail[1] = p[1] + g - vy - e[1];
        head[0] = p[0] + g + vx + e[0];
        head[1] = p[1] + g + vy + e[1];
        return;
    }
    float scale = s->handle_scale;
    // A scale up to 1 is a fraction of the window width: 0.1 in a window of 600 pixels makes 60
    // pixels per unit of direction.
    if (scale <= 1) scale *= static_cast<float>(window_width());
    // The limits keep the cast to int defined for very long directions.
    const auto pixels = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    const int dx = pixels(vx * scale), dy = pixels(vy * scale);
    // A handle shorter than a pixel collapses onto the exact marker position, without the rounding
    // of a trip through pixels.
    if (dx == 0 && dy == 0) {
        tail[0] = head[0] = p[0];
        tail[1] = head[1] = p[1];
        return;
    }
    int px = 0, py = 0;
    rux_dat_to_pix2i(p[0], p[1], &px, &py);
    rux_pix_to_dat2f(px - dx, py - dy, &tail[0], &tail[1]);
    rux_pix_to_dat2f(px + dx, py + dy, &head[0], &head[1]);
}

void redraw_marker_set(void *object) {
    auto *s = static_cast<MarkerSet *>(object);
    MarkerBase &b = s->base;
    if (!b.enabled) return;
    const float g = half_offset(s);
    ruxLinewidth(b.linewidth1);
    for (int i = 0; i < b.num; ++i) {
        ruxColor(s->mcolor[i]);
        ruxSymbol(s->msymbol[i]);
        ruxSize(static_cast<float>(s->msize[i]));
        ruxMark2(b.pos[2 * i] + g, b.pos[2 * i + 1] + g);
    }
    // Handles and shapes follow in a second pass, so they are drawn over all the markers.
    if (s->direction_sets < 1 || !s->dir) return;
    if (b.linewidth2 != 0) ruxLinewidth(b.linewidth2);
    const bool adjust = b.mode == kAdjust;
    for (int i = 0; i < b.num; ++i) {
        const bool two = s->direction_sets >= 2 && s->dir2;
        if (s->aligned && two) s->dir2[1] = s->dir[1];
        const float q[2] = {b.pos[2 * i] + g, b.pos[2 * i + 1] + g};
        // The second pair starts at the centre, so with one direction set d2 is zero and the
        // shapes below still have defined values.
        float tail1[2], head1[2], tail2[2] = {q[0], q[1]}, head2[2] = {q[0], q[1]};
        handle_ends(s, i, 0, tail1, head1);
        if (two) handle_ends(s, i, 1, tail2, head2);
        const float d1[2] = {head1[0] - q[0], head1[1] - q[1]};
        const float d2[2] = {head2[0] - q[0], head2[1] - q[1]};
        ruxColor(own_or(adjust ? s->outline_adjust_color : s->outline_color, s->mcolor[i]));
        ruxSymbol(1);
        const float len2 = std::hypot(d2[0], d2[1]);
        if (s->oval) {
            if (!s->corner) {
                ruxMark2(q[0] + d1[0], q[1] + d1[1]);
                ruxEllipse2(q[0], q[1], d1[0], d1[1], len2);
            } else {
                // With corner set, q is a corner of the bounding box and the directions span full
                // sides, so centre and axes are halved. For q = (0, 0), d1 = (4, 0), d2 = (0, 2)
                // the centre is (2, 1) and the half axes 2 and 1.
                ruxMark2(q[0] + d1[0] + d2[0] / 2, q[1] + d1[1] + d2[1] / 2);
                ruxEllipse2(q[0] + (d1[0] + d2[0]) / 2, q[1] + (d1[1] + d2[1]) / 2, d1[0] / 2,
                            d1[1] / 2, len2 / 2);
            }
        } else if (s->box) {
            const float sx = s->corner ? 0.0f : -1.0f; /* the far side */
            // Each row holds the factors of d1 and d2 for one vertex, and the repeated first row
            // closes the outline. With the values above the box spans (-4, -2) to (4, 2), or (0,
            // 0) to (4, 2) when corner is set.
            const float path[5][2] = {{1, 1}, {sx, 1}, {sx, sx}, {1, sx}, {1, 1}};
            for (int k = 0; k < 5; ++k) {
                const float x = q[0] + path[k][0] * d1[0] + path[k][1] * d2[0];
                const float y = q[1] + path[k][0] * d1[1] + path[k][1] * d2[1];
                if (k == 0)
                    ruxMark2(x, y);
                else
                    ruxDraw2(x, y);
            }
        }
        // In adjust mode handles are drawn even if show_handles is off.
        if (!adjust && !s->show_handles) continue;
        for (int set = 0; set < (two ? 2 : 1); ++set) {
            const HandleLook &look = s->look[set];
            const float *tail = set == 0 ? tail1 : tail2, *head = set == 0 ? head1 : head2;
            ruxColor(own_or(adjust ? look.adjust_color : look.color, s->mcolor[i]));
            ruxSize(static_cast<float>(look.size));
            ruxSymbol(s->tail_symbol ? look.symbol : 1);
            // With corner set the line starts at the marker, not at the opposite end.
            if (s->corner)
                ruxMark2(q[0], q[1]);
            else
                ruxMark2(tail[0], tail[1]);
            ruxSymbol(look.symbol);
            ruxDraw2(head[0], head[1]);
        }
    }
}

} // namespace markerkit

/* Mouse interaction of marker sets: picking, creating, deleting and moving markers, dragging direction handles, and the callback units run during a gesture.
 *
 * The dispatcher calls the mouse function with the pointer in pixels of
 * the object's window while it returns 1; a gesture runs from the first
 * call with a button pressed to the call without one. */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

constexpr float kFar = 1e7f;
constexpr float kToggleReach = 7;
constexpr float kPickReach = 3;

bool any_button(const int *buttons) { return buttons[0] || buttons[1] || buttons[2]; }

/* The nearest marker within reach (d <= reach or 2d < its size); -1 for none. */
int nearest_marker(const MarkerSet *s, int x, int y, float reach) {
    // Distances are measured to the point shifted by half a grid unit where half_offset asks for
    // it, and not to the stored position.
    const float g = half_offset(s);
    float best = kFar;
    int found = -1;
    for (int i = 0; i < s->base.num; ++i) {
        const float d = pixel_distance(x, y, s->base.pos[2 * i] + g, s->base.pos[2 * i + 1] + g);
        // A large marker can be hit beyond the reach: with reach 3 and size 11, a distance of 5
        // still counts because 10 < 11. Of two markers at the same distance the one with the lower
        // index wins.
        if (!(d <= reach || 2 * d < static_cast<float>(s->msize[i]))) continue;
        if (d < best) best = d, found = i;
    }
    return found;
}

// The huge default distance stands for no hit, so callers can compare two results without first
// asking whether either found anything.
struct HandleHit {
    float distance = 1e10f; /* pixels */
    int marker = -1;
    int end = 0; /* -1 tail, +1 head */
};

// Squared distances are enough to find the nearest end; nearest_handle takes the root once, for
// the winner.
int squared_pixels(int x, int y, float dx, float dy) {
    int px = 0, py = 0;
    rux_dat_to_pix2i(dx, dy, &px, &py);
    return (px - x) * (px - x) + (py - y) * (py - y);
}

/* The nearest handle end of one set (over the picked marker only while one is picked). */
HandleHit nearest_handle(const MarkerSet *s, int set, int x, int y) {
    HandleHit hit;
    const float *v = set == 0 ? s->dir : s->dir2;
    if (!v) return hit;
    double best = 1e20;
    // picked holds the marker index plus one, with 0 for none. With picked 3 the loop visits
    // marker 2 alone, so a drag cannot jump to a neighbour.
    const int from = s->base.picked ? s->base.picked - 1 : 0;
    const int to = s->base.picked ? s->base.picked : s->base.num;
    for (int i = from; i < to && i < s->base.num; ++i) {
        float tail[2], head[2];
        handle_ends(s, i, set, tail, head);
        const double h = squared_pixels(x, y, head[0], head[1]);
        // A corner set has no tail to drag: 1e30 lies above the starting best of 1e20 and cannot
        // win.
        const double t = s->corner ? 1e30 : squared_pixels(x, y, tail[0], tail[1]);
        const double d = std::min(h, t);
        if (d < best) {
            best = d;
            hit.marker = i;
            // When both ends are equally near, as with a zero vector, the head is taken.
            hit.end = h <= t ? 1 : -1;
        }
    }
    if (hit.marker >= 0) hit.distance = static_cast<float>(std::sqrt(best));
    return hit;
}

/* Sets the vector of marker i in set from the pointer and the dragged end. */
void adjust_handle(MarkerSet *s, int i, int set, int end, int x, int y) {
    MarkerBase &b = s->base;
    float *v = set == 0 ? &s->dir[2 * i] : &s->dir2[2 * i];
    const float *p = &b.pos[2 * i];
    float dx = 0, dy = 0;
    // Without a handle scale the vector is in data units, measured from the marker to the pointer;
    // with one it is the distance in pixels divided by the scale.
    if (s->handle_scale <= 0) {
        const float g = half_offset(s);
        float px = 0, py = 0;
        rux_pix_to_dat2f(x, y, &px, &py);
        // end is -1 for the tail, which turns the vector round: with the marker at 10 and the tail
        // dragged to 7, dx is -1 * (7 - 10) = 3.
        dx = static_cast<float>(end) * (px - p[0] - g);
        dy = static_cast<float>(end) * (py - p[1] - g);
        if (s->grid) dx = std::round(dx), dy = std::round(dy);
    } else {
        float scale = s->handle_scale;
        // A scale of at most 1 is a fraction of the window width. With 0.5 in a window 400 pixels
        // wide, one unit is 200 pixels, and a pointer 50 pixels to the right gives 0.25.
        if (scale <= 1) {
            int w = 0, h = 0;
            rux_getsize(&w, &h);
            scale *= static_cast<float>(w);
        }
        int qx = 0, qy = 0;
        rux_dat_to_pix2i(p[0], p[1], &qx, &qy);
        dx = static_cast<float>(end) * static_cast<float>(x - qx) / scale;
        dy = static_cast<float>(end) * static_cast<float>(y - qy) / scale;
    }
    if (s->aligned) {
        const int k = set; /* set 1 changes x only, set 2 y only */
        const float change = k == 0 ? dx : dy;
        // A change that would push a side over the limits is dropped and the old vector stays:
        // with p 5, hi 9 and a change of 5, 10 > 9 returns. For a corner set f is 0, so the low
        // side is tested at the marker itself.
        if (s->handle_scale <= 0) {
            const float f = s->corner ? 0.0f : 1.0f;
            if (p[k] + std::fabs(change) > s->hi[k] || p[k] - std::fabs(change) * f < s->lo[k])
                return;
        }
        v[k] = change;
        return;
    }
    v[0] = dx;
    v[1] = dy;
    const float L = std::hypot(dx, dy);
    // The other vector keeps its length M and is turned to a right angle. Dragging set 1 to (3, 4)
    // with M = 10 makes set 2 (-8, 6). The signs differ between the branches so that set 2 stays
    // on the same side of set 1. A zero L would divide by zero, hence the early return.
    if (!s->perpendicular || L <= 0 || s->direction_sets < 2) return;
    float *other = set == 0 ? &s->dir2[2 * i] : &s->dir[2 * i];
    const float M = std::hypot(other[0], other[1]);
    if (set == 0)
        other[0] = -dy * M / L, other[1] = dx * M / L;
    else
        other[0] = dy * M / L, other[1] = -dx * M / L;
}

void append_marker(MarkerSet *s) {
    MarkerBase &b = s->base;
    // The arrays may move here, so room is made before any of them is written.
    if (b.num >= b.capacity) set_capacity(s, b.capacity + 10);
    const int i = b.index = b.num++;
    call_update_marker_set();
    if (s->direction_sets >= 1) s->dir[2 * i] = s->dir[2 * i + 1] = 0;
    if (s->direction_sets >= 2) s->dir2[2 * i] = s->dir2[2 * i + 1] = 0;
    // The new marker takes the current look of the base, and its direction vectors start at zero.
    s->msymbol[i] = b.symbol;
    s->mcolor[i] = b.color;
    s->msize[i] = b.size;
    b.pos[2 * i] = s->grid ? std::round(b.mx) : b.mx;
    b.pos[2 * i + 1] = s->grid ? std::round(b.my) : b.my;
}

// width is the number of values per marker. Removing marker 1 of 4 from an array of pairs moves
// the 4 values from entry 4 down to entry 2; for the last marker nothing is moved.
template <class T>
void remove_entry(T *array, int width, int i, int n) {
    if (!array) return;
    std::memmove(array + width * i, array + width * (i + 1),
                 sizeof(T) * static_cast<size_t>(width * (n - i - 1)));
}

// Closes the gap in each array but leaves the count alone. n has to be the count before the
// deletion, so the caller lowers num afterwards.
void delete_marker(MarkerSet *s, int i) {
    const int n = s->base.num;
    remove_entry(s->base.pos, 2, i, n);
    if (s->direction_sets >= 1) remove_entry(s->dir, 2, i, n);
    if (s->direction_sets >= 2) remove_entry(s->dir2, 2, i, n);
    remove_entry(s->mcolor, 1, i, n);
    remove_entry(s->msymbol, 1, i, n);
    remove_entry(s->msize, 1, i, n);
}

/* A move on the grid that would carry the box out of the limits. */
bool leaves_limits(const MarkerSet *s, int i, float X, float Y) {
    const float f = s->corner ? 0.0f : 1.0f;
    const float *p = &s->base.pos[2 * i];
    // An axis is tested only while the marker lies strictly inside its limits, so one that already
    // sits on or beyond an edge can still be dragged. With lo 0 and a half width of 2, X = 1 is
    // refused because 1 - 2 < 0.
    if (s->direction_sets >= 1 && p[0] > s->lo[0] && p[0] < s->hi[0]) {
        const float w = std::fabs(s->dir[2 * i]);
        if (X - w * f < s->lo[0] || X + w > s->hi[0]) return true;
    }
    if (s->direction_sets >= 2 && p[1] > s->lo[1] && p[1] < s->hi[1]) {
        const float h = std::fabs(s->dir2[2 * i + 1]);
        if (Y - h * f < s->lo[1] || Y + h > s->hi[1]) return true;
    }
    return false;
}

/* Button 3 over a marker or handle switches MOVE and ADJUST. */
bool toggled(MarkerSet *s, int x, int y) {
    // Markers are tried first, then the handles of each direction set in use.
    bool near = nearest_marker(s, x, y, kToggleReach) >= 0;
    if (!near && s->direction_sets >= 1) {
        near = nearest_handle(s, 0, x, y).distance <= kToggleReach;
        if (!near && s->direction_sets >= 2)
            near = nearest_handle(s, 1, x, y).distance <= kToggleReach;
    }
    if (!near) return false;
    if (s->base.mode == kMove)
        s->base.mode = kAdjust;
    else if (s->base.mode == kAdjust)
        s->base.mode = kMove;
    // Marks the gesture as started, so later calls with the button still down do not switch the
    // mode back.
    s->base.dragging = 1;
    return true;
}

int adjust(MarkerSet *s, int x, int y) {
    MarkerBase &b = s->base;
    b.index = -1;
    const HandleHit h1 = nearest_handle(s, 0, x, y);
    const HandleHit h2 = s->direction_sets >= 2 ? nearest_handle(s, 1, x, y) : HandleHit{};
    // A drag has to begin within twice the pick radius of a handle end. Once a marker is picked
    // the distance no longer matters, and the pointer may run ahead of the handle.
    if (std::min(h1.distance, h2.distance) >= 2 * b.pick_radius && !b.picked) return 0;
    if (!b.dragging) run_callbacks(b.lists[0], &b);
    b.dragging = 1;
    // Set and end are chosen anew on each call; at equal distance the first set wins.
    const bool first = h1.distance <= h2.distance;
    const HandleHit &h = first ? h1 : h2;
    if (h.marker < 0) return 0;
    b.index = h.marker;
    b.picked = h.marker + 1;
    adjust_handle(s, h.marker, first ? 0 : 1, h.end, x, y);
    if (!first && s->aligned) s->dir[1] = s->dir2[1];
    run_callbacks(b.lists[1], &b);
    return 1;
}

} // namespace

int mouse_marker_set(int x, int y, int *buttons, void *object) {
    auto *s = static_cast<MarkerSet *>(object);
    MarkerBase &b = s->base;
    if (b.mode == kPassive) return 0;
    // The release ends the gesture. The end callbacks run before picked is cleared, and only if
    // the gesture did something.
    if (!any_button(buttons)) {
        const int result = b.dragging ? 1 : 0;
        if (b.dragging) run_callbacks(b.lists[2], &b);
        b.picked = 0;
        b.dragging = 0;
        return result;
    }
    // Buttons and pointer are stored in the object because transfer_parameters later reads them
    // there for the callback units.
    b.but1 = buttons[0];
    b.but2 = buttons[1];
    b.but3 = buttons[2];
    rux_pix_to_dat2f(x, y, &b.mx, &b.my);
    // The limits are worked out again on each call with a button down, so they follow the present
    // window size and grid.
    s->lo[0] = s->lo[1] = -kNoLimit;
    s->hi[0] = s->hi[1] = kNoLimit;
    if (s->grid) {
        b.mx = std::floor(b.mx);
        b.my = std::floor(b.my);
        int w = 0, h = 0;
        rux_getsize(&w, &h);
        const int extra = s->corner ? 0 : 1;
        s->lo[0] = s->lo[1] = 0;
        // With a window 200 pixels wide and a grid of 10 there are 20 cells: the last index is 19,
        // while a corner set may reach 20.
        s->hi[0] = static_cast<float>(w / s->grid - extra);
        s->hi[1] = static_cast<float>(h / s->grid - extra);
    }
    b.index = -1;
    if (buttons[2] && s->toggle && !b.dragging && toggled(s, x, y)) return 1;
    if (b.mode == kCreate) {
        // One press adds one marker; dragging blocks further ones until the release clears it.
        if (b.dragging) return 0;
        append_marker(s);
        b.dragging = 1;
        // Runs after the marker has been added, so the callbacks find it in index and in the
        // positions.
        run_callbacks(b.lists[0], &b);
        return 1;
    }
    if (b.mode == kAdjust && s->direction_sets >= 1 && s->dir) return adjust(s, x, y);
    // One press deletes one marker. Without this test the marker that moves up or lies nearby
    // could go as well while the button is held.
    if (b.dragging && b.mode == kDelete) return 1;
    // The marker is picked once and then kept until the release, even when the pointer is no
    // longer over it.
    if (!b.picked) {
        const int i = nearest_marker(s, x, y, kPickReach);
        if (i < 0) return 0;
        b.index = i;
        b.picked = i + 1;
    }
    const int i = b.picked - 1;
    // The start callbacks run before a deletion, while the marker is still there.
    if (!b.dragging) run_callbacks(b.lists[0], &b);
    if (b.mode == kDelete) {
        delete_marker(s, i);
        b.dragging = 1;
        // The count is lowered after delete_marker, which needs the old one, and before the update
        // hook and callbacks, which should see the new one. index then becomes -1 because the
        // marker is gone.
        --b.num;
        call_update_marker_set();
        b.index = -1;
        run_callbacks(b.lists[1], &b);
        return 1;
    }
    b.dragging = 1;
    if (b.mode != kMove) return 0;
    if (!s->grid) {
        b.pos[2 * i] = b.mx;
        b.pos[2 * i + 1] = b.my;
    } else {
        const float X = std::floor(b.mx), Y = std::floor(b.my);
        // A refused step returns 1: the marker stays where it is, no callback runs, and the
        // gesture goes on.
        if (leaves_limits(s, i, X, Y)) return 1;
        b.pos[2 * i] = X;
        b.pos[2 * i + 1] = Y;
    }
    b.index = i;
    run_callbacks(b.lists[1], &b);
    return 1;
}

/* ---- callback units ---- */

namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == ';'; }

/* The first non-control input field that satisfies want, or null. */
template <class Want>
field *first_field(unitptr u, Want want) {
    // Fields are found by their form and not by name, so the order of a unit's inputs decides
    // which one is used.
    for (int f = 0; f < u->ninp; ++f) {
        field *fd = u->inp[f];
        if (!fd || (fd->flags & FIELD_CONTROL)) continue;
        if (want(fd)) return fd;
    }
    return nullptr;
}

bool scalar_field_of(field *f, int n) { return f->np == n && has_only_scalar_pins(f); }

bool all_free(field *f) {
    for (int k = 0; k < f->np; ++k)
        if (w_of(f->p[k])) return false;
    return true;
}

void put_scalars(field *f, const float *values) {
    // All or nothing: if one pin of the field is not free, none of them is written.
    if (!f || !all_free(f)) return;
    for (int k = 0; k < f->np; ++k) *static_cast<float *>(get_adr(f->p[k])) = values[k];
}

} // namespace

// The first field with one scalar pin gets the marker index, with two the pointer position, with
// three the buttons; the first float array gets all positions. A unit without a matching field is
// simply not given that value.
void transfer_parameters(unitptr u, const MarkerBase *b) {
    const float index[1] = {static_cast<float>(b->index)};
    const float xy[2] = {b->mx, b->my};
    const float buttons[3] = {static_cast<float>(b->but1), static_cast<float>(b->but2),
                              static_cast<float>(b->but3)};
    put_scalars(first_field(u, [](field *f) { return scalar_field_of(f, 1); }), index);
    put_scalars(first_field(u, [](field *f) { return scalar_field_of(f, 2); }), xy);
    put_scalars(first_field(u, [](field *f) { return scalar_field_of(f, 3); }), buttons);
    field *array = first_field(
        u, [](field *f) { return f->np > 0 && rux_is_dynarray_p(f->p[0], 'f') == 'f'; });
    if (!array || w_of(array->p[0])) return;
    pin *p = array->p[0];
    const int n = 2 * b->num;
    // A different size needs a new block: 3 markers make 6 floats. After a successful reassign the
    // block belongs to the array and must not be freed here, except for n = 0, where null was
    // passed instead. After a failure it is still ours.
    if (rux_dim_of_dynarray_p(p) != n) {
        auto *data =
            static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(n > 0 ? n : 1)));
        if (!data) return;
        if (n > 0) std::memcpy(data, b->pos, sizeof(float) * static_cast<size_t>(n));
        if (rux_reassign_dynarray_p(p, n, n > 0 ? data : nullptr)) {
            if (n == 0) std::free(data);
            update_dynarray_rdrs(p);
        } else {
            std::free(data);
        }
        return;
    }
    // The size already matches, so the values are copied over the old ones.
    auto *a = static_cast<dynarray_t *>(get_adr(p));
    if (a && a->data && n > 0) std::memcpy(a->data, b->pos, sizeof(float) * static_cast<size_t>(n));
}

// For the list ">show, beep" the unit show gets the parameters and is run, while beep is just run.
// The graphics state is saved around the whole list, so drawing in one of the units does not
// disturb the caller.
void run_callbacks(const char *list, MarkerBase *b) {
    if (!list) return;
    graphics_state saved{};
    rux_save_graphics_state(&saved);
    unitptr host = rux_get_cb_host();
    const char *p = list;
    while (*p) {
        while (*p && (is_separator(*p) || std::isspace(static_cast<unsigned char>(*p)))) ++p;
        const char *start = p;
        while (*p && !is_separator(*p)) ++p;
        std::string name(start, p);
        // Separators at the end of the list give an empty name, after which the loop ends.
        if (name.empty()) continue;
        const bool transfer = name[0] == '>';
        if (transfer) name.erase(0, 1);
        unitptr u = name.empty() ? nullptr : find_unit_by_name(name.c_str(), host, -1);
        if (!u) {
            const char *owner = b->owner && !is_not_unit(b->owner) && b->owner->name[0]
                                    ? b->owner->name
                                    : "[unknown]";
            rux_warning("From prog_unit \"%s\":\n   unable to find callback unit \"%s\"!\n", owner,
                        name.c_str());
            // A unit that is not found is reported and skipped; the names after it still run.
            continue;
        }
        if (transfer) transfer_parameters(u, b);
        exec_unit(u);
    }
    rux_restore_graphics_state(&saved);
}

} // namespace markerkit

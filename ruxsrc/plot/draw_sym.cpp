/* The draw_sym units: groups of points marked with symbols and joined by lines or arrows in a named window (2D, or 3D through the perspective), kept for redraws, erased by exclusive-or, and lent to autoscaling plots.
 *
 * The unit's first vqueue block points to its record. The record keeps the
 * groups newest first; the limit counts blocks as a group header plus one
 * per point, and once reached the oldest points give way (their group's
 * header last), so the kept drawing is a ring over the newest blocks.
 * Points with a coordinate that is NaN or infinite are kept but not drawn,
 * and no line runs to or from them. */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "draw_units_internal.h"
#include "draw_sym_internal.h"
#include "rux_plot.h"
#include "windows/window_queue.h"

extern "C" {
// draw_sym creates the unit and its record, and exec_sym then turns each batch of input values
// into a group, storing and drawing it in one pass. ctrl_sym works from the stored groups alone:
// it replays them through redraw or drops them through empty. The 2D and 3D entry points share
// this code, and the record's is3d and compact fields decide how values are split into points.
// count_block must follow every stored point and every finished group, because the ring limit
// relies on its tally. Window drawing is bracketed by rux_get_graphics, rux_begin_draw2 and their
// closing calls.
int giConnectPreviousSymbol = 0;
}

namespace {

// A unit is recognised by its exec pointer, so nothing here accepts it until draw_sym has set
// exec. The data check covers a unit whose first block is absent.
bool is_sym_unit(unitptr u) {
    return !is_not_unit(u) && (u->exec == exec_draw_sym || u->exec == exec_draw_sym3d) && u->vq &&
           u->vq->data;
}

} // namespace

namespace rux::plot {

SymRecord *draw_sym_record(unitptr u) {
    // The block holds a pointer to the record, not the record itself, hence the double
    // indirection. After remove_draw_sym clears that pointer the result is null even though the
    // unit still matches.
    return is_sym_unit(u) ? *static_cast<SymRecord **>(u->vq->data) : nullptr;
}

} // namespace rux::plot

namespace {

using rux::plot::SymGroup;
using rux::plot::SymPoint;
using rux::plot::SymRecord;

SymRecord *record_of(unitptr u) { return rux::plot::draw_sym_record(u); }

// The control pin is the last input, whichever layout draw_sym chose. Callers must have checked
// the unit first, as nothing is tested here.
float &control_of(unitptr u) {
    field *f = u->inp[u->ninp - 1];
    return *static_cast<float *>(get_adr(f->p[0]));
}

bool finite(const SymRecord *r, const SymPoint &p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && (!r->is3d || std::isfinite(p.z));
}

/* The pixel place of a point. */
void to_pixels(const SymRecord *r, const SymPoint &p, float *px, float *py) {
    if (r->is3d)
        rux_dat_to_pix3f(p.x, p.y, p.z, px, py);
    else
        rux_dat_to_pix2f(p.x, p.y, px, py);
}

void mark(const SymRecord *r, const SymPoint &p, int symbol, float size) {
    // Symbol -1 joins points without marking them and 0 does neither. Other negative symbols join
    // and also mark with their absolute value, so -5 draws mark 5.
    if (symbol == -1 || symbol == 0 || !finite(r, p)) return;
    float px = 0, py = 0;
    to_pixels(r, p, &px, &py);
    rux_mark(px, py, size, std::abs(symbol), -1, nullptr);
}

void line(const SymRecord *r, const SymPoint &a, const SymPoint &b) {
    if (!finite(r, a) || !finite(r, b)) return;
    float ax = 0, ay = 0, bx = 0, by = 0;
    to_pixels(r, a, &ax, &ay);
    to_pixels(r, b, &bx, &by);
    rux_move2(ax, ay);
    rux_draw2(bx, by);
}

bool is_arrow(int symbol) { return symbol <= -30 && symbol >= -33; }

/* The joining line from a to b, or an arrow for the symbols -30 .. -33;
 * direction -1 when the walk runs backwards in time. */
void join(const SymRecord *r, const SymPoint &a, const SymPoint &b, int symbol, float size,
          float direction) {
    // Callers decide whether two points are to be joined; the symbol only selects between a plain
    // line and an arrow here.
    if (!is_arrow(symbol)) {
        line(r, a, b);
        return;
    }
    if (!finite(r, a) || !finite(r, b)) return;
    float ax = 0, ay = 0, bx = 0, by = 0;
    to_pixels(r, a, &ax, &ay);
    to_pixels(r, b, &bx, &by);
    // The four arrow symbols encode two choices: -30 and -31 use position 1, -32 and -33 use 0.5,
    // while the odd pair sets the last argument of rux_draw_arrow. So -33 gives 0.5 and true.
    const float position = symbol == -30 || symbol == -31 ? 1.0f : 0.5f;
    float scale = 1;
    if (r->is3d) scale = rux_foreshortening(b.x - a.x, b.y - a.y, b.z - a.z);
    rux_move2(ax, ay);
    rux_draw_arrow(bx, by, position, direction * scale, std::trunc(size),
                   symbol == -31 || symbol == -33);
}

/* One more block kept; the oldest points (then their header) give way. */
void count_block(SymRecord *r) {
    ++r->blocks;
    // With limit 5 and one-point groups A and B kept (4 blocks), C's point makes 5 and its header
    // 6, so A's point goes. D's point makes 6 again, and now A's bare header is popped.
    while (r->blocks > r->limit && !r->groups.empty()) {
        SymGroup &oldest = r->groups.back();
        if (!oldest.points.empty())
            oldest.points.erase(oldest.points.begin());
        else
            r->groups.pop_back();
        --r->blocks;
    }
}

// The tally must be reset together with the groups. The last field is left alone, so a following
// single point can still be joined to the one drawn before.
void empty(SymRecord *r) {
    r->groups.clear();
    r->blocks = 0;
}

/* Reads the inputs: the point values from the dynamic array, the packed
 * pin or the scalar pins. */
struct Values {
    const float *array = nullptr;
    field *scalars = nullptr;
    long n = 0;
    // There is no bounds check: i must stay below n. Scalar pins are looked up one by one because
    // their values need not lie next to each other.
    float operator[](long i) const {
        if (array) return array[i];
        return *static_cast<float *>(get_adr(scalars->p[i]));
    }
};

Values values_of(unitptr u, const SymRecord *r) {
    Values v;
    field *f = u->inp[0];
    if (r->dynamic) {
        const auto *a = static_cast<const dynarray_t *>(get_adr(f->p[0]));
        // A dynamic input without data leaves n at 0, so exec_sym stores no group for it.
        if (a && a->data) {
            v.array = static_cast<const float *>(a->data);
            v.n = rux_dim_of_dyn_inp(u, 0, 0);
        }
    } else if (f->np == 1 && f->dim < 0) {
        v.array = static_cast<const float *>(get_adr(f->p[0]));
        v.n = -f->dim;
    } else {
        v.scalars = f;
        v.n = f->np;
    }
    return v;
}

/* The previous group's points drawn again, latest first (erasing them). */
void draw_again(const SymRecord *r, const SymGroup &g) {
    rux_linewidth(g.width);
    const SymPoint *before = nullptr;
    for (auto it = g.points.rbegin(); it != g.points.rend(); ++it) {
        const SymPoint &p = *it;
        const int symbol = r->compact ? p.symbol : g.symbol;
        const float size = r->compact ? p.size : g.size;
        // The walk runs from the latest point to the earliest, so before is the point drawn after
        // p.
        if (before && symbol < 0) {
            rux_color(r->compact ? before->colour : g.colour);
            line(r, *before, p);
        }
        rux_color(r->compact ? p.colour : g.colour);
        mark(r, p, symbol, size);
        before = &p;
    }
}

int exec_sym(unitptr u) {
    SymRecord *r = record_of(u);
    if (!r) return -1;
    const float control = control_of(u);
    // A zero control makes the run a no-op: nothing is stored, erased or drawn, and the ctrl
    // function is not installed.
    if (control == 0) return 0;
    u->ctrl = r->is3d ? ctrl_draw_sym3d : ctrl_draw_sym;
    rux_get_graphics();
    const int old_width = rux_getlwidth();
    // When drawing cannot begin, the graphics must still be released, and the input values of this
    // run are not stored.
    if (!rux_begin_draw2(r->winfo, u)) {
        rux_release_graphics();
        return 0;
    }
    // A compact point carries its coordinates, then colour, symbol and size, so the stride is 5 in
    // 2D and 6 in 3D.
    const int d = r->is3d ? 3 : 2, stride = r->compact ? d + 3 : d;
    const Values v = values_of(u, r);
    // Integer division drops an incomplete point at the end: 12 values with stride 5 give 2
    // points.
    const long npoints = v.n / stride;
    // With the window closed, points are still stored and counted; only the drawing calls are
    // skipped, so a later redraw can show them.
    const bool open = rux_window_is_open() != 0;
    // Taken before the groups may be emptied below, since it later decides whether a single new
    // point has a predecessor to join.
    const int prev_count =
        r->groups.empty() ? 0 : static_cast<int>(r->groups.front().points.size());
    // The old group has to be drawn again before empty discards it. Inversion then stays on while
    // the new group is drawn and is switched off at the end.
    if (r->mode == 2 && open && prev_count > 0) {
        rux_inverse(1);
        draw_again(r, r->groups.front());
    }
    if (r->mode != 1 && !r->groups.empty()) empty(r);
    // The control's magnitude is the line width, cut to a whole number and capped at INT_MAX: -2.5
    // gives 2.
    const int width = static_cast<int>(std::fmin(std::fabs(control), INT_MAX));
    SymGroup g{0, 0, 0, width, {}, static_cast<int>(npoints)};
    if (!r->compact) {
        field *f = u->inp[1];
        const auto pin = [&](int i) { return *static_cast<float *>(get_adr(f->p[i])); };
        g.colour = rux_to_gl_color(static_cast<int>(pin(0)));
        g.symbol = static_cast<int>(pin(1));
        g.size = pin(2);
        // A negative size is relative to the window width: -2 in a window 500 wide becomes 2 *
        // 1000 / 500 = 4. A zero width gives size 0 instead of a division by zero.
        if (g.size < 0) {
            int w = 0, h = 0;
            rux_getsize_fast(&w, &h);
            g.size = w > 0 ? -g.size * 1000 / w : 0;
        }
        if (open) {
            rux_linewidth(width);
            rux_color(g.colour);
        }
    } else if (open) {
        rux_linewidth(width);
    }
    if (npoints > 0) {
        r->groups.push_front(std::move(g));
        // This reference stays valid while count_block trims, because removing from the back of a
        // deque leaves references to its other elements intact.
        SymGroup &group = r->groups.front();
        SymPoint previous{r->last[0], r->last[1], r->last[2], 0, 0, 0};
        const int first_symbol = r->compact ? static_cast<int>(v[d + 1]) : group.symbol;
        // This repeats the joining conditions of the loop below for the first point, so that
        // redraw can later tell which groups were linked. A lone point links whenever an earlier
        // group was kept; a longer group links only when giConnectPreviousSymbol is set.
        group.joined = first_symbol < 0 && (npoints == 1 ? prev_count > 0 : giConnectPreviousSymbol != 0);
        for (long i = 0; i < npoints; ++i) {
            const long at = i * stride;
            SymPoint p{v[at],
                       v[at + 1],
                       r->is3d ? v[at + 2] : 0,
                       group.size,
                       static_cast<int16_t>(group.symbol),
                       static_cast<int16_t>(group.colour)};
            if (r->compact) {
                p.colour = static_cast<int16_t>(rux_to_gl_color(static_cast<int>(v[at + d])));
                p.symbol = static_cast<int16_t>(v[at + d + 1]);
                p.size = v[at + d + 2];
            }
            group.points.push_back(p);
            count_block(r);
            if (open) {
                rux_color(p.colour);
                // Only single-point groups go through join and can yield arrows; points within a
                // longer group are linked by plain lines.
                if (npoints == 1) {
                    if (prev_count > 0 && p.symbol < 0) join(r, previous, p, p.symbol, p.size, 1);
                } else if (p.symbol < 0 && (i > 0 || giConnectPreviousSymbol)) {
                    line(r, previous, p);
                }
                mark(r, p, p.symbol, p.size);
            }
            previous = p;
        }
        r->last[0] = previous.x;
        r->last[1] = previous.y;
        r->last[2] = previous.z;
        // A group of 3 points therefore adds 4 blocks in all. The header is counted last, when the
        // group already holds its points.
        count_block(r); /* the header */
    }
    if (r->mode == 2 && open) rux_inverse(0);
    if (open) rux_linewidth(old_width);
    rux_end_draw(r->winfo);
    rux_release_graphics();
    return 0;
}

/* Every kept group drawn again, newest first. */
void redraw(SymRecord *r) {
    const int old_width = rux_getlwidth();
    int prev_symbol = 0;
    SymPoint previous{0, 0, 0, 0, 0, 0};
    bool first_group = true;
    /* Walking newest first, a group meets the one drawn after it; with
     * connect_across_groups the two are joined only where that later group
     * was joined when it was drawn, so separate shapes stay separate. */
    bool later_joined = false;
    for (const SymGroup &g : r->groups) {
        const bool join_later = !r->connect_across_groups || later_joined;
        // Clearing prev_symbol stops the line that would otherwise run from the later group to
        // this group's newest point. It is kept only when joining across groups is on and that
        // later group was joined.
        if (g.points.size() >= 2 && !(r->connect_across_groups && later_joined)) prev_symbol = 0;
        rux_linewidth(g.width);
        if (g.points.size() >= 2) {
            if (!r->compact) rux_color(g.colour);
            bool first = true;
            for (auto it = g.points.rbegin(); it != g.points.rend(); ++it) {
                const SymPoint &p = *it;
                if (r->compact) rux_color(p.colour);
                if (p.symbol < 0 && (!first || prev_symbol < 0)) line(r, previous, p);
                mark(r, p, p.symbol, p.size);
                prev_symbol = p.symbol;
                previous = p;
                first = false;
            }
        } else if (g.points.size() == 1) {
            const SymPoint &p = g.points.front();
            // The later point's symbol, colour and size are used, as in exec_sym where the newer
            // point decided the link. For A then B with symbol -30, B is visited first and the
            // arrow is drawn from B to A with direction -1.
            if (prev_symbol < 0 && !first_group && join_later) {
                rux_color(previous.colour);
                join(r, previous, p, prev_symbol, previous.size, -1);
            }
            rux_color(p.colour);
            mark(r, p, p.symbol, p.size);
            prev_symbol = p.symbol;
            previous = p;
        }
        first_group = false;
        later_joined = g.joined;
    }
    rux_linewidth(old_width);
}

int ctrl_sym(int mode, unitptr u) {
    SymRecord *r = record_of(u);
    if (!r || control_of(u) == 0) return 0;
    if (mode == W_CLEAR && r->groups.empty()) return 0;
    int (*own)(int, unitptr) = u->ctrl;
    // The slot holds the default while drawing is under way, so a ctrl sent through it meanwhile
    // does not re-enter this function. Both ways out below put the old function back.
    u->ctrl = CTRL_DEFAULT;
    rux_get_graphics();
    if (!rux_begin_draw2(r->winfo, u)) {
        u->ctrl = own;
        rux_release_graphics();
        return 0;
    }
    if (mode == RUX_CTRL_REDRAW_OWN) {
        if (rux_window_is_open()) redraw(r);
    } else if (mode == W_CLEAR || mode == RUX_CTRL_REINIT_DRAWING) {
        const bool had = !r->groups.empty();
        empty(r);
        // The window is finished off only if groups were dropped. RESET and INIT below forget the
        // groups without this step.
        if (had) rux_finish_clear(r->winfo);
    } else if (mode == RESET || mode == INIT) {
        empty(r);
    }
    rux_end_draw(r->winfo);
    u->ctrl = own;
    rux_release_graphics();
    return 0;
}

SymRecord *read_options(const char *options) {
    auto *r = new SymRecord;
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, "BCDI", &count, &a, &b, &c, &d)); ++p) {
        switch (*p) {
            case 'B':
                r->mode = 1;
                // B with 400 keeps 400 blocks; B without a number, or with one below 1, keeps
                // 30000. A limit of at least 1 lets count_block settle by trimming.
                r->limit = count >= 1 && a >= 1 ? static_cast<int>(std::fmin(a, INT_MAX)) : 30000;
                break;
            case 'C':
                if (count == 0) r->compact = 1;
                break;
            case 'D':
                if (count == 1 && a == 3)
                    r->is3d = 1;
                else
                    rux_warning("%S:\nillegal option: >>>%s\n", "draw_sym", p);
                break;
            case 'I':
                rux::plot::take_inverting_mode(r->mode, r->limit);
                break;
            default:
                break;
        }
    }
    return r;
}

/* Installs the draw_sym services of the window layer when the library loads. */
struct Installer {
    Installer() {
        rux::win::gQueueUnitServices.is_draw_sym = rux_is_draw_sym;
        rux::win::gQueueUnitServices.draw_sym_limits = rux_draw_sym_limits;
    }
} gInstaller;

} // namespace

extern "C" {

// n selects the input form: 0 a dynamic array, positive that many points on scalar pins, negative
// a packed array of |n| points. Failure returns null after an error message.
unitptr draw_sym(const char *window, int n, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "draw_sym", 1, nullptr);
        return nullptr;
    }
    SymRecord *r = read_options(options);
    r->dynamic = n == 0;
    const int d = r->is3d ? 3 : 2, stride = r->compact ? d + 3 : d;
    // Widening before taking the absolute value keeps INT_MIN from overflowing, and the product is
    // checked before it is used as a pin count.
    const long long values = static_cast<long long>(std::llabs(static_cast<long long>(n))) * stride;
    if (values > INT_MAX / 2) {
        delete r;
        error_msg(2, "draw_sym", 2, nullptr);
        return nullptr;
    }
    // For 2D, n = 3 gives "s6"; n = -3 with compact points gives "f15".
    std::string points = n == 0  ? "<F>"
                         : n > 0 ? "s" + std::to_string(values)
                                 : "f" + std::to_string(values);
    std::vector<const char *> in{points.c_str()};
    if (!r->compact) in.push_back("s3");
    // The control pin must be added last, because control_of looks for it there.
    in.push_back("s1");
    unitptr u = primitive_unit3(static_cast<int>(in.size()), in.data(), 0, nullptr, host);
    // The record is deleted by hand because remove_draw_sym is installed only further down, so
    // remove_unit does not free it a second time.
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        error_msg(30, "draw_sym", 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    rux_init_ctlpin(u, u->ninp - 1, 0);
    u->exec = r->is3d ? exec_draw_sym3d : exec_draw_sym;
    u->remove = remove_draw_sym;
    u->flags |= UNIT_THREAD_SAFE;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "msoFGaC", r->winfo);
    if (!r->compact) {
        /* the new record is the active one: its colour, symbol and size */
        field *f = u->inp[1];
        *static_cast<float *>(get_adr(f->p[0])) = static_cast<float>(rux_get_color());
        *static_cast<float *>(get_adr(f->p[1])) = static_cast<float>(rux_get_symbol());
        *static_cast<float *>(get_adr(f->p[2])) = static_cast<float>(rux_get_size());
    }
    label(u, "draw_sym");
    return u;
}

// The 2D and 3D functions do the same work; their separate addresses are what tells the two kinds
// of unit apart.
int exec_draw_sym(unitptr u) { return exec_sym(u); }
int exec_draw_sym3d(unitptr u) { return exec_sym(u); }
int ctrl_draw_sym(int mode, unitptr u) { return ctrl_sym(mode, u); }
int ctrl_draw_sym3d(int mode, unitptr u) { return ctrl_sym(mode, u); }

int remove_draw_sym(unitptr u) {
    if (SymRecord *r = record_of(u)) {
        // The window information goes first, while the record that points to it still exists.
        // Clearing the slot then keeps record_of from returning the freed record.
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<SymRecord **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

int rux_is_draw_sym(unitptr u) { return !is_not_unit(u) && u->exec == exec_draw_sym; }
int rux_is_draw_sym3d(unitptr u) { return !is_not_unit(u) && u->exec == exec_draw_sym3d; }

// The limits are widened in place, so the caller's starting values take part. Null pointers are
// skipped, and a 3D unit changes nothing.
void rux_draw_sym_limits(float *xmin, float *xmax, float *ymin, float *ymax, unitptr u) {
    const SymRecord *r = rux_is_draw_sym(u) ? record_of(u) : nullptr;
    if (!r) return;
    for (const SymGroup &g : r->groups)
        for (const SymPoint &p : g.points) {
            if (std::isnan(p.x) || std::isnan(p.y) || (r->compact && std::isnan(p.size))) continue;
            if (xmin) *xmin = std::fmin(*xmin, p.x);
            if (xmax) *xmax = std::fmax(*xmax, p.x);
            if (ymin) *ymin = std::fmin(*ymin, p.y);
            if (ymax) *ymax = std::fmax(*ymax, p.y);
        }
}

int add_data(unitptr unit, unitptr other) {
    SymRecord *to = record_of(unit);
    const SymRecord *from = record_of(other);
    // Both units must keep all their groups (mode 1), and a unit cannot be added to itself.
    if (!to || !from || to == from || to->mode != 1 || from->mode != 1) return 0;
    int copied = 0;
    const std::deque<SymGroup> groups = from->groups;
    // Going from the oldest group to the newest while pushing to the front keeps the order: C, B,
    // A added to X gives C, B, A, X.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        SymGroup g = *it;
        // The points are added back one at a time so that count_block can trim after each. The
        // returned total includes points that trimming then removes.
        g.points.clear();
        to->groups.push_front(g);
        for (const SymPoint &p : it->points) {
            to->groups.front().points.push_back(p);
            count_block(to);
            ++copied;
        }
        count_block(to);
    }
    return copied;
}

// The flag affects only how redraw links the kept groups; exec_sym does not consult it.
void draw_sym_connect_across_groups(int flag, unitptr u) {
    if (SymRecord *r = record_of(u)) r->connect_across_groups = flag;
}

} // extern "C"

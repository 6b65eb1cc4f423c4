/* The mouse_xy unit: its making from the option text, callback tokens, the rubber frame, control, removal and the small text helpers kept beside it.
 *
 * The unit's first vqueue block points to its record; the record owns the
 * points it stored and the list of units it runs by name. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw_units_internal.h"
#include "kernel/kernel_internal.h"
#include "mouse_xy_internal.h"
#include "rux_plot.h"
#include "rux_units.h"

namespace rux::plot {

// The exec pointer serves as the type tag: a unit that runs another routine gives null here, so
// its block is never cast to a mouse_info pointer. The block holds the address of the record and
// not the record itself, hence the double indirection.
mouse_info *mouse_xy_record(unitptr u) {
    if (is_not_unit(u) || u->exec != exec_mouse_xy || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<mouse_info **>(u->vq->data);
}

} // namespace rux::plot

namespace {

using rux::plot::MousePoint;

constexpr int kTokenMax = 99; /* characters of one callback token */

bool ends_token(char c) { return c == '\0' || c == '%' || c == ' ' || c == '\n'; }

// Entries join at the tail, so callbacks run in the order in which the options name them.
void append(mouse_info *r, mouse_cb *e) {
    if (r->last)
        r->last->next = e;
    else
        r->first = e;
    r->last = e;
}

/* The option text read into the record; the control pin's start value. */
float read_options(const char *options, mouse_info *r) {
    // The unit starts switched on; option n changes this to -1.
    float control = 1;
    int mask = 0, count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    char names[kTokenMax + 1] = "";
    for (const char *p = options; p && (p = rux_options(p, "!abBcfFGLmnNosuw", &count, &a, &b, &c,
                                                        &d));
         ++p) {
        switch (*p) {
            case '!':
                // The parser returns the place of the terminator. One is taken off because the
                // loop adds one again: for "foo" at the end of the text, stepping beyond the
                // terminator would read past the string.
                p = process_callback_token(p + 1, count, a, b, names, r) - 1;
                break;
            case 'a':
                r->flags |= rux::plot::kMouseData;
                break;
            case 'b':
                if (count == 2) r->border[0] = a, r->border[1] = b;
                break;
            case 'B':
                // The cap at 1e9 keeps the conversion to int in range. -5 counts as 5 and 2.7 as
                // 2.
                if (count >= 1) r->keep = static_cast<int>(std::fmin(std::fabs(a), 1e9f));
                break;
            case 'c':
                // The sign of the colour is the pen state, negative for down. Taking the absolute
                // value first makes a repeated c harmless.
                r->colour = -std::abs(r->colour);
                break;
            case 'f':
                r->flags |= rux::plot::kMouseFrameFlag;
                if (count == 2) r->frame_w = a, r->frame_h = b;
                if (count == 4) r->frame_extra[0] = c, r->frame_extra[1] = d;
                break;
            case 'F':
                mask |= 2;
                break;
            case 'G':
                mask |= 1;
                break;
            case 'L':
                if (count == 0) {
                    // L without numbers also cancels an N given before it; an N after it sets the
                    // bit again.
                    r->end_mode |= rux::plot::kEndOnLeaving;
                    r->end_mode &= ~rux::plot::kEndNoWait;
                }
                for (int i = 0; i < count; ++i) {
                    const float v = i == 0 ? a : i == 1 ? b : i == 2 ? c : d;
                    // Button v sets bit 1 << v, so the numbers 0 and 2 give 1 + 4 = 5. Other
                    // values are ignored.
                    if (v == 0 || v == 1 || v == 2) r->end_mode |= 1 << static_cast<int>(v);
                }
                break;
            case 'm': {
                r->mark_size = 10;
                // The sign is kept across the new colour, so a c given before m still joins the
                // points.
                const int sign = r->colour < 0 ? -1 : 1;
                if (count >= 1) r->colour = sign * rux_to_gl_color(static_cast<int>(a));
                if (count >= 2) r->mark_size = static_cast<int>(b);
                if (count >= 3) r->linewidth = static_cast<int>(c);
                break;
            }
            case 'n':
                control = -1;
                break;
            case 'N':
                r->end_mode |= rux::plot::kEndNoWait;
                break;
            case 'o':
                if (count == 2) r->offset[0] = a, r->offset[1] = b;
                break;
            case 's':
                if (count == 2) {
                    // Stored as a reciprocal, because set mode divides by it: 4 becomes 0.25, and
                    // an input of 10 with no offset lands on pixel 40. Numbers below 1 leave the
                    // scale at 1.
                    r->scale[0] = a >= 1 ? 1 / a : 1;
                    r->scale[1] = b >= 1 ? 1 / b : 1;
                }
                break;
            case 'u':
                r->flags |= rux::plot::kMouseUnclamped;
                break;
            case 'w':
                if (count >= 1) r->sleep = a / 1000;
                break;
            default: {
                const std::string text = std::string("error in fmt: >>>") + p + "\n";
                rux::error_msg_verbatim(0, "mouse_xy", 0, text.c_str());
                break;
            }
        }
    }
    // With neither F nor G both bits are set.
    r->button_mask = mask ? mask : 3;
    return control;
}

// The frame's size is in data units, so the centre goes to data coordinates, half the size is
// added on each side, and the corners come back as pixels. A width of 2 about x = 5 spans 4 to 6.
void draw_frame_at(int px, int py, const mouse_info *r) {
    float x = 0, y = 0;
    rux_pix_to_dat2f(px, py, &x, &y);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    rux_dat_to_pix2i(x - r->frame_w / 2, y - r->frame_h / 2, &x0, &y0);
    rux_dat_to_pix2i(x + r->frame_w / 2, y + r->frame_h / 2, &x1, &y1);
    rux_recti(x0, y0, x1, y1);
}

/* Every stored point drawn again. A point was joined to the one before it
 * when the colour setting was negative as it was stored, which its own
 * colour keeps; the redraw joins the same pairs, so a pen lifted between
 * two points stays lifted. */
void redraw_points(mouse_info *r) {
    const MousePoint *before = nullptr;
    for (const MousePoint &p : r->points) {
        rux_color(std::abs(p.colour));
        rux_linewidth(r->linewidth);
        if (p.size > 0) rux_mark(p.x, p.y, p.size, p.symbol, -1, nullptr);
        if (before && p.colour < 0) {
            if (giInverseColor)
                rux_continue_line(before->x, before->y, p.x, p.y, -1, nullptr);
            else
                draw_line(before->x, before->y, p.x, p.y, -1, nullptr);
        }
        // Each call takes the frame off its former place before drawing the new one, so after the
        // loop it stands at the last point.
        do_mouse_frame(p.x, p.y, r);
        before = &p;
    }
}

} // namespace

extern "C" {

unitptr mouse_xy(const char *window, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "mouse_xy", 3, nullptr);
        return nullptr;
    }
    if (!window) {
        error_msg(2, "mouse_xy", 1, nullptr);
        return nullptr;
    }
    // Inputs are the position, the marker symbol, the mode and the control. Outputs are the
    // position, the same with the window's origin added, and the three button states.
    const char *in[] = {"s2", "s1", "s1", "s1"};
    const char *out[] = {"s2", "s2", "s3"};
    auto *r = new mouse_info;
    const float control = read_options(options, r);
    unitptr u = primitive_unit3(4, in, 3, out, host);
    // The block receives the pointer only. On failure the record is freed by hand, since u->remove
    // does not yet lead to remove_mouse_xy.
    if (!u || !v_put(u, sizeof r, &r)) {
        free_cb_entries(r->first);
        delete r;
        if (u) remove_unit(u);
        error_msg(30, "mouse_xy", 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    rux_init_ctlpin(u, 3, 0);
    *u->ctl = control;
    *static_cast<float *>(get_adr(u->inp[1]->p[0])) = 6; /* the marks' symbol */
    // From here on mouse_xy_record accepts the unit, so the block must already hold the record.
    // The control routine is installed later, by exec_mouse_xy.
    u->exec = exec_mouse_xy;
    u->adapt = adapt_mouse_xy;
    u->remove = remove_mouse_xy;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "asoc", r->winfo);
    label(u, "mouse_xy");
    return u;
}

unitptr mouse_xy1(int id, const char *options, unitptr host) {
    return mouse_xy(std::to_string(id).c_str(), options, host);
}

int adapt_mouse_xy(unitptr) { return 0; }

int ctrl_mouse_xy(int mode, unitptr u) {
    mouse_info *r = rux::plot::mouse_xy_record(u);
    // Controls are dropped while callbacks run or the unit is being removed, when the points and
    // the window data must not change underneath.
    if (!r || r->running || r->removing) return 0;
    // A neutral control routine stands in while the window is opened and drawn on, so that a
    // control reaching this unit meanwhile does not enter here again. The unit's own is put back
    // before returning.
    int (*own)(int, unitptr) = u->ctrl;
    u->ctrl = rux_ctrl0;
    if (rux_begin_draw2(r->winfo, u)) {
        if (rux_window_is_open()) {
            switch (mode) {
                case W_REDRAW:
                case RUX_CTRL_REDRAW_OWN:
                    redraw_points(r);
                    break;
                case W_PENDOWN:
                    // Pen down and pen up change only the sign. Points already stored keep theirs.
                    r->colour = -std::abs(r->colour);
                    break;
                case W_PENUP:
                    r->colour = std::abs(r->colour);
                    break;
                case W_CLEAR:
                    r->points.clear();
                    break;
                case INIT:
                    // The frame counts as gone, so the next do_mouse_frame draws without first
                    // erasing at the old place.
                    r->frame_shown = 0;
                    r->points.clear();
                    break;
                default:
                    break;
            }
        }
        rux_end_draw(r->winfo);
    }
    u->ctrl = own;
    return 0;
}

int remove_mouse_xy(unitptr u) {
    mouse_info *r = rux::plot::mouse_xy_record(u);
    if (r) {
        // Set before anything is freed, so that a control sent during the removal returns at once
        // from ctrl_mouse_xy.
        r->removing = 1;
        rux_free_winfo(r->winfo);
        r->winfo = nullptr;
        free_cb_entries(r->first);
        r->first = r->last = nullptr;
    }
    // The unit's block still points to the record while the unit is taken apart, so the record is
    // deleted only afterwards.
    const int result = DELETE_DEFAULT(u);
    delete r;
    return result;
}

int load_mouse_xy(FILE *fp, unitptr u) { return rux::plot::read_input_values(fp, u); }
int save_mouse_xy(FILE *fp, unitptr u) { return rux::plot::write_input_values(fp, u); }

// Turns one token into callback entries and returns the place of its terminator. Text starting
// with no mark, "!" or "!!" gives kind 1, 2 or 3. The name buffer carries the list of names from
// one token to the next and needs room for kTokenMax + 1 characters.
const char *process_callback_token(const char *text, int count, float a, float b, char *name,
                                   mouse_info *record) {
    if (!text) return text;
    int kind = 1;
    if (*text == '!') {
        kind = 2;
        ++text;
        if (*text == '!') {
            kind = 3;
            ++text;
        }
    }
    /* the token, cut at kTokenMax characters */
    std::string token;
    const char *p = text;
    // The scan goes on to the terminator even when the token is full, so the caller does not take
    // the surplus characters for options.
    for (; !ends_token(*p); ++p)
        if (token.size() < static_cast<size_t>(kTokenMax)) token += *p;
    if (!record) return p;
    const auto add = [&](const std::string &unit_name) {
        // Empty names make no entry: "a,,b" yields two.
        if (unit_name.empty()) return;
        auto *e = new mouse_cb;
        e->name = unit_name;
        e->kind = kind;
        e->count = count;
        // The button later indexes arrays of three, so it is clamped to 0 .. 2: 5 becomes 2, and
        // 1.7 becomes 1.
        e->button = count >= 1 ? static_cast<int>(std::fmin(std::fmax(a, 0.0f), 2.0f)) : 0;
        e->control = count >= 2 ? b : 1;
        append(record, e);
    };
    // Calls f for each piece between commas. The last piece has no comma after it and runs to the
    // end; an empty list still gives one call, with an empty string.
    const auto each_name = [](const std::string &list, auto &&f) {
        size_t at = 0;
        for (;;) {
            const size_t comma = list.find(',', at);
            f(list.substr(at, comma == std::string::npos ? comma : comma - at));
            if (comma == std::string::npos) return;
            at = comma + 1;
        }
    };
    // Collects the names this token stands for. After "a,b", the token "*,c" makes entries a, b
    // and c and leaves "a,b,c" for the next "*". The buffer is overwritten only after the loop, so
    // "*" refers to the token before.
    std::string names;
    each_name(token, [&](const std::string &one) {
        if (one != "*") {
            add(one);
            names += (names.empty() ? "" : ",") + one;
        } else if (!name || !*name) {
            rux_warning("%S:\nerror in format string: empty name for %%!-callback-option!\n",
                        "mouse_xy");
        } else {
            /* the previous token's names, each an entry of its own */
            const std::string previous = name;
            each_name(previous, add);
            names += (names.empty() ? "" : ",") + previous;
        }
    });
    if (name) {
        // An expanded list can be longer than the buffer, and strncpy then writes no terminator,
        // so one is set on the next line. The entries themselves are already made in full.
        std::strncpy(name, names.c_str(), kTokenMax);
        name[kTokenMax] = '\0';
    }
    return p;
}

void free_cb_entries(mouse_cb *first) {
    while (first) {
        // The link is read before its entry is deleted. The caller must clear its own pointers to
        // the list.
        mouse_cb *next = first->next;
        delete first;
        first = next;
    }
}

// Moves the rubber frame: in inverse drawing a second rectangle at the same place takes the first
// off. With frame_shown at -1 it only erases and leaves the state at 0.
void do_mouse_frame(int px, int py, mouse_info *r) {
    // Width times height must exceed 1; the negated test also turns away a NaN.
    if (!r || !(r->frame_w * r->frame_h > 1)) return;
    rux_inverse(1);
    if (r->frame_shown) {
        draw_frame_at(r->frame_x, r->frame_y, r);
        if (r->frame_shown == -1) {
            r->frame_shown = 0;
            rux_inverse(0);
            return;
        }
    }
    // Remembered because the next call has to erase at exactly this place.
    r->frame_x = px;
    r->frame_y = py;
    r->frame_shown = 1;
    draw_frame_at(px, py, r);
    rux_inverse(0);
}

// Compares what follows the last dot: "a.tar.gz" has the suffix "gz", not "tar.gz". Text without a
// dot matches only a null or empty suffix.
int test_suffix(const char *text, const char *suffix) {
    if (!text) return 0;
    const char *dot = std::strrchr(text, '.');
    if (!dot) return !suffix || !*suffix;
    return suffix && std::strcmp(dot + 1, suffix) == 0;
}

// Cuts the text in place and returns the cut, or null without a plus. "a+b+c" becomes "a+b", and
// the "c" still stands one past the returned pointer.
char *remove_last_plus(char *text) {
    if (!text) return nullptr;
    char *plus = std::strrchr(text, '+');
    if (plus) *plus = '\0';
    return plus;
}

void rux_wd(void) {}

} // extern "C"

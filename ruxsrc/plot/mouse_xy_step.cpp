/* One step of a mouse_xy unit: the pointer read (waiting for it, or tracking it pass by pass until a button or leaving the window ends the step), the outputs, marks and the rubber frame, and the units run by name on button events. */
#include <cmath>
#include <cstring>

#include "mouse_xy_internal.h"
#include "rux_plot.h"
#include "rux_units.h"

namespace {

using rux::plot::MousePoint;

constexpr char kEscape = 27;

float &input(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }
float &output(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->out[f]->p[i])); }

bool is_stop_result(int rc) { return rc == RUX_RC_BREAK || rc == RUX_RC_STOP_OK; }

/* The state of one step. */
struct Step {
    unitptr u;
    mouse_info *r;
    unitptr owner;       /* the unit that owns the window */
    int window;
    float mode;
    // set_mode takes the point from the inputs; waiting means the mode is near 0 and N was not
    // given.
    bool set_mode, waiting;
    int buttons[3] = {0, 0, 0}; /* at this event, kept while the position is taken */
    bool stopped = false;
    int callback_result = 0; /* -254 or -255 when a callback ended the step */
    bool repeat_now = false;  /* a held-button callback asked for another pass at once */
};

// The upper limits are exclusive: a window 100 wide has columns 0 to 99.
bool inside(int px, int py, int w, int h) { return px >= 0 && px < w && py >= 0 && py < h; }

/* The waiting poll: until a position inside the window (any with "u"), or
 * Escape when the user-break routine says so. False when stopped. */
bool poll_for_pointer(Step &s, int *px, int *py, int w, int h) {
    for (;;) {
        char key = 0;
        int b[3] = {s.buttons[0], s.buttons[1], s.buttons[2]};
        const int code = rux_locate(px, py, &key, b, 63);
        for (int i = 0; i < 3; ++i) s.buttons[i] = b[i];
        if (code == 1 && key == kEscape && rux_usrbreak && rux_usrbreak()) return false;
        // An exit request also returns true, because pass tests for it itself once the outputs are
        // written.
        if ((s.r->flags & rux::plot::kMouseUnclamped) || rux_locate_requests_exit()) return true;
        rux_sleep(s.r->sleep);
        if (inside(*px, *py, w, h)) return true;
    }
}

/* One callback due now: run it; a break or stop of it ends the step. */
void run(Step &s, mouse_cb *e) {
    const int rc = exec_mouse_callback_entry(e, s.u);
    if (is_stop_result(rc)) {
        // This ends the loop in run_callbacks too, so later entries do not run in this pass.
        s.stopped = true;
        s.callback_result = rc;
    }
}

// Compares the button states before this pass with the present ones to find presses and releases.
// While running is set, ctrl_mouse_xy ignores controls and a nested step starts no callbacks.
void run_callbacks(Step &s, const int *seen) {
    s.r->running = 1;
    for (mouse_cb *e = s.r->first; e && !s.stopped; e = e->next) {
        const int b = e->button;
        const bool numbered = e->count > 0;
        switch (e->kind) {
            case 1:
                // With numbers, a press is a button down now and up before. Without numbers the
                // entry runs once per step, and done records that until exec_mouse_xy clears it.
                if (numbered ? s.buttons[b] && !seen[b] : !e->done) {
                    e->done = 1;
                    run(s, e);
                }
                break;
            case 2:
                if (!numbered) {
                    run(s, e);
                } else if (s.buttons[b]) {
                    run(s, e);
                    // Asks for another pass at once that does not wait for the pointer, so the
                    // callback repeats as long as its button stays down.
                    s.repeat_now = true;
                }
                break;
            case 3:
                // With numbers, a release is a button down before and up now. Entries without
                // numbers are left to run_final_callbacks.
                if (numbered && seen[b] && !s.buttons[b]) run(s, e);
                break;
            default:
                break;
        }
    }
    s.r->running = 0;
}

/* The release callbacks without numbers, once when the unit stops. */
void run_final_callbacks(Step &s) {
    s.r->running = 1;
    for (mouse_cb *e = s.r->first; e; e = e->next) {
        if (e->kind != 3 || e->count > 0) continue;
        const int rc = exec_mouse_callback_entry(e, s.u);
        // The remaining entries still run after a stop, and the first such result is the one kept.
        if (is_stop_result(rc) && !s.callback_result) s.callback_result = rc;
    }
    s.r->running = 0;
}

/* A taken click (or a placed point) marked, joined and stored. */
void store_point(Step &s, int px, int py, int w, int h) {
    mouse_info *r = s.r;
    rux_color(std::abs(r->colour));
    const int symbol = static_cast<int>(input(s.u, 1, 0));
    const int sign = r->colour < 0 ? -1 : 1;
    // The stored colour carries the pen state of this moment in its sign, which redraw_points
    // reads.
    const MousePoint p{px, py, r->mark_size, symbol, sign * std::abs(r->colour)};
    // This test governs drawing only; the point is stored below either way.
    if ((r->flags & rux::plot::kMouseUnclamped) || inside(px, py, w, h)) {
        do_mouse_frame(px, py, r);
        // The new point is not stored yet, so back() is still the one before it.
        if (r->colour < 0 && !r->points.empty()) {
            const MousePoint &last = r->points.back();
            draw_line(last.x, last.y, px, py, -1, nullptr);
        }
        if (r->mark_size > 0) {
            const int old = rux_getlwidth();
            rux_linewidth(r->linewidth);
            rux_mark(px, py, r->mark_size, symbol, -1, nullptr);
            rux_linewidth(old);
        }
    }
    r->points.push_back(p);
}

/* One tracking pass; false when the step ended with an exit request. */
bool pass(Step &s) {
    mouse_info *r = s.r;
    unitptr u = s.u;
    int px = 0, py = 0;
    // The position starts at the last stored point, in case the pointer is not read in this pass.
    // It is taken before the points may be cleared below.
    if (!r->points.empty()) px = r->points.back().x, py = r->points.back().y;
    int ox = 0, oy = 0, w = 0, h = 0;
    rux_getorigin(&ox, &oy);
    rux_getsize(&w, &h);
    // Clearing waits for the pass after the one that filled the list: with keep at 3, the third
    // point stays visible until the next pass starts.
    if (r->keep != 0 && static_cast<int>(r->points.size()) == r->keep) {
        ctrl_unit(W_CLEAR, u);
        if (s.waiting) ctrl_mouse_xy(W_REDRAW, u);
    }
    // Copied before the pointer is read, since run_callbacks needs the states from before this
    // event.
    const int seen[3] = {s.buttons[0], s.buttons[1], s.buttons[2]};
    for (int i = 0; i < 3; ++i) r->seen[i] = seen[i];

    /* reading the pointer */
    const bool repeat = s.repeat_now;
    // Cleared at once, so only a held button found in this very pass can ask for another;
    // otherwise the inner loop of exec_mouse_xy would not end.
    s.repeat_now = false;
    int now[3] = {s.buttons[0], s.buttons[1], s.buttons[2]};
    // Set mode with an end option leaves the pointer unread, and the buttons keep their states.
    if (!(s.set_mode && r->end_mode)) {
        if (s.mode <= 0.5f && !(r->end_mode & rux::plot::kEndNoWait) && !repeat) {
            if (!poll_for_pointer(s, &px, &py, w, h)) {
                s.stopped = true;
                return true;
            }
            for (int i = 0; i < 3; ++i) now[i] = s.buttons[i];
        } else {
            if (r->end_mode && !(r->end_mode & rux::plot::kEndNoWait)) {
                rux_wait_for_widget_event(s.window);
                if (const int key = rux_alt_cmd(); key && rux_is_input_window_unit(s.owner))
                    rux_press_marked_button(key, s.owner);
            }
            char key = 0;
            // The buttons go to a separate array, because a press outside the window must not
            // count unless option u is given.
            rux_locate(&px, &py, &key, now, -62);
        }
    }
    // Tested before the clamping below, which would pull an outside position back in and hide that
    // the pointer has left.
    const bool in = inside(px, py, w, h);
    const bool taken = (r->flags & rux::plot::kMouseUnclamped) || in;
    if (taken)
        for (int i = 0; i < 3; ++i) s.buttons[i] = now[i];
    if (!(r->flags & rux::plot::kMouseUnclamped)) {
        // With a width of 100 and a border of 10, positions run from 10 to 89: 95 becomes 89 and 3
        // becomes 10. If the borders overlap, the lower limit wins.
        px = static_cast<int>(std::fmax(std::fmin(px, w - r->border[0] - 1), r->border[0]));
        py = static_cast<int>(std::fmax(std::fmin(py, h - r->border[1] - 1), r->border[1]));
    }

    /* outputs; in set mode the point comes from the inputs */
    if (!(r->flags & rux::plot::kMouseData)) {
        if (s.set_mode) {
            // Example: input 50, offset 10 and scale 0.25 give pixel 160.
            px = static_cast<int>((input(u, 0, 0) - r->offset[0]) / r->scale[0]);
            py = static_cast<int>((input(u, 0, 1) - r->offset[1]) / r->scale[1]);
        } else if (taken) {
            output(u, 0, 0) = static_cast<float>(px);
            output(u, 0, 1) = static_cast<float>(py);
        }
    } else if (s.set_mode) {
        rux_dat_to_pix2i(input(u, 0, 0) - r->offset[0], input(u, 0, 1) - r->offset[1], &px, &py);
    } else if (taken) {
        float x = 0, y = 0;
        rux_pix_to_dat2f(px, py, &x, &y);
        output(u, 0, 0) = x - r->offset[0];
        output(u, 0, 1) = y - r->offset[1];
    }
    if (taken) {
        output(u, 1, 0) = static_cast<float>(ox + px);
        output(u, 1, 1) = static_cast<float>(oy + py);
    }
    // Written in each pass, also when the position was not taken; the states are then the last
    // accepted ones.
    for (int i = 0; i < 3; ++i) output(u, 2, i) = static_cast<float>(s.buttons[i]);
    // Leaves after the outputs are set but before a point is stored or a callback runs.
    if (rux_locate_requests_exit()) return false;

    /* marks and the rubber frame */
    const bool marking = r->mark_size > 0 || r->frame_w * r->frame_h > 1;
    if (((taken && s.buttons[0]) || s.set_mode) && marking)
        store_point(s, px, py, w, h);
    else if (in)
        do_mouse_frame(px, py, r);

    // Runs after the outputs are written, so the callbacks can work with this pass's values. The
    // test of running keeps a callback that executes this unit again from starting them anew.
    if (taken && !r->running) run_callbacks(s, seen);

    // With end bits 5, buttons 0 and 2 end the step while button 1 alone lets it go on. Leaving is
    // judged by the unclamped position.
    if (((r->end_mode & rux::plot::kEndButton1) && s.buttons[0]) ||
        ((r->end_mode & rux::plot::kEndButton2) && s.buttons[1]) ||
        ((r->end_mode & rux::plot::kEndButton3) && s.buttons[2]) ||
        ((r->end_mode & rux::plot::kEndOnLeaving) && !in))
        s.stopped = true;
    return true;
}

} // namespace

extern "C" {

int exec_mouse_xy(unitptr u) {
    mouse_info *r = rux::plot::mouse_xy_record(u);
    if (!r) return -1;
    u->ctrl = ctrl_mouse_xy;
    if (*u->ctl == 0) return 0;
    // Once this succeeds, each way out must pass rux_end_draw.
    const unitptr owner = rux_begin_draw2(r->winfo, u);
    if (!owner) return 0;
    if (!rux_window_is_open()) {
        rux_end_draw(r->winfo);
        return 0;
    }
    // Lets press callbacks without numbers run once more in this step.
    for (mouse_cb *e = r->first; e; e = e->next) e->done = 0;
    const float mode = input(u, 2, 0);
    // Below -0.5 is set mode, up to 0.5 waits for the pointer, and above that it is read without
    // waiting: -1, 0 and 1 are typical values.
    Step s{u, r, owner, rux_winget(), mode, mode < -0.5f,
           mode >= -0.5f && mode <= 0.5f && !(r->end_mode & rux::plot::kEndNoWait)};
    // Starting from the states of the step before keeps a button held across two steps from
    // counting as a new press.
    for (int i = 0; i < 3; ++i) s.buttons[i] = r->seen[i];
    for (;;) {
        do {
            if (!pass(s)) {
                for (int i = 0; i < 3; ++i) r->seen[i] = s.buttons[i];
                rux_end_draw(r->winfo);
                // The states are saved and the drawing closed first, as on the normal way out.
                return RUX_RC_STOP;
            }
        } while (s.repeat_now && !s.stopped);
        const bool any = s.buttons[0] || s.buttons[1] || s.buttons[2];
        if (s.waiting && any) rux_sleep(r->sleep);
        if (s.stopped) run_final_callbacks(s);
        // With N the step lasts as long as some button is held and ends at the first pass without
        // one.
        if ((r->end_mode & rux::plot::kEndNoWait) && !any) break;
        if (s.stopped) {
            if (r->end_mode && r->frame_shown) {
                // Asks do_mouse_frame to erase without drawing again.
                r->frame_shown = -1;
                do_mouse_frame(r->frame_x, r->frame_y, r);
            }
            break;
        }
        // Without an end option one pass makes the step, apart from the repeats for held buttons.
        if (!r->end_mode) break;
    }
    rux_end_draw(r->winfo);
    for (int i = 0; i < 3; ++i) r->seen[i] = s.buttons[i]; /* the next step compares with these */
    // A callback's break or stop goes to the caller ahead of the plain 0 of a stopped step.
    if (s.callback_result) return s.callback_result;
    if (s.stopped) return 0;
    // Each button is one bit: buttons 0 and 2 down give 1 + 4 = 5.
    return s.buttons[0] + 2 * s.buttons[1] + 4 * s.buttons[2];
}

int exec_mouse_callback_entry(mouse_cb *entry, unitptr u) {
    if (!entry || is_not_unit(u)) return 0;
    // With two numbers the entry runs only while the unit's control equals the second one exactly.
    if (entry->count >= 2 && *u->ctl != entry->control) return 0;
    // The unit found last is used again until it is gone or bears another name; then it is looked
    // up anew from the host.
    if (is_not_unit(entry->unit) || entry->name != entry->unit->name)
        entry->unit = find_unit_by_name(entry->name.c_str(), u->host, -1);
    if (!entry->unit) {
        rux_error("%S: unable to find callback unit \"%s\"\n", "mouse_xy", entry->name.c_str());
        return 0;
    }
    // Outputs are converted before the callback, so that units connected to them read current
    // values, and inputs after it, to take in what it changed. A break or stop returns before the
    // second conversion.
    rux_do_all_output_type_conversions(u);
    const int rc = exec_unit(entry->unit);
    if (is_stop_result(rc)) return rc;
    rux_do_all_input_type_conversions(u);
    return 0;
}

} // extern "C"

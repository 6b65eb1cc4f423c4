/* Dialog callbacks: when a callback becomes pending, how its "!" marks and its widget decide whether it fires, and how a chain runs the units after the dialog, named units or functions of the program, handing them the widget's data.
 *
 * A callback is a widget of type "!" without a rectangle: min and max are
 * its two option fields, the label its spec and the state its pending
 * flag. Consecutive callbacks form a chain that belongs to the nearest
 * older widget that is not a callback, value display or scrollbar. A unit
 * that returns -254 ends the whole run, one that throws (-252) ends it at
 * once. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"

using namespace rux::dialogs;

namespace {

bool is_callback(const widget_t *w) { return w && w->type == '!'; }
bool is_area(const widget_t *w) { return w && (w->type == '=' || w->type == 'P'); }
bool passed_over(const widget_t *w) { return w->type == 'v' || w->type == 'V' || w->type == '^'; }
bool is_text(const widget_t *w) { return is_text_bearing(w->type); }

int marks_of(const widget_t *cb) {
    int n = 0;
    if (cb->label)
        while (cb->label[n] == '!') ++n;
    return n;
}

/* The names of a spec after its marks. */
std::string names_of(const widget_t *cb) {
    return cb->label ? std::string(cb->label + marks_of(cb)) : std::string();
}

/* The first callback directly after w (value displays and scrollbars in
 * between passed over), or null. */
widget_t *callbacks_after(widget_t *w) {
    widget_t *n = w ? w->newer : nullptr;
    while (n && passed_over(n)) n = n->newer;
    return is_callback(n) ? n : nullptr;
}

void set_chain_pending(widget_t *w) {
    for (widget_t *cb = callbacks_after(w); is_callback(cb); cb = cb->newer) cb->state = 1;
}

/* The member's pending flag as its marks and widget W make it. */
bool adjusted_pending(widget_t *cb, widget_t *W, bool final) {
    bool pending = cb->state != 0;
    if (W == cb) return pending;
    const bool grouped = is_button(W->type) && W->group != 0;
    const bool on = W->state != 0;
    switch (std::min(marks_of(cb), 2)) {
        case 0:
            if (grouped || is_fold(W->type) || is_area(W)) pending = pending && on;
            break;
        case 1:
            if (is_button(W->type) || is_fold(W->type) || is_area(W)) pending = on;
            break;
        default:
            if (grouped || is_fold(W->type)) {
                pending = pending && !on;
            } else if (is_area(W)) {
                if (on) pending = false;
            } else if (is_text(W)) {
                pending = final &&
                          (W->flags & (RUX_WF_FOCUSED | RUX_WF_FOCUS_LEFT)) == RUX_WF_FOCUS_LEFT &&
                          W->edited != 0;
                if (pending) W->flags &= ~RUX_WF_FOCUS_LEFT;
            } else {
                pending = false;
            }
            break;
    }
    if (!final && is_text(W)) pending = false;
    return pending;
}

bool stops(int rc) { return rc == RUX_RC_BREAK || rc == RUX_RC_THROWN; }

/* Executes a unit with its skip-next-exec flag cleared for the call. */
int exec_without_skip(unitptr u) {
    const uint32_t skip = u->flags & UNIT_SKIP_EXEC;
    u->flags &= ~UNIT_SKIP_EXEC;
    const int rc = exec_unit(u);
    if (!is_not_unit(u)) u->flags |= skip;
    return rc;
}

std::string format_of(field *f) {
    char *text = fmt_of_f(f);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

/* Copies the data of W into the callback unit as the member's fields ask;
 * false (after a report) when the member must be given up. */
bool hand_over(const widget_t *cb, const widget_t *W, unitptr dialog, unitptr target,
               const char *name) {
    const int a1 = to_int(cb->min), a2 = to_int(cb->max);
    if (cb->min < 0 || W == nullptr || W == cb) return true;
    if (a1 >= target->ninp) {
        rux_error(
            " input_window: illegal destination field %d  \n specified for callback unit "
            "\"%s\"! \n (has only %d input fields) \n",
            a1, name, target->ninp);
        return false;
    }
    field *to = target->inp[a1];
    if (cb->max < 0) {
        field *from =
            W->connector >= 0 && W->connector < dialog->nout ? dialog->out[W->connector] : nullptr;
        if (from == nullptr || !copy_values_of_f(from, to)) {
            rux_error(
                " input_window: unable to copy data into callback\n unit \"%s\": incompatible "
                "fields! \n (out_%d=%s and inp_%d=%s) \n",
                name, W->connector, from ? format_of(from).c_str() : "", a1, format_of(to).c_str());
            return false;
        }
        return true;
    }
    if (a2 >= to->np) {
        rux_error(
            " input_window: illegal destination pin inp_%d[%d] \n specified for callback unit "
            "\"%s\"! \n (input inp_%d has only %d pins) \n",
            a1, a2, name, a1, to->np);
        return false;
    }
    pin *from = value_pin(W, dialog);
    pin *dest = to->p[a2];
    if (!copy_values_of_p(from, dest)) {
        rux_error(
            " input_window: unable to copy data into callback\n unit \"%s\": incompatible pins! "
            "\n (out_%d[%d]=%c%d and inp_%d[%d]=%c%d) \n",
            name, W->connector, W->pin, t_of_p(from), dim_of_p(from), a1, a2, t_of_p(dest),
            dim_of_p(dest));
        return false;
    }
    return true;
}

/* One run over the list. */
class Run {
public:
    Run(CallbackRun &run, bool final) : r_(run), final_(final) {}

    int go() {
        const int before = r_.in_callbacks ? *r_.in_callbacks : 0;
        if (r_.in_callbacks) *r_.in_callbacks = 1;
        const std::string spec = auto_exit_spec() ? auto_exit_spec() : "";
        const bool armed = auto_exit_spec() != nullptr;
        const int window = auto_exit_window();
        set_auto_exit(-1, nullptr);
        const int rc = walk();
        if (armed) set_auto_exit(window, spec.c_str());
        if (busy_) show_normal_pointer(r_.window);
        if (r_.in_callbacks) *r_.in_callbacks = before;
        return rc;
    }

private:
    CallbackRun &r_;
    bool final_;
    bool written_ = false;
    bool busy_ = false;
    int counted_ = 0;

    int walk() {
        for (widget_t *w = r_.list; w; w = w->older) {
            if (w->type == '?') {
                press_help(w);
                continue;
            }
            if (!is_callback(w) || is_callback(w->newer)) continue;
            const int rc = chain(w);
            if (stops(rc)) return rc;
        }
        return counted_;
    }

    void press_help(widget_t *w) {
        if (w->state == 0 || w->redraw == -1 || (w->flags & RUX_WF_HIDDEN)) return;
        std::vector<char> topic(512);
        if (w->textstate) mktext(topic.data(), static_cast<int>(topic.size()), w->textstate);
        const int current = rux_winget();
        rux_do_help_cmd(to_int(w->value), topic.data());
        rux_winset(current);
        w->state = 0;
        w->redraw = 1;
    }

    /* The chain that ends at last; its result code, or 0. */
    int chain(widget_t *last) {
        widget_t *first = find_first_callback(last);
        widget_t *W = find_associated_widget(first);
        if (W == nullptr) {
            first->state = 1;
            W = first;
        }
        int rc = 0;
        bool fired = false;
        for (widget_t *cb = first;; cb = cb->newer) {
            const bool pending = adjusted_pending(cb, W, final_);
            if (pending) {
                if (marks_of(cb) == 1) ++counted_;
                rc = fire(cb, W);
                fired = true;
            }
            cb->state = 0;
            if (rc == RUX_RC_THROWN) return rc;
            if (rc == RUX_RC_BREAK || cb == last) break;
        }
        if (fired && W != first &&
            (W->type == 'd' || W->type == 'D' || W->type == 'c' || W->type == 'C') &&
            W->redraw != -1) {
            W->redraw = 1;
            if (rc != RUX_RC_BREAK) {
                W->state = 0;
                W->value = W->min;
            }
        }
        if (fired && r_.redraw) r_.redraw();
        return rc;
    }

    void before_exec() {
        if (!busy_ && has_busy_pointer()) {
            show_busy_pointer(r_.window);
            busy_ = true;
        }
    }

    int fire(widget_t *cb, widget_t *W) {
        if (final_ && !written_) {
            written_ = true;
            if (r_.write_values) r_.write_values();
            if (!is_not_unit(r_.unit)) rux_do_all_output_type_conversions(r_.unit);
        }
        const std::string names = names_of(cb);
        if (names.empty()) return run_followers(cb);
        int rc = 0;
        size_t start = 0;
        while (start <= names.size()) {
            size_t comma = names.find(',', start);
            if (comma == std::string::npos) comma = names.size();
            const std::string name = names.substr(start, comma - start);
            start = comma + 1;
            if (name.empty()) continue;
            if (name[0] == '^') {
                if (!rux_dlcall(name.c_str() + 1))
                    rux_warning("unable to call function \"%s\"\n", name.c_str() + 1);
                continue;
            }
            unitptr target =
                is_not_unit(r_.unit) ? nullptr : find_unit_by_name(name.c_str(), r_.unit, -1);
            if (target == nullptr) {
                rux_error("input_window: unable to find callback unit \"%s\"! \n", name.c_str());
                continue;
            }
            if (!hand_over(cb, W, r_.unit, target, name.c_str())) break;
            before_exec();
            rc = exec_without_skip(target);
            if (stops(rc)) break;
        }
        return rc;
    }

    /* The units a1 to a2 places after the dialog unit in its host's queue. */
    int run_followers(const widget_t *cb) {
        if (is_not_unit(r_.unit)) return 0;
        const int a1 = std::max(1, to_int(cb->min));
        const int a2 = std::max(a1, to_int(cb->max));
        int rc = 0;
        for (int k = a1; k <= a2; ++k) {
            unitptr u = rux_successor_of(r_.unit, k);
            if (u == nullptr) break;
            before_exec();
            rc = exec_without_skip(u);
            if (stops(rc)) break;
        }
        return rc;
    }
};

} // namespace

namespace rux::dialogs {

int run_callbacks(CallbackRun &run, bool final) { return Run(run, final).go(); }

} // namespace rux::dialogs

extern "C" {

int do_callbacks(window_t *record, unitptr unit, int final) {
    if (record == nullptr) return 0;
    CallbackRun run;
    run.list = record->widgets;
    run.unit = unit;
    run.window = record->window;
    run.in_callbacks = &record->in_callbacks;
    run.write_values = [record, unit] { set_output_values(record, 0, unit); };
    run.redraw = [record] {
        if (record->open) draw_widgets(record, 0);
    };
    return run_callbacks(run, final != 0);
}

widget_t *find_first_callback(widget_t *callback) {
    if (!is_callback(callback)) return nullptr;
    while (is_callback(callback->older)) callback = callback->older;
    return callback;
}

widget_t *find_associated_widget(widget_t *callback) {
    for (widget_t *w = callback ? callback->older : nullptr; w; w = w->older)
        if (!is_callback(w) && !passed_over(w)) return w;
    return nullptr;
}

void activate_callback(widget_t *widget) {
    if (widget && (widget->flags & (RUX_WF_TOGGLED | RUX_WF_SLID | RUX_WF_TYPED)))
        set_chain_pending(widget);
}

int check_callback_areas(int x, int y, widget_t *list) {
    int result = 0;
    for (widget_t *w = list; w; w = w->older) {
        if (!is_area(w)) continue;
        const int inside = w->x1 < x && x < w->x2 && w->y1 < y && y < w->y2;
        if (inside != w->state && callbacks_after(w)) {
            set_chain_pending(w);
            result = 1;
        }
        w->state = inside;
        if (inside) result = 1;
    }
    return result;
}

widget_t *callback_of_named_area(widget_t *area) {
    return area && is_callback(area->newer) ? area->newer : nullptr;
}

void set_callback_operands(widget_t *list, unitptr unit) {
    if (is_not_unit(unit)) return;
    int most = 0;
    for (widget_t *w = list; w; w = w->older)
        if (is_callback(w)) most = std::max(most, to_int(w->max));
    unit->nops = most;
}

} // extern "C"

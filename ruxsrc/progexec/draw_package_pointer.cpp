/* The mouse objects of the package "draw": the pointer read in a list of named windows, waits for buttons and rubber bands dragged from press to release.
 *
 * Every reading goes through the window layer's pointer tracking, which
 * answers the 1-based index of the window in the list where the pointer
 * was used. Button arguments select which of the three buttons count. */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "progexec/draw_package_internal.h"

namespace {

using drawpkg::int_arg;

struct MouseRecord {
    std::vector<std::string> names;
    std::vector<const char *> titles; /* the names, for the window layer */
    int colour = 1;
    RuxFrameFunction shape = nullptr; /* null: the window layer's frame */
};

void no_shape(float, float, float, float) {}

void line_shape(float x0, float y0, float x1, float y1) {
    rux_move2(x0, y0);
    rux_draw2(x1, y1);
}

/* A rectangle centred on the start point with a corner at the current one. */
void centred_rectangle(float x0, float y0, float x1, float y1) {
    rect_frame(2 * x0 - x1, 2 * y0 - y1, x1, y1);
}

int track(MouseRecord *m, float *x, float *y, float *x2, float *y2, int *buttons, int colour,
          RuxFrameFunction shape) {
    return rux_track_pointer(static_cast<int>(m->titles.size()), m->titles.data(), x, y, x2, y2,
                             buttons, colour, shape, rux_prog_host());
}

/* The buttons that count for a button number 1, 2 or 4; any other: all. */
void select_button(int button, int *buttons) {
    buttons[0] = button == 1;
    buttons[1] = button == 2;
    buttons[2] = button == 4;
}

bool any(const int *buttons) { return buttons[0] || buttons[1] || buttons[2]; }

float *floats(void **args, int i) { return static_cast<float *>(args[i]); }

/* A place for a coordinate the caller did not give. */
float *or_dummy(float *p, float *dummy) { return p ? p : dummy; }

/* Waits until a selected button was pressed in one of the windows (its
 * states copied to states) or the wait ended without a window (0). */
int wait_for_press(MouseRecord *m, float *x, float *y, const int *selected, int *states) {
    float dummy_x = 0, dummy_y = 0, end_x = 0, end_y = 0;
    for (;;) {
        int b[3] = {selected[0], selected[1], selected[2]};
        const int k = track(m, or_dummy(x, &dummy_x), or_dummy(y, &dummy_y), &end_x, &end_y, b,
                            m->colour, no_shape);
        if (k == 0) return 0;
        if (any(b)) {
            std::copy_n(b, 3, states);
            return k;
        }
    }
}

bool all_given(void **args) { return args && args[0] && args[1] && args[2] && args[3]; }

} // namespace

extern "C" {

void *__mouse(int *, void **args) {
    const char *windows = args ? static_cast<const char *>(args[0]) : nullptr;
    if (!windows) {
        prog_throw("badarg", "mouse(): arg1 must not be NULL!");
        return nullptr;
    }
    auto *m = new MouseRecord;
    char **tokens = nullptr;
    const int n = rux_tokenize_str(windows, " ", "", &tokens);
    for (int i = 0; i < n; ++i) {
        if (tokens[i] && *tokens[i]) m->names.emplace_back(tokens[i]);
        std::free(tokens[i]);
    }
    std::free(tokens);
    for (const std::string &name : m->names) m->titles.push_back(name.c_str());
    return m;
}

void __FREE_mouse(void *record) { delete static_cast<MouseRecord *>(record); }

void _1_color(int *, void **args, void *record) {
    if (auto *m = static_cast<MouseRecord *>(record)) m->colour = int_arg(args, 0);
}

void __shape(int *, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return;
    switch (int_arg(args, 0)) {
        case 0:
            m->shape = no_shape;
            break;
        case 1:
            m->shape = line_shape;
            break;
        case 3:
            m->shape = centred_rectangle;
            break;
        default:
            m->shape = rect_frame;
            break;
    }
}

int _1_poll(int *, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    float dummy_x = 0, dummy_y = 0;
    int buttons[3] = {0, 0, 0};
    return track(m, or_dummy(floats(args, 0), &dummy_x), or_dummy(floats(args, 1), &dummy_y),
                 nullptr, nullptr, buttons, m->colour, m->shape);
}

int _2_poll(int *dims, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    const int given = args[2] ? dims[2] : 0;
    if (given < 3) {
        prog_throw("badarg", "mouse.poll(): arg3: dimension (%d) too small! (must be > 2)", given);
        return 0;
    }
    float dummy_x = 0, dummy_y = 0;
    return track(m, or_dummy(floats(args, 0), &dummy_x), or_dummy(floats(args, 1), &dummy_y),
                 nullptr, nullptr, static_cast<int *>(args[2]), m->colour, m->shape);
}

int _1_wait(int *, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    int selected[3], states[3];
    select_button(int_arg(args, 2), selected);
    return wait_for_press(m, floats(args, 0), floats(args, 1), selected, states);
}

int _2_wait(int *dims, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    const int given = args[2] ? dims[2] : 0;
    if (given < 3) {
        prog_throw("badarg", "mouse.wait(): arg3: dimension (%d) too small! (must be > 2)", given);
        return 0;
    }
    int *buttons = static_cast<int *>(args[2]);
    const int selected[3] = {buttons[0], buttons[1], buttons[2]};
    return wait_for_press(m, floats(args, 0), floats(args, 1), selected, buttons);
}

int _1_track(int *, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    if (!all_given(args)) {
        prog_throw("badarg", "mouse.track(): arg1 .. 4 must all be non-NULL!");
        return 0;
    }
    int buttons[3];
    select_button(int_arg(args, 4), buttons);
    return track(m, floats(args, 0), floats(args, 1), floats(args, 2), floats(args, 3), buttons,
                 m->colour, m->shape);
}

int _2_track(int *dims, void **args, void *record) {
    auto *m = static_cast<MouseRecord *>(record);
    if (!m) return 0;
    if (!all_given(args)) {
        prog_throw("badarg", "mouse.track(): arg1 .. 4 must all be non-NULL!");
        return 0;
    }
    const int given = args[4] ? dims[4] : 0;
    if (given < 3) {
        prog_throw("badarg", "mouse.track(): arg5: dimension (%d) too small! (must be > 2)", given);
        return 0;
    }
    /* an empty list never answers with a window: no endless retry */
    if (m->titles.empty()) return 0;
    int k = 0;
    while (k == 0)
        k = track(m, floats(args, 0), floats(args, 1), floats(args, 2), floats(args, 3),
                  static_cast<int *>(args[4]), m->colour, m->shape);
    return k;
}

} // extern "C"

/* A script presses a labelled button of an input_window unit: the unit is found by name from the running method, the program's method bindings are ended around the press and begun again after it.
 *
 * The press may deliver values and run callbacks that run this program's
 * methods or others, so no method may hold its pins bound meanwhile; the
 * bindings are restored whether the press succeeded or not, the running
 * method's last, so that it is the current one again. */
#include <algorithm>
#include <cstring>
#include <string>

#include "progcomp/prog_unit_internal.h"
#include "rux_windows.h"

using namespace progunit;

namespace {

constexpr size_t kNameBytes = 2048; /* a unit path longer than this names no unit */

/* Text argument i bounded by its element count; empty for a null text. */
size_t text_length(const int *dims, void *const *args, int i) {
    if (args == nullptr || args[i] == nullptr || dims == nullptr || dims[i] <= 0) return 0;
    return strnlen(static_cast<const char *>(args[i]), static_cast<size_t>(dims[i]));
}

bool is_null(const int *dims, void *const *args, int i) {
    return args == nullptr || args[i] == nullptr || dims == nullptr || dims[i] <= 0;
}

} // namespace

extern "C" int prog_press_button(int *dims, void **args) {
    if (is_null(dims, args, 0)) {
        prog_throw("badarg:value", "press_button(): illegal NULL argument #1!\n");
        return 0;
    }
    if (is_null(dims, args, 1)) {
        prog_throw("badarg:value", "press_button(): illegal NULL argument #2!\n");
        return 0;
    }
    char name[kNameBytes];
    const size_t length = std::min(text_length(dims, args, 1), kNameBytes - 1);
    std::memcpy(name, args[1], length);
    name[length] = '\0';
    unitptr method = rux_current_method_unit();
    unitptr u = length < kNameBytes - 1 ? find_unit_by_name(name, method, -1) : nullptr;
    if (u == nullptr) {
        prog_throw("badarg:value", "press_button(): arg #2: no unit of name \"%s\"!\n", name);
        return 0;
    }
    if (!rux_is_input_window_unit(u)) {
        prog_throw("badarg:value", "press_button(): arg #2: unit \"%s\" is no input_window!\n",
                   name);
        return 0;
    }
    const std::string label(static_cast<const char *>(args[0]), text_length(dims, args, 0));
    prog_data *prog = prog_of(method) != nullptr ? prog_of(method) : gpProgData;
    const int n = num_prog_methods_of(prog);
    int running = 0;
    for (int i = 0; i < n; ++i) {
        const prog_method_t *m = method_of(prog, i);
        if (m != nullptr && m->unit == method) running = i;
        rux_end_prog(i, prog);
    }
    const int pressed = rux_press_labelled_button(label.c_str(), u);
    for (int i = 0; i < n; ++i)
        if (i != running) rux_begin_prog(i, prog);
    rux_begin_prog(running, prog);
    return pressed;
}

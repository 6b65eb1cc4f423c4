/* The built-in package "rux": a script sets the input pins of another unit of the circuit directly, presses a button of an input_window unit and prints the window queue.
 *
 * inp() writes the values into the pins' data without running the unit;
 * the unit is found by name from the unit of the running method. Values
 * stored before a refusal stay stored. The refusals leave the function by
 * the script exception's jump, so nothing here owns memory across them. */
#include <cstdlib>
#include <cstring>

#include "progexec/exec_internal.h"
#include "rux_windows.h"

namespace {

constexpr size_t kNameBytes = 2048; /* a unit path longer than this names no unit */

/* The element count of argument i; an array of no elements is null with 0. */
int count_of(const int *dims, void *const *args, int i) {
    return args[i] != nullptr && dims[i] > 0 ? dims[i] : 0;
}

bool is_scalar(const int *dims, void *const *args, int i) {
    return args[i] != nullptr && dims[i] == 0;
}

int pins_of(unitptr u, int f) { return u->inp[f]->np; }

/* Values as the element type of a pin: floats, or truncated to ints or bytes. */
void store_as(int type, void *data, const float *values, int n) {
    for (int i = 0; i < n; ++i) {
        if (type == 'f')
            static_cast<float *>(data)[i] = values[i];
        else if (type == 'i')
            static_cast<int32_t *>(data)[i] = progexec::trunc_int(values[i]);
        else
            static_cast<unsigned char *>(data)[i] =
                static_cast<unsigned char>(progexec::trunc_int(values[i]));
    }
}

/* An array into a dynamic-array pin: resized to the array, readers told
 * of a new count, the values copied after the pin's element type. */
void into_dynarray(pin *q, int type, const float *values, int n, int a, int f, int k,
                   const char *name) {
    const int before = rux_dim_of_dynarray_p(q);
    void *data = rux_resize_dynarray_p(q, n);
    if (data == nullptr && n > 0) {
        prog_throw("badarg:array:dim", "arg #%d of inp(): cannot resize inp[%d][%d] of unit \"%s\"\n",
                   a, f, k, name);
        return;
    }
    if (before != n) update_dynarray_rdrs(q);
    store_as(type, data, values, n);
}

/* The values after the name (argument k) into the pins of input field f of
 * the named unit, from pin p on, continuing with the next fields; k is the
 * number of leading int arguments. */
int set_inputs(int p, int f, int k, int n, int *dims, void **args) {
    if (n <= k) return 0;
    char name[kNameBytes];
    const int name_count = count_of(dims, args, k);
    const size_t length =
        name_count > 0 ? strnlen(static_cast<const char *>(args[k]), name_count) : 0;
    if (length == 0) return 0;
    if (length >= kNameBytes) {
        std::memcpy(name, args[k], kNameBytes - 1);
        name[kNameBytes - 1] = '\0';
        prog_throw("badarg:value", "arg #%d of inp(): cannot find unit of name \"%s\"\n", k, name);
        return 0;
    }
    std::memcpy(name, args[k], length);
    name[length] = '\0';
    unitptr u = find_unit_by_name(name, rux_current_method_unit(), -1);
    if (u == nullptr) {
        prog_throw("badarg:value", "arg #%d of inp(): cannot find unit of name \"%s\"\n", k, name);
        return 0;
    }
    if (k == 0 && u->ninp < 1) {
        prog_throw("badop", "inp(): unit \"%s\" has no input fields!\n", name);
        return 0;
    }
    if (f < 0 || f >= u->ninp) {
        prog_throw("badarg:value", "arg #%d (=%d) of inp(): unit \"%s\" has only %d fields!\n",
                   k - 1, f, name, u->ninp);
        return 0;
    }
    if (p < 0) { /* a pin before the field's first would be written outside it */
        prog_throw("badarg:value", "arg #%d (=%d) of inp(): illegal negative pin index!\n", k - 2,
                   p);
        return 0;
    }
    int field = f, at = p, stored = 0;
    for (int a = k + 1; a < n; ++a) {
        while (field < u->ninp && at >= pins_of(u, field)) {
            ++field;
            at = 0;
        }
        if (field >= u->ninp) {
            prog_throw("badarg:type", "too many input arguments for unit \"%s\"\n", name);
            return stored;
        }
        pin *q = u->inp[field]->p[at];
        const int type = t_of_p(q);
        if (is_scalar(dims, args, a)) {
            if (type != 's') {
                prog_throw("badarg:type",
                           "arg #%d of inp(): wrong type (float) for pin %d of inp_%d of unit "
                           "\"%s\"\n",
                           a, at, field, name);
                return stored;
            }
            *static_cast<float *>(get_adr(q)) = *static_cast<const float *>(args[a]);
            ++at;
            ++stored;
            continue;
        }
        const int c = count_of(dims, args, a);
        const float *values = static_cast<const float *>(args[a]);
        switch (type) {
            case 's': {
                bool room = at + c <= pins_of(u, field);
                for (int i = 0; room && i < c; ++i) room = t_of_p(u->inp[field]->p[at + i]) == 's';
                if (!room) {
                    prog_throw("badarg:type",
                               "arg #%d of inp(): inp_%d of unit \"%s\" has not enough scalar pins "
                               "to accomodate %d float values!\n",
                               a, field, name, c);
                    return stored;
                }
                for (int i = 0; i < c; ++i)
                    *static_cast<float *>(get_adr(u->inp[field]->p[at + i])) = values[i];
                at += c;
                stored += c;
                continue;
            }
            case 'c':
            case 'f':
            case 'i': {
                if (dim_of_p(q) != c) {
                    prog_throw("badarg:array:dim",
                               "arg #%d of inp(): dim mismatch (%d vs. %d) between array and inp_%d "
                               "of unit \"%s\"\n",
                               a, c, dim_of_p(q), field, name);
                    return stored;
                }
                store_as(type, get_adr(q), values, c);
                break;
            }
            case '<': {
                const int element = rux_is_dynarray_p(q, '?');
                if (element == 0) {
                    prog_throw("badarg:type",
                               "arg #%d of inp():  inp[%d][%d] of unit \"%s\" has unknown pin type!",
                               a, field, at, name);
                    return stored;
                }
                into_dynarray(q, element, values, c, a, field, at, name);
                break;
            }
            case 't': {
                char *text = str_from_float_vec(values, c);
                if (text != nullptr) RuxInpStrCpy(u, field, at, text);
                std::free(text);
                break;
            }
            default:
                prog_throw("badarg:type", "arg #%d of inp(): wrong type for pin %d of inp_%d of unit \"%s\"\n",
                           a, at, field, name);
                return stored;
        }
        ++at;
        ++stored;
    }
    while (field < u->ninp && at >= pins_of(u, field)) {
        ++field;
        at = 0;
    }
    /* the last value filled the last pin of the last field */
    return stored > 0 && field >= u->ninp ? stored : stored + 1;
}

int int_arg(void *const *args, int i) {
    int32_t v = 0;
    if (args[i] != nullptr) std::memcpy(&v, args[i], sizeof v);
    return v;
}

} // namespace

extern "C" {

const char *NAMESPACE_rux = "rux";

const char *FUNCTIONS_rux[] = {
    "void print_window_queue(void)",
    "prog_:",
    "int press_button(char *label, char *name)",
    "_1_:",
    "int inp(char *name, ...)",
    "_2_:",
    "int inp(int f, char *name, ...)",
    "_3_:",
    "int inp(int p, int f, char *name, ...)",
    nullptr,
};

void print_window_queue(int *dims, void **args) {
    (void)dims, (void)args;
    print_rux_wdwqueue();
}

int _1_inp(int n, int *dims, void **args) { return set_inputs(0, 0, 0, n, dims, args); }

int _2_inp(int n, int *dims, void **args) {
    return set_inputs(0, int_arg(args, 0), 1, n, dims, args);
}

int _3_inp(int n, int *dims, void **args) {
    return set_inputs(int_arg(args, 0), int_arg(args, 1), 2, n, dims, args);
}

} // extern "C"

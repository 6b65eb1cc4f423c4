/* Binding pins to float variables of the calling program: the variable
 * becomes the pin's writer (through VPIN), so the pin and its readers see
 * the variable's value without copies. */
#include <cmath>
#include <cstring>

#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* Values beyond this are taken for variables nobody has set. */
constexpr float kUninitialisedLimit = 1.0e8f;

/* A pin that holds exactly one float: a variable can stand for its data. */
bool holds_one_float(pin *p) {
    const int t = t_of_p(p);
    return t == 's' || (t == 'f' && dim_of_p(p) == 1);
}

} // namespace

extern "C" {

int joinvar(unitptr u, fielddesc d, int pin_index, float *variable) {
    if (is_not_unit(u)) return error_msg(2, "joinvar", 1, nullptr);
    field *f = rux::field_of_desc(u, d);
    if (f == nullptr) return error_msg(2, "joinvar", 2, nullptr);
    if (pin_index < 0 || pin_index >= f->np || !holds_one_float(f->p[pin_index]))
        return error_msg(2, "joinvar", 3, nullptr);
    if (variable == nullptr) return error_msg(2, "joinvar", 4, nullptr);
    if (std::fabs(*variable) > kUninitialisedLimit) error_msg(24, "joinvar", 4, nullptr);
    pin *p = f->p[pin_index];
    join_pv(p, variable);
    if (TRACE_ON)
        rux_printf("pin %s[%d,%d] of %15s connected to address 0x%p (=%7.3f)\n",
                   is_out_f(f) == 1 ? "out" : " in", id_of_f(f), pin_index, u->name,
                   static_cast<void *>(variable), static_cast<double>(*variable));
    return 1;
}

int joinarrbystr(unitptr u, fielddesc d, const char *letters, float *values, const char *names) {
    if (letters == nullptr || names == nullptr || names[0] == '\0') return 0;
    int bound = 0;
    for (int i = 0; letters[i] != '\0'; ++i) {
        const char c = letters[i];
        if (c == '#') continue;
        const char *at = std::strchr(names, c);
        if (at == nullptr) continue;
        const int j = static_cast<int>(at - names);
        if (joinvar(u, d, i, values != nullptr ? values + j : nullptr) != 1) {
            rux_error("joinarrbystr %dth match %c='%s'[%d]='%s'.%d.%s but failed to connect\n", i,
                      c, names, j, is_not_unit(u) ? "" : u->name, d.idx, d.dir == 1 ? "out" : "in");
            return -1 - bound;
        }
        ++bound;
    }
    if (TRACE_ON)
        rux_printf("joinarrbystr matched '%s'[] & '%s'. connected %d pins\n", letters, names,
                   bound);
    return bound;
}

int E_joinarrbystr(int line, const char *file, unitptr u, fielddesc d, const char *letters,
                   float *values, const char *names) {
    ERROR_LINE = line;
    ERROR_FILE = file;
    return joinarrbystr(u, d, letters, values, names);
}

} // extern "C"

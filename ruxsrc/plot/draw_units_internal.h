/* What the draw units share: their input values in the unit's data section. */
#ifndef RUX_DRAW_UNITS_INTERNAL_H
#define RUX_DRAW_UNITS_INTERNAL_H

#include <climits>
#include <cstdio>

#include "rux_plot.h"

namespace rux::plot {

/* The unit's input values read or written in the float format of data
 * sections: a negative result of the kernel is passed on, else 0. */
inline int read_input_values(FILE *fp, unitptr u) {
    const int r = ivread(fp, FFMT, u);
    return r < 0 ? r : 0;
}
inline int write_input_values(FILE *fp, unitptr u) {
    const int r = ivwrite(fp, FFMT, u);
    return r < 0 ? r : 0;
}

/* Option "I" of the units that keep what they drew: they draw by
 * inverting and keep every entry. */
inline void take_inverting_mode(int &mode, int &limit) {
    mode = 2;
    limit = INT_MAX;
}

/* The window information of a 2D or 3D draw_str unit, or null. */
struct winfo *draw_str_winfo(unitptr u);

} // namespace rux::plot

#endif

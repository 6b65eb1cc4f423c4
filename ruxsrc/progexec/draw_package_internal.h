/* What the modules of the package "draw" share: the pins of its draw units, their window information and the ctrl dispatch of the draw units. */
#ifndef RUX_DRAW_PACKAGE_INTERNAL_H
#define RUX_DRAW_PACKAGE_INTERNAL_H

#include "rux_prog.h"

namespace drawpkg {

/* A package object that is a draw unit, or null (an object whose
 * construction failed, or a unit removed meanwhile). */
unitptr unit_of(void *object);

/* Input pin k of field f of a draw unit, as its float value. */
float &pin_value(unitptr u, int f, int k);

/* The argument i as the value of its type; 0 when it is missing. */
float float_arg(void *const *args, int i);
int int_arg(void *const *args, int i);

/* Whether a draw_sym or draw_str unit draws in 3D. */
bool is_3d(unitptr u);

/* The window information of a draw_sym or draw_str unit, or null. */
struct winfo *winfo_of(unitptr u);

/* Sends a ctrl code to a draw unit through its own ctrl function,
 * whatever its ctrl slot holds now; other units are left alone. */
void enforce_ctrl_draw(int mode, unitptr u);

} // namespace drawpkg

#endif

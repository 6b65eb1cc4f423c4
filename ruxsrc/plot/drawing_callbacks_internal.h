/* What the drawing-callback list and its C drawing interface share: the hidden unit now drawn into, and the scripting services they reach through hooks. */
#ifndef RUX_DRAWING_CALLBACKS_INTERNAL_H
#define RUX_DRAWING_CALLBACKS_INTERNAL_H

#include "rux_plot.h"

namespace rux::plot {

/* The hidden draw unit of the callback now being drawn or served; every
 * call of the C drawing interface acts on it. It keeps its value between
 * callbacks; it is cleared only when its own entry is removed, so that it
 * never points at a unit that rux_rm_cb freed. */
extern unitptr guDrawUnit;

/* The scripting layer sits above this one and installs these: the unit
 * that hosts the running scripted unit, and the current class variable
 * (read and exchanged). Null until installed; then there is no host and
 * no class context. */
struct CallbackScriptServices {
    unitptr (*prog_host)(void);
    void *(*get_classvar)(void);
    void *(*set_classvar)(void *var); /* returns the one it replaced */
};
extern CallbackScriptServices gCallbackScripts;

/* The window information of a draw_sym unit, or null. */
struct winfo *draw_unit_winfo(unitptr u);

/* Sends a ctrl mode to a 2D or 3D draw_sym unit through its own ctrl
 * function, whatever its ctrl slot holds now; other units are left alone. */
void ctrl_draw_unit(int mode, unitptr u);

/* The closed outline of the ellipse of centre (cx, cy), first semi-axis
 * (ax, ay) and second semi-axis b, drawn by a 2D draw_sym unit as one
 * joined group; its point count grows with the unit's scaling, at least
 * 12. A 3D unit or another unit draws nothing. */
void draw_ellipse_outline(unitptr u, float cx, float cy, float ax, float ay, float b);

} // namespace rux::plot

#endif

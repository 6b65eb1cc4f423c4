/* The wire window: the selected wire shown pin by pin, source pins in one
 * column and destination pins in the other, with a line per connection the
 * wire owns; a click on a line removes it, a drag from pin to pin adds one. */
#ifndef VYR_WIRE_EDITOR_H
#define VYR_WIRE_EDITOR_H

#include "rux_all.h"

extern "C" {

#define VYR_WIRE_EDIT_PINS 249 /* pins a side the window can show */

extern int giEditedWire; /* destination pin whose line is under the pointer, -1 none */

/* redraw_only: draws the window for the selected wire and returns 0;
 * otherwise runs the interaction until the pointer leaves the window and
 * returns 1 when the event that ended it belongs to another window or the
 * pointer left all editor windows. */
int VyrEditWire(unitptr edit_icon, int redraw_only);
/* Redraws the wire window for the selected wire, or for the given one
 * while none is selected. */
void VyrShowWireInWindow(unitptr wire);
/* The colour index of each pin (above 10000: a dynamic array's pattern);
 * returns the number filled. */
int VyrPinColors(field *f, int *colours, int max);
void VyrDrawPins(int n_source, const int *source_colours, int n_destination,
                 const int *destination_colours, float xs, float ys, float ws, float steps, float xd,
                 float yd, float wd, float stepd);
void VyrDrawWires(unitptr wire, int background, float xs, float ys, float ws, float steps, float xd,
                  float yd, float wd, float stepd);
int selectsWireOfPin(int px, int py, unitptr wire, float xs, float ys, float ws, float steps,
                     float xd, float yd, float wd, float stepd);
/* A rubber line from the field's mark until the button is released; the
 * release point is left in x and y. */
void stretchWireFrom(unitptr icon, field *f, int button, int *x, int *y);
}

#endif

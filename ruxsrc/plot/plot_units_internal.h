/* What the plot units share: colours and font from their option fields, and the graphics lock held for a scope. */
#ifndef RUX_PLOT_UNITS_INTERNAL_H
#define RUX_PLOT_UNITS_INTERNAL_H

#include <string>

#include "rux_plot.h"

namespace rux::plot {

/* Foreground and background colour indices from the plot colour numbers of
 * a "C" option field. */
void set_plot_ground(int *fg, int *bg, int count, float f, float b);

/* The font name of an "F" field that reads "Font=name" (up to white space
 * or '%'), or empty. */
std::string option_font(const char *field);

/* Holds the graphics lock for a scope. */
struct GraphicsHold {
    GraphicsHold() { rux_get_graphics(); }
    ~GraphicsHold() { rux_release_graphics(); }
    GraphicsHold(const GraphicsHold &) = delete;
    GraphicsHold &operator=(const GraphicsHold &) = delete;
};

} // namespace rux::plot

#endif

/* The record of the units that act on a window named by its title. */
#ifndef RUX_WINDOW_UNITS_INTERNAL_H
#define RUX_WINDOW_UNITS_INTERNAL_H

#include <string>

#include "rux_plot.h"

namespace rux::plot {

struct NamedWindow {
    std::string name;              /* title, or a number of windows away */
    struct winfo *winfo = nullptr; /* window information, where kept     */
    std::string psoptions;         /* PostScript option letters          */
};

/* The record of a clear_window, window_ctrl, buffer, trf3d_to_2d or
 * window_to_eps unit, or null for other units. */
NamedWindow *named_window(unitptr u);

} // namespace rux::plot

#endif

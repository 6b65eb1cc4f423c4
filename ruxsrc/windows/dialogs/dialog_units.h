/* What the two dialog unit constructors share: the input window (input set, output fields per connector and text field) and the display window (display set, input fields per connector and text display) are built by one routine. */
#ifndef RUX_WINDOWS_DIALOG_UNITS_H
#define RUX_WINDOWS_DIALOG_UNITS_H

#include "rux_windows.h"

namespace rux::dialogs {

struct DialogKind {
    bool input;        /* input set, output fields; else display set, input fields */
    const char *name;  /* default window name                                      */
    int y;             /* default origin y                                         */
    const char *label; /* the unit's label                                         */
    int (*exec)(unitptr);
    int (*load)(FILE *, unitptr);
    int (*save)(FILE *, unitptr);
    bool warn_unused; /* report connectors without widgets                        */
};

/* A dialog unit of that kind made from a window specification ("name x y
 * w h") and a format in host; null when it cannot be made. */
unitptr make_dialog_unit(const DialogKind &kind, const char *spec, const char *format,
                         unitptr host);

/* An input window that does not report unused connectors: the library's
 * own message dialogs have none on purpose. */
unitptr input_window_without_connectors(const char *spec, const char *format, unitptr host);

/* Whether a display window's widgets show values: value displays, text
 * displays, exit and help buttons. */
bool shows_values(const widget_t *list);

} // namespace rux::dialogs

#endif

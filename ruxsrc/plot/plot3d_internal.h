/* The record of a plot3d_unit: its perspective, window and the inputs it drew last. */
#ifndef RUX_PLOT3D_INTERNAL_H
#define RUX_PLOT3D_INTERNAL_H

#include "rux_plot.h"

namespace rux::plot {

/* Inputs the unit watches: fields 0 to 3 and field 8, three pins each. */
constexpr int kPlot3dWatched = 15;

struct plot3d_data {
    perspective *view;          /* owned; made current when drawing      */
    struct winfo *winfo;        /* window information                    */
    posinfo *positions;         /* window position record                */
    float seen[kPlot3dWatched]; /* watched inputs at the last drawing    */
    char *options;              /* copy of the option text               */
    float factor;               /* distance factor in use                */
    int window;                 /* window id, -999 when not open         */
    int is_subwindow;           /* draws into a host's window            */
    int redraw;                 /* the view must be drawn again          */
    int clear_attached;         /* "I": attached units cleared first     */
    int frame;                  /* "F": cube and axes                    */
    int window_open;            /* the window is open                    */
    int foreground, background; /* window-layer colour indices           */
    char *title;                /* copy of the window title              */
    char *font;                 /* font name, or null                    */
    int geometry[4];            /* x, y, width, height                   */
};

/* The unit's record, or null when it is no plot3d_unit. */
plot3d_data *plot3d_record(unitptr u);

} // namespace rux::plot

#endif

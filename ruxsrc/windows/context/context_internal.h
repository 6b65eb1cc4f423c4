/* State shared by the per-unit window information and the drawing context: the record registry, the window stack and the plotting services. */
#ifndef RUX_WINDOWS_CONTEXT_INTERNAL_H
#define RUX_WINDOWS_CONTEXT_INTERNAL_H

#include <vector>

#include "windows/window_queue.h"

extern "C" {
/* Set once at exit: no drawing begins through a window search afterwards. */
extern int giAbandonWindows;
}

namespace rux::win {

/* Records made by rux_make_winfo, newest first. */
extern std::vector<struct winfo *> gpFirstWinfo;

/* The windows to restore when drawings end: gaiOldWin[0 .. giOldWin - 1];
 * begins past the stack's depth keep theirs in their record and are
 * counted in giOldWinOverflow, so that ends restore in reverse order. */
constexpr int kOldWinDepth = 100;
extern int gaiOldWin[kOldWinDepth];
extern int giOldWin;
extern int giOldWinOverflow;

/* Services of the plotting layer above this one, installed by it; while
 * one is null no unit is of that kind. */
struct PlotUnitServices {
    int (*is_plot_unit)(unitptr u);
    /* stores the x scale into the record, the rest through the pointers */
    void (*scaling_for_plot_unit)(struct winfo *info, float *yscale, float *xoffset, float *yoffset,
                                  int *xmode, int *ymode, unitptr u);
    int (*is_plot3d_unit)(unitptr u);
    void (*set_plot3d_perspective)(unitptr u);
};
extern PlotUnitServices gPlotUnitServices;

/* Opens a window of a kind (0 and 1 colour map, 2 RGB, 3 RGB-3D): its id or -1. */
int open_of_type(int type, int x, int y, int w, int h, const char *title);
/* Gives a window the named font, or the widget font when none is named or
 * the name is unknown. */
void select_font(int window, const char *font);

/* The active record, or null after the report naming the routine. */
struct winfo *active_record(const char *routine);
/* A value truncated toward zero into the int range; NaN gives 0. */
int truncated_int(double v);

/* Makes a window current when it exists; -999 and closed ids are left. */
void make_current_if_open(int window);

/* The type text of a window kind as the type error names it. */
const char *window_type_text(int type);

/* Whether a unit is the main client of a subwindow entry. */
bool is_main_client_of_subwindow(unitptr u);

} // namespace rux::win

#endif

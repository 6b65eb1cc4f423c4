/* The record of a plot_xy unit, shared by its construction, steps and controls. */
#ifndef RUX_PLOT_XY_INTERNAL_H
#define RUX_PLOT_XY_INTERNAL_H

#include "rux_plot.h"

namespace rux::plot {

constexpr int kMaxCurves = 250;
constexpr int kMaxLabels = 100;
constexpr int kMaxLabelText = 199;
constexpr int kMaxTitle = 79;

/* One plot_xy unit's state; float arrays per curve, per label. */
struct plot_xy_data {
    int margins[4];
    int changed;
    int mode;
    int period;
    int keep;
    int every;
    int pen;
    int x_minor, y_minor;
    int x_axis_mode, y_axis_mode;
    float shift;
    float *prev_x, *prev_y;
    int *prev_symbol, *prev_colour;
    float *last_x, *last_y, *last_size, *last_symbol, *last_colour;
    int limit_inputs;
    float last_limits[4];
    float *params;
    int label_count;
    int step_counter;
    int pending;
    char **label_text;
    float *label_y, *label_x;
    char *x_label, *y_label;
    char *label_align;
    char *font;
    int is_subwindow;
    int window_open;
    int save_limit;
    int foreground, background;
    posinfo *positions;
    int *element_width;
    double *fingerprint;
    struct winfo *winfo;
    scaling_info *scaling;
    int curves; /* number of curve fields */
};

/* One stored point of one curve in a step. */
struct plot_entry {
    float x, y, size;
    int symbol; /* negative: joined to the curve's previous point */
    int colour; /* window-layer colour index */
};

/* The four head blocks of a plot_xy unit's vqueue. */
struct plot_head {
    int *geometry; /* x, y, width, height */
    char *title;
    int *count; /* stored steps */
    plot_xy_data *data;
    vqueue *first_step; /* node of the newest step's header, or null */
    vqueue *count_node;
};

/* A point that a logarithmic axis cannot show. */
inline bool off_log_axis(float x, float y, const plot_xy_data *d) {
    return (d->x_axis_mode < 0 && !(x > 0)) || (d->y_axis_mode < 0 && !(y > 0));
}
inline bool is_histogram(int symbol) {
    return symbol == 9 || symbol == 10 || symbol == -9 || symbol == -10;
}

/* Redraws the drawing callbacks of a window; installed by the callback
 * list, null until then. */
extern void (*gpPlotRedrawCallbacks)(int window);

/* The head blocks; false when u is not a plot_xy unit. */
bool plot_xy_head(unitptr u, plot_head *h);
/* Places the vqueue cursor on the newest step (where a new step goes). */
void plot_xy_cursor_to_steps(unitptr u, const plot_head *h);
/* Erases every stored step. */
void plot_xy_erase_steps(unitptr u, plot_head *h);
/* The number of curves that are stored per step (not dynamic). */
int plot_xy_scalar_curves(const plot_xy_data *d);
/* The frame for the current limits, drawn when draw is set. */
void plot_xy_build_frame(plot_xy_data *d, int draw);
/* Free and axis labels into the current window. */
void plot_xy_draw_labels(plot_xy_data *d);
/* The data width of w pixels on the x axis. */
float scaled_histobox_width(float w, const scaling_info *s);
/* Draws one stored step read at the cursor; g its index, shift d. */
void draw_plot_entry(unitptr u, plot_xy_data *d, int width, int g, float shift, int window);
/* Draws a dynamic curve c of k floats per point. */
void draw_data_of_dyn_inp(unitptr u, plot_xy_data *d, int c, int k, int exclusive_or,
                          float half_width);
/* Leaves exclusive-or drawing and ends the drawing. */
void plot_xy_finish_graphics(plot_xy_data *d);
/* Sends the plot the redraw it asks of itself. */
void plot_xy_request_redraw(unitptr u, const plot_xy_data *d);

/* The unit's record, or null when it is not a plot_xy unit. */
plot_xy_data *plot_xy_record(unitptr u);
/* Bits of what changed at the curve inputs since the last step. */
int plot_xy_input_has_changed(unitptr u, plot_xy_data *d);
/* Whether the limit inputs changed; stores them. */
int plot_xy_scaling_has_changed(unitptr u, plot_xy_data *d);
/* The current limits from the limit inputs (or the creation limits). */
void plot_xy_update_scaling(unitptr u, plot_xy_data *d);
/* Rebuilds the frame for the current limits; draws it when the window is open. */
void plot_xy_rebuild_frame(plot_xy_data *d);
/* Fingerprint of n floats. */
double fingerprint_of_vec(int n, const float *data);

} // namespace rux::plot

#endif

/* Helpers shared by the scaling, tick, axis and 3D modules of the plot layer. */
#ifndef RUX_PLOT_SCALING_INTERNAL_H
#define RUX_PLOT_SCALING_INTERNAL_H

#include <cstddef>
#include <vector>

#include "rux_plot.h"

namespace rux::plot {

/* The smallest positive value a logarithmic axis maps: ten times the
 * smallest normal float. Values at or below 0 are clipped to it. */
constexpr float kLogFloor = 1.1754944e-37f;

/* The pixel of v on the x axis (y false) or the y axis of a valid record,
 * with the clip and warning of a logarithmic axis. */
float axis_pixel(float v, bool y, const scaling_info *s);

/* Division of a linear axis in doubles: false (and start only) for n <= 0
 * or a range that is not finite. */
bool linear_division(int n, int m, double a, double b, double &start, double &major, double &minor,
                     double &count);

/* Ticks of a logarithmic axis: positive values labelled, negative ones
 * not; linear is set when the range was narrow enough to be divided as a
 * linear one. An empty list means no ticks. */
struct LogTicks {
    std::vector<float> values;
    float first = 0;
    bool linear = false;
};
LogTicks log_division(int n, int m, float a, float b);

/* The format when it prints exactly one float, else "%g" after a warning. */
const char *checked_float_format(const char *format, const char *routine);

/* The pixel of a data point for the 3D pen: through the current
 * perspective, or x and y themselves without one; false when the point
 * does not project. */
bool pen_pixel(float x, float y, float z, float &px, float &py);

/* Writes value through format into buf (size bytes); a format that does
 * not print exactly one float is replaced by "%g". Returns buf. */
char *format_tick_label(char *buf, size_t size, const char *format, double value);

/* Most ticks one axis draws: a range too fine for float steps cannot make
 * a drawing loop run away. */
constexpr int kMaxTicks = 100000;

} // namespace rux::plot

#endif

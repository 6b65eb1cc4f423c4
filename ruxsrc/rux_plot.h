/* rux_plot.h: plotting and drawing units, scaling, axes and the image kit. */
#ifndef RUX_PLOT_H
#define RUX_PLOT_H

#include "rux_windows.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* RUX_PLOT_H */

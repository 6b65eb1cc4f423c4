/* What generated programs need of the compiled folder "screen" (windows, plots and drawing) beyond rux_all.h. */
#ifndef RUX_SCREEN_H
#define RUX_SCREEN_H

#include "rux_all.h"
#include "rux_folder_cells.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder's name, as circuits that use it list it. */
extern const char rux_screen_folder[];

#ifdef __cplusplus
}
#endif

#endif

/* What generated programs need of the compiled folder "misc" (arrays, remakes, casts and other utilities) beyond rux_all.h. */
#ifndef RUX_MISC_H
#define RUX_MISC_H

#include "rux_all.h"
#include "rux_folder_cells.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder's name, as circuits that use it list it. */
extern const char rux_misc_folder[];

#ifdef __cplusplus
}
#endif

#endif

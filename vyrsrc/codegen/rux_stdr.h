/* What generated programs need of the compiled folder "stdr" (control flow, structure, variables and the scripted unit) beyond rux_all.h. */
#ifndef RUX_STDR_H
#define RUX_STDR_H

#include "rux_all.h"
#include "rux_folder_cells.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder's name, as circuits that use it list it. */
extern const char rux_stdr_folder[];

#ifdef __cplusplus
}
#endif

#endif

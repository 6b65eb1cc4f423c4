/* What the code templates of the compiled folders use beside the value-access macros of rux_all.h: ABS. */
#ifndef RUX_FOLDER_CELLS_H
#define RUX_FOLDER_CELLS_H

#include "rux_all.h"

#ifndef ABS
#define ABS(x) ((x) < 0 ? -(x) : (x))
#endif

#endif

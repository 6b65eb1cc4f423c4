/* Input values of units as the code templates of the compiled folders set them: X(unit, field, pin) and ABS. */
#ifndef RUX_FOLDER_CELLS_H
#define RUX_FOLDER_CELLS_H

#include "rux_all.h"

/* The float of pin p of input field f of u; a cell of its own (that
 * nothing reads) when u has no such pin, so a template never writes
 * outside the unit. */
static inline float *rux_folder_input_cell(unitptr u, int f, int p) {
    static float nowhere;
    if (u && f >= 0 && f < u->ninp && u->inp[f] && p >= 0 && p < u->inp[f]->np && u->inp[f]->p[p] &&
        u->inp[f]->p[p]->adr)
        return (float *)u->inp[f]->p[p]->adr;
    return &nowhere;
}

#ifndef X
#define X(u, f, p) (*rux_folder_input_cell((u), (f), (p)))
#endif
#ifndef ABS
#define ABS(x) ((x) < 0 ? -(x) : (x))
#endif

#endif

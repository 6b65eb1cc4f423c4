/* What operator units of the plot layer share: running the units that follow them, which the queue walk then passes over. */
#ifndef RUX_PLOT_OPERANDS_INTERNAL_H
#define RUX_PLOT_OPERANDS_INTERNAL_H

#include "rux_plot.h"

namespace rux::plot {

/* Runs the u->nops units after u in its queue (fewer at the queue's end),
 * each with its skip flag cleared for the run and set again after it. */
inline void run_operands(unitptr u) {
    unitptr s = u->succ;
    for (int i = 0; i < u->nops && s != nullptr; ++i, s = s->succ) {
        s->flags &= ~UNIT_SKIP_EXEC;
        exec_unit(s);
        s->flags |= UNIT_SKIP_EXEC;
    }
}

/* The operands run only through their unit: the queue walk passes them over. */
inline void keep_operands_for_the_unit(unitptr u) {
    unitptr s = u->succ;
    for (int i = 0; i < u->nops && s != nullptr; ++i, s = s->succ) s->flags |= UNIT_SKIP_EXEC;
}

} // namespace rux::plot

#endif

/* rux_prog.h: the scripting language: compiler, executor, packages and the scripted unit. */
#ifndef RUX_PROG_H
#define RUX_PROG_H

#include "rux_plot.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* RUX_PROG_H */

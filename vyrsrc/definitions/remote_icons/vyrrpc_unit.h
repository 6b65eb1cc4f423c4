/* The room remote_icons/ owns icons whose units stand on a unit server:
 * remote icons brought back from circuit files and the editor's own remote-
 * procedure unit.
 */
/* The editor's own remote-procedure unit: remote units of type 99 on the default unit server, all on one shared connection; generated programs link the same routines with the misc folder's object. */
#ifndef VYR_VYRRPC_UNIT_H
#define VYR_VYRRPC_UNIT_H

#include "rux_misc.h"

#endif

/* Entry points by which subsystems built on the kernel take part in its
 * work, and library state that they read.
 *
 * Each hook is null until its subsystem installs it (from a static
 * initialiser of its own module); the kernel calls a hook only when set. */
#ifndef RUX_KERNEL_HOOKS_H
#define RUX_KERNEL_HOOKS_H

#include <pthread.h>

#include "rux_kernel.h"

namespace rux {

/* The window registry keeps its client lists in circuit order: told after
 * a unit's place in a queue changed. */
extern void (*reorder_window_clients_hook)(unitptr u);

/* The window registry drops a unit that is being freed from the windows
 * it owns, embeds or is attached to, so that no window answers for a
 * later unit at the same address. */
extern void (*forget_unit_windows_hook)(unitptr u);

/* The name registry forgets a unit that is being removed. */
extern void (*unname_unit_hook)(unitptr u);

/* Image readers of the window layer's PNM files, used by the "%W:..."
 * image conversions of the tolerant scanf. */
extern int (*read_pnm_file_hook)(FILE *stream, int w, int h, int ox, int oy, float *plane0,
                                 float *plane1, float *plane2);
extern int (*read_pnm_file8_hook)(FILE *stream, int w, int h, int ox, int oy,
                                  unsigned char *plane0, unsigned char *plane1,
                                  unsigned char *plane2);

/* Called once by rux_init: the plotting layer touches the link anchors of
 * its image kit there. */
extern void (*init_link_anchors_hook)(void);

/* The thread that ran rux_init. */
extern pthread_t main_thread;

/* References to units by path follow a unit that moved to another host. */
extern void (*update_refs_after_move_hook)(unitptr u);

/* Thread boxes: told before the subunits of a unit are removed, so that
 * active boxes below it end their threads before their hosts go. */
extern void (*remove_subtree_hook)(unitptr u);

} // namespace rux

#endif

/* Kernel-internal view of the graphics lock, for tests that must see a
 * thread waiting for it without timing guesses. */
#ifndef RUX_GRAPHICS_LOCK_H
#define RUX_GRAPHICS_LOCK_H

namespace rux {

/* Threads blocked in rux_get_graphics right now. */
int graphics_lock_waiters();

} // namespace rux

#endif

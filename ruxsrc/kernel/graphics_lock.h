/* Kernel-internal view of the graphics lock, for tests that must see a
 * thread waiting for it without timing guesses. */
#ifndef RUX_GRAPHICS_LOCK_H
#define RUX_GRAPHICS_LOCK_H

namespace rux {

/* Threads blocked in rux_get_graphics right now. */
int graphics_lock_waiters();

/* How often the calling thread has taken the lock it holds; 0 when it
 * holds none. A thread that must wait for another one that may draw
 * releases that many times and takes the lock as often again after. */
int graphics_lock_nesting_of_caller();

} // namespace rux

#endif

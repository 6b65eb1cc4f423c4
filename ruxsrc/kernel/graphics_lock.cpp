/* The graphics lock: one process-wide, owner-re-entrant lock around all drawing and X calls.
 *
 * The lock itself is a held flag guarded by the bookkeeping mutex and a
 * condition to wait on, so that a release or reset from any thread is well
 * defined (a plain mutex may only be unlocked by the thread that locked it).
 * A release by a thread that does not hold the lock is refused.
 * Newcomers queue behind threads already waiting. Thread cancellation is off
 * while a thread holds the lock or waits for it, so a cancelled thread never
 * dies holding it. */
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "graphics_lock.h"
#include "rux_kernel.h"

namespace {

struct GraphicsLock {
    std::mutex books;              /* guards every field below           */
    std::condition_variable freed; /* signalled when held drops to false */
    bool held = false;
    bool has_owner = false;
    pthread_t owner{};
    int nesting = 0;
    int waiting = 0;
};

GraphicsLock &graphics_lock() {
    static GraphicsLock lock;
    return lock;
}

bool owned_by_caller(const GraphicsLock &g) {
    return g.has_owner && pthread_equal(g.owner, pthread_self());
}

void take(GraphicsLock &g) {
    g.held = true;
    g.has_owner = true;
    g.owner = pthread_self();
    g.nesting = 1;
}

} // namespace

extern "C" void rux_get_graphics(void) {
    GraphicsLock &g = graphics_lock();
    std::unique_lock<std::mutex> books(g.books);
    if (owned_by_caller(g) && g.nesting > 0) {
        ++g.nesting;
        return;
    }
    int old_state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old_state);
    if (!g.held && g.waiting == 0) {
        take(g);
        return;
    }
    ++g.waiting;
    g.freed.wait(books, [&g] { return !g.held; });
    if (g.waiting > 0) --g.waiting;
    take(g);
}

/* rux_get_graphics with a time limit: 1 when the lock was taken, 0 when
 * another thread still held it after the given microseconds. A thread that
 * must not wait for ever on a thread that may be waiting for it (a report
 * from a worker while the main thread draws) gives up and goes on. */
extern "C" int rux_get_graphics_within(long microseconds) {
    GraphicsLock &g = graphics_lock();
    std::unique_lock<std::mutex> books(g.books);
    if (owned_by_caller(g) && g.nesting > 0) {
        ++g.nesting;
        return 1;
    }
    int old_state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old_state);
    if (!g.held && g.waiting == 0) {
        take(g);
        return 1;
    }
    ++g.waiting;
    const auto limit = std::chrono::microseconds(microseconds < 0 ? 0 : microseconds);
    const bool freed = g.freed.wait_for(books, limit, [&g] { return !g.held; });
    if (g.waiting > 0) --g.waiting;
    if (!freed) {
        /* the turn this thread gave up may be the next one's */
        books.unlock();
        g.freed.notify_one();
        pthread_setcancelstate(old_state, nullptr);
        return 0;
    }
    take(g);
    return 1;
}

extern "C" void rux_release_graphics(void) {
    GraphicsLock &g = graphics_lock();
    std::unique_lock<std::mutex> books(g.books);
    if (!owned_by_caller(g) || g.nesting < 1) {
        /* Another thread's lock, or none: releasing it would let two
         * threads draw at once. The warning goes out after the books are
         * let go, as printing may itself want the lock. */
        books.unlock();
        rux_warning("%S: the calling thread does not hold the graphics lock (release ignored)!\n",
                    "rux_release_graphics");
        return;
    }
    if (g.nesting > 1) {
        --g.nesting;
        return;
    }
    g.held = false;
    g.has_owner = false;
    g.nesting = 0;
    books.unlock();
    g.freed.notify_one();
    int old_state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old_state);
}

extern "C" void rux_reset_graphics(void) {
    GraphicsLock &g = graphics_lock();
    std::unique_lock<std::mutex> books(g.books);
    if (g.nesting > 0) {
        g.held = false;
        g.freed.notify_one();
    }
    /* The owner goes too: a stale owner would otherwise count its next get
     * as a nested one on a lock it no longer holds. */
    g.has_owner = false;
    g.nesting = 0;
    g.waiting = 0;
}

namespace rux {

int graphics_lock_waiters() {
    GraphicsLock &g = graphics_lock();
    std::lock_guard<std::mutex> books(g.books);
    return g.waiting;
}

int graphics_lock_nesting_of_caller() {
    GraphicsLock &g = graphics_lock();
    std::lock_guard<std::mutex> books(g.books);
    return g.held && owned_by_caller(g) ? g.nesting : 0;
}

} // namespace rux

/* Threads: the main thread, the thread-box indicators, the inference of
 * thread safety for containers and a sleep that can be cancelled. */
#include <pthread.h>
#include <time.h>

#include <atomic>

#include "kernel_hooks.h"
#include "rux_kernel.h"

namespace {

/* Installed once by the thread-box kind before any box exists; read by
 * every walk, so they are plain atomics without ordering cost on x86. */
std::atomic<RuxUnitPredicate> gIsThreadBox{nullptr};
std::atomic<RuxUnitPredicate> gIsActiveThreadBox{nullptr};

pthread_mutex_t sWaitMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sWaitCondition = PTHREAD_COND_INITIALIZER; /* never signalled */

bool is_unit(unitptr u) { return u != nullptr && u->self == u; }

void unlock_wait_mutex(void *) { pthread_mutex_unlock(&sWaitMutex); }

} // namespace

extern "C" {

void rux_register_thread_box_indicators(RuxUnitPredicate is_thread_box,
                                        RuxUnitPredicate is_active_thread_box) {
    gIsThreadBox.store(is_thread_box, std::memory_order_relaxed);
    gIsActiveThreadBox.store(is_active_thread_box, std::memory_order_relaxed);
}

int rux_is_thread_box(unitptr u) {
    const RuxUnitPredicate test = gIsThreadBox.load(std::memory_order_relaxed);
    return test != nullptr && test(u) ? 1 : 0;
}

int rux_is_active_thread_box(unitptr u) {
    const RuxUnitPredicate test = gIsActiveThreadBox.load(std::memory_order_relaxed);
    return test != nullptr && test(u) ? 1 : 0;
}

int rux_is_main_thread(void) {
    /* The main thread is recorded by rux_init, which makes ROOT. */
    return ROOT != nullptr && pthread_equal(pthread_self(), rux::main_thread) ? 1 : 0;
}

/* A primitive unit answers with its own flag; a container is safe when all
 * its subunits are and records that in its flag, except a thread box, which
 * keeps its own. */
int rux_infer_thread_safety_for(unitptr u) {
    if (!is_unit(u)) return 0;
    if (u->flags & UNIT_PRIMITIVE) return (u->flags & UNIT_THREAD_SAFE) ? 1 : 0;
    int safe = 1;
    for (unitptr s = u->first; s != nullptr; s = s->succ) {
        if (!rux_infer_thread_safety_for(s)) {
            safe = 0;
            break;
        }
    }
    if (!rux_is_thread_box(u)) {
        if (safe)
            u->flags |= UNIT_THREAD_SAFE;
        else
            u->flags &= ~UNIT_THREAD_SAFE;
    }
    return safe;
}

void pthread_wait(long microseconds) {
    if (microseconds < 0) microseconds = 0;
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += microseconds / 1000000;
    deadline.tv_nsec += (microseconds % 1000000) * 1000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    pthread_mutex_lock(&sWaitMutex);
    pthread_cleanup_push(unlock_wait_mutex, nullptr);
    /* Nobody signals the condition: only the deadline (or a spurious
     * wake-up, which waits again) ends the wait. */
    while (pthread_cond_timedwait(&sWaitCondition, &sWaitMutex, &deadline) == 0) {
    }
    pthread_cleanup_pop(1);
}

} // extern "C"

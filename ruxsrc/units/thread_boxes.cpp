/* Thread boxes: containers whose subunits run once in a detached thread while the caller goes on.
 *
 * While its thread runs a box is active: its subunits are taken out of its
 * queue, so that nothing reaches them through the box; exec does nothing,
 * and removal and the change back to a plain container are refused. The end
 * of the run, or the thread's cancellation (ctrl -60), makes it idle again
 * and puts the subunits back.
 *
 * One mutex guards every box record and the detaching and restoring of box
 * queues; it is never held while a subunit runs. A condition on it is
 * signalled whenever a box becomes idle, so that a canceller waits without
 * polling. Cancellation unwinds the thread (glibc forced unwinding): the
 * clean-up is a guard's destructor, and nothing on that path catches or is
 * noexcept. */
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdlib>

#include "kernel/exec_walks.h"
#include "kernel/graphics_lock.h"
#include "kernel/kernel_hooks.h"
#include "kernel/kernel_internal.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

constexpr int kCancelWaitSeconds = 30; /* a cancelled thread ends long before */

const char *const kBreakOutsideLoop =
    "%S: illegal attempt to execute break_unit outside of loop (ignored)!\n";
const char *const kUnhandledException =
    " from %s: \n RUX exception %s within %s: \n %s [associated thread %p will be cancelled] \n";
const char *const kSubunitError =
    "from %s: \n subunit %s: return value (%d)\n indicates error condition!\n[associated thread "
    "%p will be cancelled] \n";

/* The record of one box, kept in its vqueue by its address. */
struct ThreadRecord {
    int active;          /* 1 from the start of a thread until its end  */
    int result;          /* the result of the last thread's run         */
    unitptr unit;        /* the box                                     */
    unitptr first, last; /* the box's queue when its thread started     */
    pthread_t thread;    /* the last thread                             */
    pthread_attr_t attr; /* detached-state attributes                   */
};

pthread_mutex_t sThreadBoxAccess = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sBoxBecameIdle = PTHREAD_COND_INITIALIZER;
/* Boxes active now: removal looks for them only when there are any. */
std::atomic<int> gActiveBoxes{0};

using Lock = rux::MutexLock;

/* The record is the box's only vqueue block; it is read without the
 * cursor, which other threads may be using. */
ThreadRecord *record_of(unitptr u) {
    if (u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<ThreadRecord **>(u->vq->data);
}

bool converts(unitptr u) { return (u->flags & UNIT_USES_CONVERSION) != 0; }

/* Takes the subunits out of the box. Mutex held. */
void detach_queue(ThreadRecord *rec) {
    unitptr box = rec->unit;
    rec->first = box->first;
    rec->last = box->last;
    box->first = box->last = nullptr;
}

/* Puts the saved subunits back in front of anything queued meanwhile, and
 * marks the box idle. Mutex held. */
void restore_queue_and_idle(ThreadRecord *rec, int result) {
    unitptr box = rec->unit;
    if (rec->first != nullptr) {
        if (box->first != nullptr) {
            rec->last->succ = box->first;
            box->first->pred = rec->last;
        } else {
            box->last = rec->last;
        }
        box->first = rec->first;
    }
    rec->active = 0;
    rec->result = result;
    --gActiveBoxes;
    pthread_cond_broadcast(&sBoxBecameIdle);
}

/* The clean-up of a cancelled thread, run by unwinding. */
class CancelCleanup {
public:
    explicit CancelCleanup(ThreadRecord *rec) : rec_(rec) {}
    ~CancelCleanup() {
        if (rec_ == nullptr) return;
        Lock lock(&sThreadBoxAccess);
        if (converts(rec_->unit)) rux_do_all_output_type_conversions(rec_->unit);
        restore_queue_and_idle(rec_, 0);
    }
    void dismiss() { rec_ = nullptr; }
    CancelCleanup(const CancelCleanup &) = delete;
    CancelCleanup &operator=(const CancelCleanup &) = delete;

private:
    ThreadRecord *rec_;
};

void report_unhandled_exception(unitptr box) {
    char *type = rux_errtype_r();
    char *text = rux_errtext_r();
    unitptr failed = rux_errunit();
    rux_error(kUnhandledException, box->name, type != nullptr ? type : "",
              rux::is_unit(failed) ? failed->name : "?", text != nullptr ? text : "",
              reinterpret_cast<void *>(pthread_self()));
    free(type);
    free(text);
}

/* The saved subunits in queue order, with the result codes of a queue. */
int run_subunits(ThreadRecord *rec) {
    unitptr box = rec->unit;
    for (unitptr s = rec->first; s != nullptr; s = s->succ) {
        pthread_testcancel();
        int r = exec_unit(s);
        if (r == RUX_RC_THROWN) {
            rux_set_errunit(box);
            unitptr handler = nullptr;
            r = rux::run_exception_handlers(s, &handler);
            if (handler == nullptr) {
                report_unhandled_exception(box);
                return RUX_RC_THROWN;
            }
            s = handler; /* the run goes on after the handler */
        }
        if (r >= 0) continue;
        switch (r) {
            case RUX_RC_BREAK:
                rux_error(kBreakOutsideLoop, "exec_unit");
                break;
            case RUX_RC_STOP_OK:
                return 0;
            case RUX_RC_STOP:
                return RUX_RC_STOP;
            default:
                rux_error(kSubunitError, box->name, s->name, r,
                          reinterpret_cast<void *>(pthread_self()));
                return r;
        }
    }
    return 0;
}

void *run_thread_box(void *arg) {
    auto *rec = static_cast<ThreadRecord *>(arg);
    unitptr box = rec->unit;
    CancelCleanup cleanup(rec);
    if (converts(box)) rux_do_all_input_type_conversions(box);
    const int result = run_subunits(rec);
    cleanup.dismiss();
    if (converts(box)) rux_do_all_output_type_conversions(box);
    Lock lock(&sThreadBoxAccess);
    restore_queue_and_idle(rec, result);
    return nullptr;
}

/* Waits until the box is idle, the graphics lock let go meanwhile (the
 * box's thread may need it to end). Mutex held on entry and exit. */
bool wait_until_idle(ThreadRecord *rec) {
    const int nesting = rux::graphics_lock_nesting_of_caller();
    if (nesting > 0) {
        pthread_mutex_unlock(&sThreadBoxAccess);
        for (int k = 0; k < nesting; ++k) rux_release_graphics();
        pthread_mutex_lock(&sThreadBoxAccess);
    }
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kCancelWaitSeconds;
    int waited = 0;
    while (rec->active && waited == 0)
        waited = pthread_cond_timedwait(&sBoxBecameIdle, &sThreadBoxAccess, &deadline);
    const bool idle = !rec->active;
    if (nesting > 0) {
        pthread_mutex_unlock(&sThreadBoxAccess);
        for (int k = 0; k < nesting; ++k) rux_get_graphics();
        pthread_mutex_lock(&sThreadBoxAccess);
    }
    return idle;
}

ThreadRecord *new_record(unitptr u) {
    auto *rec = new ThreadRecord{};
    rec->unit = u;
    if (pthread_attr_init(&rec->attr) != 0) {
        rux_error("error when initializing thread attributes!\n");
        delete rec;
        return nullptr;
    }
    if (pthread_attr_setdetachstate(&rec->attr, PTHREAD_CREATE_DETACHED) != 0) {
        rux_error("error when setting thread attributes!\n");
        pthread_attr_destroy(&rec->attr);
        delete rec;
        return nullptr;
    }
    return rec;
}

void free_record(ThreadRecord *rec) {
    if (rec == nullptr) return;
    pthread_attr_destroy(&rec->attr);
    delete rec;
}

int load_thread_box(FILE *fp, unitptr u) { return ivread(fp, FFMT, u); }
int save_thread_box(FILE *fp, unitptr u) { return ivwrite(fp, FFMT, u); }

/* Cancels every active box below u and waits for each. */
void end_threads_below(unitptr u) {
    if (gActiveBoxes.load() == 0) return;
    for (unitptr s = u->first; s != nullptr; s = s->succ) {
        if (is_active_thread_box_unit(s)) ctrl_thread_box(RUX_CTRL_CANCEL_THREADS, s);
        if (s->first != nullptr) end_threads_below(s);
    }
}

/* Makes u a box: record, slots, flag, name and the kernel's indicators. */
bool make_box(unitptr u) {
    ThreadRecord *rec = new_record(u);
    if (rec == nullptr) return false;
    if (v_put(u, sizeof rec, &rec) == nullptr) {
        free_record(rec);
        return false;
    }
    u->exec = exec_thread_box;
    u->remove = remove_thread_box;
    u->ctrl = ctrl_thread_box;
    u->load = load_thread_box;
    u->save = save_thread_box;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "thread_box");
    rux_register_thread_box_indicators(is_thread_box_unit, is_active_thread_box_unit);
    rux::remove_subtree_hook = end_threads_below;
    return true;
}

/* The walks learn the box's exec slot before any box can exist. */
void hook_into_walks() { rux::thread_box_exec_hook = exec_thread_box; }
[[maybe_unused]] const bool gHooked = (hook_into_walks(), true);

} // namespace

namespace rux {

int thread_box_result(unitptr u) {
    if (!is_thread_box_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    Lock lock(&sThreadBoxAccess);
    return rec != nullptr ? rec->result : 0;
}

} // namespace rux

extern "C" {

int exec_thread_box(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    if (rec == nullptr) return 0;
    Lock lock(&sThreadBoxAccess);
    if (rec->active) return 0;
    rec->active = 1;
    rec->unit = u;
    detach_queue(rec);
    ++gActiveBoxes;
    /* Created under the mutex, so that the thread id is known before
     * anyone may ask to cancel it. */
    if (pthread_create(&rec->thread, &rec->attr, run_thread_box, rec) != 0) {
        rux_error("failed to create thread!\n");
        restore_queue_and_idle(rec, 0);
    }
    return 0;
}

int ctrl_thread_box(int mode, unitptr u) {
    if (mode != RUX_CTRL_CANCEL_THREADS && mode != RUX_CTRL_ATTACH_WINDOW &&
        mode != RUX_CTRL_DROP_WINFO && mode != RUX_CTRL_MAPPING && mode != RUX_CTRL_UNMAPPING)
        return 0;
    if (!rux::is_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    if (rec == nullptr) return 0;
    unitptr detached = nullptr;
    {
        Lock lock(&sThreadBoxAccess);
        if (rec->active && mode == RUX_CTRL_CANCEL_THREADS) {
            pthread_cancel(rec->thread);
            if (!wait_until_idle(rec))
                rux_warning(
                    "%S: thread of %s did not end within %d seconds after its "
                    "cancellation!\n",
                    "ctrl_thread_box", u->name, kCancelWaitSeconds);
        }
        /* An idle box holds its subunits, and the walk that brought the
         * mode reaches them there. */
        if (rec->active) detached = rec->first;
    }
    for (unitptr s = detached; s != nullptr; s = s->succ) ctrl_unit(mode, s);
    return 0;
}

int remove_thread_box(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    {
        Lock lock(&sThreadBoxAccess);
        if (rec != nullptr && rec->active) {
            rux_error("cannot remove active thread_box!\n");
            return 0;
        }
    }
    free_record(rec);
    return rux_remove0(u);
}

int is_thread_box_unit(unitptr u) { return u != nullptr && u->exec == exec_thread_box ? 1 : 0; }

int is_active_thread_box_unit(unitptr u) {
    if (!is_thread_box_unit(u) || !rux::is_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    Lock lock(&sThreadBoxAccess);
    return rec != nullptr && rec->active ? 1 : 0;
}

int rux_has_active_threads(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    if (is_active_thread_box_unit(u)) return 1;
    for (unitptr s = u->first; s != nullptr; s = s->succ)
        if (rux_has_active_threads(s)) return 1;
    return 0;
}

unitptr thread_box(int n_in, const char **in_types, int n_out, const char **out_types,
                   unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "thread_box", 1, nullptr);
        return nullptr;
    }
    unitptr u = void_unit3(n_in, in_types, n_out, out_types, host);
    if (u == nullptr) {
        error_msg(30, "thread_box", 1, nullptr);
        return nullptr;
    }
    if (!make_box(u)) {
        remove_unit(u);
        return nullptr;
    }
    return u;
}

int rux_enforce_thread_box_type(unitptr u) {
    if (!rux::is_unit(u) || is_thread_box_unit(u)) return 0;
    return make_box(u) ? 1 : 0;
}

int rux_enforce_void_type(unitptr u) {
    if (!rux::is_unit(u) || !is_thread_box_unit(u)) return 0;
    ThreadRecord *rec = record_of(u);
    {
        Lock lock(&sThreadBoxAccess);
        if (rec != nullptr && rec->active) {
            rux_error("cannot change active thread_box!\n");
            return 0;
        }
    }
    free_record(rec);
    u->vcur = u->vq;
    erasevars(u);
    u->exec = rux_exec_void_unit;
    u->remove = DELETE_DEFAULT;
    u->adapt = ADAPT_DEFAULT;
    u->ctrl = CTRL_DEFAULT;
    u->load = LOAD_DEFAULT;
    u->save = SAVE_DEFAULT;
    label(u, "void_unit");
    return 1;
}

} // extern "C"

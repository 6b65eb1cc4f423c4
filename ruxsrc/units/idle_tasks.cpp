/* Idle tasks: the while_idle unit, its task table and the service calls of the waiting loops.
 *
 * A task is a while_idle unit whose operands run again and again at a target
 * interval whenever a waiting loop of a level the task allows calls the
 * service. Each service call runs at most one task and sleeps at most 50 ms.
 *
 * The table is guarded by a mutex that is never held while a task's operands
 * run. One process-wide flag, taken atomically, marks that some task's
 * operands are running: every service call made meanwhile, from inside the
 * operands or from another thread, returns 0 and runs nothing, so no task
 * ever runs twice at once. Times come from the monotonic clock in
 * microseconds, so that a change of the time of day moves no schedule. */
#include <sys/select.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "kernel/kernel_internal.h"
#include "rux_units.h"
#include "units_internal.h"

namespace rux {

/* Per level: tasks serviceable there; loops read the level-2 count unlocked. */
std::atomic<int> gaiNumIdleTasks[3] = {0, 0, 0};

} // namespace rux

namespace {

constexpr int kLevels = 3;                     /* 0 editor, 1 dialogs, 2 loops */
constexpr int64_t kMaxSleepUs = 50000;         /* longest sleep of one call    */
constexpr int64_t kSwitchOffAfterUs = 2000000; /* a late run this long ends it */
constexpr int64_t kUsPerSecond = 1000000;

const char *const kTableFull =
    "unable to create while_idle unit: \nmax nr (%d) of allowed while_idle units already in use!";
const char *const kIllegalLevel = "arg3: illegal value (%d, must be 0,1 or 2)!\n";
const char *const kSwitchedOff =
    "while_idle: execution time of operand units \n exceeds set time interval by more than 2 "
    "sec: \n will disable further self-calls as a safety \n measure against blocking! \n";

/* One registered task. */
struct IdleTask {
    float age;           /* raised in each call that finds it overdue     */
    int level;           /* 0, 1 or 2: the highest level that serves it   */
    int64_t due_us;      /* time of the next run                          */
    int64_t interval_us; /* target time between runs                      */
    unitptr unit;        /* the while_idle unit whose operands run        */
};

pthread_mutex_t sTableMutex = PTHREAD_MUTEX_INITIALIZER;
IdleTask gasIdleTask[RUX_MAX_IDLE_TASKS]; /* packed, in registration order */
int giNumIdleTasks = 0;
/* Per level: the index of the task due next, -1 when not yet chosen. */
int gaiNextScheduledTask[kLevels] = {-1, -1, -1};
using rux::gaiNumIdleTasks;
std::atomic<int> giIdleTasksEnabled{1};
std::atomic<bool> gTaskRunning{false};

using Lock = rux::MutexLock;

int64_t now_us() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * kUsPerSecond + t.tv_nsec / 1000;
}

/* A sleep without descriptors; a cancellation point of a thread box. */
void sleep_us(int64_t us) {
    if (us <= 0) return;
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(us / kUsPerSecond);
    tv.tv_usec = static_cast<suseconds_t>(us % kUsPerSecond);
    select(0, nullptr, nullptr, nullptr, &tv);
}

bool switched_on(const IdleTask &t) { return rux::control_value(t.unit) != 0.0f; }

bool serves(const IdleTask &t, int level) { return t.level >= level && switched_on(t); }

/* Among the switched-on tasks serviceable at level, the one due first; the
 * first in table order on equal times. Table locked. */
int find_next_scheduled_task(int level) {
    int best = -1;
    for (int i = 0; i < giNumIdleTasks; ++i) {
        if (!serves(gasIdleTask[i], level)) continue;
        if (best < 0 || gasIdleTask[i].due_us < gasIdleTask[best].due_us) best = i;
    }
    gaiNextScheduledTask[level] = best;
    return best;
}

/* A task serviceable at several levels may be due next at each of them:
 * after a change of the table every level chooses again. Table locked. */
void forget_next_tasks() {
    for (int &next : gaiNextScheduledTask) next = -1;
}

int index_of_task(unitptr u) {
    for (int i = 0; i < giNumIdleTasks; ++i)
        if (gasIdleTask[i].unit == u) return i;
    return -1;
}

/* The interval in milliseconds as whole seconds and microseconds. */
int64_t interval_in_us(float interval) {
    const double seconds = std::floor(static_cast<double>(interval) / 1000.0);
    const float fraction = static_cast<float>(static_cast<double>(interval) / 1000.0 - seconds);
    int64_t micros = static_cast<int64_t>(fraction * 1000000.0f);
    if (micros < 0) micros = 0;
    return static_cast<int64_t>(seconds) * kUsPerSecond + micros;
}

/* An interval whose seconds fit an int; else the schedule is undefined. */
bool usable_interval(float interval) {
    return std::isfinite(interval) && std::fabs(interval) < 2.0e12f;
}

void count_task(int level, int delta) {
    for (int l = 0; l <= level && l < kLevels; ++l) gaiNumIdleTasks[l] += delta;
}

/* The candidate of a service call at level, chosen under the table lock.
 * -1: nothing to run now (the call may have to sleep *sleep first). */
int choose_candidate(int level, int64_t *start, int64_t *sleep) {
    *sleep = 0;
    if (giNumIdleTasks == 0) return -1;
    int next = gaiNextScheduledTask[level];
    if (next < 0) next = find_next_scheduled_task(level);
    if (next < 0) return -1;
    *start = now_us();
    const IdleTask &cand = gasIdleTask[next];
    if (*start < cand.due_us) {
        const int64_t wait = cand.due_us - *start;
        if (wait > kMaxSleepUs) {
            *sleep = kMaxSleepUs;
            return -1;
        }
        *sleep = wait;
        return next;
    }
    /* Overdue tasks gain age; the oldest is served, so that tasks that stay
     * behind over several calls are served in turn. */
    int oldest = -1;
    for (int i = 0; i < giNumIdleTasks; ++i) {
        IdleTask &t = gasIdleTask[i];
        if (!serves(t, level) || t.due_us >= *start) continue;
        t.age += 1.0f;
        if (oldest < 0 || t.age > gasIdleTask[oldest].age) oldest = i;
    }
    return oldest >= 0 ? oldest : next;
}

/* Done under the table lock after a task ran: its next due time, and
 * whether it fell so far behind that it is switched off. */
bool reschedule(unitptr u, int level, int64_t start) {
    const int i = index_of_task(u);
    if (i < 0) { /* removed by its own operands */
        forget_next_tasks();
        return false;
    }
    IdleTask &t = gasIdleTask[i];
    t.age = 0.0f;
    t.due_us += t.interval_us;
    const int64_t end = now_us();
    bool off = false;
    if (t.due_us < end) {
        t.due_us = start + t.interval_us;
        if (end - start > kSwitchOffAfterUs && switched_on(t)) {
            *t.unit->ctl = 0.0f;
            forget_next_tasks();
            off = true;
        }
    }
    if (i == gaiNextScheduledTask[level] || gaiNextScheduledTask[level] < 0)
        find_next_scheduled_task(level);
    return off;
}

} // namespace

extern "C" {

int exec_while_idle(unitptr u) {
    if (!rux::is_unit(u) || rux::control_value(u) == 0.0f) return 0;
    const int n = u->nops;
    rux::OperandMarks marks(u->succ, n);
    unitptr s = u->succ;
    for (int k = 0; k < n && s != nullptr; ++k, s = s->succ) {
        s->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
        if (exec_unit(s) == RUX_RC_STOP_OK) return RUX_RC_STOP_OK;
    }
    return 0;
}

int service_while_idle(unitptr) {
    rux_service_idle_tasks(2);
    return 0;
}

int rux_service_idle_tasks(int level) {
    if (gTaskRunning.load() || level < 0 || level >= kLevels) return 0;
    int64_t start = 0, sleep = 0;
    unitptr u = nullptr;
    {
        Lock lock(&sTableMutex);
        const int i = choose_candidate(level, &start, &sleep);
        if (i >= 0) u = gasIdleTask[i].unit;
    }
    sleep_us(sleep);
    if (u == nullptr) return 0;

    bool expected = false;
    if (!gTaskRunning.compare_exchange_strong(expected, true)) return 0;
    {
        /* The table may have changed while this call slept. */
        Lock lock(&sTableMutex);
        if (index_of_task(u) < 0) {
            gTaskRunning = false;
            return 0;
        }
    }
    {
        /* Let go also when a thread box's thread is cancelled in the run. */
        struct Running {
            ~Running() { gTaskRunning = false; }
        } running;
        if (giIdleTasksEnabled.load() != 0) exec_while_idle(u);
    }

    bool off;
    {
        Lock lock(&sTableMutex);
        off = reschedule(u, level, start);
    }
    if (off) {
        exec_unit(u);
        rux_warning(kSwitchedOff);
    }
    return 1;
}

long rux_idle_task_due_in(int level) {
    if (level < 0 || level >= kLevels) return -1;
    Lock lock(&sTableMutex);
    if (giNumIdleTasks == 0) return -1;
    int next = gaiNextScheduledTask[level];
    if (next < 0) next = find_next_scheduled_task(level);
    if (next < 0) return -1;
    const int64_t wait = gasIdleTask[next].due_us - now_us();
    return wait > 0 ? static_cast<long>(wait) : 0;
}

int rux_has_idle_tasks(int level) {
    if (level < 0 || level >= kLevels) return 0;
    return gaiNumIdleTasks[level].load(std::memory_order_relaxed);
}

int rux_enable_idle_tasks(int on) { return giIdleTasksEnabled.exchange(on); }

unitptr while_idle(int n, float interval, int level, void *, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "while_idle", 1, nullptr);
        return nullptr;
    }
    {
        Lock lock(&sTableMutex);
        if (giNumIdleTasks >= RUX_MAX_IDLE_TASKS) {
            rux_error(kTableFull, RUX_MAX_IDLE_TASKS);
            return nullptr;
        }
    }
    const int count = rux::operand_count(n);
    if (count != 0 && (level < 0 || level >= kLevels)) {
        rux_error(kIllegalLevel, level);
        return nullptr;
    }
    if (count != 0 && !usable_interval(interval)) {
        error_msg(2, "while_idle", 2, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(1, 1, 0, host);
    if (u == nullptr) {
        error_msg(30, "while_idle", 1, nullptr);
        return nullptr;
    }
    u->nops = count;
    u->flags |= UNIT_THREAD_SAFE;
    u->remove = remove_while_idle;
    if (count == 0) u->exec = service_while_idle;
    rux_init_ctlpin(u, -1, 0);
    label(u, "while_idle");
    if (count == 0) return u;

    {
        Lock lock(&sTableMutex);
        if (giNumIdleTasks < RUX_MAX_IDLE_TASKS) {
            gasIdleTask[giNumIdleTasks++] = {0.0f, level, now_us(), interval_in_us(interval), u};
            count_task(level, 1);
            forget_next_tasks();
            return u;
        }
    }
    /* The table was filled meanwhile by another thread. */
    remove_unit(u);
    rux_error(kTableFull, RUX_MAX_IDLE_TASKS);
    return nullptr;
}

int remove_while_idle(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    {
        Lock lock(&sTableMutex);
        const int i = index_of_task(u);
        if (i >= 0) {
            count_task(gasIdleTask[i].level, -1);
            for (int k = i + 1; k < giNumIdleTasks; ++k) gasIdleTask[k - 1] = gasIdleTask[k];
            --giNumIdleTasks;
            forget_next_tasks();
        }
    }
    return rux_remove0(u);
}

} // extern "C"

/* Run, Step and the break: the editor's own recursive execution, the break question, the user-break poll and the report of a runtime error.
 *
 * vyr_exec_unit follows the library's flag gate and result codes but tests
 * the break flag before every subunit, so that a confirmed break ends a
 * run at the next subunit boundary. The break flag is set only on the main
 * thread (by the break question); loops on other threads read it through
 * the poll, which answers them 0. */
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "program/signals.h"

extern "C" {

int giVyrExitFlag = 0;
int giCurrentStep = 0;

} // extern "C"

namespace {

/* The flag bits vyr_exec_unit looks at (the unit's flag word). */
constexpr uint32_t kSkipExec = 0x20u;         /* skip the next exec once          */
constexpr uint32_t kSkipAdapt = 0x40u;        /* skip the next adapt once         */
constexpr uint32_t kConverts = 0x400u;        /* pins convert types               */
constexpr uint32_t kExceptionHandler = 0x20000u; /* runs only as a handler        */
constexpr uint32_t kIgnored = 0x40000u;       /* toggled by the user: never runs  */
constexpr uint32_t kFlagTest = 0x6026Fu;      /* any of these: the flag test runs */

constexpr long kPollIntervalUs = 200000; /* the keyboard is read at most this often */
constexpr unsigned long kEscapeKeysym = 0xff1b;
constexpr int kEscapeByte = 27;

const char *const kOwnError = "exec_unit(%s): return value (%d)\n indicates error condition!\n";
const char *const kSubunitError =
    " exec_unit(%s): return value (%d)\n indicates error condition!\n";

/* The library's trace level, written only when it changes: every unit of
 * a run ends by setting it to 0. */
void set_trace(int level) {
    std::atomic_ref<int> trace(RUX_TRACE);
    if (trace.load(std::memory_order_relaxed) != level) trace.store(level, std::memory_order_relaxed);
}

/* The end of vyr_exec_unit: output conversions and the trace level reset. */
int finish(unitptr u, int r) {
    if (u->flags & kConverts) rux_do_all_output_type_conversions(u);
    set_trace(0);
    return r;
}

/* After subunit `failed` threw inside u: only the exception handlers that
 * follow it run. A handler that does not throw again clears the exception
 * and the walk goes on to later handlers; one that throws ends it unless
 * the next unit is a handler too. */
int run_handlers_after(unitptr failed) {
    unitptr h = failed->succ;
    while (h && !rux_is_exception_handler(h)) h = h->succ;
    int r = RUX_RC_THROWN;
    while (h) {
        h->flags &= ~kExceptionHandler;
        r = vyr_exec_unit(h);
        h->flags |= kExceptionHandler;
        if (r != RUX_RC_THROWN) {
            rux_clear_exception();
        } else if (!h->succ || !rux_is_exception_handler(h->succ)) {
            break;
        }
        h = h->succ;
        while (h && !rux_is_exception_handler(h)) h = h->succ;
    }
    return r;
}

/* The poll's clock: when it was last called and when the keyboard is due. */
struct PollClock {
    timeval previous{0, 0}, now{0, 0}, due{0, 0};
};
PollClock g_clock;

bool later(const timeval &a, const timeval &b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_usec > b.tv_usec);
}

std::string break_text(const char *format) {
    char text[400];
    std::snprintf(text, sizeof text, format, giCurrentStep, giPrefSteps);
    return text;
}

/* The home path of -HOME around a command: switched on construction,
 * restored (and the copy freed) on destruction. */
class HomeSwitch {
public:
    HomeSwitch() {
        if (gpcVyrAlternateHomePath) {
            previous_ = rux_set_homepath(gpcVyrAlternateHomePath);
            switched_ = true;
        }
    }
    ~HomeSwitch() {
        if (!switched_) return;
        std::free(rux_set_homepath(previous_));
        std::free(previous_);
    }
    HomeSwitch(const HomeSwitch &) = delete;
    HomeSwitch &operator=(const HomeSwitch &) = delete;

private:
    char *previous_ = nullptr;
    bool switched_ = false;
};

/* The unit a thread box's cancelled threads are waited for: polled with a
 * short sleep, so that the wait costs no processor while the threads end. */
void wait_for_threads_to_end(unitptr unit) {
    while (rux_has_active_threads(unit)) ::usleep(1000);
}

/* A negative result r of u's own exec slot, the break taken as 0 before. */
[[gnu::noinline]] int own_failure(unitptr u, int r) {
    if (r == RUX_RC_STOP_OK) return finish(u, r);
    if (r == RUX_RC_THROWN) {
        rux_set_errunit(u);
        return finish(u, r);
    }
    rux_warning(kOwnError, u->name, r);
    return r;
}

int exec_checked(unitptr u);

/* One subunit of a queue: a plain unit without subunits runs here, all
 * others through the full walk. */
[[gnu::always_inline]] inline int exec_subunit(unitptr s) {
    error_checking(s, 0);
    if (!s || s->self != s) return -1;
    if ((s->flags & (kFlagTest | kConverts)) != 0 || s->first != nullptr) [[unlikely]]
        return exec_checked(s);
    int r = s->exec ? s->exec(s) : 0;
    if (r == RUX_RC_BREAK) r = 0;
    if (r < 0) [[unlikely]]
        return own_failure(s, r);
    set_trace(0);
    return r;
}

/* The queue of u after its own slot returned r >= 0. */
[[gnu::noinline]] int exec_queue_of(unitptr u, int r) {
    for (unitptr s = u->first; s; s = s->succ) {
        if (giVyrExitFlag) {
            VyrInterruptPoint();
            return r;
        }
        const int sr = exec_subunit(s);
        if (sr >= 0) [[likely]] {
            r = sr;
            continue;
        }
        if (sr == RUX_RC_BREAK) {
            r = 0;
            continue;
        }
        if (sr == RUX_RC_STOP_OK) return finish(u, 0);
        if (sr == RUX_RC_THROWN) {
            rux_set_errunit(u);
            return finish(u, run_handlers_after(s));
        }
        rux_warning(kSubunitError, s->name, sr);
        return sr;
    }
    return finish(u, r);
}

/* vyr_exec_unit for a unit the entry check has passed. */
int exec_checked(unitptr u) {
    const uint32_t flags = u->flags;
    if (flags & kFlagTest) {
        if (flags & kExceptionHandler) return 0;
        if (flags & kSkipExec) {
            u->flags &= ~kSkipExec;
            return 0;
        }
        if (flags & kIgnored) return 0;
        set_trace(rux_trace_level_of(u));
    }
    if (flags & kConverts) rux_do_all_input_type_conversions(u);
    int r = u->exec ? u->exec(u) : 0;
    if (r == RUX_RC_BREAK) r = 0;
    if (r < 0) return own_failure(u, r);
    if (u->first) return exec_queue_of(u, r);
    return finish(u, r);
}

} // namespace

extern "C" {

int vyr_exec_unit(unitptr u) {
    error_checking(u, 0);
    if (!u || u->self != u) return -1;
    return exec_checked(u);
}

int vyr_adapt_unit(unitptr u) { return adapt_unit(u); }

int exec_queue(unitptr u) {
    if (!u || u->self != u) return 0;
    if (u->exec) u->exec(u);
    int r = 0;
    for (unitptr s = u->first; s; s = s->succ) r = s->exec ? s->exec(s) : 0;
    return r;
}

int vyr_exit_routine_for_X11(void) {
    const int window = rux_winget();
    rux_get_graphics();
    const std::string text =
        break_text("%%H Break execution & return to command level? %%n      (after %d of %d steps)  %%n");
    unitptr box = rux_choice_box(text.c_str());
    rux_bell();
    rux_wait_until_no_key_pressed();
    const int answer = box ? QueryLoop(box) : 0;
    if (answer != 0) {
        giVyrExitFlag = 1;
        giCurrentStep = giPrefSteps;
    } else {
        giVyrExitFlag = 0;
    }
    if (box) remove_unit(box);
    rux_release_graphics();
    if (window >= 0) rux_winset(window);
    return giVyrExitFlag;
}

int vyr_exit_routine_for_ascii(void) {
    rux_fprintf(stderr, "%s", break_text("\n********************************************\n"
                          " Break execution & return to command level? \n"
                          "      (after %d of %d steps)  \n"
                          "********************************************\n"
                          "(enter 'y' or 'n' to continue) --> ")
                                  .c_str());
    std::fflush(stderr);
    int answer = 0;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int c = rux_keystroke();
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            answer = c;
            break;
        }
        /* A terminal that is gone cannot answer: the run goes on. */
        if (c == 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
        if (c == 0 && (p.revents & POLLIN)) {
            pollfd again{STDIN_FILENO, POLLIN, 0};
            if (::poll(&again, 1, 0) == 1 && rux_keystroke() == 0) break;
        }
    }
    if (answer) rux_fprintf(stderr, "%c\n", answer);
    if (answer == 'y' || answer == 'Y') {
        giVyrExitFlag = 1;
        giCurrentStep = giPrefSteps;
    } else {
        giVyrExitFlag = 0;
    }
    return giVyrExitFlag;
}

int vyr_exit_routine(int) {
    set_rux_exit_routine(nullptr);
    const int flag = rux_batchmode() ? vyr_exit_routine_for_ascii() : vyr_exit_routine_for_X11();
    set_rux_exit_routine(vyr_exit_routine);
    return flag;
}

int VyrCheckUsrBreak(void) {
    /* Loops on other threads are never broken by the user; the clock is
     * the main thread's alone. */
    if (!rux_is_main_thread()) return 0;
    PollClock &c = g_clock;
    c.previous = c.now;
    gettimeofday(&c.now, nullptr);
    /* A clock that went back makes the keyboard due at once. */
    if (!later(c.previous, c.now) && later(c.due, c.now)) return giVyrExitFlag;
    const bool escape = rux_batchmode() ? rux_keystroke() == kEscapeByte
                                        : rux_XGetKey() == kEscapeKeysym;
    if (escape) vyr_exit_routine(0);
    c.due = c.now;
    c.due.tv_usec += kPollIntervalUs;
    while (c.due.tv_usec >= 1000000) {
        c.due.tv_usec -= 1000000;
        ++c.due.tv_sec;
    }
    return giVyrExitFlag;
}

void VyrReportRuntimeError(unitptr root_icon) {
    const char *type = rux_errtype();
    rux_fprintf(stderr, "***** RUNTIME ERROR [RUX exception %s]:\n", type ? type : "");
    unitptr failed = rux_errunit();
    if (failed) {
        unitptr top = VyrUnitOfIcon(root_icon);
        rux_fprintf(stderr, "From    icon  %-25s  (unit %s)\n", IconTitleFromOrig(failed, root_icon),
                    failed->name);
        for (unitptr h = failed->host; h && h != top; h = h->host)
            rux_fprintf(stderr, "[inside icon  %-25s] (unit %s)\n", IconTitleFromOrig(h, root_icon),
                        h->name);
    }
    rux_fprintf(stderr, "DESCRIPTION:\n%s\n", rux_errtext());
}

void VyrCmdRun(int steps) {
    VyrSetBusyCursor();
    unitptr unit = VyrUnitOfIcon(gasIconWdw[VYR_CIRCUIT_ROW].icon);
    if (giPrefTrace) TRACE_ON = 1;
    int shown[VYR_NROWS] = {0};
    if (giPrefHide) {
        for (int r : {VYR_MODULE_ROW, VYR_CLIPBOARD_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW}) {
            shown[r] = gasIconWdw[r].visible;
            UpdateWdw(&gasIconWdw[r], 0);
        }
    }
    if (steps != 0 && guMenue) {
        ctrl_unit(W_GETPOS, guMenue);
        ctrl_unit(W_CLOSE, guMenue);
        gasIconWdw[VYR_MENU_ROW].window = -1;
    }
    set_rux_exit_routine(vyr_exit_routine);
    {
        HomeSwitch home;
        rux_no_current_unit();
        if (unit) {
            ctrl_unit(-51, unit);
            VyrApplyNameNotes(gasIconWdw[VYR_CIRCUIT_ROW].icon);
            rux_infer_thread_safety_for(unit);
        }
        for (giCurrentStep = 0; unit && giCurrentStep < steps; ++giCurrentStep) {
            if (vyr_exec_unit(unit) == RUX_RC_THROWN) rux_fprintf(stderr, "%s\n", rux_errtext());
            if (giPrefAdapt) vyr_adapt_unit(unit);
            if (giVyrExitFlag || VyrTerminationPending()) {
                VyrInterruptPoint();
                break;
            }
            if (rux_XGetKey() == kEscapeKeysym && vyr_exit_routine(0)) break;
        }
        set_rux_exit_routine(nullptr);
        giVyrExitFlag = 0;
        rux_winset(-999);
        if (unit) ctrl_unit(-39, unit);
        TRACE_ON = 0;
        if (guMenue) {
            ctrl_unit(W_OPEN, guMenue);
            rux_no_current_unit();
            gasIconWdw[VYR_MENU_ROW].window = rux_find_window_from_u(guMenue);
        }
        if (giPrefHide)
            for (int r : {VYR_MODULE_ROW, VYR_CLIPBOARD_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW})
                UpdateWdw(&gasIconWdw[r], shown[r]);
        VyrSetNormalCursor();
    }
}

void CmdStep(unitptr icon, int single) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return;
    const uint32_t flags = unit->flags;
    if (single) unit->flags &= ~kSkipExec;
    unitptr root_icon = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    const int window = rux_winget();
    ctrl_unit(-51, unit);
    rux_infer_thread_safety_for(unit);
    if (single && rux_is_active_thread_box(unit)) {
        if (!VyrErrorPrinterActive()) {
            rux_release_graphics();
            ctrl_unit(-60, unit);
            wait_for_threads_to_end(unit);
            rux_get_graphics();
        }
        if (window >= 0) rux_winset(window);
        exec_icon_unit(icon);
        ctrl_unit(-39, unit);
        unit->flags = flags;
        return;
    }
    if (VyrAutoStartEnabled()) VyrActivateAutoExit(icon);
    if (vyr_exec_unit(unit) == RUX_RC_THROWN) VyrReportRuntimeError(root_icon);
    rux_no_current_unit();
    if (single) unit->flags &= ~kSkipAdapt;
    if (giPrefAdapt) vyr_adapt_unit(unit);
    if (window >= 0) rux_winset(window);
    ctrl_unit(-39, unit);
    if (single) unit->flags = flags;
}

void VyrCmdStep(unitptr icon) {
    {
        HomeSwitch home;
        VyrSetBusyCursor();
        rux_XSync();
        giVyrExitFlag = 0;
        if (giPrefTrace) TRACE_ON = 1;
        unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
        if (icon) {
            CmdStep(icon, 1);
        } else if (rux_is_thread_box(VyrUnitOfIcon(shown))) {
            AlertBox(" Current circuit is a thread_box: %n cannot be executed while inside! %n          ");
        } else if (shown) {
            for (unitptr s = shown->first; s; s = s->succ)
                if (isIconUnit(s)) CmdStep(s, 0);
        }
        TRACE_ON = 0;
    }
    rux_sleep(0.1f);
    VyrSetNormalCursor();
    giVyrExitFlag = 0;
}

int isTypeCompatiblePair(field *first, field *second) {
    if (!first || !second) return 0;
    if (!is_out_f(first) && is_out_f(second)) std::swap(first, second);
    const int n1 = npins_of(first), n2 = npins_of(second);
    for (int i = 0; i < n1; ++i)
        for (int j = 0; j < n2; ++j)
            if (compatible_pp(first->p[i], second->p[j])) return 1;
    return 0;
}

int isFullyTypeCompatiblePair(field *first, field *second) {
    return rux_compatible_ff_0(first, second);
}

} // extern "C"

/* CPU spent by each kind of event wait left idle under a private Xvfb, beside a bare XNextEvent wait on a connection of its own.
 *
 * Each run leaves the wait idle for the swept number of seconds, then ends
 * it with one event (or by releasing the key held for the key wait). The
 * waiting thread's own CPU time (getrusage) over the wall time gives the
 * fraction of a core; the bare wait is measured the same way in the same
 * run. ratio divides the two, the bare side counted as at least one
 * microsecond per second. */
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "private_xvfb.h"
#include "rux_all.h"
#include "rux_x11.h"

namespace {

/* ---- what the runs share ---- */
struct World {
    Display *probe = nullptr; /* the test side: sends events, holds keys */
    int window = -1;          /* a library window */
    bool ok = false;
};

World &world() {
    static World w = [] {
        World made;
        if (!bench::start_private_xvfb()) return made;
        rux_init();
        if (!rux_init_X11()) return made;
        made.probe = XOpenDisplay(nullptr);
        made.window = open_window(10, 10, 100, 80, "idle");
        made.ok = made.probe && made.window >= 0;
        return made;
    }();
    return w;
}

double thread_cpu_seconds() {
    rusage r;
    getrusage(RUSAGE_THREAD, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

void send_to(Window w, int type) {
    XEvent e{};
    e.xany.type = type;
    e.xany.window = w;
    if (type == ButtonPress) {
        e.xbutton.button = 1;
        e.xbutton.same_screen = True;
    } else {
        e.xkey.keycode = 38;
        e.xkey.same_screen = True;
    }
    XSendEvent(world().probe, w, False, 0, &e);
    XSync(world().probe, False);
}

/* Runs wait on a thread for seconds of idle time and returns its fraction
 * of a core; end() makes the wait return. */
template <class Wait, class End>
double idle_core(double seconds, Wait wait, End end) {
    double cpu = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    std::thread waiter([&] {
        const double c0 = thread_cpu_seconds();
        wait();
        cpu = thread_cpu_seconds() - c0;
    });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    end();
    waiter.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return cpu / wall;
}

/* The reference: XNextEvent on a connection and window of its own. */
double bare_core(double seconds) {
    Display *d = XOpenDisplay(nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(d, w, KeyPressMask);
    XSync(d, False);
    const double core = idle_core(
        seconds,
        [&] {
            XEvent ev;
            do XNextEvent(d, &ev);
            while (ev.type != KeyPress);
        },
        [&] { send_to(w, KeyPress); });
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return core;
}

enum Kind { kGeneral, kModal, kWidget, kWidgetIdle, kLocate, kNoKey };

int count_nothing(unitptr) { return 0; }

void idle_wait(benchmark::State &state, int kind_number) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no X server");
        return;
    }
    const auto kind = static_cast<Kind>(kind_number);
    const double seconds = static_cast<double>(state.range(0));
    const Window xw = rux_XWindow_of(w.window);
    unitptr task = nullptr, operand = nullptr;
    if (kind == kWidgetIdle) { /* a dialog-level task every 100 ms */
        task = while_idle(1, 100.0f, 1, nullptr, ROOT);
        operand = primitive_unit(0, 0, ROOT);
        operand->exec = count_nothing;
    }
    double wait_core = 0.0, bare = 0.0;
    for (auto _ : state) {
        rux_discard_events(0);
        switch (kind) {
            case kGeneral:
                wait_core = idle_core(
                    seconds, [] { rux_wait_for_event(nullptr); }, [&] { send_to(xw, KeyPress); });
                break;
            case kModal:
                wait_core = idle_core(
                    seconds, [&] { rux_wait_for_window_or_subwindow_event(w.window, nullptr); },
                    [&] { send_to(xw, KeyPress); });
                break;
            case kWidget:
            case kWidgetIdle:
                wait_core = idle_core(
                    seconds, [&] { rux_wait_for_widget_event(w.window); },
                    [&] { send_to(xw, KeyPress); });
                break;
            case kLocate:
                rux_winset(w.window);
                wait_core = idle_core(
                    seconds,
                    [] {
                        int x, y, b[3];
                        char k;
                        rux_locate(&x, &y, &k, b, 63);
                    },
                    [&] { send_to(xw, ButtonPress); });
                break;
            case kNoKey: {
                const KeyCode key = XKeysymToKeycode(w.probe, XK_a);
                XTestFakeKeyEvent(w.probe, key, True, 0);
                XSync(w.probe, False);
                wait_core = idle_core(
                    seconds, [] { rux_wait_until_no_key_pressed(); },
                    [&] {
                        XTestFakeKeyEvent(w.probe, key, False, 0);
                        XSync(w.probe, False);
                    });
                break;
            }
        }
        bare = bare_core(seconds);
    }
    XSync(rux_XDisplay(), False);
    rux_discard_events(0);
    if (operand) remove_unit(operand);
    if (task) remove_unit(task);
    state.counters["wait_core"] = wait_core;
    state.counters["bare_core"] = bare;
    state.counters["ratio"] = wait_core / std::max(bare, 1e-6);
}

const char *const kNames[] = {"general",           "modal",  "widget",
                              "widget_idle_tasks", "locate", "no_key"};

/* One benchmark per wait kind, idle times swept. */
const bool gRegistered = [] {
    for (int kind = kGeneral; kind <= kNoKey; ++kind)
        benchmark::RegisterBenchmark((std::string("BM_IdleWait/") + kNames[kind]).c_str(),
                                     [kind](benchmark::State &state) { idle_wait(state, kind); })
            ->Arg(1)
            ->Arg(5)
            ->ArgName("seconds")
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    return true;
}();

} // namespace

/* CPU spent by an open dialog unit left idle in its event loop under a private Xvfb, beside a bare XNextEvent wait on a connection of its own.
 *
 * The dialog's exec runs on a thread for the swept number of seconds and
 * is then ended by an exit request and one key event. The thread's own
 * CPU time (getrusage) over the wall time gives the fraction of a core;
 * ratio divides it by the bare wait's, counted as at least one
 * microsecond per second. */
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "private_xvfb.h"
#include "rux_all.h"
#include "rux_x11.h"

namespace {

struct World {
    Display *probe = nullptr;
    unitptr dialog = nullptr;
    bool ok = false;
};

World &world() {
    static World w = [] {
        World made;
        if (!bench::start_private_xvfb()) return made;
        rux_init();
        if (!rux_init_X11()) return made;
        made.probe = XOpenDisplay(nullptr);
        made.dialog = input_window(0, "Idle 10 10 300 120",
                                   " Name: %20t %n Size: %1:100:10:6i %n %b%lOff|On", ROOT);
        made.ok = made.probe && made.dialog;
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

void send_key(Window w) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.window = w;
    e.xkey.keycode = 50; /* a shift key: changes no text */
    e.xkey.same_screen = True;
    XSendEvent(world().probe, w, False, 0, &e);
    XSync(world().probe, False);
}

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
        [&] { send_key(w); });
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return core;
}

void BM_IdleDialog(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no X server");
        return;
    }
    const double seconds = static_cast<double>(state.range(0));
    const Window xw = rux_XWindow_of(static_cast<int>(ctrl_window_unit(-50, w.dialog)));
    double dialog_core = 0.0, bare = 0.0;
    for (auto _ : state) {
        rux_discard_events(0);
        dialog_core = idle_core(
            seconds, [&] { exec_input_window(w.dialog); },
            [&] {
                rux_set_exit_request();
                send_key(xw);
            });
        rux_clear_exit_request();
        bare = bare_core(seconds);
    }
    state.counters["dialog_core"] = dialog_core;
    state.counters["bare_core"] = bare;
    state.counters["ratio"] = dialog_core / std::max(bare, 1e-6);
}
BENCHMARK(BM_IdleDialog)
    ->Arg(1)
    ->Arg(5)
    ->ArgName("seconds")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

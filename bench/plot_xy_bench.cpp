/* Steps of a plot_xy unit drawing point markers under a private Xvfb, beside a hand-written Xlib loop drawing the same pixels, and a full redraw of the stored steps.
 *
 * Each run clears both windows (not timed), then steps the plot n times
 * with four two-pin curves of point markers and fixed limits, against one
 * XDrawPoints per step on a connection of its own, flushed once per step
 * as the plot flushes. Both sides end with XSync. Before the first timed
 * run the points' pixels of the two windows are compared: the plot's new
 * pixels (against its empty frame) must be exactly the loop's. The points
 * are chosen a quarter pixel off the window's rounding boundaries, and the
 * offset of the window's pixels is measured with one point, so that both
 * sides put every point on the same pixel.
 * round_trips_per_step counts the steps after which the plot's connection
 * had seen a reply; Xlib itself makes one round trip per 65536 requests
 * that see none, to keep its sequence numbers (xlib_seq_syncs_per_step
 * shows that share). flushes_per_step counts the flushes the plot asked
 * for: the plot holds its single-pixel points and sends them, one request
 * per colour, once they have waited a frame's time, so most steps flush
 * nothing. plot_cpu_ns_per_step and xlib_cpu_ns_per_step are this thread's
 * processor time a step on each side, *_server_ns_per_step the server's:
 * the plot's window keeps backing store, which makes every drawing request
 * cost the server far more there than in the loop's plain window. */
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench_support.h"
#include "private_xvfb.h"
#include "rux_all.h"
#include "rux_x11.h"

namespace {

constexpr int kW = 400, kH = 300, kCurves = 4;

/* ---- the flushes the plot asks for ---- */
void (*gLibraryFlush)(void) = nullptr;
long gFlushes = 0;
void counted_flush() {
    ++gFlushes;
    if (gLibraryFlush) gLibraryFlush();
}

/* ---- what the runs share ---- */
struct World {
    unitptr plot = nullptr;
    Display *xlib = nullptr; /* the hand-written loop's own connection */
    Window xlib_window = 0;
    GC gc = nullptr;
    std::vector<float> data;    /* per step and curve: x, y */
    std::vector<XPoint> pixels; /* per step and curve: where the point lands */
    bool ok = false;
};

World &world() {
    static World w = [] {
        World made;
        if (!bench::start_private_xvfb()) return made;
        rux_init();
        if (!rux_init_X11()) return made;
        made.plot = plot_xy(kCurves, "bench 10 10 400 300", "%7:1:1m %2:1:1m %3:1:1m %4:1:1m", 0,
                            100, 0, 100, ROOT);
        made.xlib = XOpenDisplay(nullptr);
        if (!made.plot || !made.xlib) return made;
        const int screen = DefaultScreen(made.xlib);
        made.xlib_window =
            XCreateSimpleWindow(made.xlib, RootWindow(made.xlib, screen), 500, 10, kW, kH, 0,
                                WhitePixel(made.xlib, screen), BlackPixel(made.xlib, screen));
        XMapWindow(made.xlib, made.xlib_window);
        made.gc = XCreateGC(made.xlib, made.xlib_window, 0, nullptr);
        XSetForeground(made.xlib, made.gc, WhitePixel(made.xlib, screen));
        XSync(made.xlib, False);
        gLibraryFlush = rux_XFlush;
        rux_XFlush = counted_flush;
        made.ok = true;
        return made;
    }();
    return w;
}

std::vector<unsigned long> pixels_of(Display *d, Window win);
void clear_both(World &w);
void step_plot(World &w, int i);

/* Where the plot's window puts a point of the plot's pixel (px, py), as an
 * offset from (px, kH - 1 - py): one point is drawn and looked for. */
XPoint calibrate(World &w, float xs, float ys, float xo, float yo) {
    w.data.assign(kCurves * 2, (150.25f - xo) / xs);
    for (int c = 0; c < kCurves; ++c) w.data[2 * c + 1] = (149.75f - yo) / ys;
    clear_both(w);
    const Window plot_window = rux_XWindow_of(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, w.plot));
    const std::vector<unsigned long> before = pixels_of(w.xlib, plot_window);
    step_plot(w, 0);
    rux_XSync0();
    const std::vector<unsigned long> after = pixels_of(w.xlib, plot_window);
    for (size_t k = 0; k < after.size(); ++k)
        if (after[k] != before[k])
            return {static_cast<short>(static_cast<int>(k % kW) - 150),
                    static_cast<short>(static_cast<int>(k / kW) - (kH - 1 - 150))};
    return {0, 0};
}

/* Points on whole pixels inside the frame, a different one per step and curve. */
void make_points(World &w, int steps) {
    float xs = 0, ys = 0, xo = 0, yo = 0;
    int xm = 0, ym = 0;
    rux_scaling_for_plot_unit(&xs, &ys, &xo, &yo, &xm, &ym, w.plot);
    const XPoint shift = calibrate(w, xs, ys, xo, yo);
    w.data.resize(static_cast<size_t>(steps) * kCurves * 2);
    w.pixels.resize(static_cast<size_t>(steps) * kCurves);
    for (int i = 0; i < steps; ++i)
        for (int c = 0; c < kCurves; ++c) {
            const int k = i * kCurves + c;
            const int px = 80 + (i * 37 + c * 11) % 280, py = 60 + (i * 53 + c * 61) % 200;
            w.data[2 * k] = (static_cast<float>(px) + 0.25f - xo) / xs;
            w.data[2 * k + 1] = (static_cast<float>(py) - 0.25f - yo) / ys;
            w.pixels[k] = {static_cast<short>(px + shift.x),
                           static_cast<short>(kH - 1 - py + shift.y)};
        }
}

float &pin(unitptr u, int field, int p) {
    return *static_cast<float *>(get_adr(u->inp[field]->p[p]));
}

void step_plot(World &w, int i) {
    const float *d = &w.data[static_cast<size_t>(i) * kCurves * 2];
    for (int c = 0; c < kCurves; ++c) {
        pin(w.plot, c, 0) = d[2 * c];
        pin(w.plot, c, 1) = d[2 * c + 1];
    }
    exec_plot_xy(w.plot);
}

void step_xlib(World &w, int i) {
    XDrawPoints(w.xlib, w.xlib_window, w.gc, &w.pixels[static_cast<size_t>(i) * kCurves], kCurves,
                CoordModeOrigin);
    XFlush(w.xlib);
}

/* Both windows empty again (the plot keeps its frame), neither timed. */
void clear_both(World &w) {
    ctrl_plot_xy(W_CLEAR, w.plot);
    rux_XSync0();
    XClearWindow(w.xlib, w.xlib_window);
    XSync(w.xlib, False);
}

std::vector<unsigned long> pixels_of(Display *d, Window win) {
    std::vector<unsigned long> out(static_cast<size_t>(kW) * kH, ~0ul);
    XImage *image = XGetImage(d, win, 0, 0, kW, kH, AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out[static_cast<size_t>(y) * kW + x] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return out;
}

/* Pixels that differ between the plot's window before and after the
 * steps, against the loop's lit pixels: the count that disagree. */
long compare_windows(World &w, int steps) {
    clear_both(w);
    const Window plot_window = rux_XWindow_of(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, w.plot));
    const std::vector<unsigned long> before = pixels_of(w.xlib, plot_window);
    for (int i = 0; i < steps; ++i) step_plot(w, i);
    for (int i = 0; i < steps; ++i) step_xlib(w, i);
    rux_XSync0();
    XSync(w.xlib, False);
    const std::vector<unsigned long> after = pixels_of(w.xlib, plot_window);
    const std::vector<unsigned long> loop = pixels_of(w.xlib, w.xlib_window);
    const unsigned long black = BlackPixel(w.xlib, DefaultScreen(w.xlib));
    long wrong = 0;
    for (size_t k = 0; k < after.size(); ++k)
        wrong += (after[k] != before[k]) != (loop[k] != black);
    return wrong;
}

/* The calling thread's processor time, in ns. */
double thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

/* The processor time the private server has spent, in ns (0 when unknown). */
double server_cpu_ns() {
    if (bench::gXvfb <= 0) return 0;
    const std::string path = "/proc/" + std::to_string(bench::gXvfb) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char text[1024] = {0};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    /* the fields after the command's closing parenthesis; times are the
     * 12th and 13th of them */
    const char *p = std::strrchr(text, ')');
    if (!p) return 0;
    unsigned long user = 0, system = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                    &system) != 2)
        return 0;
    return static_cast<double>(user + system) * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/* Points a second of both sides and the time of the plot over the loop's. */
void point_rates(benchmark::State &state, int steps, double plot_ns, double xlib_ns) {
    const double points = static_cast<double>(state.iterations()) * steps * kCurves;
    state.counters["plot_points_per_s"] = points / plot_ns * 1e9;
    state.counters["xlib_points_per_s"] = points / xlib_ns * 1e9;
    state.counters["ratio"] = bench::ratio(plot_ns, xlib_ns);
}

void BM_PlotStepsOverXlibLoop(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Xvfb or no plot");
        return;
    }
    const int steps = static_cast<int>(state.range(0));
    make_points(w, steps);
    if (const long wrong = compare_windows(w, std::min(steps, 2000)); wrong != 0) {
        state.SkipWithError(
            ("the two windows differ in " + std::to_string(wrong) + " pixels").c_str());
        return;
    }
    Display *plot_display = rux_XDisplay();
    double plot_ns = 0, xlib_ns = 0, plot_cpu_ns = 0, xlib_cpu_ns = 0;
    double plot_server_ns = 0, xlib_server_ns = 0;
    long round_trips = 0, flushes = 0, requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear_both(w);
        state.ResumeTiming();
        const unsigned long first_request = NextRequest(plot_display);
        unsigned long replies = LastKnownRequestProcessed(plot_display);
        const long flushed = gFlushes;
        const double s0 = server_cpu_ns();
        const double c0 = thread_cpu_ns();
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < steps; ++i) {
            step_plot(w, i);
            const unsigned long now = LastKnownRequestProcessed(plot_display);
            round_trips += now != replies;
            replies = now;
        }
        flushes += gFlushes - flushed;
        rux_XSync0();
        /* the points still held went out with the sync: they count too */
        requests += static_cast<long>(NextRequest(plot_display) - first_request);
        const double c1 = thread_cpu_ns();
        const double s1 = server_cpu_ns();
        const auto t1 = bench::Clock::now();
        for (int i = 0; i < steps; ++i) step_xlib(w, i);
        XSync(w.xlib, False);
        const double c2 = thread_cpu_ns();
        const double s2 = server_cpu_ns();
        const auto t2 = bench::Clock::now();
        plot_ns += bench::ns_between(t0, t1);
        xlib_ns += bench::ns_between(t1, t2);
        plot_cpu_ns += c1 - c0;
        xlib_cpu_ns += c2 - c1;
        plot_server_ns += s1 - s0;
        xlib_server_ns += s2 - s1;
    }
    point_rates(state, steps, plot_ns, xlib_ns);
    const double all_steps = static_cast<double>(state.iterations()) * steps;
    state.counters["plot_cpu_ns_per_step"] = plot_cpu_ns / all_steps;
    state.counters["xlib_cpu_ns_per_step"] = xlib_cpu_ns / all_steps;
    state.counters["plot_server_ns_per_step"] = plot_server_ns / all_steps;
    state.counters["xlib_server_ns_per_step"] = xlib_server_ns / all_steps;
    state.counters["requests_per_step"] = static_cast<double>(requests) / all_steps;
    state.counters["round_trips_per_step"] = static_cast<double>(round_trips) / all_steps;
    state.counters["xlib_seq_syncs_per_step"] = 1.0 / 65536 * requests / all_steps;
    state.counters["flushes_per_step"] = static_cast<double>(flushes) / all_steps;
}
BENCHMARK(BM_PlotStepsOverXlibLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/* A full redraw of n stored steps (frame, labels, every point), beside the
 * loop drawing the same points once more with one flush at the end. */
void BM_PlotRedrawOverXlibLoop(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Xvfb or no plot");
        return;
    }
    const int steps = static_cast<int>(state.range(0));
    make_points(w, steps);
    clear_both(w);
    for (int i = 0; i < steps; ++i) step_plot(w, i);
    rux_XSync0();
    double plot_ns = 0, xlib_ns = 0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        ctrl_plot_xy(W_REDRAW, w.plot);
        rux_XSync0();
        const auto t1 = bench::Clock::now();
        XClearWindow(w.xlib, w.xlib_window);
        for (int i = 0; i < steps; ++i)
            XDrawPoints(w.xlib, w.xlib_window, w.gc, &w.pixels[static_cast<size_t>(i) * kCurves],
                        kCurves, CoordModeOrigin);
        XSync(w.xlib, False);
        const auto t2 = bench::Clock::now();
        plot_ns += bench::ns_between(t0, t1);
        xlib_ns += bench::ns_between(t1, t2);
    }
    point_rates(state, steps, plot_ns, xlib_ns);
}
BENCHMARK(BM_PlotRedrawOverXlibLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

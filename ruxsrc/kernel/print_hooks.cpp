/* Replaceable print hooks for the library's standard output and standard error,
 * the verbose switch, the discarding printers and the shared trace line.
 *
 * Hooks are installed once at start-up on the main thread; they are held in
 * atomics so that threads printing meanwhile always see a whole pointer. */
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "rux_kernel.h"

extern "C" {
char RUX_LINE[RUX_LINE_LEN];
}

namespace {

std::atomic<RuxVPrintfFn> gStdoutHook{&vprintf};
std::atomic<RuxVFPrintfFn> gStreamHook{&vfprintf};
std::atomic<RuxVFPrintfFn> gStderrHook{&vfprintf};
std::atomic<int> gVerbose{1};

template <typename Fn>
Fn install(std::atomic<Fn> &slot, Fn fn, Fn fallback) {
    return slot.exchange(fn ? fn : fallback);
}

/* What a print of the format would return, with the output going nowhere. */
int discard(const char *format, va_list ap) { return vsnprintf(nullptr, 0, format, ap); }

} // namespace

extern "C" {

int rux_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = gStdoutHook.load()(format, ap);
    va_end(ap);
    return n;
}

int rux_fprintf(FILE *stream, const char *format, ...) {
    RuxVFPrintfFn hook;
    if (stream == stderr) {
        if (!gVerbose.load()) return 0;
        hook = gStderrHook.load();
    } else {
        hook = gStreamHook.load();
    }
    va_list ap;
    va_start(ap, format);
    int n = hook(stream, format, ap);
    va_end(ap);
    return n;
}

int rux_dbg_printf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = gStderrHook.load()(stderr, format, ap);
    va_end(ap);
    return n;
}

RuxVPrintfFn rux_set_vprintf(RuxVPrintfFn fn) { return install(gStdoutHook, fn, &vprintf); }

RuxVFPrintfFn rux_set_vfprintf(RuxVFPrintfFn fn) { return install(gStreamHook, fn, &vfprintf); }

RuxVFPrintfFn rux_set_vfprintf_for_stderr(RuxVFPrintfFn fn) {
    return install(gStderrHook, fn, &vfprintf);
}

int rux_set_verbose(int flag) { return gVerbose.exchange(flag); }

int rux_verbose(void) { return gVerbose.load(); }

int rux_noprintf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = discard(format, ap);
    va_end(ap);
    return n;
}

int rux_nofprintf(FILE *, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = discard(format, ap);
    va_end(ap);
    return n;
}

int rux_noprintf0(void) { return 1; }

int rux_nofprintf0(void) { return 1; }

void printline(void) {
    /* The line is printed as it stands, up to its terminator or the end of
     * the buffer, so an unterminated line is never read past. */
    fwrite(RUX_LINE, 1, strnlen(RUX_LINE, sizeof RUX_LINE), stdout);
}

} // extern "C"

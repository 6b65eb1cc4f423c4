/* Signals of the editor: the interrupt that abandons a command, termination signals that leave recovery files, and crash signals that end the program.
 *
 * The handlers only do what is safe inside a handler: they set flags, write
 * with write(2), jump, or end the process with _exit. A termination signal
 * is recorded and the library's user-break hook answers "break" from then
 * on, so that loops in units end; the main thread sees the record between
 * its steps and turns (and is woken from its input wait through a pipe),
 * and writes the recovery files there with the replacing writer.
 *
 * An interrupt does not jump out of the middle of a library or X call,
 * which would leave their locks taken: it breaks the command, which is
 * left at its next point between units or steps. A second interrupt
 * before that point leaves it at once. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "circuit_files/reader_state.h"
#include "program/signals.h"

extern "C" {

volatile sig_atomic_t giVyrInterruptState = VYR_INTERRUPT_NO_RETURN;

/* Reset hooks of the modules whose state an interrupt may leave half set. */
void VyrResetErrorPrinterAfterInterrupt(void);
void VyrResetCircuitWriterState(void);

} // extern "C"

namespace {

volatile sig_atomic_t g_aborting = 0;           /* the crash path is ending the program */
volatile sig_atomic_t g_pending_termination = 0; /* the recorded termination signal      */
int g_wake[2] = {-1, -1};                       /* the termination wake-up pipe         */
int g_waker[2] = {-1, -1};                      /* the dialog waker's pipe               */
/* The X window of the dialog whose own wait the main thread is in, or 0. */
std::atomic<unsigned long> g_dialog_xwindow{0};
std::string g_display_name;

constexpr const char kRecoveryCircuit[] = "VYRRECOVER.RUX";
constexpr const char kRecoveryData[] = "VYRRECOVER.rux";
constexpr const char kSevereError[] =
    " severe error: file may be incomplete!\n\n try to recover with    \"vyr -r\" \n";

/* The texts of the signals the editor handles. */
const char *signal_text(int sig) {
    switch (sig) {
        case SIGHUP: return "process ended by SIGHUP";
        case SIGQUIT: return "process ended by SIGQUIT";
        case SIGILL: return "illegal instruction";
        case SIGTRAP: return "trap signal";
        case SIGABRT: return "aborted";
        case SIGBUS: return "bus error";
        case SIGSEGV: return "segmentation violation";
        case SIGTERM: return "process has been terminated";
        case SIGURG: return "SIGURG";
        default: return "";
    }
}

bool is_termination(int sig) { return sig == SIGTERM || sig == SIGQUIT || sig == SIGHUP; }

/* write(2) of a whole text, safe inside a handler. */
void put(int fd, const char *text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

[[noreturn]] void severe_exit() {
    put(STDERR_FILENO, kSevereError);
    ::_exit(255);
}

/* While a termination is pending every loop that polls breaks. */
int termination_break(void) { return 1; }

/* An interrupt of a command is carried out where the command can be left
 * whole: between the subunits and the steps of a run and at the top of
 * the turn. Until then loops break, and the user-break hook that was
 * installed comes back with the reset. */
volatile sig_atomic_t g_interrupt_pending = 0;
int (*g_break_before_interrupt)(void) = nullptr;
int interrupt_break(void) { return 1; }

/* "0x" and the hexadecimal digits of value, into buffer (at least 19). */
void hex_text(unsigned long value, char *buffer) {
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value && n < 16);
    buffer[0] = '0';
    buffer[1] = 'x';
    for (int k = 0; k < n; ++k) buffer[2 + k] = digits[n - 1 - k];
    buffer[2 + n] = '\0';
}

/* A recovery file the replacing writer may write: a directory or other
 * non-file in the way cannot be replaced. */
FILE *open_recovery(const char *name) {
    struct stat st {};
    if (::lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
    return VyrOpenReplacing(name);
}

/* A dialog's wait does not see the wake-up pipe: after a termination
 * signal the wait is told that the pointer left its window (through a
 * connection of its own), which ends a round of it; the round's end
 * carries out the termination (the menu's wait ends, and the main loop
 * does). The main thread may reach a dialog only later, so the telling
 * goes on until the process ends. */
void dialog_waker() {
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(g_waker[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        break;
    }
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        unsigned long window = rux_modal_wait_xwindow();
        if (!window) window = g_dialog_xwindow.load();
        if (!window || g_display_name.empty()) continue;
        Display *display = XOpenDisplay(g_display_name.c_str());
        if (!display) continue;
        XEvent ev;
        std::memset(&ev, 0, sizeof ev);
        ev.xcrossing.type = LeaveNotify;
        ev.xcrossing.window = window;
        ev.xcrossing.mode = NotifyNormal;
        ev.xcrossing.detail = NotifyAncestor;
        /* no mask: the event goes to the client that made the window */
        XSendEvent(display, window, False, NoEventMask, &ev);
        XCloseDisplay(display);
    }
}

/* After every round of a dialog's wait on the main thread: a recorded
 * termination is carried out there, whatever dialog waits. */
void end_in_dialog_wait(void) {
    if (g_pending_termination && pthread_equal(pthread_self(), gMainThread)) VyrEndOnPendingTermination();
}

void start_dialog_waker() {
    Display *display = rux_XDisplay();
    if (!display || g_waker[0] >= 0) return;
    if (::pipe2(g_waker, O_CLOEXEC) != 0) {
        g_waker[0] = g_waker[1] = -1;
        return;
    }
    g_display_name = DisplayString(display);
    std::thread(dialog_waker).detach();
}

void cannot_open() { std::fputs("\ncannot open recovery file! (check permissions!)\n", stderr); }

} // namespace

extern "C" {

VyrSignalHandler vyr_signal(int sig, VyrSignalHandler handler) {
    struct sigaction action {}, previous {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (::sigaction(sig, &action, &previous) != 0) return SIG_ERR;
    return previous.sa_handler;
}

void vyr_signal_handler(void) {
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    start_dialog_waker();
    rux_dialog_wait_hook = end_in_dialog_wait;
    vyr_signal(SIGINT, JmpToMainLoop);
    for (int sig : {SIGILL, SIGABRT, SIGTRAP, SIGURG, SIGSEGV, SIGBUS, SIGILL, SIGTERM, SIGHUP,
                    SIGQUIT})
        vyr_signal(sig, VyrEmergencyExit);
}

void JmpToMainLoop(int sig) {
    if (!pthread_equal(pthread_self(), gMainThread)) {
        char id[24];
        hex_text(static_cast<unsigned long>(pthread_self()), id);
        put(STDOUT_FILENO, "thread [");
        put(STDOUT_FILENO, id);
        put(STDOUT_FILENO, "] caught SIGINT => killing\n");
        pthread_exit(nullptr);
    }
    switch (giVyrInterruptState) {
        case VYR_INTERRUPT_TO_TURN:
            if (g_pending_termination) return;
            /* a second interrupt before the command reached a point
             * where it can be left: out at once, wherever it is */
            if (g_interrupt_pending) siglongjmp(pJmpMainLoop, 1);
            g_interrupt_pending = 1;
            std::atomic_ref<int>(giVyrExitFlag).store(1);
            g_break_before_interrupt =
                std::atomic_ref<int (*)(void)>(rux_usrbreak).exchange(interrupt_break);
            return;
        case VYR_INTERRUPT_IN_WAIT:
            /* the loop waits for input: no command to abandon, and the
             * wait must not be left half done */
            return;
        default:
            /* no turn to return to yet (start-up, a batch run): the
             * interrupt ends the program as it would without a handler */
            vyr_signal(sig, SIG_DFL);
            ::raise(sig);
            return;
    }
}

void VyrEmergencyExit(int sig) {
    if (g_aborting) severe_exit();
    if (is_termination(sig)) {
        if (g_pending_termination) severe_exit();
        g_pending_termination = sig;
        std::atomic_ref<int (*)(void)>(rux_usrbreak).store(termination_break);
        for (int fd : {g_wake[1], g_waker[1]}) {
            const char byte = 1;
            if (fd >= 0 && ::write(fd, &byte, 1) < 0) { /* the flag alone still counts */
            }
        }
        return;
    }
    g_aborting = 1;
    if (rux_verbose()) {
        put(STDERR_FILENO, "\a oops - something went wrong [");
        put(STDERR_FILENO, signal_text(sig));
        put(STDERR_FILENO, "]\n");
    }
    std::atomic_ref<int>(TRACE_ON).store(0);
    rux_normal_stdin();
    ::_exit(128 + sig);
}

int VyrTerminationPending(void) { return g_pending_termination; }

void VyrSetWaitingDialogWindow(unsigned long xwindow) { g_dialog_xwindow.store(xwindow); }

int VyrTerminationWakeFd(void) { return g_wake[0]; }

namespace {

/* While the recovery files are written, diagnostics go to standard error
 * and end nothing: no dialog is waited for, no error ends the write
 * half-way. */
void print_plainly(const char *text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}
void go_on(int, int) {}

struct PlainDiagnostics {
    RuxErrorPrinter printer = RUX_ERROR_PRINTER;
    RuxErrorHandler handler = RUX_ERROR_HANDLER;
    PlainDiagnostics() { set_rux_errorhandler(print_plainly, go_on); }
    ~PlainDiagnostics() { set_rux_errorhandler(printer, handler); }
};

} // namespace

int VyrWriteRecoveryFiles(void) {
    const PlainDiagnostics plain;
    FILE *fp = open_recovery(kRecoveryCircuit);
    FILE *dp = fp ? open_recovery(kRecoveryData) : nullptr;
    if (!dp) {
        if (fp) VyrDiscardFile(fp);
        cannot_open();
        return 0;
    }
    std::fputs(" writing recovery file...", stderr);
    /* circuit and data are replaced together, when both are complete; the
     * stamp after their end markers tells a pair from a mixed one */
    const char *stamp = VyrNewPairStamp();
    VyrSaveCircuit(fp, guRootIcon);
    std::fprintf(fp, "\n%s\n%s\n", VYR_END_OF_FILE, stamp);
    SaveData(dp, guRootIcon);
    std::fprintf(dp, "\n%s\n%s\n", VYR_END_OF_FILE, stamp);
    if (VyrClosePair(dp, fp, nullptr) != 0) {
        cannot_open();
        return 0;
    }
    std::fputs(" done.\n", stderr);
    std::fputs("\n try to recover with    \"vyr -r\" \n", stderr);
    return 1;
}

void VyrEndOnPendingTermination(void) {
    const int sig = g_pending_termination;
    if (!sig || !pthread_equal(pthread_self(), gMainThread)) return;
    rux_fprintf(stderr, "%s\n,", signal_text(sig));
    /* the program ends with 255 whatever is reported on the way out */
    set_rux_errorhandler(print_plainly, go_on);
    if (!(giEmbedMode && sig == SIGTERM)) VyrWriteRecoveryFiles();
    vyr_cleanup();
    rux_normal_stdin();
    std::fflush(nullptr);
    ::_exit(255);
}

void VyrInterruptPoint(void) {
    if (!g_interrupt_pending || giVyrInterruptState != VYR_INTERRUPT_TO_TURN ||
        !pthread_equal(pthread_self(), gMainThread))
        return;
    siglongjmp(pJmpMainLoop, 1);
}

void VyrResetAfterInterrupt(int loop_holds_graphics) {
    g_interrupt_pending = 0;
    VyrSetWaitingDialogWindow(0);
    if (rux_usrbreak == interrupt_break) rux_usrbreak = g_break_before_interrupt;
    /* The lock is taken once more (ours already, or waited for), then
     * dropped whatever the abandoned command nested, and taken again when
     * the loop holds it between its waits. */
    rux_get_graphics();
    rux_reset_graphics();
    if (loop_holds_graphics) rux_get_graphics();
    VyrResetErrorPrinterAfterInterrupt();
    vyr::reader() = vyr::ReaderState{};
    VyrResetCircuitWriterState();
    set_rux_exit_routine(nullptr);
    giVyrExitFlag = 0;
    TRACE_ON = 0;
    VyrDisableDefineFunction();
    /* a Run closes the menu while it steps: the user gets it back */
    if (guMenue && !rux_batchmode() && !giEmbedMode && gasIconWdw[VYR_MENU_ROW].window < 0) {
        ctrl_unit(W_OPEN, guMenue);
        gasIconWdw[VYR_MENU_ROW].window = rux_find_window_from_u(guMenue);
    }
}

} // extern "C"

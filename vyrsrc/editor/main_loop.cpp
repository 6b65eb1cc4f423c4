/* The editor's main loop: the wait for input, function keys and Alt commands, application icons, the dispatch by editor window, and the small window-level commands the loop uses.
 *
 * The main thread holds the graphics lock from the end of one X wait to
 * the start of the next, so every command of a turn runs under it. The
 * loop's own state lives outside the turn, so that a jump back to the
 * turn's return point (SIGINT on the main thread) keeps it. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "circuit_files.h"
#include "dialog_fields.h"
#include "folders.h"
#include "icons.h"
#include "install_icon.h"
#include "main_loop.h"
#include "signals.h"
#include "wires.h"
#include "manual_pages.h"

extern "C" {

sigjmp_buf pJmpMainLoop;
int giVyrBut1 = 0;
int giVyrBut2 = 2;
int giVyrBut3 = 1;
int giF1WindowIsClosed = 1;
unitptr guRedefinedPredecessor = nullptr;

} // extern "C"

namespace {

/* The loop's state across turns. */
struct LoopState {
    bool graphics_held = false; /* the lock was taken after the first X wait */
    bool alt_pressed = false;   /* a menu button was pressed through Alt     */
    int prune_turns = 0;        /* 0 to 10: every eleventh turn prunes more  */
    VyrIconWdw_ *previous_row = nullptr;
};
LoopState g_loop;
/* Set when an adapt slot named the next unit of a running adapt_queue. */
bool g_predecessor_redefined = false;

constexpr long kButtonsOnly = ButtonPressMask | ButtonReleaseMask;               /* 0xc     */
constexpr long kNoMotion = kButtonsOnly | EnterWindowMask | LeaveWindowMask |    /* 0x2003c */
                           StructureNotifyMask;
constexpr long kAppIconPrune = kNoMotion | PointerMotionMask;                    /* 0x2007c */
constexpr long kLongestIdleWaitUs = 50000; /* the longest wait between idle-task checks */
constexpr unsigned long kTabKeysym = 0xff09, kBackSpaceKeysym = 0xff08;
constexpr int kGraveKeysym = 0x60;

unitptr shown_icon() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }

float *menu_pin(unitptr menu, int k) { return vyr::value_cell(menu, 0, k); }

bool hide_pin_set() {
    const float *hide = menu_pin(guMenue, VYR_CMD_HIDE);
    return hide && *hide > 0;
}

/* The five editor windows as the event pruning lists them. */
const int *editor_windows() {
    int *windows = VyrArrayOfRegisteredWindows();
    return windows ? windows : gaiIconWindows;
}

void prune(long mask) { rux_remove_events1_except(mask, VYR_NROWS, editor_windows()); }

/* The wait with an input FIFO: idle tasks and the FIFO until an input
 * event is pending; true when a FIFO input was taken (the turn ends). */
bool wait_with_fifo() {
    const int fd = VyrFifoDescriptor(gfpFifo);
    while (!rux_peek_event() && !VyrFifoHasBufferedInput(gfpFifo)) {
        const bool ran = rux_service_idle_tasks(0) != 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{0, ran ? 20000 : 50000};
        const int n = select(fd + 1, &readable, nullptr, nullptr, &timeout);
        if (VyrTerminationPending()) VyrEndOnPendingTermination();
        if (n == 0) {
            if (rux_has_idle_tasks(0)) rux_service_idle_tasks(0);
            continue;
        }
        if (n < 0) return false;
        break;
    }
    pollfd p{fd, POLLIN, 0};
    if (!VyrFifoHasBufferedInput(gfpFifo) && (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)))
        return false;
    /* reading an input is a command: an interrupt may end it */
    giVyrInterruptState = VYR_INTERRUPT_TO_TURN;
    VyrCheckFifoInput(gfpFifo, guMenue);
    rux_remove_events1_except(-1, 0, nullptr);
    return true;
}

/* Before the X wait, without the graphics lock: blocks until an event
 * that the wait takes is queued; a termination signal wakes it and is
 * carried out here. */
/* Whether the queue holds an event the X wait takes (it reads what the
 * connection has, and takes nothing from the queue). */
bool waited_for_event_queued(Display *display) {
    auto look = [](Display *, XEvent *ev, XPointer seen) -> Bool {
        switch (ev->type) {
            case KeyPress:
            case KeyRelease:
            case ButtonPress:
            case ButtonRelease:
            case EnterNotify:
            case LeaveNotify:
            case MotionNotify:
            case Expose:
            case GraphicsExpose:
                *reinterpret_cast<bool *>(seen) = true;
                break;
            default:
                break;
        }
        return False;
    };
    bool seen = false;
    XEvent ev;
    XCheckIfEvent(display, &ev, look, reinterpret_cast<XPointer>(&seen));
    return seen;
}

void wait_for_x_input() {
    Display *display = rux_XDisplay();
    if (!display) return;
    for (;;) {
        rux_get_graphics();
        const bool input = waited_for_event_queued(display);
        if (VyrTerminationPending()) VyrEndOnPendingTermination();
        rux_XFlush0(); /* what the library still holds goes out too */
        rux_release_graphics();
        if (input) return;
        pollfd p[2] = {{ConnectionNumber(display), POLLIN, 0}, {VyrTerminationWakeFd(), POLLIN, 0}};
        poll(p, p[1].fd >= 0 ? 2 : 1, -1);
    }
}

/* An application icon whose window was entered runs once. */
void run_application_icon(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return;
    const int window = rux_winget();
    char *previous_home = nullptr;
    if (gpcVyrAlternateHomePath) previous_home = rux_set_homepath(gpcVyrAlternateHomePath);
    VyrSetBusyCursor();
    giVyrExitFlag = 0;
    if (giPrefTrace) TRACE_ON = 1;
    ctrl_unit(-51, unit);
    if (vyr_exec_unit(unit) == RUX_RC_THROWN) VyrReportRuntimeError(shown_icon());
    rux_no_current_unit();
    if (giPrefAdapt) vyr_adapt_unit(unit);
    ctrl_unit(-39, unit);
    TRACE_ON = 0;
    if (gpcVyrAlternateHomePath) {
        std::free(rux_set_homepath(previous_home));
        std::free(previous_home);
    }
    VyrSetNormalCursor();
    giVyrExitFlag = 0;
    prune(kAppIconPrune);
    if (window >= 0) rux_winset(window);
}

/* The Alt commands; the turn goes no further after any of them. */
void alt_command(int key) {
    if (key >= '0' && key <= '4') {
        if (float *selector = menu_pin(guMenue, VYR_CMD_CIRCUIT)) {
            *selector = static_cast<float>(key - '0');
            rux_set_widgets(guMenue);
        }
        VyrCommandPass(1);
        return;
    }
    unitptr shown = shown_icon();
    switch (key) {
        case 'm': VyrModifySelectedIcon(); return;
        case 'x': VyrExecuteSelectedIcon(); return;
        case 'o': VyrOpenSelectedIcon(); return;
        case 'z': VyrToggleIgnoreSelectedIcons(); return;
        case '<':
        case ',': {
            VyrSetBusyCursor();
            unitptr box = InfoBox(" optimizing wires... ");
            if (box) exec_unit(box);
            VyrImproveWiresOf(shown);
            if (box) remove_unit(box);
            VyrSetNormalCursor();
            VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
            return;
        }
        case '-': VyrWrapSelectedUnits(); return;
        case '+':
        case '=': VyrUnwrapUnits(); return;
        case '^':
        case kGraveKeysym: VyrSwapSelectedUnits(); return;
        case '#': VyrParametersForSelectedIcon(); return;
        case 'u': VyrCloseIcon(); return;
        default: break;
    }
    if (static_cast<unsigned long>(key) == kTabKeysym) {
        VyrSelectNextIcon(shown);
        return;
    }
    if (static_cast<unsigned long>(key) == kBackSpaceKeysym) {
        VyrSelectPrevIcon(shown);
        return;
    }
    if (rux_press_marked_button(key, guMenue)) {
        g_loop.alt_pressed = true;
        VyrCommandPass(0);
    }
    /* A letter that no entry marks does nothing: its key event is not
     * handed on, where the menu would wait for a press of its own. */
}

/* The row of the event's window; null when none can be told. */
VyrIconWdw_ *handled_row(int window, int *x, int *y, int buttons[3]) {
    VyrIconWdw_ &menu = gasIconWdw[VYR_MENU_ROW];
    if (window >= 0 && window == menu.window) return &menu;
    /* The pointer may have left every editor window: a few tries, not a
     * wait without end. */
    for (int tries = 0; tries < 3; ++tries)
        if (VyrIconWdw_ *row = getIconWdw(x, y, buttons)) {
            VyrSetDataForNextQuery(*x, *y, buttons, row);
            return row;
        }
    return nullptr;
}

bool is_visible_editor_window(int window) {
    if (window < 0) return false;
    for (const VyrIconWdw_ &row : gasIconWdw)
        if (row.window == window && row.visible) return true;
    return false;
}

void flush_terminal_input() {
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

/* Steps 3 onward of one turn; true when the turn ran commands or a
 * window's handler (the notes' commands then follow). */
bool turn() {
    LoopState &s = g_loop;
    VyrSetNormalCursor();
    VyrEnableErrorReport();
    VyrResolveVarsWithSlotsOf(shown_icon());
    VyrInterruptPoint();
    VyrEndOnPendingTermination();
    giVyrInterruptState = VYR_INTERRUPT_IN_WAIT;
    if (gfpFifo) {
        const bool taken = wait_with_fifo();
        giVyrInterruptState = VYR_INTERRUPT_TO_TURN;
        if (taken) return false;
    } else {
        VyrServeIdleTasksUntilInput();
    }
    giVyrInterruptState = VYR_INTERRUPT_TO_TURN;
    VyrUpdateArrayOfRegisteredWindows(VYR_NROWS);
    if (int *registered = VyrArrayOfRegisteredWindows())
        for (int r = 0; r < VYR_NROWS; ++r) registered[r] = gasIconWdw[r].window;
    for (int r = 0; r < VYR_NROWS; ++r) gaiIconWindows[r] = gasIconWdw[r].window;
    if (giEmbedMode) rux_restrict_focus_to_main_window();

    XEvent event;
    std::memset(&event, 0, sizeof event);
    if (s.graphics_held) rux_release_graphics();
    giVyrInterruptState = VYR_INTERRUPT_IN_WAIT;
    wait_for_x_input();
    const int window = vyr_wait_for_event(&event);
    giVyrInterruptState = VYR_INTERRUPT_TO_TURN;
    rux_get_graphics();
    s.graphics_held = true;

    if (const int key = rux_function_key()) {
        rux_do_function_key_cmd(key);
        return false;
    }
    if (s.alt_pressed) ResetCommandButtons(guMenue);
    if (const int key = rux_alt_cmd()) {
        alt_command(key);
        return true;
    }

    if (event.type != 0 && event.type != EnterNotify && event.type != LeaveNotify)
        rux_put_back_event(&event);
    rux_satisfy_redraw_requests();
    const bool entered = rux_window_entered() != -999;
    if (VyrAutoStartEnabled() && entered) {
        if (unitptr app = VyrSelectedAppIcon(window)) {
            run_application_icon(app);
            return false;
        }
    }

    VyrSetDataForNextQuery(0, 0, nullptr, nullptr);
    int x = 0, y = 0, buttons[3] = {0, 0, 0};
    VyrIconWdw_ *row = handled_row(window, &x, &y, buttons);
    if (!row) return false;
    gpsCurrentIconWdw = row;
    VyrIconWdw_ *previous = s.previous_row;
    s.previous_row = row;
    if (previous && previous != row && previous->visible &&
        (previous->index == VYR_CIRCUIT_ROW || previous->index == VYR_MODULE_ROW))
        VyrNoHighlights(previous->icon);
    const int dispatch = hide_pin_set() ? VYR_MENU_ROW : row->index;
    if (s.prune_turns++ > 9) {
        s.prune_turns = 0;
        prune(kButtonsOnly);
    } else if (dispatch != VYR_MENU_ROW) {
        prune(kNoMotion);
    }
    if (!is_visible_editor_window(window)) return false;
    flush_terminal_input();
    switch (dispatch) {
        case VYR_MODULE_ROW:
            if (row->visible) adapt_queue(row->icon);
            break;
        case VYR_CLIPBOARD_ROW:
            VyrExecManPage();
            break;
        case VYR_CIRCUIT_ROW:
            if (row->visible) adapt_queue(row->icon);
            if (buttons[giVyrBut2]) {
                VyrCloseIcon();
                VyrSetCurrentCircuit(giCurrentCircuit);
            }
            break;
        case VYR_WIRE_ROW:
            VyrEditWire(row->icon, 0);
            break;
        default:
            VyrSetWaitingDialogWindow(rux_XWindow_of(gasIconWdw[VYR_MENU_ROW].window));
            exec_unit(guMenue);
            VyrSetWaitingDialogWindow(0);
            prune(kNoMotion);
            VyrCommandPass(1);
            return true;
    }
    rux_no_current_unit();
    return true;
}

void unmap_or_map_editor_windows(bool map) {
    auto apply = [map](int window) {
        if (window < 0) return;
        if (map) rux_map_window(window);
        else rux_unmap_window(window);
    };
    const bool all = !map || !hide_pin_set();
    if (all && gasIconWdw[VYR_MODULE_ROW].visible) apply(gasIconWdw[VYR_MODULE_ROW].window);
    if (all) {
        apply(gasIconWdw[VYR_WIRE_ROW].window);
        apply(gasIconWdw[VYR_CIRCUIT_ROW].window);
    }
    apply(gasIconWdw[VYR_MENU_ROW].window);
}

} // namespace

extern "C" {

void VyrServeIdleTasksUntilInput(void) {
    Display *display = rux_XDisplay();
    while (rux_has_idle_tasks(0) && !rux_peek_event()) {
        /* a task may keep the wait busy for good: a termination signal
         * is carried out here */
        VyrEndOnPendingTermination();
        rux_process_expose_events();
        const long due = rux_idle_task_due_in(0);
        if (due < 0) return;
        if (due > 0) {
            const long wait = std::min(due, kLongestIdleWaitUs);
            if (display) {
                rux_XFlush0();
                pollfd p{ConnectionNumber(display), POLLIN, 0};
                poll(&p, 1, static_cast<int>((wait + 999) / 1000));
            } else {
                usleep(static_cast<useconds_t>(wait));
            }
            continue;
        }
        rux_service_idle_tasks(0);
    }
}

void VyrMainLoopTurn(void) {
    if (gasIconWdw[VYR_MENU_ROW].icon) guMenue = gasIconWdw[VYR_MENU_ROW].icon;
    rux_no_current_unit();
    if (turn()) VyrDoAnnotationCommands();
}

void VyrMainLoop(void) {
    for (;;) {
        if (gasIconWdw[VYR_MENU_ROW].icon) guMenue = gasIconWdw[VYR_MENU_ROW].icon;
        rux_no_current_unit();
        if (sigsetjmp(pJmpMainLoop, 1) != 0) {
            rux_fprintf(stderr, "RESETTING threaded VYR!\n");
            VyrResetAfterInterrupt(g_loop.graphics_held);
        }
        giVyrInterruptState = VYR_INTERRUPT_TO_TURN;
        if (turn()) VyrDoAnnotationCommands();
    }
}

void VyrRegisterFunctionKeys(void) {
    rux_register_function_key_cmd(1, F1_function);
    rux_register_function_key_cmd(12, F12_function);
}

void ResetCommandButtons(unitptr menu) {
    if (!menu) return;
    for (int k = 1; k < VYR_MENU_ENTRIES; ++k)
        if (k != VYR_CMD_HIDE)
            if (float *pin = menu_pin(menu, k)) *pin = 0;
    rux_set_widgets(menu);
}

void VyrCmdHide(int hide, unitptr menu) {
    if (float *pin = menu_pin(menu, VYR_CMD_HIDE)) *pin = static_cast<float>(hide);
    if (hide && !giF1WindowIsClosed) F1_function();
    if (menu) {
        const int window = ctrl_unit(-50, menu);
        if (window >= 0) rux_winset(window);
        rux_set_widgets(menu);
    }
    VyrIconWdw_ &clipboard = gasIconWdw[VYR_CLIPBOARD_ROW];
    if (clipboard.icon) {
        if (hide) {
            ctrl_unit(W_CLOSE, clipboard.icon);
            clipboard.visible = 0;
        } else if (!clipboard.visible) {
            ctrl_unit(W_OPEN, clipboard.icon);
            clipboard.visible = 1;
        }
    }
    if (gasIconWdw[VYR_MENU_ROW].window >= 0) rux_winset(gasIconWdw[VYR_MENU_ROW].window);
    const std::pair<int, int> rows[] = {
        {VYR_MODULE_ROW, giModuleWdwOn}, {VYR_CIRCUIT_ROW, giCircuitWdwOn}, {VYR_WIRE_ROW, giWireEditWdwOn}};
    for (const auto &[r, on] : rows)
        if (on) UpdateWdw(&gasIconWdw[r], 1 - (hide ? 1 : 0));
    rux_sleep(0.1f);
}

void F1_function(void) {
    if (!guF1Window) return;
    const int window = rux_winget();
    ctrl_unit(giF1WindowIsClosed ? W_OPEN : W_CLOSE, guF1Window);
    giF1WindowIsClosed = !giF1WindowIsClosed;
    if (window >= 0) rux_winset(window);
}

void MapDialogWindows(void) {
    for (unitptr u = ROOT ? ROOT->first : nullptr; u; u = u->succ) rux_map_windows_of(u);
}

void UnmapDialogWindows(void) {
    for (unitptr u = ROOT ? ROOT->first : nullptr; u; u = u->succ) rux_unmap_windows_of(u);
}

void F12_function(void) {
    if (!guHideWindow) return;
    const int window = rux_winget();
    const bool help_open = guF1Window && !giF1WindowIsClosed;
    if (help_open) ctrl_unit(W_CLOSE, guF1Window);
    rux_ctrl_use_method_warnings(0);
    unmap_or_map_editor_windows(false);
    VyrUnmapWindowsOf(guRootIcon);
    UnmapDialogWindows();
    rux_register_function_key_cmd(12, nullptr);
    /* The one window left to the user: shown while it waits, closed after,
     * so that mapping the dialogs again leaves it away. */
    rux_map_windows_of(guHideWindow);
    exec_unit(guHideWindow);
    ctrl_unit(W_CLOSE, guHideWindow);
    rux_register_function_key_cmd(12, F12_function);
    if (window >= 0) rux_winset(window);
    unmap_or_map_editor_windows(true);
    VyrMapWindowsOf(guRootIcon);
    MapDialogWindows();
    rux_ctrl_use_method_warnings(1);
    if (help_open) ctrl_unit(W_OPEN, guF1Window);
    if (window >= 0) rux_winset(window);
}

unitptr VyrUpdateMenue(unitptr menu, int n_new_folders) {
    if (rux_batchmode() || giEmbedMode || !menu) return menu;
    const float *hide = menu_pin(menu, VYR_CMD_HIDE);
    const int kept = hide ? static_cast<int>(*hide) : 0;
    const int before = rux_winget();
    const bool menu_was_current = before >= 0 && before == rux_find_window_from_u(menu);
    unitptr fresh = VyrCreateMenuUnit(VYR_MENU_ENTRIES, gppcCommands);
    VyrRemoveMenuUnit(menu);
    guMenue = fresh;
    if (!fresh) return nullptr;
    if (float *pin = menu_pin(fresh, VYR_CMD_HIDE)) *pin = static_cast<float>(kept);
    rux_set_widgets(fresh);
    ctrl_unit(W_OPEN, fresh);
    VyrIconWdw_ &row = gasIconWdw[VYR_MENU_ROW];
    row.window = ctrl_unit(-50, fresh);
    row.icon = fresh;
    for (int r = 0; r < VYR_NROWS; ++r) gaiIconWindows[r] = gasIconWdw[r].window;
    rux_winset(row.window);
    VyrReinitializeWindowPlacement();
    if (!menu_was_current && before >= 0) rux_winset(before);
    for (int i = std::max(0, NUMICONFOLDERS - n_new_folders); i < NUMICONFOLDERS; ++i) {
        VyrRegisterManpagesForFolders(i, 1, gacVyrHome);
        VyrRegisterExamplesForFolders(i, 1, gacVyrHome);
        if (gasFolders[i].folder) VyrArrangeIcons(gasFolders[i].folder->box);
    }
    return fresh;
}

int adapt_queue(unitptr unit) {
    if (!unit || unit->self != unit) return 0;
    for (unitptr s = unit->last; s;) {
        unitptr predecessor = s->pred;
        if (s->adapt) s->adapt(s);
        if (g_predecessor_redefined) {
            predecessor = guRedefinedPredecessor;
            guRedefinedPredecessor = nullptr;
            g_predecessor_redefined = false;
        }
        s = predecessor;
    }
    return unit->adapt ? unit->adapt(unit) : 0;
}

void VyrRedefinePredecessor(unitptr unit) {
    if (!unit) return;
    guRedefinedPredecessor = unit->pred;
    g_predecessor_redefined = true;
}

int VyrPressMenueButton(const char *label) {
    return guMenue ? rux_press_labelled_button(label, guMenue) : 0;
}

int is_absolute_path(const char *path) {
    if (!path) return 0;
    while (*path == ' ' || *path == '\t' || *path == '\n') ++path;
    return *path == '/';
}

} // extern "C"

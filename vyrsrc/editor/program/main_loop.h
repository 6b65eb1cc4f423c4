/* The room program/ owns the editor as a running program: start-up from the
 * init file and the command line, the options, the main loop and its
 * function keys, Run and Step with their break, the signals and recovery
 * files, the input FIFO, shutdown, the status file, test mode, the
 * preferences and the editor's own dialog formats, error reporting and the
 * message and query dialogs. Its rooms below are dialog_variables,
 * circuit_files, icon_install and wires; every other room may call it
 * through this header.
 */
/* The main loop, its window-level commands, the command pass of the menu, and Run and Step with their break. */
#ifndef VYR_MAIN_LOOP_H
#define VYR_MAIN_LOOP_H

#include <csetjmp>

#include "circuit_windows/app_windows.h"
#include "editor.h"
#include "wires/operator_scopes.h"
#include "wires/wire_editor.h"

extern "C" {

/* ------------------------------------------------------------------ */
/* The loop and its window-level commands                              */
/* ------------------------------------------------------------------ */

extern sigjmp_buf pJmpMainLoop;   /* the return point of the loop's turn      */
extern int giVyrBut1;             /* mouse button that selects (left, 0)      */
extern int giVyrBut2;             /* mouse button that closes an opened icon  */
extern int giVyrBut3;             /* the middle mouse button (1)              */
extern int giF1WindowIsClosed;    /* 1 while the help window is closed        */
extern unitptr guRedefinedPredecessor;

/* Menu pins: 0 the circuit selector, then the commands. */
enum {
    VYR_CMD_CIRCUIT = 0, VYR_CMD_REDRAW, VYR_CMD_HIDE, VYR_CMD_INFO, VYR_CMD_FIND, VYR_CMD_PREFS,
    VYR_CMD_STEP, VYR_CMD_RUN, VYR_CMD_CONTROL, VYR_CMD_MAKECODE, VYR_CMD_NAME, VYR_CMD_DEFINE,
    VYR_CMD_ADD_NOTE, VYR_CMD_MOVE, VYR_CMD_LOAD, VYR_CMD_COPY, VYR_CMD_SAVE_AS, VYR_CMD_CLEAR,
    VYR_CMD_HTML, VYR_CMD_QUIT
};
#define VYR_MENU_ENTRIES 20

/* One turn of the loop without its return point: the wait for input and
 * what the input asks for. */
void VyrMainLoopTurn(void);
void VyrCmdHide(int hide, unitptr menu);
void F1_function(void);
void F12_function(void);
void MapDialogWindows(void);
void UnmapDialogWindows(void);
void ResetCommandButtons(unitptr menu);
unitptr VyrUpdateMenue(unitptr menu, int n_new_folders);
int adapt_queue(unitptr unit);
void VyrRedefinePredecessor(unitptr unit);
int VyrPressMenueButton(const char *label);
int is_absolute_path(const char *path);

/* One wait of the loop for input without an input FIFO: idle tasks of the
 * editor's level run when due, and the X connection is watched between
 * them; returns when an input event is pending or no task is due. */
void VyrServeIdleTasksUntilInput(void);

/* ------------------------------------------------------------------ */
/* The command pass                                                    */
/* ------------------------------------------------------------------ */

/* Carries out the pressed menu entries in the menu's order; from_selector
 * 1 starts with the circuit selector (menu events, Alt with a digit),
 * 0 after it (a button pressed through its Alt letter). */
void VyrCommandPass(int from_selector);
/* Forgets a pending Move (its box, source and buffer). */
void VyrForgetPendingMove(void);
/* The Control command on the given Control dialog. */
void VyrCmdControl(unitptr dialog);
int VyrMovePending(void);

/* ------------------------------------------------------------------ */
/* Run, Step and the break                                             */
/* ------------------------------------------------------------------ */

extern int giVyrExitFlag; /* 1 once the user confirmed a break            */
extern int giCurrentStep; /* the step Run is executing, from 0            */

void VyrCmdRun(int steps);
void VyrCmdStep(unitptr icon);
void CmdStep(unitptr icon, int single);
int vyr_exec_unit(unitptr unit);
int vyr_adapt_unit(unitptr unit);
int exec_queue(unitptr unit);
int VyrCheckUsrBreak(void);
int vyr_exit_routine(int code);
int vyr_exit_routine_for_X11(void);
int vyr_exit_routine_for_ascii(void);
/* The runtime error report of Step and application icons, the chain of
 * hosts printed up to the unit of root_icon. */
void VyrReportRuntimeError(unitptr root_icon);
int isTypeCompatiblePair(field *first, field *second);
int isFullyTypeCompatiblePair(field *first, field *second);

/* ------------------------------------------------------------------ */
/* Dialogs of start-up that the commands run                           */
/* ------------------------------------------------------------------ */

unitptr VyrControlDialog(void);
unitptr VyrSaveDialog(void);
/* MakeCode from the menu: the Code dialog, then the files. */
void VyrCmdMakeCode(void);

/* ------------------------------------------------------------------ */
/* Routines of later parts that the loop and the commands call (first  */
/* forms in later_parts.cpp)                                           */
/* ------------------------------------------------------------------ */

int VyrCheckFifoInput(FILE *stream, unitptr menu);
/* Drains pending input: with seconds 0 all of it (0); else up to the end
 * marker (0) or until that much wall-clock time has passed (1). */
int VyrClearFifo(FILE *stream, int seconds);
/* The home FIFO of -i ":netscape": made (0600, its directory 0700) when
 * the user agrees, else drained of stale input; 0 when there is none. */
int VyrPrepareHomeFifo(const char *path);
/* The FIFO stream's descriptor, and whether the stream holds input it
 * read ahead. */
int VyrFifoDescriptor(FILE *stream);
int VyrFifoHasBufferedInput(FILE *stream);
int VyrErrorPrinterActive(void);
void VyrNoHighlights(unitptr icon);
int VyrCloseIcon(void);
void VyrDoAnnotationCommands(void);
void VyrModifySelectedIcon(void);
void VyrExecuteSelectedIcon(void);
void VyrOpenSelectedIcon(void);
void VyrToggleIgnoreSelectedIcons(void);
int VyrWrapSelectedUnits(void); /* 1 when a container was made */
void VyrUnwrapUnits(void);
void VyrSwapSelectedUnits(void);
void VyrParametersForSelectedIcon(void);
void VyrReinitializeWindowPlacement(void);
void VyrSearchPattern(unitptr menu);
void VyrNameSelectedIcon(void);
void VyrNameIconAtPos(int x, int y);
void VyrAddAnnotation(int x, int y, unitptr icon);
int VyrMoveIcons(unitptr source, unitptr destination, const char *prefix);
int VyrCopySelectedIcons(unitptr source, unitptr destination);
void VyrCopyUserWdws(unitptr from, unitptr to);
int VyrHasUserWdws(unitptr root_icon);
int VyrGenerateHtmlDoc(unitptr icon); /* 1 ran to the end, 0 cancelled or refused */
unitptr VyrDoFolderButtonAction(int n, const char **labels, unitptr menu);
}

#endif

/* The editor's signal handling: the interrupt's return point, termination recorded for the main thread, and the recovery files. */
#ifndef VYR_SIGNALS_H
#define VYR_SIGNALS_H

#include <signal.h>

extern "C" {

/* Where the main thread stands for an interrupt (SIGINT): */
enum {
    VYR_INTERRUPT_NO_RETURN = 0, /* no return point yet: the default action   */
    VYR_INTERRUPT_TO_TURN = 1,   /* a command runs: jump back to the turn     */
    VYR_INTERRUPT_IN_WAIT = 2,   /* the loop waits for input: nothing to end  */
};
extern volatile sig_atomic_t giVyrInterruptState;

/* sigaction with an empty mask and no flags; the previous handler, or
 * SIG_ERR. Named apart from the C library's signal, which libraries keep. */
typedef void (*VyrSignalHandler)(int);
VyrSignalHandler vyr_signal(int sig, VyrSignalHandler handler);

void JmpToMainLoop(int sig);
void VyrEmergencyExit(int sig);

/* The termination signal recorded and not yet carried out, or 0. */
int VyrTerminationPending(void);
/* On the main thread: when a termination signal is pending, the recovery
 * files are written, the editor cleans up and the process ends with 255. */
void VyrEndOnPendingTermination(void);
/* The X window of the dialog (the menu) in whose own wait the main
 * thread is about to be; 0 after it. */
void VyrSetWaitingDialogWindow(unsigned long xwindow);
/* Writes "VYRRECOVER.RUX" and "VYRRECOVER.rux" for the current circuit;
 * 1 when both were written. */
int VyrWriteRecoveryFiles(void);
/* Readable (one byte) when a termination signal arrived: the main loop
 * waits on it beside the X connection. -1 before the handlers exist. */
int VyrTerminationWakeFd(void);

/* On the main thread, where a command can be left: when an interrupt is
 * pending, back to the top of the turn. */
void VyrInterruptPoint(void);

/* After an interrupt jumped back to the turn: the state the abandoned
 * command may have left behind is reset. */
void VyrResetAfterInterrupt(int loop_holds_graphics);

} // extern "C"

#endif

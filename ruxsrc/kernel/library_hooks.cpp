/* Hooks and switches that the editor and other subsystems install into the
 * library: the exit routine and flag, the plug-in mode, the X flush hook and
 * the editor's hook variables. */
#include <cstdio>

#include "exec_core.h"
#include "rux_kernel.h"

namespace {

int no_exit(int) { return 0; }
void no_flush(void) {}

int giPluginMode = 0;

} // namespace

extern "C" {

RuxExitRoutine rux_exit_routine = no_exit;
int giRuxExitFlag = 0;
void (*rux_XFlush)(void) = no_flush;

int (*rux_usrbreak)(void) = nullptr;
char *(*SRCLINE)(const char *format, ...) = nullptr;
char *(*pcTVAL)(unitptr window, int i) = nullptr;
FILE *(*VyrOpenFile)(const char *name, char **found, const char *mode) = nullptr;
char *(*vyr_window_placement)(char *buffer, const char *title, int x, int y, int width,
                              int height) = nullptr;

void set_rux_exit_routine(RuxExitRoutine routine) {
    rux_exit_routine = routine != nullptr ? routine : no_exit;
}

void rux_abort_execution(void) { giRuxExitFlag = 1; }

int rux_plugin_mode(void) { return giPluginMode; }
void rux_set_plugin_mode(int value) { giPluginMode = value; }

} // extern "C"

namespace rux {

void start_execution_core() { rux_XFlush = no_flush; }

} // namespace rux

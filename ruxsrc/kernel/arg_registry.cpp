/* The program's registered command line and the batch and hide-windows switches. */
#include "rux_kernel.h"

namespace {
int g_argc = 0;
char **g_argv = nullptr; /* the caller's array, kept as given */
} // namespace

extern "C" {

void rux_register_argv(int argc, char **argv) {
    g_argc = argc;
    g_argv = argv;
}

int rux_get_argc(void) { return g_argc; }

char **rux_get_argv(void) { return g_argv; }

int rux_set_batchmode(int mode) {
    giRuxBatchMode = mode;
    giRuxHideWindows = (mode != 0);
    return mode != 0;
}

int rux_batchmode(void) { return giRuxBatchMode; }

void rux_hide_windows(void) { giRuxHideWindows = 1; }

long rux_ftell(void) { return 0; }
}

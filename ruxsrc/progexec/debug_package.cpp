/* The built-in package "debug": script functions that switch the executor's trace bits. */
#include "progexec/exec_internal.h"

const char *FUNCTIONS_debug[] = {
    "dbg_:",
    "void print_lines(int on=1)",        /* bit 1: the source line of each instruction */
    "void print_stack(int on=1)",        /* bit 2: the address of the value-stack top  */
    "void print_instructions(int on=1)", /* bit 4: each instruction as listed          */
    "void print_statements(int on=1)",   /* bit 8: the source statement                */
    nullptr,
};

namespace {

/* Sets (on other than 0) or clears one bit of the running program's debug
 * mode; writing the mode back makes the next line print again. */
void aux_set_debug_mode(int on, int bit) {
    const int mode = prog_set_debug_mode(0);
    prog_set_debug_mode(on != 0 ? mode | bit : mode & ~bit);
}

/* The int argument of a package call; a missing one is the default 1. */
int switch_argument(void **args) {
    if (args == nullptr || args[0] == nullptr) return 1;
    return progexec::word_int(args[0]);
}

} // namespace

void dbg_print_lines(int *, void **args) { aux_set_debug_mode(switch_argument(args), 1); }
void dbg_print_stack(int *, void **args) { aux_set_debug_mode(switch_argument(args), 2); }
void dbg_print_instructions(int *, void **args) { aux_set_debug_mode(switch_argument(args), 4); }
void dbg_print_statements(int *, void **args) { aux_set_debug_mode(switch_argument(args), 8); }

/* The trace of a running program by its debug mode: source line headers, stack top, instruction, statement. */
#include <cstdio>

#include "progexec/exec_internal.h"

namespace {

/* A header per source line, printed when the line changes. */
void print_line(const prog_instruction *at) {
    const int line = at->line;
    if (line == giLineAlreadyPrinted) return;
    if (gpCurrentFunction != nullptr && gpCurrentFunction->name != nullptr)
        printf("line#%d [in %s()]: \n", line, gpCurrentFunction->name);
    else
        printf("line#%-4d: \n", line);
    giLineAlreadyPrinted = line;
}

void print_stack(const float *top) { printf("stack = %p\n", static_cast<const void *>(top)); }

void print_statement(const prog_instruction *at) {
    if (gpProgData != nullptr && gpProgData->source != nullptr)
        print_source_lines(at->line, at->line, gpProgData);
}

} // namespace

void print_debug_info(int mode, prog_instruction *at, float *top) {
    if (at == nullptr) return;
    if ((mode & 1) != 0) print_line(at);
    if ((mode & 2) != 0) print_stack(top);
    fflush(stdout);
    if ((mode & 4) != 0) print_instructions(1, at);
    if ((mode & 8) != 0) print_statement(at);
}

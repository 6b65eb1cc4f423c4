/* A shared object that leaves a mark when it is opened: the file
 * "PROBE_RAN" in the working directory, written by its constructor. */
#include <stdio.h>

__attribute__((constructor)) static void leave_mark(void) {
    FILE *mark = fopen("PROBE_RAN", "w");
    if (mark) fclose(mark);
}

/* Reports through the library's diagnostics channel, as a generated program would. */
#include "rux_all.h"

static void print_to_stdout(const char *text) { fputs(text, stdout); }
static void keep_going(int warnings, int errors) {
    (void)warnings;
    (void)errors;
}

int main(void) {
    ERRORS_FOUND = 0; /* library used as a pure diagnostics channel here */
    set_rux_errorhandler(print_to_stdout, keep_going);
    ERROR_LINE = 12;
    ERROR_FILE = "demo.c";
    rux_warning("%S: a warning from the demo\n", "main");
    error_msg(25, "main", 3, NULL);
    printf("errors counted: %d, warnings counted: %d\n", ERRORS_FOUND, WARNINGS_FOUND);
    return 0;
}

/* A command library for "#loadlib": a prefix entry, a command, a name Tcl already has and a command without a definition. */
#include <stdio.h>
#include <tcl.h>

int pre_foo(ClientData data, Tcl_Interp *interp, int argc, const char *argv[]) {
    (void)data;
    char text[200];
    snprintf(text, sizeof text, "foo:%s,%s", argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "");
    Tcl_SetResult(interp, text, TCL_VOLATILE);
    return TCL_OK;
}

int pre_set(ClientData data, Tcl_Interp *interp, int argc, const char *argv[]) {
    (void)data;
    (void)argc;
    (void)argv;
    Tcl_SetResult(interp, "not the real set", TCL_STATIC);
    return TCL_OK;
}

const char *TCL_COMMANDS[] = {"pre_:", "foo", "set", "missing", NULL};

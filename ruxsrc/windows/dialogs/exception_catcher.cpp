/* The exception-catching unit: a unit without fields, marked as an exception handler, that says it caught the error and lets the run go on. */
#include <cstdio>

#include "rux_windows.h"

extern "C" {

int exec_exception_handler(unitptr unit) {
    (void)unit;
    std::fputs("Uff, caught the error!\n", stderr);
    return 0;
}

unitptr rux_exception_handler(unitptr host) {
    unitptr u = primitive_unit(RUX_HOST, host);
    if (u == nullptr) return nullptr;
    u->exec = exec_exception_handler;
    rux_mark_as_exception_handler(u);
    return u;
}

} // extern "C"

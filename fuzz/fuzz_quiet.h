/* Fuzz targets run the library with its diagnostics silenced and errors
 * forgiven, so that every input is tried and none ends the process. */
#ifndef RUX_FUZZ_QUIET_H
#define RUX_FUZZ_QUIET_H

#include "rux_all.h"

namespace ruxfuzz {

inline void quiet(const char *) {}
inline void forgive(int, int) {
    ERRORS_FOUND = 0;
    WARNINGS_FOUND = 0;
}

/* Installs the silent printer and the forgiving handler; true, so that a
 * target can run it once through a static initialiser. */
inline bool silence_diagnostics() {
    if (ERRORS_FOUND < 0) ERRORS_FOUND = 0;
    set_rux_errorhandler(quiet, forgive);
    return true;
}

} // namespace ruxfuzz

#endif

/* The default load and save slots, until unit data files are part of the
 * library: they refuse, so no unit reports a save it did not make. */
#include "rux_all.h"

extern "C" {

int rux_load0(FILE *, unitptr) {
    rux_error("%S: unit data files are not available in this library!\n", "rux_load0");
    return -1;
}

int rux_save0(FILE *, unitptr) {
    rux_error("%S: unit data files are not available in this library!\n", "rux_save0");
    return -1;
}

}  // extern "C"

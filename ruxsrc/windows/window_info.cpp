/* The active per-unit window information: the drawing context that drawing calls use. */
#include "rux_windows.h"

namespace {
struct winfo *gpsVar = nullptr;
}

extern "C" {

struct winfo *rux_get_winfo(void) {
    return gpsVar;
}

void rux_set_winfo(struct winfo *info) { gpsVar = info; }

} // extern "C"

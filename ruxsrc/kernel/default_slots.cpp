/* The do-nothing behaviours that units install, and the default removal.
 *
 * Unit kinds are recognised by the identity of a slot, so every behaviour
 * here must keep an address of its own: they are kept out of identical-code
 * folding. */
#include "kernel_hooks.h"
#include "rux_kernel.h"

#if defined(__clang__)
#define RUX_DISTINCT __attribute__((noinline, optnone))
#else
#define RUX_DISTINCT __attribute__((noipa))
#endif

namespace rux {
void (*unname_unit_hook)(unitptr u) = nullptr;
}

extern "C" {

RUX_DISTINCT int rux_exec0(unitptr) { return 0; }
RUX_DISTINCT int rux_exec_void_unit(unitptr) { return 0; }
RUX_DISTINCT int rux_exec_container(unitptr) { return 0; }
RUX_DISTINCT int rux_adapt0(unitptr) { return 0; }
RUX_DISTINCT int rux_ctrl0(int, unitptr) { return 0; }
RUX_DISTINCT int rux_load00(FILE *, unitptr) { return 0; }
RUX_DISTINCT int rux_save00(FILE *, unitptr) { return 0; }

int rux_remove0(unitptr u) {
    if (u == nullptr) return 0;
    u->ctrl = rux_ctrl0;
    if (rux::unname_unit_hook != nullptr) rux::unname_unit_hook(u);
    u->vcur = u->vq;
    erasevars(u);
    unqueue(u);
    rm_u(u);
    return 0;
}

} // extern "C"

/* Removing a unit tree: subunits first, then the unit's own remove slot. */
#include "kernel_hooks.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace rux {

void (*remove_subtree_hook)(unitptr u) = nullptr;

} // namespace rux

extern "C" {

int remove_unit(unitptr u) {
    if (u == ROOT || is_not_unit(u)) {
        error_msg(2, "remove_unit", 1, nullptr);
        return -1;
    }
    if (TRACE_ON && u->first != nullptr)
        rux::trace_printf("remove_unit(%s) sub-units first...\n", u->name);
    if (rux::remove_subtree_hook != nullptr && u->first != nullptr) rux::remove_subtree_hook(u);
    for (unitptr s = u->first; s != nullptr;) {
        unitptr next = s->succ;
        remove_unit(s);
        s = next;
    }
    return u->remove != nullptr ? u->remove(u) : rux_remove0(u);
}

} // extern "C"

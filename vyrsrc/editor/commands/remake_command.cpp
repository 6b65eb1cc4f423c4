/* The remake of all units: the root circuit rebuilt from its dialogs, as test mode and a bare -x do it twice. */
#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"

namespace {

constexpr int kGenericValues = 10; /* @0 to @9 */
const char kRemakeDialog[] = "remake  %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

} // namespace

extern "C" {

int VyrCmdRemake(char **arguments) {
    if (!guRootIcon || gasIconWdw[VYR_CIRCUIT_ROW].icon != guRootIcon) return 0;
    VyrIcon_ *r = VyrIconRecord(guRootIcon);
    if (!r) return 0;
    if (arguments) {
        if (!r->use_window) return 0;
        int filled = 0;
        for (int i = 0; i < kGenericValues && arguments[0] && arguments[1 + i]; ++i)
            if (arguments[1 + i][0]) filled += MkUserWdwEntry(r->use_window, i, arguments[1 + i]);
        if (filled) rux_set_widgets(r->use_window);
    } else if (!r->use_window) {
        /* a circuit without dialog of its own is rebuilt through one
         * that has only its Cancel and Ok */
        r->use_window = makeQueryWdw("dummy", kRemakeDialog);
    }
    unitptr rebuilt = VyrModifyIcon(guRootIcon);
    if (rebuilt) {
        guRootIcon = rebuilt;
        gasIconWdw[VYR_CIRCUIT_ROW].icon = rebuilt;
    }
    return 1;
}

} // extern "C"

/* Clean-up before the editor ends, shared by Quit and the termination signals. */
#include "editor.h"

extern "C" {

void vyr_cleanup(void) {
    VyrDisableUndo();
    vyr_rpc_cleanup(guRootIcon);
    if (giEmbedMode)
        rux_abandon_windows();
    else if (guRootIcon)
        ctrl_unit(I_CLOSE, guRootIcon);
}

} // extern "C"

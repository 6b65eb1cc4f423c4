/* Drawing callbacks remember the class instance of the scripted method that registered them and make it current again around their mouse calls, and put their hidden draw units into the running scripted unit: the plotting layer reaches both through its hooks. */
#include "plot/drawing_callbacks_internal.h"
#include "rux_prog.h"

namespace {

struct Installer {
    Installer() {
        rux::plot::gCallbackScripts.prog_host = rux_prog_host;
        rux::plot::gCallbackScripts.get_classvar = rux_get_current_classvar;
        rux::plot::gCallbackScripts.set_classvar = rux_set_current_classvar;
    }
} gInstaller;

} // namespace

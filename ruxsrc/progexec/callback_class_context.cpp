/* Drawing callbacks remember the class instance of the scripted method that registered them and make it current again around their mouse calls: the plotting layer reaches the current class variable through its hook. */
#include "plot/drawing_callbacks_internal.h"
#include "rux_prog.h"

namespace {

struct Installer {
    Installer() {
        rux::plot::gCallbackScripts.get_classvar = rux_get_current_classvar;
        rux::plot::gCallbackScripts.set_classvar = rux_set_current_classvar;
    }
} gInstaller;

} // namespace

/* Fuzz target of the Tcl unit's head: declarations, method switches and
 * directives compiled into a fresh interpreter's variables and the
 * method table. No library is loaded: "#loadlib" reaches a stand-in. */
#include <tcl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_quiet.h"
#include "tcl_unit.h"

namespace tclunit {
/* the head's "#loadlib" names a library and its style directive a file:
 * neither is opened here */
int load_command_library(Tcl_Interp *, const std::string &) { return 0; }
bool apply_style_file(Tcl_Interp *) { return true; }
} // namespace tclunit

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    const std::string script(reinterpret_cast<const char *>(data), size);
    TclRecord rec;
    rec.interp = Tcl_CreateInterp();
    std::string main_part, proc_part, error;
    tclunit::add_method(&rec, "main");
    tclunit::compile_head(&rec, script.c_str(), &main_part, &proc_part, &error);
    tclunit::free_methods(&rec);
    Tcl_DeleteInterp(rec.interp);
    return 0;
}

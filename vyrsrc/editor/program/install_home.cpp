/* The installation directory the editor takes when neither VYRHOME nor -VyrHome names one.
 *
 * The program finds it from its own place, so that an installation moved
 * to another prefix (or installed with cmake --install --prefix) still
 * finds its templates, headers and folder objects. */
#include "program/install_home.h"

#include <filesystem>
#include <system_error>

/* Set by the build: the build tree's home and the directory its editor
 * program is made in, the installed home relative to the installed
 * program's directory, and the configured installed home. */
#ifndef VYR_BUILD_HOME
#define VYR_BUILD_HOME ""
#define VYR_BUILD_PROGRAM_DIR ""
#endif
#ifndef VYR_HOME_FROM_PROGRAM
#define VYR_HOME_FROM_PROGRAM "../share/vyr"
#endif
#ifndef VYR_INSTALL_HOME
#define VYR_INSTALL_HOME "/usr/local/share/vyr"
#endif

namespace vyr {

namespace fs = std::filesystem;

std::string built_in_home() {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed || program.empty()) return VYR_INSTALL_HOME;
    const fs::path dir = program.parent_path();
    if (*VYR_BUILD_PROGRAM_DIR && fs::equivalent(dir, VYR_BUILD_PROGRAM_DIR, failed))
        return VYR_BUILD_HOME;
    const fs::path beside = (dir / VYR_HOME_FROM_PROGRAM).lexically_normal();
    if (fs::is_directory(beside, failed)) return beside.string();
    return VYR_INSTALL_HOME;
}

} // namespace vyr

/* The installation directory the editor takes when neither VYRHOME nor -VyrHome names one. */
#ifndef VYR_INSTALL_HOME_H
#define VYR_INSTALL_HOME_H

#include <string>

namespace vyr {

/* The build directory for the editor program of the build tree; for an
 * installed program the installation directory beside it (share/vyr under
 * the prefix its bin/ lies in); the configured one when neither is found. */
std::string built_in_home();

} // namespace vyr

#endif

/* The plug-in folders as the tests open them: a folder object by name and its functions by symbol. */
#ifndef VYR_TEST_PLUGIN_FOLDER_H
#define VYR_TEST_PLUGIN_FOLDER_H

#include <dlfcn.h>

#include <string>

namespace vyrtest {

/* The path of a built plug-in folder object, "vyr_" + name + ".so". */
inline std::string plugin_folder_path(const std::string &name) {
    return std::string(VYR_PLUGIN_FOLDERS) + "/vyr_" + name + ".so";
}

/* A function or variable of the folder object, which stays open. */
template <typename T> T plugin_symbol(const std::string &folder, const char *name) {
    void *handle = dlopen(plugin_folder_path(folder).c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) return nullptr;
    return reinterpret_cast<T>(dlsym(handle, name));
}

} // namespace vyrtest

#endif

/* Shared objects opened by name along the library search path, and calls of
 * parameterless functions by name.
 *
 * A call by name comes from text that a saved file may hold, so it reaches
 * only functions of the running program and of the objects opened here,
 * never of the C library or any other object the process happens to hold. */
#include "rux_kernel.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "file_paths.h"

/* The search's last resort is the package directory of the installation:
 * "vyr" beside the library; this one where the library cannot tell its own
 * place. */
#ifndef RUX_BUILTIN_LIBDIR
#define RUX_BUILTIN_LIBDIR "/usr/local/lib/vyr"
#endif

namespace {

/* Where the last rux_dlopen succeeded; empty after a failure. */
char g_last_path[RUX_SOPATH_MAX];

/* The loader's names of the objects opened through rux_dlopen. Names, not
 * handles, so that an object closed meanwhile leaves nothing dangling. */
std::set<std::string> &opened_objects() {
    static std::set<std::string> names;
    return names;
}

void remember(void *handle, const std::string &path) {
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        opened_objects().insert(map->l_name);
    std::memcpy(g_last_path, path.c_str(), path.size() + 1);
    dlerror();
}

void *try_open(const std::string &path, int flags) {
    if (path.size() >= RUX_SOPATH_MAX) return nullptr;
    void *handle = dlopen(path.c_str(), flags);
    if (handle) remember(handle, path);
    return handle;
}

std::string builtin_directory() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&rux_dlopen), &info) && info.dli_fname) {
        const std::string library = info.dli_fname;
        const size_t slash = library.rfind('/');
        if (slash != std::string::npos) return library.substr(0, slash) + "/vyr";
    }
    return RUX_BUILTIN_LIBDIR;
}

std::string library_path_list() {
    for (const char *var : {"RUX_LD_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
        const char *value = std::getenv(var);
        if (value && *value) return value;
    }
    return builtin_directory();
}

/* The name in "name()" when it is a C identifier and nothing else follows. */
std::optional<std::string> function_name(const char *text) {
    if (!text) return std::nullopt;
    const char *p = text;
    if (!(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return std::nullopt;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
    if (std::strcmp(p, "()") != 0) return std::nullopt;
    return std::string(text, static_cast<size_t>(p - text));
}

/* Whether symbol is the start of a function defined by the running program
 * or by an object opened through rux_dlopen. */
bool may_call(void *program, void *symbol) {
    link_map *program_map = nullptr, *map = nullptr;
    void *entry_address = nullptr;
    Dl_info info;
    if (dlinfo(program, RTLD_DI_LINKMAP, &program_map) != 0) return false;
    if (!dladdr1(symbol, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return false;
    if (!dladdr1(symbol, &info, &entry_address, RTLD_DL_SYMENT) || !entry_address) return false;
    const auto *entry = static_cast<const ElfW(Sym) *>(entry_address);
    if (info.dli_saddr != symbol || ELF64_ST_TYPE(entry->st_info) != STT_FUNC) return false;
    return map == program_map || (map->l_name && opened_objects().count(map->l_name) > 0);
}

} // namespace

extern "C" {

void *rux_dlopen(const char *name, int flags) {
    g_last_path[0] = '\0';
    if (!name) return dlopen(nullptr, flags);
    const std::optional<std::string> expanded = rux::expand_file_name(name);
    if (!expanded) return nullptr;
    if (expanded->starts_with("/") || expanded->starts_with("./"))
        return try_open(*expanded, flags);
    /* the first candidate that exists but would not open is the one whose
     * reason is told: the loader's message is left as that one's */
    std::string refused;
    for (const std::string &dir : rux::split_list(library_path_list())) {
        const std::string path = dir + "/" + *expanded;
        if (void *handle = try_open(path, flags)) return handle;
        if (refused.empty() && access(path.c_str(), F_OK) == 0) refused = path;
    }
    if (void *handle = try_open(*expanded, flags)) return handle;
    if (!refused.empty()) try_open(refused, flags);
    return nullptr;
}

const char *rux_dlopen_path(void) { return g_last_path; }

int rux_dlcall(const char *text) {
    const std::optional<std::string> name = function_name(text);
    if (!name) return 0;
    void *program = dlopen(nullptr, RTLD_LAZY);
    if (!program) return 0;
    void *symbol = dlsym(program, name->c_str());
    const bool callable = symbol && may_call(program, symbol);
    dlclose(program);
    dlerror();
    if (!callable) return 0;
    reinterpret_cast<void (*)(void)>(symbol)();
    return 1;
}

} // extern "C"

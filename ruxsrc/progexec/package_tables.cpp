/* Package tables: base names, the current table symbols and the symbols that belong to a package.
 *
 * A package describes itself through exported data symbols named after its
 * file; every other name it describes is bound to a symbol only when the
 * package's own file defines it, so that a name that some other object of
 * the process happens to export is never taken for the package's. */
#include <dlfcn.h>
#include <link.h>

#include <cctype>
#include <cstring>
#include <string>

#include "progexec/package_internal.h"

namespace {

/* The table symbols of the package opened last; they stay current until the
 * next opening. */
std::string gFunctionsSymbol = "FUNCTIONS";
std::string gClassesSymbol = "CLASSES";
std::string gNamespaceSymbol = "NAMESPACE";

/* The file of the object a handle stands for; "" for the program itself. */
const char *file_of_handle(void *handle) {
    link_map *map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return "";
    return map->l_name;
}

} // namespace

extern "C" {

char *prog_package_base_name(char *out, size_t size, const char *file) {
    if (!out || size == 0 || !file) return nullptr;
    const char *slash = std::strrchr(file, '/');
    const char *p = slash ? slash + 1 : file;
    std::string base;
    for (; *p && *p != '.'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || c == '_')
            base += static_cast<char>(c);
        else if (c == '+')
            base += 'x';
    }
    if (base.size() >= size) return nullptr;
    std::memcpy(out, base.c_str(), base.size() + 1);
    return out;
}

int prog_set_package_symbols(const char *file) {
    char base[PROG_PACKAGE_FILE_MAX + 1];
    if (!prog_package_base_name(base, sizeof base, file)) return 0;
    gFunctionsSymbol = std::string("FUNCTIONS_") + base;
    gClassesSymbol = std::string("CLASSES_") + base;
    gNamespaceSymbol = std::string("NAMESPACE_") + base;
    return 1;
}

const char *prog_functions_symbol(void) { return gFunctionsSymbol.c_str(); }
const char *prog_classes_symbol(void) { return gClassesSymbol.c_str(); }
const char *prog_namespace_symbol(void) { return gNamespaceSymbol.c_str(); }

void *prog_package_symbol(void *handle, const char *name, int *elsewhere) {
    if (elsewhere) *elsewhere = 0;
    if (!handle || !name) return nullptr;
    dlerror();
    void *symbol = dlsym(handle, name);
    dlerror();
    if (!symbol) return nullptr;
    const char *file = file_of_handle(handle);
    if (!*file) return symbol; /* a built-in package takes any symbol of the process */
    Dl_info info;
    if (dladdr(symbol, &info) && info.dli_fname && rux_paths_are_equal(info.dli_fname, file))
        return symbol;
    if (elsewhere) *elsewhere = 1;
    return nullptr;
}

} // extern "C"

namespace progexec {

/* A table symbol of the package: the base-name form, else the plain one. */
void *package_table(void *handle, const char *current, const char *plain) {
    if (void *table = prog_package_symbol(handle, current, nullptr)) return table;
    return prog_package_symbol(handle, plain, nullptr);
}

} // namespace progexec

extern "C" {

char *prog_package_prefix(void *handle, const char *file) {
    char base[PROG_PACKAGE_FILE_MAX + 1];
    if (!prog_package_base_name(base, sizeof base, file)) return nullptr;
    std::string space = base;
    if (void *symbol =
            progexec::package_table(handle, ("NAMESPACE_" + space).c_str(), "NAMESPACE")) {
        const char *text = *static_cast<const char *const *>(symbol);
        const size_t n = text ? strnlen(text, PROG_PACKAGE_NAME_MAX + 1) : 0;
        if (n > PROG_PACKAGE_NAME_MAX)
            rux_warning(
                "namespace of shared library \"%s\" is longer than %d characters [using \"%s\"]\n",
                file, PROG_PACKAGE_NAME_MAX, base);
        else if (n > 0)
            space.assign(text, n);
    }
    return rux_strdup((space + ".").c_str());
}

} // extern "C"

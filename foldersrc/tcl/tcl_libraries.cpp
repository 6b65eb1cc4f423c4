/* Directives of the head that reach outside the script: command libraries named by "#loadlib" and the style file of "#ruxstyle".
 *
 * A command library is a shared object with a null-terminated text table
 * TCL_COMMANDS: entries "prefix:" set the symbol prefix of the entries after
 * them, the others name commands, looked up as prefix + name and registered
 * under the bare name. Libraries stay open. */
#include <dlfcn.h>

#include <cctype>
#include <string>

#include "tcl_unit.h"

namespace {

const char kStyleFile[] = "$VYRHOME/foldersrc/ruxstyle.tcl";
// Used when the style file leaves RuxWdwCol unset.
const char kDefaultBackground[] = "SteelBlue2";
// Longer symbols are cut, not refused: a prefix of 60 and a name of 50 characters are looked up by
// their first 99.
constexpr size_t kSymbolMax = 99; /* prefix and name together */

// Tries the expanded path first, then the bare file name, which dlopen seeks along the system's
// library search path: "/a/b/libx.so" is retried as "libx.so". Returns null after a warning when
// both fail.
void *open_library(const std::string &name) {
    char expanded[RUX_FILENAME_MAX];
    const char *path = rux_expand_file_name(expanded, name.c_str()) ? expanded : name.c_str();
    // Clears any older error, so that the check after dlopen sees only what this call left.
    dlerror();
    void *handle = dlopen(path, RTLD_LAZY);
    if (handle != nullptr) {
        if (dlerror() != nullptr) {
            rux_warning("Unable to open shared library \"%s\" \n", path);
            return nullptr;
        }
        return handle;
    }
    const std::string whole(path);
    const size_t slash = whole.rfind('/');
    const std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
    handle = dlopen(base.c_str(), RTLD_LAZY);
    if (handle == nullptr) {
        const char *why = dlerror();
        rux_warning("When trying to access shared library \"%s\":\n%s\n", base.c_str(),
                    why != nullptr ? why : "");
        return nullptr;
    }
    if (dlerror() != nullptr) {
        rux_warning("Unable to open shared library \"%s\" \n", base.c_str());
        return nullptr;
    }
    return handle;
}

} // namespace

namespace tclunit {

// Returns the number of commands registered; 0 also stands for a library that could not be opened
// or has no table. A bad entry costs only itself, and the rest are still loaded.
int load_command_library(Tcl_Interp *interp, const std::string &name) {
    void *handle = open_library(name);
    if (handle == nullptr) return 0;
    // dlsym gives the address of the array itself, which is therefore its first entry.
    auto **table = static_cast<const char **>(dlsym(handle, "TCL_COMMANDS"));
    if (table == nullptr) {
        rux_warning(" Unable to find function definitions for \"%s\" \n", name.c_str());
        return 0;
    }
    if (verbose) rux_fprintf(stderr, "From library \"%s\":\n", name.c_str());
    std::string prefix;
    int added = 0;
    for (const char **entry = table; *entry != nullptr; ++entry) {
        const char *text = *entry;
        size_t n = 0;
        // A name ends at the first character that is no letter, digit or underscore; apart from a
        // colon there, what follows is ignored.
        while (text[n] != '\0' && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_'))
            ++n;
        const std::string lead(text, n);
        if (text[n] == ':') {
            // Example: "abc_:" followed by "run" looks up the symbol abc_run and registers the
            // command "run". A lone ":" sets an empty prefix, which is why this test comes before
            // the one for an empty name.
            prefix = lead.size() <= kSymbolMax ? lead : lead.substr(0, kSymbolMax);
            continue;
        }
        if (lead.empty()) continue;
        // Existing commands are not replaced, be they Tcl's own, those of an earlier library or an
        // earlier entry of this table.
        Tcl_CmdInfo info;
        if (Tcl_GetCommandInfo(interp, lead.c_str(), &info) != 0) {
            rux_warning("unable to load command \"%s\": this name is already in use!\n", lead.c_str());
            continue;
        }
        const std::string symbol = (prefix + lead).substr(0, kSymbolMax);
        void *found = dlsym(handle, symbol.c_str());
        if (found == nullptr) {
            rux_warning(" Unable to find function definition for \"%s\" [ignored] \n", lead.c_str());
            continue;
        }
        if (verbose) rux_fprintf(stderr, "added function %s", lead.c_str());
        // The symbol is called as a Tcl_CmdProc, with string arguments and null client data, so
        // the library must define it with that signature. The command points into the library's
        // code, which has to stay loaded for it.
        Tcl_CreateCommand(interp, lead.c_str(), reinterpret_cast<Tcl_CmdProc *>(found), nullptr,
                          nullptr);
        ++added;
    }
    return added;
}

// Evaluates the style file before reading RuxWdwCol, since the file may set it. Only a failure to
// expand or evaluate the file gives false; a refused colour is just a warning.
bool apply_style_file(Tcl_Interp *interp) {
    // Filled in advance so that the error message has a file name to print.
    char path[RUX_FILENAME_MAX] = "$VYRHOME/foldersrc/ruxstyle.tcl";
    if (rux_expand_file_name(path, kStyleFile) == nullptr || Tcl_EvalFile(interp, path) != TCL_OK) {
        rux_error("could not process rux style file \"%s\"\n", path);
        return false;
    }
    const char *colour = Tcl_GetVar(interp, "RuxWdwCol", TCL_GLOBAL_ONLY);
    if (eval_words(interp, {".", "configure", "-background",
                            colour != nullptr ? colour : kDefaultBackground}) != TCL_OK)
        rux_warning("unable to set background color for root window!\n%s\n", Tcl_GetStringResult(interp));
    return true;
}

} // namespace tclunit

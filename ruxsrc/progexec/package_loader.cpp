/* Opening, importing and releasing packages: the process-wide package list, built-in names, use marks and the _init/_fini hooks of each importing unit.
 *
 * A package is opened once per process and shared by every scripted unit
 * that imports it; its import count says how many units hold it now, and it
 * is closed when the last one lets it go and no subclass of another package
 * still depends on it. Everything runs on the thread that compiles or frees
 * a scripted unit, one unit at a time. */
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/package_internal.h"

// Keeps a loadlib_t for each opened package in a doubly linked list, newest first. RequestLoadlib
// finds a package by its expanded name, or opens it through OpenLoadlib and builds its
// definitions; ImportLoadlib then gives it a slot in the unit, marks the wanted names with '+' and
// runs _init. ReleaseLoadlibsOf undoes this slot by slot and closes packages no longer needed. The
// steps share the dynamic loader's error state and the gpUserObjAdr and gpFreeUserObj globals, so
// their order matters.
loadlib_t *gpFirstLoadlib = nullptr;
int giProgLoaderVerbose = 0;

namespace {

constexpr const char *kLibPathHint =
    "[check your RUX_LD_LIBRARY_PATH or LD_LIBRARY_PATH variable!]";
// Shown in place of the path hint when the loader's message mentions "_corba".
constexpr const char *kCorbaHint =
    "possible cause: missing or unsuccessful\n'#import corba' before import of present library";

/* Built-in package names, opened as the program that hosts the library. */
std::vector<std::string> &builtin_names() {
    // A local static is built on first use, so a name can be registered even from another file's
    // static initialiser.
    static std::vector<std::string> names;
    return names;
}

bool is_builtin(const char *base) {
    for (const std::string &name : builtin_names())
        if (name == base) return true;
    return false;
}

/* The ORBit libraries that "corba" needs, in opening order. */
constexpr const char *kOrbitLibraries[] = {"libIIOP.so", "libORBitutil.so", "libORBit.so",
                                           "libORBitCosNaming.so", "libglib.so"};
// Must equal the number of names in kOrbitLibraries, since it bounds both that array and the
// handles.
constexpr int kOrbitCount = 5;
void *gaOrbitHandle[kOrbitCount];
// Set once all five libraries are open. After a failure it stays 0, so the next request for
// "corba" tries again.
int giOrbitLoaded = 0;

// Opens all the libraries or none. RTLD_GLOBAL makes their symbols available to libraries opened
// later, which is why the corba package must come after them.
void load_orbit() {
    if (giProgLoaderVerbose) rux_fprintf(stderr, "loading ORBit libraries...");
    int opened = 0;
    for (; opened < kOrbitCount; ++opened) {
        // Reading dlerror() clears it, so the message fetched after the open belongs to this open.
        dlerror();
        void *handle = rux_dlopen(kOrbitLibraries[opened], RTLD_LAZY | RTLD_GLOBAL);
        const char *message = dlerror();
        if (message) rux_printf("when trying to load %s: %s\n", kOrbitLibraries[opened], message);
        if (!handle) break;
        gaOrbitHandle[opened] = handle;
    }
    if (opened == kOrbitCount) {
        giOrbitLoaded = 1;
        rux_fprintf(stderr, "done.\n");
        return;
    }
    // Closes what was opened, last first. If the third library fails, opened is 2 and handles 1
    // and 0 are closed.
    while (opened > 0) {
        --opened;
        dlclose(gaOrbitHandle[opened]);
        gaOrbitHandle[opened] = nullptr;
    }
    rux_fprintf(stderr, "FAILED!\n");
}

std::string base_name_of(const char *path) {
    char base[PROG_PACKAGE_FILE_MAX + 1];
    return prog_package_base_name(base, sizeof base, path) ? base : "";
}

/* The unit's slot of a package it imports, or -1. */
int import_slot(const prog_data *prog, const loadlib_t *lib) {
    for (int i = 0; i < prog->imports.n_loadlibs; ++i)
        if (prog->imports.loadlibs[i] == lib) return i;
    return -1;
}

// Resizes an array to n elements and keeps the old ones; a null array is allocated afresh. The
// added tail is uninitialised, so the caller must fill it.
template <typename T>
T *grown(T *array, int n) {
    return static_cast<T *>(std::realloc(array, sizeof(T) * static_cast<size_t>(n)));
}

// Compares addresses without reading through lib, so it can also be asked about a loadlib that has
// already been freed.
bool in_list(const loadlib_t *lib) {
    for (const loadlib_t *p = gpFirstLoadlib; p; p = p->next)
        if (p == lib) return true;
    return false;
}

/* Marks the names of lib that match pattern for slot; the newly marked count. */
int mark_names(prog_data *prog, int slot, const loadlib_t *lib, const char *pattern) {
    // A null pattern takes everything, unnamed entries included. Otherwise the pattern is matched
    // against the name without its namespace, and an entry without a name doesn't match.
    auto matches = [pattern](const char *name) {
        return !pattern || (name && rux_strmatch(progexec::plain_name(name), pattern));
    };
    int marked = 0;
    // defs[0] holds the free functions and constants and may be null; classes start at index 1.
    // The mark arrays use the same indexes.
    if (const class_def_t *f = lib->defs[0]) {
        for (int i = 0; i < f->n_functions; ++i)
            if (prog->imports.function_use[slot][i] != '+' && matches(f->functions[i]->name)) {
                prog->imports.function_use[slot][i] = '+';
                ++prog->imports.n_functions, ++marked;
            }
        for (int i = 0; i < f->n_constants; ++i)
            if (prog->imports.const_use[slot][i] != '+' && matches(f->constant_names[i])) {
                prog->imports.const_use[slot][i] = '+';
                ++prog->imports.n_constants, ++marked;
            }
    }
    for (int i = 1; i < lib->n_defs; ++i)
        if (lib->defs[i] && prog->imports.class_use[slot][i] != '+' &&
            matches(lib->defs[i]->name)) {
            prog->imports.class_use[slot][i] = '+';
            ++prog->imports.n_classes, ++marked;
        }
    return marked;
}

// The argument count picks the signature the hook is called with, either the unit id or nothing.
// Its return value is ignored.
void call_hook(void *hook, int n_args, int id) {
    if (n_args > 0)
        reinterpret_cast<int (*)(int)>(hook)(id);
    else
        reinterpret_cast<int (*)(void)>(hook)();
}

std::string hook_argument(int n_args, int id) {
    if (n_args <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "int id=%d", id);
    return text;
}

} // namespace

extern "C" {

// Null and repeated names are ignored. The name is copied, so the caller's string needn't outlive
// the call.
void rux_prog_def_builtin_lib(const char *name) {
    if (!name || is_builtin(name)) return;
    builtin_names().emplace_back(name);
    // Makes room ahead when the vector is full: to 64 entries at first, then to double the size,
    // so 64 names lead to 128.
    if (builtin_names().size() == builtin_names().capacity())
        builtin_names().reserve(builtin_names().size() < 64 ? 64 : 2 * builtin_names().size());
}

// The flag makes later calls return at once.
void init_builtin_libraries(void) {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char *name :
         {"error_handling", "std_extensions", "file", "stdio", "string", "random", "matrix", "math",
          "__UNDEFINED_CLASS__", "debug", "rux", "test", "draw", "stdr"})
        rux_prog_def_builtin_lib(name);
}

// Gives 0 when no unit is current.
int rux_prog_unit_id(void) { return gpProgData ? gpProgData->program_number : 0; }

// Returns a handle or, after a warning, null. The package's symbol names are set first because
// RequestLoadlib reads them once the open succeeds. For a built-in package the null path opens the
// main program itself, and symbols are then looked up there.
void *OpenLoadlib(const char *path) {
    if (!path) return nullptr;
    const std::string base = base_name_of(path);
    prog_set_package_symbols(path);
    const bool builtin = is_builtin(base.c_str());
    // A failed load_orbit() doesn't stop the attempt; the open below then reports its own error.
    if (!builtin && base == "corba" && !giOrbitLoaded) load_orbit();
    dlerror();
    void *handle = rux_dlopen(builtin ? nullptr : path, RTLD_LAZY | RTLD_GLOBAL);
    const char *loader = dlerror();
    // Copied because the loader may overwrite its message on a later dl call.
    const std::string message = loader ? loader : "";
    // Success needs both a handle and no message. The branches below cover the other three cases:
    // message without handle, neither, and handle with message.
    if (handle && !loader) return handle;
    if (!handle && loader) {
        if (builtin)
            rux_warning(
                "When trying to access main program for \"%s\":\n%s\n[check your "
                "RUX_LD_LIBRARY_PATH or LD_LIBRARY_PATH variable!]\n",
                base.c_str(), message.c_str());
        else
            rux_warning("When trying to access shared library \"%s\":\n%s\n%s\n", path,
                        message.c_str(),
                        message.find("_corba") != std::string::npos ? kCorbaHint : kLibPathHint);
    } else if (!handle) {
        if (builtin)
            rux_warning(
                "An error occured when trying to access main program for \"%s\"\n[check "
                "your RUX_LD_LIBRARY_PATH or LD_LIBRARY_PATH variable!]\n",
                base.c_str());
        else
            rux_warning(
                "An error occured when trying to access shared library \"%s\"\n[check "
                "your RUX_LD_LIBRARY_PATH or LD_LIBRARY_PATH variable!]\n",
                path);
    } else {
        if (builtin)
            rux_warning("Unable to access main program for \"%s\":\n %s \n", base.c_str(),
                        message.c_str());
        else
            rux_warning("Unable to open shared library \"%s\":\n %s \n", path, message.c_str());
        // The handle is given back because the caller gets null. The main program's handle isn't
        // closed, the same rule that free_loadlib_t follows.
        if (!builtin) dlclose(handle);
    }
    return nullptr;
}

// The name must be the expanded one, exactly as RequestLoadlib stored it. A null name finds
// nothing.
loadlib_t *FindLoadlib(const char *name) {
    for (loadlib_t *lib = gpFirstLoadlib; lib && name; lib = lib->next)
        if (std::strcmp(lib->name, name) == 0) return lib;
    return nullptr;
}

// Returns the shared loadlib without counting the caller as a holder; ImportLoadlib raises
// n_imports.
loadlib_t *RequestLoadlib(const char *requested) {
    if (!requested) return nullptr;
    std::string name = requested;
    // Strips the quotes when something stands between them: "\"a.so\"" has 6 characters and
    // substr(1, 4) leaves a.so.
    if (name.size() >= 3 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.size() < 2) return nullptr;
    // This string is freed on the early returns and otherwise becomes lib->name.
    char *expanded = rux_expand_file_name(nullptr, name.c_str());
    if (!expanded) return nullptr;
    // Looked up before opening, so a name that is already in the list gets no second loadlib.
    if (loadlib_t *lib = FindLoadlib(expanded)) {
        std::free(expanded);
        return lib;
    }
    void *handle = OpenLoadlib(expanded);
    if (!handle) {
        std::free(expanded);
        return nullptr;
    }
    const std::string base = base_name_of(expanded);
    const bool builtin = is_builtin(base.c_str());
    const std::string file = builtin ? "" : rux_dlopen_path();
    if (giProgLoaderVerbose) {
        if (builtin)
            rux_printf("opening loadlib \"%s\" [compiled in main]\n", base.c_str());
        else
            rux_printf("opening loadlib \"%s\" [file %s]\n", expanded, file.c_str());
    }
    const std::string functions_symbol = prog_functions_symbol();
    const std::string classes_symbol = prog_classes_symbol();
    char *prefix = prog_package_prefix(handle, expanded);

    std::vector<class_def_t *> classes;
    char *version = nullptr;
    auto **tables = static_cast<const char ***>(
        progexec::package_table(handle, classes_symbol.c_str(), "CLASSES"));
    // The names are gathered in a pass of their own because CreateClassDef receives the whole
    // null-terminated list, classes later in the table included. They are freed below, so a
    // definition must not keep pointers to them.
    std::vector<char *> class_names;
    for (int i = 0; tables && tables[i]; ++i)
        class_names.push_back(FindClassName(prefix, tables[i]));
    class_names.push_back(nullptr);
    for (int i = 0; tables && tables[i]; ++i) {
        class_def_t *c = CreateClassDef(handle, prefix, expanded, tables[i], class_names.data(),
                                        &version, nullptr, nullptr, nullptr, nullptr);
        // The null is still stored, which keeps positions in step with the table: if table #1
        // fails, defs[2] is null and letter 'b' stays reserved.
        if (!c)
            rux_fprintf(stderr, "internal error: class table #%d of \"%s\" gave no definition\n", i,
                        expanded);
        classes.push_back(c);
    }
    void *init = nullptr, *fini = nullptr;
    int n_init = 0, n_fini = 0;
    prog_set_package_symbols(expanded);
    // A null table asks for the free functions and constants. This call also delivers the hooks
    // and their argument counts, whereas the class calls deliver the version text.
    class_def_t *functions = CreateClassDef(handle, prefix, expanded, nullptr, class_names.data(),
                                            nullptr, &init, &n_init, &fini, &n_fini);
    for (char *n : class_names) std::free(n);
    // One usable class or the function definition is enough to keep the package.
    bool any_class = false;
    for (class_def_t *c : classes) any_class = any_class || c;
    if (!functions && !any_class) {
        rux_warning("loadlib \"%s\" contained no useable definitions!\n", expanded);
        for (class_def_t *c : classes) free_class_def(c);
        std::free(version);
        std::free(prefix);
        std::free(expanded);
        if (!builtin) dlclose(handle);
        return nullptr;
    }
    // Zeroed memory starts the import and dependant counts, the transient mark and the prev link
    // at 0.
    auto *lib = static_cast<loadlib_t *>(std::calloc(1, sizeof(loadlib_t)));
    lib->n_defs = 1 + static_cast<int>(classes.size());
    lib->defs = static_cast<class_def_t **>(
        std::calloc(static_cast<size_t>(lib->n_defs), sizeof(class_def_t *)));
    // The extra byte leaves the letters null-terminated.
    lib->class_letters = static_cast<char *>(std::calloc(classes.size() + 1, 1));
    lib->defs[0] = functions;
    for (size_t i = 0; i < classes.size(); ++i) {
        lib->defs[i + 1] = classes[i];
        lib->class_letters[i] = static_cast<char>('a' + i);
    }
    for (int i = 0; i < lib->n_defs; ++i) {
        if (!lib->defs[i]) continue;
        // The link back to the package lets a subclass elsewhere find the loadlib it depends on.
        // The special class is also published in gpUndefinedClass, which free_loadlib_t clears
        // again.
        lib->defs[i]->package = lib;
        if (lib->defs[i]->name &&
            std::strcmp(progexec::plain_name(lib->defs[i]->name), "__UNDEFINED_CLASS__") == 0)
            gpUndefinedClass = lib->defs[i];
    }
    lib->handle = handle;
    // From here the loadlib owns the handle, expanded, prefix and version; free_loadlib_t releases
    // them.
    lib->file = rux_strdup(file.c_str());
    lib->name = expanded;
    lib->prefix = prefix;
    lib->version_text = version;
    prog_read_version_entries(lib);
    lib->init = init;
    lib->fini = fini;
    lib->n_init_args = n_init;
    lib->n_fini_args = n_fini;
    lib->next = gpFirstLoadlib;
    if (gpFirstLoadlib) gpFirstLoadlib->prev = lib;
    gpFirstLoadlib = lib;
    return lib;
}

// Returns 1 once the package is available, even if no name matched. A further import by the same
// unit adds marks to the existing slot, without counting the unit again or rerunning _init.
int ImportLoadlib(const char *name, const char *pattern, prog_data *prog) {
    if (!prog) return 0;
    loadlib_t *lib = RequestLoadlib(name);
    if (!lib) return 0;
    prog_imports_t &im = prog->imports;
    int slot = import_slot(prog, lib);
    const bool first = slot < 0;
    if (first) {
        if (giProgLoaderVerbose) DescribeLoadlibInitialization(lib);
        ++lib->n_imports;
        slot = im.n_loadlibs++;
        // The five arrays run in parallel under one slot number and must grow together. Growth
        // leaves the new entries undefined, so each is filled below before use.
        im.loadlibs = grown(im.loadlibs, im.n_loadlibs);
        im.function_use = grown(im.function_use, im.n_loadlibs);
        im.class_use = grown(im.class_use, im.n_loadlibs);
        im.const_use = grown(im.const_use, im.n_loadlibs);
        im.userobj = grown(im.userobj, im.n_loadlibs);
        const class_def_t *f = lib->defs[0];
        im.loadlibs[slot] = lib;
        // Zero bytes mean "not marked". The extra byte keeps the size above zero when there are no
        // functions.
        im.function_use[slot] =
            static_cast<unsigned char *>(std::calloc(f ? f->n_functions + 1 : 1, 1));
        im.class_use[slot] = static_cast<unsigned char *>(std::calloc(lib->n_defs, 1));
        im.const_use[slot] =
            static_cast<unsigned char *>(std::calloc(f ? f->n_constants + 1 : 1, 1));
        im.userobj[slot] = nullptr;
    }
    // Zero also results when the matching names had been marked before, so an identical second
    // import gives this warning too.
    if (mark_names(prog, slot, lib, pattern) == 0) {
        std::string shown = lib->name;
        const size_t so = shown.find(".so");
        if (so != std::string::npos) shown.resize(so);
        rux_warning("prog_unit id #%d: no definitions imported from %s%s\"!\n",
                    prog->program_number, shown.c_str(), pattern ? pattern : ".so");
    }
    // _init runs once for a unit's first import, after the marks are set, and needs a function
    // definition to be present.
    if (first && lib->defs[0] && lib->init) {
        const int id = prog->program_number;
        if (giProgLoaderVerbose)
            rux_printf("%s: calling _init(%s) ...", lib->name,
                       hook_argument(lib->n_init_args, id).c_str());
        // Clears the object address first, so that an object found after the hook isn't one left
        // by another unit.
        rux_internal_set_userobj(nullptr, lib->free_userobj);
        call_hook(lib->init, lib->n_init_args, id);
        if (giProgLoaderVerbose) rux_printf(" done.\n");
        // The release function is kept with the shared package, the object in this unit's slot.
        // ReleaseLoadlibsOf brings the two together again for _fini.
        lib->free_userobj = gpFreeUserObj;
        im.userobj[slot] = gpUserObjAdr;
        rux_internal_set_userobj(nullptr, lib->free_userobj);
    }
    return 1;
}

// Once the import tables are finalized a request is refused with an error and 0.
int rux_prog_loadlib(const char *name) {
    if (!gpProgData || !name) return 0;
    if (gpProgData->imports.finalized) {
        rux_error(
            " sorry, at this point it is too late for adding \n #import libraries (have "
            "already been finalized!). \n [import of \"%s\" omitted] \n",
            name);
        return 0;
    }
    // RequestLoadlib strips these quotes again.
    const std::string quoted = std::string("\"") + name + "\"";
    return ImportLoadlib(quoted.c_str(), nullptr, gpProgData);
}

// Adds a package to tables that are already finalized, by lifting the flag for the import and then
// appending the functions by hand.
int ImportTransientLoadlib(const char *name) {
    prog_data *prog = gpProgData;
    if (!prog) return 0;
    prog_imports_t &im = prog->imports;
    im.finalized = 0;
    /* the declarations that stood for the functions being compiled */
    while (im.n_functions > 0 && im.functions[im.n_functions - 1] &&
           !im.functions[im.n_functions - 1]->entry) {
        // Takes declarations without an entry off the end and stops at the first function that has
        // one: with entries set, set, null, null two remain. They are freed here, unlike the
        // definitions that belong to a loadlib.
        free_function_def(im.functions[im.n_functions - 1]);
        --im.n_functions;
    }
    // mark_names raises these totals. With 5 functions collected and 3 in the new package it makes
    // 8, the total is put back to 5, and the loop below reaches 8 as it stores them.
    const int n_functions = im.n_functions, n_classes = im.n_classes;
    const int n_constants = im.n_constants;
    const int imported = ImportLoadlib(name, nullptr, prog);
    /* the collected tables count what they hold, not the marks */
    im.n_functions = n_functions, im.n_classes = n_classes, im.n_constants = n_constants;
    if (imported) {
        loadlib_t *lib = im.loadlibs[im.n_loadlibs - 1];
        lib->transient = 1;
        if (const class_def_t *f = lib->defs[0]) {
            const int n = im.n_functions + f->n_functions;
            // A size of at least 1 avoids realloc with zero bytes, which may free the array.
            im.functions = grown(im.functions, n > 0 ? n : 1);
            im.function_names = grown(im.function_names, n > 0 ? n : 1);
            for (int i = 0; i < f->n_functions; ++i) {
                // Definition and name are borrowed from the package, so these entries stay valid
                // while it is open.
                im.functions[im.n_functions] = f->functions[i];
                im.function_names[im.n_functions++] = f->functions[i]->name;
            }
        }
    }
    im.finalized = 1;
    return imported;
}

// The caller must have made sure that no unit or subclass still uses the package. Definitions are
// freed while the library is still loaded.
void free_loadlib_t(loadlib_t *lib) {
    if (!lib) return;
    for (int i = 0; i < lib->n_defs; ++i) {
        // Cleared so the global doesn't point to a freed definition.
        if (lib->defs[i] && lib->defs[i] == gpUndefinedClass) gpUndefinedClass = nullptr;
        free_class_def(lib->defs[i]);
    }
    std::free(lib->defs);
    std::free(lib->class_letters);
    prog_free_version_entries(lib);
    std::free(lib->version_text);
    // Joins the neighbours; at the head of the list there is no prev, so the head pointer moves on
    // instead.
    if (lib->prev) lib->prev->next = lib->next;
    if (lib->next) lib->next->prev = lib->prev;
    if (gpFirstLoadlib == lib) gpFirstLoadlib = lib->next;
    // An empty file means a built-in package, whose handle is that of the main program and stays
    // open.
    if (lib->file && *lib->file && lib->handle) {
        dlerror();
        dlclose(lib->handle);
        if (const char *message = dlerror())
            rux_warning(" when closing shared library\n \"%s\": \n %s \n", lib->name, message);
    }
    std::free(lib->file);
    std::free(lib->name);
    std::free(lib->prefix);
    std::free(lib);
}

// Releases the slots in import order. The unit's object is made current before _fini so the hook
// can use it, and is freed after it, while the package is still loaded.
void ReleaseLoadlibsOf(prog_data *prog) {
    if (!prog) return;
    prog_imports_t &im = prog->imports;
    const int id = prog->program_number;
    for (int slot = 0; slot < im.n_loadlibs; ++slot) {
        loadlib_t *lib = im.loadlibs[slot];
        // A loadlib no longer in the list is skipped before it is read; its mark arrays are still
        // freed below.
        if (in_list(lib)) {
            rux_internal_set_userobj(im.userobj[slot], lib->free_userobj);
            if (lib->fini) {
                if (giProgLoaderVerbose)
                    rux_printf("%s: calling _fini(%s) ...", lib->name,
                               hook_argument(lib->n_fini_args, id).c_str());
                call_hook(lib->fini, lib->n_fini_args, id);
                if (giProgLoaderVerbose) rux_printf(" done.\n");
            }
            if (gpFreeUserObj && gpUserObjAdr) gpFreeUserObj(gpUserObjAdr);
            rux_internal_set_userobj(nullptr, nullptr);

            --lib->n_imports;
            // Two importing units bring the count from 2 to 1 here, and the package stays. With no
            // importers left, a dependent subclass in another package also keeps it open.
            if (lib->n_imports <= 0 && lib->n_dependants <= 0) {
                if (giProgLoaderVerbose) {
                    if (*lib->file)
                        rux_printf("closing loadlib \"%s\" [file %s]\n", lib->name, lib->file);
                    else
                        rux_printf("closing loadlib \"%s\" [compiled in main]\n",
                                   base_name_of(lib->name).c_str());
                }
                for (int i = 1; i < lib->n_defs; ++i) {
                    class_def_t *c = lib->defs[i];
                    if (!c) continue;
                    // The pin data type is given null methods while the class and its name can
                    // still be read, before the library with the real methods is closed.
                    if (c->pin_data_type && c != gpUndefinedClass)
                        rux_typedef(QualifiedClassName(c, lib->prefix), nullptr, nullptr, nullptr);
                    // A parent within the same package isn't counted, since both go together. This
                    // must happen before free_loadlib_t, which destroys c.
                    if (c->parent && c->parent->package && c->parent->package != lib)
                        --c->parent->package->n_dependants;
                }
                free_loadlib_t(lib);
            }
        }
        std::free(im.function_use[slot]);
        std::free(im.class_use[slot]);
        std::free(im.const_use[slot]);
    }
    // These are the arrays alone; the functions, classes and names borrowed from packages are
    // freed with their loadlib.
    std::free(im.loadlibs);
    std::free(im.function_use);
    std::free(im.class_use);
    std::free(im.const_use);
    std::free(im.userobj);
    std::free(im.functions);
    std::free(im.function_names);
    std::free(im.classes);
    std::free(im.class_names);
    std::free(im.constant_names);
    std::free(im.fun_ptr_defs);
    // With empty imports a second call finds no slots and frees null pointers, which does nothing.
    im = prog_imports_t{};
}

} // extern "C"

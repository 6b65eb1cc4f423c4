/* Folder shared objects: opening them, the version check against the editor's own version, their names and package paths, and the registration of their icons.
 *
 * An object is opened with dlopen on the path as given (never through a
 * shell). Every check runs before a row of the folder table is taken, so a
 * refused object leaves the table as it was; a folder that is taken keeps
 * the icons registered before one that fails. */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icons/icons.h"

namespace {

using VoidHook = void (*)(void);

bool ends_with(const std::string &text, const char *end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

std::string last_component(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_readable_file(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

/* A symbol of the object, looked up by its exact name; null when missing. */
void *symbol(void *handle, const std::string &name) {
    dlerror();
    void *found = dlsym(handle, name.c_str());
    dlerror();
    return found;
}

const char *loader_error(const char *none) {
    const char *text = dlerror();
    return text ? text : none;
}

/* A version text: the major at its start, the minor one character after
 * the major's end, and the rest. */
struct Version {
    int major = 0, minor = 0;
    std::string tail;
};

Version parse_version(const char *text) {
    Version v;
    if (!text) return v;
    char *end = nullptr;
    v.major = static_cast<int>(std::strtol(text, &end, 10));
    if (end == text || !*end) {
        v.tail = end ? end : "";
        return v;
    }
    const char *minor = end + 1;
    v.minor = static_cast<int>(std::strtol(minor, &end, 10));
    v.tail = end ? end : "";
    return v;
}

/* The editor's own version text, against which folders are checked. */
const char *own_version_text() {
    static char text[64];
    if (!text[0]) {
        int major = 0, minor = 0;
        VyrEditorVersion(&major, &minor);
        std::snprintf(text, sizeof text, "%d.%d vyr editor", major, minor);
    }
    return text;
}

void call_hook(void *handle, const std::string &name, const char *before) {
    auto hook = reinterpret_cast<VoidHook>(symbol(handle, name));
    if (!hook) return;
    if (TRACE_ON) rux_fprintf(stderr, "%s", before);
    hook();
    if (TRACE_ON) rux_fprintf(stderr, "%s", " done.\n");
}

char *dup_text(const std::string &text) { return rux_strdup(text.c_str()); }

} // namespace

extern "C" {

int iHasSharedLibExtension(const char *text) {
    const size_t n = text ? std::strlen(text) : 0;
    return n >= 4 && std::strcmp(text + n - 3, ".so") == 0;
}

int has_shared_lib_extension(const char *text) { return iHasSharedLibExtension(text); }

char *VyrMakePackagePathFrom(const char *library_path) {
    const std::string p = library_path ? library_path : "";
    const size_t last = p.rfind('/');
    if (last == std::string::npos || last + 1 == p.size()) return dup_text("../");
    const size_t before = last == 0 ? std::string::npos : p.rfind('/', last - 1);
    if (before != std::string::npos && before != 0) return dup_text(p.substr(0, before));
    return dup_text("./");
}

void VyrPrependPath(VyrFolderRow_ *row, const char *directory) {
    if (!row || !row->folder || !directory) return;
    VyrFolder_ *f = row->folder;
    std::string path = directory;
    if (f->package_path && *f->package_path) path += std::string(":") + f->package_path;
    std::free(f->package_path);
    f->package_path = dup_text(path);
}

char *VyrExtractFolderName(const char *path) {
    const std::string component = last_component(path ? path : "");
    std::string name = component;
    for (const char *prefix : {"vyr_", "rux_", "lib_", "lib"}) {
        const size_t at = component.find(prefix);
        if (at != std::string::npos) {
            name = component.substr(at + std::strlen(prefix));
            break;
        }
    }
    const size_t so = name.find(".so");
    if (so == std::string::npos) return nullptr;
    return dup_text(name.substr(0, so));
}

int VyrCheckFolderVersion(void *handle, const char *folder, const char **comparison) {
    static char text[VYR_VERSION_TEXT_LEN];
    text[0] = '\0';
    if (comparison) *comparison = text;
    auto *pair = static_cast<const char *const *>(symbol(handle, std::string("Vyr_V_of_") + (folder ? folder : "")));
    if (!pair) return -1;
    const Version own = parse_version(own_version_text());
    int result = 0;
    if (pair[0]) {
        const Version v = parse_version(pair[0]);
        if (v.major != own.major) result = 2;
        else if (v.minor != own.minor) result = 1;
        if (v.major != own.major || v.minor != own.minor)
            std::snprintf(text, sizeof text, "VYR %d.%d%.200s vs. VYR %d.%d%.200s", v.major,
                          v.minor, v.tail.c_str(), own.major, own.minor, own.tail.c_str());
    }
    if (pair[1]) {
        const Version v = parse_version(pair[1]);
        if (v.major != own.major) result = result == 2 ? 4 : 3;
        else if (v.minor != own.minor && result < 1) result = 1;
        if (v.major != own.major || v.minor != own.minor) {
            const size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "%sRUX %d.%d%.200s vs. RUX %d.%d%.200s",
                          used ? " and\n  " : "", v.major, v.minor, v.tail.c_str(), own.major,
                          own.minor, own.tail.c_str());
        }
    }
    return pair[0] && pair[1] ? result : -1;
}

int VyrAddDynamicIcon(void *handle, const char *folder, const char *icon) {
    if (!handle || !folder || !icon) return 0;
    /* one block holds the entry and its two names, so that discarding the
     * entry frees them too */
    const size_t nf = std::strlen(folder) + 1, ni = std::strlen(icon) + 1;
    auto *entry = static_cast<VyrIconEntry_ *>(std::calloc(1, sizeof(VyrIconEntry_) + nf + ni));
    if (!entry) return 0;
    char *names = reinterpret_cast<char *>(entry + 1);
    std::memcpy(names, folder, nf);
    std::memcpy(names + nf, icon, ni);
    entry->folder = names;
    entry->icon = names + nf;
    const std::string name = std::string("ICONDEF_") + icon;
    dlerror();
    void *def = dlsym(handle, name.c_str());
    if (const char *error = dlerror()) {
        rux_warning("Error when trying to load symbol \"%s\": \n%s \n", name.c_str(), error);
        std::free(entry);
        return 0;
    }
    if (!def) {
        std::free(entry);
        return 0;
    }
    entry->def = static_cast<RuxIconDef_ *>(def);
    /* an object opened again keeps the record, and with it the count of
     * the icons that use its definition */
    if (!entry->def->rt) {
        entry->def->rt = static_cast<VyrIconDefRuntime_ *>(std::calloc(1, sizeof(VyrIconDefRuntime_)));
        if (!entry->def->rt) {
            std::free(entry);
            return 0;
        }
    }
    entry->def->rt->flags |= VYR_DEF_SHARED;
    VyrAddIcon(entry);
    return 1;
}

int VyrAddDynamicFolder(const char *path_arg, const char *name_arg) {
    if (!path_arg || !name_arg) return 0;
    std::string name = name_arg;
    const bool only_new = !name.empty() && name[0] == '+';
    if (only_new) name.erase(0, 1);
    char *expanded = rux_expand_file_name(nullptr, path_arg);
    if (!expanded) return 0;
    std::string path = expanded;
    std::free(expanded);
    if (ends_with(name, ".so")) name.erase(name.rfind('.'));

    VyrFolderRow_ *existing = VyrFindFolderByName(name.c_str());
    if (existing && only_new) return -1;

    if (!ends_with(path, ".so")) {
        path += ".so";
        if (!is_readable_file(path)) return 0;
    }
    bool explicit_path = !path.empty() && (path[0] == '.' || path[0] == '/');
    if (!explicit_path && is_readable_file(path)) path = "./" + path;

    /* a circuit's folder is opened where it was found allowed, and only there */
    const bool checked = VyrCheckingFolderObjects() != 0;
    if (checked) {
        char *allowed = VyrAllowedFolderObject(path.c_str());
        if (!allowed) return 0;
        path = allowed;
        std::free(allowed);
    }
    /* lazy binding, global symbols */
    void *handle = rux_dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    std::string note;
    if (!handle && checked) {
        rux_warning("Error when trying to open shared library \n\"%s\"\n[%s]\n", path.c_str(),
                    loader_error("no info"));
        return 0;
    }
    if (!handle) {
        rux_warning("Error when trying to open shared library \n\"%s\"\n[%s]\n", path.c_str(),
                    loader_error("no info"));
        const std::string component = last_component(path);
        if (component != path) {
            char buffer[600];
            std::snprintf(buffer, sizeof buffer,
                          "   [substituted for unavailable specified lib \"%.500s\"]\n", path.c_str());
            note = buffer;
            explicit_path = false;
            handle = rux_dlopen(component.c_str(), RTLD_LAZY | RTLD_GLOBAL);
            if (!handle)
                rux_warning("Error when trying to open shared library \n\"%s\"\n[%s]\n",
                            component.c_str(), loader_error("no info"));
        }
        if (!handle) return 0;
    }
    const std::string library = rux_dlopen_path();
    char *package_dir = VyrMakePackagePathFrom(library.c_str());
    auto refuse = [&] {
        std::free(package_dir);
        dlclose(handle);
        return 0;
    };

    const char *comparison = "";
    const int version = VyrCheckFolderVersion(handle, name.c_str(), &comparison);
    switch (version) {
        case 1:
            rux_warning(" Folder \"%s\" in shared library \n \"%s\" :\n minor RUX or VYR version "
                        "number differs from current!\n (%s) \n",
                        name.c_str(), library.c_str(), comparison);
            break;
        case -1:
            rux_warning(" Folder \"%s\" in shared library \n \"%s\" :\n incomplete or missing "
                        "RUX/VYR version definition:\n trying to load without verifying version!\n",
                        name.c_str(), library.c_str());
            break;
        case 2:
        case 3:
        case 4: {
            const char *what = version == 2   ? "VYR version mismatch"
                               : version == 3 ? "RUX version mismatch"
                                             : "VYR/RUX version mismatch";
            rux_error(" Unable to load folder \"%s\" in shared library \n \"%s\" :\n %s: \n %s, \n "
                      "recompile this folder before use!\n",
                      name.c_str(), library.c_str(), what, comparison);
            return refuse();
        }
        default:
            break;
    }

    auto *icons = static_cast<VyrIconEntry_ *>(symbol(handle, "gasIconsOfFolder_" + name));
    if (!icons) {
        rux_warning("Unable to find definition for folder \"%s\" \nin shared library \"%s\"!\n",
                    name.c_str(), library.c_str());
        return refuse();
    }
    /* a full table refuses the folder before its hook runs */
    if (!existing && NUMICONFOLDERS >= VYR_MAX_FOLDERS) {
        error_msg(1, "vyr", VYR_MAX_FOLDERS, "max nr (%d) of folders exceeded!\n");
        return refuse();
    }

    call_hook(handle, "_VyrInit_" + name, "calling INIT() function..");
    rux_fprintf(stderr, "   adding folder \"%s\" from shared lib \"%s\"\n", name.c_str(), library.c_str());
    if (const char *circuit = VyrFolderSourceFile())
        rux_fprintf(stderr, "   [named in circuit file \"%s\"]\n", circuit);
    if (!note.empty()) rux_fprintf(stderr, "%s", note.c_str());

    const bool own_dir = package_dir && std::strcmp(package_dir, gacVyrHome) != 0;
    VyrFolderRow_ *row = existing;
    if (!row) {
        row = VyrTakeNextFolderRow(name.c_str());
        if (!row) return refuse();
        VyrFolder_ *f = row->folder;
        f->handle = handle;
        f->path = dup_text(library);
        f->explicit_path = explicit_path ? 1 : 0;
        f->package_path = dup_text(gacVyrHome);
        VyrAddToCurrentFolderGroup(row);
    }
    if (own_dir) VyrPrependPath(row, package_dir);
    std::free(package_dir);

    for (VyrIconEntry_ *e = icons; e->def; ++e) VyrAddDynamicIcon(handle, name.c_str(), e->icon);
    ReportNameConflicts(name.c_str());
    /* the folder holds the object once */
    if (existing && existing->folder && existing->folder->handle == handle) dlclose(handle);
    return 1;
}

int VyrAddContentsOfDynamicFolder(const char *path, const char *dir_folder) {
    char *inner = VyrExtractFolderName(path);
    if (!inner || !path) {
        std::free(inner);
        return 0;
    }
    const std::string name = inner;
    std::free(inner);
    std::string where = path;
    if (VyrCheckingFolderObjects()) {
        char *allowed = VyrAllowedFolderObject(path);
        if (!allowed) return 0;
        where = allowed;
        std::free(allowed);
    }
    void *handle = rux_dlopen(where.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) {
        rux_warning("Error when trying to open shared library \n\"%s\": \n%s \n", path,
                    loader_error("[no info]"));
        return 0;
    }
    auto *icons = static_cast<VyrIconEntry_ *>(symbol(handle, "gasIconsOfFolder_" + name));
    if (!icons) {
        rux_warning("Unable to access contents \"%s\" \nin shared library \"%s\"!\n", name.c_str(), path);
        return 0;
    }
    rux_fprintf(stderr, "   adding contents of folder \"%s\" from shared lib \"%s\"\n", name.c_str(), path);
    call_hook(handle, "INIT_" + name, "calling _init function..");
    int added = 0;
    for (VyrIconEntry_ *e = icons; e->def; ++e) {
        if (!VyrAddDynamicIcon(handle, dir_folder, e->icon)) break;
        ++added;
    }
    return added;
}

} // extern "C"

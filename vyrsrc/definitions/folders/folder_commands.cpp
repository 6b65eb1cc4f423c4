/* Folder commands: adding and closing folders through the folder items of the Load command, and reloading a folder into its own row.
 *
 * Closing moves every later row up one place, so folder numbers stay the
 * row indices; a folder whose shared-object definitions are still used by
 * icons outside its own icon box cannot be closed, as its definitions go
 * with the object. */
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"

namespace {

constexpr size_t kNameMax = 20;     /* a folder name given before "=" */
constexpr size_t kPathNameMax = 10; /* a folder name taken from a path */

bool is_printable(char c) { return std::isprint(static_cast<unsigned char>(c)) != 0; }

/* A name as alert text: its "%" characters are no directives. */
std::string alert_name(const std::string &name) {
    std::string out;
    for (char c : name.substr(0, 100)) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

/* The shared-object definitions of a folder, each once. */
std::set<RuxIconDef_ *> shared_definitions(const VyrFolderRow_ &row) {
    std::set<RuxIconDef_ *> defs;
    for (VyrIconEntry_ *e = row.first; e && e->def; e = e->next)
        if (e->def->rt && (e->def->rt->flags & VYR_DEF_SHARED)) defs.insert(e->def);
    return defs;
}

void free_entries(VyrFolderRow_ &row) {
    const bool chained = row.folder && row.folder->handle; /* one block per entry */
    if (chained) {
        for (VyrIconEntry_ *e = row.first; e;) {
            VyrIconEntry_ *next = e->def ? e->next : nullptr;
            std::free(e);
            e = next;
        }
    } else {
        std::free(row.first); /* one array */
    }
    row.first = nullptr;
}

/* Gives the last row in use back after a failed add by command. */
void give_back_row(int i) {
    VyrFolderRow_ &row = gasFolders[i];
    std::free(row.name);
    row.name = nullptr;
    if (VyrFolder_ *f = row.folder) {
        std::free(f->path);
        std::free(f->package_path);
        f->path = f->package_path = nullptr;
        if (f->box) remove_unit(f->box);
        f->box = nullptr;
        if (f->handle) dlclose(f->handle);
        f->handle = nullptr;
    }
    row.first = nullptr;
    NUMICONFOLDERS = i;
}

int add_folder(const std::string &name, const std::string &path) {
    if (NUMICONFOLDERS >= VYR_MAX_FOLDERS) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "   Unable to add folder: %%n already max nr (=%d) of folders in use! %%n",
                      VYR_MAX_FOLDERS);
        AlertBox(text);
        return -1;
    }
    if (VyrFindFolderByName(name.c_str())) {
        char text[200];
        std::snprintf(text, sizeof text, " Unable to add folder: %%n Folder %s already in use! %%n",
                      alert_name(name).c_str());
        AlertBox(text);
        return -1;
    }
    const int i = NUMICONFOLDERS;
    VyrFolderRow_ *row = VyrTakeNextFolderRow(name.c_str());
    if (!row) return 0;
    row->folder->path = rux_strdup(path.c_str());
    if (VyrUpdateFolder(i) != 1) {
        give_back_row(i);
        return 0;
    }
    VyrRegisterManpagesForFolders(i, 1, gacVyrHome);
    VyrRegisterExamplesForFolders(i, 1, gacVyrHome);
    return 1;
}

int close_folder(const std::string &name) {
    char text[400];
    const std::string shown = alert_name(name);
    VyrFolderRow_ *found = VyrFindFolderByName(name.c_str());
    if (!found) {
        std::snprintf(text, sizeof text, " Unable to close folder: %%n Folder %s not in use! %%n",
                      shown.c_str());
        AlertBox(text);
        return -1;
    }
    const int i = static_cast<int>(found - gasFolders);
    if (!isLoadableFolder(i)) {
        std::snprintf(text, sizeof text, " Illegal attempt close compiled folder \"%s\"! %%n",
                      shown.c_str());
        AlertBox(text);
        return -1;
    }
    if (VyrCountDynamicReferences(i) != 0) {
        std::snprintf(text, sizeof text,
                      " Cannot close folder \"%s\": %%n there are still references to %%n "
                      "dynamic units of this folder! %%n",
                      shown.c_str());
        AlertBox(text);
        return -1;
    }
    if (TRACE_ON) rux_fprintf(stderr, "unloading folder \"%s\" ...\n", name.c_str());
    if (giCurrentFolder == i && NUMICONFOLDERS > 1) VyrDisplayFolder(i == 0 ? 1 : 0);
    --NUMICONFOLDERS;
    VyrFolderRow_ row = gasFolders[i];
    VyrRemoveFromFolderGroup(&row);
    VyrFolder_ *f = row.folder;
    if (f->box) {
        if (gasIconWdw[VYR_MODULE_ROW].icon == f->box) gasIconWdw[VYR_MODULE_ROW].icon = nullptr;
        remove_unit(f->box);
        f->box = nullptr;
    }
    if (f->handle) {
        const std::string fini = "_VyrFini_" + name;
        dlerror();
        if (auto hook = reinterpret_cast<void (*)(void)>(dlsym(f->handle, fini.c_str()))) {
            if (TRACE_ON) rux_fprintf(stderr, "%s", " ..calling FINI() function\n");
            hook();
        }
        dlerror();
    }
    /* the definitions go with the object, and their run-time records with
     * them, unless another folder holds the same object */
    bool shared_object_elsewhere = false;
    for (int k = 0; k <= NUMICONFOLDERS; ++k)
        if (k != i && gasFolders[k].folder && gasFolders[k].folder->handle == f->handle) shared_object_elsewhere = true;
    if (f->handle && !shared_object_elsewhere)
        for (RuxIconDef_ *d : shared_definitions(row)) {
            /* the remembered dialogs of the kind go too */
            if (d->rt->creation_dialog) remove_unit(d->rt->creation_dialog);
            if (d->rt->config_dialog) remove_unit(d->rt->config_dialog);
            /* and what the record holds: its method forms and id sets */
            for (VyrMethodIconForm_ *m = d->rt->methods, *next; m; m = next) {
                next = m->next;
                std::free(m->path);
                std::free(m->format);
                std::free(m->par_format);
                std::free(m);
            }
            for (unsigned char *ids : d->rt->ids) std::free(ids);
            std::free(d->rt);
            d->rt = nullptr;
        }
    free_entries(row);
    if (f->handle) dlclose(f->handle);
    std::free(f->path);
    std::free(f->package_path);
    *f = VyrFolder_{};
    std::free(row.name);
    for (int k = i; k < NUMICONFOLDERS; ++k) {
        gasFolders[k] = gasFolders[k + 1];
        for (VyrIconEntry_ *e = gasFolders[k].first; e && e->def; e = e->next)
            if (e->def->rt && e->def->rt->folder == k + 1) e->def->rt->folder = k;
    }
    gasFolders[NUMICONFOLDERS] = VyrFolderRow_{f, nullptr, nullptr};
    if (giCurrentFolder > i) --giCurrentFolder;
    if (TRACE_ON) rux_fprintf(stderr, "%s", "unloading complete.\n");
    return 1;
}

} // namespace

extern "C" {

int VyrCountDynamicReferences(int i) {
    if (i < 0 || i >= NUMICONFOLDERS) return 0;
    const VyrFolderRow_ &row = gasFolders[i];
    const std::set<RuxIconDef_ *> defs = shared_definitions(row);
    int refs = 0;
    for (RuxIconDef_ *d : defs) refs += d->rt->refs;
    /* the folder's own icons go with it */
    if (unitptr box = VyrIconBoxOfFolder(const_cast<VyrFolderRow_ *>(&row)))
        for (unitptr u = box->first; u; u = u->succ) {
            VyrIcon_ *r = VyrIconRecord(u);
            if (r && r->def && defs.count(r->def)) --refs;
        }
    return refs;
}

int VyrUpdateFolder(int i) {
    if (i < 0 || i >= NUMICONFOLDERS || !gasFolders[i].folder || !gasFolders[i].folder->path) return 0;
    VyrFolderRow_ &row = gasFolders[i];
    unitptr box = row.folder->box;
    /* the selection stays unless it goes with the icons of the box */
    unitptr selected = guSelectedIcon && guSelectedIcon->host != box ? guSelectedIcon : nullptr;
    if (box) VyrClearIconBox(box, 1);
    const int count = NUMICONFOLDERS;
    NUMICONFOLDERS = i;
    char *path = row.folder->path, *name = row.name;
    row.folder->path = nullptr;
    row.name = nullptr;
    const int result = VyrAddLoadableOrDynamicFolder(path, name);
    if (result == 1) {
        std::free(path);
        std::free(name);
        if (row.folder->box) VyrArrangeIcons(row.folder->box);
    } else {
        /* the row keeps what it had, for its owner to give back */
        if (!row.name) row.name = name;
        else std::free(name);
        if (!row.folder->path) row.folder->path = path;
        else std::free(path);
    }
    NUMICONFOLDERS = count;
    guSelectedIcon = selected;
    return result == 1 ? 1 : 0;
}

int VyrAppendOrWithdrawFolder(const char *spec) {
    if (!spec) return 0;
    const char *p = spec;
    while (*p == ' ' || *p == '\t') ++p;
    const char sign = *p == '-' || *p == '+' ? *p : '\0';
    if (sign) ++p;
    const std::string rest = p;
    const size_t eq = rest.find('=');
    if (!sign && eq == std::string::npos) return 0;

    std::string name, path;
    if (eq != std::string::npos)
        for (char c : rest.substr(0, eq))
            if (is_printable(c) && c != '%' && c != ' ' && name.size() < kNameMax) name += c;
    for (char c : eq == std::string::npos ? rest : rest.substr(eq + 1))
        if (is_printable(c) && !std::strchr(" *?$!><|(){}[]&%,;", c)) path += c;
    if (name.empty()) {
        const size_t slash = path.rfind('/');
        name = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, kPathNameMax);
        if (name.empty()) name = "<Unnamed>";
    }
    /* a close names its folder; a name longer than a path's ten
     * characters is found by the whole text after the sign */
    if (sign == '-') {
        std::string whole;
        for (char c : rest)
            if (c != ' ' && c != '\t') whole += c;
        if (eq == std::string::npos && VyrFindFolderByName(whole.c_str())) return close_folder(whole);
        return close_folder(name);
    }
    return add_folder(name, path);
}

} // extern "C"

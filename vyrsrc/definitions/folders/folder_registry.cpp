/* The folder table: rows of folders with their icon entries and icon boxes, registration of icon definitions with name-conflict reports, and the lookups between icons, definitions and folders.
 *
 * Rows 0 to NUMICONFOLDERS-1 are in use, in the order the folders were
 * added; every lookup walks them in that order and a folder's entries in
 * chain order, so the first folder that registered a name wins. Run-time
 * records of definitions are made on first registration and never freed. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "text_format.h"
#include "folders/folders.h"
#include "icons/icons.h"

extern "C" {

VyrFolderRow_ gasFolders[VYR_MAX_FOLDERS];
int NUMICONFOLDERS = 0;
int giCurrentFolder = -1;
unitptr guFolderRoot = nullptr;

} // extern "C"

namespace {

/* The conflicts met while one folder is added, shown once at its end. */
std::string g_report;

char *dup_text(const char *text) {
    if (!text) return nullptr;
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

bool same(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

/* The entries of a chain, stopping at a null definition. */
template <class F> void for_entries(VyrIconEntry_ *first, F f) {
    for (VyrIconEntry_ *e = first; e && e->def; e = e->next)
        if (f(e)) return;
}

VyrIconEntry_ *find_entry(VyrFolderRow_ &row, const char *icon_name) {
    VyrIconEntry_ *found = nullptr;
    for_entries(row.first, [&](VyrIconEntry_ *e) { return same(e->icon, icon_name) ? (found = e) : nullptr; });
    return found;
}

int row_of_name(const char *name) {
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (same(gasFolders[i].name, name)) return i;
    return -1;
}

void give_runtime_record(RuxIconDef_ *def) {
    if (def && !def->rt)
        def->rt = static_cast<VyrIconDefRuntime_ *>(std::calloc(1, sizeof(VyrIconDefRuntime_)));
}

/* An icon of the entry in the folder's icon box, representing a fresh
 * void unit; it carries the definition's class name. */
void make_box_icon(VyrFolderRow_ &row, VyrIconEntry_ *entry) {
    unitptr box = row.folder ? row.folder->box : nullptr;
    if (!box) return;
    unitptr unit = void_unit(0, 0, ROOT);
    unitptr icon = icon_unit(0, 0, entry->icon, nullptr, nullptr, unit, box);
    if (!icon) {
        remove_unit(unit);
        return;
    }
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->class_name = entry->def->class_name;
}

std::string without_verts(const char *label) {
    std::string s = label ? label : "";
    std::erase(s, '|');
    return s;
}

std::string names_note(VyrIconEntry_ *a, VyrIconEntry_ *b) {
    const char *la = a->def->label ? a->def->label : "";
    const char *lb = b->def->label ? b->def->label : "";
    if (std::strcmp(la, lb) == 0) return "";
    char buf[400];
    std::snprintf(buf, sizeof buf, " [internal names are \"%s\" and \"%s\"] \n", a->icon, b->icon);
    return buf;
}


} // namespace

extern "C" {

/* ------------------------------------------------------------------ */
/* Rows                                                                */
/* ------------------------------------------------------------------ */

const char *VyrPathOfFolder(VyrFolderRow_ *row) {
    return row && row->folder ? row->folder->path : nullptr;
}
const char *VyrPackagePathOfFolder(VyrFolderRow_ *row) {
    return row && row->folder ? row->folder->package_path : nullptr;
}
int VyrGroupOfFolder(VyrFolderRow_ *row) { return row && row->folder ? row->folder->group : 0; }
void VyrSetGroupOfFolder(VyrFolderRow_ *row, int group) {
    if (row && row->folder) row->folder->group = group;
}
unitptr VyrIconBoxOfFolder(VyrFolderRow_ *row) {
    return row && row->folder ? row->folder->box : nullptr;
}
const char *VyrNameOfFolder(int i) {
    return i >= 0 && i < NUMICONFOLDERS ? gasFolders[i].name : nullptr;
}
void VyrGetFolderVersions(int i, int *major, int *minor) {
    const VyrFolder_ *f = i >= 0 && i < NUMICONFOLDERS ? gasFolders[i].folder : nullptr;
    if (major) *major = f ? f->major : 0;
    if (minor) *minor = f ? f->minor : 0;
}
int isLoadableFolder(int i) {
    return i >= 0 && i < NUMICONFOLDERS && gasFolders[i].folder && gasFolders[i].folder->path;
}

void VyrInitializeCompiledFolders(void) {
    guFolderRoot = void_unit(0, 0, ROOT);
    for (VyrFolderRow_ &row : gasFolders) {
        row.first = nullptr;
        row.folder = static_cast<VyrFolder_ *>(std::calloc(1, sizeof(VyrFolder_)));
        if (row.folder)
            row.folder->box = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT),
                                        guFolderRoot);
    }
    VyrInitializeFolderGroups();
    VyrFillCompiledFolders();
}

VyrFolderRow_ *VyrTakeNextFolderRow(const char *name) {
    if (NUMICONFOLDERS >= VYR_MAX_FOLDERS) {
        error_msg(1, "vyr", VYR_MAX_FOLDERS, "max nr (%d) of folders exceeded!\n");
        return nullptr;
    }
    VyrFolderRow_ &row = gasFolders[NUMICONFOLDERS];
    if (!row.folder) row.folder = static_cast<VyrFolder_ *>(std::calloc(1, sizeof(VyrFolder_)));
    if (!row.folder) return nullptr;
    VyrFolder_ *f = row.folder;
    std::free(f->path);
    std::free(f->package_path);
    unitptr box = f->box;
    *f = VyrFolder_{};
    f->box = box ? box
                 : icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT),
                             guFolderRoot ? guFolderRoot : ROOT);
    std::free(row.name);
    row.name = dup_text(name ? name : "");
    row.first = nullptr;
    ++NUMICONFOLDERS;
    return &row;
}

/* ------------------------------------------------------------------ */
/* Registration                                                        */
/* ------------------------------------------------------------------ */

VyrIconEntry_ *MkDefEntryList(VyrIconEntry_ *entries, int n) {
    if (!entries) return nullptr;
    if (n > 0) {
        for (int i = 0; i < n - 1; ++i) entries[i].next = &entries[i + 1];
        entries[n - 1].next = nullptr;
    } else {
        for (VyrIconEntry_ *e = entries; e->def; ++e) e->next = e + 1;
    }
    return entries;
}

char *RemoveVerts(char *text) {
    if (!text) return text;
    char *w = text;
    for (const char *r = text; *r; ++r)
        if (*r != '|') *w++ = *r;
    *w = '\0';
    return text;
}

void AddReportOfNameConflict1(VyrIconEntry_ *entry, VyrIconEntry_ *existing) {
    g_report += vyr::printf_text(" newly loaded icon  \"%s\" in folder \"%s\" will be shadowed \n"
                            "   by existing icon \"%s\" in folder \"%s\"! \n%s",
                            without_verts(entry->def->label).c_str(),
                            entry->folder ? entry->folder : "",
                            without_verts(existing->def->label).c_str(),
                            existing->folder ? existing->folder : "",
                            names_note(entry, existing).c_str());
}

void AddReportOfNameConflict2(VyrIconEntry_ *entry, VyrIconEntry_ *existing) {
    g_report += vyr::printf_text(" newly loaded icon \"%s\" in folder \"%s\" will supersede \n"
                            "   existing icon \"%s\"! \n%s",
                            without_verts(entry->def->label).c_str(),
                            entry->folder ? entry->folder : "",
                            without_verts(existing->def->label).c_str(),
                            names_note(entry, existing).c_str());
}

void ReportNameConflicts(const char *folder) {
    if (g_report.empty()) return;
    rux_warning("\nWhen adding folder \"%s\":\n%s\n", folder ? folder : "", g_report.c_str());
    g_report.clear();
}

int CheckNameConflictFor(VyrIconEntry_ *entry) {
    if (!entry || !entry->def) return 0;
    for (int i = 0; i < NUMICONFOLDERS; ++i) {
        if (same(gasFolders[i].name, entry->folder)) continue;
        VyrIconEntry_ *e = find_entry(gasFolders[i], entry->icon);
        if (e && e->def->create) {
            AddReportOfNameConflict1(entry, e);
            return 1;
        }
    }
    return 0;
}

int AddIcon(VyrIconEntry_ *entry) {
    if (!entry || !entry->def) {
        error_msg(1, "AddIcon", 0, "attempting to add icon that has no definition!");
        return 0;
    }
    CheckNameConflictFor(entry);
    const int i = row_of_name(entry->folder);
    if (i < 0) {
        char text[300];
        std::snprintf(text, sizeof text, "attempting to add icon to unknown folder: \"%.200s\"!",
                      entry->folder ? entry->folder : "");
        error_msg(1, "AddIcon", 0, text);
        return 0;
    }
    VyrFolderRow_ &row = gasFolders[i];
    if (VyrIconEntry_ *old = find_entry(row, entry->icon)) {
        AddReportOfNameConflict2(entry, old);
        old->def = entry->def;
        if (entry->def->rt && (entry->def->rt->flags & VYR_DEF_SHARED) && entry != old)
            std::free(entry);
        return 1;
    }
    entry->next = nullptr;
    if (!row.first || !row.first->def) {
        row.first = entry;
    } else {
        VyrIconEntry_ *last = row.first;
        while (last->next && last->next->def) last = last->next;
        last->next = entry;
    }
    make_box_icon(row, entry);
    return 1;
}

int VyrAddIcon(VyrIconEntry_ *entry) {
    if (entry) give_runtime_record(entry->def);
    return AddIcon(entry);
}

int VyrAddCompiledFolder(VyrFolderExport_ *folder) {
    if (!folder || !folder->name) return 0;
    MkDefEntryList(folder->entries, 0);
    int i = row_of_name(folder->name);
    if (i >= 0) {
        VyrSetGroupOfFolder(&gasFolders[i], VyrCurrentFolderGroup());
        for (VyrIconEntry_ *e = folder->entries; e && e->def;) {
            VyrIconEntry_ *next = e->next;
            VyrAddIcon(e);
            e = next;
        }
        ReportNameConflicts(folder->name);
        return 0;
    }
    if (NUMICONFOLDERS >= VYR_MAX_FOLDERS) {
        error_msg(1, "vyr", VYR_MAX_FOLDERS, "max nr (%d) of folders exceeded!\n");
        return 0;
    }
    i = NUMICONFOLDERS;
    VyrFolderRow_ &row = gasFolders[i];
    row.name = dup_text(folder->name);
    row.first = folder->entries && folder->entries->def ? folder->entries : nullptr;
    rux_prog_def_builtin_lib(folder->name);
    if (row.folder) {
        std::free(row.folder->package_path);
        row.folder->package_path = dup_text(gacVyrHome);
        row.folder->group = VyrCurrentFolderGroup();
    }
    ++NUMICONFOLDERS;
    /* An entry repeating a name of the same export supersedes the earlier one. */
    VyrIconEntry_ *prev = nullptr;
    for (VyrIconEntry_ *e = row.first; e && e->def; e = e->next) {
        give_runtime_record(e->def);
        CheckNameConflictFor(e);
        VyrIconEntry_ *earlier = nullptr;
        for (VyrIconEntry_ *x = row.first; x != e; x = x->next)
            if (same(x->icon, e->icon)) earlier = x;
        if (earlier) {
            AddReportOfNameConflict2(e, earlier);
            earlier->def = e->def;
            if (prev) prev->next = e->next;
            continue;
        }
        make_box_icon(row, e);
        prev = e;
    }
    ReportNameConflicts(folder->name);
    return 0;
}

void HideIcon(RuxIconDef_ def) {
    if (def.rt) def.rt->flags |= VYR_DEF_HIDDEN;
}

/* ------------------------------------------------------------------ */
/* Lookups                                                             */
/* ------------------------------------------------------------------ */

RuxIconDef_ *searchFolderForDef(const char *icon_name, VyrFolderRow_ *row) {
    if (!row || !icon_name) return nullptr;
    VyrIconEntry_ *e = find_entry(*row, icon_name);
    return e ? e->def : nullptr;
}

const char *searchFolderForName(RuxIconDef_ *def, VyrFolderRow_ *row) {
    if (!row || !def) return nullptr;
    const char *name = nullptr;
    for_entries(row->first, [&](VyrIconEntry_ *e) { return e->def == def ? (name = e->icon) : nullptr; });
    return name;
}

const char *getIconNameByDef(RuxIconDef_ *def) {
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (const char *name = searchFolderForName(def, &gasFolders[i])) return name;
    return nullptr;
}

VyrFolderRow_ *getFolderByIconDef(RuxIconDef_ *def) {
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (searchFolderForName(def, &gasFolders[i])) return &gasFolders[i];
    return nullptr;
}

VyrFolderRow_ *VyrFindFolderByIconDef(RuxIconDef_ *def) {
    if (!def || !def->rt) return nullptr;
    const int i = def->rt->folder;
    return i >= 0 && i < NUMICONFOLDERS ? &gasFolders[i] : nullptr;
}

VyrFolderRow_ *VyrFindFolderByName(const char *name) {
    if (!name) return nullptr;
    const int i = row_of_name(name);
    return i >= 0 ? &gasFolders[i] : nullptr;
}

VyrFolderRow_ *getFolderByName(const char *name) {
    VyrFolderRow_ *row = VyrFindFolderByName(name);
    if (!row) std::fprintf(stderr, "Error: unknown folder: %s\n", name ? name : "(null)");
    return row;
}

unitptr getIconBoxFromFolderName(const char *name) {
    VyrFolderRow_ *row = getFolderByName(name);
    return row ? VyrIconBoxOfFolder(row) : nullptr;
}

RuxIconDef_ *getIconDefByName(const char *class_name, const char *folder, char **package_path) {
    if (!class_name) return nullptr;
    for (int i = 0; i < NUMICONFOLDERS; ++i) {
        VyrFolderRow_ &row = gasFolders[i];
        if (folder && !same(row.name, folder)) continue;
        RuxIconDef_ *def = searchFolderForDef(class_name, &row);
        if (!def) {
            if (folder) return nullptr;
            continue;
        }
        if (package_path) *package_path = row.folder ? row.folder->package_path : nullptr;
        if (def->rt) def->rt->folder = i;
        return def;
    }
    return nullptr;
}

int is_compiled_unit(const char *class_name, const char *folder) {
    RuxIconDef_ *def = getIconDefByName(class_name, folder, nullptr);
    return def && def->create;
}

unitptr FindPrototypeOfIcon(unitptr icon, VyrFolderRow_ **found_row) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    for (int i = 0; i < NUMICONFOLDERS; ++i) {
        unitptr box = VyrIconBoxOfFolder(&gasFolders[i]);
        for (unitptr u = box ? box->first : nullptr; u; u = u->succ) {
            VyrIcon_ *p = VyrIconRecord(u);
            if (!p || !p->def) continue;
            const bool match = !r->layout
                                   ? p->def == r->def
                                   : !p->def->create && same(p->def->label, r->label);
            if (match) {
                if (found_row) *found_row = &gasFolders[i];
                return u;
            }
        }
    }
    return nullptr;
}

int VyrInstantiateAsReference(const char *icon_name, const char *folder) {
    for (int i = 0; i < NUMICONFOLDERS; ++i) {
        if (folder && !same(gasFolders[i].name, folder)) continue;
        unitptr box = VyrIconBoxOfFolder(&gasFolders[i]);
        for (unitptr u = box ? box->first : nullptr; u; u = u->succ) {
            VyrIcon_ *p = VyrIconRecord(u);
            if (p && p->def && !p->def->create && same(p->def->label, icon_name))
                return (p->flags & VYR_ICON_BY_REF) != 0;
        }
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Display                                                             */
/* ------------------------------------------------------------------ */

void VyrRemoveHiddenIcons(void) {
    for (int i = 0; i < NUMICONFOLDERS; ++i) {
        unitptr box = VyrIconBoxOfFolder(&gasFolders[i]);
        for (unitptr u = box ? box->first : nullptr; u;) {
            unitptr next = u->succ;
            VyrIcon_ *p = VyrIconRecord(u);
            if (p && p->def && p->def->rt && (p->def->rt->flags & VYR_DEF_HIDDEN)) remove_unit(u);
            u = next;
        }
    }
}

void VyrDisplayFolder(int i) {
    if (i < 0 || i >= NUMICONFOLDERS) return;
    VyrIconWdw_ &row = gasIconWdw[VYR_MODULE_ROW];
    if (row.window >= 0) rux_raise_window(row.window);
    unitptr box = VyrIconBoxOfFolder(&gasFolders[i]);
    if (row.icon == box) return;
    giCurrentFolder = i;
    static char title[200];
    const VyrFolder_ *f = gasFolders[i].folder;
    std::snprintf(title, sizeof title, "%s %d.%d%s", gasFolders[i].name, f ? f->major : 0,
                  f ? f->minor : 0,
                  !f || !f->path                    ? " [compiled]"
                  : giPrefSaveLoadableIconsWithData ? " [loadable+D]"
                                                    : " [loadable-D]");
    row.title = title;
    row.icon = box;
    if (row.visible) VyrRedrawIconWdw(&row);
    if (VyrNewGui()) VyrRedrawBottomMenu();
}

char *VyrRemoveTrailingChar(char *text, int c) {
    if (!text) return text;
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == static_cast<char>(c)) text[n - 1] = '\0';
    return text;
}

} // extern "C"

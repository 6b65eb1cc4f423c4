/* Field descriptions of icons: the pending record filled while a creation form runs, its installation on the new icon, and the lookup by field, side and method path.
 *
 * A description is keyed by method, field and side; field numbers stay
 * below 251, the field limit of a unit side, so keys of different methods
 * never meet. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "icon_forms/icon_info.h"
#include "icons/icons.h"

namespace {

// Forms write their texts into this one shared record through SET_INFO_FOR_METHOD, INFO_FOR_INP
// and INFO_FOR_OUT; the method selected last decides where a text goes. VyrInstallInfoForIcon then
// hands the record over to the icon, or VyrDiscardPendingInfo drops it, and the pointer goes back
// to null so that the next form starts empty. One of the two has to follow a form, or its texts
// would mix with those of the next. VyrGetInfoFor reads installed records, but takes a container's
// titles from annotations.
VyrIconInfo *g_pending = nullptr;

constexpr int kPendingCapacity = 251;

// Side is the lowest bit, and method -1, the unit itself, comes first: field 3 on side 1 gives (0
// * 251 + 3) * 2 + 1 = 7, and field 3 on side 0 of method 0 gives 254 * 2 = 508.
int index_for_entry(int method, int field, int side) {
    return ((method + 1) * 251 + field) * 2 + side;
}

int find_key(const VyrIconInfo *info, int key) {
    for (int i = 0; i < info->n_entries; ++i)
        if (info->keys[i] == key) return i;
    return -1;
}

int find_method(const VyrIconInfo *info, const char *name) {
    for (int i = 0; i < info->n_methods; ++i)
        if (std::strcmp(info->methods[i], name) == 0) return i;
    return -1;
}

char *dup_text(const char *text) {
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

// The record is made on first use, so a form that states nothing leaves g_pending null.
VyrIconInfo *pending() {
    if (!g_pending) g_pending = VyrMakeIconInfo(kPendingCapacity);
    return g_pending;
}

/* The icon at or below start that represents unit. */
unitptr icon_of_unit(unitptr unit, unitptr start) {
    if (VyrUnitOfIcon(start) == unit) return start;
    for (unitptr s = start->first; s; s = s->succ)
        if (isIconUnit(s))
            if (unitptr found = icon_of_unit(unit, s)) return found;
    return nullptr;
}

/* A container's field is described by the note on it, its dialog
 * variables substituted with the container as their owner. */
const char *container_field_title(int field, int side, unitptr icon) {
    // The next call overwrites this buffer, so a caller that keeps a title must copy it. Longer
    // titles are cut to 499 characters.
    static char result[VYR_INFO_CONTAINER_MAX];
    const char *title = VyrTitleOfAnnotationForField(field, side, icon);
    if (!title) return nullptr;
    // Saved because resolving the variables works through these two globals; they are put back
    // before returning so that the lookup leaves no trace in them.
    const unitptr def_wdw = guCurrentDefWdw, var_icon = guCurrentVarIcon;
    VyrResolveVarsWithSlotsOf(icon);
    char *text = VyrSubstituteVariables("@$", title, guCurrentDefWdw);
    guCurrentDefWdw = def_wdw;
    guCurrentVarIcon = var_icon;
    std::snprintf(result, sizeof result, "%s", text ? text : title);
    std::free(text);
    return result;
}

} // namespace

extern "C" {

// Doubles the capacity, starting at 2. On failure the old list comes back with the capacity
// unchanged, which is how a caller can tell.
void **more_pointers(void **list, int *capacity) {
    const int grown = *capacity > 0 ? *capacity * 2 : 2;
    void **bigger = static_cast<void **>(std::realloc(list, sizeof(void *) * static_cast<size_t>(grown)));
    if (!bigger) return list;
    *capacity = grown;
    return bigger;
}

VyrIconInfo *VyrMakeIconInfo(int capacity) {
    auto *info = static_cast<VyrIconInfo *>(std::calloc(1, sizeof(VyrIconInfo)));
    if (!info) return nullptr;
    info->current = -1;
    info->capacity = capacity > 0 ? capacity : 0;
    if (info->capacity) {
        info->texts = static_cast<char **>(std::calloc(static_cast<size_t>(capacity), sizeof(char *)));
        info->keys = static_cast<int *>(std::calloc(static_cast<size_t>(capacity), sizeof(int)));
    }
    return info;
}

void FreeIconInfo(VyrIconInfo *info) {
    if (!info) return;
    for (int i = 0; i < info->n_entries; ++i) std::free(info->texts[i]);
    for (int i = 0; i < info->n_methods; ++i) std::free(info->methods[i]);
    std::free(info->texts);
    std::free(info->keys);
    std::free(info->methods);
    std::free(info);
}

// Selecting a known path again reuses its index, so later texts replace earlier ones under the
// same keys. Null switches back to the unit itself.
void SET_INFO_FOR_METHOD(const char *method) {
    VyrIconInfo *info = pending();
    if (!info) return;
    if (!method) {
        info->current = -1;
        return;
    }
    int m = find_method(info, method);
    if (m < 0) {
        if (info->n_methods == info->method_capacity)
            info->methods = reinterpret_cast<char **>(
                more_pointers(reinterpret_cast<void **>(info->methods), &info->method_capacity));
        // The list is still full, so growing failed; the previous selection stays in force.
        if (info->n_methods == info->method_capacity) return;
        m = info->n_methods++;
        info->methods[m] = dup_text(method);
    }
    info->current = m;
}

// A second text for the same method, field and side replaces the first. Texts are cut to 999
// characters.
void SetInfoFor(int field, int side, const char *format, va_list args) {
    char text[VYR_INFO_TEXT_MAX];
    std::vsnprintf(text, sizeof text, format, args);
    VyrIconInfo *info = pending();
    if (!info) return;
    const int key = index_for_entry(info->current, field, side);
    const int at = find_key(info, key);
    if (at >= 0) {
        std::free(info->texts[at]);
        info->texts[at] = dup_text(text);
        return;
    }
    if (info->n_entries == info->capacity) {
        // Growth runs on a local copy, and the record's capacity is set last, because it describes
        // both arrays; if the keys cannot grow, the old count still holds.
        int capacity = info->capacity;
        info->texts = reinterpret_cast<char **>(
            more_pointers(reinterpret_cast<void **>(info->texts), &capacity));
        int *keys = static_cast<int *>(std::realloc(info->keys, sizeof(int) * static_cast<size_t>(capacity)));
        if (!keys) return;
        info->keys = keys;
        info->capacity = capacity;
    }
    info->keys[info->n_entries] = key;
    info->texts[info->n_entries++] = dup_text(text);
}

void INFO_FOR_INP(int field, const char *format, ...) {
    va_list args;
    va_start(args, format);
    SetInfoFor(field, 0, format, args);
    va_end(args);
}

void INFO_FOR_OUT(int field, const char *format, ...) {
    va_list args;
    va_start(args, format);
    SetInfoFor(field, 1, format, args);
    va_end(args);
}

// Ownership of the pending record passes to the icon, and its former record is freed. With nothing
// pending the icon ends up without descriptions.
void VyrInstallInfoForIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    if (g_pending && g_pending->n_entries < g_pending->capacity) {
        const size_t n = static_cast<size_t>(g_pending->n_entries);
        // An empty record is not shrunk, since realloc to size zero may free the block.
        if (n > 0) {
            if (auto *shrunk = static_cast<char **>(std::realloc(g_pending->texts, sizeof(char *) * n))) {
                g_pending->texts = shrunk;
                g_pending->capacity = g_pending->n_entries;
            }
        }
    }
    FreeIconInfo(r->info);
    r->info = g_pending;
    g_pending = nullptr;
}

void VyrDiscardPendingInfo(void) {
    FreeIconInfo(g_pending);
    g_pending = nullptr;
}

void VyrFreeInfoOfIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    FreeIconInfo(r->info);
    // Cleared so that a later install or lookup does not touch the freed record.
    r->info = nullptr;
}

const char *VyrGetInfoFor(int field, int side, unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return nullptr;
    // A unit that refers to a method is described by that method's icon, searched from the
    // outermost icon down. If none is found, the lookup goes on with the unit itself.
    if (unitptr method = rux_ref_of_method(unit)) {
        unitptr root = icon;
        while (isIconUnit(root->host)) root = root->host;
        if (unitptr found = icon_of_unit(method, root)) {
            icon = found;
            unit = method;
        }
    }
    if (isContainer(unit)) return container_field_title(field, side, icon);
    unitptr owner = icon;
    std::string path;
    if (isIconUnit(icon->host) && VyrIconExportsMethods(icon->host)) {
        path = unit->name;
        owner = icon->host;
        // Climbs to the outermost exporting icon, whose own name stays out of the path. With c
        // inside b inside a, and both a and b exporting, the path grows from c to b:c and is
        // looked up in the record of a.
        while (isIconUnit(owner->host) && VyrIconExportsMethods(owner->host)) {
            const unitptr u = VyrUnitOfIcon(owner);
            path = std::string(u ? u->name : "") + ":" + path;
            owner = owner->host;
        }
    }
    VyrIcon_ *r = VyrIconRecord(owner);
    const VyrIconInfo *info = r ? r->info : nullptr;
    if (!info) return nullptr;
    int method = -1;
    if (!path.empty()) {
        method = find_method(info, path.c_str());
        if (method < 0) return nullptr;
    }
    const int at = find_key(info, index_for_entry(method, field, side));
    return at >= 0 ? info->texts[at] : nullptr;
}

} // extern "C"

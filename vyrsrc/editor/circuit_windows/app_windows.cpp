/* The registry of application windows: names of dialog windows that
 * icons' units open at run time, each with the widget that ends the
 * dialog's wait for the user. */
#include "circuit_windows/app_windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"

extern "C" {
// A record is blanked rather than unlinked, and a blanked one is reused where it stands, so the
// order follows when records were allocated, not when their present names were registered. Walks
// must expect records with a null name and icon.
VyrAppWindow_ *gpFirstAppWindow = nullptr;
int *gpiRegisteredWindows = nullptr;
}

namespace {

char *copy_or_null(const char *text) { return text ? rux_strdup(text) : nullptr; }

// Leaves the record in the list with its next pointer intact, so a caller may free records while
// walking the list.
void make_free(VyrAppWindow_ *r) {
    std::free(r->name);
    std::free(r->widget);
    r->name = r->widget = nullptr;
    r->icon = nullptr;
}

bool named(const VyrAppWindow_ *r, const char *name) {
    return r->name && name && std::strcmp(r->name, name) == 0;
}

/* The innermost record named like the window: its candidates' shared host
 * with the window's unit decides, later records winning among equals. */
VyrAppWindow_ *owner_of(int window) {
    const char *name = rux_find_name_of_window(window);
    unitptr u = rux_find_u_or_embeddor_from_window(window);
    VyrAppWindow_ *kept = nullptr;
    unitptr kept_host = nullptr;
    // The kept record gives way when the new shared host is the same or lies deeper. If one
    // candidate shares only the root with the window's unit and a later one shares a group inside
    // that root, the later one wins; in the reverse order the first stays.
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next) {
        if (!named(r, name)) continue;
        unitptr host = rux_shared_host(u, VyrUnitOfIcon(r->icon));
        if (!kept || host == kept_host || rux_is_subunit(host, kept_host)) {
            kept = r;
            kept_host = host;
        }
    }
    return kept;
}

} // namespace

extern "C" {

// A unit counts as its own subunit; a null on either side gives 0.
int IsSubunitOf(unitptr a, unitptr b) {
    if (!b) return 0;
    for (unitptr u = a; u; u = u->host)
        if (u == b) return 1;
    return 0;
}

int VyrRegisterAppWindow(const char *text, unitptr icon) {
    if (!icon) return 1;
    // Installed before the text is looked at, so even a blank text leaves the notification in
    // place.
    rux_set_window_notify_functions(NotifyRegistrationOfWindow, nullptr);
    if (!text) return 1;
    char name[100] = "", widget[100] = "";
    // The field widths leave room for the terminator in the 100-byte buffers, and words after the
    // second are ignored. "Login ok" gives 2 words; "Login" gives 1 and leaves the widget null.
    const int words = std::sscanf(text, "%99s %99s", name, widget);
    if (words < 1) return 1;
    const char *given = words == 2 ? widget : nullptr;
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (r->icon == icon && named(r, name)) {
            // The same name for the same icon replaces the widget alone, so "Login ok" followed by
            // "Login" drops the widget.
            std::free(r->widget);
            r->widget = copy_or_null(given);
            return 0;
        }
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (!r->name) {
            r->name = rux_strdup(name);
            r->widget = copy_or_null(given);
            r->icon = icon;
            return 0;
        }
    auto *r = static_cast<VyrAppWindow_ *>(std::calloc(1, sizeof(VyrAppWindow_)));
    if (!r) return 1;
    r->name = rux_strdup(name);
    r->widget = rux_strdup(given ? given : "");
    r->icon = icon;
    r->next = gpFirstAppWindow;
    gpFirstAppWindow = r;
    return 0;
}

void VyrUnregisterAppIcon(unitptr icon) {
    if (!icon) return;
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (r->icon == icon) make_free(r);
}

void VyrReregisterAppWindow(unitptr old_icon, unitptr new_icon) {
    VyrIcon_ *from = VyrIconRecord(old_icon), *to = VyrIconRecord(new_icon);
    if (!from || !to || !from->app_window) return;
    std::free(to->app_window);
    // The text moves instead of being copied, and the old icon's pointer is cleared so that one
    // icon owns it. The old registrations go before the new one is made, which lets it reuse a
    // blanked record.
    to->app_window = from->app_window;
    from->app_window = nullptr;
    VyrUnregisterAppIcon(old_icon);
    VyrRegisterAppWindow(static_cast<const char *>(to->app_window), new_icon);
}

int ActivateAutoExit(int window, VyrAppWindow_ *record) {
    if (!record || !IsSubunitOf(record->icon, guIconRoot)) return 0;
    unitptr u = rux_find_u_from_window(window);
    if (!u || !rux_is_input_window_unit(u)) return 0;
    rux_window_autoexit(window, record->widget);
    return 1;
}

void NotifyRegistrationOfWindow(int window) {
    const char *name = rux_find_name_of_window(window);
    // A refusal, for example because the icon is not below guIconRoot, passes the window on to the
    // next record of that name.
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (named(r, name) && ActivateAutoExit(window, r)) return;
}

void VyrActivateAutoExit(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return;
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next) {
        if (r->icon != icon || !r->name) continue;
        const int window = rux_find_window_from_title_and_host(r->name, nullptr, unit);
        if (window >= 0 && ActivateAutoExit(window, r)) return;
    }
}

int VyrUpdateArrayOfRegisteredWindows(int n) {
    int count = 0;
    for (const VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (r->name) ++count;
    // Room for the worst case, in which each named record has an open window; at least one slot,
    // so that realloc is never asked for zero bytes. With n = 3, two named records and one open
    // window, 5 slots are reserved, slot 3 is filled and 4 is returned.
    const size_t slots = static_cast<size_t>(n + count > 0 ? n + count : 1);
    if (gpiRegisteredWindows) {
        if (int *grown = static_cast<int *>(std::realloc(gpiRegisteredWindows, slots * sizeof(int))))
            gpiRegisteredWindows = grown;
        else
            return n;
    } else if (count != 0) {
        gpiRegisteredWindows = static_cast<int *>(std::malloc(slots * sizeof(int)));
        if (!gpiRegisteredWindows) return n;
    } else {
        return n;
    }
    int k = n;
    for (const VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next) {
        if (!r->name) continue;
        const int window = rux_find_window_from_title_and_host(r->name, nullptr, VyrUnitOfIcon(r->icon));
        if (window >= 0) gpiRegisteredWindows[k++] = window;
    }
    return k;
}

// Null until an update has allocated the array; a later update may move it, so fetch the pointer
// again afterwards.
int *VyrArrayOfRegisteredWindows(void) { return gpiRegisteredWindows; }

/* Window units find their hosts' windows, and the icon is drawn anew. */
void VyrFindWindowHosts(unitptr icon) {
    if (unitptr root = VyrUnitOfIcon(guRootIcon)) ctrl_unit(-38, root);
    if (unitptr u = VyrUnitOfIcon(icon)) ctrl_unit(W_REDRAW, u);
}

unitptr VyrSelectedAppIcon(int window) {
    // Icons no longer below ROOT lose their records first, so that owner_of cannot choose one of
    // them.
    for (VyrAppWindow_ *r = gpFirstAppWindow; r; r = r->next)
        if (r->icon && !IsSubunitOf(r->icon, ROOT)) make_free(r);
    if (!gpFirstAppWindow) return nullptr;
    VyrAppWindow_ *r = owner_of(window);
    if (!r) {
        // A window without an owner of its own is tried once more through the window that embeds
        // it, and the auto-exit is then set on that embedding window.
        window = rux_find_embeddor_window_of(window);
        if (window == RUX_NO_WINDOW) return nullptr;
        r = owner_of(window);
        if (!r) return nullptr;
    }
    rux_window_autoexit(window, r->widget);
    return r->icon;
}

} // extern "C"

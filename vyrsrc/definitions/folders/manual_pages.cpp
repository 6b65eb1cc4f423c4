/* Manual pages and info files shown in the editor's one manual-page window or sent to the browser, for unit kinds, for single dialog entries and for notes.
 *
 * The page window lives in the clipboard row of the window table while it
 * is shown (visible, the page unit, its window id); the main loop hands
 * that row's events to VyrExecManPage. A new page replaces the present
 * one, and the height of its text area is kept from one page to the next. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icons.h"
#include "folders/manual_pages.h"
#include "circuit_windows/window_placement.h"

extern "C" {
unitptr guCurrentManPage = nullptr;
int giPreserveCurrentManPage = 0;
int giCurrentManPageHeight = 0;
unitptr guCurrentAuxDialog = nullptr;
}

namespace {

constexpr int kPageColumns = -70;       /* at most 70 columns of text          */
constexpr int kDefaultPageHeight = -30; /* rows before a height is remembered  */
constexpr int kNoWindow = -999;         /* the clipboard row's id without page */
constexpr int kWarpTextWindows = 4;     /* warping bit of text windows          */

/* The buttons below a page: Ok, and a hint for the viewer's search. */
constexpr const char kFilePageButtons[] = "%2.3^%n %n %c%l`Ok %>Ctrl-G for Find %n";
constexpr const char kKeptPageButtons[] = "%2.3^%n %n %c%l`Ok";

std::string g_last_page_file;

std::string owned(char *text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

std::string expanded(const std::string &text) {
    char *e = rux_expand_file_name(nullptr, text.c_str());
    return e ? owned(e) : text;
}

VyrIconWdw_ &page_row() { return gasIconWdw[VYR_CLIPBOARD_ROW]; }

/* The dialog of a text viewer (its first subunit), or the unit itself. */
unitptr dialog_of(unitptr page) {
    if (page && page->first && rux_is_input_window_unit(page->first)) return page->first;
    return page;
}

int window_of(unitptr page) {
    window_t *r = rux_window_record(dialog_of(page));
    return r ? r->window : kNoWindow;
}

float *value_of(field *f) {
    return f && f->np >= 1 && f->p[0] ? static_cast<float *>(get_adr(f->p[0])) : nullptr;
}

/* The page's text widget. */
const widget_t *text_widget(unitptr page) {
    const window_t *r = rux_window_record(dialog_of(page));
    for (const widget_t *w = r ? r->widgets : nullptr; w; w = w->older)
        if (w->type == 'm') return w;
    return nullptr;
}

/* A page shorter than its window shows all its lines: its height says
 * nothing of the window the user wants, so only a page that fills its
 * text area gives the height for the next. */
void remember_height(unitptr page) {
    const int h = rux_height_of_text_widget(0, dialog_of(page));
    const widget_t *w = text_widget(page);
    const bool filled = w && w->textstate && w->textstate->rows > w->textstate->vrows;
    if (h != 0 && filled) giCurrentManPageHeight = h;
}

/* The present page goes: removed (its height kept), or only closed while
 * it is to be preserved. */
void drop_page() {
    unitptr page = guCurrentManPage;
    if (!page) return;
    remember_height(page);
    if (giPreserveCurrentManPage)
        ctrl_unit(W_CLOSE, page); /* its owner keeps it */
    else
        remove_unit(page);
    guCurrentManPage = nullptr;
    giPreserveCurrentManPage = 0;
    VyrIconWdw_ &row = page_row();
    row.visible = 0;
    row.icon = nullptr;
    row.window = kNoWindow;
    gaiIconWindows[VYR_CLIPBOARD_ROW] = kNoWindow;
}

void warp_to_ok(unitptr page) {
    if (page != guCurrentManPage || !rux_get_warping(kWarpTextWindows)) return;
    const timespec tenth = {0, 100000000};
    nanosleep(&tenth, nullptr);
    rux_warp_pointer_to_button("Ok", dialog_of(page));
}

void alert_text(const char *format, const char *name) {
    std::vector<char> text(std::strlen(format) + std::strlen(name) + 1);
    std::snprintf(text.data(), text.size(), format, name);
    AlertBox(text.data());
}

/* The directory of a folder: the named one, or the first without a name. */
const char *folder_directory(const char *folder) {
    VyrFolderRow_ *row = folder ? VyrFindFolderByName(folder) : NUMICONFOLDERS > 0 ? &gasFolders[0] : nullptr;
    return row ? VyrPathOfFolder(row) : nullptr;
}

} // namespace

extern "C" {

char *VyrFindFile(const char *name, const char *extension, const char *directories,
                  const char *subdirectory) {
    if (!name || !directories) return nullptr;
    const std::string ext = extension ? extension : "", list = directories;
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(':', at);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        if (entry.find('$') != std::string::npos) entry = expanded(entry);
        std::string path;
        const std::string tail = (subdirectory ? std::string(subdirectory) + "/" : "") + name + ext;
        if (entry[0] != '/' && entry[0] != '~') {
            if (entry.size() > 1 && entry.back() == '/') entry.pop_back();
            path = std::string(gacVyrHome) + "/" + entry + "/" + tail;
        } else {
            path = entry + "/" + tail;
        }
        path = expanded(path);
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            std::fclose(f);
            return rux_strdup(path.c_str());
        }
    }
    return nullptr;
}

const char *VyrLastManPageFile(void) { return g_last_page_file.c_str(); }

int VyrDisplayNroffManPage(const char *path, const char *title) {
    if (!path || !*path) return 0;
    FILE *stream = std::fopen(path, "r");
    if (!stream) return 0;
    int x = giVyrLeftMargin, y = -1;
    if (guCurrentManPage && rux_input_window_is_open(dialog_of(guCurrentManPage)))
        if (const window_t *r = rux_window_record(dialog_of(guCurrentManPage))) {
            x = r->x;
            y = r->y + r->height - giRuxScreenDy;
        }
    char spec[RUX_FILENAME_MAX + 64];
    std::snprintf(spec, sizeof spec, "%s %d %d 10 10", title ? title : "", x, y);
    const int menu = gasIconWdw[VYR_MENU_ROW].window;
    if (menu >= 0) rux_winset(menu);
    unitptr page = view_file(stream, 0, kPageColumns, giCurrentManPageHeight ? giCurrentManPageHeight : kDefaultPageHeight,
                             spec, " ", kFilePageButtons, ROOT);
    std::fclose(stream);
    if (!page) return 0;
    g_last_page_file = path;
    VyrSetManPage(page, 0);
    warp_to_ok(page);
    return 1;
}

void VyrManPage(const char *name) {
    if (!name || !*name) {
        rux_warning(" no filename available! \n");
        return;
    }
    if (VyrUseNetscapeViewer()) {
        const std::string html = owned(VyrFindFile(name, ".html", ".", "man/html3"));
        if (!html.empty() && VyrDisplayHTMLManPage(html.c_str())) return;
    }
    const std::string text = owned(VyrFindFile(name, ".3", ".", "man/cat3"));
    if (!text.empty()) VyrDisplayNroffManPage(text.c_str(), "Manpage:");
}

int ManPageForIcon(const char *entry, unitptr icon, VyrFolderRow_ *folder) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    RuxIconDef_ *def = r ? r->def : nullptr;
    const char *kind = def ? getIconNameByDef(def) : nullptr;
    if (!kind) return 0;
    const char *folder_name = folder ? folder->name : nullptr;
    if (!is_compiled_unit(kind, folder_name)) {
        ManPageForLoadableIcon(kind, folder_name);
        return 0;
    }
    if (!def->class_name) return 0;
    /* a kind whose class name is empty has its page under its icon name */
    const std::string cls = *def->class_name ? def->class_name : kind;
    const std::string page = entry && *entry ? cls + ":" + entry : cls;
    const char *packages = folder ? VyrPackagePathOfFolder(folder) : gacVyrHome;
    if (VyrUseNetscapeViewer()) {
        const std::string html = owned(VyrFindFile(page.c_str(), ".html", packages, "man/html3"));
        if (!html.empty() && VyrDisplayHTMLManPage(html.c_str())) return 1;
    }
    std::string text = owned(VyrFindFile(page.c_str(), ".3", packages, "man/cat3"));
    if (text.empty() && entry && *entry) {
        /* no page of its own: the class page, searched for the entry */
        text = owned(VyrFindFile(cls.c_str(), ".3", packages, "man/cat3"));
        if (!text.empty()) rux_set_initial_token(entry, 1);
    }
    if (text.empty() || !VyrDisplayNroffManPage(text.c_str(), "Manpage:"))
        alert_text(" sorry - unable to read man page %%n %s %%n", cls.c_str());
    return 1;
}

void ManPageForLoadableIcon(const char *class_name, const char *folder) {
    if (!class_name) return;
    const char *path = folder_directory(folder);
    if (!path) return;
    const std::string dir = std::string(path) + "/circuits/";
    char *newest = nullptr; /* no version asked: the newest */
    const std::string found = owned(rux_find_file_version(dir.c_str(), class_name, ".RUX:.RUX.gz", &newest));
    std::free(newest);
    const std::string file = dir + (found.empty() ? std::string(class_name) + ".RUX" : found);
    FILE *stream = found.empty() ? nullptr : OpenFile(file.c_str(), nullptr, "rgz");
    if (!stream) {
        const std::string text = std::string("cannot read definition for icon ") + class_name +
                                 "!\n(loadable folder, file " + dir + class_name + ".RUX)\n";
        error_msg(1, "vyr", 0, text.c_str());
        return;
    }
    char *page = VyrRetrieveManpage(stream);
    VyrCloseFile(stream, "rgz");
    if (!page) {
        alert_text(" sorry - no man page for %s %%n", class_name);
        return;
    }
    char spec[64];
    std::snprintf(spec, sizeof spec, "ManPage: %d -1 10 10", giVyrLeftMargin);
    unitptr view = view_text(page, 0, kPageColumns, giCurrentManPageHeight ? giCurrentManPageHeight : kDefaultPageHeight,
                             spec, " ", kKeptPageButtons, ROOT);
    if (!view) return;
    VyrSetManPage(view, 0);
    warp_to_ok(view);
}

void VyrSetManPage(unitptr page, int preserve) {
    if (page && page == guCurrentManPage) return;
    drop_page();
    if (!page) return;
    if (guCurrentAuxDialog) {
        if (!preserve) remove_unit(page); /* no one would show or free it */
        return;
    }
    guCurrentManPage = page;
    giPreserveCurrentManPage = preserve ? 1 : 0;
    VyrIconWdw_ &row = page_row();
    row.visible = 1;
    row.icon = page;
    /* a new page's text is only in its widget yet: the dialog's loop shows
     * its pins */
    ctrl_unit(T_SET_PINS, dialog_of(page));
    if (!rux_input_window_is_open(dialog_of(page))) ctrl_unit(W_OPEN, dialog_of(page));
    row.window = window_of(page);
    gaiIconWindows[VYR_CLIPBOARD_ROW] = row.window;
    VyrExecManPage();
}

void VyrExecManPage(void) {
    unitptr page = guCurrentManPage;
    if (!page || guCurrentAuxDialog || !page_row().visible) return;
    if (float *mode = page->ninp >= 1 ? value_of(page->inp[0]) : nullptr) *mode = 3;
    rux_register_window2(dialog_of(page));
    const int menu = gasIconWdw[VYR_MENU_ROW].window;
    if (menu >= 0) rux_winset(menu);
    exec_unit(page);
    const float *ok = page->nout >= 1 ? value_of(page->out[0]) : nullptr;
    if (ok && *ok == 0) return;
    rux_register_window2(nullptr);
    drop_page();
}

void VyrAuxiliaryDialog(unitptr dialog) {
    if (guCurrentAuxDialog) {
        ctrl_unit(W_CLOSE, guCurrentAuxDialog);
    } else if (dialog) {
        drop_page();
    }
    guCurrentAuxDialog = dialog;
}

void VyrCmdInfo(const char *text, const char *html) {
    std::string t = text ? text : "", h = html ? html : "";
    if (h.empty() && t.size() > 5 && t.compare(t.size() - 5, 5, ".html") == 0) {
        h = t;
        t.clear();
    }
    if (!VyrUseNetscapeViewer()) {
        if (!t.empty()) VyrDisplayNroffManPage(t.c_str(), "Info:");
        return;
    }
    auto in_browser = [](const std::string &file) {
        return !file.empty() && VyrDisplayHTMLManPage(owned(FullPath(file.c_str())).c_str()) != 0;
    };
    if (in_browser(h)) return;
    if (!t.empty() && in_browser(t + ".html")) return;
    if (!t.empty()) VyrDisplayNroffManPage(t.c_str(), "Info:");
}

} // extern "C"

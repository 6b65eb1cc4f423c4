/* First forms of routines that later parts of the editor build in full: circuit buffers, icons, folders, error dialogs, loading, code generation and the main loop.
 *
 * Each does the least that start-up, the batch run and Quit need, and says
 * so where it cannot do its job yet; the parts that build a routine in full
 * remove it from here. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files.h"
#include "dialog_fields.h"
#include "editor.h"
#include "folders.h"
#include "form_values.h"
#include "icons.h"
#include "install_icon.h"
#include "main_loop.h"

namespace {

int g_pin_info_mode = 0;

} // namespace

extern "C" {

void VyrInitErrorReporting(void) {}
void VyrErrorPrinter(const char *text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}
void VyrErrorHandler(int, int) {}
int VyrAddFoldersFromFile(const char *, const char *, int) { return 0; }
void VyrRegisterManpages(const char *) {}
void VyrRegisterExamples(const char *) {}
void VyrSetIconColors(const char *) {}
void VyrInitializeWindowPlacement(void) {}
void VyrPrintPathInfo(FILE *) {}
char *VyrAppendMenuFmt(char *format, const char *, const char *, const char *) { return format; }
void VyrRedrawBottomMenu(void) {}
int vyr_input_filter(const char *text, int letter, float *value) {
    return rux_default_filter(text, letter, value);
}
void vyr_signal_handler(void) {}
void VyrEnableErrorReport(void) {}

/* Dialog variables: a dialog's text is read as it stands, and no word is
 * one of the editor's variables. */
static char *plain_text_entry(unitptr window, int i) {
    return const_cast<char *>(vyr::text_of_field(window, i + 1));
}
void VyrSetTVALPointer(void) { pcTVAL = plain_text_entry; }
int VyrFindVariable(const char *, const char **, const char **) { return 0; }


/* Dialog variables: no icon owns any, so nothing is bound or replaced. */
unitptr guCurrentDefWdw = nullptr;
void VyrSetDesignatedHostIcon(unitptr) {}
void VyrResolveVarsWithSlotsOf(unitptr) {}
int VyrIconUsesVariables(unitptr) { return 0; }
void ReplaceVarsByValuesForWdw(int, const char *, unitptr) {}

/* Icon ids: numbered in order of installation. */
void VyrSetIconId(unitptr icon) {
    static int last_id = 0;
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->id = ++last_id;
}

/* The Define command, the container interface editor, window placement,
 * names of named units and manual pages are built by later work. */
void VyrEnableDefineFunction1(unitptr) {}
void VyrDisableDefineFunction(void) {}
void VyrMakeInterfaceDescInWdw1(unitptr, unitptr) {}
unitptr vyr_finish_window_placement(unitptr unit) { return unit; }
void VyrSetOrigName(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (r && r->unit && rux_is_named_unit(r->unit) && !r->orig_name) r->orig_name = rux_strdup(r->unit->name);
}
void VyrSetDefaultName(unitptr) {}
void ManPageForIcon(const char *, unitptr, void *) {}

/* Folder groups: every folder belongs to group 0. */
int VyrCurrentFolderGroup(void) { return 0; }
void VyrInitFolderGroups(void) {}

int IndicatesFifoInput(const char *name) {
    const char *slash = name ? std::strrchr(name, '/') : nullptr;
    const char *last = slash ? slash + 1 : name;
    return last && last[0] == ':';
}

int VyrOpenFifo(const char *name) {
    rux_error("input FIFO \"%s\": FIFO input is not available in this editor yet\n", name);
    return 0;
}

int VyrCmdLoad(char **arguments, int) {
    rux_error("Load \"%s\": circuit files cannot be read by this editor yet\n",
              arguments && arguments[0] ? arguments[0] : "");
    return 0;
}

/* Without icons there is no unit to rebuild from its dialogs. */
int VyrCmdRemake(char **) { return 0; }

int VyrCmdClear(int) {
    if (!guCircuitRoot) return 0;
    for (unitptr u = guCircuitRoot->first; u;) {
        unitptr next = u->succ;
        remove_unit(u);
        u = next;
    }
    return 1;
}

int VyrMakeCode(FILE *, FILE *, FILE *, const char *base, unitptr) {
    rux_warning("MakeCode \"%s\": code generation is not available in this editor yet\n", base);
    return 0;
}

int VyrMakeMakeFile(FILE *, const char *, const char *base, unitptr) {
    rux_warning("MakeCode \"%s\": makefiles are not written by this editor yet\n", base);
    return 0;
}

int VyrExposeEventHandler(int) { return 0; }

void VyrDisableUndo(void) {}
void vyr_rpc_cleanup(unitptr) {}
void VyrSetPinInfoMode(int mode) { g_pin_info_mode = mode; }

/* The placement text of a new window: the given title and position, as
 * the window placement of the circuit buffers' rows will choose them. */
char *window_placement(char *buffer, const char *title, int x, int y, int width, int height) {
    char *name = rux_replace_spaces(title && *title ? title : "window", '~');
    const char *shown = name && *name ? name : "window";
    if (height)
        std::sprintf(buffer, "RUX:%.200s %d %d %d %d", shown, x, y, width, height);
    else
        std::sprintf(buffer, "RUX:%.200s %d %d %d", shown, x, y, width);
    std::free(name);
    return buffer;
}

/* The input FIFO is never opened yet: there is no input to read. */
int VyrCheckFifoInput(FILE *, unitptr) { return 0; }

/* Registered application windows: the five editor windows only. */
static int g_registered_windows[VYR_NROWS] = {-1, -1, -1, -1, -1};
void VyrUpdateArrayOfRegisteredWindows(int) {}
int *VyrArrayOfRegisteredWindows(void) { return g_registered_windows; }

/* No icon owns an application window yet. */
unitptr VyrSelectedAppIcon(int) { return nullptr; }
void VyrActivateAutoExit(unitptr) {}

/* The error printer writes at once and never holds a message open. */
int VyrErrorPrinterActive(void) { return 0; }

/* The title of the icon that shows a unit, for runtime error reports:
 * the label of an icon directly below the given one. */
const char *IconTitleFromOrig(unitptr unit, unitptr icon) {
    static char title[100];
    std::snprintf(title, sizeof title, "(native RUX unit)");
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ) {
        VyrIcon_ *r = VyrIconRecord(s);
        if (r && r->unit == unit && r->label) {
            std::snprintf(title, sizeof title, "%s-%d", r->label, r->serial < 0 ? -r->serial : r->serial);
            break;
        }
    }
    return title;
}

/* Opening icons, highlights, the wire editor, manual pages and the notes'
 * commands come with later work. */
void VyrNoHighlights(unitptr) {}
void VyrCloseIcon(void) {}
void VyrEditWire(unitptr, int) {}
void VyrExecManPage(void) {}
void VyrDoAnnotationCommands(void) {}

/* The Alt commands on selected icons. */
void VyrModifySelectedIcon(void) {}
void VyrExecuteSelectedIcon(void) {}
void VyrOpenSelectedIcon(void) {}
void VyrToggleIgnoreSelectedIcons(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (unitptr s = shown ? shown->first : nullptr; s; s = s->succ)
        if (isIconUnit(s) && isSelected(s))
            if (unitptr u = VyrUnitOfIcon(s)) u->flags ^= 0x40000u;
}
void VyrWrapSelectedUnits(void) {}
void VyrUnwrapUnits(void) {}
void VyrSwapSelectedUnits(void) {}
void VyrParametersForSelectedIcon(void) {}

/* Folders added after start-up bring no manual pages or examples yet. */
void VyrRegisterManpagesForFolders(int) {}
void VyrRegisterExamplesForFolders(int) {}
void VyrReinitializeWindowPlacement(void) {}

/* Commands of the menu that later work builds. */
char *gpcInfoHTMLFile = nullptr, *gpcInfoTextFile = nullptr;
void VyrSearchPattern(unitptr) {}
void VyrDisplayHTMLManPage(const char *) {}
int VyrDisplayNroffManPage(const char *, const char *) { return 0; }
void VyrNameSelectedIcon(void) {}
void VyrNameIconAtPos(int, int) {}
void VyrDefineUnit(unitptr) {}
void VyrAddAnnotation(int, int, unitptr) {}
void VyrGenerateHtmlDoc(unitptr) {}
unitptr VyrDoFolderButtonAction(int, const char **, unitptr menu) { return menu; }
void VyrUpdateScopes(int, unitptr) {}
void VyrDisableArrayIndexSubstitution(void) {}
void VyrEnableArrayIndexSubstitution(void) {}
void VyrCopyUserWdws(unitptr, unitptr) {}
void VyrGlobalVarIcon(unitptr) {}

int VyrCmdSave(const char *, unitptr) {
    rux_error("Save: circuit files cannot be written by this editor yet\n");
    return 0;
}

/* Moves the selected icons of source, with their units, into destination,
 * where they stay selected; wires and notes stay behind, and the
 * variables are not rebound. The
 * number moved; 0 when the destination is the source or lies inside a
 * moved icon. */
int VyrMoveIcons(unitptr source, unitptr destination, const char *) {
    if (!isIconUnit(source) || !isIconUnit(destination) || source == destination) return 0;
    std::vector<unitptr> moving;
    for (unitptr s = source->first; s; s = s->succ)
        if (isIconUnit(s) && isSelected(s)) moving.push_back(s);
    for (unitptr d = destination; d; d = d->host)
        for (unitptr m : moving)
            if (d == m) return 0;
    unitptr target = VyrUnitOfIcon(destination);
    for (unitptr m : moving) {
        if (unitptr u = VyrUnitOfIcon(m)) change_host(u, target);
        change_host(m, destination);
    }
    return static_cast<int>(moving.size());
}

/* Copies of icons need the circuit writer and reader round trip. */
int VyrCopySelectedIcons(unitptr, unitptr) {
    rux_warning("Copy: copies of icons are not made by this editor yet\n");
    return 0;
}

/* Modifying icons brings subicons in line with their units. */
void VyrCheckAndUpdateSubIcons(unitptr) {}

/* By-reference icons need the directory folders: none is built yet, so the
 * reader keeps such a block as a dummy. */
unitptr icon_unit_by_ref(FILE *, int, int, const char *, const char *, const char *, const char *,
                         unitptr) {
    return nullptr;
}

} // extern "C"

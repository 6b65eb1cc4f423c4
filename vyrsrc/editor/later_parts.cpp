/* First forms of routines that later parts of the editor build in full: circuit buffers, icons, folders, error dialogs, loading, code generation and the main loop.
 *
 * Each does the least that start-up, the batch run and Quit need, and says
 * so where it cannot do its job yet; the parts that build a routine in full
 * remove it from here. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <cstdlib>
#include <cstring>

#include "circuit_files.h"
#include "dialog_fields.h"
#include "editor.h"
#include "icons.h"

namespace {

int g_pin_info_mode = 0;

} // namespace

extern "C" {

void VyrInitFunctions(void) { VyrOpenFile = OpenFile; }

void VyrInitializeCompiledFolders(void) {}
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
void VyrRemoveHiddenIcons(void) {}
void VyrArrangeIcons(void) {}
void VyrRegisterFunctionKeys(void) {}
void VyrPrintPathInfo(FILE *) {}
char *VyrAppendMenuFmt(char *format, const char *, const char *, const char *) { return format; }
void VyrRedrawBottomMenu(void) {}
int vyr_input_filter(const char *text, int letter, float *value) {
    return rux_default_filter(text, letter, value);
}
void vyr_signal_handler(void) {}
void VyrEnableErrorReport(void) {}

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

/* Waits for events and hands those of the command menu to it; Quit is the
 * one command carried out. */
void VyrMainLoop(void) {
    for (;;) {
        XEvent event;
        rux_wait_for_event(&event);
        if (!guMenue) continue;
        const int menu = rux_find_window_from_u(guMenue);
        if (menu <= 0 || rux_XWindow_of(menu) != event.xany.window) continue;
        rux_put_back_event(&event);
        exec_unit(guMenue);
        const float *quit = vyr::value_cell(guMenue, 0, 19);
        if (quit && *quit > 0) VyrQuit();
    }
}

void VyrDisableUndo(void) {}
void vyr_rpc_cleanup(unitptr) {}
void VyrSetPinInfoMode(int mode) { g_pin_info_mode = mode; }
int VyrUserBreak(void) { return 0; }

/* The registered name of a definition: the folder registry gives it; until
 * then the definition's own class name. */
const char *getIconNameByDef(RuxIconDef_ *def) { return def ? def->class_name : nullptr; }

/* Whether a definition is the plain container's: its creation form tells
 * once the compiled folders exist; until then its class name. */
int VyrIsContainerDef(RuxIconDef_ *def) {
    return def && def->class_name && std::strcmp(def->class_name, "container") == 0;
}

/* Whether a popup command list is the default one. */
int VyrTestDefaultCommands(const char *text) {
    return text && std::strcmp(text, "Adapt,Define,Name,Save,Load,Misc") == 0;
}

/* The wire records of a block: the wire unit reads them; until it exists
 * the "WIRE" line and the "CONNECTIONS:" line are passed over and no wire
 * is made. */
int giShiftOfCopy = 25;
int load_wire_unit(FILE *stream, unitptr) {
    VyrSkipComments(stream);
    char *line = nullptr;
    size_t capacity = 0;
    if (VyrReadLine(stream, &line, &capacity)) {
        VyrSkipComments(stream);
        if (giNewFormat && skip_white_space(stream) == 'C') VyrReadLine(stream, &line, &capacity);
    }
    std::free(line);
    return 0;
}

/* The queue order of a container's icons, wires and notes: the icons are
 * placed in it once the ordering is built; until then a new member stays
 * where it was appended. */
void RepositionLastIcon(unitptr) {}

/* By-reference icons need the directory folders: none is built yet, so the
 * reader keeps such a block as a dummy. */
unitptr icon_unit_by_ref(FILE *, int, int, const char *, const char *, const char *, const char *,
                         unitptr) {
    return nullptr;
}

} // extern "C"

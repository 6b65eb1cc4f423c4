/* The editor's shared state and the calls its modules make of one another.
 *
 * Names that folder plug-ins, generated programs or later parts of the
 * editor reach by symbol have C linkage; the program is linked with its
 * symbols exported, so plug-ins opened at run time bind to them. */
#ifndef VYR_EDITOR_H
#define VYR_EDITOR_H

#include <pthread.h>
#include <cstdio>

#include "define_windows.h"
#include "dialog_variables.h"
#include "rux_all.h"

extern "C" {

/* ------------------------------------------------------------------ */
/* The table of the five editor windows                                */
/* ------------------------------------------------------------------ */

/* One editor window row: 0 modules, 1 clipboard, 2 circuit, 3 wire
 * editor, 4 command menu. */
typedef struct VyrIconWdw_ {
    int index;         /* the row (0 to 4)                                */
    const char *title; /* window title                                    */
    const char *popup; /* method letters the icons of this window offer   */
    int level;         /* level counter of the displayed icon             */
    int window;        /* window id, -1 while none is open                */
    int visible;       /* 1 when the window is shown                      */
    int unused;        /* a word nothing reads                            */
    int background;    /* background colour index                         */
    int x, y;          /* lower left corner on the screen in pixels       */
    int width, height; /* size in world units                             */
    unitptr icon;      /* the displayed icon                              */
} VyrIconWdw_;

enum { VYR_MODULE_ROW = 0, VYR_CLIPBOARD_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW, VYR_MENU_ROW };
#define VYR_NROWS 5

extern VyrIconWdw_ gasIconWdw[VYR_NROWS];
extern int gaiIconWindows[VYR_NROWS];

/* ------------------------------------------------------------------ */
/* Globals set at start-up                                             */
/* ------------------------------------------------------------------ */

#define VYR_CIRCUITS 5 /* circuit buffers */

extern int giEmbedMode, giDoHide, giNetscape, giLoadWhichVersion, giIgnoreData, giTraceLoading;
extern float gfVyrXScale, gfVyrYScale;
extern int giModuleWdwOn, giCircuitWdwOn, giWireEditWdwOn;
extern char *gpcTestOutput;           /* test output file, "" without test mode  */
extern char *gpcVyrAlternateHomePath; /* -HOME, NULL when not given             */
extern char gacVyrHome[RUX_FILENAME_MAX];
extern int giPrefSteps, giPrefAdapt, giPrefHide, giPrefTrace, giPrefConfirm, giPrefSnap;
extern int giPrefSaveLoadableIconsWithData;
extern int giCurrentCircuit;
extern const char **gppcCommands;
extern const char *gapcCommands[20];
extern const char *gapcShortCommands[20];
extern pthread_t gMainThread;
extern unitptr guIconRoot, guRootIcon, guCircuitRoot;
extern unitptr guMenue, guPrefs, guF1Window, guHideWindow, guQueryLoadFile, guDefaultDefWdw;
extern FILE *gfpFifo;
extern int giCompactMenu, giConfirmCancel, LINE_DX;

/* the dialog formats of start-up */
extern const char *gpcPrefs, *gpcControl, *gpcExit, *gpcF1Window, *gpcHideWindow;
extern const char *pcQueryLoadWdwFmt, *pcQuerySaveWdwFmt, *pcQueryCodeWdwFmt, *pcQueryPrintWdwFmt;

/* ------------------------------------------------------------------ */
/* Start-up (vyr_main and its helpers)                                 */
/* ------------------------------------------------------------------ */

void vyr_main(int argc, char **argv) __attribute__((noreturn));
int VyrNewGui(void);
int VyrExactVersion(void);
int VyrClosestVersion(void);
int VyrUseNetscapeViewer(void);
int VyrTestMode(void);
void VyrWarpPointerToButton(unitptr unit);
void VyrWarpWindowButton(void);
void vyr_mallinfo(int n);
char *remove_quot_marks(char *text);
void FollowScript(const char *file);
int VyrSetNewPrefs(void);
void VyrUpdatePinInfoModeInPrefs(int mode);
void VyrSetLabelColors(const char *cmd, const char *folder);
const char *VyrCmdLabelColor(void);
const char *VyrFolderLabelColor(void);
const char *VyrContainerLabelColor(void);
void VyrReadPrefs(void);

/* status file and clean-up */
int SaveStatus(const char *path, unitptr prefs, unitptr load, unitptr save, unitptr code,
               unitptr print);
int VyrReadStatus(const char *path, unitptr prefs, unitptr load, unitptr save, unitptr code,
                  unitptr print);
void vyr_cleanup(void);

/* test mode */
void InitTestMessage(const char *name);
int TestMessage(int phase);

/* ------------------------------------------------------------------ */
/* Dialog format analysis                                              */
/* ------------------------------------------------------------------ */

int num_input_entries_of_fmt(const char *format);
int num_input_entries_of(unitptr dialog);
int num_text_entries_of(unitptr dialog);
int input_win_itemtype_at(int i, unitptr dialog);
int find_input_win_item_at(int i, unitptr dialog, int *text_field, int *value_index);
int findTextFieldOfNumVal(int k, const char *format);
int VyrIsGlobalVar(const char *kind, int i, unitptr dialog);
void simplifyNumVals(unitptr dialog);
char *stripWdwFmt(char *result, const char *format, const char *keep);
int copy_input_window_items(int skip, int limit, unitptr destination, unitptr source);

/* ------------------------------------------------------------------ */
/* Command menu and query dialogs                                      */
/* ------------------------------------------------------------------ */

unitptr VyrCreateMenuUnit(int n, const char **labels);
void VyrRemoveMenuUnit(unitptr unit);
void VyrEnableCompactMenu(void);
void VyrDisableCompactMenu(void);
int VyrCompactMenu(void);
int strlen1(const char *text);
unitptr ButtonColumn(const char **labels, unitptr host);
unitptr makeQueryWdw(const char *title, const char *format);
unitptr makeQueryWdw1(const char *title, const char *format);
int QueryLoop2(unitptr dialog, int close_mode, int creation);
int QueryLoop(unitptr dialog);
int QueryLoop1(unitptr dialog, int close_mode);
int VyrDialogToCreateIcon(unitptr dialog);
int VyrDialogToCreateIcon1(unitptr dialog, int close_mode);
int VyrQueryWdwValuesDiffer(unitptr a, unitptr b, int skip);
void VyrConfirmCancel(int flag);
int VyrQueryFile(unitptr dialog);
unitptr InfoBox(const char *text);
/* An information box run once and removed; a batch run only reports it. */
void VyrShowInfo(const char *text);
int AlertBox(const char *text);
unitptr ChooseBox(const char *text);
void VyrStorePointer(void);
void VyrRestorePointer(void);

/* ------------------------------------------------------------------ */
/* File access                                                         */
/* ------------------------------------------------------------------ */

#define VYR_NAME_MAX   500 /* expanded names of OpenFile, with ".gz": 499 characters */
#define VYR_PIPE_SLOTS 256

FILE *OpenFile(const char *name, char **found, const char *mode);
int VyrCloseFile(FILE *stream, const char *mode);
/* Closes the write streams of a data file and its circuit file together:
 * both are replaced, data first, only when both are complete; else
 * neither (a circuit that cannot replace its file puts the old data back).
 * 0 on success; on failure *circuit_failed (may be null) tells whether it
 * was the circuit file's write or replacement that failed. */
int VyrClosePair(FILE *data, FILE *circuit, int *circuit_failed);
/* The line that follows the end-of-file marker of a data file and of its
 * circuit file written as a pair (readers stop before it); a new one for
 * each pair. */
const char *VyrNewPairStamp(void);
/* The stamp after the end-of-file marker of a file into buffer ("" when
 * there is none); 0 when the file cannot be read. */
int VyrPairStampOf(const char *path, char *buffer, size_t size);
/* Closes a stream of OpenFile without replacing the file it was to write. */
void VyrDiscardFile(FILE *stream);
FILE *VyrFopen(const char *name, char **found, const char *mode);
char *VyrFileExists(const char *base, const char *const *suffixes);
char *VyrFileExists1(const char *base, const char *const *suffixes);
const char *VyrHasSuffixFromList(const char *name, const char *const *suffixes);
char *VyrPathFromFile(const char *name);
char *mkBaseName(char *buffer, const char *name);
int VyrExpandName(char *buffer, const char *name); /* buffer: VYR_NAME_MAX bytes; 0 refused */
char *VyrEscapePercent(const char *text);          /* "%" doubled for dialog texts (new text) */
void mkFileNames(const char *name, char *circuit, char *data, char *help);
/* CountLinesInFmt is the library's (rux_windows.h). */
int CountLinesInTxt(const char *text);
int findWdwHeight(const char *format);
int VyrOpenPipeCount(void);
FILE *VyrOpenReplacing(const char *path); /* silent "W": closed through VyrCloseFile */

/* ------------------------------------------------------------------ */
/* Error reporting: diagnostics as dialogs, per-thread suppression,     */
/* and the collector of one alert text                                 */
/* ------------------------------------------------------------------ */

void VyrInitErrorReporting(void);
void ErrorPrinter(const char *text);
void ErrorHandler(int warnings, int errors);
void VyrEnableErrorReport(void);
void VyrDisableErrorReport(void);
void DisableErrorReportFor(char *text); /* takes the heap text over */
int VyrErrorReportEnabledFor(const char *text);
int VyrErrorReportEnabled(void);
char *ReformatErrorMessage(const char *text); /* a new heap text, null for null */
unitptr getErrorIconFromOrig(unitptr unit);
/* mode 1 appends, -1 puts in front, 0 takes (the text taken is freed at the next take) */
char *VyrCollectErrorMsg(const char *text, int mode);
void VyrDisplayError(unitptr icon);

/* ------------------------------------------------------------------ */
/* Routines of later parts of the editor (later_parts.cpp holds their  */
/* first, smallest forms; the parts that build them replace them)      */
/* ------------------------------------------------------------------ */

void VyrInitFunctions(void);
void VyrMakeCircuitBuffer(int n);
void VyrSelectCircuitBuffer(int n);
void VyrInitializeCompiledFolders(void);
void VyrSetIconColors(const char *name);
void VyrInitializeWindowPlacement(void);
void VyrRemoveHiddenIcons(void);
void VyrRegisterFunctionKeys(void);
void VyrPrintPathInfo(FILE *stream);
char *VyrAppendMenuFmt(const char *menuFmt, int *buttons, const char *closedColour, const char *labelColour,
                       const char *folderColour);
void VyrDefaultRedraw(int window);
void VyrRedrawBottomMenu(void);
int VyrRedrawIconWdw(VyrIconWdw_ *row);
void vyr_signal_handler(void);
void VyrSetCurrentCircuit(int n);
int IndicatesFifoInput(const char *name);
int VyrOpenFifo(const char *name);
int VyrCmdLoad(char **arguments, int mode);
int VyrCmdRemake(char **arguments);
int VyrCmdClear(int mode);
int VyrCmdSave(const char *name, unitptr dialog); /* name null: the Save dialog asks */
int VyrMakeCode(FILE *source, FILE *header, FILE *templ, const char *base, unitptr icon);
int VyrMakeMakeFile(FILE *makefile, const char *templ, const char *base, unitptr icon);
int VyrExposeEventHandler(int window);
void VyrMainLoop(void) __attribute__((noreturn));
void VyrSetBusyCursor(void);
void VyrSetNormalCursor(void);
void VyrDisableUndo(void);
void vyr_rpc_cleanup(unitptr icon);
/* Remote icons: icons of proxies of units on a unit server. */
int isRemoteIcon(unitptr icon);
const char *getRemoteHostOf(unitptr icon); /* text owned by the creation dialog */
unitptr fetch_remote_icon(unitptr icon);   /* the local icon, icon itself, or null */
void VyrSetPinInfoMode(int mode);

/* The circuit reader's format switch (1: the present form) and the
 * horizontal stretch factor applied to x positions read. */
extern int giNewFormat;
float VyrXStretchFactor(void);
void VyrSetXStretchFactor(float factor);

/* Writes the placement text "RUX:name x y width [height]" of a new window
 * into buffer (RUX_PLACEMENT_MAX bytes) and returns it. */
char *window_placement(char *buffer, const char *title, int x, int y, int width, int height);

/* Quit from the command menu: the Exit dialog, then the status file and
 * the clean-up; returns only when the user cancelled. */
void VyrQuit(void);
}

namespace vyr {
/* The editor's own dialogs are made through the wrappers that record a
 * source position for messages; the editor's sources are not the user's,
 * so the position in force before comes back when the scope ends. */
struct KeepSourcePosition {
    int line = ERROR_LINE;
    const char *file = ERROR_FILE;
    KeepSourcePosition() = default;
    KeepSourcePosition(const KeepSourcePosition &) = delete;
    KeepSourcePosition &operator=(const KeepSourcePosition &) = delete;
    ~KeepSourcePosition() {
        ERROR_LINE = line;
        ERROR_FILE = file;
    }
};
} // namespace vyr

#endif

/* The room circuit_files/ owns circuits as files: the circuit buffers, the
 * writer, the block and header readers with their shared state, dummy icons,
 * reading unit data, file access with compression and safe replacement, the
 * names derived from a circuit name and the opening of directories.
 */
/* Circuit files: the writer, the reader, dummy icons, the note unit and
 * the circuit buffers, as the rest of the editor calls them. */
#ifndef VYR_CIRCUIT_FILES_H
#define VYR_CIRCUIT_FILES_H

#include <cstdio>

#include "editor.h"
#include "icons/icons.h"

extern "C" {

/* ------------------------------------------------------------------ */
/* File markers                                                        */
/* ------------------------------------------------------------------ */

#define VYR_END_OF_CIRCUIT "##_____END_OF_CIRCUIT_____"
#define VYR_BGN_OF_DATA    "##_____BGN_OF_RUXDATA_____"
#define VYR_END_OF_FILE    "##_____END_OF_RUXFILE_____"
#define VYR_BGN_OF_POSINFO "##_____BGN_OF_POSINFO_____"
#define VYR_END_OF_POSINFO "##_____END_OF_POSINFO_____"
#define VYR_MAX_NESTING    100 /* nesting levels the anchor counters keep */

/* ------------------------------------------------------------------ */
/* Writer                                                              */
/* ------------------------------------------------------------------ */

int VyrSaveCircuit(FILE *stream, unitptr icon);
int SaveCircuit(FILE *stream, int mode, unitptr icon);
int VyrSaveIcon(FILE *stream, unitptr icon);
int SaveIcon(FILE *stream, int mode, unitptr icon);
int SaveIcon0(FILE *stream, int mode, const char *top_name, unitptr unit);
int save_icon_unit(FILE *stream, unitptr icon);
void aux_write_text_lines(FILE *stream, int indent, const char *text);
int PrependManpage(FILE *stream, unitptr icon);
int SaveData(FILE *stream, unitptr icon);
int VyrWritePosInfoSection(FILE *stream, unitptr icon);
const char *IdStrOfIcon(int index);
void WriteHTMLSubunitList(FILE *stream, unitptr icon);
int ContainsByReferenceSubicons(unitptr icon);
unitptr TopmostReferenceUnitContaining(unitptr unit, unitptr top);
unitptr TopmostUnitContaining(unitptr unit, unitptr top);
unitptr ReferencesName(const char *name, const char *folder, int major, unitptr icon);
const char *GetFolderAndVersionNumbers(int *major, int *minor, unitptr icon);
/* The root of an icon tree: an icon without definition outside any icon. */
int VyrIsIconTreeRoot(unitptr icon);
/* The class an icon is written under: "thread_box", the definition's
 * name, the class of a dummy, or null. */
const char *VyrClassOfIcon(unitptr icon);

/* ------------------------------------------------------------------ */
/* Reader                                                              */
/* ------------------------------------------------------------------ */

extern int giNewFormat;
int load_icon_unit(FILE *stream, unitptr host);
/* The header readers return the block's interface text (module state, valid
 * until the next header is read; not freed by the caller), or null. */
char *VyrReadHeaderInfo(FILE *stream, unsigned long *flags, int *ops1, int *ops2, int *cancel,
                        unitptr icon);
char *VyrReadHeaderInfo1(FILE *stream, unsigned long *flags, int *ops1, int *ops2, int *cancel,
                         unitptr icon);
char *VyrReadHeaderInfo2(FILE *stream, unsigned long *flags, int *ops1, int *cancel,
                         unitptr icon);
int ReadStatusInfo(FILE *stream);
char *aux_read_text_lines(FILE *stream, const char *first);
int skip_white_space(FILE *stream);
int VyrSkipComments(FILE *stream);
int VyrSkipHtmlEntries(FILE *stream);
int SkipHTMLSubunitList(FILE *stream);
int VyrSkipDefsForClassContainer(FILE *stream);
int VyrSkipDelimiter(FILE *stream);
int VyrSubiconFollows(FILE *stream);
int VyrWireFollows(FILE *stream);
int VyrAnnotationFollows(FILE *stream);
int VyrEndOfUnit(FILE *stream, const char *cls);
int isSubcircuit(const char *word);
int iIsByReference(const char *word);
int VyrStrnOfSameChar(const char *text, int c, int n);
int VyrStrOfSameChar(const char *text, int c);
const char *VyrFormatInfo(void);
void VyrSetXStretchFactor(float factor);
float VyrXStretchFactor(void);
void VyrSetDefaultStretchFactors(void);
int VyrStretchX(int x); /* x times the stretch factor, truncated toward zero */
/* Reads one line of any length without its line break; 0 at end of file. */
int VyrReadLine(FILE *stream, char **line, size_t *capacity);
/* Resets the reader's module state before a new top-level read. */
void VyrResetReader(void);
/* The file's editor and library versions from the last status line. */
void VyrFileVersions(int *vyr_major, int *vyr_minor, int *rux_major, int *rux_minor);

/* ------------------------------------------------------------------ */
/* Dummy icons                                                         */
/* ------------------------------------------------------------------ */

typedef struct VyrDummyRecord_ {
    char *cls;      /* the class the dummy stands for          */
    char *begin;    /* "\nBEGIN <class> { "                     */
    char *block;    /* anchor, the lines read, the closing "#"  */
    char *data;     /* the unit's data section, or null        */
    int old_format; /* read from the old format                */
} VyrDummyRecord_;

unitptr dummy_icon(FILE *stream, int x, int y, const char *cls, const char *folder,
                   const char *folder_version, const char *icon_version, unitptr host);
int isDummyIcon(unitptr icon);
int rux_is_dummy_unit(unitptr unit);
const char *class_of_dummy_unit(unitptr unit);
const char *VyrWrittenClassOfDummy(unitptr unit); /* "[DUMMY_UNIT]" for old ones */
int HasOldFormatDummyUnit(unitptr icon);
int VyrModifyDummyIcon(unitptr icon);
int save_dummy_icon(FILE *stream, unitptr icon);
int remove_dummy_icon(unitptr icon);
int ctrl_dummy_icon(int mode, unitptr icon);
int save_dummy_unit(FILE *stream, unitptr unit);
int load_dummy_unit(FILE *stream, unitptr unit);
int remove_dummy_unit(unitptr unit);
int exec_dummy_unit(unitptr unit);
/* Dummies made so far in this run. */
int VyrDummyCount(void);

/* ------------------------------------------------------------------ */
/* Annotations                                                         */
/* ------------------------------------------------------------------ */

#define VYR_NOTE_LOCATION    0x003
#define VYR_NOTE_ORIENTATION 0x00c
#define VYR_NOTE_SIZE        0x030
#define VYR_NOTE_BULLET      0x040
#define VYR_NOTE_SELECTED    0x080
#define VYR_NOTE_CCOMMENT    0x100
#define VYR_NOTE_FRAMED      0x200
#define VYR_NOTE_COMMAND     0x400
#define VYR_NOTE_HIGHLIGHTED 0x800

typedef struct VyrNoteRecord_ {
    int n;          /* number of notes                           */
    int *x, *y;     /* anchors in circuit coordinates            */
    int *flags;     /* VYR_NOTE_* bits                           */
    char **text;    /* note texts (owned)                        */
    char **comment; /* comment texts (owned)                     */
    unitptr unit;   /* the annotation unit                       */
} VyrNoteRecord_;

unitptr annotation_unit(unitptr host);
VyrNoteRecord_ *VyrNoteRecordOf(unitptr unit);
int VyrIsAnnotationUnit(unitptr unit);
unitptr VyrAnnotationUnitOf(unitptr container);
int VyrGetNumAnnotationsInQueue(unitptr container);
int realloc_annotation_var(VyrNoteRecord_ *record, int n);
int VyrAppendAnnotation(VyrNoteRecord_ *record, int x, int y, int flags, const char *text,
                        const char *comment);
void VyrRemoveAnnotation(int i, VyrNoteRecord_ *record);
int exec_annotation_unit(unitptr unit);
int adapt_annotation_unit(unitptr unit);
int ctrl_annotation_unit(int mode, unitptr unit);
/* The "NAME: " notes of every container at or below icon name it (-51). */
void VyrApplyNameNotes(unitptr icon);
int save_annotation_unit(FILE *stream, unitptr unit);
int load_annotation_unit(FILE *stream, unitptr host);
int remove_annotation_unit(unitptr unit);
int getAnnotationLocation(int i, VyrNoteRecord_ *record);
int getAnnotationOrientation(int i, VyrNoteRecord_ *record);
int getAnnotationSize(int i, VyrNoteRecord_ *record);
int isAnnotationCommand(int i, VyrNoteRecord_ *record);
int AnnotationIsHighlighted(int i, VyrNoteRecord_ *record);
int setAnnotationHighlight(int on, int i, VyrNoteRecord_ *record);
void setAnnotationCommand(int on, int i, VyrNoteRecord_ *record);
void setAnnotationFrame(int on, int i, VyrNoteRecord_ *record);
void setAnnotationAttributes(int location, int orientation, int size, int bullet, int ccomment,
                             int i, VyrNoteRecord_ *record);
const char *StrDefinesManpage(const char *text);
const char *StrDefinesCommand(const char *text);
char *VyrIconManpageDefinesIdent(unitptr icon);
int VyrSelectAnnotationsInRegion(float x0, float y0, float x1, float y1, unitptr unit);
int VyrDeselectAnnotations(unitptr container, int redraw);
int VyrSelectsNoAnnotation(float x, float y, unitptr container);
/* The text box of note i (frame: widened for PostScript and HTML), its
 * stroke length, and the sign code; text null: the note's own. */
int getAnnoteFrameOrBoundingBox(int frame, float *x0, float *y0, float *x1, float *y1,
                                float *length, int i, VyrNoteRecord_ *record, const char *text);
/* 1 inside the text box, 2 near the anchor, else 0. */
int isSelectedAnnotation(float x, float y, int i, VyrNoteRecord_ *record);
int VyrTranslateSelectedAnnotations(float dx, float dy, float w, float h, unitptr unit);
int ToggleAnnotationSelectState(int i, unitptr unit);
int VyrMoveAnnotations(unitptr from, unitptr to);
int VyrCopySelectedAnnotations(unitptr from, unitptr to);
int VyrMoveAllAnnotations(unitptr from, unitptr to);
unitptr VyrCopyOfAnnotationUnit(unitptr unit, unitptr host);
void VyrPrintManText(FILE *stream, int with_comment, unitptr container);
void VyrPrintAnnotations(FILE *stream, const char *indent, unitptr unit, unitptr icon);
/* HTML of the notes: image-map areas pointing into the notes page, and the page. */
void VyrAddAreaTagsForAnnotation(FILE *stream, int height, const char *page, unitptr unit);
void VyrHTMLDocAnnotationUnit(FILE *stream, const char *colour, unitptr unit);
/* While the circuit window is handled: the text of the container's note
 * whose anchor lies on its field (index, output 0 or 1) as the circuit
 * window draws the container's own fields; null when none. */
const char *VyrTitleOfAnnotationForField(int field, int output, unitptr container);
extern int giShiftOfCopy; /* the shift of copies (wires, notes) */

/* ------------------------------------------------------------------ */
/* Circuit buffers                                                     */
/* ------------------------------------------------------------------ */

typedef struct VyrCircuitBuffer_ {
    unitptr root_icon;       /* shown as the circuit's top              */
    unitptr root;            /* the circuit root container in ROOT      */
    char *example_dir;       /* "$EXAMPLE_DIR" of the buffer, or null   */
    char *load_dir;          /* "$LOAD_DIR" of the buffer, or null      */
    char *name;              /* last path component of the file         */
    int free_flag;           /* the next whole-circuit load may take it */
    int unmodifiable;        /* displayed circuit inside a by-reference */
    int autostart_disabled;  /* no _init methods after loading          */
} VyrCircuitBuffer_;

extern VyrCircuitBuffer_ gasCircuit[VYR_CIRCUITS];
extern int giDisableAutoStart;

int VyrGetCurrentCircuit(void);
unitptr VyrGetRootIconOfCircuit(int n);
void LabelCircuitBuffer(int n, const char *label);
const char *VyrGetCircuitName(void);
const char *VyrSetCircuitName(const char *file);
void UpdateCircuitWindowTitle(const char *name);
const char *VyrGetCircuitPath(void);
int VyrGetCircuitOf(unitptr icon);
void VyrNewCircuitRoot(unitptr unit);
void VyrEnableAutoStart(void);
void VyrDisableAutoStart(void);
int VyrAutoStartEnabled(void);
int VyrFindCircuitBuffer(const char *name);
int VyrMarkCircuitBufferAsFree(int free_flag, int n, int ask);
int QueryPermission(int current);
int VyrConfirmedClearOfCurrentCircuit(int ask);
int VyrRedefineLoadPath(const char *dir);
int VyrRedefineExamplePath(const char *dir);
/* Loads the example circuit of the icon's kind from the folder (a VyrFolderRow_). */
void VyrLoadExampleFor(unitptr icon, void *folder);
void VyrDefineDefaultExampleDir(void);
int VyrUpdateLoadPathFor(unitptr icon, const char *dir);
int VyrReplaceToken(unitptr icon, const char *token, const char *value, int mode);
int VyrReplaceToken_1(unitptr icon, const char *token, const char *value);
int ReplaceTokenForWdw(unitptr window, const char *token, const char *value);
char *VyrStrSubst(const char *text, const char *token, const char *value);
int VyrLoadPathOkForSave(unitptr icon, const char *file);
int VyrReplaceCurrentCircuitWithBuffer(unitptr loaded, unitptr displayed, int whole);
char *FullPath(const char *path);

/* ------------------------------------------------------------------ */
/* Load, Save and Clear                                                */
/* ------------------------------------------------------------------ */

#define VYR_SPEC_ITEMS    99  /* items of a load specification used        */
#define VYR_SPEC_ITEM_LEN 500 /* an item: 499 characters and a terminator  */

/* Splits a load specification: item 0 the circuit file, then folders
 * with their "+" or "-"; returns the number of items. */
int VyrParseFileSpec(const char *spec, char items[][VYR_SPEC_ITEM_LEN]);
/* 1 whole circuit, 2 added circuit, 3 unit data, 4 editor command, -1 end
 * of input, 0 anything else; the character looked at stays in the stream. */
int rux_file_type(FILE *stream);
unitptr VyrLoadCircuitFileIntoBuffer(int ask, int autostart, FILE *stream);
/* What load_icon_unit returned in the last VyrLoadCircuitFileIntoBuffer. */
int VyrLastCircuitReadResult(void);
int RuxDataFileFollows(FILE *stream, unitptr icon);
int VyrLoadDataIntoCircuit(FILE *stream, unitptr icon);
int LoadData(FILE *stream, unitptr icon);
void StartLoadingMessage(void);
void EndLoadingMessage(void);
const char *IconTitleFromOrig(unitptr unit, unitptr icon);
int VyrWarnAboutDumbDummyUnits(void);
extern char *gpcInfoHTMLFile; /* the last loaded circuit's info page, or null */
extern char *gpcInfoTextFile; /* and its info text, or null                   */

/* Of other parts, first forms in later_parts.cpp */
int VyrClearIconBox(unitptr icon, int all);
int MkUserWdwEntry(unitptr dialog, int n, const char *text);
unitptr VyrModifyIcon(unitptr icon);
unitptr getIconFromOrig(unitptr unit, unitptr icon);

/* ------------------------------------------------------------------ */
/* Routines of other parts this one calls that no other header names   */
/* (icon_unit_by_ref has its first form in later_parts.cpp)            */
/* ------------------------------------------------------------------ */

int VyrTestDefaultCommands(const char *text);
char *VyrDefaultCommands(void);
unitptr icon_unit_by_ref(FILE *stream, int x, int y, const char *cls, const char *folder,
                         const char *folder_version, const char *icon_version, unitptr host);
void VyrEditorVersion(int *major, int *minor);
}

#endif

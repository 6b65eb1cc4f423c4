/* The room icons/ owns the icon unit and what is asked of and done to icons:
 * its record and control codes, drawing, ids, geometry, hit tests, queue
 * order, queries and the selection, naming, opening, modification, contents
 * and copies, the command menus of icons and the operations on the selected
 * icon, and the names of units made from icons.
 */
/* The icon unit and its record, the icon definitions folders export, and
 * the queries, selection and names the editor asks of icons. */
#ifndef VYR_ICONS_H
#define VYR_ICONS_H

#include <cstdio>

#include "editor.h"
#include "rux_all.h"
#include "vyr_icondefs.h"

extern "C" {

#define VYR_LABEL_LEN 20 /* label buffer: 19 characters and a terminator */

/* The record of one icon, zero-filled when made and owned by the icon. */
typedef struct VyrIcon_ {
    unitptr unit;            /* the represented unit                         */
    unitptr creation_dialog; /* may be the definition's remembered one       */
    unitptr use_window;      /* dialog-variable values of the user dialog    */
    unitptr define_window;   /* definition window of the user dialog         */
    unitptr config_dialog;   /* null without a configuration dialog          */
    unitptr equal_icon;      /* equal container met while code is generated  */
    char *layout;            /* user dialog's format text                    */
    char *label;             /* VYR_LABEL_LEN bytes                          */
    char *name;              /* given by the user, or null                   */
    char *orig_name;         /* the unit's own name before the icon named it */
    const char *class_name;  /* icons of folder views only; not owned        */
    char *commands;          /* popup command list                           */
    char *src1, *src2;       /* code-template buffers                        */
    int flags;               /* VYR_ICON_* bits                              */
    int operand;             /* operand mark                                 */
    int operator_mark;       /* operator mark                                */
    int serial;              /* instance number, -1 without a definition     */
    int var_usage;           /* 1 local, 2 global dialog variables           */
    RuxIconDef_ *def;
    void *scope;             /* operator scope                               */
    char *save_data_file, *load_data_file;
    char *origin;            /* "icon folder folder-version icon-version"    */
    void *app_window;
    unitptr prev_icon;       /* designated predecessor                       */
    struct VyrIconInfo *info; /* field descriptions stated by the creation form */
    int n_varnames;
    char **varnames;
    int id;                  /* icon id within its circuit, 0 until given    */
} VyrIcon_;

#define VYR_ICON_SELECTED    0x01
#define VYR_ICON_BY_REF      0x02
#define VYR_ICON_HIGHLIGHTED 0x04
#define VYR_ICON_OTHER_MINOR 0x08

#define VYR_ICON_SIZE 80.0f

extern unitptr guSelectedIcon, guHighlightedIcon, guSourceIconForCopy, guCurrentVarIcon;

/* the icon unit */
unitptr icon_unit_fp(FILE *file, int x, int y, const char *icon_name, int *abort_flag,
                     unitptr unit, unitptr host);
unitptr icon_unit(int x, int y, const char *icon_name, const char *folder, const char *version,
                  unitptr unit, unitptr host);
VyrIcon_ *VyrIconRecord(unitptr icon); /* null for a unit that is no icon */
unitptr VyrUnitOfIcon(unitptr icon);
unitptr DesignatedPrevIcon(float x, float y, unitptr host);
int exec_icon_unit(unitptr icon);
int ctrl_icon_unit(int code, unitptr icon);
int remove_icon_unit(unitptr icon);
int adapt_icon_unit(unitptr icon);
int VyrIconAllowsModify(unitptr icon);
int IconHasParameters(unitptr icon);
/* The icon whose definition and dialogs stand for this one: for a method
 * unit whose target has an icon in the current circuit, that icon. */
unitptr VyrIconStandingFor(unitptr icon);
VyrMethodIconForm_ *FmtsOfMethodIcon(unitptr icon);
const char *FmtOfMethodIcon(unitptr icon);
float VyrIconX(unitptr icon);
float VyrIconY(unitptr icon);
void VyrSetIconXY(unitptr icon, float x, float y);
/* The definition lookup of the folders; null until a folder defines the class. */
RuxIconDef_ *getIconDefByName(const char *class_name, const char *folder, char **package_path);

/* queries and selection */
int isIconUnit(unitptr u);
int VyrIsNamedIcon(unitptr icon);
int isContainer0(unitptr u);
int isContainer1(unitptr u);
int isContainer(unitptr u);
int VyrIsContainerOrThreadBox(unitptr u);
int VyrIconExportsMethods(unitptr icon);
int NumSubiconsOf(unitptr u);
int getNumIconsInQueue(unitptr u);
unitptr getTopLevelIcon(unitptr icon);
int isVirtualIcon(unitptr icon);
void VyrSelectIcon(unitptr icon);
void VyrDeselectIcon(unitptr icon);
int toggleIconSelectState(unitptr u);
int isSelected(unitptr u);
unitptr VyrFirstSelectedIcon(unitptr container);
int VyrNumSelectedIcons(unitptr container);
int VyrSelectIconsInRegion(float x1, float y1, float x2, float y2, unitptr container);
int deselectSubIcons(int select, unitptr container, int redraw);
void VyrDeselectSubicons(unitptr icon);
void VyrDeselectAllSubicons(unitptr icon);
int setIconSelected(unitptr icon, int toggle, unitptr container);
void VyrSelectNextIcon(unitptr container);
void VyrSelectPrevIcon(unitptr container);
unitptr findIconByPath(const char *path, unitptr start);
int isPriorIcon(unitptr a, unitptr b);
int isPriorIcon1(unitptr icon, float x, float y);
char **ppcGetIconSourceBuf1(unitptr icon);
char **ppcGetIconSourceBuf2(unitptr icon);
void VyrSetInteractiveMode(int flag);
int VyrInteractiveMode(void);
void VyrSetEndCall(void (*fn)(unitptr));
void VyrEndCall(unitptr icon);
void MonitorQueue(unitptr icon);
int getNumWiresInQueue(unitptr u);
int isToHost(unitptr wire);
int vyr_enforce_container_type(unitptr unit);
unitptr VyrMakeContainer(unitptr host);
void ExecInitMethods(unitptr unit);
void VyrExecInitMethods0(unitptr icon);
/* The init methods of a unit made without an icon (an array element). */
void VyrExecInitMethodsForOrig(unitptr unit);
unitptr getUltimateOperandOfVirtualIcon(unitptr icon);
void VyrMapWindowsOf(unitptr icon);
void VyrUnmapWindowsOf(unitptr icon);
/* Wires set these (isWireUnit and the wire's two icons); tests may stand in. */
extern int (*gpVyrIsWireUnit)(unitptr u);
extern unitptr (*gpVyrWireSourceIcon)(unitptr wire);
extern unitptr (*gpVyrWireDestIcon)(unitptr wire);

/* method icon forms of class containers */
#define VYR_METHOD_FORMS 100
extern int __giVyrIconForm;
extern char *gapcVyrClassMethod[VYR_METHOD_FORMS];
extern char *gapcVyrFmtOfClassMethod[VYR_METHOD_FORMS];
extern void (*gapVyrParFuncOfClassMethod[VYR_METHOD_FORMS])(void);
extern char *gapcVyrParFmtOfClassMethod[VYR_METHOD_FORMS];
void vyr_iconform_for_method(const char *name, const char *format, void (*par_func)(void),
                             const char *par_format);
void ClearDefsOfIconFormsForClassMethods(void);
void VyrInstallFmtsOfMethods(unitptr icon);
int selectsNoIcon(float x, float y, unitptr container);

/* queue order, arrangement and hit tests */
/* The notes unit of a container answers 1; the annotations set it. */
extern int (*gpVyrIsNoteUnit)(unitptr u);
void RepositionLastIcon(unitptr container);
/* Moves a unit to the end of its host's queue without walking the queue. */
void VyrQueueAtEnd(unitptr u);
void markOperatorsAndOperands(unitptr container);
int VyrArrangeIcons(unitptr container);
int isInArea(int x, int y, int row);
int VyrSelectsIcon(int dx, int dy);
int VyrSelectsHighlightedIcon(float x, float y);
int selectsMove(int dx, int dy);
int selectsMethod(int k, int dx, int dy, const int buttons[3]);
int selectsInputField(float dx, float dy, int *index, unitptr icon);
int selectsOutputField(float dx, float dy, int *index, unitptr icon);
unitptr selectsField(float dx, float dy, field **f, unitptr icon);
unitptr VyrSelectsField(float dx, float dy, field **f, unitptr icon);
unitptr VyrSelectsBoxField(float x, float y, field **f, unitptr icon);
unitptr selectsAnyField(float x, float y, field **f, unitptr container);
int getFieldGeom(unitptr icon, field *f, float *x0, float *y0, float *x1, float *y1, float *step);
int getFieldPos(unitptr icon, field *f, float *x, float *y);
int snapIcon(unitptr icon);

/* icon drawing */
extern int giDisplayIconTypes, giVyrSqueezeDy, giScopeColor;
extern unitptr guIcon;
void VyrDrawLine(float x0, float y0, float x1, float y1, int colour);
void VyrRectf(float x0, float y0, float x1, float y1);
void VyrRectf2(float x0, float y0, float x1, float y1, int a, int b);
void VyrRectf3(float x0, float y0, float x1, float y1, int fill, int frame, int width);
void VyrDrawTile(float x0, float y0, float x1, float y1, int fill, int a, int b);
void VyrTile3(float x0, float y0, float x1, float y1, int fill, int frame, int width);
void VyrDrawFrame(float x0, float y0, float x1, float y1, int width, int colour);
void VyrDrawBox(float x0, float y0, float x1, float y1, int a, int b);
void VyrDrawDashedFrame(float x0, float y0, float x1, float y1, int colour);
void VyrArrowf(int direction, float x0, float y0, float x1, float y1);
void VyrGridf(float x0, float y0, float x1, float y1);
void VyrDrawDashedFrame2i(int x0, int y0, int x1, int y1, int colour);
void VyrDrawArrow(int direction, float x0, float y0, float x1, float y1, int fill, int rim,
                  int third);
void VyrDiamondf(float x0, float y0, float x1, float y1);
void VyrToggleCircuitDisplay(void);
void GetLabelOfOrig(char *buf, int *number, unitptr icon);
int getPlainFieldDim(field *f);
/* Dummy and remote icons are told apart through these; null: none is. */
extern int (*gpVyrIsDummyIcon)(unitptr icon);
extern int (*gpVyrIsRemoteIcon)(unitptr icon);
void VyrShowVarUsage(float x0, float y0, float x1, float y1, int usage);
void VyrDrawWireShape(float x0, float y0, float x1, float y1, float shape[3], int colour);
void VyrDrawNonintersectingFrame(float x0, float y0, float x1, float y1, int colour, int dashed,
                                 unitptr host);
int VyrPinColor(pin *p);
int getFieldColor(field *f);
void VyrDrawFields1(unitptr icon, field **fields, int is_output, int count, float offx, float offy,
                    float sx, float sy);
void VyrDrawFields(unitptr icon, float offx, float offy, float sx, float sy);
void VyrDrawTitle(float x, float y, const char *title, int colour, int number, unitptr icon);
char *VyrSetIconLabel(const char *text, unitptr icon);
void VyrSetIcon(unitptr icon);
char *vyr_set_iconlabel(const char *text);
int VyrSetIconLabel1(const char *text, unitptr icon);
int vyr_set_iconlabel1(const char *text);
void vyr_set_icon_commands(const char *commands);
int VyrIconIsByReference(unitptr icon);
void VyrGetIconPos(float *x, float *y, unitptr icon);

/* the icon windows */
extern VyrIconWdw_ *gpsCurrentIconWdw;
extern int iNormalCursor;
extern int (*gpVyrCircuitIsNotModifyable)(void);
int getMouseState(int *x, int *y, int buttons[3]);
void VyrSetDataForNextQuery(int x, int y, int buttons[3], VyrIconWdw_ *row);
VyrIconWdw_ *getIconWdw(int *x, int *y, int buttons[3]);
void DrawLineGrid(float x0, float y0, float x1, float y1);
void UpdateWdw(VyrIconWdw_ *row, int visible);
int VyrKeyIsDown(char c);

/* unit names */
char *VyrMakeName(char *buffer, unitptr icon);
char *VyrMakeName1(char *buffer, unitptr icon);
char *VyrMakeName2(char *buffer, const char *drop, const char *caps, unitptr icon);
char *VyrMakeName3(char *buffer, const char *drop, const char *caps, unitptr icon);
/* the in-place rewrite of VyrMakeName2 and VyrMakeName3 */
char *VyrRewriteName(char *text, const char *drop, const char *caps);
}

#endif

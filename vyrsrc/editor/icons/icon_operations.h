/* Operations on existing icons: naming, opening and closing, modification through their dialogs, variable use, copies and moves, re-derivation of containers and the field format edits that wires need. */
#ifndef VYR_ICON_OPERATIONS_H
#define VYR_ICON_OPERATIONS_H

#include "icons/icons.h"
#include "containers/container_interface.h"
#include "containers/field_pin_edits.h"
#include "wires/wires.h"

extern "C" {

#define VYR_ICON_NAME_MAX 20  /* characters of an icon's name              */
#define VYR_COPY_LIST_MAX 1000 /* selected icons and wires copied at once, */
                               /* with the end mark                        */
#define VYR_UNIT_NO_REDERIVE UNIT_NO_REDERIVE /* kept as it is by re-derivation */

extern unitptr guStrictCopyOrig;

/* user dialog fields and container contents */
int VyrIconHasUserWdw(unitptr icon);
void VyrMoveUserWdws(unitptr source, unitptr destination);
void VyrClearUserWdws(unitptr icon);
void VyrCopyUserWdws(unitptr source, unitptr destination);
int VyrClearIconBox(unitptr icon, int all);
void VyrCheckAndUpdateSubIcons(unitptr icon);
void UpdateWireEditWdw(unitptr icon);
int NumSubIcons(unitptr icon);

/* naming */
const char *VyrNameIcon(const char *text, unitptr icon); /* null, or a message to show */
void VyrSetDefaultName(unitptr icon);
void VyrSetOrigName(unitptr icon);
void VyrNameIconAtPos(int x, int y);
void VyrNameSelectedIcon(void);

/* opening and closing */
void OpenIcon(unitptr icon);
void OpenCircuit(unitptr icon);
void VyrOpenCircuit(unitptr icon);
int VyrCloseIcon(void);

/* modification */
unitptr ModifyIcon(unitptr icon, int mode, int *cancelled);
unitptr VyrModifyIcon(unitptr icon);
unitptr ModifyIcon1(unitptr icon, int *cancelled);
void ModifyNonContainer(const char *saved_name, unitptr icon);
void VyrModifyVoidUnit(unitptr icon);
void VyrModifyThreadBox(unitptr icon);

/* variables */
int VyrIsVarname(const char *at);
int VyrWindowUsesVariables(unitptr dialog);
int VyrIconUsesVariables(unitptr icon);
int IconUsesVariables(unitptr icon);
int SubIconUsesGlobalVariables(unitptr icon);
void NoGlobalVariables(unitptr icon);
int VyrSelectedIconsUseLocalVariables(void);
void VyrNoHighlights(unitptr container);

/* copies and moves */
unitptr CopyOfIcon_1(int strict, unitptr icon, unitptr destination);
unitptr CopyOfIcon(unitptr icon, unitptr destination);
unitptr VyrStrictCopyOfIcon(unitptr icon, unitptr destination);
/* The version the user asks for of a directory folder's kind ("major.minor"
 * or "major", a new text), or null. */
char *VyrQueryVersion(const char *class_name);
unitptr findCopyOfIcon(unitptr icon, unitptr *copied, unitptr *copies);
field *findCopyOfField(field *f, unitptr unit);
int MoveIcons(unitptr source, unitptr destination, const char *text, int full);
int VyrMoveIcons(unitptr source, unitptr destination, const char *text);
int VyrMoveIcons0(unitptr source, unitptr destination, const char *text);
int CanBeDestinationOfGroup(unitptr destination, unitptr source);
int VyrCopySelectedIcons(unitptr source, unitptr destination);

/* re-derivation */
unitptr derive_icon_from(unitptr icon, unitptr host);
unitptr derive_icon_from_0(unitptr icon, unitptr host);
unitptr derive_wire_from(unitptr wire, unitptr host);
void FinishDerivedWires(unitptr container);
void VyrFinishDerivedWires(void);
void FindSrcAndDestOrigOf(unitptr wire, unitptr *source, unitptr *destination);
int HasUnfinishedPins(int count, field *f);
void VyrUndefFieldDimensions(unitptr new_unit, unitptr old_unit);
void VyrRedefFieldDimensions(unitptr new_unit, unitptr old_unit);
int StoreInListOfExcludedIcons(unitptr icon, unitptr copy);

/* field format edits */
const char *next_pindef_in_fmt(const char *position, int *pin_count);
int IsUserType(const char *format);
char *modified_fmt1(field *f, const char *format); /* new text, freed by the caller */
char *modified_fmt2(field *f, const char *format);
int VyrModifyOrAddField(int index, const char *format, int is_output, unitptr icon);
int ModifyFieldForWire(unitptr wire, int index, int is_output, unitptr unit);

/* routines of other parts these use */
int isFullConnection(unitptr wire);
void VyrFindWindowHosts(unitptr icon);
int VyrExecInitMethods(unitptr icon);
int VyrRemoveIconWithWires(unitptr icon);
void VyrAdaptIconIdsForNewCircuit(unitptr icon, int from, int to);
void VyrCopyParametersForVirtualMethods(unitptr from, unitptr to);
}

#endif

/* The container interface editor: the "Modify_Unit" dialog that inserts, deletes, duplicates and retypes a container's fields and pins, and the rows that describe an interface in such a dialog. */
#ifndef VYR_CONTAINER_INTERFACE_H
#define VYR_CONTAINER_INTERFACE_H

#include "rux_all.h"

extern "C" {

#define VYR_MAX_CONTAINER_ENTRIES 25 /* rows a side of the interface dialog */

int VyrMaxContainerEntries(void);
int VyrModifyContainer(unitptr icon); /* runs the dialog until OK; 0 */
void VyrMakeInterfaceDescInWdw1(unitptr unit, unitptr dialog);
/* The dimensions of a plain container's fields written into the 17 input
 * and output rows of its creation dialog (blanks past its last field),
 * and the interface of any container into its dialog. */
void VyrMakeInterfaceDescInWdw0(unitptr unit, unitptr dialog);
void VyrMakeInterfaceDescrInWindow(unitptr unit, unitptr dialog);
int NumEntries(unitptr dialog, int side);
int NumFreeEntries(unitptr dialog, int side);
int NumRequiredEntries(const char *format);
int InsertEntry(unitptr dialog, int entry, int mode);
int DeleteEntry(unitptr dialog, int entry, int mode);
int IllegalGaps(unitptr dialog, int rows, int allow_one);
void SetButtonToType(unitptr dialog, int value, int type);
void mk_packed_fields_recognizable(unitptr unit, int side);

/* Runs the dialog until the user changes an entry or presses a command and
 * gives the cursor entry; null: the dialog's own loop. A test sets it to
 * act as the user. */
extern int (*gpVyrRunInterfaceDialog)(unitptr dialog, int cursor);
}

#endif

/* The room containers/ owns the editing of containers and their interfaces:
 * wrap, unwrap and swap with their undo, the container interface editor,
 * fields and pins inserted, removed and retyped with their wires and
 * formats, the exchange of pin values, the elements of array_of, the remake
 * units of the editor and the re-derivation of icons.
 */
/* Wrap, unwrap and swap of selected icons in the circuit window, and the one undo record they share: the wires that cross the border of the selection. */
#ifndef VYR_WRAP_UNITS_H
#define VYR_WRAP_UNITS_H

#include "rux_all.h"

extern "C" {

/* VyrWrapSelectedUnits, VyrUnwrapUnits and VyrSwapSelectedUnits are the
 * main loop's (main_loop.h); VyrDisableUndo is the editor's (editor.h). */

unitptr IconFromOrig(unitptr unit); /* the shown icon or its sub-icon showing unit */
int IsCrossingWire(unitptr wire);   /* selected ends: 0, 1 or 2 */
int CountCrossingWires(unitptr host);
int CountCrossingWires2(unitptr host);
int SaveCrossingWires(int mode); /* 1: wires crossing the border, 2: also those inside */
int RestoreCrossingWires(void);  /* the wires read back */
void RemoveCrossingWires2(unitptr host);
void VyrFindPos(int *x, int *y, unitptr host);
char *ModifiedCopyOfFormatStr(const char *layout); /* new text, freed by the caller */
unitptr VyrContainerFromRuxIOStr(int x, int y, const char *interface_text, unitptr host);
}

#endif

/* The editor's array_of elements: built from the operand icon's creation form with "$#" as the element index, containers with their inner wires. */
#ifndef VYR_ARRAY_ELEMENTS_H
#define VYR_ARRAY_ELEMENTS_H

#include "rux_all.h"

extern "C" {

/* array_of with the editor's ctrl behaviour, which builds the elements. */
unitptr vyr_array_of(int ndims, int *dims, unitptr *elements, unitptr host);
int ctrl_vyr_array_of(int mode, unitptr u);
/* A new unit in host like the one icon shows, from its creation form;
 * substitute: "$#" and the references of its dialog become values. */
unitptr CopyOrigFromIcon(unitptr icon, int substitute, unitptr host);
/* The joins a wire owns inside its container repeated inside made, the
 * container's copy: 1, or 0 when an end has no counterpart there. */
int CopyConnectionsOfWire(unitptr wire, unitptr made);
/* When a is an array_of unit replaced by b: the two exchange the element
 * the operand stands for. */
void VyrSwapParametersForArrayOf(unitptr a, unitptr b);
/* 1 when a text output of the dialog contains text. */
int VyrDialogWindowHasStr(const char *text, unitptr dialog);
}

#endif

/* Fields and pins of a wired unit inserted, removed and retyped, with the wire records that name them by index shifted to match. */
#ifndef VYR_FIELD_PIN_EDITS_H
#define VYR_FIELD_PIN_EDITS_H

#include "wires/wires.h"

extern "C" {

/* fields of the unit an icon represents (is_output selects the side) */
int VyrAddField(int position, int dimension, int is_output, unitptr icon); /* 0; -1 failed */
int VyrRemoveField(int index, int is_output, unitptr icon); /* 1; 0 no such field; -1 connected */

/* pins: a template of null stands for a scalar; the first new pin, or null */
pin *VyrAddPin(pin *model, int count, int position, field *f, unitptr icon);
int VyrRemovePin(int index, field *f, unitptr icon); /* 1; 0 no such pin or connected */
void VyrModifyPin(int type, int count, int pin_index, int field_index, int is_output, unitptr icon);
pin *rux_mk_dynarray_p(field *f, int element); /* element "c", "i" or "f" */

/* wire records after fields or pins of the icon's unit moved */
void ShiftWiresOfIcon(int index, int is_output, int delta, unitptr icon);
void ShiftWiresOfIcon2(int field_index, int is_output, int position, int delta, unitptr icon);
void shift_wire_inputs(unitptr wire, int position, int delta);
void shift_wire_outputs(unitptr wire, int position, int delta);
void resize_wire(VyrWireDef_ *table, int n);
}

#endif

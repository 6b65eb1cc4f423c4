/* The room wires/ owns the wires between icons: the wire unit and its
 * record, the rules of connections, the WIRE and CONNECTIONS lines of
 * circuit files, the shape and routing of a wire, the wire window, the
 * user's actions on wires and the scopes of operator icons.
 */
/* Wires of the circuit editor: the wire unit and its record, the
 * connection table shared by the wires into one destination field, the
 * shape of a wire and the rules by which pins are joined, and the
 * "WIRE" / "CONNECTIONS:" lines of circuit files. */
#ifndef VYR_WIRES_H
#define VYR_WIRES_H

#include <cstdio>

#include "rux_all.h"

extern "C" {

/* The connection table of all wires into one destination field. */
typedef struct VyrWireDef_ {
    int refs;       /* 0 while one wire uses it, plus one per further wire */
    int n;          /* destination pin count when made or last grown       */
    int *src;       /* max(n, 1) entries: source pin of each destination   */
                    /* pin, -1 without connection                          */
    unitptr *owner; /* max(n, 1) entries: the wire owning each connection  */
} VyrWireDef_;

/* The record of one wire; the wire unit's first vqueue block holds its address. */
typedef struct VyrWire_ {
    unitptr src_icon; /* icon on the writing side                         */
    unitptr dst_icon; /* icon on the reading side                         */
    float *shape;     /* owned: mid x, mid y, detour (circuit coordinates) */
    VyrWireDef_ *def; /* shared connection table                          */
    int colour;       /* own colour index, 0 when made                    */
    int dst_is_out;   /* destination field is an output field             */
    int src_is_out;   /* source field is an output field                  */
    int dst_field;    /* destination field index within its direction    */
    int src_field;    /* source field index within its direction         */
} VyrWire_;

extern unitptr guSelectedWire;
extern int giShiftOfCopy;        /* offset of copied wires and icons (25)      */
extern int giWireMeanderTolX;    /* detours below it straighten forward wires */

/* ------------------------------------------------------------------ */
/* The wire unit                                                       */
/* ------------------------------------------------------------------ */

unitptr wire_unit(unitptr icon_a, unitptr icon_b, field *field_a, field *field_b, int colour,
                  int mode, unitptr host);
int isWireUnit(unitptr u);
VyrWire_ *VyrWireRecord(unitptr wire); /* null for a unit that is no wire */
void getFieldsFromWireVarptr(field **source, field **destination, VyrWire_ *record);
VyrWireDef_ *getWireDef(unitptr wire);
unitptr findWireTo(field *destination, unitptr wire);
int getNumConnectionsOfWire(unitptr wire, VyrWireDef_ *def);
int getNumConnectionsOfDest(unitptr wire, VyrWireDef_ *def);
int isConnected(unitptr icon, unitptr wire);
unitptr WireBetween(field *a, field *b, unitptr container);
unitptr getUnitByNum(int n, unitptr host);
unitptr VyrWireSourceIcon(unitptr wire);
unitptr VyrWireDestIcon(unitptr wire);
int exec_wire_unit(unitptr wire);
int draw_wire_unit(unitptr wire, int colour, int straighten);
void move_wire(unitptr wire, float dx, float dy);
void VyrRedrawWires(void);
void RmSelectedWireIfVoid(void);
void UndrawVoidWires(unitptr keep, unitptr container);
void VyrUndrawMovedWires(void);
void VyrStraightenMovedWires(void);
int adapt_wire_unit(unitptr wire);
void VyrForgetWireHighlight(unitptr wire);
/* Shows a wire in the wire window (redraw only); the wire editor sets it. */
extern void (*gpVyrShowWireInWindow)(unitptr wire);
int ctrl_wire_unit(int mode, unitptr wire);
int remove_wire_unit(unitptr wire);
int save_wire_unit(FILE *file, unitptr wire);
int load_wire_unit(FILE *file, unitptr host);
int DescribeWire(unitptr wire);
void VyrImproveWiresOf(unitptr container);
/* The search for a good shape (improve_wire_shape unless a test stands
 * in); without it a wire keeps its default shape. */
extern void (*gpVyrImproveWireShape)(unitptr source_icon, int sx, int sy, unitptr destination_icon,
                                     int dx, int dy, float shape[3]);

/* While a circuit is read, the indices of "WIRE" lines name icons in the
 * order the file lists them, which the queue loses once icons are sorted
 * into place. The reader appends each icon it reads for a container (null
 * for one it could not make, so later indices stay right) and clears the
 * container's table when the container is read; without a table the
 * indices are queue positions. */
void VyrWireIconTableAppend(unitptr host, unitptr icon);
void VyrWireIconTableClear(unitptr host); /* null: every table */
/* While host is read (its icon table exists): the first wire made into the
 * destination field, found without a walk; *active tells whether the table
 * answers. */
unitptr VyrWireTableFindTo(unitptr host, field *destination, int *active);
void VyrWireTableNoteWire(unitptr host, field *destination, unitptr wire);
void VyrWireTableForget(unitptr host, unitptr wire);

/* ------------------------------------------------------------------ */
/* Shapes and connection rules                                         */
/* ------------------------------------------------------------------ */

void defaultWireShape(float sx, float sy, float dx, float dy, float shape[3]);
int straightenWireShape(float sx, float sy, float dx, float dy, float shape[3], int draw);
int ensure_wirestump(float sx, float dx, float shape[3]);
int icons_crossed_by_midseg_of(const float shape[3]);
int icons_crossed_by_vseg_of(float ya, float yb, const float shape[3]);
int adjustWireShape(float sx, float sy, float dx, float dy, float shape[3], int px, int py,
                    int button, int tolerance);
void ResizeBoundingRectangleForWire(float sx, float sy, float dx, float dy, const float old_shape[3],
                                    const float new_shape[3], int *xmin, int *ymin, int *xmax,
                                    int *ymax);
int isLegalConnection(unitptr icon_a, unitptr icon_b, int flag_a, int flag_b);
int AddConnectionFromTo(VyrWire_ *record, int source_pin, int destination_pin, unitptr wire);
int isFullConnection(unitptr wire); /* each pin i of fully compatible fields joined to pin i by it */
int isFullConnection1(unitptr wire); /* or the one scalar-vector join of the wire */
unitptr IruxallCopyOfWire(unitptr wire, unitptr source_copy, unitptr destination_copy,
                          unitptr host);
unitptr VyrWireCanBeCopied(unitptr source_icon, unitptr destination_icon, field *source_field,
                           field *destination_field, unitptr wire, unitptr host);

/* ------------------------------------------------------------------ */
/* Queries, joins, removal and pin values of units                     */
/* ------------------------------------------------------------------ */

int HasSubunits(unitptr unit);
unitptr SubunitAtPos(int n, unitptr unit);
int is_free_input_pin(pin *p);
int isConnectedInp(pin *p);
int isConnectedOut(pin *p);
int ScalarPinsUnconnected(field *f, int first, int count);
int CanReplace(unitptr a, unitptr b);
int VyrWireConnectedToIcon(unitptr wire, unitptr icon);
void set_host_of_p(pin *p, field *f);
int joinfields_ff(field *a, field *b);
int joinpins_ff(field *a, field *b, int pin_a, int pin_b);
int RemoveUnit(unitptr unit);
void SwapValuesOfPinPair(pin *p, pin *q);
void SwapValuesOfCorrespondingPinsIfFreeOnArg1(unitptr a, unitptr b);
}

namespace vyr {
/* Grows a connection table to n entries, the new ones unconnected. */
bool grow_wire_table(VyrWireDef_ *def, int n);
/* The field of unit with the given direction and index, or null. */
field *field_at(unitptr unit, int is_out, int index);
/* Undoes the join of reader to writer when it is still there. */
void undo_join(pin *reader, pin *writer);
/* The centres of a wire's source and destination fields and its record;
 * false for a unit that is no wire or a field without a place. */
bool wire_ends(unitptr wire, float *sx, float *sy, float *dx, float *dy, VyrWire_ **record);
} // namespace vyr

#endif

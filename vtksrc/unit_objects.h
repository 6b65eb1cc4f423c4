/* The wrapper object of a 3D unit: one word at the head of the unit's vqueue, given alike to every method subunit so that a method reaches the object through its own unit. */
#ifndef VYR_VTK_UNIT_OBJECTS_H
#define VYR_VTK_UNIT_OBJECTS_H

#include "rux_kernel.h"

/* The object at the head of u's vqueue; null for a unit without one. */
void *vtk_unit_object(unitptr u);
/* Puts the object at the head of u's vqueue (a copy of the address, not
 * owned); false when the vqueue cannot take it. */
bool vtk_set_unit_object(unitptr u, void *object);
/* Clears the head of u and of every subunit at any depth that holds this
 * object, so that no method reaches an object that is gone. */
void vtk_clear_unit_objects(unitptr u, const void *object);

/* A float truncated to an int; 0 for NaN, the int's bounds beyond them. */
int vtk_truncated(float v);

#endif

/* Building the method trees of 3D units: pinless units carrying the wrapper object, class containers, named methods and the slots that name a target unit. */
#ifndef VYR_VTK_METHOD_UNITS_H
#define VYR_VTK_METHOD_UNITS_H

#include <stdio.h>

#include "rux_kernel.h"
#include "rux_units.h"
#include "unit_objects.h"

class CPolyData;
class CRender;

/* Host is a unit; otherwise the warning "%S: illegal host unit!" for "vtk". */
bool vtk_host_is_valid(unitptr host);
/* A pinless primitive unit inside host with object at its vqueue head, or null. */
unitptr vtk_object_unit(void *object, unitptr host);
/* Makes u a class container: a return unit first, its methods exported. */
void vtk_make_class_container(unitptr u);
/* A named class container inside parent sharing the parent's object; null
 * for a null parent or when it cannot be made. */
unitptr vtk_container_in(unitptr parent, const char *name);
/* A slot named name inside u that names the unit target (virtual_method
 * around a pinless unit), told of every binding through notify; it never
 * runs. Null when it cannot be made. */
unitptr vtk_target_slot(unitptr u, const char *name, const char *target, RuxMethodCheck accept,
                        RuxMethodUpdate notify);
/* The object of the class container above a slot (the slot's host). */
void *vtk_slot_owner_object(unitptr slot);

/* A named method inside parent sharing its object; the creation tokens end
 * with RUX_HOST. Null for a null parent or when it cannot be made. */
template <class... Tokens>
unitptr vtk_method_in(unitptr parent, const char *name, int (*exec)(unitptr), Tokens... tokens) {
    if (!parent) return nullptr;
    unitptr m = primitive_unit(tokens..., RUX_HOST, parent);
    if (!m) return nullptr;
    if (!vtk_set_unit_object(m, vtk_unit_object(parent))) {
        rux_remove0(m);
        return nullptr;
    }
    m->exec = exec;
    rux_name_unit(name, m);
    return m;
}

/* The engine of a render unit, the poly data of a poly data unit; null for
 * no unit or a unit of another kind. */
CRender *vtk_engine_of_target(unitptr target);
CPolyData *vtk_poly_data_of_target(unitptr target);

/* The load and save slots of the scene units: their default unit data;
 * a negative result is passed on, otherwise 0. */
int vtk_load_unit_data(FILE *f, unitptr u);
int vtk_save_unit_data(FILE *f, unitptr u);

/* Removal of a unit holding an Object: unnaming first unbinds the slots
 * that name the unit while the object still exists; the heads that hold
 * it are cleared before it goes. */
template <class Object>
int vtk_remove_object_unit(unitptr u) {
    auto *object = static_cast<Object *>(vtk_unit_object(u));
    rux_unname_unit(nullptr, u);
    vtk_clear_unit_objects(u, object);
    delete object;
    return rux_remove0(u);
}

/* Pins of method units, read and written as floats. */
inline float &vtk_in(unitptr u, int i, int k = 0) {
    return *static_cast<float *>(u->inp[i]->p[k]->adr);
}
inline float &vtk_out(unitptr u, int i, int k = 0) {
    return *static_cast<float *>(u->out[i]->p[k]->adr);
}
/* The text of a text input pin; "" when it holds none. */
const char *vtk_in_text(unitptr u, int i, int k = 0);
/* The elements and element count of the dynamic array of type name ("F",
 * "I") at input field i; null and 0 when the pin holds none, or holds
 * something else (a method's fields lent by a caller of another kind). */
void *vtk_dyn_in(unitptr u, int i, int &n, const char *type);

#endif

/* Building the method trees of 3D units: the object unit, class containers, the target-naming slots and readers of text and array pins. */
#include "method_units.h"

#include <cstring>

#include "render_units.h"
#include "rux_records.h"

// The units built here are pinless primitives that share one object pointer: a container passes
// its parent's object on, and a slot finds it again through its host. A builder that fails at a
// step returns null. The readers check field, pin and type before they use a pin's address, and
// answer with "" or with null and a count of 0 when the pin holds something else.
bool vtk_host_is_valid(unitptr host) {
    if (!is_not_unit(host)) return true;
    rux_warning("%S: illegal host unit!", "vtk");
    return false;
}

unitptr vtk_object_unit(void *object, unitptr host) {
    unitptr u = primitive_unit(0, 0, host);
    if (!u) return nullptr;
    if (!vtk_set_unit_object(u, object)) {
        // A unit that could not take its object is removed again, so the caller gets both or null.
        rux_remove0(u);
        return nullptr;
    }
    return u;
}

void vtk_make_class_container(unitptr u) {
    return_unit(u);
    rux_indicate_export_of_methods(u);
}

unitptr vtk_container_in(unitptr parent, const char *name) {
    if (!parent) return nullptr;
    unitptr c = vtk_object_unit(vtk_unit_object(parent), parent);
    if (!c) return nullptr;
    vtk_make_class_container(c);
    rux_name_unit(name, c);
    return c;
}

/* The disabled bit keeps the container's runs away from the slot; the
 * method layer still tells it of every binding. */
unitptr vtk_target_slot(unitptr u, const char *name, const char *target, RuxMethodCheck accept,
                        RuxMethodUpdate notify) {
    unitptr base = primitive_unit(0, 0, u);
    if (!base) return nullptr;
    unitptr slot = virtual_method(target ? target : "", base, accept, notify, "", u);
    if (!slot) return nullptr;
    slot->exec = exec_do_nothing;
    slot->flags |= UNIT_DISABLED;
    rux_name_unit(name, slot);
    return slot;
}

void *vtk_slot_owner_object(unitptr slot) {
    return is_not_unit(slot) ? nullptr : vtk_unit_object(slot->host);
}

const char *vtk_in_text(unitptr u, int i, int k) {
    if (i >= u->ninp || k >= u->inp[i]->np) return "";
    pin *p = u->inp[i]->p[k];
    const char *text = t_of_p(p) == 't' ? static_cast<const char *>(p->adr) : nullptr;
    return text ? text : "";
}

void *vtk_dyn_in(unitptr u, int i, int &n, const char *type) {
    n = 0;
    if (i >= u->ninp || u->inp[i]->np < 1) return nullptr;
    pin *p = u->inp[i]->p[0];
    // Only a '<' pin is asked for its type name. Comparing that name keeps an "I" array from being
    // read as floats when "F" was wanted.
    const char *name = t_of_p(p) == '<' ? rux_typename_of(p) : nullptr;
    if (!name || std::strcmp(name, type) != 0) return nullptr;
    const auto *a = static_cast<const dynarray_t *>(get_adr(p));
    if (!a || !a->data) return nullptr;
    n = rux_dim_of_dyn_inp(u, i, 0);
    if (n <= 0) {
        n = 0;
        return nullptr;
    }
    return a->data;
}

int vtk_load_unit_data(FILE *f, unitptr u) {
    const int r = ivread(f, FFMT, u);
    // Results above 0 are folded into 0: 3 becomes 0, while -1 is passed on as -1.
    return r < 0 ? r : 0;
}

int vtk_save_unit_data(FILE *f, unitptr u) {
    const int r = ivwrite(f, FFMT, u);
    return r < 0 ? r : 0;
}

/* Small questions the editor asks of units, pins and wires, the joins of
 * two fields given as field records, and the editor's recursive removal
 * of a unit with everything inside it. */
#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

extern "C" {

/* Brings the subicons of an icon in line with its unit. */
void VyrCheckAndUpdateSubIcons(unitptr icon);

int HasSubunits(unitptr unit) { return unit && unit->first ? 1 : 0; }

unitptr SubunitAtPos(int n, unitptr unit) {
    if (!unit || n < 0) return nullptr;
    return nth_successor_of(unit->first, n);
}

int is_free_input_pin(pin *p) { return p && !w_of(p) ? 1 : 0; }
int isConnectedInp(pin *p) { return p && w_of(p) ? 1 : 0; }
int isConnectedOut(pin *p) { return p && headr_of(p) ? 1 : 0; }

int ScalarPinsUnconnected(field *f, int first, int count) {
    if (!f) return 1;
    const int end = first + count < f->np ? first + count : f->np;
    for (int k = first < 0 ? 0 : first; k < end; ++k)
        if (w_of(f->p[k]) || headr_of(f->p[k])) return 0;
    return 1;
}

int CanReplace(unitptr a, unitptr b) { return rux_can_replace(a, b); }

int VyrWireConnectedToIcon(unitptr wire, unitptr icon) { return isConnected(icon, wire); }

void set_host_of_p(pin *p, field *f) { rux_set_host_of_p(p, f); }

static fielddesc descriptor_of(field *f) {
    fielddesc d;
    d.idx = id_of_f(f);
    d.dir = is_out_f(f) == 1 ? 1 : 0;
    return d;
}

int joinfields_ff(field *a, field *b) {
    if (!a || !b) return -1;
    return joinfields(a->u, b->u, descriptor_of(a), descriptor_of(b));
}

int joinpins_ff(field *a, field *b, int pin_a, int pin_b) {
    if (!a || !b) return -1;
    return join(a->u, b->u, descriptor_of(a), descriptor_of(b), pin_a, pin_b);
}

int RemoveUnit(unitptr unit) {
    if (unit == ROOT || is_not_unit(unit)) {
        error_msg(2, "RemoveUnit", 1, nullptr);
        return -1;
    }
    if (isIconUnit(unit)) VyrCheckAndUpdateSubIcons(unit);
    while (unitptr s = unit->last) {
        if (s->pred) s->pred->succ = nullptr;
        RemoveUnit(s);
        if (unit->last == s) break; /* a remove slot that left it queued */
    }
    return unit->remove ? unit->remove(unit) : DELETE_DEFAULT(unit);
}

} // extern "C"

/* Fields and pins of a wired unit inserted, removed and retyped, with the wire records that name them by index shifted to match.
 *
 * A wire names its two fields by index and its connections by pin index,
 * and all wires into one destination field share one connection table. So
 * every insertion or removal here is followed by the matching shift of the
 * wires of the icon: those in its host's queue and, for a container, those
 * inside it. Connected fields and pins are never removed. */
#include <cstdlib>
#include <set>
#include <vector>

#include "containers/field_pin_edits.h"
#include "icons/icons.h"

namespace {

field *side_field(unitptr u, int is_output, int index) { return vyr::field_at(u, is_output ? 1 : 0, index); }

bool pin_connected(pin *p) { return p && (w_of(p) || headr_of(p)); }

/* The wires that may name fields of the icon's unit: its host's queue and
 * its own (a container's inner wires). */
template <class Fn> void for_wires_of(unitptr icon, Fn fn) {
    for (unitptr queue : {icon ? icon->host : nullptr, icon}) {
        for (unitptr u = queue ? queue->first : nullptr; u;) {
            unitptr next = u->succ;
            if (VyrWire_ *r = VyrWireRecord(u)) fn(u, r);
            u = next;
        }
    }
}

/* The field's dimension after its pins changed: minus the element count of
 * a lone float pin, else the pin count. */
void set_dimension(field *f) {
    if (f->np == 1 && t_of_p(f->p[0]) == 'f') f->dim = -dim_of_p(f->p[0]);
    else f->dim = f->np;
}

} // namespace

extern "C" {

void resize_wire(VyrWireDef_ *def, int n) {
    if (!def) return;
    if (n < 0) n = 0;
    /* one slot stays: the table's readers count on max(n, 1) entries */
    const int slots = n > 1 ? n : 1, old_slots = def->n > 1 ? def->n : 1;
    if (slots != old_slots) {
        auto *src = static_cast<int *>(std::realloc(def->src, sizeof(int) * static_cast<size_t>(slots)));
        if (!src) return;
        def->src = src;
        auto *owner =
            static_cast<unitptr *>(std::realloc(def->owner, sizeof(unitptr) * static_cast<size_t>(slots)));
        if (!owner) return;
        def->owner = owner;
        for (int i = old_slots; i < slots; ++i) def->src[i] = -1, def->owner[i] = nullptr;
    }
    if (n == 0) def->src[0] = -1, def->owner[0] = nullptr;
    def->n = n;
}

void shift_wire_inputs(unitptr wire, int position, int delta) {
    VyrWireDef_ *def = getWireDef(wire);
    for (int i = 0; def && i < def->n; ++i)
        if (def->owner[i] == wire && def->src[i] >= position) def->src[i] += delta;
}

void shift_wire_outputs(unitptr wire, int position, int delta) {
    VyrWireDef_ *def = getWireDef(wire);
    if (!def || delta == 0 || position < 0) return;
    const int n = def->n;
    if (delta > 0) {
        /* a table made before the field grew may not reach the position */
        const int base = position > n ? position : n;
        resize_wire(def, base + delta);
        if (def->n != base + delta) return;
        for (int i = base - 1; i >= position; --i) def->src[i + delta] = def->src[i], def->owner[i + delta] = def->owner[i];
        for (int i = position; i < position + delta; ++i) def->src[i] = -1, def->owner[i] = nullptr;
        return;
    }
    if (position >= n) return; /* the removed pins lay beyond the table */
    const int from = position - delta;
    for (int i = from; i < n; ++i) def->src[i + delta] = def->src[i], def->owner[i + delta] = def->owner[i];
    resize_wire(def, from < n ? n + delta : position);
}

void ShiftWiresOfIcon(int index, int is_output, int delta, unitptr icon) {
    const int out = is_output ? 1 : 0;
    for_wires_of(icon, [&](unitptr, VyrWire_ *r) {
        if (r->src_icon == icon && r->src_is_out == out && r->src_field >= index) r->src_field += delta;
        if (r->dst_icon == icon && r->dst_is_out == out && r->dst_field >= index) r->dst_field += delta;
    });
}

void ShiftWiresOfIcon2(int field_index, int is_output, int position, int delta, unitptr icon) {
    const int out = is_output ? 1 : 0;
    std::set<VyrWireDef_ *> shifted; /* a shared table moves once for all its wires */
    for_wires_of(icon, [&](unitptr wire, VyrWire_ *r) {
        if (r->src_icon == icon && r->src_is_out == out && r->src_field == field_index)
            shift_wire_inputs(wire, position, delta);
        if (r->dst_icon == icon && r->dst_is_out == out && r->dst_field == field_index &&
            shifted.insert(r->def).second)
            shift_wire_outputs(wire, position, delta);
    });
}

int VyrAddField(int position, int dimension, int is_output, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!u) return -1;
    if (position < 0) position = 0;
    const int direction = is_output ? 1 : 0;
    auto add = [&](int at, int n) {
        field *f = mk_f(n, direction, u);
        if (f && rux_insert_field(u, direction, at, f)) return true;
        rm_f(f);
        return false;
    };
    while ((is_output ? u->nout : u->ninp) < position)
        if (!add(is_output ? u->nout : u->ninp, 0)) return -1;
    if (!add(position, dimension)) return -1;
    ShiftWiresOfIcon(position, is_output, +1, icon);
    return 0;
}

int VyrRemoveField(int index, int is_output, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    field *f = side_field(u, is_output, index);
    if (!f) return 0;
    for (int k = 0; k < f->np; ++k)
        if (pin_connected(f->p[k])) return -1;
    /* A wire without connections may still name the field: it would name
     * the next field once this one is gone. */
    const int out = is_output ? 1 : 0;
    std::vector<unitptr> stale;
    for_wires_of(icon, [&](unitptr wire, VyrWire_ *r) {
        if ((r->src_icon == icon && r->src_is_out == out && r->src_field == index) ||
            (r->dst_icon == icon && r->dst_is_out == out && r->dst_field == index))
            stale.push_back(wire);
    });
    for (unitptr wire : stale) remove_unit(wire);
    const int count = is_output ? u->nout : u->ninp;
    if (!rux_remove_field(u, out, index)) return 0;
    if (index + 1 < count) ShiftWiresOfIcon(index + 1, is_output, -1, icon);
    return 1;
}

pin *rux_mk_dynarray_p(field *f, int element) {
    const char *name = element == 'f' ? "F" : element == 'i' ? "I" : element == 'c' ? "C" : nullptr;
    if (!f || !name) return nullptr;
    pin *p = mk_typed_p(f, '<', 0);
    if (p && !rux_typedef_for_p(p, name)) {
        rm_p(p);
        return nullptr;
    }
    return p;
}

pin *VyrAddPin(pin *model, int count, int position, field *f, unitptr icon) {
    if (!f) return nullptr;
    if (position < 0) position = 0;
    if (position > f->np) position = f->np;
    const int type = model ? t_of_p(model) : 's';
    std::vector<pin *> made;
    auto make = [&](pin *p) {
        if (p) made.push_back(p);
        return p != nullptr;
    };
    bool ok = true;
    if (type == 's') {
        if (count > 0)
            for (int k = 0; ok && k < count; ++k) ok = make(mk_typed_p(f, 's', 1));
        else if (count < 0)
            ok = make(mk_typed_p(f, 'f', -count));
    } else if (type == '<' && count == 0) {
        ok = make(rux_mk_dynarray_p(f, rux_is_dynarray_p(model, '*')));
    } else {
        ok = make(mk_typed_p(f, type, count));
        if (ok && (type == '<' || type == 'v')) {
            const char *name = rux_typename_of(model);
            if (name && *name) rux_typedef_for_p(made.back(), name);
        }
    }
    const int n = static_cast<int>(made.size());
    if (!ok || n == 0 || rux_insert_pins(f, position, made.data(), n) != n) {
        for (pin *p : made) rm_p(p);
        return nullptr;
    }
    set_dimension(f);
    ShiftWiresOfIcon2(id_of_f(f), is_out_f(f), position, n, icon);
    return f->p[position];
}

int VyrRemovePin(int index, field *f, unitptr icon) {
    if (!f || index < 0 || index >= f->np || pin_connected(f->p[index])) return 0;
    if (!rux_remove_pin(f, index)) return 0;
    set_dimension(f);
    ShiftWiresOfIcon2(id_of_f(f), is_out_f(f), index, -1, icon);
    return 1;
}

void VyrModifyPin(int type, int count, int pin_index, int field_index, int is_output, unitptr icon) {
    field *f = side_field(VyrUnitOfIcon(icon), is_output, field_index);
    if (!f || pin_index < 0 || pin_index >= f->np) return;
    pin *old = f->p[pin_index];
    const int dynamic = (type == 'c' || type == 'i' || type == 'f') && count == 0;
    if (dynamic ? rux_is_dynarray_p(old, type) != 0
                : t_of_p(old) == type && dim_of_p(old) == count && !rux_is_dynarray_p(old, '*'))
        return;
    pin *fresh = type == 's' ? mk_typed_p(f, 's', 1) : dynamic ? rux_mk_dynarray_p(f, type) : mk_typed_p(f, type, count);
    if (!fresh) return;
    f->p[pin_index] = fresh;
    rm_p(old);
    if (type == 's' && count > 1) VyrAddPin(nullptr, count - 1, pin_index + 1, f, icon);
    set_dimension(f);
}

} // extern "C"

/* Replacing a unit by a compatible one and exchanging two units of equal
 * interface: which replacements fit, moving the connections of
 * corresponding pins, and exchanging pins' writers, readers and records.
 *
 * A replacement keeps the circuit's wiring where it is: the pins that carry
 * connections change places between the two units' fields, so the
 * connected pin records stay connected and the units take each other's. */
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "dynamic_arrays.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

bool is_vector(int t) { return t == 'c' || t == 'i' || t == 'f'; }

std::vector<pin *> readers_of(pin *p) {
    std::vector<pin *> readers;
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) readers.push_back(r);
    return readers;
}

/* Every reader of p passes the test. */
template <typename Test>
bool all_readers(pin *p, Test test) {
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r))
        if (!test(r)) return false;
    return true;
}

/* The writer of p, unless p is unbound or bound to a program variable. */
pin *writer_of(pin *p) {
    pin *w = w_of(p);
    return w != &VPIN ? w : nullptr;
}

bool same_type(pin *a, pin *b) {
    if (t_of_p(a) != t_of_p(b)) return false;
    const pinext *ea = rux::ext_of(a);
    const pinext *eb = rux::ext_of(b);
    return (ea != nullptr ? ea->td : nullptr) == (eb != nullptr ? eb->td : nullptr);
}

/* The pin records at place j of fields a and b change places. */
void exchange_records(field *a, field *b, int j) {
    pin *p = a->p[j];
    pin *q = b->p[j];
    a->p[j] = q;
    b->p[j] = p;
    rux_set_host_of_p(p, b);
    rux_set_host_of_p(q, a);
    for (field *f : {a, b})
        if (uses_conversion(f->p[j]) && f->u != nullptr) f->u->flags |= UNIT_USES_CONVERSION;
}

/* The readers join w, which works their addresses out anew; the later
 * scalars of a field fed by a vector follow their field's first pin. */
void join_readers(const std::vector<pin *> &readers, pin *w) {
    const bool vector = is_vector(t_of_p(w));
    for (pin *r : readers) {
        if (vector && t_of_p(r) == 's' && !is_pin0(r)) continue;
        join_pq(r, w);
    }
}

/* The readers of p leave it (a field fed by a vector leaves as a whole)
 * and join q. */
void move_readers(pin *p, pin *q) {
    const std::vector<pin *> readers = readers_of(p);
    for (pin *r : readers)
        if (w_of(r) == p) unjoin_pq(r, p);
    join_readers(readers, q);
}

void swap_input_pins(field *fo, field *fn) {
    bool paired = false;
    for (int j = 0; j < fo->np && j < fn->np; ++j) {
        pin *po = fo->p[j];
        pin *pn = fn->p[j];
        pin *w = writer_of(po);
        if (j == 0) paired = w != nullptr && is_legal_sv(fo, w);
        if (!paired && w == nullptr) continue;
        if (!same_type(po, pn)) {
            if (w == nullptr) continue; /* rewired with the field's first pin */
            unjoin_pq(po, w);
            join_pq(pn, w);
            if (paired) return; /* the whole field followed its first pin */
            continue;
        }
        exchange_records(fo, fn, j);
        swap_destinations_of(po, pn);
        if (j == 0) {
            join_readers(readers_of(po), po);
            join_readers(readers_of(pn), pn);
        }
    }
}

void swap_output_pins(field *fo, field *fn) {
    pin *wo = fo->np > 0 ? writer_of(fo->p[0]) : nullptr;
    pin *wn = fn->np > 0 ? writer_of(fn->p[0]) : nullptr;
    const bool paired =
        wo != nullptr && wn != nullptr && is_legal_sv(fo, wo) && is_legal_sv(fn, wn);
    for (int j = 0; j < fo->np && j < fn->np; ++j) {
        pin *po = fo->p[j];
        pin *pn = fn->p[j];
        if (po->rdr == nullptr) continue;
        if (!same_type(po, pn)) {
            move_readers(po, pn);
            continue;
        }
        /* Arrays viewing the old pin's elements view the new pin's. */
        for (pin *r : readers_of(po))
            if (rux::is_array_view_pair(po, r)) join_pq(r, pn);
        if (po->rdr == nullptr) continue;
        exchange_records(fo, fn, j);
        if (paired && j > 0) continue; /* rejoined with the first pin below */
        swap_sources_of(po, pn, 0);
        if (j == 0) {
            rux_update_scalar_destinations_of_vector_pin(po);
            rux_update_scalar_destinations_of_vector_pin(pn);
        }
    }
    if (paired) {
        join_pq(fo->p[0], wo);
        join_pq(fn->p[0], wn);
    }
}

bool input_fits(field *fo, field *fn) {
    if (fn != nullptr && rux_compatible_ff_0(fo, fn)) return true;
    for (int j = 0; j < fo->np; ++j) {
        if (w_of(fo->p[j]) == nullptr) continue;
        if (fn == nullptr || fn->np != fo->np || !compatible_pp(fo->p[j], fn->p[j])) return false;
    }
    return true;
}

/* 1 fits, 0 does not, 2 fits at once (a scalar field feeding arrays). */
int output_fits(field *fo, field *fn) {
    if (fn != nullptr && rux_compatible_ff_0(fn, fo)) return 1;
    for (int j = 0; j < fo->np; ++j) {
        pin *po = fo->p[j];
        if (po->rdr == nullptr) continue;
        if (fn == nullptr) return 0;
        if (fn->np != fo->np) {
            const bool arrays = j == 0 && t_of_p(po) == 's' && all_readers(po, [](pin *r) {
                                    return rux_is_dynarray_p(r, 'f') != 0;
                                });
            return arrays && fn->np >= 1 && t_of_p(fn->p[0]) == 's' ? 2 : 0;
        }
        pin *pn = fn->p[j];
        if (compatible_pp(pn, po)) continue;
        const int t = t_of_p(po);
        const bool arrays = is_vector(t) && t_of_p(pn) == t &&
                            all_readers(po, [t](pin *r) { return rux_is_dynarray_p(r, t) != 0; });
        if (!arrays) return 0;
    }
    return 1;
}

/* Size of the first value of a pin, for exchanging it; 0 when it has none
 * that can be exchanged as plain bytes. */
size_t first_value_size(pin *p) {
    switch (t_of_p(p)) {
        case 's':
        case 'f':
        case 'i':
            return 4;
        case 'c':
        case 't':
            return 1;
        default:
            return 0;
    }
}

void exchange_first_values(field **a, field **b, int n) {
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < a[k]->np && j < b[k]->np; ++j) {
            pin *p = a[k]->p[j];
            pin *q = b[k]->p[j];
            const size_t size = first_value_size(p);
            if (size == 0 || t_of_p(q) != t_of_p(p) || p->adr == nullptr || q->adr == nullptr ||
                dim_of_p(p) < 1 || dim_of_p(q) < 1)
                continue;
            unsigned char tmp[4];
            std::memcpy(tmp, p->adr, size);
            std::memcpy(p->adr, q->adr, size);
            std::memcpy(q->adr, tmp, size);
        }
    }
}

void set_owner(unitptr u) {
    for (int k = 0; k < u->ninp; ++k) u->inp[k]->u = u;
    for (int k = 0; k < u->nout; ++k) u->out[k]->u = u;
}

} // namespace

extern "C" {

int rux_can_replace(unitptr old_unit, unitptr new_unit) {
    if (is_not_unit(old_unit) || is_not_unit(new_unit)) return 0;
    for (int k = 0; k < old_unit->ninp; ++k)
        if (!input_fits(old_unit->inp[k], k < new_unit->ninp ? new_unit->inp[k] : nullptr))
            return 0;
    for (int k = 0; k < old_unit->nout; ++k) {
        const int fits =
            output_fits(old_unit->out[k], k < new_unit->nout ? new_unit->out[k] : nullptr);
        if (fits != 1) return fits == 2 ? 1 : 0;
    }
    return 1;
}

void rux_swap_subset_of_corresponding_pins(unitptr old_unit, unitptr new_unit) {
    if (is_not_unit(old_unit) || is_not_unit(new_unit)) return;
    for (int k = 0; k < old_unit->ninp && k < new_unit->ninp; ++k)
        swap_input_pins(old_unit->inp[k], new_unit->inp[k]);
    for (int k = 0; k < old_unit->nout && k < new_unit->nout; ++k)
        swap_output_pins(old_unit->out[k], new_unit->out[k]);
}

int swap_sources_of(pin *p, pin *q, int without_writers) {
    if (p == nullptr || q == nullptr) return 0;
    /* Vectors of other lengths would read past each other's data. */
    if (t_of_p(p) != t_of_p(q) || (is_vector(t_of_p(p)) && dim_of_p(p) != dim_of_p(q))) {
        unitptr up = u_of_p(p);
        unitptr uq = u_of_p(q);
        rux_printf("%s, %s\n", up != nullptr ? up->name : "-", uq != nullptr ? uq->name : "-");
        describe_pin(p);
        describe_pin(q);
        error_msg(1, "swap_sources", 0, "differing pin types: cannot swap!");
        return 0;
    }
    pin *wp = without_writers ? nullptr : writer_of(p);
    pin *wq = without_writers ? nullptr : writer_of(q);
    if (wp != nullptr && wq != nullptr) {
        join_pq(p, wq);
        join_pq(q, wp);
    } else if (wp != nullptr || wq != nullptr) {
        /* The pin without writer hands its data to the other, and takes
         * the other's writer. */
        pin *with = wp != nullptr ? p : q;
        pin *without = wp != nullptr ? q : p;
        pin *w = wp != nullptr ? wp : wq;
        void *data = without->adr;
        const int count = dim_of_p(without);
        without->adr = nullptr; /* it goes to the other pin, not freed */
        del_from_rgrp(with);
        join_pq(without, w);
        update_rdrs(with, data, count, nullptr);
    } else {
        void *a = p->adr;
        void *b = q->adr;
        const int na = dim_of_p(p);
        const int nb = dim_of_p(q);
        update_rdrs(p, b, nb, nullptr);
        update_rdrs(q, a, na, nullptr);
    }
    return 1;
}

int swap_destinations_of(pin *p, pin *q) {
    if (p == nullptr || q == nullptr) return 0;
    if (t_of_p(p) != t_of_p(q)) {
        error_msg(1, "swap_destinations", 0, "incompatible pin types: cannot swap!");
        return 0;
    }
    /* The last reader of each list links back to its new writer. */
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r))
        if (!(r->flags & PIN_LINK_IS_READER)) r->link = q;
    for (pin *r = q->rdr; r != nullptr; r = succr_of(r))
        if (!(r->flags & PIN_LINK_IS_READER) && r->link == q) r->link = p;
    std::swap(p->rdr, q->rdr);
    for (pin *w : {p, q}) {
        for (pin *r = w->rdr; r != nullptr; r = succr_of(r))
            install_type_and_do_type_conversions(w, r);
        update_rdrs(w, w->adr, dim_of_p(w), nullptr);
    }
    for (pin *w : {p, q})
        for (int t : {'c', 'i', 'f'}) uninstall_type(w, t);
    return 1;
}

void rux_update_scalar_destinations_of_vector_pin(pin *p) {
    if (p == nullptr || !is_vector(t_of_p(p))) return;
    rux_disable_type_conversions();
    for (pin *r : readers_of(p)) {
        if (!is_pin0(r) || t_of_p(r) != 's') continue;
        set_up_conversions(p, r);
        update_scalar_rdr_q_of_vector_p(r, p);
    }
    rux_enable_type_conversions();
}

pin **readers_if_dynarray(pin *p, int type) {
    if (p == nullptr) return nullptr;
    bool any = false;
    size_t n = 0;
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r), ++n)
        any = any || rux_is_dynarray_p(r, type) != 0;
    if (!any) return nullptr;
    auto **list = static_cast<pin **>(calloc(n + 1, sizeof(pin *)));
    if (list == nullptr) return nullptr;
    size_t k = 0;
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) list[k++] = r;
    return list;
}

} // extern "C"

namespace {

/* The control value ctl, taken over from unit other, as the same pin of
 * u's own input fields; ctl itself when it is none of other's pins. */
float *control_value_in_own_fields(unitptr u, unitptr other, float *ctl) {
    for (int i = 0; i < other->ninp && i < u->ninp; ++i) {
        field *f = other->inp[i];
        for (int j = 0; j < f->np && j < u->inp[i]->np; ++j)
            if (f->p[j]->adr == ctl) return static_cast<float *>(u->inp[i]->p[j]->adr);
    }
    return ctl;
}

/* Whether u holds v, directly or further down. */
bool hosts(unitptr u, unitptr v) {
    int depth = 0;
    for (unitptr h = v->host; h != nullptr && ++depth < 100000; h = h->host)
        if (h == u) return true;
    return false;
}

} // namespace

extern "C" {

int rux_swap_units1(unitptr a, unitptr b, int values) {
    /* A unit exchanged with a unit it holds would come to hold itself; a
     * cast unit's output is linked to its own input, a link that cannot
     * change hands (its removal would free the input's data twice). */
    const bool cast = a->remove == remove_cast_unit || b->remove == remove_cast_unit;
    if (!eq_u(a, b) || (a != b && (cast || hosts(a, b) || hosts(b, a)))) {
        error_msg(12, "swap_units", 0, nullptr);
        return -1;
    }
    if (a == b) return 1;
    /* Everything but identity, place in the circuit and fields changes
     * hands; the conversions flag describes the fields, so it stays. */
    const uint32_t conv_a = a->flags & UNIT_USES_CONVERSION;
    const uint32_t conv_b = b->flags & UNIT_USES_CONVERSION;
    std::swap(a->first, b->first);
    std::swap(a->last, b->last);
    std::swap(a->ctl, b->ctl);
    /* The fields stay where they are: a control value that pointed into
     * the other unit's fields moves to the same pin of this unit's own. */
    a->ctl = control_value_in_own_fields(a, b, a->ctl);
    b->ctl = control_value_in_own_fields(b, a, b->ctl);
    std::swap(a->nops, b->nops);
    std::swap(a->nops2, b->nops2);
    std::swap(a->exec, b->exec);
    std::swap(a->remove, b->remove);
    std::swap(a->adapt, b->adapt);
    std::swap(a->ctrl, b->ctrl);
    std::swap(a->load, b->load);
    std::swap(a->save, b->save);
    std::swap(a->vq, b->vq);
    std::swap(a->name, b->name);
    std::swap(a->flags, b->flags);
    std::swap(a->dbx, b->dbx);
    std::swap(a->vcur, b->vcur);
    std::swap(a->nvq, b->nvq);
    a->flags = (a->flags & ~UNIT_USES_CONVERSION) | conv_a;
    b->flags = (b->flags & ~UNIT_USES_CONVERSION) | conv_b;
    /* Subunits belong to their new container, and those at the same place
     * exchange fields, so the wiring inside each container stays put. */
    for (unitptr s = a->first; s != nullptr; s = s->succ) s->host = a;
    for (unitptr s = b->first; s != nullptr; s = s->succ) s->host = b;
    for (unitptr sa = a->first, sb = b->first; sa != nullptr && sb != nullptr;
         sa = sa->succ, sb = sb->succ) {
        std::swap(sa->inp, sb->inp);
        std::swap(sa->out, sb->out);
        std::swap(sa->ninp, sb->ninp);
        std::swap(sa->nout, sb->nout);
        set_owner(sa);
        set_owner(sb);
        /* The conversions flag and the control value describe the fields:
         * they go with them, to the same pin of the arriving fields. */
        const uint32_t conv = (sa->flags ^ sb->flags) & UNIT_USES_CONVERSION;
        sa->flags ^= conv;
        sb->flags ^= conv;
        sa->ctl = control_value_in_own_fields(sa, sb, sa->ctl);
        sb->ctl = control_value_in_own_fields(sb, sa, sb->ctl);
    }
    if (values) {
        exchange_first_values(a->inp, b->inp, a->ninp);
        exchange_first_values(a->out, b->out, a->nout);
    }
    return 1;
}

int rux_swap_units(unitptr a, unitptr b) { return rux_swap_units1(a, b, 1); }

} // extern "C"

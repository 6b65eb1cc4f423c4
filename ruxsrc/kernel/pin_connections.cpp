/* Pin connections: joining a reader pin to a writer pin and parting them,
 * passing changed data addresses down the readers, and which pins may be
 * connected at all.
 *
 * A reader never owns data while it has a writer: it reads the writer's
 * data, or the buffer the writer converts into for the reader's type, and
 * every change of a writer's address reaches the whole tree of its
 * readers. A reader that leaves its writer always gets data of its own. A
 * vector that feeds a field of scalars has every pin of that field as a
 * reader, pin k reading element k of the vector's float buffer. */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dynamic_arrays.h"
#include "pin_sharing.h"
#include "rux_kernel.h"
#include "type_registry.h"
#include "unit_records.h"

namespace {

using rux::ext_of;
using rux::is_vector_type;
using rux::is_void_or_special;

bool has_type(const char *types, int t) {
    return types != nullptr && t != 0 && std::strchr(types, t) != nullptr;
}

/* A scalar reader of a vector writer: one pin of a field fed element by
 * element. */
bool is_vector_scalar_pair(pin *w, pin *r) {
    return t_of_p(r) == 's' && is_vector_type(t_of_p(w)) && !rux_is_scalar_float_pair(w, r);
}

/* Puts r first in w's reader list; r has no writer at this point. */
void link_first(pin *r, pin *w) {
    if (w->rdr != nullptr) {
        r->link = w->rdr;
        r->flags |= PIN_LINK_IS_READER;
    } else {
        r->link = w;
        r->flags &= ~PIN_LINK_IS_READER;
    }
    w->rdr = r;
}

/* Takes every pin for which `leaves` holds out of w's reader list in one
 * pass; the pins keep their link words, which the caller clears. */
template <typename Pred>
void unlink_readers(pin *w, Pred leaves) {
    pin *prev = nullptr;
    for (pin *cur = w->rdr; cur != nullptr;) {
        const bool more = (cur->flags & PIN_LINK_IS_READER) != 0;
        pin *next = more ? cur->link : nullptr;
        if (leaves(cur)) {
            if (prev == nullptr) {
                w->rdr = next;
            } else {
                prev->link = cur->link;
                prev->flags =
                    (prev->flags & ~PIN_LINK_IS_READER) | (cur->flags & PIN_LINK_IS_READER);
            }
        } else {
            prev = cur;
        }
        cur = next;
    }
}

/* A unit's control value points at the data of one pin of a control field:
 * when that pin's data move, the control value moves with them, so a wire
 * into a control pin is what the unit reads and nothing is left dangling. */
void follow_control_value(pin *p, const void *old, void *adr) {
    field *f = f_of_p(p);
    if (f == nullptr || !(f->flags & FIELD_CONTROL) || is_out_f(f) == 1) return;
    unitptr u = f->u;
    if (u != nullptr && u->self == u && u->ctl == old) u->ctl = static_cast<float *>(adr);
}

void clear_link(pin *p) {
    p->link = nullptr;
    p->flags &= ~PIN_LINK_IS_READER;
    follow_control_value(p, p->adr, nullptr);
    p->adr = nullptr;
}

/* The type letters passed down to a reader of w, by the reader's type. */
const char *types_for_reader(pin *w, pin *r, const char *types) {
    const int tr = t_of_p(r);
    if (tr == t_of_p(w) && tr != 'v') return types;
    switch (tr) {
        case 'c':
            return "cfi<";
        case 'f':
            return "fsic<";
        case 'i':
            return "icf<";
        case 's':
            return "sf<";
        case 'v':
        case '<':
            return "v<";
        default:
            return types;
    }
}

/* The first pin of a field whose scalars feed vectors through its "s"
 * extension, or null. */
pin *scalar_field_head(pin *p) {
    field *f = f_of_p(p);
    if (f == nullptr || f->p == nullptr || f->np < 1) return nullptr;
    pin *head = f->p[0];
    const pinext *e = ext_of(head);
    return e != nullptr && e->type == 's' ? head : nullptr;
}

/* Gives each reader of w its address in w, and passes it on. Readers whose
 * address moved are always updated, so that none keeps a stale one; the
 * others only when their type is listed. */
void pass_to_readers(pin *w, int count, const char *types) {
    std::vector<pin *> unserved;
    for (pin *r = w->rdr; r != nullptr; r = succr_of(r)) {
        if (rux::refresh_array_view(w, r)) continue; /* a record of its own */
        const int tr = t_of_p(r);
        void *a = rux::reader_address(w, r);
        if (a == nullptr && w->adr != nullptr && !is_void_or_special(tr)) {
            rux_fprintf(stderr, "rux1:%d update_rdrs: internal error: illegal type '%c'!\n",
                        __LINE__, tr);
            unserved.push_back(r);
            continue;
        }
        if (a == r->adr && !has_type(types, tr)) continue;
        const int n = tr == t_of_p(w) ? count : dim_of_p(r);
        update_rdrs(r, a, n, types_for_reader(w, r, types));
    }
    /* A reader the writer cannot serve must not keep an address that may
     * be gone: it leaves with data of its own. */
    for (pin *r : unserved) {
        del_from_rgrp(r);
        rux::give_own_zeroed_data(r);
    }
}

/* The reader's writer prepared to serve it: a plain scalar writer of a
 * vector gets its "s" extension, and the writer converts into the
 * reader's type. */
bool prepare_writer(pin *w, pin *r) {
    const int tw = t_of_p(w);
    const int tr = t_of_p(r);
    if (tw == tr || rux_is_scalar_float_pair(w, r) || is_void_or_special(tr)) return true;
    if (tw == 'x' || tr == 'x') return true; /* placeholders carry no data */
    if (tr != 's' && ext_of(w) == nullptr && !promote_scalar_p(w)) return false;
    if (!install_type(w, tr)) return false;
    do_type_conversions(w, tr == 's' ? "s" : "*");
    return true;
}

/* Void and special readers read only void and special writers, except
 * dynamic arrays that view vectors and scalar fields. */
bool can_serve(pin *w, pin *r) {
    return !is_void_or_special(t_of_p(r)) || is_void_or_special(t_of_p(w)) ||
           rux::is_array_view_pair(w, r);
}

/* What a reader gave up to be joined: its own data, or its place with a
 * former writer whose buffer it read. Released only once the new address
 * has reached all its readers, which may read the old one until then. */
struct GivenUp {
    void *data = nullptr;
    rux::DataFreeFn free_data = nullptr;
    pin *writer = nullptr;
    int type = 0;

    void release() const {
        if (data != nullptr) free_data(data);
        if (writer != nullptr) uninstall_type(writer, type);
    }
};

/* r leaves its former writer, or gives up its own data, to be joined to w.
 * Rejoining the same writer keeps the writer's buffer for it. */
GivenUp give_up_source(pin *r, pin *w) {
    GivenUp g;
    pin *old = w_of(r);
    if (old != nullptr && rux::is_array_view_pair(old, r)) {
        /* An array record of its own that viewed the old writer's data. */
        rux::drop_array_view(r);
        return g;
    }
    if (old == nullptr) {
        g.data = r->adr; /* r keeps the address until the new one passes */
        g.free_data = rux::data_free_fn(r);
        return g;
    }
    g.type = t_of_p(r);
    del_from_rgrp(r);
    if (old != w && old != &VPIN && g.type != t_of_p(old)) g.writer = old;
    return g;
}

/* Gives r its own data in place of what it read, r having left its
 * writer w; old is the address r read at. */
void take_own_copy(pin *r, pin *w, void *old) {
    const int tr = t_of_p(r);
    if (is_void_or_special(tr) && w != &VPIN) {
        rux::unjoin_named_reader(r, w, old);
        return;
    }
    if (w == &VPIN) {
        /* The program's variable: the pin keeps its current values. A text
         * is copied up to its end, never past the capacity, into a buffer
         * with room for the terminator. */
        const bool text = tr == 't';
        size_t bytes = static_cast<size_t>(bytesize_of_p(r));
        size_t used = bytes;
        if (text) {
            bytes = static_cast<size_t>(rux_string_dim(dim_of_p(r))) + 1;
            const size_t capacity = dim_of_p(r) > 0 ? static_cast<size_t>(dim_of_p(r)) : 0;
            used = old != nullptr ? strnlen(static_cast<const char *>(old), capacity) : 0;
        }
        void *copy = bytes > 0 ? calloc(bytes, 1) : nullptr;
        if (copy != nullptr && old != nullptr) std::memcpy(copy, old, used);
        update_rdrs(r, copy, text ? rux_string_dim(dim_of_p(r)) : dim_of_p(r), rux::kAllPinTypes);
        return;
    }
    if (!rux::copy_values(w, r) && r->adr == nullptr) rux::give_own_zeroed_data(r);
}

} // namespace

namespace rux {

void *reader_address(pin *w, pin *r) {
    if (w == nullptr || r == nullptr) return nullptr;
    const int tw = t_of_p(w);
    const int tr = t_of_p(r);
    if (tw == tr || rux_is_scalar_float_pair(w, r)) return w->adr;
    if (tw == 'x' || tr == 'x') return nullptr;
    if (is_void_or_special(tr)) return is_void_or_special(tw) ? w->adr : nullptr;
    if (tr == 's') return element_in_type(w, id_of_p(r), 's');
    return element_in_type(w, 0, tr);
}

void leave_writer(pin *p) {
    pin *w = w_of(p);
    if (w == nullptr) return;
    const int tp = t_of_p(p);
    del_from_rgrp(p);
    if (w != &VPIN && tp != t_of_p(w)) uninstall_type(w, tp);
}

bool give_own_zeroed_data(pin *p) {
    const int t = t_of_p(p);
    size_t bytes = static_cast<size_t>(bytesize_of_p(p));
    if (t == 't') bytes = static_cast<size_t>(rux_string_dim(dim_of_p(p))) + 1;
    if (bytes == 0) return true;
    void *data = calloc(bytes, 1);
    if (data == nullptr) return false;
    update_rdrs(p, data, t == 't' ? rux_string_dim(dim_of_p(p)) : dim_of_p(p), kAllPinTypes);
    return true;
}

} // namespace rux

extern "C" {

/* ---- reader lists ------------------------------------------------------- */

void del_from_rgrp(pin *p) {
    if (p == nullptr) return;
    pin *w = w_of(p);
    if (w == nullptr) return; /* nothing to leave; its data stay its own */
    if (w != &VPIN) unlink_readers(w, [p](pin *cur) { return cur == p; });
    clear_link(p);
}

/* ---- passing addresses down --------------------------------------------- */

void update_rdrs(pin *p, void *adr, int count, const char *types) {
    if (p == nullptr || p == &VPIN) return;
    if (types == nullptr) types = rux::kAllPinTypes;
    pinext *e = ext_of(p);
    const int t = t_of_p(p);
    const bool moved = p->adr != adr;
    if (t == 't') e->n = count;
    if (moved) follow_control_value(p, p->adr, adr);
    p->adr = adr;
    if (e != nullptr) {
        if (moved)
            do_type_conversions(p, "*");
        else if (has_type(types, 's'))
            do_type_conversions(p, types);
    }
    /* A scalar of a field that feeds vectors: the field's buffers follow,
     * and their readers see the new values. */
    if (t == 's' && moved) {
        pin *head = scalar_field_head(p);
        if (head != nullptr && head != p && uses_conversion(head)) {
            do_type_conversions(head, "*");
            pass_to_readers(head, 1, types);
        }
    }
    pass_to_readers(p, count, types);
}

void update_scalar_rdr_q_of_vector_p(pin *reader, pin *vector) {
    if (!is_pin0(reader) || vector == nullptr) return;
    field *f = f_of_p(reader);
    for (int k = 0; k < f->np; ++k) {
        pin *q = f->p[k];
        if (w_of(q) != vector) continue; /* only pins that read the vector */
        void *a = rux::element_in_type(vector, k, 's');
        if (a != nullptr) update_rdrs(q, a, 1, rux::kAllPinTypes);
    }
}

/* ---- connecting ----------------------------------------------------------- */

int join_pq_0(pin *reader, pin *writer) {
    if (reader == nullptr || writer == nullptr || reader == writer || !can_serve(writer, reader))
        return 0;
    if (is_void_or_special(t_of_p(reader))) return rux::join_named_reader(reader, writer) ? 1 : 0;
    if (!prepare_writer(writer, reader)) return 0;
    const GivenUp given = give_up_source(reader, writer);
    link_first(reader, writer);
    const int tr = t_of_p(reader);
    const int count = tr == t_of_p(writer) ? dim_of_p(writer) : dim_of_p(reader);
    update_rdrs(reader, rux::reader_address(writer, reader), count, rux::kAllPinTypes);
    given.release();
    if (is_vector_scalar_pair(writer, reader) && is_pin0(reader))
        pp_to_ff_for_vs_pair(writer, reader);
    return 1;
}

int join_pq(pin *reader, pin *writer) {
    if (reader == nullptr || writer == nullptr || reader == writer || reader == &VPIN ||
        writer == &VPIN || is_rdr(writer, reader) || !compatible_pp(writer, reader) ||
        !can_serve(writer, reader) || !join_pq_0(reader, writer)) {
        rux_printf("kernel error [level 0]: routine join_pq, bad connection. \n");
        return 0;
    }
    return 1;
}

int join_pq_1(pin *reader, pin *writer) {
    if (reader == nullptr || writer == nullptr || reader == writer || is_rdr(writer, reader))
        return 0;
    void *a = rux::reader_address(writer, reader);
    if (a == nullptr) return 0;
    const GivenUp given = give_up_source(reader, writer);
    link_first(reader, writer);
    const int count = t_of_p(reader) == t_of_p(writer) ? dim_of_p(writer) : dim_of_p(reader);
    update_rdrs(reader, a, count, rux::kAllPinTypes);
    given.release();
    return 1;
}

void pp_to_ff_for_vs_pair(pin *writer, pin *reader) {
    field *f = f_of_p(reader);
    if (writer == nullptr || f == nullptr || f->p == nullptr) return;
    const bool was_on = rux::switch_conversions(false);
    for (int k = 0; k < f->np; ++k) {
        pin *q = f->p[k];
        if (q != nullptr && q != reader && w_of(q) != writer) join_pq_1(q, writer);
    }
    rux::switch_conversions(was_on);
    /* A field that itself feeds vectors converts its new values now. */
    if (uses_conversion(f->p[0])) update_rdrs(f->p[0], f->p[0]->adr, 1, rux::kAllPinTypes);
}

int join_pv(pin *p, void *adr) {
    if (p == nullptr || p == &VPIN) return 0;
    const GivenUp given = give_up_source(p, nullptr);
    p->link = &VPIN;
    p->flags &= ~PIN_LINK_IS_READER;
    update_rdrs(p, adr, dim_of_p(p), rux::kAllPinTypes);
    given.release();
    return 1;
}

/* ---- disconnecting ---------------------------------------------------- */

int unjoin_vs_pair(pin *writer, pin *reader) {
    if (writer == nullptr || reader == nullptr || !is_vector_scalar_pair(writer, reader)) return 0;
    field *f = f_of_p(reader);
    std::vector<pin *> leaving;
    std::vector<int> index;
    if (f != nullptr && f->p != nullptr) {
        for (int k = 0; k < f->np; ++k)
            if (f->p[k] != nullptr && w_of(f->p[k]) == writer) {
                leaving.push_back(f->p[k]);
                index.push_back(k);
            }
    }
    if (leaving.empty()) {
        leaving.push_back(reader);
        index.push_back(0);
    }
    /* The field leaves the list as a whole. */
    unlink_readers(writer, [&leaving](pin *cur) {
        for (pin *q : leaving)
            if (q == cur) return true;
        return false;
    });
    for (size_t j = 0; j < leaving.size(); ++j) {
        pin *q = leaving[j];
        clear_link(q);
        auto *cell = static_cast<float *>(malloc(sizeof(float)));
        if (cell != nullptr) *cell = rux::vector_element_as_float(writer, index[j]);
        update_rdrs(q, cell, 1, rux::kAllPinTypes);
    }
    uninstall_type(writer, 's');
    return 1;
}

int unjoin_pq(pin *reader, pin *writer) {
    if (reader == nullptr) {
        rux_fprintf(stderr, "kernel error [level 0]: routine unjoin_pq, arg1 = NULL. \n");
        return 0;
    }
    if (reader == &VPIN) {
        rux_fprintf(stderr, "kernel error [level 0]: routine unjoin_pq, arg1 = &VPIN. \n");
        return 0;
    }
    if (writer == nullptr || w_of(reader) != writer) {
        rux_fprintf(stderr,
                    "RUX kernel error [level 0]: routine unjoin_pq, arg2 not writer of arg1\n");
        rux_fprintf(stderr, "Pin p:\n");
        describe_pin(reader);
        rux_fprintf(stderr, "Pin q:\n");
        describe_pin(writer);
        return 0;
    }
    if (unjoin_vs_pair(writer, reader)) return 1;
    const int tr = t_of_p(reader);
    void *old = reader->adr;
    del_from_rgrp(reader);
    take_own_copy(reader, writer, old);
    /* Last, once the reader's own readers have left the writer's buffer. */
    if (writer != &VPIN && tr != t_of_p(writer)) uninstall_type(writer, tr);
    return 1;
}

} // extern "C"

/* ---- compatibility -------------------------------------------------------- */

namespace {

unitptr host_of_pin(pin *p) {
    unitptr u = u_of_p(p);
    return u != nullptr ? u->host : nullptr;
}

/* A scalar s and a vector v: a one-float vector of a unit in the same
 * host, or a vector as long as the all-scalar field that s heads. */
bool scalar_vector_compatible(pin *s, pin *v) {
    if (t_of_p(v) == 'f' && dim_of_p(v) == 1 && host_of_pin(s) == host_of_pin(v)) return true;
    field *f = f_of_p(s);
    return f != nullptr && is_pin0(s) && dim_of_p(v) == f->np && has_only_scalar_pins(f);
}

bool pins_pairwise_compatible(field *a, field *b) {
    if (a->np != b->np) return false;
    for (int k = 0; k < a->np; ++k)
        if (!compatible_pp(a->p[k], b->p[k])) return false;
    return true;
}

} // namespace

extern "C" {

int compatible_pp(pin *a, pin *b) {
    if (a == nullptr || b == nullptr) return 0;
    const int ta = t_of_p(a);
    const int tb = t_of_p(b);
    if (ta == tb) {
        switch (ta) {
            case 's':
            case 't':
            case 'v':
                return 1;
            case '<':
                return rux_compatible_void_pp(a, b) != 0;
            default:
                return dim_of_p(a) == dim_of_p(b);
        }
    }
    if (ta == 't' || tb == 't') return 0;
    if (ta == 's' && rux_is_dynarray_p(b, 'f') != 0) return 1;
    if (tb == '<' && ta != 'v') return rux_is_dynarray_p(b, 0) == ta;
    if (is_void_or_special(ta) && is_void_or_special(tb)) return rux_compatible_void_pp(a, b) != 0;
    if (is_void_or_special(ta) || is_void_or_special(tb)) return 0;
    if (ta == 's' && is_vector_type(tb)) return scalar_vector_compatible(a, b);
    if (tb == 's' && is_vector_type(ta)) return scalar_vector_compatible(b, a);
    const bool va = is_vector_type(ta) || ta == 'x';
    const bool vb = is_vector_type(tb) || tb == 'x';
    return va && vb && dim_of_p(a) == dim_of_p(b);
}

int rux_compatible_ff_0(field *a, field *b) {
    return a != nullptr && b != nullptr && pins_pairwise_compatible(a, b);
}

int rux_compatible_ff(field *a, field *b) {
    if (a == nullptr || b == nullptr) return 0;
    if (a->np == 0) return 1;
    if (pins_pairwise_compatible(a, b)) return 1;
    return (b->np > 0 && is_legal_sv(a, b->p[0])) || is_legal_sv(b, a->p[0]);
}

} // extern "C"

/* Pins: making, typing, growing and freeing them, and the queries on their
 * types, sizes, owners and reader lists.
 *
 * A plain scalar pin has no extension and one float of data; every other pin
 * carries a pinext. A pin owns its data while it has no writer; a reader's
 * data address points into its writer's memory and is never freed by it. */
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dynamic_arrays.h"
#include "kernel_hooks.h"
#include "pin_sharing.h"
#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

extern "C" {
// Acts as the writer of pins bound to a program variable. Since w_of returns its address for them,
// owns_data is false and their data are not freed here. Walks from reader to writer compare
// against &VPIN and stop there, because it is not a source with data of its own.
pin VPIN;
pin *RUX_DUMMY_PIN = nullptr;
pin *RUX_DUMMY_PIN1 = nullptr;
// Counts up in mk_p and is not lowered by rm_p, so it gives the pins made so far, not the pins
// alive.
int32_t RUX_PINS_CREATED = 0;
}

namespace rux {

// The answer depends on the type and typedef held in the extension, so it must be asked before
// either changes or the extension is freed. A void pin without a typedef falls back to free_part.
DataFreeFn data_free_fn(const pin *p) {
    const pinext *e = ext_of(p);
    if (e != nullptr && is_void_or_special(e->type) && e->td != nullptr && e->td->freefn != nullptr)
        return e->td->freefn;
    return free_part;
}

// Clears only this pin's address. Readers still hold the old one until the caller passes them a
// new address or makes them leave.
void free_own_data(pin *p) {
    if (p->adr == nullptr) return;
    data_free_fn(p)(p->adr);
    p->adr = nullptr;
}

bool is_float_dynarray(const pin *p) { return rux_is_dynarray_p(const_cast<pin *>(p), 'f') != 0; }

} // namespace rux

namespace {

using rux::ext_of;
using rux::free_own_data;

// The record starts zeroed, so the dimension is 0 until the caller sets n; a promoted scalar needs
// n = 1 to keep its size.
pinext *new_ext(field *f, int type) {
    auto *e = static_cast<pinext *>(calloc(1, sizeof(pinext)));
    if (e != nullptr) {
        e->f = f;
        e->type = static_cast<char>(type);
    }
    return e;
}

void free_ext(pinext *e) {
    if (e == nullptr) return;
    rux::free_conversion_buffer(e->fbuf);
    rux::free_conversion_buffer(e->ibuf);
    rux::free_conversion_buffer(e->cbuf);
    free(e);
}

// A reader and a pin bound to VPIN both have a writer, so neither counts as owner.
bool owns_data(const pin *p) { return w_of(const_cast<pin *>(p)) == nullptr; }

/* The pin whose data p reads: its writer, or for the output of a cast
 * unit (which reads its input without having a writer) that input. */
pin *writer_through_casts(pin *p) {
    pin *w = w_of(p);
    if (w != nullptr) return w;
    field *f = f_of_p(p);
    unitptr u = f != nullptr ? f->u : nullptr;
    // The self pointer is compared first, so that the other members are read only from a record
    // that identifies itself as a unit. The remove function is what marks a cast unit.
    if (u == nullptr || u->self != u || u->remove != remove_cast_unit ||
        !(f->flags & FIELD_OUTPUT) || u->ninp < 1 || u->inp[0]->np < 1)
        return nullptr;
    return u->inp[0]->p[0];
}

int lower(int c) { return std::tolower(static_cast<unsigned char>(c)); }
bool is_upper(int c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

} // namespace

extern "C" {

/* ---- making, allocating and freeing -------------------------------- */

pin *mk_p(field *f) {
    if (f == nullptr) {
        rux_error("mk_p: NULLHOST!\n");
        return nullptr;
    }
    // With the owner set directly to the field and no extension flag, the pin reads as type 's'
    // with dimension 1. It has no data yet, and the caller must store it in the field's pin array.
    auto *p = static_cast<pin *>(rux::alloc_part(sizeof(pin)));
    if (p == nullptr) {
        rux_error("mk_p: overflow!\n");
        return nullptr;
    }
    p->owner = f;
    ++RUX_PINS_CREATED;
    return p;
}

pin *mk_typed_p(field *f, int type, int count) {
    pin *p = mk_p(f);
    if (p == nullptr) return nullptr;
    // A plain scalar reports dimension 1 at all times, so a scalar of count 0 cannot stay plain:
    // it goes on to get an extension with n = 0, which define_pin later recognises as not yet
    // shaped.
    if (type == 's' && count != 0) {
        if (count >= 1) {
            p->adr = calloc(static_cast<size_t>(count), sizeof(float));
            if (p->adr == nullptr) {
                rux::free_part(p);
                return nullptr;
            }
        }
        return p;
    }
    pinext *e = new_ext(f, type);
    if (e == nullptr) {
        rux::free_part(p);
        return nullptr;
    }
    p->owner = e;
    p->flags |= PIN_HAS_EXTENSION;
    if (alloc_p(p, type, count) == nullptr) {
        // By now the pin has an extension, so rm_p is needed to release both; the earlier failures
        // had only the pin itself to free.
        rm_p(p);
        return nullptr;
    }
    // Text is exempt because a count of 0 still gives it a buffer of 20 characters.
    if (count == 0 && t_of_p(p) != 't' && p->adr != nullptr) {
        rux_error("mk_typed_p: unexpected address: %p\n", p->adr);
        free_own_data(p);
    }
    return p;
}

// Gives the pin a new type and size with zeroed data; old values are not kept. An upper-case type
// means "keep the type the pin has": asking a 'c' pin for 'F' and 8 gives 8 bytes, asking it for
// 'f' gives 8 floats. A pin of type 'x' has no type to keep and takes the lower-case form.
pin *alloc_p(pin *p, int type, int count) {
    if (p == nullptr) return nullptr;
    pinext *e = ext_of(p);
    if (e == nullptr) {
        /* A plain scalar gets an extension before it changes shape. */
        e = new_ext(static_cast<field *>(p->owner), 's');
        if (e == nullptr) return nullptr;
        e->n = 1;
        p->owner = e;
        p->flags |= PIN_HAS_EXTENSION;
    }
    int t;
    if (e->type == 'x')
        t = lower(type);
    else if (is_upper(type))
        t = e->type;
    else
        t = type;
    // strchr also finds the terminating zero of its string, so t == 0 has to be ruled out
    // separately.
    if (t == 0 || std::strchr("scift<vx", t) == nullptr) return nullptr;
    /* A negative element count would give negative sizes to every reader;
     * a text capacity takes the count's absolute value. */
    if (count < 0 && t != 't') count = 0;

    // Read once, before anything changes. A reader's address is merely forgotten below, since the
    // memory belongs to its writer.
    const bool owned = owns_data(p);
    // An empty pin keeps its new type but no data, and its readers are told so. Text, void and
    // special pins go on, as a count of 0 does not mean empty for them.
    if (count < 1 && t != 't' && t != '<' && t != 'v') {
        if (owned) free_own_data(p);
        p->adr = nullptr;
        e->type = static_cast<char>(t);
        e->n = count;
        if (p->rdr != nullptr) update_rdrs(p, nullptr, count, rux::kAllPinTypes);
        return p;
    }
    // Tested before the old data are freed, so a refused request leaves the values and the
    // readers' addresses intact.
    if (t == 's' && count != 1) {
        error_msg(1, "[alloc_p]", count, "illegal expansion dim=%d for allocated 's'-pin!");
        return nullptr;
    }
    // Must come before e->type changes, because the old type decides which function frees the old
    // data.
    if (owned) free_own_data(p);
    p->adr = nullptr;
    size_t bytes = 0;
    int n = count;
    switch (t) {
        case 'c':
            bytes = static_cast<size_t>(count);
            break;
        case 'f':
            bytes = static_cast<size_t>(count) * sizeof(float);
            break;
        case 'i':
            bytes = static_cast<size_t>(count) * sizeof(int32_t);
            break;
        case 't':
            // The capacity is rounded up to a multiple of 20 and one byte is added for the
            // terminator: a count of 25 gives n = 40 and 41 bytes.
            n = rux_string_dim(count);
            bytes = static_cast<size_t>(n) + 1;
            break;
        case 's':
            bytes = sizeof(float);
            break;
        default:
            break; /* "<", "v" and "x" carry no data of their own here */
    }
    if (bytes > 0) {
        p->adr = calloc(bytes, 1);
        if (p->adr == nullptr) return nullptr;
    }
    if (t == 's') {
        /* One float: the pin becomes plain again. */
        p->owner = e->f;
        // Flag and owner change together, since the flag tells whether owner points to a field or
        // to an extension. The extension is gone after free_ext, so this branch returns before the
        // code below writes to it.
        p->flags &= ~PIN_HAS_EXTENSION;
        free_ext(e);
        if (p->rdr != nullptr) update_rdrs(p, p->adr, 1, rux::kAllPinTypes);
        return p;
    }
    e->type = static_cast<char>(t);
    e->n = n;
    if (t == 'v') rux_typedef_for_p(p, nullptr);
    /* Readers shared the data just freed: they follow the new ones. */
    if (p->rdr != nullptr) update_rdrs(p, p->adr, dim_of_p(p), rux::kAllPinTypes);
    return p;
}

void rm_p(pin *p) {
    if (p == nullptr) return;
    /* Every reader leaves with its own copy of the values; the scalars of a
     * field fed by a vector leave together with the field's first pin. */
    while (pin *r = p->rdr) {
        // Readers leave while p's data still exist, since they copy from them. Each pass starts
        // again at p->rdr, so the loop ends only if each pass shortens the list.
        if (!unjoin_pq(r, p)) {
            /* A broken list: drop the reader rather than loop. */
            p->rdr = succr_of(r);
            // The successor had to be read first, because link and flag together hold it. The
            // address is cleared too, as it pointed into data about to be freed.
            r->link = nullptr;
            r->flags &= ~PIN_LINK_IS_READER;
            r->adr = nullptr;
        }
    }
    // This test comes first because a view also has a writer and would otherwise take the ordinary
    // leave_writer path.
    if (rux::is_array_view_pair(w_of(p), p))
        rux::drop_array_view(p); /* its record views the writer's data */
    else if (w_of(p) != nullptr)
        rux::leave_writer(p); /* a variable's data belong to the program */
    else
        free_own_data(p);
    // Freed after the data, whose free function is looked up through the extension. The slot in
    // the field's pin array is not cleared here; that is up to the caller.
    free_ext(ext_of(p));
    rux::free_part(p);
}

// Makes sure that pin `index` of f exists with the wanted shape and returns 1 if so. A pin that
// has a dimension is only checked, an empty one is allocated, and an index past the end extends
// the field if it is open.
int define_pin(int type, int count, field *f, int index) {
    /* index + 1 must stay an int: the pin count and dimension hold it. */
    if (f == nullptr || index < 0 || index == INT32_MAX) return 0;
    if (index < f->np) {
        pin *p = f->p[index];
        const int have = dim_of_p(p);
        const int pt = t_of_p(p);
        if (have != 0) {
            // An upper-case type accepts whatever type the pin has, so only the count must match;
            // text and void pins pass with a different count if their own type was asked for.
            if (is_upper(type))
                return have == count || (lower(type) == 't' && pt == 't') ||
                       (lower(type) == 'v' && pt == 'v');
            if (pt == type && (have == count || pt == 't' || pt == 'v')) return 1;
            // A byte pin also satisfies a request for floats of equal count: 'c' with 8 elements
            // passes for 'f' and 8, but not for 'f' and 12.
            return pt == 'c' && type == 'f' && have == count;
        }
        if (alloc_p(p, type, count) == nullptr) return 0;
    } else if (f->flags & FIELD_OPEN) {
        int fill = 'x';
        if (f->p != nullptr && f->p[0] != nullptr) fill = t_of_p(f->p[0]);
        // A field with np = 0 may still hold one pin in slot 0, which only supplied the fill type.
        // It is removed so that the loop below can fill the slot anew.
        if (f->np == 0 && f->p != nullptr && f->p[0] != nullptr) {
            rm_p(f->p[0]);
            f->p[0] = nullptr;
        }
        // Counts that slot as well: the old array has room for one pointer even when np is 0.
        const size_t slots = static_cast<size_t>(f->np > 0 ? f->np : 1);
        auto **grown = static_cast<pin **>(rux::grow_part(
            f->p, slots * sizeof(pin *), static_cast<size_t>(index + 1) * sizeof(pin *)));
        if (grown == nullptr) return 0;
        f->p = grown;
        for (int k = f->np; k <= index; ++k) f->p[k] = nullptr;
        for (int k = f->np; k <= index; ++k) {
            // Skipped positions get empty pins of the first pin's type. With np = 2, index = 4,
            // type 'f' and count 8, slots 2 and 3 become empty and slot 4 holds 8 floats. The type
            // is lowered because a new pin has no type to keep.
            f->p[k] = k < index ? mk_typed_p(f, fill, 0) : mk_typed_p(f, lower(type), count);
            if (f->p[k] == nullptr) {
                /* Keep the field consistent: drop what this call made. */
                for (int j = f->np; j < k; ++j) rm_p(f->p[j]);
                if (f->np == 0) f->p[0] = mk_typed_p(f, fill, 0);
                return 0;
            }
        }
        // Raised only once all new pins exist, so an early return leaves the old count valid.
        f->np = index + 1;
    } else {
        return 0;
    }
    // The sign of dim tells the two kinds of field apart: a first pin with 8 floats gives -8,
    // while a positive value counts pins, so defining index 3 raises it to at least 4.
    if (index == 0 && rux::is_vector_type(t_of_p(f->p[0])))
        f->dim = -dim_of_p(f->p[0]);
    else if (f->dim < index + 1)
        f->dim = index + 1;
    return 1;
}

// The upper-case type turns the request into one for a size alone. A pin that already has a
// dimension is not reallocated: 8 elements asked to become 12 return 0.
int resize_pin(int type, int count, field *f, int index) {
    return define_pin(std::toupper(static_cast<unsigned char>(type)), count, f, index);
}

/* ---- types and sizes ------------------------------------------------ */

int t_of_p(pin *p) {
    if (p == nullptr) return 0;
    const pinext *e = ext_of(p);
    return e != nullptr ? e->type : 's';
}

int dim_of_p(pin *p) {
    // Differs from 0, which is the dimension of an empty pin.
    if (p == nullptr) return -2;
    const pinext *e = ext_of(p);
    return e != nullptr ? e->n : 1;
}

int rux_dim_of_p(pin *p) { return dim_of_p(p); }

int bytesize_of_p(pin *p) {
    if (p == nullptr) return 0;
    const int t = t_of_p(p);
    switch (t) {
        case '<':
        case 'v':
        case 'x':
            return 0;
        case 'c':
        case 't':
            // For text this is the capacity, without the extra terminator byte that alloc_p adds.
            return dim_of_p(p);
        case 'f':
        case 'i': {
            /* A count beyond the int range of bytes saturates, never wraps. */
            const int64_t bytes = 4 * static_cast<int64_t>(dim_of_p(p));
            return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes);
        }
        case 's':
            return 4;
        default:
            rux_error("%S:\n illegal pin type: '%c'\n", "bytesize_of", t);
            return 0;
    }
}

int rux_size_of_p(pin *p) { return bytesize_of_p(p); }

int rux_string_dim(int n) {
    // Widened before the sign changes, as the smallest int has no positive counterpart in int.
    int64_t v = n < 0 ? -static_cast<int64_t>(n) : n;
    if (v == 0) return 20;
    // Rounds up to a multiple of 20: 1 and 20 give 20, 21 gives 40. The cap is the largest such
    // multiple an int holds, 2147483640.
    v = (v + 19) / 20 * 20;
    return v > INT32_MAX ? INT32_MAX / 20 * 20 : static_cast<int>(v);
}

int rux_type_of_p(pin *p) {
    if (p == nullptr) return 0;
    const int t = t_of_p(p);
    switch (t) {
        case 's':
            return RUX_SCALAR;
        case 'c':
            return RUX_BYTE;
        case 'i':
            return RUX_INT;
        case 'f':
            return RUX_FLOAT;
        case 't':
            return RUX_STRING;
        case 'v':
            return RUX_VOID;
        case '<':
            return RUX_SPECIAL;
        case 'x':
            return RUX_ANY;
        default:
            error_msg(0, "rux_type_of_p", t, "unknown type id (=%d)");
            return 0;
    }
}

// Both shapes are a single float in memory, so one can read the other's data without conversion.
int rux_is_scalar_float_pair(pin *p, pin *q) {
    auto float1 = [](pin *a) { return t_of_p(a) == 'f' && dim_of_p(a) == 1; };
    return (t_of_p(p) == 's' && float1(q)) || (t_of_p(q) == 's' && float1(p));
}

int size_of_p(pin *p) {
    field *f = f_of_p(p);
    if (f == nullptr) return -1;
    // Gives the elements per pin by the sign of dim: 1 for a field of scalars, 8 for a dim of -8,
    // and 0 for an empty field.
    return f->dim > 0 ? 1 : -f->dim;
}

/* ---- data addresses --------------------------------------------------- */

void *get_adr(pin *p) { return p != nullptr ? p->adr : nullptr; }

void set_adr(pin *p, void *adr) {
    if (p == nullptr) return;
    /* A typed pin whose address stays has nothing to refresh. */
    if (ext_of(p) != nullptr && p->adr == adr) return;
    update_rdrs(p, adr, dim_of_p(p), rux::kAllPinTypes);
}

/* ---- reader lists ----------------------------------------------------- */

pin *w_of(pin *p) {
    if (p == nullptr) return nullptr;
    // link has two meanings. While the flag is set it points to the next reader of the same
    // writer; the last reader has the flag clear and its link points to the writer. For readers a,
    // b of w, the walk goes a, b, then returns w. An unconnected pin gives null.
    pin *cur = p;
    while (cur->flags & PIN_LINK_IS_READER) cur = cur->link;
    return cur->link;
}

pin *headr_of(pin *p) { return p != nullptr ? p->rdr : nullptr; }

pin *succr_of(pin *p) {
    // The flag test keeps the last reader from returning its writer as if it were another reader.
    return p != nullptr && (p->flags & PIN_LINK_IS_READER) ? p->link : nullptr;
}

pin *rgrp_of(pin *p) {
    pin *w = w_of(p);
    // Pins bound to VPIN share no common data, so they form no reader group.
    return w != nullptr && w != &VPIN ? w->rdr : nullptr;
}

int is_rdr(pin *p, pin *q) {
    if (p == nullptr || q == nullptr) return 0;
    // Follows the whole chain, so indirect readers count too, also across cast units. The walk
    // starts at p's writer, so a pin does not read itself.
    for (pin *w = writer_through_casts(p); w != nullptr && w != &VPIN; w = writer_through_casts(w))
        if (w == q) return 1;
    return 0;
}

pin *source_of_p(pin *p) {
    if (p == nullptr) return nullptr;
    pin *cur = p;
    for (pin *w = w_of(cur); w != nullptr; w = w_of(cur)) {
        // A chain that ends in a program variable has no source pin. A pin without a writer is its
        // own source.
        if (w == &VPIN) return nullptr;
        cur = w;
    }
    return cur;
}

int source_is_free_input(pin *p) {
    pin *s = source_of_p(p);
    return s != nullptr && is_out_p(s) == 0;
}

// No walk is needed: link is non-null for a reader anywhere in the list, whether it holds the next
// reader or the writer.
int rux_is_connected_inp_p(pin *p) { return p != nullptr && p->link != nullptr; }
int rux_is_connected_out_p(pin *p) { return p != nullptr && p->rdr != nullptr; }
int rux_is_connected_p(pin *p) { return rux_is_connected_inp_p(p) || rux_is_connected_out_p(p); }

/* ---- owners ------------------------------------------------------------ */

field *f_of_p(pin *p) {
    if (p == nullptr) return nullptr;
    const pinext *e = ext_of(p);
    return e != nullptr ? e->f : static_cast<field *>(p->owner);
}

int id_of_p(pin *p) {
    field *f = f_of_p(p);
    if (f == nullptr) return -1;
    for (int k = 0; k < f->np; ++k)
        if (f->p[k] == p) return k;
    return -1;
}

int is_out_p(pin *p) { return is_out_f(f_of_p(p)); }

void rux_set_host_of_p(pin *p, field *f) {
    if (p == nullptr) return;
    // Changes only the pin's back pointer; the pin arrays of the old and new field are left to the
    // caller.
    if (pinext *e = ext_of(p))
        e->f = f;
    else
        p->owner = f;
}

int is_pin0(pin *p) {
    field *f = f_of_p(p);
    return f != nullptr && f->p != nullptr && f->p[0] == p;
}

void notify_typechange(void) {}

// Adds an extension without touching data or readers, unlike alloc_p, which replaces the data.
// Returns 1 as well when the scalar already has one, and 0 for other types.
int promote_scalar_p(pin *p) {
    if (p == nullptr) return 0;
    if (ext_of(p) != nullptr) return t_of_p(p) == 's';
    pinext *e = new_ext(static_cast<field *>(p->owner), 's');
    if (e == nullptr) return 0;
    e->n = 1;
    p->owner = e;
    p->flags |= PIN_HAS_EXTENSION;
    return 1;
}

int restore_scalar_p(pin *p) {
    pinext *e = ext_of(p);
    // A scalar that is already plain has no extension and is reported as an error too, so call
    // this only after a promotion.
    if (e == nullptr || e->type != 's') {
        error_msg(1, "change_to_scalar", __LINE__,
                  "kernel error (rux1 line %d): pin is not scalar or not multitype!");
        return 0;
    }
    // The field must be taken from the extension before it is freed. Conversion buffers go with
    // it, while the data address stays.
    p->owner = e->f;
    p->flags &= ~PIN_HAS_EXTENSION;
    free_ext(e);
    return 1;
}

} // extern "C"

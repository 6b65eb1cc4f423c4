/* The registry of named types of void and special pins: their functions,
 * base types, and how pins take, borrow, reconcile and free typed data.
 *
 * The address of an entry's name is the type's identity, and pins hold
 * entries directly, so entries and names live as long as the process:
 * deleting a type only clears its functions, and defining the name again
 * revives the same entry at the end of the list. */
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dynamic_arrays.h"
#include "pin_sharing.h"
#include "rux_kernel.h"
#include "type_registry.h"
#include "unit_records.h"

namespace {

using rux::ext_of;

/* One registry entry; typedescr first, so the list holds entries. */
struct Entry {
    typedescr td;
    bool deleted;
};

char gEmptyName[] = "";
typedescr gUntypedVoid = {gEmptyName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::mutex gRegistryMutex;
typedescr *gHead = nullptr;
typedescr *gTail = nullptr;

Entry *entry_of(typedescr *t) { return reinterpret_cast<Entry *>(t); }

/* The entry of name, deleted ones included; caller holds the mutex. */
typedescr *find_any(const char *name) {
    if (name == nullptr) return nullptr;
    for (typedescr *t = gHead; t != nullptr; t = t->next)
        if (std::strcmp(t->name, name) == 0) return t;
    return nullptr;
}

typedescr *find_live(const char *name) {
    typedescr *t = find_any(name);
    return t != nullptr && !entry_of(t)->deleted ? t : nullptr;
}

void unlink(typedescr *t) {
    typedescr *prev = nullptr;
    for (typedescr *cur = gHead; cur != nullptr; prev = cur, cur = cur->next) {
        if (cur != t) continue;
        (prev != nullptr ? prev->next : gHead) = t->next;
        if (gTail == t) gTail = prev;
        t->next = nullptr;
        return;
    }
}

void append(typedescr *t) {
    t->next = nullptr;
    (gTail != nullptr ? gTail->next : gHead) = t;
    gTail = t;
}

bool is_named(int t) { return t == 'v' || t == '<'; }

/* The first pin of p's chain of writers (p itself without writer); a
 * chain bound to a program variable starts at its bound pin. */
pin *chain_start(pin *p) {
    pin *s = p;
    for (pin *w = w_of(s); w != nullptr && w != &VPIN; w = w_of(s)) s = w;
    return s;
}

template <typename F>
void for_each_reader(pin *p, F f) {
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) f(r);
}

/* The type of the first typed special pin below p, depth first in reader
 * order, or null. */
typedescr *first_special_below(pin *p, int depth = 0) {
    if (depth > 10000) return nullptr; /* a malformed cyclic list */
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
        const pinext *e = ext_of(r);
        if (e != nullptr && e->type == '<' && e->td != nullptr && e->td != &gUntypedVoid)
            return e->td;
        if (typedescr *t = first_special_below(r, depth + 1)) return t;
    }
    return nullptr;
}

/* Makes the untyped void start s and its direct void readers untyped. */
void make_untyped(pin *s) {
    rux::set_own_type(s, &gUntypedVoid);
    for_each_reader(s, [](pin *r) {
        if (t_of_p(r) == 'v') rux::set_own_type(r, &gUntypedVoid);
    });
}

/* A chain start derives its type again after a separation; true when it
 * became untyped. Special and already untyped starts keep theirs. */
bool derive_type(pin *s) {
    if (t_of_p(s) != 'v' || rux::own_type(s) == &gUntypedVoid) return false;
    if (typedescr *t = first_special_below(s)) {
        rux::set_own_type(s, t);
        return false;
    }
    make_untyped(s);
    return true;
}

/* The reader's void pin and its direct void readers take type t. */
void type_reader_and_its_readers(pin *r, typedescr *t) {
    rux::set_own_type(r, t);
    for_each_reader(r, [t](pin *q) {
        if (t_of_p(q) == 'v') rux::set_own_type(q, t);
    });
}

/* Gives a pin that owns its data a new value; readers that shared the old
 * data follow to the new one. A reader of another pin keeps its writer's
 * data. */
void replace_own_data(pin *p, void *data) {
    if (w_of(p) != nullptr) return;
    void *old = p->adr;
    const rux::DataFreeFn free_old = rux::data_free_fn(p);
    set_adr(p, data);
    if (old != nullptr && old != data) free_old(old);
}

/* The empty value of a void pin whose chain lost its type: a zeroed block. */
constexpr size_t kEmptyValueSize = 4;

/* Frees data of type t (plainly when t has no free function). */
void free_typed(void *data, typedescr *t) {
    if (data == nullptr) return;
    if (t != nullptr && t->freefn != nullptr)
        t->freefn(data);
    else
        free(data);
}

} // namespace

namespace rux {

typedescr *untyped_void_type() { return &gUntypedVoid; }

typedescr *own_type(const pin *p) {
    const pinext *e = ext_of(p);
    if (e == nullptr || !is_named(e->type)) return nullptr;
    if (e->td == nullptr && e->type == 'v') return &gUntypedVoid;
    return e->td;
}

void set_own_type(pin *p, typedescr *t) {
    pinext *e = ext_of(p);
    if (e == nullptr || !is_named(e->type)) return;
    e->td = t != nullptr ? t : &gUntypedVoid;
}

bool is_named_type_pin(const pin *p) {
    const pinext *e = ext_of(p);
    return e != nullptr && is_named(e->type);
}

bool join_named_reader(pin *r, pin *w) {
    if (!is_named(t_of_p(w))) return join_array_view(r, w);
    /* A reader leaves its former writer as in a disconnection, so both
     * chains keep values of their own types and the reader owns its data.
     * It keeps them until the types are settled: they may go to the
     * writer's chain instead. */
    if (pin *old = w_of(r)) {
        if (is_array_view_pair(old, r))
            drop_array_view(r);
        else if (!unjoin_pq(r, old))
            return false;
    }
    void *own = r->adr;
    typedescr *own_type_entry = rux_borrowed_type_of(r);
    r->adr = nullptr;
    pin *start = chain_start(w);
    if (own != nullptr && rux_is_typeless_void(w)) {
        /* An untyped chain takes the reader's data at its start; its old
         * value goes once no reader shows it. */
        void *empty = start->adr;
        rux::link_first_reader(r, w);
        update_rdrs(start, own, dim_of_p(start), "v<");
        free_typed(empty, &gUntypedVoid);
        rux_typedef_for_join(w, r);
        return true;
    }
    void *start_data = start->adr;
    typedescr *start_type = rux_borrowed_type_of(w);
    typedescr *start_own = own_type(start);
    rux::link_first_reader(r, w);
    const int agreed = rux_typedef_for_join(w, r);
    if (agreed == 0) {
        set_own_type(start, start_own); /* a refused join types nothing */
        del_from_rgrp(r);
        update_rdrs(r, own, dim_of_p(r), nullptr);
        return false;
    }
    typedescr *chain_type = rux_borrowed_type_of(w);
    if (agreed < 0 && own != nullptr && own_type_entry != nullptr &&
        own_type_entry->copy != nullptr) {
        /* The writer's chain takes a copy of the reader's value. */
        void *copy = own_type_entry->copy(nullptr, own);
        update_rdrs(start, copy, dim_of_p(start), "v<");
        free_typed(start_data, start_type);
    } else if (start_type == &gUntypedVoid && chain_type != start_type) {
        /* An untyped chain that took a type holds no value of it yet. */
        void *fresh = chain_type != nullptr && chain_type->copy != nullptr
                          ? chain_type->copy(nullptr, nullptr)
                          : nullptr;
        update_rdrs(start, fresh, dim_of_p(start), "v<");
        free_typed(start_data, &gUntypedVoid);
    }
    update_rdrs(r, w->adr, dim_of_p(w), nullptr);
    free_typed(own, own_type_entry);
    return true;
}

bool copy_named_values(pin *source, pin *target) {
    if (!is_named_type_pin(source) || !is_named_type_pin(target) || source->adr == nullptr)
        return false;
    typedescr *st = rux_borrowed_type_of(source);
    typedescr *tt = rux_borrowed_type_of(target);
    if (st == nullptr || tt == nullptr || st->copy == nullptr) return false;
    const bool untyped = tt == &gUntypedVoid;
    if (target->adr != nullptr && !untyped &&
        rux_compatible_borrowed_types(st, tt, source, target) == 0)
        return false;
    /* A reader's value belongs to its writer, and a copy function may
     * reallocate what it copies into. */
    if (w_of(target) != nullptr) return false;
    void *old = target->adr;
    /* An untyped value is not of the source's type: it goes, not reused. */
    void *copy = st->copy(untyped ? nullptr : old, source->adr);
    if (copy == nullptr) return false;
    if (untyped) {
        free_typed(old, &gUntypedVoid);
        set_own_type(target, st);
    }
    update_rdrs(target, copy, dim_of_p(target), nullptr);
    return true;
}

void unjoin_named_reader(pin *r, pin *w, void *old) {
    if (is_array_view_pair(w, r)) {
        keep_array_view_copy(r, w, old);
        return;
    }
    typedescr *data_type = rux_borrowed_type_of(w);
    const int kept = rux_typedef_for_unjoin(w, r);
    if (kept > 0) {
        /* The reader keeps the data, and their type with them; the
         * writer's chain starts empty. */
        pin *start = chain_start(w);
        if (rux_is_typeless_void(r)) set_own_type(r, data_type);
        r->adr = old;
        update_rdrs(start, calloc(1, kEmptyValueSize), dim_of_p(start), nullptr);
        update_rdrs(r, old, dim_of_p(r), nullptr);
        return;
    }
    void *data = nullptr;
    typedescr *t = rux_borrowed_type_of(r);
    if (kept == 0 && t != nullptr && t->copy != nullptr && old != nullptr)
        data = t->copy(nullptr, old);
    else if (t_of_p(r) == 'v' && (kept < 0 || t == &gUntypedVoid))
        data = calloc(1, kEmptyValueSize);
    update_rdrs(r, data, dim_of_p(r), nullptr);
}

} // namespace rux

extern "C" {

/* ---- the registry ------------------------------------------------------ */

int rux_typedef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy, RuxTypeFreeFn free_fn) {
    if (name == nullptr || name[0] == '\0') {
        rux_error("%S: illegal type name!\n", "rux_typedef");
        return 0;
    }
    std::unique_lock<std::mutex> lock(gRegistryMutex);
    typedescr *t = find_any(name);
    const bool none = check == nullptr && copy == nullptr && free_fn == nullptr;
    if (t != nullptr && !entry_of(t)->deleted) {
        if (none) {
            t->check = nullptr;
            t->copy = nullptr;
            t->freefn = nullptr;
            t->describe = nullptr;
            entry_of(t)->deleted = true;
            return 1;
        }
        if (t->copy == copy && t->freefn == free_fn) return 1;
        lock.unlock();
        rux_error("rux_typedef: illegal attempt to redefine existing type \"%s\"!", name);
        return 0;
    }
    if (t == nullptr) {
        if (none) return 1; /* nothing to delete */
        auto *e = static_cast<Entry *>(calloc(1, sizeof(Entry)));
        char *copy_of_name = strdup(name);
        if (e == nullptr || copy_of_name == nullptr) {
            free(e);
            free(copy_of_name);
            lock.unlock();
            rux_error("%S: out of memory!\n", "rux_typedef");
            return 0;
        }
        e->td.name = copy_of_name;
        t = &e->td;
    } else {
        if (none) return 1;
        unlink(t); /* a new definition goes last, as base types require */
        entry_of(t)->deleted = false;
    }
    t->check = check;
    t->copy = copy;
    t->freefn = free_fn;
    append(t);
    return 1;
}

int rux_type_redef(const char *name, RuxTypeCheckFn check, RuxTypeCopyFn copy,
                   RuxTypeFreeFn free_fn) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    typedescr *t = find_live(name);
    if (t == nullptr) return 0;
    if (check != nullptr) t->check = check;
    if (copy != nullptr) t->copy = copy;
    if (free_fn != nullptr) t->freefn = free_fn;
    return 1;
}

typedescr *rux_typedescr_of(const char *name) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    return find_live(name);
}

char *rux_shared_typename_for(const char *name) {
    typedescr *t = rux_typedescr_of(name);
    return t != nullptr ? t->name : nullptr;
}

int rux_functions_of_type(const char *name, RuxTypeCheckFn *check, RuxTypeCopyFn *copy,
                          RuxTypeFreeFn *free_fn) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    typedescr *t = find_live(name);
    if (t == nullptr) return 0;
    if (check != nullptr) *check = t->check;
    if (copy != nullptr) *copy = t->copy;
    if (free_fn != nullptr) *free_fn = t->freefn;
    return 1;
}

int rux_typedef_description(const char *name, RuxTypeDescribeFn describe) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    typedescr *t = find_live(name);
    if (t == nullptr) return 0;
    t->describe = describe;
    return 1;
}

int rux_typedef_basetype(const char *derived, const char *base) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    typedescr *b = find_live(base);
    if (b == nullptr || derived == nullptr) return 0;
    /* Only a type defined after its base may derive from it. A revived
     * type goes last while types may still derive from it, so the base
     * chain is checked as well: it never loops. */
    for (typedescr *t = b->next; t != nullptr; t = t->next) {
        if (std::strcmp(t->name, derived) != 0 || entry_of(t)->deleted) continue;
        for (typedescr *up = b; up != nullptr; up = up->base)
            if (up == t) return 0;
        t->base = b;
        return 1;
    }
    return 0;
}

/* ---- types of pins ----------------------------------------------------- */

int rux_typedef_for_p(pin *p, const char *name) {
    static const char *const kRoutine = "rux_typedef_for_p";
    if (p == nullptr) {
        error_msg(2, kRoutine, 1, nullptr);
        return 0;
    }
    pinext *e = ext_of(p);
    const int type = t_of_p(p);
    if (e == nullptr || !is_named(type)) {
        rux_error("%S: illegal attempt to assign type \"%s\" to %c-pin!\n", kRoutine,
                  name != nullptr ? name : "", type);
        return 0;
    }
    if (name == nullptr || name[0] == '\0') {
        if (type == '<') {
            rux_error("%S:\nillegal attempt to set RUX_SPECIAL pin to RUX_VOID!\n", kRoutine);
            return 0;
        }
        replace_own_data(p, nullptr);
        e->td = &gUntypedVoid;
        return 1;
    }
    typedescr *t = rux_typedescr_of(name);
    if (t == nullptr) {
        unitptr u = u_of_p(p);
        if (u != nullptr && !is_not_unit(u) && is_container_unit(u)) {
            replace_own_data(p, nullptr);
            e->type = 'v';
            e->td = &gUntypedVoid;
        }
        rux_error("%S: illegal reference to non-existent type \"%s\"!\n", kRoutine, name);
        return 0;
    }
    if (w_of(p) == nullptr) {
        /* The old value goes only once the new one exists. */
        void *fresh = t->copy != nullptr ? t->copy(nullptr, nullptr) : nullptr;
        replace_own_data(p, fresh); /* the old data go by their own type */
    }
    e->td = t;
    return 1;
}

typedescr *rux_borrowed_type_of(pin *p) {
    const int type = t_of_p(p);
    if (type == '<') return ext_of(p)->td;
    if (type != 'v') return nullptr;
    pin *s = chain_start(p);
    return rux::is_named_type_pin(s) ? rux::own_type(s) : rux::own_type(p);
}

char *rux_typename_of(pin *p) {
    typedescr *t = rux_borrowed_type_of(p);
    return t != nullptr ? t->name : nullptr;
}

int rux_is_typeless_void(pin *p) {
    if (!rux::is_named_type_pin(p)) return 0;
    return rux_borrowed_type_of(p) == &gUntypedVoid;
}

int rux_compatible_borrowed_types(typedescr *t1, typedescr *t2, pin *p1, pin *p2) {
    if (t1 == nullptr || t2 == nullptr) return 0;
    int steps = 0;
    typedescr *t = t1;
    while (t != nullptr && t != t2 && ++steps < 100000) t = t->base;
    if (t != t2) return 0;
    if (t1->check == nullptr) return 1;
    return t1->check(get_adr(p1), get_adr(p2));
}

int rux_compatible_void_pp(pin *a, pin *b) {
    if (rux_is_typeless_void(a) || rux_is_typeless_void(b)) return 1;
    return rux_compatible_borrowed_types(rux_borrowed_type_of(a), rux_borrowed_type_of(b), a, b);
}

int rux_typedef_for_join(pin *writer, pin *reader) {
    const int tw = t_of_p(writer);
    const int tr = t_of_p(reader);
    if (!is_named(tw) || !is_named(tr)) return 1;
    /* The reader stood at the start of its own chain before this join, so
     * its own entry is its type; the writer's is its chain's. */
    typedescr *wt = rux_borrowed_type_of(writer);
    typedescr *rt = rux::own_type(reader);
    const bool reader_untyped = rt == &gUntypedVoid;
    if (tw == '<' && tr == '<') return rux_compatible_borrowed_types(wt, rt, writer, reader);
    if (tw == '<') {
        if (reader_untyped) {
            type_reader_and_its_readers(reader, wt);
            return 1;
        }
        return rux_compatible_borrowed_types(wt, rt, writer, reader);
    }
    const bool writer_untyped = wt == &gUntypedVoid;
    if (tr == '<') {
        if (!writer_untyped) return rux_compatible_borrowed_types(wt, rt, writer, reader);
        rux::set_own_type(chain_start(writer), rt);
        return rux_compatible_borrowed_types(rt, rt, writer, reader);
    }
    /* Void to void. */
    if (writer_untyped) {
        rux::set_own_type(chain_start(writer), rt);
        return 1;
    }
    if (reader_untyped) {
        type_reader_and_its_readers(reader, wt);
        return 1;
    }
    return rux_compatible_borrowed_types(wt, rt, writer, reader);
}

int rux_typedef_for_unjoin(pin *writer, pin *reader) {
    const int tw = t_of_p(writer);
    const int tr = t_of_p(reader);
    if (!is_named(tw) || !is_named(tr)) return 0;
    bool writer_untyped = false;
    bool reader_untyped = false;
    if (tw == '<') {
        pin *s = chain_start(writer);
        if (t_of_p(s) == 'v') rux::set_own_type(s, rux::own_type(writer));
        if (tr == 'v') reader_untyped = derive_type(reader);
    } else {
        if (tr == 'v') reader_untyped = derive_type(reader);
        writer_untyped = derive_type(chain_start(writer));
    }
    if (writer_untyped) return 1;
    return reader_untyped ? -1 : 0;
}

void rux_free_pindata(pin *p) {
    if (p == nullptr) return;
    /* A reader's data belong to its writer. Readers that shared the data
     * lose them too, rather than keep an address that is freed. */
    void *data = p->adr;
    const rux::DataFreeFn free_data = rux::data_free_fn(p);
    const bool owned = w_of(p) == nullptr;
    update_rdrs(p, nullptr, dim_of_p(p), rux::kAllPinTypes);
    if (owned && data != nullptr) free_data(data);
}

void *rux_copy_void_p(pin *to, pin *from) {
    typedescr *t = rux_borrowed_type_of(from);
    if (t == nullptr || t->copy == nullptr) return nullptr;
    return t->copy(to != nullptr ? to->adr : nullptr, get_adr(from));
}

const char *rux_description_of_typed_pin(pin *p) {
    typedescr *t = rux_borrowed_type_of(p);
    if (t == nullptr || t->describe == nullptr || p->adr == nullptr) return "";
    const char *text = t->describe(p->adr);
    return text != nullptr ? text : "";
}

} // extern "C"

/* Unit records: making and freeing them, validity, field look-up and the
 * legality checks behind the value-access macros.
 *
 * Unit records come from a type-stable pool whose memory is never returned
 * to the system: a freed record has its self pointer cleared and stays
 * readable, so is_not_unit answers soundly for a stale pointer. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel_hooks.h"
#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_debugger.h"
#include "unit_records.h"

namespace {

constexpr int kRecordsPerChunk = 64;

/* Records start on cache-line boundaries, so that a 192-byte record spans
 * exactly three lines and the walks touch no fourth. */
struct alignas(64) RecordChunk {
    def_unittype records[kRecordsPerChunk];
    RecordChunk *next;
};

std::mutex gPoolMutex;
RecordChunk *gChunks = nullptr;       /* kept for the life of the process */
def_unittype *gFreeRecords = nullptr; /* linked through succ              */

def_unittype *take_record() {
    std::lock_guard<std::mutex> lock(gPoolMutex);
    if (gFreeRecords == nullptr) {
        auto *chunk =
            static_cast<RecordChunk *>(aligned_alloc(alignof(RecordChunk), sizeof(RecordChunk)));
        if (chunk == nullptr) return nullptr;
        std::memset(static_cast<void *>(chunk), 0, sizeof(RecordChunk));
        chunk->next = gChunks;
        gChunks = chunk;
        /* Linked from the last record back, so that records are handed
         * out in address order: units made one after another then lie in
         * memory as in their queue, which the walks read in turn. */
        for (int k = kRecordsPerChunk - 1; k >= 0; --k) {
            chunk->records[k].succ = gFreeRecords;
            gFreeRecords = &chunk->records[k];
        }
    }
    def_unittype *r = gFreeRecords;
    gFreeRecords = r->succ;
    std::memset(static_cast<void *>(r), 0, sizeof(*r));
    return r;
}

void give_back_record(def_unittype *r) {
    std::lock_guard<std::mutex> lock(gPoolMutex);
    r->self = nullptr;
    r->succ = gFreeRecords;
    gFreeRecords = r;
}

void free_fields(field **fields, int count) {
    if (fields == nullptr) return;
    for (int k = 0; k < count; ++k) rm_f(fields[k]);
    rux::free_part(fields);
}

/* Makes the fields of one side from a dimension list {n, d1, ..., dn}. */
bool make_fields(unitptr u, const int *dims, int direction, field ***out, int32_t *count) {
    *out = nullptr;
    *count = 0;
    if (dims == nullptr || dims[0] == 0) return true;
    const int64_t n = dims[0] < 0 ? -static_cast<int64_t>(dims[0]) : dims[0];
    if (n > INT32_MAX) return false;
    auto **fields =
        static_cast<field **>(rux::alloc_part(static_cast<size_t>(n) * sizeof(field *)));
    if (fields == nullptr) return false;
    for (int64_t k = 0; k < n; ++k) {
        fields[k] = mk_f(dims[k + 1], direction, u);
        if (fields[k] == nullptr) {
            free_fields(fields, static_cast<int>(k));
            return false;
        }
    }
    *out = fields;
    *count = static_cast<int32_t>(n);
    return true;
}

bool valid(unitptr u) { return u != nullptr && u->self == u; }

/* Resolves a field descriptor to its field, or null. */
field *resolve(unitptr u, fielddesc d) {
    if (!valid(u)) return nullptr;
    switch (d.dir) {
        case -2:
            return rux::field_of(u, u->ninp - 1, 0);
        case -3:
            return rux::field_of(u, u->ninp - 2, 0);
        case 0:
        case 1:
            return rux::field_of(u, d.idx, d.dir);
        default:
            return nullptr;
    }
}

/* IsLegalX and IsLegalY: field i of one side exists, pin j within it. */
int legal_value(unitptr u, int i, int j, int direction, const char *routine) {
    if (is_not_unit(u)) {
        error_msg(2, routine, 1, nullptr);
        return 0;
    }
    field *f = rux::field_of(u, i, direction);
    if (f == nullptr) {
        error_msg(1, routine, i, "Illegal value (%d) of argument 2!\n");
        return 0;
    }
    if (j < 0 || j >= dim_of(f)) {
        error_msg(1, routine, j, "Illegal value (%d) of argument 3!\n");
        return 0;
    }
    return 1;
}

/* IsLegalCtl and IsLegalEps: an unpacked input field counted from the end. */
int legal_tail_value(unitptr u, int j, int from_end, const char *routine, const char *missing) {
    if (is_not_unit(u)) {
        error_msg(2, routine, 1, nullptr);
        return 0;
    }
    field *f = rux::field_of(u, u->ninp - from_end, 0);
    if (f == nullptr || f->dim < 0) {
        error_msg(1, routine, 0, missing);
        return 0;
    }
    if (j < 0 || j >= f->dim) {
        error_msg(1, routine, j, "Illegal value (%d) of argument 2!\n");
        return 0;
    }
    return 1;
}

void zero_field(field *f) {
    if (f == nullptr) return;
    if (f->dim < 0) {
        /* The vector may be of bytes, ints, floats or text: clear its own
         * size, not |dim| floats. */
        pin *p = f->np > 0 ? f->p[0] : nullptr;
        if (p == nullptr || p->adr == nullptr || dim_of_p(p) <= 0) return;
        const int t = t_of_p(p);
        const size_t n = static_cast<size_t>(dim_of_p(p));
        const size_t bytes = t == 'f' || t == 'i' ? 4 * n : t == 'c' || t == 't' ? n : 0;
        std::memset(p->adr, 0, bytes);
        return;
    }
    for (int k = 0; k < f->np; ++k)
        if (f->p[k] != nullptr && t_of_p(f->p[k]) == 's' && f->p[k]->adr != nullptr)
            *static_cast<float *>(f->p[k]->adr) = 0.0f;
}

} // namespace

namespace rux {

void (*forget_unit_windows_hook)(unitptr u) = nullptr;

field *field_of(unitptr u, int index, int direction) {
    if (u == nullptr || index < 0) return nullptr;
    if (direction == 0) return index < u->ninp ? u->inp[index] : nullptr;
    if (direction == 1) return index < u->nout ? u->out[index] : nullptr;
    return nullptr;
}

field *field_of_desc(unitptr u, fielddesc d) { return resolve(u, d); }

} // namespace rux

extern "C" {

unitptr mk_u(int *in_dims, int *out_dims, unitptr host) {
    def_unittype *u = take_record();
    if (u == nullptr) return nullptr;
    u->host = host;
    if (!make_fields(u, in_dims, 0, &u->inp, &u->ninp) ||
        !make_fields(u, out_dims, 1, &u->out, &u->nout)) {
        free_fields(u->inp, u->ninp);
        give_back_record(u);
        return nullptr;
    }
    return u;
}

void rm_u(unitptr u) {
    if (u == nullptr) return;
    u->self = nullptr;
    free_fields(u->inp, u->ninp);
    free_fields(u->out, u->nout);
    u->inp = u->out = nullptr;
    u->ninp = u->nout = 0;
    if (rux_current_unit() == u) rux_no_current_unit();
    rux::forget_debugger_unit(u);
    if (rux::forget_unit_windows_hook != nullptr) rux::forget_unit_windows_hook(u);
    give_back_record(u);
}

int is_not_unit(unitptr p) {
    rux_init(); /* returns at once once the library is up */
    return !valid(p);
}

int is_container_unit(unitptr u) { return u != nullptr && !(u->flags & UNIT_PRIMITIVE); }

void rux_indicate_export_of_methods(unitptr u) {
    if (u != nullptr) u->flags |= UNIT_EXPORTS_METHODS;
}

int eq_u(unitptr a, unitptr b) {
    if (a == nullptr || b == nullptr || a->ninp != b->ninp || a->nout != b->nout) return 0;
    for (int k = 0; k < a->ninp; ++k)
        if (!eq_f(a->inp[k], b->inp[k])) return 0;
    for (int k = 0; k < a->nout; ++k)
        if (!eq_f(a->out[k], b->out[k])) return 0;
    return 1;
}

unitptr u_of_f(field *f) { return f != nullptr ? f->u : nullptr; }
unitptr u_of_p(pin *p) { return u_of_f(f_of_p(p)); }

int id_of_f(field *f) {
    if (f == nullptr || f->u == nullptr) return -1;
    const unitptr u = f->u;
    const bool out = (f->flags & FIELD_OUTPUT) != 0;
    field **fields = out ? u->out : u->inp;
    const int n = out ? u->nout : u->ninp;
    for (int k = 0; k < n; ++k)
        if (fields[k] == f) return k;
    return -1;
}

int legalfield(unitptr u, fielddesc d) { return resolve(u, d) != nullptr ? 1 : -1; }

int legalpin(unitptr u, fielddesc d, int j) {
    field *f = resolve(u, d);
    if (f == nullptr || j < 0) return -1;
    return j < f->np || (f->flags & FIELD_OPEN) ? 1 : -1;
}

int IsLegalX(unitptr u, int i, int j) { return legal_value(u, i, j, 0, "[macro] X"); }
int IsLegalY(unitptr u, int i, int j) { return legal_value(u, i, j, 1, "[macro] Y"); }

int IsLegalCtl(unitptr u, int j) {
    return legal_tail_value(u, j, 1, "[macro] CTL_in", "Unit has no field CTL_in!\n");
}

int IsLegalEps(unitptr u, int j) {
    return legal_tail_value(u, j, 2, "[macro] EPS_in", "Unit has no field EPS_in!\n");
}

void zero_X(unitptr u, int i) { zero_field(valid(u) ? rux::field_of(u, i, 0) : nullptr); }
void zero_Y(unitptr u, int i) { zero_field(valid(u) ? rux::field_of(u, i, 1) : nullptr); }

int add_pins_to_normal_field(int n, int at, int index, int direction, unitptr u) {
    if (n < 1 || !valid(u)) return 0;
    field *f = rux::field_of(u, index, direction);
    if (f == nullptr || f->dim < 0 || at < 0 || at > f->np) return 0;
    if (static_cast<int64_t>(f->np) + n > INT32_MAX) return 0;
    if (f->np == 0 && f->p != nullptr && f->p[0] != nullptr) {
        rm_p(f->p[0]); /* the placeholder of an open field gives way */
        f->p[0] = nullptr;
    }
    const size_t slots = static_cast<size_t>(f->np > 0 ? f->np : 1);
    auto **grown = static_cast<pin **>(rux::grow_part(
        f->p, slots * sizeof(pin *), static_cast<size_t>(f->np + n) * sizeof(pin *)));
    if (grown == nullptr) return 0;
    f->p = grown;
    pin **made = static_cast<pin **>(calloc(static_cast<size_t>(n), sizeof(pin *)));
    bool ok = made != nullptr;
    for (int k = 0; ok && k < n; ++k) ok = (made[k] = mk_typed_p(f, 's', 1)) != nullptr;
    if (!ok) {
        if (made != nullptr)
            for (int k = 0; k < n; ++k) rm_p(made[k]);
        free(made);
        if (f->np == 0) f->p[0] = mk_typed_p(f, 'x', 0);
        return 0;
    }
    std::memmove(f->p + at + n, f->p + at, static_cast<size_t>(f->np - at) * sizeof(pin *));
    std::memcpy(f->p + at, made, static_cast<size_t>(n) * sizeof(pin *));
    free(made);
    f->dim = f->np == 0 ? n : f->dim + n;
    f->np += n;
    return n;
}

} // extern "C"

extern "C" {

/* Puts field f (made for u with mk_f) at position of one side; the fields
 * from there on move one place up. 1 done, 0 refused. */
int rux_insert_field(unitptr u, int direction, int position, field *f) {
    if (!valid(u) || f == nullptr || (direction != 0 && direction != 1)) return 0;
    field **&list = direction == 1 ? u->out : u->inp;
    int32_t &count = direction == 1 ? u->nout : u->ninp;
    if (position < 0 || position > count || count >= RUX_MAX_FIELDS) return 0;
    auto **grown =
        static_cast<field **>(rux::alloc_part(static_cast<size_t>(count + 1) * sizeof(field *)));
    if (grown == nullptr) return 0;
    for (int k = 0, j = 0; k <= count; ++k) grown[k] = k == position ? f : list[j++];
    rux::free_part(list);
    list = grown;
    ++count;
    return 1;
}

/* Takes the field at position of one side out of u and frees it; the
 * fields after it move one place down. 1 done, 0 refused. */
int rux_remove_field(unitptr u, int direction, int position) {
    if (!valid(u) || (direction != 0 && direction != 1)) return 0;
    field **list = direction == 1 ? u->out : u->inp;
    int32_t &count = direction == 1 ? u->nout : u->ninp;
    if (position < 0 || position >= count) return 0;
    rm_f(list[position]);
    for (int k = position; k + 1 < count; ++k) list[k] = list[k + 1];
    --count;
    return 1;
}

} // extern "C"

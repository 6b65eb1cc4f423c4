/* Dynamic arrays: the float, int and byte arrays of the special types "F",
 * "I" and "C" whose size and shape change at run time.
 *
 * A dynamic-array pin's data is a pointer to a dynarray_t that its readers
 * share, so a resize is seen by all of them. A record that views another
 * pin's vector or scalar buffer does not own the elements it points at. */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "dynamic_arrays.h"
#include "pin_sharing.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* The registry's copies of "F", "I" and "C"; pins are recognised by the
 * address of their type name. */
const char *gFloatName = nullptr;
const char *gIntName = nullptr;
const char *gByteName = nullptr;

constexpr size_t kDescriptionSize = 256;
constexpr int32_t kShownAtStart = 4; /* elements shown before ".." */
constexpr int32_t kShownAtEnd = 2;   /* and after it               */

int element_size(int type) { return type == 'c' ? 1 : 4; }

/* Element count of an array: the product of its dimensions, 1 without
 * any; -1 when it does not fit an int. */
int64_t elements_of(const dynarray_t *a) {
    if (a == nullptr) return 0;
    if (a->ndims <= 0 || a->dims == nullptr) return 1;
    int64_t n = 1;
    for (int k = 0; k < a->ndims; ++k) {
        n *= a->dims[k] < 0 ? 0 : a->dims[k];
        if (n > INT32_MAX) return -1;
    }
    return n;
}

dynarray_t *array_of(pin *p) { return static_cast<dynarray_t *>(get_adr(p)); }

/* Sets the array's dimensions; false (array unchanged) when out of memory. */
bool set_dims(dynarray_t *a, int ndims, const int32_t *dims) {
    auto *d =
        static_cast<int32_t *>(realloc(a->dims, static_cast<size_t>(ndims) * sizeof(int32_t)));
    if (d == nullptr) return false;
    std::memcpy(d, dims, static_cast<size_t>(ndims) * sizeof(int32_t));
    a->dims = d;
    a->ndims = ndims;
    return true;
}

dynarray_t *new_array() {
    auto *a = static_cast<dynarray_t *>(calloc(1, sizeof(dynarray_t)));
    if (a == nullptr) return nullptr;
    const int32_t zero = 0;
    if (!set_dims(a, 1, &zero)) {
        free(a);
        return nullptr;
    }
    return a;
}

/* The array record of a dynamic-array pin, made when the pin has none. */
dynarray_t *record_of(pin *p) {
    dynarray_t *a = array_of(p);
    if (a == nullptr) {
        a = new_array();
        if (a != nullptr) set_adr(p, a);
    }
    return a;
}

/* The element type of a dynamic-array pin, else a report naming the pin's
 * type (every resize form uses this text) and 0. */
int checked_type(pin *p) {
    const int t = rux_is_dynarray_p(p, 0);
    if (t == 0) {
        const char *name = rux_typename_of(p);
        char type[2] = {static_cast<char>(t_of_p(p)), '\0'};
        rux_error("rux_resize_dynarray_p(): illegal pin type: \"%s\"!\n",
                  name != nullptr ? name : type);
    }
    return t;
}

/* An array that views another pin's vector or float buffer must not
 * reallocate or free those elements: refused with a report. */
bool owns_its_elements(pin *p, const char *routine) {
    /* Readers of readers share the record of the pin that views. */
    int depth = 0;
    for (pin *q = p; q != nullptr && ++depth < 100000;) {
        pin *w = w_of(q);
        if (w == nullptr || w == &VPIN) return true;
        if (rux::is_array_view_pair(w, q)) break;
        if (t_of_p(w) != '<' && t_of_p(w) != 'v') return true;
        q = w;
    }
    error_msg(2, routine, 1, nullptr);
    return false;
}

/* Gives the array new dimensions and reallocates its data to their
 * product; on any failure the array is left as it was. */
bool reshape(pin *p, int ndims, const int32_t *dims, const char *routine) {
    const int t = checked_type(p);
    if (t == 0 || !owns_its_elements(p, routine)) return false;
    int64_t n = 1;
    for (int k = 0; k < ndims; ++k) {
        if (dims[k] < 0) {
            error_msg(26, routine, 2, nullptr);
            return false;
        }
        n *= dims[k];
        if (n * element_size(t) > INT32_MAX) {
            error_msg(25, routine, 2, nullptr);
            return false;
        }
    }
    dynarray_t *a = record_of(p);
    if (a == nullptr) return false;
    auto *new_dims = static_cast<int32_t *>(malloc(static_cast<size_t>(ndims) * sizeof(int32_t)));
    if (new_dims == nullptr) return false;
    std::memcpy(new_dims, dims, static_cast<size_t>(ndims) * sizeof(int32_t));
    const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(element_size(t));
    const size_t kept = a->data != nullptr && a->nbytes > 0 ? static_cast<size_t>(a->nbytes) : 0;
    void *data = nullptr;
    if (bytes > 0) {
        /* Growth within the block's room keeps the block; growth beyond it
         * takes half as much again, so an array grown by one element per
         * call is copied a logarithmic number of times, not at each call. */
        const size_t room = a->data != nullptr ? malloc_usable_size(a->data) : 0;
        if (bytes <= room && bytes >= kept) {
            data = a->data;
        } else {
            const size_t ample = kept + kept / 2;
            const size_t ask = bytes > kept && ample > bytes && ample <= INT32_MAX ? ample : bytes;
            data = realloc(a->data, ask);
            if (data == nullptr && ask != bytes) data = realloc(a->data, bytes);
        }
        if (data == nullptr) {
            free(new_dims);
            return false;
        }
        /* Grown elements start at zero, never as stale memory. */
        if (bytes > kept) std::memset(static_cast<char *>(data) + kept, 0, bytes - kept);
    } else {
        free(a->data);
    }
    free(a->dims);
    a->dims = new_dims;
    a->ndims = ndims;
    a->data = data;
    a->nbytes = static_cast<int32_t>(bytes);
    return true;
}

/* The pin of an input (direction 0) or output field of a unit, or a
 * report and null. */
pin *pin_of(unitptr u, int index, int j, int direction, const char *routine) {
    if (is_not_unit(u)) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    field *f = rux::field_of(u, index, direction);
    if (f == nullptr) {
        error_msg(2, routine, 2, nullptr);
        return nullptr;
    }
    if (j < 0 || j >= f->np) {
        error_msg(2, routine, 3, nullptr);
        return nullptr;
    }
    return f->p[j];
}

/* Passes the record to every void and special reader below p. */
void share_record(pin *p, void *record, int depth) {
    if (depth > 10000) return; /* a malformed cyclic list */
    for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
        const int t = t_of_p(r);
        if (t != '<' && t != 'v') continue;
        r->adr = record;
        share_record(r, record, depth + 1);
    }
}

/* The first pin of w's field: a float array over a scalar field views
 * that pin's float buffer, which holds the field's scalars in order. */
pin *scalar_head(pin *w) {
    field *f = f_of_p(w);
    return f != nullptr && f->p != nullptr && f->np > 0 ? f->p[0] : nullptr;
}

/* Points r's record at w's data: the vector itself, or the float buffer
 * of w's scalar field. */
bool view(pin *r, pin *w) {
    if (t_of_p(w) != 's') return rux_set_dynarray_p(r, w) != 0;
    return rux_set_dynarray_p_from_scalar(r, w) != 0;
}

/* After a view of w's scalar field went, its float buffer goes too unless
 * another reader still needs it. */
void release_scalar_buffer(pin *w) {
    if (t_of_p(w) != 's') return;
    if (pin *head = scalar_head(w)) uninstall_type(head, 'f');
}

} // namespace

extern "C" {

void rux_init_dynarray_t(void) {
    const struct {
        const char *name;
        RuxTypeDescribeFn describe;
        const char **shared;
    } types[] = {
        {"F", describe_dynfloat_p, &gFloatName},
        {"I", describe_dynint_p, &gIntName},
        {"C", describe_dynbyte_p, &gByteName},
    };
    for (const auto &t : types) {
        rux_typedef(t.name, nullptr, rux_copy_dynarray_t, rux_free_dynarray_t);
        rux_typedef_description(t.name, t.describe);
        *t.shared = rux_shared_typename_for(t.name);
    }
}

void *rux_copy_dynarray_t(void *to_data, void *from_data) {
    auto *to = static_cast<dynarray_t *>(to_data);
    const auto *from = static_cast<const dynarray_t *>(from_data);
    if (to != nullptr && to == from) return to;
    const bool fresh = to == nullptr;
    if (fresh) {
        to = static_cast<dynarray_t *>(calloc(1, sizeof(dynarray_t)));
        if (to == nullptr) return nullptr;
    }
    const int32_t zero = 0;
    const int ndims = from != nullptr && from->dims != nullptr && from->ndims > 0 ? from->ndims : 1;
    const int32_t *dims =
        from != nullptr && from->dims != nullptr && from->ndims > 0 ? from->dims : &zero;
    const size_t bytes = from != nullptr && from->data != nullptr && from->nbytes > 0
                             ? static_cast<size_t>(from->nbytes)
                             : 0;
    void *data = nullptr;
    if (bytes > 0) {
        data = malloc(bytes);
        if (data != nullptr) std::memcpy(data, from->data, bytes);
    }
    if ((bytes > 0 && data == nullptr) || !set_dims(to, ndims, dims)) {
        free(data);
        if (fresh) rux_free_dynarray_t(to);
        return fresh ? nullptr : to;
    }
    free(to->data);
    to->data = data;
    to->nbytes = static_cast<int32_t>(bytes);
    return to;
}

void rux_free_dynarray_t(void *array) {
    auto *a = static_cast<dynarray_t *>(array);
    if (a == nullptr) return;
    free(a->dims);
    free(a->data);
    free(a);
}

char *describe_dynarray_p(int type, dynarray_t *array) {
    thread_local char text[kDescriptionSize];
    const int64_t n = elements_of(array);
    if (n <= 0 || array->data == nullptr) {
        snprintf(text, sizeof text, "%s",
                 type == 'i'   ? "dyn int[],  0 els"
                 : type == 'c' ? "dyn byte[], 0 els"
                               : "dyn float[], 0 els");
        return text;
    }
    /* Never read past the elements the record holds. */
    const int64_t held = array->nbytes / element_size(type);
    auto element = [&](int64_t k, char *out, size_t size) {
        if (k >= held) return snprintf(out, size, "? ");
        if (type == 'i')
            return snprintf(out, size, "% d ", static_cast<const int32_t *>(array->data)[k]);
        if (type == 'c')
            return snprintf(out, size, "% d ", static_cast<const unsigned char *>(array->data)[k]);
        return snprintf(out, size, "% .4g ",
                        static_cast<double>(static_cast<const float *>(array->data)[k]));
    };
    size_t at = 0;
    auto put = [&](int written) {
        if (written > 0) at = std::min(at + static_cast<size_t>(written), sizeof text - 1);
    };
    const bool elide = n >= kShownAtStart + kShownAtEnd + 1;
    for (int64_t k = 0; k < n; ++k) {
        if (elide && k == kShownAtStart) {
            put(snprintf(text + at, sizeof text - at, ".. "));
            k = n - kShownAtEnd;
        }
        put(element(k, text + at, sizeof text - at));
    }
    snprintf(text + at, sizeof text - at, " (%d els)", static_cast<int>(n));
    return text;
}

char *describe_dynfloat_p(void *array) {
    return describe_dynarray_p('f', static_cast<dynarray_t *>(array));
}
char *describe_dynint_p(void *array) {
    return describe_dynarray_p('i', static_cast<dynarray_t *>(array));
}
char *describe_dynbyte_p(void *array) {
    return describe_dynarray_p('c', static_cast<dynarray_t *>(array));
}

int rux_is_dynarray_p(pin *p, int type) {
    const pinext *e = rux::ext_of(p);
    if (e == nullptr || e->type != '<' || e->td == nullptr) return 0;
    const char *name = e->td->name;
    if (name == nullptr) return 0;
    int t = 0;
    if (name == gFloatName)
        t = 'f';
    else if (name == gIntName)
        t = 'i';
    else if (name == gByteName)
        t = 'c';
    if (t == 0) return 0;
    if (type == 0 || type == '*' || type == '?') return t;
    return type == t ? t : 0;
}

int rux_set_dynarray_p(pin *p, pin *source) {
    if (rux_is_dynarray_p(p, 0) == 0 || source == nullptr) return 0;
    dynarray_t *a = record_of(p);
    if (a == nullptr) return 0;
    const int32_t n = dim_of_p(source);
    if (!set_dims(a, 1, &n)) return 0;
    a->nbytes = bytesize_of_p(source);
    a->data = source->adr;
    return 1;
}

int rux_set_dynarray_p_from_scalar(pin *p, pin *source) {
    field *f = f_of_p(source);
    if (rux_is_dynarray_p(p, 'f') == 0 || f == nullptr) return 0;
    dynarray_t *a = record_of(p);
    if (a == nullptr) return 0;
    const pinext *e = f->np > 0 ? rux::ext_of(f->p[0]) : nullptr;
    float *buffer = e != nullptr ? e->fbuf : nullptr;
    /* Never more elements than the buffer holds. */
    int32_t n = f->np > 0 ? f->np : 0;
    if (buffer == nullptr)
        n = 0;
    else if (rux::conversion_buffer_count(buffer) < n)
        n = rux::conversion_buffer_count(buffer);
    if (!set_dims(a, 1, &n)) return 0;
    a->nbytes = 4 * n;
    a->data = buffer;
    return 1;
}

int rux_map_dynarray_p(pin *p, int n, void *data, intptr_t saved[4]) {
    const int t = checked_type(p);
    if (t == 0 || saved == nullptr) return 0;
    if (n < 0 || static_cast<int64_t>(n) * element_size(t) > INT32_MAX) {
        error_msg(25, "rux_map_dynarray_p", 2, nullptr);
        return 0;
    }
    dynarray_t *a = record_of(p);
    if (a == nullptr) return 0;
    saved[0] = a->ndims;
    saved[1] = a->ndims > 0 && a->dims != nullptr ? a->dims[0] : 0;
    saved[2] = a->nbytes;
    saved[3] = reinterpret_cast<intptr_t>(a->data);
    /* A one-dimensional view keeps the dimension array, so restoring the
     * first dimension and the count gives the old shape back. */
    if (a->dims == nullptr || a->ndims < 1) {
        const int32_t zero = 0;
        if (!set_dims(a, 1, &zero)) return 0;
        saved[0] = 1;
    }
    a->dims[0] = n;
    a->ndims = 1;
    a->nbytes = n * element_size(t);
    a->data = data;
    return 1;
}

int rux_unmap_dynarray_p(pin *p, intptr_t saved[4]) {
    dynarray_t *a = array_of(p);
    if (checked_type(p) == 0 || a == nullptr || saved == nullptr || a->dims == nullptr) return 0;
    a->ndims = static_cast<int32_t>(saved[0]);
    a->dims[0] = static_cast<int32_t>(saved[1]);
    a->nbytes = static_cast<int32_t>(saved[2]);
    a->data = reinterpret_cast<void *>(saved[3]);
    return 1;
}

void *rux_resize_dynarray_p(pin *p, int n) {
    const int32_t dims[1] = {n};
    if (!reshape(p, 1, dims, "rux_resize_dynarray_p")) return nullptr;
    return array_of(p)->data;
}

int rux_reassign_dynarray_p(pin *p, int n, void *data) {
    const int t = checked_type(p);
    if (t == 0 || !owns_its_elements(p, "rux_reassign_dynarray_p")) return 0;
    if (n < 0 || static_cast<int64_t>(n) * element_size(t) > INT32_MAX) {
        error_msg(25, "rux_reassign_dynarray_p", 2, nullptr);
        return 0;
    }
    if (n > 0 && data == nullptr) {
        error_msg(32, "rux_reassign_dynarray_p", 3, nullptr); /* no elements to show */
        return 0;
    }
    dynarray_t *a = record_of(p);
    const int32_t dims[1] = {n};
    if (a == nullptr || !set_dims(a, 1, dims)) return 0;
    if (a->data != data) free(a->data);
    a->data = data;
    a->nbytes = n * element_size(t);
    return 1;
}

void *rux_reshape_dynarray_p(pin *p, int ndims, const int *dims) {
    const int32_t none = 0;
    if (ndims < 1) ndims = 1;
    if (dims == nullptr) {
        ndims = 1;
        dims = &none;
    }
    if (!reshape(p, ndims, dims, "rux_reshape_dynarray_p")) return nullptr;
    return array_of(p)->data;
}

int rux_dim_of_dynarray_p(pin *p) {
    if (rux_is_dynarray_p(p, 0) == 0) return 0;
    const int64_t n = elements_of(array_of(p));
    return n < 0 ? 0 : static_cast<int>(n);
}

int rux_dim_of_dyn_inp(unitptr u, int field_index, int pin_index) {
    return rux_dim_of_dynarray_p(pin_of(u, field_index, pin_index, 0, "rux_dim_of_dyn_inp"));
}

int rux_dim_of_dyn_out(unitptr u, int field_index, int pin_index) {
    return rux_dim_of_dynarray_p(pin_of(u, field_index, pin_index, 1, "rux_dim_of_dyn_out"));
}

void *rux_resize(unitptr u, int field_index, int pin_index, int n) {
    pin *p = pin_of(u, field_index, pin_index, 1, "rux_resize");
    return p != nullptr ? rux_resize_dynarray_p(p, n) : nullptr;
}

int rux_reassign(unitptr u, int field_index, int pin_index, int n, void *data) {
    pin *p = pin_of(u, field_index, pin_index, 1, "rux_reassign");
    return p != nullptr ? rux_reassign_dynarray_p(p, n, data) : 0;
}

void *rux_reshape(unitptr u, int field_index, int pin_index, int ndims, const int *dims) {
    pin *p = pin_of(u, field_index, pin_index, 1, "rux_reshape");
    return p != nullptr ? rux_reshape_dynarray_p(p, ndims, dims) : nullptr;
}

void update_dynarray_rdrs(pin *p) {
    if (p == nullptr) return;
    share_record(p, p->adr, 0);
}

} // extern "C"

namespace rux {

void link_first_reader(pin *r, pin *w) {
    r->link = w->rdr != nullptr ? w->rdr : w;
    if (w->rdr != nullptr)
        r->flags |= PIN_LINK_IS_READER;
    else
        r->flags &= ~PIN_LINK_IS_READER;
    w->rdr = r;
}

bool serve_array_view(pin *w) {
    if (t_of_p(w) != 's') return true; /* a vector is viewed as it is */
    /* The scalar field converts its values into its float buffer. */
    pin *head = scalar_head(w);
    if (head == nullptr || !promote_scalar_p(head) || !install_type(head, 'f')) return false;
    do_type_conversions(head, "f");
    return true;
}

bool is_array_view_pair(pin *w, pin *r) {
    if (w == nullptr || w == &VPIN || r == nullptr) return false;
    const int tw = t_of_p(w);
    if (tw == 'c' || tw == 'i' || tw == 'f') return rux_is_dynarray_p(r, tw) != 0;
    /* The float buffer belongs to the field's first pin: only it serves
     * arrays, so no view outlives the buffer it shows. */
    return tw == 's' && is_pin0(w) && rux_is_dynarray_p(r, 'f') != 0;
}

bool join_array_view(pin *r, pin *w) {
    if (!is_array_view_pair(w, r) || !serve_array_view(w)) return false;
    pin *old = w_of(r);
    pin *old_viewed = nullptr;
    void *record = nullptr;
    void *own = nullptr;
    rux::DataFreeFn free_own = nullptr;
    if (old != nullptr && is_array_view_pair(old, r)) {
        record = r->adr; /* its own record serves the new view */
        old_viewed = old;
    } else if (old == nullptr) {
        own = r->adr; /* goes once no reader shows it */
        free_own = rux::data_free_fn(r);
    }
    if (record == nullptr) record = new_array();
    if (record == nullptr) return false;
    if (old != nullptr) del_from_rgrp(r);
    rux::link_first_reader(r, w);
    r->adr = record;
    view(r, w);
    update_dynarray_rdrs(r);
    if (own != nullptr) free_own(own);
    if (old_viewed != nullptr && old_viewed != w) release_scalar_buffer(old_viewed);
    return true;
}

bool refresh_array_view(pin *w, pin *r) {
    if (!is_array_view_pair(w, r)) return false;
    if (r->adr == nullptr) r->adr = new_array();
    if (r->adr != nullptr) view(r, w);
    update_dynarray_rdrs(r);
    return true;
}

void keep_array_view_copy(pin *r, pin *w, void *record) {
    auto *a = static_cast<dynarray_t *>(record);
    if (a != nullptr) {
        void *copy = nullptr;
        if (a->data != nullptr && a->nbytes > 0) {
            copy = malloc(static_cast<size_t>(a->nbytes));
            if (copy != nullptr) std::memcpy(copy, a->data, static_cast<size_t>(a->nbytes));
        }
        if (copy == nullptr) {
            const int32_t zero = 0;
            set_dims(a, 1, &zero);
            a->nbytes = 0;
        }
        a->data = copy;
    }
    r->adr = record;
    update_dynarray_rdrs(r);
    release_scalar_buffer(w);
}

void drop_array_view(pin *r) {
    pin *w = w_of(r);
    auto *a = static_cast<dynarray_t *>(r->adr);
    del_from_rgrp(r);
    if (a != nullptr) {
        free(a->dims);
        free(a);
    }
    release_scalar_buffer(w);
}

bool array_view_reads(pin *w, const void *buffer) {
    if (w == nullptr || buffer == nullptr) return false;
    auto views = [buffer](pin *p) {
        for (pin *r = p->rdr; r != nullptr; r = succr_of(r)) {
            const auto *a = static_cast<const dynarray_t *>(r->adr);
            if (is_array_view_pair(p, r) && a != nullptr && a->data == buffer) return true;
        }
        return false;
    };
    field *f = f_of_p(w);
    if (t_of_p(w) != 's' || f == nullptr || f->p == nullptr) return views(w);
    for (int k = 0; k < f->np; ++k)
        if (f->p[k] != nullptr && views(f->p[k])) return true;
    return false;
}

} // namespace rux

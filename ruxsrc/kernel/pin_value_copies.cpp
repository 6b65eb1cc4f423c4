/* Copying the current values of one pin or field into another, converting
 * between numeric types and between vectors and fields of scalars.
 *
 * A target without data gets data of its own first, and its readers learn
 * the new address. A target that reads another pin is written in place,
 * never reallocated: its memory belongs to its writer. */
#include <cstdlib>
#include <cstring>

#include "pin_sharing.h"
#include "rux_kernel.h"
#include "type_registry.h"
#include "unit_blocks.h"
#include "unit_records.h"

namespace {

using rux::is_vector_type;

/* Gives a target without data a zeroed block of `bytes` and passes it to
 * its readers; false when out of memory. */
bool ensure_data(pin *t, size_t bytes) {
    if (t->adr != nullptr) return true;
    void *data = calloc(bytes > 0 ? bytes : 1, 1);
    if (data == nullptr) return false;
    update_rdrs(t, data, dim_of_p(t), rux::kAllPinTypes);
    return true;
}

bool copy_text(pin *s, pin *t) {
    const char *src = static_cast<const char *>(s->adr);
    if (src == nullptr) return false;
    const size_t len = strnlen(src, static_cast<size_t>(rux_string_dim(dim_of_p(s))));
    const int cap = dim_of_p(t);
    if (t->adr != nullptr && len <= static_cast<size_t>(cap)) {
        char *dst = static_cast<char *>(t->adr);
        if (dst != src) std::memmove(dst, src, len);
        dst[len] = '\0';
        return true;
    }
    /* A reader's buffer belongs to its writer: it is not reallocated. */
    if (t->adr != nullptr && w_of(t) != nullptr) return false;
    const int grown = len > static_cast<size_t>(cap) ? rux_string_dim(static_cast<int>(len) + 1)
                                                     : rux_string_dim(cap);
    auto *buffer = static_cast<char *>(calloc(static_cast<size_t>(grown) + 1, 1));
    if (buffer == nullptr) return false;
    std::memcpy(buffer, src, len);
    void *old = t->adr;
    update_rdrs(t, buffer, grown, rux::kAllPinTypes);
    rux::free_part(old);
    return true;
}

size_t element_size(int t) { return t == 'c' ? 1 : 4; }

} // namespace

namespace rux {

bool copy_values(pin *s, pin *t) {
    if (s == nullptr || t == nullptr || s == t) return false;
    const int ts = t_of_p(s);
    const int tt = t_of_p(t);
    if (ts == 't' || tt == 't') return ts == tt && copy_text(s, t);
    /* Named data are copied by their type's own functions. */
    if (is_void_or_special(ts) || is_void_or_special(tt)) return rux::copy_named_values(s, t);
    if ((ts == 's' && tt == 's') || rux_is_scalar_float_pair(s, t)) {
        if (s->adr == nullptr || !ensure_data(t, sizeof(float))) return false;
        *static_cast<float *>(t->adr) = *static_cast<const float *>(s->adr);
        return true;
    }
    if (is_vector_type(ts) && is_vector_type(tt)) {
        const int n = dim_of_p(s);
        if (n != dim_of_p(t)) return false;
        if (s->adr == nullptr || !ensure_data(t, static_cast<size_t>(n) * element_size(tt)))
            return false;
        if (s->adr == t->adr) return true; /* it reads these very values */
        RuxConvFn fn = ConversionRoutinePtr(tt, ts);
        if (fn == nullptr) return false;
        fn(n, s->adr, t->adr);
        return true;
    }
    if (tt == 's' && is_vector_type(ts))
        return copy_vector_pin_to_scalar_field(s, f_of_p(t)) == dim_of_p(s);
    if (ts == 's' && is_vector_type(tt)) {
        /* A scalar field into a vector: the field's conversion reads all of
         * its scalars. */
        const field *f = f_of_p(s);
        const int n = dim_of_p(t);
        if (!is_pin0(s) || f == nullptr || f->np != n) return false;
        if (!ensure_data(t, static_cast<size_t>(n) * element_size(tt))) return false;
        RuxConvFn fn = ConversionRoutinePtr(tt, 's');
        if (fn == nullptr) return false;
        fn(n, s, t->adr);
        return true;
    }
    return false;
}

} // namespace rux

extern "C" {

int copy_values_of_p(pin *source, pin *target) {
    if (!compatible_pp(source, target)) return 0;
    return rux::copy_values(source, target) ? 1 : 0;
}

int copy_vector_pin_to_scalar_field(pin *p, field *f) {
    if (p == nullptr || f == nullptr) return 0;
    const int n = dim_of_p(p);
    if (f->np != n) {
        error_msg(1, "copy_vector_pin_to_scalar", 0, "did not copy: dimension mismatch!");
        return 0;
    }
    if (!is_vector_type(t_of_p(p))) {
        error_msg(1, "copy_vector_pin_to_scalar", 0, "did not copy: illegal vector type!");
        return 0;
    }
    int copied = 0;
    for (int k = 0; k < n; ++k) {
        pin *q = f->p[k];
        if (t_of_p(q) != 's' || !ensure_data(q, sizeof(float))) continue;
        *static_cast<float *>(q->adr) = rux::vector_element_as_float(p, k);
        ++copied;
    }
    return copied;
}

int copy_values_of_f(field *source, field *target) {
    if (source == nullptr || target == nullptr) return 0;
    if (source->np == target->np) {
        int all = 1;
        for (int k = 0; k < source->np; ++k)
            if (!copy_values_of_p(source->p[k], target->p[k])) all = 0;
        return all;
    }
    /* A vector field and a scalar field, copied as one pair. */
    if (source->np == 1 && is_legal_sv(target, source->p[0]))
        return copy_vector_pin_to_scalar_field(source->p[0], target) == target->np;
    if (target->np == 1 && is_legal_sv(source, target->p[0]))
        return rux::copy_values(source->p[0], target->p[0]) ? 1 : 0;
    return 0;
}

} // extern "C"

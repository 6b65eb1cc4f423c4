/* Float fields as flat sequences: a scalar field's pins or a packed field's floats, by position.
 *
 * The routing units move values between fields without caring whether a
 * field is a row of scalar pins or one packed float vector. Addresses are
 * read at each call: a join may move a pin's data between runs. */
#ifndef RUX_UNITS_FLOAT_FIELDS_H
#define RUX_UNITS_FLOAT_FIELDS_H

#include <algorithm>
#include <cstring>

#include "rux_units.h"

namespace rux {

/* Elements of a field: its pins, or the floats of its packed pin (never
 * more than that pin holds). */
inline int field_size(const field *f) {
    if (f == nullptr || f->p == nullptr || f->np < 1) return 0;
    if (f->dim >= 0) return f->np;
    return std::min(-f->dim, dim_of_p(f->p[0]));
}

/* Element i of a field, or null where no data is behind it. */
inline float *field_element(const field *f, int i) {
    if (f->dim < 0) {
        auto *base = static_cast<float *>(f->p[0]->adr);
        return base != nullptr ? base + i : nullptr;
    }
    return static_cast<float *>(f->p[i]->adr);
}

/* Copies count elements from position from of src to position to of dst,
 * cut to what both fields hold; packed to packed as one block. */
inline void copy_elements(const field *src, int from, const field *dst, int to, int count) {
    if (src == nullptr || dst == nullptr || from < 0 || to < 0) return;
    count = std::min({count, field_size(src) - from, field_size(dst) - to});
    if (count <= 0) return;
    if (src->dim < 0 && dst->dim < 0) {
        const float *s = field_element(src, from);
        float *d = field_element(dst, to);
        if (s != nullptr && d != nullptr) std::memmove(d, s, sizeof(float) * count);
        return;
    }
    for (int k = 0; k < count; ++k) {
        const float *s = field_element(src, from + k);
        float *d = field_element(dst, to + k);
        if (s != nullptr && d != nullptr) *d = *s;
    }
}

} // namespace rux

#endif

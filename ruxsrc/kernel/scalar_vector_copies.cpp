/* Scalar-vector copies: values between a run of scalar pins of a field and a plain array, in one call.
 *
 * Each pin contributes the first float of its data. The unit, the field, the
 * run of pins and the float cell of each pin are checked before anything is
 * copied, so a wrong index is reported instead of reading or writing past a
 * field. */
#include <cstdint>
#include <type_traits>

#include "kernel_internal.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* Argument positions of the unit, field, first pin and count in a call,
 * for the reports. */
struct ArgPositions {
    int unit, field, first, count, vector;
};

constexpr ArgPositions kToVector{1, 2, 3, 4, 5};
constexpr ArgPositions kFromVector{3, 4, 5, 1, 2};
/* The whole-field forms name no run: its faults are the field's. */
constexpr ArgPositions kWholeToVector{1, 2, 2, 2, 3};
constexpr ArgPositions kWholeFromVector{2, 3, 3, 3, 1};

bool holds_float(pin *p) {
    if (p == nullptr || p->adr == nullptr) return false;
    const int t = t_of_p(p);
    return t == 's' || (t == 'f' && dim_of_p(p) >= 1);
}

/* The field whose pins first .. first + n - 1 each hold a float, or null
 * after message 2 with the position of the offending argument. */
field *checked_run(unitptr u, int index, int direction, int first, int n, ArgPositions at,
                   const char *routine) {
    if (is_not_unit(u)) {
        error_msg(2, routine, at.unit, nullptr);
        return nullptr;
    }
    field *f = rux::field_of(u, index, direction);
    if (f == nullptr) {
        error_msg(2, routine, at.field, nullptr);
        return nullptr;
    }
    if (first < 0 || first > f->np) {
        error_msg(2, routine, at.first, nullptr);
        return nullptr;
    }
    if (n < 0 || n > f->np - first) {
        error_msg(2, routine, at.count, nullptr);
        return nullptr;
    }
    for (int k = first; k < first + n; ++k) {
        if (!holds_float(f->p[k])) {
            error_msg(2, routine, at.field, nullptr);
            return nullptr;
        }
    }
    return f;
}

float value_of(field *f, int k) { return *static_cast<float *>(f->p[k]->adr); }

template <typename T>
T from_float(float x) {
    if constexpr (std::is_same_v<T, unsigned char>)
        return rux::float_to_byte(x);
    else if constexpr (std::is_same_v<T, int>)
        return rux::float_to_int(x);
    else
        return x;
}

template <typename T>
void field_to_array(unitptr u, int index, int direction, int first, int n, T *v,
                    const char *routine, ArgPositions at = kToVector) {
    field *f = checked_run(u, index, direction, first, n, at, routine);
    if (f == nullptr || n == 0) return;
    if (v == nullptr) {
        error_msg(2, routine, at.vector, nullptr);
        return;
    }
    for (int k = 0; k < n; ++k) v[k] = from_float<T>(value_of(f, first + k));
}

template <typename T>
void array_to_field(int n, const T *v, unitptr u, int index, int direction, int first,
                    const char *routine, ArgPositions at = kFromVector) {
    field *f = checked_run(u, index, direction, first, n, at, routine);
    if (f == nullptr || n == 0) return;
    if (v == nullptr) {
        error_msg(2, routine, at.vector, nullptr);
        return;
    }
    for (int k = 0; k < n; ++k)
        *static_cast<float *>(f->p[first + k]->adr) = static_cast<float>(v[k]);
}

/* The pin count of a field, for the whole-field forms; 0 when there is no
 * such field (the copy then reports it). */
int pins_of(unitptr u, int index, int direction) {
    field *f = is_not_unit(u) ? nullptr : rux::field_of(u, index, direction);
    return f != nullptr ? f->np : 0;
}

} // namespace

extern "C" {

void rux_scalar_inp_to_float_vec(unitptr u, int field, int first, int n, float *v) {
    field_to_array(u, field, 0, first, n, v, "rux_scalar_inp_to_float_vec");
}
void rux_scalar_out_to_float_vec(unitptr u, int field, int first, int n, float *v) {
    field_to_array(u, field, 1, first, n, v, "rux_scalar_out_to_float_vec");
}
void rux_scalar_inp_to_int_vec(unitptr u, int field, int first, int n, int *v) {
    field_to_array(u, field, 0, first, n, v, "rux_scalar_inp_to_int_vec");
}
void rux_scalar_out_to_int_vec(unitptr u, int field, int first, int n, int *v) {
    field_to_array(u, field, 1, first, n, v, "rux_scalar_out_to_int_vec");
}
void rux_scalar_inp_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v) {
    field_to_array(u, field, 0, first, n, v, "rux_scalar_inp_to_byte_vec");
}
void rux_scalar_out_to_byte_vec(unitptr u, int field, int first, int n, unsigned char *v) {
    field_to_array(u, field, 1, first, n, v, "rux_scalar_out_to_byte_vec");
}

void rux_float_vec_to_scalar_inp(int n, const float *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 0, first, "rux_float_vec_to_scalar_inp");
}
void rux_float_vec_to_scalar_out(int n, const float *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 1, first, "rux_float_vec_to_scalar_out");
}
void rux_int_vec_to_scalar_inp(int n, const int *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 0, first, "rux_int_vec_to_scalar_inp");
}
void rux_int_vec_to_scalar_out(int n, const int *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 1, first, "rux_int_vec_to_scalar_out");
}
void rux_byte_vec_to_scalar_inp(int n, const unsigned char *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 0, first, "rux_byte_vec_to_scalar_inp");
}
void rux_byte_vec_to_scalar_out(int n, const unsigned char *v, unitptr u, int field, int first) {
    array_to_field(n, v, u, field, 1, first, "rux_byte_vec_to_scalar_out");
}

void rux_scalar_inp_to_vec(unitptr u, int field, float *v) {
    field_to_array(u, field, 0, 0, pins_of(u, field, 0), v, "rux_scalar_inp_to_vec",
                   kWholeToVector);
}
void rux_scalar_out_to_vec(unitptr u, int field, float *v) {
    field_to_array(u, field, 1, 0, pins_of(u, field, 1), v, "rux_scalar_out_to_vec",
                   kWholeToVector);
}
void rux_vec_to_scalar_inp(const float *v, unitptr u, int field) {
    array_to_field(pins_of(u, field, 0), v, u, field, 0, 0, "rux_vec_to_scalar_inp",
                   kWholeFromVector);
}
void rux_vec_to_scalar_out(const float *v, unitptr u, int field) {
    array_to_field(pins_of(u, field, 1), v, u, field, 1, 0, "rux_vec_to_scalar_out",
                   kWholeFromVector);
}

} // extern "C"

/* Element-wise vector units: sum, difference and product of two vectors, a weighted superposition of vectors and a constant vector.
 *
 * A dimension d > 0 gives d scalar pins per field, d < 0 one packed field of
 * -d floats; the arithmetic runs over the elements either way. Packed fields
 * take a tight loop over the floats; the addresses are read at every exec,
 * since a join may move a pin's data between runs. */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "float_fields.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

const char *const kZeroDimension = "%S:\n failed to create unit!\n (illegal zero dimension) \n";

/* The elements that every field of an element-wise computation holds. */
int common_size(const field *a, const field *b, const field *out) {
    return std::min({rux::field_size(a), rux::field_size(b), rux::field_size(out)});
}

/* out_i := op(a_i, b_i) over the elements of three fields of one dimension. */
template <typename Op>
int combine(unitptr u, Op op) {
    if (!rux::is_unit(u) || u->ninp < 2 || u->nout < 1) return 0;
    const field *a = u->inp[0], *b = u->inp[1], *out = u->out[0];
    const int n = common_size(a, b, out);
    if (n <= 0) return 0;
    if (out->dim < 0 && a->dim < 0 && b->dim < 0) {
        const float *pa = static_cast<const float *>(a->p[0]->adr);
        const float *pb = static_cast<const float *>(b->p[0]->adr);
        float *po = static_cast<float *>(out->p[0]->adr);
        if (pa == nullptr || pb == nullptr || po == nullptr) return 0;
        for (int i = 0; i < n; ++i) po[i] = op(pa[i], pb[i]);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const float *x = rux::field_element(a, i);
        const float *y = rux::field_element(b, i);
        float *z = rux::field_element(out, i);
        if (x != nullptr && y != nullptr && z != nullptr) *z = op(*x, *y);
    }
    return 0;
}

/* A dimension the units accept: not 0, and with a positive counterpart. */
bool refuse_dimension(const char *routine, int d) {
    if (d == 0) {
        rux_error(kZeroDimension, routine);
        return true;
    }
    if (d == INT32_MIN) {
        error_msg(2, routine, 1, nullptr);
        return true;
    }
    return false;
}

/* The three-field unit of sum_vec, dif_vec and mul_vec. */
unitptr make_pairwise(const char *routine, int d, int (*exec)(unitptr), unitptr host) {
    if (refuse_dimension(routine, d)) return nullptr;
    int in[] = {2, d, d};
    int out[] = {1, d};
    unitptr u = primitive_unit1(in, out, host);
    if (u == nullptr) return nullptr;
    u->exec = exec;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, routine);
    return u;
}

/* The values of a const_vec unit, its only private block. */
const float *values_of(unitptr u, int *count) {
    *count = 0;
    if (!rux::is_unit(u) || u->nout < 1) return nullptr;
    u->vcur = u->vq;
    const auto *v = static_cast<const float *>(vp_get(u));
    if (v != nullptr) *count = rux::field_size(u->out[0]);
    return v;
}

} // namespace

extern "C" {

int exec_sum_vec(unitptr u) {
    return combine(u, [](float x, float y) { return x + y; });
}
int exec_dif_vec(unitptr u) {
    return combine(u, [](float x, float y) { return x - y; });
}
int exec_mul_vec(unitptr u) {
    return combine(u, [](float x, float y) { return x * y; });
}

unitptr sum_vec(int d, unitptr host) { return make_pairwise("sum_vec", d, exec_sum_vec, host); }
unitptr dif_vec(int d, unitptr host) { return make_pairwise("dif_vec", d, exec_dif_vec, host); }
unitptr mul_vec(int d, unitptr host) { return make_pairwise("mul_vec", d, exec_mul_vec, host); }

int exec_sup_vec(unitptr u) {
    if (!rux::is_unit(u) || u->ninp < 2 || u->nout < 1) return 0;
    const field *weights = u->inp[0];
    const field *out = u->out[0];
    const int n = rux::field_size(out);
    for (int i = 0; i < n; ++i)
        if (float *z = rux::field_element(out, i)) *z = 0.0f;
    const int m = std::min(u->ninp - 1, rux::field_size(weights));
    for (int k = 0; k < m; ++k) {
        const float *w = rux::field_element(weights, k);
        const field *v = u->inp[k + 1];
        if (w == nullptr) continue;
        const int len = std::min(n, rux::field_size(v));
        if (out->dim < 0 && v->dim < 0) {
            const float *pv = static_cast<const float *>(v->p[0]->adr);
            float *po = static_cast<float *>(out->p[0]->adr);
            if (pv == nullptr || po == nullptr) continue;
            for (int i = 0; i < len; ++i) po[i] += *w * pv[i];
            continue;
        }
        for (int i = 0; i < len; ++i) {
            const float *x = rux::field_element(v, i);
            float *z = rux::field_element(out, i);
            if (x != nullptr && z != nullptr) *z += *w * *x;
        }
    }
    return 0;
}

unitptr sup_vec(int d, int m, unitptr host) {
    if (refuse_dimension("sup_vec", d)) return nullptr;
    if (m < 1) {
        snprintf(RUX_LINE, sizeof RUX_LINE, "Error routine sup_vec: 2nd argument <= 0!\n");
        printline();
        ++ERRORS_FOUND;
        return nullptr;
    }
    if (m > RUX_MAX_FIELDS - 1) {
        error_msg(28, "sup_vec", 2, nullptr);
        return nullptr;
    }
    std::vector<int> in{m + 1, m};
    in.insert(in.end(), static_cast<size_t>(m), d);
    int out[] = {1, d};
    unitptr u = primitive_unit1(in.data(), out, host);
    if (u == nullptr) return nullptr;
    for (int k = 0; k < m; ++k)
        if (float *w = rux::field_element(u->inp[0], k)) *w = 1.0f / static_cast<float>(m);
    u->exec = exec_sup_vec;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "sup_vec");
    return u;
}

int exec_const_vec(unitptr u) {
    int n = 0;
    const float *v = values_of(u, &n);
    if (v == nullptr) return 0;
    const field *out = u->out[0];
    for (int i = 0; i < n; ++i)
        if (float *z = rux::field_element(out, i)) *z = v[i];
    return 0;
}

unitptr const_vec(int d, const float *values, unitptr host) {
    if (refuse_dimension("const_vec", d)) return nullptr;
    int out[] = {1, d};
    int in[] = {0};
    unitptr u = primitive_unit1(in, out, host);
    if (u == nullptr) return nullptr;
    const int n = d < 0 ? -d : d;
    const int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(float));
    /* The values are the unit's own copy (zeros without values), freed
     * with its private blocks. */
    if (bytes > INT32_MAX || v_put(u, static_cast<int>(bytes), values) == nullptr) {
        remove_unit(u);
        error_msg(30, "const_vec", 1, nullptr);
        return nullptr;
    }
    u->exec = exec_const_vec;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "const_vec");
    exec_const_vec(u);
    return u;
}

} // extern "C"

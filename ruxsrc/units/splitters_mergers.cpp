/* Splitters and mergers: one field cut into several fields, several fields joined into one.
 *
 * The single field and the many fields hold the same number of values, in
 * order; either side may mix scalar and packed fields. The dimension lists
 * are checked before a unit is made, so a refused call leaves nothing. */
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "float_fields.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

/* Which side holds the many fields. */
enum class Side { kOutputs, kInputs };

/* Gives a new router its slots, flags and name. */
unitptr finish_router(unitptr u, const char *routine, Side many) {
    if (u == nullptr) return nullptr;
    u->exec = many == Side::kOutputs ? exec_splitter : exec_merger;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, routine);
    return u;
}

/* Checks the many-side dimensions against the single field's n and makes
 * the unit: the splitter's fields are {n} -> dims, the merger's dims -> {n}. */
unitptr make_router(const char *routine, Side many, int n, const std::vector<int> &dims,
                    unitptr host) {
    /* The smallest int has no positive counterpart: never a dimension. */
    bool representable = n != INT32_MIN;
    int64_t sum = 0;
    for (int d : dims) {
        representable = representable && d != INT32_MIN;
        sum += std::llabs(static_cast<int64_t>(d));
    }
    if (n == 0 || !representable || sum != std::llabs(static_cast<int64_t>(n))) {
        error_msg(14, routine, 0, nullptr);
        return nullptr;
    }
    if (dims.size() > RUX_MAX_SUBFIELDS) {
        error_msg(15, routine, RUX_MAX_SUBFIELDS, nullptr);
        return nullptr;
    }
    std::vector<int> single{1, n};
    std::vector<int> several{static_cast<int>(dims.size())};
    several.insert(several.end(), dims.begin(), dims.end());
    unitptr u = many == Side::kOutputs ? primitive_unit1(single.data(), several.data(), host)
                                       : primitive_unit1(several.data(), single.data(), host);
    return finish_router(u, routine, many);
}

/* The variable argument form: nonzero dimensions until their absolute
 * values reach abs(n) or one field more than allowed is read, then the host. */
unitptr make_router_va(const char *routine, Side many, int n, va_list ap) {
    const int64_t goal = std::llabs(static_cast<int64_t>(n));
    int64_t sum = 0;
    std::vector<int> dims;
    while (sum < goal && dims.size() <= RUX_MAX_SUBFIELDS) {
        const int d = va_arg(ap, int);
        if (d == 0) continue;
        dims.push_back(d);
        sum += std::llabs(static_cast<int64_t>(d));
    }
    unitptr host = va_arg(ap, unitptr);
    return make_router(routine, many, n, dims, host);
}

/* A router of no many-side fields: its single field is an open field
 * without pins, to be given fields and pins in the editor later. */
unitptr make_empty_router(const char *routine, Side many, unitptr host) {
    unitptr u = many == Side::kOutputs ? primitive_unit(1, 0, 0, host)
                                       : primitive_unit(0, 1, 0, host);
    return finish_router(u, routine, many);
}

/* The counted form {count, d1, ...}: a negative count makes the single
 * field packed and is made positive in the caller's list; a count of 0
 * makes a router without many-side fields. */
unitptr make_router_counted(const char *routine, Side many, int *desc, unitptr host) {
    if (desc != nullptr && desc[0] == 0) return make_empty_router(routine, many, host);
    if (desc == nullptr || desc[0] == INT32_MIN) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    const bool packed = desc[0] < 0;
    if (packed) desc[0] = -desc[0];
    if (desc[0] > RUX_MAX_SUBFIELDS) {
        error_msg(15, routine, RUX_MAX_SUBFIELDS, nullptr);
        return nullptr;
    }
    std::vector<int> dims;
    int64_t sum = 0;
    for (int i = 1; i <= desc[0]; ++i) {
        if (desc[i] == 0) continue;
        dims.push_back(desc[i]);
        sum += std::llabs(static_cast<int64_t>(desc[i]));
    }
    if (sum == 0 || sum > INT32_MAX) {
        error_msg(14, routine, 0, nullptr);
        return nullptr;
    }
    const int n = static_cast<int>(packed ? -sum : sum);
    return make_router(routine, many, n, dims, host);
}

} // namespace

extern "C" {

int exec_splitter(unitptr u) {
    if (!rux::is_unit(u) || u->ninp < 1) return 0;
    const field *in = u->inp[0];
    int at = 0;
    for (int k = 0; k < u->nout; ++k) {
        const int size = rux::field_size(u->out[k]);
        rux::copy_elements(in, at, u->out[k], 0, size);
        at += size;
    }
    return 0;
}

int exec_merger(unitptr u) {
    if (!rux::is_unit(u) || u->nout < 1) return 0;
    const field *out = u->out[0];
    int at = 0;
    for (int k = 0; k < u->ninp; ++k) {
        const int size = rux::field_size(u->inp[k]);
        rux::copy_elements(u->inp[k], 0, out, at, size);
        at += size;
    }
    return 0;
}

unitptr splitter(int n, ...) {
    va_list ap;
    va_start(ap, n);
    unitptr u = make_router_va("splitter", Side::kOutputs, n, ap);
    va_end(ap);
    return u;
}

unitptr merger(int n, ...) {
    va_list ap;
    va_start(ap, n);
    unitptr u = make_router_va("merger", Side::kInputs, n, ap);
    va_end(ap);
    return u;
}

unitptr splitter1(int *desc, unitptr host) {
    return make_router_counted("splitter", Side::kOutputs, desc, host);
}

unitptr merger1(int *desc, unitptr host) {
    return make_router_counted("merger", Side::kInputs, desc, host);
}

} // extern "C"

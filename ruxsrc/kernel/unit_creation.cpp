/* Unit creation from dimension lists, counts and field type strings: the
 * steps every creation form ends in (record, default slots, queueing,
 * default name) and the public numbered forms. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "creation_tokens.h"
#include "diagnostics_internal.h"
#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

extern "C" {
int32_t RUX_UNITS_CREATED = 0;
}

namespace {

const char *base_routine(bool container) { return container ? "void_unit" : "primitive_unit"; }

/* Reads a count-form interface after its input count from a va_list. */
unitptr create_from_counts(const char *routine, int n_in, va_list ap, bool container) {
    if (n_in > RUX_MAX_FIELDS) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    std::vector<int> in(static_cast<size_t>(n_in) + 1);
    in[0] = n_in;
    for (int k = 1; k <= n_in; ++k) in[k] = va_arg(ap, int);
    const int n_out = va_arg(ap, int);
    if (n_out < 0 || n_out > RUX_MAX_FIELDS) {
        error_msg(2, routine, n_in + 2, nullptr);
        return nullptr;
    }
    std::vector<int> out(static_cast<size_t>(n_out) + 1);
    out[0] = n_out;
    for (int k = 1; k <= n_out; ++k) out[k] = va_arg(ap, int);
    unitptr host = va_arg(ap, unitptr);
    return rux::make_unit(in.data(), out.data(), host, container);
}

/* Both varargs forms: the count form and the token form. */
unitptr create_from_varargs(bool container, int first, va_list ap) {
    const char *routine = base_routine(container);
    if (first >= 0) return create_from_counts(routine, first, ap, container);
    rux::VarargTokens tokens(first, ap);
    return rux::create_from_tokens(routine, tokens);
}

/* The public dimension-list form: a 0 in the caller's list becomes 1 and
 * the field it made is marked open (one scalar pin that may grow). */
unitptr create_from_lists(int *in_list, int *out_list, unitptr host, bool container) {
    std::vector<int> opened_in, opened_out;
    auto widen = [](int *list, std::vector<int> &opened) {
        if (list == nullptr) return;
        for (int k = 1; k <= list[0]; ++k)
            if (list[k] == 0) {
                list[k] = 1;
                opened.push_back(k - 1);
            }
    };
    widen(in_list, opened_in);
    widen(out_list, opened_out);
    unitptr u = rux::make_unit(in_list, out_list, host, container);
    if (u == nullptr) return nullptr;
    for (int k : opened_in) u->inp[k]->flags |= FIELD_OPEN;
    for (int k : opened_out) u->out[k]->flags |= FIELD_OPEN;
    return u;
}

/* primitive_unit1 and void_unit1: dimension lists or token arrays. */
unitptr create_from_arrays(const char *routine, int *in_list, int *out_list, unitptr host,
                           bool container) {
    const bool in_tokens = in_list != nullptr && in_list[0] < 0;
    const bool out_tokens = out_list != nullptr && out_list[0] < 0;
    if (in_tokens && out_list != nullptr && !container) {
        std::vector<int> joined;
        if (!rux::join_token_arrays(routine, in_list, out_list, &joined)) return nullptr;
        rux::ArrayTokens tokens(joined.data(), static_cast<int>(joined.size()), host);
        return rux::create_from_tokens(routine, tokens);
    }
    if (in_tokens || out_tokens) {
        rux::ArrayTokens tokens(in_tokens ? in_list : out_list, rux::kMaxTokenValues, host);
        return rux::create_from_tokens(routine, tokens);
    }
    return create_from_lists(in_list, out_list, host, container);
}

bool valid_host(unitptr host, const char *routine) {
    if (!is_not_unit(host)) return true;
    error_msg(1, routine, 0, "failed to create unit: illegal host unit!");
    return false;
}

unitptr create_from_type_string_args(const char *routine, int n_in, va_list ap) {
    if (n_in < 0 || n_in > RUX_MAX_FIELDS)
        return neutral_unit2(routine, n_in, nullptr, 0, nullptr, nullptr);
    std::vector<const char *> in(static_cast<size_t>(n_in) + 1);
    for (int k = 0; k < n_in; ++k) in[k] = va_arg(ap, const char *);
    const int n_out = va_arg(ap, int);
    if (n_out < 0 || n_out > RUX_MAX_FIELDS)
        return neutral_unit2(routine, n_in, in.data(), n_out, nullptr, nullptr);
    std::vector<const char *> out(static_cast<size_t>(n_out) + 1);
    for (int k = 0; k < n_out; ++k) out[k] = va_arg(ap, const char *);
    unitptr host = va_arg(ap, unitptr);
    if (!valid_host(host, routine)) return nullptr;
    return neutral_unit2(routine, n_in, in.data(), n_out, out.data(), host);
}

} // namespace

namespace rux {

unitptr make_unit(int *in_dims, int *out_dims, unitptr host, bool container) {
    const char *routine = base_routine(container);
    rux_init();
    if (is_not_unit(host)) {
        error_msg(35, routine, 0, nullptr);
        return nullptr;
    }
    unitptr u;
    {
        /* The unit's fields, pins and floats in one block, next to those of
         * the unit made before it. */
        rux::UnitBlockScope block(rux::unit_block_bytes(in_dims, out_dims));
        u = mk_u(in_dims, out_dims, host);
    }
    if (u == nullptr) {
        error_msg(29, routine, 0, nullptr);
        return nullptr;
    }
    set_defaults(u);
    if (container) u->exec = rux_exec_void_unit;
    rux::append_to_host_queue(u);
    const int number = RUX_UNITS_CREATED++;
    snprintf(u->name, sizeof u->name, container ? "VOID_#%d" : "PRIM_#%d", number);
    if (!container) u->flags |= UNIT_PRIMITIVE;
    if (TRACE_ON) {
        trace_printf("\nUnit %s created.\n", u->name);
        describe_unit(u, rux::trace_level());
    }
    return u;
}

} // namespace rux

extern "C" {

void set_defaults(unitptr u) {
    if (u == nullptr) return;
    u->pred = u->succ = nullptr;
    u->first = u->last = nullptr;
    u->vq = nullptr;
    u->vcur = nullptr;
    u->nvq = 0;
    u->nops = 0;
    u->exec = EXEC_DEFAULT;
    u->remove = DELETE_DEFAULT;
    u->adapt = ADAPT_DEFAULT;
    u->ctrl = CTRL_DEFAULT;
    u->load = LOAD_DEFAULT;
    u->save = SAVE_DEFAULT;
    u->self = u;
}

unitptr primitive_unit(int first, ...) {
    va_list ap;
    va_start(ap, first);
    unitptr u = create_from_varargs(false, first, ap);
    va_end(ap);
    return u;
}

unitptr void_unit(int first, ...) {
    va_list ap;
    va_start(ap, first);
    unitptr u = create_from_varargs(true, first, ap);
    va_end(ap);
    return u;
}

unitptr primitive_unit1(int *in_list, int *out_list, unitptr host) {
    return create_from_arrays("primitive_unit1", in_list, out_list, host, false);
}

unitptr void_unit1(int *in_list, int *out_list, unitptr host) {
    return create_from_arrays("void_unit1", in_list, out_list, host, true);
}

unitptr primitive_unit2(int n_in, ...) {
    va_list ap;
    va_start(ap, n_in);
    unitptr u = create_from_type_string_args("primitive_unit2", n_in, ap);
    va_end(ap);
    return u;
}

unitptr void_unit2(int n_in, ...) {
    va_list ap;
    va_start(ap, n_in);
    unitptr u = create_from_type_string_args("void_unit2", n_in, ap);
    va_end(ap);
    return u;
}

unitptr primitive_unit3(int n_in, const char **in_specs, int n_out, const char **out_specs,
                        unitptr host) {
    if (!valid_host(host, "primitive_unit3")) return nullptr;
    return neutral_unit2("primitive_unit3", n_in, in_specs, n_out, out_specs, host);
}

unitptr void_unit3(int n_in, const char **in_specs, int n_out, const char **out_specs,
                   unitptr host) {
    if (!valid_host(host, "void_unit3")) return nullptr;
    return neutral_unit2("void_unit3", n_in, in_specs, n_out, out_specs, host);
}

unitptr neutral_unit2(const char *routine, int n_in, const char **in_specs, int n_out,
                      const char **out_specs, unitptr host) {
    if (routine == nullptr) routine = "primitive_unit";
    if (n_in > RUX_MAX_FIELDS) {
        error_msg(1, routine, n_in, "too many input fields (%d) specified!");
        return nullptr;
    }
    if (n_out > RUX_MAX_FIELDS) {
        error_msg(1, routine, n_out, "too many output fields (%d) specified!");
        return nullptr;
    }
    if (n_in < 0 || n_out < 0) {
        error_msg(2, routine, n_in < 0 ? 1 : 3, nullptr);
        return nullptr;
    }
    std::vector<int> in(static_cast<size_t>(n_in) + 1, 0), out(static_cast<size_t>(n_out) + 1, 0);
    in[0] = n_in;
    out[0] = n_out;
    unitptr u = rux::make_unit(in.data(), out.data(), host, routine[0] == 'v');
    if (u == nullptr) return nullptr;
    for (int k = 0; k < n_in; ++k) {
        const char *spec = in_specs != nullptr && in_specs[k] != nullptr ? in_specs[k] : "";
        if (!expand_field(u->inp[k], nullptr, spec)) {
            error_msg(1, routine, k, "illegal type specification for input field %d!");
            remove_unit(u);
            return nullptr;
        }
    }
    for (int k = 0; k < n_out; ++k) {
        const char *spec = out_specs != nullptr && out_specs[k] != nullptr ? out_specs[k] : "";
        if (!expand_field(u->out[k], nullptr, spec)) {
            error_msg(1, routine, k, "illegal type specification for output field %d");
            remove_unit(u);
            return nullptr;
        }
    }
    return u;
}

int *pinfield(int n) {
    auto *list = static_cast<int *>(malloc(2 * sizeof(int)));
    if (list == nullptr) return nullptr;
    list[0] = n != 0 ? 1 : 0;
    list[1] = n;
    return list;
}

} // extern "C"

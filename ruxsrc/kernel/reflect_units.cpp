/* Reflect units: write values computed late in a circuit back into the output of a unit that runs earlier.
 *
 * A reflect unit has three input fields: the values (field 0), the target
 * (field 1, which shares its writer's data, so writing it changes that
 * writer's output in place) and the control (field 2). Its vqueue holds the
 * option text and then the 32-bit run counter of the running mean. */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "exec_walks.h"
#include "kernel_internal.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

constexpr const char *kOperations = "=+*mMv";

/* The operation character of an option text: its first non-blank. */
char operation_of(const char *options) {
    if (options == nullptr) return '\0';
    while (*options == ' ' || *options == '\t') ++options;
    return *options;
}

bool is_operation(char op) { return op != '\0' && std::strchr(kOperations, op) != nullptr; }

/* The unit's option text and run counter, read in their stored order. */
struct ReflectState {
    const char *options;
    int32_t *counter;
};

ReflectState state_of(unitptr u) {
    u->vcur = u->vq;
    const auto *options = static_cast<const char *>(vp_get(u));
    auto *counter = static_cast<int32_t *>(vp_get(u));
    return {options, counter};
}

/* Raises the counter (it stops at the int range) and returns it. */
int32_t next_count(int32_t *counter) {
    if (*counter < INT32_MAX) ++*counter;
    return *counter;
}

/* a op b in the element type: ints and bytes wrap around instead of
 * overflowing, the mean is taken in floating point and truncated. */
template <typename T>
T combine(char op, T src, T dst, int32_t count) {
    using Wide = std::conditional_t<std::is_floating_point_v<T>, T, uint32_t>;
    switch (op) {
        case '=':
            return src;
        case '+':
            return static_cast<T>(static_cast<Wide>(dst) + static_cast<Wide>(src));
        case '*':
            return static_cast<T>(static_cast<Wide>(dst) * static_cast<Wide>(src));
        case 'm':
            return src <= dst ? src : dst;
        case 'M':
            return src >= dst ? src : dst;
        case 'v': {
            const double moved = static_cast<double>(dst) +
                                 (static_cast<double>(src) - static_cast<double>(dst)) / count;
            if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(moved);
            else if constexpr (std::is_same_v<T, unsigned char>)
                return rux::float_to_byte(moved);
            else
                return rux::float_to_int(moved);
        }
        default:
            return dst;
    }
}

template <typename T>
void combine_vectors(char op, pin *src, pin *dst, int32_t count) {
    const int n = std::min(dim_of_p(src), dim_of_p(dst));
    if (src->adr == nullptr || dst->adr == nullptr) return;
    const T *s = static_cast<const T *>(src->adr);
    T *d = static_cast<T *>(dst->adr);
    for (int k = 0; k < n; ++k) d[k] = combine<T>(op, s[k], d[k], count);
}

/* Reruns the conversions of every pin up the target's writer chain that
 * shares the changed data, so that readers of other types see the change. */
void reconvert_shared_chain(pin *p) {
    const rux::PinConversionFn convert = rux::pin_conversion_hook;
    if (convert == nullptr || p == nullptr) return;
    for (pin *w = w_of(p); w != nullptr && w != &VPIN && w->adr == p->adr; w = w_of(w))
        convert(w, "*");
}

void run_reflect(unitptr u) {
    if (u->ninp < 3) return;
    field *src = u->inp[0];
    field *dst = u->inp[1];
    pin *ctl = u->inp[2]->p[0];
    /* The control pin's current cell, which follows joins of the pin. */
    if (ctl == nullptr || ctl->adr == nullptr || *static_cast<float *>(ctl->adr) == 0.0f) return;
    const ReflectState st = state_of(u);
    if (st.options == nullptr || st.counter == nullptr) return;
    const char op = operation_of(st.options);
    const bool known = is_operation(op);
    const int32_t count = known && op == 'v' ? next_count(st.counter) : *st.counter;

    pin *first = dst->np > 0 ? dst->p[0] : nullptr;
    if (first == nullptr) return;
    const int type = t_of_p(first);
    if (type == 's') {
        if (!known) {
            error_msg(0, "reflect", 0, "unknown option char!");
            return;
        }
        const int n = std::min(src->np, dst->np);
        for (int k = 0; k < n; ++k) {
            pin *s = src->p[k];
            pin *d = dst->p[k];
            if (s == nullptr || d == nullptr || s->adr == nullptr || d->adr == nullptr) continue;
            float *v = static_cast<float *>(d->adr);
            *v = combine<float>(op, *static_cast<float *>(s->adr), *v, count);
        }
    } else if (known && src->np > 0 && src->p[0] != nullptr && t_of_p(src->p[0]) == type) {
        switch (type) {
            case 'f':
                combine_vectors<float>(op, src->p[0], first, count);
                break;
            case 'i':
                combine_vectors<int32_t>(op, src->p[0], first, count);
                break;
            case 'c':
                combine_vectors<unsigned char>(op, src->p[0], first, count);
                break;
            default:
                return;
        }
    } else {
        return;
    }
    if (src->np > 0 && src->p[0] != nullptr) {
        pin *w = w_of(src->p[0]);
        if (w != nullptr && w != &VPIN && rux::pin_conversion_hook != nullptr)
            rux::pin_conversion_hook(w, "*");
    }
    reconvert_shared_chain(first);
}

bool has_option(unitptr u, char letter) {
    const ReflectState st = state_of(u);
    return st.options != nullptr && std::strchr(st.options, letter) != nullptr;
}

int exec_reflect(unitptr u) {
    if (has_option(u, 'e')) run_reflect(u);
    return 0;
}

int adapt_reflect(unitptr u) {
    if (has_option(u, 'a')) run_reflect(u);
    return 0;
}

/* Makes a reflect unit whose two value fields hold pins of one token type
 * with count each. */
unitptr make_reflect(int token, int count, const char *options, unitptr host, const char *name) {
    if (is_not_unit(host)) {
        error_msg(2, "reflect", 1, nullptr);
        return nullptr;
    }
    if (!is_operation(operation_of(options))) {
        error_msg(0, "reflect", 0, "unknown option char!");
        return nullptr;
    }
    unitptr u = primitive_unit(RUX_INP, token, count, RUX_INP, token, count, RUX_INP, RUX_SCALAR, 1,
                               RUX_HOST, host);
    if (u == nullptr) {
        error_msg(30, "reflect", 0, nullptr);
        return nullptr;
    }
    rux_init_ctlpin(u, 2, 0);
    const int32_t counter = 0;
    if (v_put(u, sizeof counter, &counter) == nullptr ||
        v_put(u, static_cast<int>(std::strlen(options)) + 1, options) == nullptr) {
        remove_unit(u);
        error_msg(30, "reflect", 0, nullptr);
        return nullptr;
    }
    u->exec = exec_reflect;
    u->adapt = adapt_reflect;
    label(u, name);
    return u;
}

/* A count that the token lists take: positive and within the int range. */
bool usable_count(int n) { return n != 0 && n != INT32_MIN; }

} // namespace

extern "C" {

unitptr reflect(int n, const char *options, unitptr host) {
    if (!usable_count(n)) return nullptr;
    return n > 0 ? make_reflect(RUX_SCALAR, n, options, host, "reflect")
                 : make_reflect(RUX_FLOAT, -n, options, host, "reflect");
}

unitptr reflect8(int n, const char *options, unitptr host) {
    if (!usable_count(n)) return nullptr;
    return make_reflect(RUX_BYTE, n, options, host, "reflect8");
}

unitptr reflect16(int n, const char *options, unitptr host) {
    if (!usable_count(n)) return nullptr;
    return make_reflect(RUX_INT, n, options, host, "reflect16");
}

} // extern "C"

/* Fields: making and freeing them, their shape queries and the field
 * format string ("s3f10t20<F>").
 *
 * An open field without pins keeps one placeholder pin in p[0] while its
 * pin count is 0; the first definition past the end replaces it. */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rux_kernel.h"
#include "unit_blocks.h"
#include "unit_records.h"

extern "C" {
int32_t RUX_TOTAL_PINS = 0;
}

namespace {

using rux::ext_of;

char *format_field(field *f, bool borrowed) {
    if (f == nullptr) return nullptr;
    std::string out;
    if (f->np == 0) {
        const int t = f->p != nullptr && f->p[0] != nullptr ? t_of_p(f->p[0]) : 'x';
        out += static_cast<char>(t);
        out += '0';
    }
    for (int k = 0; k < f->np;) {
        pin *p = f->p[k];
        const int t = t_of_p(p);
        if (t == 's') {
            long run = 0;
            while (k < f->np && t_of_p(f->p[k]) == 's') run += dim_of_p(f->p[k++]);
            out += 's' + std::to_string(run);
            continue;
        }
        const pinext *e = ext_of(p);
        if (t == '<' || (t == 'v' && borrowed)) {
            const char *name = t == '<' ? (e && e->td ? e->td->name : nullptr) : rux_typename_of(p);
            out += '<';
            if (name != nullptr) out += name;
            out += '>';
        } else {
            out += static_cast<char>(t);
            out += std::to_string(dim_of_p(p));
        }
        ++k;
    }
    return strdup(out.c_str());
}

} // namespace

extern "C" {

field *mk_f(int n, int direction, unitptr u) {
    if (n < -INT32_MAX) return nullptr; /* its width would not be an int */
    auto *f = static_cast<field *>(rux::alloc_part(sizeof(field)));
    if (f == nullptr) return nullptr;
    f->u = u;
    f->flags = direction == 1 ? FIELD_OUTPUT : 0;
    const int width = n < 0 ? -n : n;
    f->roi[2] = width;
    f->roi[3] = 1;
    f->dim = n == 0 ? 1 : n;
    const int slots = n > 0 ? n : 1;
    f->p = static_cast<pin **>(rux::alloc_part(static_cast<size_t>(slots) * sizeof(pin *)));
    if (f->p == nullptr) {
        rux::free_part(f);
        return nullptr;
    }
    bool ok = true;
    if (n > 0) {
        f->np = n;
        for (int k = 0; k < n && ok; ++k) ok = (f->p[k] = mk_p(f)) != nullptr;
        ok = ok && alloc_f(f) == 1;
    } else if (n < 0) {
        f->np = 1;
        f->p[0] = mk_typed_p(f, 'f', 0);
        ok = f->p[0] != nullptr;
        if (ok) {
            rux::ext_of(f->p[0])->n = width;
            ok = alloc_f(f) == 1;
        }
    } else {
        f->flags |= FIELD_OPEN;
        f->p[0] = mk_typed_p(f, 'x', 0);
        ok = f->p[0] != nullptr;
    }
    if (!ok) {
        rm_f(f);
        return nullptr;
    }
    return f;
}

field *mk_typed_f(unitptr u, int direction, int type) {
    field *f = mk_f(0, direction, u);
    if (f != nullptr) rux::ext_of(f->p[0])->type = static_cast<char>(type);
    return f;
}

void rm_f(field *f) {
    if (f == nullptr) return;
    if (f->p != nullptr) {
        const int slots = f->np > 0 ? f->np : 1;
        /* A removed pin leaves its slot empty: later pins of the field may
         * still be read through it while they leave their readers. */
        for (int k = 0; k < slots; ++k) {
            rm_p(f->p[k]);
            f->p[k] = nullptr;
        }
        rux::free_part(f->p);
    }
    rux::free_part(f);
}

int alloc_f(field *f) {
    if (f == nullptr || f->dim == 0) return -1;
    if (f->dim > 0) {
        for (int k = 0; k < f->np; ++k) {
            pin *p = f->p[k];
            if (p == nullptr || ext_of(p) != nullptr) continue;
            rux::free_part(p->adr);
            p->adr = rux::alloc_part(sizeof(float));
            if (p->adr == nullptr) return -1;
        }
        RUX_TOTAL_PINS += f->np;
        return 1;
    }
    pin *p = f->p[0];
    if (p == nullptr) return -1;
    rux::free_part(p->adr);
    p->adr = calloc(static_cast<size_t>(-static_cast<int64_t>(f->dim)), sizeof(float));
    if (p->adr == nullptr) return -1;
    RUX_TOTAL_PINS += 1;
    return 1;
}

int dim_of(field *f) {
    if (f == nullptr) return -1;
    return f->dim < 0 ? -f->dim : f->np;
}

int is_packed(field *f) { return f == nullptr ? -1 : f->dim < 0; }
int npins_of(field *f) { return f == nullptr ? -1 : f->np; }
int is_out_f(field *f) { return f == nullptr ? -1 : (f->flags & FIELD_OUTPUT) != 0; }

int not_restrictable(field *f) {
    if (f == nullptr) return -1;
    return f->dim >= 0 || f->imgwidth != 0 ? 0 : -2;
}

int eq_f(field *a, field *b) {
    return a != nullptr && b != nullptr && a->dim == b->dim && a->flags == b->flags &&
           a->np == b->np;
}

int has_only_scalar_pins(field *f) {
    if (f == nullptr) return 0;
    for (int k = 0; k < f->np; ++k)
        if (t_of_p(f->p[k]) != 's') return 0;
    return 1;
}

int is_legal_sv(field *f, pin *p) {
    if (f == nullptr || p == nullptr) return 0;
    const int first = f->np > 0 ? t_of_p(f->p[0]) : 0;
    const int scalar = has_only_scalar_pins(f);
    if (TRACE_ON)
        rux::trace_printf("is_legal_sv: field '%c' pin '%c', %d pins, %d elements, scalar %d\n",
                          first ? first : '-', t_of_p(p), f->np, dim_of_p(p), scalar);
    const int t = t_of_p(p);
    if (first == 's' && (t == 'c' || t == 'i' || t == 'f') && f->np == dim_of_p(p) && scalar)
        return 1;
    return rux::is_float_dynarray(p) && scalar;
}

int rux_is_connected_f(field *f) {
    if (f == nullptr) return 0;
    for (int k = 0; k < f->np; ++k)
        if (rux_is_connected_p(f->p[k])) return 1;
    return 0;
}

char *fmt_of_f(field *f) { return format_field(f, false); }
char *rux_borrowed_fmt_of_f(field *f) { return format_field(f, true); }

} // extern "C"

/* Joins between fields: which side writes, the rules of each of the three
 * relations, and the growth of open scalar fields and of empty vectors.
 *
 * Every refusal reports once and returns -1 (0 for an illegal field order
 * of a whole-field join). Pairs joined before a refusal stay joined:
 * callers that join a field pin by pin rely on it. */
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "kernel_internal.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

using rux::ext_of;

bool is_vector_type(int t) { return t == 'c' || t == 'i' || t == 'f'; }

/* The element type of a dynamic-array special pin ('f', 'i', 'c'), or 0. */
int dynarray_type(pin *p) {
    const pinext *e = ext_of(p);
    if (e == nullptr || e->type != '<' || e->td == nullptr || e->td->name == nullptr) return 0;
    const char *name = e->td->name;
    if (name[0] == '\0' || name[1] != '\0') return 0;
    switch (name[0]) {
        case 'F':
            return 'f';
        case 'I':
            return 'i';
        case 'C':
            return 'c';
        default:
            return 0;
    }
}

bool is_plain_scalar(pin *p) { return p != nullptr && ext_of(p) == nullptr; }
bool is_untyped_void(pin *p) {
    const pinext *e = ext_of(p);
    return e != nullptr && e->type == 'v' && e->td == nullptr;
}

pin *pin_at(field *f, int k) {
    return f != nullptr && f->p != nullptr && k >= 0 && k < f->np ? f->p[k] : nullptr;
}

const char *side(field *f) { return is_out_f(f) == 1 ? "out" : "inp"; }
const char *unit_name(field *f) { return f != nullptr && f->u != nullptr ? f->u->name : ""; }

bool valid_unit(unitptr u) { return u != nullptr && u->self == u; }

/* The two fields of one join, writer first, and the routine that reports. */
struct Join {
    const char *routine;
    field *w;
    field *r;
};

/* Reports why the fields of j cannot be joined and gives -1. */
int refuse(const Join &j, const char *cause, ...) __attribute__((format(printf, 2, 3)));
int refuse(const Join &j, const char *cause, ...) {
    char text[400];
    va_list ap;
    va_start(ap, cause);
    vsnprintf(text, sizeof text, cause, ap);
    va_end(ap);
    rux_error("%S:\n failure to connect fields %s%d and %s%d of units %s and %s\n%s\n", j.routine,
              side(j.w), id_of_f(j.w), side(j.r), id_of_f(j.r), unit_name(j.w), unit_name(j.r),
              text);
    return -1;
}

int joined(pin *r, pin *w) { return join_pq(r, w) ? 1 : -1; }

/* A vector and a scalar field, or two numeric pins of different types,
 * joined through the writer's converted buffers. */
int join_converted(const Join &j, pin *w, pin *r, int iw, int ir) {
    if (!set_up_conversions(w, r))
        return refuse(j, "(pins %d and %d: cannot convert data types ('%c' and '%c'))!", iw, ir,
                      t_of_p(w), t_of_p(r));
    return joined(r, w);
}

/* A container input about to feed a subunit input takes the subunit's
 * current values when nothing feeds it, so the subunit keeps them. */
void keep_reader_values(pin *w, pin *r) {
    if (source_is_free_input(w) && !is_untyped_void(w)) copy_values_of_p(r, w);
}

/* Element k of a byte, int or float vector as a float. */
float vector_element(pin *v, int k) {
    if (v->adr == nullptr || k < 0 || k >= dim_of_p(v)) return 0.0f;
    switch (t_of_p(v)) {
        case 'c':
            return static_cast<unsigned char *>(v->adr)[k];
        case 'i':
            return static_cast<float>(static_cast<int32_t *>(v->adr)[k]);
        case 'f':
            return static_cast<float *>(v->adr)[k];
        default:
            return 0.0f;
    }
}

/* A scalar container field about to feed a subunit's vector takes the
 * vector's values, pin by pin, where nothing feeds the pin: a pin that has
 * a writer shares that writer's data, which must not change. */
void keep_vector_values(pin *v, field *scalars) {
    for (int k = 0; k < scalars->np; ++k) {
        pin *s = scalars->p[k];
        if (source_is_free_input(s) && s->adr != nullptr)
            *static_cast<float *>(s->adr) = vector_element(v, k);
    }
}

/* Output of a unit to an input of a sibling. */
int join_siblings(const Join &j, int w0, int r0, int n) {
    pin *w = pin_at(j.w, w0);
    pin *r = pin_at(j.r, r0);
    if (n == 1 && w != nullptr && r != nullptr) {
        if (rux_is_scalar_float_pair(w, r)) return joined(r, w);
        if (w0 == 0 && has_only_scalar_pins(j.w) && rux::is_float_dynarray(r)) return joined(r, w);
        if (r0 == 0 && is_vector_type(t_of_p(w)) && is_legal_sv(j.r, w))
            return join_converted(j, w, r, w0, r0);
        if (w0 == 0 && is_vector_type(t_of_p(r)) && is_legal_sv(j.w, r))
            return join_converted(j, w, r, w0, r0);
    }
    return join_pairwise(j.routine, RUX_JOIN_SIBLINGS, j.w, j.r, w0, r0, n);
}

/* Input of a container (writer) to an input of one of its subunits. */
int join_into_subunit(const Join &j, int w0, int r0, int n) {
    field *src = j.w;
    field *dst = j.r;
    pin *d = pin_at(dst, r0);

    /* One vector pin larger than the whole source field. */
    if (n == 1 && w0 == 0 && rux_is_vector_p(d) && dim_of_p(d) > src->np) {
        if (rux_is_expandable_scalar_field(src)) {
            if (!rux_expand_scalar_field(src, dim_of_p(d)))
                return refuse(j, "(cannot expand source field to match destination field [1]!)");
            return join_converted(j, src->p[0], d, 0, r0);
        }
        pin *s = pin_at(src, 0);
        if (s == nullptr || (dim_of_p(s) != dim_of_p(d) && !rux_is_expandable_vector_p(s)))
            return refuse(j, "(pins %d and %d: incompatible dimensions (%d and %d))!", 0, r0,
                          s != nullptr ? dim_of_p(s) : 0, dim_of_p(d));
        return join_pairwise(j.routine, RUX_JOIN_INTO_SUBUNIT, src, dst, w0, r0, n);
    }

    /* Too few source pins: an open scalar source field grows. */
    if (w0 >= 0 && n > 0 && static_cast<int64_t>(w0) + n > src->np) {
        for (int k = 0; k < n; ++k) {
            pin *dk = pin_at(dst, r0 + k);
            if (dk != nullptr && t_of_p(dk) != 's') {
                pin *sk = pin_at(src, w0 + k);
                return refuse(j, "(pins %d and %d: incompatible types ('%c' and '%c'))!", w0 + k,
                              r0 + k, sk != nullptr ? t_of_p(sk) : 's', t_of_p(dk));
            }
        }
        if (!rux_is_expandable_scalar_field(src) || !rux_expand_scalar_field(src, w0 + n))
            return refuse(j, "(cannot expand source field to match destination field [1]!)");
        return join_pairwise(j.routine, RUX_JOIN_INTO_SUBUNIT, src, dst, w0, r0, n);
    }

    /* One source pin to the head of a field of scalars. */
    if (n == 1 && r0 == 0 && dst->np > 0 && has_only_scalar_pins(dst)) {
        pin *s = pin_at(src, w0);
        if (t_of_p(s) == 's') {
            keep_reader_values(s, d);
            return joined(d, s);
        }
        if (rux_is_vector_p(s)) {
            if (dim_of_p(s) != dst->np) {
                if (!rux_is_expandable_vector_p(s))
                    return refuse(j, "(incompatible dimensions (%d and %d))!", dim_of_p(s),
                                  dst->np);
                if (!rux_expand_vector_p(s, dst->np))
                    return refuse(j, "(pin %d of field %s%d is not expandable)", w0, side(src),
                                  id_of_f(src));
            }
            return join_converted(j, s, d, w0, 0);
        }
        return refuse(j, "(pin %d of field %s%d is not expandable)", w0, side(src), id_of_f(src));
    }

    if (r0 < 0 || n < 0 || static_cast<int64_t>(r0) + n > dst->np)
        return refuse(j, "(pin %d of destination field does not exist)!", std::max(r0, dst->np));

    /* A field of scalars to one vector pin. */
    if (n == 1 && w0 == 0 && src->np > 0 && has_only_scalar_pins(src)) {
        if (rux::is_float_dynarray(d)) return joined(d, src->p[0]);
        if (rux_is_vector_p(d) && dim_of_p(d) == src->np) {
            keep_vector_values(d, src);
            return join_converted(j, src->p[0], d, 0, r0);
        }
    }
    return join_pairwise(j.routine, RUX_JOIN_INTO_SUBUNIT, src, dst, w0, r0, n);
}

/* Output of a subunit (writer) to an output of its container: the mirror
 * of the input rules, with the container's field the side that grows. */
int join_out_of_subunit(const Join &j, int w0, int r0, int n) {
    field *src = j.w;
    field *dst = j.r;
    pin *s = pin_at(src, w0);
    pin *d = pin_at(dst, r0);

    if (n == 1 && s != nullptr && d != nullptr && rux_is_scalar_float_pair(s, d))
        return joined(d, s);

    /* One vector pin larger than the whole destination field. */
    if (n == 1 && r0 == 0 && rux_is_vector_p(s) && dim_of_p(s) > dst->np) {
        if (rux_is_expandable_scalar_field(dst)) {
            if (!rux_expand_scalar_field(dst, dim_of_p(s)))
                return refuse(j, "(cannot expand destination field to match source field! [2])");
            return join_converted(j, s, dst->p[0], w0, 0);
        }
        if (d != nullptr && dynarray_type(d) == t_of_p(s)) return joined(d, s);
        if (d == nullptr || (dim_of_p(d) != dim_of_p(s) && !rux_is_expandable_vector_p(d)))
            return refuse(j, "(dimension mismatch with vector pin: dimensions are %d and %d)",
                          dim_of_p(s), d != nullptr ? dim_of_p(d) : 0);
        return join_pairwise(j.routine, RUX_JOIN_OUT_OF_SUBUNIT, src, dst, w0, r0, n);
    }

    /* Too few destination pins: an open scalar destination field grows. */
    if (r0 >= 0 && n > 0 && static_cast<int64_t>(r0) + n > dst->np) {
        bool scalars = true;
        for (int k = 0; k < n && scalars; ++k) scalars = t_of_p(pin_at(src, w0 + k)) == 's';
        if (!scalars || !rux_is_expandable_scalar_field(dst) ||
            !rux_expand_scalar_field(dst, r0 + n))
            return refuse(j, "(cannot expand destination field to match source field! [2])");
        return join_pairwise(j.routine, RUX_JOIN_OUT_OF_SUBUNIT, src, dst, w0, r0, n);
    }

    if (w0 < 0 || n < 0 || static_cast<int64_t>(w0) + n > src->np)
        return refuse(j, "(pin %d of source field does not exist)!", std::max(w0, src->np));

    if (n == 1) {
        /* A vector to the head of a field of scalars of its size. */
        if (r0 == 0 && rux_is_vector_p(s) && is_legal_sv(dst, s))
            return join_converted(j, s, d, w0, 0);
        /* A field of scalars to one vector pin, which grows when empty. */
        if (w0 == 0 && src->np > 0 && has_only_scalar_pins(src)) {
            if (rux::is_float_dynarray(d)) return joined(d, s);
            if (rux_is_expandable_vector_p(d) && !rux_expand_vector_p(d, src->np))
                return refuse(j, "(dimension mismatch with vector pin: dimensions are %d and %d)",
                              src->np, dim_of_p(d));
            if (rux_is_vector_p(d) && dim_of_p(d) == src->np) return join_converted(j, s, d, 0, r0);
        }
    }
    return join_pairwise(j.routine, RUX_JOIN_OUT_OF_SUBUNIT, src, dst, w0, r0, n);
}

/* Checks both ends of a field join and finds their fields. */
bool check_ends(const char *routine, unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, field **f1,
                field **f2) {
    if (is_not_unit(u1)) {
        error_msg(2, routine, 1, nullptr);
        return false;
    }
    if (is_not_unit(u2)) {
        error_msg(2, routine, 2, nullptr);
        return false;
    }
    for (const fielddesc &d : {d1, d2}) {
        if (d.dir != 0 && d.dir != 1 && d.dir != -2 && d.dir != -3) {
            error_msg(1, "[internal]", 0, "illegal field descriptor!");
            return false;
        }
    }
    *f1 = rux::field_of_desc(u1, d1);
    if (*f1 == nullptr) {
        error_msg(2, routine, 3, nullptr);
        return false;
    }
    *f2 = rux::field_of_desc(u2, d2);
    if (*f2 == nullptr) {
        error_msg(2, routine, 4, nullptr);
        return false;
    }
    return true;
}

bool check_pin(unitptr u, fielddesc d, field *f, int k) {
    if (legalpin(u, d, k) == 1) return true;
    rux_error(
        "%S:\n failure to connect field %s%d of unit %s:\nillegal pin nr %d specified "
        "(field has %d pins)!\n",
        "join", side(f), id_of_f(f), u->name, k, f->np);
    return false;
}

/* A field that is one vector pin: a whole-field join is one pair then. */
bool is_one_vector(field *f) {
    return f->np == 1 && (rux_is_vector_p(f->p[0]) || dynarray_type(f->p[0]) != 0);
}

} // namespace

extern "C" {

int forced_join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2) {
    field *f1 = nullptr;
    field *f2 = nullptr;
    if (!check_ends("join", u1, u2, d1, d2, &f1, &f2)) return -1;
    if (!check_pin(u1, d1, f1, p1) || !check_pin(u2, d2, f2, p2)) return -1;
    const bool out1 = is_out_f(f1) == 1;
    const bool out2 = is_out_f(f2) == 1;
    if ((u1 == u2->host && out1 && out2) || (u2 == u1->host && !out1 && !out2) || (out2 && !out1)) {
        std::swap(f1, f2);
        std::swap(p1, p2);
    }
    return join_pin_sets("join", f1, f2, p1, p2, 1);
}

int forced_joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2) {
    field *f1 = nullptr;
    field *f2 = nullptr;
    if (!check_ends("joinfields", u1, u2, d1, d2, &f1, &f2)) return -1;
    const int order = diagnose_field_order("joinfields", u1, u2, f1, f2);
    if (order == 0) return 0;
    if (order == 2) std::swap(f1, f2);
    const int n = is_one_vector(f1) || is_one_vector(f2) ? 1 : std::max(f1->np, f2->np);
    return join_pin_sets("joinfields", f1, f2, 0, 0, n);
}

int diagnose_field_order(const char *routine, unitptr u1, unitptr u2, field *f1, field *f2) {
    if (!valid_unit(u1) || !valid_unit(u2) || f1 == nullptr || f2 == nullptr) return 0;
    const bool out1 = is_out_f(f1) == 1;
    const bool out2 = is_out_f(f2) == 1;
    const bool siblings = u1->host == u2->host;
    const char *why = nullptr;
    if (out1 != out2) {
        if (siblings) return out1 ? 1 : 2;
        why = out1 ? "fields out[%d],in[%d] of units %s and %s cannot be connected.\n"
                     "(units are not on the same level!)"
                   : "fields inp[%d],out[%d] of units %s and %s cannot be connected.\n"
                     "(units are not on the same level!)";
    } else {
        /* The subunit's output writes; the container's input writes. */
        if (u2->host == u1) return out1 ? 2 : 1;
        if (u1->host == u2) return out1 ? 1 : 2;
        why = out1 ? "fields out[%d],out[%d] of units %s and %s cannot be connected.\n"
                     "(would require that one unit be a subunit of the other)"
                   : "fields inp[%d],inp[%d] of units %s and %s cannot be connected.\n"
                     "(would require that one unit be a subunit of the other)";
    }
    char text[300];
    snprintf(text, sizeof text, why, id_of_f(f1), id_of_f(f2), u1->name, u2->name);
    /* Unit names are shown as they are, whatever they hold. */
    rux::error_msg_verbatim(1, routine, 0, text);
    return 0;
}

int join_pin_sets(const char *routine, field *writer, field *reader, int w0, int r0, int n) {
    if (writer == nullptr || reader == nullptr || !valid_unit(writer->u) || !valid_unit(reader->u))
        return -1;
    const Join j{routine != nullptr ? routine : "join", writer, reader};
    const unitptr wu = writer->u;
    const unitptr ru = reader->u;
    const bool wout = is_out_f(writer) == 1;
    const bool rout = is_out_f(reader) == 1;
    if (wu->host == ru->host && wout && !rout) return join_siblings(j, w0, r0, n);
    if (ru->host == wu && !wout && !rout) return join_into_subunit(j, w0, r0, n);
    if (wu->host == ru && wout && rout) return join_out_of_subunit(j, w0, r0, n);
    return refuse(j, "(cannot expand source field to match destination field! [3])");
}

int join_pairwise(const char *routine, int relation, field *writer, field *reader, int w0, int r0,
                  int n) {
    if (writer == nullptr || reader == nullptr) return -1;
    const Join j{routine != nullptr ? routine : "join", writer, reader};
    if (w0 < 0 || n < 0 || static_cast<int64_t>(w0) + n > writer->np)
        return refuse(j, "(first field has not enough pins! (%d))", writer->np);
    if (r0 < 0 || static_cast<int64_t>(r0) + n > reader->np)
        return refuse(j, "(second field has not enough pins! (%d))", reader->np);
    for (int k = 0; k < n; ++k) {
        const int iw = w0 + k;
        const int ir = r0 + k;
        pin *w = writer->p[iw];
        pin *r = reader->p[ir];
        const int tw = t_of_p(w);
        const int tr = t_of_p(r);
        switch (tw) {
            case 's':
                if (tr != 's')
                    return refuse(j, "(cannot connect scalar pin %d to non-scalar pin %d!)", iw,
                                  ir);
                break;
            case 't':
                if (tr != 't')
                    return refuse(j, "(cannot connect text pin %d to non-text pin %d!)", iw, ir);
                break;
            case 'v':
            case '<':
                if (tr != 'v' && tr != '<')
                    return refuse(j, "(cannot connect void pin %d to non-void pin %d!)", iw, ir);
                if (!compatible_pp(w, r)) {
                    const pinext *ew = ext_of(w);
                    const pinext *er = ext_of(r);
                    const char *nw = ew->td != nullptr ? ew->td->name : "[undefined type]";
                    const char *nr = er->td != nullptr ? er->td->name : "[undefined type]";
                    return refuse(j,
                                  "incompatible user-specified data types: \n pin %d, type \"%s\" "
                                  "and pin %d, type \"%s\"!",
                                  iw, nw, ir, nr);
                }
                break;
            case 'c':
            case 'i':
            case 'f': {
                if (dynarray_type(r) == tw || dim_of_p(w) == dim_of_p(r)) break;
                bool grown = false;
                if (relation == RUX_JOIN_INTO_SUBUNIT && rux_is_expandable_vector_p(w))
                    grown = rux_expand_vector_p(w, dim_of_p(r)) == 1;
                else if (relation == RUX_JOIN_OUT_OF_SUBUNIT && rux_is_expandable_vector_p(r))
                    grown = rux_expand_vector_p(r, dim_of_p(w)) == 1;
                if (!grown)
                    return refuse(j, "(incompatible dimensions (%d and %d) of vector pins %d,%d!)",
                                  dim_of_p(w), dim_of_p(r), iw, ir);
                break;
            }
            case 'x':
                return refuse(j, "(illegal pin type RUX_ANY for pin %d!)", iw);
            default:
                return refuse(j, "(unidentified pin type for pin %d!)", iw);
        }
        if (dynarray_type(r) != tw && !set_up_conversions(w, r))
            return refuse(j, "(cannot set up conversions!)");
        if (relation == RUX_JOIN_INTO_SUBUNIT) keep_reader_values(w, r);
        if (!join_pq(r, w)) return -1; /* join_pq has said why */
    }
    return 1;
}

/* ---- growth ------------------------------------------------------------- */

int rux_is_vector_p(pin *p) { return is_vector_type(t_of_p(p)); }

int rux_is_expandable_vector_p(pin *p) { return rux_is_vector_p(p) && dim_of_p(p) == 0; }

int rux_expand_vector_p(pin *p, int n) {
    /* A reader shares its writer's data and has nothing of its own to grow. */
    if (!rux_is_expandable_vector_p(p) || n < 1 || w_of(p) != nullptr) return 0;
    field *f = f_of_p(p);
    const int index = id_of_p(p);
    const int ok =
        index >= 0 ? define_pin(t_of_p(p), n, f, index) : alloc_p(p, t_of_p(p), n) != nullptr;
    if (!ok || dim_of_p(p) != n) return 0;
    if (p->rdr != nullptr) update_rdrs(p, p->adr, n, "sciftv<");
    return 1;
}

int rux_is_expandable_scalar_tail_of_field(field *f, int from) {
    if (f == nullptr || !(f->flags & FIELD_OPEN) || f->np < 1 || !is_plain_scalar(f->p[0]))
        return 0;
    for (int k = std::max(from, 0); k < f->np; ++k)
        if (t_of_p(f->p[k]) != 's') return 0;
    return 1;
}

int rux_is_expandable_scalar_field(field *f) {
    return rux_is_expandable_scalar_tail_of_field(f, 0);
}

int rux_expand_scalar_field(field *f, int n) {
    if (f == nullptr) return 0;
    if (n <= f->np) return 1;
    const int more = n - f->np;
    if (add_pins_to_normal_field(more, f->np, id_of_f(f), is_out_f(f), f->u) != more) return 0;
    f->dim = n;
    return 1;
}

} // extern "C"

/* The cast unit: passes data that arrive at a pin of a base type on as a
 * type derived from it.
 *
 * The output pin reads the input pin's data without being its reader in
 * the usual sense: it stays in the input's reader list, so new addresses
 * reach it, but has no writer of its own, so for its readers it is the
 * start of a chain of the target type. It never owns the data it shows. */
#include "rux_kernel.h"
#include "unit_records.h"

namespace {

constexpr const char *kRoutine = "cast_unit";

/* Whether base is among the bases of derived (a type is not its own). */
bool is_base_of(typedescr *base, typedescr *derived) {
    int steps = 0;
    for (typedescr *t = derived->base; t != nullptr && ++steps < 100000; t = t->base)
        if (t == base) return true;
    return false;
}

bool named(const char *name, const char *side) {
    if (name != nullptr && name[0] != '\0') return true;
    rux_warning("%S: illegal type name for %s!", kRoutine, side);
    return false;
}

bool registered(const char *name, const char *side) {
    if (rux_typedescr_of(name) != nullptr) return true;
    rux_warning("%S: non-existent type '%s' for %s!", kRoutine, name, side);
    return false;
}

} // namespace

extern "C" {

unitptr cast_unit(const char *source_type, const char *target_type, unitptr host) {
    if (is_not_unit(host)) {
        rux_warning("%S: illegal host unit!", kRoutine);
        return nullptr;
    }
    if (!named(source_type, "input pin") || !named(target_type, "output pin") ||
        !registered(source_type, "input pin") || !registered(target_type, "output pin"))
        return nullptr;
    if (!is_base_of(rux_typedescr_of(source_type), rux_typedescr_of(target_type))) {
        rux_warning("%S: '%s' is not a base type of '%s'!", kRoutine, source_type, target_type);
        return nullptr;
    }
    unitptr u = primitive_unit(RUX_INP, RUX_SPECIAL, source_type, RUX_OUT, RUX_SPECIAL, target_type,
                               RUX_HOST, host);
    if (u == nullptr) {
        rux_warning("%S: failed to create unit!", kRoutine);
        return nullptr;
    }
    pin *in = u->inp[0]->p[0];
    pin *out = u->out[0]->p[0];
    rux_free_pindata(out);
    /* First in the input's reader list, with no writer link. */
    out->link = in->rdr;
    out->flags =
        in->rdr != nullptr ? (out->flags | PIN_LINK_IS_READER) : (out->flags & ~PIN_LINK_IS_READER);
    in->rdr = out;
    out->adr = in->adr;
    u->remove = remove_cast_unit;
    label(u, kRoutine);
    return u;
}

int remove_cast_unit(unitptr u) {
    if (is_not_unit(u)) {
        error_msg(2, "remove_cast_unit", 1, nullptr);
        return -1;
    }
    if (u->ninp > 0 && u->nout > 0 && u->inp[0]->np > 0 && u->out[0]->np > 0) {
        pin *in = u->inp[0]->p[0];
        pin *out = u->out[0]->p[0];
        /* Back to an ordinary reader of the input (it is the last of the
         * input's readers, new ones go first): the default removal then
         * disconnects it like any other and never frees the input's data
         * through it. */
        if (!(out->flags & PIN_LINK_IS_READER) && out->link == nullptr) {
            bool listed = false;
            for (pin *r = in->rdr; r != nullptr && !listed; r = succr_of(r)) listed = r == out;
            if (listed)
                out->link = in;
            else
                out->adr = nullptr;
        }
    }
    return rux_remove0(u);
}

} // extern "C"

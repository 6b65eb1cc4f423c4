/* Virtual units: a unit inside a container that runs one of the container's operands in its place.
 *
 * The operand is the unit pos places after the container in the
 * container's own host queue. For the call it is spliced into the virtual
 * unit's place, so an operand that is itself an operator drives the units
 * after the virtual unit; afterwards its own links are restored and its
 * skip flag set, so that its real queue passes over it once. The data of a
 * virtual unit are four vqueue blocks: position, level difference, input
 * and output index lists. */
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace {

struct VirtualData {
    int pos = 0;
    int level = 0;
    const int *in_index = nullptr;
    const int *out_index = nullptr;
};

VirtualData data_of(unitptr v) {
    VirtualData d;
    v->vcur = v->vq;
    if (auto *p = static_cast<int *>(vp_get(v))) d.pos = *p;
    if (auto *l = static_cast<int *>(vp_get(v))) d.level = *l;
    d.in_index = static_cast<int *>(vp_get(v));
    d.out_index = static_cast<int *>(vp_get(v));
    return d;
}

int *level_slot(unitptr v) {
    v->vcur = v->vq;
    vp_get(v);
    return static_cast<int *>(vp_get(v));
}

/* For the length of a call, o stands in v's place in v's queue. */
class Splice {
public:
    Splice(unitptr v, unitptr o) : v_(v), o_(o), pred_(o->pred), succ_(o->succ) {
        o->pred = v->pred;
        o->succ = v->succ;
        if (v->pred != nullptr) v->pred->succ = o;
        if (v->succ != nullptr) v->succ->pred = o;
    }
    ~Splice() {
        if (v_->pred != nullptr) v_->pred->succ = v_;
        if (v_->succ != nullptr) v_->succ->pred = v_;
        o_->pred = pred_;
        o_->succ = succ_;
    }
    Splice(const Splice &) = delete;
    Splice &operator=(const Splice &) = delete;

private:
    unitptr v_, o_, pred_, succ_;
};

int virtual_exec(unitptr v) { return rux::relay_virtual_unit(v, rux::Relay::kExec, 0); }
int virtual_adapt(unitptr v) { return rux::relay_virtual_unit(v, rux::Relay::kAdapt, 0); }
int virtual_load(FILE *, unitptr) { return 0; }
int virtual_save(FILE *, unitptr) { return 0; }

/* The operand of v: null (after a warning) when there is none. */
unitptr operand_for_call(unitptr v, int pos) {
    unitptr o = nth_successor_of(v->host, pos);
    if (o == nullptr) {
        error_msg(0, "virtual_unit", pos, "no unit at pos %d to  reference!\n");
        return nullptr;
    }
    if (v->host->flags & UNIT_USES_CONVERSION) rux_do_all_output_type_conversions(v->host);
    /* A field-less virtual unit only passes the call on. Each step climbs a
     * level, so the chain ends. */
    while (rux_is_virtual_unit(o) && o->ninp == 0 && o->nout == 0) {
        const int next = getOperandPositionOfVirtualUnit(o);
        unitptr host = o->host;
        o = host != nullptr ? nth_successor_of(host, next) : nullptr;
        if (o == nullptr) {
            error_msg(0, "virtual_unit", next, "no unit at pos %d to  reference!\n");
            return nullptr;
        }
    }
    return o;
}

unitptr finish_virtual_unit(unitptr u, const char *routine, int pos, const std::vector<int> &in,
                            const std::vector<int> &out) {
    const int level = 1;
    u->vcur = nullptr;
    bool ok = v_put(u, sizeof pos, &pos) != nullptr;
    u->vcur = nullptr;
    ok = ok && v_put(u, sizeof level, &level) != nullptr;
    u->vcur = nullptr;
    ok = ok && v_put(u, static_cast<int>(in.size() * sizeof(int)), in.data()) != nullptr;
    u->vcur = nullptr;
    ok = ok && v_put(u, static_cast<int>(out.size() * sizeof(int)), out.data()) != nullptr;
    if (!ok) {
        remove_unit(u);
        error_msg(29, routine, 0, nullptr);
        return nullptr;
    }
    u->exec = virtual_exec;
    u->adapt = virtual_adapt;
    u->load = virtual_load;
    u->save = virtual_save;
    label(u, routine);
    return u;
}

} // namespace

namespace rux {

int relay_virtual_unit(unitptr v, Relay how, int mode) {
    if (!rux_is_virtual_unit(v) || v->host == nullptr) return 0;
    const VirtualData d = data_of(v);
    unitptr host = v->host;
    unitptr o = operand_for_call(v, d.pos);
    if (o == nullptr) return 0;
    copy_mapped_fields("virtual_unit1", v, o, d.in_index, true);
    int r = 0;
    {
        Splice splice(v, o);
        switch (how) {
            case Relay::kExec:
                o->flags &= ~UNIT_SKIP_EXEC;
                r = exec_unit(o);
                o->flags |= UNIT_SKIP_EXEC;
                break;
            case Relay::kAdapt:
                o->flags &= ~UNIT_SKIP_ADAPT;
                r = adapt_unit(o);
                o->flags |= UNIT_SKIP_ADAPT;
                break;
            case Relay::kCtrl:
                r = rux_is_virtual_unit(o) ? relay_virtual_unit(o, Relay::kCtrl, mode)
                                           : ctrl_unit(mode, o);
                break;
        }
    }
    copy_mapped_fields("virtual_unit1", v, o, d.out_index, false);
    if (host->flags & UNIT_USES_CONVERSION) rux_do_all_input_type_conversions(host);
    return r;
}

} // namespace rux

extern "C" {

unitptr virtual_unit(int pos, int *in_dims, int *in_index, int *out_dims, int *out_index,
                     unitptr host) {
    if (pos < 1) {
        error_msg(1, "virtual_unit", 1, "specified argument position must have nonzero value!\n");
        return nullptr;
    }
    unitptr u = primitive_unit1(in_dims, out_dims, host);
    if (u == nullptr) {
        error_msg(29, "virtual_unit", 0, nullptr);
        return nullptr;
    }
    return finish_virtual_unit(u, "virtual_unit", pos, rux::counted_index_list(u->ninp, in_index),
                               rux::counted_index_list(u->nout, out_index));
}

unitptr virtual_unit1(int pos, int n_in, const char **in_types, int *in_index, int n_out,
                      const char **out_types, int *out_index, unitptr host) {
    if (pos < 1) {
        error_msg(1, "virtual_unit1", 1, "specified argument position must have nonzero value!\n");
        return nullptr;
    }
    unitptr u = primitive_unit3(n_in, in_types, n_out, out_types, host);
    if (u == nullptr) {
        error_msg(29, "virtual_unit1", 0, nullptr);
        return nullptr;
    }
    return finish_virtual_unit(u, "virtual_unit1", pos, rux::index_list(u->ninp, in_index, u->ninp),
                               rux::index_list(u->nout, out_index, u->nout));
}

int rux_is_virtual_unit(unitptr u) { return rux::is_unit(u) && u->exec == virtual_exec ? 1 : 0; }

int getOperandPositionOfVirtualUnit(unitptr v) {
    return rux_is_virtual_unit(v) ? data_of(v).pos : 0;
}

unitptr getOperandOf(unitptr u) {
    if (!rux_is_virtual_unit(u) || u->host == nullptr) return u;
    return nth_successor_of(u->host, data_of(u).pos);
}

unitptr getUltimateOperandOfVirtualUnit(unitptr u) {
    for (unitptr next = getOperandOf(u); next != u; next = getOperandOf(u)) u = next;
    return u;
}

void set_level_difference_of_virtual_unit(unitptr v, int d) {
    if (!rux_is_virtual_unit(v)) return;
    if (int *slot = level_slot(v)) *slot = d;
}

int isOperator(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    if (u->nops > 0) return 1;
    for (unitptr s = u->first; s != nullptr; s = s->succ)
        if (rux_is_virtual_unit(s)) return 1;
    return 0;
}

int isOperand(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    int k = 1;
    for (unitptr p = u->pred; p != nullptr; p = p->pred, ++k) {
        if (!isOperator(p)) continue;
        if (p->nops >= k) return 1;
        for (unitptr s = p->first; s != nullptr; s = s->succ)
            if (rux_is_virtual_unit(s) && getOperandOf(s) == u) return 1;
    }
    return 0;
}

} // extern "C"

/* Moving a unit into another host's queue, with or without undoing the
 * joins of its own pins. The unit's subunits move with it and keep their
 * joins among themselves and with the unit's fields; a unit moved within
 * its own host only goes to the end of the queue. */
#include "kernel_hooks.h"
#include "rux_kernel.h"
#include "unit_records.h"

namespace rux {
void (*update_refs_after_move_hook)(unitptr u) = nullptr;
}

namespace {

bool is_inside(unitptr u, unitptr container) {
    for (unitptr h = u; h != nullptr; h = h->host)
        if (h == container) return true;
    return false;
}

/* Every input pin leaves its writer. A field of scalars that reads a
 * vector leaves it as a whole when its first pin does, so each pin is
 * looked at again after the one before it left. */
void disconnect_inputs(unitptr u) {
    for (int i = 0; i < u->ninp; ++i) {
        field *f = u->inp[i];
        for (int k = 0; f != nullptr && k < f->np; ++k)
            if (pin *w = w_of(f->p[k])) unjoin_pq(f->p[k], w);
    }
}

/* Every reader of every output pin leaves it. */
void disconnect_outputs(unitptr u) {
    for (int i = 0; i < u->nout; ++i) {
        field *f = u->out[i];
        for (int k = 0; f != nullptr && k < f->np; ++k) {
            pin *p = f->p[k];
            while (p->rdr != nullptr) {
                pin *r = p->rdr;
                /* The other scalars of a field that reads a vector leave
                 * with the field's first pin. */
                field *rf = f_of_p(r);
                if (rf != nullptr && rf->np > 0 && !is_pin0(r) && w_of(rf->p[0]) == p) r = rf->p[0];
                if (!unjoin_pq(r, p)) break; /* a broken list: leave it as it is */
            }
        }
    }
}

} // namespace

extern "C" {

int change_host1(unitptr u, unitptr host, int disconnect) {
    if (is_not_unit(u) || u == ROOT || u->host == nullptr)
        return error_msg(2, "change_host", 1, nullptr);
    /* A unit inside itself would make the tree a cycle. */
    if (is_not_unit(host) || is_inside(host, u)) return error_msg(2, "change_host", 2, nullptr);
    /* Within its own host the unit only goes to the end of the queue. */
    const bool moved = host != u->host;
    if (disconnect && moved) {
        disconnect_inputs(u);
        disconnect_outputs(u);
    }
    unqueue(u);
    if (moved) {
        u->host = host;
        ctrl_unit(RUX_CTRL_BEFORE_RUN, u);
    }
    rux::append_to_host_queue(u);
    if (moved && rux::update_refs_after_move_hook != nullptr) rux::update_refs_after_move_hook(u);
    return 1;
}

int change_host(unitptr u, unitptr host) { return change_host1(u, host, 1); }
int rux_change_host(unitptr u, unitptr host) { return change_host1(u, host, 1); }
int rux_change_host0(unitptr u, unitptr host) { return change_host1(u, host, 0); }

} // extern "C"

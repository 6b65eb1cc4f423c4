/* The queue of subunits of a host: positions, insertion, removal, walks
 * along it, and operators disabling their operands for one step. */
#include <cstdio>

#include "kernel_hooks.h"
#include "rux_kernel.h"
#include "unit_records.h"

extern "C" {
// Goes up once per insertion. A move by queue_unit counts as one, and unqueue alone does not
// count.
int32_t glRuxQueueChanges = 0;
}

namespace rux {
void (*reorder_window_clients_hook)(unitptr u) = nullptr;
}

namespace {

/* Position of u in its host's queue, -1 when it is not in it. */
int position_of(unitptr u) {
    /* A unit without neighbours is queued only when it is its host's first. */
    if (u->pred == nullptr && u->succ == nullptr && u->host->first != u) return -1;
    // Positions start at 0. u->host must be set, which queue_unit checks before calling.
    int pos = 0;
    for (unitptr s = u->host->first; s != nullptr; s = s->succ, ++pos)
        if (s == u) return pos;
    return -1;
}

void insert_before(unitptr u, unitptr at) {
    unitptr host = u->host;
    // u must be out of the queue. It takes over at->pred before that link is redirected to u.
    // host->last stays valid because at still follows u.
    u->succ = at;
    u->pred = at->pred;
    if (at->pred != nullptr)
        at->pred->succ = u;
    else
        host->first = u;
    at->pred = u;
}

void append(unitptr u) {
    unitptr host = u->host;
    u->succ = nullptr;
    u->pred = host->last;
    if (host->last != nullptr)
        host->last->succ = u;
    else
        host->first = u;
    host->last = u;
}

} // namespace

namespace rux {

// u needs a host and must not be queued yet, as its old neighbours are not unlinked here. The hook
// runs once the links are complete.
void append_to_host_queue(unitptr u) {
    ++glRuxQueueChanges;
    append(u);
    if (reorder_window_clients_hook != nullptr) reorder_window_clients_hook(u);
}

} // namespace rux

extern "C" {

// Returns the former position, -1 if u was not queued or is no unit, and -2 without a host. A
// negative n leaves a queued unit where it is and appends any other.
int queue_unit(unitptr u, int n) {
    if (is_not_unit(u)) {
        error_msg(2, "queue_unit", 1, nullptr);
        return -1;
    }
    if (u->host == nullptr) return -2;
    const int old = position_of(u);
    if (old >= 0 && (n == old || n < 0)) return old;
    if (old >= 0) unqueue(u);
    ++glRuxQueueChanges;
    unitptr at = u->host->first;
    // Counted after u was taken out: moving A to 2 in A B C walks past B and C, finds the end and
    // appends, giving B C A.
    for (int k = 0; at != nullptr && k < n; ++k) at = at->succ;
    if (n >= 0 && at != nullptr)
        insert_before(u, at);
    else
        append(u);
    if (rux::reorder_window_clients_hook != nullptr) rux::reorder_window_clients_hook(u);
    return old;
}

// Keeps u->host, so queue_unit can insert the unit again afterwards. For a unit that is not
// queued, the tests against first and last leave the host unchanged.
void unqueue(unitptr u) {
    if (u == nullptr) return;
    unitptr host = u->host;
    if (u->pred != nullptr)
        u->pred->succ = u->succ;
    else if (host != nullptr && host->first == u)
        host->first = u->succ;
    if (u->succ != nullptr)
        u->succ->pred = u->pred;
    else if (host != nullptr && host->last == u)
        host->last = u->pred;
    u->pred = u->succ = nullptr;
}

// Walks forward for positive n and backward for negative n; 0 gives u itself, and running off
// either end gives null.
unitptr rux_successor_of(unitptr u, int n) {
    for (; u != nullptr && n > 0; --n) u = u->succ;
    for (; u != nullptr && n < 0; ++n) u = u->pred;
    return u;
}

unitptr nth_successor_of(unitptr u, int n) { return rux_successor_of(u, n); }

int queue(unitptr u, int n) {
    rux_fprintf(stderr, "queue: warning: obsolete routine. Use queue_unit instead!\n");
    return queue_unit(u, n + 1) + 1;
}

void rux_disable_operands_of(unitptr u) {
    if (u == nullptr) return;
    // The operands are the nops units queued directly behind u; a shorter queue ends the loop
    // early.
    unitptr s = u->succ;
    for (int k = 0; k < u->nops && s != nullptr; ++k, s = s->succ)
        s->flags |= UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
}

} // extern "C"

/* Deferred joins: joins requested while a unit is an unresolved reference
 * wait in a queue, with the hosts their units had, until rux_immediate_join.
 *
 * Once one join meets an unresolved reference every later join waits too,
 * so that joins are made in the order they were asked for. */
#include <mutex>
#include <vector>

#include "rux_kernel.h"

extern "C" {
RuxUnresolvedReferenceFn rux_unresolved_reference_hook = nullptr;
}

namespace {

/* One waiting join of two pins or of two whole fields. */
struct PendingJoin {
    unitptr u1, u2;
    unitptr host1, host2; /* the hosts when the join was asked for */
    fielddesc d1, d2;
    int p1, p2;
    bool whole_fields;
};

std::mutex gQueueMutex;
std::vector<PendingJoin> gPending;
bool gDeferred = false;

bool valid_unit(unitptr u) { return u != nullptr && u->self == u; }

bool is_unresolved(unitptr u) {
    return rux_unresolved_reference_hook != nullptr && valid_unit(u) &&
           rux_unresolved_reference_hook(u) != nullptr;
}

/* Queues the join when joins are deferred or a unit is unresolved. */
bool deferred(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2,
              bool whole_fields) {
    rux_init(); /* the library is up before units are looked at */
    const bool unresolved = is_unresolved(u1) || is_unresolved(u2);
    std::lock_guard<std::mutex> lock(gQueueMutex);
    if (!gDeferred && !unresolved) return false;
    gDeferred = true;
    gPending.push_back({u1, u2, valid_unit(u1) ? u1->host : nullptr,
                        valid_unit(u2) ? u2->host : nullptr, d1, d2, p1, p2, whole_fields});
    return true;
}

/* Gives a unit the host it had when the join was asked for, for the time
 * of one join, and its present host back afterwards. */
class HostsAsRequested {
public:
    HostsAsRequested(const PendingJoin &j) : u1_(j.u1), u2_(j.u2) {
        if (valid_unit(u1_)) {
            saved1_ = u1_->host;
            u1_->host = j.host1;
        }
        if (valid_unit(u2_) && u2_ != u1_) {
            saved2_ = u2_->host;
            u2_->host = j.host2;
        }
    }
    ~HostsAsRequested() {
        if (valid_unit(u2_) && u2_ != u1_) u2_->host = saved2_;
        if (valid_unit(u1_)) u1_->host = saved1_;
    }
    HostsAsRequested(const HostsAsRequested &) = delete;
    HostsAsRequested &operator=(const HostsAsRequested &) = delete;

private:
    unitptr u1_, u2_;
    unitptr saved1_ = nullptr, saved2_ = nullptr;
};

} // namespace

extern "C" {

int join(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2, int p1, int p2) {
    if (deferred(u1, u2, d1, d2, p1, p2, false)) return 1;
    return forced_join(u1, u2, d1, d2, p1, p2);
}

int joinfields(unitptr u1, unitptr u2, fielddesc d1, fielddesc d2) {
    if (deferred(u1, u2, d1, d2, -1, -1, true)) return 1;
    return forced_joinfields(u1, u2, d1, d2);
}

int rux_immediate_join(void) {
    std::vector<PendingJoin> pending;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        pending.swap(gPending);
    }
    int result = 0;
    for (const PendingJoin &j : pending) {
        HostsAsRequested hosts(j);
        result = j.whole_fields ? forced_joinfields(j.u1, j.u2, j.d1, j.d2)
                                : forced_join(j.u1, j.u2, j.d1, j.d2, j.p1, j.p2);
    }
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gDeferred = false;
    return result;
}

} // extern "C"

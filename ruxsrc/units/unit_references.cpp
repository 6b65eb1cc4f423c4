/* Unit naming and the process-wide list of method-unit references, kept resolved as names come and go.
 *
 * Every method unit has one entry: its path and the unit the path resolves
 * to, or null. Whenever a unit gets a name, loses it or moves, the entries
 * that may be touched are examined again: an entry whose target now lies
 * out of reach (the target, or a unit above it, was renamed or moved while
 * the referrer stayed outside) is unbound, and every unresolved entry is
 * resolved again from its referrer. While any entry is unresolved, joins to
 * unresolved method units are deferred; when the last entry resolves, the
 * deferred joins are carried out. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kernel_hooks.h"
#include "rux_units.h"
#include "units_internal.h"

extern "C" {
unitptr guRefSearchRoot = nullptr;
}

namespace {

constexpr size_t kNameMax = RUX_NAME_LEN - 1;

ref_entry_t *gpRef = nullptr; /* the list, newest entry first */
int giUnresolvedRefs = 0;     /* entries without target       */

bool is_below(unitptr u, unitptr top) {
    for (unitptr h = u; h != nullptr; h = h->host)
        if (h == top) return true;
    return false;
}

/* The count falls; the last resolution carries out the deferred joins. */
void one_less_unresolved() {
    if (giUnresolvedRefs > 0 && --giUnresolvedRefs == 0) rux_immediate_join();
}

void unresolve(ref_entry_t *e) {
    e->target = nullptr;
    ++giUnresolvedRefs;
    rux::bind_method(e->referrer, nullptr);
}

/* The target a path names for its referrer; a method unit never stands
 * for itself. */
unitptr resolve_for(ref_entry_t *e) {
    unitptr t = rux_find_referenced_unit(e->path, e->referrer);
    if (t == e->referrer || rux::refuses_container_target(e->referrer, t, "method")) return nullptr;
    return t;
}

/* Entries that reach u, or a unit below it, from outside u lose their
 * target. */
void unbind_refs_into(unitptr u) {
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next)
        if (e->target != nullptr && is_below(e->target, u) && !is_below(e->referrer, u))
            unresolve(e);
}

/* Every unresolved entry is resolved again. */
void resolve_pending() {
    if (giUnresolvedRefs == 0) return;
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next) {
        if (e->target != nullptr || !rux::is_unit(e->referrer)) continue;
        unitptr t = resolve_for(e);
        if (t == nullptr) continue;
        e->target = t;
        rux::bind_method(e->referrer, t);
        one_less_unresolved();
    }
}

/* After u got a name or moved. */
void reexamine(unitptr u) {
    unbind_refs_into(u);
    resolve_pending();
}

/* Marks the name as no name: "#" appended, or in place of the last
 * character of a full-length name. */
void mark_unnamed(unitptr u) {
    const size_t n = std::strlen(u->name);
    if (n < kNameMax) {
        u->name[n] = '#';
        u->name[n + 1] = '\0';
    } else {
        u->name[kNameMax - 1] = '#';
    }
}

/* A unit being removed is no target any more, named or not; it gets no
 * ctrl call on its way out. */
void forget_removed_unit(unitptr u) {
    if (rux_is_named_unit(u)) {
        mark_unnamed(u);
        unbind_refs_into(u);
    }
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next)
        if (e->target == u) unresolve(e);
}

/* The kernel reaches this layer through its hooks. */
const bool kHooksInstalled = [] {
    rux::unname_unit_hook = forget_removed_unit;
    rux::update_refs_after_move_hook = rux_update_refs_after_move;
    rux_unresolved_reference_hook = rux_unresolved_reference;
    return true;
}();

/* Writes the name, cut to the significant characters. */
std::string cut_name(const char *name) { return std::string(name).substr(0, kNameMax); }

} // namespace

namespace rux {

bool refuses_container_target(unitptr referrer, unitptr target, const char *routine) {
    if (!is_unit(target) || !is_unit(referrer) || target == referrer) return false;
    if (!is_below(referrer, target)) return false;
    rux_error("%S:\n referenced unit \"%s\" contains the referring unit \"%s\" (reference "
              "refused)!\n",
              routine, target->name, referrer->name);
    return true;
}

int unresolved_refs() { return giUnresolvedRefs; }

ref_entry_t *ref_entry_of(unitptr referrer) {
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next)
        if (e->referrer == referrer) return e;
    return nullptr;
}

} // namespace rux

extern "C" {

int rux_name_unit(const char *name, unitptr u) {
    if (!rux_is_name(name) || !rux::is_unit(u)) return 0;
    const std::string given = cut_name(name);
    if (given == u->name) return 0;
    name_unit(u, given.c_str());
    reexamine(u);
    return ctrl_unit(RUX_CTRL_RENAMED, u);
}

int rux_unname_unit(const char *label_text, unitptr u) {
    if (!rux::is_unit(u) || !rux_is_named_unit(u)) return 0;
    if (label_text != nullptr) {
        if (rux_is_name(label_text)) return 1;
        label(u, label_text);
    } else {
        mark_unnamed(u);
    }
    unbind_refs_into(u);
    ctrl_unit(RUX_CTRL_RENAMED, u);
    return 0;
}

int rux_unname_unit_and_subunits(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    for (unitptr s = u->first; s != nullptr; s = s->succ) rux_unname_unit_and_subunits(s);
    return rux_unname_unit(nullptr, u);
}

unitptr rux_find_referenced_unit(const char *path, unitptr u) {
    return rux::find_unit_stopping_at(path, u, guRefSearchRoot);
}

unitptr rux_root_for_ref_search(void) {
    unitptr previous = guRefSearchRoot != nullptr ? guRefSearchRoot : ROOT;
    guRefSearchRoot = ROOT;
    return previous;
}

int rux_add_ref(const char *path, unitptr u) {
    if (path == nullptr || !rux::is_unit(u)) return 0;
    auto *e = static_cast<ref_entry_t *>(calloc(1, sizeof(ref_entry_t)));
    char *copy = e != nullptr ? strdup(path) : nullptr;
    if (copy == nullptr) {
        free(e);
        return 0;
    }
    e->referrer = u;
    e->path = copy;
    e->target = resolve_for(e);
    e->next = gpRef;
    gpRef = e;
    if (e->target == nullptr) ++giUnresolvedRefs;
    if (method_t *m = rux::method_of(u)) m->ref = e;
    return 1;
}

int rux_del_ref(const char *path, unitptr u) {
    for (ref_entry_t **at = &gpRef; *at != nullptr; at = &(*at)->next) {
        ref_entry_t *e = *at;
        if (e->referrer != u || (path != nullptr && std::strcmp(path, e->path) != 0)) continue;
        *at = e->next;
        const bool was_unresolved = e->target == nullptr;
        if (method_t *m = rux::method_of(u); m != nullptr && m->ref == e) m->ref = nullptr;
        free(e->path);
        free(e);
        if (was_unresolved) one_less_unresolved();
        return 1;
    }
    rux_fprintf(stderr, "rux_method: error in line %d!\n", 381);
    return 0;
}

unitptr rux_unresolved_reference(unitptr u) {
    if (giUnresolvedRefs == 0 || u == nullptr) return nullptr;
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next)
        if (e->referrer == u && e->target == nullptr) return u;
    return nullptr;
}

void rux_update_refs_of(unitptr u) {
    if (u == nullptr) return;
    for (ref_entry_t *e = gpRef; e != nullptr; e = e->next)
        if (e->target == u) rux::bind_method(e->referrer, u);
}

void rux_update_refs_after_move(unitptr u) {
    if (!rux::is_unit(u)) return;
    if (ref_entry_t *e = rux::ref_entry_of(u); e != nullptr && e->target != nullptr) {
        if (resolve_for(e) != e->target) unresolve(e);
    }
    reexamine(u);
}

} // extern "C"

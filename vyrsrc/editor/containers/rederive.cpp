/* Re-derivation of icons and wires: a container's whole contents built anew beside the old tree, icon by icon with strict copies, wires re-made between the new icons with container fields adapted, and wires whose ends are not ready deferred to a final pass.
 *
 * One derivation at a time (main thread). A failure anywhere cancels the
 * whole run: every level removes what it made, so the old tree is left as
 * it was and the caller gets null with the collected messages. Excluded
 * icons (their units marked UNIT_NO_REDERIVE, and exception handlers) are
 * copied strictly and put back in place of their copies at the end; only
 * the exclusion mark is cleared then, so handlers stay handlers. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

namespace {

// Ties a wire of the old tree to the empty unit made for it in the new host. With both methods
// null the wire waits for unfinished container pins instead. The pointers are borrowed, so the old
// tree has to outlive the queue.
struct DeferredWire {
    unitptr old_wire;
    unitptr placeholder;
    unitptr source_method; /* unresolved method unit at the source, or null      */
    unitptr dest_method;   /* unresolved method unit at the destination, or null */
    unitptr host;          /* new host icon                                       */
};

/* The excluded icons and their copies grow as needed. */
std::vector<std::pair<unitptr, unitptr>> gExcluded;
// Filled by derive_wire_from, emptied by FinishDerivedWires, or dropped whole when the run fails.
std::vector<DeferredWire> gWireQueue;
// Once set, further calls of derive_icon_from_0 return null at once and the levels already running
// remove their icons. derive_icon_from resets it before a run and after a failed one.
int giCancelDeriveIcon = 0;
// Cleared only around the retry in FinishDerivedWires. Otherwise a wire that is still not ready
// would be queued again and the loop there might not end.
int giAllowDeferredWire = 1;

/* giShiftOfCopy is 0 while a derivation copies, 25 again afterwards. */
struct NoShift {
    // The member initializer runs before the constructor body, so the old value is saved before it
    // is zeroed. Nested uses are harmless: the inner one saves and restores 0.
    int saved = giShiftOfCopy;
    NoShift() { giShiftOfCopy = 0; }
    ~NoShift() { giShiftOfCopy = saved; }
};

unitptr global_variables_window() {
    VyrIcon_ *r = VyrIconRecord(guRootIcon);
    return r ? r->use_window : nullptr;
}

// Zero-based place of u among its host's subunits, or -1 without a host. derive_wire_from uses it
// to find the counterpart of an old icon: the third subunit gives 2, and position 2 is then looked
// up in the new host.
int queue_index(unitptr u) {
    int n = 0;
    for (unitptr s = u && u->host ? u->host->first : nullptr; s; s = s->succ, ++n)
        if (s == u) return n;
    return -1;
}

// Wire records name fields by index, and a new unit may have fewer fields than the old one, so an
// index out of range gives null rather than a read past the list.
field *side_field(unitptr u, bool out, int index) {
    if (!u || index < 0) return nullptr;
    return out ? (index < u->nout ? u->out[index] : nullptr) : (index < u->ninp ? u->inp[index] : nullptr);
}

bool is_note(unitptr u) { return gpVyrIsNoteUnit && gpVyrIsNoteUnit(u); }

/* Readers inside: for the types "scif<" a chain of dynamic-array readers only does not count. */
bool has_readers(pin *p) {
    pin *r = headr_of(p);
    if (!r) return false;
    if (!std::strchr("scif<", t_of_p(p))) return true;
    for (; r; r = succr_of(r))
        if (!rux_is_dynarray_p(r, '*')) return true;
    return false;
}

/* Each field index both units have, inputs first: (output side, index,
 * new field, old field, the smaller pin count). */
template <class F>
void for_each_field_pair(unitptr new_unit, unitptr old_unit, F each) {
    if (!new_unit || !old_unit) return;
    for (const bool out : {false, true}) {
        const int fields = out ? std::min(new_unit->nout, old_unit->nout) : std::min(new_unit->ninp, old_unit->ninp);
        for (int i = 0; i < fields; ++i) {
            field *nf = side_field(new_unit, out, i), *of = side_field(old_unit, out, i);
            if (nf && of) each(out, i, nf, of, std::min(nf->np, of->np));
        }
    }
}

// With one pin the loop does not run and the answer is true; with none it is false, which keeps
// callers from reading the type of pin 0.
bool uniform_over(field *f, int n) {
    for (int k = 1; k < n; ++k)
        if (t_of_p(f->p[k]) != t_of_p(f->p[0])) return false;
    return n > 0;
}

// The new field is made before the old one is removed, so a failure leaves the unit unchanged.
// Pointers to the old field are invalid afterwards and must be fetched again from the list.
void replace_field(unitptr u, bool out, int index, int type) {
    field *made = mk_typed_f(u, out ? 1 : 0, type);
    if (!made) return;
    field **list = out ? u->out : u->inp;
    rm_f(list[index]);
    list[index] = made;
}

void replace_pin(field *f, int k, int type, int count) {
    pin *made = mk_typed_p(f, type, count);
    if (!made) return;
    rm_p(f->p[k]);
    f->p[k] = made;
}

void report_not_generalised(unitptr wire, field *old_src, field *old_dst, field *new_src, field *new_dst) {
    VyrWire_ *r = VyrWireRecord(wire);
    auto label = [](unitptr icon) {
        VyrIcon_ *i = VyrIconRecord(icon);
        return std::string(i && i->label ? i->label : "");
    };
    auto fmt = [](field *f) {
        char *t = f ? fmt_of_f(f) : nullptr;
        std::string s = t ? t : "";
        std::free(t);
        return s;
    };
    // Each %%n comes out as a literal %n in the finished text, the form other alerts here use as
    // well. The precisions keep long labels and formats from crowding out the rest.
    char text[1200];
    std::snprintf(text, sizeof text,
                  " Warning [container icon %.100s]: %%n wire between fields %d of %.100s and %d of %.100s %%n"
                  " don't know how to generalize to new field sizes! %%n (old fmts were: \"%.100s\" \"%.100s\"; \n"
                  "  new fmts are:  \"%.100s\" \"%.100s\"; %%n",
                  label(wire->host).c_str(), r->src_field, label(r->src_icon).c_str(), r->dst_field,
                  label(r->dst_icon).c_str(), fmt(old_src).c_str(), fmt(old_dst).c_str(), fmt(new_src).c_str(),
                  fmt(new_dst).c_str());
    AlertBox(text);
}

/* The four fields a new root icon takes over: shared while the contents
 * are derived (the old record's dialogs stay the global variables), owned
 * by one record afterwards. */
void share_root_fields(VyrIcon_ *to, const VyrIcon_ *from) {
    to->use_window = from->use_window;
    to->define_window = from->define_window;
    to->layout = from->layout;
    to->origin = from->origin;
}
// Nothing is freed here: the pointers are only cleared, because the other record still holds the
// same ones. Call it on exactly one of the two records.
void drop_root_fields(VyrIcon_ *r) {
    r->use_window = r->define_window = nullptr;
    r->layout = nullptr;
    r->origin = nullptr;
}

unitptr new_root_icon(unitptr icon) {
    VyrIcon_ *o = VyrIconRecord(icon);
    unitptr old_unit = o->unit;
    unitptr unit = VyrMakeContainer(old_unit && old_unit->host ? old_unit->host : ROOT);
    if (!unit) return nullptr;
    unitptr made = icon_unit(static_cast<int>(VyrIconX(icon)), static_cast<int>(VyrIconY(icon)), nullptr,
                             nullptr, nullptr, unit, guIconRoot);
    VyrIcon_ *n = VyrIconRecord(made);
    if (!n) {
        remove_unit(unit);
        return nullptr;
    }
    share_root_fields(n, o);
    auto copy = [](char *t) { return t ? rux_strdup(t) : nullptr; };
    if (o->label && n->label) std::snprintf(n->label, VYR_LABEL_LEN, "%s", o->label);
    n->id = o->id;
    // The strings, unlike the four shared fields, are duplicated so that each record owns its own.
    // The name and commands given by icon_unit are freed first.
    std::free(n->name);
    n->name = copy(o->name);
    std::free(n->commands);
    n->commands = copy(o->commands);
    if (o->n_varnames > 0 && o->varnames) {
        n->varnames = static_cast<char **>(std::calloc(static_cast<size_t>(o->n_varnames), sizeof(char *)));
        if (n->varnames) {
            for (int k = 0; k < o->n_varnames; ++k) n->varnames[k] = copy(o->varnames[k]);
            // The count is set only once the array exists, so a failed allocation leaves no count
            // without names behind it.
            n->n_varnames = o->n_varnames;
        }
    }
    return made;
}

unitptr strict_copy(unitptr icon, unitptr host) {
    NoShift no_shift;
    return VyrStrictCopyOfIcon(icon, host);
}

/* The icon alone, without what it holds. */
unitptr copy_without_contents(unitptr icon, unitptr host) {
    // The subunits are hidden by clearing first and last while the copy is made, and the
    // by-reference flag is switched off for that time. Both are restored whether or not the copy
    // succeeds; a return in between would leave the old icon without its contents.
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr first = icon->first, last = icon->last;
    icon->first = icon->last = nullptr;
    const int flags = r->flags;
    r->flags &= ~VYR_ICON_BY_REF;
    unitptr copy = strict_copy(icon, host);
    r->flags = flags;
    icon->first = first;
    icon->last = last;
    if (copy && (flags & VYR_ICON_BY_REF)) {
        VyrIcon_ *c = VyrIconRecord(copy);
        c->flags |= VYR_ICON_BY_REF;
        // The copy gets its own duplicate of the origin string, so that the two records never free
        // the same one.
        std::free(c->origin);
        c->origin = r->origin ? rux_strdup(r->origin) : nullptr;
    }
    return copy;
}

void drop_wire_queue() {
    gWireQueue.clear();
}

/* Takes the next queued wire of the container (any with null) off the queue. */
bool take_queued(unitptr container, DeferredWire &out) {
    // The entry is copied out and erased before it is worked on. FinishDerivedWires calls itself
    // while handling an entry, so it must not find that entry again or rely on an index kept
    // across the call.
    for (size_t k = 0; k < gWireQueue.size(); ++k) {
        if (container && VyrUnitOfIcon(gWireQueue[k].host) != container) continue;
        out = gWireQueue[k];
        gWireQueue.erase(gWireQueue.begin() + static_cast<long>(k));
        return true;
    }
    return false;
}

} // namespace

extern "C" {

// No field or a count below 1 also counts as unfinished. A field whose pins have dimensions 3 and
// 0 gives 1 because of the second pin. Pins beyond f->np are not looked at.
int HasUnfinishedPins(int count, field *f) {
    if (count < 1 || !f) return 1;
    for (int k = 0; k < count && k < f->np; ++k)
        if (t_of_p(f->p[k]) == 'x' || dim_of_p(f->p[k]) == 0) return 1;
    return 0;
}

// Runs before the contents are derived, so that the new inner wires can set the sizes of the
// container's fields. Only fields connected inside are touched: outputs with a writer, inputs with
// a counting reader. Three old 'f' pins lead to one fresh field of type 'f'; with an 'f' and a 't'
// pin the field stays and its 'f', 'i' and 'c' pins are remade with dimension 0.
void VyrUndefFieldDimensions(unitptr new_unit, unitptr old_unit) {
    for_each_field_pair(new_unit, old_unit, [&](bool out, int i, field *nf, field *of, int n) {
        if (n == 0) return;
        bool connected = false;
        for (int k = 0; k < n && !connected; ++k)
            connected = out ? w_of(of->p[k]) != nullptr : has_readers(of->p[k]);
        if (!connected) return;
        // A dynamic-array output is not replaced as a whole; it goes through the pin-by-pin loop
        // below.
        const bool dynamic_out = out && rux_is_dynarray_p(nf->p[0], '*');
        if (uniform_over(of, n) && !dynamic_out) {
            replace_field(new_unit, out, i, t_of_p(of->p[0]));
            return;
        }
        for (int k = 0; k < n; ++k) {
            const int t = t_of_p(nf->p[k]);
            if (t == 'f' || t == 'i' || t == 'c') replace_pin(nf, k, t, 0);
        }
    });
}

// The counterpart of VyrUndefFieldDimensions, run after the contents are derived. Pins that a new
// wire has already sized are kept; the rest take the old type and dimension. If the old pins had
// dimension 3 and the new ones now have 5 and 0, the result is 5 and 3. Fields of mixed types are
// skipped.
void VyrRedefFieldDimensions(unitptr new_unit, unitptr old_unit) {
    for_each_field_pair(new_unit, old_unit, [&](bool, int, field *nf, field *of, int n) {
        if (!uniform_over(of, n)) return;
        const int type = t_of_p(of->p[0]);
        for (int k = 0; k < n; ++k) {
            pin *p = nf->p[k];
            if (t_of_p(p) != 'x' && dim_of_p(p) != 0) continue;
            /* the pin may be joined by now: it is defined in place */
            if (!define_pin(type, dim_of_p(of->p[k]), nf, k) && !headr_of(p) && !w_of(p))
                replace_pin(nf, k, type, dim_of_p(of->p[k]));
        }
    });
}

// Returns the length of the list after the addition. derive_icon_from walks the pairs at the end
// and then clears them.
int StoreInListOfExcludedIcons(unitptr icon, unitptr copy) {
    gExcluded.emplace_back(icon, copy);
    return static_cast<int>(gExcluded.size());
}

void FindSrcAndDestOrigOf(unitptr wire, unitptr *source, unitptr *destination) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (source) *source = r ? VyrUnitOfIcon(r->src_icon) : nullptr;
    if (destination) *destination = r ? VyrUnitOfIcon(r->dst_icon) : nullptr;
}

void add_wire_queue_el(unitptr wire, unitptr placeholder, unitptr source_method, unitptr dest_method,
                       unitptr host) {
    gWireQueue.push_back({wire, placeholder, source_method, dest_method, host});
}

// Gives the new wire, a placeholder if the wire was queued, or null if it could not be made. Null
// does not set giCancelDeriveIcon. The ends are found by queue position and field index, since the
// old record points into the old tree.
unitptr derive_wire_from(unitptr wire, unitptr host) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !isIconUnit(host)) return nullptr;
    field *old_src = nullptr, *old_dst = nullptr;
    getFieldsFromWireVarptr(&old_src, &old_dst, r);
    unitptr su = VyrUnitOfIcon(r->src_icon), du = VyrUnitOfIcon(r->dst_icon);
    if (!old_src || !old_dst || !su || !du) return nullptr;
    // If one end's unit lives inside the other end's unit, the wire joins the container's own
    // field to a subunit. That end is then the new host icon itself, not one of its subicons.
    const bool from_container = du->host == su;
    const bool into_container = su->host == du;
    unitptr a = from_container ? host : SubunitAtPos(queue_index(r->src_icon), host);
    unitptr b = into_container ? host : SubunitAtPos(queue_index(r->dst_icon), host);
    unitptr nsu = VyrUnitOfIcon(a), ndu = VyrUnitOfIcon(b);
    if (!nsu || !ndu) return nullptr;

    unitptr sm = rux_unresolved_reference(nsu) ? nsu : nullptr;
    unitptr dm = rux_unresolved_reference(ndu) ? ndu : nullptr;
    // The fields of an unresolved method cannot be relied on yet, so the wire waits until
    // FinishDerivedWires has updated the method.
    if ((sm || dm) && giAllowDeferredWire) {
        unitptr placeholder = primitive_unit(0, 0, host);
        add_wire_queue_el(wire, placeholder, sm, dm, host);
        return placeholder;
    }
    field *ns = side_field(nsu, r->src_is_out, r->src_field);
    field *nd = side_field(ndu, r->dst_is_out, r->dst_field);
    bool changed = false;
    // The container's field follows the inner one: a full connection gives it the inner field's
    // format, a partial one is adapted by ModifyFieldForWire. Its own field may still be missing
    // at this point, which is why null is tested only further down.
    if (from_container && nd) {
        if (!isFullConnection(wire)) {
            changed = ModifyFieldForWire(wire, r->src_field, 0, nsu) != 0;
        } else {
            char *format = fmt_of_f(nd);
            VyrModifyOrAddField(r->src_field, format, 0, host);
            std::free(format);
        }
        // Looked up again because the edit above may have added or replaced the field, leaving the
        // earlier ns null or stale.
        ns = side_field(nsu, false, r->src_field);
    } else if (into_container && ns) {
        if (!isFullConnection(wire)) {
            changed = ModifyFieldForWire(wire, r->dst_field, 1, ndu) != 0;
        } else {
            char *format = fmt_of_f(ns);
            VyrModifyOrAddField(r->dst_field, format, 1, host);
            std::free(format);
        }
        nd = side_field(ndu, true, r->dst_field);
    }
    if (!ns || !nd) return nullptr;
    // Between two subunits neither field is adapted here, so a container end that still has
    // unfinished pins has to wait for the final pass.
    if (!from_container && !into_container && giAllowDeferredWire &&
        ((VyrIsContainerOrThreadBox(nsu) && HasUnfinishedPins(ns->np, ns)) ||
         (VyrIsContainerOrThreadBox(ndu) && HasUnfinishedPins(nd->np, nd)))) {
        unitptr placeholder = primitive_unit(0, 0, host);
        add_wire_queue_el(wire, placeholder, nullptr, nullptr, host);
        return placeholder;
    }
    NoShift no_shift;
    // The tests run from strict to loose: fields that match the old ones, then compatible fields
    // with a full connection or a container field just adapted, and last whatever
    // VyrWireCanBeCopied can generalise. Only when all of these fail is the user warned.
    if (isFullyTypeCompatiblePair(old_src, ns) && isFullyTypeCompatiblePair(old_dst, nd))
        return IruxallCopyOfWire(wire, a, b, host);
    if ((rux_compatible_ff(ns, nd) && isFullConnection1(wire)) || changed)
        return IruxallCopyOfWire(wire, a, b, host);
    if (unitptr made = VyrWireCanBeCopied(a, b, ns, nd, wire, host)) return made;
    report_not_generalised(wire, old_src, old_dst, ns, nd);
    return nullptr;
}

// A method's container is finished before the method is updated, so the update sees fields whose
// wires are done. The recursion ends because every entry leaves the queue before it is handled.
void FinishDerivedWires(unitptr container) {
    DeferredWire e{};
    while (take_queued(container, e)) {
        for (unitptr m : {e.source_method, e.dest_method}) {
            if (!m) continue;
            unitptr ref = rux_ref_of_method(m);
            if (ref && VyrIsContainerOrThreadBox(ref)) FinishDerivedWires(ref);
            rux_update_method(m);
        }
        // Set only after the recursive calls above have returned, so nested passes manage the flag
        // for themselves.
        giAllowDeferredWire = 0;
        unitptr made = derive_wire_from(e.old_wire, e.host);
        giAllowDeferredWire = 1;
        // A wire that still cannot be made costs a warning, not the whole run.
        if (!made) {
            unitptr s = nullptr, d = nullptr;
            FindSrcAndDestOrigOf(e.old_wire, &s, &d);
            rux_warning(" Could not instantiate deferred wire between units \n \"%s\" (src) and \"%s\" (dest)\n",
                        s ? s->name : "", d ? d->name : "");
        } else if (e.placeholder) {
            remove_unit(e.placeholder);
        }
    }
}

void VyrFinishDerivedWires(void) {
    // Null matches every container, so this empties the queue; the join comes after the last wire
    // exists.
    FinishDerivedWires(nullptr);
    rux_immediate_join();
}

unitptr derive_icon_from_0(unitptr icon, unitptr host) {
    if (giCancelDeriveIcon) return nullptr;
    VyrIcon_ *o = VyrIconRecord(icon);
    if (!o || !o->unit) {
        giCancelDeriveIcon = 1;
        return nullptr;
    }
    /* exception handlers are kept too, with their handler flag */
    const bool marked = (o->unit->flags & (UNIT_NO_REDERIVE | UNIT_EXC_HANDLER)) != 0;
    // Without a define window and without global variables the icon is copied strictly with all it
    // holds, and there is no descent into its subunits. The copy is still listed if the icon is
    // marked.
    if (!o->define_window && !global_variables_window()) {
        unitptr copy = strict_copy(icon, host);
        if (!copy) {
            giCancelDeriveIcon = 1;
            return nullptr;
        }
        if (marked) StoreInListOfExcludedIcons(icon, copy);
        return copy;
    }
    const bool root = icon == guRootIcon;
    unitptr made = root ? new_root_icon(icon) : copy_without_contents(icon, host);
    if (!made) {
        giCancelDeriveIcon = 1;
        return nullptr;
    }
    unitptr new_unit = VyrUnitOfIcon(made);
    // The copy of a marked icon stays without contents, because the original is put back in its
    // place at the end of the run.
    if (new_unit && marked) {
        StoreInListOfExcludedIcons(icon, made);
    } else if (!(o->unit->flags & UNIT_EXPORTS_METHODS)) {
        const bool container = VyrIsContainerOrThreadBox(o->unit) != 0;
        if (container) VyrUndefFieldDimensions(new_unit, o->unit);
        // The order of the old queue matters: a wire looks up its ends among the subunits already
        // made in the new host.
        for (unitptr s = icon->first; s && !giCancelDeriveIcon; s = s->succ) {
            if (isIconUnit(s)) {
                VyrResolveVarsWithSlotsOf(made);
                // Each enclosing level adds its own line after the failing one, so the collected
                // text runs from the innermost icon outwards.
                if (!derive_icon_from_0(s, made)) {
                    char name[256];
                    char text[400];
                    std::snprintf(text, sizeof text, " \"%.200s\" or subunit: cannot update! %%n",
                                  VyrMakeName1(name, s));
                    VyrCollectErrorMsg(text, 1);
                    giCancelDeriveIcon = 1;
                }
            } else if (isWireUnit(s)) {
                // The result is not tested, so a wire that cannot be made does not cancel the
                // icon.
                derive_wire_from(s, made);
            } else if (is_note(s)) {
                VyrCopyOfAnnotationUnit(s, made);
            }
        }
        if (container && !giCancelDeriveIcon) VyrRedefFieldDimensions(new_unit, o->unit);
    }
    // Every level passes here while the run unwinds, so the partial icons are removed from the
    // inside out.
    if (giCancelDeriveIcon) {
        /* the half-made icon goes; a root icon's dialogs return to the old record */
        if (root) drop_root_fields(VyrIconRecord(made));
        RemoveUnit(made);
        return nullptr;
    }
    if (root) drop_root_fields(o); /* the new record owns them now */
    return made;
}

unitptr derive_icon_from(unitptr icon, unitptr host) {
    VyrCollectErrorMsg("", 0);
    rux_mask_windows();
    giCancelDeriveIcon = 0;
    unitptr made = derive_icon_from_0(icon, host);
    if (!made) {
        giCancelDeriveIcon = 0;
        // The queued entries point at hosts that were just removed with the partial tree, so they
        // must not reach a later run.
        drop_wire_queue();
    } else {
        VyrDeselectAllSubicons(made);
        VyrFinishDerivedWires();
    }
    // The mark is cleared after a failed run too; only the replacement below depends on success.
    for (auto &[excluded, copy] : gExcluded)
        if (unitptr u = VyrUnitOfIcon(excluded)) u->flags &= ~UNIT_NO_REDERIVE;
    if (made) {
        // This has to follow VyrFinishDerivedWires, which still finds wire ends by their position
        // in the old containers. Moving an excluded original earlier would upset those positions.
        for (auto &[excluded, copy] : gExcluded) VyrReplaceIcon(excluded, copy);
        if (unitptr u = VyrUnitOfIcon(made)) ctrl_unit(-38, u);
    }
    rux_unmask_windows();
    // Without this the next run would replace icons from the pairs of this one.
    gExcluded.clear();
    return made;
}

} // extern "C"

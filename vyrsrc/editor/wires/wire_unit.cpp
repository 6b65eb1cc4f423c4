/* The wire unit: a unit of the editor's own kind in the queue of the
 * container icon it is drawn in, standing for the joins between one source
 * field and one destination field of the units two icons represent.
 *
 * The wire's record is its first vqueue block. All wires into one
 * destination field share one connection table: entry i holds the source
 * pin joined to destination pin i (-1: none) and the wire that owns that
 * join, so a pin has at most one connection whoever drew it. */
#include <cstdlib>
#include <cstring>
#include <utility>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wire_routing.h"
#include "wires/wires.h"

extern "C" {

// Not owned; remove_wire_unit clears it when the selected wire goes, so it does not point to a
// deleted unit.
unitptr guSelectedWire = nullptr;
int giShiftOfCopy = 25;
int giWireMeanderTolX = 40;
/* An icon being replaced keeps its unit's joins while its wires go. */
extern int giPreserveOrigWires;

} // extern "C"

namespace {

bool preserve_joins() { return giPreserveOrigWires != 0; }

// Returns a complete table or null. refs stays 0, which stands for one user. At least one slot is
// allocated even for a field without pins, while n keeps the true count.
VyrWireDef_ *new_table(int n) {
    auto *def = static_cast<VyrWireDef_ *>(std::calloc(1, sizeof(VyrWireDef_)));
    if (!def) return nullptr;
    const int slots = n > 1 ? n : 1;
    def->n = n;
    def->src = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(slots)));
    def->owner = static_cast<unitptr *>(std::calloc(static_cast<size_t>(slots), sizeof(unitptr)));
    if (!def->src || !def->owner) {
        std::free(def->src);
        std::free(def->owner);
        std::free(def);
        return nullptr;
    }
    // 0 is a valid source pin, so zeroed memory would read as a connection.
    for (int i = 0; i < slots; ++i) def->src[i] = -1;
    return def;
}

// Does not look at refs: the caller must know that no other wire uses the table.
void free_table(VyrWireDef_ *def) {
    if (!def) return;
    std::free(def->src);
    std::free(def->owner);
    std::free(def);
}

} // namespace

// Never shrinks, and keeps def at its address, so all wires sharing it see the growth. On failure
// n stays as it was and the old entries remain usable.
bool vyr::grow_wire_table(VyrWireDef_ *def, int n) {
    if (n <= def->n) return true;
    const int old_slots = def->n > 1 ? def->n : 1;
    // A table with n 0 already has one initialised slot: growing it to 1 only sets n, growing it
    // to 3 allocates and fills slots 1 and 2.
    if (n > old_slots) {
        auto *src = static_cast<int *>(std::realloc(def->src, sizeof(int) * static_cast<size_t>(n)));
        if (!src) return false;
        // Stored at once, because realloc has given up the old block and the next realloc may
        // still fail.
        def->src = src;
        auto *owner = static_cast<unitptr *>(
            std::realloc(def->owner, sizeof(unitptr) * static_cast<size_t>(n)));
        if (!owner) return false;
        def->owner = owner;
        for (int i = old_slots; i < n; ++i) def->src[i] = -1, def->owner[i] = nullptr;
    }
    def->n = n;
    return true;
}

field *vyr::field_at(unitptr unit, int is_out, int index) {
    if (!unit || index < 0) return nullptr;
    if (is_out) return index < unit->nout ? unit->out[index] : nullptr;
    return index < unit->ninp ? unit->inp[index] : nullptr;
}

// The check against w_of leaves a reader alone that has been joined to another writer since.
void vyr::undo_join(pin *reader, pin *writer) {
    if (reader && writer && w_of(reader) == writer) unjoin_pq(reader, writer);
}

namespace {

bool in_circuit_window() {
    const VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    return row.visible && row.window >= 0;
}

// Without a visible circuit window fn is not run at all, so nothing but drawing belongs in it. The
// window that was current before is set again afterwards.
template <class Fn> void with_circuit_window(Fn fn) {
    if (!in_circuit_window()) return;
    const int previous = rux_winget();
    rux_winset(gasIconWdw[VYR_CIRCUIT_ROW].window);
    fn();
    if (previous >= 0 && previous != gasIconWdw[VYR_CIRCUIT_ROW].window) rux_winset(previous);
}

/* A wire that could not be made: nothing of it stays. */
unitptr abandon(unitptr wire, float *shape, VyrWire_ *r, VyrWireDef_ *def) {
    // A table found through another wire has refs of at least 1 here, so only this wire's share is
    // taken back; a new one has refs 0 and is freed.
    if (def && def->refs > 0) --def->refs;
    else free_table(def);
    std::free(shape);
    std::free(r);
    DELETE_DEFAULT(wire);
    error_msg(30, "wire_unit", 0, nullptr);
    return nullptr;
}

// record is set only on success and may be null; the coordinates may be partly written when the
// result is false.
bool ends_of(unitptr wire, float *sx, float *sy, float *dx, float *dy, VyrWire_ **record) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return false;
    field *s = nullptr, *d = nullptr;
    getFieldsFromWireVarptr(&s, &d, r);
    if (!getFieldPos(r->src_icon, s, sx, sy) || !getFieldPos(r->dst_icon, d, dx, dy)) return false;
    if (record) *record = r;
    return true;
}

} // namespace

bool vyr::wire_ends(unitptr wire, float *sx, float *sy, float *dx, float *dy, VyrWire_ **record) {
    return ends_of(wire, sx, sy, dx, dy, record);
}

extern "C" {

void (*gpVyrImproveWireShape)(unitptr source_icon, int sx, int sy, unitptr destination_icon, int dx,
                              int dy, float shape[3]) = improve_wire_shape;

// The exec function is the mark of a wire, so a unit still being built by wire_unit does not count
// as one yet.
int isWireUnit(unitptr u) { return u && !is_not_unit(u) && u->exec == exec_wire_unit ? 1 : 0; }

VyrWire_ *VyrWireRecord(unitptr wire) {
    if (!isWireUnit(wire) || !(wire->flags & UNIT_HAS_VQUEUE)) return nullptr;
    // Rewinds to the first block, where wire_unit put the record's address. Each call thus moves
    // the vqueue cursor of the wire.
    wire->vcur = wire->vq;
    auto *slot = static_cast<VyrWire_ **>(vp_get(wire));
    return slot ? *slot : nullptr;
}

unitptr VyrWireSourceIcon(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    return r ? r->src_icon : nullptr;
}

unitptr VyrWireDestIcon(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    return r ? r->dst_icon : nullptr;
}

// The record holds indices instead of field pointers, so each call looks the fields up again
// through the icons. Either result can be null, when the unit is gone or has too few fields.
void getFieldsFromWireVarptr(field **source, field **destination, VyrWire_ *r) {
    if (source) *source = r ? vyr::field_at(VyrUnitOfIcon(r->src_icon), r->src_is_out, r->src_field) : nullptr;
    if (destination)
        *destination = r ? vyr::field_at(VyrUnitOfIcon(r->dst_icon), r->dst_is_out, r->dst_field) : nullptr;
}

VyrWireDef_ *getWireDef(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    return r ? r->def : nullptr;
}

// Finds a wire whose connection table a new wire into this field must share. The argument wire
// only supplies the container and is itself passed over in the walk. A table shorter than the
// field's present pin count is grown before the wire is returned.
unitptr findWireTo(field *destination, unitptr wire) {
    if (!destination || !wire || !wire->host) return nullptr;
    int reading = 0;
    // While a circuit is being read the table's answer is final, even when it is null, and the
    // walk is skipped.
    if (unitptr known = VyrWireTableFindTo(wire->host, destination, &reading); reading) {
        VyrWire_ *r = VyrWireRecord(known);
        if (r && destination->np > r->def->n) vyr::grow_wire_table(r->def, destination->np);
        return r ? known : nullptr;
    }
    for (unitptr u = wire->host->first; u; u = u->succ) {
        /* icons are most of the queue: only a wire's slot is looked at */
        if (u == wire || u->exec != exec_wire_unit) continue;
        VyrWire_ *r = VyrWireRecord(u);
        if (!r) continue;
        unitptr unit = VyrUnitOfIcon(r->dst_icon);
        // Comparing units first keeps the message below to wires that do end at this unit.
        if (unit != destination->u) continue;
        field *d = vyr::field_at(unit, r->dst_is_out, r->dst_field);
        if (!d) {
            rux_printf("vyr3:%d fields not yet made!\n", 242);
            continue;
        }
        if (d != destination) continue;
        if (destination->np > r->def->n) vyr::grow_wire_table(r->def, destination->np);
        return u;
    }
    return nullptr;
}

// Counts only the joins this wire owns; getNumConnectionsOfDest counts those of all wires on the
// table. With sources {2, -1, 0} owned by A, none and B, this gives 1 for A and the other gives 2.
int getNumConnectionsOfWire(unitptr wire, VyrWireDef_ *def) {
    if (!def) return 0;
    int n = 0;
    for (int i = 0; i < def->n; ++i) n += def->src[i] >= 0 && def->owner[i] == wire;
    return n;
}

int getNumConnectionsOfDest(unitptr, VyrWireDef_ *def) {
    if (!def) return 0;
    int n = 0;
    for (int i = 0; i < def->n; ++i) n += def->src[i] >= 0;
    return n;
}

int isConnected(unitptr icon, unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    return isIconUnit(icon) && r && (r->src_icon == icon || r->dst_icon == icon) ? 1 : 0;
}

// Matches in both directions, so the caller need not know which field writes.
unitptr WireBetween(field *a, field *b, unitptr container) {
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        VyrWire_ *r = VyrWireRecord(u);
        if (!r) continue;
        field *s = nullptr, *d = nullptr;
        getFieldsFromWireVarptr(&s, &d, r);
        if ((s == a && d == b) || (s == b && d == a)) return u;
    }
    return nullptr;
}

// Mode 0 makes a bare wire in its default shape. Any mode above 0 also improves the shape and
// makes a single scalar join where legal; mode 2 joins whole fields as well. The colour argument
// is ignored and the record starts with 0. Returns null on failure.
unitptr wire_unit(unitptr icon_a, unitptr icon_b, field *field_a, field *field_b, int, int mode,
                  unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "wire_unit", 7, nullptr);
        return nullptr;
    }
    if (!field_a || !field_b || !isIconUnit(icon_a) || !isIconUnit(icon_b)) {
        error_msg(2, "wire_unit", field_a && field_b ? 1 : 3, nullptr);
        return nullptr;
    }
    // Made before the table is looked for, because findWireTo takes the container from the new
    // unit.
    unitptr wire = primitive_unit(0, 0, host);
    if (!wire) {
        error_msg(30, "wire_unit", 0, nullptr);
        return nullptr;
    }
    /* which of the two ends writes */
    const bool a_out = is_out_f(field_a) == 1, b_out = is_out_f(field_b) == 1;
    const bool a_in_b = field_a->u && field_a->u->host == field_b->u;
    // An output normally writes to an input. Between fields of the same direction nesting decides:
    // an inner output writes to its container's output, and a container's input writes to an inner
    // input. So if a lies inside b, b writes when both are inputs and a writes when both are
    // outputs.
    const bool b_writes = a_out ? (b_out && !a_in_b) : (b_out || a_in_b);
    if (b_writes) {
        std::swap(icon_a, icon_b);
        std::swap(field_a, field_b);
    }
    field *src = field_a, *dst = field_b;

    auto *shape = static_cast<float *>(std::calloc(3, sizeof(float)));
    auto *r = static_cast<VyrWire_ *>(std::calloc(1, sizeof(VyrWire_)));
    VyrWireDef_ *def = nullptr;
    // A second wire into the field raises refs from 0 to 1 instead of making a new table.
    if (unitptr other = findWireTo(dst, wire)) {
        def = VyrWireRecord(other)->def;
        ++def->refs;
    } else {
        def = new_table(dst->np);
    }
    if (!shape || !r || !def) {
        return abandon(wire, shape, r, def);
    }
    float sx = 0, sy = 0, dx = 0, dy = 0;
    getFieldPos(icon_a, src, &sx, &sy);
    getFieldPos(icon_b, dst, &dx, &dy);
    defaultWireShape(sx, sy, dx, dy, shape);
    if (mode > 0 && gpVyrImproveWireShape)
        gpVyrImproveWireShape(icon_a, static_cast<int>(sx), static_cast<int>(sy), icon_b,
                              static_cast<int>(dx), static_cast<int>(dy), shape);

    *r = {icon_a, icon_b, shape, def, 0, is_out_f(dst) == 1, is_out_f(src) == 1, id_of_f(dst),
          id_of_f(src)};
    // The block holds the pointer r and not the record itself, which is why VyrWireRecord
    // dereferences twice.
    if (!v_put(wire, sizeof r, &r)) {
        return abandon(wire, shape, r, def);
    }
    // Noted only after the last step that can fail, so abandon has no entry to take back.
    VyrWireTableNoteWire(host, dst, wire);
    // From here on isWireUnit and VyrWireRecord accept the unit.
    wire->exec = exec_wire_unit;
    wire->remove = remove_wire_unit;
    wire->adapt = adapt_wire_unit;
    wire->ctrl = ctrl_wire_unit;
    wire->load = load_wire_unit;
    wire->save = save_wire_unit;

    if (mode > 0 && src->np > 0 && dst->np > 0) {
        // A legal scalar-vector pair needs just one join, recorded at pin 0 of both fields.
        if (is_legal_sv(dst, src->p[0]) || is_legal_sv(src, dst->p[0])) {
            AddConnectionFromTo(r, 0, 0, wire);
        } else if (rux_compatible_ff_0(src, dst)) {
            if (mode == 2)
                for (int i = 0; i < dst->np; ++i) AddConnectionFromTo(r, i, i, wire);
        } else if (mode == 2) {
            int free_pins = 0;
            for (int i = 0; i < dst->np && i < def->n; ++i) free_pins += def->src[i] < 0;
            // The source must fill the free pins exactly. With 2 source pins and destination pins
            // 0 and 2 of 4 taken, source 0 goes to pin 1 and source 1 to pin 3.
            if (src->np == free_pins) {
                int s = 0;
                for (int d = 0; d < dst->np && s < src->np; ++d) {
                    if (def->src[d] >= 0) continue;
                    if (compatible_pp(src->p[s], dst->p[d])) AddConnectionFromTo(r, s, d, wire);
                    // Advances even when the pair was incompatible, so the later pins keep their
                    // partners.
                    ++s;
                }
            }
        }
    }
    label(wire, "wire_unit");
    return wire;
}

// Undoes the wire's joins, then gives up its share of the table, and deletes the unit last. The
// end icons must still exist for the joins to be found; otherwise only the table entries are
// cleared.
int remove_wire_unit(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return DELETE_DEFAULT(wire);
    VyrWireTableForget(wire->host, wire);
    std::free(r->shape);
    r->shape = nullptr;
    VyrWireDef_ *def = r->def;
    field *src = nullptr, *dst = nullptr;
    getFieldsFromWireVarptr(&src, &dst, r);
    for (int i = 0; def && i < def->n; ++i) {
        // Joins made by other wires into the same field stay.
        if (def->owner[i] != wire) continue;
        const int s = def->src[i];
        // Cleared even when the joins themselves are preserved, since the table may live on with
        // other wires and must not name this one as owner.
        def->src[i] = -1;
        def->owner[i] = nullptr;
        if (s < 0 || preserve_joins() || !src || !dst) continue;
        // The table may have more entries than the fields have pins now, hence both bounds. The
        // destination pin is the reader.
        if (i < dst->np && s < src->np) vyr::undo_join(dst->p[i], src->p[s]);
    }
    if (def) {
        // refs 0 means this was the last user.
        if (def->refs == 0) free_table(def);
        else --def->refs;
    }
    if (guSelectedWire == wire) guSelectedWire = nullptr;
    VyrForgetWireHighlight(wire);
    const int result = DELETE_DEFAULT(wire);
    std::free(r);
    return result;
}

// On W_REDRAW makes the joins this wire owns again from the table; other modes are ignored.
int ctrl_wire_unit(int mode, unitptr wire) {
    if (mode != W_REDRAW) return 0;
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return 0;
    field *src = nullptr, *dst = nullptr;
    getFieldsFromWireVarptr(&src, &dst, r);
    if (!src || !dst) return 0;
    for (int i = 0; i < r->def->n; ++i)
        if (r->def->owner[i] == wire && r->def->src[i] >= 0)
            joinpins_ff(src, dst, r->def->src[i], i);
    return 0;
}

// Draws in the current window, so callers choose it first. Colour 7 marks the selected wire, 13
// undraws, and a negative value asks for the wire's usual colour.
int draw_wire_unit(unitptr wire, int colour, int straighten) {
    float sx, sy, dx, dy;
    VyrWire_ *r = nullptr;
    if (!ends_of(wire, &sx, &sy, &dx, &dy, &r) || !r->shape) return 0;
    // Changes the stored shape, and does so even when no window is open for the drawing below.
    if (straighten) straightenWireShape(sx, sy, dx, dy, r->shape, 1);
    if (colour < 0) colour = wire == guSelectedWire ? 7 : rux_to_gl_color(r->colour);
    if (rux_winget() < 0) return 0;
    VyrDrawWireShape(sx, sy, dx, dy, r->shape, colour);
    return 0;
}

int exec_wire_unit(unitptr wire) {
    draw_wire_unit(wire, wire == guSelectedWire ? 7 : 0, 0);
    return 0;
}

// The shape shifts along only when both end icons are selected. A wire ending at its own container
// has an end that stays, so it is left alone; e is a width and needs no shift.
void move_wire(unitptr wire, float dx, float dy) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->shape) return;
    if (r->src_icon == wire->host || r->dst_icon == wire->host) return;
    if (!isSelected(r->src_icon) || !isSelected(r->dst_icon)) return;
    r->shape[0] += dx;
    r->shape[1] += dy;
}

void VyrRedrawWires(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    if (!shown) return;
    with_circuit_window([shown] {
        for (unitptr u = shown->first; u; u = u->succ)
            if (isWireUnit(u) || (gpVyrIsNoteUnit && gpVyrIsNoteUnit(u))) exec_unit(u);
    });
}

void RmSelectedWireIfVoid(void) {
    unitptr wire = guSelectedWire;
    if (!isWireUnit(wire) || getNumConnectionsOfWire(wire, getWireDef(wire)) > 0) return;
    // Undrawn before the removal, because drawing needs the record and the end icons.
    with_circuit_window([wire] { draw_wire_unit(wire, 13, 0); });
    remove_wire_unit(wire);
    guSelectedWire = nullptr;
}

void UndrawVoidWires(unitptr keep, unitptr container) {
    for (unitptr u = container ? container->first : nullptr; u;) {
        // Taken first, as u may be deleted below.
        unitptr next = u->succ;
        if (u != keep && isWireUnit(u) && getNumConnectionsOfWire(u, getWireDef(u)) == 0) {
            with_circuit_window([u] { draw_wire_unit(u, 13, 0); });
            if (guSelectedWire == u) guSelectedWire = nullptr;
            remove_wire_unit(u);
        }
        u = next;
    }
    // keep is spared even without connections, and drawn again last because undrawing the others
    // may have painted over it.
    if (isWireUnit(keep))
        with_circuit_window([keep] {
            if (keep == guSelectedWire) draw_wire_unit(keep, 7, 0);
            else exec_unit(keep);
        });
}

/* Wires of the shown circuit with exactly one end among the selected
 * icons (the shown container itself never counts). */
static bool one_end_moves(unitptr wire, unitptr shown) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return false;
    const bool a = r->src_icon != shown && isSelected(r->src_icon);
    const bool b = r->dst_icon != shown && isSelected(r->dst_icon);
    // With both ends selected move_wire shifts the shape; with neither, nothing changes for the
    // wire.
    return a != b;
}

// The ends are computed from where the icons are now, so this must run before they move;
// VyrStraightenMovedWires belongs after the move, with the same selection.
void VyrUndrawMovedWires(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    if (!shown) return;
    with_circuit_window([shown] {
        for (unitptr u = shown->first; u; u = u->succ)
            if (one_end_moves(u, shown)) draw_wire_unit(u, 13, 0);
    });
}

void VyrStraightenMovedWires(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (unitptr u = shown ? shown->first : nullptr; u; u = u->succ) {
        float sx, sy, dx, dy;
        VyrWire_ *r = nullptr;
        // Draw is 0: only the stored shapes change here, and showing them is left to a later
        // redraw.
        if (one_end_moves(u, shown) && ends_of(u, &sx, &sy, &dx, &dy, &r) && r->shape)
            straightenWireShape(sx, sy, dx, dy, r->shape, 0);
    }
}

// Works in queue order on the stored shapes, so a later wire is routed against the already
// improved shapes of earlier ones. The end coordinates lose their fractions for the search.
void VyrImproveWiresOf(unitptr container) {
    if (!gpVyrImproveWireShape) return;
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        float sx, sy, dx, dy;
        VyrWire_ *r = nullptr;
        if (!ends_of(u, &sx, &sy, &dx, &dy, &r) || !r->shape) continue;
        gpVyrImproveWireShape(r->src_icon, static_cast<int>(sx), static_cast<int>(sy), r->dst_icon,
                              static_cast<int>(dx), static_cast<int>(dy), r->shape);
    }
}

// Prints the whole shared table, so joins owned by other wires and unconnected pins (-1) appear
// too. Returns -1 for a unit that is no wire.
int DescribeWire(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return -1;
    rux_printf("Wire unit u=%p:\n", static_cast<void *>(wire));
    for (int i = 0; i < r->def->n; ++i)
        rux_printf("%d->%d (SrcOf[%d]=%d) (wire ref=%p)\n", r->def->src[i], i, i, r->def->src[i],
                   static_cast<void *>(r->def->owner[i]));
    return 0;
}

} // extern "C"

/* The actor units `glyphs`, `surf` and `hull`: class containers over a CGlyphs, CSurf or CHull that find their render and poly data units by name through two target-naming slots.
 *
 * A slot hands the actor the object of the unit it names only when that
 * unit is of the right kind: a unit of another kind under the name (a
 * counter named "Render", say) leaves the actor without it rather than
 * handing it an object of another class. */
#include <vtkCellPicker.h>

#include <algorithm>

#include "actors.h"
#include "method_units.h"
#include "poly_data.h"
#include "render_engines.h"
#include "render_units.h"
#include "scene_units.h"

namespace {

// Builds the three actor units and connects them to their actors. A builder checks the host, makes
// the actor and has actor_unit store it in a unit as a CActor pointer, then adds the kind's own
// method units and lets finish_actor_unit set the remaining callbacks. From then on control comes
// in two ways: method units run the exec functions, which fetch the actor with actor_of, and the
// target slots run the notify functions, which fetch it from the slot's owner. Both ways cast
// through CActor first, since that is the type under which the address was stored.
template <class Actor>
Actor *actor_of(unitptr u) {
    return static_cast<Actor *>(static_cast<CActor *>(vtk_unit_object(u)));
}

} // namespace

/* The render engine of a bound render unit, or null. */
CRender *vtk_engine_of_target(unitptr target) {
    // The stored object is an untyped address, so the kind of the unit must be known before the
    // cast. Both accepted unit kinds hold a CRender.
    if (!rux_is_render_unit(target) && !rux_is_renderOS_unit(target)) return nullptr;
    return static_cast<CRender *>(vtk_unit_object(target));
}

/* The poly data of a bound poly data unit, or null. */
CPolyData *vtk_poly_data_of_target(unitptr target) {
    return rux_is_polydata_unit(target) ? static_cast<CPolyData *>(vtk_unit_object(target))
                                        : nullptr;
}

namespace {

// A template because CActor has no public SetRender: each kind declares its own, so the exact
// class is needed for the call. A target of the wrong kind arrives at SetRender as null.
template <class Actor>
void notify_render(unitptr slot, unitptr target) {
    if (auto *a = static_cast<Actor *>(static_cast<CActor *>(vtk_slot_owner_object(slot))))
        a->SetRender(vtk_engine_of_target(target));
}

// SetPolyData is likewise declared per kind and not virtual, so the template argument must match
// the class the slot's owner really holds.
template <class Actor>
void notify_poly_data(unitptr slot, unitptr target) {
    if (auto *a = static_cast<Actor *>(static_cast<CActor *>(vtk_slot_owner_object(slot))))
        a->SetPolyData(vtk_poly_data_of_target(target));
}

/* The slots, ctrl, load, save, remove and label shared by the three kinds;
 * the actor is deleted again when no unit can hold it. */
struct ActorKind {
    // The routine name goes into the warning when no unit can be made; the label goes onto the
    // finished unit.
    const char *routine, *label;
    // Besides freeing the actor, this pointer marks the kind: the rux_is functions compare a
    // unit's remove with it.
    int (*remove)(unitptr);
    int (*ctrl)(int, unitptr);
    int (*load)(FILE *, unitptr);
    int (*save)(FILE *, unitptr);
    // Hooks given to the two target slots; both have the same type, so swapping them would compile
    // and bind the wrong target.
    RuxMethodUpdate render, poly_data;
};

// Takes over the actor: it ends up either held by the returned unit or deleted, and the caller
// must not use it after a null result.
unitptr actor_unit(CActor *a, const ActorKind &kind, const char *render_engine,
                   const char *poly_data, unitptr host) {
    unitptr u = vtk_object_unit(a, host);
    if (!u) {
        rux_warning("%S: failed to create unit!", kind.routine);
        // Deleting through the base pointer is correct because CActor's destructor is virtual.
        delete a;
        return nullptr;
    }
    // Set before the slots and methods are added, so the unit carries its kind and its way of
    // freeing the actor from here on.
    u->remove = kind.remove;
    vtk_make_class_container(u);
    // The slots come after the actor is held by u, because the notify functions look the actor up
    // through the slot's owner.
    vtk_target_slot(u, "render_engine", render_engine, nullptr, kind.render);
    vtk_target_slot(u, "polydata", poly_data, nullptr, kind.poly_data);
    // The builders rely on this step for the "Get" and "Set" containers that they look up
    // afterwards with existing_container.
    add_actor_method_units(u);
    return u;
}

// Each builder calls this last, after its own methods are in place. The remove callback is not
// among these, as actor_unit has set it already.
void finish_actor_unit(unitptr u, const ActorKind &kind) {
    u->ctrl = kind.ctrl;
    u->load = kind.load;
    u->save = kind.save;
    label(u, kind.label);
}

/* The container named name inside u, where the kind's own methods join
 * the actor methods. */
unitptr existing_container(unitptr u, const char *name) { return find_unit_by_name(name, u, 0); }

} // namespace

extern "C" {

void notify_glyphs_of_render_engine(unitptr s, unitptr t) { notify_render<CGlyphs>(s, t); }
void notify_glyphs_of_polydata(unitptr s, unitptr t) { notify_poly_data<CGlyphs>(s, t); }
void notify_surf_of_render_engine(unitptr s, unitptr t) { notify_render<CSurf>(s, t); }
void notify_surf_of_polydata(unitptr s, unitptr t) { notify_poly_data<CSurf>(s, t); }
void notify_hull_of_render_engine(unitptr s, unitptr t) { notify_render<CHull>(s, t); }
void notify_hull_of_polydata(unitptr s, unitptr t) { notify_poly_data<CHull>(s, t); }

// The actor units do no work of their own when run; everything happens in their method units and
// slots.
int ctrl_glyphs(int, unitptr) { return 0; }
int ctrl_surf(int, unitptr) { return 0; }
int ctrl_hull(int, unitptr) { return 0; }
int load_glyphs(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_glyphs(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }
int load_surf(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_surf(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }
int load_hull(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_hull(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }
/* The actors go through their virtual destructors. */
int remove_glyphs(unitptr u) { return vtk_remove_object_unit<CActor>(u); }
int remove_surf(unitptr u) { return vtk_remove_object_unit<CActor>(u); }
int remove_hull(unitptr u) { return vtk_remove_object_unit<CActor>(u); }
// The three remove functions have the same body but must stay separate, since their addresses tell
// the kinds apart. is_not_unit is asked first, so that remove is read only from a real unit.
int rux_is_glyphs_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_glyphs; }
int rux_is_surf_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_surf; }
int rux_is_hull_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_hull; }

/* ---- glyphs ------------------------------------------------------------ */

int exec_GlyphsSetGlyphByComp(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u)) g->SetGlyphComp(vtk_truncated(vtk_in(u, 0)));
    return 0;
}

// The value is a glyph kind as listed at CGlyphs::SetGlyph, so -1 on this pin hides the glyphs.
int exec_GlyphsSetGlyphByConst(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u)) g->SetGlyph(vtk_truncated(vtk_in(u, 0)));
    return 0;
}

int exec_GlyphsSetScaleByComp(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u)) g->SetScaleComp(vtk_truncated(vtk_in(u, 0)));
    return 0;
}

// Unlike the component and kind setters, the scale is passed on untruncated, so 0.5 gives half
// size.
int exec_GlyphsSetScaleByConst(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u)) g->SetScale(vtk_in(u, 0));
    return 0;
}

// One pin carries three component numbers, in the order x, y, z. Each axis is set separately, so
// -1 for one of them leaves just that axis without a component.
int exec_GlyphsSetRotByComps(unitptr u) {
    auto *g = actor_of<CGlyphs>(u);
    if (!g) return 0;
    g->SetRotXComp(vtk_truncated(vtk_in(u, 0, 0)));
    g->SetRotYComp(vtk_truncated(vtk_in(u, 0, 1)));
    g->SetRotZComp(vtk_truncated(vtk_in(u, 0, 2)));
    return 0;
}

int exec_GlyphsSetRotByConst(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u))
        g->SetRot(vtk_in(u, 0, 0), vtk_in(u, 0, 1), vtk_in(u, 0, 2));
    return 0;
}

// The point number leaves as a float, which holds whole numbers exactly up to 16777216.
int exec_GlyphsGetPicked(unitptr u) {
    if (auto *g = actor_of<CGlyphs>(u)) vtk_out(u, 0) = static_cast<float>(g->GetPicked());
    return 0;
}

// The values follow the field order of ActorKind. Load and save, like the two hooks at the end,
// share a type, so the compiler does not notice a swap.
const ActorKind kGlyphs = {"glyphs",
                           "Glyphs",
                           remove_glyphs,
                           ctrl_glyphs,
                           load_glyphs,
                           save_glyphs,
                           notify_glyphs_of_render_engine,
                           notify_glyphs_of_polydata};

unitptr glyphs(const char *render_engine, const char *poly_data, unitptr host) {
    // Checked before the actor is made, so an invalid host leaves nothing to free.
    if (!vtk_host_is_valid(host)) return nullptr;
    unitptr u = actor_unit(new CGlyphs, kGlyphs, render_engine, poly_data, host);
    if (!u) return nullptr;
    unitptr glyph = vtk_container_in(u, "Glyph");
    vtk_method_in(glyph, "ByComp", exec_GlyphsSetGlyphByComp, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(glyph, "ByConst", exec_GlyphsSetGlyphByConst, RUX_INP, RUX_SCALAR, 1);
    unitptr scale = vtk_container_in(u, "Scale");
    vtk_method_in(scale, "ByComp", exec_GlyphsSetScaleByComp, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(scale, "ByConst", exec_GlyphsSetScaleByConst, RUX_INP, RUX_SCALAR, 1);
    unitptr rot = vtk_container_in(u, "Rot");
    vtk_method_in(rot, "ByComps", exec_GlyphsSetRotByComps, RUX_INP, RUX_SCALAR, 3);
    vtk_method_in(rot, "ByConst", exec_GlyphsSetRotByConst, RUX_INP, RUX_SCALAR, 3);
    // "Picked" joins the "Get" container of the actor methods instead of opening a second
    // container of that name.
    vtk_method_in(existing_container(u, "Get"), "Picked", exec_GlyphsGetPicked, RUX_OUT, RUX_SCALAR,
                  1);
    finish_actor_unit(u, kGlyphs);
    return u;
}

/* ---- surfaces ---------------------------------------------------------- */

int exec_SurfAddTriangle(unitptr u) {
    auto *s = actor_of<CSurf>(u);
    // The ids are read in place as int, which holds because the "Triangle" pin is declared as
    // RUX_INT with three elements. Without a poly data bound there is nowhere to add the cell, and
    // the call does nothing.
    if (s && s->polyData) s->polyData->AddCell(5, 3, static_cast<int *>(u->inp[0]->p[0]->adr));
    return 0;
}

int exec_SurfAddPolygon(unitptr u) {
    auto *s = actor_of<CSurf>(u);
    if (!s || !s->polyData) return 0;
    int n = 0;
    auto *ids = static_cast<int *>(vtk_dyn_in(u, 0, n, "I"));
    // A polygon needs at least three corners, so one or two ids are dropped without a message.
    if (ids && n > 2) s->polyData->AddCell(7, n, ids);
    return 0;
}

int exec_SurfAddMesh(unitptr u) {
    if (auto *s = actor_of<CSurf>(u))
        s->AddMesh(vtk_truncated(vtk_in(u, 0, 0)), vtk_truncated(vtk_in(u, 0, 1)), 0);
    return 0;
}

/* Pairs (dx, dy), each mesh after the points of the ones before; a last
 * single element is no pair. */
int exec_SurfAddMeshes(unitptr u) {
    auto *s = actor_of<CSurf>(u);
    if (!s) return 0;
    int n = 0;
    // With dims 3, 4, 2, 5 the first mesh starts at point 0 and covers 3 * 4 = 12 points, so the
    // second starts at point 12 and the offset ends at 22.
    auto *dims = static_cast<int *>(vtk_dyn_in(u, 0, n, "I"));
    long offset = 0;
    for (int k = 0; dims && k + 1 < n; k += 2) {
        // AddMesh takes an int, so a start beyond INT32_MAX ends the loop before the narrowing
        // cast; the meshes already added stay.
        if (offset > INT32_MAX) break;
        s->AddMesh(dims[k], dims[k + 1], static_cast<int>(offset));
        offset += static_cast<long>(dims[k]) * dims[k + 1];
    }
    return 0;
}

int exec_SurfGetPicked(unitptr u) {
    auto *s = actor_of<CSurf>(u);
    if (!s) return 0;
    // The first output is -1 when no cell has been picked.
    vtk_out(u, 0) = static_cast<float>(s->GetPickedCell());
    int n = 0;
    const int *ids = s->GetPickedPoints(&n);
    // The number of points differs from cell to cell, so the second output is resized at each
    // call; when no storage comes back, the ids are skipped but the position is still written.
    if (auto *to = static_cast<int *>(rux_resize(u, 1, 0, std::max(n, 0))))
        std::copy(ids, ids + n, to);
    // The third output is declared with exactly three floats and needs no resizing.
    auto *pos = static_cast<float *>(u->out[2]->p[0]->adr);
    std::copy(s->GetPickedPos(), s->GetPickedPos() + 3, pos);
    return 0;
}

const ActorKind kSurf = {"surf",
                         "Surf",
                         remove_surf,
                         ctrl_surf,
                         load_surf,
                         save_surf,
                         notify_surf_of_render_engine,
                         notify_surf_of_polydata};

unitptr surf(const char *render_engine, const char *poly_data, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    unitptr u = actor_unit(new CSurf, kSurf, render_engine, poly_data, host);
    if (!u) return nullptr;
    unitptr add = vtk_container_in(u, "Add");
    vtk_method_in(add, "Triangle", exec_SurfAddTriangle, RUX_INP, RUX_INT, 3);
    // "Polygon" and "Meshes" take int arrays of any length, matching the "I" that their exec
    // functions pass to vtk_dyn_in.
    vtk_method_in(add, "Polygon", exec_SurfAddPolygon, RUX_INP, RUX_SPECIAL, "I");
    vtk_method_in(add, "Mesh", exec_SurfAddMesh, RUX_INP, RUX_SCALAR, 2);
    vtk_method_in(add, "Meshes", exec_SurfAddMeshes, RUX_INP, RUX_SPECIAL, "I");
    // The order of the three outputs (cell, point ids, position) is the order of the indices 0, 1
    // and 2 in exec_SurfGetPicked.
    vtk_method_in(existing_container(u, "Get"), "Picked", exec_SurfGetPicked, RUX_OUT, RUX_SCALAR,
                  1, RUX_OUT, RUX_SPECIAL, "I", RUX_OUT, RUX_FLOAT, 3);
    finish_actor_unit(u, kSurf);
    return u;
}

/* ---- hulls ------------------------------------------------------------- */

int exec_HullSetRecursion(unitptr u) {
    if (auto *h = actor_of<CHull>(u)) h->SetRecursion(vtk_truncated(vtk_in(u, 0)));
    return 0;
}

const ActorKind kHull = {"hull",
                         "Hull",
                         remove_hull,
                         ctrl_hull,
                         load_hull,
                         save_hull,
                         notify_hull_of_render_engine,
                         notify_hull_of_polydata};

unitptr hull(const char *render_engine, const char *poly_data, int recursions, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    // The starting depth goes to the constructor, so the hull has one before the "Recursion"
    // method is ever run.
    unitptr u = actor_unit(new CHull(recursions), kHull, render_engine, poly_data, host);
    if (!u) return nullptr;
    vtk_method_in(existing_container(u, "Set"), "Recursion", exec_HullSetRecursion, RUX_INP,
                  RUX_SCALAR, 1);
    finish_actor_unit(u, kHull);
    return u;
}

} // extern "C"

/* The actor classes CGlyphs, CSurf and CHull of the package "vtk": their constructors on an engine and a poly data, the actor methods they share and each kind's own.
 *
 * The shared methods take the instance as a CActor: each class's instance
 * data is its object, whose CActor part starts at the same address. */
#include <vtkActor.h>
#include <vtkIndent.h>
#include <vtkLookupTable.h>

#include <climits>
#include <cstring>
#include <iostream>

#include "actors.h"
#include "package_internal.h"
#include "pick_callbacks.h"
#include "poly_data.h"
#include "rux_windows.h"
#include "unit_objects.h"

using namespace vtkpkg;

namespace {

// The cast from void adjusts nothing and checks nothing, so self must be the address that a
// constructor below returned. A null would pass through, and the callers use the result at once.
CActor *actor_of(void *self) { return static_cast<CActor *>(self); }

/* The engine and poly data arguments of a constructor. */
CRender *engine_arg(void **args, int i) { return args ? live_engine(args[i]) : nullptr; }
// The entry must be the address of a CPolyData or null, because it is cast as it stands. Without
// an argument block the result is null, as in engine_arg.
CPolyData *poly_arg(void **args, int i) {
    return args ? static_cast<CPolyData *>(args[i]) : nullptr;
}

/* The record of a callback text: units are found from the script's
 * container; a missing or empty text gives none. */
sRuxPickCB_Names_t *callback_record(int *dims, void **args) {
    const char *text = text_arg(dims, args, 0);
    if (!text || !*text) return nullptr;
    // The record and its copy of the text are two separate C heap blocks, so they are released
    // with free and not with delete. If the copy fails, the record is released here and the caller
    // sees the same null as for an empty text.
    auto *r = static_cast<sRuxPickCB_Names_t *>(std::malloc(sizeof(sRuxPickCB_Names_t)));
    if (!r) return nullptr;
    // The container is read when the callback is set, not when it fires, so the record keeps the
    // one that was current at the time of the script's call.
    r->unit = rux_prog_host();
    // The record holds its own copy, so it does not depend on how long the script's string lives.
    r->names = strdup(text);
    if (!r->names) {
        std::free(r);
        return nullptr;
    }
    return r;
}

// Shared tail of the three constructors, which differ only in the object they pass in. Argument 0
// is the engine and argument 1 the poly data. What is set up here by share_poly_data and
// bind_actor is undone in free_actor, so a step added here needs its counterpart there.
template <class T>
T *made(T *object, void **args) {
    object->SetRender(engine_arg(args, 0));
    object->SetPolyData(poly_arg(args, 1));
    share_poly_data(object, poly_arg(args, 1));
    bind_actor(object);
    return object;
}

/* The actor goes first (its destructor may still tell the poly data). */
void free_actor(void *self) {
    // unbind runs while the object still exists. After the delete, self is only an address, so
    // let_go_of_poly_data may use it to identify the instance but not to reach into it. The delete
    // goes through CActor for all three kinds, which relies on a virtual destructor there.
    unbind(self);
    delete actor_of(self);
    let_go_of_poly_data(self);
}

// The overload is chosen by element type, which lets add_meshes serve int and float arrays with
// one body. Floats go through vtk_truncated, since a plain cast is undefined for values outside
// the int range.
int whole(int v) { return v; }
int whole(float v) { return vtk_truncated(v); }

/* The pairs (dx, dy) of the array as meshes one after the other; an
 * offset beyond the int range names no point. */
template <class T>
void add_meshes(CSurf *s, const T *v, int n) {
    // Each mesh starts where the points of the one before it end. The array 3, 4, 5, 2 gives
    // AddMesh(3, 4, 0) and then AddMesh(5, 2, 12), leaving the offset at 22.
    long long offset = 0;
    // Testing k + 1 drops an unpaired last element: with n = 5 two meshes are added. With n = 0
    // the array is not touched, so it may then be null.
    for (int k = 0; k + 1 < n && offset <= INT_MAX; k += 2) {
        const int dx = whole(v[k]), dy = whole(v[k + 1]);
        s->AddMesh(dx, dy, static_cast<int>(offset));
        // The product is formed in long long because it can exceed an int: 65536 by 65536 is
        // 4294967296, which ends the loop at the next test instead of wrapping round.
        offset += static_cast<long long>(dx) * dy;
    }
}

} // namespace

/* ---- constructors and free functions ---- */

VTK_PKG_EXPORT void *glyphs_CGlyphs(int *, void **args) { return made(new CGlyphs, args); }
VTK_PKG_EXPORT void *surf_CSurf(int *, void **args) { return made(new CSurf, args); }
// The third argument goes to the CHull constructor, so it is already in place when made sets the
// engine and the poly data.
VTK_PKG_EXPORT void *hull_CHull(int *, void **args) {
    return made(new CHull(int_arg(args, 2)), args);
}

VTK_PKG_EXPORT void glyphs_FREE_CGlyphs(void *self) { free_actor(self); }
VTK_PKG_EXPORT void surf_FREE_CSurf(void *self) { free_actor(self); }
VTK_PKG_EXPORT void hull_FREE_CHull(void *self) { free_actor(self); }

/* ---- the actor methods ---- */

VTK_PKG_EXPORT void actor_SetWires(int *, void **, void *self) { actor_of(self)->SetWireframe(); }
VTK_PKG_EXPORT void actor_SetSurface(int *, void **, void *self) { actor_of(self)->SetSurface(); }
VTK_PKG_EXPORT void actor_SetOpacity(int *, void **args, void *self) {
    actor_of(self)->SetOpacity(float_arg(args, 0));
}

/* A colour index of the window layer through its colour map. */
VTK_PKG_EXPORT void actor_ColorConstRUX(int *, void **args, void *self) {
    // The index is translated first, and the three colour map lookups take the translated value.
    // Dividing by 255 brings a component to the 0 to 1 scale: 51 becomes 0.2.
    const int c = rux_to_gl_color(int_arg(args, 0));
    actor_of(self)->ColorConst(rux_cmap_to_red(c) / 255.0f, rux_cmap_to_green(c) / 255.0f,
                               rux_cmap_to_blue(c) / 255.0f);
}

// The components are passed on unscaled, so the script gives them on the 0 to 1 scale that
// actor_ColorConstRUX divides down to.
VTK_PKG_EXPORT void actor_ColorConstRGB(int *, void **args, void *self) {
    actor_of(self)->ColorConst(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}

VTK_PKG_EXPORT void actor_ColorPolyData(int *, void **, void *self) {
    actor_of(self)->ColorPolyData();
}

VTK_PKG_EXPORT void actor_SetAmbient(int *, void **args, void *self) {
    actor_of(self)->SetAmbient(float_arg(args, 0));
}
VTK_PKG_EXPORT void actor_SetDiffuse(int *, void **args, void *self) {
    actor_of(self)->SetDiffuse(float_arg(args, 0));
}
VTK_PKG_EXPORT void actor_SetSpecular(int *, void **args, void *self) {
    actor_of(self)->SetSpecular(float_arg(args, 0));
}

VTK_PKG_EXPORT void actor_SetPickable(int *, void **args, void *self) {
    actor_of(self)->SetPickable(int_arg(args, 0));
}

VTK_PKG_EXPORT void actor_SetPickedCB(int *dims, void **args, void *self) {
    // The record goes to the actor together with Free_RuxPickCB_Names, so it must not be freed
    // here. A null record sets three nulls instead, which is how a script takes a callback off
    // again: it sends an empty text.
    sRuxPickCB_Names_t *r = callback_record(dims, args);
    if (r)
        actor_of(self)->SetUserPickedMethod(RuxPickCB_ByName, r, Free_RuxPickCB_Names);
    else
        actor_of(self)->SetUserPickedMethod(nullptr, nullptr, nullptr);
}

VTK_PKG_EXPORT void actor_SetLUT(int *dims, void **args, void *self) {
    // Four floats make one table entry, and the division drops an incomplete one: 10 floats give 2
    // entries.
    actor_of(self)->SetLookupTable(count_arg(dims, args, 0) / 4, floats_arg(args, 0));
}

VTK_PKG_EXPORT void actor_SetLUThue(int *, void **args, void *self) {
    // Setting a range only changes the table's parameters; Build then computes the colours from
    // them. The saturation, value and alpha functions below follow the same two steps, each
    // leaving the other ranges as they are.
    vtkLookupTable *t = actor_of(self)->lookupTable;
    t->SetHueRange(float_arg(args, 0), float_arg(args, 1));
    t->Build();
}
VTK_PKG_EXPORT void actor_SetLUTsat(int *, void **args, void *self) {
    vtkLookupTable *t = actor_of(self)->lookupTable;
    t->SetSaturationRange(float_arg(args, 0), float_arg(args, 1));
    t->Build();
}
VTK_PKG_EXPORT void actor_SetLUTval(int *, void **args, void *self) {
    vtkLookupTable *t = actor_of(self)->lookupTable;
    t->SetValueRange(float_arg(args, 0), float_arg(args, 1));
    t->Build();
}
VTK_PKG_EXPORT void actor_SetLUTalpha(int *, void **args, void *self) {
    vtkLookupTable *t = actor_of(self)->lookupTable;
    t->SetAlphaRange(float_arg(args, 0), float_arg(args, 1));
    t->Build();
}

VTK_PKG_EXPORT void actor_SetDragable(int *, void **args, void *self) {
    actor_of(self)->SetDragable(int_arg(args, 0));
}

VTK_PKG_EXPORT int actor_GetDragable(int *, void **, void *self) {
    return actor_of(self)->actor->GetDragable();
}

VTK_PKG_EXPORT void actor_SetDragCB(int *dims, void **args, void *self) {
    // Drag and pick use the same handler, but each call makes a record of its own, so either
    // callback can be replaced without touching the other's memory.
    sRuxPickCB_Names_t *r = callback_record(dims, args);
    if (r)
        actor_of(self)->SetUserDragMethod(RuxPickCB_ByName, r, Free_RuxPickCB_Names);
    else
        actor_of(self)->SetUserDragMethod(nullptr, nullptr, nullptr);
}

VTK_PKG_EXPORT void actor_SetPosition(int *dims, void **args, void *self) {
    // A shorter array raises a script exception in dim_at_least and leaves the position unchanged.
    // A longer one is accepted, although the exception text speaks of exactly 3.
    if (dim_at_least(dims, args, 0, 3)) actor_of(self)->SetPosition(floats_arg(args, 0));
}

VTK_PKG_EXPORT void actor_GetPosition(int *dims, void **args, void *self) {
    // The result is written into the script's own array, so the length check is what keeps the
    // write within it.
    if (dim_at_least(dims, args, 0, 3)) actor_of(self)->GetPosition(floats_arg(args, 0));
}

VTK_PKG_EXPORT void actor_GetMatrix(int *dims, void **args, void *self) {
    // The script's array receives the 4 by 4 matrix, hence the 16 elements.
    if (dim_at_least(dims, args, 0, 16)) actor_of(self)->GetMatrix(floats_arg(args, 0));
}

VTK_PKG_EXPORT void actor_PrintSelf(int *, void **, void *self) {
    actor_of(self)->actor->PrintSelf(std::cerr, vtkIndent(0));
}

/* ---- CGlyphs ---- */

namespace {

CGlyphs *glyphs_of(void *self) { return static_cast<CGlyphs *>(self); }
CSurf *surf_of(void *self) { return static_cast<CSurf *>(self); }

} // namespace

VTK_PKG_EXPORT void glyphs_GlyphByComp(int *, void **args, void *self) {
    glyphs_of(self)->SetGlyphComp(int_arg(args, 0));
}
VTK_PKG_EXPORT void glyphs_GlyphByConst(int *, void **args, void *self) {
    glyphs_of(self)->SetGlyph(int_arg(args, 0));
}
VTK_PKG_EXPORT void glyphs_ScaleByComp(int *, void **args, void *self) {
    glyphs_of(self)->SetScaleComp(int_arg(args, 0));
}
VTK_PKG_EXPORT void glyphs_ScaleByConst(int *, void **args, void *self) {
    // This argument is read as a float, while glyphs_ScaleByComp reads an int. The args entries
    // carry no type, so the script side must pass the matching kind.
    glyphs_of(self)->SetScale(float_arg(args, 0));
}
VTK_PKG_EXPORT void glyphs_RotByComps(int *, void **args, void *self) {
    CGlyphs *g = glyphs_of(self);
    g->SetRotXComp(int_arg(args, 0));
    g->SetRotYComp(int_arg(args, 1));
    g->SetRotZComp(int_arg(args, 2));
}
VTK_PKG_EXPORT void glyphs_RotByConst(int *, void **args, void *self) {
    glyphs_of(self)->SetRot(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}
VTK_PKG_EXPORT int glyphs_GetPicked(int *, void **, void *self) {
    return glyphs_of(self)->GetPicked();
}
VTK_PKG_EXPORT void glyphs_Enable(int *, void **, void *self) { glyphs_of(self)->Enable(); }
VTK_PKG_EXPORT void glyphs_Disable(int *, void **, void *self) { glyphs_of(self)->Disable(); }

/* ---- CSurf ---- */

VTK_PKG_EXPORT void surf_AddTriangle(int *dims, void **args, void *self) {
    // AddTriangle receives no length, so the count has to be checked here. Too short an array is
    // ignored without an exception.
    if (count_arg(dims, args, 0) >= 3) surf_of(self)->AddTriangle(ints_arg(args, 0));
}

VTK_PKG_EXPORT void surf_AddPolygon(int *dims, void **args, void *self) {
    const int n = count_arg(dims, args, 0);
    if (n > 2) surf_of(self)->AddPolygon(ints_arg(args, 0), n);
}

VTK_PKG_EXPORT void surf_AddMesh(int *, void **args, void *self) {
    surf_of(self)->AddMesh(int_arg(args, 0), int_arg(args, 1), int_arg(args, 2));
}

VTK_PKG_EXPORT int surf_GetPickedCell(int *, void **, void *self) {
    return surf_of(self)->GetPickedCell();
}

/* As many of the picked ids as the array holds. */
VTK_PKG_EXPORT int surf_GetPickedPoints(int *dims, void **args, void *self) {
    int n = 0;
    const int *ids = surf_of(self)->GetPickedPoints(&n);
    const int room = count_arg(dims, args, 0);
    // With 8 picked points and room for 5, 5 are copied; with 3 picked, 3 are. A null id list
    // gives 0 whatever n says. The return value tells the script how many leading elements were
    // written; the rest keep their old contents.
    const int copied = !ids ? 0 : n < room ? n : room;
    if (copied > 0) std::memcpy(ints_arg(args, 0), ids, sizeof(int) * static_cast<size_t>(copied));
    return copied;
}

VTK_PKG_EXPORT int *surf_GetPickedPointsPtr(int *dims, void **, void *self) {
    int n = 0;
    const int *ids = surf_of(self)->GetPickedPoints(&n);
    // Unlike surf_GetPickedPoints, this sizes the block to the full number of ids, so nothing is
    // cut off. A null id list asks for 0 elements, and the copy is skipped when no block comes
    // back.
    int *block = answer_block<int>(dims, ids ? n : 0);
    if (block) std::memcpy(block, ids, sizeof(int) * static_cast<size_t>(n));
    return block;
}

VTK_PKG_EXPORT void surf_i_AddMeshes(int *dims, void **args, void *self) {
    // The count passed on is of elements, not of pairs; add_meshes does the pairing.
    add_meshes(surf_of(self), ints_arg(args, 0), count_arg(dims, args, 0));
}

VTK_PKG_EXPORT void surf_f_AddMeshes(int *dims, void **args, void *self) {
    add_meshes(surf_of(self), floats_arg(args, 0), count_arg(dims, args, 0));
}

/* ---- CHull ---- */

VTK_PKG_EXPORT void hull_SetRecursion(int *, void **args, void *self) {
    static_cast<CHull *>(self)->SetRecursion(int_arg(args, 0));
}

/* The actor methods that glyphs, surfaces and hulls share: representation, lighting, picking and dragging callbacks, position, matrix, lookup table and colour. */
#include <vtkActor.h>
#include <vtkLookupTable.h>
#include <vtkPolyDataMapper.h>

#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "method_units.h"
#include "pick_callbacks.h"
#include "rux_windows.h"
#include "scene_units.h"

namespace {

// The cast checks nothing at run time, so the object kept at the unit must really be a CActor. The
// exec functions below treat a null result as "no actor" and do nothing.
CActor *actor_of(unitptr u) { return static_cast<CActor *>(vtk_unit_object(u)); }

/* The one-scalar setters of the actor. */
template <void (CActor::*set)(float)>
int set_scalar(unitptr u) {
    // The setter is a template argument, so each instance is an ordinary function of the unit and
    // can be registered as a method without further data.
    if (CActor *a = actor_of(u)) (a->*set)(vtk_in(u, 0));
    return 0;
}
template <void (CActor::*set)(int)>
int set_switch(unitptr u) {
    if (CActor *a = actor_of(u)) (a->*set)(vtk_truncated(vtk_in(u, 0)));
    return 0;
}

using UserMethod = void (CActor::*)(void (*)(void *), void *, void (*)(void *));

/* A non-empty text becomes the actor's callback by name, run with this
 * method unit as the place its names are looked up from; an empty one
 * takes the callback away. */
int set_callback(unitptr u, UserMethod set) {
    // The previous callback is removed by the CActor setter through replace_observer, so setting a
    // new name replaces the old callback instead of adding a second one.
    CActor *a = actor_of(u);
    if (!a) return 0;
    const char *names = vtk_in_text(u, 0);
    if (!*names) {
        (a->*set)(nullptr, nullptr, nullptr);
        return 0;
    }
    auto *record = static_cast<sRuxPickCB_Names_t *>(std::malloc(sizeof(sRuxPickCB_Names_t)));
    // The callback runs long after this call, when the input text may have changed, so the record
    // needs its own copy.
    char *copy = strdup(names);
    // Either allocation may have failed. free accepts null, so both can be released without a
    // test, and the callback set earlier stays in force.
    if (!record || !copy) {
        std::free(record);
        std::free(copy);
        return 0;
    }
    record->unit = u;
    // From here the record goes to the observer. Free_RuxPickCB_Names is called when the callback
    // is replaced or the actor is deleted, so it must not be freed here.
    record->names = copy;
    (a->*set)(RuxPickCB_ByName, record, Free_RuxPickCB_Names);
    return 0;
}

/* Sets a range of the actor's automatic lookup table; a table the user
 * gave stays as it is. */
int set_lut_range(unitptr u, void (vtkLookupTable::*set)(double, double)) {
    CActor *a = actor_of(u);
    if (!a) return 0;
    (a->lookupTable->*set)(vtk_in(u, 0, 0), vtk_in(u, 0, 1));
    // Build recomputes the colours from the ranges, but VTK skips this when table values were set
    // by hand after the last build. That is how a user's table survives.
    a->lookupTable->Build();
    return 0;
}

} // namespace

extern "C" {

int exec_ActorSetWires(unitptr u) {
    if (CActor *a = actor_of(u)) a->SetWireframe();
    return 0;
}

int exec_ActorSetSurface(unitptr u) {
    if (CActor *a = actor_of(u)) a->SetSurface();
    return 0;
}

int exec_ActorSetOpacity(unitptr u) { return set_scalar<&CActor::SetOpacity>(u); }
int exec_ActorSetAmbient(unitptr u) { return set_scalar<&CActor::SetAmbient>(u); }
int exec_ActorSetDiffuse(unitptr u) { return set_scalar<&CActor::SetDiffuse>(u); }
int exec_ActorSetSpecular(unitptr u) { return set_scalar<&CActor::SetSpecular>(u); }
int exec_ActorSetPickable(unitptr u) { return set_switch<&CActor::SetPickable>(u); }
int exec_ActorSetDragable(unitptr u) { return set_switch<&CActor::SetDragable>(u); }
// The user's callback has priority 0 and the actor's own pick handling has 1, so CActor::Picked
// runs first.
int exec_ActorSetPickedCB(unitptr u) { return set_callback(u, &CActor::SetUserPickedMethod); }
int exec_ActorSetDragCB(unitptr u) { return set_callback(u, &CActor::SetUserDragMethod); }

// Reads three floats directly from the input's memory, so the input must be registered with that
// size. Unlike the opacity and lighting setters, SetPosition asks for no render, and the move
// shows with the next one.
int exec_ActorSetPosition(unitptr u) {
    if (CActor *a = actor_of(u)) a->SetPosition(static_cast<float *>(u->inp[0]->p[0]->adr));
    return 0;
}

int exec_ActorGetPosition(unitptr u) {
    if (CActor *a = actor_of(u)) a->GetPosition(static_cast<float *>(u->out[0]->p[0]->adr));
    return 0;
}

// Writes 16 floats into the output, row by row, so the translation is found at 3, 7 and 11.
int exec_ActorGetMatrix(unitptr u) {
    if (CActor *a = actor_of(u)) a->GetMatrix(static_cast<float *>(u->out[0]->p[0]->adr));
    return 0;
}

int exec_ActorSetLUT(unitptr u) {
    CActor *a = actor_of(u);
    if (!a) return 0;
    int n = 0;
    auto *rgba = static_cast<float *>(vtk_dyn_in(u, 0, n, "F"));
    // Four floats make one colour: 10 floats give 2 colours and the last two are ignored. Fewer
    // than four give 0, which brings back the automatic table of 256 entries.
    a->SetLookupTable(n / 4, rgba);
    return 0;
}

int exec_ActorSetLUTHue(unitptr u) { return set_lut_range(u, &vtkLookupTable::SetHueRange); }
int exec_ActorSetLUTSat(unitptr u) { return set_lut_range(u, &vtkLookupTable::SetSaturationRange); }
int exec_ActorSetLUTVal(unitptr u) { return set_lut_range(u, &vtkLookupTable::SetValueRange); }
int exec_ActorSetLUTAlpha(unitptr u) { return set_lut_range(u, &vtkLookupTable::SetAlphaRange); }

int exec_ActorSetLUTMapRange(unitptr u) {
    CActor *a = actor_of(u);
    // The range belongs to the mapper, not to the lookup table. A new CActor has no mapper yet,
    // and the call then has no effect.
    if (a && a->mapper) a->mapper->SetScalarRange(vtk_in(u, 0, 0), vtk_in(u, 0, 1));
    return 0;
}

int exec_ActorColorConstRUX(unitptr u) {
    CActor *a = actor_of(u);
    if (!a) return 0;
    // The colour number is first translated to an index of the colour table. Its components are
    // 0..255 and VTK wants 0..1, so 255, 140, 0 becomes 1, 0.549, 0.
    const int c = rux_to_gl_color(vtk_truncated(vtk_in(u, 0)));
    a->ColorConst(rux_cmap_to_red(c) / 255.0f, rux_cmap_to_green(c) / 255.0f,
                  rux_cmap_to_blue(c) / 255.0f);
    return 0;
}

// The inputs are passed on without scaling and are therefore expected in the range 0..1, unlike
// the table components used by ConstRUX.
int exec_ActorColorConstRGB(unitptr u) {
    if (CActor *a = actor_of(u)) a->ColorConst(vtk_in(u, 0, 0), vtk_in(u, 0, 1), vtk_in(u, 0, 2));
    return 0;
}

int exec_ActorColorPolyData(unitptr u) {
    if (CActor *a = actor_of(u)) a->ColorPolyData();
    return 0;
}

// Builds the containers Set, Get and Color below the actor's unit. The port sizes given here are
// what the exec functions rely on when they read or write arrays without checking: 3 for a
// position, 16 for the matrix. The result is the actor, or null when the unit has none.
void *add_actor_method_units(unitptr u) {
    CActor *a = actor_of(u);
    unitptr set = vtk_container_in(u, "Set");
    vtk_method_in(set, "Wires", exec_ActorSetWires);
    vtk_method_in(set, "Surface", exec_ActorSetSurface);
    vtk_method_in(set, "Opacity", exec_ActorSetOpacity, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Ambient", exec_ActorSetAmbient, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Diffuse", exec_ActorSetDiffuse, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Specular", exec_ActorSetSpecular, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Pickable", exec_ActorSetPickable, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "PickedCB", exec_ActorSetPickedCB, RUX_INP, RUX_STRING, 10);
    vtk_method_in(set, "Dragable", exec_ActorSetDragable, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "DragCB", exec_ActorSetDragCB, RUX_INP, RUX_STRING, 10);
    vtk_method_in(set, "Position", exec_ActorSetPosition, RUX_INP, RUX_FLOAT, 3);
    unitptr lut = vtk_method_in(set, "LUT", exec_ActorSetLUT, RUX_INP, RUX_SPECIAL, "F");
    if (lut) {
        // LUT is a method and a container at once: run by itself it sets the table, and its
        // members set the ranges. It must become a container before members are put into it.
        vtk_make_class_container(lut);
        vtk_method_in(lut, "hue", exec_ActorSetLUTHue, RUX_INP, RUX_SCALAR, 2);
        vtk_method_in(lut, "sat", exec_ActorSetLUTSat, RUX_INP, RUX_SCALAR, 2);
        vtk_method_in(lut, "val", exec_ActorSetLUTVal, RUX_INP, RUX_SCALAR, 2);
        vtk_method_in(lut, "alpha", exec_ActorSetLUTAlpha, RUX_INP, RUX_SCALAR, 2);
        vtk_method_in(lut, "map_range", exec_ActorSetLUTMapRange, RUX_INP, RUX_SCALAR, 2);
    }
    unitptr get = vtk_container_in(u, "Get");
    vtk_method_in(get, "Position", exec_ActorGetPosition, RUX_OUT, RUX_FLOAT, 3);
    vtk_method_in(get, "Matrix", exec_ActorGetMatrix, RUX_OUT, RUX_FLOAT, 16);
    unitptr color = vtk_container_in(u, "Color");
    vtk_method_in(color, "ConstRUX", exec_ActorColorConstRUX, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(color, "ConstRGB", exec_ActorColorConstRGB, RUX_INP, RUX_SCALAR, 3);
    vtk_method_in(color, "PolyData", exec_ActorColorPolyData);
    return a;
}

} // extern "C"

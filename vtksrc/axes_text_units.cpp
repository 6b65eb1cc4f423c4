/* The axes and text units: class containers over a CAxes or a CText that find their render unit (and, for axes, their poly data unit) by name through target-naming slots. */
#include "actors.h"
#include "method_units.h"
#include "render_engines.h"
#include "scene_units.h"
#include "text_set.h"

namespace {

// Builds the axes and text units and passes their pin values on to a CAxes or CText. Each builder
// makes the object, has holder store it in a unit, then adds the target slots and the method units
// whose exec functions fetch the object again and call one setter or write its fields. The type
// under which an object is stored must be the one it is read back with: CActor first for axes,
// CText itself for texts. Slot changes arrive at the notify functions, which move the object to
// another engine or poly data.
CAxes *axes_of(unitptr u) {
    return static_cast<CAxes *>(static_cast<CActor *>(vtk_unit_object(u)));
}
// A CText is stored under its own type, so there is no step through CActor here.
CText *text_of(unitptr u) { return static_cast<CText *>(vtk_unit_object(u)); }

/* The pinless unit holding the object; the object goes again without one. */
template <class Object>
unitptr holder(Object *o, const char *routine, int (*remove)(unitptr), unitptr host) {
    // The address is stored as an Object pointer, so the type the caller passes decides how it
    // must be cast back later.
    unitptr u = vtk_object_unit(o, host);
    if (!u) {
        rux_warning("%S: failed to create unit!", routine);
        // For axes, Object is CActor, and the virtual destructor still runs the whole of CAxes's.
        delete o;
        return nullptr;
    }
    u->remove = remove;
    vtk_make_class_container(u);
    return u;
}

/* One-scalar setters of the axes, truncated or not. */
template <void (CAxes::*set)(int)>
int axes_switch(unitptr u) {
    // The setter is a template argument, so one body serves every whole-number switch; a unit
    // without an object does nothing.
    if (CAxes *a = axes_of(u)) (a->*set)(vtk_truncated(vtk_in(u, 0)));
    return 0;
}
template <void (CAxes::*set)(float)>
int axes_scalar(unitptr u) {
    if (CAxes *a = axes_of(u)) (a->*set)(vtk_in(u, 0));
    return 0;
}
template <void (CAxes::*set)(float, float, float)>
int axes_colour(unitptr u) {
    // Red, green and blue are three elements of a single pin, not three pins.
    if (CAxes *a = axes_of(u)) (a->*set)(vtk_in(u, 0, 0), vtk_in(u, 0, 1), vtk_in(u, 0, 2));
    return 0;
}

/* The text number of field i. */
int number(unitptr u, int i) { return vtk_truncated(vtk_in(u, i)); }

} // namespace

extern "C" {

/* ---- axes -------------------------------------------------------------- */

void notify_axes_of_render_engine(unitptr slot, unitptr target) {
    // A null engine is passed on as well: CAxes::SetRender then takes the box and the axes out of
    // the old engine and clears that engine's pointer to them.
    if (CAxes *a = static_cast<CAxes *>(static_cast<CActor *>(vtk_slot_owner_object(slot))))
        a->SetRender(vtk_engine_of_target(target));
}

// With a null poly data the axes keep their present bounds until the next SetBounds(), which then
// measures the visible scene.
void notify_axes_of_polydata(unitptr slot, unitptr target) {
    if (CAxes *a = static_cast<CAxes *>(static_cast<CActor *>(vtk_slot_owner_object(slot))))
        a->SetPolyData(vtk_poly_data_of_target(target));
}

/* A flat extent on any axis asks for bounds taken from the points. */
int exec_AxesSetBounds(unitptr u) {
    CAxes *a = axes_of(u);
    if (!a) return 0;
    float b[6];
    for (int k = 0; k < 6; ++k) b[k] = vtk_in(u, 0, k);
    // The test is for exact equality on any one axis: 0 10 0 5 0 0 refits to the data, while 0 10
    // 0 5 0 2 is taken as fixed bounds, after which the engine no longer refits these axes.
    if (b[0] == b[1] || b[2] == b[3] || b[4] == b[5])
        a->SetBounds();
    else
        a->SetBounds(b);
    return 0;
}

int exec_AxesSetLabels(unitptr u) {
    if (CAxes *a = axes_of(u))
        a->SetLabels(vtk_in_text(u, 0), vtk_in_text(u, 1), vtk_in_text(u, 2));
    return 0;
}

int exec_AxesSetNumLabels(unitptr u) { return axes_switch<&CAxes::SetNumLabels>(u); }
int exec_AxesSetScaling(unitptr u) { return axes_switch<&CAxes::SetScaling>(u); }
int exec_AxesSetFlyMode(unitptr u) { return axes_switch<&CAxes::SetFlyMode>(u); }
int exec_AxesSetVisibility(unitptr u) { return axes_switch<&CAxes::SetVisibility>(u); }
int exec_AxesSetCornerOffset(unitptr u) { return axes_scalar<&CAxes::SetCornerOffset>(u); }
int exec_AxesSetColorAxes(unitptr u) { return axes_colour<&CAxes::SetColorAxes>(u); }
int exec_AxesSetColorCube(unitptr u) { return axes_colour<&CAxes::SetColorCube>(u); }

int exec_AxesSetLabelFormat(unitptr u) {
    // CAxes checks the text before use: "%-6.3g" is accepted, while "%d" or two conversions bring
    // a warning and leave the old format in force.
    if (CAxes *a = axes_of(u)) a->SetLabelFormat(vtk_in_text(u, 0));
    return 0;
}

int exec_AxesSetFontFactor(unitptr u) {
    CAxes *a = axes_of(u);
    if (!a) return 0;
    a->SetFontFactor(vtk_in(u, 0));
    // The VTK setter does nothing when the factor is unchanged; Update marks the axes as modified
    // in either case.
    a->Update();
    return 0;
}

int ctrl_axes(int, unitptr) { return 0; }
int load_axes(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_axes(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }
// A unit counts as axes when its remove callback is remove_axes, so that function must not be
// shared with another kind.
int rux_is_axes_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_axes; }

// The type matches the CActor pointer stored by the builder. The virtual destructor leads to
// CAxes's, which leaves the engine and the poly data before freeing the VTK objects.
int remove_axes(unitptr u) { return vtk_remove_object_unit<CActor>(u); }

unitptr axes(const char *render_engine, const char *poly_data, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    auto *object = new CAxes;
    // The cast makes holder store a CActor address, which is what axes_of and the two notify
    // functions cast from.
    unitptr u = holder(static_cast<CActor *>(object), "axes", remove_axes, host);
    if (!u) return nullptr;
    vtk_target_slot(u, "render_engine", render_engine, nullptr, notify_axes_of_render_engine);
    vtk_target_slot(u, "polydata", poly_data, nullptr, notify_axes_of_polydata);
    unitptr set = vtk_container_in(u, "Set");
    vtk_method_in(set, "Bounds", exec_AxesSetBounds, RUX_INP, RUX_SCALAR, 6);
    // Three separate text pins in the order x, y, z, read by index in exec_AxesSetLabels.
    vtk_method_in(set, "Labels", exec_AxesSetLabels, RUX_INP, RUX_STRING, 10, RUX_INP, RUX_STRING,
                  10, RUX_INP, RUX_STRING, 10);
    vtk_method_in(set, "Num_Labels", exec_AxesSetNumLabels, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Scaling", exec_AxesSetScaling, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Fly_Mode", exec_AxesSetFlyMode, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Label_Format", exec_AxesSetLabelFormat, RUX_INP, RUX_STRING, 10);
    vtk_method_in(set, "Font_Factor", exec_AxesSetFontFactor, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Corner_Offset", exec_AxesSetCornerOffset, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Visibility", exec_AxesSetVisibility, RUX_INP, RUX_SCALAR, 1);
    // "Color" sits inside "Set", so its two methods are one level deeper than the other setters.
    unitptr color = vtk_container_in(set, "Color");
    vtk_method_in(color, "Axes", exec_AxesSetColorAxes, RUX_INP, RUX_SCALAR, 3);
    vtk_method_in(color, "Cube", exec_AxesSetColorCube, RUX_INP, RUX_SCALAR, 3);
    u->ctrl = ctrl_axes;
    u->load = load_axes;
    u->save = save_axes;
    label(u, "Axes");
    return u;
}

/* ---- texts ------------------------------------------------------------- */

/* Texts stay in the engine they were added to; those still waiting to
 * enter it do so now, held by its renderer, so that none is left behind as
 * a bare address once the text set lets go of it. */
void notify_text_of_render_engine(unitptr slot, unitptr target) {
    CText *t = static_cast<CText *>(vtk_slot_owner_object(slot));
    if (!t) return;
    CRender *engine = vtk_engine_of_target(target);
    // Done before SetRender, while t->engine still names the old engine. A null target counts as a
    // change too, whereas binding the same engine again skips this step.
    if (t->engine && t->engine != engine) t->engine->Update(RUX_UPDATE_ADD_PROPS);
    t->SetRender(engine);
}

// The text is pin 0 and the position pin 1, although AddText takes the coordinates first. Without
// an object the output keeps its value.
int exec_TextAdd(unitptr u) {
    if (CText *t = text_of(u))
        vtk_out(u, 0) = static_cast<float>(
            t->AddText(vtk_in(u, 1, 0), vtk_in(u, 1, 1), vtk_in(u, 1, 2), vtk_in_text(u, 0)));
    return 0;
}

int exec_TextRemove(unitptr u) {
    if (CText *t = text_of(u)) t->Remove();
    return 0;
}

int exec_TextAdd2D(unitptr u) {
    if (CText *t = text_of(u))
        vtk_out(u, 0) =
            static_cast<float>(t->AddText2D(vtk_in(u, 1, 0), vtk_in(u, 1, 1), vtk_in_text(u, 0)));
    return 0;
}

int exec_TextRemove2D(unitptr u) {
    if (CText *t = text_of(u)) t->Remove2D();
    return 0;
}

int exec_TextSetString(unitptr u) {
    // In the setters for a single text, pin 0 holds the new value and pin 1 the number of the
    // text.
    if (CText *t = text_of(u)) t->SetString(number(u, 1), vtk_in_text(u, 0));
    return 0;
}

int exec_TextSetString2D(unitptr u) {
    if (CText *t = text_of(u)) t->SetString2D(number(u, 1), vtk_in_text(u, 0));
    return 0;
}

int exec_TextSetScale(unitptr u) {
    if (CText *t = text_of(u)) t->SetScale(number(u, 1), vtk_in(u, 0));
    return 0;
}

int exec_TextSetDefaultScale(unitptr u) {
    // The default is written straight into the field, so no CText method runs and no text number
    // is needed.
    if (CText *t = text_of(u)) t->scale = vtk_in(u, 0);
    return 0;
}

int exec_TextSetMode(unitptr u) {
    // The mode, too, is only stored in its field, after truncation to a whole number.
    if (CText *t = text_of(u)) t->mode = vtk_truncated(vtk_in(u, 0));
    return 0;
}

int exec_TextSetColorRGB(unitptr u) {
    if (CText *t = text_of(u))
        t->SetColor(number(u, 1), vtk_in(u, 0, 0), vtk_in(u, 0, 1), vtk_in(u, 0, 2));
    return 0;
}

int exec_TextSetDefaultColor(unitptr u) {
    CText *t = text_of(u);
    if (!t) return 0;
    // The three fields are written directly, in contrast to "ColorRGB", which goes through
    // SetColor with a text number.
    t->red = vtk_in(u, 0, 0);
    t->green = vtk_in(u, 0, 1);
    t->blue = vtk_in(u, 0, 2);
    return 0;
}

int exec_TextSetPos(unitptr u) {
    if (CText *t = text_of(u))
        t->SetPos(number(u, 1), vtk_in(u, 0, 0), vtk_in(u, 0, 1), vtk_in(u, 0, 2));
    return 0;
}

int ctrl_text(int, unitptr) { return 0; }
int load_text(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_text(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }
int rux_is_text_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_text; }

// Uses CText because that is the pointer type the builder stored.
int remove_text(unitptr u) { return vtk_remove_object_unit<CText>(u); }

unitptr text(const char *render_engine, unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    unitptr u = holder(new CText, "text", remove_text, host);
    if (!u) return nullptr;
    // A text unit has just this one slot, as its texts come from pins and not from a poly data.
    vtk_target_slot(u, "render_engine", render_engine, nullptr, notify_text_of_render_engine);
    // The pin order here fixes the indices used in exec_TextAdd: text 0, position 1, and the
    // result as output 0.
    vtk_method_in(u, "Add", exec_TextAdd, RUX_INP, RUX_STRING, 10, RUX_INP, RUX_SCALAR, 3, RUX_OUT,
                  RUX_SCALAR, 1);
    vtk_method_in(u, "Remove", exec_TextRemove);
    // Two coordinates instead of the three of "Add", matching the two elements that exec_TextAdd2D
    // reads.
    vtk_method_in(u, "Add2D", exec_TextAdd2D, RUX_INP, RUX_STRING, 10, RUX_INP, RUX_SCALAR, 2,
                  RUX_OUT, RUX_SCALAR, 1);
    vtk_method_in(u, "Remove2D", exec_TextRemove2D);
    unitptr set = vtk_container_in(u, "Set");
    vtk_method_in(set, "String", exec_TextSetString, RUX_INP, RUX_STRING, 10, RUX_INP, RUX_SCALAR,
                  1);
    vtk_method_in(set, "String2D", exec_TextSetString2D, RUX_INP, RUX_STRING, 10, RUX_INP,
                  RUX_SCALAR, 1);
    vtk_method_in(set, "Scale", exec_TextSetScale, RUX_INP, RUX_SCALAR, 1, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Default_Scale", exec_TextSetDefaultScale, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "Mode", exec_TextSetMode, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "ColorRGB", exec_TextSetColorRGB, RUX_INP, RUX_SCALAR, 3, RUX_INP,
                  RUX_SCALAR, 1);
    vtk_method_in(set, "Default_Color", exec_TextSetDefaultColor, RUX_INP, RUX_SCALAR, 3);
    // Value first and text number second, the pin order that number(u, 1) in the exec function
    // counts on.
    vtk_method_in(set, "Pos", exec_TextSetPos, RUX_INP, RUX_SCALAR, 3, RUX_INP, RUX_SCALAR, 1);
    u->ctrl = ctrl_text;
    u->load = load_text;
    u->save = save_text;
    label(u, "Text");
    return u;
}

} // extern "C"

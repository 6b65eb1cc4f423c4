/* The icon forms of the folder "vtk": each creation form records the unit's template line, makes the unit in its host and registers the icon forms of the unit's methods; the parameter functions fill a method's inputs from its parameter dialog. */
#include "vtk_forms.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "c_literal.h"
#include "form_values.h"
#include "icon_info.h"
#include "icons.h"
#include "render_units.h"
#include "scene_units.h"

/* The forms run only in the editor, which brings these; the same library
 * is also the package "vtk" that any program imports, where they are
 * absent: the references are weak, so that loading it binds without them. */
#pragma weak FVAL
#pragma weak IVAL
#pragma weak TVAL
#pragma weak INFO_FOR_INP
#pragma weak INFO_FOR_OUT
#pragma weak SET_INFO_FOR_METHOD
#pragma weak guDialogWindow
#pragma weak vyr_iconform_for_method
#pragma weak VyrCStringLiteral

namespace {

/* One method icon form: the method's path, its description, and the
 * parameter function and dialog, or none. */
struct MethodForm {
    // A path names a submenu level per colon, as in "Set:LUT:hue". In the tables below parameters
    // and parameter_format are either both set or both null, the latter for methods without a
    // dialog; keep them paired when adding a row.
    const char *path, *description;
    int (*parameters)(int, int, RuxIconDef_ *, unitptr);
    const char *parameter_format;
};

// N is deduced from the table passed in, so a new row is registered without a count to adjust
// elsewhere.
template <size_t N>
void register_forms(const MethodForm (&forms)[N]) {
    // The parameter function travels as a plain void (*)(void); whoever calls it must cast it back
    // to the signature of MethodForm::parameters first, as calling it through any other type is
    // undefined.
    for (const MethodForm &f : forms)
        vyr_iconform_for_method(f.path, f.description,
                                reinterpret_cast<void (*)(void)>(f.parameters), f.parameter_format);
}

// clang-format off
const MethodForm kRenderForms[] = {
    {"Update", " Updates render window content with recently %n added / removed actors. %n", nullptr, nullptr},
    {"Reset_Camera", " Resets camera position such that all actors are visible. %n", nullptr, nullptr},
    {"Set:Backgnd", " Set background color of render window. %n", _fun3_Set3Floats, " RGB values: %0.5f %0.5f %0.7f %n"},
    {"Camera:Set:View", " Initialize camera's view transform %n from position, focal point and view up.%n", nullptr, nullptr},
    {"Camera:Set:Orientation", " Change camera's orientation relative to %n a standard basis transform %n", _fun3_Set3Floats, " elevation: %-180:180:0f %n azimuth:   %-180:180:0f %n distance:  %0.002:1e8:2f %n"},
};

// Component numbers use the Ints functions although the pins hold floats: the entry is cut to a
// whole number and then stored as a float, so 2 arrives as 2.0.
const MethodForm kPolyDataForms[] = {
    {"Update:Points", " Update set of internally stored VTK points. %n", nullptr, nullptr},
    {"Update:Colors", " Update colors according to currently set color component. %n", nullptr, nullptr},
    {"Set:Data", " Set data array for VTK points. %n", nullptr, nullptr},
    {"Set:Axes", " Set XYZ axis for VTK points - corresponding to columns of the data array. %n", _fun3_Set3Ints, " Component for x-axis: %0i %n Component for y-axis: %1i %n Component for z-axis: %2i %n"},
    {"Set:CompLUT", " Set component for color lookup table. %n", _fun3_Set1Int, " Component to use for LUT: %0i %n"},
    {"Set:CompsRGB", " Set components for RGB triples. %n", _fun3_Set3Ints, " Component for R value : %0i %n Component for G value : %1i %n Component for B value : %2i %n"},
    {"Get:Bounds", " Get bounds of corresponding polydata set. %n", nullptr, nullptr},
};

// The parameter function must suit the pins of the method's first input field. Set:Position is the
// one row with _fun3_Set3FloatVec, for a single pin holding three floats; the other numeric rows
// fill one scalar pin per entry.
const MethodForm kActorForms[] = {
    {"Set:Wires", " Draw wireframed actor. %n", nullptr, nullptr},
    {"Set:Surface", " Draw solid actor. %n", nullptr, nullptr},
    {"Set:Opacity", " Set opacity of actor. %n", _fun3_Set1Float, " Opacity of actor: %1.0f %n"},
    {"Set:Pickable", " make actor pickable or not. %n", _fun3_Set1Int, " actor %0:1:1:14b%lnot~pickable|pickable %n"},
    {"Set:PickedCB", " change callback, which is called if actor got picked. %n", _fun3_Set1String, " callback: %n  %40t %n"},
    {"Set:Dragable", " make actor dragable or not. %n", _fun3_Set1Int, " actor %0:1:1:14b%lnot~dragable|dragable %n"},
    {"Set:DragCB", " change callback, which is called while actor is dragged. %n", _fun3_Set1String, " callback: %n  %40t %n"},
    {"Set:Position", " set position of actor. %n", _fun3_Set3FloatVec, " position: %0f %0f %0f %n "},
    {"Color:ConstRUX", " Set color for actor according to RUX color scheme. %n", _fun3_Set1Int, " RUX color for actor: %2i %n"},
    {"Color:ConstRGB", " Set color for actor by RGB triple.%n", _fun3_Set3Floats, " RGB color triple for actor: %1.0f %0.0f %0.0f %n"},
    {"Color:PolyData", " Color actor according to their corresponding polydata set. %n", nullptr, nullptr},
    {"Set:LUT", " specify LUT values (RGBA-Tuples) for user defined LUT. %n Alternatively use methods inside to change properties %n of automatic LUT. %n Specifying a NULL pointer here, deletes the user LUT. %n", _fun3_Set2Floats, " %0.0f - %1.0f %n"},
    {"Set:LUT:hue", " set hue range (for automatic LUT) %n", _fun3_Set2Floats, " %0.0f - %1.0f %n"},
    {"Set:LUT:sat", " set saturation range (for automatic LUT) %n", _fun3_Set2Floats, " %0.0f - %1.0f %n"},
    {"Set:LUT:val", " set value range (for automatic LUT) %n", _fun3_Set2Floats, " %0.0f - %1.0f %n"},
    {"Set:LUT:alpha", " set alpha (opaqueness) range (for automatic LUT) %n", _fun3_Set2Floats, " %0.0f - %1.0f %n"},
};

// In CGlyphs::GlyphMethod type 1 is the sphere, 2 the cylinder, 3 the cone and other values the
// cube. The ByComp and ByConst rows are not exclusive for scale and rotation: there both the
// component's value and the constant take effect.
const MethodForm kGlyphsForms[] = {
    {"Glyph:ByComp", " Use component of polydata set to choose glyph type. %n", _fun3_Set1Int, " Component for glyph type: %0i %n"},
    {"Glyph:ByConst", " Use constant glyph type for all glyphs. %n", _fun3_Set1Int, " Object type for glyphs: %0i %n"},
    {"Scale:ByComp", " Scale glyphs with component of corresponding polydata set. %n", _fun3_Set1Int, " Scale glyphs by component: %0i %n"},
    {"Scale:ByConst", " Scale glyphs with constant factor. %n", _fun3_Set1Float, " Scale glyphs by factor: %1.0f %n"},
    {"Rot:ByComps", " Rotate glyphs according to components of polydata set. %n", _fun3_Set3Ints, " x rotate glyphs by component (neg for none): %0i %n y rotate glyphs by component (neg for none): %1i %n z rotate glyphs by component (neg for none): %2i %n"},
    {"Rot:ByConst", " Rotate glyphs by constant factor. %n", _fun3_Set3Floats, " x rotate glyphs by degrees: %0.0f %n y rotate glyphs by degrees: %0.0f %n z rotate glyphs by degrees: %0.0f %n"},
    {"Get:Picked", " return index of data point corresponding to picked glyhp %n", nullptr, nullptr},
};

const MethodForm kSurfForms[] = {
    {"Add:Triangle", " add a surface between three data points %n", _fun3_Set3Ints, " indices of three data points %n"},
    {"Add:Polygon", " add a surface between data points %n", nullptr, nullptr},
    {"Add:Mesh", " add surfaces supposing a 2d-mesh structure of the data points %n", nullptr, nullptr},
    {"Add:Meshes", " add mesh surfaces according to given grid sizes %n", nullptr, nullptr},
    {"Get:Picked", " return indeces of data points adjacent to picked surface piece %n", nullptr, nullptr},
};
// clang-format on

/* The pin descriptions of the render unit's methods. */
void describe_render_pins() {
    // The INFO calls carry only a field number and a text, so each group relies on the
    // SET_INFO_FOR_METHOD call before it; keep the groups together. Methods without a row in
    // kRenderForms, such as Camera:Get:View, are described here too. A text with line breaks
    // describes several pins of one field, one line per pin.
    SET_INFO_FOR_METHOD("Camera:Set:View");
    INFO_FOR_INP(0, "camera position");
    INFO_FOR_INP(1, "focal point");
    INFO_FOR_INP(2, "view up");
    SET_INFO_FOR_METHOD("Camera:Get:View");
    INFO_FOR_OUT(0, "camera position");
    INFO_FOR_OUT(1, "focal point");
    INFO_FOR_OUT(2, "view up");
    SET_INFO_FOR_METHOD("Camera:Set:Orientation");
    INFO_FOR_INP(0, "elevation\nazimuth\ndistance");
    SET_INFO_FOR_METHOD("Camera:Get:Orientation");
    INFO_FOR_OUT(0, "elevation\nazimuth\ndistance");
    SET_INFO_FOR_METHOD("Event:Mouse");
    INFO_FOR_INP(0, "event position");
    INFO_FOR_INP(1, "mouse button states");
    SET_INFO_FOR_METHOD("Event:Mask");
    INFO_FOR_INP(0, "set 1 to enable move callback");
    INFO_FOR_INP(1, "set 1 to enable\n left down/up\n middle down/up\n right down/up");
}

/* The unit's line of generated code: its variable is assigned what its
 * constructor answers for the dialog's entries and the host ("@k" is text
 * entry k as a literal, "$k" numeric entry k, "@" the host). */
void record_template(const char *line) {
    // SRCLINE is tested because it may be null, and then nothing is recorded. The line goes
    // through "%s" so that a percent sign in it is not taken for a format directive.
    if (SRCLINE) SRCLINE("%s", line);
}

/* The window name of a placement text as the body of a C literal, for a
 * template line: the generator writes the window's own position and size
 * after it. */
std::string placement_name_literal(const char *placement) {
    // Keeps what stands before the first space: "RUX:plot 10 20 400 300" gives "RUX:plot". Without
    // a space find answers npos and substr keeps the whole text.
    std::string name = placement;
    name = name.substr(0, name.find(' '));
    // The weak reference is null where the editor is absent, and the name then falls back to a
    // bare "RUX:". The literal is heap memory owned by this function, so it is copied into a
    // string before it is freed; freeing null does nothing.
    char *body = VyrCStringLiteral ? VyrCStringLiteral(name.c_str()) : nullptr;
    const std::string out = body ? body : "RUX:";
    std::free(body);
    return out;
}

/* A text entry of the dialog, "" when it has none. */
const char *text_entry(int k) {
    // Callers build a std::string from the answer or pass it on as a C string, and a std::string
    // must not be made from null.
    const char *t = TVAL(k);
    return t ? t : "";
}

/* Whether the parameter dialog has numeric entry i (its values field). */
bool has_number(int i) {
    // The tests run from the outside in: the dialog must be a unit, have an output field and hold
    // a pin i there before that pin's type is read. Only a scalar pin, type 's', counts as a
    // numeric entry.
    unitptr d = guDialogWindow;
    if (is_not_unit(d) || d->nout < 1 || !d->out[0] || i < 0 || i >= d->out[0]->np) return false;
    return t_of_p(d->out[0]->p[i]) == 's';
}

/* Pin k of the method's first input field, when it is of the type. */
pin *first_field_pin(unitptr m, int k, int type) {
    // Callers write straight through the pin's address, so a pin is answered only if the unit, its
    // field, the pin, its type and its data address all check out. k has no lower check and must
    // not be negative.
    if (is_not_unit(m) || m->ninp < 1 || !m->inp[0] || k >= m->inp[0]->np) return nullptr;
    pin *p = m->inp[0]->p[k];
    return p && t_of_p(p) == type && get_adr(p) ? p : nullptr;
}

/* Numeric entries 0 .. n-1 into scalar pins 0 .. n-1, truncated or not. */
int set_scalars(unitptr m, int n, bool truncate) {
    // For n = 3 and entries 4, 5, 6 the pins 0, 1, 2 of the field become 4.0, 5.0, 6.0.
    for (int k = 0; k < n; ++k) {
        pin *p = first_field_pin(m, k, 's');
        // Each pin is handled on its own: a missing or differently typed pin, or one without a
        // dialog entry, keeps its value while the others are still set.
        if (!p || !has_number(k)) continue;
        *static_cast<float *>(get_adr(p)) = truncate ? static_cast<float>(IVAL(k)) : FVAL(k);
    }
    return 0;
}

} // namespace

extern "C" {

// These five differ only in how many pins they fill and whether entries are truncated; all the
// checks are in set_scalars, so a null or unsuitable method unit changes nothing.
int _fun3_Set3Ints(int, int, RuxIconDef_ *, unitptr m) { return set_scalars(m, 3, true); }
int _fun3_Set1Int(int, int, RuxIconDef_ *, unitptr m) { return set_scalars(m, 1, true); }
int _fun3_Set3Floats(int, int, RuxIconDef_ *, unitptr m) { return set_scalars(m, 3, false); }
int _fun3_Set2Floats(int, int, RuxIconDef_ *, unitptr m) { return set_scalars(m, 2, false); }
int _fun3_Set1Float(int, int, RuxIconDef_ *, unitptr m) { return set_scalars(m, 1, false); }

int _fun3_Set3FloatVec(int, int, RuxIconDef_ *, unitptr m) {
    pin *p = first_field_pin(m, 0, 'f');
    // The three values go into one vector pin, so its dimension is checked first; with fewer than
    // three elements the writes below would run past its data.
    if (!p || dim_of_p(p) < 3) return 0;
    auto *v = static_cast<float *>(get_adr(p));
    for (int k = 0; k < 3; ++k)
        if (has_number(k)) v[k] = FVAL(k);
    return 0;
}

int _fun3_Set1String(int, int, RuxIconDef_ *, unitptr m) {
    const char *t = TVAL(0);
    // The pin is looked up only to make sure that field 0, pin 0 is a text pin; RuxInpStrCpy then
    // does the storing by field and pin number.
    if (t && first_field_pin(m, 0, 't')) RuxInpStrCpy(m, 0, 0, t);
    return 0;
}

// No unit is passed along. The creation forms here call this after their constructor has returned,
// and before registering the forms of their own kind.
void add_actor_iconforms(void) { register_forms(kActorForms); }

unitptr _fun1_render(int, int, RuxIconDef_ *, unitptr host) {
    // Numeric entries count in the order of the dialog: width, height, then x and y. The position
    // is used only by the window branch below.
    const int width = IVAL(0), height = IVAL(1), x = IVAL(2), y = IVAL(3);
    unitptr u = nullptr;
    // Entry 4 is the switch between window and off screen. The template's $0 and $1 are the same
    // entries as width and height, so the generated program makes a unit of the size made here.
    if (IVAL(4) == 1) {
        record_template("$ = renderOS($0,$1,@);\n");
        u = renderOS(width, height, host);
    } else {
        // vyr_window_placement may be null; the fallback then writes the same kind of text itself,
        // for example "RUX:plot 10 20 400 300", cut to the buffer's size if it is too long.
        char placement[RUX_PLACEMENT_MAX];
        const char *title = text_entry(0);
        if (vyr_window_placement)
            vyr_window_placement(placement, title, x, y, width, height);
        else
            std::snprintf(placement, sizeof placement, "RUX:%s %d %d %d %d", title, x, y, width,
                          height);
        const std::string options = text_entry(5);
        // SRCLINE is called directly since this line has a name to fill in, while record_template
        // takes finished lines only. The name is taken from the placement text, not from the raw
        // title.
        if (SRCLINE)
            SRCLINE("$ = render(\"%s $x $y $w $h\",@5,@);\n", placement_name_literal(placement).c_str());
        u = render(placement, options.c_str(), host);
    }
    // Both branches meet here, so window and off screen renders get the same method forms and pin
    // descriptions.
    register_forms(kRenderForms);
    describe_render_pins();
    return u;
}

// The pattern of the creation forms: record the line, construct the unit in the host, register its
// method forms, answer the unit.
unitptr _fun1_polydata(int, int, RuxIconDef_ *, unitptr host) {
    record_template("$ = polydata(@);\n");
    unitptr u = polydata(host);
    register_forms(kPolyDataForms);
    return u;
}

unitptr _fun1_glyphs(int, int, RuxIconDef_ *, unitptr host) {
    // The placeholders must name the same entries as the reads below (@0 the render engine, @1 the
    // poly data); otherwise the saved program would build a different unit from the one in the
    // editor.
    record_template("$ = glyphs(@0,@1,@);\n");
    // Both names are copied, so neither depends on the dialog's own storage while the unit is
    // constructed.
    const std::string engine = text_entry(0), poly_data = text_entry(1);
    unitptr u = glyphs(engine.c_str(), poly_data.c_str(), host);
    add_actor_iconforms();
    register_forms(kGlyphsForms);
    return u;
}

unitptr _fun1_surf(int, int, RuxIconDef_ *, unitptr host) {
    // Takes the same two names in the same order as glyphs, then adds the forms for building and
    // picking surface pieces to the shared actor forms.
    record_template("$ = surf(@0,@1,@);\n");
    const std::string engine = text_entry(0), poly_data = text_entry(1);
    unitptr u = surf(engine.c_str(), poly_data.c_str(), host);
    add_actor_iconforms();
    register_forms(kSurfForms);
    return u;
}

unitptr _fun1_hull(int, int, RuxIconDef_ *, unitptr host) {
    // Text and numeric entries are counted separately: @0 and @1 are the two names, while $0 is
    // the first number, the recursions read by IVAL(0). Hulls get the shared actor forms and none
    // of their own.
    record_template("$ = hull(@0,@1,$0,@);\n");
    const std::string engine = text_entry(0), poly_data = text_entry(1);
    unitptr u = hull(engine.c_str(), poly_data.c_str(), IVAL(0), host);
    add_actor_iconforms();
    return u;
}

unitptr _fun1_axes(int, int, RuxIconDef_ *, unitptr host) {
    // Axes register no method forms, not even those of the actors, so the new unit is answered
    // directly.
    record_template("$ = axes(@0,@1,@);\n");
    const std::string engine = text_entry(0), poly_data = text_entry(1);
    return axes(engine.c_str(), poly_data.c_str(), host);
}

unitptr _fun1_text(int, int, RuxIconDef_ *, unitptr host) {
    // Needs only a render engine, hence a single name and no poly data entry.
    record_template("$ = text(@0,@);\n");
    return text(text_entry(0), host);
}

unitptr _fun1_vtk_prop_op(int, int, RuxIconDef_ *, unitptr host) {
    // Entry 0 may list several render units separated by commas; it is passed on whole and not
    // split here.
    record_template("$ = vtk_prop_op(@0,@);\n");
    return vtk_prop_op(text_entry(0), host);
}

/* None of the kinds has anything to configure. */
int _fun2_render(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_polydata(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_glyphs(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_surf(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_hull(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_axes(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_text(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_vtk_prop_op(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"

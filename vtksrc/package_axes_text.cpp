/* The classes CAxes and CText of the package "vtk": labelled cube axes around a poly data or the scene, and sets of texts in an engine's scene. */
#include "actors.h"
#include "package_internal.h"
#include "text_set.h"

using namespace vtkpkg;

namespace {

CAxes *axes_of(void *self) { return static_cast<CAxes *>(self); }
CText *text_of(void *self) { return static_cast<CText *>(self); }
// Null when there is no argument block; otherwise whatever live_engine makes of the first entry.
CRender *engine_arg(void **args) { return args ? live_engine(args[0]) : nullptr; }

} // namespace

/* ---- CAxes ---- */

VTK_PKG_EXPORT void *axes_CAxes(int *, void **args) {
    auto *a = new CAxes;
    a->SetRender(engine_arg(args));
    a->SetPolyData(args ? static_cast<CPolyData *>(args[1]) : nullptr);
    // The same poly data is given to the axes and then recorded as shared, and bind_actor comes
    // last, once the object is set up. axes_FREE_CAxes undoes the sharing and the binding.
    share_poly_data(a, args ? static_cast<CPolyData *>(args[1]) : nullptr);
    bind_actor(a);
    return a;
}

// The form without poly data: nothing is set or shared. The instance is still released by
// axes_FREE_CAxes, so let_go_of_poly_data also has to cope with one that never shared any.
VTK_PKG_EXPORT void *axes_1_CAxes(int *, void **args) {
    auto *a = new CAxes;
    a->SetRender(engine_arg(args));
    bind_actor(a);
    return a;
}

VTK_PKG_EXPORT void axes_FREE_CAxes(void *self) {
    // The order matters: unbind needs the object alive, and let_go_of_poly_data comes after the
    // destructor, when self is no more than an address.
    unbind(self);
    delete axes_of(self);
    let_go_of_poly_data(self);
}

/* Equal ends on any axis give the bounds of the data or scene again. */
VTK_PKG_EXPORT void axes_SetBounds(int *dims, void **args, void *self) {
    // Exactly six elements are required here, so a seventh raises the script exception too, unlike
    // with dim_at_least.
    if (!dim_is(dims, args, 0, 6)) return;
    float *b = floats_arg(args, 0);
    // One flat axis discards the whole set: 0, 1, 2, 2, 0, 5 has equal ends on the second axis, so
    // the other two pairs are not used either. An array of six zeros therefore serves as a reset.
    // The comparison is exact, so ends that differ only slightly count as real bounds.
    if (b[0] == b[1] || b[2] == b[3] || b[4] == b[5])
        axes_of(self)->SetBounds();
    else
        axes_of(self)->SetBounds(b);
}

VTK_PKG_EXPORT void axes_SetLabels(int *dims, void **args, void *self) {
    axes_of(self)->SetLabels(text_arg(dims, args, 0), text_arg(dims, args, 1),
                             text_arg(dims, args, 2));
}

VTK_PKG_EXPORT void axes_SetNumLabels(int *, void **args, void *self) {
    axes_of(self)->SetNumLabels(int_arg(args, 0));
}
VTK_PKG_EXPORT void axes_SetScaling(int *, void **args, void *self) {
    axes_of(self)->SetScaling(int_arg(args, 0));
}
VTK_PKG_EXPORT void axes_SetFlyMode(int *, void **args, void *self) {
    axes_of(self)->SetFlyMode(int_arg(args, 0));
}
VTK_PKG_EXPORT void axes_SetLabelFormat(int *dims, void **args, void *self) {
    axes_of(self)->SetLabelFormat(text_arg(dims, args, 0));
}
VTK_PKG_EXPORT void axes_SetFontFactor(int *, void **args, void *self) {
    axes_of(self)->SetFontFactor(float_arg(args, 0));
}
VTK_PKG_EXPORT void axes_SetCornerOffset(int *, void **args, void *self) {
    axes_of(self)->SetCornerOffset(float_arg(args, 0));
}
VTK_PKG_EXPORT void axes_SetVisibility(int *, void **args, void *self) {
    axes_of(self)->SetVisibility(int_arg(args, 0));
}
VTK_PKG_EXPORT void axes_ColorAxes(int *, void **args, void *self) {
    axes_of(self)->SetColorAxes(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}
VTK_PKG_EXPORT void axes_ColorCube(int *, void **args, void *self) {
    axes_of(self)->SetColorCube(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}
VTK_PKG_EXPORT void axes_SetShadow(int *, void **args, void *self) {
    axes_of(self)->SetShadow(int_arg(args, 0));
}

/* ---- CText ---- */

VTK_PKG_EXPORT void *text_CText(int *, void **args) {
    // A text set has no poly data and is registered with bind_text instead of bind_actor, which is
    // why text_FREE_CText has no sharing to undo.
    auto *t = new CText;
    t->SetRender(engine_arg(args));
    bind_text(t);
    return t;
}

VTK_PKG_EXPORT void text_FREE_CText(void *self) {
    // The binding is removed before the object goes, so that it does not outlive it.
    unbind(self);
    delete text_of(self);
}

VTK_PKG_EXPORT int text_Add(int *dims, void **args, void *self) {
    return text_of(self)->AddText(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2),
                                  text_arg(dims, args, 3));
}

VTK_PKG_EXPORT void text_Remove(int *, void **, void *self) { text_of(self)->Remove(); }

VTK_PKG_EXPORT void text_SetString(int *dims, void **args, void *self) {
    // In the setters for a single text, argument 0 is an int and the values start at argument 1;
    // the default setters take their values from argument 0.
    text_of(self)->SetString(int_arg(args, 0), text_arg(dims, args, 1));
}

VTK_PKG_EXPORT void text_SetScale(int *, void **args, void *self) {
    text_of(self)->SetScale(int_arg(args, 0), float_arg(args, 1));
}

VTK_PKG_EXPORT void text_SetDefaultScale(int *, void **args, void *self) {
    // Only the field is stored. No CText method runs, in contrast to text_SetScale, so this call
    // by itself does nothing to texts already in the set.
    text_of(self)->scale = float_arg(args, 0);
}

VTK_PKG_EXPORT void text_SetMode(int *, void **args, void *self) {
    text_of(self)->mode = int_arg(args, 0);
}

VTK_PKG_EXPORT void text_SetColorRGB(int *, void **args, void *self) {
    text_of(self)->SetColor(int_arg(args, 0), float_arg(args, 1), float_arg(args, 2),
                            float_arg(args, 3));
}

VTK_PKG_EXPORT void text_SetDefaultColor(int *, void **args, void *self) {
    // As with the default scale, the three fields are written directly and no CText method is
    // called.
    CText *t = text_of(self);
    t->red = float_arg(args, 0);
    t->green = float_arg(args, 1);
    t->blue = float_arg(args, 2);
}

VTK_PKG_EXPORT void text_SetPos(int *, void **args, void *self) {
    text_of(self)->SetPos(int_arg(args, 0), float_arg(args, 1), float_arg(args, 2),
                          float_arg(args, 3));
}

/* The vector forms do nothing (Add answers -1) with fewer than three elements. */
VTK_PKG_EXPORT int text_v_Add(int *dims, void **args, void *self) {
    if (count_arg(dims, args, 0) < 3) return -1;
    const float *p = floats_arg(args, 0);
    // The vector takes up a single argument, so the text is argument 1 here and not argument 3 as
    // in text_Add.
    return text_of(self)->AddText(p[0], p[1], p[2], text_arg(dims, args, 1));
}

VTK_PKG_EXPORT void text_v_SetPos(int *dims, void **args, void *self) {
    // The count is that of argument 1, the vector, as argument 0 is the int. A short vector
    // returns quietly, without the script exception that dim_is would raise.
    if (count_arg(dims, args, 1) < 3) return;
    const float *p = floats_arg(args, 1);
    text_of(self)->SetPos(int_arg(args, 0), p[0], p[1], p[2]);
}

VTK_PKG_EXPORT void text_v_SetColorRGB(int *dims, void **args, void *self) {
    // Same argument layout as text_v_SetPos; the check must come before c[2] is read.
    if (count_arg(dims, args, 1) < 3) return;
    const float *c = floats_arg(args, 1);
    text_of(self)->SetColor(int_arg(args, 0), c[0], c[1], c[2]);
}

VTK_PKG_EXPORT void text_v_SetDefaultColor(int *dims, void **args, void *self) {
    // There is no leading int here, so the vector is argument 0. Its elements are copied into the
    // fields, and the script's array is not kept.
    if (count_arg(dims, args, 0) < 3) return;
    const float *c = floats_arg(args, 0);
    CText *t = text_of(self);
    t->red = c[0];
    t->green = c[1];
    t->blue = c[2];
}

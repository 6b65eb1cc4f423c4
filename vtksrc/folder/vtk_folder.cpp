/* The exports of the folder "vtk": its version texts, folder record, icon list and the eight icon definitions with their dialog formats. */
#include "vtk_forms.h"

#ifndef VYR_VTK_BUILD_DATE
#define VYR_VTK_BUILD_DATE "undated"
#endif

namespace {

/* Every kind has the same configuration dialog: nothing to configure. */
const char kConfig[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

// clang-format off
const char kRender[] = " Unit render - creates VTK rendering engine%n Window title: %32t %n Window width: %400i  height: %400i %n Position   x: %0i       y: %0i%n Options     : %32t %n               %%H for hide mode%n%n               %0:1:0b%l~render~into~window~|render~offscreen %n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kPolyData[] = " Unit PolyData - creates VTK PolyData set%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kGlyphs[] = " Unit glyphs - creates set of 3D glyphs using vtkProgrammableGlyphFilter%n Use VTK render engine named: %{Render%}%42t%n Use PolyData named         : %{PolyData%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kSurf[] = " Unit surf - creates unit to create surfaces%n Use VTK render engine named:  %{Render%}%42t%n Use PolyData named:           %{PolyData%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kHull[] = " Unit hull - creates unit to create hullaces%n Use VTK render engine named:  %{Render%}%42t%n Use PolyData named:           %{PolyData%}%42t%n Initial number of recursions: %3i%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kAxes[] = " Unit axes - creates unit to draw cube axes%n Use VTK render engine named: %{Render%}%42t%n Use PolyData named:          %{PolyData%}%42t%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kText[] = " Unit text - creates unit to draw 3D texts%n Use VTK render engine named: %{Render%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char kPropOp[] = " unit OpenGL op - executes OpenGL operands with vtk render loop %n use renderers: %{Render%}%32t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
// clang-format on

} // namespace

extern "C" {

const char gacThisFolder[] = "vtk";

/* Label and class name are the same text. */
#define VTK_DEF(kind, creation, label)                                           \
    RuxIconDef_ ICONDEF_##kind = {nullptr, _fun1_##kind, _fun2_##kind, creation, \
                                  kConfig, label,        label,        nullptr}

VTK_DEF(render, kRender, "Render");
VTK_DEF(polydata, kPolyData, "PolyData");
VTK_DEF(glyphs, kGlyphs, "Glyphs");
VTK_DEF(surf, kSurf, "Surf");
VTK_DEF(hull, kHull, "Hull");
VTK_DEF(axes, kAxes, "Axes");
VTK_DEF(text, kText, "Text");
VTK_DEF(vtk_prop_op, kPropOp, "OGL_op");

#define VTK_ENTRY(kind) \
    { gacThisFolder, #kind, &ICONDEF_##kind, 0, nullptr }

VyrIconEntry_ gasIconsOfFolder_vtk[] = {
    VTK_ENTRY(render), VTK_ENTRY(polydata),    VTK_ENTRY(glyphs),
    VTK_ENTRY(surf),   VTK_ENTRY(hull),        VTK_ENTRY(axes),
    VTK_ENTRY(text),   VTK_ENTRY(vtk_prop_op), {"", "", nullptr, 0, nullptr},
};

VyrFolderExport_ gsFolder_vtk = {0, gacThisFolder, gasIconsOfFolder_vtk};

/* The editor's and library's major and minor version, the build date and
 * the makers' initials. */
const char *Vyr_V_of_vtk[2] = {RUX_VERSION_TEXT " " VYR_VTK_BUILD_DATE " VR",
                               RUX_VERSION_TEXT " " VYR_VTK_BUILD_DATE " VR"};

} // extern "C"

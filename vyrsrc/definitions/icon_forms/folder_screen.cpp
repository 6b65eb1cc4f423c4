/* The compiled folder "screen": dialog windows, plots and drawing; its icon definitions, entries, folder record and version pair. */
#include "folders/folders.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/screen_formats.h"

namespace {
// Constant tables describe one compiled-in folder to the program. Each icon definition ties a
// creation function, a configuration function and their two dialog formats together, and each row
// of the entry table points at one definition under the folder's name. The folder record points at
// that table, and VyrFillCompiledFolders in folder_stdr.cpp hands the record over at run time. A
// kind therefore needs its definition, its row and its place in VYR_SCREEN_ICONS, whose macro
// declares the functions used here.
const char gacThisFolder[] = "screen";
} // namespace

extern "C" {

/* Kinds without a configuration of their own have the plain confirmation
 * format as their configuration dialog. */
RuxIconDef_ ICONDEF_mouse_xy = {nullptr, _fun1_mouse_xy, _fun2_mouse_xy, kMouseXyCreate, kMouseXyConfig, "mouse", "mouse_xy", nullptr};
RuxIconDef_ ICONDEF_input_window = {nullptr, _fun1_input_window, _fun2_input_window, kInputWindowCreate, kInputWindowConfig, "input|window", "input_window", nullptr};
RuxIconDef_ ICONDEF_output_window = {nullptr, _fun1_output_window, _fun2_output_window, kOutputWindowCreate, gacVyrBareFormat, "output|window", "output_window", nullptr};
RuxIconDef_ ICONDEF_plot_vec = {nullptr, _fun1_plot_vec, _fun2_plot_vec, kPlotVecCreate, kPlotVecConfig, "plot_vec", "plot_vec", nullptr};
RuxIconDef_ ICONDEF_plot_xy = {nullptr, _fun1_plot_xy, _fun2_plot_xy, kPlotXyCreate, kPlotXyConfig, "plot|xy", "plot_xy", nullptr};
// The definition carries the name "plot3d_unit", while its row in the entry table is called
// "plot3d"; the two strings are separate and need not match.
RuxIconDef_ ICONDEF_plot3d = {nullptr, _fun1_plot3d, _fun2_plot3d, kPlot3dCreate, kPlot3dConfig, "plot3d", "plot3d_unit", nullptr};
RuxIconDef_ ICONDEF_plot_series = {nullptr, _fun1_plot_series, _fun2_plot_series, kPlotSeriesCreate, kPlotSeriesConfig, "plot_series", "plot_series", nullptr};
RuxIconDef_ ICONDEF_draw_sym = {nullptr, _fun1_draw_sym, _fun2_draw_sym, kDrawSymCreate, gacVyrBareFormat, "draw_sym", "draw_sym", nullptr};
RuxIconDef_ ICONDEF_draw_str = {nullptr, _fun1_draw_str, _fun2_draw_str, kDrawStrCreate, gacVyrBareFormat, "draw_str", "draw_str", nullptr};
RuxIconDef_ ICONDEF_draw_area = {nullptr, _fun1_draw_area, _fun2_draw_area, kDrawAreaCreate, gacVyrBareFormat, "draw_area", "draw_area", nullptr};
// Has a configuration format of its own because _fun2_draw_mesh reads eight values from that
// dialog, entries 0 to 7, and writes them to the unit's inputs. The order of fields in the format
// must stay in step with those indices.
RuxIconDef_ ICONDEF_draw_mesh = {nullptr, _fun1_draw_mesh, _fun2_draw_mesh, kDrawMeshCreate, kDrawMeshConfig, "draw_mesh", "draw_mesh", nullptr};
RuxIconDef_ ICONDEF_draw_pix = {nullptr, _fun1_draw_pix, _fun2_draw_pix, kDrawPixCreate, gacVyrBareFormat, "draw_pix", "draw_pix", nullptr};
RuxIconDef_ ICONDEF_draw_ellipse = {nullptr, _fun1_draw_ellipse, _fun2_draw_ellipse, kDrawEllipseCreate, kDrawEllipseConfig, "draw_ellipse", "draw_ellipse", nullptr};
RuxIconDef_ ICONDEF_iso_contour = {nullptr, _fun1_iso_contour, _fun2_iso_contour, kIsoContourCreate, gacVyrBareFormat, "iso|contour", "iso_contour", nullptr};
RuxIconDef_ ICONDEF_iso_surface = {nullptr, _fun1_iso_surface, _fun2_iso_surface, kIsoSurfaceCreate, kIsoSurfaceConfig, "iso|surface", "iso_surface", nullptr};
// One definition serves two constructors: _fun1_use_buffer picks the front or back buffer from the
// dialog and sets the icon label to match.
RuxIconDef_ ICONDEF_use_buffer = {nullptr, _fun1_use_buffer, _fun2_use_buffer, kUseBufferCreate, gacVyrBareFormat, "use_buffer", "use_buffer", nullptr};
RuxIconDef_ ICONDEF_clear_window = {nullptr, _fun1_clear_window, _fun2_clear_window, kClearWindowCreate, gacVyrBareFormat, "clear_window", "clear_window", nullptr};
RuxIconDef_ ICONDEF_window_to_eps = {nullptr, _fun1_window_to_eps, _fun2_window_to_eps, kWindowToEpsCreate, gacVyrBareFormat, "window_to eps", "window_to_eps", nullptr};
// Keeps its definition and its row although VyrFillCompiledFolders hides the icon.
RuxIconDef_ ICONDEF_xyplot = {nullptr, _fun1_xyplot, _fun2_xyplot, kXyplotCreate, kXyplotConfig, "xy|plot", "xyplot", nullptr};

// Rows stand in the order of VYR_SCREEN_ICONS, which is the order the folder shows. The last row,
// with empty names and a null definition, marks the end, so new rows go above it.
VyrIconEntry_ gasIconsOfFolder_screen[] = {
    {gacThisFolder, "mouse_xy", &ICONDEF_mouse_xy, 0, nullptr},
    {gacThisFolder, "input_window", &ICONDEF_input_window, 0, nullptr},
    {gacThisFolder, "output_window", &ICONDEF_output_window, 0, nullptr},
    {gacThisFolder, "plot_vec", &ICONDEF_plot_vec, 0, nullptr},
    {gacThisFolder, "plot_xy", &ICONDEF_plot_xy, 0, nullptr},
    {gacThisFolder, "plot3d", &ICONDEF_plot3d, 0, nullptr},
    {gacThisFolder, "plot_series", &ICONDEF_plot_series, 0, nullptr},
    {gacThisFolder, "draw_sym", &ICONDEF_draw_sym, 0, nullptr},
    {gacThisFolder, "draw_str", &ICONDEF_draw_str, 0, nullptr},
    {gacThisFolder, "draw_area", &ICONDEF_draw_area, 0, nullptr},
    {gacThisFolder, "draw_mesh", &ICONDEF_draw_mesh, 0, nullptr},
    {gacThisFolder, "draw_pix", &ICONDEF_draw_pix, 0, nullptr},
    {gacThisFolder, "draw_ellipse", &ICONDEF_draw_ellipse, 0, nullptr},
    {gacThisFolder, "iso_contour", &ICONDEF_iso_contour, 0, nullptr},
    {gacThisFolder, "iso_surface", &ICONDEF_iso_surface, 0, nullptr},
    {gacThisFolder, "use_buffer", &ICONDEF_use_buffer, 0, nullptr},
    {gacThisFolder, "clear_window", &ICONDEF_clear_window, 0, nullptr},
    {gacThisFolder, "window_to_eps", &ICONDEF_window_to_eps, 0, nullptr},
    {gacThisFolder, "xyplot", &ICONDEF_xyplot, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};

// Holds no row count: the leading 0 is the same for the nineteen icons here and the twenty-one of
// stdr, so the end of the table has to be found from its closing row.
VyrFolderExport_ gsFolder_screen = {0, gacThisFolder, gasIconsOfFolder_screen};
// The text is joined at compile time, which requires RUX_VERSION_TEXT to be a string literal
// macro; both elements hold the same text.
const char *Vyr_V_of_screen[2] = {RUX_VERSION_TEXT " compiled in", RUX_VERSION_TEXT " compiled in"};

} // extern "C"

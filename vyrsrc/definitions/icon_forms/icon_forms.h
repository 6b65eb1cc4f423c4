/* The room icon_forms/ owns the compiled-in folders stdr, screen and misc:
 * their icon definitions and folder records, the icon forms that build each
 * kind's unit, their dialog formats, the dialog values forms read and the
 * field descriptions they state.
 */
/* The icon forms of the compiled folders stdr, screen and misc, and the lists of their icons in folder order. */
#ifndef VYR_ICON_FORMS_H
#define VYR_ICON_FORMS_H

#include "rux_all.h"
#include "vyr_icondefs.h"

/* The icons of each compiled folder, in the order the folder shows them. */
#define VYR_STDR_ICONS(X)                                                                          \
    X(container) X(void_unit) X(for_op) X(if_op) X(prog_unit) X(use_method) X(use_named_unit)      \
    X(ctrl_op) X(no_op) X(switch_op) X(break_unit) X(merger) X(switch_input) X(return_unit)        \
    X(splitter) X(switch_output) X(var_unit) X(var_info) X(virtual_unit) X(virtual_for_op)         \
    X(while_idle)
#define VYR_SCREEN_ICONS(X)                                                                        \
    X(mouse_xy) X(input_window) X(output_window) X(plot_vec) X(plot_xy) X(plot3d) X(plot_series)   \
    X(draw_sym) X(draw_str) X(draw_area) X(draw_mesh) X(draw_pix) X(draw_ellipse) X(iso_contour)   \
    X(iso_surface) X(use_buffer) X(clear_window) X(window_to_eps) X(xyplot)
#define VYR_MISC_ICONS(X)                                                                          \
    X(multi_for_op) X(merge_multi) X(split_multi) X(counter) X(array_of) X(remake_unit) X(one_op)  \
    X(for_loop) X(sleep_unit) X(my_path) X(trf3d_to_2d) X(voronoi_op) X(awid) X(vyrrpc)            \
    X(cast_unit)

#define VYR_DECLARE_ICON_FORMS(name)                                                               \
    unitptr _fun1_##name(int n, int m, RuxIconDef_ *def, unitptr host);                            \
    int _fun2_##name(int n, int m, RuxIconDef_ *def, unitptr unit);                                \
    extern RuxIconDef_ ICONDEF_##name;

extern "C" {
VYR_STDR_ICONS(VYR_DECLARE_ICON_FORMS)
VYR_SCREEN_ICONS(VYR_DECLARE_ICON_FORMS)
VYR_MISC_ICONS(VYR_DECLARE_ICON_FORMS)

/* The plain confirmation format: only Cancel and Ok. */
extern const char gacVyrBareFormat[];

int VyrIsContainerDef(RuxIconDef_ *def);
char *MkLengthLimitedName(char *dst, const char *name, const char *prefix);
/* The information texts of a scripted unit's pins and of its methods' pins. */
void SetInfoTextsForProgUnit(unitptr unit);
}

#include <string>
#include <vector>

namespace vyr {
/* A container proper with fields of these type strings, labelled "CONTAINER". */
unitptr plain_container(const std::vector<std::string> &in, const std::vector<std::string> &out,
                        unitptr host);
}

#endif

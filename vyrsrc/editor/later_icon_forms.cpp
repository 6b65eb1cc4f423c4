/* First forms of the icon forms of the compiled folders that later work builds: each creation form makes no unit, each configuration form does nothing.
 *
 * The work that builds a kind's forms removes its line here. */
#include "icon_forms.h"

#define VYR_LATER_FORMS(name)                                                                      \
    unitptr _fun1_##name(int, int, RuxIconDef_ *, unitptr) { return nullptr; }                      \
    int _fun2_##name(int, int, RuxIconDef_ *, unitptr) { return 1; }

extern "C" {
VYR_LATER_FORMS(multi_for_op)
VYR_LATER_FORMS(merge_multi)
VYR_LATER_FORMS(split_multi)
VYR_LATER_FORMS(counter)
VYR_LATER_FORMS(array_of)
VYR_LATER_FORMS(remake_unit)
VYR_LATER_FORMS(one_op)
VYR_LATER_FORMS(sleep_unit)
VYR_LATER_FORMS(my_path)
VYR_LATER_FORMS(trf3d_to_2d)
VYR_LATER_FORMS(voronoi_op)
VYR_LATER_FORMS(awid)
VYR_LATER_FORMS(vyrrpc)
VYR_LATER_FORMS(cast_unit)
} // extern "C"

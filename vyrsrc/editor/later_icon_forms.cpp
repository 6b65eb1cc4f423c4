/* First forms of the icon forms of the compiled folders that later work builds: each creation form makes no unit, each configuration form does nothing.
 *
 * The work that builds a kind's forms removes its line here. */
#include "icon_forms.h"

#define VYR_LATER_FORMS(name)                                                                      \
    unitptr _fun1_##name(int, int, RuxIconDef_ *, unitptr) { return nullptr; }                      \
    int _fun2_##name(int, int, RuxIconDef_ *, unitptr) { return 1; }

extern "C" {
VYR_LATER_FORMS(remake_unit)
} // extern "C"

/* The exports of the folder "tcl": its version pair, folder record, icon list, the icon definition of tcl_prog and its icon forms. */
#include "icon_forms/form_values.h"
#include "tcl_unit.h"
#include "vyr_icondefs.h"

extern "C" {

/* Entry 0 of the creation dialog is the script. */
unitptr _fun1_tcl(int, int, RuxIconDef_ *, unitptr host) {
    if (SRCLINE) SRCLINE("$ = #(@0,@);\n");
    return rux_tcl_prog(TVAL(0), host);
}

int _fun2_tcl(int, int, RuxIconDef_ *, unitptr) { return 1; }

RuxIconDef_ ICONDEF_tcl = {
    nullptr,
    _fun1_tcl,
    _fun2_tcl,
    " unit rux_tcl_prog - execute tcl-script %n %6h%80:-20:0:500t%2^ %n%-4Z%linterface~specification "
    "Example: (more details %0:1:0:6:?rux_tcl_prog%lhere ). %n   %!<em>INP scalar a,b; OUT float c[5]; "
    "OUT d; %!<nl> %n defines global Tcl variables %!<em>a,b,c( ),d %!<nl>and associates %n them with "
    "RUX inputs/outputs. %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ",
    " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ",
    "tcl",
    "rux_tcl_prog",
    nullptr,
};

VyrIconEntry_ gasIconsOfFolder_tcl[] = {
    {"tcl", "tcl", &ICONDEF_tcl, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};

VyrFolderExport_ gsFolder_tcl = {0, "tcl", gasIconsOfFolder_tcl};
/* The editor and library versions the folder was built for. */
const char *Vyr_V_of_tcl[2] = {RUX_VERSION_TEXT " tcl", RUX_VERSION_TEXT " tcl"};

} // extern "C"

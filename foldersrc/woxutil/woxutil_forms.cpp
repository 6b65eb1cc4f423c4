/* The exports of the folder "woxutil": its version pair, folder record, icon list, icon definitions and the icon forms that make and configure its units. */
#include "icon_forms/form_values.h"
#include "vyr_icondefs.h"
#include "woxutil.h"

namespace {

const char kFolder[] = "woxutil";
// A form with nothing but the Cancel and Ok buttons, shared by the kinds that have no settings to
// change later.
const char kPlain[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* Sets scalar j of the unit's control field (its last input field). */
void set_control(unitptr u, int j, float value) {
    // Anything that is no unit, or has no inputs, is left alone, so the configuration forms can
    // call this without checking first.
    if (is_not_unit(u) || u->ninp < 1) return;
    field *ctl = u->inp[u->ninp - 1];
    // An index beyond the field's pins is ignored instead of writing past its pin list.
    if (j < ctl->np) *static_cast<float *>(ctl->p[j]->adr) = value;
}

} // namespace

extern "C" {

// The IVAL indices follow the order of the input fields in the kind's creation text below: cols,
// rows, then the column or row choice. Reordering the text means renumbering them here.
unitptr _fun1_get_rowcol(int, int, RuxIconDef_ *, unitptr host) {
    return get_rowcol(IVAL(0), IVAL(1), IVAL(2), host);
}
unitptr _fun1_trans_form(int, int, RuxIconDef_ *, unitptr host) { return trans_form(IVAL(0), host); }
unitptr _fun1_insert_vecpos(int, int, RuxIconDef_ *, unitptr host) {
    return insert_vecpos(IVAL(0), IVAL(1), host);
}
unitptr _fun1_cluster_meshdat(int, int, RuxIconDef_ *, unitptr host) {
    return cluster_meshdat(IVAL(0), host);
}
unitptr _fun1_complex_view(int, int, RuxIconDef_ *, unitptr host) {
    // The source line template is handed over before the unit is made, and only when SRCLINE is
    // set. Its $0 to $3 stand in the same order as the four values passed to the constructor.
    if (SRCLINE) SRCLINE("$ = #($0,$1,$2,$3,@);\n");
    return complex_view(IVAL(0), IVAL(1), IVAL(2), IVAL(3), host);
}
unitptr _fun1_mmscale(int, int, RuxIconDef_ *, unitptr host) { return mmscale(IVAL(0), host); }
unitptr _fun1_rgb_mesh(int, int, RuxIconDef_ *, unitptr host) { return rgb_mesh(IVAL(0), host); }
// The single host argument selects the unit constructor; the colour conversion of the same name
// takes six arguments.
unitptr _fun1_rgb2hsv(int, int, RuxIconDef_ *, unitptr host) { return rgb2hsv(host); }
unitptr _fun1_hsv2rgb(int, int, RuxIconDef_ *, unitptr host) { return hsv2rgb(host); }
unitptr _fun1_best_match(int, int, RuxIconDef_ *, unitptr host) {
    return best_match(IVAL(0), IVAL(1), host);
}
unitptr _fun1_gzip_file(int, int, RuxIconDef_ *, unitptr host) { return gzip_file(host); }

/* The configuration forms of the kinds without parameters change nothing. */
int _fun2_get_rowcol(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_trans_form(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_insert_vecpos(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_cluster_meshdat(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_complex_view(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_rgb2hsv(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_hsv2rgb(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_best_match(int, int, RuxIconDef_ *, unitptr) { return 1; }

// The two numbers of the configuration text become scalars 0 and 1 of the unit's last input, in
// the order they are typed.
int _fun2_mmscale(int, int, RuxIconDef_ *, unitptr u) {
    set_control(u, 0, FVAL(0));
    set_control(u, 1, FVAL(1));
    return 1;
}
// The choice is an integer in the form but is stored as a float, since control pins hold floats.
int _fun2_rgb_mesh(int, int, RuxIconDef_ *, unitptr u) {
    set_control(u, 0, static_cast<float>(IVAL(0)));
    return 1;
}
int _fun2_gzip_file(int, int, RuxIconDef_ *, unitptr u) {
    // Checked here as well as in set_control, because the two string copies come first and do not
    // go through it.
    if (is_not_unit(u)) return 1;
    const char *source = TVAL(0), *destination = TVAL(1);
    // Inputs 0 and 1 are the source and destination texts. A missing text is stored as an empty
    // one, and an empty destination makes exec_gzip_file work in place.
    RuxInpStrCpy(u, 0, 0, source ? source : "");
    RuxInpStrCpy(u, 1, 0, destination ? destination : "");
    // Mode 0 compresses, any other value uncompresses. The quality is stored as entered and only
    // limited to 1 to 9 when the unit runs, so a 0 here runs as level 1.
    set_control(u, 0, static_cast<float>(IVAL(0)));
    set_control(u, 1, static_cast<float>(IVAL(1)));
    return 1;
}

// Builds ICONDEF_kind by pasting the kind into the names of its two form functions, so both
// _fun1_kind and _fun2_kind must be declared above. The kind's own spelling also serves as both
// name strings.
#define WOX_DEF(kind, creation, config) \
    RuxIconDef_ ICONDEF_##kind = {nullptr, _fun1_##kind, _fun2_##kind, creation, config, #kind, #kind, nullptr}

WOX_DEF(get_rowcol, " Get row/column of a matrix: %n matrix size cols: %12i rows: %12i %n extract %0:1:1b%lcolumn|row %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(trans_form, " Transform a set of (x,y) pairs: %n Number of pairs: %5i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(insert_vecpos, " Dim of large vector   : %10i %n Dim of inserted vector: %5i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(cluster_meshdat, " Number of data points : %784i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
// Supplies four values, IVAL(0) to IVAL(3): dx, dy, the part and the postprocessing. Each choice
// counts from 0 in the order its labels are listed.
WOX_DEF(complex_view, " complex_view - view complex image data: %n Image size dx : %256i dy: %256i %n Which part    : %0:2:0:16b%lReal~part|Imaginary~part|Not~complex %n Postprocessing: %0:2:0:16b%lnothing|scale|log~and~scale %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(mmscale, " mmscale - scale vector from min/max to range : %n Dimension: %65536i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " mmscale - parameters: %n Scale to %0f to %255f %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
WOX_DEF(rgb_mesh, " rgb_mesh - get RGB attributes for 3D sequence: %n Number of points: %784i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " Postprocessing: %0:1:0:16b%lnothing|Max~Intensity %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
WOX_DEF(rgb2hsv, " rgb2hsv - convert RGB to HSV: %n No parameters at the moment%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(hsv2rgb, " hsv2rgb - convert HSV to RGB: %n No parameters at the moment%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
WOX_DEF(best_match, " best_match - find best match vector: %n Dimensionality of vectors : %5i %n Number of vectors to check: %784i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain);
// Creation asks for nothing; file names, mode and quality all come from the second text, whose
// field order matches TVAL(0), TVAL(1), IVAL(0), IVAL(1) in _fun2_gzip_file.
WOX_DEF(gzip_file, " gzip_file - compress / uncompress file%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " Source filename: %{file.dat%}%32t %n Dest   filename: %{%}%32t %n Mode           : %0:1:0:12b%lcompress|uncompress %n Quality        : %9i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");

// Takes the address of the definition, so a kind needs its WOX_DEF before it can be listed.
#define WOX_ENTRY(kind) {kFolder, #kind, &ICONDEF_##kind, 0, nullptr}

// A new kind needs an entry here besides its two form functions and its definition. The entry with
// empty names and a null definition closes the list and has to stay last.
VyrIconEntry_ gasIconsOfFolder_woxutil[] = {
    WOX_ENTRY(get_rowcol), WOX_ENTRY(trans_form), WOX_ENTRY(insert_vecpos), WOX_ENTRY(cluster_meshdat),
    WOX_ENTRY(complex_view), WOX_ENTRY(mmscale), WOX_ENTRY(rgb_mesh), WOX_ENTRY(rgb2hsv),
    WOX_ENTRY(hsv2rgb), WOX_ENTRY(best_match), WOX_ENTRY(gzip_file), {"", "", nullptr, 0, nullptr},
};

// Ties the folder name to the icon list; the same kFolder text stands in each entry, so the two
// cannot drift apart.
VyrFolderExport_ gsFolder_woxutil = {0, kFolder, gasIconsOfFolder_woxutil};
/* The editor and library versions the folder was built for. */
const char *Vyr_V_of_woxutil[2] = {RUX_VERSION_TEXT " woxutil", RUX_VERSION_TEXT " woxutil"};

} // extern "C"

/* The descriptor tables of the shapes package, its constants and the UPDATE variables the loader fills. */
#include "markerkit_internal.h"

extern "C" {

// An entry is a declaration kept as text, and a line ending in a colon sets the symbol prefix for
// the entries below it: "int MODE_CREATE" under "ms_:" names the variable ms_MODE_CREATE. The null
// entry ends the list.
MK_EXPORT const char *FUNCTIONS_markerkit[] = {
    "ms_:",
    "int MODE_CREATE",
    "int MODE_DELETE",
    "int MODE_MOVE",
    "int MODE_ADJUST",
    "int MODE_PASSIVE",
    "int MODE_NOMARKERS",
    "po_:",
    "int SELECT_INTERIOR",
    "int SELECT_COVER",
    "int SELECT_BORDER",
    "void check_grabbables_for(char *title)",
    nullptr,
};

// There is no EXTENDS line because a Disc record starts with its pick radius, not with a
// MarkerBase, so marker_base methods would read the wrong fields.
static const char *Disc_c[] = {
    "ms_:",
    "disc(char *window)",
    "~disc()",
    nullptr,
};

// These methods also serve the classes that extend marker_base, which works as long as MarkerBase
// stays the first field of their records. pos is not marked readonly, so scripts may write
// coordinates in place.
static const char *MarkerBase_c[] = {
    "mb_:",
    "marker_base(char *window, char *options=NULL, int mode=1)",
    "~marker_base()",
    "void graphics(int enabled)",
    "void draw(void)",
    "void set_color(int color)",
    "void set_size(int symbol)",
    "void set_symbol(int symbol)",
    "void set_linewidth(float wid1, float wid2=0)",
    "void set_callbacks(char *list1, char *list2=NULL, char *list3=NULL)",
    "readonly int num",
    "readonly int mode",
    "readonly int but1",
    "readonly int but2",
    "readonly int but3",
    "readonly float mx",
    "readonly float my",
    "float *pos",
    nullptr,
};

static const char *MarkerSym_c[] = {
    "EXTENDS marker_base",
    "mm_:",
    "marker_sym(char *window, float x, float y, char *options=NULL, int mode=0)",
    "~marker_sym()",
    "LOAD_marker_sym()",
    "SAVE_marker_sym()",
    "CTRL_marker_sym()",
    "int set_mode(int mode)",
    nullptr,
};

// The prefix "mr_:" is shared with arrow_sym and arrow_pair, so a member name these tables have in
// common, such as set_mode, stands for one symbol.
static const char *Rectangle_c[] = {
    "EXTENDS marker_base",
    "mr_:",
    "rectangle(char *window, float *vec, float *ori=NULL, char *options=NULL, int mode=0)",
    "~rectangle()",
    "LOAD_rectangle()",
    "SAVE_rectangle()",
    "CTRL_rectangle()",
    "int set_mode(int mode)",
    "float *dir",
    "float *dir2",
    nullptr,
};

static const char *Ellipse_c[] = {
    "EXTENDS marker_base",
    "me_:",
    "ellipse(char *window, float *vec, float *ori=NULL, char *options=NULL, int mode=0)",
    "~ellipse()",
    "LOAD_ellipse()",
    "SAVE_ellipse()",
    "CTRL_ellipse()",
    "int set_mode(int mode)",
    "float *dir",
    "float *dir2",
    nullptr,
};

static const char *ArrowSym_c[] = {
    "EXTENDS marker_base",
    "mr_:",
    "arrow_sym(char *window, float *vec, float *orig=NULL, char *options=NULL, int mode=0)",
    "~arrow_sym()",
    "LOAD_arrow_sym()",
    "SAVE_arrow_sym()",
    "CTRL_arrow_sym()",
    "int set_mode(int mode)",
    "float *dir",
    nullptr,
};

// The constructor entry is two adjacent literals that the compiler joins; a comma between them
// would split it into two entries.
static const char *ArrowPair_c[] = {
    "EXTENDS marker_base",
    "mr_:",
    "arrow_pair(char *window, float *vec1, float *vec2, float *orig=NULL, char *options=NULL, "
    "int mode=0)",
    "~arrow_pair()",
    "LOAD_arrow_pair()",
    "SAVE_arrow_pair()",
    "CTRL_arrow_pair()",
    "int set_mode(int mode)",
    "float *dir",
    "float *dir2",
    nullptr,
};

static const char *MarkerSet_c[] = {
    "EXTENDS marker_base",
    "ms_:",
    "marker_set(char *window, char *options=NULL, int mode=1)",
    "~marker_set()",
    "LOAD_marker_set()",
    "SAVE_marker_set()",
    "CTRL_marker_set()",
    "int set_mode(int mode)",
    "int set_markers(float *pos, float *dir=NULL, float *dir2=NULL)",
    "int add_markers(float *pos, float *dir=NULL, float *dir2=NULL)",
    "void clear()",
    "float *dir",
    "float *dir2",
    "int *color",
    "int *size",
    "int *symbol",
    "UPDATE_marker_set()",
    nullptr,
};

// The three eval entries differ by prefix and reach po_eval, po_1_eval and po_2_eval. The second
// "po_:" line restores the plain prefix; without it inside_contour would be looked up under po_2_.
// The default mode 2000 equals po_SELECT_INTERIOR.
static const char *Polynom_c[] = {
    "EXTENDS marker_base",
    "po_:",
    "polynomial(char *window, int order, char *options=NULL)",
    "~polynomial()",
    "LOAD_polynomial()",
    "SAVE_polynomial()",
    "CTRL_polynomial()",
    "UPDATE_polynomial()",
    "void draw(void)",
    "int set_plot(float xmin, float xma, int steps=0)",
    "int set_mode(int mode)",
    "float *coef",
    "float eval(float x)",
    "po_1_:",
    "float eval(float t, float *xy)",
    "po_2_:",
    "float eval(float t, float *x, float *y)",
    "po_:",
    "int inside_contour(float x, float y)",
    "int select_pixels(int nx, int ny, byte *pix, int mode=2000, int zoom=1)",
    nullptr,
};

// The class tables are static, so a class is visible outside this file through this list alone.
// The null entry ends it.
MK_EXPORT const char **CLASSES_markerkit[] = {
    Disc_c,      Rectangle_c, Ellipse_c, MarkerSym_c,  ArrowSym_c,
    ArrowPair_c, MarkerSet_c, Polynom_c, MarkerBase_c, nullptr,
};

// The variables copy the enum, so both change together. kPolyOnly (5) has no variable here, though
// po_set_mode accepts it.
MK_EXPORT int ms_MODE_CREATE = markerkit::kCreate;
MK_EXPORT int ms_MODE_DELETE = markerkit::kDelete;
MK_EXPORT int ms_MODE_MOVE = markerkit::kMove;
MK_EXPORT int ms_MODE_ADJUST = markerkit::kAdjust;
MK_EXPORT int ms_MODE_PASSIVE = markerkit::kPassive;
MK_EXPORT int ms_MODE_NOMARKERS = markerkit::kNoMarkers;
MK_EXPORT int po_SELECT_BORDER = 1000;
MK_EXPORT int po_SELECT_INTERIOR = 2000;
MK_EXPORT int po_SELECT_COVER = 3000;

// Null until the loader fills it, so a caller has to test it before the call, as
// call_update_polynomial does for its counterpart.
MK_EXPORT void (*ms_UPDATE_marker_set)(void) = nullptr;
MK_EXPORT void (*po_UPDATE_polynomial)(void) = nullptr;

} // extern "C"

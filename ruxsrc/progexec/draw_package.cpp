/* The built-in package "draw": its descriptor tables and constants, the draw objects of scripted units made and removed as draw units, their pin writers, and the window and buffer services they reach through their window.
 *
 * A draw_sym, draw_str or draw_pix object is the draw unit itself, made in
 * the container that hosts the running scripted unit; a method writes the
 * unit's input pins and executes it, so that what a script draws is kept
 * and redrawn like the drawing of any draw unit. */
#include <cmath>
#include <cstring>
#include <string>

#include "plot/draw_sym_internal.h"
#include "plot/draw_units_internal.h"
#include "progexec/draw_package_internal.h"

extern "C" {

// An entry that ends in a colon sets the prefix for the C names of the entries after it: under
// "__:" the constant RED is the variable __RED, and draw_sym3d is the function __draw_sym3d. A new
// entry therefore needs a C symbol with the matching prefix, and the null must stay last.
const char *FUNCTIONS_draw[] = {
    "__:",
    "int INVISIBLE",
    "int WHITE",
    "int RED",
    "int GREEN",
    "int BLUE",
    "int YELLOW",
    "int MAGENTA",
    "int BLACK",
    "int CYAN",
    "int POINT",
    "int SQUARE",
    "int DIAMOND",
    "int TRIANGLE",
    "int CROSS",
    "int PLUS",
    "int STAR",
    "int CIRCLE",
    "int FILLED_SQUARE",
    "int FILLED_DIAMOND",
    "int FILLED_TRIANGLE",
    "int FILLED_STAR",
    "int FILLED_CIRCLE",
    "int ARROW",
    "int MIDARROW",
    "int FILLED_ARROW",
    "int FILLED_MIDARROW",
    "int LEFT_BUTTON",
    "int MIDDLE_BUTTON",
    "int RIGHT_BUTTON",
    "int CENTER",
    "int EAST",
    "int WEST",
    "int NORTH",
    "int SOUTH",
    "int N_EAST",
    "int N_WEST",
    "int S_EAST",
    "int S_WEST",
    "int NONE",
    "int LINE",
    "int RECTANGLE",
    "int CENTERED_RECTANGLE",
    "class draw_sym draw_sym3d(char *pcWdw, char *pcOptions=NULL)",
    "class draw_str draw_str3d(char *pcWdw, char *pcOptions=NULL)",
    nullptr,
};

// The prefix lines tell overloads apart, since C symbols cannot share a name: the constructors are
// _1_draw_sym and _2_draw_sym, and the two forms of redraw are __redraw and _1_redraw. Moving an
// entry below another prefix line changes the function it refers to. The destructor corresponds to
// __FREE_draw_sym.
static const char *Draw_sym_c[] = {
    "_1_:",
    "draw_sym(char *pcWdw)",
    "void redraw(char *pcWdw)",
    "_2_:",
    "draw_sym(char *pcWdw, char *pcOptions)",
    "__:",
    "~draw_sym()",
    "void symbol(int t)",
    "void color(int c)",
    "void size(float s)",
    "void linewidth(float s)",
    "void clear(void)",
    "int  add(class)",
    "void redraw(void)",
    "void rescale(int which=2)",
    "void restore(void)",
    "void labels(char *xlabel, char *ylabel)",
    "void circle(float x, float y, float radius)",
    "void ellipse(float x, float y, float dx, float dy, float a2)",
    "_0_:",
    "void line(float x1, float y1, float x2, float y2)",
    "void ellipse(float x, float y, float dx, float dy)",
    "void rect(float xmi, float ymi, float xma, float yma)",
    "_1_:",
    "void mark(float x,float y,float z_or_color=0)",
    "void draw(float x, float y,float z_or_color=0)",
    "void line(float x1, float y1, float x2, float y2, int color)",
    "void circle(float x, float y, float radius, int color)",
    "void ellipse(float x, float y, float dx, float dy, float a2, int color)",
    "void rect(float xmi, float ymi, float xma, float yma, int color)",
    "_2_:",
    "void mark(float *x, float *y)",
    "void draw(float *x, float *y)",
    "void line(float x1, float y1, float z1, float x2, float y2, float z2)",
    "_3_:",
    "void mark(float *x, float *y, float *z)",
    "void draw(float *x, float *y, float *z)",
    "_4_:",
    "void mark(float *coords)",
    "void draw(float *coords)",
    "void line(float *coords)",
    "_5_:",
    "void mark(float *x, float *y, int *color)",
    "void draw(float *x, float *y, int *color)",
    "_6_:",
    "void mark(float *x, float *y, float *z, int *color)",
    "void draw(float *x, float *y, float *z, int *color)",
    "_7_:",
    "void mark(float *pnt, int *color)",
    "void draw(float *pnt, int *color)",
    nullptr,
};

// color, clear and redraw stand under the same "__:" as in the draw_sym table, so one C function
// serves both classes and has to work on either kind of unit. The draw overloads use the prefixes
// str1_ to str5_, which keeps them apart from the draw_sym functions such as _1_draw.
static const char *Draw_str_c[] = {
    "_1_:",
    "draw_str(char *pcWdw)",
    "_2_:",
    "draw_str(char *pcWdw, char *pcOptions)",
    "__:",
    "~draw_str()",
    "void color(int c)",
    "void clear(void)",
    "void redraw(void)",
    "void hotspot(int i)",
    "float fontheight(void)",
    "float fontwidth(void)",
    "str1_:",
    "void printf(float x, float y, char *fmt, ...)",
    "void draw(float x, float y, char *text)",
    "str2_:",
    "void printf(float x, float y, float z, char *fmt, ...)",
    "void draw(float x, float y, float z, char *text)",
    "str3_:",
    "void draw(float *x, float *y, char *tokens, int maxlen=0)",
    "str4_:",
    "void draw(float *x, float *y, float *z, char *tokens, int maxlen=0)",
    "str5_:",
    "void draw(float *coord, char *tokens, int maxlen=0)",
    nullptr,
};

// The prefix "__pix_" gives this class its own constructor and destructor symbols, while clear and
// redraw use the shared "__" functions.
static const char *Draw_pix_c[] = {
    "__pix_:",
    "draw_pix(char *pcWdw, int dx, int dy, char *pcOptions=NULL)",
    "~draw_pix()",
    "void draw(float *pix, int zoom=1)",
    "__pix_1_:",
    "void draw(float x, float y, float *pix=NULL, int zoom=1)",
    "__:",
    "void clear(void)",
    "void redraw(void)",
    nullptr,
};

// The overloads differ in how buttons are passed: the "_1_" forms take button numbers by value or
// none at all, the "_2_" forms take a pointer. The default button=1 equals __LEFT_BUTTON.
static const char *Mouse_c[] = {
    "__:",
    "mouse(char *windows)",
    "~mouse()",
    "void shape(int shapeid)",
    "_1_:",
    "void color(int color)",
    "int poll(float *x, float *y)",
    "int wait(float *x, float *y, int button=1)",
    "int track(float *x1, float *y1, float *x2, float *y2, int button=1)",
    "_2_:",
    "int poll(float *x, float *y, int *buttons)",
    "int wait(float *x, float *y, int *buttons)",
    "int track(float *x1, float *y1, float *x2, float *y2, int *button)",
    nullptr,
};

// A null-ended list of tables that are themselves null-ended.
const char **CLASSES_draw[] = {Draw_sym_c, Draw_str_c, Draw_pix_c, Mouse_c, nullptr};

/* colours: plot colour numbers */
int __INVISIBLE = 0, __WHITE = 1, __RED = 2, __GREEN = 3, __BLUE = 4, __YELLOW = 5, __MAGENTA = 6,
    __CYAN = 7, __BLACK = 8;
/* symbols: the draw_sym unit's; 30 .. 33 are arrows */
int __POINT = 1, __SQUARE = 2, __DIAMOND = 3, __TRIANGLE = 4, __CROSS = 5, __PLUS = 6, __STAR = 7,
    __CIRCLE = 8, __FILLED_SQUARE = 22, __FILLED_DIAMOND = 23, __FILLED_TRIANGLE = 24,
    __FILLED_STAR = 27, __FILLED_CIRCLE = 28, __ARROW = 30, __FILLED_ARROW = 31, __MIDARROW = 32,
    __FILLED_MIDARROW = 33;
/* buttons as bits */
int __LEFT_BUTTON = 1, __MIDDLE_BUTTON = 2, __RIGHT_BUTTON = 4;
/* text hot spots: the draw_str unit's anchors */
int __WEST = 0, __S_WEST = 1, __SOUTH = 2, __S_EAST = 3, __EAST = 4, __N_EAST = 5, __NORTH = 6,
    __N_WEST = 7, __CENTER = 8;
/* rubber bands of mouse.track */
int __NONE = 0, __LINE = 1, __RECTANGLE = 2, __CENTERED_RECTANGLE = 3;

} // extern "C"

namespace drawpkg {

// Turns the object pointer of a script back into a unit. It gives null once the pointer no longer
// denotes a unit, and the methods then do nothing, so each of them must come through here before
// touching the object.
unitptr unit_of(void *object) {
    auto u = static_cast<unitptr>(object);
    return u && !is_not_unit(u) ? u : nullptr;
}

// Gives a reference to the pin's storage, so an assignment stays in force for later executions of
// the unit. Nothing is checked: u must be a unit that has pin k in its input f.
float &pin_value(unitptr u, int f, int k) {
    return *static_cast<float *>(get_adr(u->inp[f]->p[k]));
}

// Numeric arguments arrive as pointers to their values. A null array or a null slot reads as 0,
// but the length of the array is not checked.
float float_arg(void *const *args, int i) {
    return args && args[i] ? *static_cast<const float *>(args[i]) : 0.0f;
}

int int_arg(void *const *args, int i) {
    return args && args[i] ? *static_cast<const int *>(args[i]) : 0;
}

// The kind of a unit is told by its exec function; a draw_pix unit gives false here.
bool is_3d(unitptr u) { return u->exec == exec_draw_sym3d || u->exec == exec_draw_str3d; }

// The draw_sym record is tried first, and a unit without one is passed to the draw_str lookup.
// Callers must be ready for null.
struct winfo *winfo_of(unitptr u) {
    if (const rux::plot::SymRecord *r = rux::plot::draw_sym_record(u)) return r->winfo;
    return rux::plot::draw_str_winfo(u);
}

// Each kind of unit has its own control function, so the exec pointer selects it. A unit of any
// other kind is ignored, and a new kind of draw object needs a branch here before clear and redraw
// reach it.
void enforce_ctrl_draw(int mode, unitptr u) {
    if (u->exec == exec_draw_sym)
        ctrl_draw_sym(mode, u);
    else if (u->exec == exec_draw_sym3d)
        ctrl_draw_sym3d(mode, u);
    else if (u->exec == exec_draw_str)
        ctrl_draw_str(mode, u);
    else if (u->exec == exec_draw_str3d)
        ctrl_draw_str3d(mode, u);
    else if (u->exec == exec_draw_pix) /* an image redraws itself; it keeps nothing to clear */
        ctrl_draw_pix(mode, u);
}

} // namespace drawpkg

namespace {

using drawpkg::float_arg;
using drawpkg::int_arg;
using drawpkg::pin_value;
using drawpkg::unit_of;

constexpr const char *k2dOptions = "%a%B";
// Differs from the 2D default only by "%3D", the same mark that options_for looks for and appends.
constexpr const char *k3dOptions = "%a%B%3D";
constexpr float kThinnest = 0.0001f; /* a line width of 0 would switch the unit off */

// Here the slot is itself the text pointer, unlike the numeric arguments. Null is passed through,
// so callers can tell a missing text from an empty one.
const char *text_arg(void *const *args, int i) {
    return args ? static_cast<const char *>(args[i]) : nullptr;
}

/* Whether the named window is registered and shown by a plot3d unit. */
bool is_3d_plot_window(const char *name) {
    if (!name) return false;
    // The window must already be registered when the object is made. If it is not found, the
    // answer is false and the constructors that ask here choose the 2D form.
    const int id = rux_find_window_from_str(name, rux_prog_host());
    if (id < 0) return false;
    unitptr client = rux_find_u_from_window(id);
    return client && rux_is_plot3d_unit(client);
}

// The draw_sym constructors all end here, so that none of them misses the connecting step. That
// step needs a unit, so a failed creation skips it and returns null to the script.
unitptr new_draw_sym(const char *window, const char *options) {
    unitptr u = draw_sym(window, 0, options, rux_prog_host());
    if (u) draw_sym_connect_across_groups(1, u);
    return u;
}

/* Given options: a 3D window adds "%3D" unless they hold it already. */
std::string options_for(const char *window, const char *given) {
    // Missing options start as "" and do not get the defaults. For a 3D window "%a" becomes
    // "%a%3D", while "%3D%a" stays as it is; the window is looked up only when the mark is absent.
    std::string options = given ? given : "";
    if (options.find("%3D") == std::string::npos && is_3d_plot_window(window)) options += "%3D";
    return options;
}

/* The plot unit that is the main client of the object's window, or null. */
unitptr plot_of(unitptr u) {
    // The lookup goes by title at every call and nothing is cached, so the result follows whatever
    // window is registered under that title now.
    const struct winfo *info = drawpkg::winfo_of(u);
    if (!info || !info->title) return nullptr;
    const int id = rux_find_window_from_str(info->title, u);
    return id < 0 ? nullptr : rux_find_u_from_window(id);
}

/* The longest window name that a redraw into another window copies. */
constexpr size_t kMaxWindowName = 255;

} // namespace

extern "C" {

/* ---- objects ---- */

void *_1_draw_sym(int *, void **args) {
    const char *window = text_arg(args, 0);
    // Without options from the script, the kind of window alone decides between 2D and 3D.
    return new_draw_sym(window, is_3d_plot_window(window) ? k3dOptions : k2dOptions);
}

void *_2_draw_sym(int *, void **args) {
    const char *window = text_arg(args, 0);
    // Works on a copy, so the edit below does not change the script's own string.
    std::string options = text_arg(args, 1) ? text_arg(args, 1) : "";
    /* scripted objects never take the compact form */
    const size_t compact = options.find("%C");
    // Two blanks replace the two characters, so the rest keeps its position: "%C%a" becomes "
    // %a".
    if (compact != std::string::npos) options.replace(compact, 2, "  ");
    return new_draw_sym(window, options_for(window, options.c_str()).c_str());
}

void *__draw_sym3d(int *, void **args) {
    const char *options = text_arg(args, 1);
    // The default stands in only for a missing argument; options that are given, even empty ones,
    // are passed on unchanged.
    return new_draw_sym(text_arg(args, 0), options ? options : k3dOptions);
}

void *_1_draw_str(int *, void **args) {
    const char *window = text_arg(args, 0);
    return draw_str(window, is_3d_plot_window(window) ? k3dOptions : k2dOptions, rux_prog_host());
}

void *_2_draw_str(int *, void **args) {
    const char *window = text_arg(args, 0);
    // The options text is a temporary that lives until the end of this statement, so the pointer
    // is valid only during the draw_str call.
    return draw_str(window, options_for(window, text_arg(args, 1)).c_str(), rux_prog_host());
}

void *__draw_str3d(int *, void **args) {
    const char *options = text_arg(args, 1);
    return draw_str(text_arg(args, 0), options ? options : k3dOptions, rux_prog_host());
}

void *__pix_draw_pix(int *, void **args) {
    const char *window = text_arg(args, 0);
    const char *options = text_arg(args, 3);
    // The options come fourth, after the window and the two sizes. When they are missing, the kind
    // of window decides, as for the other classes.
    if (!options) options = is_3d_plot_window(window) ? k3dOptions : k2dOptions;
    return draw_pix(window, int_arg(args, 1), int_arg(args, 2), options, rux_prog_host());
}

void __FREE_draw_sym(void *object) {
    // The unit may have been removed before the script lets go of its object; unit_of then gives
    // null and nothing is removed a second time.
    if (unitptr u = unit_of(object)) remove_unit(u);
}

void __FREE_draw_str(void *object) {
    if (unitptr u = unit_of(object)) remove_unit(u);
}

void __pix_FREE_draw_pix(void *object) {
    if (unitptr u = unit_of(object)) remove_unit(u);
}

/* ---- pins that stay for all later drawing ---- */

void __symbol(int *, void **args, void *object) {
    // The sign is dropped, so -8 selects the same symbol as 8. Pins hold floats, hence the cast.
    if (unitptr u = unit_of(object))
        pin_value(u, 1, 1) = static_cast<float>(std::abs(int_arg(args, 0)));
}

void __color(int *, void **args, void *object) {
    // Serves draw_sym and draw_str objects alike, so the first pin of input 1 has to be the colour
    // in both units.
    if (unitptr u = unit_of(object)) pin_value(u, 1, 0) = static_cast<float>(int_arg(args, 0));
}

void __size(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) pin_value(u, 1, 2) = float_arg(args, 0);
}

void __linewidth(int *, void **args, void *object) {
    const float width = float_arg(args, 0);
    // Zero and negative widths both become 0.0001, while a width of 2 is stored as it is.
    if (unitptr u = unit_of(object)) pin_value(u, 2, 0) = width < kThinnest ? kThinnest : width;
}

/* ---- buffer services ---- */

void __clear(int *, void **, void *object) {
    // The control function is called directly with the mode; the unit's pins are not changed.
    if (unitptr u = unit_of(object)) drawpkg::enforce_ctrl_draw(W_CLEAR, u);
}

void __redraw(int *, void **, void *object) {
    if (unitptr u = unit_of(object)) drawpkg::enforce_ctrl_draw(RUX_CTRL_REDRAW_OWN, u);
}

void _1_redraw(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    // Null when the object is gone or its unit has no window record; the redraw is then skipped,
    // as it is without a window name.
    struct winfo *info = u ? drawpkg::winfo_of(u) : nullptr;
    const char *window = text_arg(args, 0);
    if (!info || !window) return;
    char name[kMaxWindowName + 1];
    // strncpy writes no terminator when the name has 255 characters or more, so the last byte is
    // set by hand. Longer names are cut.
    std::strncpy(name, window, kMaxWindowName);
    name[kMaxWindowName] = '\0';
    // The whole record is saved because title is about to point into the local array name. It must
    // be put back before returning, or the unit would keep a pointer to dead stack memory.
    // Restoring also discards whatever the redraw wrote into the record.
    const struct winfo saved = *info;
    info->title = name;
    // The stored id belongs to the old title, so both have to be replaced together.
    info->window = -999; /* looked up by name */
    drawpkg::enforce_ctrl_draw(RUX_CTRL_REDRAW_OWN, u);
    *info = saved;
}

int __add(int *, void **args, void *object) {
    // Both objects must still be units, otherwise the script gets 0. The argument slot holds the
    // other object itself, not a pointer to it.
    unitptr u = unit_of(object);
    unitptr other = args ? unit_of(args[0]) : nullptr;
    return u && other ? add_data(u, other) : 0;
}

/* ---- window services: the plot unit of the object's window ---- */

void __labels(int *, void **args, void *object) {
    // The labels belong to the plot unit, not to the draw unit, so nothing happens while the
    // window has no client. A missing label is passed on as null.
    unitptr u = unit_of(object);
    if (unitptr plot = u ? plot_of(u) : nullptr)
        rux_set_plot_labels(text_arg(args, 0), text_arg(args, 1), plot);
}

void __rescale(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    unitptr plot = u ? plot_of(u) : nullptr;
    if (!plot) return;
    // 0 rescales x and 1 rescales y; any other number, such as the declared default 2, sends
    // W_RESCL.
    const int which = int_arg(args, 0);
    ctrl_unit(which == 0 ? W_XRESCL : which == 1 ? W_YRESCL : W_RESCL, plot);
}

void __restore(int *, void **, void *object) {
    // Like rescale, this acts on the plot unit and so affects the whole plot, not just this
    // object's drawing.
    unitptr u = unit_of(object);
    if (unitptr plot = u ? plot_of(u) : nullptr) ctrl_unit(W_RESTORE, plot);
}

} // extern "C"

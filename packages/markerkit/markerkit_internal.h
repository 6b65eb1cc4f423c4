/* The records of the shapes package: the marker base, marker sets, discs and polynomial contours, and the helpers their modules share.
 *
 * Every object is one record allocated with malloc; a marker set or a
 * polynomial begins with its marker base, so that the methods of
 * marker_base work on all of them. The field order is the package's fixed
 * record layout. */
#ifndef MARKERKIT_INTERNAL_H
#define MARKERKIT_INTERNAL_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rux_all.h"

/* What the package exports; everything else stays inside it. */
#define MK_EXPORT __attribute__((visibility("default")))

namespace markerkit {

/* Interaction modes. */
enum Mode {
    kCreate = 1,
    kDelete = 2,
    kMove = 3,
    kAdjust = 4,
    kPolyOnly = 5, /* accepted by polynomials only */
    kPassive = 6,
    kNoMarkers = 7,
};

constexpr int kOwnColour = -97979;        /* a colour field meaning "the marker's colour" */
constexpr float kNoLimit = 3.4028235e38f; /* the open limits of the grid area */
constexpr char kSection = '\xA7';         /* the option letter that limits P options */

struct MarkerBase {
    unitptr owner;           /* the scripted unit that made the object       */
    int but1, but2, but3;    /* button states of the last mouse event        */
    float mx, my;            /* last pointer position in data coordinates    */
    int index;               /* marker last picked, made or moved; -1 none   */
    int mode;                /* interaction mode                             */
    int enabled;             /* 1 draws the object                           */
    int color, size, symbol; /* look of the next marker                      */
    int dragging;            /* 1 while a gesture runs                       */
    int picked;              /* marker held in the gesture plus 1; 0 none    */
    char *lists[3];          /* callback lists: start, change, release       */
    float linewidth1;        /* width of markers                             */
    float linewidth2;        /* width of outlines; 0: as linewidth1          */
    int num;                 /* number of markers                            */
    int capacity;            /* markers the arrays can hold                  */
    float *pos;              /* x, y of each marker                          */
    float pick_radius;       /* pixels                                       */
};

/* The look of the handles of one direction set. */
struct HandleLook {
    int symbol, size, color, adjust_color;
};

struct MarkerSet {
    MarkerBase base;
    float *dir, *dir2;             /* first and second direction set, 2 per marker */
    int aligned;                   /* option A: axis-parallel                      */
    int box;                       /* option B                                     */
    int oval;                      /* option O                                     */
    int show_handles;              /* option I                                     */
    int tail_symbol;               /* option &                                     */
    HandleLook look[2];            /* handles of set 1 and set 2                   */
    int outline_color;             /* box and ellipse colour                       */
    int outline_adjust_color;      /* the same in ADJUST mode                      */
    float handle_scale;            /* 0 data units; (0,1] of window width; >1 px   */
    int *msymbol, *msize, *mcolor; /* per marker                              */
    int direction_sets;            /* 0, 1 or 2                                    */
    int perpendicular;             /* set 2 stays perpendicular to set 1           */
    int toggle;                    /* option R: button 3 switches MOVE and ADJUST  */
    int grid;                      /* pixels per unit of the integer grid; 0 free  */
    int corner;                    /* option N: position is a corner               */
    float lo[2], hi[2];            /* the area boxes stay in with a grid           */
};

struct Disc {
    float pick_radius; /* pixels                          */
    float x, y;        /* data position                    */
    int px, py;        /* pixel position of the last drawing */
};

/* A cubic spline over m knots (plus the closing knot of a closed one). */
struct Spline {
    int m;      /* points                                     */
    int closed; /* the knots wrap around                      */
    float *A;   /* m x m system of a closed spline            */
    float *t;   /* knots                                      */
    float *y;   /* values                                     */
    float *y2;  /* second derivatives                         */
};

struct Polynomial {
    MarkerBase base;
    Spline *xs;       /* spline of x(t), or of y(x) for a function curve */
    Spline *ys;       /* spline of y(t) of a parametric curve           */
    float *coef;      /* y(x), or x(t), lowest power first               */
    float *coef2;     /* y(t); present for parametric curves             */
    float *scratch;   /* n floats                                        */
    float *matrix;    /* n x n                                           */
    int *pivots;      /* n + 1                                           */
    int steps;        /* drawing steps                                   */
    float xmin, xmax; /* x range of a function curve                     */
    int auto_range;
    int centre; /* option T                                       */
    int centre_color;
    int centre_symbol;
    int curve_color;
    int rigid;  /* 0 none, 3 whole curve moves, 4 single points   */
    int spline; /* option S: the curve was asked for as a spline  */
    int closed; /* option S with 0                                */
};

/* ---- arguments in the calling shape of package functions ---- */

inline const char *text_arg(int *dims, void **args, int i) {
    return args && args[i] && dims[i] > 0 ? static_cast<const char *>(args[i]) : nullptr;
}
inline int int_arg(void **args, int i) {
    return args && args[i] ? *static_cast<int *>(args[i]) : 0;
}
inline float float_arg(void **args, int i) {
    return args && args[i] ? *static_cast<float *>(args[i]) : 0;
}

/* ---- options ---- */

/* Option numbers beyond this are taken at it, so that every one of them
 * converts to an int. */
constexpr float kOptionLimit = 1e9f;

/* Calls f(letter, count, numbers) for each option of text whose letter is in letters. */
template <class F>
void each_option(const char *text, const char *letters, F f) {
    for (const char *p = text; p && *p;) {
        int n = 0;
        float u[4] = {0, 0, 0, 0};
        const char *q = rux_options(p, letters, &n, &u[0], &u[1], &u[2], &u[3]);
        if (!q || !*q) break;
        for (float &v : u)
            v = std::isnan(v)       ? 0
                : v > kOptionLimit  ? kOptionLimit
                : v < -kOptionLimit ? -kOptionLimit
                                    : v;
        if (*q != '%') f(*q, n, u);
        p = q + 1;
    }
}
std::string transform_options(const char *allowed, const char *replacements, const char *user,
                              const char *prefix, const char *suffix);
/* Base options G and L, then C and M. */
void read_base_options(MarkerBase *b, const char *options);
void init_base(MarkerBase *b, const char *options);
void free_base_parts(MarkerBase *b);

/* ---- discs ---- */

void disc_redraw(void *object);
int disc_mouse(int x, int y, int *buttons, void *object);

/* ---- marker sets ---- */

MarkerSet *new_marker_set(const char *window, const char *options, int mode);
void free_marker_set(MarkerSet *s);
/* Grows every array of the set to hold capacity markers. */
void set_capacity(MarkerSet *s, int capacity);
/* the half-unit offset of positions */
float half_offset(const MarkerSet *s);
/* Ends of the handle of marker i in set 0 or 1, in data coordinates. */
void handle_ends(const MarkerSet *s, int i, int set, float tail[2], float head[2]);
void redraw_marker_set(void *object);
int mouse_marker_set(int x, int y, int *buttons, void *object);
/* Mode change within the allowed list; raises "badarg:value" otherwise. */
int change_mode(MarkerSet *s, int mode, const int *allowed, int n_allowed);
void call_update_marker_set();

/* ---- saved data ---- */

void save_base(FILE *f, const MarkerBase *b);
/* Reads groups 1 to 6 into b; -1 after a warning. */
int load_base(FILE *f, MarkerBase *b, int fixed_count);
int load_marker_set(FILE *f, MarkerSet *s);
void save_marker_set(FILE *f, const MarkerSet *s);
/* Whether count values of at least two characters each fit in the rest of f. */
bool fits_in_rest(FILE *f, long long count);

/* ---- mouse ---- */

void run_callbacks(const char *list, MarkerBase *b);
void transfer_parameters(unitptr u, const MarkerBase *b);
float pixel_distance(int px, int py, float x, float y);

/* ---- polynomials ---- */

Spline *new_spline(int m, int closed);
void free_spline(Spline *s);
/* Builds a function spline over the points (x sorted, equal x dropped); null when too few. */
Spline *function_spline(int n, const float *pos);
/* Fills knots and values of a parametric spline over coordinate k (0 x, 1 y) and solves it. */
void build_parametric(Spline *s, int n, const float *pos, int k);
float spline_value(const Spline *s, float t);
/* All t where the spline takes the value c. */
std::vector<float> spline_crossings(const Spline *s, float c);
/* The parameters where the derivative of the spline vanishes, ascending. */
std::vector<float> spline_extrema(const Spline *s);
void polynomial_update(Polynomial *p);
float poly_y(const Polynomial *p, float x);
void poly_xy(const Polynomial *p, float t, float *x, float *y);
bool is_parametric(const Polynomial *p);
void redraw_polynomial(void *object);
int mouse_polynomial(int x, int y, int *buttons, void *object);
/* Sets the number of points, keeping the first ones, and rebuilds splines. */
void resize_points(Polynomial *p, int n);
float *pos_allocation(const Polynomial *p);
void call_update_polynomial();

} // namespace markerkit

extern "C" {
/* UPDATE variables that the loader sets */
extern void (*ms_UPDATE_marker_set)(void);
extern void (*po_UPDATE_polynomial)(void);
}

#endif

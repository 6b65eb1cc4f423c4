/* rux_plot.h: plotting and drawing units, scaling, axes and the image kit. */
#ifndef RUX_PLOT_H
#define RUX_PLOT_H

#include "rux_windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Scaling, frames, labels and plot symbols                              */
/* ===================================================================== */

/* The data-to-pixel mapping of one plot frame. Axis modes: 2 axes through
 * the crossing point, 1 at the left or bottom edge, 3 at the right or top
 * edge, 4 a box; the negative of a mode makes that axis logarithmic. */
typedef struct scaling_info {
    int margin_left; /* pixel margins of the frame                   */
    int margin_right;
    int margin_bottom;
    int margin_top;
    unsigned short valid; /* 1 once filled                                */
    short xmode;          /* axis modes; negative: logarithmic (decimal)  */
    short ymode;
    float xscale; /* pixels per data unit (per decade on log axes) */
    float yscale;
    float xscale_inv; /* data units (decades) per pixel               */
    float yscale_inv;
    float xoffset; /* pixel of data 0 (of log10 = 0)               */
    float yoffset;
    float xanchor; /* pixel column of the y axis                   */
    float yanchor; /* pixel row of the x axis                      */
} scaling_info;

RUX_API extern scaling_info gsCurrentScaling; /* copy of the record last converted with */

/* The frame: fills s (allocates a zeroed one with malloc when s is null),
 * clears the current window and draws the axes when draw is set; margins
 * are left, right, bottom, top, a negative one meaning at least that many
 * pixels and two font heights. Returns the record. */
RUX_API scaling_info *rux_xyframe(int draw, float xmin, float xmax, float ymin, float ymax,
                                  int xdivisions, int xminor, int ydivisions, int yminor, int width,
                                  int height, int xmode, int ymode, const int margins[4],
                                  scaling_info *s);
/* the record for the pixel area x0 .. width, y0 .. height */
RUX_API scaling_info *set_scaling(float xmin, float xmax, float ymin, float ymax, int x0, int width,
                                  int y0, int height, int left, int right, int bottom, int top,
                                  int xmode, int ymode, scaling_info *s);
RUX_API void set_scaling_xanchor(float x, scaling_info *s);
RUX_API scaling_info *set_scaling_yanchor(float y, scaling_info *s);
/* queries: the valid flag, or -1 without a record; result places may be null */
RUX_API int get_axis_modes(int *xmode, int *ymode, const scaling_info *s);
RUX_API int get_rux_scaling_info(float *xscale, float *yscale, float *xoffset, float *yoffset,
                                 int *xmode, int *ymode, const scaling_info *s);
/* conversions: 1 with a valid record, else -1; result places may be null */
RUX_API int dat_to_pix(float x, float y, int *px, int *py, const scaling_info *s);
RUX_API int dat_to_pix2f(float x, float y, float *px, float *py, const scaling_info *s);
RUX_API int pix_to_dat(int px, int py, float *x, float *y, const scaling_info *s);
/* lines between data points (window < 0: the points are pixels) */
RUX_API void draw_line(float x0, float y0, float x1, float y1, int window, const scaling_info *s);
RUX_API void rux_continue_line(float x0, float y0, float x1, float y1, int window,
                               const scaling_info *s);
/* texts: alignment letters l r L R s n e w, any other centres; mode < 0:
 * pixel coordinates, else data coordinates */
RUX_API void rux_add_label(float x, float y, int align, const char *text, int mode,
                           const scaling_info *s);
RUX_API void rux_add_axis_labels(const char *xlabel, const char *ylabel, int width, int height,
                                 const scaling_info *s);
/* one plot symbol (0 .. 13, 22 .. 24, 28) of size pixels at a point */
RUX_API void rux_mark(float x, float y, float size, int symbol, int mode, const scaling_info *s);

/* Column masks of mesh tables: the letters of format that are in allowed
 * (at most n + 1, the count returned); a mask of n letters, each allowed
 * letter used once ('#' otherwise, '*' the filler), allowed being marked;
 * pointers and flags of letters from a mask over base, or the defaults. */
RUX_API int parse_fmt(int n, const char *format, char *result, const char *allowed);
RUX_API void expand_fmt(int n, const char *format, char *result, char *allowed);
RUX_API void eval_msk(int n, const char *mask, const char *letters, float **pointers, int *flags,
                      float *base, float *defaults);

/* ===================================================================== */
/* Tick division and axes                                                */
/* ===================================================================== */

/* Linear axis a .. b in about n major steps with at least m minor ones:
 * the number of major steps. Logarithmic axis: the list of tick values
 * (positive labelled, negative not), held by the library until the next
 * call; the index of its last value (the count of a linear list). */
RUX_API int find_linear_division(int n, int m, float a, float b, float *start, float *major,
                                 float *minor);
RUX_API int find_log_division(int n, int m, float a, float b, float *first, float **values);
/* The two axes of a frame inside the pixel box left .. right, bottom ..
 * top: the pixels by which the left margin was widened. */
RUX_API int draw_xy_axes(int draw, float xmin, float xmax, float ymin, float ymax, int left,
                         int right, int bottom, int top, int xdivisions, int xminor, int xmajor_len,
                         int xminor_len, const char *xformat, int ydivisions, int yminor,
                         int ymajor_len, int yminor_len, const char *yformat, int xmode, int ymode,
                         scaling_info *s);

/* ===================================================================== */
/* 3D perspective                                                        */
/* ===================================================================== */

/* A central projection as 16 coefficients: 0, 1 horizontal screen
 * coefficients of x, y; 2 .. 4 vertical ones of x, y, z; 5 .. 7 depth ones;
 * 8, 9, 10 horizontal, vertical and depth offsets; 11, 12 half the window
 * width and height; 13 .. 15 the unit viewing direction. */
typedef struct perspective {
    float t[16]; /* the coefficients, in the order above */
} perspective;

RUX_API extern perspective *gpT; /* the current perspective, or null */

/* Fills p from eye, focus, scales, window size and distance factor; an eye
 * on the focus leaves p as it was. */
RUX_API void rux_define_perspective(float ex, float ey, float ez, float fx, float fy, float fz,
                                    float sx, float sy, float sz, float width, float height,
                                    float factor, perspective *p);
RUX_API void rux_set_perspective(perspective *p);
RUX_API void rux_get_viewing_direction(float d[3]);
RUX_API float rux_foreshortening(float x, float y, float z);
/* projections through the current perspective; without one, or for a
 * point that does not project, the results stay as they were */
RUX_API void rux_dat_to_pix3f(float x, float y, float z, float *px, float *py);
RUX_API void rux_dat_to_pix3i(float x, float y, float z, int *px, int *py);
RUX_API void rux_datvec_to_pix3f(const float *x, const float *y, const float *z, float *px,
                                 float *py, int n);
RUX_API void rux_datvec_to_pix3i(const float *x, const float *y, const float *z, int *px, int *py,
                                 int n);
RUX_API void rux_datseq_to_pix3f(const float *points, float *pairs, int n, int stride);
/* the 3D pen: without a perspective x and y are pixels */
RUX_API void rux_moveto3d(float x, float y, float z);
RUX_API void rux_cmoveto3d(float x, float y, float z);
RUX_API void rux_drawto3d(float x, float y, float z);
RUX_API void rux_addline3d(float x0, float y0, float z0, float x1, float y1, float z1);
RUX_API void rux_draw_cube(float cx, float cy, float cz, float wx, float wy, float wz);
/* turns a direction by an elevation, then an azimuth (degrees) */
RUX_API void rux_rotate_viewdir(float azimuth, float elevation, float dx, float dy, float dz,
                                float *nx, float *ny, float *nz);

/* ===================================================================== */
/* 3D axes                                                               */
/* ===================================================================== */

typedef void (*RuxPoint3dFn)(float x, float y, float z);
typedef void (*RuxLine3dFn)(float x0, float y0, float z0, float x1, float y1, float z1);

/* One axis of the 3D frame. */
typedef struct ax {
    float x, y, z;        /* origin                                        */
    int axis;             /* 1 x, 2 y, 3 z                                 */
    float length;         /* along the axis                                */
    float tick;           /* one tick value                                */
    float origin_value;   /* data value at the origin                      */
    float sub;            /* subinterval length                            */
    const char *format;   /* label format ("%6.2f" or "%g")                */
    int dir1, dir2;       /* tick directions (axis numbers)                */
    float minor1, major1; /* tick lengths along the first direction       */
    float minor2, major2; /* and along the second                         */
    int nsub;             /* subintervals per labelled tick                */
} ax;

RUX_API extern RuxPoint3dFn gpMoveto3d;  /* pen move                     */
RUX_API extern RuxPoint3dFn gpCMoveto3d; /* text-position move           */
RUX_API extern RuxPoint3dFn gpDrawto3d;  /* draw to a point              */
RUX_API extern RuxLine3dFn gpAddLine3d;  /* line, pen back at its start  */
RUX_API extern int giX11StringPlacement; /* 1: labels placed from pixels */

RUX_API void rux_set_draw3d_methods(RuxPoint3dFn moveto, RuxPoint3dFn cmoveto, RuxPoint3dFn drawto,
                                    RuxLine3dFn addline);
RUX_API void rux_draw3d_strpos(int flag);
/* ticks of lo .. hi with at least n labelled steps; subintervals 0 when empty */
RUX_API void rux_find_ticks(float lo, float hi, int n, float *first, float *sub, int *nsub,
                            const char **format);
RUX_API void rux_position_string(float tx, float ty, float tz, float lx, float ly, float lz,
                                 const char *text);
RUX_API void rux_draw3d_tick(float x, float y, float z, int axis, int direction, float length,
                             const char *format, float value);
RUX_API void rux_draw3d_axis(ax *a);
/* the cube and three axes from a 3D plot unit's inputs: 0 centre, 1 size,
 * 4 .. 6 subintervals per label, one tick value, subinterval length */
RUX_API void rux_draw3d_frame(void (*cube)(float, float, float, float, float, float), unitptr u);

#ifdef __cplusplus
}
#endif

#endif /* RUX_PLOT_H */

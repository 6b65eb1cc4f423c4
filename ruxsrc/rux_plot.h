/* rux_plot.h: plotting and drawing units, scaling, axes and the image kit. */
#ifndef RUX_PLOT_H
#define RUX_PLOT_H

#include <stdarg.h>
#include <stdio.h>
#include "rux_windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Image operations                                                      */
/* ===================================================================== */

/* Row-major images: pixel (x, y) of an image of width w is element
 * x + w * y. No locks, no state. */

/* Empty anchor that the library's initialisation calls. */
RUX_API void rux_link_aux1(void);

/* Combines b into a with b's pixel (0, 0) at (xoff, yoff); only the overlap
 * is touched and out (a itself, or a copy of a) receives the result. Modes
 * of combine_images1: -6 zero, -5 A if A < wB, -4 min, -2 A - wB, 0 255 - A,
 * 1 wB, 2 A + wB, 3 A wB, 4 max, 5 A if A > wB, 6 255. */
RUX_API void combine_images1(const float *a, int width, int height, const float *b, int bwidth,
                             int bheight, float *out, int xoff, int yoff, float weight, int mode);
RUX_API void combine_images(const float *a, int width, int height, const float *b, int bwidth,
                            int bheight, float *out, int xoff, int yoff, int mode);
/* Write b truncated toward zero into the overlap (bytes keep the low 8 bits). */
RUX_API void combine_byte_images(const unsigned char *a, int width, int height, const float *b,
                                 int bwidth, int bheight, unsigned char *out, int xoff, int yoff);
RUX_API void combine_int_images(const int *a, int width, int height, const float *b, int bwidth,
                                int bheight, int *out, int xoff, int yoff);

/* The dwidth x dheight window of src at (xoff, yoff) into dst, zero where
 * it lies outside src. kind: 2 float, 1 int, 0 byte source. */
RUX_API void get_subregion_1(const void *src, int kind, int swidth, int sheight, float *dst,
                             int dwidth, int dheight, int xoff, int yoff);
RUX_API void get_subregion(const float *src, int swidth, int sheight, float *dst, int dwidth,
                           int dheight, int xoff, int yoff);
RUX_API void get_subregion_to_int(const int *src, int swidth, int sheight, float *dst, int dwidth,
                                  int dheight, int xoff, int yoff);
RUX_API void get_subregion_to_bytes(const unsigned char *src, int swidth, int sheight, float *dst,
                                    int dwidth, int dheight, int xoff, int yoff);

/* Convolutions over the region (x0, y0, rw, rh) widened by the kernel's half
 * sizes and clipped to the image; taps outside the image are dropped. 1
 * done, 0 refused (image smaller than the kernel; nothing written). The 2D
 * kernel is (2hx+1) x (2hy+1) row-major; src and dst differ. The separable
 * passes may work in place; the max variants take the largest tap product,
 * starting from 0. */
RUX_API int convolveR(const float *src, float *dst, const float *kernel, int width, int height,
                      int x0, int y0, int rw, int rh, int hx, int hy);
RUX_API int convolveSame(const float *src, float *dst, const float *kernel, int width, int height,
                         int hx, int hy);
RUX_API int rux_convolve_rows(const float *src, float *dst, const float *kernel, int width,
                              int height, int x0, int y0, int rw, int rh, int h);
RUX_API int rux_convolve_cols(const float *src, float *dst, const float *kernel, int width,
                              int height, int x0, int y0, int rw, int rh, int h);
RUX_API int rux_max_convolve_rows(const float *src, float *dst, const float *kernel, int width,
                                  int height, int x0, int y0, int rw, int rh, int h);
RUX_API int rux_max_convolve_cols(const float *src, float *dst, const float *kernel, int width,
                                  int height, int x0, int y0, int rw, int rh, int h);
RUX_API int rux_convolve_separable(const float *src, float *dst, const float *kx, const float *ky,
                                   int width, int height, int x0, int y0, int rw, int rh, int hx,
                                   int hy);
RUX_API int rux_max_convolve_separable(const float *src, float *dst, const float *kx,
                                       const float *ky, int width, int height, int x0, int y0,
                                       int rw, int rh, int hx, int hy);

/* Interleaved rgb (3n values) to and from the planes r, g, b. */
RUX_API void rux_rgb_split(int n, const unsigned char *rgb, unsigned char *r, unsigned char *g,
                           unsigned char *b);
RUX_API void rux_rgb_isplit(int n, const int *rgb, int *r, int *g, int *b);
RUX_API void rux_rgb_fsplit(int n, const float *rgb, float *r, float *g, float *b);
RUX_API void rux_rgb_merge(int n, unsigned char *rgb, const unsigned char *r,
                           const unsigned char *g, const unsigned char *b);
RUX_API void rux_rgb_imerge(int n, int *rgb, const int *r, const int *g, const int *b);
RUX_API void rux_rgb_fmerge(int n, float *rgb, const float *r, const float *g, const float *b);

/* ===================================================================== */
/* Data pictures: records                                                */
/* ===================================================================== */

/* Format codes of a data picture and the tags that stand for them. */
#define DAP_RGB  (-1) /* "P6": colour picture, three channels  */
#define DAP_MONO (-2) /* "P5": grey picture, one channel       */
#define DAP_VEC  (-3) /* "V1": float vector with a text        */
#define DAP_TXT  (-4) /* "T1": text                            */
#define DAP_HDR1 (-5) /* "H1": header text                     */
#define DAP_HDR2 (-6) /* "H2": header, tag only                */
#define DAP_HDR3 (-7) /* "H3": header, tag only                */

/* Comment room that iReadPxmHeader's comment buffer must have (with its
 * NUL); longer comments are cut with a warning. */
#define DAP_COMMENT_LEN 4096

/* One element of a data picture. The head holds the format code as its
 * single dimension and no data; then, for a picture, the comment ('c') and
 * one or three channels ('f', dims {4, w*h, w, h, maximum}, bottom row
 * first); for a vector the text and the values ('f', dims {1, n}); for a
 * text or H1 header one 'c' element (dims {1, length + 1}). */
typedef struct Dap_t {
    char cType;           /* 'c' bytes, 'f' floats, 'i' ints; 0 bare head   */
    int *piDim;           /* owned: {k, d1, ..., dk}; the head {code}       */
    void *pData;          /* the values: pcBuf or memory of the caller      */
    char *pcBuf;          /* owned buffer of the values, or NULL            */
    struct Dap_t *psNext; /* next element                                   */
} Dap_t;

/* Empty anchor that the library's initialisation calls. */
RUX_API void rux_link_aux6(void);

/* The format code of the last data picture written to standard output with
 * option 'P' (or by the "%n" directive of FPRINTF). */
RUX_API extern int _iLastFmt_;
/* Place and size of pictures written as PostScript, in cm. */
RUX_API extern float XLLCM, YLLCM, DXCM, DYCM;

/* Element list: a new element after prev (a head with code k when prev is
 * NULL); d1 > 0 allocates d1 values of type, d1 <= 0 stores -d1 and
 * allocates nothing. The "2" forms trace each step on standard error and
 * zero fresh storage. */
RUX_API Dap_t *psAppendListEl(Dap_t *prev, char type, int k, ...);
RUX_API Dap_t *psAppendListEl1(Dap_t *prev, char type, const int *dims);
RUX_API Dap_t *psAppendListEl2(Dap_t *prev, char type, int k, ...);
RUX_API Dap_t *psReallocListEl(Dap_t *el, char type, int n);
RUX_API Dap_t *psReallocListEl2(Dap_t *el, char type, int n);

/* Records: deep copy and release. */
RUX_API Dap_t *NewDap(const Dap_t *src);
RUX_API void FreeDap(Dap_t *d);

/* Format codes and tags. */
RUX_API int iFormat(const char *tag);
RUX_API int fscanFmt(FILE *fp);
RUX_API void fprintFmt(FILE *fp, int code);
RUX_API int iGetDapType(const Dap_t *d);
RUX_API Dap_t *SetDapType(Dap_t *d, int code);
RUX_API int isPic(int code);
RUX_API int isRgb(int code);
RUX_API int isMono(int code);
RUX_API int isVec(int code);
RUX_API int isTxt(int code);
RUX_API int isHdr(int code);
RUX_API int iPicType(const float *r, const float *g, const float *b);

/* Accessors: the Dap, or NULL (nothing changed) for another format or a
 * missing element. Ref/Def keep pointers to the caller's memory, Get/Set
 * copy. */
RUX_API Dap_t *RefOrGetPic(Dap_t *d, int *w, int *h, float **r, float **g, float **b,
                           char **comment, int copy);
RUX_API Dap_t *RefPic(Dap_t *d, int *w, int *h, float **r, float **g, float **b, char **comment);
RUX_API Dap_t *GetPic(Dap_t *d, int *w, int *h, float *r, float *g, float *b, char *comment);
RUX_API Dap_t *DefOrSetPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment,
                           int copy);
RUX_API Dap_t *DefPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment);
RUX_API Dap_t *SetPic(Dap_t *d, int w, int h, float *r, float *g, float *b, char *comment);
RUX_API Dap_t *NewPic(int w, int h, float *r, float *g, float *b, char *comment);
RUX_API Dap_t *MakeMono(const Dap_t *d);
RUX_API Dap_t *RefOrGetVec(Dap_t *d, int *n, float **vec, char **text, int copy);
RUX_API Dap_t *RefVec(Dap_t *d, int *n, float **vec, char **text);
RUX_API Dap_t *GetVec(Dap_t *d, int *n, float *vec, char *text);
RUX_API Dap_t *DefOrSetVec(Dap_t *d, int n, float *vec, char *text, int copy);
RUX_API Dap_t *DefVec(Dap_t *d, int n, float *vec, char *text);
RUX_API Dap_t *SetVec(Dap_t *d, int n, float *vec, char *text);
RUX_API Dap_t *NewVec(int n, float *vec, char *text);
RUX_API Dap_t *RefTxt(Dap_t *d, char **text);
RUX_API Dap_t *DefTxt(Dap_t *d, char *text);
RUX_API Dap_t *NewTxt(char *text);

/* ===================================================================== */
/* Data pictures: files and comments                                     */
/* ===================================================================== */

/* Header of a data-picture file: the code, or 0. comment (or NULL) needs
 * DAP_COMMENT_LEN bytes, tag 3. */
RUX_API int iReadPxmHeader(FILE *fp, char *comment, int *w, int *h, char *tag, int *maxval);
/* Samples of a width x height "pgm" or "ppm" file; file pixel (x, y), y
 * from the bottom, lands on (x - x0, y - y0) of the w x h planes. 1, or 0
 * when the data end early. */
RUX_API int iReadPxmData(FILE *fp, const char *kind, int width, int height, int x0, int y0, int w,
                         int h, float *r, float *g, float *b);
RUX_API int iReadDap(FILE *fp, Dap_t *d);
RUX_API int WritePgmData(FILE *fp, int w, int h, const float *grey);
RUX_API int WritePpmData(FILE *fp, int w, int h, const float *r, const float *g, const float *b);
/* Options: M tag, P whole file, D data, T comment or text, # x y z sizes,
 * / ? ! $ < F source-file pieces, h p e t PostScript. */
RUX_API void FWriteDap(FILE *fp, Dap_t *d, const char *options);
RUX_API void WriteDap(FILE *fp, Dap_t *d);

/* The "#@FILE: dir name suffix" line of a picture's own comment. The
 * buffers of GetSourceFile hold PATH_MAX bytes each; it returns 3, or 0
 * (empty words) without a complete line. */
RUX_API Dap_t *SetSourceFile(Dap_t *d, const char *dir, const char *name, const char *suffix);
RUX_API int GetSourceFile(Dap_t *d, char *dir, char *name, char *suffix);
RUX_API Dap_t *AppendComment(Dap_t *d, const char *text);
RUX_API Dap_t *StripComments(Dap_t *d);

/* printf with directives for data pictures (D P T E N X Y Z M F / ? $ < &
 * H n). */
RUX_API void FPRINTFV(FILE *fp, const char *format, va_list args);
RUX_API void FPRINTF(FILE *fp, const char *format, ...);
RUX_API void PRINTF(const char *format, ...);

/* Runs a unit as a transform of data pictures: "%i" "%I" bind or copy
 * inputs, "%o" "%O" outputs, "%e" "%a" "%c" "%l" "%s" "%n" operations. 0,
 * or 1 after an error; the unit's pins are restored. */
RUX_API int RUXTRAFO(unitptr unit, const char *format, ...);
RUX_API int WPRINT(void);

/* ===================================================================== */
/* Data pictures: file routines                                          */
/* ===================================================================== */

/* Streams under remembered names; "stdin", "stdout", "stderr" are the
 * standard streams. */
RUX_API FILE *FOPEN(const char *name, const char *mode);
RUX_API int FCLOSE(FILE *stream);
RUX_API const char *FileNameOf(FILE *stream);
/* Mode "d": DAP_PATH_EXISTS when path can be opened, else it is made as a
 * directory and the result is NULL; other modes open path as a stream. */
#define DAP_PATH_EXISTS ((FILE *)1)
RUX_API FILE *FOPENDIR(const char *path, const char *mode);
/* dir, base and ext hold PATH_MAX bytes each; 0 for an empty or too long
 * path. */
RUX_API int ParseArg(const char *path, char *dir, char *base, char *ext);
RUX_API char *RmEndDigits(char *s);
RUX_API char *GetEndDigits(char *s);
RUX_API int ReadDapByName(int n, const char *name, Dap_t *d);

/* ===================================================================== */
/* Voronoi neighbours                                                    */
/* ===================================================================== */

/* One neighbour j of a point k, in the list of k: the shared edge of their
 * cells runs from end A to end B. */
typedef struct cell_neighbor {
    int j;                      /* index of the neighbour                   */
    float dx, dy;               /* direction P_j - P_k                      */
    float ax, ay;               /* edge end A, absolute coordinates         */
    float bx, by;               /* edge end B, absolute coordinates         */
    int clip;                   /* 1: end A was cut, 2: end B was cut       */
    struct cell_neighbor *next; /* next neighbour of k, or NULL             */
} cell_neighbor;

/* The record of a voronoi_unit, held through the unit's vqueue. */
typedef struct voronoi_data {
    int n;                 /* point count                              */
    int dim;               /* values per point: 2 (x, y), 3 (w, x, y)  */
    cell_neighbor **lists; /* n neighbour list heads, or NULL for n = 0 */
    int all;               /* 1: pairs from both sides ("%D")          */
} voronoi_data;

/* Called once per neighbour pair with point k, point j and the edge ends
 * with their clip flags (1 for A, 2 for B, or 0). */
typedef void (*RuxVoronoiCallback)(float xk, float yk, int k, float xj, float yj, int j, float ax,
                                   float ay, int clip_a, float bx, float by, int clip_b);

/* The unit: n = |count| points from a packed float pin (weights first under
 * "%W"), pairs from both sides under "%D"; six output fields of 2 scalars;
 * each pair runs the next `operands` units of the queue. */
RUX_API unitptr voronoi_unit(int operands, int count, char *options, unitptr host);
RUX_API int exec_voronoi_unit(unitptr u);
RUX_API int remove_voronoi_unit(unitptr u);
RUX_API int adapt_voronoi_unit(unitptr u);
RUX_API int ctrl_voronoi_unit(int mode, unitptr u);
RUX_API int load_voronoi_unit(FILE *fp, unitptr u);
RUX_API int save_voronoi_unit(FILE *fp, unitptr u);

/* The neighbour search: fills lists[0..n-1] (old heads are dropped, not
 * freed) and calls back per pair. Result: the records made, or -1 after a
 * report. */
RUX_API int find_cell_neigbors(int n, int all, int dim, float *points, cell_neighbor **lists,
                               RuxVoronoiCallback callback);
/* Frees the records of lists[0..n-1] and clears the heads; records are
 * given back only this way (several may share one allocation). */
RUX_API void free_cell_neigbors(cell_neighbor **lists, int n);
/* Sort key of a relative to ref: decreasing with the counter-clockwise
 * angle from ref while |ref| < 1; 10.0 (with a warning) for a zero a. */
RUX_API double sort_function(cell_neighbor *a, cell_neighbor *ref);

RUX_API extern RuxVoronoiCallback gpVoronoiFunct; /* writes the outputs, runs operands */
RUX_API extern __thread unitptr guVoronoiUnit;    /* the unit executing on this thread */

/* ===================================================================== */
/* Iso-contours and iso-surfaces                                         */
/* ===================================================================== */

/* Contours (float arrays) are groups {2, x0, y0, x1, y1} in data
 * coordinates, cells x fastest, ended by a count of 0. Surfaces are groups
 * of one triangle strip of n vertices: n, the normal of the first triangle,
 * P0, P1, P2, then per further vertex Pk the normal of triangle k-2 and Pk;
 * a vertex is x, y, z, after three colour values in upper-case modes; the
 * array ends with a count of 0. Normals are unnormalised; |normal| is twice
 * the triangle's area. Both are allocated with malloc, the caller frees. */

/* The record of an iso_contour unit, held through the unit's vqueue. */
typedef struct iso_contour_data {
    int nx, ny;           /* grid size                                    */
    int levels;           /* level count; -m: one packed pin of m levels  */
    float dx, dy;         /* grid steps, recomputed at each exec          */
    float control;        /* the last input's value at the latest exec    */
    float *contour;       /* the contour of the level being drawn, or NULL */
    int operands;         /* operand count as passed (negative: no drawing) */
    struct winfo *winfo;  /* the plot window's information (owned)        */
} iso_contour_data;

/* A surface handed to the creator's routine: mode letter, colour scales,
 * the surface and the unit. */
typedef void (*RuxIsoSurfaceFn)(int mode, float *scales, float *surface, unitptr unit);

/* The record of an iso_surface unit, held through the unit's vqueue. */
typedef struct iso_surface_data {
    int nx, ny, nz;          /* grid size                                  */
    int level;               /* level of the current surface               */
    float sx, sy, sz;        /* steps 1/(n-1)                              */
    float control;           /* last input's value when last computed      */
    float scales[3];         /* colour scales (1/255 by default)           */
    float *surface;          /* the current surface (owned), or NULL       */
    char mode;               /* one of "cCiIrRhH"                          */
    int both_sides;          /* 1: no culling ("%b")                       */
    int operands;            /* operand count as passed (negative: compute only) */
    struct winfo *winfo;     /* the 3D window's information (owned), or NULL */
    RuxIsoSurfaceFn routine; /* the creator's routine without a window, or NULL */
} iso_surface_data;

/* Marching squares: the contour of grid (nx x ny floats, x fastest) at
 * level with point (i, j) at (xmin + i dx, ymin + j dy), or NULL when out
 * of memory; the cell cases (bit c: corner c strictly above, 15 stored as
 * 0) into buffer, or into a new array of nx*ny bytes when buffer is NULL. */
RUX_API float *make_iso_contour(int nx, int ny, float xmin, float ymin, float dx, float dy,
                                float *grid, float level);
RUX_API unsigned char *preprocess_data_2d(int nx, int ny, float *grid, float level,
                                          unsigned char *buffer);

/* The iso_contour unit: iso-lines of a float grid at |levels| levels into
 * the named plot window; with operands three output fields (start, end,
 * normal) of 2 scalars and the next |operands| units run per segment. */
RUX_API unitptr iso_contour(int operands, int nx, int ny, int levels, float xmin, float xmax,
                            float ymin, float ymax, char *window, char *options, unitptr host);
RUX_API int exec_rux_iso_contour(unitptr u);
RUX_API int remove_rux_iso_contour(unitptr u);
RUX_API int adapt_rux_iso_contour(unitptr u);
RUX_API int ctrl_rux_iso_contour(int mode, unitptr u);
RUX_API int load_rux_iso_contour(FILE *fp, unitptr u);
RUX_API int save_rux_iso_contour(FILE *fp, unitptr u);
RUX_API void draw_iso_contour(iso_contour_data *record, int colour, unitptr u);
RUX_API void iterate_zero_2d(unitptr u);
RUX_API void iterate_for_current_line(float *start, float *end, float *normal, unitptr u);

/* The basis cases of marching cubes: {corner mask, n, n corner pairs, ...,
 * 0}; gapiCase points to them in order. gapiGeoTable holds the 256 cell
 * cases {n, n (corner, direction) pairs, ..., 0}, made from the basis on
 * the first surface computation (giGeoTableNeedsInitialization is 1 until
 * then). Corners 0 .. 3 go around the face x = i from (i, j, k) over
 * (i, j+1, k), (i, j+1, k+1) to (i, j, k+1); 4 .. 7 repeat them at x = i+1.
 * Directions: +-1 along x, +-2 along y, +-3 along z. */
RUX_API extern int aiCase0[], aiCase1[], aiCase2[], aiCase3[], aiCase4[], aiCase5[], aiCase6[],
    aiCase7[], aiCase8[], aiCase9[], aiCase10[], aiCase11[], aiCase12[], aiCase13[];
RUX_API extern int *gapiCase[14];
RUX_API extern int *gapiGeoTable[256];
RUX_API extern int giGeoTableNeedsInitialization;

/* Pieces of the table generation. Patterns are 8-character strings of '0'
 * and '1', character p for bit p. The oct_ operations permute positions in
 * place; find_oct_tf gives the sign (+1, -1 after a mirror, 0 when none
 * carries basis onto target) and the five counts of the first match;
 * invert_permutation maps each digit q of perm to the position where it
 * stands; reverse_triangle_strip swaps vertices 0-1, 2-3, ... of a strip
 * of n (corner, direction) pairs. */
RUX_API int direction_from_corners(int a, int b);
RUX_API void represent_as_binary_string(int c, char *text);
RUX_API int bitsum_of(int c);
RUX_API void oct_r120_str(char *text);
RUX_API void oct_r90_str(char *text);
RUX_API void oct_r180_str(char *text);
RUX_API void oct_x_str(char *text);
RUX_API int find_oct_tf(const char *basis, const char *target, int counts[5]);
RUX_API void invert_permutation(const char *perm, int map[8]);
RUX_API void reverse_triangle_strip(int *pairs, int n);
RUX_API void init_basis_cases(void);
RUX_API void generate_case_table(void);

/* Marching cubes: the surface of grid (nx x ny x nz ints, x fastest) at
 * level, point (i, j, k) at (i sx, j sy, k sz), or NULL when out of
 * memory; mode 'R' interpolates the colours (3 ints per point) times
 * scales (1/255 each when NULL). A side below 2 gives an empty surface.
 * The cell cases (bit c: corner c strictly above, 255 stored as 0) into
 * buffer, or into a new array of nx*ny*nz bytes when buffer is NULL. */
RUX_API float *make_isosurface(int nx, int ny, int nz, float sx, float sy, float sz, int *grid,
                               int *colours, char mode, float *scales, int level);
RUX_API unsigned char *preprocess_data(int nx, int ny, int nz, int *grid, int level,
                                       unsigned char *buffer);

/* The iso_surface unit: the surface of an int grid drawn as a wire frame
 * into the plot3d_unit window named first in options, or handed to routine;
 * with operands four output fields (three vertices, normal) of 3 scalars
 * and the next |operands| units run per triangle. */
RUX_API unitptr iso_surface(int operands, int nx, int ny, int nz, char *options,
                            RuxIsoSurfaceFn routine, unitptr host);
RUX_API int exec_rux_iso(unitptr u);
RUX_API int remove_rux_iso(unitptr u);
RUX_API int adapt_rux_iso(unitptr u);
RUX_API int ctrl_rux_iso(int mode, unitptr u);
RUX_API int load_rux_iso(FILE *fp, unitptr u);
RUX_API int save_rux_iso(FILE *fp, unitptr u);
RUX_API void draw_isosurface(iso_surface_data *record, unitptr u);
/* runs the operands per triangle of a lower-case surface; 0 when empty */
RUX_API int operate_isosurface(iso_surface_data *record, unitptr u);
RUX_API void iterate_zero(unitptr u);
RUX_API void iterate_for_current_triangle(float *a, float *b, float *c, float *normal, unitptr u);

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

/* ===================================================================== */
/* The plot_xy unit                                                      */
/* ===================================================================== */

/* A 2D plot of n curves ("m" two-pin, "a" five-pin, "v" dynamic-array
 * curves in options); spec is "title x y width height". NULL when more
 * than 250 curves are asked for. xyplot forwards to plot_xy. */
RUX_API unitptr plot_xy(int n, const char *spec, const char *options, float xmin, float xmax,
                        float ymin, float ymax, unitptr host);
RUX_API unitptr xyplot(int n, const char *spec, const char *options, float xmin, float xmax,
                       float ymin, float ymax, unitptr host);
/* the unit's behaviours */
RUX_API int exec_plot_xy(unitptr u);
RUX_API int ctrl_plot_xy(int mode, unitptr u);
RUX_API int save_plot_xy(FILE *fp, unitptr u);
RUX_API int load_plot_xy(FILE *fp, unitptr u);
RUX_API int remove_plot_xy(unitptr u);
/* whether a unit is a plot unit; the scaling of its window (its valid flag) */
RUX_API int rux_is_plot_unit(unitptr u);
RUX_API int rux_scaling_for_plot_unit(float *xscale, float *yscale, float *xoffset, float *yoffset,
                                      int *xmode, int *ymode, unitptr u);
/* labels of the axes (copies; NULL clears), one mark stored as a step,
 * the count of steps not yet drawn set to 0 */
RUX_API void rux_set_plot_labels(const char *xlabel, const char *ylabel, unitptr u);
RUX_API void xymark(float x, float y, int colour, float size, int symbol, unitptr u);
RUX_API void reset_count_for_plot(unitptr u);
/* a control that a plot sends itself */
RUX_API int ctrl_unit_without_mutex(int mode, unitptr u);
/* 1 while a plot draws with exclusive-or */
RUX_API extern int giInverseColor;

/* ===================================================================== */
/* Ellipse geometry and the draw_ellipse unit                            */
/* ===================================================================== */

/* The circle through three points as {1/r^2, 0, 1/r^2, cx, cy}; 0 when
 * they are collinear */
RUX_API int rux_circle_coefficients_from_pnts(float x1, float y1, float x2, float y2, float x3,
                                              float y3, float *out);
/* The ellipse centred on the points' centroid through them as
 * {A, B, C, mx, my} of A dx^2 + 2B dx dy + C dy^2 = 1; 0 when unsolvable */
RUX_API int rux_ellipse_coefficients_from_pnts(float x1, float y1, float x2, float y2, float x3,
                                               float y3, float *out);
/* The two semi-axis vectors (ux, uy), (vx, vy) of the form {A, B, C};
 * 0 when it is no ellipse */
RUX_API int rux_ellipse_pnts_from_coefficients(const float *coef, float *ux, float *uy, float *vx,
                                               float *vy);
/* Semi-axes A >= B and the direction (c, s) of the ellipse whose major
 * semi-axis is the longer of u, v and that passes through the other's end */
RUX_API int rux_ellipse_geom(float ux, float uy, float vx, float vy, float *A, float *B, float *c,
                             float *s);
/* The circle arc from the first point through the second to the third:
 * its radius (-1 for collinear points), centre and angles start < end */
RUX_API float rux_arc_geom(float x1, float y1, float x2, float y2, float x3, float y3, float *cx,
                           float *cy, float *start, float *end);

/* The record of a draw_ellipse unit (opaque). */
typedef struct ellipse_info ellipse_info;

/* A unit drawing ellipses, circles and arcs into the named window; the
 * container "draw_ellipse" with option "i"; ellipse() for a window id */
RUX_API unitptr draw_ellipse(const char *window, const char *options, unitptr host);
RUX_API unitptr ellipse(int id, const char *options, unitptr host);
/* its slots */
RUX_API int exec_ellipse(unitptr u);
RUX_API int ctrl_ellipse(int mode, unitptr u);
RUX_API int adapt_ellipse(unitptr u);
RUX_API int load_ellipse(FILE *fp, unitptr u);
RUX_API int save_ellipse(FILE *fp, unitptr u);
RUX_API int remove_ellipse(unitptr u);
/* draws one curve of seven values in a window layer colour */
RUX_API void rux_draw_ellipse(const float *values, int colour, ellipse_info *record);

/* ===================================================================== */
/* The draw_pix units                                                    */
/* ===================================================================== */

/* A dx by dy image (floats; bytes for draw_pix8) shown in a colour-map
 * window at a data point, magnified by the integer zoom of its control pin */
RUX_API unitptr draw_pix(const char *window, int dx, int dy, const char *options, unitptr host);
RUX_API unitptr draw_pix8(const char *window, int dx, int dy, const char *options, unitptr host);
/* their slots */
RUX_API int exec_draw_pix(unitptr u);
RUX_API int exec_draw_pix8(unitptr u);
RUX_API int ctrl_draw_pix(int mode, unitptr u);
RUX_API int adapt_draw_pix(unitptr u);
RUX_API int load_draw_pix(FILE *fp, unitptr u);
RUX_API int save_draw_pix(FILE *fp, unitptr u);
RUX_API int remove_draw_pix(unitptr u);

/* ===================================================================== */
/* The draw_str units                                                    */
/* ===================================================================== */

/* A unit writing its text pin at a data point (3D with "%3D") into the
 * named window, with a hot spot; "B" keeps the texts, "I" erases the last */
RUX_API unitptr draw_str(const char *window, const char *options, unitptr host);
/* its slots */
RUX_API int exec_draw_str(unitptr u);
RUX_API int exec_draw_str3d(unitptr u);
RUX_API int ctrl_draw_str(int mode, unitptr u);
RUX_API int ctrl_draw_str3d(int mode, unitptr u);
RUX_API int remove_draw_str(unitptr u);

/* ===================================================================== */
/* The draw_sym units                                                    */
/* ===================================================================== */

/* A unit marking its points (n scalar, -n packed, 0 a dynamic array) and
 * joining them by lines or arrows in the named window; "%3D" 3D, "%C"
 * compact (colour, symbol and size per point), "B" keeps the groups, "I"
 * erases the last */
RUX_API unitptr draw_sym(const char *window, int n, const char *options, unitptr host);
/* its slots */
RUX_API int exec_draw_sym(unitptr u);
RUX_API int exec_draw_sym3d(unitptr u);
RUX_API int ctrl_draw_sym(int mode, unitptr u);
RUX_API int ctrl_draw_sym3d(int mode, unitptr u);
RUX_API int remove_draw_sym(unitptr u);
/* whether a unit is a 2D or a 3D draw_sym unit */
RUX_API int rux_is_draw_sym(unitptr u);
RUX_API int rux_is_draw_sym3d(unitptr u);
/* widens the bounds (each may be NULL) to the kept points of a 2D unit */
RUX_API void rux_draw_sym_limits(float *xmin, float *xmax, float *ymin, float *ymax, unitptr u);
/* appends the kept groups of other to unit when both keep them ("B"):
 * the number of points copied, else 0 */
RUX_API int add_data(unitptr unit, unitptr other);
/* a redraw joins each group to the one drawn before it */
RUX_API void draw_sym_connect_across_groups(int flag, unitptr u);
/* while set, the first point of a group joins the last point drawn */
RUX_API extern int giConnectPreviousSymbol;

/* ===================================================================== */
/* Drawing callbacks and the C drawing interface                         */
/* ===================================================================== */

/* Objects that redraw themselves in a named window and can be dragged
 * with the pointer. Positions handed to the mouse function are window
 * pixels counted from the lower-left corner; buttons holds the states of
 * buttons 1 to 3. The mouse function returns non-zero while the object
 * holds on to the pointer. */
typedef void (*RuxCbRedrawFn)(void *object);
typedef int (*RuxCbMouseFn)(int x, int y, int *buttons, void *object);

/* One drawing callback. */
typedef struct cb_entry {
    void *object;           /* the drawn object, the key of the entry         */
    RuxCbRedrawFn redraw;   /* draws it through the C drawing interface       */
    RuxCbMouseFn mouse;     /* offered the pointer presses of its window      */
    char *window;           /* window title without the title prefix (owned)  */
    unitptr draw_unit;      /* the hidden draw_sym unit drawn into            */
    void *class_context;    /* scripted class instance current at register    */
    int window_id;          /* -999 until drawn or served in a window         */
    struct cb_entry *next;  /* list link, newest first                        */
} cb_entry;

/* registration, removal (the newest entry of the object first) and redraws */
RUX_API void rux_add_cb(const char *window, RuxCbRedrawFn redraw, RuxCbMouseFn mouse,
                        void *object);
RUX_API void rux_rm_cb(void *object);
RUX_API void rux_redraw_obj(void *object);
RUX_API void rux_redraw_cb(int window_id);
RUX_API void rux_redraw_cb_for(const char *name); /* with or without the title prefix */
/* a pointer press offered to the window's callbacks: 1 when one took it */
RUX_API int rux_do_cb(int window_id, int x, int y, int *buttons);
RUX_API int rux_has_callbacks(void);
RUX_API int rux_cb_attached_to_window(int window_id);
/* the container of the scripted unit that registered the current callback */
RUX_API unitptr rux_get_cb_host(void);
RUX_API void rux_print_cb(int line);

/* The drawing interface: valid inside a redraw or mouse function, where it
 * acts on that callback's hidden unit; data coordinates of the window. */
RUX_API void ruxColor(int colour);
RUX_API void ruxSymbol(int symbol);
RUX_API void ruxSize(float size);
RUX_API void ruxLinewidth(float width);
RUX_API void ruxMark2(float x, float y);
RUX_API void ruxDraw2(float x, float y);
/* the outline of the ellipse of centre (cx, cy), first semi-axis (ax, ay)
 * and second semi-axis of length b perpendicular to it */
RUX_API void ruxEllipse2(float cx, float cy, float ax, float ay, float b);

/* ===================================================================== */
/* The mouse_xy unit                                                     */
/* ===================================================================== */

/* The record of a mouse_xy unit and one of its callbacks (opaque). */
typedef struct mouse_info mouse_info;
typedef struct mouse_cb mouse_cb;

/* Pointer input in the named window (mouse_xy1: a window id): position in
 * pixels or data, screen position and buttons, marks, a rubber frame and
 * units run by name when buttons go down, are held or come up */
RUX_API unitptr mouse_xy(const char *window, const char *options, unitptr host);
RUX_API unitptr mouse_xy1(int id, const char *options, unitptr host);
/* its slots; load and save read and write the input values only */
RUX_API int exec_mouse_xy(unitptr u);
RUX_API int adapt_mouse_xy(unitptr u);
RUX_API int ctrl_mouse_xy(int mode, unitptr u);
RUX_API int remove_mouse_xy(unitptr u);
RUX_API int load_mouse_xy(FILE *fp, unitptr u);
RUX_API int save_mouse_xy(FILE *fp, unitptr u);
/* one callback token ("name,name", "!name" held, "!!name" released) with
 * count numbers a, b appended to the record; name holds 100 characters of
 * the previous token's names for "*": the position after the token */
RUX_API const char *process_callback_token(const char *text, int count, float a, float b,
                                           char *name, mouse_info *record);
RUX_API int exec_mouse_callback_entry(mouse_cb *entry, unitptr u);
RUX_API void free_cb_entries(mouse_cb *first);
/* the rubber frame moved to a pixel position */
RUX_API void do_mouse_frame(int px, int py, mouse_info *record);
/* whether the text after the last '.' is suffix; the text cut at its last
 * '+' (that position, or NULL); a call that does nothing */
RUX_API int test_suffix(const char *text, const char *suffix);
RUX_API char *remove_last_plus(char *text);
RUX_API void rux_wd(void);

/* ===================================================================== */
/* The plot_series and plot_vec containers                               */
/* ===================================================================== */

/* A strip chart of n scalar curves over the last |length| of x, moving
 * left by step (1 when not positive) each step; a container around a
 * plot_xy. */
RUX_API unitptr plot_series(int n, const char *spec, const char *options, float length,
                            float step, float ymin, float ymax, unitptr host);
RUX_API int exec_plot_series(unitptr u);
/* Whole vectors against their index: n scalar pins, -n packed floats or
 * (n = 0) a dynamic float array per curve; value limits vmin .. vmax. */
RUX_API unitptr plot_vec(int n, const char *spec, const char *options, float vmin, float vmax,
                         unitptr host);
RUX_API int exec_plot_vec(unitptr u);
RUX_API int load_plot_vec(FILE *fp, unitptr u);
RUX_API int save_plot_vec(FILE *fp, unitptr u);
/* an element count rounded up to a range that divides well, and its
 * number of major divisions */
RUX_API int good_range(int n, int *divisions);
/* the array length of each curve, the longest last; adapts the plot's x
 * range to a changed longest length */
RUX_API const int *update_for_dyn_input(int curves, int previous, unitptr u, unitptr plot);

/* ===================================================================== */
/* The plot3d_unit                                                       */
/* ===================================================================== */

/* A 3D view of a data cube: inputs centre, size, eye, display size, three
 * axis tick fields, an unused field and (factor and control, turn, tilt);
 * spec "title x y width height"; options "C" colours, "F" cube and axes
 * ("Font=name" the font), "H" hidden, "I" attached units cleared first */
RUX_API unitptr plot3d_unit(const char *spec, const char *options, unitptr host);
RUX_API int exec_plot3d_unit(unitptr u);
RUX_API int adapt_plot3d_unit(unitptr u);
RUX_API int ctrl_plot3d_unit(int mode, unitptr u);
RUX_API int load_plot3d_unit(FILE *fp, unitptr u);
RUX_API int save_plot3d_unit(FILE *fp, unitptr u);
RUX_API int remove_plot3d_unit(unitptr u);
/* installs the unit's perspective from the watched inputs (centre, size,
 * eye, display size, factor, turn, tilt) and draws the frame when asked */
RUX_API void do_plot3d(unitptr u, const float *inputs);
RUX_API int rux_is_plot3d_unit(unitptr u);
RUX_API void rux_set_plot3d_perspective(unitptr u);

/* ===================================================================== */
/* Window utility units                                                  */
/* ===================================================================== */

/* A filled (or, with "C", outlined) polygon of |n| corners (n = 0: a
 * dynamic array), or with "R w:h" a rectangle, moved, turned ("D"
 * degrees) and scaled from pins; "I" erases the previous area */
RUX_API unitptr draw_area(int n, const char *window, const char *options, unitptr host);
RUX_API int exec_draw_area(unitptr u);
RUX_API int ctrl_draw_area(int mode, unitptr u);
RUX_API int remove_draw_area(unitptr u);
/* a 3D point as pixels of a plot3d window */
RUX_API unitptr trf3d_to_2d(const char *window, unitptr host);
RUX_API int exec_trf3d_to_2d(unitptr u);
/* clears the named window when the trigger equals the reference value */
RUX_API unitptr clear_window(const char *window, float value, unitptr host);
/* clears the named window on every execution */
RUX_API unitptr window_ctrl(const char *window, float value, unitptr host);
/* writes the named window's picture as EPS, width x height cm (0: from
 * the other, both 0: 100 pixels per cm) */
RUX_API unitptr window_to_eps(const char *window, const char *file, float width, float height,
                              const char *psoptions, unitptr host);
/* back-buffer modes of the named window */
RUX_API unitptr use_backbuffer(const char *window, int mode, unitptr host);
RUX_API unitptr use_frontbuffer(const char *window, int mode, unitptr host);

/* ===================================================================== */
/* The draw_mesh unit                                                    */
/* ===================================================================== */

/* Tables of points (ncols columns named by the format's "xyuvcmszw", "#"
 * and "*") drawn as nx x ny meshes (nx = ny = 0: meshes from a structure
 * pin) in the mode of the format's last letter "MPSDVELTG"; options "a",
 * "A" arrows, "I" inverting */
RUX_API unitptr draw_mesh(const char *window, int nx, int ny, int ncols, const char *format,
                          unitptr host);
RUX_API int exec_draw_mesh(unitptr u);
RUX_API int ctrl_draw_mesh(int mode, unitptr u);
RUX_API int remove_draw_mesh(unitptr u);

#ifdef __cplusplus
}
#endif

#endif /* RUX_PLOT_H */

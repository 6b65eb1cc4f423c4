/* rux_windows.h: image files, PostScript output and the window layer. X identifiers
 * appear as plain C types here; calls typed with Xlib's own types are in
 * rux_x11.h. */
#ifndef RUX_WINDOWS_H
#define RUX_WINDOWS_H

#include <stdio.h>
#include "rux_units.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* PNM images                                                            */
/* ===================================================================== */

/* Binary PGM ("P5") and PPM ("P6") files. Planes are w * h values, element
 * (x, y) at x + y * w, y = 0 the bottom row; files hold the top row first.
 * Writers return 1, or -1 when the image could not be written whole; the
 * file writers write through gzip when the name ends in ".gz". Float
 * samples: 0 at or below 0, truncated below 255.5, else 255. */
RUX_API int printf_pnm_header(FILE *stream, const char *magic, const char *comment, int w, int h);
RUX_API int rux_fprint_float_pgm(FILE *stream, const char *comment, const float *data, int w,
                                 int h);
RUX_API int rux_fprint_byte_pgm(FILE *stream, const char *comment, const unsigned char *data, int w,
                                int h);
RUX_API int rux_fprint_float_ppm(FILE *stream, const char *comment, const float *red,
                                 const float *green, const float *blue, int w, int h);
RUX_API int rux_fprint_byte_ppm(FILE *stream, const char *comment, const unsigned char *red,
                                const unsigned char *green, const unsigned char *blue, int w,
                                int h);
RUX_API int write_pgm_file(const char *name, const char *comment, const float *data, int w, int h);
RUX_API int write_pgm_file8(const char *name, const char *comment, const unsigned char *data, int w,
                            int h);
RUX_API int write_ppm_file(const char *name, const char *comment, const float *red,
                           const float *green, const float *blue, int w, int h);
RUX_API int write_ppm_file8(const char *name, const char *comment, const unsigned char *red,
                            const unsigned char *green, const unsigned char *blue, int w, int h);
/* Reads a file into w by h planes, file column c landing on column c - ox
 * and file row r (from the bottom) on row r - oy; the rest becomes 0. A P6
 * file read with a plane missing gives plane0 the channel average. 0, or -1
 * for a bad header (planes untouched). */
RUX_API int rux_read_pnm_file(FILE *stream, int w, int h, int ox, int oy, float *plane0,
                              float *plane1, float *plane2);
RUX_API int rux_read_pnm_file8(FILE *stream, int w, int h, int ox, int oy, unsigned char *plane0,
                               unsigned char *plane1, unsigned char *plane2);

/* ===================================================================== */
/* Encapsulated PostScript                                               */
/* ===================================================================== */

#define RUX_PS_POINTS_PER_CM 28.346457 /* page geometry is given in cm    */

/* Prologue and trailer; the close routines also close the stream. */
RUX_API void open_postscript(FILE *stream);
RUX_API void open_eps_postscript(FILE *stream, float x, float y, float w, float h);
RUX_API void close_postscript(FILE *stream);
RUX_API void close_eps_postscript(FILE *stream);
/* Maps the world rectangle (x0, y0)-(x1, y1) onto w by h cm; options are
 * option fields with the letters L (minimum width and width scale), F
 * (frame width), D (dashes), G (grey level), I (invert images), O
 * (original black and white). */
RUX_API void rux_ps_init(FILE *stream, float x0, float y0, float x1, float y1, float w, float h,
                         const char *options);
RUX_API void rux_ps_comment(FILE *stream, const char *text);
RUX_API void rux_ps_debug(FILE *stream, int line, const char *text);
RUX_API void rux_ps_flush(void);
RUX_API void rux_ps_border(FILE *stream);

/* Paths in world coordinates; moves are written only before what needs
 * them. */
RUX_API void rux_ps_move2(FILE *stream, float x, float y);
RUX_API void rux_ps_move2i(FILE *stream, int x, int y);
RUX_API void rux_ps_rmv2(FILE *stream, float dx, float dy);
RUX_API void rux_ps_rmv2i(FILE *stream, int dx, int dy);
RUX_API void rux_ps_draw2(FILE *stream, float x, float y);
RUX_API void rux_ps_draw2i(FILE *stream, int x, int y);
RUX_API void rux_ps_rdr2(FILE *stream, float dx, float dy);
RUX_API void rux_ps_rdr2i(FILE *stream, int dx, int dy);
RUX_API void rux_ps_pnt2(FILE *stream, float x, float y);
RUX_API void rux_ps_pnt2i(FILE *stream, int x, int y);
RUX_API void rux_ps_circ(FILE *stream, float x, float y, float r);
RUX_API void rux_ps_circ2i(FILE *stream, int x, int y, int r);
RUX_API void rux_ps_arc(FILE *stream, float x, float y, float r, float a0, float a1);
RUX_API void rux_ps_rect(FILE *stream, float x0, float y0, float x1, float y1);
RUX_API void rux_ps_recti(FILE *stream, int x0, int y0, int x1, int y1);
RUX_API void rux_ps_rectf(FILE *stream, float x0, float y0, float x1, float y1);
RUX_API void rux_ps_rectfi(FILE *stream, int x0, int y0, int x1, int y1);
RUX_API void rux_ps_closepath(FILE *stream);
RUX_API void rux_ps_fillpath(FILE *stream);
RUX_API void rux_ps_stroke(FILE *stream);
RUX_API void rux_ps_newpath(FILE *stream);
RUX_API void rux_ps_cmov2(FILE *stream, float x, float y);
RUX_API void rux_ps_cmov(FILE *stream, int x, int y);
RUX_API void rux_ps_cmov2i(FILE *stream, int x, int y);
RUX_API void rux_ps_charstr(FILE *stream, const char *text);

/* Attributes: colour index (-20..-1 named colours, else index mod 10),
 * dashes on or off, line width. Each writes only what changed. */
RUX_API void rux_ps_color(FILE *stream, int c);
RUX_API void rux_ps_dashed(FILE *stream, int on);
RUX_API void rux_ps_linewidth(FILE *stream, float w);

/* Window images: the w by h region from column x0 and row y0 of data with
 * row_length elements a row; kind 0 bytes, 1 int16_t, 2 floats. */
RUX_API void rux_ps_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                              int row_length, int rows, int zoom, int kind, const void *data);
RUX_API void rux_ps_colormap_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                                       int row_length, int rows, int zoom, int kind,
                                       const void *data);
RUX_API void rux_ps_rgbtriples_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                                         int row_length, int rows, int zoom, int kind,
                                         const void *data);
RUX_API void rux_ps_rgb_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                                  int row_length, int rows, int zoom, int kind, const void *red,
                                  const void *green, const void *blue);

/* Whole float images of nx by ny values placed at (x, y) with size w by h
 * cm. The file writers return 0, -1 when the file cannot be opened, -2 when
 * an existing file to append to does not end with "showpage". */
RUX_API void write_postscript(FILE *stream, float x, float y, float w, float h, const float *data,
                              int nx, int ny);
RUX_API void write_eps_postscript(FILE *stream, float x, float y, float w, float h,
                                  const float *data, int nx, int ny);
RUX_API void write_color_postscript(FILE *stream, float x, float y, float w, float h,
                                    const float *red, const float *green, const float *blue, int nx,
                                    int ny);
RUX_API void write_eps_color_postscript(FILE *stream, float x, float y, float w, float h,
                                        const float *red, const float *green, const float *blue,
                                        int nx, int ny);
RUX_API int write_postscriptfile(const char *path, float x, float y, float w, float h,
                                 const float *data, int nx, int ny);
RUX_API int append_postscriptfile(const char *path, float x, float y, float w, float h,
                                  const float *data, int nx, int ny);
RUX_API int write_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                                     const float *data, int nx, int ny);
RUX_API int append_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                                      const float *data, int nx, int ny);
RUX_API int write_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                       const float *red, const float *green, const float *blue,
                                       int nx, int ny);
RUX_API int append_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                        const float *red, const float *green, const float *blue,
                                        int nx, int ny);
RUX_API int write_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                           const float *red, const float *green, const float *blue,
                                           int nx, int ny);
RUX_API int append_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                            const float *red, const float *green, const float *blue,
                                            int nx, int ny);
/* A new text with escape before every character of set that does not
 * already follow it; caller frees. */
RUX_API char *rux_escape_charset(const char *text, const char *set, char escape);

/* ===================================================================== */
/* Windows: display, visuals, colours, windows by id                     */
/* ===================================================================== */

/* X identifiers appear as their plain C types so that this header does not
 * pull in Xlib's macros: an X Window, Pixmap, Colormap or Cursor is an
 * unsigned long, a Display is struct _XDisplay, a GC is struct _XGC *, an
 * XEvent is union _XEvent and a GLXContext is struct __GLXcontextRec *. */
struct _XDisplay;
struct _XGC;
union _XEvent;
struct __GLXcontextRec;
struct winfo;

#define RUX_NCOLORS        66     /* colour indices -46 to 19                */
#define RUX_COLOR_OFFSET   46     /* slot of colour index c is c + 46        */
#define RUX_COLOR_NAME_LEN 32     /* colour names hold at most 31 characters */
#define RUX_NO_WINDOW      (-999) /* "no window" in window id results        */
#define RUX_UNKNOWN_COLOR  99999  /* rux_colorname_to_id of an unknown name  */

/* window kinds */
#define RUX_CMAP_WINDOW  1 /* draws with colour indices               */
#define RUX_RGB_WINDOW   2 /* draws with red, green and blue          */
#define RUX_RGB3D_WINDOW 3 /* RGB window with the OpenGL context      */

typedef void (*RuxRedrawFunction)(int window_id);
typedef int (*RuxEventHandler)(union _XEvent *event, void *argument);
typedef void (*RuxXWindowHook)(unsigned long xwindow);

/* The window layer's record of one X window. */
typedef struct Rux_Wdw_t {
    int id;                        /* window id                                  */
    int cursor;                    /* cursor shape 1 to 5, 0 until set           */
    int x, y;                      /* lower-left corner on screen or in parent   */
    int width, height;             /* size used to turn y upwards                */
    int xoffset, yoffset;          /* added to every drawn pixel position (0)    */
    int window_width;              /* the X window's width                       */
    int window_height;             /* the X window's height                      */
    int depth;                     /* the window's depth                         */
    float xmin, ymin;              /* lower-left corner of the world window      */
    float xcur, ycur;              /* where the next line starts                 */
    float xchar, ychar;            /* where the next text starts                 */
    float xscale, yscale;          /* pixels per world unit                      */
    float xrange, yrange;          /* size of the world window                   */
    struct _XGC *gc;               /* the window's own graphics context          */
    int font;                      /* index into the font table                  */
    int rgb_3d;                    /* 1 for an RGB-3D window                     */
    unsigned long window;          /* the X window                               */
    unsigned long backbuffer;      /* the back buffer pixmap, 0 until used       */
    int backbuffer_active;         /* 1 while drawing goes to the back buffer    */
    unsigned long parent;          /* the parent X window                        */
    int rgb;                       /* 1: draws with red, green and blue          */
    int true_rgb;                  /* 1: lives on the RGB visual                 */
    int linewidth;                 /* line width, 0 until set                    */
    int subwindow;                 /* 0 top-level, 1 subwindow, -1 imported      */
    int mapped;                    /* 1 while shown                              */
    int foreground;                /* colour index that 9 stands for here        */
    int background;                /* colour index that 8 stands for here        */
    RuxRedrawFunction redraw;      /* called with the id after a size change     */
    RuxEventHandler event_handler; /* takes every X event of the window      */
    void *handler_argument;        /* second argument of the event handler       */
    struct Rux_Wdw_t *next;        /* next record of the window list             */
    char *title;                   /* the title with "~" turned into blanks      */
    int replaced;                  /* 1: closing leaves the X window alone       */
} Rux_Wdw_t;

/* The saved drawing state of rux_save_graphics_state. */
typedef struct graphics_state {
    int color_num;       /* colour table slot in effect                */
    int color_num0;      /* colour index as last requested (8, 9 kept) */
    int window;          /* current window id                          */
    struct winfo *winfo; /* active window information                  */
    int widget_font;     /* font of dialog widgets                     */
    FILE *psfile;        /* connected PostScript stream or NULL        */
} graphics_state;

RUX_API extern int giRuxScreenDy;         /* screen height (1024 until then)              */
RUX_API extern int giRuxScreenDepth;      /* depth of colour-map windows (0 until set)    */
RUX_API extern int giRuxWdwBorderwidth;   /* window-manager border width (5)              */
RUX_API extern int giRuxWdwTitlebarwidth; /* window-manager title-bar height (16)         */
RUX_API extern int giRuxCurrentColorNum;  /* colour table slot in effect                  */
RUX_API extern struct __GLXcontextRec *gsOGLContext; /* OpenGL context of RGB-3D windows   */
RUX_API extern int (*rux_nonlocal_entry)(void);      /* set: window-layer chatter is silent    */

/* display, visuals and colours */
RUX_API int rux_init_X11(void);
RUX_API int rux_colorname_to_id(const char *name);
RUX_API void rux_set_widget_color(int index, const char *name);
RUX_API void rux_RGBcolor(int red, int green, int blue);
RUX_API int rux_cmap_to_red(int index);
RUX_API int rux_cmap_to_green(int index);
RUX_API int rux_cmap_to_blue(int index);
RUX_API int rux_set_cursor(int window_id, int shape);
RUX_API int rux_XWindow_border_width(int n);
RUX_API int rux_XWindow_titlebar_width(int n);
RUX_API void rux_shift_by_corner_distance(char *geometry);
RUX_API struct _XDisplay *rux_XDisplay(void);
RUX_API void rux_set_XDisplay(struct _XDisplay *display);
RUX_API unsigned long rux_Rootwindow(void);
RUX_API void rux_SetXRootWindow(unsigned long window);
RUX_API unsigned long rux_XBlackpixel(void);
RUX_API unsigned long rux_XWhitepixel(void);
RUX_API struct _XGC **rux_XGC(void);
RUX_API int rux_XRGB_depth(void);
RUX_API unsigned long rux_XRGB_colormap(void);
RUX_API int rux_XCMap_depth(void);
RUX_API unsigned long rux_XCMap_colormap(void);
RUX_API void rux_XFlush0(void);
RUX_API void rux_XSync0(void);
RUX_API void rux_XSync(void);
RUX_API void rux_singlebuffer(void); /* compatibility entries: they do nothing */
RUX_API void rux_doublebuffer(void);
RUX_API void rux_swapbuffers(void);
RUX_API void rux_frontbuffer(void);
RUX_API void rux_backbuffer(void);
RUX_API void rux_gconfig(void);
RUX_API void set_colormap(void);
RUX_API void rux_readsource(void);

/* creating and opening windows: the new id, or -1 */
RUX_API int open_window(int x, int y, int width, int height, const char *title);
RUX_API int rux_create_window(int type, const char *routine, const char *title, int x, int y,
                              int width, int height, int host_id, int forced_id);
RUX_API int rux_open_window(int x, int y, int width, int height, const char *title);
RUX_API int rux_reopen_window(int id, int x, int y, int width, int height, const char *title);
RUX_API int rux_reopen_rgb_window(int id, int x, int y, int width, int height, const char *title);
RUX_API int rux_reopen_rgb_3d_window(int id, int x, int y, int width, int height,
                                     const char *title);
RUX_API int rux_create_subwindow(int type, const char *routine, int x, int y, int width, int height,
                                 int host_id, int forced_id);
RUX_API int rux_open_subwindow(int type, int x, int y, int width, int height, int host_id);
RUX_API int open_RGB_window(int x, int y, int width, int height, const char *title);
RUX_API int open_RGB_3D_window(int x, int y, int width, int height, const char *title);
RUX_API int rux_reserve_window_id(void);
RUX_API void rux_offscreen_windows(int n);

/* using and querying windows */
RUX_API void rux_winset(int id);
RUX_API int rux_winget(void);
RUX_API int rux_window_type(int id);
RUX_API int rux_is_rgb_3d_window(void);
RUX_API int rux_true_rgb_mode_of(int id);
RUX_API int rux_rgb_3d_mode_of(int id);
RUX_API unsigned long *rux_get_X_wdw(void);
RUX_API unsigned long *rux_XWindow(void);
RUX_API void rux_set_XWindow(unsigned long drawable);
RUX_API unsigned long rux_XWindow_of(int id);
RUX_API int rux_XWindow_belongs_to_circuit(unsigned long xwindow, unitptr unit);
RUX_API void rux_set_window_ground(int id, int foreground, int background);
RUX_API void rux_set_window_background(int id, int background);
RUX_API int rux_set_redraw_method(int id, RuxRedrawFunction function);
RUX_API int rux_set_event_handler(int id, RuxEventHandler handler, void *argument);
RUX_API void rux_set_window_create_hook(RuxXWindowHook hook);
RUX_API void rux_set_window_delete_hook(RuxXWindowHook hook);
RUX_API void rux_map_window(int id);
RUX_API void rux_unmap_window(int id);
RUX_API void rux_raise_window(int id);
RUX_API void rux_restrict_focus_to_main_window(void);

/* closing: the number of registry entries removed */
RUX_API int rux_winclose(int id);
RUX_API int rux_winremove(int id);
RUX_API int close_window(int id);

/* back buffers */
RUX_API int rux_use_backbuffer(int id, int mode);
RUX_API int rux_use_frontbuffer(int id, int mode);
RUX_API int rux_backbuffer_enabled(int id);

/* PostScript connection and graphics state */
RUX_API int rux_connect_psfile_to_wdw(FILE *stream, int id);
RUX_API void rux_disconnect_psfile(void);
RUX_API FILE *rux_connected_psfile(void);
RUX_API graphics_state *rux_save_graphics_state(graphics_state *record);
RUX_API void rux_restore_graphics_state(graphics_state *record);

/* the calls the window layer makes into the window registry, the per-unit
 * window information, fonts and syntax colours */
RUX_API int rm_wdw_qentry(int window);
RUX_API void rux_set_window_status(int window, int open);
RUX_API int rux_is_subwindow(int window);
RUX_API unitptr rux_find_u_from_window(int window);
RUX_API struct winfo *rux_get_winfo(void);
RUX_API void rux_set_winfo(struct winfo *info);
RUX_API extern int giRuxWidgetFont;  /* font of dialog widgets and new windows (3) */
RUX_API int rux_setfont(int index);
RUX_API int initOGLRasterFont(int size);
RUX_API void rux_read_syntaxfile(const char *name);


/* ===================================================================== */
/* Window queue: registered windows of units, their clients and lookups  */
/* ===================================================================== */

/* The per-unit window information of a drawing unit. */
typedef struct winfo {
    float xscale, yscale;           /* pixels per data unit                      */
    float xoffset, yoffset;         /* pixel = scale * data + offset             */
    int32_t xmode, ymode;           /* axis modes, negative: logarithmic         */
    unsigned char options;          /* 1: take the plot unit's scaling           */
    unitptr client;                 /* the unit that draws with the record       */
    unitptr window_unit;            /* main client of the window drawn into      */
    int is_main_client;             /* the record belongs to the window's unit   */
    int32_t window;                 /* window id, -999 for none                  */
    int open;                       /* the window is open                        */
    int subwindow;                  /* draws into a subwindow of another unit    */
    int32_t foreground, background; /* colour indices                            */
    int32_t type;                   /* 0 any, 1 colour map, 2 RGB, 3 RGB-3D      */
    char *title;                    /* window name asked for (owned)             */
    char *font;                     /* font name (owned) or NULL                 */
    int32_t x, y, width, height;    /* last known geometry                       */
    int32_t previous_window;        /* current window before drawing began       */
    struct winfo *previous_winfo;   /* active record before drawing began        */
    int draw_flags;                 /* 2: option F, 1: option G                  */
    int colour, symbol, size;       /* marker attributes of draw units           */
    int hotspot;                    /* 0..8                                      */
    posinfo *positions;             /* window positions kept with the client     */
} winfo;

/* One element of a window's client list (kept in circuit order). */
typedef struct unitlistel {
    unitptr unit;                /* the attached unit   */
    struct unitlistel *previous; /* towards the head    */
    struct unitlistel *next;     /* towards the tail    */
} unitlistel;

/* One registered window. */
typedef struct wdw_qentry {
    int32_t window;              /* window id                                */
    struct winfo *winfo;         /* the owner's window information, or NULL  */
    char *title;                 /* title without the title prefix (owned)   */
    int mapped;                  /* shown; title searches see only these     */
    int redraw_pending;          /* the main client must be redrawn          */
    int is_subwindow;            /* lives inside another unit's window       */
    int open;                    /* the window is open                       */
    int masked;                  /* hidden from title searches               */
    int ground_pending;          /* colours must be set again before drawing */
    int32_t type;                /* 1 colour map, 2 RGB, 3 RGB-3D            */
    unitptr main_client;         /* the unit that owns the window            */
    unitptr embeddor;            /* for a subwindow, the hosting unit        */
    struct wdw_qentry *next;     /* towards the tail                         */
    struct wdw_qentry *previous; /* towards the head                         */
    int32_t x, y, width, height; /* stored geometry                          */
    unitlistel *clients;         /* further attached units                   */
} wdw_qentry;

typedef void (*RuxWindowNotify)(int window);

RUX_API extern wdw_qentry *RUX_WDWQUEUE;    /* head of the queue (newest entry)     */
RUX_API extern wdw_qentry *RUX_WDWQLAST;    /* its tail                             */
RUX_API extern const char *gpcRuxTitlePrefix; /* "RUX:", borne by unit window titles */
RUX_API extern int giRuxTitlePrefixLen;     /* its length (4)                       */
RUX_API extern int giRuxRedrawEnable;       /* satisfy_redraw_requests works (1)    */

/* registration; negative ids are ignored */
RUX_API wdw_qentry *insert_wdw_qentry(int window);
RUX_API wdw_qentry *insert_wdw_qentry1(int window);
RUX_API void rux_register_window(int window, int open, int w, int h, const char *title,
                                 unitptr unit);
RUX_API void rux_define_window(int window, int x, int y, int w, int h, const char *title,
                               unitptr unit);
RUX_API void rux_register_subwindow(int window, int open, int type, int x, int y, int w, int h,
                                    const char *title, unitptr embeddor);
RUX_API int rux_define_subwindow(void);
RUX_API void rux_set_type_of_registered_window(int type);
RUX_API void rux_set_winfo_of_registered_window(struct winfo *info);
RUX_API void rux_finish_window_tmpdefs(unitptr unit);
RUX_API void queue_for_redraw(int window, unitptr unit);
RUX_API void rux_set_window_notify_functions(RuxWindowNotify registered,
                                             RuxWindowNotify unregistered);

/* client lists in circuit order, attaching and detaching units */
RUX_API void rux_mark_u(unitptr unit);
RUX_API void rux_unmark_u(unitptr unit);
RUX_API int is_before_marked(unitptr unit);
RUX_API unitlistel *rux_unitlistel_insert(unitptr unit, unitlistel *list);
RUX_API unitlistel *rux_unitlistel_remove(unitptr unit, unitlistel *list);
RUX_API void rux_unitlistel_remove_all(unitlistel *list);
RUX_API int rux_set_main_window_client(int window, unitptr unit);
RUX_API unitptr attach_to_window(struct winfo *info, int window);
RUX_API void detach_from_window(unitptr unit, int window);
RUX_API void rux_reorder_window_clients(unitptr unit);
RUX_API void rux_change_register_entry(unitptr old_unit, unitptr new_unit);
RUX_API void swap_wdw_qentries(unitptr a, unitptr b);
RUX_API void rux_cyclic_swap_wdw_queue(unitptr a, unitptr b, unitptr c);
RUX_API void rux_ctrl_attached_units(int mode, unitptr unit);
RUX_API void rux_ctrl_all_embedded_clients(int mode, unitptr unit);
RUX_API void rux_ctrl_clients_of_window(int mode, int window);
RUX_API void rux_extern_draw_limits(float *xmin, float *xmax, float *ymin, float *ymax,
                                    unitptr unit);

/* the unit tree: 1 when host contains unit; the innermost unit holding both */
RUX_API int rux_is_subunit(unitptr unit, unitptr host);
RUX_API unitptr rux_shared_host(unitptr unit, unitptr other);

/* lookups: -1, -999 (embeddor window) or NULL when nothing is found */
RUX_API wdw_qentry *find_wdw_qentry(int window);
RUX_API unitptr rux_find_main_window_client(int window);
RUX_API const char *rux_find_name_of_window(int window);
RUX_API unitptr rux_find_u_or_embeddor_from_window(int window);
RUX_API unitptr rux_embeddor_of(int window);
RUX_API int rux_find_embeddor_window_of(int window);
RUX_API unitptr rux_find_subwindow_unit_from_u(unitptr unit);
RUX_API int rux_has_embedded_guis(unitptr unit);
RUX_API int rux_find_window_from_u(unitptr unit);
RUX_API wdw_qentry *rux_find_wdw_qentry_from_u(unitptr unit);
RUX_API int rux_find_window_or_subwindow_from_u(unitptr unit);
RUX_API int rux_find_window_from_u_or_subunit(unitptr unit);
RUX_API int rux_exists_window(int window, unitptr unit); /* 1 open, -1 closed, 0 none */
RUX_API int rux_get_geometry(int window, int *x, int *y, int *w, int *h);
RUX_API int rux_find_window_from_xy(int x, int y);
RUX_API int rux_find_associated_window(const char *title, unitptr unit);
RUX_API int rux_find_window_from_title_and_host(const char *title, unitptr unit, unitptr host);
RUX_API int rux_find_window_from_title(const char *title, unitptr unit);
RUX_API wdw_qentry *rux_find_wdw_qentry_from_title(const char *title, unitptr unit);
RUX_API int rux_find_window_from_offset(int n, unitptr unit);
RUX_API wdw_qentry *rux_find_wdw_qentry_from_offset(int n, unitptr unit);
RUX_API int find_subwdw_from_u(unitptr unit, int *n, int backwards);
RUX_API wdw_qentry *rux_find_subwdw_qentry_from_u(unitptr unit, int *n, int backwards);
RUX_API unitptr successor_of_u(unitptr unit);
RUX_API unitptr predecessor_of_u(unitptr unit);
RUX_API int rux_find_window_from_str(const char *text, unitptr unit);
RUX_API wdw_qentry *rux_find_wdw_qentry_from_str(const char *text, unitptr unit);

/* open states, geometry, mapping and masking */
RUX_API void set_window_status(wdw_qentry *entry, int open);
RUX_API void rux_mark_window_as_closed(int window);
RUX_API wdw_qentry *save_window_status(void);
RUX_API void restore_window_status(wdw_qentry *saved);
RUX_API void resize_window(int w, int h, int window, int mode);
RUX_API void rux_resize_window(int w, int h, int window);  /* mode 0  */
RUX_API void rux_resize_window0(int w, int h, int window); /* mode -1 */
RUX_API void rux_resize_window1(int w, int h, int window); /* mode 1  */
RUX_API void rux_move_subwindow(int x, int y, int parent_height, int window);
RUX_API void rux_resize_subwindow(int x0, int y0, int x1, int y1, int parent_height, int window);
RUX_API int rux_reopen_subwindow(int parent, const char *title, unitptr embeddor);
RUX_API int rux_reopen_floating_subwindow(int parent, int yref, const char *title,
                                          unitptr embeddor);
RUX_API void rux_map_windows_of(unitptr unit);
RUX_API void rux_map_all_windows(unitptr unit);
RUX_API void rux_unmap_windows_of(unitptr unit);
RUX_API void rux_unmap_all_windows(unitptr unit);
RUX_API void rux_mask_windows(void);
RUX_API void rux_unmask_windows(void);

/* removal, closing and moving the windows of units */
RUX_API void rux_remove_windows_of(unitptr unit);
RUX_API void rux_close_windows_of(unitptr unit);
RUX_API int rux_is_window_host(unitptr unit);
RUX_API void rux_remove_subwindows_of(unitptr unit);
RUX_API void close_subwindows_of(unitptr unit);
RUX_API void rux_remove_vacant_subwindows_of(unitptr unit);
RUX_API int rux_unparent_subwindows_of(unitptr unit);
RUX_API void reparent_subwindows_of(unitptr unit, wdw_qentry *entry);
RUX_API void rux_swap_windows_of(int a, int b);

/* redraws */
RUX_API void rux_default_redraw(int window);
RUX_API void rux_defer_redraws(void);
RUX_API void rux_do_deferred_redraws(void);
RUX_API int RuxRedrawEnable(int flag);
RUX_API void satisfy_redraw_requests(void);

/* printing the queue */
RUX_API void rux_show_wdwqueue(void);
RUX_API void print_rux_wdwqueue(void);
RUX_API void print_unitlistel(const unitlistel *list);
RUX_API void rux_check_attached_units(int line);

/* ===================================================================== */
/* Per-unit window information and the drawing context                   */
/* ===================================================================== */

/* The rubber band of rux_track_pointer: start and current point. */
typedef void (*RuxFrameFunction)(float x0, float y0, float x1, float y1);

/* Set by the plotting layer: nonzero for a pixel-picture unit (none). */
RUX_API extern int (*rux_is_wpix_unit_aux5)(unitptr unit);

/* making, option strings, registry and freeing; the new record is active */
RUX_API struct winfo *rux_make_winfo(const char *title, unitptr unit);
RUX_API struct winfo *rux_init_winfo(const char *format, const char *letters, struct winfo *info);
RUX_API int rux_free_winfo(struct winfo *info);  /* 1: null or window unit valid */
RUX_API int rux_free_winfo0(struct winfo *info); /* without detaching            */
RUX_API struct winfo *find_winfo_of(unitptr unit);
RUX_API void register_winfo_entry(struct winfo *info);
RUX_API void withdraw_winfo_entry(struct winfo *info);

/* windows of window-owning units: colour-map, RGB and RGB-3D, or the
 * named subwindow of the host when use_host is set */
RUX_API struct winfo *rux_init_window(const char *title, int open, int x, int y, int w, int h,
                                      const char *font, int fg, int bg, int use_host,
                                      unitptr unit);
RUX_API struct winfo *rux_init_rgb_window(const char *title, int open, int x, int y, int w, int h,
                                          const char *font, int fg, int bg, int use_host,
                                          unitptr unit);
RUX_API struct winfo *rux_init_rgb3d_window(const char *title, int open, int x, int y, int w,
                                            int h, const char *font, int fg, int bg,
                                            int use_host, unitptr unit);
/* the window ctrl codes: the code the caller acts on next, 0 when done */
RUX_API int ctrl_window(int mode, struct winfo *info, unitptr unit);
RUX_API struct winfo *rux_host_for_subwindow(const char *name, unitptr unit);
RUX_API struct winfo *rux_find_hostwindow(struct winfo *info, const char *name, unitptr unit);

/* the active record's marker attributes (-1 without one) and open flag */
RUX_API int rux_get_color(void);
RUX_API int rux_get_symbol(void);
RUX_API int rux_get_size(void);
RUX_API int rux_get_hotspot(void);
RUX_API int rux_window_is_open(void);
RUX_API void rux_main_window_client(struct winfo *info);
RUX_API unitptr rux_main_window_host(struct winfo *info);
RUX_API int rux_no_open_window_for(int window);
RUX_API void set_winfo_of_window(int window, struct winfo *info);
RUX_API void move_closed_window(int window, int x, int y);
/* the stream of window-position records of ctrl codes -53 and -54 */
RUX_API FILE *rux_posinfo_file(void);
RUX_API void rux_set_posinfo_file(FILE *stream);

/* beginning and ending a drawing: the window unit, or NULL when the
 * drawing cannot begin */
RUX_API unitptr rux_begin_draw(struct winfo *info);
RUX_API unitptr rux_begin_draw2(struct winfo *info, unitptr unit);
RUX_API unitptr rux_begin_cmap_draw(struct winfo *info);
RUX_API unitptr rux_begin_rgb_draw(struct winfo *info);
RUX_API unitptr rux_begin_rgb_3d_draw(struct winfo *info);
RUX_API void rux_end_draw(struct winfo *info);
RUX_API int check_window_type(int type, const wdw_qentry *entry);
RUX_API void rux_finish_clear(struct winfo *info);
RUX_API void rux_abandon_windows(void);

/* data and pixels of the active record (log10 first on a log axis) */
RUX_API void rux_dat_to_pix2i(float x, float y, int *px, int *py);
RUX_API void rux_dat_to_pix2f(float x, float y, float *px, float *py);
RUX_API void rux_pix_to_dat2i(int px, int py, int *x, int *y);
RUX_API void rux_pix_to_dat2f(int px, int py, float *x, float *y);

/* the 1-based index of the titled window the pointer was used in, 0 for
 * an unknown window; with x2 or y2 a rubber band from press to release */
RUX_API int rux_track_pointer(int n, const char *const *titles, float *x, float *y, float *x2,
                              float *y2, int *buttons, int colour, RuxFrameFunction frame,
                              unitptr unit);
RUX_API void rect_frame(float x0, float y0, float x1, float y1);

/* plot colour numbers and colour indices of the RGB-3D side */
RUX_API int rux_to_gl_color(int colour);
RUX_API int gl_to_rux_color(int colour);
RUX_API void set_RGB_color(int colour);

/* ===================================================================== */
/* Windows: window state, drawing, fonts and text, pixel rectangles      */
/* ===================================================================== */

/* World coordinates: pixel x = x offset + (x - world x minimum) * x scale,
 * pixel y counted upwards from the bottom row the same way, the fraction
 * dropped. While a PostScript stream is connected, the calls with a
 * PostScript form write that instead of drawing. */

/* colours, line styles and the world window */
RUX_API void rux_color(int index);
RUX_API void rux_color1(int index);
RUX_API int rux_getcolor(void);
RUX_API void rux_set_foreground(int index);
RUX_API void rux_set_background(int index);
RUX_API void rux_get_foreground(int *index);
RUX_API void rux_get_background(int *index);
RUX_API void rux_linewidth(int width);
RUX_API int rux_getlwidth(void);
RUX_API void rux_swap_linewidth(int *width);
RUX_API void rux_inverse(int mode); /* 0 copy, -1 equivalence, else exclusive-or */
RUX_API void rux_dashed(int on);
RUX_API void rux_ortho2(float left, float right, float bottom, float top);
RUX_API void rux_reshapeviewport(void);
RUX_API int rux_getdisplaymode(void);

/* preferred geometry, moving, resizing and querying the current window */
RUX_API void rux_prefsize(int width, int height);
RUX_API void rux_prefposition(int x1, int x2, int y1, int y2);
RUX_API void rux_winconstraints(void);
RUX_API void rux_winmove(int x, int y);
RUX_API void rux_winresize(int width, int height);
RUX_API void rux_winresize_with_wait(int width, int height, int mode);
RUX_API void rux_subwinmove(int x, int y, int parent_height, int id);
RUX_API void rux_subwinresize(int x1, int y1, int x2, int y2, int parent_height, int id);
RUX_API void rux_winpop(void);
RUX_API void rux_winpush(void);
RUX_API void rux_wintitle(const char *title);
RUX_API void rux_warp_pointer(int dx, int dy);
RUX_API void rux_getorigin(int *x, int *y);
RUX_API void rux_getsize(int *width, int *height);
RUX_API void rux_getsize_fast(int *width, int *height);
RUX_API int rux_window_size(int *width, int *height, int id);
RUX_API void rux_getoffset(int *x, int *y);

/* lines and the current point */
RUX_API void rux_move2(float x, float y);
RUX_API void rux_move2i(int x, int y);
RUX_API void rux_draw2(float x, float y);
RUX_API void rux_draw2i(int x, int y);
RUX_API void rux_rdr2(float dx, float dy);
RUX_API void rux_rdr2i(int dx, int dy);
RUX_API void rux_rmv2(float dx, float dy);
RUX_API void rux_rmv2i(int dx, int dy);

/* points, circles, arcs (degrees, counter-clockwise) and polygons of n
 * (x, y) pairs */
RUX_API void rux_pnt2(float x, float y);
RUX_API void rux_pnt0(float x, float y);
RUX_API void rux_circ(float x, float y, float r);
RUX_API void rux_filled_circ(float x, float y, float r);
RUX_API void rux_arc(float x, float y, float r, float start, float extent);
RUX_API void rux_filled_polygon(int n, const float *points);
RUX_API void rux_polygon_contour(int n, const float *points);

/* rectangles, clearing and clipping */
RUX_API void rux_rect(float x1, float y1, float x2, float y2);
RUX_API void rux_rectf(float x1, float y1, float x2, float y2);
RUX_API void rux_recti(int x1, int y1, int x2, int y2);
RUX_API void rux_rectfi(int x1, int y1, int x2, int y2);
RUX_API void rux_clear(void);
RUX_API void rux_diamondfi(int x1, int y1, int x2, int y2);
RUX_API void rux_clip_rectangle(float x1, float y1, float x2, float y2);
RUX_API void rux_no_clipping(void);

/* markers (size in pixels), arrows and the rubber-band frame */
RUX_API void rux_draw_square(float x, float y, int s);
RUX_API void rux_draw_filled_square(float x, float y, int s);
RUX_API void rux_draw_diamond(float x, float y, int s);
RUX_API void rux_draw_filled_diamond(float x, float y, int s);
RUX_API void rux_draw_triangle(float x, float y, int s);
RUX_API void rux_draw_filled_triangle(float x, float y, int s);
RUX_API void rux_draw_cross(float x, float y, int s);
RUX_API void rux_draw_plus(float x, float y, int s);
RUX_API void rux_draw_arrow(float x, float y, float position, float size, float width, int fill);
RUX_API void rux_arrowfi(int direction, int x1, int y1, int x2, int y2); /* 0 right .. 3 down */
RUX_API void rux_arrow(int direction, int x1, int y1, int x2, int y2, int fill_colour,
                       int edge_colour1, int edge_colour2);
RUX_API void rux_draw_root_rect_frame(int x1, int y1, int x2, int y2);

/* the font table and text */
#define RUX_NFONTS 40 /* fonts 0 to 9 fixed, 10 to 39 asked for by name */
RUX_API extern const char *apcRuxFont[RUX_NFONTS][4]; /* candidate names, null-ended  */
RUX_API extern const char *apcRuxFontNames[RUX_NFONTS]; /* name loaded, or null       */
RUX_API extern float gafRuxFontDx[RUX_NFONTS];          /* cell width                 */
RUX_API extern float gafRuxFontDy[RUX_NFONTS];          /* cell height: ascent + descent + 2 */
RUX_API extern float gafRuxOffset[RUX_NFONTS];          /* descent + 1: baseline in cell */
RUX_API extern int gaiRuxFontSize[RUX_NFONTS];          /* ascent + descent           */
RUX_API extern int giRuxCurrentFontToBeSet; /* 1: selected, not yet in the context   */
RUX_API extern float gfRuxCurrentFontDx;    /* metrics of the current font           */
RUX_API extern float gfRuxCurrentFontDy;
RUX_API extern float gfRuxCurrentLineDy; /* cell height + 2                        */
RUX_API extern float gfRuxCurrentOffset;
RUX_API extern unsigned int giRuxOGLFontBase; /* display lists of the GL font, 0 until made */
RUX_API int rux_loadfont(int index);
RUX_API void rux_font(int index);
RUX_API void rux_widget_font(int index);
RUX_API int rux_set_window_font(int id, const char *name);
RUX_API const char *rux_name_of_current_font(void);
RUX_API int get_font_size(int *width, int *height, int index);
RUX_API int rux_strwidth(const char *text);
RUX_API void rux_cmov2i(int x, int y);
RUX_API void rux_cmov(int x, int y);
RUX_API void rux_cmov2(float x, float y);
RUX_API void rux_charstr(const char *text);
RUX_API void OGLDrawString(const char *text);

/* pixel rectangles: (x, y) is the lower-left pixel, y counted upwards; data
 * rows run from the bottom row up. A positive zoom writes grey levels
 * (limited to 0..255), a negative one colour indices (-46..255). Kinds of
 * rux_Xrectwrite: 0 bytes, 1 ints (low 16 bits, signed), 2 floats; of
 * rux_XRGBrectwrite: 0..2 three planes of bytes, int16_t or floats, 3..5
 * interleaved triples of the same. Readers return the number of values. */
RUX_API extern int COLMAP; /* read-back of colour-map windows: COLMAP + 8 + grey / 2 */
RUX_API void rux_Xrectwrite(int x, int y, int w, int h, int x0, int y0, int row_length, int rows,
                            int zoom, int kind, const void *data);
RUX_API void rux_XRGBrectwrite(int x, int y, int w, int h, int x0, int y0, int row_length,
                               int rows, int zoom, int kind, const void *red, const void *green,
                               const void *blue);
RUX_API void rux_rectwrite(int x1, int y1, int x2, int y2, const short *data);
RUX_API void rux_lrectwrite(int x1, int y1, int x2, int y2, const int *data);
RUX_API void rux_XRGBrectwrite_0(int x, int y, int w, int h, int skip_pixels, int skip_rows,
                                 int row_length, int unused, int zoom, int kind, const void *data);
RUX_API int rux_rect_read(int x1, int y1, int x2, int y2, int size, void *data);
RUX_API int rux_rectread(int x1, int y1, int x2, int y2, unsigned short *data);
RUX_API int rux_lrectread(int x1, int y1, int x2, int y2, unsigned int *data);
RUX_API int rux_read_rgb_rect(unsigned char *data);
RUX_API int rux_readpixels(int x1, int y1, int x2, int y2, int type, void *red, void *green,
                           void *blue); /* type 'c', 'f' or 'i' */
RUX_API int rux_getplanes(void);

/* ===================================================================== */
/* Windows: events, waits and input                                      */
/* ===================================================================== */

/* The waits that take events are in rux_x11.h. Positions reported here
 * count y upwards from a window's bottom row. */
struct textwinstate;
typedef int (*RuxExposeHandler)(int window_id); /* nonzero: it redrew the window */

/* modal waits also accept the events of window 2 */
RUX_API void rux_event_handling_for_window2(int id);
RUX_API int rux_entered_window2(void);
/* The X window that a dialog's modal wait blocks for (0 outside one):
 * another thread may send it an event to end a round of the wait. */
RUX_API unsigned long rux_modal_wait_xwindow(void);
/* Called on the waiting thread after every round of a dialog's wait, the
 * dialog's window current again; null: none. */
RUX_API extern void (*rux_dialog_wait_hook)(void);
RUX_API int rux_window_entered(void); /* window entered with the last event, or -999 */

/* exposures, size changes and pending button events for the drawing callbacks */
RUX_API void rux_set_expose_event_handler(RuxExposeHandler handler);
RUX_API void rux_handle_expose_event(int id);
RUX_API void rux_process_expose_events(void);
RUX_API void rux_satisfy_redraw_requests(void);
RUX_API void rux_allow_callback_for_window(int id);
RUX_API void rux_allow_subwindow_callbacks(int id);
RUX_API int rux_wait_for_widget_event(int id); /* the event type, 0: unknown or unmapped */

/* accelerator commands, each cleared by its query; keys held down (keysyms
 * of the first column, lowest key code first) */
RUX_API int rux_function_key(void); /* 1 to 12 for F1 to F12, 0 none       */
RUX_API int rux_cancel_key(void);   /* Escape, or Control_L with Return    */
RUX_API int rux_return_key(void);   /* Alt_L or Meta_L with Return         */
RUX_API int rux_alt_cmd(void);      /* keysym struck with Alt_L or Meta_L  */
RUX_API unsigned long rux_XGetKey(void);
RUX_API int rux_XGetKeyPair(unsigned long *first, unsigned long *second);
RUX_API unsigned long rux_XQueryKeys(int n, const int *keysyms);
RUX_API void rux_wait_until_no_key_pressed(void);
RUX_API int rux_peek_event(void);

/* The pointer. Locate modes: 32 report y, 16 report x, 2, 4 and 8 watch
 * buttons 1 to 3, 1 watch keys; negative: the same without waiting. Codes:
 * 0 nothing, 1 key, 2 to 4 button, 5 x moved, 6 y moved. */
RUX_API int rux_locate(int *x, int *y, char *key, int *buttons, int mode);
RUX_API int rux_XLocate(unsigned long *window, int *x, int *y, char *key, int *buttons, int mode);
RUX_API int rux_query_pointer(int *x, int *y, int *buttons); /* 1: inside the window */
RUX_API int rux_is_in_window(int id);
RUX_API int rux_is_in_window_or_subwindow(int id);
RUX_API int rux_pointer_xy(int *x, int *y, int *buttons);
RUX_API void rux_query_buttons(int *buttons);
RUX_API void rux_store_pointer(void);
RUX_API void rux_restore_pointer(void);
RUX_API int rux_locate_requests_exit(void);
RUX_API void rux_set_exit_request(void);
RUX_API void rux_clear_exit_request(void);

/* the queue: mask is an X event mask */
RUX_API void rux_remove_events(long mask, int id);
RUX_API void rux_remove_events1(long mask, int id);
RUX_API void rux_remove_events1_except(long mask, int n, const int *ids);
RUX_API void rux_discard_events(int list);
RUX_API void rux_show_events(void);

/* X cut buffer 0 and a text widget's state */
RUX_API int rux_XPaste(struct textwinstate *state);
RUX_API void rux_XCut(const struct textwinstate *state);

/* ===================================================================== */
/* Text editor widget: text state, editing keys, region and kill buffer  */
/* ===================================================================== */

#define RUX_TEXTLINE_SIZE 260 /* bytes of a line record                      */
#define RUX_TEXTLINE_MAX  255 /* characters a line record holds              */
#define RUX_REGION_EOL    9999999 /* set_region_limits: to the end of the line */

/* One line of a text: its characters, then a newline when another line
 * follows or editing made the line, then the terminator. A line broken at
 * RUX_TEXTLINE_MAX characters without a blank keeps the next character
 * where the newline would stand, so that the text comes back unbroken. */
typedef struct textline {
    char text[RUX_TEXTLINE_SIZE]; /* characters, newline, terminator          */
    int num;                      /* line number, from 0 without gaps         */
    int len;                      /* characters before the newline            */
    struct textline *next;        /* following line, or NULL                  */
    struct textline *prev;        /* preceding line, or NULL                  */
} textline;

/* The editing state of a text-bearing widget. */
typedef struct textwinstate {
    int cxw, cyw;     /* window column and row of the cursor (0-based)        */
    int cxt, cyt;     /* text column and line of the cursor (0-based)         */
    int vcols, vrows; /* visible columns and rows                             */
    int cols;         /* line capacity: a typed line holds cols - 1 at most   */
    int rows;         /* maximum number of lines                              */
    int growbase;     /* 0: fixed size; else the initial rows (text may grow) */
    int last;         /* number of the last line                              */
    int marked;       /* 1 while a mark is set                                */
    int mx, my;       /* mark column and line                                 */
    textline *cl;     /* the cursor's line                                    */
    int redraw;       /* 0 none, -1 all, -2 up a row or next line changed,
                         -3 down a row, -4 a message over the widget          */
    int syntax;       /* syntax colouring mode                                */
} textwinstate;

/* The goto hook returns a search text (the caller frees it) and sets *value
 * to its direction (>= 1 forward, < 0 backward), or returns NULL and sets
 * *value to a line number; the query hook takes over the word it gets. */
typedef char *(*RuxGotoFunction)(int *value);
typedef void (*RuxQueryFunction)(char *word);

RUX_API extern char *gpcKillBuffer;  /* shared kill buffer, NULL at start          */
RUX_API extern int giDidKillLine;    /* 1: the kill buffer holds a Ctrl-K line      */
RUX_API extern int giForwardSearch;  /* direction of the last search (1 forward)    */
RUX_API extern int giAllowSubstitute; /* Ctrl-S substitutes while 1 (1)             */

/* making, converting and dumping states; texts are copied in and out */
RUX_API textwinstate *alloc_textwinstate(int vcols, int vrows, int cols, int rows);
RUX_API textwinstate *copy_of_textwinstate(const textwinstate *state);
RUX_API void free_textwinstate(textwinstate *state);
RUX_API int mktextwinstate(char *text, textwinstate *state);
RUX_API int mktext(char *buffer, int size, const textwinstate *state);
RUX_API int scrolltextwinstate(const char *text, textwinstate *state);
RUX_API int fscanf_textwinstate(FILE *stream, const char *first, textwinstate *state);
RUX_API int rux_textwinstate_eq_str(const textwinstate *state, const char *text);
RUX_API int rux_cursor_2d_to_1d(int column, int line, int mode, const textwinstate *state);
RUX_API void rux_cursor_1d_to_2d(int offset, int *column, int *line, int mode,
                                 const textwinstate *state);
RUX_API textline *rux_find_line(int n, const textwinstate *state);
RUX_API textline *findfirstline(const textwinstate *state);
RUX_API textline *findlastline(const textwinstate *state);
RUX_API void rux_set_syntaxmode(int mode, textwinstate *state);
RUX_API void printtext(const textwinstate *state);
RUX_API void print_all_lines(const textwinstate *state);

/* cursor and view */
RUX_API int mvcursor_x(int n, textwinstate *state);
RUX_API int mvcursor_y(int n, textwinstate *state);
RUX_API void catch_cursor(textwinstate *state);
RUX_API int set_cursorpos(textwinstate *state, int column, int row);
RUX_API int move_text_window(int key, textwinstate *state);
RUX_API int rux_move_text_up(int n, textwinstate *state);
RUX_API int rux_move_text_down(int n, textwinstate *state);
RUX_API void find_sb_limits(const textwinstate *state, float *low, float *high);
RUX_API int sb_position_text(textwinstate *state, float value);
RUX_API float find_sb_center(const textwinstate *state);

/* insertion and deletion */
RUX_API int insert_ch0(int c, textwinstate *state);
RUX_API int rux_insert_ch0(int c, textwinstate *state);
RUX_API int insert_ch(int c, textwinstate *state);
RUX_API int insert_cr(textwinstate *state);
RUX_API int insert_new_line(const char *text, textwinstate *state);
RUX_API int prepend_to_line(const char *text, textline *line);
RUX_API char *find_last_token(char *text);
RUX_API int cursor_bs(textwinstate *state);

/* region and kill buffer */
RUX_API int set_mark_at_cursor(textwinstate *state);
RUX_API int set_mark_at_start(textwinstate *state);
RUX_API int set_mark_before_cursor(textwinstate *state);
RUX_API void clear_mark(textwinstate *state);
RUX_API int is_marked(const textwinstate *state);
RUX_API void swap_cursor_with_mark(textwinstate *state);
RUX_API int length_of_region(const textwinstate *state);
RUX_API int set_region_limits(const textwinstate *state, int line, int *from, int *to);
RUX_API void init_killbuffer(int n);
RUX_API int kill_region(textwinstate *state);
RUX_API char *rux_copy_region_to_str(const textwinstate *state, char *buffer);
RUX_API int copy_region(textwinstate *state);
RUX_API int yank_region(textwinstate *state);
RUX_API int rux_update_region(const textwinstate *state);

/* keys */
RUX_API int insert_char(int key, textwinstate *state);
RUX_API int is_noedit(int key);
RUX_API void rux_bell(void);

/* ===================================================================== */
/* Text search, substitution, token marking and the external editor      */
/* ===================================================================== */

RUX_API int rux_find_forward_match(const char *text, const char *nest, textwinstate *state);
RUX_API int rux_find_backward_match(const char *text, const char *nest, textwinstate *state);
/* Search and mark; a text of character 14, an offset and optionally a blank
 * and a count marks a position given by character offset. */
RUX_API int rux_forward_find(const char *text, textwinstate *state);
RUX_API int rux_backward_find(const char *text, textwinstate *state);
RUX_API char *strrstr(const char *start, const char *from, const char *text);
RUX_API const char *find_match_token(textwinstate *state, const char **this_token, int *forward);
RUX_API char *find_cursor_token(int *offset, const textwinstate *state);
RUX_API void mark_jump_token(textwinstate *state, int n);
RUX_API void mark_jump_token0(textwinstate *state, int n);
RUX_API int find_and_substitute(textwinstate *state);
RUX_API void rux_enable_substitute(void);
RUX_API void rux_disable_substitute(void);
RUX_API void rux_set_query_function(RuxQueryFunction function);
RUX_API void rux_set_goto_function(RuxGotoFunction function);
/* Hands the text to the editor of MYEDITOR, EDITOR or "emacs" through a
 * temporary file and reads it back: 1, or 0 with the text unchanged. */
RUX_API int rux_call_editor(textwinstate *state);

/* Texts for fields of a fixed width (NULL when the value does not fit or
 * width is above 49); buffer holds width + 1 characters. */
RUX_API char *FilteredStrCpyOf(const char *text, const char *drop);
RUX_API char *FormatFloatToStr(char *buffer, double value, int width);
RUX_API char *FormatIntToStr(char *buffer, int value, int width);


/* ===================================================================== */
/* Syntax colouring                                                      */
/* ===================================================================== */

#define RUX_NSYNTAX         10  /* syntax slots 0 to 9                           */
#define RUX_SYNTAX_CLASSES  18  /* keyword, keyword1..9, comment, string, ...    */
#define RUX_SYNTAX_MARKER   50  /* comment markers hold at most 49 characters    */
#define RUX_SYNTAX_KEYWORDS 100 /* keyword entries of one syntax             */

/* class indices of a syntax's colours */
#define RUX_SYN_KEYWORD      0  /* keyword; keyword1..9 are 1..9               */
#define RUX_SYN_COMMENT      10 /* comment                                     */
#define RUX_SYN_STRING       11 /* string                                      */
#define RUX_SYN_VARIABLE     12 /* editor variable                             */
#define RUX_SYN_OPTIONSYM    13 /* the "%" of a dialog directive               */
#define RUX_SYN_OPTIONARG    14 /* a directive's arguments                     */
#define RUX_SYN_OPTIONCHAR   15 /* a directive's letter                        */
#define RUX_SYN_CALLBACKSYM  16 /* the "!" of a callback directive             */
#define RUX_SYN_CALLBACKNAME 17 /* the name of a callback directive            */

/* One syntax definition. */
typedef struct rux_syntaxdef {
    char line_comment[RUX_SYNTAX_MARKER];          /* from it to the line's end: comment   */
    char block_begin[RUX_SYNTAX_MARKER];           /* starts a block comment               */
    char block_end[RUX_SYNTAX_MARKER];             /* ends it; empty: begin ends with line */
    const char *keywords[RUX_SYNTAX_KEYWORDS + 1]; /* null-ended; "N:" sets class N */
    char option_chars[100];                        /* letters ending a "%" directive       */
    int colors[RUX_SYNTAX_CLASSES];                /* colour of each class, 0: colour 11   */
    int in_line_comment;                           /* state: inside a line comment         */
    int in_block_comment;                          /* state: inside a block comment        */
    int in_string;                                 /* state: inside a string               */
    int disabled;                                  /* 1: "nocolor", drawn plain            */
} rux_syntaxdef;

/* Finds the first editor variable of text: nonzero with [*start, *end). */
typedef int (*RuxVarFinder)(const char *text, const char **start, const char **end);

RUX_API extern rux_syntaxdef *gapsSyntaxDef[RUX_NSYNTAX]; /* by syntax number, null: empty */
RUX_API extern const char *const apcSyntaxName[RUX_SYNTAX_CLASSES]; /* class names     */

/* The syntax for line `line` of a text widget (text its first line), its
 * comment state prepared from the lines before, which are copied through
 * buffer (RUX_TEXTLINE_SIZE bytes); null for plain text. */
RUX_API rux_syntaxdef *rux_syntax_init(const textline *text, int line, char *buffer,
                                       const textwinstate *state);
/* drawing one line in syntax colours at the current character position */
RUX_API void rux_syntax_colored_charstr(const char *text, int extra, rux_syntaxdef *syntax);
RUX_API void rux_minimal_syntax_colored_charstr(const char *text);
RUX_API void rux_set_vyr_varfinder(RuxVarFinder finder);
RUX_API void rux_set_html_hook(FILE *stream);
/* the colour of a name in a callback directive ("nc": 11) */
RUX_API int colorname_to_id(const char *name);

/* ===================================================================== */
/* Widget painting and frames                                            */
/* ===================================================================== */

/* Painters draw into the current window in pixels, y upwards, with the
 * current font's metrics; colours are widget colours (7 cursor, 10
 * background, 11 text, 12 button face, 14 sunken, 15 pressed, 16 and 17
 * light and dark edges, 18 and 19 highlighted faces). */
RUX_API extern int giTextcolor;  /* colour of dialog texts and button labels (11) */
RUX_API extern int giSearchMode; /* 1 while a search runs in a text field          */

/* tiles (left and top edges c1, right and bottom c2), frames and corners */
RUX_API void rux_draw_tile(int x0, int y0, int x1, int y1, int fill, int c1, int c2);
RUX_API void rux_draw_frame(int x0, int y0, int x1, int y1, int w, int colour);
RUX_API void rux_draw_corner(int x, int y, int kind, int size, int w, int fill, int c1, int c2);
RUX_API int rux_selects_corner(int px, int py, int x, int y, int kind, int size, int w);

/* sliders and scrollbars; positions are fractions from 0 to 1 */
RUX_API void rux_draw_slider(int x0, int y0, int x1, int y1, float pos);
RUX_API void rux_highlight_slider(int x0, int y0, int x1, int y1, float pos);
RUX_API void rux_draw_vslider(int x0, int y0, int x1, int y1, float pos);
RUX_API void rux_highlight_vslider(int x0, int y0, int x1, int y1, float pos);
RUX_API void rux_draw_scrollbar_arrows(int x0, int y0, int x1, int y1);
RUX_API void rux_highlight_scrollbar_arrows(int x0, int y0, int x1, int y1);
RUX_API void rux_draw_scrollbar(int x0, int y0, int x1, int y1, float a, float b);
RUX_API void rux_highlight_scrollbar(int x0, int y0, int x1, int y1, float a, float b);

/* buttons ("|" separates alternatives, a backquote marks the accelerator,
 * which is returned) and label widths in characters */
RUX_API int rux_draw_button(int x0, int y0, int x1, int y1, int state, const char *label);
RUX_API int rux_highlight_button(int x0, int y0, int x1, int y1, int state, const char *label);
RUX_API int rux_draw_shaded_button(int x0, int y0, int x1, int y1, int state, const char *label);
RUX_API int rux_label_maxwidth(const char *label);
RUX_API int rux_label_maxwidth2(const char *label);
/* resize handles of a text area: -1 bottom, 1 top, 0 none */
RUX_API void draw_resize_buttons(int x0, int y0, int x1, int y1, int border);
RUX_API int rux_within_resize_buttons(int px, int py, int x0, int y0, int border,
                                      const textwinstate *state);

/* values (stars when they do not fit), strings, centred messages, and
 * texts whose runs between characters 21 and 20 are marked; returns the
 * colour state carried to the next call */
RUX_API void rux_draw_value(int x0, int y0, int x1, int y1, double value, const char *format);
RUX_API void rux_draw_str(int x0, int y0, int x1, int y1, const char *text, int n);
RUX_API void rux_draw_centered_str(int x0, int y0, int x1, int y1, const char *text);
RUX_API int rux_charstr1(const char *text, int state);

/* the text area of a text widget, its cursor, and the switches it reads */
RUX_API void rux_draw_text(int x, int y, int border, textwinstate *state, int show, int passive);
RUX_API void rux_highlight_text(int x, int y, int border, textwinstate *state, int show,
                                int passive);
RUX_API void rux_draw_cursor(int x, int y, const textwinstate *state, int show, int passive);
RUX_API void rux_search_mode(int flag);
RUX_API int rux_draw_line_numbers(void);
RUX_API void rux_disable_text_input(void);
RUX_API void rux_enable_text_input(void);
RUX_API int rux_text_input_is_enabled(void);

/* dialog text output, rules and zoom widgets */
RUX_API void gprintf(int *x, int *y, int c, int draw);
RUX_API void rux_gflush(int draw);
RUX_API void rux_draw_rule(int *x, int *y, int n, int draw);
RUX_API void rux_draw_hrule(int x, int y, int w);
RUX_API void rux_draw_zoom_widget(int x0, int y0, int x1, int y1, int rule_end, int count,
                                  int state, int highlight, const char *label);

/* the text colour, clearing a window (kind 0, 1, 2: colour 0, 1, 10),
 * the screen size */
RUX_API void rux_set_textcolor_by_name(const char *name);
RUX_API int rux_get_textcolor(void);
RUX_API void rux_set_textcolor(int colour);
RUX_API void clr_window(int window, int kind);
RUX_API void get_screen_size(int *width, int *height);

/* ===================================================================== */
/* Dialogs: format text, widget records and the widget list              */
/* ===================================================================== */

/* Dialog widths in characters, reset to 10 for every dialog and after
 * every pass over its format; a four-field directive changes them for the
 * rest of the pass. Number widths are cut to 30. */
RUX_API extern int BUTTONWID;         /* buttons and help buttons            */
RUX_API extern int I_NUMWID;          /* integer fields                      */
RUX_API extern int F_NUMWID;          /* float fields, default area width    */
RUX_API extern int RUX_I_HIDEWID;     /* hidden characters of integer fields */
RUX_API extern int RUX_F_HIDEWID;     /* hidden characters of float fields   */
RUX_API extern float RUX_BLANK_ENTRY; /* value of a number left blank        */

#define RUX_MAX_CONNECTOR  250  /* connectors 0 to 250                        */
#define RUX_MAX_NUMWID     30   /* number fields are at most 30 wide          */
#define RUX_PARSE_CACHE    2500 /* directives whose parse is kept per format  */
#define RUX_MAX_REPETITION 99   /* rows and columns of a repetition construct */

/* widget flag bits */
#define RUX_WF_FOCUSED     0x001 /* the text field has the focus           */
#define RUX_WF_FOCUS_LEFT  0x002 /* the focus left after editing           */
#define RUX_WF_TOGGLED     0x004 /* changed by a click since last drawn    */
#define RUX_WF_SLID        0x008 /* slider moved since last drawn          */
#define RUX_WF_TYPED       0x010 /* text typed since last drawn            */
#define RUX_WF_HIDDEN      0x080 /* inside a closed fold                   */
#define RUX_WF_HIGHLIGHTED 0x200 /* highlighted under the pointer          */

/* One widget of a dialog; a dialog's widgets form one list held from its
 * newest widget. */
typedef struct widget_t {
    float value;             /* current value (fold: lines hidden; list: filter offset;
                               area: subwindow kind; scrollbar: thumb position) */
    float min;               /* minimum (callback: destination field or first unit)  */
    float max;               /* maximum (callback: pin or last unit; list: target)   */
    int state;               /* button setting, focus, fold open, pressed, pending   */
    int x1, y1, x2, y2;      /* rectangle in window pixels, y upwards                */
    int extra;               /* resizable text: resize strip unit; area: directions  */
    int edited;              /* 0 untouched, -1 being edited, 1 changed              */
    int redraw;              /* 1 to be drawn, 0 drawn, -1 disabled                  */
    int flags;               /* RUX_WF_* bits                                        */
    int patch_level;         /* from %N'                                             */
    int text_color;          /* colour of the label                                  */
    int connector;           /* output field number                                  */
    int pin;                 /* pin within the connector's field                     */
    int text_index;          /* number of the widget's own text field                */
    int serial;              /* running number among value and text widgets          */
    char type;               /* the directive letter                                 */
    int group;               /* radio group: +k, -k for a negative group, 0 none     */
    char *label;             /* label (owned); callback: its spec                    */
    char *name;              /* name from %_ (owned) or NULL                         */
    textwinstate *textstate; /* text of text-bearing widgets (owned) or NULL       */
    int aux;                 /* scrollbar attached, fold margin, area -1 bare, ...   */
    int subwindow;           /* window id of an area's subwindow                     */
    char accelerator;        /* accelerator letter of the label as last drawn        */
    struct widget_t *older;  /* previously created widget                            */
    struct widget_t *newer;  /* next created widget                                  */
} widget_t;

/* format text: comments and newlines dropped (new text), repetition
 * constructs expanded (consumes format, returns the text to use), a piece
 * of text around a position for messages (new text) */
RUX_API char *rux_filtered_strcpy(const char *format);
RUX_API char *expand_repetition_directives(char *format);
RUX_API char *substr_near(const char *text, const char *position, int before, int after);

/* the parse cache of option fields: rewind, append (0 when full) and take
 * the next entry (NULL when none is left) */
RUX_API void rux_reset_parse_results(void);
RUX_API int rux_store_parse_results(const char *position, int count, float a1, float a2, float a3,
                                    float a4);
RUX_API const char *rux_retrieve_parse_results(int *count, float *a1, float *a2, float *a3,
                                               float *a4);

/* making, copying and freeing widget lists */
RUX_API widget_t *add_widget(widget_t *older, int x1, int y1, int x2, int y2, int type, int group,
                             int nfields, float a1, float a2, float a3, float a4, int connector,
                             int pin, int serial, int patch);
RUX_API widget_t *add_widget0(int initialise, widget_t *older, int x1, int y1, int x2, int y2,
                              int type, int group, int nfields, float a1, float a2, float a3,
                              float a4, int connector, int pin, int serial, int patch);
RUX_API widget_t *copy_of_g_objlist(const widget_t *list);
RUX_API void free_widgets(widget_t *list);
RUX_API widget_t *find_end(widget_t *widget);
RUX_API widget_t *reposition_widget(widget_t *widget, int hidden, int x1, int y1, int x2, int y2);

/* widget queries */
RUX_API int getNumButtonSettings(const char *label);
RUX_API int within_widget(const widget_t *widget, int x, int y);
RUX_API widget_t *find_selected_text_widget(widget_t *widget);

/* clicks, drags and keys on a widget list (newest widget given) */
struct window_t;
RUX_API widget_t *selected(int x, int y, int dragging, widget_t *widget, int *moved,
                           widget_t *list);
RUX_API widget_t *accept_char_in_field(int key, widget_t *widget, struct window_t *window,
                                       unitptr requestor);
/* the goto dialog that answers Ctrl-G in a dialog's text: a search text
 * (the caller frees it) with *direction -1 back or 1 on (else unchanged),
 * or NULL with *direction a line number, or 0 once Done closed it */
RUX_API char *gpGotoFunction(int *direction);
RUX_API void add_to_entry(widget_t *widget, float delta);

/* the look under the pointer (disabled widgets are never highlighted) and
 * the resize handles of areas and growable text fields: which handle, 0
 * none */
RUX_API void highlight_widget(widget_t *widget);
RUX_API void unhighlight_widget(widget_t *widget);
RUX_API int is_selected_resize_button(int x, int y, const widget_t *widget);
RUX_API widget_t *selects_resize_button(int x, int y, int *which, widget_t *list);

/* scrollbars: thumb position as a fraction and back, thumb rows for the
 * visible fraction [top, bottom], whether y is on the thumb */
RUX_API float find_sb_position(const widget_t *bar);
RUX_API void set_sb_value(float fraction, widget_t *bar);
RUX_API void rux_find_scrollbar_heights(float top, float bottom, int *y_low, int *y_high,
                                        const widget_t *bar);
RUX_API int inside_scrollbar_button(int y, float top, float bottom, const widget_t *bar);

/* ------------------------------------------------------------------ */
/* Dialog control: values and pins, callbacks, presses, hooks, lists   */
/* ------------------------------------------------------------------ */

#define RUX_FIELD_MESSAGE_LEN 64 /* room for EnsureLegalFieldContent's message */
#define RUX_HELP_COMMANDS     13 /* function-key and help commands 0 to 12    */

/* the input filter (text, letter "f" "g" "i" "j" or "t", &value: 1 legal),
 * the button change hook (value, pin, field, unit), commands, pointer shapes */
typedef int (*RuxInputFilter)(const char *text, int letter, float *value);
typedef void (*RuxButtonChangeHook)(float value, int pin, int field, unitptr unit);
typedef void (*RuxCommand)(void);
typedef void (*RuxHelpCommand)(const char *topic);
typedef void (*RuxPointerShape)(int window_id);

/* hooks and registries the editor fills; NULL restores the defaults */
RUX_API extern int giRuxWarpMode; /* pointer warping bits: 1 window, 2 pointer (4) */
RUX_API RuxInputFilter set_rux_inputfilter(RuxInputFilter filter); /* the previous one */
RUX_API int rux_default_filter(const char *text, int letter, float *value);
RUX_API void set_rux_button_change_hook(RuxButtonChangeHook hook);
RUX_API void rux_default_button_change_hook(float value, int pin, int field, unitptr unit);
RUX_API void rux_register_function_key_cmd(int n, RuxCommand routine);
RUX_API void rux_do_function_key_cmd(int n);
RUX_API void rux_register_help_cmd(int n, RuxHelpCommand routine);
RUX_API void rux_do_help_cmd(int n, const char *topic);
RUX_API void rux_register_window2(unitptr unit);
RUX_API int rux_add_warping(int bits); /* the previous mode */
RUX_API int rux_del_warping(int bits); /* the previous mode */
RUX_API int rux_get_warping(int bits); /* the bits set      */
RUX_API void rux_register_cursor_shape_routines(RuxPointerShape normal, RuxPointerShape busy);

/* the file selector of lists: one step (0 nothing opened, 1 a file chosen,
 * 2 a directory listed), the filter (new text), the target field, the
 * chosen path, and the order of the listing */
RUX_API int rux_read_dir(widget_t *list, int update);
RUX_API char *read_filter_str(const widget_t *list);
RUX_API void update_textfield(const widget_t *list, const char *text);
RUX_API void cpy_selected_path(char *dst, int size, const textwinstate *state);
RUX_API int listcmp(const char *a, const char *b);

/* values between widgets and pins: the cursor from and to a text widget's
 * pins (one_field: the dialog's texts share one field), the entry check
 * (message: RUX_FIELD_MESSAGE_LEN bytes or NULL; 1 legal), completeness,
 * the reset after a run (the number of exit buttons), whether Escape must
 * be confirmed, whether "%h" closes the window, a button set to a value */
RUX_API void reposition_cursor(widget_t *widget, int one_field, int field_index, unitptr unit);
RUX_API void set_cursor_pins(widget_t *widget, int one_field, unitptr unit);
RUX_API int EnsureLegalFieldContent(widget_t *widget, char *message);
RUX_API int okinput(widget_t *list);
RUX_API int reset_OK_and_DC_buttons(widget_t *list, unitptr unit);
RUX_API int confirm_escape(const widget_t *widget);
RUX_API int wdw_close_option(const char *format);
RUX_API void set_button_widget(widget_t *button, float value);
/* the initial token of the next dialog's text field index (-1: the first
 * plain text field; NULL clears); the button reset switch (the previous) */
RUX_API void rux_set_initial_token(const char *text, int index);
RUX_API int rux_disable_button_reset(void);
RUX_API int rux_enable_button_reset(void);

/* callbacks: the chain's first member, its widget, pending marks from
 * changed widgets and from the pointer over areas, the callback of an
 * area, and the unit's operand count from the largest last unit */
RUX_API widget_t *find_first_callback(widget_t *callback);
RUX_API widget_t *find_associated_widget(widget_t *callback);
RUX_API void activate_callback(widget_t *widget);
RUX_API int check_callback_areas(int x, int y, widget_t *list);
RUX_API widget_t *callback_of_named_area(widget_t *area);
RUX_API void set_callback_operands(widget_t *list, unitptr unit);

/* steering a dialog unit through its record: the widgets initialised from
 * the pins (the widget to focus; *first_text the first text-bearing one;
 * *flag 0), the values written (all: lists deliver their whole text), a
 * button set from a "field:pin:value" text (without "%R" the exit button is
 * pressed), auto-exit armed for a window id (-1 and NULL disarm) and
 * acted on, a marked region replaced (0, or -1), the window moved, a
 * fresh position record */
RUX_API widget_t *initialize_widgets(widget_t *list, widget_t **first_text, int *flag,
                                     unitptr unit);
RUX_API void set_output_values(struct window_t *record, int all, unitptr unit);
RUX_API widget_t *rux_set_widget(const char *spec, unitptr unit);
RUX_API void rux_window_autoexit(int window, const char *spec);
RUX_API void auto_exit_action(unitptr unit);
RUX_API int rux_replace_region(const char *text, int index, unitptr unit);
RUX_API void rux_move_input_window(int x, int y, unitptr unit);
RUX_API void freeposinfo(const char *label, int n, unitptr unit);
/* the dialog's callbacks (final: the values are being delivered): -254
 * or -252 when a unit broke or threw, else the "!" callbacks fired */
RUX_API int do_callbacks(struct window_t *record, unitptr unit, int final);
/* buttons pressed from outside (1 pressed, 0 none or window closed), the
 * press's aftermath, masking by exact label, and warping the window or
 * the pointer onto a button (NULL: the window's lower left corner) */
RUX_API widget_t *get_labelled_button(const char *text, unitptr unit);
RUX_API int rux_press_labelled_button(const char *text, unitptr unit);
RUX_API int rux_press_marked_button(int key, unitptr unit);
RUX_API void finish_after_button_press(widget_t *widget, unitptr unit);
RUX_API void rux_mask_button(const char *label, unitptr unit);
RUX_API void rux_unmask_button(const char *label, unitptr unit);
RUX_API void rux_warp_window_to_button(const char *text, unitptr unit);
RUX_API void rux_warp_window_button(const char *text, unitptr unit);
RUX_API void rux_warp_pointer_to_button(const char *text, unitptr unit);
RUX_API void rux_warp_to_button(const char *text, unitptr unit);

/* ------------------------------------------------------------------ */
/* Dialog layout: left-margin lists of columns, format scanning        */
/* ------------------------------------------------------------------ */

#define RUX_COLUMNS 10 /* dialog columns 0 to 9 */

/* One run of lines of a column's margin list: the lines before `until`
 * (and after the run before) start `left` characters in. */
typedef struct marginlist {
    int until;               /* first line after the run (exclusive) */
    int left;                /* left margin in characters            */
    struct marginlist *next; /* the runs below                       */
} marginlist;

/* a new list (every line at margin 0); lines line..line+count-1 get the
 * margin left (count or left below 1: unchanged); the margin of a line;
 * the first line after the run holding line and that line's margin;
 * every margin shifted; freeing; one "lines [%d, %d]  left = %d" per run */
RUX_API marginlist *rux_create_margin(void);
RUX_API marginlist *InsertMarginAt(int line, int left, int count, marginlist *list);
RUX_API int getLeftMarginAt(int line, const marginlist *list);
RUX_API int NextPar(int line, int *left, const marginlist *list);
RUX_API void add_to_margin(int shift, marginlist *list);
RUX_API void rux_free_margin(marginlist *list);
RUX_API void print_margin(const marginlist *list);

/* the next "%n" or "%p" that is not "%%n"/"%%p" (null: none); the next c
 * that is not doubled; a copy without leading and trailing white space
 * whose white space became c, and a copy whose c became blanks (both
 * malloc'd, null for null); trailing characters of set removed, never the
 * first character */
RUX_API const char *find_next_eol(const char *text);
RUX_API const char *str_single_chr(const char *text, int c);
RUX_API char *rux_replace_spaces(const char *text, int c);
RUX_API char *rux_restore_spaces(const char *text, int c);
RUX_API void remove_trailing_char(char *text, const char *set);
/* the text from src up to end copied into dst (which needs end - src + 1
 * bytes): "%x" gives "%", a backslash (and a newline right after it) or a
 * newline a line break, each line cut at width characters, copying ended
 * after `lines` breaks; dst returned, terminated */
RUX_API char *copy_and_translate(char *dst, const char *src, const char *end, int lines,
                                 int width);

/* ------------------------------------------------------------------ */
/* Dialog units: the dialog record, layout passes and the constructor  */
/* ------------------------------------------------------------------ */

#define RUX_DIALOG_NAME_LEN 80 /* a dialog window's name: 79 characters */

/* Characters held by the text buffers of all dialog text widgets made. */
RUX_API extern int GRANDTOTAL;

/* The record of a dialog unit, kept as the unit's first vqueue block. */
typedef struct window_t {
    struct winfo *winfo;   /* window information when embedded in another window */
    int is_subwindow;      /* 1: embedded in an existing subwindow               */
    int open;              /* 1 while the window is open                         */
    int stay_closed;       /* 1 unless "%H": a closed window stays closed on exec */
    int window;            /* window id, or a reserved id while none is open     */
    int x, y;              /* window origin in pixels                            */
    int width, height;     /* window size in pixels                              */
    int extra_height;      /* window height minus the laid-out height            */
    char *format;          /* the expanded format (owned)                        */
    char *name;            /* window name (owned), "" without a name             */
    char *font_name;       /* window font from %Font= (owned) or NULL            */
    int window_font_set;   /* -1 when a window font is used                      */
    int patch_level;       /* the largest %N' of the format                      */
    int *area_table;       /* owned: count, then per area x1 + 1, y1 + 1, width - 1,
                              height - 1 and 1 when a callback follows the area */
    widget_t *widgets;     /* the newest widget of the widget list               */
    posinfo *positions;    /* window-position record                             */
    int in_callbacks;      /* 1 while callbacks run                              */
    int one_text_field;    /* 1 with "%k": texts share one output field          */
    int zoom_pending;      /* folds are applied when the window is next opened   */
    int columns;           /* columns used                                       */
    int *column_starts;    /* owned: start of each column in characters (10)     */
    int *slider_left;      /* owned: widest text before a slider per span (100)  */
    int *slider_right;     /* owned: widest text after a slider per span (100)   */
    int connectors;        /* connector (value) output fields                    */
    int char_height;       /* character height of the widget font in pixels      */
    int char_width;        /* character width of the widget font in pixels       */
    int layout_height;     /* laid-out height: the sum of the line heights       */
    int layout_width;      /* laid-out width in characters                       */
    int lines;             /* number of laid-out lines (at least 1)              */
    int slider_label_cols; /* widest text before a stretching slider             */
    int slider_text_cols;  /* widest text after a stretching slider              */
    int input_mode;        /* 1 for input_window, 0 for output_window            */
    int outputs_written;   /* set when the widget values were written to pins    */
} window_t;

/* layout passes: mode 0 create (returns the newest widget), 1 redraw,
 * 2 relayout, -2 relayout moving the pointer with the window, 3 relayout
 * that may also grow the window */
RUX_API widget_t *do_winstuff1(int mode, int use_cache, window_t *record, unitptr unit);
RUX_API widget_t *create_widget_list(int use_cache, window_t *record, unitptr unit);
RUX_API void do_layout_and_draw_nonwidgets(window_t *record, unitptr unit);
RUX_API void redo_widget_layout(int warping, window_t *record, unitptr unit);
/* drawing the widgets (all, or those marked for redraw) and folds */
RUX_API void draw_widgets(window_t *record, int all);
/* fold changes: relayout and redraw; reopening a dialog's windows */
RUX_API void update_zoom_status(int warping, window_t *record, unitptr unit);
RUX_API int open_windows_of(unitptr unit);
/* area subwindows: opened or defined and registered; the area table */
RUX_API void install_subwindow(window_t *record, int extra, int open, widget_t *area,
                               unitptr unit);
RUX_API void update_area_info(window_t *record);
RUX_API int is_not_in_window_area(int x, int y, int w, int h, const int *table);
/* user resizing: the format with a text field's lines or an area's pixel
 * size rewritten (new text, NULL when nothing is rewritten), and the drag
 * that does it */
RUX_API char *edit_text_widget(const widget_t *widget, int *lines, const window_t *record);
RUX_API char *edit_area_widget(const widget_t *area, int width, int height,
                               const window_t *record);
RUX_API int resize_text_widget(widget_t *widget, int mode, window_t *record, unitptr unit);
RUX_API int resize_area_widget(widget_t *area, int mode, window_t *record, unitptr unit);
/* the rubber band on the root window: mode 1 top edge, 2 bottom edge, 3
 * right edge, 4 right and bottom edges follow the pointer while a button
 * is held; the rectangle (y upwards) is updated in place; 0 on a bad mode */
RUX_API int track_rectangle(int *x1, int *y1, int *x2, int *y2, int mode, int minimum);
/* the second field of the n-th text directive when a third follows, else 0 */
RUX_API int rux_height_of_text_widget(int n, unitptr unit);
/* highlighting under the pointer (the dialog remembers the widget), the
 * focus by text index, the text field being edited, a message over a field */
RUX_API void highlight_widgets(int x, int y, widget_t *widget, window_t *record);
RUX_API void no_highlights(window_t *record);
RUX_API int set_text_field_focus(unitptr unit, int index);
RUX_API int last_used_text_field(unitptr unit);
RUX_API void draw_centered_message(const char *text, widget_t *widget);

/* the dialog unit: constructor, the same citing a source position, the
 * record of a dialog unit (NULL for others), predicates by exec slot */
RUX_API unitptr input_window(int reserved, const char *spec, const char *format, unitptr host);
RUX_API unitptr E_input_window(int line, const char *file, int reserved, const char *spec,
                               const char *format, unitptr host);
RUX_API window_t *rux_window_record(unitptr unit);
RUX_API void rux_free_window_t(window_t *record);
RUX_API int rux_is_input_window_unit(unitptr unit);
RUX_API int rux_is_output_window_unit(unitptr unit);
RUX_API int rux_is_window_unit(unitptr unit);
/* the behaviour slots of dialog units */
RUX_API int exec_input_window(unitptr unit);
RUX_API int ctrl_window_unit(int mode, unitptr unit);
RUX_API int load_input_window(FILE *fp, unitptr unit);
RUX_API int save_input_window(FILE *fp, unitptr unit);
RUX_API int remove_window_unit(unitptr unit);
/* the third-button action of dialog loops (a zero result uninstalls it),
 * a window unit's window information (NULL for other units), the open
 * flag, widgets loaded from the pins and drawn, buttons set from their
 * pins, and an embedded dialog's host area cleared */
typedef int (*RuxBut3Action)(void *argument);
RUX_API void rux_but3_action_for_input_window(RuxBut3Action action, void *argument);
RUX_API struct winfo *rux_winfo_of_window_unit(unitptr unit);
RUX_API int rux_input_window_is_open(unitptr unit);
RUX_API void rux_set_widgets(unitptr unit);
RUX_API void initialize_buttons(unitptr unit);
RUX_API void clear_subwindow(struct winfo *info);
/* the unit data section: header (items up to the values), values and
 * texts, the fold line (the reader: NULL when it was one, else the line),
 * the value fields written by value widgets (a malloc'ed array or NULL) */
RUX_API int write_input_window_header(FILE *fp, const char *format, int patchlevel, unitptr unit);
RUX_API int read_input_window_header(FILE *fp, int value_fields, unitptr unit);
RUX_API int read_output_values(FILE *fp, int patchlevel, int expected, int value_fields,
                               unitptr unit);
RUX_API void fprintf_zoom_status(FILE *fp, int width, window_t *window);
RUX_API const char *sscanf_zoom_status(const char *line, int patchlevel, window_t *window);
RUX_API int *used_input_window_connectors(window_t *window);
/* the variable list: "name = value" lines closed by dashes, the same
 * with variable references, and the reader (line: one already read) */
RUX_API void rux_fprintf_input_window(FILE *fp, unitptr unit);
RUX_API void rux_fprintf_input_window_var(FILE *fp, unitptr unit);
RUX_API int rux_fscanf_input_window(FILE *fp, const char *line, unitptr unit);
/* copies: a dialog unit shifted by dx, dy in host, fold states between
 * dialogs; a button's type "b" or "d" (the old letter, 0 none), the
 * format, the stored window name replaced (the window is not retitled) */
RUX_API unitptr copy_of_input_window(unitptr unit, int dx, int dy, unitptr host);
RUX_API void rux_copy_zoom_status(unitptr destination, unitptr source);
RUX_API int rux_change_button_type(int letter, int field, int pin, unitptr unit);
RUX_API const char *input_wdw_fmt(unitptr unit);
RUX_API void rux_set_input_wdw_title(const char *title, unitptr unit);

/* ------------------------------------------------------------------ */
/* Message boxes and small display units                               */
/* ------------------------------------------------------------------ */

/* The box texts are dialog formats (at most 995 characters are used):
 * outside data put into them has every "%" doubled. The lines of a
 * format: 0 for NULL or "", else 1 plus its "%n" breaks. An info box is
 * made (not run); an alert box beeps, waits for its OK button and is
 * removed (the removal's result, -1 when it could not be made); a choice
 * box is made and opened, hidden until exec, and its caller runs it and
 * reads Cancel (pin 0) or Ok (pin 1) from output field 0; choice box 2 is
 * shown at once and opened only when open is nonzero. */
RUX_API int CountLinesInFmt(const char *format);
RUX_API unitptr rux_info_box(const char *text);
RUX_API int rux_alert_box(const char *text);
RUX_API unitptr rux_choice_box(const char *text);
RUX_API unitptr rux_choice_box2(const char *text, int open);
/* a unit without fields in host that catches exceptions: its exec says
 * so on standard error and returns 0 */
RUX_API unitptr rux_exception_handler(unitptr host);
RUX_API int exec_exception_handler(unitptr unit);
/* the text viewer: a text prepared in place for a dialog's multi-line
 * display (bold runs of overstrike marked with 21 and 20, one blank line
 * between paragraphs, "%" doubled, newlines as backslashes; the result
 * replaces the argument; *lines gets the newlines, *longest the longest
 * line with its newline), a viewer unit showing a text it takes over
 * (columns and rows: -k is k but at most the whole, columns 0 the longest
 * line; prefix and suffix: format text around the display), and the
 * same for at most |lines| lines of a stream (all for 0) */
RUX_API char *prepare_fmt(char *text, int *lines, int *longest);
RUX_API unitptr view_text(char *text, int ignored, int columns, int rows, const char *name,
                          const char *prefix, const char *suffix, unitptr host);
RUX_API unitptr view_file(FILE *stream, int lines, int columns, int rows, const char *name,
                          const char *prefix, const char *suffix, unitptr host);
/* the display dialog unit: input fields per connector ("s<n>"), per text
 * display ("t<width>"), then the mode (EPS_in) and the control field; the
 * same citing a source position; its behaviour slots (ctrl and remove are
 * those of dialog units) */
RUX_API unitptr output_window(int ignored, const char *name, const char *format, unitptr host);
RUX_API unitptr E_output_window(int line, const char *file, int ignored, const char *name,
                                const char *format, unitptr host);
RUX_API int exec_output_window(unitptr unit);
RUX_API int load_output_window(FILE *fp, unitptr unit);
RUX_API int save_output_window(FILE *fp, unitptr unit);
/* a vector of columns x rows values shown row by row, one cell format
 * (such as "%v") per element; NULL above 40 rows or 30 columns */
RUX_API unitptr print_mat(int columns, int rows, const char *name, const char *cell_format,
                          unitptr host);
/* the string printer: its input string shown in a text widget of width x
 * rows with extra scrolled rows, mode 0 replacing it in double quotes,
 * 1 appending it, 2 appending it on a new line, 3 on a new line in double
 * quotes, the oldest lines dropped; INIT empties it */
RUX_API unitptr printstr_unit(const char *name, int width, int rows, int extra, int mode,
                              unitptr host);
RUX_API int exec_printstr_unit(unitptr unit);
RUX_API int ctrl_printstr_unit(int mode, unitptr unit);
/* text copied into the text pin of a dialog's text or number field whose
 * text output has that index, the field and pin grown to hold it; the
 * pin's text, NULL without such a field */
RUX_API char *rux_input_wdw_strcpy(unitptr unit, int index, const char *text);

#ifdef __cplusplus
}
#endif

#endif /* RUX_WINDOWS_H */

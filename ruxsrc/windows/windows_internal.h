/* State and helpers shared by the window layer's modules, not part of the library interface. */
#ifndef RUX_WINDOWS_INTERNAL_H
#define RUX_WINDOWS_INTERNAL_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>

#include "rux_windows.h"
#include "rux_x11.h"

namespace rux::win {

/* ---- display and visuals (x_display.cpp) ---- */
extern Display *pDisplay; /* null until the display opens        */
extern Window gRootWindow;
extern int giRootDepth;
extern unsigned long gBlackPixel, gWhitePixel;
extern XVisualInfo gRux_DefaultVisualInfo;
extern XVisualInfo gRux_XCMapInfo; /* the colour-map visual's record      */
extern Visual *gpCMapVisual;
extern Colormap gColormap;
extern XVisualInfo *gpRux_XRGBInfo; /* the RGB visual's record, or null    */
extern Visual *gpRGBVisual;
extern Colormap gRGBColormap;
extern Visual *gpVisual; /* the visual of the current window    */
extern XSetWindowAttributes gCMapAttributes, gRGBAttributes;
extern XSizeHints *gpSizeHints;
extern Window gaWindowList[2]; /* colormap windows for the manager    */
extern Cursor rux_XC_normal, rux_XC_watch, rux_XC_xterm, rux_XC_circle, rux_XC_X_cursor;
extern int giXOffsetForOuterCorner, giYOffsetForOuterCorner;
extern int giWindowManager; /* 1 other, 2 kde, 9 mwm               */

/* Prints a verbose message of the window layer (standard error, only while
 * the verbose flag is set and no non-local entry is installed). */
void verbose(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Measures the window manager's frame on the first mapped window. */
void find_border_and_titlebar_width(Window first_mapped);
/* The window-manager kind for a WINDOWMANAGER value (null: unset). */
int window_manager_kind(const char *value);

/* Waits at most timeout_ms for an event of that type on that window; true
 * when one came (it is stored in *event when event is not null). */
bool wait_for_window_event(Window w, int type, int timeout_ms, XEvent *event);
constexpr int kNotifyTimeoutMs = 2000;

/* Records X errors instead of letting the default handler end the process;
 * the handler in force before is restored when the trap goes. */
class XErrorTrap {
public:
    XErrorTrap();
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;
    /* Whether an error came since the trap was set (synchronises first). */
    bool caught();

private:
    int (*previous_)(Display *, XErrorEvent *);
    int saved_count_;
};

/* ---- colour table (color_table.cpp) ---- */
constexpr int kNColors = RUX_NCOLORS;
constexpr int kColorOffset = RUX_COLOR_OFFSET;
extern const char *const apcDefaultColor[kNColors];
extern char apcColor[kNColors][RUX_COLOR_NAME_LEN];
extern int aiColorSet[kNColors];
extern unsigned long gaiRux_XColor[kNColors];
extern int16_t gaiRux_XColorRed[kNColors], gaiRux_XColorGreen[kNColors],
    gaiRux_XColorBlue[kNColors];
extern unsigned long giColorTable[302];
extern unsigned long *const gpiColorTable; /* entry v for v in -46..255 */
extern unsigned long giColorInverseTable[302];
extern unsigned long *const gpiColorInverseTable;
extern unsigned long gaiRGB2Pixel[2048];
extern int16_t giRShift, giGShift, giBShift, giRWidth, giGWidth, giBWidth;
extern int giRuxCurrentColorNum0;            /* colour index as requested */
extern int giRuxForeground, giRuxBackground; /* global colours (7, 0)     */

/* Shift (lowest set bit) and width (8 minus the run of set bits) of a mask. */
void mask_shift_and_width(unsigned long mask, int16_t *shift, int16_t *width);
/* Computes the RGB shifts and widths of a visual; reports a null visual. */
void rux_XInitRGB(const Visual *visual);
/* The RGB visual's pixel for 8-bit components. */
unsigned long rgb_pixel(int red, int green, int blue);
/* Allocates the named colours of slots [from, to) in a colormap. */
void set_color_table(int from, int to, Colormap colormap);
/* Copies the pixels of slots 0 to 45 into the named part of the grey table. */
void copy_named_colors_to_table();
/* Builds the grey ramp and its inverse in gColormap. */
void set_up_grayramp();
/* Spreads runs of equal pixels of a 256-entry grey ramp (pure). */
void split_gray_runs(unsigned long *ramp);
/* Fills the RGB-to-pixel table for a pseudo-colour RGB visual. */
void init_rgb2pixel_table(Colormap colormap, int colormap_size);
/* Makes a colour index current on the current graphics context: 8 and 9 are
 * resolved through the current window, RGB windows get the RGB pixel. */
void apply_color_index(int index);
/* Puts the drawing mode of rux_inverse on the current graphics context.
 * The mode belongs to the drawing, not to a window: a loop that draws
 * inverted while the pointer takes it from window to window draws
 * inverted in each, and its end restores copying in every one of them. */
void apply_drawing_mode();
/* The pixel of a colour index for a window (8 and 9 resolved through it). */
unsigned long pixel_of_color(int index, const Rux_Wdw_t *w);

/* ---- windows (windows_by_id.cpp) ---- */
extern Rux_Wdw_t *gpsWdw0;        /* the window list, newest first        */
extern Rux_Wdw_t *gpRuxWdw;       /* the current window, or null          */
extern GC gGC;                    /* the current graphics context         */
extern Drawable gCurrentDrawable; /* current window or its back buffer    */
extern FILE *fpPostscript;        /* connected PostScript stream          */
Rux_Wdw_t *find_window(int id);
/* A top-level window's geometry after normalisation (record x, y, size) and
 * its X position, from the screen size and the window-manager frame. */
void place_top_level(int x, int y, int width, int height, int *out_x, int *out_y, int *out_w,
                     int *out_h, int *X, int *Y);
Rux_Wdw_t *find_window_by_xwindow(Window w);
/* Takes a record out of the window list; frees a record (its graphics
 * context through the display it was made on, unless imported). */
void unlink_record(Rux_Wdw_t *w);
void free_record(Rux_Wdw_t *w, Display *display);
/* Makes a record the current window. */
void make_current(Rux_Wdw_t *w);
/* Closes a window and its known descendants, with remove also their queue
 * entries, reporting under the routine's name; the count of windows whose
 * entries were removed. */
int close_window_1(const char *routine, int id, bool remove);

/* ---- window icon (window_icon.cpp) ---- */
/* The icon name for a title: "Untitled" for none, a "RUX:"/"VYR:" prefix of
 * a title longer than four characters dropped. */
std::string icon_name_for_title(const char *title);
/* Gives a top-level window its icon picture and icon name. */
void rux_define_logo(Rux_Wdw_t *w, const char *title);

/* ---- fonts (fonts.cpp) ---- */
/* Gives a window's font to the current graphics context. */
void select_window_font(Rux_Wdw_t *w);

/* ---- window state and drawing (drawing/) ---- */
/* A float pixel position as an int, the fraction dropped; NaN becomes 0 and
 * far positions are limited so that later arithmetic cannot overflow. */
int to_pixel(double v);
/* The pixel column and row of a world point in a window (y counted from the
 * top, as X counts it). */
int pixel_x(const Rux_Wdw_t *w, double x);
int pixel_y(const Rux_Wdw_t *w, double y);
/* Whether the window layer makes its windows off-screen (moves do nothing). */
bool offscreen_mode();
/* Gives a font selected with rux_font to the current graphics context. */
void apply_pending_font();

/* ---- held points (drawing/held_points.cpp) ---- */
/* Whether points may be held (on unless turned off); off, every point is
 * drawn at once. */
extern bool gHoldPoints;
/* Holds a point of the current colour at a world position to be sent with
 * others of its colour; false when it must be drawn at once instead. */
bool hold_point(float x, float y);
/* Whether points are held. */
bool points_held();
/* Sends the held points (not flushed). */
void send_held_points();
/* At the end of a step: sends the held points when the oldest has waited
 * its longest or the steps come slowly; false while they stay held (true
 * when none are held). */
bool send_held_points_when_due();
/* Forgets the held points of a window about to be destroyed. */
void drop_held_points_of(unsigned long window);
/* Records whether a window context draws clipped. */
void note_clipping(GC gc, bool clipped);

} // namespace rux::win

#endif

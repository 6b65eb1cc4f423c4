/* Pixel rectangles: writing grey, colour-index and RGB images into the current window with an integer zoom, and reading rectangles back as values.
 *
 * Image data keep row 0 at the bottom. Values outside the colour table's
 * range are limited to it, never used to index past it. Images are built
 * client-side, zoom included, and sent in one request. The read routines
 * trap X errors for one request, so that an area off the screen is reported
 * instead of ending the process. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing_internal.h"
#include "kernel/kernel_internal.h"

extern "C" {
// Moves rectangles of values between caller arrays and windows, through client-side X images or
// through OpenGL pixel transfers for 3D windows. The X writers check their input and give
// put_image a function that turns a data position into a pixel; PostScript output branches off
// before that. The X readers fetch an image with errors trapped and turn its pixels back into
// values. X counts rows from the top, so both directions reverse the row order. The OpenGL
// transfers work on the current context, and only rux_read_GL_rectangle makes a drawable current
// itself.
int COLMAP = 120;
}

namespace rux::win {
namespace {

constexpr int kMaxImageSide = 32767; /* X image requests carry 16-bit sizes */
constexpr const char *kNoMemory = "insufficient memory for image!";

int g_read_error = 0; /* the code of the last X error of a read */

// Xlib's default handler ends the process; this one only records the code and lets the request
// fail. If several errors arrive, the last one stays.
int rect_read_errh(Display *, XErrorEvent *event) {
    g_read_error = event->error_code;
    return 0;
}

/* Element i of image data of a kind (0 bytes, 1 low 16 bits of an int as a
 * signed value, 2 floats with the fraction dropped). */
long value_of(const void *data, int kind, size_t i) {
    switch (kind) {
        case 0:
            return static_cast<const unsigned char *>(data)[i];
        case 1:
            // The upper half of the int is ignored and bit 15 becomes the sign: 65535 reads as -1,
            // and 40000 as -25536.
            return static_cast<int16_t>(static_cast<const int32_t *>(data)[i] & 0xFFFF);
        default:
            return float_to_int(static_cast<const float *>(data)[i]);
    }
}

/* Component i of RGB data: kinds 0 and 3 bytes, 1 and 4 16-bit values, 2
 * and 5 floats. */
long component_of(const void *data, int kind, size_t i) {
    // Kinds 3 to 5 hold the same element types as 0 to 2, but as RGB triples; the caller works out
    // the position within the triple.
    switch (kind % 3) {
        case 0:
            return static_cast<const unsigned char *>(data)[i];
        case 1:
            return static_cast<const int16_t *>(data)[i];
        default:
            return float_to_int(static_cast<const float *>(data)[i]);
    }
}

// Limiting happens before the cast, so a long beyond the int range is not cut to a wrong value.
int limit(long v, int lo, int hi) { return static_cast<int>(std::clamp<long>(v, lo, hi)); }

/* The pixel of a table value, -46 (named colours) to 255 (grey levels). */
unsigned long table_pixel(long v) { return gpiColorTable[limit(v, -kColorOffset, 255)]; }

unsigned long rgb_to_pixel(long r, long g, long b) {
    const int R = limit(r, 0, 255), G = limit(g, 0, 255), B = limit(b, 0, 255);
    // The table index keeps the top 3 bits of blue and the top 4 of green and red, so it runs from
    // 0 to 2047. For (255, 128, 64) it is 2 * 256 + 8 * 16 + 15 = 655.
    if (gpRux_XRGBInfo && gpRux_XRGBInfo->c_class == PseudoColor)
        return gaiRGB2Pixel[(B >> 5) * 256 + (G >> 4) * 16 + (R >> 4)];
    return rgb_pixel(R, G, B);
}

/* The image region checks shared by the writers: false, reported where
 * the caller could not have known, when nothing can be written. The row
 * count, when given, bounds the rows as the row length bounds the columns. */
bool region_ok(const char *routine, int w, int h, int x0, int y0, int row_length, int rows,
               int zoom) {
    // An empty region or a zero zoom is refused without a message.
    if (w <= 0 || h <= 0 || zoom == 0) return false;
    // The sums are made in long long so that a huge offset cannot wrap round and pass. With 100
    // values a row, x0 = 90 and w = 10 just fits, while w = 11 is reported as columns 90 to 100. A
    // row count of 0 or less leaves the upper row limit unchecked.
    const bool columns_out = x0 < 0 || static_cast<long long>(x0) + w > row_length;
    const bool rows_out = y0 < 0 || (rows > 0 && static_cast<long long>(y0) + h > rows);
    if (columns_out || rows_out) {
        rux_error(
            "%S: image region (columns %d to %d, rows %d to %d) lies outside the data (%d "
            "values a row, %d rows)!\n",
            routine, x0, x0 + (w - 1), y0, y0 + (h - 1), row_length, rows);
        return false;
    }
    return true;
}

/* Builds a |zoom| * w by |zoom| * h image of the current window's visual,
 * pixel(k, i) giving the pixel of data row k (from the bottom) and column i,
 * and puts it with its lower-left corner on window pixel (x, y). */
template <typename Pixel>
void put_image(const char *routine, int x, int y, int w, int h, int zoom, bool rgb_visual,
               Pixel pixel) {
    const Rux_Wdw_t *win = gpRuxWdw;
    // Only the size of the zoom counts here; its sign has already served the caller in choosing
    // grey levels or colour indices.
    const long long z = std::llabs(static_cast<long long>(zoom));
    const long long W = z * w, H = z * h;
    Visual *visual = rgb_visual || win->true_rgb ? gpRGBVisual : gpCMapVisual;
    const int depth = rgb_visual && gpRux_XRGBInfo ? gpRux_XRGBInfo->depth : win->depth;
    if (!visual) return;
    // X refuses to put a ZPixmap image into a drawable of another depth with a BadMatch error, so
    // the mismatch is reported before any request is made.
    if (depth != win->depth) {
        rux_error("%S: an image of depth %d cannot go into window %d of depth %d!\n", routine,
                  depth, win->id, win->depth);
        return;
    }
    // The size is tested in long long before it is narrowed: 400 columns at zoom 100 make 40000
    // and are refused with the same message as a failed allocation.
    XImage *image =
        W > kMaxImageSide || H > kMaxImageSide
            ? nullptr
            : XCreateImage(pDisplay, visual, static_cast<unsigned>(win->depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(W), static_cast<unsigned>(H), 8, 0);
    // The buffer can only be sized now, since XCreateImage works out bytes_per_line. It comes from
    // the C allocator because XDestroyImage releases it together with the image.
    if (image) image->data = static_cast<char *>(std::calloc(image->bytes_per_line, H));
    if (!image || !image->data) {
        if (image) XDestroyImage(image);
        error_msg(0, routine, 0, kNoMemory);
        return;
    }
    for (int k = 0; k < h; ++k) {
        // This is the lowest image row of the block for data row k. With h = 3 and z = 2, rows k =
        // 0, 1, 2 start at image rows 5, 3, 1.
        const int first_row = static_cast<int>((h - k) * z - 1);
        for (int i = 0; i < w; ++i) {
            // The pixel function runs once per data element, however large the zoom.
            const unsigned long p = pixel(k, i);
            for (long long c = 0; c < z; ++c)
                XPutPixel(image, static_cast<int>(i * z + c), first_row, p);
        }
        const char *row = image->data + static_cast<size_t>(first_row) * image->bytes_per_line;
        // The finished row is copied to the z - 1 rows above it, which avoids setting those pixels
        // one by one.
        for (long long r = 1; r < z; ++r)
            std::memcpy(image->data + static_cast<size_t>(first_row - r) * image->bytes_per_line,
                        row, static_cast<size_t>(image->bytes_per_line));
    }
    const long long px = static_cast<long long>(x) + win->xoffset;
    // X wants the top row of the image, counted downwards, while y is its bottom edge counted
    // upwards. With height 400, no offset, y = 10 and H = 100, the image covers rows 290 to 389.
    const long long py = static_cast<long long>(win->height) - win->yoffset - (y + H);
    XPutImage(pDisplay, gCurrentDrawable, gGC, image, 0, 0,
              static_cast<int>(std::clamp<long long>(px, INT_MIN / 2, INT_MAX / 2)),
              static_cast<int>(std::clamp<long long>(py, INT_MIN / 2, INT_MAX / 2)),
              static_cast<unsigned>(W), static_cast<unsigned>(H));
    XDestroyImage(image);
    XFlush(pDisplay);
}

/* An 8-bit component of a pixel through a visual mask. */
int component(unsigned long pixel, unsigned long mask) {
    // An empty mask has no shift to find, so the component is 0.
    if (!mask) return 0;
    int16_t shift = 0, width = 0;
    mask_shift_and_width(mask, &shift, &width);
    const unsigned long v = (pixel & mask) >> shift;
    // The width is a signed shift that scales the field to 8 bits. With a shift of 11 and a width
    // of 3, pixel 0xF800 under mask 0xF800 gives 31 << 3 = 248.
    return static_cast<int>(width >= 0 ? v << width : v >> -width) & 0xFF;
}

// Size is the bytes per element, and values are cut to their low bits. For a packed RGB value, 1
// byte keeps red only and 2 bytes keep red and green. Other sizes store nothing.
void store(void *data, int size, size_t i, unsigned long v) {
    switch (size) {
        case 1:
            static_cast<uint8_t *>(data)[i] = static_cast<uint8_t>(v);
            break;
        case 2:
            static_cast<uint16_t *>(data)[i] = static_cast<uint16_t>(v);
            break;
        case 4:
            static_cast<uint32_t *>(data)[i] = static_cast<uint32_t>(v);
            break;
        default:
            break;
    }
}

/* Fetches an area of a drawable with X errors trapped; null and the error
 * code when it failed. */
XImage *fetch(Display *display, Drawable d, int x, int y, int w, int h, int *error) {
    g_read_error = 0;
    // Held points go out first, so that the image read back contains them.
    send_held_points();
    // Waiting here lets errors of earlier requests reach the handler that was in force for them,
    // instead of being taken for a failure of this read.
    XSync(display, False);
    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(rect_read_errh);
    XImage *image = XGetImage(display, d, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    // Errors still on their way must arrive before the previous handler is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    *error = g_read_error;
    // An image that came with an error is dropped, so callers need only test for null.
    if (*error && image) {
        XDestroyImage(image);
        image = nullptr;
    }
    return image;
}

/* Orders two corners and gives the size; false for sizes X cannot read. */
bool corners(int *x1, int *y1, int *x2, int *y2, int *w, int *h) {
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
    // Both corners belong to the rectangle: 10 to 19 is 10 pixels, and equal corners give 1. On
    // success both sizes are therefore at least 1, and w * h stays within an int, as 32767 squared
    // is 1,073,676,289.
    const long long W = static_cast<long long>(*x2) - *x1 + 1;
    const long long H = static_cast<long long>(*y2) - *y1 + 1;
    if (W > kMaxImageSide || H > kMaxImageSide) return false;
    *w = static_cast<int>(W);
    *h = static_cast<int>(H);
    return true;
}

/* Reads the luminance or one channel of the current OpenGL drawable, from
 * the back buffer of a double-buffered one: what was drawn before the swap. */
void gl_read(int x, int y, int w, int h, GLenum format, GLenum type, void *data) {
    GLboolean doublebuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doublebuffered);
    glReadBuffer(doublebuffered ? GL_BACK : GL_FRONT);
    // The pack settings belong to the context and may have been changed elsewhere. The callers'
    // arrays have no gaps between rows; with an alignment of 4, a row of 5 bytes would take 8 and
    // run past the end of the array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glReadPixels(x, y, w, h, format, type, data);
}

} // namespace
} // namespace rux::win

using namespace rux::win;

extern "C" {

void rux_Xrectwrite(int x, int y, int w, int h, int x0, int y0, int row_length, int rows, int zoom,
                    int kind, const void *data) {
    // PostScript output needs no drawable window, so it comes before can_draw(). The region checks
    // below are not applied to it.
    if (fpPostscript) {
        if (zoom > 0)
            rux_ps_rectwrite(fpPostscript, x, y, w, h, x0, y0, row_length, rows, zoom, kind, data);
        else
            rux_ps_colormap_rectwrite(fpPostscript, x, y, w, h, x0, y0, row_length, rows, zoom,
                                      kind, data);
        return;
    }
    if (!can_draw() || !data || kind < 0 || kind > 2) return;
    if (!region_ok("rux_Xrectwrite", w, h, x0, y0, row_length, rows, zoom)) return;
    // A positive zoom means grey levels and limits values to 0 to 255; a negative one also lets
    // the named colours below zero through. A value of -5 becomes 0 at zoom 2 but selects entry -5
    // at zoom -2.
    const bool grey = zoom > 0;
    put_image("rux_Xrectwrite", x, y, w, h, zoom, false, [&](int k, int i) {
        // The region starts at column x0 of row y0. With 100 values a row, x0 = 5, y0 = 2, k = 1
        // and i = 3 give element 308. The cast comes before the product, so large data do not
        // overflow an int.
        const size_t at = static_cast<size_t>(y0 + k) * row_length + x0 + i;
        const long v = value_of(data, kind, at);
        return table_pixel(grey ? std::clamp<long>(v, 0, 255) : v);
    });
}

void rux_XRGBrectwrite(int x, int y, int w, int h, int x0, int y0, int row_length, int rows,
                       int zoom, int kind, const void *red, const void *green, const void *blue) {
    if (fpPostscript) {
        // For triples the red pointer carries all three components, and subtracting 3 leaves the
        // plain element type.
        if (kind >= 3)
            rux_ps_rgbtriples_rectwrite(fpPostscript, x, y, w, h, x0, y0, row_length, rows, zoom,
                                        kind - 3, red);
        else
            rux_ps_rgb_rectwrite(fpPostscript, x, y, w, h, x0, y0, row_length, rows, zoom, kind,
                                 red, green, blue);
        return;
    }
    if (!can_draw() || !gpRGBVisual || kind < 0 || kind > 5) return;
    if (!region_ok("rux_XRGBrectwrite", w, h, x0, y0, row_length, rows, zoom)) return;
    // When not all three planes are given, the first one present is used alone.
    const void *only = red ? red : green ? green : blue;
    const bool planes = kind < 3 && red && green && blue;
    put_image("rux_Xrectwrite", x, y, w, h, zoom, true, [&](int k, int i) -> unsigned long {
        const size_t at = static_cast<size_t>(y0 + k) * row_length + x0 + i;
        // Triples are stored as r, g, b in a row, so pixel number at begins at element 3 * at.
        // Without data the image is black.
        if (kind >= 3) {
            if (!red) return rgb_to_pixel(0, 0, 0);
            return rgb_to_pixel(component_of(red, kind, 3 * at),
                                component_of(red, kind, 3 * at + 1),
                                component_of(red, kind, 3 * at + 2));
        }
        if (planes)
            return rgb_to_pixel(component_of(red, kind, at), component_of(green, kind, at),
                                component_of(blue, kind, at));
        // A single plane goes into the red component, with green and blue at 0.
        return rgb_to_pixel(only ? component_of(only, kind, at) : 0, 0, 0);
    });
}

// The size comes from the corners, so the data must hold w * h values with no gaps between rows,
// starting at the lower left. The corners may be given in any order.
void rux_rectwrite(int x1, int y1, int x2, int y2, const short *data) {
    int w = 0, h = 0;
    if (!can_draw() || !data || !corners(&x1, &y1, &x2, &y2, &w, &h)) return;
    put_image("rux_(l)rectwrite", x1, y1, w, h, 1, false,
              [&](int k, int i) { return table_pixel(data[static_cast<size_t>(k) * w + i]); });
}

// Does the same for int data, without cutting the values to 16 bits: table_pixel limits them
// directly.
void rux_lrectwrite(int x1, int y1, int x2, int y2, const int *data) {
    int w = 0, h = 0;
    if (!can_draw() || !data || !corners(&x1, &y1, &x2, &y2, &w, &h)) return;
    put_image("rux_(l)rectwrite", x1, y1, w, h, 1, false,
              [&](int k, int i) { return table_pixel(data[static_cast<size_t>(k) * w + i]); });
}

void rux_XRGBrectwrite_0(int x, int y, int w, int h, int skip_pixels, int skip_rows, int row_length,
                         int, int zoom, int kind, const void *data) {
    // This route draws through OpenGL, so it does nothing unless the current window is a 3D RGB
    // window and a context exists.
    if (!gpRuxWdw || !gpRuxWdw->rgb_3d || !gsOGLContext || !data || w <= 0 || h <= 0) return;
    static const GLenum types[3] = {GL_UNSIGNED_BYTE, GL_SHORT, GL_FLOAT};
    if (kind < 0 || kind > 2) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glRasterPos2i(x, y);
    // The unpack settings let OpenGL pick the region out of the larger data array by itself, in
    // place of the index sums of the X writers.
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skip_pixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skip_rows);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    // Byte rows follow one another without padding; with an alignment of 4, a row of 5 bytes would
    // be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, kind == 0 ? 1 : 4);
    glPixelTransferf(GL_RED_SCALE, 1.0f / 255);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f / 255);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f / 255);
    glPixelZoom(static_cast<float>(zoom), static_cast<float>(zoom));
    // The data hold one channel and are drawn as red; OpenGL sets green and blue to 0.
    glDrawPixels(w, h, GL_RED, types[kind], data);
}

int rux_read_rectangle(Display *display, Drawable drawable, int width, int height, int true_rgb,
                       int x1, int y1, int x2, int y2, int size, void *data) {
    (void)width;
    int w = 0, h = 0;
    if (!display || !drawable || !data || !corners(&x1, &y1, &x2, &y2, &w, &h)) return 0;
    int error = 0;
    // X needs the top row counted from above. With height 400 and y from 10 to 19, reading starts
    // at row 380 and ends at 389.
    XImage *image = fetch(display, drawable, x1, height - (y2 + 1), w, h, &error);
    if (!image) {
        // XGetImage answers BadMatch when part of the area is off the screen or outside the
        // window. The caller's array is untouched on this path.
        if (error == BadMatch)
            error_msg(0, "rect_read", rux_winget(), "window %d not completely visible.\n");
        return 0;
    }
    const XVisualInfo *rgb = gpRux_XRGBInfo;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            unsigned long v = 0;
            // RGB pixels are packed with red in the lowest byte: (255, 128, 0) becomes 33023.
            // Otherwise the low byte of the pixel selects an inverse table entry, which is halved
            // and placed above COLMAP: at 120, an entry of 100 gives 178.
            if (true_rgb && rgb)
                v = component(p, rgb->red_mask) + 256ul * component(p, rgb->green_mask) +
                    65536ul * component(p, rgb->blue_mask);
            else
                v = static_cast<unsigned long>(COLMAP + 8) + gpiColorInverseTable[p & 0xFF] / 2;
            // Image row 0 is the top one, so it goes to the last data row, and the array starts at
            // the lower left.
            store(data, size, static_cast<size_t>(h - 1 - row) * w + col, v);
        }
    XDestroyImage(image);
    return w * h;
}

int rux_rect_read(int x1, int y1, int x2, int y2, int size, void *data) {
    if (!pDisplay || !gpRuxWdw) return 0;
    return rux_read_rectangle(pDisplay, gCurrentDrawable, gpRuxWdw->window_width, gpRuxWdw->height,
                              gpRuxWdw->true_rgb, x1, y1, x2, y2, size, data);
}

int rux_rectread(int x1, int y1, int x2, int y2, unsigned short *data) {
    // 3D windows are read through OpenGL and give luminance as 16-bit values; the others take the
    // X route, where the values are table indices or the low two bytes of packed RGB.
    if (gpRuxWdw && gpRuxWdw->rgb_3d)
        return rux_read_GL_rectangle(pDisplay, gpRuxWdw->window, gpRuxWdw->window_width,
                                     gpRuxWdw->height, x1, y1, x2, y2, 2, data);
    return rux_rect_read(x1, y1, x2, y2, 2, data);
}

int rux_lrectread(int x1, int y1, int x2, int y2, unsigned int *data) {
    // Takes the X route for 3D windows too, with room for all three bytes of a packed RGB value.
    return rux_rect_read(x1, y1, x2, y2, 4, data);
}

// Reads the whole window, so the caller must provide 3 * width * height bytes. They are filled as
// r, g, b with the bottom row first. The return value counts pixels, not bytes, and is 0 on
// failure.
int rux_read_rgb_rect(unsigned char *data) {
    const Rux_Wdw_t *win = gpRuxWdw;
    const XVisualInfo *rgb = gpRux_XRGBInfo;
    if (!pDisplay || !win || !rgb || !data) return 0;
    const int w = win->width, h = win->height;
    int error = 0;
    XImage *image = fetch(pDisplay, gCurrentDrawable, 0, 0, w, h, &error);
    if (!image) {
        if (error == BadMatch) rux_warning("window not completely visible.\n");
        return 0;
    }
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const unsigned long p = XGetPixel(image, col, row);
            // With w = 4 and h = 3, column 1 of the bottom image row (row 2) goes to byte 3, and
            // column 0 of the top row to byte 24.
            unsigned char *out = data + 3 * (static_cast<size_t>(h - 1 - row) * w + col);
            out[0] = static_cast<unsigned char>(component(p, rgb->red_mask));
            out[1] = static_cast<unsigned char>(component(p, rgb->green_mask));
            out[2] = static_cast<unsigned char>(component(p, rgb->blue_mask));
        }
    XDestroyImage(image);
    return w * h;
}

int rux_read_GL_rectangle(Display *display, Drawable drawable, int width, int height, int x1,
                          int y1, int x2, int y2, int size, void *data) {
    (void)width;
    (void)height;
    int w = 0, h = 0;
    if (!display || !drawable || !gsOGLContext || !data || !corners(&x1, &y1, &x2, &y2, &w, &h))
        return 0;
    GLenum type = 0;
    switch (size) {
        case 1:
            type = GL_UNSIGNED_BYTE;
            break;
        case 2:
            type = GL_UNSIGNED_SHORT;
            break;
        case 4:
            type = GL_UNSIGNED_INT;
            break;
        default:
            return w * h;
    }
    // Making another drawable current disturbs the graphics state, so it is saved first and
    // restored on success and failure alike. Without a current window there is nothing to save.
    graphics_state saved{};
    const bool have_window = gpRuxWdw != nullptr;
    if (have_window) rux_save_graphics_state(&saved);
    bool made_current = false;
    {
        /* A drawable of another visual cannot take the context: refused,
         * not an X error that ends the process. */
        XErrorTrap trap;
        made_current = glXMakeCurrent(display, drawable, gsOGLContext) && !trap.caught();
    }
    // If the switch failed, another drawable could still be current, so nothing is read and the
    // result is 0.
    if (made_current) gl_read(x1, y1, w, h, GL_LUMINANCE, type, data);
    if (have_window) rux_restore_graphics_state(&saved);
    return made_current ? w * h : 0;
}

// The window's context must already be current, as it is not switched here. Type is 'c' for bytes,
// 'f' for floats or 'i' for ints, and each array passed must hold one element per pixel of the
// rectangle.
int rux_readpixels(int x1, int y1, int x2, int y2, int type, void *red, void *green, void *blue) {
    if (!gpRuxWdw || !gpRuxWdw->rgb_3d || !gsOGLContext || !red) {
        error_msg(0, "rux_readpixels", 0, "unable to read from RGB-window that is not 3D");
        return 0;
    }
    if (type != 'c' && type != 'f' && type != 'i') {
        rux_error("%S:\nillegal type: '%c' (no data read)\n", "rux_readpixels", type);
        return 0;
    }
    int w = 0, h = 0;
    if (!corners(&x1, &y1, &x2, &y2, &w, &h)) return 0;
    const size_t n = static_cast<size_t>(w) * h;
    // Separate channels need both green and blue; if either is null, only the red array is filled,
    // with luminance.
    const bool channels = green && blue;
    void *targets[3] = {red, green, blue};
    // OpenGL forms luminance as the limited sum of the three channels, not their average: bytes
    // (100, 50, 20) read as 170.
    const GLenum formats[3] = {channels ? GLenum(GL_RED) : GLenum(GL_LUMINANCE), GL_GREEN, GL_BLUE};
    for (int c = 0; c < (channels ? 3 : 1); ++c) {
        if (type == 'c') {
            gl_read(x1, y1, w, h, formats[c], GL_UNSIGNED_BYTE, targets[c]);
        } else if (type == 'f') {
            float *out = static_cast<float *>(targets[c]);
            gl_read(x1, y1, w, h, formats[c], GL_FLOAT, out);
            // OpenGL returns floats from 0 to 1; scaling them gives the same 0 to 255 range as the
            // other types.
            for (size_t i = 0; i < n; ++i) out[i] *= 255.0f;
        } else {
            /* Integers hold the same 0 to 255 as the bytes. */
            std::vector<unsigned char> bytes(n);
            gl_read(x1, y1, w, h, formats[c], GL_UNSIGNED_BYTE, bytes.data());
            int *out = static_cast<int *>(targets[c]);
            // Each byte is widened on its own, because reading as GL_INT would spread the values
            // over the whole int range.
            for (size_t i = 0; i < n; ++i) out[i] = bytes[i];
        }
    }
    return static_cast<int>(n);
}

int rux_getplanes(void) { return giRuxScreenDepth; }

} // extern "C"

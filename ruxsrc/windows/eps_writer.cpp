/* PostScript and Encapsulated PostScript output: prologue, paths, colours, dashes, widths, texts, window images and whole-image pages.
 *
 * The writer keeps one process-wide state for the stream being written
 * (callers hold the graphics lock): the tracked current point, a pending
 * move, the last colour, dash mode and line width. Moves are written only
 * right before what needs a current point, and attributes only when they
 * change. Whenever the page's current point may differ from the tracked
 * one (after a stroke, a fill, a colour change, a point, an arc or a
 * rectangle), the next line segment begins with a move to the tracked
 * point, so that no sequence of calls leaves PostScript without one. */
#include "rux_windows.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/kernel_internal.h"
#include "kernel/pipe_signals.h"

namespace {

constexpr double kPointsPerCm = RUX_PS_POINTS_PER_CM;

/* giLastCmd values. */
constexpr int kStroked = 1;
// Both pending values are handled alike: the tracked point already holds the sum of relative
// moves, so an absolute "M" settles either kind.
constexpr int kMovePending = 2;
constexpr int kRelMovePending = 3;
constexpr int kNewPath = 4;
constexpr int kPathElements = 10;

// rux_ps_init clears gbPsHasPoint but leaves these coordinates, so a line drawn before any move
// starts at whatever point was tracked last.
float gfPsX = 0, gfPsY = 0;   /* tracked current point              */
float gfPsCX = 0, gfPsCY = 0; /* text position                      */
int giLastCmd = 0;            /* see the constants above            */
bool gbPsHasPoint = false;    /* the page's current point is gfPsX/Y */
// The starting value lies outside both the named range -20..-1 and the digits 0..9, so the first
// rux_ps_color call after a prologue writes its colour.
int giCurrentPsColor = -999;  /* C index >= 0, N index as -index    */
bool giDashed = false;
float gfPsCurrentLineWidth = 0;
// Minimum and scale turn a requested width w into scale * w + minimum in rux_ps_linewidth; with
// the defaults 0 and 1 the request passes through unchanged.
float gfPsLineWidthMin = 0;
float gfPsLineWidthScale = 1.0f;
bool giPsRectInvert = false; /* option "I"                         */
bool giPsOrigColors = false; /* option "O"                         */
bool gbPsFontSet = false;    /* a font was selected for this page  */

/* PostScript has no current font of its own: the first text of a page
 * selects one of about the height of the window layer's text, in world
 * units (pixels of the window). */
constexpr const char *kTextFont = "/Courier findfont 12 scalefont setfont\n";

/* Writes the pending move, or a move to the tracked point when the page has
 * no current point there. */
void settle_move(FILE *s) {
    if (giLastCmd == kMovePending || giLastCmd == kRelMovePending || !gbPsHasPoint)
        std::fprintf(s, "%g %g M\n", gfPsX, gfPsY);
    // giLastCmd is left to the caller: draw_to and draw_by set it to kPathElements right
    // afterwards, which ends the pending state. A new caller must do the same or the move is
    // written again.
    gbPsHasPoint = true;
}

/* Numbers as the primitives write them: floats "%g", ints "%d". */
std::string num(float v) {
    // "%g" keeps six significant digits and turns to an exponent for large values, so 32
    // characters are ample. As a float 1234567 becomes "1.23457e+06"; the int overload writes it
    // in full.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
std::string num(int v) { return std::to_string(v); }

template <typename T>
void draw_to(FILE *s, T x, T y) {
    if (!s) return;
    // The move must come before the tracked point is overwritten, because it starts the segment at
    // the old point. After a move to (10,10), drawing to (20,10) writes "10 10 M" and "20 10 L".
    settle_move(s);
    std::fprintf(s, "%s %s L\n", num(x).c_str(), num(y).c_str());
    gfPsX = static_cast<float>(x);
    gfPsY = static_cast<float>(y);
    giLastCmd = kPathElements;
}

template <typename T>
void draw_by(FILE *s, T dx, T dy) {
    if (!s) return;
    // "V" is relative to the page's own current point, so that point has to agree with the tracked
    // one first. From a pending move to (10,10), a step of (5,0) writes "10 10 M" and "5 0 V" and
    // leaves (15,10) tracked.
    settle_move(s);
    std::fprintf(s, "%s %s V\n", num(dx).c_str(), num(dy).c_str());
    gfPsX += static_cast<float>(dx);
    gfPsY += static_cast<float>(dy);
    giLastCmd = kPathElements;
}

/* "P" leaves the page's point beside the dot, so the next line moves. */
template <typename T>
void point_at(FILE *s, T x, T y) {
    if (!s) return;
    // The procedure "P" moves to the point and adds a short line by (current line width, 1); the
    // dot appears when the path is stroked. A pending move is dropped, since the tracked point is
    // replaced.
    std::fprintf(s, "%s %s P\n", num(x).c_str(), num(y).c_str());
    gfPsX = static_cast<float>(x);
    gfPsY = static_cast<float>(y);
    giLastCmd = kPathElements;
    gbPsHasPoint = false;
}

template <typename T>
void circle(FILE *s, T x, T y, T r) {
    if (!s) return;
    // The move goes to angle 0 of the circle, because PostScript's arc joins an existing current
    // point to its start with a straight line. For centre (50,40) and radius 10 this writes "60 40
    // M 50 40 10 C". A full turn ends where it began, so (60,40) is then the page's real point.
    std::fprintf(s, "%s %s M %s %s %s C\n", num(x + r).c_str(), num(y).c_str(), num(x).c_str(),
                 num(y).c_str(), num(r).c_str());
    gfPsX = static_cast<float>(x + r);
    gfPsY = static_cast<float>(y);
    giLastCmd = kPathElements;
    gbPsHasPoint = true;
}

/* After "closepath" the page's point is the first corner, not the tracked
 * point; after "fill" there is none. */
template <typename T>
void rectangle(FILE *s, T x0, T y0, T x1, T y1, const char *ending) {
    if (!s) return;
    const std::string a = num(x0), b = num(y0), c = num(x1), d = num(y1);
    std::fprintf(s, "%s %s M %s %s L %s %s L %s %s L closepath%s\n", a.c_str(), b.c_str(),
                 c.c_str(), b.c_str(), c.c_str(), d.c_str(), a.c_str(), d.c_str(), ending);
    // The tracked point stays where it was before the rectangle. If a move was still pending, its
    // state is overwritten here, but the cleared flag makes the next line write that move all the
    // same.
    giLastCmd = kPathElements;
    gbPsHasPoint = false;
}

/* "S" ends the path; the page then has no current point. */
void stroke_if_needed(FILE *s) {
    // A second stroke in a row writes nothing. Calls that add to the path must therefore set
    // giLastCmd to something other than kStroked, or their lines would miss their "S".
    if (giLastCmd != kStroked) std::fprintf(s, "S\n");
    giLastCmd = kStroked;
    gbPsHasPoint = false;
}

/* Every "(", ")" and backslash escaped, so that no text ends the string. */
std::string ps_string(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        // The text f(x) becomes f\(x\). Other bytes pass unchanged, and parentheses are escaped
        // even when they balance.
        if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
        out += *p;
    }
    return out;
}

/* Element i of window image data of the given kind, as an int. */
long element(const void *data, int kind, size_t i) {
    // The index counts elements, not bytes, so kind must match the real type of the data: 0 for
    // unsigned bytes, 1 for 16-bit integers, and other values for floats.
    switch (kind) {
        case 0:
            return static_cast<const unsigned char *>(data)[i];
        case 1:
            return static_cast<const int16_t *>(data)[i];
        default:
            return rux::float_to_int(static_cast<const float *>(data)[i]);
    }
}

int clamp_byte(long v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }
int invert(int v) { return giPsRectInvert ? 255 - v : v; }

/* The common head of window images; colour images use three strings. */
void image_head(FILE *s, int x, int y, int w, int h, int zoom, bool colour) {
    // This gsave is closed by the grestore that each window image writer puts after its data.
    // Without the pair, the translate and scale below would stay in force for later drawing.
    std::fprintf(s, "gsave\n");
    if (colour)
        std::fprintf(s, "/RedStr %d string def\n/GreenStr %d string def\n/BlueStr %d string def\n",
                     w, w, w);
    else
        std::fprintf(s, "/Datastr %d string def\n", w);
    /* A colour-index image comes with its zoom negated; wide, so that no
     * zoom or size can overflow. */
    const long long z = std::llabs(static_cast<long long>(zoom));
    std::fprintf(s, "%d %d translate\n", x, y);
    // PostScript paints an image into the unit square, so the scale gives its size in world units.
    // With w = 100, h = 50 and zoom = -2, z is 2 and the line reads "200 100 scale".
    std::fprintf(s, "%lld %lld scale\n", z * w, z * h);
    // The matrix maps the unit square to w by h samples with a positive vertical term, so the
    // first row of data lands at the bottom. The operands stay on the stack for the image operator
    // that the caller writes.
    std::fprintf(s, "%d %d 8 [%d 0 0 %d 0 0]\n", w, h, w, h);
    if (colour)
        std::fprintf(s,
                     "{currentfile RedStr readhexstring pop} bind\n"
                     "{currentfile GreenStr readhexstring pop} bind\n"
                     "{currentfile BlueStr readhexstring pop} bind\n");
    else
        std::fprintf(s, "{currentfile Datastr readhexstring pop} bind\n");
}

/* One channel's "%02x" values with a line break after every 50 of them. */
struct HexChannel {
    // The count runs on across rows and belongs to one channel. With rows of 30 values, a
    // channel's first break comes after the 20th value of its second row. Readhexstring skips
    // white space, so a break may fall anywhere between values.
    int count = 0;
    void put(FILE *s, int v) {
        // Values must lie in 0..255. A larger or negative one would print more than two digits and
        // shift all samples after it.
        std::fprintf(s, "%02x", v);
        if (++count % 50 == 0) std::fputc('\n', s);
    }
};

/* The colour forms of window images: per row the red, then the green, then
 * the blue values; component(c, index) gives channel c of element index. */
template <typename Component>
void colour_rectwrite(FILE *s, int x, int y, int w, int h, int x0, int y0, int row_length, int zoom,
                      Component component) {
    // The test comes before the head, so an empty image leaves no unmatched gsave on the stream.
    if (!s || w <= 0 || h <= 0) return;
    image_head(s, x, y, w, h, zoom, true);
    // "true 3" announces a separate data procedure for each of three components. All three read
    // from the same file, so the data must follow in the order in which they are called: one row
    // of red, one of green, one of blue.
    std::fprintf(s, "true 3\n");
    std::fprintf(s, "colorimage\n");
    HexChannel channel[3];
    for (int r = 0; r < h; ++r) {
        // The image is a window cut from a larger array whose rows are row_length elements apart.
        // With x0 = 2, y0 = 1 and row_length = 10 the first row starts at element 12. The cast
        // makes the product size_t, so large arrays do not overflow an int.
        const size_t start = static_cast<size_t>(y0 + r) * row_length + x0;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < w; ++i) channel[c].put(s, component(c, start + i));
    }
    // No line break is needed before this: readhexstring stops as soon as its string is full, and
    // the interpreter goes on with the next character.
    std::fprintf(s, "grestore\n\n");
}

// Position and size are in centimetres here, unlike the window images, which are placed in world
// units. Translate must precede scale, or the offset would be multiplied by the image size.
void image_matrix(FILE *s, float x, float y, float w, float h, int nx, int ny) {
    std::fprintf(s, "%f %f translate\n", x * kPointsPerCm, y * kPointsPerCm);
    std::fprintf(s, "%f %f scale\n", w * kPointsPerCm, h * kPointsPerCm);
    std::fprintf(s, "%d %d 8 [%d 0 0 %d 0 0]\n", nx, ny, nx, ny);
}

// Values outside the byte range are limited, not wrapped: 300 becomes 255 and -5 becomes 0.
int image_byte(float v) { return clamp_byte(rux::float_to_int(v)); }

// The stream writers call this before their first output, so a refused image adds nothing to the
// page. The colour forms pass have_data as true when all three planes are given.
bool image_size_ok(const char *routine, int nx, int ny, bool have_data) {
    if (nx > 0 && ny > 0 && have_data) return true;
    rux_error("%S: no image data (size %d x %d)\n", routine, nx, ny);
    return false;
}

// The data hold nx * ny values row by row, and each call of the data procedure takes one row of nx
// bytes. The coordinate changes are not undone here; the EPS writers wrap the body in gsave and
// grestore for that.
void grey_image_body(FILE *s, float x, float y, float w, float h, const float *data, int nx,
                     int ny) {
    std::fprintf(s, "/Datastr %d string def\n", nx);
    image_matrix(s, x, y, w, h, nx, ny);
    std::fprintf(s, "{currentfile Datastr readhexstring pop} bind\n");
    std::fprintf(s, "image\n");
    HexChannel out;
    const size_t n = static_cast<size_t>(nx) * ny;
    for (size_t i = 0; i < n; ++i) out.put(s, image_byte(data[i]));
    std::fprintf(s, "\n");
}

void colour_image_body(FILE *s, float x, float y, float w, float h, const float *red,
                       const float *green, const float *blue, int nx, int ny) {
    std::fprintf(s, "/RedStr %d string def\n/GreenStr %d string def\n/BlueStr %d string def\n", nx,
                 nx, nx);
    image_matrix(s, x, y, w, h, nx, ny);
    std::fprintf(s,
                 "{currentfile RedStr readhexstring pop} bind\n"
                 "{currentfile GreenStr readhexstring pop} bind\n"
                 "{currentfile BlueStr readhexstring pop} bind\n");
    std::fprintf(s, "true 3\n");
    std::fprintf(s, "colorimage\n");
    // The planes are separate arrays of nx * ny values, but the output alternates them row by row,
    // since colorimage asks for one row of each component in turn.
    const float *planes[3] = {red, green, blue};
    HexChannel channel[3];
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < nx; ++i)
                channel[c].put(s, image_byte(planes[c][static_cast<size_t>(r) * nx + i]));
    std::fprintf(s, "\n");
}

// Pairs with eps_body_end: the gsave here and the grestore there keep the body's translate and
// scale from moving a body appended later.
void eps_body_begin(FILE *s) {
    std::fprintf(s, "gsave\n");
    std::fprintf(s, "%%%%Origin:       0 0\n");
    std::fprintf(s, "%%%%BEGIN BODY\n");
}

void eps_body_end(FILE *s) {
    std::fprintf(s, "%%%%END BODY\n");
    std::fprintf(s, "grestore\n\n");
    std::fprintf(s, "%%%% ending showpage:: (yes) if send to printer, (no) original eps-file\n");
}

// Chooses what a new file begins with. Eps takes its bounding box from the image rectangle.
// EpsPage uses a fixed box of 21 by 28 cm, because the header is not rewritten when further bodies
// are appended at other places.
enum class Opener { Plain, Eps, EpsPage };

/* Writes or appends one page body to a file. A new file starts with the
 * opener; an existing file to append to must end with the trailer
 * "\nshowpage\n", which the body then overwrites before the trailer is
 * written again. */
template <typename Body>
int page_file(const char *path, bool append, Opener opener, bool eps_close, float x, float y,
              float w, float h, Body body) {
    // Returns 0 on success, -2 when an existing file does not end with the trailer, and -1 when
    // the name cannot be expanded, the file cannot be opened or writing the body fails.
    char name[RUX_FILENAME_MAX];
    if (!path || !rux_expand_file_name(name, path)) return -1;
    /* A FIFO that lost its reader fails the writes instead of ending the
     * process. */
    rux::PipeSignalGuard guard;
    FILE *s = nullptr;
    if (append) {
        // "r+" keeps the contents and allows writing in the middle; append mode would force each
        // write to the end, behind the old trailer.
        s = std::fopen(name, "r+");
        if (s) {
            // The trailer is 10 bytes: a line break, the 8 letters of "showpage" and another line
            // break. The "%15s" skips the first break and reads the word. The second seek returns
            // to the start of the trailer, and C also requires a seek between reading and writing
            // on such a stream. A file shorter than 10 bytes fails the first seek.
            char word[16] = {0};
            if (std::fseek(s, -10, SEEK_END) != 0 || std::fscanf(s, "%15s", word) != 1 ||
                std::strcmp(word, "showpage") != 0 || std::fseek(s, -10, SEEK_END) != 0) {
                std::fclose(s);
                return -2;
            }
        } else if (errno != ENOENT) {
            // A missing file is the one failure that leads on to creating it. Going on after
            // another error, such as denied access, could truncate an existing file through the
            // "w" below.
            return -1;
        }
    }
    if (!s) {
        s = std::fopen(name, "w");
        if (!s) return -1;
        switch (opener) {
            case Opener::Plain:
                open_postscript(s);
                break;
            case Opener::Eps:
                open_eps_postscript(s, x, y, w, h);
                break;
            case Opener::EpsPage:
                open_eps_postscript(s, 0, 0, 21, 28);
                break;
        }
    }
    body(s);
    // The result is taken before closing, because both close functions return nothing and the
    // stream is gone afterwards. The flush pushes buffered output out so that a full disk shows up
    // here.
    const bool failed = std::fflush(s) != 0 || std::ferror(s) != 0;
    if (eps_close)
        close_eps_postscript(s);
    else
        close_postscript(s);
    return failed ? -1 : 0;
}

} // namespace

extern "C" {

// The gsave is matched by the grestore with which write_postscript and write_color_postscript
// begin.
void open_postscript(FILE *stream) {
    if (stream) std::fprintf(stream, "%%!\ngsave\n");
}

void open_eps_postscript(FILE *stream, float x, float y, float w, float h) {
    if (!stream) return;
    // Corners are added in centimetres and converted afterwards, so the right and top edges come
    // from one conversion each and not from a sum of two converted values.
    const auto pt = [](float cm) { return rux::float_to_int(cm * kPointsPerCm); };
    std::fprintf(stream, "%%!PS-Adobe-2.0 EPSF-1.2\n");
    std::fprintf(stream, "%%%%BoundingBox:  %d  %d  %d  %d\n", pt(x), pt(y), pt(x + w), pt(y + h));
    std::fprintf(stream, "%%%%EndComments\n");
}

// Takes over the stream: it is closed here and must not be used again. The exact bytes of the
// trailer matter, because page_file looks for them 10 bytes before the end; a change here needs
// the same change there.
void close_postscript(FILE *stream) {
    if (!stream) return;
    std::fprintf(stream, "\nshowpage\n");
    std::fclose(stream);
}

void close_eps_postscript(FILE *stream) { close_postscript(stream); }

void rux_ps_init(FILE *stream, float x0, float y0, float x1, float y1, float w, float h,
                 const char *options) {
    if (!stream) return;
    // Equal edges would divide by zero in the scale below. The test precedes every change of
    // state, so a refused call leaves both page and state as they were. Reversed edges are
    // accepted and give a negative factor, which mirrors the axis.
    if (x1 == x0 || y1 == y0) {
        rux_error("%S: empty world rectangle (%g,%g)-(%g,%g)\n", "rux_ps_init", x0, y0, x1, y1);
        return;
    }
    /* A new prologue starts a fresh page state: nothing drawn, default
     * colour and no dashes. The current width carries over. */
    giPsRectInvert = false;
    giPsOrigColors = false;
    gfPsLineWidthMin = 0;
    gfPsLineWidthScale = 1.0f;
    giCurrentPsColor = -999;
    giDashed = false;
    giLastCmd = 0;
    gbPsHasPoint = false;
    gbPsFontSet = false;
    float frame = -1, grey = -1;
    bool dash_mode = false;

    // From here on the page counts in world units. A world 500 units wide on a width of 10 cm gets
    // a horizontal factor of kPointsPerCm * 10 / 500.
    std::fprintf(stream, "%g %g scale\n", kPointsPerCm * w / (x1 - x0),
                 kPointsPerCm * h / (y1 - y0));

    for (const char *p = options; p && *p;) {
        // These are reset for each field, so a letter without numbers does not inherit those of
        // the field before it.
        int count = 0;
        float a = 0, b = 0;
        const char *at = parsefield(p, "LFDGIO", &count, &a, &b, nullptr, nullptr);
        if (!at || !*at) break;
        switch (*at) {
            // One number fixes the width: with 3, the minimum is 3 and the scale 0, so every later
            // request yields 3. Two numbers a = 1 and b = 2 turn a request of 3 into 2 * 3 + 1 =
            // 7. Without numbers the defaults stay and the current width becomes 0.
            case 'L':
                if (count == 1) {
                    gfPsLineWidthMin = std::fabs(a);
                    gfPsLineWidthScale = 0;
                } else if (count >= 2) {
                    gfPsLineWidthMin = std::fabs(a);
                    gfPsLineWidthScale = std::fabs(b);
                }
                gfPsCurrentLineWidth = gfPsLineWidthMin;
                break;
            case 'F':
                // frame stays -1 when no frame is wanted. A missing or negative number gives width
                // 0, which PostScript draws as the thinnest line the device can make.
                frame = count >= 1 && a >= 0 ? a : 0;
                break;
            case 'D':
                // Dashes and grey exclude each other, so whichever of "D" and "G" comes last in
                // the options wins.
                dash_mode = true;
                grey = -1;
                break;
            case 'G':
                grey = count >= 1 && a >= 0 ? a : 0;
                dash_mode = false;
                break;
            case 'I':
                giPsRectInvert = true;
                break;
            case 'O':
                giPsOrigColors = true;
                break;
            default:
                break; /* a "%" that starts no option field */
        }
        p = at + 1;
    }

    // Written after the scale, so the shift is in world units and brings (x0,y0) to the page
    // origin.
    std::fprintf(stream, "%g %g translate\n", -x0, -y0);
    // Path, text, colour and width calls write these short names, so the prologue has to reach the
    // stream before them. "C" adds the angles 0 and 360 itself and expects centre and radius; "F"
    // closes the path before filling it.
    std::fprintf(stream,
                 "/SLW {setlinewidth} bind def\n"
                 "/CP {closepath} bind def\n"
                 "/M {moveto} bind def\n"
                 "/R {rmoveto} bind def\n"
                 "/L {lineto} bind def\n"
                 "/V {rlineto} bind def\n"
                 "/C {0 360 arc} bind def\n"
                 "/A {arc} bind def\n"
                 "/P {moveto currentlinewidth 1 rlineto} bind def\n"
                 "/F {closepath fill} bind def\n"
                 "/S {stroke} bind def\n"
                 "/N {newpath} bind def\n");

    // Set before the frame is drawn, because stroke uses the width in force at that moment.
    std::fprintf(stream, "%g setlinewidth\n", frame >= 0 ? frame : 0.0f);
    const char *frame_stroke = frame >= 0 ? "stroke" : "";
    // Clip leaves the path in place, so the same outline can still be stroked; newpath then
    // removes it, or it would become part of the first drawing. The stroke is centred on the clip
    // edge, so just the inner half of the frame's width shows.
    std::fprintf(stream, "%g %g M %g %g L %g %g L\n%g %g L closepath clip %s newpath\n", x0, y0, x1,
                 y0, x1, y1, x0, y1, frame_stroke);
    std::fprintf(stream, "/BORDER {%g %g M %g %g L %g %g L\n%g %g L closepath clip %s} bind def\n",
                 x0, y0, x1, y0, x1, y1, x0, y1, frame_stroke);
    // Brings the page back to the tracked width. rux_ps_linewidth writes nothing for an unchanged
    // width, so the two must agree from the start.
    std::fprintf(stream, "%g setlinewidth\n", gfPsCurrentLineWidth);

    // Operands for setdash, indexed by colour digit; an empty array means a solid line.
    static const char *const kDashes[10] = {"[] 0",      "[] 0",    "[2 1] 2",     "[1 1] 2",
                                            "[1 2 1] 3", "[2 2] 2", "[2 1 1 1] 4", "[] 0",
                                            "[] 1",      "[] 0"};
    // Entry i - 1 belongs to the procedure N<i>, so colour index -1 takes the first entry and -20
    // the last.
    static const char *const kNamed[20] = {
        "0.82 0.13 0.56", "0.80 0.00 0.00", "0.93 0.00 0.00", "1.00 0.00 0.00", "1.00 0.65 0.00",
        "1.00 0.84 0.00", "1.00 1.00 0.00", "0.68 1.00 0.18", "0.00 1.00 0.00", "0.00 1.00 0.60",
        "0.40 0.80 0.67", "0.13 0.70 0.67", "0.12 0.56 1.00", "0.00 0.00 1.00", "0.00 0.00 0.80",
        "0.00 0.00 0.55", "0.58 0.00 0.83", "0.93 0.51 0.93", "1 0 1",          "0 0 0"};
    // Each of the three branches defines the full set C0 to C9, N1 to N20, DD and D0. rux_ps_color
    // and rux_ps_dashed write these names without knowing the mode, so a name left out of one
    // branch would be an undefined PostScript command there.
    if (dash_mode) {
        for (int i = 0; i < 10; ++i) std::fprintf(stream, "/C%d {%s setdash} def\n", i, kDashes[i]);
        std::fprintf(stream, "/DD {[1 3] 2 setdash} def\n/D0 {[] 0 setdash} def\n");
        /* Named colours draw solid, so that a colour index of the scale
         * never meets an undefined procedure. */
        for (int i = 20; i >= 1; --i) std::fprintf(stream, "/N%d {[] 0 setdash} def\n", i);
    } else if (grey >= 0) {
        // Indices 0 to 7 share the one grey given, while 8 stays white and 9 black in this mode.
        for (int i = 0; i < 8; ++i) std::fprintf(stream, "/C%d { %g setgray} def\n", i, grey);
        std::fprintf(stream, "/C8 { 1 setgray} def\n/C9 { 0 setgray} def\n");
        std::fprintf(stream, "/DD {[1 3] 2 setdash} def\n/D0 {[] 0 setdash} def\n");
        for (int i = 20; i >= 1; --i) std::fprintf(stream, "/N%d { %g setgray} def\n", i, grey);
    } else {
        static const char *const kBasic[8] = {"0 0 0", "1 0 0", "0 1 0", "1 1 0",
                                              "0 0 1", "1 0 1", "0 1 1", "0 0 0"};
        for (int i = 0; i < 8; ++i)
            std::fprintf(stream, "/C%d {%s setrgbcolor} def\n", i, kBasic[i]);
        // By default 8 is white and 9 black; option "O" swaps the two. Indices 0 and 7 are black
        // either way.
        std::fprintf(stream, "/C8 {%s setrgbcolor} def\n", giPsOrigColors ? "0 0 0" : "1 1 1");
        std::fprintf(stream, "/C9 {%s setrgbcolor} def\n", giPsOrigColors ? "1 1 1" : "0 0 0");
        std::fprintf(stream, "/DD {[1 3] 2 setdash} def\n/D0 {[] 0 setdash} def\n");
        for (int i = 20; i >= 1; --i)
            std::fprintf(stream, "/N%d {%s setrgbcolor} def\n", i, kNamed[i - 1]);
    }
}

// The text must be a single line, since a PostScript comment ends at the line break.
void rux_ps_comment(FILE *stream, const char *text) {
    if (stream) std::fprintf(stream, "%% %s\n", text ? text : "");
}

void rux_ps_debug(FILE *stream, int line, const char *text) {
    if (stream) std::fprintf(stream, "%% line %d %s\n", line, text ? text : "");
}

void rux_ps_flush(void) {}

void rux_ps_border(FILE *stream) {
    if (stream) std::fprintf(stream, "/BORDER\n");
}

// Nothing is written here, so several moves in a row collapse into the last one: moves to (1,1)
// and (5,5) followed by a line to (9,5) write "5 5 M" and "9 5 L".
void rux_ps_move2(FILE *, float x, float y) {
    gfPsX = x;
    gfPsY = y;
    giLastCmd = kMovePending;
}
void rux_ps_move2i(FILE *stream, int x, int y) {
    rux_ps_move2(stream, static_cast<float>(x), static_cast<float>(y));
}

// The step is added to the tracked point, not the page's, so it also works right after a stroke,
// when the page has no point. From (10,10) a step of (3,0) makes (13,10) pending.
void rux_ps_rmv2(FILE *, float dx, float dy) {
    gfPsX += dx;
    gfPsY += dy;
    giLastCmd = kRelMovePending;
}
void rux_ps_rmv2i(FILE *, int dx, int dy) {
    gfPsX += static_cast<float>(dx);
    gfPsY += static_cast<float>(dy);
    giLastCmd = kRelMovePending;
}

// The integer forms run the same templates with T = int, so their coordinates are written with all
// digits. The tracked point is a float in both cases and holds whole numbers exactly up to
// 16777216.
void rux_ps_draw2(FILE *stream, float x, float y) { draw_to(stream, x, y); }
void rux_ps_draw2i(FILE *stream, int x, int y) { draw_to(stream, x, y); }
void rux_ps_rdr2(FILE *stream, float dx, float dy) { draw_by(stream, dx, dy); }
void rux_ps_rdr2i(FILE *stream, int dx, int dy) { draw_by(stream, dx, dy); }
void rux_ps_pnt2(FILE *stream, float x, float y) { point_at(stream, x, y); }
void rux_ps_pnt2i(FILE *stream, int x, int y) { point_at(stream, x, y); }
void rux_ps_circ(FILE *stream, float x, float y, float r) { circle(stream, x, y, r); }
void rux_ps_circ2i(FILE *stream, int x, int y, int r) { circle(stream, x, y, r); }

void rux_ps_arc(FILE *stream, float x, float y, float r, float a0, float a1) {
    if (!stream) return;
    std::fprintf(stream, "%g %g M %g %g %g %g %g A\n", x + r, y, x, y, r, a0, a1);
    gfPsX = x + r;
    gfPsY = y;
    giLastCmd = kPathElements;
    // The page's point is now at angle a1, while the tracked one is at angle 0. For centre (0,0),
    // radius 10 and a1 = 90 these are (0,10) and (10,0), so the next line has to begin with a
    // move.
    gbPsHasPoint = false;
}

// The outline forms leave the rectangle in the current path until something strokes it; the filled
// forms below paint it at once.
void rux_ps_rect(FILE *stream, float x0, float y0, float x1, float y1) {
    rectangle(stream, x0, y0, x1, y1, "");
}
void rux_ps_recti(FILE *stream, int x0, int y0, int x1, int y1) {
    rectangle(stream, x0, y0, x1, y1, "");
}
void rux_ps_rectf(FILE *stream, float x0, float y0, float x1, float y1) {
    rectangle(stream, x0, y0, x1, y1, " fill");
}
void rux_ps_rectfi(FILE *stream, int x0, int y0, int x1, int y1) {
    rectangle(stream, x0, y0, x1, y1, " fill");
}

void rux_ps_closepath(FILE *stream) {
    if (!stream) return;
    std::fprintf(stream, "CP\n");
    giLastCmd = kPathElements;
    gbPsHasPoint = false;
}

void rux_ps_fillpath(FILE *stream) {
    if (!stream) return;
    std::fprintf(stream, "F\n");
    giLastCmd = kPathElements;
    gbPsHasPoint = false;
}

void rux_ps_stroke(FILE *stream) {
    if (stream) stroke_if_needed(stream);
}

void rux_ps_newpath(FILE *stream) {
    if (!stream) return;
    // Read before stroke_if_needed, which overwrites giLastCmd.
    const bool pending = giLastCmd == kMovePending || giLastCmd == kRelMovePending;
    stroke_if_needed(stream);
    if (pending) std::fprintf(stream, "%g %g M\n", gfPsX, gfPsY);
    std::fprintf(stream, "N\n");
    // "N" discards the page's point, including the one from a move just written above. The tracked
    // point survives, so the next line moves there again.
    giLastCmd = kNewPath;
    gbPsHasPoint = false;
}

// Text has a position of its own, so placing a string does not disturb the point from which lines
// go on. rux_ps_charstr does not advance it: a second string without a new position starts at the
// same place.
void rux_ps_cmov2(FILE *, float x, float y) {
    gfPsCX = x;
    gfPsCY = y;
}
void rux_ps_cmov(FILE *, int x, int y) {
    gfPsCX = static_cast<float>(x);
    gfPsCY = static_cast<float>(y);
}
void rux_ps_cmov2i(FILE *stream, int x, int y) { rux_ps_cmov(stream, x, y); }

void rux_ps_charstr(FILE *stream, const char *text) {
    if (!stream || !text) return;
    if (!gbPsFontSet) std::fputs(kTextFont, stream);
    gbPsFontSet = true;
    std::fprintf(stream, "%g %g M\n", gfPsCX, gfPsCY);
    std::fprintf(stream, "(%s) show\n", ps_string(text).c_str());
    // Showing text moves the page's point to the end of the string; this returns it to the tracked
    // point so that a following line connects correctly. giLastCmd is untouched, so lines drawn
    // before the text still get their stroke.
    std::fprintf(stream, "%g %g M\n", gfPsX, gfPsY);
    gbPsHasPoint = true;
}

void rux_ps_color(FILE *stream, int c) {
    if (!stream) return;
    const bool named = c >= -20 && c <= -1;
    // Outside -20..-1 the last decimal digit counts: 13 selects C3 and -25 selects C5, while -7 is
    // the named colour N7. Taking the remainder before the absolute value keeps the smallest int
    // from overflowing.
    const int selection = named ? c : std::abs(c % 10);
    if (selection == giCurrentPsColor) return;
    // PostScript applies width and colour when a path is stroked, not when it is built. The old
    // path is therefore stroked with "S" before the new colour is chosen; the other order would
    // recolour lines already drawn.
    if (named)
        std::fprintf(stream, "%g SLW S N%d\n", gfPsCurrentLineWidth, -c);
    else
        std::fprintf(stream, "%g SLW S C%d\n", gfPsCurrentLineWidth, selection);
    giCurrentPsColor = selection;
    giLastCmd = kStroked;
    gbPsHasPoint = false;
}

void rux_ps_dashed(FILE *stream, int on) {
    // Any non-zero value counts as on, and repeating the current state writes nothing, so the path
    // is not broken up needlessly.
    if (!stream || (on != 0) == giDashed) return;
    if (on) {
        std::fprintf(stream, "%g SLW S DD\n", gfPsCurrentLineWidth);
    } else {
        /* Ending the dashes also restores a plain colour: the page then
         * has that colour, whatever named colour was current. */
        if (giCurrentPsColor < 0) giCurrentPsColor = 0;
        // The corrected index is stored as well as written; otherwise a later request for the
        // former named colour would look unchanged and be skipped. C follows D0 because in dash
        // mode the C procedures set a dash pattern themselves.
        std::fprintf(stream, "%g SLW S D0 C%d\n", gfPsCurrentLineWidth, giCurrentPsColor);
    }
    giDashed = on != 0;
    giLastCmd = kStroked;
    gbPsHasPoint = false;
}

void rux_ps_linewidth(FILE *stream, float w) {
    if (!stream) return;
    // After an "L" option with one number the scale is 0 and the result equals the current width
    // already, so requests write nothing.
    const float width = gfPsLineWidthScale * w + gfPsLineWidthMin;
    if (width == gfPsCurrentLineWidth) return;
    /* The path so far is stroked with the width it was drawn with; what
     * follows is drawn with the new one at once. */
    std::fprintf(stream, "%g SLW S\n%g SLW\n", gfPsCurrentLineWidth, width);
    gfPsCurrentLineWidth = width;
    giLastCmd = kStroked;
    gbPsHasPoint = false;
}

void rux_ps_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0, int row_length, int,
                      int zoom, int kind, const void *data) {
    if (!stream || !data || w <= 0 || h <= 0) return;
    image_head(stream, x, y, w, h, zoom, false);
    // "false 3" means one data source with the three components interleaved, so each grey value is
    // written three times. Datastr holds w bytes, a third of a row; the interpreter calls the
    // procedure until the 3 * w * h bytes are read.
    std::fprintf(stream, "false 3 colorimage\n");
    long pixels = 0;
    for (int r = 0; r < h; ++r) {
        const size_t start = static_cast<size_t>(y0 + r) * row_length + x0;
        for (int i = 0; i < w; ++i) {
            // Limiting must come before inverting: 300 becomes 255 and then 0, while inverting
            // first would give a negative number.
            const int v = invert(clamp_byte(element(data, kind, start + i)));
            std::fprintf(stream, "%02x%02x%02x", v, v, v);
            // A break after 24 pixels keeps lines at 144 digits.
            if (++pixels % 24 == 0) std::fputc('\n', stream);
        }
    }
    std::fprintf(stream, "\ngrestore\n\n");
}

void rux_ps_colormap_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                               int row_length, int, int zoom, int kind, const void *data) {
    if (!data) return;
    colour_rectwrite(stream, x, y, w, h, x0, y0, row_length, zoom, [&](int c, size_t i) {
        // The sign decides the meaning: values from 0 up are grey levels, the same for all three
        // channels, and negative ones are colour map indices. Inversion applies to the grey levels
        // alone.
        const long v = element(data, kind, i);
        if (v < 0) {
            // Everything below -46 shares the index -47, so -100 becomes -47 while -12 stays.
            // Limiting before the cast also keeps the long within int.
            const int index = v < -46 ? -47 : static_cast<int>(v);
            return c == 0   ? rux_cmap_to_red(index)
                   : c == 1 ? rux_cmap_to_green(index)
                            : rux_cmap_to_blue(index);
        }
        return invert(clamp_byte(v));
    });
}

void rux_ps_rgbtriples_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0,
                                 int row_length, int, int zoom, int kind, const void *data) {
    if (!data) return;
    colour_rectwrite(stream, x, y, w, h, x0, y0, row_length, zoom, [&](int c, size_t i) {
        // The index, and with it row_length and x0, counts whole triples. Triple 12 has its red at
        // element 36, green at 37 and blue at 38.
        return invert(clamp_byte(element(data, kind, 3 * i + c)));
    });
}

void rux_ps_rgb_rectwrite(FILE *stream, int x, int y, int w, int h, int x0, int y0, int row_length,
                          int, int zoom, int kind, const void *red, const void *green,
                          const void *blue) {
    const void *planes[3] = {red, green, blue};
    colour_rectwrite(stream, x, y, w, h, x0, y0, row_length, zoom, [&](int c, size_t i) {
        // A null plane counts as zero throughout, and therefore as 255 under inversion.
        return planes[c] ? invert(clamp_byte(element(planes[c], kind, i))) : invert(0);
    });
}

void write_postscript(FILE *stream, float x, float y, float w, float h, const float *data, int nx,
                      int ny) {
    if (!stream || !image_size_ok("write_postscript", nx, ny, data)) return;
    // Undoes the gsave that open_postscript wrote at the head of a new file, before the image sets
    // its own coordinates.
    std::fprintf(stream, "grestore\n");
    grey_image_body(stream, x, y, w, h, data, nx, ny);
}

void write_eps_postscript(FILE *stream, float x, float y, float w, float h, const float *data,
                          int nx, int ny) {
    if (!stream || !image_size_ok("write_eps_postscript", nx, ny, data)) return;
    eps_body_begin(stream);
    grey_image_body(stream, x, y, w, h, data, nx, ny);
    eps_body_end(stream);
}

void write_color_postscript(FILE *stream, float x, float y, float w, float h, const float *red,
                            const float *green, const float *blue, int nx, int ny) {
    // Unlike rux_ps_rgb_rectwrite, all three planes are required here; one null pointer refuses
    // the whole image.
    if (!stream || !image_size_ok("write_color_postscript", nx, ny, red && green && blue)) return;
    std::fprintf(stream, "grestore\n");
    colour_image_body(stream, x, y, w, h, red, green, blue, nx, ny);
}

void write_eps_color_postscript(FILE *stream, float x, float y, float w, float h, const float *red,
                                const float *green, const float *blue, int nx, int ny) {
    if (!stream || !image_size_ok("write_eps_color_postscript", nx, ny, red && green && blue))
        return;
    eps_body_begin(stream);
    colour_image_body(stream, x, y, w, h, red, green, blue, nx, ny);
    eps_body_end(stream);
}

int write_postscriptfile(const char *path, float x, float y, float w, float h, const float *data,
                         int nx, int ny) {
    // The body captures by reference, which holds because page_file runs it before returning.
    return page_file(path, false, Opener::Plain, false, x, y, w, h,
                     [&](FILE *s) { write_postscript(s, x, y, w, h, data, nx, ny); });
}

int append_postscriptfile(const char *path, float x, float y, float w, float h, const float *data,
                          int nx, int ny) {
    return page_file(path, true, Opener::Plain, false, x, y, w, h,
                     [&](FILE *s) { write_postscript(s, x, y, w, h, data, nx, ny); });
}

int write_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                             const float *data, int nx, int ny) {
    // The rectangle is used twice, for the bounding box in the header and for placing the image,
    // so the two agree.
    return page_file(path, false, Opener::Eps, true, x, y, w, h,
                     [&](FILE *s) { write_eps_postscript(s, x, y, w, h, data, nx, ny); });
}

int append_eps_postscriptfile(const char *path, float x, float y, float w, float h,
                              const float *data, int nx, int ny) {
    // The rectangle places this body, while a file created here gets the fixed page box, leaving
    // room for bodies appended elsewhere on the page.
    return page_file(path, true, Opener::EpsPage, true, x, y, w, h,
                     [&](FILE *s) { write_eps_postscript(s, x, y, w, h, data, nx, ny); });
}

int write_color_postscriptfile(const char *path, float x, float y, float w, float h,
                               const float *red, const float *green, const float *blue, int nx,
                               int ny) {
    return page_file(path, false, Opener::Plain, false, x, y, w, h, [&](FILE *s) {
        write_color_postscript(s, x, y, w, h, red, green, blue, nx, ny);
    });
}

int append_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                const float *red, const float *green, const float *blue, int nx,
                                int ny) {
    return page_file(path, true, Opener::Plain, false, x, y, w, h, [&](FILE *s) {
        write_color_postscript(s, x, y, w, h, red, green, blue, nx, ny);
    });
}

int write_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                   const float *red, const float *green, const float *blue, int nx,
                                   int ny) {
    return page_file(path, false, Opener::Eps, true, x, y, w, h, [&](FILE *s) {
        write_eps_color_postscript(s, x, y, w, h, red, green, blue, nx, ny);
    });
}

int append_eps_color_postscriptfile(const char *path, float x, float y, float w, float h,
                                    const float *red, const float *green, const float *blue, int nx,
                                    int ny) {
    return page_file(path, true, Opener::Plain, false, x, y, w, h, [&](FILE *s) {
        write_eps_color_postscript(s, x, y, w, h, red, green, blue, nx, ny);
    });
}

// Puts the escape character before each character of the set unless the input already has one in
// front of it. With the set "()" and a backslash as escape, a(b\(c becomes a\(b\(c. A null text
// gives null, and a null set gives a plain copy.
char *rux_escape_charset(const char *text, const char *set, char escape) {
    if (!text) return nullptr;
    std::string out;
    for (size_t i = 0; text[i]; ++i) {
        const char ch = text[i];
        const bool in_set = set && ch != '\0' && std::strchr(set, ch) != nullptr;
        if (in_set && (i == 0 || text[i - 1] != escape)) out += escape;
        out += ch;
    }
    // The result has to be a separate copy, because the buffer of out ends with this function.
    return rux_strdup(out.c_str());
}

} // extern "C"

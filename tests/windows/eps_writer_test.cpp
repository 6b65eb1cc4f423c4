/* Tests of the PostScript writer: prologue, path and attribute state, images, page files, and rendering by Ghostscript. */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

/* A memory stream whose new output can be taken piece by piece. */
class Capture {
public:
    // The stream keeps the addresses of both members and updates them when it is flushed or
    // closed, so a Capture must stay where it was built. Copying one would leave two objects
    // freeing the same buffer.
    Capture() { stream_ = open_memstream(&buffer_, &size_); }
    // The stream is closed before the buffer is freed, because closing flushes and may still write
    // to the buffer or move it. The memory from open_memstream belongs to the caller, hence the
    // free.
    ~Capture() {
        if (stream_) std::fclose(stream_);
        std::free(buffer_);
    }
    FILE *stream() { return stream_; }
    /* What was written since the last call. */
    std::string take() {
        // Without the flush, buffer_ and size_ may be stale. The buffer may also move as it grows,
        // so the pointer is read after this call.
        std::fflush(stream_);
        std::string out(buffer_ + taken_, size_ - taken_);
        taken_ = size_;
        return out;
    }

private:
    char *buffer_ = nullptr;
    size_t size_ = 0;
    // Offset of the first byte not yet handed out. The stream keeps growing and is not rewound, so
    // after a 70 byte prologue has been taken, the next take starts at byte 70.
    size_t taken_ = 0;
    FILE *stream_ = nullptr;
};

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, so a
// comparison with expected text then fails in the ordinary way.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file's contents. The temporary stream is destroyed at the end of the statement,
// which closes the file, so a writer opened afterwards sees the full text.
void write_text(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own scratch directory, removed with its contents afterwards, so files and
// pipes of one test cannot meet those of another.
class EpsTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal. The name is copied into dir_ before the array goes out of scope.
        char templ[] = "/tmp/rux_eps_XXXXXX";
        dir_ = mkdtemp(templ);
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        RuxTest::TearDown();
    }
    std::string path(const char *name) const { return dir_ + "/" + name; }
    std::string dir_;
};

// The short operators that the other tests expect in the output, in the order the prologue defines
// them. Operands stand before the name: "10 20 3 C" runs as "10 20 3 0 360 arc", a full circle of
// radius 3 around (10, 20).
const char *const kProcedures =
    "/SLW {setlinewidth} bind def\n/CP {closepath} bind def\n/M {moveto} bind def\n"
    "/R {rmoveto} bind def\n/L {lineto} bind def\n/V {rlineto} bind def\n"
    "/C {0 360 arc} bind def\n/A {arc} bind def\n"
    "/P {moveto currentlinewidth 1 rlineto} bind def\n/F {closepath fill} bind def\n"
    "/S {stroke} bind def\n/N {newpath} bind def\n";

TEST_F(EpsTest, HeadersAndTrailerAreExact) {
    Capture c;
    // The box is in whole points, cut off and not rounded. With 28.3465 points to the centimetre,
    // the left edge 1 cm gives 28, and the right edge 1 + 10 = 11 cm gives 311.8, written as 311.
    open_eps_postscript(c.stream(), 1, 2, 10, 5);
    EXPECT_EQ("%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox:  28  56  311  198\n%%EndComments\n",
              c.take());
    open_postscript(c.stream());
    EXPECT_EQ("%!\ngsave\n", c.take());
    rux_ps_comment(c.stream(), "note");
    rux_ps_debug(c.stream(), 12, "here");
    rux_ps_border(c.stream());
    EXPECT_EQ("% note\n% line 12 here\n/BORDER\n", c.take());
}

TEST_F(EpsTest, GreyPrologueWithFrameIsExact) {
    Capture c;
    rux_ps_init(c.stream(), 10, 20, 110, 70, 10, 5, "%0:1L%2F%0.5G");
    // The scale is points per world unit: 10 cm are 283.465 points for a world 100 units wide,
    // hence 2.83465. The height gives the same, 5 cm for 50 units. The translation then brings the
    // world's lower left corner (10, 20) to the origin.
    std::string want = "2.83465 2.83465 scale\n-10 -20 translate\n";
    want += kProcedures;
    want +=
        "2 setlinewidth\n"
        "10 20 M 110 20 L 110 70 L\n10 70 L closepath clip stroke newpath\n"
        "/BORDER {10 20 M 110 20 L 110 70 L\n10 70 L closepath clip stroke} bind def\n"
        "0 setlinewidth\n";
    // The G value of the format replaces the colours C0 to C7, while C8 and C9 stay pure white and
    // black.
    for (int i = 0; i < 8; ++i) want += "/C" + std::to_string(i) + " { 0.5 setgray} def\n";
    want += "/C8 { 1 setgray} def\n/C9 { 0 setgray} def\n";
    /* Dashes and the colour scale are defined in every mode, so that no
     * later call meets an undefined procedure. */
    want += "/DD {[1 3] 2 setdash} def\n/D0 {[] 0 setdash} def\n";
    // The loop counts down because the definitions are written from N20 to N1 and the comparison
    // is exact.
    for (int i = 20; i >= 1; --i) want += "/N" + std::to_string(i) + " { 0.5 setgray} def\n";
    EXPECT_EQ(want, c.take());
}

TEST_F(EpsTest, ColourAndDashPrologues) {
    Capture c;
    rux_ps_init(c.stream(), 0, 0, 1, 1, 1, 1, "");
    std::string out = c.take();
    // Without an F value the frame is not stroked, but the clip to the world rectangle remains.
    // The two spaces mark the place where "stroke" stands in the framed prologue.
    EXPECT_NE(std::string::npos, out.find("closepath clip  newpath\n"));
    EXPECT_NE(std::string::npos,
              out.find("/C3 {1 1 0 setrgbcolor} def\n/C4 {0 0 1 setrgbcolor} def\n"));
    EXPECT_NE(std::string::npos,
              out.find("/C8 {1 1 1 setrgbcolor} def\n/C9 {0 0 0 setrgbcolor} def\n"));
    EXPECT_NE(std::string::npos,
              out.find("/N20 {0 0 0 setrgbcolor} def\n/N19 {1 0 1 setrgbcolor} def\n"
                       "/N18 {0.93 0.51 0.93 setrgbcolor} def\n"));
    EXPECT_NE(std::string::npos, out.find("/N1 {0.82 0.13 0.56 setrgbcolor} def\n"));

    // O exchanges the definitions of C8 and C9, so that white and black change places.
    rux_ps_init(c.stream(), 0, 0, 1, 1, 1, 1, "%O");
    EXPECT_NE(std::string::npos,
              c.take().find("/C8 {0 0 0 setrgbcolor} def\n/C9 {1 1 1 setrgbcolor} def\n"));

    // With D the C procedures select dash patterns in place of colours, so no setrgbcolor may
    // appear anywhere in this prologue.
    rux_ps_init(c.stream(), 0, 0, 1, 1, 1, 1, "%D");
    out = c.take();
    EXPECT_NE(std::string::npos,
              out.find("/C4 {[1 2 1] 3 setdash} def\n/C5 {[2 2] 2 setdash} def\n"));
    EXPECT_NE(
        std::string::npos,
        out.find("/C9 {[] 0 setdash} def\n/DD {[1 3] 2 setdash} def\n/D0 {[] 0 setdash} def\n"));
    EXPECT_EQ(std::string::npos, out.find("setrgbcolor"));

    // The world runs from 0 to 0 in x, so no scale can be formed. The call must report this and
    // write nothing at all, not even part of a prologue.
    rux_ps_init(c.stream(), 0, 0, 0, 1, 1, 1, "");
    EXPECT_EQ("", c.take());
    EXPECT_NE(std::string::npos, diag().find("empty world rectangle"));
}

TEST_F(EpsTest, PathsWriteOnlyWhatIsNeeded) {
    Capture c;
    FILE *s = c.stream();
    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "%0:1L");
    c.take();
    // A move is only remembered. The second replaces the first, and nothing reaches the page until
    // something is drawn from that point.
    rux_ps_move2(s, 1, 2);
    rux_ps_move2(s, 3, 4);
    EXPECT_EQ("", c.take());
    // The first line writes the pending move before itself. The second continues from the page's
    // current point and needs no move.
    rux_ps_draw2(s, 5.5f, 6);
    rux_ps_draw2i(s, 7, 8);
    EXPECT_EQ("3 4 M\n5.5 6 L\n7 8 L\n", c.take());
    rux_ps_move2i(s, 1, 1);
    // A relative move is added to the remembered point, (1, 1) + (2, 3) = (3, 4), and stays
    // pending. The relative line after it writes that point as an absolute move and itself as an
    // offset.
    rux_ps_rmv2(s, 2, 3);
    rux_ps_rdr2i(s, 1, -1);
    EXPECT_EQ("3 4 M\n1 -1 V\n", c.take());
    // The first stroke ends the open path. The second finds none and must write nothing.
    rux_ps_stroke(s);
    rux_ps_stroke(s);
    EXPECT_EQ("S\n", c.take());
    /* After a stroke the page has no current point: the next line moves. */
    rux_ps_draw2(s, 9, 9);
    // The remembered point outlives the stroke. It is (3, 4) + (1, -1) = (4, 3), which is where
    // the new path has to start.
    EXPECT_EQ("4 3 M\n9 9 L\n", c.take());
    // The line to (9, 9) is still unstroked when newpath is called. It is stroked first, or
    // newpath would discard it, and the pending move is written before N.
    rux_ps_move2(s, 5, 5);
    rux_ps_newpath(s);
    EXPECT_EQ("S\n5 5 M\nN\n", c.take());
    // Circles and arcs first move to their own starting point, since PostScript would otherwise
    // join the current point to the arc by a line. Here that is (10 + 3, 20) for the circle and (1
    // + 0.5, 2) for the arc at angle 0.
    rux_ps_circ2i(s, 10, 20, 3);
    rux_ps_arc(s, 1, 2, 0.5f, 0, 90);
    rux_ps_recti(s, 0, 0, 2, 3);
    rux_ps_rectf(s, 0, 0, 1.5f, 1);
    rux_ps_pnt2i(s, 4, 4);
    rux_ps_closepath(s);
    rux_ps_fillpath(s);
    EXPECT_EQ(
        "13 20 M 10 20 3 C\n1.5 2 M 1 2 0.5 0 90 A\n0 0 M 2 0 L 2 3 L 0 3 L closepath\n"
        "0 0 M 1.5 0 L 1.5 1 L 0 1 L closepath fill\n4 4 P\nCP\nF\n",
        c.take());
}

TEST_F(EpsTest, AttributesWriteOnlyChanges) {
    Capture c;
    FILE *s = c.stream();
    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "%0:1L");
    c.take();
    // Colour 12 is written as C2, its last digit. The repeated 12 and the following 2 mean the
    // same colour, so the three calls leave a single line. The open path is stroked before the
    // change, because PostScript applies the colour in force at the stroke to the whole path.
    rux_ps_color(s, 12);
    rux_ps_color(s, 12);
    rux_ps_color(s, 2);
    EXPECT_EQ("0 SLW S C2\n", c.take());
    // Negative numbers select the N scale, so -3 becomes N3. That scale ends at N20, and -25 falls
    // back to the C colours by its last digit, C5.
    rux_ps_color(s, -3);
    EXPECT_EQ("0 SLW S N3\n", c.take());
    rux_ps_color(s, -25);
    EXPECT_EQ("0 SLW S C5\n", c.take());
    rux_ps_dashed(s, 1);
    rux_ps_dashed(s, 1);
    EXPECT_EQ("0 SLW S DD\n", c.take());
    rux_ps_color(s, -4);
    // Ending the dashes also sets colour 0, so the N4 chosen just before is lost. The writer has
    // to remember this, which the call with colour 0 below checks.
    rux_ps_dashed(s, 0);
    rux_ps_dashed(s, 0);
    EXPECT_EQ("0 SLW S N4\n0 SLW S D0 C0\n", c.take());
    rux_ps_color(s, 0); /* the page already has C0 */
    EXPECT_EQ("", c.take());

    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "%0:2L");
    c.take();
    // The two L values act as offset and factor: 0 + 2 * 3 = 6. The path drawn so far is stroked
    // with the old width 0 before the new one is set, and the repeated call writes nothing.
    rux_ps_linewidth(s, 3);
    rux_ps_linewidth(s, 3);
    rux_ps_color(s, 1);
    EXPECT_EQ("0 SLW S\n6 SLW\n6 SLW S C1\n", c.take());

    /* A single L value fixes every width. */
    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "%1L");
    EXPECT_NE(std::string::npos, c.take().find("1 setlinewidth\n/C0"));
    rux_ps_linewidth(s, 5);
    rux_ps_linewidth(s, 0.25f);
    EXPECT_EQ("", c.take());
}

TEST_F(EpsTest, TextIsEscapedAndRestoresThePoint) {
    Capture c;
    FILE *s = c.stream();
    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "");
    c.take();
    // The drawing point and the text point are kept apart. Showing text moves the page's current
    // point, so the string is followed by a move back to (1, 2).
    rux_ps_move2(s, 1, 2);
    rux_ps_cmov2i(s, 30, 40);
    // Both parentheses and the backslash are escaped. The backslash in the input counts as a
    // character to be shown, not as an escape for the parenthesis after it, so the two become four
    // characters.
    rux_ps_charstr(s, "a(b\\) c");
    EXPECT_EQ("/Courier findfont 12 scalefont setfont\n30 40 M\n(a\\(b\\\\\\) c) show\n1 2 M\n",
              c.take());
    rux_ps_cmov2(s, 0.5f, 1);
    // The font is selected with the first string only and is not written again for the second.
    rux_ps_charstr(s, ")");
    EXPECT_EQ("0.5 1 M\n(\\)) show\n1 2 M\n", c.take());
}

TEST_F(EpsTest, EscapeCharsetEscapesWhatIsNotEscapedYet) {
    struct Case {
        const char *text, *set, *want;
    };
    const Case cases[] = {
        {"a(b)", "()\\", "a\\(b\\)"}, {"(x", "()", "\\(x"}, /* the first character too       */
        {"a\\(b", "()", "a\\(b"},                           /* already escaped               */
        {"plain", "()", "plain"},     {"", "()", ""},
    };
    for (const Case &k : cases) {
        // The result is allocated for the caller, who must release it with free, even when nothing
        // was escaped or the text was empty. A null text gives null.
        char *out = rux_escape_charset(k.text, k.set, '\\');
        EXPECT_STREQ(k.want, out) << k.text;
        std::free(out);
    }
    EXPECT_EQ(nullptr, rux_escape_charset(nullptr, "()", '\\'));
}

TEST_F(EpsTest, WindowImagesAreWrittenBottomRowFirst) {
    Capture c;
    FILE *s = c.stream();
    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "%I");
    c.take();
    /* A 3 by 2 array; the region is columns 1..2 of both rows. */
    const int16_t grey[6] = {9, 300, -4, 9, 16, 255};
    // The region holds 300 and -4 in the first row, 16 and 255 in the second. Values are limited
    // to 0..255, inverted and written three times for red, green and blue: 300 becomes 255 and
    // then 00, -4 becomes 0 and then ff, 16 becomes ef. Two pixels at zoom 2 give the scale 4.
    rux_ps_rectwrite(s, 5, 6, 2, 2, 1, 0, 3, 2, 2, 1, grey);
    EXPECT_EQ(
        "gsave\n/Datastr 2 string def\n5 6 translate\n4 4 scale\n2 2 8 [2 0 0 2 0 0]\n"
        "{currentfile Datastr readhexstring pop} bind\nfalse 3 colorimage\n"
        "000000ffffffefefef000000\ngrestore\n\n",
        c.take());

    rux_ps_init(s, 0, 0, 100, 100, 1, 1, "");
    c.take();
    // Floats are limited and cut off: 300 gives ff, -1 gives 00 and 3.7 gives 03. A row is written
    // as all its reds, then its greens, then its blues, matching the three separate strings.
    const float red[2] = {300, -1}, green[2] = {1, 2}, blue[2] = {3.7f, 4};
    rux_ps_rgb_rectwrite(s, 0, 0, 2, 1, 0, 0, 2, 1, 1, 2, red, green, blue);
    EXPECT_EQ(
        "gsave\n/RedStr 2 string def\n/GreenStr 2 string def\n/BlueStr 2 string def\n0 0 "
        "translate\n"
        "2 1 scale\n2 1 8 [2 0 0 1 0 0]\n{currentfile RedStr readhexstring pop} bind\n"
        "{currentfile GreenStr readhexstring pop} bind\n{currentfile BlueStr readhexstring pop} "
        "bind\n"
        "true 3\ncolorimage\nff0001020304grestore\n\n",
        c.take());
    const unsigned char triples[6] = {1, 2, 3, 4, 5, 6};
    // The triples arrive pixel by pixel and must be sorted into colour planes: 1 2 3, 4 5 6
    // becomes 01 04, 02 05, 03 06.
    rux_ps_rgbtriples_rectwrite(s, 0, 0, 2, 1, 0, 0, 2, 1, 1, 0, triples);
    EXPECT_NE(std::string::npos, c.take().find("colorimage\n010402050306grestore\n\n"));
    /* A colour-map image with a negative zoom is not mirrored. */
    const unsigned char indices[1] = {200};
    rux_ps_colormap_rectwrite(s, 0, 0, 1, 1, 0, 0, 1, 1, -3, 0, indices);
    EXPECT_NE(std::string::npos, c.take().find("3 3 scale\n"));
    // The magnitude of INT32_MIN does not fit into 32 signed bits, so the zoom must be widened
    // before its sign is changed.
    rux_ps_colormap_rectwrite(s, 0, 0, 1, 1, 0, 0, 1, 1, INT32_MIN, 0, indices);
    EXPECT_NE(std::string::npos, c.take().find("2147483648 2147483648 scale\n"));
}

TEST_F(EpsTest, WholeImagePagesInCentimetres) {
    const float data[3] = {1, 255.9f, -3};
    ASSERT_EQ(0, write_eps_postscriptfile(path("g.eps").c_str(), 1, 2, 10, 5, data, 3, 1));
    EXPECT_EQ(
        "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox:  28  56  311  198\n%%EndComments\n"
        "gsave\n%%Origin:       0 0\n%%BEGIN BODY\n/Datastr 3 string def\n"
        "28.346457 56.692914 translate\n283.464570 141.732285 scale\n3 1 8 [3 0 0 1 0 0]\n"
        "{currentfile Datastr readhexstring pop} bind\nimage\n01ff00\n%%END BODY\ngrestore\n\n"
        "%% ending showpage:: (yes) if send to printer, (no) original eps-file\n\nshowpage\n",
        read_file(path("g.eps")));

    std::vector<float> big(120, 16.0f);
    ASSERT_EQ(0, write_postscriptfile(path("p.ps").c_str(), 0, 0, 1, 1, big.data(), 60, 2));
    const std::string ps = read_file(path("p.ps"));
    EXPECT_EQ(0u, ps.find("%!\ngsave\ngrestore\n/Datastr 60 string def\n"));
    /* A line break after every 50 values, and one at the end. */
    std::string fifty;
    // The breaks count values across rows, not within them. The 120 values of 16, each "10" in
    // hex, split into 50, 50 and 20 although a row has 60, and the last 20 make the 40 digits cut
    // from this string.
    for (int i = 0; i < 50; ++i) fifty += "10";
    EXPECT_NE(std::string::npos, ps.find("image\n" + fifty + "\n" + fifty + "\n" +
                                         fifty.substr(0, 40) + "\n\nshowpage\n"));
}

TEST_F(EpsTest, AppendingContinuesAPageAndRefusesOtherFiles) {
    const float a[1] = {0}, r[1] = {255}, g[1] = {0}, b[1] = {0};
    const std::string file = path("a.ps");
    // The file does not exist yet, so appending starts a new page with the full header.
    ASSERT_EQ(0, append_postscriptfile(file.c_str(), 0, 0, 1, 1, a, 1, 1));
    const std::string first = read_file(file);
    EXPECT_EQ(0u, first.find("%!\ngsave\ngrestore\n"));
    ASSERT_EQ(0, append_color_postscriptfile(file.c_str(), 0, 0, 1, 1, r, g, b, 1, 1));
    const std::string both = read_file(file);
    // The last 10 bytes are a newline and "showpage" with its line end. Appending replaces this
    // tail and leaves the bytes before it as they were.
    EXPECT_EQ(first.substr(0, first.size() - 10), both.substr(0, first.size() - 10));
    EXPECT_NE(std::string::npos, both.find("colorimage\nff0000\n\nshowpage\n", first.size() - 10));
    // The search finds the first "showpage". If only one byte follows its 8 letters, the page is
    // ended once, at the very end, and not also after the first image.
    EXPECT_EQ(1u, both.size() - both.find("showpage") - 8);

    const std::string other = path("other.ps");
    // A file without the expected ending, one shorter than that ending and an empty one are all
    // refused with -2 and keep their contents. A path that cannot be opened gives -1 instead.
    for (const std::string &text :
         {std::string("%!\nnothing here\n"), std::string("short"), std::string()}) {
        write_text(other, text);
        EXPECT_EQ(-2, append_eps_postscriptfile(other.c_str(), 0, 0, 1, 1, a, 1, 1));
        EXPECT_EQ(-2, append_eps_color_postscriptfile(other.c_str(), 0, 0, 1, 1, r, g, b, 1, 1));
        EXPECT_EQ(text, read_file(other));
    }
    EXPECT_EQ(-1, write_eps_postscriptfile(path("no/such/dir.eps").c_str(), 0, 0, 1, 1, a, 1, 1));

    // An EPS file begun by appending gets the box of a whole page. The 1 cm image alone would give
    // 28 by 28, too small for images added later.
    ASSERT_EQ(0, append_eps_postscriptfile(path("new.eps").c_str(), 0, 0, 1, 1, a, 1, 1));
    EXPECT_EQ(0u, read_file(path("new.eps"))
                      .find("%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox:  0  0  595  793\n"));
}

TEST_F(EpsTest, AFifoWhoseReaderGoesAwayFailsThePage) {
    /* The page is larger than the pipe holds: the writer waits for the
     * reader, which reads a little and goes away. The writer must come back
     * with -1, not with success and not by SIGPIPE ending the process. */
    const std::string fifo = path("page.ps");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening without blocking returns although no writer exists yet. A blocking open would wait
    // forever, since the writer is called further down in this same thread.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::thread leaving([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char some[64];
        (void)!read(reader, some, sizeof some);
        close(reader);
    });
    // These are 250000 values of two hex digits each, half a million bytes before line breaks.
    const std::vector<float> big(500 * 500, 16.0f);
    const int result = write_postscriptfile(fifo.c_str(), 0, 0, 1, 1, big.data(), 500, 500);
    leaving.join();
    EXPECT_EQ(result, -1);
    // A writer that merely blocks SIGPIPE during the call could leave one pending, and it would
    // strike once unblocked. None may be left over.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

/* Renders an EPS file with Ghostscript into a PPM image of one pixel per
 * point; false when Ghostscript is not there or fails. */
bool render(const std::string &eps, const std::string &ppm, const char *device) {
    // EPSCrop takes the page size from the bounding box, so with 72 dots per inch the image has as
    // many pixels as the box has points.
    const std::string cmd = std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=") + device +
                            " -r72 -dEPSCrop -sOutputFile='" + ppm + "' '" + eps +
                            "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST_F(EpsTest, GhostscriptRendersPathsTextAndImages) {
    if (std::system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ghostscript is not installed";
    const std::string eps = path("drawing.eps");
    FILE *s = std::fopen(eps.c_str(), "w");
    ASSERT_NE(nullptr, s);
    /* 5 by 5 cm (141 points) showing the world 0..100 by 0..100. */
    open_eps_postscript(s, 0, 0, 5, 5);
    rux_ps_init(s, 0, 0, 100, 100, 5, 5, "%0:1L");
    rux_ps_color(s, 1);
    rux_ps_rectfi(s, 10, 10, 40, 40);
    rux_ps_color(s, 4);
    // The width is in world units, so the line at x = 60 covers 58 to 62. The checks below
    // therefore find blue at 60 and white at 64.
    rux_ps_linewidth(s, 4);
    rux_ps_move2(s, 60, 10);
    rux_ps_draw2(s, 60, 90);
    rux_ps_stroke(s);
    const unsigned char picture[4] = {0, 255, 255, 0}; /* bottom row first */
    // Each picture element is 15 units wide, so the image covers 10..40 by 60..90 and its elements
    // meet at x = 25 and y = 75. The four points checked below lie near the middle of one element
    // each.
    rux_ps_rectwrite(s, 10, 60, 2, 2, 0, 0, 2, 2, 15, 0, picture);
    rux_ps_color(s, 9);
    rux_ps_cmov2i(s, 70, 70);
    rux_ps_charstr(s, "W(W)");
    close_eps_postscript(s);

    ASSERT_TRUE(render(eps, path("drawing.png"), "png16m"));
    ASSERT_TRUE(render(eps, path("drawing.ppm"), "ppmraw"));
    FILE *img = std::fopen(path("drawing.ppm").c_str(), "rb");
    ASSERT_NE(nullptr, img);
    // 5 cm are 141.7 points, cut off to 141 in the bounding box. The reader is given this size for
    // both directions.
    const int n = 141;
    std::vector<unsigned char> r(n * n), g(n * n), b(n * n);
    ASSERT_EQ(0, rux_read_pnm_file8(img, n, n, 0, 0, r.data(), g.data(), b.data()));
    std::fclose(img);
    /* The colour at world coordinates (x, y). */
    const auto at = [&](double x, double y) {
        // 141.732 points for 100 units are 1.41732 pixels per unit. The point (25, 25) falls on
        // column 35 and row 35, index 35 + 35 * 141 = 4970. World y grows upwards, so the arrays
        // must hold the bottom row first.
        const int i = static_cast<int>(x * 1.41732) + static_cast<int>(y * 1.41732) * n;
        return std::vector<int>{r[i], g[i], b[i]};
    };
    const std::vector<int> red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(red, at(25, 25));
    EXPECT_EQ(white, at(45, 25));
    EXPECT_EQ(blue, at(60, 50));
    EXPECT_EQ(white, at(64, 50));
    EXPECT_EQ(black, at(17, 67)); /* image: bottom left  */
    EXPECT_EQ(white, at(32, 67)); /* bottom right        */
    EXPECT_EQ(white, at(17, 82)); /* top left            */
    EXPECT_EQ(black, at(32, 82)); /* top right           */
    // The exact glyph shapes depend on the font Ghostscript finds, so the test asks just for a
    // fair number of black points where the text must be.
    int dark = 0;
    for (int y = 70; y < 80; ++y)
        for (int x = 70; x < 100; ++x) dark += at(x, y) == black;
    EXPECT_GT(dark, 10);
    EXPECT_EQ(white, at(90, 20));
}

} // namespace

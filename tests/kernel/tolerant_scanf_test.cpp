/* Tests of the tolerant scanf and of the scan-format expansion and analysis. */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Exercises the scanner on strings, streams and picture files, then the two functions that expand
// and analyse its formats. The three wrappers turn a variable argument list into the va_list the
// scanner takes, so the pointers passed must match the format exactly. The return value counts
// stored values; -1 means that the input ended before a conversion. Picture conversions also
// depend on two global offset tables, and reports are read back through the fixture's diagnostics.
int sscan(const char *text, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = rux_vsscanf(text, format, ap);
    va_end(ap);
    return r;
}

// The scan starts at the offset in position and moves it behind what it consumed, so repeated
// calls walk through one text.
int sscan1(const char *text, int *position, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = rux_vsscanf1(text, position, format, ap);
    va_end(ap);
    return r;
}

int fscan(FILE *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r = rux_vfscanf(stream, format, ap);
    va_end(ap);
    return r;
}

std::string fixture(const char *name) { return std::string(RUX_TEST_DATA) + "/" + name; }

class TolerantScanfTest : public RuxTest {};

TEST_F(TolerantScanfTest, VectorConversionsReadNanTokens) {
    float v[3] = {0, 0, 0};
    // V fills one array through a single pointer, yet each element counts in the result.
    EXPECT_EQ(3, sscan("1.5 NaN 3", "%3V", v));
    EXPECT_EQ(1.5f, v[0]);
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(3.0f, v[2]);

    float a = 0, b = 0;
    int n = 0;
    // Unlike V, v takes a pointer for each value: two floats and the int make 3.
    EXPECT_EQ(3, sscan("x= 2 NaN 7", "x=%2v%d", &a, &b, &n));
    EXPECT_EQ(2.0f, a);
    EXPECT_TRUE(std::isnan(b));
    EXPECT_EQ(7, n);
    EXPECT_EQ(1, sscan("2 Na 7", "%2v%d", &a, &b, &n)); /* "Na" alone is no NaN: the scan stops */
    EXPECT_EQ(1, sscan("4 oops", "%2v", &a, &b));       /* a value that is not a number stops */
    EXPECT_EQ(4.0f, a);

    // Length 7 leaves out the terminating zero, so the stream ends right after the 9.
    FILE *f = fmemopen(const_cast<char *>("nan 8\n9"), 7, "r");
    float w[3] = {0, 0, 0};
    EXPECT_EQ(3, fscan(f, "%3V", w));
    std::fclose(f);
    EXPECT_TRUE(std::isnan(w[0]));
    EXPECT_EQ(9.0f, w[2]);

    EXPECT_EQ(-1, sscan("  ", "%3V", w));
    EXPECT_EQ(-1, sscan("5", "%2V", w)); /* input ends inside a vector */
    // The -1 does not undo what was stored before the input ended.
    EXPECT_EQ(5.0f, w[0]);
    // A suppressed vector takes no pointer and counts nothing.
    EXPECT_EQ(0, sscan("1 2 3", "%*2V"));
}

TEST_F(TolerantScanfTest, CommentLinesAreSkippedOnRequest) {
    char text[] = "# first\n   # second\n7 8";
    FILE *f = fmemopen(text, std::strlen(text), "r");
    int n = 0, m = 0;
    EXPECT_EQ(2, fscan(f, "%#%d%#%d", &n, &m));
    std::fclose(f);
    EXPECT_EQ(7, n);
    EXPECT_EQ(8, m);
    EXPECT_EQ(1, sscan("\n#c\n 9", "%#%d", &n));
    EXPECT_EQ(9, n);
    // Skipping comments is no conversion, so running out of input here gives 0 and not -1.
    EXPECT_EQ(0, sscan("# only a comment", "%#"));
}

TEST_F(TolerantScanfTest, RepeatedScanningOfOneText) {
    const char *text = "4 5";
    int position = 0, v = 0;
    EXPECT_EQ(1, sscan1(text, &position, "%d", &v));
    EXPECT_EQ(4, v);
    EXPECT_EQ(1, position);
    EXPECT_EQ(1, sscan1(text, &position, "%d", &v));
    EXPECT_EQ(5, v);
    EXPECT_EQ(3, position);
    EXPECT_EQ(-1, sscan1(text, &position, "%d", &v));
    EXPECT_EQ(3, position);
    // An offset behind the end of the three-character text must give -1 as well.
    position = 9;
    EXPECT_EQ(-1, sscan1(text, &position, "%d", &v));
}

TEST_F(TolerantScanfTest, OrdinaryConversionsTakeOnePointerOfTheirOwnType) {
    short h = 0;
    long l = 0;
    long long ll = 0;
    double d = 0;
    long double ld = 0;
    float f = 0;
    char word[8] = "", c = 0, set[8] = "";
    unsigned x = 0;
    int consumed = -1;
    // Ten values count; the suppressed %*d and %n do not. L means long long before d and long
    // double before f.
    EXPECT_EQ(10, sscan("12 -34 56 1.25 2.5 0.5 hello Z abcx 99 ff",
                        "%hd %ld %Ld %lf %Lf %hf %5s %c %[a-c]x %*d %n%x", &h, &l, &ll, &d, &ld, &f,
                        word, &c, set, &consumed, &x));
    EXPECT_EQ(12, h);
    EXPECT_EQ(-34, l);
    EXPECT_EQ(56, ll);
    EXPECT_EQ(1.25, d);
    EXPECT_EQ(2.5L, ld);
    EXPECT_EQ(0.5f, f);
    EXPECT_STREQ("hello", word);
    EXPECT_EQ('Z', c);
    EXPECT_STREQ("abc", set);
    // %n counts characters up to and including the blank after 99.
    EXPECT_EQ(39, consumed);
    EXPECT_EQ(0xffu, x);
    /* Literal text and "%%" between conversions. */
    int a = 0, b = 0;
    EXPECT_EQ(2, sscan("a=1%, b=2", "a=%d%%, b=%d", &a, &b));
    EXPECT_EQ(2, b);
    // The semicolon does not match the comma, so the scan stops after one value.
    EXPECT_EQ(1, sscan("a=1; b=2", "a=%d, b=%d", &a, &b));
    /* Input that ends before a conversion gives -1, also after values. */
    EXPECT_EQ(-1, sscan("7", "%d %d", &a, &b));
    EXPECT_EQ(7, a);
    FILE *stream = fmemopen(const_cast<char *>("1 2"), 3, "r");
    int third = 0;
    EXPECT_EQ(-1, fscan(stream, "%d %d %d", &a, &b, &third));
    std::fclose(stream);
    EXPECT_EQ(2, b);
    /* A mismatch stops the scan also before extended and suppressed conversions. */
    float v[2];
    EXPECT_EQ(0, sscan("y= 2 3", "x=%2V", v));
    EXPECT_EQ(0, sscan("x 5", "%*d %d", &a));
    EXPECT_EQ(0, sscan("5", "%*d\n"));
}

TEST_F(TolerantScanfTest, MalformedFormatsAreReportedNotRun) {
    int v = 0;
    for (const char *format : {"%d %q", "%[abc", "%M", "%5", "%3:2:1:0:9M"}) {
        clear_diag();
        v = 0;
        // Only the first format has a good conversion before the bad one, so it alone returns 1.
        EXPECT_EQ(format[1] == 'd' ? 1 : 0, sscan("3 4", format, &v)) << format;
        EXPECT_NE(std::string::npos, diag().find("invalid conversion")) << format;
    }
}

TEST_F(TolerantScanfTest, ImageConversionsReadPnmFiles) {
    const std::string grey = fixture("grey4x3.pgm"), colour = fixture("colour2x1.ppm");
    // The tables are global; zeroing them makes pictures without offsets in the format start at
    // the lower left corner.
    std::fill_n(gaiRuxScanfXll, RUX_SCANF_XLL_LEN, 0);
    std::fill_n(gaiRuxScanfYll, RUX_SCANF_XLL_LEN, 0);
    float plane[12];
    unsigned char bytes[6];
    int n = 0;
    const std::string text = grey + " " + grey + " 5";
    EXPECT_EQ(3, sscan(text.c_str(), "%4:3M%2:3:1:0m %d", plane, bytes, &n));
    EXPECT_EQ(9.0f, plane[0]);  /* bottom left */
    EXPECT_EQ(4.0f, plane[11]); /* top right   */
    // Rows run from the bottom up. Width 2, height 3 and x offset 1 cut 10 11, then 6 7, then 2 3.
    EXPECT_EQ((std::vector<unsigned char>{10, 11, 6, 7, 2, 3}),
              std::vector<unsigned char>(bytes, bytes + 6));
    EXPECT_EQ(5, n);

    /* Offsets from the tables, one entry per image conversion. */
    gaiRuxScanfXll[0] = 2;
    gaiRuxScanfYll[0] = 1;
    gaiRuxScanfXll[1] = -1;
    gaiRuxScanfYll[1] = 0;
    float corner[4], shifted[2];
    const std::string two = grey + " " + grey;
    EXPECT_EQ(2, sscan(two.c_str(), "%2:2M %2:1M", corner, shifted));
    // Offset 2, 1 starts in the third column of the second row from below.
    EXPECT_EQ((std::vector<float>{7, 8, 3, 4}), std::vector<float>(corner, corner + 4));
    // Offset -1 puts the first column outside the picture, where 0 is stored; the 9 follows.
    EXPECT_EQ((std::vector<float>{0, 9}), std::vector<float>(shifted, shifted + 2));

    char *name = nullptr;
    float r[2], g[2], b[2];
    // With "!" the file name comes first, as an allocated string the caller frees, then the three
    // colour planes. The explicit :0:0 wins over the tables, which still hold 2 and 1.
    EXPECT_EQ(4, sscan(colour.c_str(), "%2:1:0:0C!", &name, r, g, b));
    EXPECT_EQ(colour, name);
    std::free(name);
    EXPECT_EQ(30.0f, r[0]);
    EXPECT_EQ(1.0f, b[1]);

    clear_diag();
    // The picture that cannot be opened ends the scan, and only the 7 counts.
    EXPECT_EQ(1, sscan("7 no_such_image.pgm", "%d %2:2M", &n, plane));
    EXPECT_NE(std::string::npos,
              diag().find("unable to open file \"no_such_image.pgm\" (no data read)\n"));
    EXPECT_EQ(-1, sscan("   ", "%2:2M", plane));
}

TEST_F(TolerantScanfTest, GeometryOfImageConversions) {
    struct Case {
        const char *text;
        int count, a, x, y;
        const char *rest;
    };
    const Case cases[] = {
        {":5M", 2, 5, 0, 0, "M"},    {":5:-2M", 3, 5, -2, 0, "M"}, {":5:2:-7c!", 4, 5, 2, -7, "c!"},
        {"::3:4M", 4, 0, 3, 4, "M"}, {":M", 1, 0, 0, 0, "M"},      {":5:M", 2, 5, 0, 0, ":M"},
    };
    for (const Case &k : cases) {
        int count = -1, a = 0, x = 0, y = 0;
        const char *rest = parse3args(k.text, &count, &a, &x, &y);
        // The count is one more than the number of fields taken. An empty field, as in "::3:4M",
        // reads as 0 and counts; in ":5:M" the colon without a number stays in the rest.
        EXPECT_EQ(k.count, count) << k.text;
        EXPECT_EQ(k.a, a) << k.text;
        EXPECT_EQ(k.x, x) << k.text;
        EXPECT_EQ(k.y, y) << k.text;
        EXPECT_STREQ(k.rest, rest) << k.text;
    }
}

TEST_F(TolerantScanfTest, ExpandEvaluatesWidthsOfExtendedConversions) {
    char *out = expand_scan_fmt_str("%2*3:2V %(1+1)v %5d %*3V %4:3:0-1:2.7M %%v %M x%1.5:2m");
    // Only extended conversions with a width are evaluated: 2*3 becomes 6, 0-1 becomes -1, and 2.7
    // is cut to 2. The rest is copied as it stands.
    EXPECT_STREQ("%6:2V %2v %5d %*3V %4:3:-1:2M %%v %M x%1:2m", out);
    std::free(out);
}

TEST_F(TolerantScanfTest, AnalyzeDerivesThePinFormat) {
    char *rewritten = nullptr, *pins = nullptr;
    EXPECT_EQ(3, analyze_scanf_fmt(80, "%d %s %3V", &rewritten, &pins));
    // Numbers are rewritten to %f, and %s gets the length passed as first argument.
    EXPECT_STREQ("%f %80s %3V", rewritten);
    EXPECT_STREQ("s1t80f3", pins);
    std::free(rewritten);
    std::free(pins);

    EXPECT_EQ(10, analyze_scanf_fmt(20, "%ld\\n%5c%2v%*d%#%4:3M!%2:2c%[ab]", &rewritten, &pins));
    EXPECT_STREQ("%f\n%5c%2v%*f%#%4:3M!%2:2c%[ab]", rewritten);
    // The ten pins are one number, five characters, two numbers, file name and 4 * 3 floats for
    // M!, three planes of 2 * 2 bytes for c, and one text. The suppressed %*d adds none. The text
    // takes the 20 passed in, the file name keeps 80.
    EXPECT_STREQ("s1c5s2t80f12c4c4c4t20", pins);
    std::free(rewritten);
    std::free(pins);

    std::string huge;
    // 200 * 16000000 = 3.2e9 pins are more than a 32-bit int can count.
    for (int i = 0; i < 200; ++i) huge += "%16000000v";
    for (const char *bad : {"%q", "%d %[ab", "%M", huge.c_str()}) {
        rewritten = pins = nullptr;
        EXPECT_EQ(-1, analyze_scanf_fmt(80, bad, &rewritten, &pins)) << bad;
        EXPECT_EQ(nullptr, rewritten);
        EXPECT_EQ(nullptr, pins);
    }
}

} // namespace

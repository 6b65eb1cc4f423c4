/* Tests of writing data-picture files: round trips, option letters, sample clamping, comments and PostScript. */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "dap_fixture.h"

namespace {

using ruxtest::DapTest;

// Writes records and checks the result in two ways: by reading it back, and by comparing the raw
// bytes or option texts. The round trips cover pictures, vectors, texts and headers, including the
// changes that writing makes on purpose, such as clamped samples and added comment marks. The
// option test shows how the source-file line in the comment supplies the path pieces. The last
// test has Ghostscript render the PostScript and samples the image it produces.
class DapWriteTest : public DapTest {};

// The samples are copied out, so the result outlives the record. A record that is no picture gives
// an empty vector.
std::vector<float> channel(Dap_t *d, int c) {
    float *p[3] = {nullptr, nullptr, nullptr};
    int w = 0, h = 0;
    if (!RefPic(d, &w, &h, &p[0], &p[1], &p[2], nullptr)) return {};
    return std::vector<float>(p[c], p[c] + w * h);
}

std::string comment_of(Dap_t *d) {
    char *text = nullptr;
    return RefPic(d, nullptr, nullptr, nullptr, nullptr, nullptr, &text) ? text : "<none>";
}

TEST_F(DapWriteTest, GreyPictureRoundTripKeepsRowsAndTruncates) {
    float grey[6] = {0, 1.7f, 254.9f, 255.4f, 300, -3};
    Dap_t *d = NewPic(3, 2, grey, grey, grey, const_cast<char *>("#hello"));
    int code = 0;
    Dap_t *back = round_trip(d, "grey.pgm", &code);
    EXPECT_EQ(code, DAP_MONO);
    // Fractions are cut, not rounded, so 1.7 becomes 1 and 254.9 becomes 254. Values outside the
    // byte range are clamped: 300 gives 255 and -3 gives 0.
    EXPECT_EQ(channel(back, 0), (std::vector<float>{0, 1, 254, 255, 255, 0}));
    EXPECT_EQ(comment_of(back), "#hello");
    /* The first file row is the last row in memory. */
    const std::string file = get("grey.pgm");
    // The header takes 19 bytes, with the NUL after "#hello" as one of them, so byte 19 is the
    // first sample. It belongs to the second row, where 255.4 was written as 0xff.
    EXPECT_EQ(file.substr(0, 20), std::string("#hello\0\nP5\n3 2\n255\n", 19) + '\xff');
    EXPECT_EQ(file.substr(19, 6), std::string("\xff\xff\0\0\x01\xfe", 6));
    FreeDap(d);
    FreeDap(back);
}

TEST_F(DapWriteTest, ColourPictureRoundTripAndNegativeSamplesWriteZero) {
    float r[2] = {-3, 10}, g[2] = {20, 254.99f}, b[2] = {30, 255};
    Dap_t *d = NewPic(2, 1, r, g, b, nullptr);
    int code = 0;
    Dap_t *back = round_trip(d, "colour.ppm", &code);
    EXPECT_EQ(code, DAP_RGB);
    EXPECT_EQ(channel(back, 0), (std::vector<float>{0, 10}));
    EXPECT_EQ(channel(back, 1), (std::vector<float>{20, 254}));
    EXPECT_EQ(channel(back, 2), (std::vector<float>{30, 255}));
    FreeDap(d);
    FreeDap(back);

    char *buffer = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buffer, &size);
    const float grey[2] = {-3, 12.9f};
    EXPECT_EQ(WritePgmData(fp, 2, 1, grey), 1);
    EXPECT_EQ(WritePpmData(fp, 2, 1, r, g, b), 1);
    std::fclose(fp);
    // The first two bytes are the grey picture: -3 becomes 0 and 12.9 becomes 12. Then come the
    // colour pixels one by one, 0 20 30 and 10 254 255. The length is given because the data holds
    // NUL bytes.
    EXPECT_EQ(std::string(buffer, size), std::string("\0\x0c\0\x14\x1e\x0a\xfe\xff", 8));
    std::free(buffer);
}

TEST_F(DapWriteTest, CommentEndingInNewlineGainsHashOnceThenStays) {
    float grey[1] = {7};
    Dap_t *d = NewPic(1, 1, grey, grey, grey, const_cast<char *>("#abc\n#def\nghi\n"));
    Dap_t *once = round_trip(d, "once.pgm");
    // Each line must start with "#" for the reader, so "ghi" gains "# ", and so does the empty
    // line after the last newline. On the second trip every line already has its mark and nothing
    // is added.
    EXPECT_EQ(comment_of(once), "#abc\n#def\n# ghi\n# ");
    Dap_t *twice = round_trip(once, "twice.pgm");
    EXPECT_EQ(comment_of(twice), comment_of(once));
    EXPECT_EQ(channel(twice, 0), std::vector<float>{7});
    for (Dap_t *x : {d, once, twice}) FreeDap(x);

    /* An empty comment leaves only its NUL before the tag. */
    Dap_t *bare = NewPic(1, 1, grey, grey, grey, const_cast<char *>(""));
    int code = 0;
    Dap_t *back = round_trip(bare, "bare.pgm", &code);
    EXPECT_EQ(code, DAP_MONO);
    EXPECT_EQ(comment_of(back), "");
    FreeDap(bare);
    FreeDap(back);
}

TEST_F(DapWriteTest, VectorTextAndHeaderRoundTrips) {
    // These values are exact in binary and have short decimal forms, so the test can demand
    // equality after the trip through text.
    float v[3] = {1.5f, -2.25f, 1000};
    Dap_t *vec = NewVec(3, v, const_cast<char *>("some values"));
    int code = 0;
    Dap_t *back = round_trip(vec, "v.dap", &code);
    EXPECT_EQ(code, DAP_VEC);
    int n = 0;
    float *values = nullptr;
    char *text = nullptr;
    ASSERT_NE(RefVec(back, &n, &values, &text), nullptr);
    EXPECT_EQ(std::vector<float>(values, values + n), std::vector<float>(v, v + 3));
    EXPECT_STREQ(text, "some values");
    FreeDap(vec);
    FreeDap(back);

    for (int kind : {DAP_TXT, DAP_HDR1, DAP_HDR2, DAP_HDR3}) {
        Dap_t *t = NewTxt(const_cast<char *>("line one\nline two"));
        SetDapType(t, kind);
        Dap_t *copy = round_trip(t, "t.dap", &code);
        EXPECT_EQ(code, kind);
        EXPECT_EQ(iGetDapType(copy), kind);
        // For these two kinds only the format code survives the trip: the head comes back without
        // a text element.
        if (kind == DAP_HDR2 || kind == DAP_HDR3) {
            EXPECT_EQ(copy->psNext, nullptr);
        } else {
            ASSERT_NE(copy->psNext, nullptr);
            EXPECT_STREQ(static_cast<char *>(copy->psNext->pData), "line one\nline two");
        }
        FreeDap(t);
        FreeDap(copy);
    }
}

TEST_F(DapWriteTest, OptionLettersWritePiecesOfAPicture) {
    float grey[6] = {1, 2, 3, 4, 5, 6};
    Dap_t *d = NewPic(3, 2, grey, grey, grey, const_cast<char *>("#note\n"));
    ASSERT_EQ(SetSourceFile(d, "pics", "img007", "pgm"), d);
    // The source line is appended to the existing comment, and the directory gains a closing
    // slash.
    EXPECT_EQ(comment_of(d), "#note\n#@FILE: pics/ img007 pgm");
    // The letters are handled from left to right and the pieces joined without a separator. "<"
    // writes the name without its end digits and also affects a later F, so "<F" gives "img"
    // followed by "pics/img.pgm". "#xyz" gives the count 6, then 3, 2 and 1.
    const std::pair<const char *, std::string> cases[] = {
        {"/", "pics/"},
        {"?", "img007"},
        {"!", "pgm"},
        {"$", "007"},
        {"F", "pics/img007.pgm"},
        {"<F", "imgpics/img.pgm"},
        {"#xyz", "6321"},
        {"M", "P5"},
        {"T", "#note\n#@FILE: pics/ img007 pgm"},
    };
    for (const auto &[options, expected] : cases)
        EXPECT_EQ(written(d, options), expected) << options;
    EXPECT_EQ(diag(), "");

    /* Without the source-file line: the warning, then empty names. */
    StripComments(d);
    EXPECT_EQ(comment_of(d), "#@FILE: pics/ img007 pgm");
    // Null names remove the source line, and the comment falls back to the bare "#".
    SetSourceFile(d, nullptr, nullptr, nullptr);
    EXPECT_EQ(comment_of(d), "#");
    EXPECT_EQ(written(d, "F"), "");
    EXPECT_EQ(diag(), "Warning: could not find location info in pnm-header!\n");
    AppendComment(d, "#more\n");
    // The new text is joined directly to the old "#", without a newline between them.
    EXPECT_EQ(comment_of(d), "##more\n");
    FreeDap(d);
}

TEST_F(DapWriteTest, EpsPictureRendersItsGreyLevels) {
    if (std::system("command -v gs > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    /* Bottom row 0 and 80, top row 160 and 255. */
    float grey[4] = {0, 80, 160, 255};
    Dap_t *d = NewPic(2, 2, grey, grey, grey, nullptr);
    const std::string eps = written(d, "e");
    // The text searched for is 10 characters long, so it must stand at the very end of the output.
    EXPECT_EQ(eps.rfind("\nshowpage\n"), eps.size() - 10);
    put("pic.eps", eps);
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pgmraw -r18 -o " + path("pic.pgm") +
        " " + path("pic.eps");
    ASSERT_EQ(std::system(command.c_str()), 0);
    /* The rendered PGM: tag, comment lines, sizes, maximum, samples. */
    const std::string pgm = get("pic.pgm");
    // Reading starts after the two characters of the tag.
    size_t at = 2;
    int numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // A "#" moves to the end of its line, and the newline found there is then skipped as white
        // space. Comment lines may thus stand before any of the three numbers.
        while (at < pgm.size() &&
               (std::isspace(static_cast<unsigned char>(pgm[at])) || pgm[at] == '#'))
            at = pgm[at] == '#' ? pgm.find('\n', at) : at + 1;
        numbers[k] = std::atoi(pgm.c_str() + at);
        at = pgm.find_first_not_of("0123456789", at);
    }
    const int w = numbers[0], h = numbers[1];
    // One white-space character follows the maximum, then one byte per pixel, and nothing may
    // remain after that.
    ASSERT_EQ(pgm.size(), at + 1 + static_cast<size_t>(w) * h);
    const std::string px = pgm.substr(at + 1);
    /* Rendered rows run from the top: quadrant centres. */
    const auto pixel = [&](int x, int y) {
        // Without the cast to unsigned char, 160 and 255 would turn negative where char is signed.
        return static_cast<int>(static_cast<unsigned char>(px[y * w + x]));
    };
    // Row 0 in memory is the bottom of the image, so its values 0 and 80 are looked up at three
    // quarters of the height. Quadrant centres stay clear of the edges, and the tolerance of 2
    // allows for rounding in the rendering.
    EXPECT_NEAR(pixel(w / 4, 3 * h / 4), 0, 2);
    EXPECT_NEAR(pixel(3 * w / 4, 3 * h / 4), 80, 2);
    EXPECT_NEAR(pixel(w / 4, h / 4), 160, 2);
    EXPECT_NEAR(pixel(3 * w / 4, h / 4), 255, 2);
    FreeDap(d);
}

} // namespace

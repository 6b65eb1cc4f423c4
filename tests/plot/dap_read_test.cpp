/* Tests of reading data-picture files: header comments, texts, and malformed or cut input. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dap_fixture.h"

namespace {

using ruxtest::DapTest;

// Feeds hand-made bytes to iReadDap and to the separate header and data readers, then looks at the
// returned code, the record and the diagnostics. Good input gives a negative format code such as
// DAP_MONO, and refused input gives 0. Most cases come from memory streams, while a few go through
// real files, where the size can be known beforehand. The record is created empty before each read
// and freed by the test whether or not the read succeeds.
class DapReadTest : public DapTest {
protected:
    /* Reads bytes from memory (a stream that cannot tell its size). */
    static int read_bytes(const std::string &bytes, Dap_t *d) {
        FILE *fp = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
        const int code = iReadDap(fp, d);
        std::fclose(fp);
        return code;
    }
};

TEST_F(DapReadTest, BangDropsTheRestOfTheFirstLineThatHasOne) {
    // One line at most is shortened. In the first two cases line one has a "!", so the "!" in line
    // two survives; in the third case line one has none, and "#x!y" becomes "#x".
    const std::pair<std::string, std::string> cases[] = {
        {"#!secret\n#x!y\n", "#\n#x!y\n"},
        {"#a!b\n#c!d\n", "#a\n#c!d\n"},
        {"#plain\n#x!y\n", "#plain\n#x\n"},
        {"#@FILE: d/ n s\n", "#@FILE: d/ n s\n"},
    };
    for (const auto &[lines, expected] : cases) {
        // The explicit length of 14 keeps the NUL that ends the comment; without it the string
        // would stop there and lose the picture.
        const std::string file = lines + std::string("\0\nP5\n1 1\n255\n\x07", 14);
        Dap_t *d = psAppendListEl(nullptr, 0, 0);
        EXPECT_EQ(read_bytes(file, d), DAP_MONO) << lines;
        char *comment = nullptr;
        float *grey = nullptr;
        ASSERT_NE(RefPic(d, nullptr, nullptr, &grey, nullptr, nullptr, &comment), nullptr);
        EXPECT_EQ(std::string(comment), expected);
        EXPECT_EQ(grey[0], 7.0f);
        FreeDap(d);
    }
}

TEST_F(DapReadTest, PlainPnmWithCommentAfterTheTag) {
    const std::string file =
        std::string("P6\n# made by hand\n2 1\n255\n", 26) + "\x01\x02\x03\x04\x05\x06";
    put("plain.ppm", file);
    int code = 0;
    Dap_t *d = read("plain.ppm", &code);
    EXPECT_EQ(code, DAP_RGB);
    float *r = nullptr, *g = nullptr, *b = nullptr;
    char *comment = nullptr;
    ASSERT_NE(RefPic(d, nullptr, nullptr, &r, &g, &b, &comment), nullptr);
    EXPECT_STREQ(comment, "# made by hand\n");
    // The samples are interleaved, so pixel 0 is 1, 2, 3 and pixel 1 is 4, 5, 6. That puts 4 in
    // r[1] and 3 in b[0].
    EXPECT_EQ(r[1], 4.0f);
    EXPECT_EQ(b[0], 3.0f);
    FreeDap(d);

    /* Asked for "ppm" with one plane thrice, each pixel is averaged. */
    FILE *fp = fmemopen(const_cast<char *>(file.data()), file.size(), "r");
    char text[DAP_COMMENT_LEN], tag[3];
    int w = 0, h = 0, max = 0;
    ASSERT_EQ(iReadPxmHeader(fp, text, &w, &h, tag, &max), DAP_RGB);
    EXPECT_STREQ(tag, "P6");
    float grey[2] = {0, 0};
    // Passing the same plane three times asks for grey: (1 + 2 + 3) / 3 = 2 and (4 + 5 + 6) / 3 =
    // 5. The header must be read first, since it leaves the stream at the first sample.
    EXPECT_EQ(iReadPxmData(fp, "ppm", w, h, 0, 0, w, h, grey, grey, grey), 1);
    std::fclose(fp);
    EXPECT_NEAR(grey[0], 2.0f, 1e-3);
    EXPECT_NEAR(grey[1], 5.0f, 1e-3);
}

TEST_F(DapReadTest, TextWithoutFinalNulIsReadToTheEnd) {
    Dap_t *d = psAppendListEl(nullptr, 0, 0);
    EXPECT_EQ(read_bytes("T1\nno terminator", d), DAP_TXT);
    char *text = nullptr;
    ASSERT_NE(RefTxt(d, &text), nullptr);
    EXPECT_STREQ(text, "no terminator");
    FreeDap(d);
}

TEST_F(DapReadTest, MalformedHeadersAndCutDataReturnZero) {
    // The cases range from missing or unknown tags to bad sizes, bad maxima and too little data. A
    // blank between 255 and its newline is already an error. The size 65536 x 65536 is 2^32
    // samples, which wraps to 0 in 32 bits and must not pass as an empty picture. The vector "3
    // 1.0 2.0" announces three values and holds two. Entries with a NUL inside carry an explicit
    // length.
    const std::string cases[] = {
        "",
        "P",
        "Px\n",
        "P5x",
        "Q9\n",
        "#only a comment\n",
        std::string("P5\n0 1\n255\n\0", 12),
        "P5\n-2 2\n255\nabcd",
        "P5\n2 2\n256\nabcdefgh",
        "P5\n2 2\n0\nabcd",
        "P5\n2 2\n255 \nabcd",
        "P5\n2 2\n255",
        "P5\n2 x\n255\nabcd",
        "P5\n65536 65536\n255\nabcd",
        "P6\n2 2\n255\n\x01\x02\x03",
        "P5\n3 3\n255\nab",
        std::string("V1\ntext\0 3 1.0 2.0", 18),
        std::string("V1\ntext\0 -1", 11),
        std::string("V1\ntext\0 2147483647 1", 21),
        "V1\nno nul 2 1 2",
    };
    for (const std::string &bytes : cases) {
        Dap_t *d = psAppendListEl(nullptr, 0, 0);
        EXPECT_EQ(read_bytes(bytes, d), 0) << bytes;
        FreeDap(d);
    }
    EXPECT_NE(diag().find("Error in pnm-header: no newline after range parameter!\n"),
              std::string::npos);

    /* A plain file that holds fewer samples than announced. */
    put("cut.pgm", "P5\n100 100\n255\nshort");
    int code = -1;
    Dap_t *d = read("cut.pgm", &code);
    EXPECT_EQ(code, 0);
    FreeDap(d);
    EXPECT_EQ(iReadDap(stdin, nullptr), 0);
    EXPECT_NE(diag().find("illegal Dap_t - argument: NULL pointer!"), std::string::npos);
}

TEST_F(DapReadTest, LongCommentIsCutWithAWarning) {
    // The comment line exceeds DAP_COMMENT_LEN, but the rest of it must still be consumed so that
    // the tag behind it is found and DAP_MONO returned.
    const std::string line = "#" + std::string(5000, 'c') + "\n";
    const std::string file = line + std::string("\0\nP5\n1 1\n255\nA", 14);
    FILE *fp = fmemopen(const_cast<char *>(file.data()), file.size(), "r");
    // The 16 extra bytes act as a guard: text and NUL together may fill DAP_COMMENT_LEN bytes, and
    // the "z" just after them must survive.
    std::vector<char> comment(DAP_COMMENT_LEN + 16, 'z');
    EXPECT_EQ(iReadPxmHeader(fp, comment.data(), nullptr, nullptr, nullptr, nullptr), DAP_MONO);
    std::fclose(fp);
    EXPECT_EQ(std::string(comment.data()).size(), static_cast<size_t>(DAP_COMMENT_LEN - 1));
    EXPECT_EQ(comment[DAP_COMMENT_LEN], 'z');
    EXPECT_NE(diag().find("comment longer than"), std::string::npos);
}

} // namespace

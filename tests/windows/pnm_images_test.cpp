/* Tests of the PGM and PPM writers and readers. */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"
#include "stream_capture.h"

namespace {

using ruxtest::RuxTest;

using ruxtest::written_by;

/* A plain temporary file holding bytes, positioned at its start. */
FILE *file_with(const std::string &bytes) {
    // std::tmpfile gives a file without a name that goes away when it is closed, so the tests
    // clean up with fclose alone.
    FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // An update stream needs a repositioning between writing and reading. Without it the reader
    // would also start at the end of the bytes just written.
    std::rewind(f);
    return f;
}

// Opens a stored picture for binary reading. The caller closes it, and gets null if the file
// cannot be opened.
FILE *fixture(const char *name) {
    return std::fopen((std::string(RUX_TEST_DATA) + "/" + name).c_str(), "rb");
}

std::string temp_dir() {
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal. The result points into the same array and is copied into the returned string before
    // the array goes away.
    char templ[] = "/tmp/rux_pnm_XXXXXX";
    return mkdtemp(templ);
}

class PnmTest : public RuxTest {};

TEST_F(PnmTest, FloatPlaneIsWrittenTopRowFirstAndClippedToBytes) {
    /* Bottom row (0, 300), top row (-5, 254.7). */
    const float plane[4] = {0.0f, 300.0f, -5.0f, 254.7f};
    const std::string out = written_by(
        [&](FILE *s) { EXPECT_EQ(1, rux_fprint_float_pgm(s, "made here", plane, 2, 2)); });
    // The second row of the plane comes out first: -5 becomes 0 and 254.7 loses its fraction to
    // give 254. Then 0 stays 0 and 300 is limited to 255. The length 4 is given because the pixels
    // contain zero bytes, at which a plain C string would end.
    EXPECT_EQ(std::string("P5\n#made here\n2 2\n255\n") + std::string("\x00\xfe\x00\xff", 4), out);
}

TEST_F(PnmTest, ColourPlanesAreInterleavedAndNanBecomesWhite) {
    const float red[2] = {1.9f, std::numeric_limits<float>::quiet_NaN()}; /* bottom, top */
    const float green[2] = {2.0f, 255.49f};
    const float blue[2] = {3.0f, 255.5f};
    // The planes are one pixel wide and two high, so element 1 of each is the top pixel and is
    // written first: NaN, 255.49 and 255.5 all give 255. The bottom pixel follows as 1, 2, 3, with
    // 1.9 cut down and not rounded to 2.
    const std::string out = written_by(
        [&](FILE *s) { EXPECT_EQ(1, rux_fprint_float_ppm(s, nullptr, red, green, blue, 1, 2)); });
    EXPECT_EQ(std::string("P6\n1 2\n255\n") + std::string("\xff\xff\xff\x01\x02\x03", 6), out);
}

TEST_F(PnmTest, CommentLinesCannotEndTheHeader) {
    const unsigned char v = 7;
    const std::string out =
        written_by([&](FILE *s) { rux_fprint_byte_pgm(s, "one\n255\ntwo", &v, 1, 1); });
    EXPECT_EQ(std::string("P5\n#one\n#255\n#two\n1 1\n255\n\x07"), out);
}

TEST_F(PnmTest, InvalidSizesWriteNothing) {
    const float v = 1;
    // A zero width, a negative height and a width of 2097152. The plane behind them is a single
    // float, so a writer that accepted the last size would read far past it.
    for (auto [w, h] : {std::pair{0, 1}, std::pair{1, -1}, std::pair{1 << 21, 1}}) {
        // Emptied in each round, otherwise the message from the previous size would satisfy the
        // search below.
        clear_diag();
        const std::string out =
            written_by([&](FILE *s) { EXPECT_EQ(-1, rux_fprint_float_pgm(s, nullptr, &v, w, h)); });
        EXPECT_EQ("", out);
        EXPECT_NE(std::string::npos, diag().find("invalid image size")) << w << "x" << h;
    }
}

TEST_F(PnmTest, FilesRoundTripPlainAndCompressed) {
    const std::string dir = temp_dir();
    const unsigned char r[6] = {1, 2, 3, 4, 5, 6}, g[6] = {10, 20, 30, 40, 50, 60},
                        b[6] = {0, 255, 7, 8, 9, 11};
    for (const std::string &name : {dir + "/c.ppm", dir + "/z.ppm.gz"}) {
        ASSERT_EQ(1, write_ppm_file8(name.c_str(), "c", r, g, b, 3, 2)) << name;
        int pipe = 0;
        // For c.ppm the search finds nothing and the whole name is kept. For z.ppm.gz this gives
        // z.ppm, a name that was not written, so the open below succeeds only by finding the
        // compressed file. That is the case in which pipe must be 1.
        const std::string plain = name.substr(0, name.find(".gz"));
        FILE *f = rux_fopen1(plain.c_str(), "r", &pipe);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(name != plain, pipe == 1);
        unsigned char r2[6], g2[6], b2[6];
        EXPECT_EQ(0, rux_read_pnm_file8(f, 3, 2, 0, 0, r2, g2, b2));
        // The close takes the flag that the open filled in, because a stream from a pipe is closed
        // differently from a plain file.
        rux_fclose1(f, pipe);
        EXPECT_EQ(std::vector<unsigned char>(r, r + 6), std::vector<unsigned char>(r2, r2 + 6));
        EXPECT_EQ(std::vector<unsigned char>(g, g + 6), std::vector<unsigned char>(g2, g2 + 6));
        EXPECT_EQ(std::vector<unsigned char>(b, b + 6), std::vector<unsigned char>(b2, b2 + 6));
        // The directory must be empty before the rmdir at the end can remove it.
        std::remove(name.c_str());
    }
    // The parent directory does not exist, so the writer reports -1 although it was given no
    // pixels at all.
    EXPECT_EQ(-1, write_pgm_file((dir + "/missing/x.pgm").c_str(), nullptr, nullptr, 1, 1));
    rmdir(dir.c_str());
}

/* The fixture is 4 by 3, top row 1 2 3 4, then 5 6 7 8, bottom row 9 10 11 12. */
TEST_F(PnmTest, AFifoWhoseReaderGoesAwayFailsTheWrite) {
    /* The picture is larger than the pipe holds: the writer waits for the
     * reader, which reads a little and goes away. The writer must come back
     * with -1, not end the process by SIGPIPE. */
    const std::string dir = temp_dir();
    const std::string path = dir + "/image.pgm";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A non-blocking open for reading returns at once even though no writer is there yet. A
    // blocking one would wait here forever, since the writer is started further down in this same
    // thread.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::thread leaving([reader] {
        // Gives the writer time to fill the pipe and block, so that the reader leaves in the
        // middle of a write and not before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        char some[64];
        (void)!read(reader, some, sizeof some);
        // This is the only read end. Once it is closed, the blocked write fails with EPIPE and the
        // system raises SIGPIPE for the writing thread.
        close(reader);
    });
    const int w = 1000, h = 1000;
    // One million bytes, against the 64 KiB a Linux pipe holds by default. The cast comes before
    // the product so that it is formed in size_t.
    const std::vector<unsigned char> plane(static_cast<size_t>(w) * h, 7);
    const int result = write_pgm_file8(path.c_str(), nullptr, plane.data(), w, h);
    // Joined before anything is checked, as destroying a thread that is still joinable ends the
    // process.
    leaving.join();
    EXPECT_EQ(result, -1);
    // A writer that merely blocks SIGPIPE during the write could leave the signal pending, and it
    // would strike as soon as the signal is unblocked. The pending set must therefore not contain
    // it afterwards.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

TEST_F(PnmTest, OffsetsPlaceAndClipThePicture) {
    struct Case {
        int w, h, ox, oy;
        std::vector<float> want; /* bottom row first */
    };
    // Pixel (x, y) of the target takes file pixel (x + ox, y + oy), with y counted from the
    // bottom, and 0 where the file has none. In the 5 by 4 case with offsets -1 and 1, the bottom
    // row takes file row 1 moved right by one, 0 5 6 7 8, the next row 0 1 2 3 4, and the two
    // above lie outside the file.
    const Case cases[] = {
        {2, 3, 1, 0, {10, 11, 6, 7, 2, 3}},  /* file columns 1 and 2         */
        {2, 3, -1, 0, {0, 9, 0, 5, 0, 1}},   /* shifted one column right     */
        {2, 2, 2, 1, {7, 8, 3, 4}},          /* upper right corner           */
        {3, 2, 0, -1, {0, 0, 0, 9, 10, 11}}, /* shifted one row up           */
        {5, 4, -1, 1, {0, 5, 6, 7, 8, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 2, 4, 0, {0, 0, 0, 0}}, /* no overlap: cleared          */
        {2, 2, -2, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        FILE *f = fixture("grey4x3.pgm");
        ASSERT_NE(nullptr, f);
        // Starts at -1, a value not in the wanted results, so a pixel the reader skips is told
        // apart from one it cleared to 0.
        std::vector<float> plane(c.want.size(), -1.0f);
        EXPECT_EQ(0, rux_read_pnm_file(f, c.w, c.h, c.ox, c.oy, plane.data(), nullptr, nullptr));
        std::fclose(f);
        EXPECT_EQ(c.want, plane) << c.w << "x" << c.h << " at " << c.ox << "," << c.oy;
    }
}

TEST_F(PnmTest, ColourFileIntoOneGreyPlaneAverages) {
    FILE *f = fixture("colour2x1.ppm");
    float grey[2];
    // With null for the second and third plane, the three colours of a pixel are averaged into the
    // first.
    EXPECT_EQ(0, rux_read_pnm_file(f, 2, 1, 0, 0, grey, nullptr, nullptr));
    std::fclose(f);
    EXPECT_FLOAT_EQ(181 * 0.333333333f, grey[0]);
    EXPECT_FLOAT_EQ(256 * 0.333333333f, grey[1]);

    f = fixture("colour2x1.ppm");
    unsigned char bytes[2];
    EXPECT_EQ(0, rux_read_pnm_file8(f, 2, 1, 0, 0, bytes, nullptr, nullptr));
    std::fclose(f);
    // The byte reader drops the fraction: 181 / 3 = 60.33 gives 60 and 256 / 3 = 85.33 gives 85.
    EXPECT_EQ(60, bytes[0]);
    EXPECT_EQ(85, bytes[1]);
}

TEST_F(PnmTest, BrokenHeadersAreRefusedAndLeaveTheTargetUntouched) {
    const std::string cases[] = {
        std::string("P5\n2 2\n255 \x01\x02\x03\x04", 15), /* blank instead of a line end */
        "P5\n0 2\n255\n",                                 /* zero width                  */
        "P5\n-2 2\n255\n\x01\x02",                        /* negative width              */
        "P5\n3 3\n255\n\x01\x02",                         /* larger than the file        */
        "P5\n2\n",                                        /* sizes missing               */
        "",                                               /* empty file                  */
        "P5\n99999999 99999999\n255\n",                   /* beyond any sane size        */
    };
    for (const std::string &bytes : cases) {
        clear_diag();
        FILE *f = file_with(bytes);
        // The sevens show whether a refused header let any pixel through.
        float plane[4] = {7, 7, 7, 7};
        EXPECT_EQ(-1, rux_read_pnm_file(f, 2, 2, 0, 0, plane, nullptr, nullptr));
        std::fclose(f);
        EXPECT_NE(std::string::npos,
                  diag().find("read_pnmfile\"):\nError in file header (no data read)!\n"))
            << bytes << "|" << diag();
        for (float v : plane) EXPECT_EQ(7.0f, v);
    }
    // A tab after 255 is refused like the blank above, here for a colour file and the byte reader,
    // whose message carries its own name.
    FILE *f = file_with("P6\n1 1\n255\t\x01\x02\x03");
    unsigned char b[1] = {9};
    EXPECT_EQ(-1, rux_read_pnm_file8(f, 1, 1, 0, 0, b, nullptr, nullptr));
    std::fclose(f);
    EXPECT_NE(std::string::npos, diag().find("read_pnmfile8"));
    EXPECT_EQ(9, b[0]);
}

TEST_F(PnmTest, OtherMagicLeavesThePlanesUntouched) {
    FILE *f = file_with("P4\n1 1\n255\n\x01");
    float plane[1] = {5};
    // An unsupported magic number is not treated as a broken header: the result is 0 instead of -1
    // and no message appears, so only the unchanged plane tells that nothing was read.
    EXPECT_EQ(0, rux_read_pnm_file(f, 1, 1, 0, 0, plane, nullptr, nullptr));
    std::fclose(f);
    EXPECT_EQ(5.0f, plane[0]);
    EXPECT_EQ("", diag());
}

} // namespace

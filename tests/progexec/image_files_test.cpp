/* Tests of the image files of the package "file" through scripts: PNM and JPEG read bottom-up in three colour spaces, sizes, PGM and PPM written, and the refusals. */
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "file_fixtures.h"

namespace {

// Compiles and runs scripts that use the package "file". Scripts and expected texts write $D for
// the temporary directory, whose path differs from run to run.
class ImageFiles : public comptest::ProgramTest {
protected:
    // The result tells only whether the source compiled. A script that ended with an error also
    // gives true, so callers look at prog->status, errtype() and errtext().
    bool run(const std::string &body) {
        std::string source = "#import file\n" + body;
        // The search starts from the beginning after each replacement, so it ends only because the
        // directory path does not itself contain $D.
        for (size_t at = source.find("$D"); at != std::string::npos; at = source.find("$D"))
            source.replace(at, 2, dir.path());
        if (!compile(source.c_str())) return false;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
    /* The bytes of a byte variable. */
    std::vector<int> bytes(const char *name) const {
        // The size is taken from the variable's run-time dimension and the bytes are copied, so
        // the result stays valid when another script is run.
        const int v = var(name);
        const int n = *prog->statics->dim_loc[v];
        const auto *data = reinterpret_cast<const unsigned char *>(*prog->statics->adr_loc[v]);
        return std::vector<int>(data, data + n);
    }
    // A std::string must not be built from a null pointer, so a missing error type is turned into
    // an empty string.
    std::string errtype() const { return rux_prog_errtype() ? rux_prog_errtype() : ""; }
    std::string errtext() const { return rux_prog_errtext() ? rux_prog_errtext() : ""; }
    // Puts the directory into an expected message in the same way run() does for the script, so
    // both name the same path.
    std::string sub(std::string text) const {
        for (size_t at = text.find("$D"); at != std::string::npos; at = text.find("$D"))
            text.replace(at, 2, dir.path());
        return text;
    }
    // gtest makes a new fixture object for every test, so each test has its own directory and
    // files.
    ruxtest::TempDir dir;
};

/* Scripts cannot yet keep a returned array in a variable, so new images
 * are taken from the C entry of read_image. */
std::vector<int> read_new(const std::string &path, int colorspace) {
    // The function gets dims + 1: dims[1] is the length of the path with its closing zero, and
    // dims[0], just before the pointer it receives, is where it reports the size of the image.
    int dims[3] = {0, static_cast<int>(path.size()) + 1, 0};
    int32_t space = colorspace;
    void *args[2] = {const_cast<char *>(path.c_str()), &space};
    unsigned char *image = _2_read_image(dims + 1, args);
    // A refused read returns null and gives an empty vector. The image belongs to the caller, and
    // free accepts null.
    std::vector<int> out(image, image + (image != nullptr ? dims[0] : 0));
    free(image);
    return out;
}

// The file stores the top row first, so the rows 1 2 and 3 4 arrive as 3, 4, 1, 2. A grey pixel is
// repeated three times for colour output. Turning colour into mono rounds down: white gives 254
// and (1, 1, 1) gives 0.
TEST_F(ImageFiles, PnmPixelsArriveBottomUpInEachColourSpace) {
    dir.write("g.PGM", std::string("P5\n2 2\n255\n\x01\x02\x03\x04", 15));
    dir.write("c.ppm", std::string("P6\n1 1\n255\n\x0a\x14\x1f", 14));
    dir.write("w.pnm", std::string("P6\n2 1\n255\n\xff\xff\xff\x01\x01\x01", 17));
    // A comment after the magic number, and the sizes on one line with the maximum, must be
    // accepted as a header too.
    dir.write("k.pgm", std::string("P5 # made by hand\n1 1 255\n\x07", 27));
    const struct {
        const char *file;
        int colorspace;
        std::vector<int> expected;
    } cases[] = {
        {"g.PGM", 1, {3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}},
        {"g.PGM", 0, {3, 4, 1, 2}},
        {"c.ppm", 0, {20}},
        {"c.ppm", 2, {10, 20, 31}},
        {"w.pnm", 0, {254, 0}},
        {"k.pgm", 1, {7, 7, 7}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_new(dir / c.file, c.colorspace), c.expected) << c.file << c.colorspace;
    ASSERT_TRUE(
        run("int w[1], h[1]; byte buf[6]; peek_image(\"$D/g.PGM\", w, h);"
            "read_image(\"$D/k.pgm\", buf, I_MONO);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << errtext();
    EXPECT_EQ(value("w"), 2);
    EXPECT_EQ(value("h"), 2);
    // Here the image goes into an array of the script. Its single pixel fills the first element,
    // and the other five keep their zeros.
    EXPECT_EQ(bytes("buf"), (std::vector<int>{7, 0, 0, 0, 0, 0}));
}

// Some cases name files that do not exist and still expect a complaint about the suffix or the
// colour space. This fixes the order of the checks: the arguments come first, then access to the
// file, then its header and data.
TEST_F(ImageFiles, ReadRefusalsRaiseBeforeAnythingIsKept) {
    // The header announces four pixels, but only two follow.
    dir.write("t.pgm", std::string("P5\n2 2\n255\n\x01\x02", 13));
    // The product of the sizes is 10,000,000,000, which does not fit into 32 bits. The header
    // itself has to be refused, before the product is used for anything.
    dir.write("h.pgm", "P5\n100000 100000\n255\n");
    // A maximum of 65535 means two bytes per sample, and the reader accepts only the one-byte
    // form.
    dir.write("m.pgm", "P5\n1 1\n65535\n\x01\x02");
    // P3 holds its pixels as decimal text, not as bytes, and is refused like a damaged header.
    dir.write("x.ppm", "P3\n1 1\n255\n1 2 3\n");
    // A correct file of 16 pixels. It is refused only because the destination in the script has 2
    // elements.
    dir.write("s.pgm", std::string("P5\n4 4\n255\n", 11) + std::string(16, 'a'));
    const struct {
        const char *call;
        const char *type, *text;
    } cases[] = {
        {"read_image(\"$D/a.gif\")", "badarg:value",
         "read_image(): unsupported file suffix: \".gif\"!"},
        {"read_image(\"$D/a.\")", "badarg:value", "read_image(): file name $D/a. has no suffix!"},
        {"read_image(\"$D/none.pgm\", 5)", "badarg:value",
         "read_image(): arg#2: illegal colorspace (5) "},
        {"read_image(\"$D/none.pgm\")", "badarg:nofile", "read_image(): can't access file"},
        {"read_image(\"$D/t.pgm\")", "badop", "read_image(): read error on file $D/t.pgm"},
        {"read_image(\"$D/h.pgm\")", "badop", "read_image(): error in file header of file"},
        {"read_image(\"$D/m.pgm\")", "badop", "read_image(): error in file header of file"},
        {"read_image(\"$D/x.ppm\")", "badop", "read_image(): error in file header of file"},
        {"read_image(\"$D/s.pgm\", buf, 0)", "badarg:array:dim",
         "read_image(): cannot resize destination array (arg #2)"},
        {"peek_image(\"$D/h.pgm\", w, h)", "badop", "peek_image(): read error in header of file"},
        {"peek_image(\"$D/n.jpg\", w, h)", "badarg:nofile", "peek_image(): can't access file"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(std::string("byte buf[2]; int w[1], h[1]; ") + c.call + ";"))
            << c.call << ": " << error_text();
        EXPECT_EQ(prog->status, -252) << c.call;
        EXPECT_EQ(errtype(), c.type) << c.call;
        EXPECT_NE(errtext().find(sub(c.text)), std::string::npos) << c.call << ": " << errtext();
    }
}

/* Writes a w x h RGB JPEG whose pixels are all (r, g, b). */
void write_jpeg(const std::string &path, int w, int h, int r, int g, int b) {
    // The function returns void because ASSERT_NE leaves it with a plain return. Such a failure
    // does not stop the calling test.
    FILE *out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which can already report
    // errors through it. err must live as long as cinfo.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // libjpeg derives its defaults from the input colour space, so they can be set only after
    // in_color_space, and the quality only after the defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    // All rows are alike, so one buffer serves for each of them.
    for (int x = 0; x < w; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    // Finishing writes the rest of the image through the FILE, so it must come before the object
    // is destroyed and the file closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// A 5 x 3 image gives 15 bytes in mono and 45 in RGB. JPEG is lossy, so the pixels may differ from
// 200 by up to 3. The suffix in capitals checks that case does not matter.
TEST_F(ImageFiles, JpegReadsBackWithItsSize) {
    write_jpeg(dir / "p.JPG", 5, 3, 200, 200, 200);
    dir.write("bad.jpeg", "not a jpeg at all");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run("int w[1], h[1]; peek_image(\"$D/p.JPG\", w, h);")) << error_text();
    EXPECT_EQ(prog->status, 0) << errtext();
    EXPECT_EQ(value("w"), 5);
    EXPECT_EQ(value("h"), 3);
    const std::vector<int> mono = read_new(dir / "p.JPG", 0), rgb = read_new(dir / "p.JPG", 1);
    ASSERT_EQ(mono.size(), 15u);
    ASSERT_EQ(rgb.size(), 45u);
    for (int v : mono) EXPECT_NEAR(v, 200, 3);
    ASSERT_TRUE(run("read_image(\"$D/bad.jpeg\");")) << error_text();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prog->status, -252);
    EXPECT_EQ(errtype(), "badop");
    EXPECT_NE(errtext().find("read_image(): jpeg read error on file"), std::string::npos)
        << errtext();
}

/* The file at path with the size in its frame header replaced. */
void claim_size(const std::string &path, int w, int h) {
    std::string bytes = ruxtest::read_file(path);
    // Finds the frame header by its marker. Height and width follow at offsets 5 and 7, two bytes
    // each with the high byte first: a width of 65000 is stored as 0xFD 0xE8. The pixel data stays
    // the same, so the header then claims more than the file holds.
    const size_t sof = bytes.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    bytes[sof + 5] = static_cast<char>(h >> 8), bytes[sof + 6] = static_cast<char>(h & 255);
    bytes[sof + 7] = static_cast<char>(w >> 8), bytes[sof + 8] = static_cast<char>(w & 255);
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(ImageFiles, AJpegHeaderClaimingMoreThanItsDataHoldsIsRefusedBeforeAllocating) {
    /* a plain image of one colour is as small as such an image gets */
    write_jpeg(dir / "wide.jpg", 2048, 1024, 90, 90, 90);
    // An honest image of one colour compresses extremely well and must still be accepted, so the
    // check against the data size may not be too strict.
    ASSERT_EQ(read_new(dir / "wide.jpg", 0).size(), 2048u * 1024u) << diag();
    // 65000 x 32768 is 2129920000 pixels and exceeds the limit. 16384 x 16384 is exactly
    // 268435456, which the limit allows, so this case can be refused only by the comparison with
    // the amount of data.
    const struct {
        int w, h;
        const char *report;
    } cases[] = {
        {65000, 32768, "jpeg image of 65000 x 32768 pixels: over the limit of 268435456 pixels"},
        {16384, 16384, "jpeg image of 16384 x 16384 pixels: more than its "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        write_jpeg(dir / "claims.jpg", 16, 16, 90, 90, 90);
        claim_size(dir / "claims.jpg", c.w, c.h);
        // Removes the messages of the previous case, so the report found below comes from this
        // one.
        clear_diag();
        testing::internal::CaptureStderr();
        // An empty result means that the reader returned null instead of a partly filled image.
        EXPECT_TRUE(read_new(dir / "claims.jpg", 1).empty());
        ASSERT_TRUE(run("int w[1], h[1]; peek_image(\"$D/claims.jpg\", w, h);")) << error_text();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(errtext(), sub("peek_image(): jpeg read error on file $D/claims.jpg\n"));
        EXPECT_NE(diag().find(c.report), std::string::npos) << diag();
    }
}

// Writing reverses the rows again, so the first four values of r come out as 3, 4, 1, 2. Elements
// beyond width times height are ignored, and with all three planes given the output is a PPM.
TEST_F(ImageFiles, PlanesAreWrittenAsPgmOrPpm) {
    ASSERT_TRUE(
        run("float f; byte r[] = {1, 2, 3, 4, 5, 6}, g[] = {7, 8, 9, 10, 11, 12},"
            "b[] = {13, 14, 15, 16, 17, 18}; f = fopen(\"$D/a.pgm\", \"w\");"
            "write_pnm_file(f, 2, 2, r); fclose(f);"
            "write_pnm_file(\"$D/c.ppm\", -2, 3, r, g, b, \"made\");"
            "write_pnm_file(\"$D/d.pgm\", 2, 2, r, NULL, NULL, \"note\");"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << errtext();
    EXPECT_EQ(ruxtest::read_file(dir / "a.pgm"), std::string("P5\n2 2\n255\n\x03\x04\x01\x02", 15));
    const std::string ppm = ruxtest::read_file(dir / "c.ppm");
    // The width was passed as -2 and the header shows 2, so the sign does not reach the file. The
    // header has 17 bytes, and 2 x 3 pixels of three bytes add 18.
    EXPECT_EQ(ppm.substr(0, 17), "P6\n#made\n2 3\n255\n");
    EXPECT_EQ(ppm.size(), 17u + 18u);
    EXPECT_EQ(ruxtest::read_file(dir / "d.pgm").substr(0, 9), "P5\n#note\n");

    testing::internal::CaptureStdout();
    ASSERT_TRUE(run("byte r[] = {1, 2, 3, 4}; write_pnm_file(stdout, 2, 2, r);")) << error_text();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 3), "P5\n");
}

// Opening an existing file for writing empties it, so every check of sizes and planes has to come
// before the open. A plane is compared with width times height: 3 x 3 needs 9 bytes, and r has 4.
// If g is given without b, the missing plane counts as having dimension 0.
TEST_F(ImageFiles, RefusedWritesLeaveExistingFilesWhole) {
    dir.write("keep.pgm", "old contents");
    const struct {
        const char *call;
        const char *type, *text;
    } cases[] = {
        {"write_pnm_file(\"$D/keep.pgm\", 2, 2, r, g)", "badarg:dim",
         "arg6: dimension (0) less than nr of image pixels (2x2)"},
        {"write_pnm_file(\"$D/keep.pgm\", 3, 3, r)", "badarg:dim",
         "arg4: dimension (4) less than nr of image pixels (3x3)"},
        {"write_pnm_file(f, 2, 2, r, g)", "badarg:dim", "arg6: dimension (0)"},
        /* the smallest int has no int absolute value: it counts as the largest */
        {"write_pnm_file(\"$D/keep.pgm\", -2147483647 - 1, 1, r)", "badarg:dim",
         "arg4: dimension (4) less than nr of image pixels (2147483647x1)"},
        {"write_pnm_file(f, 2, -2147483647 - 1, r)", "badarg:dim",
         "arg4: dimension (4) less than nr of image pixels (2x2147483647)"},
        {"write_pnm_file(\"$D/keep.pgm\", 0, 1, r)", "badarg:value",
         "write_pnm_file(): invalid image size 0 x 1 (nothing written)!"},
        {"write_pnm_file(77, 2, 2, r)", "badop",
         "write_pnm_file(): arg1 specifies illegal file pointer!"},
        {"write_pnm_file(\"$D/no/dir.pgm\", 2, 2, r)", "badop",
         "write_pnm_file(): cannot open file \"$D/no/dir.pgm\" for writing!"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        ASSERT_TRUE(run(std::string("float f = 2; byte r[] = {1, 2, 3, 4}, g[] = {5, 6, 7, 8};") +
                        c.call + ";"))
            << c.call << ": " << error_text();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(prog->status, -252) << c.call;
        EXPECT_EQ(errtype(), c.type) << c.call;
        EXPECT_NE(errtext().find(sub(c.text)), std::string::npos) << c.call << ": " << errtext();
        // Checked after each case, including those that use another target, so the first call to
        // touch the file is the one reported.
        EXPECT_EQ(ruxtest::read_file(dir / "keep.pgm"), "old contents") << c.call;
    }
}

} // namespace

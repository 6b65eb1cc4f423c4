/* Tests of compressed files read and written through a gzip child. */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "rux_all.h"

namespace {

/* The bytes of a ".Z" file holding text: LZW with 9-bit codes, each byte
 * sent as its own literal code, which every decoder must accept. */
std::string lzw_compress(const std::string &text) {
    std::string out = "\x1f\x9d\x09"; /* magic, 9-bit codes, no block mode */
    unsigned long bits = 0;
    int nbits = 0;
    for (unsigned char c : text) {
        bits |= static_cast<unsigned long>(c) << nbits;
        nbits += 9;
        while (nbits >= 8) {
            out += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            nbits -= 8;
        }
    }
    if (nbits > 0) out += static_cast<char>(bits & 0xFF);
    return out;
}

std::string read_all(FILE *f) {
    std::string text;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

/* What "gunzip -c" makes of a file. */
std::string gunzip(const std::string &path) {
    FILE *p = popen(("gunzip -c '" + path + "'").c_str(), "r");
    if (!p) return "<no gunzip>";
    std::string text = read_all(p);
    pclose(p);
    return text;
}

/* True when this process has no child left, waited for or not. */
bool no_children_left() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

class CompressedFiles : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        RuxTest::TearDown();
    }
    /* Makes name.gz holding text with the gzip program. */
    void make_gz(const std::string &name, const std::string &text) {
        dir_.write(name, text);
        ASSERT_EQ(std::system(("gzip -- '" + (dir_ / name) + "'").c_str()), 0);
    }
    /* The text that rux_fopen1 reads for name ("<null>" when it opens
     * nothing); flag receives the pipe flag. */
    static std::string read_through(const char *name, int &flag) {
        FILE *f = rux_fopen1(name, "r", &flag);
        if (!f) return "<null>";
        std::string text = read_all(f);
        EXPECT_EQ(rux_fclose1(f, flag), 0);
        return text;
    }
    /* Writes text to name through rux_fopen1 with the given mode and flag. */
    static void write_through(const char *name, const char *mode, int flag, const char *text) {
        FILE *f = rux_fopen1(name, mode, &flag);
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        EXPECT_EQ(rux_fclose1(f, flag), 0);
    }

    ruxtest::TempDir dir_;
    ruxtest::ScopedEnv ruxpath_{"RUXPATH", nullptr};
    std::filesystem::path old_cwd_;
};

TEST_F(CompressedFiles, ReadingFindsGzAndZFilesAndFlagsThePipe) {
    make_gz("x", "zipped text\n");
    dir_.write("y.Z", lzw_compress("lzw text\nsecond line\n"));
    dir_.write("plain", "plain text\n");
    struct Case {
        const char *name;
        const char *text;
        int pipe_flag;
    } cases[] = {
        {"x", "zipped text\n", 1},
        {"x.gz", "zipped text\n", 1}, /* a name given with its ending reads decompressed */
        {"y", "lzw text\nsecond line\n", 1},
        {"plain", "plain text\n", 0},
    };
    for (const Case &c : cases) {
        int flag = -1;
        EXPECT_EQ(read_through(c.name, flag), c.text) << c.name;
        EXPECT_EQ(flag, c.pipe_flag) << c.name;
        EXPECT_TRUE(no_children_left()) << c.name;
    }
    EXPECT_TRUE(diag().empty()) << diag();
}

TEST_F(CompressedFiles, NameBeginningWithDashIsNoOption) {
    make_gz("-n", "dash\n");
    int flag = 0;
    EXPECT_EQ(read_through("-n", flag), "dash\n");
}

TEST_F(CompressedFiles, CompressedFileAlongRuxpath) {
    std::filesystem::create_directory("d");
    make_gz("d/far", "far away\n");
    ruxtest::ScopedEnv path("RUXPATH", "d");
    int flag = 0;
    EXPECT_EQ(read_through("far", flag), "far away\n");
    EXPECT_EQ(flag, 1);
}

TEST_F(CompressedFiles, PlainFopenDoesNotTryCompressedNames) {
    make_gz("x", "zipped\n");
    EXPECT_EQ(rux_fopen("x", "r"), nullptr);
    int flag = 7;
    EXPECT_EQ(rux_fopen1("absent", "r", &flag), nullptr);
    EXPECT_NE(diag().find("Cannot open file \"absent\" (*.gz and *.Z also tried).\n"),
              std::string::npos)
        << diag();
}

TEST_F(CompressedFiles, WritingWithThePipeFlagMakesAGzFile) {
    write_through("out", "w", 1, "first\n");
    EXPECT_FALSE(std::filesystem::exists("out"));
    EXPECT_EQ(gunzip(dir_ / "out.gz"), "first\n");
    EXPECT_TRUE(no_children_left());

    write_through("out", "a", 1, "second\n"); /* a new member, earlier text kept */
    EXPECT_EQ(gunzip(dir_ / "out.gz"), "first\nsecond\n");

    write_through("out", "w", 1, "anew\n");
    EXPECT_EQ(gunzip(dir_ / "out.gz"), "anew\n");

    write_through("out", "w", 0, "plain\n");
    EXPECT_EQ(ruxtest::read_file(dir_ / "out"), "plain\n");
}

TEST_F(CompressedFiles, WrittenPipeReadsBackThroughFopen1) {
    write_through("round", "w", 1, "there and back\n");
    int flag = 0;
    EXPECT_EQ(read_through("round", flag), "there and back\n");
    EXPECT_EQ(flag, 1);
}

TEST_F(CompressedFiles, ClosingWithAWrongFlagStillWaitsForTheChild) {
    make_gz("x", "zipped\n");
    int flag = 0;
    FILE *f = rux_fopen1("x", "r", &flag);
    ASSERT_NE(f, nullptr);
    rux_fclose1(f, 0);
    EXPECT_TRUE(no_children_left());
    f = rux_fopen1("x", "r", &flag);
    ASSERT_NE(f, nullptr);
    rux_fclose(f);
    EXPECT_TRUE(no_children_left());
}

TEST_F(CompressedFiles, FailedGzipIsReportedAtCloseButAnEarlyStopIsNot) {
    dir_.write("broken.gz", std::string("\x1f\x8b\x08\x00", 4) + "not really compressed");
    int flag = 0;
    read_through("broken", flag);
    EXPECT_NE(diag().find("gzip failed on \"broken.gz\""), std::string::npos) << diag();

    /* A compressed write that cannot reach the disk must not pass silently. */
    ASSERT_EQ(symlink("/dev/full", (dir_ / "full.gz").c_str()), 0);
    clear_diag();
    write_through("full", "w", 1, "lost\n");
    EXPECT_NE(diag().find("gzip failed on \"full.gz\""), std::string::npos) << diag();

    /* A reader that stops after the first line ends gzip by SIGPIPE. */
    std::string big;
    for (int i = 0; i < 200000; ++i) big += std::to_string(i) + "\n";
    make_gz("big", big);
    clear_diag();
    FILE *f = rux_fopen1("big", "r", &flag);
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "0\n");
    rux_fclose1(f, flag);
    EXPECT_TRUE(diag().empty()) << diag();
    EXPECT_TRUE(no_children_left());
}

TEST_F(CompressedFiles, MissingGzipIsReportedAsInvalidCommand) {
    make_gz("x", "zipped\n");
    ruxtest::TempDir empty;
    ruxtest::ScopedEnv path("PATH", empty.path().c_str());
    int flag = 0;
    EXPECT_EQ(rux_fopen1("x", "r", &flag), nullptr);
    EXPECT_NE(diag().find("Command gzip -cd -- x.gz invalid."), std::string::npos) << diag();
    flag = 1;
    EXPECT_EQ(rux_fopen1("y", "w", &flag), nullptr);
    EXPECT_NE(diag().find("Command gzip invalid."), std::string::npos) << diag();
    EXPECT_EQ(ERRORS_FOUND, 2);
    EXPECT_TRUE(no_children_left());
}

TEST_F(CompressedFiles, UnwritableCompressedTargetIsReported) {
    int flag = 1;
    EXPECT_EQ(rux_fopen1("no/such/dir/out", "w", &flag), nullptr);
    EXPECT_NE(diag().find("Cannot open file \"no/such/dir/out.gz\".\n"), std::string::npos)
        << diag();
    EXPECT_TRUE(no_children_left());
}

} // namespace

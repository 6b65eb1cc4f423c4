/* Tests of the kit's file routines: named streams, directories, path pieces, end digits and numbered series. */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dap_fixture.h"

namespace {

using ruxtest::DapTest;

// Exercises the path, directory and stream routines inside a fresh temporary directory that is
// also the working directory, so relative names such as "named.txt" land there. SetUp stores the
// old working directory before it changes to the new one, and TearDown goes back before the base
// fixture deletes the tree. The tests compare return values, the names in the directory and the
// exact text that diag() collected. The numbered-series test relies on the splitting rules that
// the path test pins down.
class DapFileRoutinesTest : public DapTest {
protected:
    void SetUp() override {
        DapTest::SetUp();
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(cwd_), 0);
        DapTest::TearDown();
    }
    // Lists one level only, not subdirectories. A set makes the comparison independent of the
    // order in which the file system returns names.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }
    char cwd_[PATH_MAX] = {0};
};

struct SplitCase {
    const char *path;
    const char *dir, *base, *ext;
};

TEST_F(DapFileRoutinesTest, ParseArgSplitsDirectoryBaseAndSuffix) {
    // The path is cut at its last slash and last dot, so "a/b/c.tar.gz" gives "a/b", "c.tar" and
    // "gz". A name without a slash is returned as its own directory: "img.pgm" gives dir "img".
    // The dot in "dir.d/noext" belongs to the directory and starts no suffix.
    const SplitCase cases[] = {
        {"pics/img.pgm", "pics", "img", "pgm"}, {"img.pgm", "img", "img", "pgm"},
        {"a/b/c.tar.gz", "a/b", "c.tar", "gz"}, {"/abs/name.", "/abs", "name", ""},
        {"noext", "noext", "<unset>", ""},      {"dir.d/noext", "dir.d", "<unset>", ""},
    };
    for (const SplitCase &c : cases) {
        std::vector<char> dir(PATH_MAX), base(PATH_MAX), ext(PATH_MAX);
        // The marker shows that base is not written at all when the path has no suffix.
        std::strcpy(base.data(), "<unset>");
        ASSERT_EQ(ParseArg(c.path, dir.data(), base.data(), ext.data()), 1) << c.path;
        EXPECT_STREQ(dir.data(), c.dir) << c.path;
        EXPECT_STREQ(base.data(), c.base) << c.path;
        EXPECT_STREQ(ext.data(), c.ext) << c.path;
    }
    char small[4] = "";
    EXPECT_EQ(ParseArg("", small, small, small), 0);
    // PATH_MAX characters leave no room for the final NUL. The refusal has to come before any
    // copying, because the three results share a buffer of four bytes.
    const std::string too_long(PATH_MAX, 'x');
    EXPECT_EQ(ParseArg(too_long.c_str(), small, small, small), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(DapFileRoutinesTest, EndDigits) {
    const std::pair<const char *, const char *> cases[] = {
        {"a0012", "a"}, {"0012", ""}, {"abc", "abc"}, {"", ""}, {"x1y2", "x1y"},
    };
    for (auto [name, kept] : cases) {
        std::string s = name;
        char *end = GetEndDigits(s.data());
        // GetEndDigits points into the string it was given: for "x1y2" it skips the three kept
        // characters and points at "2". It is checked first because RmEndDigits then cuts the same
        // string in place.
        EXPECT_STREQ(end, name + std::strlen(kept)) << name;
        EXPECT_EQ(RmEndDigits(s.data()), s.data());
        EXPECT_STREQ(s.c_str(), kept) << name;
    }
    char digits[] = "0012";
    EXPECT_EQ(GetEndDigits(digits), digits);
}

TEST_F(DapFileRoutinesTest, ReadDapByNameNumbersTheBaseName) {
    float grey[1] = {9};
    Dap_t *pic = NewPic(1, 1, grey, grey, grey, nullptr);
    std::filesystem::create_directories(path("pics"));
    std::filesystem::create_directories(path("img"));
    // Number 5 goes between base and suffix, so "pics/img.pgm" opens pics/img5.pgm. The bare
    // "img.pgm" yields "img" as its directory, so its file has to lie in img/.
    for (const char *name : {"pics/img5.pgm", "img/img5.pgm"}) {
        FILE *fp = std::fopen(path(name).c_str(), "w");
        WriteDap(fp, pic);
        std::fclose(fp);
    }
    for (const char *name : {"pics/img.pgm", "img.pgm"}) {
        Dap_t *d = psAppendListEl(nullptr, 0, 0);
        EXPECT_EQ(ReadDapByName(5, name, d), DAP_MONO) << name;
        FreeDap(d);
    }
    Dap_t *d = psAppendListEl(nullptr, 0, 0);
    EXPECT_EQ(ReadDapByName(6, "pics/img.pgm", d), 0);
    EXPECT_EQ(diag(), "Error: cannot access file: pics/img6.pgm\n");
    FreeDap(d);
    FreeDap(pic);
}

TEST_F(DapFileRoutinesTest, NamedStreams) {
    EXPECT_EQ(FOPEN("stdout", "w"), stdout);
    EXPECT_STREQ(FileNameOf(stdout), "stdout");
    EXPECT_EQ(FOPEN("stdin", "r"), stdin);
    FILE *fp = FOPEN("named.txt", "w");
    ASSERT_NE(fp, nullptr);
    EXPECT_STREQ(FileNameOf(fp), "named.txt");
    EXPECT_EQ(FCLOSE(fp), 0);
    // Closing through FCLOSE also drops the registered name.
    EXPECT_EQ(FileNameOf(fp), nullptr);
    // A stream that was opened without FOPEN has no registered name, yet FCLOSE must still close
    // it and return 0.
    FILE *unregistered = std::fopen("other.txt", "w");
    EXPECT_EQ(FCLOSE(unregistered), 0);
    EXPECT_EQ(FOPEN("missing/none.txt", "r"), nullptr);
    EXPECT_EQ(diag(), "Error: cannot access file missing/none.txt!\n");
}

TEST_F(DapFileRoutinesTest, FopendirMakesExactlyTheNamedDirectory) {
    put("existing", "x");
    const std::set<std::string> before = entries();
    // A plain file and a directory both count as an existing path, and neither call may add or
    // remove an entry.
    EXPECT_EQ(FOPENDIR("existing", "d"), DAP_PATH_EXISTS);
    EXPECT_EQ(FOPENDIR(dir_.c_str(), "d"), DAP_PATH_EXISTS);
    EXPECT_EQ(entries(), before);

    // The leading dash, the blank and the semicolon would become an option, two names and a second
    // command if the name passed through a shell. Comparing the whole set of entries proves that
    // exactly one directory with this literal name appears.
    const char *odd = "-new dir;touch x";
    EXPECT_EQ(FOPENDIR(odd, "d"), nullptr);
    std::set<std::string> after = before;
    after.insert(odd);
    EXPECT_EQ(entries(), after);
    EXPECT_TRUE(std::filesystem::is_directory(path(odd)));
    EXPECT_EQ(diag(), "");

    // The result is nullptr after success as well as after failure in "d" mode, so only the
    // message tells them apart. Missing parent directories are not created.
    EXPECT_EQ(FOPENDIR("no/such/parent", "d"), nullptr);
    EXPECT_EQ(diag(), "Error: failed to create directory no/such/parent!\n");
    FILE *fp = FOPENDIR("file.txt", "w");
    ASSERT_NE(fp, nullptr);
    std::fclose(fp);
}

} // namespace

/* Tests of opening files: the search along RUXPATH and the additional path,
 * and the limits on the names tried. */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "rux_all.h"

namespace {

/* Runs each test inside a scratch directory with no search path set. */
class FileSearch : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        rux_set_additional_path(nullptr);
        std::filesystem::create_directory("d");
        dir_.write("d/data.txt", "in d\n");
    }
    void TearDown() override {
        rux_set_additional_path(nullptr);
        std::filesystem::current_path(old_cwd_);
        RuxTest::TearDown();
    }
    /* The text of the file that rux_fopen finds for name, or "<null>". */
    static std::string read_found(const char *name) {
        FILE *f = rux_fopen(name, "r");
        if (!f) return "<null>";
        char line[64] = "";
        if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
        rux_fclose(f);
        return line;
    }

    ruxtest::TempDir dir_;
    ruxtest::ScopedEnv ruxpath_{"RUXPATH", nullptr};
    std::filesystem::path old_cwd_;
};

TEST_F(FileSearch, WithoutRuxpathOnlyTheWorkingDirectoryIsTried) {
    dir_.write("here.txt", "here\n");
    EXPECT_EQ(read_found("here.txt"), "here\n");
    EXPECT_TRUE(diag().empty());
    EXPECT_EQ(read_found("data.txt"), "<null>");
    EXPECT_NE(diag().find(
                  "(in \"rux_fopen\"): Cannot open file \"data.txt\" (*.gz and *.Z also tried).\n"),
              std::string::npos)
        << diag();
    EXPECT_EQ(WARNINGS_FOUND, 1);
}

TEST_F(FileSearch, RuxpathAndAdditionalPathAreSearchedInOrder) {
    std::filesystem::create_directory("e");
    dir_.write("e/data.txt", "in e\n");
    dir_.write("e/only_e.txt", "only e\n");
    {
        ruxtest::ScopedEnv path("RUXPATH", ("missing::" + dir_.path() + "/d").c_str());
        EXPECT_EQ(read_found("data.txt"), "in d\n");
        rux_set_additional_path("e");
        EXPECT_EQ(read_found("data.txt"), "in d\n"); /* RUXPATH comes first */
        EXPECT_EQ(read_found("only_e.txt"), "only e\n");
    }
    /* RUXPATH unset: the additional path alone, no stray root entry. */
    EXPECT_STREQ(rux_additional_path(), "e");
    EXPECT_EQ(read_found("data.txt"), "in e\n");
    rux_set_additional_path(nullptr);
    EXPECT_EQ(rux_additional_path(), nullptr);
    EXPECT_EQ(read_found("only_e.txt"), "<null>");
}

TEST_F(FileSearch, NamesAreExpandedBeforeTheSearch) {
    rux_define_filename_substitution("$DATA", "d");
    EXPECT_EQ(read_found("  $DATA/data.txt"), "in d\n");
    rux_define_filename_substitution("$DATA", nullptr);
}

TEST_F(FileSearch, DirectoryOfTheSameNameIsPassedOver) {
    std::filesystem::create_directory("e");
    std::filesystem::create_directory("e/data.txt");
    ruxtest::ScopedEnv path("RUXPATH", "e:d");
    EXPECT_EQ(read_found("data.txt"), "in d\n");
}

TEST_F(FileSearch, OverlongNamesAreNeverCutToAnotherFile) {
    /* A name one character too long must not open the file of the cut name. */
    const std::string cut(RUX_FILENAME_MAX - 1, 'n');
    dir_.write(cut, "cut\n");
    EXPECT_EQ(read_found(cut.c_str()), "cut\n");
    EXPECT_EQ(read_found((cut + "x").c_str()), "<null>");
    EXPECT_EQ(ERRORS_FOUND, 1);

    /* A search entry that makes the path longer than the limit is skipped:
     * relative, the path has 491 characters; absolute, more than 499. */
    const std::string deep = "d/" + std::string(200, 'p') + "/" + std::string(137, 'q');
    const std::string name(150, 'r');
    std::filesystem::create_directories(deep);
    dir_.write(deep + "/" + name, "deep\n");
    {
        ruxtest::ScopedEnv path("RUXPATH", deep.c_str());
        EXPECT_EQ(read_found(name.c_str()), "deep\n");
    }
    ruxtest::ScopedEnv path("RUXPATH", (dir_.path() + "/" + deep).c_str());
    EXPECT_EQ(read_found(name.c_str()), "<null>");
}

TEST_F(FileSearch, ModeLetterDecidesReadingOrWriting) {
    FILE *f = rux_fopen("new.txt", "W+");
    ASSERT_NE(f, nullptr);
    std::fputs("one\n", f);
    rux_fclose(f);
    f = rux_fopen("new.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("two\n", f);
    rux_fclose(f);
    EXPECT_EQ(ruxtest::read_file(dir_ / "new.txt"), "one\ntwo\n");
    EXPECT_EQ(read_found("new.txt"), "one\n");
    f = rux_fopen("new.txt", "Rb");
    ASSERT_NE(f, nullptr);
    rux_fclose(f);

    EXPECT_EQ(rux_fopen("no/such/dir/x", "w"), nullptr);
    EXPECT_NE(diag().find("Cannot open file \"no/such/dir/x\".\n"), std::string::npos) << diag();
}

} // namespace

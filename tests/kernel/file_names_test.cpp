/* Tests of file-name expansion, substitutions, path joining and comparing. */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "rux_all.h"

namespace {

// Checks how file names are rewritten before use, through substitutions, environment variables and
// "~", and how paths are joined and compared. The fixture gives each test the same start: HOME and
// ARCH hold fixed values for its lifetime, and the alternate home is cleared. Substitutions and
// the alternate home live outside the fixture, so define() records each name it sets and TearDown
// deletes it, which keeps one test from changing the expansions of the next.
class FileNames : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        // The setter hands back the previous path as heap text that the caller must free; null
        // clears the setting.
        free(rux_set_homepath(nullptr));
    }
    void TearDown() override {
        // A test may have deleted a listed name itself, so the same deletion can run twice.
        for (const std::string &old : defined_)
            rux_define_filename_substitution(old.c_str(), nullptr);
        free(rux_set_homepath(nullptr));
        RuxTest::TearDown();
    }
    void define(const std::string &old_text, const char *new_text) {
        rux_define_filename_substitution(old_text.c_str(), new_text);
        defined_.push_back(old_text);
    }
    // With a null buffer the result is allocated, so it is copied and then freed here. "<null>"
    // keeps a failed expansion apart from a valid empty one.
    static std::string expand(const char *name) {
        char *text = rux_expand_file_name(nullptr, name);
        std::string result = text ? text : "<null>";
        free(text);
        return result;
    }

    ruxtest::ScopedEnv home_{"HOME", "/home/alice"};
    ruxtest::ScopedEnv arch_{"ARCH", "linux"};
    std::vector<std::string> defined_;
};

TEST_F(FileNames, ExpansionAppliesSubstitutionsVariablesAndHome) {
    define("$LOAD_DIR", "/data/run1");
    struct Case {
        const char *name;
        const char *expanded;
    } cases[] = {
        {"$LOAD_DIR/x.rux", "/data/run1/x.rux"},
        {"$ARCH/lib", "linux/lib"},
        {"$HOME/a", "/home/alice/a"},
        {"$HOMEX", "/home/aliceX"}, /* the variable is matched as a prefix   */
        {"a$b/$", "a$b/$"},         /* other "$" stay                        */
        {"  ~/a", "/home/alice/a"}, /* leading blanks go before "~" is seen  */
        {"~", "/home/alice"},
        {"~bob/a", "/home/bob/a"}, /* a user beside the home directory      */
        {"x/~/a", "x/~/a"},        /* only a leading "~" counts             */
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(expand(c.name), c.expanded) << c.name;
}

TEST_F(FileNames, DeletedSubstitutionLeavesNameUnchanged) {
    define("$LOAD_DIR", "/data/run1");
    ASSERT_EQ(expand("$LOAD_DIR/x.rux"), "/data/run1/x.rux");
    rux_define_filename_substitution("$LOAD_DIR", nullptr);
    EXPECT_EQ(rux_exists_filename_substitution("$LOAD_DIR"), nullptr);
    EXPECT_EQ(expand("$LOAD_DIR/x.rux"), "$LOAD_DIR/x.rux");
}

TEST_F(FileNames, DefinedArchTakesEffectBeforeTheVariable) {
    define("$ARCH", "sparc");
    EXPECT_EQ(expand("o.$ARCH"), "o.sparc");
    // Hides the fixture's ARCH until the test ends. With substitution and variable both gone,
    // $ARCH becomes empty text, whereas an unknown "$" name would stay as written.
    ruxtest::ScopedEnv no_arch("ARCH", nullptr);
    rux_define_filename_substitution("$ARCH", nullptr);
    EXPECT_EQ(expand("o.$ARCH"), "o.");
}

TEST_F(FileNames, AlternateHomeServesTildeButNotDollarHome) {
    char *previous = rux_set_homepath("/alt/me");
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(expand("~/a"), "/alt/me/a");
    // The user name replaces the last component of the home path: /alt/me gives /alt/bob.
    EXPECT_EQ(expand("~bob/a"), "/alt/bob/a");
    EXPECT_EQ(expand("$HOME/a"), "/home/alice/a");
    previous = rux_set_homepath(nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_STREQ(previous, "/alt/me");
    free(previous);
    EXPECT_EQ(expand("~/a"), "/home/alice/a");
}

TEST_F(FileNames, SubstitutionsApplyInSlotOrderAndReuseFreedSlots) {
    define("X", "Y");
    define("Y", "Z");
    EXPECT_EQ(expand("X"), "Z"); /* each pair works on the result before it */
    // Redefining Y replaces its value in its own slot. Y is already listed for TearDown, so
    // define() is not needed.
    char *stored = rux_define_filename_substitution("Y", "V");
    EXPECT_STREQ(stored, "V");
    EXPECT_STREQ(rux_exists_filename_substitution("Y"), "V");
    EXPECT_EQ(expand("X"), "V");

    rux_define_filename_substitution("X", nullptr);
    define("V", "W"); /* takes the freed first slot, so it runs before Y -> V */
    // The slots now hold V -> W, then Y -> V. The V made by the second pair comes too late for the
    // first; with V -> W placed last, the result would be W.
    EXPECT_EQ(expand("Y"), "V");
    char *all = rux_filename_substitutions("VY");
    EXPECT_STREQ(all, "WV");
    free(all);
    EXPECT_EQ(rux_exists_filename_substitution(""), nullptr);
    EXPECT_EQ(rux_exists_filename_substitution(nullptr), nullptr);
}

TEST_F(FileNames, OverlongExpansionIsAnErrorNotATruncation) {
    // The longest name that fits, since RUX_FILENAME_MAX also counts the terminating null.
    const std::string fits(RUX_FILENAME_MAX - 1, 'a');
    char buffer[RUX_FILENAME_MAX] = "untouched";
    EXPECT_EQ(rux_expand_file_name(buffer, fits.c_str()), buffer);
    EXPECT_EQ(std::string(buffer), fits);
    EXPECT_TRUE(diag().empty());

    // The name has only 66 characters but grows to 150 + 1 + 60 = 211, so it is the result that
    // breaks the limit.
    define("$LONG", std::string(150, 'b').c_str());
    std::string grows = "$LONG/" + std::string(60, 'c');
    // The successful call above filled the buffer; restoring the marker lets the test see that a
    // failed call writes nothing.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(rux_expand_file_name(buffer, grows.c_str()), nullptr);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ERRORS_FOUND, 1);
    EXPECT_NE(diag().find("longer than 199 characters"), std::string::npos) << diag();
}

TEST_F(FileNames, SubstEnvReplacesOnlyTheNamedVariable) {
    char out[64];
    EXPECT_STREQ(substEnv(out, sizeof out, "HOME", "$HOME/$ARCH$HOMEz"),
                 "/home/alice/$ARCH/home/alicez");
    ruxtest::ScopedEnv unset("RUXTEST_UNSET", nullptr);
    EXPECT_STREQ(substEnv(out, sizeof out, "RUXTEST_UNSET", "a$RUXTEST_UNSET/b"), "a/b");
    char small[8] = "keep";
    // /home/alice takes 12 bytes with its null, and small has 8.
    EXPECT_EQ(substEnv(small, sizeof small, "HOME", "$HOME"), nullptr);
    EXPECT_STREQ(small, "keep");
    // Only the overflow counts as an error; the unset variable above was replaced by nothing
    // without a report.
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(FileNames, DircatJoinsComponents) {
    char out[64];
    EXPECT_STREQ(rux_dircat(out, sizeof out, "a/", "b", "c", nullptr), "a/b/c");
    EXPECT_STREQ(rux_dircat(out, sizeof out, "/x", ".", "", "y", nullptr), "/x/y");
    EXPECT_STREQ(rux_dircat(out, sizeof out, "  a", " //b/", "c", nullptr), "a/b/c");
    // Once "." is dropped, /abs comes first and keeps its slash. In the call above, " //b/"
    // follows "a" and loses its leading slashes.
    EXPECT_STREQ(rux_dircat(out, sizeof out, ".", "/abs", "d", nullptr), "/abs/d");
    EXPECT_STREQ(rux_dircat(out, sizeof out, nullptr), "");
    char small[6] = "keep";
    // abc/def would need 8 bytes with its null, so the 6-byte buffer must keep its old text.
    EXPECT_EQ(rux_dircat(small, sizeof small, "abc", "def", nullptr), nullptr);
    EXPECT_STREQ(small, "keep");
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(FileNames, PathsAreEqualByTextOrByFile) {
    ruxtest::TempDir dir;
    const std::string file = dir.write("f", "x");
    // Same contents as f, so the 0 expected below shows that the file's identity decides, not its
    // data.
    const std::string other = dir.write("g", "x");
    ASSERT_EQ(symlink(file.c_str(), (dir / "link").c_str()), 0);
    // Equal text is enough, even for a path that does not exist.
    EXPECT_EQ(rux_paths_are_equal("no/such", "no/such"), 1);
    EXPECT_EQ(rux_paths_are_equal(file.c_str(), (dir / "./link").c_str()), 1);
    EXPECT_EQ(rux_paths_are_equal(file.c_str(), other.c_str()), 0);
    EXPECT_EQ(rux_paths_are_equal("no/such", "no/such2"), 0);
    EXPECT_EQ(rux_paths_are_equal(file.c_str(), nullptr), 0);
}

} // namespace

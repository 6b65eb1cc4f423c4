/* Tests of versioned file names and the choice of a file version. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "file_fixtures.h"
#include "rux_all.h"

namespace {

// Runs the version search on scratch directories of empty files, then checks the helpers that
// split names, read trailing versions and match endings. The search takes the version by pointer:
// the request goes in, and the text of the chosen version comes out. choose() wraps that exchange
// and copies both results into a Choice, so the tests compare plain strings and own no heap text
// from it.
struct Choice {
    std::string file;
    std::string version;
};

/* rux_find_file_version with a request text (NULL: none) given by pointer. */
Choice choose(const std::string &dir, const char *base, const char *suffixes, const char *request) {
    // The cast only satisfies the char ** parameter. The request is a string literal in these
    // tests, so it must be neither written to nor freed.
    char *version = const_cast<char *>(request);
    char *file = rux_find_file_version(dir.c_str(), base, suffixes, &version);
    // A changed pointer is the sign that the search stored a version text. The strings are copied
    // here, before the frees below.
    Choice c{file ? file : "<null>", version && version != request ? version : "<unset>"};
    free(file);
    // Only a replaced pointer is heap text; an unchanged one still belongs to the caller.
    if (version != request) free(version);
    return c;
}

TEST(FileVersions, ChoosesTheRequestedVersion) {
    ruxtest::TempDir dir;
    for (const char *name : {"lib.1.2.so", "lib.1.10.so", "lib.2.0.so", "libfoo.3.0.so",
                             "lib.9.0.txt", "lib.1.7.so.old"})
        dir.write(name, "");
    // Some files are decoys: if endings were ignored, lib.9.0.txt would win as the highest version
    // and lib.1.7.so.old would answer "1.3+". Minors compare as numbers, since as text "10" would
    // sort below "2".
    struct Case {
        const char *request;
        const char *file;
        const char *version;
    } cases[] = {
        {nullptr, "lib.2.0.so", "2.0"},  /* highest of all; 1.10 above 1.2   */
        {"latest", "lib.2.0.so", "2.0"}, /* no leading number: the same      */
        {"1", "lib.1.10.so", "1.10"},    /* highest minor of major 1         */
        {"1.3+", "lib.1.10.so", "1.10"}, /* smallest minor at or above 3     */
        {"1.2+", "lib.1.2.so", "1.2"},
        {"1.11+", "lib.1.10.so", "1.10"}, /* none above: the highest below    */
        {"1.2", "lib.1.2.so", "1.2"},     /* exact                            */
        {"1.5", "<null>", "1.5"},         /* exact, not found: requested text */
        {"3", "<null>", "3.-1"},          /* libfoo.3.0.so has a longer base  */
        {"-", "lib.2.0.so", "2.0"},       /* no unversioned file: highest     */
    };
    for (const Case &c : cases) {
        const Choice got = choose(dir.path(), "lib", ".so", c.request);
        EXPECT_EQ(got.file, c.file) << (c.request ? c.request : "null");
        EXPECT_EQ(got.version, c.version) << (c.request ? c.request : "null");
    }
}

TEST(FileVersions, UnversionedFilesCountAsZeroZero) {
    ruxtest::TempDir dir;
    for (const char *name : {"net.0.3.RUX", "net.RUX", "net.1.0.RUX.gz"}) dir.write(name, "");
    // Endings are separated by colons, and files with either one compete in the same choice.
    const char *endings = ".RUX:.RUX.gz";
    EXPECT_EQ(choose(dir.path(), "net", endings, "-").file, "net.RUX");
    EXPECT_EQ(choose(dir.path(), "net", endings, nullptr).file, "net.1.0.RUX.gz");
    // Major 0 has two candidates, net.RUX as 0.0 and net.0.3.RUX, and the higher minor wins.
    EXPECT_EQ(choose(dir.path(), "net", endings, "0").file, "net.0.3.RUX");

    /* Without the pointer the request is major 0, unversioned files included. */
    char *file = rux_find_file_version(dir.path().c_str(), "net", ".RUX", nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "net.0.3.RUX");
    free(file);
    dir.write("net.RUX.gz", "");
    std::remove((dir / "net.0.3.RUX").c_str());
    // net.1.0.RUX.gz also has this ending and a higher version, but the implied major 0 rules it
    // out and leaves net.RUX.gz as 0.0.
    file = rux_find_file_version(dir.path().c_str(), "net", ".RUX.gz", nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "net.RUX.gz");
    free(file);
}

TEST(FileVersions, UnreadableDirectoryGivesNull) {
    char *version = nullptr;
    EXPECT_EQ(rux_find_file_version("/no/such/dir", "lib", ".so", &version), nullptr);
    // The version pointer stays null on this failure, so there is nothing to free.
    EXPECT_EQ(version, nullptr);
}

TEST(FileVersions, SuffixAndVersionSplitsNames) {
    // The result tells only whether the suffix matched; without a suffix it is 0 although the name
    // is still split. At most the last two numbers are taken: lib.1.2.3.so gives 2 and 3, and the
    // base "lib.1" has length 5.
    struct Case {
        const char *name;
        const char *suffix;
        int result, base_length, major, minor; /* -7: left unchanged */
    } cases[] = {
        {"lib.1.2.so", ".so", 1, 3, 1, 2},
        {"lib.1.2.so.gz", ".so", 1, 3, 1, 2},
        {"lib.4.so", ".so", 1, 3, 4, -7}, /* one run: the major only   */
        {"lib.so", ".so", 1, 3, -7, -7},
        {"lib.1.2.so", ".a", 0, -7, -7, -7}, /* wrong suffix: nothing set */
        {"lib", ".so", 0, -7, -7, -7},       /* no "."                    */
        {"net.2.5", nullptr, 0, 3, 2, 5},    /* no suffix: split at end   */
        {"net.2.5.gz", nullptr, 0, 3, 2, 5},
        {"net2.5", nullptr, 0, 4, 5, -7}, /* "2" has no "." before it  */
        {"lib.1.2.3.so", ".so", 1, 5, 2, 3},
    };
    for (const Case &c : cases) {
        // Set afresh for each row, so that a value left by an earlier name cannot pass for an
        // output of this call.
        int base_length = -7, major = -7, minor = -7;
        EXPECT_EQ(rux_suffix_and_version(c.name, c.suffix, &base_length, &major, &minor), c.result)
            << c.name;
        EXPECT_EQ(base_length, c.base_length) << c.name;
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST(FileVersions, SscanfVersionReadsTheTrailingVersion) {
    // The result is the number of version parts found. Digits count only after a "." and up to the
    // end of the name, so x3.4 gives just 4 and x.3a gives none. A number too large for int is
    // held at 2147483647.
    struct Case {
        const char *name;
        int result, major, minor;
    } cases[] = {
        {"lib.so.1.2", 2, 1, 2},
        {"x.3", 1, 3, 0},
        {"x3.4", 1, 4, 0},
        {"x.", 0, 0, 0},
        {"x.3a", 0, 0, 0},
        {"plain", 0, 0, 0},
        {"v.99999999999.1", 2, 2147483647, 1},
    };
    for (const Case &c : cases) {
        // Unlike rux_suffix_and_version, this function sets parts it does not find to 0, so -7
        // must never survive the call.
        int major = -7, minor = -7;
        EXPECT_EQ(rux_sscanf_version(c.name, &major, &minor), c.result) << c.name;
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST(FileVersions, StrreqMatchesEndings) {
    EXPECT_TRUE(strreq("a.RUX.gz", ".gz"));
    EXPECT_TRUE(strreq("a", ""));
    // The ending is longer than the text, so it cannot match.
    EXPECT_FALSE(strreq("gz", ".gz"));
    // A null text matches nothing, not even the empty ending that fits "a" above.
    EXPECT_FALSE(strreq(nullptr, ""));
}

} // namespace

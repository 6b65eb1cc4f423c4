/* Folder shared objects: the version check and what it lets in, the hooks and icons of an added object, substituted paths, and the names and package paths taken from file names. */
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "folder_fixture.h"

namespace {

using vyrtest::FolderTest;

// One fixture object and the results expected of it. The check and the adding are judged
// separately: "fnover" checks as -1 and is still added, while "fnoicons" checks as 0 and is
// refused.
struct VersionCase {
    const char *folder;
    int check;          /* VyrCheckFolderVersion            */
    int added;          /* VyrAddDynamicFolder              */
    const char *report; /* in what the adding reports       */
};

TEST_F(FolderTest, TheVersionPairDecidesWhetherAnObjectIsAdded) {
    const VersionCase cases[] = {
        {"f79", 0, 1, "adding folder \"f79\" from shared lib"},
        {"f78", 1, 1, "minor RUX or VYR version number differs from current!"},
        {"f8", 4, 0, "VYR/RUX version mismatch"},
        {"f8v", 2, 0, " VYR version mismatch"},
        {"fnover", -1, 1, "incomplete or missing RUX/VYR version definition"},
        {"fnoicons", 0, 0, "Unable to find definition for folder \"fnoicons\""},
    };
    for (const VersionCase &c : cases) {
        SCOPED_TRACE(c.folder);
        // The version check takes an open handle, the adding below takes a path. The handle is
        // given back first, so the test holds no reference of its own to the object while the
        // adding runs.
        void *handle = dlopen(fixture(c.folder).c_str(), RTLD_LAZY);
        ASSERT_NE(handle, nullptr);
        const char *comparison = nullptr;
        EXPECT_EQ(VyrCheckFolderVersion(handle, c.folder, &comparison), c.check);
        // The pointer starts as null, so this shows that the check sets the text for every row,
        // the -1 of "fnover" included.
        ASSERT_NE(comparison, nullptr);
        dlclose(handle);

        // Folders added by earlier rows stay in the table, so the count is compared with its value
        // just before this row. The field added is both the expected result and the expected
        // growth.
        const int before = NUMICONFOLDERS;
        EXPECT_EQ(VyrAddDynamicFolder(fixture(c.folder).c_str(), c.folder), c.added);
        EXPECT_EQ(NUMICONFOLDERS, before + c.added);
        EXPECT_EQ(row_of(c.folder) >= 0, c.added == 1);
        const std::string said = stderr_text();
        EXPECT_NE(said.find(c.report), std::string::npos) << said;
        /* only an added folder runs its hook */
        EXPECT_EQ(said.find(std::string("init ") + c.folder) != std::string::npos, c.added == 1) << said;
    }
    // A differing minor number warns but does not refuse: the f78 added in the loop has both its
    // icons.
    EXPECT_EQ(icons_in("f78"), 2);
}

TEST_F(FolderTest, AnOlderMinorVersionIsNamedForBothSidesWithTheirTails) {
    void *handle = dlopen(fixture("f78").c_str(), RTLD_LAZY);
    ASSERT_NE(handle, nullptr);
    const char *comparison = nullptr;
    EXPECT_EQ(VyrCheckFolderVersion(handle, "f78", &comparison), 1);
    EXPECT_STREQ(comparison, "VYR 7.8 older vs. VYR 7.9 vyr editor and\n  RUX 7.8 older vs. RUX 7.9 vyr editor");
    void *newer = dlopen(fixture("f8v").c_str(), RTLD_LAZY);
    ASSERT_NE(newer, nullptr);
    // The text names just the part that differs. In f8v that is VYR alone, with result 2; f8,
    // whose report names both parts, gives 4.
    EXPECT_EQ(VyrCheckFolderVersion(newer, "f8v", &comparison), 2);
    EXPECT_STREQ(comparison, "VYR 8.0 newer vs. VYR 7.9 vyr editor");
    /* a folder name the object does not export has no pair */
    EXPECT_EQ(VyrCheckFolderVersion(newer, "other", &comparison), -1);
    // The pointer still held the text of the call before, so the empty string shows that a failed
    // check replaces it.
    EXPECT_STREQ(comparison, "");
    dlclose(newer);
    dlclose(handle);
}

TEST_F(FolderTest, EachAddRunsTheInitHookOnceAndAPlusNameIsAddedOnlyOnce) {
    const int count = NUMICONFOLDERS;
    ASSERT_EQ(VyrAddDynamicFolder(fixture("f79").c_str(), "f79"), 1);
    EXPECT_EQ(icons_in("f79"), 2);
    VyrFolderRow_ *row = VyrFindFolderByName("f79");
    // The flag is 1 because the object was opened under the very path given. A substituted object
    // has 0 here.
    EXPECT_EQ(row->folder->explicit_path, 1);
    EXPECT_STREQ(VyrPathOfFolder(row), fixture("f79").c_str());
    RuxIconDef_ *def = getIconDefByName("f79_a", "f79", nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->rt->flags, VYR_DEF_SHARED);
    std::string said = stderr_text();
    // The first and the last occurrence coincide when the hook's line appears no more than once.
    EXPECT_EQ(said.find("init f79"), said.rfind("init f79")) << said;

    // With "+" a folder that is already there gives -1, distinct from the 0 of a refused object,
    // and its hook does not run again.
    EXPECT_EQ(VyrAddDynamicFolder(fixture("f79").c_str(), "+f79"), -1);
    EXPECT_EQ(stderr_text().find("init f79"), std::string::npos);

    /* without "+" the icons go into the existing folder, superseding */
    EXPECT_EQ(VyrAddDynamicFolder(fixture("f79").c_str(), "f79.so"), 1);
    said = stderr_text();
    EXPECT_NE(said.find("init f79"), std::string::npos) << said;
    EXPECT_NE(said.find("will supersede"), std::string::npos) << said;
    EXPECT_EQ(icons_in("f79"), 2);
    EXPECT_EQ(NUMICONFOLDERS, count + 1);
}

TEST_F(FolderTest, AMissingDefinitionIsReportedAndTheIconsBeforeItStay) {
    // The result is 1 although one definition is missing. The symbol looked up is ICONDEF_
    // followed by the icon's name, here fnodef_b, and its failure costs that icon alone.
    EXPECT_EQ(VyrAddDynamicFolder(fixture("fnodef").c_str(), "fnodef"), 1);
    const std::string said = stderr_text();
    EXPECT_NE(said.find("Error when trying to load symbol \"ICONDEF_fnodef_b\""), std::string::npos) << said;
    EXPECT_EQ(icons_in("fnodef"), 1);
    EXPECT_NE(getIconDefByName("fnodef_a", "fnodef", nullptr), nullptr);
}

TEST_F(FolderTest, AnUnreachablePathLoadsItsLastComponentFromTheSearchPath) {
    // The search path has to be set before the adding. It names the fixture directory, where the
    // last component of the path, f79.so, is found.
    ruxtest::ScopedEnv search("RUX_LD_LIBRARY_PATH", VYR_FOLDER_FIXTURES);
    ASSERT_EQ(VyrAddDynamicFolder("/no/such/dir/o.linux/f79.so", "f79"), 1);
    const std::string said = stderr_text();
    EXPECT_NE(said.find("Error when trying to open shared library \n\"/no/such/dir/o.linux/f79.so\""),
              std::string::npos) << said;
    EXPECT_NE(said.find("   [substituted for unavailable specified lib \"/no/such/dir/o.linux/f79.so\"]\n"),
              std::string::npos) << said;
    VyrFolderRow_ *row = VyrFindFolderByName("f79");
    EXPECT_EQ(row->folder->explicit_path, 0);
    // The folder records the path of the object that was really loaded, not the one asked for.
    EXPECT_STREQ(VyrPathOfFolder(row), fixture("f79").c_str());
    /* the manual pages are looked up beside the object's directory */
    const std::string package = VyrPackagePathOfFolder(row);
    const std::string above = std::filesystem::path(VYR_FOLDER_FIXTURES).parent_path().string();
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    EXPECT_EQ(package.rfind(above, 0), 0u) << package;
}

TEST_F(FolderTest, AnObjectOfADirectoryFolderAddsItsIconsToThatFolderUnchecked) {
    /* the inner folder name comes from the file name; no version pair is asked for */
    EXPECT_EQ(VyrAddContentsOfDynamicFolder(fixture("inner").c_str(), "circuit_test"), 2);
    EXPECT_NE(stderr_text().find("   adding contents of folder \"inner\" from shared lib \"" + fixture("inner") + "\"\n"),
              std::string::npos);
    EXPECT_EQ(icons_in("circuit_test"), 3);
    EXPECT_NE(getIconDefByName("inner_b", "circuit_test", nullptr), nullptr);
    EXPECT_EQ(VyrAddContentsOfDynamicFolder(fixture("fnoicons").c_str(), "circuit_test"), 0);
    EXPECT_NE(stderr_text().find("Unable to access contents \"fnoicons\""), std::string::npos);
    EXPECT_EQ(VyrAddContentsOfDynamicFolder("/no/such/x.so", "circuit_test"), 0);
    EXPECT_NE(stderr_text().find("Error when trying to open shared library \n\"/no/such/x.so\": \n"),
              std::string::npos);
}

TEST(FolderObjectNames, NamesAndPackageDirectoriesComeFromTheFileNames) {
    // The package directory is the one above the object's directory: "/a/b/o.linux/f.so" loses the
    // file and o.linux, leaving "/a/b". When nothing remains above, the result is "./"; a path
    // without a directory, or one ending in a slash, gives "../".
    const std::pair<const char *, const char *> packages[] = {
        {"/a/b/o.linux/f.so", "/a/b"}, {"f.so", "../"},        {"/a/b/", "../"},
        {"/o.linux/f.so", "./"},       {"o.linux/f.so", "./"}, {"a/b/c/f.so", "a/b"},
    };
    for (const auto &[path, dir] : packages) {
        char *made = VyrMakePackagePathFrom(path);
        EXPECT_STREQ(made, dir) << path;
        std::free(made);
    }
    // The directory, the prefixes "lib", "vyr_" and "rux_" and everything from ".so" on are
    // dropped, so "o/rux_a.so.1" gives "a". A file without the extension has no folder name and
    // gives null, which std::free accepts.
    const std::pair<const char *, const char *> names[] = {
        {"/d/libx_tools.so", "x_tools"}, {"tools.so", "tools"}, {"/d/vyr_plot.so", "plot"},
        {"o/rux_a.so.1", "a"},           {"/d/libm.so", "m"},   {"/d/lib_q.so", "q"},
        {"/d/noext", nullptr},
    };
    for (const auto &[path, name] : names) {
        char *made = VyrExtractFolderName(path);
        EXPECT_STREQ(made, name) << path;
        std::free(made);
    }
    EXPECT_FALSE(iHasSharedLibExtension(".so"));
    EXPECT_TRUE(iHasSharedLibExtension("a.so"));
    EXPECT_FALSE(has_shared_lib_extension("a.sox"));
    EXPECT_FALSE(has_shared_lib_extension(nullptr));
}

} // namespace

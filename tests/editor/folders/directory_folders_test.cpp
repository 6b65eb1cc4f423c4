/* Directory folders: reading the fixture tree "tools.1.2", synopsis order and by-reference marks, the heads of circuit files, the icon limit, versioned folder directories, folder versions, the reload in place, and the dialog and header queries of folder files. */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "directory_folder_fixture.h"
#include "icons/icon_operations.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::kind_text;

// Adds directory folders to the base fixture. Each test gets its own copy of the tools tree and a
// scratch directory for further trees, loads them through the folder calls, and then compares the
// icon box (as text from shown) and the collected standard error with what it expects. Folders
// loaded by a test stay loaded until TearDown.
class DirectoryFolders : public vyrtest::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // The version option is a global that some tests change, so it is reset both here and in
        // TearDown; a leftover 1 or 2 would change which directories and versions later tests
        // accept.
        giLoadWhichVersion = 0;
        tools_ = vyrtest::copy_tools_tree(tmp_);
    }
    void TearDown() override {
        giLoadWhichVersion = 0;
        // Icons go before the folders whose definitions they use. The directory folders are closed
        // here because the base teardown withdraws only rows whose folder has a handle.
        VyrClearIconBox(root_, 1);
        vyrtest::close_directory_folders();
        FolderTest::TearDown();
    }
    /* The labels of a folder's icons in box order, "^" before by-reference ones. */
    static std::string shown(const char *folder) {
        std::string out;
        unitptr box = getIconBoxFromFolderName(folder);
        // An unknown folder has no box and yields the same empty string as an empty box.
        for (unitptr u = box ? box->first : nullptr; u; u = u->succ)
            if (VyrIcon_ *r = VyrIconRecord(u))
                out += std::string(out.empty() ? "" : " ") + ((r->flags & VYR_ICON_BY_REF) ? "^" : "") + r->label;
        return out;
    }
    /* A folder directory of circuits named by base name, with a synopsis. */
    std::string folder_of(const std::string &dir, const std::vector<std::string> &files,
                          const std::string &synopsis = "") {
        const std::string path = tmp_ / dir;
        fs::create_directories(path + "/circuits");
        // The kind inside the file is named by the text before the first dot, so "b.1.0.RUX" holds
        // the kind "b" and the version stays in the file name only.
        for (const std::string &f : files) tmp_.write(dir + "/circuits/" + f, kind_text(f.substr(0, f.find('.'))));
        // With an empty synopsis no file is written at all, which is different from a synopsis
        // that names nothing.
        if (!synopsis.empty()) tmp_.write(dir + "/synopsis", synopsis);
        return path;
    }
    ruxtest::TempDir tmp_;
    std::string tools_;
};

TEST_F(DirectoryFolders, TheToolsTreeGivesOneIconPerCircuitAndTheSharedObjectIcons) {
    // The streamed stderr_text() would empty the collected text, but it is evaluated only when the
    // assertion fails, so the next line still finds the message.
    ASSERT_EQ(VyrAddLoadableOrDynamicFolder(tools_.c_str(), "tools"), 1) << stderr_text();
    EXPECT_NE(stderr_text().find("   adding folder \"tools\" (directory \"" + tools_ + "\")"), std::string::npos);
    const int i = row_of("tools");
    // The row indexes gasFolders below, so a missing folder (-1) has to end the test here.
    ASSERT_GE(i, 0);
    int major = 0, minor = 0;
    VyrGetFolderVersions(i, &major, &minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 2);
    EXPECT_TRUE(isLoadableFolder(i));
    /* x in two versions is one icon, listed first by the synopsis */
    EXPECT_EQ(shown("tools"), "x tools_b tools_a");
    RuxIconDef_ *x = searchFolderForDef("x", &gasFolders[i]);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rt->flags, VYR_DEF_FROM_FILE | VYR_DEF_CONTAINER);
    EXPECT_EQ(x->create, nullptr);
    EXPECT_STREQ(getFolderNameFromIconName("x"), "tools");
    char version[32];
    EXPECT_EQ(std::string(folder_path_and_version_for_loadable_icon(nullptr, "tools", version)), tools_);
    EXPECT_STREQ(version, "1.2");
}

TEST_F(DirectoryFolders, AnUnversionedPathFindsTheNewestVersionedDirectory) {
    // The two older directories hold no circuits, so the icon list at the end also shows that 1.2
    // was the one read.
    fs::create_directories(tmp_ / "tools.1.1/circuits");
    fs::create_directories(tmp_ / "tools.0.9/circuits");
    ASSERT_EQ(VyrAddLoadableOrDynamicFolder((tmp_ / "tools").c_str(), "tools"), 1) << stderr_text();
    int major = 0, minor = 0;
    VyrGetFolderVersions(row_of("tools"), &major, &minor);
    EXPECT_EQ(major * 10 + minor, 12);
    EXPECT_EQ(shown("tools"), "x tools_b tools_a");
}

// With option 0 the highest minor of the requested major wins: "t.1.2" gives 1.4, not 2.0, and "t"
// alone gives 2.0. With option 2 the nearer minor wins: 1.2 gives 1.1 (one away, against two for
// 1.4), while 1.3 gives 1.4.
TEST_F(DirectoryFolders, FolderDirectoriesAreChosenByVersion) {
    for (const char *d : {"t.1.1", "t.1.4", "t.2.0", "t.2.0x", "u"}) fs::create_directories(tmp_ / d);
    // A plain file with the highest version must not be chosen, nor "t.2.0x", whose suffix is not
    // a pure version; "t" still resolves to 2.0.
    tmp_.write("t.3.0", "a file, not a folder");
    struct Case {
        const char *path;
        int which;
        bool found;
        const char *entry;
        int major, minor;
    } cases[] = {
        {"t", 0, true, "t.2.0", 2, 0},
        {"t.1", 0, true, "t.1.4", 1, 4},
        {"t.1.2", 0, true, "t.1.4", 1, 4},
        {"t.1.2", 2, true, "t.1.1", 1, 1},
        {"t.1.2", 1, true, "t.1.1", 1, 1},
        {"t.1.3", 2, true, "t.1.4", 1, 4},
        {"t.4.0", 0, false, "", 0, 0},
    };
    for (const Case &c : cases) {
        giLoadWhichVersion = c.which;
        vyr::FolderDirectory d;
        rux_set_batchmode(1); /* a missing directory is not created */
        EXPECT_EQ(vyr::open_folder_dir(tmp_ / c.path, d), c.found) << c.path << " " << c.which;
        if (!c.found) continue;
        EXPECT_EQ(d.entry, c.entry) << c.path << " " << c.which;
        EXPECT_EQ(d.major * 10 + d.minor, c.major * 10 + c.minor) << c.path;
    }
    /* a path whose only "/" ends it is opened as it is */
    work_in(tmp_.path());
    // The path is relative to the scratch directory just entered, which the base teardown leaves
    // again. The closing slash is dropped from the result, and a name without a version gives
    // major -1 and minor 0.
    vyr::FolderDirectory d;
    ASSERT_TRUE(vyr::open_folder_dir("u/", d));
    EXPECT_EQ(d.directory, "u");
    EXPECT_EQ(d.major, -1);
    EXPECT_EQ(d.minor, 0);
}

// The position of "^" sets its reach: on the PACKAGE line it marks all icons, even the unlisted c;
// standing alone after EXPORTS it marks the listed names; attached to a name it marks that one.
// Names after DESCRIPTION: do not count, and unlisted icons follow the listed ones.
TEST_F(DirectoryFolders, TheSynopsisOrdersTheIconsAndMarksThemByReference) {
    struct Case {
        const char *synopsis, *shown;
        bool warned;
    } cases[] = {
        {"PACKAGE p ^\nEXPORTS b a\n", "^b ^a ^c", false},
        {"EXPORTS:\n^ b a\n", "^b ^a c", false},
        {"# comment a\nc ^a DESCRIPTION: b is not listed\n", "c ^a b", false},
        {"PACKAGE: p\n# no names\n", "a b c", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Earlier cases remain loaded, so each one needs a directory and folder name of its own.
        const std::string dir = "syn" + std::to_string(n++);
        folder_of(dir, {"a.RUX", "b.1.0.RUX", "c.RUX"}, c.synopsis);
        ASSERT_EQ(VyrAddLoadableFolder((tmp_ / dir).c_str(), dir.c_str()), 1);
        EXPECT_EQ(shown(dir.c_str()), c.shown) << c.synopsis;
        // Reading the text also clears it, so a warning is counted for its own case only.
        EXPECT_EQ(stderr_text().find("Unable to parse synopsis file") != std::string::npos, c.warned)
            << c.synopsis;
    }
}

TEST_F(DirectoryFolders, TheHeadOfACircuitFileDecidesTheIcon) {
    struct Case {
        const char *text;
        int result;
        const char *label;
        int flags;
    } cases[] = {
        {"{header}\n{status VYR_V7.9 }\n------\n", 0, "", 0},
        {"#<HTML><BODY><PRE>\n\n<header>\n", 0, "", 0},
        {"BEGIN container { %1,2\nINTERFACE:   {}{}\nLABEL:       my~unit\n------\n", 1, "my unit", 0xc0},
        {"#<HTML>\n#@MANPAGE x\n# the page\n#@END\nBEGIN gain { %1,2\n------\n", 1, "", 0x81},
        {"BOUNDING_AREA: 710 500\n\nBEGIN container { %1,2\nLABEL: a_label_longer_than_nineteen\n", 1,
         "a_label_longer_than", 0xc0},
        {"container 1 2\nIL {}{} old_label\n", 1, "old_label", 0xc0},
    };
    for (const Case &c : cases) {
        const std::string file = tmp_.write("head.RUX", c.text);
        // The callee hands over an allocated label that is freed below; starting from null keeps
        // that free harmless when no label is set.
        char *label = nullptr;
        int flags = -1;
        EXPECT_EQ(process_loadable_icon(file.c_str(), &label, &flags), c.result) << c.text;
        // Label and flags are compared only for an accepted file. A "~" in the label becomes a
        // space, and a long label is cut to 19 characters.
        if (c.result == 1) {
            EXPECT_STREQ(label, c.label) << c.text;
            EXPECT_EQ(flags, c.flags) << c.text;
        }
        std::free(label);
    }
    /* in a folder the whole circuit makes no icon and the empty label is the base name */
    const std::string dir = folder_of("heads", {"k.RUX"});
    tmp_.write("heads/circuits/whole.RUX", "{header}\n");
    tmp_.write("heads/circuits/nolabel.RUX", "BEGIN container { %1,2\n------\nENDOF container }\n");
    ASSERT_EQ(VyrAddLoadableFolder(dir.c_str(), "heads"), 1);
    EXPECT_EQ(shown("heads"), "k nolabel");
}

TEST_F(DirectoryFolders, AHundredIconsAreAcceptedAndOneMoreCancelsTheFolder) {
    std::vector<std::string> files;
    for (int k = 0; k < 100; ++k) files.push_back("k" + std::to_string(1000 + k) + ".RUX");
    const std::string dir = folder_of("hundred", files);
    ASSERT_EQ(VyrAddLoadableFolder(dir.c_str(), "hundred"), 1) << stderr_text();
    EXPECT_EQ(icons_in("hundred"), 100);
    // Taken after the full folder is loaded, so the equal count further down shows that the
    // refused folder left no row behind.
    const int folders = NUMICONFOLDERS;
    // The 101st circuit goes into the same directory, which is then added under a second name; the
    // message quotes the limit of 100, not the number found.
    tmp_.write("hundred/circuits/k2000.RUX", kind_text("k2000"));
    EXPECT_EQ(VyrAddLoadableFolder(dir.c_str(), "more"), 0);
    EXPECT_NE(stderr_text().find(" Trying to load too many (100) icons from \n directory \"" + dir +
                                 "/circuits\" \n into folder \"more\"\n (operation cancelled) \n"),
              std::string::npos);
    EXPECT_EQ(NUMICONFOLDERS, folders);
    EXPECT_EQ(VyrFindFolderByName("more"), nullptr);
}

TEST_F(DirectoryFolders, AMissingFolderIsReportedAndAPlusNameInUseIsRefused) {
    rux_set_batchmode(1);
    EXPECT_EQ(VyrAddLoadableOrDynamicFolder((tmp_ / "nowhere/tools").c_str(), "gone"), 0);
    EXPECT_NE(stderr_text().find(" No directory for folder \"gone\"! \n (cannot access folder - proceeding without)"),
              std::string::npos);
    ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1);
    // A "+" name already in use returns -1, distinct from the 0 of a folder that cannot be loaded.
    EXPECT_EQ(VyrAddLoadableFolder(tools_.c_str(), "+tools"), -1);
    /* a path naming a shared object is no directory folder */
    EXPECT_EQ(VyrAddLoadableOrDynamicFolder((tmp_ / "none.so").c_str(), "none"), 0);
}

TEST_F(DirectoryFolders, TheFolderCommandAddsAndClosesADirectoryFolder) {
    const int folders = NUMICONFOLDERS;
    EXPECT_EQ(VyrAppendOrWithdrawFolder(("+tools=" + tools_).c_str()), 1) << stderr_text();
    EXPECT_EQ(shown("tools"), "x tools_b tools_a");
    EXPECT_EQ(VyrAppendOrWithdrawFolder("-tools"), 1);
    EXPECT_EQ(NUMICONFOLDERS, folders);
}

// With option 0 a request for 1.0 accepts 1.2 because the majors agree, while 2.0 is refused;
// option 2 refuses 1.0 against 1.2 as well. Texts that are no versions, such as "x" and "y", pass.
TEST_F(DirectoryFolders, FolderVersionsAgreeOnTheMajorUnlessAVersionOptionIsOn) {
    struct Case {
        int which;
        const char *requested, *available;
        int ok;
    } cases[] = {
        {0, "1.2", "1.2", 1}, {1, "1.2", "1.2", 1}, {0, "1.0", "1.2", 1},
        {2, "1.0", "1.2", 0}, {0, "2.0", "1.2", 0}, {0, "x", "y", 1},
    };
    for (const Case &c : cases) {
        giLoadWhichVersion = c.which;
        EXPECT_EQ(FolderVersionsOk("x", "tools", c.requested, c.available), c.ok) << c.requested << c.which;
        EXPECT_EQ(stderr_text().find("folder versions differ!") != std::string::npos, c.ok == 0);
    }
}

TEST_F(DirectoryFolders, AReloadInPlaceKeepsTheByReferenceMarks) {
    ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1);
    const int i = row_of("tools");
    unitptr box = getIconBoxFromFolderName("tools");
    // The mark is set only on the icon in memory, so finding "^x" after the reload shows it was
    // carried over from the old box.
    VyrIconRecord(box->first)->flags |= VYR_ICON_BY_REF;
    tmp_.write("tools.1.2/circuits/y.1.0.RUX", kind_text("y"));
    const int folders = NUMICONFOLDERS;
    ASSERT_EQ(VyrUpdateLoadableFolder(i), 1) << stderr_text();
    EXPECT_EQ(NUMICONFOLDERS, folders);
    EXPECT_EQ(row_of("tools"), i);
    EXPECT_EQ(shown("tools"), "^x tools_b tools_a y");
    // One string per icon in box order, "r" or "-" for by reference or not, followed by the label.
    // Four icons put the closing null at index 4, and the caller frees the whole array.
    char **states = GetIconStates(i);
    ASSERT_NE(states, nullptr);
    EXPECT_STREQ(states[0], "rx");
    EXPECT_STREQ(states[3], "-y");
    EXPECT_EQ(states[4], nullptr);
    VyrFreeIconStates(states);
}

/* The queries of folder files: the library reports through its diagnostics. */
class DialogComparison : public ruxtest::UnitTest {};
class HeaderParameters : public ruxtest::UnitTest {};

// In the first format %1i, %f, the ranged %0:1:0:10d and the plain %d give "ifdd", while %n, %l,
// %H and the brackets add nothing. Text inside a closed %{ %} is skipped, but an unclosed %{ hides
// nothing, so its %i counts.
TEST_F(DialogComparison, CondensedFormatsCountTheValueEntries) {
    struct Case {
        const char *format, *condensed;
    } cases[] = {
        {" a %1i b %f %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", "ifdd"},
        {"%3' %s %{text %%i%} %t", "3st"},
        {"%{open %i", "i"},
        {"%'-2 %? %b %g\n%j", "bgj"},
        {"no entries", ""},
    };
    for (const Case &c : cases) {
        char *got = condensed_fmt(c.format);
        EXPECT_STREQ(got, c.condensed) << c.format;
        std::free(got);
    }
}

TEST_F(HeaderParameters, TheRestOfTheKeyLineIsFoundBeforeTheDelimiter) {
    struct Case {
        const char *text, *key, *found;
    } cases[] = {
        {"BEGIN x\nLABEL:    my label\n------\n", "LABEL:", "my label"},
        {"BEGIN x\n------\nLABEL: late\n", "LABEL:", nullptr},
        {"BEGIN x\n", "LABEL:", nullptr},
    };
    for (const Case &c : cases) {
        // The stream is opened for reading only, so the string literal behind the cast is not
        // written to.
        FILE *f = fmemopen(const_cast<char *>(c.text), std::strlen(c.text), "r");
        char *got = VyrFindHeaderParameter(f, c.key);
        if (c.found) EXPECT_STREQ(got, c.found);
        else EXPECT_EQ(got, nullptr);
        std::free(got);
        std::fclose(f);
    }
    // Read once after all cases, so it shows that the message came up at least once, not which
    // case raised it.
    const std::string said = err_text() + ruxtest::captured();
    EXPECT_NE(said.find("file ended before \"LABEL:\" keyword was found!"), std::string::npos) << said;
}

} // namespace

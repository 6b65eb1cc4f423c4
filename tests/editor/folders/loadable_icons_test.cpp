/* Icons of directory-folder kinds on an X server: a kind read from its newest or a given circuit, gzip circuits, by-reference icons with their version choice and their own values, their save and reload, the folder save that would refer to itself, and the version entry of the popup commands. */
#include "load_save_fixture.h" /* GoogleTest before Xlib */

#include <filesystem>
#include <string>

#include "directory_folder_fixture.h"
#include "icons/icon_operations.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::kind_text;

// Gives each test a private copy of the tools folder tree and the root icon to build in. Circuits
// are fed in through memory streams and saved back to strings, so a test can compare text, tree
// and messages. A test adds the folder itself, after or before changing the circuit files in the
// copy.
class FolderIcons : public vyrtest::LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        // The version choice is a global that tests change, so it is reset here and again in
        // TearDown.
        giLoadWhichVersion = 0;
        VyrSetFolderGroup("NONE");
        tools_ = vyrtest::copy_tools_tree(tmp_);
        root_ = guRootIcon;
    }
    void TearDown() override {
        giLoadWhichVersion = 0;
        // The icons made from the folders' kinds are removed before the folders they came from are
        // closed.
        VyrClearIconBox(root_, 1);
        vyrtest::close_directory_folders();
        LoadSaveTest::TearDown();
    }
    // Joins both sources of messages and empties them, so a call returns what was said since the
    // last one. A test that searches the text more than once must keep it in a string.
    std::string stderr_text() {
        std::string text = err() + ruxtest::captured();
        err().clear();
        ruxtest::captured().clear();
        return text;
    }
    static std::string dump(unitptr icon) { return vyrtest::TreeDump::dump(icon); }
    static std::string save(unitptr icon) {
        return ruxtest::written_by([&](FILE *s) { VyrSaveCircuit(s, icon); });
    }
    // Reads a saved circuit into the root icon; 0 means success. The stream reads straight from
    // the string's buffer, which is why the text must outlive it. Mode "r" writes nothing, so
    // casting away const does no harm.
    int load(const std::string &text) {
        FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        const int result = load_icon_unit(stream, root_);
        std::fclose(stream);
        return result;
    }
    /* A container icon of the circuit, as a test kind places it. */
    unitptr container_at(int x, int y) {
        unitptr unit = void_unit(0, 0, VyrUnitOfIcon(root_));
        unitptr icon = icon_unit(x, y, nullptr, nullptr, nullptr, unit, root_);
        // The icon was made without a name or folder, so its definition is put into the record by
        // hand.
        VyrIconRecord(icon)->def = getIconDefByName("container", nullptr, nullptr);
        return icon;
    }
    /* A by-reference icon as the reader makes it, from the lines of the
     * using file that follow its ORIGIN line. */
    unitptr by_ref(const char *icon, const char *folder, const char *fversion, const char *iversion,
                   const std::string &use = "INTERFACE:   {}{}\n------\n") {
        FILE *stream = fmemopen(const_cast<char *>(use.data()), use.size(), "r");
        unitptr made = icon_unit_by_ref(stream, 100, 200, icon, folder, fversion, iversion, root_);
        std::fclose(stream);
        return made;
    }
    ruxtest::TempDir tmp_;
    std::string tools_;
    // Borrowed from guRootIcon: the tests fill and clear it but do not remove it.
    unitptr root_ = nullptr;
};

TEST_F(FolderIcons, AKindOfTheFolderIsReadFromItsNewestCircuit) {
    ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1) << stderr_text();
    // The file is exchanged after the folder was added, so the icon shows that a circuit is read
    // when the icon is made. The gzip file of the same version is removed to leave one file for
    // 1.1.
    tmp_.write("tools.1.2/circuits/x.1.1.RUX", kind_text("x", "newest"));
    fs::remove(tools_ + "/circuits/x.1.1.RUX.gz");
    // A null version asks for the newest circuit. The name "newest" was written into 1.1 alone, so
    // it proves the choice; asking for 1.0 below gives an icon without a name.
    unitptr icon = icon_unit(50, 60, "x", "tools", nullptr, nullptr, root_);
    ASSERT_NE(icon, nullptr) << stderr_text();
    EXPECT_EQ(icon->host, root_);
    EXPECT_STREQ(VyrIconRecord(icon)->name, "newest");
    EXPECT_EQ(VyrIconX(icon), 50);
    EXPECT_EQ(VyrIconY(icon), 60);
    EXPECT_EQ(VyrGetIconOrigin(icon), nullptr) << "not by reference";
    unitptr older = icon_unit(50, 60, "x", "tools", "1.0", nullptr, root_);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(VyrIconRecord(older)->name, nullptr);
}

TEST_F(FolderIcons, AGzipCircuitIsRead) {
    ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1) << stderr_text();
    // Version 1.1 of x is the file x.1.1.RUX.gz in the copied tree.
    unitptr icon = icon_unit(0, 0, "x", "tools", "1.1", nullptr, root_);
    ASSERT_NE(icon, nullptr) << stderr_text();
    EXPECT_EQ(VyrOpenPipeCount(), 0) << "the decompressing child was waited for";
}

TEST_F(FolderIcons, AKindMarkedByReferenceInTheFolderGetsItsOrigin) {
    ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1) << stderr_text();
    unitptr box = getIconBoxFromFolderName("tools");
    // The mark is set on the icon in the folder's box, and the new icon takes it over. Its origin
    // lists kind, folder, folder version and circuit version, so "x tools 1.2 1.1" also shows that
    // the newest circuit was taken.
    VyrIconRecord(box->first)->flags |= VYR_ICON_BY_REF;
    unitptr icon = icon_unit(0, 0, "x", "tools", nullptr, nullptr, root_);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::string(VyrGetIconOrigin(icon)), "x tools 1.2 1.1");
    EXPECT_EQ(std::string(VyrIconRecord(icon)->commands), "Version 1.1,Adapt,Define,Name,Save,Load,Misc");
}

/* The versions of x for the by-reference tests, each naming itself. */
class ByReference : public FolderIcons {
protected:
    void SetUp() override {
        FolderIcons::SetUp();
        // The minors 1, 4 and 6 leave a gap at 2.3, so closest, exact and newest each give a
        // different answer to that request. A circuit's name is "v" and its version, which lets a
        // test see what was read.
        for (const char *v : {"2.1", "2.4", "2.6"})
            tmp_.write(std::string("tools.1.2/circuits/x.") + v + ".RUX", kind_text("x", std::string("v") + v));
        ASSERT_EQ(VyrAddLoadableFolder(tools_.c_str(), "tools"), 1);
        // Drops what the adding of the folder said, so later searches see the test's own messages.
        stderr_text();
    }
};

TEST_F(ByReference, TheVersionChoiceFollowsTheOption) {
    // Requests against 2.1, 2.4 and 2.6. For 2.3, closest takes 2.4, the next one above; exact
    // finds nothing; neither takes the newest, 2.6, and says nothing about it. No choice crosses
    // the major number: 3.0 fails even with option 0.
    struct Case {
        int which;           /* 2 closest, 1 exact, 0 neither */
        const char *request;
        const char *loaded;  /* the name of the version read, or null: no icon */
        const char *warning;
        bool other_minor;
    } cases[] = {
        {2, "2.3", "v2.4", "When trying to load closest version of \nicon \"x\" from folder \"tools\": "
                           "\nminor version numbers differ!\nrequested: 2.3 closest available: 2.4\n[will "
                           "use closest available version 2.4]\n", true},
        {1, "2.3", nullptr, "Requested exact version 2.3 of \nicon \"x\" from folder \"tools\": \nnot "
                            "available!\n[will create dummy unit]\n", false},
        {0, "2.3", "v2.6", "", true},
        {1, "2.4", "v2.4", "", false},
        {0, "3.0", nullptr, "requested major version 3.* unavailable!\n[will create dummy unit]\n", false},
    };
    for (const Case &c : cases) {
        giLoadWhichVersion = c.which;
        unitptr icon = by_ref("*x", "tools", "1.2", c.request);
        const std::string said = stderr_text();
        // An empty warning in the table means silence: the word "version" must not occur at all.
        if (*c.warning) EXPECT_NE(said.find(c.warning), std::string::npos) << c.which << said;
        else EXPECT_EQ(said.find("version"), std::string::npos) << c.which << said;
        if (!c.loaded) {
            EXPECT_EQ(icon, nullptr) << c.which;
            continue;
        }
        ASSERT_NE(icon, nullptr) << c.which;
        VyrIcon_ *r = VyrIconRecord(icon);
        EXPECT_STREQ(r->name, c.loaded);
        // The flag marks a minor number other than the requested one. It is set for 2.6 in place
        // of 2.3 too, where no warning was given.
        EXPECT_EQ((r->flags & VYR_ICON_OTHER_MINOR) != 0, c.other_minor) << c.which;
        EXPECT_TRUE(r->flags & VYR_ICON_BY_REF);
        // Skips the "v" of the name, so "v2.4" gives "2.4". The origin and the command list carry
        // the version that was read, not the one requested.
        const std::string version = std::string(c.loaded + 1);
        EXPECT_EQ(std::string(VyrGetIconOrigin(icon)), "x tools 1.2 " + version);
        EXPECT_EQ(std::string(r->commands), "Version " + version + ",Adapt,Define,Name,Save,Load,Misc");
        EXPECT_EQ(VyrIconX(icon), 100);
        EXPECT_EQ(VyrIconY(icon), 200);
        RemoveUnit(icon);
    }
}

// With 2.4 and 2.6 gone and 2.2 written, 2.1 and 2.2 are left below the request 2.3, and the
// higher one is taken. The folder is given as "-", and the origin keeps that instead of the name
// tools.
TEST_F(ByReference, ClosestTakesTheHighestBelowWhenNoneIsAbove) {
    fs::remove(tools_ + "/circuits/x.2.4.RUX");
    fs::remove(tools_ + "/circuits/x.2.6.RUX");
    tmp_.write("tools.1.2/circuits/x.2.2.RUX", kind_text("x", "v2.2"));
    giLoadWhichVersion = 2;
    unitptr icon = by_ref("x", "-", "1.2", "2.3");
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(VyrIconRecord(icon)->name, "v2.2");
    EXPECT_EQ(std::string(VyrGetIconOrigin(icon)), "x - 1.2 2.2");
}

TEST_F(ByReference, TheUseKeepsItsOwnValuesFromTheFileThatUsesIt) {
    // The NAME line of the using file is applied over the circuit's own name, "v2.4".
    unitptr icon = by_ref("x", "tools", "1.2", "2.4", "INTERFACE:   {}{}\nNAME:        \"mine\"\n------\n");
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(VyrIconRecord(icon)->name, "mine");
}

TEST_F(ByReference, ABlockOfAFolderThatIsMissingBecomesADummy) {
    EXPECT_EQ(by_ref("x", "nofolder", "1.0", "1.0"), nullptr);
    EXPECT_NE(stderr_text().find("when trying to load by-reference icon \"x\": \ncannot find folder that "
                                 "contains such icon!\n"),
              std::string::npos);
    /* another folder version is tried after its warning */
    giLoadWhichVersion = 1;
    // The exact choice applies to the circuit's version, 2.4, which is there. A folder version of
    // 1.0 against 1.2 draws a warning but does not stop the loading.
    ASSERT_NE(by_ref("x", "tools", "1.0", "2.4"), nullptr);
    EXPECT_NE(stderr_text().find("icon \"x\" from folder \"tools\": \nfolder versions differ!\n[requested: "
                                 "1.0 available: 1.2]\n"),
              std::string::npos);
}

TEST_F(ByReference, SavedByReferenceItReadsBackTheSameTree) {
    // Replaces circuit 2.4 by one with a container inside, before the icon is made. Without a
    // member the test could not show that a save leaves members out.
    tmp_.write("tools.1.2/circuits/x.2.4.RUX",
               kind_text("x", "v2.4",
                         "\nBEGIN container { %5,6 #<A NAME=container0></A>\nINTERFACE:   {}{}\n"
                         "LABEL:       inner\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"inner\"\n"
                         "------\nENDOF container }\n"));
    giLoadWhichVersion = 1;
    unitptr icon = by_ref("x", "tools", "1.2", "2.4");
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(NumSubiconsOf(icon), 1);
    const std::string before = dump(root_);
    const std::string text = save(root_);
    EXPECT_NE(text.find("\nBEGIN *x { %100,200 #<A NAME=x0></A>\nORIGIN:      tools 1.2 2.4\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ENDOF *x }\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("inner"), std::string::npos) << "no members of a by-reference icon\n" << text;
    // The saved text has no "inner", so the member in the second dump must have come from the
    // folder's circuit again. The folder therefore has to stay open between save and load.
    VyrClearIconBox(root_, 1);
    ASSERT_EQ(load(text), 0) << stderr_text();
    EXPECT_EQ(dump(root_), before);
    // Clearing the root removed the first icon, so the old pointer must not be used; the reloaded
    // one is taken from the root.
    unitptr again = root_->first;
    ASSERT_NE(VyrIconRecord(again), nullptr);
    EXPECT_EQ(std::string(VyrGetIconOrigin(again)), "x tools 1.2 2.4");
}

// The outer container is labelled x and holds a by-reference x of tools. Saved into the folder as
// kind x, it would name itself as its own member, so that save has to write the inner icon out in
// full.
TEST_F(ByReference, AFolderSaveThatWouldReferToItselfWritesTheBlockExpanded) {
    unitptr outer = container_at(10, 20);
    VyrSetIconLabel("x", outer);
    giLoadWhichVersion = 1;
    // A null stream means that no lines of a using file follow, so the icon keeps the values of
    // its circuit.
    unitptr inner = icon_unit_by_ref(nullptr, 30, 40, "x", "tools", "1.2", "2.4", outer);
    ASSERT_NE(inner, nullptr);
    /* an ordinary save keeps it by reference */
    EXPECT_NE(save(outer).find("BEGIN *x {"), std::string::npos);
    const std::string text = ruxtest::written_by([&](FILE *s) { VyrSaveCircuitForLoadableFolder(s, outer); });
    EXPECT_EQ(text.find("BEGIN *x"), std::string::npos) << text;
    // The inner icon appears under its real class, container, at its own position 30,40.
    EXPECT_NE(text.find("BEGIN container { %30,40"), std::string::npos) << text;
    EXPECT_NE(text.rfind("#<HTML><BODY><PRE>\n\nBOUNDING_AREA: 710 500\n", 0), std::string::npos) << text;
    EXPECT_NE(stderr_text().find("Saved by-reference subunit \n\"x\" (folder tools) nested inside \"x\"\nas "
                                 "fully expanded circuit to avoid circular references! \n"),
              std::string::npos);
    EXPECT_TRUE(VyrIconRecord(inner)->flags & VYR_ICON_BY_REF) << "the icon itself stays by reference";
}

TEST_F(ByReference, TheVersionEntryOfTheCommandListIsAddedOnceAndCorrected) {
    giLoadWhichVersion = 1;
    unitptr icon = by_ref("x", "tools", "1.2", "2.4");
    ASSERT_NE(icon, nullptr);
    VyrIcon_ *r = VyrIconRecord(icon);
    // The entry was put in when the icon was made, so this second call must leave the list as it
    // is.
    VyrAddVersionCmd(icon);
    EXPECT_STREQ(r->commands, "Version 2.4,Adapt,Define,Name,Save,Load,Misc");
    CorrectVersionInPopupCmd(3, 7, icon);
    EXPECT_STREQ(r->commands, "Version 3.7,Adapt,Define,Name,Save,Load,Misc");
    // The list is heap memory owned by the record, so the old one is freed and the new one is a
    // heap copy too, not a literal.
    std::free(r->commands);
    r->commands = rux_strdup("Alone");
    // A list without a version entry is left alone; correcting does not add one.
    CorrectVersionInPopupCmd(1, 1, icon);
    EXPECT_STREQ(r->commands, "Alone");
    // Missing parts are filled in: "-" for the folder and "0.0" for both versions, so the origin
    // still has four fields.
    VyrSetIconOrigin("y", nullptr, nullptr, nullptr, icon);
    EXPECT_STREQ(VyrGetIconOrigin(icon), "y - 0.0 0.0");
}

} // namespace

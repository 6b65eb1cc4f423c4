/* Folder files and folder lists: where folder files are found, groups, comments and the entries that stop the reading, the folder section of circuit files read and written, and the folders generated code names. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <filesystem>
#include <string>

#include "folder_fixture.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::FolderTest;

/* What is left of a stream. */
std::string rest_of(FILE *stream) {
    std::string text;
    // The character is kept in an int because EOF lies outside the range of unsigned char; in a
    // char, a byte 0xff could end the loop early.
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The path ".:~" is searched from left to right and only the first folder file found is read. Both
// directories hold one at first, with different folders in them, so the folder that turns up in
// the table tells which file was used.
TEST_F(FolderTest, TheWorkingDirectorysFolderFileWinsOverTheHomeDirectorys) {
    TempDir here, home;
    here.write(".vyrfolders", "# mine\nf79  " + fixture("f79") + "\n");
    home.write(".vyrfolders", "f78  " + fixture("f78") + "\n");
    // "~" in the search path stands for HOME, which is pointed at a temporary directory so that
    // the user's own folder file plays no part.
    ruxtest::ScopedEnv h("HOME", home.path().c_str());
    work_in(here.path());
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, ".:~", ".vyrfolders", 1), 1);
    EXPECT_GE(row_of("f79"), 0);
    EXPECT_LT(row_of("f78"), 0);
    EXPECT_NE(stderr_text().find("Folder file \"./.vyrfolders\":\n"), std::string::npos);
    /* only the home directory has it now */
    std::filesystem::remove(here / ".vyrfolders");
    // f79 is still in the table from the first call. The result counts what this call added, so it
    // is 1 again and not 2.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, ".:~", ".vyrfolders", 1), 1);
    EXPECT_GE(row_of("f78"), 0);
    /* none: silent, or said */
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, ".", "nosuch", 1), 0);
    EXPECT_EQ(stderr_text().find("unable to access"), std::string::npos);
    // The last argument decides whether a file that is not found is reported: 1 keeps quiet, 0
    // names the path that was tried. The result is 0 in both cases.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, ".", "nosuch", 0), 0);
    EXPECT_NE(stderr_text().find(" unable to access folder file \n \"./nosuch\"! \n"), std::string::npos);
}

TEST_F(FolderTest, AFolderGroupLineGroupsTheEntriesThatFollow) {
    TempDir dir;
    const std::string file = dir.write("groups", "FOLDERGROUP [mine]\n  f79  " + fixture("f79") +
                                                     "\n  fnover  " + fixture("fnover") +
                                                     "\nFOLDERGROUP NONE\n  f78  " + fixture("f78") + "\n");
    // With a null search path the file name is used as it is. The result counts folders only: the
    // file has five lines, but its two FOLDERGROUP lines add nothing, which leaves 3.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 3);
    const int mine = VyrGroupOfFolder(VyrFindFolderByName("f79"));
    // 0 is the number of the default group, to which "FOLDERGROUP NONE" returns. The number of a
    // named group is not fixed here, only that it differs from 0 and is shared by the entries
    // below its line.
    EXPECT_NE(mine, 0);
    EXPECT_EQ(VyrGroupOfFolder(VyrFindFolderByName("fnover")), mine);
    EXPECT_EQ(VyrGroupOfFolder(VyrFindFolderByName("f78")), 0);
    /* a missing version pair loads from a folder file with its warning */
    EXPECT_NE(stderr_text().find("incomplete or missing RUX/VYR version definition"), std::string::npos);
}

// The caller passes an open stream here, as a circuit file does for its folder section. Where the
// reading stops matters as much as what it adds, since the caller goes on reading from that place.
TEST_F(FolderTest, AStreamIsReadUpToWhatEndsTheListAndLeftOpen) {
    struct Case {
        const char *name;
        std::string text;
        int added;
        // What must still be unread in the stream afterwards, to the exact character.
        std::string rest;
        const char *warning;
    };
    // After "{end}" even the newline stays unread. The word of 300 letters is given up after 250,
    // so 50 are left. The table is not cleared between the cases: f79 is already there from the
    // first when the second names it without "+", and it counts as added again, while "+stdr" adds
    // nothing for a folder that exists.
    const Case cases[] = {
        {"end", "# c\n +f79 " + fixture("f79") + "\n{end}\n  +f78 x.so\nREST", 1, "\n  +f78 x.so\nREST", nullptr},
        {"hash file", "f79 " + fixture("f79") + "\nf78 #x.so\nf8 y.so\n{end}\n", 1, "\nf8 y.so\n{end}\n",
         "Folder \"f78\" in folder file \"<unknown>\":\nillegal file specification: \"#x.so\"\n"
         "(file must not begin with a '#')\nRemaining entries skipped.\n"},
        {"plus exists", "+stdr  " + fixture("f79") + "\n{end}", 0, "", nullptr},
        {"long word", std::string(300, 'w') + " x.so\n{end}", 0, std::string(50, 'w') + " x.so\n{end}",
         " Folder file \"<unknown>\": a word is longer than 250 characters \n (remaining entries skipped) \n"},
        {"lost object", "gone  /no/such/gone.so\n{end}", 0, "",
         "shared library \"/no/such/gone.so\" named by a circuit file is outside the installation"},
    };
    /* a circuit's folder objects are opened from the folder search path */
    setenv("RUX_LD_LIBRARY_PATH", VYR_FOLDER_FIXTURES, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stream reads straight from the case's string, which must outlive it. The cast only
        // meets the parameter type of fmemopen, as mode "r" does not write. The size leaves out
        // the closing zero byte, so the stream ends after the last letter.
        FILE *stream = fmemopen(const_cast<char *>(c.text.data()), c.text.size(), "r");
        EXPECT_EQ(VyrAddFoldersFromFile(stream, nullptr, "???", 1), c.added);
        EXPECT_EQ(rest_of(stream), c.rest);
        std::fclose(stream);
        const std::string said = stderr_text();
        // A case without a warning text leaves the messages unchecked.
        if (c.warning) {
            EXPECT_NE(said.find(c.warning), std::string::npos) << said;
        }
    }
    // The loop uses EXPECT and not ASSERT, so this line is reached after a failed check too and
    // the variable does not leak into later tests.
    unsetenv("RUX_LD_LIBRARY_PATH");
    EXPECT_GE(row_of("f79"), 0);
    EXPECT_LT(row_of("f78"), 0);
}

TEST_F(FolderTest, AFullTableStopsTheReadingWithItsMessage) {
    TempDir dir;
    const std::string file = dir.write("many", "f79 " + fixture("f79") + "\n");
    const int count = NUMICONFOLDERS;
    NUMICONFOLDERS = VYR_MAX_FOLDERS; /* the rows' contents do not matter here */
    const int added = VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 1);
    // The true count goes back before anything is checked, because the rows from there up to
    // VYR_MAX_FOLDERS were never filled by this test.
    NUMICONFOLDERS = count;
    EXPECT_EQ(added, 0);
    EXPECT_NE(stderr_text().find(" Folder file \"" + file + "\": too many folders \n to load them all! (skipping rest) \n"),
              std::string::npos);
}

TEST_F(FolderTest, AnEntryWithoutEndingLoadsTheObjectOfTheWorkingDirectoryOnlyWhenItIsThere) {
    TempDir dir;
    const std::string file = dir.write("list", "f79 f79\n");
    work_in(dir.path());
    // The entry "f79 f79" has neither an ending nor a directory. As long as ./f79.so does not
    // exist it is passed over: nothing is added and no failed opening is reported.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 1), 0);
    EXPECT_EQ(stderr_text().find("Error when trying to open"), std::string::npos);
    std::filesystem::copy_file(fixture("f79"), dir / "f79.so");
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 1), 1);
    VyrFolderRow_ *row = VyrFindFolderByName("f79");
    EXPECT_STREQ(VyrPathOfFolder(row), "./f79.so");
    // The path was made from a bare name and so does not count as explicit. An entry that spells
    // out "./f79.so" itself gets 1, as the circuit test below shows.
    EXPECT_EQ(row->folder->explicit_path, 0);
}

TEST_F(FolderTest, ACircuitsFolderSectionAddsItsObjectsByTheirPathsAndNamesTheCircuit) {
    TempDir dir;
    std::filesystem::copy_file(fixture("f79"), dir / "f79.so");
    work_in(dir.path());
    /* "./f79.so" is in the circuit's directory, fnover in the search path */
    setenv("RUX_LD_LIBRARY_PATH", VYR_FOLDER_FIXTURES, 1);
    // This name appears in the message about each folder that the circuit adds. It is set back to
    // null after loading, so that later folders are not put down to this circuit.
    VyrSetFolderSourceFile("c.RUX");
    load("{header}\n{folders}\n  +f79  ./f79.so\n  +fnover  " + fixture("fnover") +
                            "\n  +f78  #x.so\n  +f8  y.so\n{end}\n{status VYR_V7.9 RUX_V7.9 area=710x500 "
                            "noadapt steps=9 }\n------\n");
    VyrSetFolderSourceFile(nullptr);
    unsetenv("RUX_LD_LIBRARY_PATH");
    const std::string said = stderr_text();
    EXPECT_NE(said.find("   adding folder \"f79\" from shared lib \"./f79.so\"\n   [named in circuit file \"c.RUX\"]\n"),
              std::string::npos) << said;
    EXPECT_NE(said.find("incomplete or missing RUX/VYR version definition"), std::string::npos) << said;
    VyrFolderRow_ *row = VyrFindFolderByName("f79");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->folder->explicit_path, 1);
    EXPECT_NE(VyrGroupOfFolder(row), 0); /* the group "+" */
    EXPECT_GE(row_of("fnover"), 0);
    /* the reading stopped at "#x.so"; the status line after the list is read */
    EXPECT_LT(row_of("f8"), 0);
    // The 9 comes from "steps=9" in the status line. It shows that the loader got past the "+f8"
    // entry and the "{end}" that the stopped reading had left in the stream.
    EXPECT_EQ(giPrefSteps, 9);
}

TEST_F(FolderTest, TheFolderSectionNamesUsedObjectFoldersWithTheirVariablesPutBack) {
    TempDir home;
    std::filesystem::create_directories(home / "o.linux");
    std::filesystem::copy_file(fixture("tools"), home / "o.linux/vyr_tools.so");
    // The old values are copied into strings before the variables are redefined. An undefined
    // variable gives null, which a std::string cannot be built from, so it is kept as an empty
    // string and turned back into null when restored.
    const std::string old_home = rux_exists_filename_substitution("$VYRHOME") ? rux_exists_filename_substitution("$VYRHOME") : "";
    const std::string old_arch = rux_exists_filename_substitution("$ARCH") ? rux_exists_filename_substitution("$ARCH") : "";
    rux_define_filename_substitution("$VYRHOME", home.path().c_str());
    rux_define_filename_substitution("$ARCH", "linux");
    ASSERT_EQ(VyrAddDynamicFolder("$VYRHOME/o.$ARCH/vyr_tools.so", "tools"), 1);
    {
        // The search path is set only inside this block. By the time the circuit is saved it is
        // gone, and f79 must still be written as the plain "f79.so" it was added with.
        ruxtest::ScopedEnv search("RUX_LD_LIBRARY_PATH", VYR_FOLDER_FIXTURES);
        ASSERT_EQ(VyrAddDynamicFolder("f79.so", "f79"), 1); /* along the search path */
    }
    place(&ICONDEF_counter, 10, 10);
    EXPECT_EQ(save(root_).find("{folders}"), std::string::npos); /* compiled kinds only */

    // Two units from tools and one from f79 must give two lines in the section, one for each
    // folder and not one for each unit.
    use(getIconDefByName("tools_a", "tools", nullptr), 100, 10);
    use(getIconDefByName("tools_b", "tools", nullptr), 200, 10);
    use(getIconDefByName("f79_a", "f79", nullptr), 300, 10);
    const std::string text = save(root_);
    rux_define_filename_substitution("$VYRHOME", old_home.empty() ? nullptr : old_home.c_str());
    rux_define_filename_substitution("$ARCH", old_arch.empty() ? nullptr : old_arch.c_str());
    EXPECT_NE(text.find("{header}\n{folders}\n  +tools  $VYRHOME/o.$ARCH/vyr_tools.so\n  +f79  f79.so\n{end}\n{status"),
              std::string::npos) << text;

    /* generated code: each folder once, compiled folders by name */
    const std::string includes = ruxtest::written_by(
        [&](FILE *s) { VyrForUsedFoldersFprintf(s, "#include \"rux_%s.h\"\n", root_); });
    // Four units give three lines. The counter's folder is compiled in and goes by its folder
    // name, misc. A folder from an object goes by its file name without directory and ending, so
    // tools appears as vyr_tools.
    EXPECT_EQ(includes, "#include \"rux_misc.h\"\n#include \"rux_vyr_tools.h\"\n#include \"rux_f79.h\"\n");
}

TEST_F(FolderTest, AnObjectNameThatGeneratedCodeCannotTakeIsLeftOut) {
    TempDir dir;
    // The quote and the semicolon are legal in a file name, but put into a line such as #include
    // "rux_%s.h" the quote would end the string early.
    std::filesystem::copy_file(fixture("f79"), dir / "we\";rd.so");
    ASSERT_EQ(VyrAddDynamicFolder((dir / "we\";rd.so").c_str(), "f79"), 1);
    use(getIconDefByName("f79_a", "f79", nullptr), 10, 10);
    // Messages from the loading are taken away first, so that the check at the end sees what the
    // writing of the names says.
    stderr_text();
    const std::string objects =
        ruxtest::written_by([&](FILE *s) { VyrForUsedFoldersFprintf(s, "$(RUX)/rux_%s.o ", root_); });
    EXPECT_EQ(objects, "");
    EXPECT_NE(stderr_text().find("generated code cannot take"), std::string::npos);
}

} // namespace

namespace {

/* A circuit of one unit of the fixture folder, which prints a line a step. */
const char kPrinterCircuit[] =
    "#<HTML><BODY><PRE>\n{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n"
    "#\n# SUBUNITS:\n#\n<A HREF=#f79_a0>f79_a</A>\n#\n------\n\n"
    "BEGIN f79_a { %100,100 #<A NAME=f79_a0></A>\nINTERFACE:   {s1}{}\n------\n"
    "#\n# CREATE WITH:\n#\n@0    =  1\n------\nENDOF f79_a }\n\n"
    "##_____END_OF_CIRCUIT_____\n#</PRE></BODY></HTML>\n";

// This one runs the whole program as a child process, which has a folder table of its own, so the
// test needs no folder fixture. The child starts in the directory that holds both the folder file
// and the circuit.
TEST(VyrFolderFiles, AFolderOfTheFolderFileRunsItsUnitsInAHiddenRun) {
    TempDir dir;
    dir.write(".vyrfolders", "f79  " + vyrtest::folder_object("f79") + "\n");
    dir.write("p.RUX", kPrinterCircuit);
    const vyrtest::VyrRun r = vyrtest::run_vyr({"-hide", "-x", "3", "-i", "p.RUX"}, dir.path(),
                                               ruxtest::XvfbServer::of_process(24).display());
    EXPECT_EQ(r.status, 0) << r.err;
    // Three lines for the three steps of "-x 3". The circuit's own status line says steps=0, so
    // the number comes from the command line.
    EXPECT_EQ(r.out, "fixture    0.000\nfixture    0.000\nfixture    0.000\n") << r.err;
    EXPECT_NE(r.err.find("adding folder \"f79\" from shared lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
}

} // namespace

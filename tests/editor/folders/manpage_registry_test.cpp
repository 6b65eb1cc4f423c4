/* Manual pages and examples found in folders' "man" directories and flagged on their kinds, and the pages kept inside circuit files in both of their forms. */
#include "circuit_file_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "file_fixtures.h"
#include "folders/manual_pages.h"

namespace {

using vyrtest::CircuitFileTest;

// The stream is rewound so that a reader starts at the first byte. The caller closes it, and
// closing also removes the temporary file.
FILE *stream_of(const std::string &text) {
    FILE *f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

std::string retrieved(const std::string &text) {
    FILE *f = stream_of(text);
    char *page = VyrRetrieveManpage(f);
    std::fclose(f);
    std::string s = page ? page : "<none>";
    std::free(page);
    return s;
}

/* A prog_unit block whose script begins with the lines. */
std::string prog_block(const std::string &script_lines) {
    // The lines land directly behind "@0    =", so they must start with a quoted string, and they
    // must end with a newline because "@1" follows at once.
    return "BOUNDING_AREA: 0 0 100 100\n\nBEGIN prog_unit { %400,250 #\nINTERFACE:   {s1}{}\nLABEL:       pi\n"
           "------\n#\n# CREATE WITH:\n#\n@PLEV =  2\n@ZOOM = 00\n@0    =  " +
           script_lines + "@1    =  2\n------\nENDOF prog_unit }\n";
}

TEST(KeptManualPages, BothFormsAreFoundAndOthersAreNot) {
    const std::string tail = "\n" + std::string(67, ' ') + "\n";
    struct Case {
        const char *what;
        std::string file, page; /* "<none>" for no page */
    } cases[] = {
        {"comment lines up to #@END", "#@MANPAGE x\n# x - does x\n#\n#@END\nBEGIN container {\n",
         "MANPAGE x\nx - does x\n" + tail},
        {"HTML lines before are skipped", "#<HTML><PRE>\n#@MANPAGE\n# text\n#@END\n", "MANPAGE\ntext" + tail},
        {"to the end without #@END", "#@MANPAGE\n# a\n# b\n", "MANPAGE\na\nb" + tail},
        {"a script's opening comment", prog_block("\"/* MANPAGE\"\n  \"pi - by trapezoids\"\n  \"  more */ int n;\"\n  \"EXEC:\"\n"),
         "pi - by trapezoids\n  more " + tail},
        {"MANPAGE on the comment's second line",
         prog_block("\"/*\"\n  \" MANPAGE\"\n  \"the page\"\n  \"*/\"\n"), "the page" + tail},
        {"quotes in the script are unescaped", prog_block("\"/* MANPAGE\"\n  \"say \\\"hi\\\" */\"\n"),
         "say \"hi\" " + tail},
        {"MANPAGE only on the third line", prog_block("\"// x\"\n  \"/*\"\n  \" MANPAGE\"\n  \"*/\"\n"), "<none>"},
        {"a comment closed before MANPAGE", prog_block("\"/* note */ MANPAGE\"\n  \"x\"\n"), "<none>"},
        {"a script without comment", prog_block("\"INP float turn;\"\n  \"EXEC:\"\n"), "<none>"},
        {"the comment form of another unit",
         "BEGIN container { %1,1 #\n------\n#\n# CREATE WITH:\n#\n@0    =  \"/* MANPAGE\"\n  \"x */\"\n------\n",
         "<none>"},
        {"a circuit without a page", "{header}\n------\n", "<none>"},
        {"an empty file", "", "<none>"},
        {"only HTML lines", "#<HTML>\n#<HTML>\n", "<none>"},
    };
    for (const Case &c : cases) EXPECT_EQ(retrieved(c.file), c.page) << c.what;
}

TEST(KeptManualPages, HasProgManPageAsksForAProgUnitBlock) {
    struct Case {
        std::string file;
        int has, has0; /* from the file's start, and from after its first line */
    } cases[] = {
        {"\nBEGIN prog_unit {\n------\n#\n# CREATE WITH:\n#\n@0    =  \"/* MANPAGE\"\n  \"x */\"\n", 1, 1},
        {"BEGIN prog_unit {\n------\n#\n# CREATE WITH:\n#\n@0    =  \"INP float x;\"\n", 0, 0},
        /* after the header only the comment counts */
        {"BEGIN for_op {\n------\n#\n# CREATE WITH:\n#\n@0    =  \"/* MANPAGE */\"\n", 0, 1},
    };
    for (const Case &c : cases) {
        FILE *f = stream_of(c.file);
        EXPECT_EQ(HasProgManPage(f), c.has) << c.file;
        // HasProgManPage has read on from the start, so the stream goes back before the header is
        // skipped by hand for HasProgManPage0, which reads from the current position.
        std::rewind(f);
        char line[200];
        ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
        // The first case opens with an empty line, so a second read is needed there to get past
        // its BEGIN line.
        if (line[0] == '\n') {
            ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
        }
        EXPECT_EQ(HasProgManPage0(f), c.has0) << c.file;
        std::fclose(f);
    }
    EXPECT_EQ(HasProgManPage(nullptr), 0);
    EXPECT_EQ(VyrRetrieveManpage(nullptr), nullptr);
}

// The flags sit on the kinds' definitions in the global folder table and would outlast a test, so
// SetUp clears them for the five kinds used here. The helpers then read and change the "stdr"
// folder directly.
class ManPageRegistry : public CircuitFileTest {
protected:
    void SetUp() override {
        CircuitFileTest::SetUp();
        for (const char *kind : {"for_op", "if_op", "no_op", "container", "prog_unit"}) clear_flags(kind);
    }
    static RuxIconDef_ *def(const char *kind) { return searchFolderForDef(kind, VyrFindFolderByName("stdr")); }
    static void clear_flags(const char *kind) {
        if (RuxIconDef_ *d = def(kind); d && d->rt) d->rt->flags &= ~(VYR_DEF_MANPAGE | VYR_DEF_EXAMPLE);
    }
    // A kind without a definition or runtime record gives -1, so an expectation of 0 fails for it
    // instead of passing by accident.
    static int flags(const char *kind) { return def(kind) && def(kind)->rt ? def(kind)->rt->flags & 3 : -1; }
    // The folder owns its package path as a malloc'd string: the old one is freed and a copy put
    // in its place. The path may list several directories separated by colons.
    static void packages(const std::string &path) {
        VyrFolder_ *f = VyrFindFolderByName("stdr")->folder;
        std::free(f->package_path);
        f->package_path = rux_strdup(path.c_str());
    }
    // The registering functions take a first row and a count, so the row pointer is turned into
    // its index in gasFolders.
    static int stdr_row() { return static_cast<int>(VyrFindFolderByName("stdr") - gasFolders); }
};

// The package path mixes a relative directory, taken below the base, a missing one, which must not
// stop the search, and an absolute one, used as it stands. Near misses lie beside the good names:
// if_op.3x must not give if_op a page flag, and for_op.rux in lower case must not give for_op an
// example flag. prog_unit has no file and stays at 0.
TEST_F(ManPageRegistry, PagesAndExamplesOfThePackageDirectoriesFlagTheirKinds) {
    ruxtest::TempDir base, absolute;
    std::filesystem::create_directories(base / "pkg/man/cat3");
    std::filesystem::create_directories(base / "pkg/man/examples");
    std::filesystem::create_directories(absolute / "man/cat3");
    base.write("pkg/man/cat3/for_op.3", "");
    base.write("pkg/man/cat3/if_op.3x", "");    /* nothing may follow ".3" */
    base.write("pkg/man/cat3/for_op:start.3", ""); /* an entry's page flags no kind */
    base.write("pkg/man/examples/if_op.RUX", "");
    base.write("pkg/man/examples/no_op.RUX.gz", "");
    base.write("pkg/man/examples/for_op.rux", "");
    absolute.write("man/cat3/container.3", "");
    packages("pkg:/no/such/dir:" + absolute.path());

    EXPECT_EQ(VyrRegisterManpagesForFolders(stdr_row(), 1, base.path().c_str()), 1);
    EXPECT_EQ(VyrRegisterExamplesForFolders(stdr_row(), 1, base.path().c_str()), 1);
    EXPECT_EQ(flags("for_op"), VYR_DEF_MANPAGE);
    EXPECT_EQ(flags("if_op"), VYR_DEF_EXAMPLE);
    EXPECT_EQ(flags("no_op"), VYR_DEF_EXAMPLE);
    EXPECT_EQ(flags("container"), VYR_DEF_MANPAGE);
    EXPECT_EQ(flags("prog_unit"), 0);
}

TEST_F(ManPageRegistry, AnEmptyBaseRegistersNothingAndARangeBeyondTheTableIsCut) {
    ruxtest::TempDir base;
    std::filesystem::create_directories(base / "man/cat3");
    base.write("man/cat3/for_op.3", "");
    // The path is absolute and does hold a page for for_op, so the zero results below come from
    // the empty or null base and not from a lack of files.
    packages(base.path());
    EXPECT_EQ(VyrRegisterManpages(""), 0);
    EXPECT_EQ(VyrRegisterManpages(nullptr), 0);
    EXPECT_EQ(flags("for_op"), 0);
    EXPECT_EQ(VyrRegisterManpagesForFolders(stdr_row(), 1000, "/"), 1);
    EXPECT_EQ(flags("for_op"), VYR_DEF_MANPAGE);
    // Without this the flag set by the call before would still be there, and the next expectation
    // would prove nothing about VyrRegisterManpages.
    clear_flags("for_op");
    EXPECT_EQ(VyrRegisterManpages("/"), 1);
    EXPECT_EQ(flags("for_op"), VYR_DEF_MANPAGE);
    EXPECT_EQ(VyrRegisterExamples("/"), 1); /* no examples directory: skipped */
    EXPECT_EQ(flags("for_op"), VYR_DEF_MANPAGE);
}

} // namespace

/* The user's syntax-colour file: which lines are taken, which are reported
 * with their number, and that the reader survives whatever a file holds. */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "file_fixtures.h"
#include "unit_fixture.h"
#include "windows/syntax/syntax_internal.h"

namespace {

// read() writes the given bytes to one file, lets the library read it and returns what was
// reported; header() builds the line that precedes such a report. The syntax definitions are
// shared by the whole process, so they are reset before and after each test.
class SyntaxColors : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        rux::syn::reset_syntax_definitions();
    }
    void TearDown() override {
        rux::syn::reset_syntax_definitions();
        UnitTest::TearDown();
    }
    /* What reading a file of these bytes reported. */
    std::string read(const std::string &bytes) {
        const std::string path = dir_.write("colors", bytes);
        err_text().clear();
        // Each file starts from the stock definitions; otherwise colours and the disabled flag set
        // by the previous file would carry over.
        rux::syn::reset_syntax_definitions();
        rux_read_syntaxfile(path.c_str());
        return err_text();
    }
    std::string header() const {
        return "\aWhen reading syntax color file \"" + (dir_ / "colors") + "\":\n";
    }

    ruxtest::TempDir dir_;
};

TEST_F(SyntaxColors, EachKindOfLineIsTakenOrReportedWithItsNumber) {
    // A failed syntax line leaves the current syntax as it was: after "syntax 9 nocolor" there is
    // still none, so the keyword line is reported, whereas in the last case syntax 1 stays current
    // past "syntax 8" and "string red" is taken silently. Blank lines count in the numbering, and
    // a # ends the line, so "comment #no" has one token.
    struct Case {
        std::string file;
        const char *report; /* after the header; "" when nothing is said */
    } cases[] = {
        {"# a comment\n\n   \n", ""},
        {"justone\n", "line #1: too few tokens (line ignored)\n"},
        {"comment #no\n", "line #1: too few tokens (line ignored)\n"},
        {"\nsyntax x\n", "line #2: syntax must be integer in range 0..9 !\n"},
        {"syntax 10\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax -1\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax 3x\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax 3 nocolor\nsyntax 7\n", ""},
        {"syntax 8\n", "line #1: syntax #8 is not yet available!\n"},
        {"syntax 9 nocolor\nkeyword red\n",
         "line #1: syntax #9 is not yet available!\nline #2: no syntax id defined yet!\n"},
        {"keyword red\n", "line #1: no syntax id defined yet!\n"},
        {"syntax 3\nkeyword puce\n", "line #2: unknown color \"puce\"\n"},
        {"syntax 3\nkeywords red\n", "line #2: unrecognized syntax class: \"keywords\"\n"},
        {"syntax 3 nocolor\ncomment red\n",
         "line #2: illegal attempt to assign color:\n   syntax #3 has been previously disabled!\n"},
        /* an overlong line counts once: its rest is not read as a line of its own */
        {std::string(300, 'x') + " y\nkeyword red\n",
         "line #1: no syntax id defined yet!\nline #2: no syntax id defined yet!\n"},
        {"syntax 1\nkeyword red\nlast\nsyntax 8\nstring red\n",
         "line #3: too few tokens (line ignored)\n"
         "line #4: syntax #8 is not yet available!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string said = read(c.file);
        // When nothing is wrong, not even the header is written; with several reports it comes
        // once, before the first.
        if (*c.report == '\0')
            EXPECT_EQ(said, "");
        else
            EXPECT_EQ(said, header() + c.report);
    }
}

TEST_F(SyntaxColors, ClassLinesRecolourTheCurrentSyntax) {
    EXPECT_EQ(read("syntax 3\ncomment red\nkeyword1 textcolor\nstring black\n"
                   "syntax 1\noptionchar blue # trailing words are dropped\n"),
              "");
    // The file's lines for slot 3 went to separate entries: red for comments, 11 for textcolor in
    // entry 1, and -20 for black in strings.
    const rux_syntaxdef *script = gapsSyntaxDef[3];
    EXPECT_EQ(script->colors[RUX_SYN_COMMENT], rux_colorname_to_id("red"));
    EXPECT_EQ(script->colors[1], 11);
    EXPECT_EQ(script->colors[RUX_SYN_STRING], -20);
    EXPECT_EQ(script->colors[0], -2); /* untouched */
    /* slots 1 and 2 are the same dialog syntax */
    EXPECT_EQ(gapsSyntaxDef[2]->colors[RUX_SYN_OPTIONCHAR], rux_colorname_to_id("blue"));
    EXPECT_EQ(rux_colorname_to_id("black"), -20);
}

TEST_F(SyntaxColors, DisabledSyntaxKeepsItsColoursAndDrawsPlain) {
    read("syntax 3 nocolor\ncomment red\n");
    EXPECT_EQ(gapsSyntaxDef[3]->disabled, 1);
    // The refused colour line has not changed the comment colour, still -31 rather than red.
    EXPECT_EQ(gapsSyntaxDef[3]->colors[RUX_SYN_COMMENT], -31);
    textwinstate *s = alloc_textwinstate(10, 2, 20, 4);
    char text[] = "int a; // c";
    mktextwinstate(text, s);
    s->syntax = 3;
    EXPECT_EQ(rux_syntax_init(nullptr, 0, nullptr, s), nullptr);
    // Same call with another syntax: the null result before came from the disabled slot, not from
    // the null arguments.
    s->syntax = 6;
    EXPECT_EQ(rux_syntax_init(nullptr, 0, nullptr, s), gapsSyntaxDef[6]);
    free_textwinstate(s);
}

TEST_F(SyntaxColors, MissingFileSaysNothingUnlessTracing) {
    err_text().clear();
    rux_read_syntaxfile((dir_ / "absent").c_str());
    rux_read_syntaxfile(nullptr);
    EXPECT_EQ(err_text(), "");
    // Tracing is switched on for one read and off again before the check, so it does not reach
    // later tests.
    TRACE_ON = 1;
    rux_read_syntaxfile((dir_ / "absent").c_str());
    TRACE_ON = 0;
    EXPECT_EQ(err_text(), "\aCannot open syntax file \"" + (dir_ / "absent") + "\" for reading\n");
}

} // namespace

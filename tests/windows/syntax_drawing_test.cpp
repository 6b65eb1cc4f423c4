/* Syntax colouring as runs of text and colour: the script and dialog syntaxes, comments that span lines, keyword boundaries, directives and callbacks, editor variables, and the choice of a syntax for a text. */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "text_fixture.h"
#include "windows/syntax/syntax_internal.h"

namespace {

using Runs = std::vector<std::pair<std::string, int>>;

// Filled by record(), which the library calls as a plain function, so the list has to be global;
// draw() and the tests clear it before drawing.
Runs g_runs;

/* Neighbouring runs of one colour are joined: what matters is which
 * characters get which colour. */
void record(const char *text, size_t n, int colour) {
    // Pieces "x" and " " both in colour 11 thus become one run "x ". The length n is what counts,
    // as text may go on behind the piece.
    if (!g_runs.empty() && g_runs.back().second == colour)
        g_runs.back().first.append(text, n);
    else
        g_runs.emplace_back(std::string(text, n), colour);
}

/* Editor variables of the tests: "$" and a run of letters. */
int dollar_words(const char *text, const char **start, const char **end) {
    // Finds the first variable: in "see $abc and" start is at the $ (offset 4) and end one past
    // the last letter (offset 8). A $ with no letter after it is skipped.
    for (const char *p = text; *p; ++p)
        if (p[0] == '$' && std::isalpha(static_cast<unsigned char>(p[1]))) {
            *start = p++;
            while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
            *end = p;
            return 1;
        }
    return 0;
}

// Drawing is caught by record() as runs instead of reaching a window. The sink, the variable
// finder and the syntax definitions are shared by the process, so SetUp sets them and TearDown
// puts them back.
class SyntaxDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        rux::syn::reset_syntax_definitions();
        rux::syn::gRunSink = record;
        rux_set_vyr_varfinder(dollar_words);
    }
    void TearDown() override {
        rux::syn::gRunSink = nullptr;
        rux_set_vyr_varfinder(nullptr);
        rux::syn::reset_syntax_definitions();
    }
    // Comment state is kept in the syntax definition and not reset here, so successive calls act
    // as successive lines of one text.
    Runs draw(const std::string &line, int slot) {
        g_runs.clear();
        rux_syntax_colored_charstr(line.c_str(), 0, gapsSyntaxDef[slot]);
        return g_runs;
    }
};

constexpr int kScript = 3, kDialog = 1;

TEST_F(SyntaxDrawing, ScriptLinesAreCutAtKeywordsStringsAndComments) {
    struct Case {
        const char *line;
        Runs runs;
    } cases[] = {
        {"int x; /* start", {{"int", -22}, {" x; ", 11}, {"/* start", -31}}},
        {"intx = int_y + int2;", {{"intx = int_y + int2;", 11}}},
        /* a keyword glued to a name first and standing alone later */
        {"intx; int y;", {{"intx; ", 11}, {"int", -22}, {" y;", 11}}},
        {"a=if(b) return;", {{"a=", 11}, {"if", -2}, {"(b) ", 11}, {"return", -2}, {";", 11}}},
        {"s = \"a \\\" // b\" + 1;", {{"s = ", 11}, {"\"a \\\" // b\"", 3}, {" + 1;", 11}}},
        {"x := NULL; // done",
         {{"x ", 11}, {":=", -27}, {" ", 11}, {"NULL", 1}, {"; ", 11}, {"// done", -31}}},
        {"#import lib", {{"#import", -33}, {" lib", 11}}},
        {"\"open $name", {{"\"open ", 3}, {"$name", 7}}},
        {"/**/ y", {{"/**/", -31}, {" y", 11}}},
        {"/*/ y", {{"/*/ y", -31}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        gapsSyntaxDef[kScript]->in_block_comment = 0;
        EXPECT_EQ(draw(c.line, kScript), c.runs);
    }
}

TEST_F(SyntaxDrawing, BlockCommentCarriesIntoTheNextLineUpToItsEnd) {
    EXPECT_EQ(draw("int a; /* open", kScript),
              (Runs{{"int", -22}, {" a; ", 11}, {"/* open", -31}}));
    EXPECT_EQ(draw("still open", kScript), (Runs{{"still open", -31}}));
    EXPECT_EQ(draw("end */ int b;", kScript),
              (Runs{{"end */", -31}, {" ", 11}, {"int", -22}, {" b;", 11}}));
    EXPECT_EQ(draw("plain", kScript), (Runs{{"plain", 11}}));
    /* a string does not carry over: each line starts outside one */
    draw("\"unclosed", kScript);
    EXPECT_EQ(draw("after", kScript), (Runs{{"after", 11}}));
}

TEST_F(SyntaxDrawing, DialogDirectivesCommentsAndCallbacks) {
    const int red = rux_colorname_to_id("red");
    // A directive is the %, its modifiers in -30 and its letter in 3; a % before a blank is plain
    // text. In %!<...> a colour name is shown in its own colour; an unknown name turns both
    // brackets into question marks, and without the closing bracket red is left in 11.
    struct Case {
        const char *line;
        Runs runs;
    } cases[] = {
        {"%10:20:5i", {{"%", -23}, {"10:20:5", -30}, {"i", 3}}},
        {"a %# note %i", {{"a ", 11}, {"%# note %i", 4}}},
        {"%Font big", {{"%Font", 3}, {" big", 11}}},
        {"50% done", {{"50% done", 11}}},
        {"%n%p", {{"%", -23}, {"n", 3}, {"%", -23}, {"p", 3}}},
        {"%^2x", {{"%", -23}, {"^2", -30}, {"x", 3}}},
        {"%@{a b}s", {{"%", -23}, {"@{a b}", -30}, {"s", 3}}},
        {"%5=::", {{"%", -23}, {"5", -30}, {"=::", 3}}},
        {"%$yow:3i", {{"%", -23}, {"$yow", 7}, {":3", -30}, {"i", 3}}},
        {"%!press rest", {{"%", -23}, {"!", 7}, {"press", -23}, {" rest", 11}}},
        {"%!!*", {{"%", -23}, {"!!*", 7}}},
        {"%![", {{"%", -23}, {"![", 3}}},
        {"%!<red>x", {{"%", -23}, {"!<", 3}, {"red", red}, {">", 3}, {"x", 11}}},
        {"%!<nl>", {{"%", -23}, {"!<", 3}, {"nl", -30}, {">", 3}}},
        {"%!<nc>", {{"%", -23}, {"!<", 3}, {"nc", 11}, {">", 3}}},
        {"%!<black>", {{"%", -23}, {"!<", 3}, {"black", -20}, {">", 3}}},
        {"%!<nope>", {{"%", -23}, {"!?", 3}, {"nope", 11}, {"?", 3}}},
        {"%!<red", {{"%", -23}, {"!<", 3}, {"red", 11}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(draw(c.line, kDialog), c.runs);
    }
}

TEST_F(SyntaxDrawing, OtherSyntaxesKeepTheirOwnMarkers) {
    // Markers belong to the slot: # starts a comment in slots 6 and 4, // in slot 7, and slot 5
    // colours % and the letter the other way round from the dialog syntax.
    EXPECT_EQ(draw("set x 1 # note", 6), (Runs{{"set", -2}, {" x 1 ", 11}, {"# note", -31}}));
    EXPECT_EQ(draw("%USEUNIT a # rest", 4), (Runs{{"%USEUNIT", -2}, {" a ", 11}, {"# rest", -31}}));
    EXPECT_EQ(draw("for i to 3 // c", 7),
              (Runs{{"for", -2}, {" i ", 11}, {"to", -2}, {" 3 ", 11}, {"// c", 4}}));
    EXPECT_EQ(draw("%3L", 5), (Runs{{"%", 3}, {"3", -30}, {"L", -23}}));
    EXPECT_EQ(draw("a $b", 0), (Runs{{"a ", 11}, {"$b", 7}}));
}

TEST_F(SyntaxDrawing, MinimalColouringShowsOnlyEditorVariables) {
    g_runs.clear();
    rux_minimal_syntax_colored_charstr("see $abc and $d %i");
    EXPECT_EQ(g_runs, (Runs{{"see ", 11}, {"$abc", 7}, {" and ", 11}, {"$d", 7}, {" %i", 11}}));
    /* dialog texts without a marked run take the same path; a stray end
     * marker is dropped */
    g_runs.clear();
    EXPECT_EQ(rux_charstr1("a\x14 $b", 11), 11);
    EXPECT_EQ(g_runs, (Runs{{"a ", 11}, {"$b", 7}}));
    rux_set_vyr_varfinder(nullptr);
    g_runs.clear();
    rux_minimal_syntax_colored_charstr("see $abc");
    EXPECT_EQ(g_runs, (Runs{{"see $abc", 11}}));
}

TEST_F(SyntaxDrawing, HtmlStreamTakesThePlainText) {
    rux::syn::gRunSink = nullptr;
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    rux_set_html_hook(f);
    const std::string line = "int a = \"$s\"; // c";
    rux_syntax_colored_charstr(line.c_str(), 0, gapsSyntaxDef[kScript]);
    rux_set_html_hook(nullptr);
    // C requires a repositioning between writing to a stream and reading from it. The hook is
    // cleared before, so the library no longer holds the stream when it is closed.
    rewind(f);
    char back[64] = {};
    ASSERT_NE(fgets(back, sizeof back, f), nullptr);
    fclose(f);
    EXPECT_EQ(back, line);
}

TEST_F(SyntaxDrawing, SyntaxIsChosenByModeOrFirstLineAndCommentStateIsPrepared) {
    struct Case {
        int mode;
        const char *text;
        int line;
        int slot; /* -1: plain */
        int in_block;
    } cases[] = {
        {3, "int a; /* open\nstill\n*/ done\nx", 2, kScript, 1},
        {3, "int a; /* open\nstill\n*/ done\nx", 3, kScript, 0},
        {3, "a \"/*\" b\nc", 1, kScript, 0},
        {3, "a // /*\nc", 1, kScript, 0},
        {0, "// -*-mode: C;-*-\n/*\nx", 2, kScript, 1},
        {0, "TEMPFILE=/tmp/a.w\nx", 1, kDialog, 0},
        {-1, "TEMPFILE=/tmp/a.c\nx", 1, kScript, 0},
        {0, "plain text\n/*\nx", 2, -1, 0},
        {8, "plain text", 0, -1, 0},
        {6, "# tcl\nx", 1, 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ruxtest::State s = ruxtest::make_state(c.text);
        s->syntax = c.mode;
        char buffer[RUX_TEXTLINE_SIZE];
        rux_syntaxdef *syn = rux_syntax_init(findfirstline(s.get()), c.line, buffer, s.get());
        if (c.slot < 0) {
            EXPECT_EQ(syn, nullptr);
            continue;
        }
        ASSERT_EQ(syn, gapsSyntaxDef[c.slot]);
        EXPECT_EQ(syn->in_block_comment, c.in_block);
        EXPECT_EQ(syn->in_line_comment, 0);
    }
    ruxtest::State s = ruxtest::make_state("x");
    s->syntax = 3;
    gapsSyntaxDef[3]->disabled = 1;
    EXPECT_EQ(rux_syntax_init(nullptr, 0, nullptr, s.get()), nullptr);
}

} // namespace

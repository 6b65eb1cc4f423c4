/* Tests of source lines and the "#break" console, driven through a pipe on standard input. */
#include <fstream>
#include <iterator>

#include "child_transcript.h"
#include "diag_capture.h"
#include "prog_builder.h"
#include "progcomp/comp_internal.h"

using progtest::Program;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const char *const kSource = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl14\n";

/* The help text, byte for byte. */
std::string help_text() {
    // Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string
    // here, which shows up only as a mismatch in the help cases.
    std::ifstream file(RUX_TEST_DATA "/break_console_help.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/* A program "demo" with breaks at the given source lines, a float array x
 * of 4, an int n = 7 and a text s, then a store of 1 into done. */
class BreakConsole : public ruxtest::RuxTest {
protected:
    // Lays out one break instruction for each given line, in that order, and then the store into
    // done. A run that reaches its end therefore leaves 1 in done, and one that is quit at a break
    // does not get to the store.
    void build(std::vector<int> break_lines, bool with_source = true) {
        x = p.add_static(4, VAR_ARRAY | VAR_FLOAT, {0.5f, 1.5f, 2.5f, 3.5f});
        n = p.add_static(1, VK_INT, {7});
        s = p.text("hello");
        done = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        for (int line : break_lines) {
            const int at = p.emit(OP_BRKPOINT, 0, 0, 0, line);
            // The line number goes in twice, as the last argument of emit and as a float in the
            // instruction's operand.
            p.at(at).b.f = static_cast<float>(line);
        }
        p.konst(1);
        p.emit(OP_STOR, 0, done);
        p.emit(OP_END);
        prog = p.prog();
        prog->unit_name = const_cast<char *>("demo");
        // The cast only drops const. The text is a constant array, so nothing may write to it or
        // free it through this pointer.
        prog->source = with_source ? const_cast<char *>(kSource) : nullptr;
        names = new_symbol_t(8);
        add_symbol_name("x", x, 1, names);
        add_symbol_name("n", n, 1, names);
        add_symbol_name("s", s, 1, names);
        prog->statics->names = names;
        set_static_var_pointers(prog);
    }
    void TearDown() override {
        // The fixture frees the name table itself, so the program must let go of it first; p is
        // destroyed only after TearDown and would otherwise still point at freed names.
        if (prog != nullptr) prog->statics->names = nullptr;
        free_symbol_t(names);
        RuxTest::TearDown();
    }
    /* One run of EXEC with input; what the console wrote. */
    std::string session(const std::string &input, int runs = 1) {
        // The closing "done=" line is written after the last run, so it shows whether the store
        // was reached and marks where the console's output ends.
        return ruxtest::child_transcript(input, 2, [&] {
            for (int r = 0; r < runs; ++r) ExecuteInstructions(PROG_LABEL_EXEC, prog);
            fprintf(stderr, "done=%g\n", static_cast<double>(p.value(done)));
        });
    }

    Program p;
    prog_data *prog = nullptr;
    symbol_t *names = nullptr;
    int x = 0, n = 0, s = 0, done = 0;
};

// The break line is shown with the two lines before it, then an empty line and the prompt.
const std::string kBanner10 = "#break in line #10 of demo:\n  ...\nl8\nl9\nl10\n\n[demo]-> ";

TEST_F(BreakConsole, CommandsPrintLinesAndVariables) {
    build({10});
    struct Case {
        const char *input;
        std::string reply;
    } const cases[] = {
        {"p x 4\n", "array x[0..3] has no element 4!\n"},
        {"p x 2\n", "x[2] = 2.5\n"},
        {"p x 2 9\n", "           2.5            3.5 \n"},
        {"p x -2 1\n", "           0.5            1.5 \n"},
        {"p x\n", "array of dim = 4\n"},
        {"p n\n", "n =              7\n"},
        {"p s\n", "s = \"hello\"\n"},
        {"p nosuch\n", "variable \"nosuch\" does not exist!\n"},
        {"p 2 1\n", "l8\nl9\nl10\nl11\nl12\n\n"},
        {"p 1\n", "l9\nl10\nl11\n\n"},
        {"\n", help_text()},
        {"  ?  \n", help_text()},
        {"p\n", ""},
        {"zap\n", ""},
        {"p x two\n", ""},
    };
    // Each command is answered and followed by a second prompt. The input ends there, which
    // continues the run, so "done=1" stands on the prompt's own line.
    for (const Case &c : cases)
        EXPECT_EQ(session(c.input), kBanner10 + c.reply + "[demo]-> done=1\n") << c.input;
}

TEST_F(BreakConsole, ContinueSkipsBreaksAndQuitSkipsTheRestOfTheRun) {
    build({2, 3, 4, 5, 6});
    const std::string all = session("");
    EXPECT_EQ(count(all, "#break in line #"), 5) << "end of input continues at each break";
    EXPECT_NE(all.find("done=1"), std::string::npos);
    for (const char *skip : {"c 3\n", "c -3\n"}) {
        const std::string text = session(skip);
        EXPECT_EQ(count(text, "#break in line #"), 2) << skip;
        EXPECT_NE(text.find("#break in line #6 of demo"), std::string::npos) << skip;
    }
    const std::string no_count = session("c x\n");
    EXPECT_EQ(count(no_count, "#break in line #"), 5) << "a count that is no number is ignored";
    // The first run shows one banner and is quit. By the second run the input is used up, so all
    // five breaks show and continue, and its store gives "done=1".
    const std::string quit = session("q\n", 2);
    EXPECT_EQ(count(quit, "#break in line #"), 1 + 5) << "the next run stops again";
    EXPECT_NE(quit.find("done=1"), std::string::npos);
}

TEST_F(BreakConsole, WithoutSourceThePlaceholderIsShown) {
    build({2}, false);
    EXPECT_EQ(session(""),
              "#break in line #2 of demo:\n  ...\n-- no source available --\n\n[demo]-> done=1\n");
}

TEST_F(BreakConsole, OverlongLinesAreCutAndTheirRestDropped) {
    build({10});
    // The 500 characters must use up just one prompt. If their tail were read as further commands,
    // more prompts would appear before the reply to "p x 0".
    const std::string text = session(std::string(500, 'p') + "\np x 0\n");
    EXPECT_EQ(text, kBanner10 + "[demo]-> x[0] = 0.5\n[demo]-> done=1\n");
}

TEST(SourceLines, LinesAreCutFromTheKeptSource) {
    prog_data prog{};
    // The last line has no newline, so the cases also cover a text that ends in the middle of a
    // line.
    prog.source = const_cast<char *>("a\nbb\nccc\nlast");
    struct Case {
        int from, to;
        const char *text;
        int width;
    } const cases[] = {
        {2, 3, "bb\nccc\n", 4}, {-5, 1, "a\n", 2}, {3, 9, "ccc\nlast", 0},
        {4, 4, "last", 4},      {5, 7, "", 0},     {3, 2, "", 3},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(print_source_lines(c.from, c.to, &prog), c.width) << c.from << ".." << c.to;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text) << c.from << ".." << c.to;
        // With a source the old content is replaced, even by an empty result; the placeholder
        // further down is appended instead.
        char text[64] = "old";
        EXPECT_EQ(sprint_source_lines(text, sizeof text, c.from, c.to, &prog), c.width);
        EXPECT_STREQ(text, c.text);
    }
    // Five characters and the terminator fill the array. The returned 4 still counts the third
    // line, which no longer fits.
    char small[6];
    EXPECT_EQ(sprint_source_lines(small, sizeof small, 1, 3, &prog), 4);
    EXPECT_STREQ(small, "a\nbb\n") << "cut at the text's size";

    prog.source = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(print_source_lines(1, 2, &prog), 25);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-- no source available --\n");
    char text[64] = "at: ";
    EXPECT_EQ(sprint_source_lines(text, sizeof text, 1, 2, &prog), 25);
    EXPECT_STREQ(text, "at: -- no source available --\n");
    // "at: " takes four places and the terminator one, which leaves five for "-- no". The result
    // stays 25, the placeholder's full length without its newline.
    char tiny[10] = "at: ";
    EXPECT_EQ(sprint_source_lines(tiny, sizeof tiny, 1, 2, &prog), 25);
    EXPECT_STREQ(tiny, "at: -- no");
}

} // namespace

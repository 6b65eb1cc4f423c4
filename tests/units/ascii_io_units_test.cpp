/* Ascii units driven through a pipe on standard input: the dialogue with its correction loop, label and line printers, and refused line formats. */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;

/* Standard input read from a pipe that holds text, for one scope. */
class StdinFeed {
public:
    // The whole text is written before anyone reads it, so it has to fit into the pipe's buffer; a
    // longer text would block here. With the write end closed, the reader meets end of file right
    // after the text. saved_ keeps the former descriptor 0 for the destructor.
    explicit StdinFeed(const std::string &text) {
        saved_ = dup(0);
        int fds[2];
        if (pipe(fds) != 0) return;
        if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
        close(fds[1]);
        dup2(fds[0], 0);
        close(fds[0]);
        // dup2 changes the descriptor beneath stdio without stdio knowing. An end-of-file mark
        // left by an earlier read would otherwise outlast the switch and could end the dialogue
        // before its first line.
        clearerr(stdin);
    }
    // Text that the unit left unread sits in stdio's buffer or in the pipe. It is read to the end
    // before descriptor 0 is put back, or the next feed would begin with the remains of this one.
    ~StdinFeed() {
        while (std::getchar() != EOF) {
        }
        dup2(saved_, 0);
        close(saved_);
        clearerr(stdin);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdinFeed(const StdinFeed &) = delete;
    StdinFeed &operator=(const StdinFeed &) = delete;

private:
    int saved_ = -1;
};

class AsciiUnits : public RoutingTest {
protected:
    /* What exec of u printed on standard output with input on standard input. */
    static std::string dialogue(unitptr u, const std::string &input) {
        // The feed must outlive the exec. The captured text is taken before its destructor drains
        // the pipe and restores standard input.
        StdinFeed feed(input);
        testing::internal::CaptureStdout();
        EXPECT_EQ(exec_unit(u), 0);
        return testing::internal::GetCapturedStdout();
    }
    // A file that cannot be opened gives an empty string, which shows up as a failed comparison in
    // the caller.
    static std::string file_text(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AsciiUnits, DialogueWithCorrectionReproducesTheTranscript) {
    const char *labels[] = {"alpha", "beta", "gamma"};
    unitptr in = input_ascii(3, labels, ROOT);
    unitptr out = output_ascii(3, labels, ROOT);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(in->name).rfind("PRIM_#", 0), 0u); /* the default name */
    EXPECT_FALSE(in->flags & UNIT_THREAD_SAFE);
    ASSERT_EQ(joinfields(in, out, out_0, in_0), 1);
    // The first three numbers fill the pins. Then 7 names no pin of three and changes no value, 2
    // picks the second pin, 5.5 replaces its value and 0 ends the loop, which leaves 1, 5.5, 3.
    StdinFeed feed("1\n2\n3\n7\n2\n5.5\n0\n");
    testing::internal::CaptureStdout();
    // Running ROOT executes both units in the order of their creation, so the transcript holds the
    // dialogue followed by the printout of the corrected values.
    exec_unit(ROOT);
    const std::string transcript = testing::internal::GetCapturedStdout();
    EXPECT_EQ(transcript, file_text(RUX_TEST_DATA "/ascii_dialogue.txt"));
    EXPECT_EQ(values(in->out[0]), (Floats{1, 5.5f, 3}));
}

// Input that stops early must end the dialogue without hanging, and the tail of the output shows
// which prompt was the last. A value that was not given or not readable leaves its pin at 0, as
// "z" does in the fifth case.
TEST_F(AsciiUnits, DialogueEndsWithItsInput) {
    const struct {
        int n;
        const char *input;
        Floats got;
        const char *ending; /* the tail of the output */
    } cases[] = {
        {1, "4\n", {4}, "[1] x "}, /* one pin: no correction loop */
        {2, "4\n5\n", {4, 5}, "0, if correct: "},
        {2, "4\n5\n2\n", {4, 5}, "\n[2] x "},
        {2, "4\n5\nno\n1\n", {4, 5}, "0, if correct: "},
        {2, "4\nz\n", {4, 0}, "0, if correct: "},
        {3, "4\n", {4, 0, 0}, "[2] x "}, /* asks no further after the end */
    };
    for (const auto &c : cases) {
        std::vector<const char *> labels(static_cast<size_t>(c.n), "x");
        unitptr u = input_ascii(c.n, labels.data(), ROOT);
        const std::string text = dialogue(u, c.input);
        EXPECT_EQ(values(u->out[0]), c.got) << c.input;
        const std::string ending = c.ending;
        // Without this check a text shorter than the expected ending would make the unsigned
        // difference below wrap around, and substr would throw.
        ASSERT_GE(text.size(), ending.size()) << c.input;
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << c.input << "\n" << text;
        remove_unit(u);
    }
}

TEST_F(AsciiUnits, LabelsAreTheUnitsOwnCopies) {
    std::string first = "first", second = "second";
    const char *labels[] = {first.c_str(), second.c_str()};
    unitptr u = output_ascii(2, labels, ROOT);
    // The caller's string changes after creation. The expected output still says "first", so the
    // unit cannot be printing from the caller's buffer; the checks after removal show that it did
    // not touch that buffer either.
    first[0] = 'F';
    fill(u->inp[0], {1, -2.25f});
    EXPECT_EQ(dialogue(u, ""), "first    1.000\nsecond   -2.250\n\n");
    remove_unit(u);
    EXPECT_EQ(first, "First");
    EXPECT_EQ(second, "second");
    // Without labels a line holds just the number, right-aligned in nine columns.
    unitptr blank = output_ascii(1, nullptr, ROOT);
    EXPECT_EQ(dialogue(blank, ""), "    0.000\n\n");
}

TEST_F(AsciiUnits, PrintFieldLeadsWithItsText) {
    std::string text = "values:";
    unitptr u = print_field(3, text.c_str(), ROOT);
    ASSERT_NE(u, nullptr);
    text = "changed";
    fill(u->inp[0], {1, 22.5f, -3});
    EXPECT_EQ(dialogue(u, ""), "values:    1.000   22.500   -3.000\n");
}

// The line number counts adapt calls as well as exec calls: exec prints 0, adapt prints 1 and the
// second exec prints 2.
TEST_F(AsciiUnits, PrintFieldFpNumbersItsLinesOnExecAndAdapt) {
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    unitptr u = print_field_fp(2, "%d:", file, ROOT);
    ASSERT_NE(u, nullptr);
    fill(u->inp[0], {1, 2});
    exec_unit(u);
    adapt_unit(u);
    exec_unit(u);
    std::rewind(file);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    EXPECT_EQ(std::string(buffer, n),
              "0:    1.000    2.000\n1:    1.000    2.000\n2:    1.000    2.000\n");
    // The unit goes before the stream it prints to; the test made the file and closes it itself.
    remove_unit(u);
    std::fclose(file);
}

// The format is handed one int, so it may contain at most one conversion, and that one must take a
// plain int. "%%" uses up no argument, which is why "%%d %-4x|" passes with its single %x. A star,
// a length modifier, a second conversion or an unfinished one is refused.
TEST_F(AsciiUnits, PrintFieldFpTakesOnlyALineNumberFormat) {
    const struct {
        const char *format;
        bool taken;
    } cases[] = {
        {"%d:", true},   {"line %05d ", true}, {"%%d %-4x|", true}, {"no number", true},
        {"100%%", true}, {"%c", true},         {"%s", false},       {"%d %d", false},
        {"%f", false},   {"%*d", false},       {"%ld", false},      {"%n", false},
        {"%", false},    {"%5", false},        {"%.3s", false},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so that the message found below belongs to this format.
        clear_diag();
        unitptr u = print_field_fp(1, c.format, stderr, ROOT);
        EXPECT_EQ(u != nullptr, c.taken) << c.format;
        if (!c.taken) {
            EXPECT_NE(diag().find("error in format string (argument 2)"), std::string::npos)
                << c.format;
        }
    }
    EXPECT_EQ(input_ascii(0, nullptr, ROOT), nullptr);
    EXPECT_EQ(print_field(1, "x", nullptr), nullptr);
}

} // namespace

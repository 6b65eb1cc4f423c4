/* The unit debugger: sessions at its prompt driven through a pipe on
 * standard input, and its table of break and watch points. */
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "child_transcript.h"
#include "diag_capture.h"
#include "kernel/unit_debugger.h"
#include "rux_all.h"

namespace {

/* The help text, byte for byte. */
std::string help_text() {
    std::ifstream file(RUX_TEST_DATA "/ruxdbx_help.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const std::string kPrompt = "\nruxdbx>";

/* What a child process with input on its standard input wrote to its
 * standard output. */
std::string transcript(const std::string &input, const std::function<void()> &body) {
    return ruxtest::child_transcript(input, 1, body);
}

/* What the debugger writes to its output stream, in this process. */
class OutputCapture {
public:
    OutputCapture() : stream_(open_memstream(&text_, &size_)) { rux::sDbxContext.out = stream_; }
    ~OutputCapture() {
        rux::sDbxContext.out = nullptr;
        fclose(stream_);
        free(text_);
    }
    std::string text() {
        fflush(stream_);
        return std::string(text_, size_);
    }

private:
    char *text_ = nullptr;
    size_t size_ = 0;
    FILE *stream_;
};

int gRunsOfA = 0;

/* ROOT { box { a, b } }: box has one input pin holding 9; a has inputs
 * {1.5, 2.5} and a packed {0.25, 0.5, 0.75}, and writes its run count to
 * its one output pin. */
class UnitDebugger : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        forget_all();
        box = void_unit2(1, "s1", 0, ROOT);
        ASSERT_NE(box, nullptr);
        a = primitive_unit2(2, "s2", "f3", 1, "s1", box);
        b = primitive_unit2(0, 0, box);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        ASSERT_TRUE(ROOT->first == box && box->succ == nullptr);
        name_unit(box, "box");
        name_unit(a, "a");
        name_unit(b, "b");
        a->exec = exec_a;
        b->exec = exec_b;
        gRunsOfA = 0;
        value(box->inp[0], 0) = 9.0f;
        value(a->inp[0], 0) = 1.5f;
        value(a->inp[0], 1) = 2.5f;
        float *packed = static_cast<float *>(a->inp[1]->p[0]->adr);
        packed[0] = 0.25f;
        packed[1] = 0.5f;
        packed[2] = 0.75f;
    }

    void TearDown() override {
        RuxTest::TearDown();
        forget_all();
    }

    static void forget_all() {
        while (del_ruxdbx_entry(0) == 1) {
        }
        rux::sDbxContext = rux::DbxContext{};
    }

    static float &value(field *f, int pin_index) {
        return *static_cast<float *>(f->p[pin_index]->adr);
    }

    static int exec_a(unitptr u) {
        value(u->out[0], 0) = static_cast<float>(++gRunsOfA);
        rux_printf("a runs\n");
        return 7;
    }
    static int exec_b(unitptr) {
        rux_printf("b runs\n");
        return 0;
    }

    unitptr box = nullptr;
    unitptr a = nullptr;
    unitptr b = nullptr;
};

TEST_F(UnitDebugger, HelpTextAndIllegalWords) {
    const std::string input = "?\nt\nL\nc\nf\n3-n\n:i\n2:\n99999999999n\nnx\n5\n0-3\n1:2\n" +
                              std::string(100, 'a') + "n\nW\n3n\nw\n" + std::string(40, '0') +
                              "i\nw\n";
    const std::string text = transcript(input, [&] { rux_printf("ruxdbx: %d\n", ruxdbx(box)); });
    const std::string subcommand = "enter subcommand: illegal subcommand!\n";
    const std::string help = help_text();
    ASSERT_EQ(help.size(), 861u); /* the fixture is there, whole */
    std::string expected = kPrompt + help;
    for (const char *word : {"t", "L", "c", "f", "3-n", ":i", "2:", "99999999999n", "nx"})
        expected += kPrompt + ("illegal command: " + std::string(word) + "\n");
    expected += kPrompt + kPrompt + kPrompt; /* words of ranges only do nothing */
    expected += kPrompt + ("illegal command: " + std::string(79, 'a') + "\n");
    expected += kPrompt + subcommand; /* W with 3n */
    expected += kPrompt + subcommand; /* w with a word too long */
    expected += kPrompt + subcommand; /* w as the input ends */
    expected += kPrompt + "ruxdbx: 1\n";
    EXPECT_EQ(text, expected);
}

/* 3n counts box, a and b; the prompt opens after b and, as the count is
 * still 0, after box again. 5n counts box, a, b, box, a; 2N then counts
 * only a. When the input is over, each prompt closes at once. */
TEST_F(UnitDebugger, CountedStepsAndWalkingTheTree) {
    const std::string input =
        "w\n0i\n3n\n"                     /* at box, before the runs      */
        "2h\nh\nl\n0u\nl\n5u\n1u\nl\nx\n" /* at b, in run 1               */
        "5n\n"                            /* at box, in run 1             */
        "2N\n";                           /* at a, in run 3               */
    const std::string text = transcript(input, [&] {
        ruxdbx(box);
        for (int k = 0; k < 5; ++k) rux_printf("exec: %d\n", exec_unit(ROOT));
    });
    const std::string watch = "do 0i\n X[0][0] = 9.000000\n";
    const std::string root = ROOT->name; /* the label with its number */
    EXPECT_EQ(text,
              kPrompt + "enter subcommand: setting watch for unit box\n" + //
                  kPrompt + "3 steps:\n" +
                  /* run 1 */
                  watch + "method 0: unit box steps: 3\n" +    //
                  "method 0: unit a steps: 2\na runs\n" +      //
                  "method 0: unit b steps: 1\nb runs\n" +      //
                  kPrompt + "changed to unit " + root + "\n" + //
                  kPrompt + "changed to unit " + root + "\n" + //
                  kPrompt + "subunits of unit " + root + ":\n  [  0] box\n" + kPrompt +
                  "changed to unit box\n" + //
                  kPrompt + "subunits of unit box:\n  [  0] a\n  [  1] b\n" + kPrompt +
                  "specified subunit 5 not found!\nchanged to unit box\n" + kPrompt +
                  "changed to unit b\n" +                 //
                  kPrompt + "unit b has no subunits.\n" + //
                  kPrompt +                               /* x */
                  kPrompt + "5 steps:\n" + "exec: 0\n" +
                  /* run 2 */
                  watch + "method 0: unit box steps: 5\n" + //
                  "method 0: unit a steps: 4\na runs\n" +   //
                  "method 0: unit b steps: 3\nb runs\n" + "exec: 0\n" +
                  /* run 3 */
                  watch + "method 0: unit box steps: 2\n" + //
                  "method 0: unit a steps: 1\na runs\n" +   //
                  kPrompt + "2 steps:\n" +                  //
                  "method 0: unit b steps: 2\nb runs\n" + "exec: 0\n" +
                  /* run 4 */
                  watch + "method 0: unit box steps: 2\n" + //
                  "method 0: unit a steps: 2\na runs\n" +   //
                  "method 0: unit b steps: 1\nb runs\n" + "exec: 0\n" +
                  /* run 5: the input is over */
                  watch + "method 0: unit box steps: 1\n" +         //
                  "method 0: unit a steps: 1\na runs\n" + kPrompt + //
                  "method 0: unit b steps: 0\nb runs\n" + kPrompt + //
                  kPrompt + "exec: 0\n");
}

/* A break on a and r: the prompt opens right after a's exec with a
 * current; its pins are printed, the entry deleted, and the next run goes
 * past a without the debugger. */
TEST_F(UnitDebugger, BreakThenRunThenPrintPinsAndDelete) {
    const std::string input =
        "0u\nb\nr\n"
        "u\no\n0-1i\n0:0-2i\n1:0-2i\n1:1i\n2-7i\n0:5-9o\ns\n0d\nr\n";
    const std::string text = transcript(input, [&] {
        ruxdbx(box);
        for (int k = 0; k < 2; ++k) rux_printf("exec: %d\n", exec_unit(ROOT));
        rux_printf("dbx %d flag %d\n", a->dbx, (a->flags & UNIT_DEBUGGER) != 0);
    });
    EXPECT_EQ(text,
              kPrompt + "changed to unit a\n" +            //
                  kPrompt + "setting break for unit a\n" + //
                  kPrompt +                                /* r */
                  "do 1n\n1 steps:\nmethod 0: unit a steps: 1\na runs\n" + kPrompt +
                  "\nunit a (operands: 0 type: primitive):\n   2 input fields:\n"
                  "      field   0: 2 pins\n      field   1: packed, 1 pin of 3 els\n"
                  "   1 output fields:\n      field   0: 1 pins\n" +
                  kPrompt + " Y[0][0] = 1.000000\n" + kPrompt +
                  " X[0][0] = 1.500000\n X[0][1] = 2.500000\n"
                  "XP[1][0] = 0.250000\nXP[1][1] = 0.500000\nXP[1][2] = 0.750000\n" +
                  kPrompt + " X[0][1] = 2.500000\n" +                      /* 0:0-2i */
                  kPrompt + "XP[1][1] = 0.500000\nXP[1][2] = 0.750000\n" + /* 1:0-2i */
                  kPrompt + kPrompt + kPrompt +                            /* nothing */
                  kPrompt + "\nStatus:\n[0]: b 1n (unit a)\n" +            //
                  kPrompt + "\n -- no entries -- \n" +                     //
                  kPrompt +                                                /* r */
                  "b runs\nexec: 0\n"
                  "a runs\nb runs\nexec: 0\n"
                  "dbx 0 flag 0\n");
}

/* A unit without trace bits runs under the debugger once it has an entry;
 * exec then returns the debugger's 0, not the slot's 7. Entering watches
 * fire before the run, leaving watches after it. */
TEST_F(UnitDebugger, ExecHandsAUnitWithEntriesToTheDebugger) {
    const std::string text = transcript("", [&] {
        rux_printf("exec: %d\n", exec_unit(a));
        mk_ruxdbx_entry(a, 'w', "0o");
        mk_ruxdbx_entry(a, 'W', "0o");
        rux::sDbxContext.steps = 5;
        rux_printf("exec: %d\n", exec_unit(a));
        rux_printf("steps: %d\n", rux::sDbxContext.steps);
    });
    EXPECT_EQ(text,
              "a runs\nexec: 7\n"
              "do 0o\n Y[0][0] = 1.000000\n"
              "method 0: unit a steps: 5\na runs\n"
              "do 0o\n Y[0][0] = 2.000000\n"
              "exec: 0\nsteps: 5\n");
    EXPECT_EQ(a->flags & UNIT_TRACE_MASK, 0u);
}

TEST_F(UnitDebugger, DeletingARangeKeepsTheOtherEntries) {
    OutputCapture out;
    EXPECT_EQ(mk_ruxdbx_entry(a, 'b', "1n"), 1);
    EXPECT_EQ(mk_ruxdbx_entry(b, 'B', "1n"), 2);
    EXPECT_EQ(mk_ruxdbx_entry(a, 'w', "0i"), 3);
    EXPECT_EQ(mk_ruxdbx_entry(b, 'W', "0:0-1o"), 4);
    EXPECT_EQ(a->dbx, 2);
    EXPECT_EQ(b->dbx, 2);

    EXPECT_EQ(do_ruxdbx_cmd("1-2d"), 1);
    EXPECT_EQ(out.text(), "\nStatus:\n[0]: b 1n (unit a)\n[1]: W 0:0-1o (unit b)\n");
    EXPECT_EQ(a->dbx, 1);
    EXPECT_EQ(b->dbx, 1);
    EXPECT_NE(a->flags & UNIT_DEBUGGER, 0u);

    /* A huge range ends at the last entry at once. */
    EXPECT_EQ(do_ruxdbx_cmd("0-2000000000d"), 1);
    EXPECT_EQ(rux::sDbxContext.nentries, 0);
    EXPECT_EQ(a->dbx, 0);
    EXPECT_EQ(a->flags & UNIT_DEBUGGER, 0u);
    EXPECT_EQ(b->flags & UNIT_DEBUGGER, 0u);
    EXPECT_EQ(diag(), "");
}

TEST_F(UnitDebugger, EntryTableLimitsAndRefusals) {
    OutputCapture out;
    for (int k = 0; k < RUX_DBX_MAX_ENTRIES; ++k)
        ASSERT_EQ(mk_ruxdbx_entry(k % 2 ? a : b, 'w', "0i"), k + 1);
    EXPECT_EQ(mk_ruxdbx_entry(a, 'b', "1n"), 0); /* full: refused silently */
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(del_ruxdbx_entry(-1), 0);
    EXPECT_EQ(del_ruxdbx_entry(RUX_DBX_MAX_ENTRIES), 0);

    /* Removing a unit takes its entries and its place as current unit. */
    rux::sDbxContext.cur = a;
    remove_unit(a);
    EXPECT_EQ(rux::sDbxContext.nentries, RUX_DBX_MAX_ENTRIES / 2);
    EXPECT_EQ(b->dbx, RUX_DBX_MAX_ENTRIES / 2);
    EXPECT_EQ(rux::sDbxContext.cur, nullptr);
    for (int i = 0; i < rux::sDbxContext.nentries; ++i) EXPECT_EQ(rux::sDbxContext.units[i], b);

    EXPECT_EQ(mk_ruxdbx_entry(b, 'x', "1n"), 0);
    EXPECT_EQ(out.text(), "Error: illegal subcmd!\n");
    EXPECT_EQ(mk_ruxdbx_entry(a, 'b', "1n"), 0); /* a is gone */
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos);
    clear_diag();

    /* A command too long for an entry is cut to 29 characters. */
    EXPECT_EQ(mk_ruxdbx_entry(b, 'W', "0:0-1o456789012345678901234567890"), 51);
    EXPECT_STREQ(rux::sDbxContext.cmds[50], "0:0-1o45678901234567890123456");

    /* Commands that need a current unit say there is none. */
    EXPECT_EQ(do_ruxdbx_cmd("l"), 1);
    EXPECT_NE(diag().find("no current unit!"), std::string::npos);
}

} // namespace

/* The describe printers and the argument check of join calls. */
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

// Runs the describe printers with stdout captured and compares the text in full, or searches it
// for fixed pieces. The argument check of join calls is tested the same way, by its return value
// and the message it prints.
class Describe : public ruxtest::RuxTest {
protected:
    // Only one stdout capture can be active at a time in googletest, so f must not call printed()
    // itself.
    template <typename F>
    std::string printed(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Describe, UnitAtEachLevel) {
    // The descriptions below show how the arguments are taken: one input field of 2 scalar pins,
    // and one output field where -3 gives a single packed pin of 3 floats.
    unitptr u = primitive_unit(1, 2, 1, -3, ROOT);
    name_unit(u, "probe");
    u->nops = 2;
    const std::string head = "\nunit probe (operands: 2 type: primitive):\n   1 input fields:\n";
    // Level 1 gives only the field counts, level 2 adds a line for each field, and level 3 goes
    // down to the pins.
    EXPECT_EQ(printed([&] { describe_unit(u, 1); }), head + "   1 output fields:\n2 operands\n");
    EXPECT_EQ(printed([&] { describe_unit(u, 2); }),
              head +
                  "      field   0: 2 pins\n   1 output fields:\n"
                  "      field   0: packed, 1 pin of 3 els\n2 operands\n");
    *static_cast<float *>(u->inp[0]->p[1]->adr) = 1.5f;
    // A single float is shown with its value, while the packed output pin has blanks in that
    // column.
    const std::string deep = printed([&] { describe_unit(u, 3); });
    EXPECT_NE(deep.find("         inp[0][1] =     1.500000  ("), std::string::npos) << deep;
    EXPECT_NE(deep.find("single float, src "), std::string::npos);
    EXPECT_NE(deep.find("         out[0][0]           ("), std::string::npos) << deep;
    EXPECT_NE(deep.find("float[3], src "), std::string::npos);
    EXPECT_NE(deep.find(") : no readers\n"), std::string::npos);
    EXPECT_EQ(describe_unit(nullptr, 1), -1);
}

TEST_F(Describe, NegativeLevelWalksSubunits) {
    unitptr c = void_unit(RUX_HOST, ROOT);
    name_unit(c, "box");
    unitptr s = void_unit(RUX_HOST, c);
    name_unit(s, "inner");
    // Level -1 prints the unit itself first, then its subunit under a header that names both.
    EXPECT_EQ(printed([&] { describe_unit(c, -1); }),
              "\nunit box (operands: 0 type: container):\n   no inputs\n   no outputs\n"
              "\n******* subunit inner of unit box *******\n"
              "\nunit inner (operands: 0 type: container):\n   no inputs\n   no outputs\n");
    EXPECT_EQ(printed([&] { describe_queue(c); }), "   queue of unit box: \n      unit inner\n");
    EXPECT_EQ(printed([&] { describe_queue(s); }), "   queue of unit inner: empty\n");
}

TEST_F(Describe, PinTypeTexts) {
    field *f = mk_f(0, 0, nullptr);
    // Leading blanks bring char and int to the width of float. A text pin hides its count, a count
    // of 0 reads as untyped, and type v with a count is unknown.
    struct Case {
        int type, count;
        const char *text;
    } cases[] = {
        {'s', 1, "single float"}, {'c', 3, " char[3]"}, {'i', 2, "  int[2]"}, {'f', 9, "float[9]"},
        {'t', 5, "string[*]"},    {'f', 0, "untyped"},  {'v', 0, "untyped"},  {'v', 2, "<unknown>"},
    };
    for (const Case &c : cases) {
        pin *p = mk_typed_p(f, c.type, c.count);
        EXPECT_STREQ(pcTranslatePinTypeChar(p), c.text) << char(c.type) << c.count;
        // Each pin goes before the next is made, and the field they share is removed last.
        rm_p(p);
    }
    rm_f(f);
}

TEST_F(Describe, PrintPinShowsWriterAndReaders) {
    field *f = mk_f(1, 1, nullptr);
    const std::string out = printed([&] { print_pin(f->p[0]); });
    EXPECT_EQ(out.find("\npin "), 0u);
    EXPECT_NE(out.find(": ------------------------\nno writer, src="), std::string::npos);
    EXPECT_NE(out.find("no readers\n"), std::string::npos);
    rm_f(f);
}

// The last argument tells which side of join(.) is checked. For side 1 the field is argument 3 of
// join; for side 2 the pin is argument 6.
TEST_F(Describe, JoinArgumentCheck) {
    unitptr u = primitive_unit(1, 2, 0, ROOT);
    EXPECT_EQ(joinerrarg(u, in_0, 1, 1), 1);
    ERROR_LINE = 12;
    EXPECT_EQ(printed([&] { EXPECT_EQ(joinerrarg(u, in_1, 0, 1), -1); }),
              "Error in line #12 (argument 3 of routine join(.) out of range)\n");
    // The field has pins 0 and 1, so 2 is the first number out of range.
    EXPECT_EQ(printed([&] { EXPECT_EQ(joinerrarg(u, in_0, 2, 2), -1); }),
              "Error in line #12 (argument 6 of routine join(.) out of range)\n");
}

} // namespace

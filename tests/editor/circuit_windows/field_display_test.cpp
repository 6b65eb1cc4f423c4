/* Field value display texts: titles, cut vectors and texts, scalar fields, and the bounded text formatting under them. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "icons/icons.h"
#include "circuit_windows/popups.h"
#include "unit_fixture.h"
#include "wires/wires.h"

namespace {

// Copies a malloc'd text and frees it, so a result can be compared without a leak. A null result
// becomes "(null)", which shows up as a plain mismatch instead of a crash.
std::string take(char *text) {
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

class FieldDisplay : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        host_ = void_unit(0, 0, ROOT);
    }
    void TearDown() override {
        // The icon was made with host_ as its last argument, so it goes before the host; tests
        // that build no icon leave icon_ null.
        if (icon_) RemoveUnit(icon_); /* takes its unit along */
        remove_unit(host_);
        UnitTest::TearDown();
    }
    /* An icon over a unit of those fields. */
    unitptr icon_over(std::initializer_list<const char *> ins, std::initializer_list<const char *> outs) {
        unitptr u = unit(ins, outs);
        // Remembered for TearDown, which removes one icon: a second call in the same test would
        // overwrite the first.
        icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, u, host_);
        return u;
    }
    std::string described(int index, int is_output, int *width = nullptr, int *lines = nullptr) {
        return take(vyr_describe_field(index, is_output, width, lines, icon_));
    }
    unitptr host_ = nullptr, icon_ = nullptr;
};

// Eight elements are shown whole; of ten, the first five and last three stay and elements 5 and 6
// are left out. Width 17 is the length of the title "out_0: float[10]:", the widest line; the
// title, five values, the dots and three values make 10 lines.
TEST_F(FieldDisplay, PackedVectorsShowTheirBeginningAndEnd) {
    unitptr u = icon_over({"f8", "f1", "i3"}, {"f10"});
    for (int i = 0; i < 10; ++i) floats(out(u, 0))[i] = static_cast<float>(i) + 0.5f;
    for (int i = 0; i < 8; ++i) floats(in(u, 0))[i] = static_cast<float>(i);
    val(in(u, 1)) = 2.25f;
    // The format keeps a blank for the sign, so -1 starts its line directly while 20 and 300
    // follow a blank.
    ints(in(u, 2))[0] = -1, ints(in(u, 2))[1] = 20, ints(in(u, 2))[2] = 300;
    int width = 0, lines = 0;
    EXPECT_EQ(described(0, 1, &width, &lines),
              "out_0: float[10]:\n 0.5 \n 1.5 \n 2.5 \n 3.5 \n 4.5 \n  ... \n 7.5 \n 8.5 \n 9.5 ");
    EXPECT_EQ(width, 17);
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(described(0, 0), "inp_0: float[8]:\n 0 \n 1 \n 2 \n 3 \n 4 \n 5 \n 6 \n 7 ");
    EXPECT_EQ(described(1, 0), "inp_1: 2.25");
    EXPECT_EQ(described(2, 0), "inp_2: int[3]:\n-1 \n 20 \n 300 ");
    EXPECT_EQ(described(5, 0), "inp_5: ") << "no such field";
}

TEST_F(FieldDisplay, DynamicArraysTextsAndScalarFields) {
    unitptr u = icon_over({"<F>", "t60", "s12", "s1", "s3"}, {"t10"});
    float data[3] = {1, 2, 3};
    ASSERT_EQ(rux_reassign_dynarray_p(in(u, 0), 3, std::malloc(sizeof data)), 1);
    auto *a = static_cast<dynarray_t *>(get_adr(in(u, 0)));
    // The block handed over holds no values yet; they are written through the array's descriptor
    // once the pin has it.
    std::memcpy(a->data, data, sizeof data);
    // Digits and newline are 11 characters, so the head of 30 ends at "s" and the tail of 15
    // starts at "y". The newline counts as one although it is shown as two.
    const std::string fifty = "0123456789\nabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM";
    ASSERT_EQ(fifty.size(), 50u);
    RuxInpStrCpy(u, 1, 0, fifty.c_str());
    // Twelve separate pins rather than one packed vector, yet cut by the same five and three.
    for (int i = 0; i < 12; ++i) val(in(u, 2, i)) = static_cast<float>(i);
    val(in(u, 3)) = -0.5f;
    EXPECT_EQ(described(0, 0), "inp_0: dyn float[3]:\n 1 \n 2 \n 3 ");
    EXPECT_EQ(described(1, 0),
              "inp_1: string[50]:\n\"0123456789\\nabcdefghijklmnopqrs\" .. \"yzABCDEFGHIJKLM\"");
    EXPECT_EQ(described(2, 0),
              "inp_2: 12 scalars:\n 0 \n 1 \n 2 \n 3 \n 4 \n ... \n 9 \n 10 \n 11 ");
    EXPECT_EQ(described(3, 0), "inp_3:  -0.5");
    EXPECT_EQ(described(4, 0), "inp_4: \n 0 \n 0 \n 0 ");

    /* a text pin that holds no text */
    void *saved = out(u, 0)->adr;
    // Only borrowed: the pointer is put back before TearDown removes the unit.
    out(u, 0)->adr = nullptr;
    EXPECT_EQ(described(0, 1), "out_0: string[0]:\n(NULL)");
    out(u, 0)->adr = saved;
}

TEST_F(FieldDisplay, TextsAreFormattedWithinTheirRealSize) {
    struct Case {
        const char *text;
        int head, tail;
        char quote;
        const char *shown;
    } cases[] = {
        {"short", 30, 15, '"', "\n\"short\""},
        {"a\nb", 30, 15, 0, "\na\\nb"},
        {"0123456789", 3, 2, '\'', "\n'012' .. '89'"},
        {"0123456789", 3, 2, 0, "\n012 .. 89"},
        {"", 30, 15, '"', "\n\"\""},
    };
    for (const Case &c : cases) EXPECT_EQ(take(format_string(c.text, c.head, c.tail, c.quote)), c.shown) << c.text;

    /* every character a newline: each becomes two, and nothing is lost */
    const std::string newlines(45, '\n');
    // 45 is head plus tail, the longest text shown whole here; escaping doubles it to 90
    // characters.
    std::string escaped;
    for (int i = 0; i < 45; ++i) escaped += "\\n";
    EXPECT_EQ(take(format_string(newlines.c_str(), 30, 15, '"')), "\n\"" + escaped + "\"");
    const std::string more(60, '\n');
    // The cut counts characters before escaping: 30 newlines in front give 60 characters and 15 at
    // the end give 30.
    EXPECT_EQ(take(format_string(more.c_str(), 30, 15, '"')),
              "\n\"" + escaped.substr(0, 60) + "\" .. \"" + escaped.substr(0, 30) + "\"");
}

TEST_F(FieldDisplay, VectorsAndElementsByType) {
    unitptr u = unit({"f6", "c2", "i1"}, {});
    for (int i = 0; i < 6; ++i) floats(in(u, 0))[i] = static_cast<float>(i) / 4;
    bytes(in(u, 1))[0] = 255, bytes(in(u, 1))[1] = 7;
    // Three in front and two at the end of six leave out just element 3, the 0.75.
    EXPECT_EQ(take(format_vector(in(u, 0), 3, 2)), "\n 0  0.25  0.5  ..  1  1.25 ");
    EXPECT_EQ(take(format_vector(in(u, 1), 3, 2)), "\n-1  7 ") << "bytes as signed";
    int stride = -1;
    EXPECT_STREQ(format_and_stride('i', &stride), "% d ");
    EXPECT_EQ(stride, 4);
    // Depends on the 'i' call before it, whose format is the one kept; the stride is still
    // overwritten, with 0.
    EXPECT_STREQ(format_and_stride('x', &stride), "% d ") << "other types keep the last format";
    EXPECT_EQ(stride, 0);
    EXPECT_STREQ(format_and_stride('s', &stride), "% .4g ");
    EXPECT_EQ(stride, 6);
    char buffer[16] = "untouched";
    format_element(buffer, "% d ", in(u, 2), 5);
    EXPECT_STREQ(buffer, "untouched") << "an element past the end writes nothing";
    // A null first argument starts a new text. Each call's result replaces the pointer passed in,
    // so only the last one is freed.
    EXPECT_EQ(take(append_str(append_str(nullptr, "ab"), "cd")), "abcd");
    remove_unit(u);
}

} // namespace

/* Names made from an icon's label, name and instance number. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

// Turns an icon's label, given name and serial into identifiers and display names and compares the
// results. `set` writes the three values straight into the record of one icon, which the cases of
// a test reuse, and the VyrMakeName functions build their text in buf_. The last test goes through
// the label setters instead, which act on the icon chosen with VyrSetIcon.
class UnitNames : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        host_ = void_unit(0, 0, ROOT);
        icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), host_);
    }
    void TearDown() override {
        // The icon lives in host_, so it goes with it.
        remove_unit(host_);
        UnitTest::TearDown();
    }
    void set(const char *label, int serial, const char *name = nullptr) {
        VyrIcon_ *r = VyrIconRecord(icon_);
        // strncpy adds no terminator when the label fills the space, so the next line writes one.
        std::strncpy(r->label, label, VYR_LABEL_LEN - 1);
        r->label[VYR_LABEL_LEN - 1] = '\0';
        r->serial = serial;
        // The record owns a heap copy of the name. The old one is freed before it is replaced, and
        // freeing null does nothing.
        std::free(r->name);
        r->name = name ? strdup(name) : nullptr;
    }
    unitptr host_ = nullptr, icon_ = nullptr;
    char buf_[200];
};

TEST_F(UnitNames, CodeIdentifiers) {
    // An underscore is dropped and raises the next letter, while a blank is just dropped:
    // "plot_xy" gives PlotXy0, but "my plot" gives Myplot3.
    struct Case {
        const char *label;
        int serial;
        const char *expect;
        bool warns;
    } cases[] = {{"plot_xy", 0, "PlotXy0", false}, {"", 4, "Unnamed4", true},
                 {"my plot", 3, "Myplot3", false}, {"x_y", 12, "XY12", false},
                 {"a__b", 1, "AB1", false},        {"r.(x)", 7, "Rx7", false}};
    for (const Case &c : cases) {
        set(c.label, c.serial);
        clear_diag();
        EXPECT_STREQ(VyrMakeName(buf_, icon_), c.expect) << c.label;
        EXPECT_EQ(diag().find("unnamed unit encountered!") != std::string::npos, c.warns)
            << c.label << ": " << diag();
    }
}

TEST_F(UnitNames, DisplayNames) {
    // Here '|' and blanks become underscores and no letter is raised. A label of blanks counts as
    // unnamed, like an empty one.
    struct Case {
        const char *label;
        int serial;
        const char *expect;
    } cases[] = {{"a|b c", 2, "a_b_c-2"}, {"", 5, "Unnamed-5"}, {"   ", 6, "Unnamed-6"},
                 {"plot", 0, "plot-0"}};
    for (const Case &c : cases) {
        set(c.label, c.serial);
        EXPECT_STREQ(VyrMakeName1(buf_, icon_), c.expect) << c.label;
    }
}

TEST_F(UnitNames, DropAndCapitaliseSets) {
    // `drop` removes characters, and `caps` raises the letter after a character without removing
    // it: "x y" with caps " " gives "x Y", while "my_plot" with both sets "_" gives "myPlot". A
    // null set acts like an empty one.
    struct Case {
        const char *label, *drop, *caps, *expect;
    } cases[] = {
        {"two|lines", "|", "", "twolines"},     {"ends|", "|", "", "ends"},
        {"a||b", "|", "", "ab"},               {"a b|c", "|", nullptr, "a bc"},
        {"a/b*c", "|><,;$'`?*!/&%", "", "abc"}, {"my_plot", "_", "_", "myPlot"},
        {"x y", nullptr, " ", "x Y"},           {"plain", nullptr, nullptr, "plain"},
    };
    for (const Case &c : cases) {
        set(c.label, 1);
        EXPECT_STREQ(VyrMakeName2(buf_, c.drop, c.caps, icon_), c.expect) << c.label;
    }
    set("", 9);
    clear_diag();
    // The serial appears only for the empty label; the cases above give no number although their
    // serial is 1.
    EXPECT_STREQ(VyrMakeName2(buf_, "|", "", icon_), "Unnamed_9");
    EXPECT_NE(diag().find("unnamed unit encountered!"), std::string::npos);
}

TEST_F(UnitNames, GivenNameBeforeLabel) {
    set("label|x", 2, "my|name");
    EXPECT_STREQ(VyrMakeName3(buf_, "", "", icon_), "my|name");
    EXPECT_STREQ(VyrMakeName3(buf_, "|", "", icon_), "myname");
    set("label|x", 2);
    // `set` without a name cleared the old one, so the label is used again.
    EXPECT_STREQ(VyrMakeName3(buf_, "", "", icon_), "label|x");
}

} // namespace

namespace {

/* Labels set by icon forms: cut, replaced or refused. */
TEST_F(UnitNames, IconLabelsAreCutAndNullIsRefused) {
    set("abc", 0);
    // The setters without an icon argument work on this icon.
    VyrSetIcon(icon_);
    EXPECT_STREQ(vyr_set_iconlabel("ab"), "ab");
    // The text is cut after 19 characters.
    EXPECT_STREQ(vyr_set_iconlabel("a label of more than nineteen"), "a label of more tha");
    clear_diag();
    // Null is refused and the previous label is returned unchanged.
    EXPECT_STREQ(VyrSetIconLabel(nullptr, icon_), "a label of more tha");
    EXPECT_NE(diag().find("VyrSetIconLabel: illegal request to set label to NULL"), std::string::npos)
        << diag();
    // Leading blanks are skipped and only the first word counts. Its 25 letters are too many, so
    // 17 are kept and ".." makes 19; the result 1 reports the cut. The 19 letters below fit whole
    // and give 0.
    EXPECT_EQ(vyr_set_iconlabel1("  abcdefghijklmnopqrstuvwxy second"), 1);
    EXPECT_STREQ(VyrIconRecord(icon_)->label, "abcdefghijklmnopq..");
    EXPECT_EQ(vyr_set_iconlabel1("abcdefghijklmnopqrs"), 0);
    EXPECT_STREQ(VyrIconRecord(icon_)->label, "abcdefghijklmnopqrs");
    vyr_set_icon_commands("Adapt,Name");
    EXPECT_STREQ(VyrIconRecord(icon_)->commands, "Adapt,Name");
    // The icon is removed in TearDown, so it must not stay the current one.
    VyrSetIcon(nullptr);
}

} // namespace

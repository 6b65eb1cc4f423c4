/* Small helpers of icon drawing that need no display: the plain dimension
 * of a field, the original label of an icon and the switch to type titles. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

class DrawingHelpers : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        guIconRoot = void_unit(0, 0, ROOT);
    }
    void TearDown() override {
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        UnitTest::TearDown();
    }
};

TEST_F(DrawingHelpers, PlainFieldDimensionFollowsThePins) {
    struct Case {
        const char *format;
        int dim;
    };
    const std::vector<Case> cases = {
        {"s3", 3},      /* three scalars */
        {"f4", -4},     /* one vector pin: minus its element count */
        {"s1", -1},     /* one scalar is a pin of one element */
        {"s1-i3", 0},   /* mixed pins */
        {"i2-i2", 0},   /* several vectors */
    };
    for (const Case &c : cases) {
        const char *in[] = {c.format};
        unitptr u = primitive_unit3(1, in, 0, nullptr, ROOT);
        ASSERT_NE(u, nullptr) << c.format;
        EXPECT_EQ(getPlainFieldDim(u->inp[0]), c.dim) << c.format;
        remove_unit(u);
    }
    EXPECT_EQ(getPlainFieldDim(nullptr), 0);
}

TEST_F(DrawingHelpers, LabelOfOrigCutsAtTheNumberSign) {
    unitptr unit = void_unit(0, 0, ROOT);
    label(unit, "plot_xy#7");
    unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, unit, guIconRoot);
    ASSERT_NE(icon, nullptr);
    char buf[32];
    int number = -1;
    /* the unit's own name, recorded when the icon was made */
    GetLabelOfOrig(buf, &number, icon);
    EXPECT_STREQ(buf, "plot_xy");
    EXPECT_EQ(number, 7);
    struct Case {
        const char *orig;
        const char *label;
        int number; /* -1: left alone */
    };
    const std::vector<Case> cases = {
        {"CONTAINER", "CONTAINER", -1},
        {"a#12", "a", 12},
        {"a_very_long_unit_name_here#3", "a_very_long_unit_na", 3},
    };
    for (const Case &c : cases) {
        free(VyrIconRecord(icon)->orig_name);
        VyrIconRecord(icon)->orig_name = strdup(c.orig);
        number = -1;
        GetLabelOfOrig(buf, &number, icon);
        EXPECT_STREQ(buf, c.label) << c.orig;
        EXPECT_EQ(number, c.number) << c.orig;
        GetLabelOfOrig(buf, nullptr, icon); /* the number is optional */
        EXPECT_STREQ(buf, c.label) << c.orig;
    }
    /* without an earlier name: the represented unit's name */
    free(VyrIconRecord(icon)->orig_name);
    VyrIconRecord(icon)->orig_name = nullptr;
    label(unit, "gauss#5");
    GetLabelOfOrig(buf, &number, icon);
    EXPECT_STREQ(buf, "gauss");
    EXPECT_EQ(number, 5);
}

TEST_F(DrawingHelpers, CircuitDisplayToggles) {
    const int start = giDisplayIconTypes;
    VyrToggleCircuitDisplay();
    EXPECT_EQ(giDisplayIconTypes, 1 - start);
    VyrToggleCircuitDisplay();
    EXPECT_EQ(giDisplayIconTypes, start);
}

} // namespace

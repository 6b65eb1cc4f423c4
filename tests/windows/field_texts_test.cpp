/* Texts for fixed-width fields: floats and ints that fit or are refused, and filtered copies. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "rux_all.h"

namespace {

// Numbers that are not negative get a blank where the sign would be, so 123456 becomes eight
// characters with its point and is refused at width 6. Decimals may be cut to fit, the whole part
// may not.
TEST(FieldTexts, FloatsLoseTrailingZerosAndAreRefusedWhenTheirWholePartDoesNotFit) {
    struct Case {
        double value;
        int width;
        const char *text; /* nullptr: refused */
    } cases[] = {
        {1.5, 10, " 1.5"},
        {123456, 6, nullptr},
        {123456, 9, " 123456."},
        {-2.25, 4, "-2.2"}, /* cut to the width */
        {0.000001, 10, " 0.000001"},
        {1e-9, 5, " 0."},
        {-1.0, 4, "-1."},
        {-1.0, 3, nullptr},
        /* "-1." needs the whole width */ {1.5, 50, nullptr}, /* wider than a field */
        {1.5, 0, nullptr},
        {1e300, 49, nullptr},
        {NAN, 10, " nan"},
    };
    for (const Case &c : cases) {
        char buffer[64] = "untouched";
        char *result = FormatFloatToStr(buffer, c.value, c.width);
        if (c.text == nullptr) {
            EXPECT_EQ(result, nullptr) << c.value << " in " << c.width;
        } else {
            EXPECT_EQ(result, buffer);
            EXPECT_STREQ(buffer, c.text) << c.value << " in " << c.width;
        }
    }
}

// The blank or sign counts towards the width: 42 needs 3 and is refused at 2. Unlike a float such
// as -1.0 at width 3, an int may fill the width completely, as -42 does. Widths 0 and 50 are
// refused whatever the value.
TEST(FieldTexts, IntsFitOrAreRefused) {
    struct Case {
        int value, width;
        const char *text;
    } cases[] = {
        {42, 3, " 42"}, {42, 2, nullptr}, {-42, 3, "-42"}, {0, 50, nullptr}, {0, 0, nullptr},
    };
    for (const Case &c : cases) {
        char buffer[64];
        char *result = FormatIntToStr(buffer, c.value, c.width);
        if (c.text == nullptr)
            EXPECT_EQ(result, nullptr) << c.value << " in " << c.width;
        else
            EXPECT_STREQ(result, c.text);
    }
}

TEST(FieldTexts, FilteredCopyDropsTheGivenCharacters) {
    char *copy = FilteredStrCpyOf("a-b_c-d", "-_");
    EXPECT_STREQ(copy, "abcd");
    // The copy is allocated for the caller, who releases it with free. A null source gives null,
    // so there is nothing to release.
    std::free(copy);
    EXPECT_EQ(FilteredStrCpyOf(nullptr, "x"), nullptr);
}

} // namespace

/* Interface strings, number tests, window geometries and ranges. */
#include <cstdlib>
#include <string>
#include <vector>

#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> take(char **list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(list[i]);
        std::free(list[i]);
    }
    std::free(list);
    return out;
}

using Items = std::vector<std::string>;

struct IoCase {
    const char *text;
    bool ok;
    Items in, out;
    int rest; /* offset of the returned position */
};

TEST(ParseRuxIOStr, ReadsTwoBraceGroups) {
    const IoCase cases[] = {
        {"{s3:f10}{t20}", true, {"s3", "f10"}, {"t20"}, 13},
        {"{}{}", true, {}, {}, 4},
        {"{ }{s}", true, {}, {"s"}, 6},
        {"{ s 3 : <mytype> }{v:x} tail", true, {"s3", "<mytype>"}, {"v", "x"}, 23},
        {"{s3:f10", false, {}, {}, 0},   // no closing brace
        {"{s3}", false, {}, {}, 0},      // second group missing
        {"{s3;f}{}", false, {}, {}, 0},  // ";" ends an item: not ":" or "}"
        {"{<open}{}", false, {}, {}, 0}, // type name without ">"
    };
    for (const IoCase &c : cases) {
        int nin = -1, nout = -1;
        char **in = nullptr, **out = nullptr;
        const char *rest = ParseRuxIOStr(c.text, &nin, &in, &nout, &out);
        EXPECT_EQ(rest != nullptr, c.ok) << c.text;
        if (!rest) {
            EXPECT_EQ(in, nullptr); // outputs untouched on error
            EXPECT_EQ(nin, -1);
            continue;
        }
        EXPECT_EQ(rest - c.text, c.rest) << c.text;
        EXPECT_EQ(take(in, nin), c.in) << c.text;
        EXPECT_EQ(take(out, nout), c.out) << c.text;
    }
}

TEST(ParseRuxIOStr, MoreThanTheFieldLimitIsAnError) {
    std::string text = "{s";
    for (int i = 1; i < RUX_MAX_FIELDS + 1; ++i) text += ":s";
    text += "}{}";
    int nin = 0, nout = 0;
    char **in = nullptr, **out = nullptr;
    EXPECT_EQ(ParseRuxIOStr(text.c_str(), &nin, &in, &nout, &out), nullptr);
}

TEST(NumberTexts, BlankIntegerAndFloatTests) {
    struct {
        const char *text;
        int blank, integer, flt;
    } cases[] = {
        {"", 1, 0, 0},    {" \t\n", 1, 0, 0}, {" 42 ", 0, 1, 1}, {"4 2", 0, 0, 1}, {"+", 0, 1, 0},
        {"-17", 0, 1, 1}, {"1.5", 0, 0, 1},   {"3abc", 0, 0, 1}, {"abc", 0, 0, 0}, {"+-1", 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isBlankField(c.text), c.blank) << '"' << c.text << '"';
        EXPECT_EQ(isIntNum(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(isFloatNum(c.text), c.flt) << '"' << c.text << '"';
    }
}

TEST(Geometry, RectCoordReadsTheXForm) {
    struct {
        const char *text;
        int w, h, x, y;
    } cases[] = {
        {"300x200+10-20", 300, 200, 10, -20},
        {"300x200", 300, 200, -1, -1}, // no position: unchanged
        {"+5+7", -1, -1, 5, 7},        // no size: unchanged
        {"x150", -1, 150, -1, -1},
        {"300x200+10", 300, 200, -1, -1}, // one sign: no position
    };
    for (const auto &c : cases) {
        int w = -1, h = -1, x = -1, y = -1;
        EXPECT_EQ(getRectCoord(&w, &h, &x, &y, c.text), 1) << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
    // Only the first 29 characters count.
    const std::string long_geometry = std::string(28, '1') + "x5";
    int w = -1, h = -1;
    getRectCoord(&w, &h, nullptr, nullptr, long_geometry.c_str());
    EXPECT_EQ(h, -1);
}

TEST(Geometry, RangeReadsLetterAndTwoNumbers) {
    struct {
        const char *text, *letters;
        int index;
        float low, high;
    } cases[] = {
        {"y-1:2.5", "xyz", 1, -1.0f, 2.5f},
        {"x10-20", "xyz", 0, 10.0f, -20.0f}, // "-" before the second negates it
        {"z3+4", "xyz", 2, 3.0f, 4.0f},
        {"q1:2", "xyz", -1, 0.0f, 0.0f},
        {"x1", "xyz", -1, 0.0f, 0.0f}, // shorter than four characters
        {"5:10", nullptr, 0, 5.0f, 10.0f},
    };
    for (const auto &c : cases) {
        float low = 0.0f, high = 0.0f;
        EXPECT_EQ(getRange(&low, &high, c.text, c.letters), c.index) << c.text;
        EXPECT_FLOAT_EQ(low, c.low) << c.text;
        EXPECT_FLOAT_EQ(high, c.high) << c.text;
    }
}

} // namespace

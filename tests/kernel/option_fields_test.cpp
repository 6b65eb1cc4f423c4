/* Option fields %a:b:c:dX: finding them, their letters and their expressions. */
#include <cstdlib>
#include <string>

#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char *text;
    const char *letters;
    int at; /* offset of the returned position; -1 for null   */
    int count;
    float a, b, c, d;
};

TEST(OptionFields, ParsefieldReadsFieldsOfTheAllowedLetters) {
    const float u = -7.0f; // untouched
    const FieldCase cases[] = {
        {"%2:3.5x", "xy", 6, 2, 2.0f, 3.5f, u, u},
        {"ab %(1+2)*3y rest", "xy", 11, 1, 9.0f, u, u, u},
        {"%x", "xy", 1, 0, u, u, u, u},
        {"%2^3y", "y", 4, 1, 8.0f, u, u, u}, // "^" before a digit joins the run
        {"%1:2:3:4:5x", "x", 10, 4, 1.0f, 2.0f, 3.0f, 4.0f},
        {"%1:2z", "xy", 0, 0, u, u, u, u},       // letter not allowed: the "%"
        {"%12%", "%", 0, 0, u, u, u, u},         // "%" after a run
        {"%%", "%", 1, 0, u, u, u, u},           // "%" right after "%" is a letter
        {"a %1:2", "x", 6, 2, 1.0f, 2.0f, u, u}, // runs to the end: as if allowed
        {"%1+2", "x", 4, 1, 3.0f, u, u, u},
        {"%1:x:3y", "y", 0, 0, u, u, u, u},   // "x" ends the run, not allowed
        {"%1:(2y", "y", 5, 1, 1.0f, u, u, u}, // stops before the invalid one
        {"no field", "x", -1, 0, u, u, u, u},
    };
    for (const FieldCase &c : cases) {
        int count = -1;
        float a = u, b = u, cc = u, d = u;
        const char *at = parsefield(c.text, c.letters, &count, &a, &b, &cc, &d);
        EXPECT_EQ(at ? at - c.text : -1, c.at) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_FLOAT_EQ(a, c.a) << c.text;
        EXPECT_FLOAT_EQ(b, c.b) << c.text;
        EXPECT_FLOAT_EQ(cc, c.c) << c.text;
        EXPECT_FLOAT_EQ(d, c.d) << c.text;
    }
    int count = 5;
    EXPECT_EQ(parsefield(nullptr, "x", &count, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(OptionFields, CallersWalkAllFieldsOfAText) {
    const char *text = "%1:2a %q %3b%(4)";
    std::string seen;
    for (const char *p = text; p && *p;) {
        int n = 0;
        float a = 0.0f, b = 0.0f;
        const char *at = rux_options(p, "ab", &n, &a, &b, nullptr, nullptr);
        if (!at) break;
        seen += std::string(1, *at ? *at : '$') + std::to_string(n) + " ";
        if (!*at) break;
        p = at + 1;
    }
    EXPECT_EQ(seen, "a2 %0 b1 $1 ");
}

TEST(OptionFields, Sscanf4StopsAtTheFirstUnreadableExpression) {
    float v[4] = {0, 0, 0, 0};
    EXPECT_EQ(rux_sscanf4("1:2*2:3", &v[0], &v[1], &v[2], &v[3], ":"), 3);
    EXPECT_FLOAT_EQ(v[1], 4.0f);
    EXPECT_EQ(rux_sscanf4("1:?:3", &v[0], nullptr, nullptr, nullptr, ":"), 1);
    EXPECT_EQ(rux_sscanf4("1 2", nullptr, nullptr, nullptr, nullptr, ": "),
              1); // not followed by ":"
    EXPECT_EQ(rux_sscanf4("", nullptr, nullptr, nullptr, nullptr, ":"), 0);
}

TEST(OptionFields, ExtractNameStopsAtBlankOrPercent) {
    char *a = rux_extract_name("unit%3x");
    char *b = rux_extract_name("name rest");
    EXPECT_STREQ(a, "unit");
    EXPECT_STREQ(b, "name");
    std::free(a);
    std::free(b);
    EXPECT_EQ(rux_extract_name(nullptr), nullptr);
}

} // namespace

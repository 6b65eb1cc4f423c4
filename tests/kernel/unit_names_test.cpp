/* Unit names and labels: the "#" part kept, the length limit, the trace line. */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "rux_all.h"

namespace {

TEST(UnitNames, LabelKeepsTheHashPart) {
    def_unittype u = {};
    struct Case {
        const char *name, *text, *want;
    } cases[] = {
        {"PRIM_#7", "counter", "counter#7"},
        {"VOID_#12", "abcdefghijklmnopqrs", "abcdefghijklmnop#12"},
        {"VOID_#123", "abcdefghijklmnopqrs", "abcdefghijklmno#123"},
        {"plain", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},
        {"x#0", "", "#0"},
    };
    for (const Case &c : cases) {
        std::strcpy(u.name, c.name);
        label(&u, c.text);
        EXPECT_STREQ(u.name, c.want) << c.name << " + " << c.text;
        EXPECT_LE(std::strlen(u.name), 19u);
    }
    label(nullptr, "ignored");
}

std::string gStderrText;

int keep_stderr_text(FILE *, const char *format, va_list ap) {
    char buf[256];
    const int n = vsnprintf(buf, sizeof buf, format, ap);
    gStderrText += buf;
    return n;
}

TEST(UnitNames, LabelTracesTheTextGivenThroughTheStderrPrinter) {
    def_unittype u = {};
    std::strcpy(u.name, "PRIM_#7");
    gStderrText.clear();
    RuxVFPrintfFn before = rux_set_vfprintf_for_stderr(keep_stderr_text);
    TRACE_ON = 1;
    label(&u, "counter");
    TRACE_ON = 0;
    label(&u, "quiet");
    rux_set_vfprintf_for_stderr(before);
    EXPECT_EQ(gStderrText, "labeled unit with: counter\n");
}

TEST(UnitNames, NameUnitIgnoresNamesWithHash) {
    def_unittype u = {};
    std::strcpy(u.name, "PRIM_#3");
    name_unit(&u, "a#b");
    EXPECT_STREQ(u.name, "PRIM_#3");
    EXPECT_FALSE(rux_is_named_unit(&u));
    name_unit(&u, "a_rather_long_unit_name_indeed");
    EXPECT_STREQ(u.name, "a_rather_long_unit_");
    EXPECT_TRUE(rux_is_named_unit(&u));
    EXPECT_FALSE(rux_is_named_unit(nullptr));
    EXPECT_TRUE(rux_is_name("abc"));
    EXPECT_FALSE(rux_is_name("VOID_#1"));
    EXPECT_FALSE(rux_is_name(nullptr));
}

} // namespace

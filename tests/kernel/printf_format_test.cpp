/* Printf format analysis: argument counts, field types, conversion letters, escapes and length estimates. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

struct Analysis {
    int count;
    std::string copy, types, letters;
    int length = -1, estimate = -1;
    bool outputs_null = false;
};

Analysis analyze(int have_arguments, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *copy = reinterpret_cast<char *>(1), *types = copy, *letters = copy;
    Analysis a;
    a.count = analyze_printf_fmt(99, format, &copy, &types, &letters, &a.length, &a.estimate,
                                 have_arguments, ap);
    va_end(ap);
    a.outputs_null = !copy && !types && !letters;
    if (copy) a.copy = copy;
    if (types) a.types = types;
    if (letters) a.letters = letters;
    free(copy);
    free(types);
    free(letters);
    return a;
}

TEST(PrintfFormat, CountsTypesAndLetters) {
    struct Case {
        const char *format;
        int count;
        const char *types;
        const char *letters;
    } cases[] = {
        {"x=%d, y=%s\n", 2, "s1t99", "ds"}, {"%10s|%-3c|%c", 3, "t10c3c1", "scc"},
        {"%*d %.*f", 4, "s1s1s1s1", "df"},  {"100%% %+#8.3e %lg %hx", 3, "s1s1s1", "egx"},
        {"%u %p %s", 3, "s1v1t99", "ups"},  {"plain", 0, "", ""},
    };
    for (const Case &c : cases) {
        Analysis a = analyze(0, c.format);
        EXPECT_EQ(a.count, c.count) << c.format;
        EXPECT_EQ(a.types, c.types) << c.format;
        EXPECT_EQ(a.letters, c.letters) << c.format;
        EXPECT_EQ(a.length, static_cast<int>(std::string(c.format).size())) << c.format;
        EXPECT_EQ(a.estimate, a.length) << "without arguments only the format counts: " << c.format;
    }
}

TEST(PrintfFormat, MalformedFormats) {
    for (const char *format :
         {"%", "abc%", "%-", "%5.", "%5.2l", "%#", "%n", static_cast<const char *>(nullptr)}) {
        Analysis a = analyze(0, format);
        EXPECT_EQ(a.count, -1) << (format ? format : "(null)");
        EXPECT_TRUE(a.outputs_null);
    }
}

TEST(PrintfFormat, CopyHasEscapesProcessed) {
    EXPECT_EQ(analyze(0, "a\\tb\\\"%d\\n").copy, "a\tb\"%d\n");
}

TEST(PrintfFormat, EstimateFollowsTheArguments) {
    /* 5 format characters; "%5.2f" of 3.14159: max(5, log10(4.14) + 2 + 2). */
    EXPECT_EQ(analyze(1, "%5.2f", 3.14159).estimate, 5 + 5);
    /* "%d" of 12345: log10(12346) + 2, cut to an integer. */
    EXPECT_EQ(analyze(1, "n=%d", 12345).estimate, 4 + 6);
    EXPECT_EQ(analyze(1, "%s", "hello world").estimate, 2 + 11);
}

TEST(PrintfFormat, EstimateHoldsTheFormattedText) {
    char buf[512];
    auto check = [&](int estimate, int written, const char *format) {
        EXPECT_GE(estimate, written) << format;
    };
#define CHECK_FORMAT(format, ...)                   \
    check(analyze(1, format, __VA_ARGS__).estimate, \
          snprintf(buf, sizeof buf, format, __VA_ARGS__), format)
    CHECK_FORMAT("%d|%i|%x", -2147483647 - 1, 7, 0xffffffffu);
    CHECK_FORMAT("%e %E", -1.5e-300, 1e300);
    CHECK_FORMAT("%f", -1e200);
    CHECK_FORMAT("%g %f", 1.0 / 0.0, 0.0 / 0.0);
    CHECK_FORMAT("%20s|%.3s|%5c", "ab", "abcdef", 'x');
    CHECK_FORMAT("%*d|%-*s", 30, 1, 12, "x");
    CHECK_FORMAT("%lld %lu %o %s", 1LL << 62, 1UL << 63, 0777777u, "tail");
    CHECK_FORMAT("%Lf %zu %p", 1e30L, static_cast<size_t>(12345), static_cast<void *>(buf));
#undef CHECK_FORMAT
}

} // namespace

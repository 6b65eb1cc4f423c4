/* Tests of the extended printf: standard directives, data-picture directives and what each takes from the arguments. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dap_fixture.h"

namespace {

using ruxtest::DapTest;

// Compares what FPRINTF writes to a memory stream with literal text, with snprintf, or with the
// output of FWriteDap. Standard directives, fixed texts and data-picture directives share one
// argument list, so each directive must take exactly its own arguments. Where that is at risk, a
// later "%d" shows whether its value is still in place. The collected diagnostics are checked
// along with the output.
class DapPrintfTest : public DapTest {
protected:
    template <typename... A>
    static std::string print(const char *format, A... args) {
        char *buffer = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&buffer, &size);
        FPRINTF(fp, format, args...);
        std::fclose(fp);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
    static std::string unrecognized(const std::string &directive) {
        return "Warning: unrecognized format (" + directive + ")!\n";
    }
};

TEST_F(DapPrintfTest, StandardDirectivesAsPrintf) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%5.2f|%-4d|%x|%c|%08.3e|%s|%G", 3.14159, 7, 255, 'q',
                  1234.5, "str", 0.5);
    EXPECT_EQ(print("%5.2f|%-4d|%x|%c|%08.3e|%s|%G", 3.14159, 7, 255, 'q', 1234.5, "str", 0.5),
              expected);
    int local = 0;
    std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(&local));
    EXPECT_EQ(print("%p", static_cast<void *>(&local)), expected);
    EXPECT_EQ(print("%E", 2.0), "2.000000E+00");
    EXPECT_EQ(print("100%%"), "100%%");
    // Unlike printf, a double percent is no escape: the first sign is written as it stands and the
    // second one starts "%d", which prints 5.
    EXPECT_EQ(print("%%d", 5), "%5");
    EXPECT_EQ(print("no directive at all"), "no directive at all");
    EXPECT_EQ(print("trailing %"), "trailing %");
    EXPECT_EQ(diag(), "");
}

TEST_F(DapPrintfTest, DirectivesThatTakeNoArgumentLeaveItForTheNext) {
    EXPECT_EQ(print("%!T%d", 7), "\nshowpage\n7");
    EXPECT_EQ(print("%n%d", 8), "H2\n8");
    EXPECT_EQ(print("%H%d", 9), "%!\ngsave\n9");
    EXPECT_EQ(diag(), "");
    /* Unrecognized ones warn and take nothing; printf never sees them. */
    const std::pair<const char *, const char *> cases[] = {
        {"%u", "%u"}, {"%o", "%o"}, {"%*d", "%*d"}, {"%ld", "%ld"}, {"%5 apples", "%5 ap"},
    };
    for (auto [format, directive] : cases) {
        clear_diag();
        const std::string out = print((std::string(format) + "|%d").c_str(), 42);
        // Only the tail is compared. If the unknown directive had taken 42 from the arguments, the
        // final "%d" could not print it.
        EXPECT_EQ(out.substr(out.size() - 3), "|42") << format;
        EXPECT_EQ(diag(), unrecognized(directive)) << format;
    }
    clear_diag();
    // A directive of 122 characters must be reported whole. Its own text does not reach the
    // output, which is just "|5".
    const std::string wide = "%" + std::string(120, '9') + "d";
    EXPECT_EQ(print((wide + "|%d").c_str(), 5), "|5");
    EXPECT_EQ(diag(), unrecognized(wide));
}

TEST_F(DapPrintfTest, DataPictureDirectives) {
    float grey[6] = {1, 2, 3, 4, 5, 250};
    Dap_t *d = NewPic(3, 2, grey, grey, grey, const_cast<char *>("#c\n"));
    SetSourceFile(d, "dir", "name12", "pgm");
    // For a 3 x 2 grey picture these are width, height, one channel, 3 * 2 * 1 = 6 values and the
    // tag.
    EXPECT_EQ(print("%X %Y %Z %N %M", d, d, d, d, d), "3 2 1 6 P5");
    EXPECT_EQ(print("%F|%/|%?|%$|%<|%&", d, d, d, d, d, d),
              "dir/name12.pgm|dir/|name12|12|name|pgm");
    EXPECT_EQ(print("%T", d), "#c\n#@FILE: dir/ name12 pgm");
    // The length 18 is needed for comparing bytes: 12 of header and 6 samples. The samples begin
    // with 4, 5, 250 because the last row in memory is written first.
    EXPECT_EQ(print("%D", d), std::string("\nP5\n3 2\n255\n\x04\x05\xfa\x01\x02\x03", 18));
    // The "!" switches from the option "P" to "p", and only the plain form adds a newline.
    EXPECT_EQ(print("%P", d), written(d, "P") + "\n");
    EXPECT_EQ(print("%!P", d), written(d, "p"));
    EXPECT_EQ(print("%!E", d), written(d, "e"));
    EXPECT_EQ(diag(), "");

    /* F on a picture without its source-file line: the warning, empty names. */
    Dap_t *plain = NewPic(1, 1, grey, grey, grey, nullptr);
    EXPECT_EQ(print("[%F]", plain), "[]");
    EXPECT_EQ(diag(), "Warning: could not find location info in pnm-header!\n");
    FreeDap(d);
    FreeDap(plain);
}

} // namespace

/* The user's syntax-colour file: which lines are taken, which are reported
 * with their number, and that the reader survives whatever a file holds. */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "file_fixtures.h"
#include "unit_fixture.h"

namespace {

class SyntaxColors : public ruxtest::UnitTest {
protected:
    /* What reading a file of these bytes reported. */
    std::string read(const std::string &bytes) {
        const std::string path = dir_.write("colors", bytes);
        err_text().clear();
        rux_read_syntaxfile(path.c_str());
        return err_text();
    }
    std::string header() const {
        return "\aWhen reading syntax color file \"" + (dir_ / "colors") + "\":\n";
    }

    ruxtest::TempDir dir_;
};

TEST_F(SyntaxColors, EachKindOfLineIsTakenOrReportedWithItsNumber) {
    struct Case {
        std::string file;
        const char *report; /* after the header; "" when nothing is said */
    } cases[] = {
        {"# a comment\n\n   \n", ""},
        {"justone\n", "line #1: too few tokens (line ignored)\n"},
        {"comment #no\n", "line #1: too few tokens (line ignored)\n"},
        {"\nsyntax x\n", "line #2: syntax must be integer in range 0..9 !\n"},
        {"syntax 10\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax -1\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax 3x\n", "line #1: syntax must be integer in range 0..9 !\n"},
        {"syntax 3 nocolor\n", "line #1: syntax #3 is not yet available!\n"},
        {"keyword red\n", "line #1: no syntax id defined yet!\n"},
        /* an overlong line counts once: its rest is not read as a line of its own */
        {std::string(300, 'x') + " y\nkeyword red\n",
         "line #1: no syntax id defined yet!\nline #2: no syntax id defined yet!\n"},
        {"syntax 1\nkeyword red\nlast",
         "line #1: syntax #1 is not yet available!\n"
         "line #2: no syntax id defined yet!\n"
         "line #3: too few tokens (line ignored)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string said = read(c.file);
        if (*c.report == '\0')
            EXPECT_EQ(said, "");
        else
            EXPECT_EQ(said, header() + c.report);
    }
}

TEST_F(SyntaxColors, MissingFileSaysNothingUnlessTracing) {
    err_text().clear();
    rux_read_syntaxfile((dir_ / "absent").c_str());
    rux_read_syntaxfile(nullptr);
    EXPECT_EQ(err_text(), "");
    TRACE_ON = 1;
    rux_read_syntaxfile((dir_ / "absent").c_str());
    TRACE_ON = 0;
    EXPECT_EQ(err_text(), "\aCannot open syntax file \"" + (dir_ / "absent") + "\" for reading\n");
}

} // namespace

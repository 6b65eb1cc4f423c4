/* Comments of data files: skipping, copying and counting them. */
#include <string>

#include "data_file_fixtures.h"

namespace {

using ruxtest::Bytes;
using ruxtest::written_by;

// Runs one text through the comment skipper, the copier and the string version, and checks that
// they all stop at the first character of real content.
class DataComments : public ruxtest::RuxTest {};

TEST_F(DataComments, SkippedCopiedAndCounted) {
    const std::string text = "  \n# first\n\t  # second # still\n\n  value # not a comment\n";
    {
        Bytes in(text);
        // Blank lines are passed over without being counted, and the second # on a line belongs to
        // the same comment, so the count is 2.
        EXPECT_EQ(skip_comments(in.fp(), '#'), 2);
        EXPECT_EQ(fgetc(in.fp()), 'v');
    }
    {
        Bytes in(text);
        char buffer[16];
        int lines = 0;
        const std::string copied = written_by(
            [&](FILE *out) { lines = iCopyComments(out, buffer, sizeof buffer, in.fp(), '#'); });
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(copied, "# first\n# second # still\n");
        EXPECT_STREQ(buffer, "# first\n# secon"); /* at most size - 1 characters */
        EXPECT_EQ(fgetc(in.fp()), 'v');
    }
    EXPECT_STREQ(str_skip_comments(text.c_str(), '#'), "value # not a comment\n");
    EXPECT_STREQ(str_skip_comments("% only\n% comments", '%'), "");
    // A comment cut off by the end of file still counts as one.
    Bytes end("# no line end");
    EXPECT_EQ(skip_comments(end.fp(), '#'), 1);
    EXPECT_EQ(fgetc(end.fp()), EOF);
}

} // namespace

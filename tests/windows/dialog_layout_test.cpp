/* Dialog layout: margin lists of columns, column placement with spans, and the format scanning the layout relies on. */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "rux_windows.h"
#include "windows/dialogs/dialogs_internal.h"

namespace {

using Runs = std::vector<std::pair<int, int>>; /* (until, left) per run */

// Flattens the linked list so that a whole margin list can be compared at once. A run covers the
// lines below its until value, starting where the run before it ended; the last one reaches to
// INT_MAX.
Runs runs(const marginlist *m) {
    Runs out;
    for (; m; m = m->next) {
        out.emplace_back(m->until, m->left);
    }
    return out;
}

// One InsertMarginAt call: count lines from line on get the margin left.
struct Insert {
    int line, left, count;
};

TEST(MarginList, InsertionsSplitReplaceAndMerge) {
    struct Case {
        const char *what;
        std::vector<Insert> inserts;
        Runs want;
    };
    const Case cases[] = {
        {"fresh list", {}, {{INT_MAX, 0}}},
        {"at the top", {{0, 3, 4}}, {{4, 3}, {INT_MAX, 0}}},
        {"in the middle", {{2, 5, 3}}, {{2, 0}, {5, 5}, {INT_MAX, 0}}},
        {"count 0 ignored", {{2, 5, 0}}, {{INT_MAX, 0}}},
        {"margin 0 ignored", {{2, 0, 3}}, {{INT_MAX, 0}}},
        {"negative line ignored", {{-1, 4, 3}}, {{INT_MAX, 0}}},
        {"overlap replaces", {{0, 3, 4}, {2, 7, 4}}, {{2, 3}, {6, 7}, {INT_MAX, 0}}},
        {"inside an older run", {{0, 3, 10}, {4, 6, 2}}, {{4, 3}, {6, 6}, {10, 3}, {INT_MAX, 0}}},
        {"neighbours of equal margin merge", {{0, 3, 2}, {2, 3, 2}}, {{4, 3}, {INT_MAX, 0}}},
        {"covering several runs", {{1, 2, 1}, {3, 4, 1}, {0, 9, 6}}, {{6, 9}, {INT_MAX, 0}}},
        {"huge count held", {{5, 2, INT_MAX}}, {{5, 0}, {INT_MAX, 2}}},
    };
    for (const Case &c : cases) {
        marginlist *m = rux_create_margin();
        marginlist *head = m;
        for (const Insert &i : c.inserts) {
            EXPECT_EQ(InsertMarginAt(i.line, i.left, i.count, m), head) << c.what;
        }
        EXPECT_EQ(runs(m), c.want) << c.what;
        rux_free_margin(m);
    }
}

TEST(MarginList, LookupsNextParagraphAndShift) {
    marginlist *m = rux_create_margin();
    // The list is now (2, 0), (5, 5), (INT_MAX, 0), the base for the lookups below.
    InsertMarginAt(2, 5, 3, m); /* lines 2..4 at 5 */
    const int want_left[] = {0, 0, 5, 5, 5, 0, 0};
    for (int line = 0; line < 7; line++) {
        EXPECT_EQ(getLeftMarginAt(line, m), want_left[line]) << line;
    }
    int left = -1;
    EXPECT_EQ(NextPar(0, &left, m), 2);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(NextPar(3, &left, m), 5);
    EXPECT_EQ(left, 0);
    add_to_margin(10, m);
    EXPECT_EQ(getLeftMarginAt(0, m), 10);
    EXPECT_EQ(getLeftMarginAt(4, m), 15);
    EXPECT_EQ(getLeftMarginAt(100, m), 10);

    // The printed ranges are inclusive, one less than the stored until value, hence 2147483646 for
    // the run that ends at INT_MAX.
    testing::internal::CaptureStdout();
    print_margin(m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "lines [0, 1]  left = 10\nlines [2, 4]  left = 15\n"
              "lines [5, 2147483646]  left = 10\n");
    rux_free_margin(m);
    // A null list is accepted: lookups give margin 0 and an insertion creates no list.
    EXPECT_EQ(getLeftMarginAt(3, nullptr), 0);
    EXPECT_EQ(InsertMarginAt(0, 3, 3, nullptr), nullptr);
}

TEST(ColumnPlacement, ColumnsFollowEachOtherAndSpansWidenTheirLast) {
    struct Case {
        const char *what;
        std::vector<int> width;
        std::vector<std::tuple<int, int, int>> needs; /* first, last, width */
        int used;
        std::vector<int> want_start;
        int want_end;
    };
    // A span's shortfall goes to its last column. In "the largest shortfall wins", the span 0 to 2
    // needs 40 and leaves 20 for column 2, while the span 1 to 2 needs 35 and leaves 25. Column 2
    // gets 25, starts at 20 and ends at 45.
    const Case cases[] = {
        {"one column", {30}, {}, 1, {0}, 30},
        {"three columns", {10, 20, 5}, {}, 3, {0, 10, 30}, 35},
        {"a span wider than its columns widens the last", {10, 10}, {{0, 1, 35}}, 2, {0, 10}, 35},
        {"a narrower span changes nothing", {10, 10}, {{0, 1, 15}}, 2, {0, 10}, 20},
        {"the largest shortfall wins", {10, 10, 10}, {{0, 2, 40}, {1, 2, 35}}, 3, {0, 10, 20}, 45},
        {"a widened column moves the next", {10, 10, 10}, {{0, 1, 30}}, 3, {0, 10, 30}, 40},
        {"used below 1 is one column", {12, 40}, {}, 0, {0}, 12},
    };
    for (const Case &c : cases) {
        // Zeroed afresh for each case, because a need of 0 means that no span was asked for; a
        // value left from the case before would widen columns.
        int width[RUX_COLUMNS] = {};
        int need[RUX_COLUMNS][RUX_COLUMNS] = {};
        for (size_t k = 0; k < c.width.size(); k++) {
            width[k] = c.width[k];
        }
        for (auto [s, k, w] : c.needs) {
            need[s][k] = w;
        }
        int start[RUX_COLUMNS];
        int placed[RUX_COLUMNS];
        // The start and placed arrays go in unset. Just the starts listed in want_start are
        // compared, so entries past the used columns are not looked at.
        EXPECT_EQ(rux::dialogs::place_columns(width, need, c.used, start, placed), c.want_end)
            << c.what;
        for (size_t k = 0; k < c.want_start.size(); k++) {
            EXPECT_EQ(start[k], c.want_start[k]) << c.what << " column " << k;
        }
    }
}

TEST(ColumnPlacement, LegalChoices) {
    using rux::dialogs::is_legal_column_choice;
    // The first two arguments are the range a to b being chosen, the last two the range in force.
    // A range may reach from column 0 to column 9, and choosing the current one again is refused.
    EXPECT_TRUE(is_legal_column_choice(1, 1, 0, 0));
    EXPECT_TRUE(is_legal_column_choice(0, 9, 0, 0));
    EXPECT_FALSE(is_legal_column_choice(0, 0, 0, 0)); /* already current */
    EXPECT_FALSE(is_legal_column_choice(3, 2, 0, 0)); /* a > b */
    EXPECT_FALSE(is_legal_column_choice(-1, 2, 0, 0));
    EXPECT_FALSE(is_legal_column_choice(2, 10, 0, 0));
}

// A doubled %% is skipped as a pair before a break is looked for: in "%%%n" the break is at 2,
// while "%%p%%n" has none. Both %n and %p count as breaks.
TEST(LayoutText, LineEndsAndUndoubledCharacters) {
    const struct {
        const char *text;
        int want; /* offset of the break, -1 none */
    } eols[] = {
        {"abc%ndef", 3}, {"ab%%n%p", 5}, {"%%%n", 2}, {"no break", -1}, {"%%p%%n", -1}, {"", -1},
    };
    for (const auto &c : eols) {
        const char *at = find_next_eol(c.text);
        EXPECT_EQ(at ? static_cast<int>(at - c.text) : -1, c.want) << c.text;
    }
    EXPECT_EQ(find_next_eol(nullptr), nullptr);
    const char *t = "a::b:c";
    // The pair at 1 and 2 is passed over, so the single colon at 4 is found.
    EXPECT_EQ(str_single_chr(t, ':'), t + 4);
    EXPECT_EQ(str_single_chr("a::b", ':'), nullptr);
}

TEST(LayoutText, SpacesReplacedRestoredAndTrailingCharactersCut) {
    auto take = [](char *p) {
        std::string s = p ? p : "<null>";
        std::free(p);
        return s;
    };
    // Blanks at both ends, tab and newline included, are dropped before the inner ones are
    // replaced, so a text of blanks alone becomes empty.
    EXPECT_EQ(take(rux_replace_spaces("  my unit\tname \n", '_')), "my_unit_name");
    EXPECT_EQ(take(rux_replace_spaces("   ", '_')), "");
    EXPECT_EQ(take(rux_replace_spaces(nullptr, '_')), "<null>");
    EXPECT_EQ(take(rux_restore_spaces("my_unit_name", '_')), "my unit name");
    // An array, not a pointer to a literal, because the text is cut in place.
    char a[] = "name:::";
    remove_trailing_char(a, ":");
    EXPECT_STREQ(a, "name");
    char b[] = "::";
    remove_trailing_char(b, ":");
    // The first character is kept even when it matches, so "::" shrinks to ":" and not to nothing.
    EXPECT_STREQ(b, ":");
    remove_trailing_char(nullptr, ":");
}

} // namespace

namespace {

// A backslash breaks the line, and a newline right behind it belongs to the same break. Characters
// beyond the width are dropped up to the next break: "abcdefgh\ij" at width 4 gives "abcd" and
// "ij". With two lines allowed, "a\b\c\d" ends after the second break, which is kept.
TEST(LayoutText, CopyAndTranslate) {
    const struct {
        const char *src;
        int lines, width;
        const char *want;
    } cases[] = {
        {"100%% done", 5, 40, "100% done"},
        {"one\\two\nthree", 5, 40, "one\ntwo\nthree"},
        {"one\\\ntwo", 5, 40, "one\ntwo"},
        {"abcdefgh\\ij", 5, 4, "abcd\nij"},
        {"a\\b\\c\\d", 2, 40, "a\nb\n"},
        {"trailing %", 1, 40, "trailing %"},
        {"", 3, 10, ""},
    };
    for (const auto &c : cases) {
        std::string src = c.src;
        // The source length plus a terminator is all the room these cases get. The X filling keeps
        // a missing terminator from being hidden by zeros that were there already.
        std::vector<char> dst(src.size() + 1, 'X');
        EXPECT_STREQ(
            copy_and_translate(dst.data(), src.c_str(), src.c_str() + src.size(), c.lines, c.width),
            c.want)
            << c.src;
    }
    char dst[8];
    const char *text = "abc%nrest";
    // The end pointer sets the limit, not the terminator: copying stops at the break, and "%nrest"
    // stays out.
    EXPECT_STREQ(copy_and_translate(dst, text, find_next_eol(text), 1, 40), "abc");
}

} // namespace

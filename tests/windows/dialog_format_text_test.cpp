/* Dialog format text: comments and newlines dropped, repetition constructs expanded with their warnings, and quoted pieces of text. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Takes over a malloc'ed result: the text is copied, then freed. A null result reads "<null>", so
// it shows up as a plain mismatch instead of crashing the string constructor.
std::string take(char *text) {
    std::string out = text ? text : "<null>";
    std::free(text);
    return out;
}

// The format goes in as a heap copy because an unexpanded one comes back as the same pointer,
// which take then frees; a literal could not be freed.
std::string expand(const char *format) {
    return take(expand_repetition_directives(strdup(format)));
}

TEST(DialogFormatText, FilteredCopyDropsNewlinesAndCommentsButNotEscapedHashes) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\nb\n", "ab"},
        {"Name %20t %# the name\nnext", "Name %20t next"},
        {"100%%# stays", "100%%# stays"},
        {"%%%# a comment", "%%"},
        {"%# to the end", ""},
        {"x#y %n", "x#y %n"},
    };
    for (const Case &c : cases) EXPECT_EQ(take(rux_filtered_strcpy(c.in)), c.out) << c.in;
    EXPECT_EQ(rux_filtered_strcpy(nullptr), nullptr);
}

TEST(DialogFormatText, SubstrNearTakesWhatLiesAroundThePositionWithinTheText) {
    const char *text = "0123456789abcdef";
    // The numbers count the characters before the position and those from it on: around position
    // 10 they give "789" and "ab".
    EXPECT_EQ(take(substr_near(text, text + 10, 3, 2)), "789ab");
    // Counts stop at the ends of the text: only "0" lies before position 1, so asking for 20
    // yields one character.
    EXPECT_EQ(take(substr_near(text, text + 1, 20, 10)), "0123456789a");
    EXPECT_EQ(take(substr_near(text, text + 14, 2, 10)), "cdef");
    EXPECT_EQ(take(substr_near(text, text + 4, -1, -1)), "");
    /* a position outside the text counts as its end */
    const char *other = "zz";
    EXPECT_EQ(take(substr_near(text, other, 2, 5)), "ef");
}

class DialogExpansion : public RuxTest {};

// The %| marks split a construct into head, body and tail. In "%2:2{[$C%|<$C>%|]$C%n%}" each of
// the two rows writes "[0", then "<0><1>" for its columns, then "]2", since $C in the tail is the
// column count. A count of 100 leaves the construct standing as text.
TEST_F(DialogExpansion, ConstructsRepeatHeadBodyAndTailWithRowAndColumnNumbers) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"%2:3{x$R$C%}", "x00x01x02x10x11x12"},
        {"%2{a%|b%}", "abab"},
        {"%3{%i%_a$R%n%}", "%i%_a0%n%i%_a1%n%i%_a2%n"},
        {"%2:2{[$C%|<$C>%|]$C%n%}", "[0<0><1>]2%n[0<0><1>]2%n"},
        {"%-2:-1{r$R%}", "r0r1"},
        {"%0{gone%}kept", "kept"},
        {"a%2{$X$%}b", "a$X$$X$b"},
        {"%2{%{init%}%t%}", "%{init%}%t%{init%}%t"},
        {"%1{a%}-%2{b%}", "a-bb"},
        {"%(1+1){z%}", "zz"},
        {"%100{big%}", "%100{big%}"},
        {"%2:100{wide%}", "%2:100{wide%}"},
        {"100%%{ %2{q%}", "100%%{ qq"},
        {"no construct", "no construct"},
        {"%2{never closed", "%2{never closed"},
    };
    for (const Case &c : cases) EXPECT_EQ(expand(c.in), c.out) << c.in;
    // Covers the whole table at once: diag is not cleared between the cases, so a warning from one
    // of them fails here.
    EXPECT_EQ(diag(), "");
}

TEST_F(DialogExpansion, UnexpandedFormatsAreHandedBackAsTheyCame) {
    char *format = strdup("plain %i");
    char *out = expand_repetition_directives(format);
    // The same pointer comes back, so the single free below releases the format as well.
    EXPECT_EQ(out, format);
    std::free(out);
    EXPECT_EQ(expand_repetition_directives(nullptr), nullptr);
}

TEST_F(DialogExpansion, MisplacedPiecesAreWarnedAboutAndLeftAlone) {
    struct Case {
        const char *in, *out, *warning;
    } cases[] = {
        {"%2{a%3{b%}c%}", "%2{abbbc%}", "illegal attempt to nest %r:c{..%} construct"},
        {"x%|y", "x%|y", "ignored unexpected occurrence of %| \n"},
        {"%2{a%|b%|c%|d%}", "abc%|dabc%|d", "ignored unexpected further occurrence of %| inside"},
        {"stray%}", "stray%}", "ignored unexpected occurrence of %} \n"},
    };
    for (const Case &c : cases) {
        // Without this, a warning left by an earlier case could satisfy the search below.
        clear_diag();
        EXPECT_EQ(expand(c.in), c.out) << c.in;
        EXPECT_NE(diag().find(c.warning), std::string::npos) << c.in << " -> " << diag();
    }
    /* each warning quotes the text around the place */
    clear_diag();
    // The mark stands behind 31 characters. The warning keeps the last 20 of them and ten from the
    // mark on, "%|abcdefgh".
    expand("0123456789012345678901234567890%|abcdefghijklmnop");
    EXPECT_NE(diag().find(".. 12345678901234567890%|abcdefgh <<<<<<"), std::string::npos) << diag();
}

} // namespace

/* The array index token in an element's generated code: index variables outside literals, formatted texts inside, and nothing else touched. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/code_generation.h"

namespace {

// One row of the table: the index variables, the code before and after, and how many formatted
// texts the call must count. A token outside literals takes the first index variable alone, while
// a token in a literal takes all of them, so two dimensions turn one token into "%d,%d" and two
// arguments.
struct Case {
    const char *what;
    std::vector<std::string> index;
    const char *code;
    const char *expected;
    int texts;
};

TEST(ArrayIndexCode, TheTokenBecomesTheElementsIndex) {
    const std::vector<std::string> one = {"iEl0_uA"}, two = {"iEl0_uA", "iEl1_uA"};
    // A literal turns into a format only if it holds a token, and only then is its % doubled: "el
    // \044\043 at 100%" ends in 100%%, but the row with the escaped backslash keeps its single %.
    const Case cases[] = {
        {"a number entry", one, "uC = counter($#,uA);\n", "uC = counter(iEl0_uA,uA);\n", 0},
        {"a number entry of two dimensions takes the first", two, "f($#)", "f(iEl0_uA)", 0},
        {"a literal as the escaper writes it, its % doubled", one, "g(\"el \\044\\043 at 100%\",uA);",
         "g((h[0] = rux_str_from_args(\"el %d at 100%%\",iEl0_uA)),uA);", 1},
        {"a literal with the token written plainly", one, "g(\"x$#y\")",
         "g((h[0] = rux_str_from_args(\"x%dy\",iEl0_uA)))", 1},
        {"adjacent literals stay one text with their line breaks", one, "p = \"a\\012\"\n   \"b\\044\\043\";",
         "p = (h[0] = rux_str_from_args(\"a\\012\"\n   \"b%d\",iEl0_uA));", 1},
        {"two dimensions, the token twice", two, "g(\"$#/$#\")",
         "g((h[0] = rux_str_from_args(\"%d,%d/%d,%d\",iEl0_uA,iEl1_uA,iEl0_uA,iEl1_uA)))", 1},
        {"each run of literals its own text", one, "g(\"$#\", \"-\", \"$#\")",
         "g((h[0] = rux_str_from_args(\"%d\",iEl0_uA)), \"-\", (h[1] = rux_str_from_args(\"%d\",iEl0_uA)))", 2},
        {"an escaped backslash before 044 is no token", one, "g(\"\\\\044\\043 %\")", "g(\"\\\\044\\043 %\")", 0},
        {"a quote in a character literal opens no text", one, "f('\"', $#, \"%\")", "f('\"', iEl0_uA, \"%\")", 0},
        {"outside an array nothing changes", {}, "f($#, \"$#\")", "f($#, \"$#\")", 0},
    };
    for (const Case &c : cases) {
        // The count comes back through this reference and matches the slots used: two separate
        // runs of literals fill h[0] and h[1] and leave 2.
        int texts = 0;
        EXPECT_EQ(vyr::with_array_index(c.code, c.index, "h", texts), c.expected) << c.what;
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

} // namespace

/* Tests of pointer assignments run as whole scripts: strdup terms with casts and offsets, string sums with returned texts, and pointers that keep a returned text. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script_run_fixture.h"

namespace {

using ruxtest::ScriptRun;

class PointerAssignments : public ScriptRun {};

/* What C's strndup(text + offset, count) gives, the script's expectation. */
std::string c_strndup(const char *text, size_t offset, size_t count) {
    return offset >= std::strlen(text) ? std::string()
                                       : std::string(text + offset).substr(0, count);
}

TEST_F(PointerAssignments, StrdupTakesACastCountAndAnOffset) {
    const char *name = "abcdef";
    struct Case {
        const char *sum;
        std::string expected;
    } cases[] = {
        {"strdup(name)", c_strndup(name, 0, 99)},
        {"strdup(name, 3)", c_strndup(name, 0, 3)},
        {"strdup(name + 1, 3)", c_strndup(name, 1, 3)},
        {"strdup(name + 4)", c_strndup(name, 4, 99)},
        {"strdup((DIM 3) name)", c_strndup(name, 0, 3)},
        {"strdup((DIM 3)(name + 2))", c_strndup(name, 2, 3)},
        {"strdup((DIM 4) name, 2)", c_strndup(name, 0, 2)},
        {"\"<\" + strdup((DIM 2)(name + 4)) + \">\"", "<" + c_strndup(name, 4, 2) + ">"},
        {"strdup(name + 8, 5)", c_strndup(name, 8, 5)},
        {"strdup(name + 20, 5)", ""},
        {"strdup((DIM 3) name + 2)", "refused: brackets around type cast adr expr required!"},
        {"strdup((&) name)", "refused: no '(&)' allowed here!"},
        {"strdup(k)", "refused: array parameter expected!"},
    };
    for (const Case &c : cases) {
        const std::string source = std::string("char name[10] = \"") + name +
                                   "\"; float k[3]; char *s; EXEC: s = " + c.sum +
                                   "; printf(\"[%s]\", s);";
        const std::string expected =
            c.expected.rfind("refused: ", 0) == 0 ? c.expected : "[" + c.expected + "]";
        EXPECT_EQ(run(source), expected) << c.sum;
    }
}

TEST_F(PointerAssignments, StringSumsTakeReturnedTexts) {
    struct Case {
        const char *statements;
        const char *expected;
    } cases[] = {
        {"s = \"<\" + strtok(w, 0) + \">\";", "[<one>]"},
        {"s = strtok(w, 1) + \"!\";", "[two!]"},
        {"s = \"a\"; s += strtok(w, 1);", "[atwo]"},
        {"s = \"a\"; s += strtok(w, 0) + \"-\" + strtok(w, 1);", "[aone-two]"},
        {"s = strdup(w, 2) + strtok(w, 1);", "[ontwo]"},
    };
    for (const Case &c : cases) {
        const std::string source = std::string(
                                       "#import string\nchar w[20] = \"one two\"; char *s; "
                                       "EXEC: ") +
                                   c.statements + " printf(\"[%s]\", s);";
        EXPECT_EQ(run(source), c.expected) << c.statements;
    }
}

/* Every turn takes a returned text over or sums one: the value stack is
 * left as it was (else the loop overruns it) and each text is freed. */
TEST_F(PointerAssignments, PointerKeepsAReturnedTextTurnAfterTurn) {
    EXPECT_EQ(
        run("#import string\nchar w[20] = \"one two\"; char *s, *t; int i; EXEC: "
            "for (i = 0; i < 20000; i++) { s = strtok(w, 0); t = \"(\" + strtok(w, 1) + \")\"; } "
            "w[0] = 'X'; printf(\"[%s][%s]\", s, t);"),
        "[one][(two)]");
}

/* A pointer refers to an array member of the element of an instance array
 * it names, also with a count and an offset; other right sides are refused. */
TEST_F(PointerAssignments, PointerRefersToAMemberOfTheElementNamed) {
    const std::string defs =
        "struct S { float w[2]; float x; } b[3]; float *v, *u;\n"
        "EXEC: b[0].w[0] = 1; b[1].w[0] = 2; b[1].w[1] = 6; b[2].w[0] = 3;\n";
    struct Case {
        const char *statements;
        const char *expected;
    } cases[] = {
        {"v = b[1].w; printf(\"%v2g\", v);", "2 6"},
        {"v = b[2].w; u = b[1].w; printf(\"%g %g\", v[0], u[0]);", "3 2"},
        {"v = b[1].w + 1; printf(\"%v9g\", v);", "6"},
        {"v = (DIM 1) b[1].w; printf(\"%v9g\", v);", "2"},
        /* the pointer shares the member's data */
        {"v = b[1].w; b[1].w[0] = 42; printf(\"%g\", v[0]);", "42"},
        {"v = b[1].x;", "refused: vector or vector function expected!"},
        {"v = b[1];", "refused: element must not be class-valued!"},
    };
    for (const Case &c : cases) EXPECT_EQ(run(defs + c.statements), c.expected) << c.statements;
}

} // namespace

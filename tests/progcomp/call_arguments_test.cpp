/* Tests of call arguments: golden records of each argument form in package and source-function mode, refusals, strlen and system. */
#include <gtest/gtest.h>

#include <string>

#include "comp_fixture.h"
#include "script_run_fixture.h"

namespace {

// Compiles single arguments with CompFunctionArg and compares the records it writes with golden
// text. SetUp defines one variable of each kind; argument() compiles a source text and turns the
// records, or the error, into a string that the tables compare. The variables' indexes appear
// inside the records, so they are kept in members and put into the expected text. The BuiltinCalls
// and MemberArguments tests go further and compile or run whole programs.
class CallArguments : public comptest::CompTest {
protected:
    void SetUp() override {
        CompTest::SetUp();
        a = define("a", 4, VAR_NOSAVE | VAR_FLOAT | VAR_ARRAY);
        n = define("n", 1, VAR_NOSAVE | VAR_INT | VK_INT);
        x = define("x", 1, VAR_NOSAVE | VAR_FLOAT);
        k = define("k", 1, VK_CONST_INT);
        p = define("p", 0, VAR_NOSAVE | VAR_FLOAT | VAR_ARRAY | VAR_RESIZABLE);
        t = define("t", 3, VAR_NOSAVE | VAR_BYTES | VK_CHAR | VAR_ARRAY);
    }
    int define(const char *name, int size, int type) {
        int error = 0;
        explicit_static_define(name, size, type, &error, nullptr);
        // Has to follow the definition directly, since it reports the latest one.
        return index_of_previous_static_define();
    }
    /* Compiles one argument of source: its character and records "kind a b" joined by " | ". */
    std::string argument(const char *source, int package, int mode = 1) {
        read(source);
        reset_comp_errors();
        // CompFunctionArg moves pc past what it writes, so the records are those from the stack's
        // start up to pc.
        prog_instruction *pc = gInstructionStack;
        int offset = 0, revision = 0, class_var = 0;
        // Reset on each call, so a reference left by an earlier argument cannot pass for a new
        // one.
        reference = VAR_NOT_FOUND;
        const int code =
            CompFunctionArg(0, package, mode, &offset, &revision, &class_var, &reference, &pc);
        // giNoErrors is a yes or no flag and not a count: 0 means that compiling failed.
        if (giNoErrors == 0) return "error: " + error();
        std::string out(1, static_cast<char>(code));
        for (prog_instruction *r = gInstructionStack; r < pc; ++r) {
            out += " | " + std::to_string(r->kind);
            // Constants keep their value in b.f; it is printed as a whole number, so a fraction
            // would not show. Other records print a and b as integers.
            if (r->kind == OP_CONST_INT || r->kind == OP_CONST_FLOAT)
                out += " " + std::to_string(static_cast<long long>(r->b.f));
            else
                out += " " + std::to_string(r->a.i) + " " + std::to_string(r->b.i);
        }
        return out;
    }
    int a = 0, n = 0, x = 0, k = 0, p = 0, t = 0, reference = 0;
};

TEST_F(CallArguments, GoldenRecordsOfEachForm) {
    const std::string A = std::to_string(a), N = std::to_string(n), X = std::to_string(x),
                      T = std::to_string(t);
    // In records 315 and 178 the number before the index is the size less one: 3 for a with 4
    // elements, 2 for t with 3, 0 for a scalar, and -1 for NULL. The same source differs by mode:
    // "a" is one record for a package but two for a source function. In the last case the argument
    // ends before the bracket.
    const struct {
        const char *source;
        int package;
        std::string records;
    } cases[] = {
        {"a", 1, "* | 315 3 " + A},
        {"(DIM 3) a", 1, "* | 40 3 | 40 0 | 178 3 " + A},
        {"a + 2", 1, "* | 39 1000000000 | 40 2 | 178 3 " + A},
        {"NULL", 1, "0 | 40 0 | 40 0 | 178 -1 -1"},
        {"(&) n", 1, "; | 210 0 " + N},
        {"(&) x", 1, ". | 59 0 " + X},
        {"&x", 1, "* | 39 1000000000 | 40 0 | 178 0 " + X},
        {"&n", 0, "& | 40 0 | 178 0 " + N},
        {"a", 0, "* | 40 0 | 178 3 " + A},
        {"t", 0, "$ | 40 0 | 178 2 " + T},
        {"n + 1", 0, "; | 210 0 " + N + " | 40 1 | 20 0 0"},
        {"x)", 1, ". | 59 0 " + X},
    };
    for (const auto &c : cases) EXPECT_EQ(argument(c.source, c.package), c.records) << c.source;
    // Compiled again because the table's later cases have reset the reference.
    argument("(&) n", 1);
    EXPECT_EQ(reference, n);
}

TEST_F(CallArguments, RefusalsWithTheirTexts) {
    // Mode matters as much as the text: 0 refuses a string constant and -1 refuses a fixed array,
    // while mode 1 takes "a" in the golden table. Leading spaces belong to the messages.
    const struct {
        const char *source;
        int package, mode;
        const char *message;
    } cases[] = {
        {"&a", 1, 1, "address of non-scalar variable!"},
        {"&k", 1, 1, " &(const var) instead of array var found!"},
        {"\"ab\"", 1, 0, "no string constant allowed here!"},
        {"(&) q", 1, 1, "'(&)' may only be followed by explicitly declared variable!"},
        {"(&) k", 1, 1, "identifier of pointer or of (non-const) scalar expected!"},
        {"a", 1, -1, "expected pointer (instead of fixed array)!"},
        {"(DIM 2) a + 1", 1, 1, "expression following (DIM ..) cast must be in brackets!"},
        {"]", 0, 1, "function argument expected!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(argument(c.source, c.package, c.mode), std::string("error: ") + c.message)
            << c.source;
}

TEST_F(CallArguments, StringConstantsAndPointers) {
    const std::string code = argument("\"abc\"", 0);
    // Only the first 11 characters are fixed; what follows describes the stored string and is not
    // compared.
    EXPECT_EQ(code.substr(0, 11), "$ | 40 0 | ");
    // The counterpart of the refused "a" in mode -1: p was defined with size 0, so the record
    // shows -1 as its size less one.
    EXPECT_EQ(argument("p", 1, -1), "* | 315 -1 " + std::to_string(p));
}

using BuiltinCalls = comptest::ProgramTest;

TEST_F(BuiltinCalls, StrlenTakesArraysAndStrings) {
    // s + 1 skips the "h", so "ello" leaves 4.
    ASSERT_TRUE(compile("char s[] = \"hello\"; n = strlen(\"abc\"); m = strlen(s + 1);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("n"), 3);
    EXPECT_EQ(value("m"), 4);
    EXPECT_FALSE(compile("x = 1; y = strlen(x);"));
    EXPECT_EQ(message(), " array or string constant expected!");
    // Even with a literal argument, strlen does not count as a constant value.
    EXPECT_FALSE(compile("const c = strlen(\"a\"); x = 1;"));
    EXPECT_EQ(message(), "const value required!");
}

TEST_F(BuiltinCalls, ResizeTargetsAndInputPointers) {
    ASSERT_TRUE(compile("float *a, *b; resize a, b = 10;")) << error_text();
    // One statement with two targets becomes two entries in the listing, one per variable.
    EXPECT_NE(listing().find("resize a | pres b"), std::string::npos) << listing();
    // Refused when compiling, before any instruction runs.
    EXPECT_FALSE(compile("INP float *p; resize p = 3;"));
    EXPECT_EQ(message(), "INP variable cannot be resized!");
}

using MemberArguments = ruxtest::ScriptRun;

/* Members of a struct and of elements of a struct array as arguments of
 * printf and of a source function, each checked against what C computes
 * for the same values. */
TEST_F(MemberArguments, ArrayAndScalarMembersArePassed) {
    // Shared by all cases and put in front of each call. The third elements of b[1].w and b[2].w
    // are never assigned, and the printf case expects them to read as 0.
    const std::string defs =
        "struct S { float w[3]; float x; char t[8]; };\n"
        "float total(float *v, int n) { int i; float s; s = 0; for (i = 0; i < n; i++) s += v[i]; "
        "return s; }\n"
        "float twice(float x) { return 2 * x; }\n"
        "struct S p, b[3];\n"
        "EXEC: p.w[0] = 1; p.w[1] = 2; p.w[2] = 3; p.x = 4; p.t[0] = 'h'; p.t[1] = 'i';\n"
        "b[1].w[0] = 5; b[1].w[1] = 6; b[1].x = 7; b[2].w[0] = 8; b[2].w[1] = 9; b[2].x = 10;\n";
    const float w[3] = {1, 2, 3}, b1[3] = {5, 6, 0}, b2[3] = {8, 9, 0};
    // The C twin of the script's total. The sums are whole, and the cast gives "6" as %g prints
    // it, where to_string of a float would give "6.000000".
    auto total = [](const float *v, int n) {
        float s = 0;
        for (int i = 0; i < n; ++i) s += v[i];
        return std::to_string(static_cast<int>(s));
    };
    struct Case {
        const char *call;
        std::string expected;
    } cases[] = {
        {"printf(\"%v3g|%s\", p.w, p.t);", "1 2 3|hi"},
        {"printf(\"%v2g\", p.w + 1);", "2 3"},
        {"printf(\"%g\", total(p.w, 3));", total(w, 3)},
        {"printf(\"%g\", total(p.w + 1, 2));", total(w + 1, 2)},
        /* two elements of one array member in one call */
        {"printf(\"%v3g|%v3g\", b[1].w, b[2].w);", "5 6 0|8 9 0"},
        {"printf(\"%g %g\", total(b[2].w, 2), total(b[1].w + 1, 2));",
         total(b2, 2) + " " + total(b1 + 1, 2)},
        {"printf(\"%g %g %g\", b[1].x, b[2].x, b[1].w[1]);", "7 10 6"},
        {"printf(\"%g %g\", twice(b[2].x), twice(b[1].w[0]));", "20 10"},
        {"printf(\"%g\", b[2].x + b[1].x * 2);", "24"},
    };
    // Each case is a complete program of its own. For example b[2].x + b[1].x * 2 is 10 + 7 * 2 =
    // 24, which also shows that members keep operator precedence.
    for (const Case &c : cases) EXPECT_EQ(run(defs + c.call), c.expected) << c.call;
}

} // namespace

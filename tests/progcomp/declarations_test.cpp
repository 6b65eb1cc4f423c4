/* Tests of declarations: pin fields, saved statics, initialisers, pointers, constants and their refusals. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

// The helpers read the compiled program through prog->statics, so a test must compile successfully
// before it calls them. Each looks a variable up by name and uses its index in the parallel tables
// of types, dimensions and addresses.
class Declarations : public comptest::ProgramTest {
protected:
    /* The input field formats of the main method, joined by " ". */
    std::string input_fields() {
        int n = 0;
        // The caller owns both the returned array and its strings, so each string is copied into
        // the result and freed, and the array is freed last.
        char **fields = rux_inpdesc_of(0, &n, prog);
        std::string out;
        for (int k = 0; k < n; ++k) {
            if (!out.empty()) out += " ";
            out += fields[k];
            free(fields[k]);
        }
        free(fields);
        return out;
    }
    int type(const char *name) const { return prog->statics->type[var(name)]; }
    // The table holds the address of the dimension, so this reads the present size.
    int dim(const char *name) const { return *prog->statics->dim_loc[var(name)]; }
    // Returns any element type as float so that the tests can compare with plain numbers. The
    // index counts elements of the variable's own type.
    float element(const char *name, int k) const {
        const int v = var(name);
        const float *data = *prog->statics->adr_loc[v];
        if ((type(name) & VAR_INT) != 0) {
            int32_t i;
            // The slot is typed float but holds the bits of an int; copying the bytes reads them
            // without breaking the aliasing rules.
            memcpy(&i, data + k, sizeof i);
            return static_cast<float>(i);
        }
        // Bytes are packed one after another and read as signed, so a stored 0xFF comes back as
        // -1.
        if ((type(name) & VAR_BYTES) != 0) return reinterpret_cast<const signed char *>(data)[k];
        return data[k];
    }
};

// Scalars of one statement share a field ("s3"), while arrays get one field each ("f10 f10")
// unless braces join them ("f10f10"). The blank between fields comes from input_fields, so it
// shows where one field ends.
TEST_F(Declarations, InputStatementsMakeTheirFields) {
    const struct {
        const char *source;
        const char *fields;
    } cases[] = {
        {"INP float a, b, c; x = 1;", "s3"},
        {"INP float a[10], b[10]; x = 1;", "f10 f10"},
        {"INP { float a[10]; float b[10]; } x = 1;", "f10f10"},
        {"INP float *p; x = 1;", "<F>"},
        {"INP float a; INP int n[4]; x = 1;", "s1 i4"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(compile(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(input_fields(), c.fields) << c.source;
    }
}

// The flag is negative: VAR_NOSAVE clear means saved. An initial value does not make a variable
// saved, as i shows.
TEST_F(Declarations, OnlyStaticAndOutputVariablesAreSaved) {
    ASSERT_TRUE(compile("static float s; OUT float o; float g; float i = 2; INP float p; x = 1;"))
        << error_text();
    EXPECT_EQ(type("s") & VAR_NOSAVE, 0);
    EXPECT_EQ(type("o") & VAR_NOSAVE, 0);
    EXPECT_NE(type("g") & VAR_NOSAVE, 0);
    EXPECT_NE(type("i") & VAR_NOSAVE, 0);
    EXPECT_NE(type("p") & VAR_NOSAVE, 0);
}

TEST_F(Declarations, InitialisersFillTheirVariables) {
    ASSERT_TRUE(
        compile("float t[] = \"ab\"; float f[5] = {1, 2}; int i = 2.7; int j = -2.7;"
                "byte b[] = {300, -1}; static float *q = new(5); const n = 3, h = 0.5;"
                "x = n + h;"))
        << error_text();
    // A string fills a float array with one character code per element and a closing 0, so "ab"
    // needs three.
    EXPECT_EQ(dim("t"), 3);
    EXPECT_EQ(element("t", 0), 97);
    EXPECT_EQ(element("t", 1), 98);
    EXPECT_EQ(element("t", 2), 0);
    EXPECT_EQ(dim("f"), 5);
    // Elements without an initialiser are 0: f holds 1, 2, 0, 0, 0.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(element("f", k), k < 2 ? k + 1 : 0) << k;
    EXPECT_EQ(value("i"), 2);
    // Conversion to int cuts towards zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(value("j"), -2);
    EXPECT_EQ(element("b", 0), 44); /* the low 8 bits of 300 */
    EXPECT_EQ(element("b", 1), -1);
    EXPECT_EQ(dim("q"), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(element("q", k), 0) << k;
    // A const takes its type from its value: 3 makes an int constant and 0.5 a float one.
    EXPECT_EQ(type("n") & VK_MASK, VK_CONST_INT);
    EXPECT_EQ(type("h") & VK_MASK, VK_CONST_FLOAT);
    // The checks above pass before anything has run, so initialisers are stored by compiling. The
    // assignment to x is an instruction and needs this call: 3 + 0.5 = 3.5.
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("x"), 3.5f);
}

TEST_F(Declarations, IntInitialisersBeyondTheIntRangeSaturate) {
    ASSERT_TRUE(compile("int big[3] = {1e30, -1e30, 7}; byte w[] = {1e30, 2}; x = 1;"))
        << error_text();
    // Both sides are rounded to float, where INT32_MAX becomes 2147483648, so the comparison is
    // exact.
    EXPECT_EQ(element("big", 0), static_cast<float>(INT32_MAX));
    EXPECT_EQ(element("big", 1), static_cast<float>(INT32_MIN));
    EXPECT_EQ(element("big", 2), 7);
    EXPECT_EQ(element("w", 0), -1); /* the low 8 bits of the saturated value */
    EXPECT_EQ(element("w", 1), 2);
}

// Empty braces are accepted for INP and OUT pointers and leave p with dimension 0. A char pointer
// takes its size from the string: "hey" plus the terminator is 4.
TEST_F(Declarations, PointerInitialisers) {
    ASSERT_TRUE(compile("INP float *p = {}; OUT float *o = {}; char *s = \"hey\"; x = 1;"))
        << error_text();
    EXPECT_EQ(dim("p"), 0);
    EXPECT_EQ(dim("s"), 4);
    EXPECT_EQ(element("s", 1), 'e');
}

TEST_F(Declarations, RefusalsWithTheirTexts) {
    // Builds an array without a given size and with 1024 initialisers. It is refused like three
    // values for t[2], so the number of initialisers has a limit of its own.
    std::string thousand = "float big[] = {";
    for (int k = 0; k < 1024; ++k) thousand += k > 0 ? ",1" : "1";
    thousand += "}; x = 1;";
    // The dimension cases cover numbers far beyond the int range as well as 200000000, which fits
    // an int and is still refused. The same text is expected inside a struct and for a class
    // array.
    const struct {
        std::string source;
        const char *message;
    } cases[] = {
        {"float t[2] = {1, 2, 3}; x = 1;", "too many initializers!"},
        {thousand, "too many initializers!"},
        {"char c; x = 1;", "array or pointer expected! (no byte or char scalars!)"},
        {"INP float *p = NULL; x = 1;", "pointer of type INP * cannot be assigned initial value!"},
        {"static float *q = new(-1); x = 1;", "illegal negative dimension!"},
        {"float a[rnd(1)]; x = 1;", "const value required!"},
        {"float a[2.5]; x = 1;", "non-integral dimension!"},
        {"float a[0]; x = 1;", "dimension not positive!"},
        {"float a[444444444444444444444444444444444444444444444]; x = 1;", "dimension too large!"},
        {"float a[200000000]; x = 1;", "dimension too large!"},
        {"struct P { float x = 2; int k[366666666666666666666666666666]; } p; x = 1;",
         "dimension too large!"},
        {"class vec a[5555555555555555555555555555]; x = 1;", "dimension too large!"},
        {"float a[]; x = 1;", "'=' expected!"},
        {"float a[2] = 3; x = 1;", "'{' expected!"},
        {"float *p[3]; x = 1;", "sorry - no pointer arrays permitted!"},
        {"float a; float a; x = 1;", " illegal redefinition of variable!"},
        {"float sin; x = 1;", " this name is already in use!"},
        {"float a b; x = 1;", " malformed declaration!"},
        {"float a = ; x = 1;", "constant initializer expected!"},
        {"float a, b x = 1;", " malformed declaration!"},
        {"const k 3; x = 1;", " missing initializer!"},
        {"INP float; x = 1;", " variable identifier expected!"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source.c_str())) << c.source;
        // The texts are compared whole, and some begin with a blank. The source is cut to 60
        // characters so that the long initialiser list does not flood a failure report.
        EXPECT_EQ(message(), c.message) << c.source.substr(0, 60);
    }
}

TEST_F(Declarations, FunctionLocalsAreAutomaticUnlessInitialisedArrays) {
    ASSERT_TRUE(
        compile("float f(float x) { float y; float t[] = {4, 5}; y = x + t[1]; return y; }"
                "r = f(2);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // With x = 2 and t[1] = 5 the function returns 7, so the array initialiser is in place when
    // the function runs.
    EXPECT_EQ(value("r"), 7);
}

} // namespace

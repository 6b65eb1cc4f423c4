/* Tests of the declaration converter: short definitions, argument records, defaults, qualifiers and template prefixes. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "comp_fixture.h"

namespace {

using DeclarationSignatures = comptest::CompTest;

/* One conversion with its outputs kept. */
struct Conversion {
    // Three outcomes share this pointer: null for a line that is already short, an empty string
    // for a converted declaration, and an error text for a refused one.
    const char *message = nullptr;
    std::string short_def;
    std::string qualifier;
    std::vector<arg_info_t> args = std::vector<arg_info_t>(PROG_MAX_PACKAGE_ARGS + 1);

    // The class list is taken by value because the constructor appends its end mark to it.
    Conversion(const char *line, const char *prefix = "draw.",
               std::vector<const char *> classes = {"draw.draw_sym"}) {
        for (auto &a : args) a = arg_info_t{};
        // The short form can outgrow the line, hence the spare bytes: "~grid_iterator()" has 16
        // characters and becomes "FREE_grid_iterator<>" with 20, plus the terminator.
        std::vector<char> out(std::strlen(line) + 16);
        // Starts as an empty string so that a conversion that sets no qualifier still reads back
        // as text.
        char qual[2 * PROG_PACKAGE_NAME_MAX] = "";
        // The converter is given no count, so a null pointer ends the list. For an empty list that
        // null is the sole entry.
        classes.push_back(nullptr);
        message = explicit_to_short_definition(qual, out.data(), args.data(), line, prefix,
                                               const_cast<char **>(classes.data()));
        // Both buffers end with the constructor, so their texts are copied. The message is kept as
        // a bare pointer and must not point into them.
        short_def = out.data();
        qualifier = qual;
    }
    // Walks the whole array, so free_arg_info also meets records that the conversion left
    // untouched. The tests use a Conversion in place and do not copy it, so each record is
    // released once.
    ~Conversion() {
        for (auto &a : args) free_arg_info(&a);
    }
};

// A short definition is the result code, the name and one code per argument in "<>". "int g(float*
// p, int ...)" gives ";g<*=>": ';' for the int result, '*' for float*, '=' for the variadic int. A
// variable has no brackets, so "int MODE_CREATE" is just ";MODE_CREATE".
TEST_F(DeclarationSignatures, DeclarationsBecomeShortDefinitions) {
    const struct {
        const char *line;
        const char *message; /* nullptr: already short */
        const char *short_def;
        const char *qualifier;
    } cases[] = {
        {"lgamma<1>", nullptr, "lgamma<1>", ""},
        {"fopen<$$>", nullptr, "fopen<$$>", ""},
        {"stdin", nullptr, "stdin", ""},
        {"float f(int n = 3, float x =MAXFLOAT)", "", ".f<;.>", ""},
        {"int g(float* p, int ...)", "", ";g<*=>", ""},
        {"int g(char *fmt, ...)", "", ";g<$->", ""},
        {"float sum(float *first, float* ...)", "", ".sum<*+>", ""},
        {"void sleep(float x)", "", "`sleep<.>", ""},
        {"void f(void)", "", "`f<>", ""},
        {"int MODE_CREATE", "", ";MODE_CREATE", ""},
        {"float *x", "", "*x", ""},
        {"float x[]", "", "*x", "[]"},
        {"char name[]", "", "\xC4name", "[]"},
        {"~grid_iterator()", "", "FREE_grid_iterator<>", ""},
        {"COPY_grid_iterator()", "", "COPY_grid_iterator<>", ""},
        {"oneway h(in float x)", "", "`h<.>", ""},
        {"float f(string s, long l, ushort u, double d, short* sp, byte b)", "",
         ".f<\xC4;\xFC|\xB5\xDF>", ""},
        {"T0 get(T1 x)", "", "\xE6get<\xE7>", ""},
        {"class draw_sym draw_sym3d(char *pcWdw, char *pcOptions=NULL)", "", "@draw_sym3d<$$>",
         "draw.draw_sym"},
        {"float f(class cell c, class draw_sym ...)", "",
         ".f<\xA7"
         "A>",
         ""},
        {"float f(class other.cell ...)", "", ".f<\">", ""},
        {"copy(class)", "", "copy<@>", ""},
        {"merge(class ...)", "", "merge<#>", ""},
        {"float argmax(float xa, float xb, float (*f)(float), int steps=10)", "", ".argmax<..^;>",
         ""},
        {"int count(function f(int, char*))", "", ";count<^>", ""},
    };
    for (const auto &c : cases) {
        Conversion cv(c.line);
        // Null and the empty string mean different things here, so they are checked apart: a
        // converted line must not pass for one that was already short.
        if (c.message == nullptr) {
            EXPECT_EQ(cv.message, nullptr) << c.line;
        } else {
            // A failed ASSERT leaves the test function, so the cases after it are not run; the
            // EXPECT checks let the loop go on.
            ASSERT_NE(cv.message, nullptr) << c.line;
            EXPECT_STREQ(cv.message, c.message) << c.line;
        }
        EXPECT_EQ(cv.short_def, c.short_def) << c.line;
        // The qualifier carries what the short form drops: "[]" for an array that is coded like a
        // pointer, or the full class name behind an '@' result.
        EXPECT_EQ(cv.qualifier, c.qualifier) << c.line;
    }
}

// Messages are compared whole, including the closing newline where there is one. The first case
// differs from an accepted declaration by just the blank between '=' and MAXFLOAT, so the table
// also pins how blanks are treated.
TEST_F(DeclarationSignatures, RefusedDeclarationsGiveTheirMessages) {
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"float f(int n = 3, float x = MAXFLOAT)", "error: float value expected!\n"},
        {"float f(int n = 3, float x)", "error: default assignment expected!\n"},
        {"int g(float x ...)", "error: ',' expected!\n"},
        {"int g(int a b)", "error: ',' expected!\n"},
        {"int g(int ... , int b)", "error: ')' expected!\n"},
        {"int g(int n = x)", "error: int value expected!\n"},
        {"int g(float *p = 5)", "error: array args can only have NULL as default value!\n"},
        {"int g(void x)", "error: argument cannot be \"void\"!\n"},
        {"int g(float x", "error: ')' expected!\n"},
        {"oneway h(float x)", "missing \"in\"-qualifier before argument in oneway function!"},
        {"oneway float h(in float x)", "error: oneway function must have void return value!\n"},
        {"dyn float w", "error: \"dyn\" return value must be float*, int*, byte* or char*!\n"},
        {"readonly float *w", "error: \"readonly\" element var must be float or int!\n"},
        {"dyn float *w[]", "error: 'dyn' incompatible with '[]'!\n"},
        {"float x[3]", "error: '[]' expected!\n"},
        {"float x[] y", "error: illegal trailing characters!\n"},
        {"x []", "error: illegal '[]'!\n"},
        {"float* x[]", "error in type specification!\n"},
        {"class unknown thing(float x)", "undefined class return type!"},
        {"float f(float (*g)(class))", "error: class name expected!"},
        {"float f(float (*g)(class cell ...))", "error: no variadic arguments allowed here!"},
        {"float f(float (*g)(function h(float)))", "\"function\" not allowed here!"},
        {"float f(float x = 1, widget w)", "error: missing argument type specifier: >>> widget w)"},
    };
    for (const auto &c : cases) {
        Conversion cv(c.line);
        // Null would mean that the bad line was taken for a finished short definition, so it fails
        // here before the texts are compared.
        ASSERT_NE(cv.message, nullptr) << c.line;
        EXPECT_STREQ(cv.message, c.message) << c.line;
    }
    /* a class result needs the package's class list */
    Conversion none("class f(float x)", "p.", {});
    EXPECT_STREQ(none.message, "error: function return value cannot be class instance!\n");
}

// The short form has no room for defaults, names, directions or prototypes. They go into the
// argument records, which follow the order of the arguments from index 0.
TEST_F(DeclarationSignatures, ArgumentRecordsHoldDirectionsDefaultsNamesAndPrototypes) {
    Conversion f("float f(int n = 3, float x =MAXFLOAT, float y=-  MINFLOAT, int m =MAXINT)");
    ASSERT_STREQ(f.message, "");
    EXPECT_EQ(f.args[0].code, ';');
    // Defaults are stored as float even for an int argument such as n.
    EXPECT_FLOAT_EQ(f.args[0].default_value, 3.0f);
    EXPECT_FLOAT_EQ(f.args[1].default_value, 3.4028235e38f);
    // The sign is applied to the named constant, and the blanks between '-' and MINFLOAT are
    // skipped.
    EXPECT_FLOAT_EQ(f.args[2].default_value, -1.1754944e-38f);
    // The largest int, 2147483647, has no exact float value; the nearest float is 2147483648.
    EXPECT_FLOAT_EQ(f.args[3].default_value, 2147483648.0f);
    EXPECT_STREQ(f.args[1].name, "x");

    Conversion g("void g(in float a, out float *b, inout int c, float d)");
    ASSERT_STREQ(g.message, "");
    EXPECT_EQ(g.short_def, "`g<.*;.>");
    // "in" gives '>', "out" gives '<', "inout" gives '-', and an argument without a direction
    // gives a blank. The short form checked above shows none of this.
    EXPECT_EQ(std::string({g.args[0].direction, g.args[1].direction, g.args[2].direction,
                           g.args[3].direction}),
              "><- ");
    // NaN marks an argument without a default, because 0 is a valid default.
    EXPECT_TRUE(std::isnan(g.args[3].default_value));

    Conversion s("class draw_sym draw_sym3d(char *pcWdw, char *pcOptions=NULL)");
    EXPECT_STREQ(s.args[0].name, "pcWdw");
    EXPECT_TRUE(std::isnan(s.args[0].default_value));
    // A NULL default is recorded as 0, which keeps it apart from the NaN of pcWdw, an argument
    // that must be given.
    EXPECT_EQ(s.args[1].default_value, 0.0f);

    Conversion c("float f(class cell c, class draw_sym d)");
    // The literal is split because a hex escape swallows the hex digits that follow, and 'a' is
    // one. The listed class draw_sym is coded 'a', while cell, which is not in the list, gets \xA7
    // and is known by its class_name.
    EXPECT_EQ(c.short_def,
              ".f<\xA7"
              "a>");
    // The package prefix is put before the bare class name, even for a class outside the list.
    EXPECT_STREQ(c.args[0].class_name, "draw.cell");
    EXPECT_STREQ(c.args[1].class_name, "draw.draw_sym");

    Conversion p("float solve(float (*F)(float,float*, class cell, T0), float x)");
    ASSERT_STREQ(p.message, "");
    EXPECT_EQ(p.short_def, ".solve<^.>");
    EXPECT_EQ(p.args[0].code, '^');
    // The first code is the function's result, then come its arguments: '.' for the float result,
    // '.' for float, '*' for float*, \xA7 for the class and \xE6 for T0.
    EXPECT_STREQ(p.args[0].prototype, "..*\xA7\xE6");
    EXPECT_EQ(p.args[0].n_prototype_templates, 1);
    // The next two checks read through this pointer, so a null has to stop the test here.
    ASSERT_NE(p.args[0].prototype_class_names, nullptr);
    EXPECT_STREQ(p.args[0].prototype_class_names[0], "draw.cell");
    // Only class arguments have an entry in this list, and a null ends it: four prototype
    // arguments give one name.
    EXPECT_EQ(p.args[0].prototype_class_names[1], nullptr);
    // The commas inside the prototype do not start new arguments, so x is record 1.
    EXPECT_EQ(p.args[1].code, '.');

    Conversion r("readonly int dim");
    EXPECT_EQ(r.short_def, ";dim");
    // A variable has no arguments, so record 0 describes the variable itself, with '=' for
    // readonly.
    EXPECT_EQ(r.args[0].direction, '=');
    Conversion d("dyn float *w");
    EXPECT_EQ(d.short_def, "*w");
    // The short form "*w" is the same as for a plain float pointer; the '~' in record 0 is what
    // tells a dyn variable apart.
    EXPECT_EQ(d.args[0].direction, '~');

    /* short definitions get one plain record per argument */
    Conversion counted("lgamma<2>");
    // The number in "lgamma<2>" is an argument count, so record 1 is the second of two.
    EXPECT_EQ(counted.args[1].direction, ' ');
    EXPECT_TRUE(std::isnan(counted.args[1].default_value));
    Conversion coded("fopen<$&>");
    // Here the brackets list codes, and each is copied to the record at its position.
    EXPECT_EQ(coded.args[1].code, '&');
}

// The code of a parameter is \xE6 plus its digit: T0 gives \xE6, T3 gives \xE9 and T9 gives \xEF.
// The codes follow the order of the list and the digits may have gaps.
TEST_F(DeclarationSignatures, TemplatePrefixesGiveParameterCodesOrTheirErrors) {
    const struct {
        const char *line;
        const char *message;
        const char *codes;
    } cases[] = {
        {"TEMPLATE<T0, T3>", "", "\xE6\xE9"},
        {"TEMPLATE<T0,T1,T2,T3,T4,T5,T6,T7,T8,T9>  ", "",
         "\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"},
        {"TEMPLATE<T0, T0>", "illegal repetition of template parameter! ", nullptr},
        {"TEMPLATE<X0>", "illegal template argument ('T' expected)! ", nullptr},
        {"TEMPLATE<Tx>", "illegal template argument (digit expected after 'T')! ", nullptr},
        {"TEMPLATE<T0", "missing '>' after last template parameter! ", nullptr},
        {"TEMPLATE<T0> x", "illegal trailing chars after template parameter def! ", nullptr},
    };
    for (const auto &c : cases) {
        // A fresh buffer for each case keeps codes from an earlier prefix out of the comparison;
        // the extra byte is for the terminator.
        char codes[PROG_MAX_TEMPLATE_PARAMS + 1] = "";
        const char *message = template_parameters(c.line, codes);
        ASSERT_NE(message, nullptr) << c.line;
        EXPECT_STREQ(message, c.message) << c.line;
        // Refused prefixes have a null here, since what they leave in the buffer is not part of
        // the test.
        if (c.codes) {
            EXPECT_STREQ(codes, c.codes) << c.line;
        }
    }
    char codes[PROG_MAX_TEMPLATE_PARAMS + 1] = "";
    // Null means that there is no template prefix, while an empty message means one was read. A
    // null line counts as having none.
    EXPECT_EQ(template_parameters("float f()", codes), nullptr);
    EXPECT_EQ(template_parameters(nullptr, codes), nullptr);
}

TEST_F(DeclarationSignatures, HashRunsOverBothTextsInTurn) {
    // With no characters to mix in, the start value comes back unchanged.
    EXPECT_EQ(rux_prog_hash("", ""), 12345667u);
    /* one step by hand: rotate the low bits and mix the character in */
    const unsigned h0 = 12345667u;
    // The start value is 0xBC6143. Its bits 11 to 15 shift down to 0xC, the value shifted left by
    // 5 is 0x178C2860, and joining them and mixing in 'a' (0x61) gives 0x178C280D.
    EXPECT_EQ(rux_prog_hash("a", ""), (((h0 & 0xf800u) >> 11) | (h0 << 5)) ^ 'a');
    // The state runs on from the first text into the second, so where the characters are split
    // makes no difference.
    EXPECT_EQ(rux_prog_hash("ab", "cd"), rux_prog_hash("abc", "d"));
    // The state is shifted before each character goes in, so the order of characters counts.
    EXPECT_NE(rux_prog_hash("ab", ""), rux_prog_hash("ba", ""));
}

} // namespace

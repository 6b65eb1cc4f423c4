/* The package "string": copies into float texts cut to their room, searches as indices, strided memory copies, moves and sets, the two tokenizers, numbers, characters, the NULL refusals, and texts without a terminator read no further than their count. */
#include <gtest/gtest.h>

#include <string>

#include "builtin_package_fixture.h"

namespace {

using builtinpkg::Args;
using builtinpkg::taken;

class StringPackage : public builtinpkg::BuiltinPackageTest {
protected:
    void SetUp() override {
        BuiltinPackageTest::SetUp();
        ASSERT_TRUE(build("string")) << error_text();
    }
    /* A float text of n elements filled with a marker value. */
    static std::vector<float> room(int n, float fill = 9) { return std::vector<float>(n, fill); }
    static std::vector<float> chars(const std::string &s) {
        std::vector<float> v;
        for (char c : s) v.push_back(static_cast<float>(c));
        v.push_back(0);
        return v;
    }
    static float call(float (*f)(int *, void **), Args a) { return f(a.dims(), a.args()); }
    static std::string token(void *(*f)(int *, void **), Args a) {
        auto *t = static_cast<char *>(f(a.dims(), a.args()));
        if (t == nullptr) return "(null)";
        EXPECT_EQ(a.dims()[-1], static_cast<int>(std::strlen(t)) + 1);
        std::string out = t;
        std::free(t);
        return out;
    }
};

TEST_F(StringPackage, ImportBindsEveryEntry) {
    const loadlib_t *lib = package("string");
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->defs[0], nullptr);
    EXPECT_EQ(lib->defs[0]->n_functions, 40);
    for (int f = 0; f < lib->defs[0]->n_functions; ++f)
        EXPECT_NE(lib->defs[0]->functions[f]->entry, nullptr) << lib->defs[0]->functions[f]->name;
    EXPECT_EQ(diag(), "");
}

TEST_F(StringPackage, CopiesIntoFloatTextsAreCutToTheirRoom) {
    std::vector<float> four = room(4), empty;
    EXPECT_EQ(call(__strcpy, Args().fa(four).s("abcde")), -1);
    EXPECT_EQ(four, (std::vector<float>{'a', 'b', 'c', 0}));
    EXPECT_EQ(call(__strcpy, Args().fa(four).s("xyz")), 0);
    EXPECT_EQ(four, chars("xyz"));
    EXPECT_EQ(call(__strcpy, Args().none().s("")), 0) << "no room, nothing to copy";
    EXPECT_EQ(call(__strcpy, Args().none().s("a")), -1);

    std::vector<float> five = room(5);
    const struct {
        const char *src;
        float n;
        float result;
        std::vector<float> text;
    } ncases[] = {
        {"abcdef", 2, 0, {'a', 'b', 0, 9, 9}},
        {"abcdef", 4, 0, {'a', 'b', 'c', 'd', 0}},
        {"abcdef", 9, -1, {'a', 'b', 'c', 'd', 0}},
        {"ab", 4, 0, {'a', 'b', 0, 9, 9}},
        {"ab", 0, 0, {9, 9, 9, 9, 9}},
    };
    for (const auto &c : ncases) {
        five = room(5);
        EXPECT_EQ(call(__strncpy, Args().fa(five).s(c.src).f(c.n)), c.result) << c.src << c.n;
        EXPECT_EQ(five, c.text) << c.src << c.n;
    }

    std::vector<float> cat = {'a', 'b', 0, 9, 9};
    EXPECT_EQ(call(__strcat, Args().fa(cat).s("cd")), -1) << "filled to the last element";
    EXPECT_EQ(cat, chars("abcd"));
    cat = {'a', 0, 9, 9, 9};
    EXPECT_EQ(call(__strcat, Args().fa(cat).s("b")), 0);
    EXPECT_EQ(cat, (std::vector<float>{'a', 'b', 0, 9, 9}));
    cat = {'a', 0, 9, 9};
    EXPECT_EQ(call(__strcat, Args().fa(cat).s("bcdef")), -1);
    EXPECT_EQ(cat, chars("abc"));
    std::vector<float> full = {'a', 'b', 256 + 'c'}; /* no zero low byte: no end */
    EXPECT_EQ(call(__strcat, Args().fa(full).s("x")), -1);
    EXPECT_EQ(full, (std::vector<float>{'a', 'b', 256 + 'c'}));
    cat = {'a', 512, 9}; /* 512 has a zero low byte: the text ends there */
    EXPECT_EQ(call(__strcat, Args().fa(cat).s("z")), -1);
    EXPECT_EQ(cat, chars("az"));
    std::vector<float> signed_chars = room(3);
    call(__strcpy, Args().fa(signed_chars).s("\xe9"));
    EXPECT_EQ(signed_chars[0], -23) << "a character as its signed char value";
}

TEST_F(StringPackage, SearchesGiveIndicesOrMinusOne) {
    const struct {
        const char *what;
        float (*f)(int *, void **);
        Args a;
        float result;
    } cases[] = {
        {"strcmp equal", __strcmp, Args().s("abc").s("abc"), 0},
        {"strcmp less", __strcmp, Args().s("abb").s("abc"), -1},
        {"strncmp 2 of 3", __strncmp, Args().s("abx").s("aby").f(2), 0},
        {"strncmp -2.7 reads 2", __strncmp, Args().s("abx").s("aby").f(-2.7f), 0},
        {"strstr", __strstr, Args().s("hello world").s("o w"), 4},
        {"strstr none", __strstr, Args().s("hello").s("z"), -1},
        {"strchr", __strchr, Args().s("banana").f('n'), 2},
        {"strchr none", __strchr, Args().s("banana").f('z'), -1},
        {"strchr 0: the length", __strchr, Args().s("banana").f(0), 6},
        {"strrchr", __strrchr, Args().s("banana").f('a'), 5},
        {"strrchr 0", __strrchr, Args().s("banana").f(0), 6},
        {"strchr of a char as signed", __strchr, Args().s("a\xe9").f(-23), 1},
        {"strpbrk", __strpbrk, Args().s("hello").s("lo"), 2},
        {"strpbrk empty set", __strpbrk, Args().s("hello").s(""), -1},
        {"strpbrk no set", __strpbrk, Args().s("hello").none(), -1},
    };
    for (auto c : cases) {
        const float r = c.f(c.a.dims(), c.a.args());
        if (c.result < 0 && c.f == __strcmp)
            EXPECT_LT(r, 0) << c.what;
        else
            EXPECT_EQ(r, c.result) << c.what;
    }
    Args span, cspan;
    span.s("aabxa").s("ab");
    cspan.s("abcxyz").s("yx");
    EXPECT_EQ(__strspn(span.dims(), span.args()), 3);
    EXPECT_EQ(__strcspn(cspan.dims(), cspan.args()), 3);

    /* a byte text with no terminator within its count is read no further */
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    float zero = 0;
    void *args[2] = {unterminated, &zero};
    int dims[3] = {0, 3, 0};
    EXPECT_EQ(__strchr(dims + 1, args), 3) << "the end is the count";
}

TEST_F(StringPackage, MemoryCopiesFollowTheirStrides) {
    std::vector<float> dst = room(5, 0), src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(call(_f1_memcpy, Args().i(2).fa(dst).fa(src).i(10)), 3);
    EXPECT_EQ(dst, (std::vector<float>{1, 0, 2, 0, 3}));

    std::vector<float> d2 = room(4, 0), s5 = {1, 2, 3, 4, 5};
    EXPECT_EQ(call(_f2_memcpy, Args().fa(d2).i(2).fa(s5).i(10)), 2);
    EXPECT_EQ(d2, (std::vector<float>{1, 3, 0, 0}));

    std::vector<int> di(6, 0), si = {1, 2, 3, 4, 5};
    EXPECT_EQ(call(_i3_memcpy, Args().i(3).ia(di).i(2).ia(si).i(9)), 2) << "2 places in 6 by 3";
    EXPECT_EQ(di, (std::vector<int>{1, 0, 0, 3, 0, 0}));
    std::vector<int> plain(3, 0);
    EXPECT_EQ(call(_i0_memcpy, Args().ia(plain).ia(si).i(9)), 3);
    EXPECT_EQ(plain, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(call(_i0_memcpy, Args().ia(plain).ia(si).i(-1)), 0);

    unsigned char bd[3] = {0, 0, 0}, bs[4] = {7, 8, 9, 250};
    void *bargs[4] = {nullptr, bd, bs, nullptr};
    int one = 1, four = 4;
    bargs[0] = &one;
    bargs[3] = &four;
    int bdims[5] = {0, 0, 3, 4, 0};
    EXPECT_EQ(_b1_memcpy(bdims + 1, bargs), 3);
    EXPECT_EQ(bd[2], 9) << "bytes copied as bytes";

    const struct {
        const char *what;
        float (*f)(int *, void **);
        Args a;
        const char *text;
    } refusals[] = {
        {"shape 1, sd 0", _f1_memcpy, Args().i(0).fa(dst).fa(src).i(3),
         "memcpy(): arg1: illegal non-positive value (0)!\n"},
        {"shape 2, ss -1", _f2_memcpy, Args().fa(dst).i(-1).fa(src).i(3),
         "memcpy(): arg2: illegal non-positive value (-1)!\n"},
        {"shape 3, sd 0", _f3_memcpy, Args().i(0).fa(dst).i(1).fa(src).i(3),
         "memcpy(): arg1: illegal non-positive value (0)!\n"},
        {"shape 3, ss 0", _f3_memcpy, Args().i(1).fa(dst).i(0).fa(src).i(3),
         "memcpy(): arg3: illegal non-positive value (0)!\n"},
    };
    for (auto r : refusals) {
        const builtinpkg::Thrown t = thrown([&] { r.f(r.a.dims(), r.a.args()); });
        EXPECT_EQ(t.type, "badarg:value") << r.what;
        EXPECT_EQ(t.text, r.text) << r.what;
    }
}

TEST_F(StringPackage, MoveAndSetReportTheElementsShortOfN) {
    std::vector<float> five = {1, 2, 3, 4, 5};
    EXPECT_EQ(call(__memset, Args().fa(five).f(7).f(3)), 0);
    EXPECT_EQ(five, (std::vector<float>{7, 7, 7, 4, 5}));
    EXPECT_EQ(call(__memset, Args().fa(five).f(1).f(8)), -3);
    EXPECT_EQ(five, (std::vector<float>{1, 1, 1, 1, 1}));
    EXPECT_EQ(call(__memset, Args().fa(five).f(2).f(-4)), 4) << "n < 1: -n, nothing set";
    EXPECT_EQ(five, (std::vector<float>{1, 1, 1, 1, 1}));

    std::vector<float> a = {1, 2, 3}, b = {4, 5, 6, 7};
    EXPECT_EQ(call(__memove, Args().fa(a).fa(b).f(0)), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3})) << "n = 0 moves nothing";
    EXPECT_EQ(call(__memove, Args().fa(a).fa(b).f(5)), -2);
    EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));
    /* overlapping: the same array shifted by one */
    std::vector<float> s = {1, 2, 3, 4};
    Args overlap;
    overlap.fa(s).f(3);
    void *args[3] = {s.data() + 1, s.data(), overlap.args()[1]};
    int dims[4] = {0, 3, 4, 0};
    EXPECT_EQ(__memove(dims + 1, args), 0);
    EXPECT_EQ(s, (std::vector<float>{1, 1, 2, 3}));
}

TEST_F(StringPackage, TokenizersKeepTheirOwnPlace) {
    EXPECT_EQ(token(_1_strtok, Args().s("  one two\tthree ").s(" \t")), "one");
    EXPECT_EQ(token(_1_strtok, Args().s("").s(" \t")), "two");
    EXPECT_EQ(token(_1_strtok, Args().none().s(" \t")), "three");
    EXPECT_EQ(token(_1_strtok, Args().s("").s(" \t")), "(null)");
    EXPECT_EQ(token(_1_strtok, Args().s("").s(" \t")), "(null)");

    EXPECT_EQ(token(_3_strtok, Args().s("one two three").i(1)), "two");
    EXPECT_EQ(token(_3_strtok, Args().s("one two three").i(3)), "(null)");
    EXPECT_EQ(token(_3_strtok, Args().s("one\ntwo").i(-1)), "(null)");
    EXPECT_EQ(token(_2_strtok, Args().s("a,,b;c").s(",;").i(2)), "c");
    EXPECT_EQ(token(_2_strtok, Args().s("a,,b;c").s("").i(5)), "a,,b;c") << "no delimiters";
    EXPECT_EQ(token(_2_strtok, Args().s("").s(",").i(0)), "(null)");

    std::vector<float> three = room(3);
    EXPECT_EQ(call(__strtoken, Args().fa(three).s("abcde fg").s(" ")), 5);
    EXPECT_EQ(three, (std::vector<float>{'a', 'b', 0}));
    EXPECT_EQ(token(_1_strtok, Args().s("x y").s(" ")), "x") << "strtok has its own text";
    EXPECT_EQ(call(__strtoken, Args().fa(three).s("").s(" ")), 2);
    EXPECT_EQ(three, chars("fg"));
    EXPECT_EQ(call(__strtoken, Args().fa(three).s("").s(" ")), 0);
    EXPECT_EQ(three, (std::vector<float>{0, 'g', 0})) << "an empty text when none remains";
    EXPECT_EQ(call(__strtoken, Args().none().s("abc").s(" ")), 3) << "no room: only the length";
}

TEST_F(StringPackage, NumbersAndCharacters) {
    std::vector<float> end = {-1};
    EXPECT_EQ(call(__strtol, Args().s("0x1A").fa(end).f(16)), 26);
    EXPECT_EQ(end[0], 4);
    EXPECT_EQ(call(__strtol, Args().s("  -17z").fa(end).f(-10.9f)), -17) << "base |-10.9| = 10";
    EXPECT_EQ(end[0], 5);
    EXPECT_EQ(call(__strtol, Args().s("12").fa(end).f(99)), 0) << "a base the C library refuses";
    EXPECT_EQ(end[0], 0);
    EXPECT_FLOAT_EQ(call(__strtod, Args().s("2.5e1x").fa(end)), 25);
    EXPECT_EQ(end[0], 5);
    EXPECT_FLOAT_EQ(call(__atof, Args().s("3.25")), 3.25f);
    EXPECT_EQ(call(__atoi, Args().s("42.9")), 42);

    EXPECT_EQ(___toupper('a'), 'A');
    EXPECT_EQ(___tolower('Q'), 'q');
    EXPECT_EQ(___toupper(1000.5f), 1000.5f) << "outside -128 .. 255: unchanged";
    EXPECT_NE(___isdigit('7'), 0);
    EXPECT_EQ(___isdigit('x'), 0);
    EXPECT_NE(___isalpha('x'), 0);
    EXPECT_NE(___isupper('X'), 0);
    EXPECT_EQ(___islower('X'), 0);
    EXPECT_EQ(___isdigit(-300), 0);
}

TEST_F(StringPackage, NullTextsAreRefused) {
    std::vector<float> d = room(3);
    const struct {
        const char *what;
        std::function<void()> call;
        const char *text;
    } cases[] = {
        {"strcmp 1", [a = Args().none().s("a")]() mutable { __strcmp(a.dims(), a.args()); },
         "strcmp(): illegal NULL value for arg #1!"},
        {"strcmp 2", [a = Args().s("a").none()]() mutable { __strcmp(a.dims(), a.args()); },
         "strcmp(): illegal NULL value for arg #2!"},
        {"strncmp 2", [a = Args().s("a").none().f(1)]() mutable { __strncmp(a.dims(), a.args()); },
         "strncmp(): illegal NULL value for arg #2!"},
        {"strspn 1", [a = Args().none().s("a")]() mutable { __strspn(a.dims(), a.args()); },
         "strspn(): illegal NULL value for arg #1!"},
        {"strcspn 2", [a = Args().s("a").none()]() mutable { __strcspn(a.dims(), a.args()); },
         "strcspn(): illegal NULL value for arg #2!"},
        {"strcpy", [a = Args().fa(d).none()]() mutable { __strcpy(a.dims(), a.args()); },
         "strcpy(): illegal attempt to copy from NULL str (arg #2)"},
        {"strncpy", [a = Args().fa(d).none().f(2)]() mutable { __strncpy(a.dims(), a.args()); },
         "strncpy(): illegal attempt to copy from NULL str (arg #2)"},
        {"strcat 1", [a = Args().none().s("a")]() mutable { __strcat(a.dims(), a.args()); },
         "strcat: illegal NULL value for arg #1!"},
        {"strstr 2", [a = Args().s("a").none()]() mutable { __strstr(a.dims(), a.args()); },
         "strstr: illegal NULL value for arg #2!"},
        {"strchr", [a = Args().none().f(1)]() mutable { __strchr(a.dims(), a.args()); },
         "strchr: illegal NULL value for arg #1!"},
        {"strrchr", [a = Args().none().f(1)]() mutable { __strrchr(a.dims(), a.args()); },
         "strrchr: illegal NULL value for arg #1!"},
        {"strpbrk", [a = Args().none().s("a")]() mutable { __strpbrk(a.dims(), a.args()); },
         "strpbrk: illegal NULL value for arg #1!"},
        {"strtok", [a = Args().s("a b").none()]() mutable { _1_strtok(a.dims(), a.args()); },
         "strtok: illegal NULL value for arg #2!"},
        {"strtoken 2", [a = Args().fa(d).none().s(" ")]() mutable { __strtoken(a.dims(), a.args()); },
         "strtoken: illegal NULL value for arg #2!"},
        {"strtoken 3", [a = Args().fa(d).s("a").none()]() mutable { __strtoken(a.dims(), a.args()); },
         "strtoken: illegal NULL value for arg #3!"},
        {"atof", [a = Args().none()]() mutable { __atof(a.dims(), a.args()); },
         "atof: illegal NULL value for arg #1!"},
        {"atoi", [a = Args().none()]() mutable { __atoi(a.dims(), a.args()); },
         "atoi: illegal NULL value for arg #1!"},
        {"strtol", [a = Args().none().none().f(10)]() mutable { __strtol(a.dims(), a.args()); },
         "strtol: illegal NULL value for arg #1!"},
        {"strtod", [a = Args().none().none()]() mutable { __strtod(a.dims(), a.args()); },
         "strtod: illegal NULL value for arg #1!"},
    };
    for (const auto &c : cases) {
        const builtinpkg::Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, "badarg:value") << c.what;
        EXPECT_EQ(t.text, c.text) << c.what;
    }
    EXPECT_EQ(d, room(3)) << "nothing written";
}

TEST_F(StringPackage, AScriptUsesTheFunctionsOnItsTexts) {
    ASSERT_EQ(run("string",
                  "float t[8]; float e[1]; float n, r, c, k;\n"
                  "r = strcpy(t, \"abc\"); n = strtol(\"0x1A\", e, 16); c = strchr(t, 99);\n"
                  "k = strcmp(\"abc\", \"abd\");"),
              0)
        << error_text() << errtext();
    EXPECT_EQ(value("r"), 0);
    EXPECT_EQ(floats("t")[2], 'c');
    EXPECT_EQ(value("n"), 26);
    EXPECT_EQ(floats("e")[0], 4);
    EXPECT_EQ(value("c"), 2);
    EXPECT_LT(value("k"), 0);
    EXPECT_EQ(run("string", "float r; r = atoi(\"\"); r = strcmp(\"a\", \"\");"), 0)
        << "empty texts are texts: " << errtext();
}

} // namespace

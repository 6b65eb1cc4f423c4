/* Tests of script printf and sprintf with the vector directive, their refusals, hostile formats and prog_sprintf. */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

std::string &printed() {
    static std::string text;
    return text;
}
int capture_stdout(const char *format, va_list ap) {
    char text[8192];
    const int n = vsnprintf(text, sizeof text, format, ap);
    printed() += text;
    return n;
}

/* One argument as the compiler pushes it: an array (offset, variable) or a scalar. */
struct Arg {
    char code;
    float first;
    float second = 0;
};
Arg array(int v, int offset = 0) {
    return {'$', static_cast<float>(offset), static_cast<float>(v)};
}
Arg scalar(float x) { return {'.', x}; }

class ScriptPrintf : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        printed().clear();
        rux_set_vprintf(capture_stdout);
        giException = 0;
    }
    void TearDown() override {
        rux_set_vprintf(nullptr);
        giException = 0;
        RuxTest::TearDown();
    }
    /* Runs do_printf on the arguments; checks that exactly they were popped. */
    int call(int kind, const std::vector<Arg> &args) {
        signature.clear();
        std::vector<float> stack{-1.0f};
        for (const Arg &a : args) {
            signature += a.code;
            stack.push_back(a.first);
            if (a.code != '.') stack.push_back(a.second);
        }
        prog_instruction ins{};
        ins.kind = kind;
        ins.a.i = static_cast<intptr_t>(args.size());
        ins.b.s = signature.c_str();
        float *top = &stack.back();
        const int r = do_printf(&ins, &top);
        EXPECT_EQ(top, stack.data());
        return r;
    }
    std::string signature;
};

TEST_F(ScriptPrintf, ScalarsAndTextsPrintPieceByPiece) {
    Program p;
    const int fmt = p.text("x=%6.2f n=%d\n");
    const int mixed = p.text("[%s|%-4s|%d]");
    const int hi = p.text("hi");
    const int floats = p.add_static(4, 0x48000, {'a', 'b', 0, 'c'});
    p.prog();
    EXPECT_EQ(call(OP_PRINTF, {array(fmt), scalar(3.14159f), scalar(7.9f)}), 13);
    EXPECT_EQ(printed(), "x=  3.14 n=7\n");
    printed().clear();
    EXPECT_EQ(call(OP_PRINTF, {array(mixed), array(hi), array(floats), scalar(-2.7f)}), 12);
    EXPECT_EQ(printed(), "[hi|ab  |-2]");
}

TEST_F(ScriptPrintf, VectorDirectivePrintsTheWholeArray) {
    struct Case {
        const char *format;
        int offset;
        const char *expected;
    } cases[] = {
        {"%3v3d", 0, "  1  2  3\n  4  5  6\n  7"},
        {"%v3d", 0, "1 2 3\n4 5 6\n7"},
        {"v=%vd.", 4, "v=5 6 7."},
        {"v=%4.1v2f!", 5, "v= 6.0 7.0!"},
        {"v=%.1v2f!", 3, "v=4.0 5.0\n6.0 7.0!"},
        {"lead%vd;", 7, "lead;"},
    };
    for (const Case &c : cases) {
        Program p;
        const int fmt = p.text(c.format);
        const int ints = p.add_static(7, 0x88004, {1, 2, 3, 4, 5, 6, 7});
        p.prog();
        printed().clear();
        const int n = call(OP_PRINTF, {array(fmt), array(ints, c.offset)});
        EXPECT_EQ(printed(), c.expected) << c.format;
        EXPECT_EQ(n, static_cast<int>(printed().size()));
        EXPECT_EQ(giException, 0) << c.format;
    }
}

TEST_F(ScriptPrintf, SprintfStoresWithinTheDestination) {
    Program p;
    const int dest = p.add_static(10, 0x2108008);
    const int fdest = p.add_static(4, 0x48000, {9, 9, 9, 9});
    const int fmt = p.text("abc%dxyz");
    const int fmt_float = p.text("%d");
    p.prog();
    for (int i = 0; i < 10; ++i) p.set_element(dest, i, '#');
    EXPECT_EQ(call(OP_SPRINTF, {array(dest, 4), array(fmt), scalar(12)}), 5);
    std::string stored;
    for (int i = 0; i < 10; ++i) stored += static_cast<char>(p.element(dest, i));
    EXPECT_EQ(stored, std::string("####abc12\0", 10));
    EXPECT_EQ(printed(), "");

    EXPECT_EQ(call(OP_SPRINTF, {array(fdest, 1), array(fmt_float), scalar(42)}), 2);
    EXPECT_EQ(p.element(fdest, 0), 9);
    EXPECT_EQ(p.element(fdest, 1), '4');
    EXPECT_EQ(p.element(fdest, 2), '2');
    EXPECT_EQ(p.element(fdest, 3), 0);
}

TEST_F(ScriptPrintf, RefusedCallsRaiseBadargAndReturnMinusOne) {
    Program p;
    const int two = p.text("%d %d");
    const int empty = p.add_static(0, 0x2108008);
    const int ints = p.add_static(3, 0x88004, {1, 2, 3});
    const int dest = p.add_static(8, 0x2108008);
    p.prog();
    struct Case {
        int kind;
        std::vector<Arg> args;
        const char *type;
        const char *message;
        const char *printed;
    } cases[] = {
        {OP_PRINTF,
         {array(two), scalar(1), scalar(2), scalar(3)},
         "badarg",
         "printf(): more args than format directives!\n",
         "1 2"},
        {OP_PRINTF,
         {array(empty)},
         "badarg:array",
         "printf(): illegal first argument! (NULL)\n",
         ""},
        {OP_PRINTF,
         {array(ints)},
         "badarg:array",
         "printf(): illegal arg #1! (must be char*, byte* or float*)\n",
         ""},
        {OP_SPRINTF,
         {array(empty), array(two)},
         "badarg:array",
         "sprintf(): illegal first argument! (NULL)\n",
         ""},
        {OP_SPRINTF,
         {array(ints), array(two)},
         "badarg:array",
         "sprintf(): illegal first argument! (must be byte*, char* or float*)\n",
         ""},
        {OP_SPRINTF,
         {array(dest), array(empty)},
         "badarg:array",
         "sprintf(): illegal second argument! (NULL)\n",
         ""},
    };
    for (const Case &c : cases) {
        printed().clear();
        giException = 0;
        rux_set_prog_error("", "");
        EXPECT_EQ(call(c.kind, c.args), -1) << c.message;
        EXPECT_EQ(giException, 1);
        EXPECT_STREQ(rux_prog_errtype(), c.type);
        EXPECT_NE(std::string(rux_prog_errtext()).find(c.message), std::string::npos)
            << rux_prog_errtext();
        EXPECT_EQ(printed(), c.printed);
    }
}

TEST_F(ScriptPrintf, OutOfRangeOffsetIsClippedWithAPendingIndexError) {
    Program p;
    const int fmt = p.text("[%s]");
    const int word = p.text("abc");
    p.prog();
    EXPECT_EQ(call(OP_PRINTF, {array(fmt), array(word, -2)}), 5);
    EXPECT_EQ(printed(), "[abc]");
    EXPECT_EQ(giException, 1);
    EXPECT_STREQ(rux_prog_errtype(), "badop:index");
    EXPECT_NE(
        std::string(rux_prog_errtext())
            .find("offset (-2) for arg #2 of (s)printf() not in legal range [0..3]! (clipped)\n"),
        std::string::npos);
}

TEST_F(ScriptPrintf, TextAfterTheLastArgumentKeepsOnlyDoublePercents) {
    struct Case {
        const char *format;
        const char *expected;
    } cases[] = {{"100%%", "100%"}, {"a%", "a?"}, {"%d%%%s", "?d%?s"}, {"", ""}};
    for (const Case &c : cases) {
        Program p;
        const int fmt = p.text(c.format);
        p.prog();
        printed().clear();
        EXPECT_EQ(call(OP_PRINTF, {array(fmt)}), static_cast<int>(strlen(c.expected)));
        EXPECT_EQ(printed(), c.expected) << c.format;
    }
}

/* Texts of the format reach the C library only as rebuilt single directives. */
TEST_F(ScriptPrintf, TrailingTextAndHostileDirectivesPrintAsData) {
    struct Case {
        const char *format;
        const char *expected;
        const char *reported; /* on standard error, or NULL */
    } cases[] = {
        {"%d%n%p", "7?n?p", nullptr},
        {"%ld!", "7!", nullptr},
        {"%lld!", "7!", nullptr},
        {"%n!", "%n!", "improper format char ('n') for float arg #2"},
        {"%hhn!", "%hhn!", "improper format char ('n') for float arg #2"},
        {"%p!", "%p!", "improper format char ('p') for float arg #2"},
        {"%*d!", "%*d!", "improper format char ('d') for float arg #2"},
        {"%.*f!", "%.*f!", "improper format char ('f') for float arg #2"},
        {"%s!", "%s!", "improper format char ('s') for float arg #2"},
        {"%3vd", "%3vd", "vector format for float arg #2"},
        {"%99999999d", "%99999999d", "improper format char ('d') for float arg #2"},
        {"%3.2.1f|", "7.00|", nullptr},
    };
    for (const Case &c : cases) {
        Program p;
        const int fmt = p.text(c.format);
        p.prog();
        printed().clear();
        testing::internal::CaptureStderr();
        const int n = call(OP_PRINTF, {array(fmt), scalar(7.0f)});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed(), c.expected) << c.format;
        EXPECT_EQ(n, static_cast<int>(printed().size())) << c.format;
        EXPECT_EQ(giException, 0) << c.format;
        if (c.reported) {
            EXPECT_NE(err.find(c.reported), std::string::npos) << c.format << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.format;
        }
    }
}

TEST_F(ScriptPrintf, ArrayArgumentsNeedTheTextConversion) {
    Program p;
    const int fmt = p.text("<%d>");
    const int word = p.text("ab");
    p.prog();
    testing::internal::CaptureStderr();
    call(OP_PRINTF, {array(fmt), array(word)});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed(), "<%d>");
    EXPECT_NE(err.find("printf(): illegal format char ('d') for array arg #2 (skipped)\n"),
              std::string::npos);
}

TEST_F(ScriptPrintf, KindsPushTheirCountThroughTheInterpreter) {
    Program p;
    const int fmt = p.text("n=%d\n");
    p.label(PROG_LABEL_EXEC);
    p.konst(0);
    p.konst(static_cast<float>(fmt));
    p.konst(41);
    static const char sig[] = "$.";
    p.emit(OP_PRINTF, 2, reinterpret_cast<intptr_t>(sig));
    p.emit(OP_END);
    EXPECT_EQ(ExecuteInstructions(PROG_LABEL_EXEC, p.prog()), 5.0f);
    EXPECT_EQ(printed(), "n=41\n");
}

TEST_F(ScriptPrintf, ProgSprintfFormatsPackageArguments) {
    struct Case {
        const char *format;
        std::vector<float> scalars;
        const char *expected;
    } cases[] = {
        {"a=%g b=%g", {1, 2}, "a=1 b=2"},
        {"%d|%x|%5.1f", {-3.9f, 255, 2.25f}, "-3|ff|  2.2"},
        {"%d %d", {4}, "4 0"},
        {"50%% %c%n%p%*d%ld", {9, 8}, "50% (nil)?9"},
        {"%hhn|%s|%d", {6}, "|?|6"},
        {"no directive %", {}, "no directive "},
        {"%q drop %d", {5}, "?rop 5"},
    };
    for (const Case &c : cases) {
        std::vector<float> values = c.scalars;
        std::vector<void *> args{const_cast<char *>(c.format)};
        std::vector<int> dims{static_cast<int>(strlen(c.format)) + 1};
        for (float &x : values) args.push_back(&x), dims.push_back(0);
        std::string out(PROG_SPRINTF_MAX, 'z');
        prog_sprintf(out.data(), static_cast<int>(args.size()), dims.data(), args.data());
        EXPECT_STREQ(out.c_str(), c.expected) << c.format;
    }
    float text[] = {'o', 'k', 0, 'x'};
    int dims[] = {6, 4};
    void *args[] = {const_cast<char *>("[%s]"), text};
    char out[PROG_SPRINTF_MAX];
    prog_sprintf(out, 2, dims, args);
    EXPECT_STREQ(out, "[ok]");
    prog_sprintf(out, 0, dims, args);
    EXPECT_STREQ(out, "");
}

} // namespace

/* Vector and text values of data sections: layout, round trips, special float words, bad lengths. */
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

const float kInf = std::numeric_limits<float>::infinity();

/* A stream that collects what is written to it. */
class Output {
public:
    Output() : fp_(open_memstream(&buf_, &len_)) {}
    ~Output() {
        fclose(fp_);
        free(buf_);
    }
    FILE *fp() const { return fp_; }
    std::string text() {
        fflush(fp_);
        return std::string(buf_, len_);
    }

private:
    char *buf_ = nullptr;
    size_t len_ = 0;
    FILE *fp_;
};

/* A readable stream holding the given bytes: a regular file, whose size the
 * readers can see, or a pipe, whose size they cannot. */
enum class Kind { file, pipe };

class Input {
public:
    Input(const std::string &data, Kind kind) {
        if (kind == Kind::file) {
            fp_ = tmpfile();
            fwrite(data.data(), 1, data.size(), fp_);
            rewind(fp_);
        } else {
            int fds[2];
            EXPECT_EQ(::pipe(fds), 0);
            EXPECT_LT(data.size(), 60000u) << "must fit the pipe buffer";
            EXPECT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
            ::close(fds[1]);
            fp_ = fdopen(fds[0], "r");
        }
    }
    ~Input() { fclose(fp_); }
    FILE *fp() const { return fp_; }
    std::string rest() {
        std::string s;
        for (int c; (c = getc(fp_)) != EOF;) s += static_cast<char>(c);
        return s;
    }

private:
    FILE *fp_ = nullptr;
};

const Kind kKinds[] = {Kind::file, Kind::pipe};

TEST(VectorTextLayout, FloatsFiveALineWithClosingNewline) {
    std::vector<float> v = {1.5f, -2.0f, 0.0f, 1e-3f, 3e10f, -7.25f, 42.0f};
    struct Case {
        int n;
        int newlines;
    } cases[] = {{7, 2}, {5, 1}, {6, 2}, {1, 1}, {0, 0}};
    for (const Case &c : cases) {
        Output out;
        rux_fprintf_fltvec(out.fp(), c.n, v.data());
        std::string text = out.text();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.newlines) << "n=" << c.n;
        EXPECT_EQ(text.size(), static_cast<size_t>(c.n * 16 + c.newlines)) << "n=" << c.n;
    }
    Output out;
    rux_fprintf_fltvec(out.fp(), 7, v.data());
    EXPECT_EQ(out.text(),
              "  1.50000000e+00 -2.00000000e+00  0.00000000e+00  1.00000005e-03  3.00000010e+10\n"
              " -7.25000000e+00  4.20000000e+01\n");
}

TEST(VectorTextLayout, VariadicFormsMatchVectorForms) {
    float f[] = {1.0f, -0.5f};
    int32_t i[] = {-3, 1234567};
    Output a, b, c, d;
    rux_fprintf_flt(a.fp(), 2, 1.0, -0.5);
    rux_fprintf_fltvec(b.fp(), 2, f);
    rux_fprintf_int(c.fp(), 2, -3, 1234567);
    rux_fprintf_intvec(d.fp(), 2, i);
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(c.text(), d.text());
    EXPECT_EQ(c.text(), "      -3 1234567\n");
}

TEST(VectorTextLayout, IntsTenAndBytesFortyALine) {
    std::vector<int32_t> ints(12);
    for (int k = 0; k < 12; ++k) ints[k] = k;
    Output a;
    rux_fprintf_intvec(a.fp(), 12, ints.data());
    EXPECT_EQ(a.text(),
              "       0       1       2       3       4       5       6       7       8       9\n"
              "      10      11\n");

    unsigned char two[] = {0x01, 0xAB};
    Output b;
    rux_fprintf_bytevec(b.fp(), 2, two);
    EXPECT_EQ(b.text(), "01ab\n");

    std::vector<unsigned char> bytes(41, 0xf0);
    Output c;
    rux_fprintf_bytevec(c.fp(), 41, bytes.data());
    std::string text = c.text();
    EXPECT_EQ(text.size(), 80u + 1 + 2 + 1);
    EXPECT_EQ(text[80], '\n');
    EXPECT_EQ(text.substr(81), "f0\n");
}

TEST(VectorTextRoundTrip, FloatsIncludingSpecialValues) {
    std::vector<float> v = {0.0f,         -0.0f, 1.0f / 3.0f, FLT_MAX, -FLT_MAX,   FLT_MIN,
                            FLT_TRUE_MIN, kInf,  -kInf,       NAN,     123456.789f};
    for (Kind kind : kKinds) {
        Output out;
        rux_fprintf_fltvec(out.fp(), static_cast<int>(v.size()), v.data());
        Input in(out.text(), kind);
        std::vector<float> back(v.size() + 1, 99.0f);
        EXPECT_EQ(rux_fscanf_fltvec(in.fp(), static_cast<int>(back.size()), back.data()),
                  static_cast<int>(v.size()));
        for (size_t k = 0; k < v.size(); ++k) {
            if (std::isnan(v[k])) {
                EXPECT_TRUE(std::isnan(back[k]));
            } else {
                EXPECT_EQ(back[k], v[k]) << "value " << k;
                EXPECT_EQ(std::signbit(back[k]), std::signbit(v[k])) << "value " << k;
            }
        }
    }
}

TEST(VectorTextRoundTrip, IntsShortsAndBytes) {
    int32_t ints[] = {0, -1, 2147483647, -2147483647 - 1, 42};
    int16_t shorts[] = {0, -32768, 32767, -5};
    unsigned char bytes[45];
    for (int k = 0; k < 45; ++k) bytes[k] = static_cast<unsigned char>(k * 37);
    for (Kind kind : kKinds) {
        Output out;
        rux_fprintf_intvec(out.fp(), 5, ints);
        rux_fprintf_shtvec(out.fp(), 4, shorts);
        rux_fprintf_bytevec(out.fp(), 45, bytes);
        Input in(out.text(), kind);
        int32_t i2[5] = {};
        int16_t s2[4] = {};
        unsigned char b2[45] = {};
        EXPECT_EQ(rux_fscanf_intvec(in.fp(), 5, i2), 5);
        EXPECT_EQ(rux_fscanf_shtvec(in.fp(), 4, s2), 4);
        EXPECT_EQ(rux_fscanf_bytevec(in.fp(), 45, b2), 45);
        EXPECT_EQ(0, memcmp(ints, i2, sizeof ints));
        EXPECT_EQ(0, memcmp(shorts, s2, sizeof shorts));
        EXPECT_EQ(0, memcmp(bytes, b2, sizeof bytes));
    }
}

TEST(VectorTextRead, FloatWordsAndTheWordThatEndsTheRead) {
    {
        Input in("1.5 -Inf nan x7 2", Kind::pipe);
        float v[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(rux_fscanf_fltvec(in.fp(), 5, v), 3);
        EXPECT_EQ(v[0], 1.5f);
        EXPECT_EQ(v[1], -kInf);
        EXPECT_TRUE(std::isnan(v[2]));
        EXPECT_EQ(v[3], 9.0f) << "the ending word is not stored";
        EXPECT_EQ(in.rest(), " 2") << "the ending word is consumed, the next stays";
    }
    {
        Input in("Nx 4", Kind::pipe);
        float v[2] = {9, 9};
        EXPECT_EQ(rux_fscanf_fltvec(in.fp(), 2, v), 2);
        EXPECT_EQ(v[0], 0.0f);
        EXPECT_EQ(v[1], 4.0f);
    }
    struct Case {
        const char *word;
        bool counted;
        float value; /* NaN: expect NaN */
    } cases[] = {
        {"NaN", true, NAN},
        {"NANxyz", true, NAN},
        {"nan(0x1)", true, NAN},
        {"Infinity", true, kInf},
        {"INFINITY", true, kInf},
        {"-inf", true, -kInf},
        {"-INFINITY", true, -kInf},
        {"-1.5abc", true, -1.5f},
        {"iq", true, 0.0f},
        {"-", true, 0.0f},
        {"1e999", true, kInf},
        {"3.4028235e38", true, FLT_MAX},
        {"3.40282357e38", true, kInf},
        {"-1e-999", true, -0.0f},
        {"7abc", false, 0.0f},
        {"+x", false, 0.0f},
        {"#", false, 0.0f},
    };
    for (const Case &c : cases) {
        Input in(c.word, Kind::file);
        float v = 9.0f;
        EXPECT_EQ(rux_fscanf_fltvec(in.fp(), 1, &v), c.counted ? 1 : 0) << c.word;
        if (!c.counted) {
            EXPECT_EQ(v, 9.0f) << c.word;
        } else if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v)) << c.word;
        } else {
            EXPECT_EQ(v, c.value) << c.word;
        }
    }
}

TEST(VectorTextRead, NullVectorSkipsValues) {
    Input in("1 2 3 4", Kind::pipe);
    EXPECT_EQ(rux_fscanf_fltvec(in.fp(), 3, nullptr), 3);
    float last = 0;
    EXPECT_EQ(rux_fscanf_fltvec(in.fp(), 1, &last), 1);
    EXPECT_EQ(last, 4.0f);
}

TEST(VectorTextRead, IntegerReadersStopAtFirstBadValueAndSaturate) {
    Input in("1 -2 3x 4", Kind::pipe);
    int32_t v[4] = {};
    EXPECT_EQ(rux_fscanf_intvec(in.fp(), 4, v), 3);
    EXPECT_EQ(v[2], 3);

    Input big("99999999999 -99999999999 70000", Kind::file);
    int32_t w[2];
    int16_t s;
    EXPECT_EQ(rux_fscanf_intvec(big.fp(), 2, w), 2);
    EXPECT_EQ(w[0], 2147483647);
    EXPECT_EQ(w[1], -2147483647 - 1);
    EXPECT_EQ(rux_fscanf_shtvec(big.fp(), 1, &s), 1);
    EXPECT_EQ(s, 32767);

    Input hex("0aFf g1", Kind::pipe);
    unsigned char b[3] = {};
    EXPECT_EQ(rux_fscanf_bytevec(hex.fp(), 3, b), 2);
    EXPECT_EQ(b[0], 0x0a);
    EXPECT_EQ(b[1], 0xff);
}

TEST(VectorTextRead, VariadicFloatsTakeNaNAndStopAtAWord) {
    Input in("1.5 NaN -Inf x 3", Kind::pipe);
    float a = 0, b = 0, c = 0, d = 7, e = 7;
    EXPECT_EQ(rux_fscanf_flt(in.fp(), 5, &a, &b, &c, &d, &e), 3);
    EXPECT_EQ(a, 1.5f);
    EXPECT_TRUE(std::isnan(b));
    EXPECT_TRUE(c == -kInf || c == 0.0f); // taken by "%f", or counted and left
    EXPECT_EQ(d, 7.0f);
}

TEST(VectorTextRead, SingleValueWords) {
    struct Case {
        const char *text;
        int result;
        double f;
        int i;
        long l;
    } cases[] = {
        {"3.7", 1, 3.7, 3, 3},
        {"-2.9", 1, -2.9, -2, -2},
        {"12abc", 1, 12.0, 12, 12},
        {"1e20", 1, 1e20, 2147483647, std::numeric_limits<long>::max()},
        {"-1e300", 1, -1e300, -2147483647 - 1, std::numeric_limits<long>::min()},
        {"nan", 1, NAN, 0, 0},
        {"abc", 0, 0, 0, 0},
        {"   ", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        float f = 5;
        int i = 5;
        long l = 5;
        Input a(c.text, Kind::file), b(c.text, Kind::file), d(c.text, Kind::file);
        EXPECT_EQ(fscanf_f(a.fp(), &f), c.result) << c.text;
        EXPECT_EQ(fscanf_i(b.fp(), &i), c.result) << c.text;
        EXPECT_EQ(fscanf_l(d.fp(), &l), c.result) << c.text;
        if (c.result == 1) {
            if (std::isnan(c.f)) {
                EXPECT_TRUE(std::isnan(f));
            } else {
                EXPECT_FLOAT_EQ(f, static_cast<float>(c.f)) << c.text;
            }
            EXPECT_EQ(i, c.i) << c.text;
            EXPECT_EQ(l, c.l) << c.text;
        } else {
            EXPECT_EQ(f, 5.0f);
            EXPECT_EQ(i, 5);
        }
    }
}

class TextValues : public RuxTest {};

TEST_F(TextValues, RoundTripOfAwkwardTexts) {
    const std::string texts[] = {
        "",
        "a",
        "he said \"hi\"",
        "two\nlines\n",
        "  blanks  ",
        "\"}",
        "{\"x\"}",
        std::string(600, 'q'),
        std::string(495, 'r') + "\"}\n",
    };
    for (Kind kind : kKinds) {
        Output out;
        for (const std::string &t : texts) rux_fprintf_str(out.fp(), t.c_str());
        Input in(out.text(), kind);
        for (const std::string &t : texts) {
            char *back = rux_fscanf_str(in.fp(), nullptr);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back, t);
            free(back);
        }
        EXPECT_EQ(in.rest(), "\n") << "only the last newline stays";
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(TextValues, LayoutAndCallerBuffer) {
    Output out;
    rux_fprintf_str(out.fp(), "");
    rux_fprintf_str(out.fp(), "a b");
    EXPECT_EQ(out.text(), "0 {\"\"}\n3 {\"a b\"}\n");
    Input in(out.text(), Kind::file);
    char buf[8];
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(rux_fscanf_str(in.fp(), buf), buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(rux_fscanf_str(in.fp(), buf), buf);
    EXPECT_STREQ(buf, "a b");
}

TEST_F(TextValues, BadLengthsAndDelimitersGiveNullAndAnError) {
    struct Case {
        const char *data;
        const char *message;
    } cases[] = {
        {"", "rux_fscanf_str: unexpected end-of-file!\n"},
        {"  \n ", "rux_fscanf_str: unexpected end-of-file!\n"},
        {"abc {\"\"}", "rux_fscanf_str: could not read strlen specification!\n"},
        {"-5 {\"abcde\"}", "rux_fscanf_str: could not read strlen specification!\n"},
        {"5 x\"abcde\"}", "rux_fscanf_str: illegal string delimiter: 'x'\n"},
        {"5 ", "rux_fscanf_str: unexpected end-of-file!\n"},
        {"10 {\"abc\"}", "rux_fscanf_str: specified strlen = 10, but only 3 chars available!\n"},
        {"2000000 {\"ab\"}",
         "rux_fscanf_str: specified strlen = 2000000, but only 2 chars available!\n"},
        {"300000000 {\"ab\"}", "rux_fscanf_str: string too long (300000000 bytes!)\n"},
        {"99999999999999999999 {", "rux_fscanf_str: string too long (2147483647 bytes!)\n"},
    };
    for (Kind kind : kKinds) {
        for (const Case &c : cases) {
            clear_diag();
            ERRORS_FOUND = 0;
            Input in(c.data, kind);
            EXPECT_EQ(rux_fscanf_str(in.fp(), nullptr), nullptr) << c.data;
            EXPECT_EQ(diag(), c.message) << c.data;
            EXPECT_EQ(ERRORS_FOUND, 1) << c.data;
        }
    }
}

} // namespace

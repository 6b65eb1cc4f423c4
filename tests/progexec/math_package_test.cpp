/* The package "math" in scripts: special functions, the three sorts, the Laplacian, extremes of functions and vectors, convolutions, RGB planes, and the refusals of each. */
#include <cmath>

#include "math_script_fixture.h"

namespace {

using mathtest::Call;
using mathtest::MathScripts;
using mathtest::Thrown;

// The points include negative non-integers, where lgamma is the logarithm of the absolute value of
// gamma; its poles at 0 and the negative integers are left out.
TEST_F(MathScripts, SpecialFunctionsFollowTheirDefinitions) {
    for (float x : {-3.5f, -0.5f, 0.25f, 1.0f, 7.5f}) {
        EXPECT_FLOAT_EQ(___lgamma(x), static_cast<float>(std::lgamma(double{x}))) << x;
        const float f = static_cast<float>(1 / (1 + std::exp(-double{x})));
        EXPECT_FLOAT_EQ(___dfermi(x), f * (1 - f)) << x;
        EXPECT_FLOAT_EQ(___dtanh(x), 1 - std::tanh(x) * std::tanh(x)) << x;
    }
    ASSERT_TRUE(
        run("float a, g, d, t; a = atan2(1, -1); g = lgamma(5); d = dfermi(0); "
            "t = dtanh(0);"))
        << error_text();
    EXPECT_FLOAT_EQ(value("a"), std::atan2(1.0f, -1.0f));
    EXPECT_NEAR(value("g"), std::log(24.0f), 1e-5);
    EXPECT_FLOAT_EQ(value("d"), 0.25f);
    EXPECT_FLOAT_EQ(value("t"), 1.0f);
}

// With a block length of 3 the 7 floats hold the blocks (5, 1, 0) and (2, 9, 0); the trailing 7 is
// no whole block and keeps its place. A positive length sorts ascending, a negative one
// descending. A function of one block supplies a sort key, a function of two blocks a comparison.
// In the last case the comparison itself calls qsort, so the outer sort must survive a nested one;
// b[1] - a[1] is 9 - 1 = 8 for the blocks as they stand, which puts the second first.
TEST_F(MathScripts, QsortSortsWholeBlocksByKeyValueOrComparison) {
    const std::string data = "float v[7] = {5, 1, 0, 2, 9, 0, 7}; ";
    const std::vector<float> up = {2, 9, 0, 5, 1, 0, 7}, down = {5, 1, 0, 2, 9, 0, 7};
    const struct {
        const char *call;
        std::vector<float> want;
    } cases[] = {
        {"qsort(v, 3);", up},
        {"qsort(v, -3);", down},
        {"float key(float *b) { return b[0]; } qsort(v, 3, key);", up},
        {"float key(float *b) { return b[0]; } qsort(v, -3, key);", down},
        {"float cmp(float *a, float *b) { return a[0] - b[0]; } qsort(v, 3, cmp);", up},
        {"float cmp(float *a, float *b) { return a[0] - b[0]; } qsort(v, -3, cmp);", down},
        {"float v2[4] = {3, 1, 2, 0}; float cmp(float *a, float *b) { qsort(v2, 1); return "
         "b[1] - a[1]; } qsort(v, 3, cmp);",
         up},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(data + c.call)) << c.call << ": " << error_text();
        EXPECT_EQ(prog->status, 0) << c.call << rux_prog_errtext();
        EXPECT_EQ(floats("v"), c.want) << c.call;
    }
    /* ascending key 1: blocks (1 ...), (9 ...) */
    ASSERT_TRUE(run(data + "qsort(v, 3, 1);"));
    EXPECT_EQ(floats("v"), (std::vector<float>{5, 1, 0, 2, 9, 0, 7}));
    ASSERT_TRUE(run(data + "qsort(v, -3, 1);"));
    EXPECT_EQ(floats("v"), (std::vector<float>{2, 9, 0, 5, 1, 0, 7}));
}

// The offset must lie inside one block, and its range follows from the block length without the
// sign: -3 allows 0..2 just as 3 does. The entry is called directly so that v can be compared
// after the exception.
TEST_F(MathScripts, QsortRefusesBeforeTouchingTheArray) {
    std::vector<float> v = {3, 2, 1};
    const struct {
        int blockdim, offset;
        const char *text;
    } cases[] = {
        {3, 3, "qsort(): arg #3 (3) not in legal range 0..2!\n"},
        {-3, -1, "qsort(): arg #3 (-1) not in legal range 0..2!\n"},
        {0, 0, "qsort(): arg #2 (0) illegal block dimension!\n"},
    };
    for (const auto &c : cases) {
        Call call;
        call.a(v).i(c.blockdim).i(c.offset);
        const Thrown t = thrown([&] { ___qsort(call.dims(), call.argv()); });
        EXPECT_EQ(t.type, "badarg:value");
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(v, (std::vector<float>{3, 2, 1}));
    }
}

// A pixel's result is the sum of its neighbours minus its own value times their number. Without
// periodic borders a corner has 2 neighbours, so 8 becomes -16; with them it has 4, so 8 becomes
// -32. For an image of equal values the terms cancel at the borders too.
TEST_F(MathScripts, LaplacianOfConstantsIsZeroAndACornerLosesTwiceItsValue) {
    const int dx = 4, dy = 3;
    for (int nonperiodic : {0, 1}) {
        // The -1 in out would show an element that was not written. The call names no component
        // count: 24 elements for 4 x 3 pixels make it 2.
        std::vector<float> img(dx * dy * 2, 5.0f), out(img.size(), -1.0f);
        Call c;
        c.i(dx).i(dy).a(img).a(out).i(nonperiodic);
        ___laplacian(c.dims(), c.argv());
        for (float r : out) EXPECT_EQ(r, 0) << "nonperiodic " << nonperiodic;
    }
    /* one bright corner, components interleaved: the second stays dark */
    std::vector<float> img(dx * dy * 2, 0.0f), out(img.size());
    img[0] = 8;
    Call nf;
    nf.i(dx).i(dy).a(img).a(out).i(1);
    ___laplacian(nf.dims(), nf.argv());
    EXPECT_EQ(out[0], -16);
    EXPECT_EQ(out[2], 8) << "the right neighbour";
    EXPECT_EQ(out[2 * dx], 8) << "the neighbour below";
    EXPECT_EQ(out[2 * (dx - 1)], 0) << "no wrap without periodic borders";
    Call periodic;
    periodic.i(dx).i(dy).a(img).a(out).i(0);
    ___laplacian(periodic.dims(), periodic.argv());
    EXPECT_EQ(out[0], -32);
    EXPECT_EQ(out[2 * (dx - 1)], 8) << "the wrapped neighbour";
    // With 3 rows, the wrapped neighbour above is row 2 and the neighbour below is row 1, so the
    // two directions can be told apart.
    EXPECT_EQ(out[2 * dx * (dy - 1)], 8);
    for (size_t k = 1; k < out.size(); k += 2) EXPECT_EQ(out[k], 0);

    /* a script that works in place gets the same result */
    ASSERT_TRUE(run("float v[12]; float s; v[0] = 8; laplacian(4, 3, v, v, 1); s = v[0] + v[1];"))
        << error_text();
    // The neighbour v[1] must still see the old v[0] = 8. Read after the overwrite, v[0] would be
    // -16, and the sum -32 instead of -8.
    EXPECT_EQ(value("s"), -16 + 8);
}

// 4 x 3 pixels need 12 elements in both arrays. The 1 x 12 image has enough elements and is
// refused for its shape alone.
TEST_F(MathScripts, LaplacianRefusals) {
    std::vector<float> small(5), img(12), few(11);
    const struct {
        int dx, dy;
        std::vector<float> *vec, *result;
        const char *type, *text;
    } cases[] = {
        {0, 3, &img, &img, "badarg:value", "laplacian(): illegal non-positive arg #1 (0)\n"},
        {4, -1, &img, &img, "badarg:value", "laplacian(): illegal non-positive arg #2 (-1)\n"},
        {1, 12, &img, &img, "badarg:value", "laplacian(): image must be at least 2x2 (1 x 12)!\n"},
        {4, 3, &small, &img, "badop:array:dim",
         "laplacian(): arg #3 holds 5 elements, 12 required!\n"},
        {4, 3, &img, &few, "badop:array:dim",
         "laplacian(): arg #4 holds 11 elements, 12 required!\n"},
    };
    for (const auto &c : cases) {
        Call call;
        call.i(c.dx).i(c.dy).a(*c.vec).a(*c.result).i(0);
        const Thrown t = thrown([&] { ___laplacian(call.dims(), call.argv()); });
        EXPECT_EQ(t.type, c.type) << c.text;
        EXPECT_EQ(t.text, c.text);
    }
}

// The function form searches an interval, so its results carry a tolerance; the vector form
// returns an exact index. For v = {1, 5, 5, 2}, stride 2 compares elements 0 and 2, and stride 3
// compares elements 0 and 3.
TEST_F(MathScripts, ArgminAndArgmaxOfFunctionsAndVectors) {
    ASSERT_TRUE(
        run("float f(float x) { return (x - 1) * (x - 1); } "
            "float g(float x) { return -(x - 2.5) * (x - 2.5); } "
            "float a, b, c, d, e, k; float v[4] = {1, 5, 5, 2}; "
            "a = argmin(0, 3, f); b = argmin(3, 0, f, 2); c = argmax(0, 3, g); "
            "d = argmax(v); e = argmax(v, 2); k = argmin(v, 3);"))
        << error_text();
    EXPECT_NEAR(value("a"), 1, 2e-4);
    EXPECT_NEAR(value("b"), 1, 2e-4) << "ends in either order, at least 5 scan steps";
    EXPECT_NEAR(value("c"), 2.5, 3e-4);
    EXPECT_EQ(value("d"), 1) << "ties keep the first";
    EXPECT_EQ(value("e"), 2) << "the index in the vector, not the block";
    EXPECT_EQ(value("k"), 0);

    /* the scan takes the first strictly smaller value: a minimum at an end */
    ASSERT_TRUE(
        run("float f(float x) { return x; } float a, b; a = argmin(2, 5, f); "
            "b = argmax(2, 2, f);"));
    EXPECT_NEAR(value("a"), 2, 1e-3);
    EXPECT_EQ(value("b"), 2);

    // An empty vector reaches the entry as a null pointer with count 0.
    std::vector<float> empty, v = {1, 2};
    const struct {
        float (*entry)(int *, void **);
        std::vector<float> *vec;
        int stride;
        const char *text;
    } cases[] = {
        {_m2_argmin, &empty, 1, "argmin(): illegal NULL argument!\n"},
        {_m2_argmax, &empty, 1, "argmax(): illegal NULL argument!\n"},
        {_m2_argmin, &v, 0, "argmin(): arg #2 (0) illegal non-positive value!\n"},
        {_m2_argmax, &v, -2, "argmax(): arg #2 (-2) illegal non-positive value!\n"},
    };
    for (const auto &c : cases) {
        Call call;
        call.a(*c.vec).i(c.stride);
        const Thrown t = thrown([&] { c.entry(call.dims(), call.argv()); });
        EXPECT_EQ(t.type, "badarg:value");
        EXPECT_EQ(t.text, c.text);
    }
}

/* A 9 x 7 image of distinct values. */
std::vector<float> ramp(int dx, int dy) {
    std::vector<float> img(static_cast<size_t>(dx) * dy);
    // 37 leaves 4 modulo 11, so the pixels run -3, 1, 5, -2 and so on, passing through the whole
    // numbers from -3 to 7 in 11 steps. The width 9 is no multiple of 11, which shifts the pattern
    // from row to row.
    for (size_t k = 0; k < img.size(); ++k) img[k] = static_cast<float>((k * 37) % 11) - 3;
    return img;
}

TEST_F(MathScripts, ConvolutionsReproduceReferenceSums) {
    const int dx = 9, dy = 7;
    std::vector<float> img = ramp(dx, dy);
    /* a centre one reproduces the image, in all three mask forms */
    std::vector<float> centre = {0, 0, 0, 0, 1, 0, 0, 0, 0}, rect = {0, 0, 1, 0, 0};
    std::vector<float> one = {0, 1, 0};
    {
        // -7 lies outside the image's range of -3 to 7, so a pixel left unwritten cannot pass for
        // a result.
        std::vector<float> out(img.size(), -7);
        Call c;
        c.i(dx).a(img).a(out).a(centre);
        _m1_convolve(c.dims(), c.argv());
        EXPECT_EQ(out, img);
    }
    {
        std::vector<float> out(img.size(), -7);
        Call c;
        // Half-width 2 means 2 * 2 + 1 = 5 columns, and the 5 mask values then make one row.
        c.i(dx).a(img).a(out).i(2).a(rect);
        _m2_convolve(c.dims(), c.argv());
        EXPECT_EQ(out, img);
    }
    {
        std::vector<float> out(img.size(), -7);
        Call c;
        c.i(dx).a(img).a(out).a(one).a(one);
        _m3_convolve(c.dims(), c.argv());
        EXPECT_EQ(out, img);
    }
    /* a 3 x 3 box against a direct sum, taps outside dropped */
    std::vector<float> box(9, 1.0f), out(img.size());
    Call c;
    c.i(dx).a(img).a(out).a(box);
    _m1_convolve(c.dims(), c.argv());
    // A corner adds up 4 pixels, an edge 6 and the interior 9, with no rescaling for the dropped
    // taps. As all taps are equal, mirroring the mask would make no difference.
    for (int y = 0; y < dy; ++y)
        for (int x = 0; x < dx; ++x) {
            float sum = 0;
            for (int v = y - 1; v <= y + 1; ++v)
                for (int u = x - 1; u <= x + 1; ++u)
                    if (u >= 0 && u < dx && v >= 0 && v < dy) sum += img[v * dx + u];
            EXPECT_FLOAT_EQ(out[y * dx + x], sum) << x << "," << y;
        }
    /* the same array as input and output reads the input whole */
    std::vector<float> same = img;
    Call s;
    s.i(dx).a(same).a(same).a(box);
    _m1_convolve(s.dims(), s.argv());
    EXPECT_EQ(same, out);
}

// The bright block of 10 x 10 lies at least 20 pixels from the borders, far beyond a width of 1.5,
// so the weight lost outside is negligible and the sums can be compared. A negative width is
// accepted, and a negative scale acts through its size: -2.5 multiplies the sum by 2.5.
TEST_F(MathScripts, GaussianConvolutionKeepsTheInteriorSumTimesItsScale) {
    const int dx = 60, dy = 50;
    std::vector<float> img(dx * dy, 0.0f), out(img.size());
    for (int y = 20; y < 30; ++y)
        for (int x = 25; x < 35; ++x) img[y * dx + x] = 1.0f + static_cast<float>((x * y) % 3);
    float before = 0;
    for (float v : img) before += v;
    for (float scale : {1.0f, -2.5f}) {
        Call c;
        c.i(dx).a(img).a(out).f(-1.5f).f(scale);
        _m4_convolve(c.dims(), c.argv());
        float after = 0;
        for (float v : out) after += v;
        EXPECT_NEAR(after, before * std::fabs(scale), 1e-3 * before) << scale;
    }
    /* through a script with the default scale */
    ASSERT_TRUE(
        run("float a[400], b[400], s; int i; a[210] = 4; convolve(20, a, b, 1.0); "
            "for (i = 0; i < 400; i++) s = s + b[i];"))
        << error_text();
    // a[210] is column 10 of row 10 in the 20 x 20 image, so the spread value stays inside and the
    // sum is the 4 put in.
    EXPECT_NEAR(value("s"), 4, 1e-4);
}

// The images have 20 pixels, 5 x 4 at the usual width of 5. out starts at -1 and is compared after
// each call, which shows that a refusal comes before the first write.
TEST_F(MathScripts, ConvolutionRefusalsAndNarrowImages) {
    std::vector<float> img(20, 1.0f), out(20, -1.0f), shortout(19), empty;
    std::vector<float> m9(9, 1.0f), m8(8, 1.0f), m15(15, 1.0f), m10(10, 1.0f);
    /* each call's arguments live outside the frame that the refusal leaves */
    using Entry = void (*)(int *, void **);
    // A Call must not be copied: its argument pointers lead into its own scalars. The shared
    // pointer lets the function object be copied while the one Call behind it stays alive until
    // the entry runs.
    const auto bind = [](Entry e, std::shared_ptr<Call> c) {
        return std::function<void()>([e, c] { e(c->dims(), c->argv()); });
    };
    const auto mask = [&](int dx, std::vector<float> &o, std::vector<float> &m) {
        auto c = std::make_shared<Call>();
        c->i(dx).a(img).a(o).a(m);
        return bind(_m1_convolve, c);
    };
    // mx is the half-width, so 2 makes 5 columns: 15 values are 3 rows, while 10 would be 2 rows
    // without a middle one.
    const auto rect = [&](int dx, std::vector<float> &o, int mx, std::vector<float> &m) {
        auto c = std::make_shared<Call>();
        c->i(dx).a(img).a(o).i(mx).a(m);
        return bind(_m2_convolve, c);
    };
    const auto separable = [&](std::vector<float> &m1, std::vector<float> &m2) {
        auto c = std::make_shared<Call>();
        c->i(5).a(img).a(out).a(m1).a(m2);
        return bind(_m3_convolve, c);
    };
    const auto gauss = [&](int dx, std::vector<float> &o, float sig) {
        auto c = std::make_shared<Call>();
        c->i(dx).a(img).a(o).f(sig).f(1);
        return bind(_m4_convolve, c);
    };
    // Where two arguments are wrong, the text shows the order of the checks: the short output
    // together with a half-width of 0 is reported as arg3, ahead of arg4.
    const struct {
        std::function<void()> call;
        const char *type, *text;
    } cases[] = {
        {mask(0, out, m9), "badarg:value", "convolve(): illegal non-positive arg1 (0)!\n"},
        {mask(5, out, empty), "badarg:value", "convolve(): illegal NULL arg4!\n"},
        {mask(5, out, m8), "badarg:value", "convolve(): arg4 (mask) is not square!\n"},
        {mask(5, shortout, m9), "badarg:dim",
         "convolve(): dim of arg3 (19) smaller than of arg2 (20)!\n"},
        {rect(5, shortout, 0, m15), "badarg:dim",
         "convolve(): dim of arg3 (19) smaller than of arg2 (20)!\n"},
        {rect(5, out, 0, m15), "badarg:value", "convolve(): illegal non-positive arg4 (0)!\n"},
        {rect(5, out, 2, empty), "badarg:value", "convolve(): illegal NULL arg5!\n"},
        {rect(5, out, 2, m10), "badarg:dim", "convolve(): arg5 (mask) has wrong dim!\n"},
        {separable(empty, m9), "badarg:value", "convolve(): illegal NULL arg4!\n"},
        {separable(m9, empty), "badarg:value", "convolve(): illegal NULL arg5!\n"},
        {gauss(-1, out, 1), "badarg:value", "convolve(): illegal non-positive arg1 (-1)!\n"},
        {gauss(5, out, 0), "badarg:value", "convolve(): illegal arg4=0\n"},
        {gauss(5, shortout, 1), "badarg:dim",
         "convolve(): dim of arg3 (19) smaller than of arg2 (20)!\n"},
    };
    for (const auto &c : cases) {
        const Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, c.type) << c.text;
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(out, std::vector<float>(20, -1.0f)) << c.text;
    }
    /* images narrower or lower than their masks: out unchanged */
    std::vector<float> m49(49, 1.0f);
    // The 7 x 7 mask exceeds 5 x 4 pixels, and a half-width of 1 needs 3 columns where the image
    // has 2. NAN and 1e30 have no counterpart in the int range, so a mask size cannot be converted
    // from them unchecked. These calls return without an exception.
    const std::function<void()> narrow[] = {mask(5, out, m49), rect(2, out, 1, m15),
                                            gauss(5, out, 3), gauss(5, out, NAN),
                                            gauss(5, out, 1e30f)};
    for (const auto &call : narrow) {
        EXPECT_EQ(thrown(call).type, "none");
        EXPECT_EQ(out, std::vector<float>(20, -1.0f));
    }
}

// There are two pixels per type: the split puts elements 0 and 3 into the first plane, 1 and 4
// into the second, 2 and 5 into the third, and the merge must undo it. Bytes above 127, a negative
// int and fractions would betray a conversion through the wrong type.
TEST_F(MathScripts, RgbPlanesRoundTripForEveryElementType) {
    ASSERT_TRUE(
        run("byte rgb[6] = {1, 2, 3, 250, 251, 252}, r[2], g[2], b[2], back[6]; "
            "int irgb[6] = {10, 20, 30, -4, 50, 60}, ir[2], ig[2], ib[2], iback[6]; "
            "float frgb[6] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}, fr[2], fg[2], fb[2], fback[6]; "
            "rgb_split(rgb, r, g, b); rgb_merge(back, r, g, b); "
            "rgb_split(irgb, ir, ig, ib); rgb_merge(iback, ir, ig, ib); "
            "rgb_split(frgb, fr, fg, fb); rgb_merge(fback, fr, fg, fb);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(bytes("r"), (std::vector<int>{1, 250}));
    EXPECT_EQ(bytes("b"), (std::vector<int>{3, 252}));
    EXPECT_EQ(bytes("back"), bytes("rgb"));
    EXPECT_EQ(value("ig"), 20);
    EXPECT_EQ(floats("fb"), (std::vector<float>{2.5f, 5.5f}));
    EXPECT_EQ(floats("fback"), floats("frgb"));

    std::vector<float> rgb(6), two(2), one(1);
    const struct {
        void (*entry)(int *, void **);
        std::vector<float> *rgb, *g, *b;
        const char *text;
    } cases[] = {
        {_m3_rgb_split, &one, &two, &two, "split(): dim of arg1 (1) too small!\n"},
        {_m3_rgb_merge, &rgb, &one, &two, "merge(): dim of arg3 (1) too small!\n"},
        {_m3_rgb_split, &rgb, &two, &one, "split(): dim of arg4 (1) too small!\n"},
    };
    for (const auto &c : cases) {
        Call call;
        // The second argument is long enough for 2 pixels in all cases, so the text names the one
        // dimension that the row makes too small.
        call.a(*c.rgb).a(two).a(*c.g).a(*c.b);
        const Thrown t = thrown([&] { c.entry(call.dims(), call.argv()); });
        EXPECT_EQ(t.type, "badarg:dim");
        EXPECT_EQ(t.text, c.text);
    }
}

} // namespace

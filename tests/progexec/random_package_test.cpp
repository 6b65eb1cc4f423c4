/* The package "random": its tables bound by import, exact corners and simplex vertices, vectors within their limits, the soft winner-take-all, orthonormal frames, ball points, the separately seeded random() and the refusals. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "builtin_package_fixture.h"

namespace {

using builtinpkg::Args;
using builtinpkg::taken;

class RandomPackage : public builtinpkg::BuiltinPackageTest {
protected:
    // The import must succeed before any test body runs, and the assertion ends the test if it
    // does not. The fixed drand48 seed makes draws from that generator repeat from run to run.
    void SetUp() override {
        BuiltinPackageTest::SetUp();
        ASSERT_TRUE(build("random")) << error_text();
        srand48(12345);
    }
    /* A function returning a new float array, called with a. */
    static std::vector<float> array(void *(*f)(int *, void **), Args a) {
        auto *block = static_cast<float *>(f(a.dims(), a.args()));
        return taken(block, a.dims()[-1]);
    }
    static double dot(const float *a, const float *b, int n) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += static_cast<double>(a[i]) * b[i];
        return s;
    }
};

TEST_F(RandomPackage, ImportBindsEveryFunctionAndTheThreeClasses) {
    const loadlib_t *lib = package("random");
    ASSERT_NE(lib, nullptr);
    EXPECT_STREQ(lib->file, "") << "built into the library";
    // The checks below index defs 0 to 3, so a wrong count must stop here. Entry 0 holds the
    // package's plain functions, entries 1 to 3 its classes in the order of the names below.
    ASSERT_EQ(lib->n_defs, 4);
    EXPECT_EQ(lib->defs[0]->n_functions, 15);
    for (int f = 0; f < lib->defs[0]->n_functions; ++f)
        EXPECT_NE(lib->defs[0]->functions[f]->entry, nullptr) << lib->defs[0]->functions[f]->name;
    const char *classes[] = {"img_sample", "mog", "markov_chain"};
    for (int c = 1; c < 4; ++c) {
        ASSERT_NE(lib->defs[c], nullptr);
        EXPECT_STREQ(lib->defs[c]->name, classes[c - 1]);
        for (int f = 0; f < lib->defs[c]->n_functions; ++f) {
            const function_def_t *d = lib->defs[c]->functions[f];
            // A class member may be bound in either of two ways, as a callable entry or as an
            // accessor; one of them is enough.
            EXPECT_TRUE(d->entry || d->accessor) << classes[c - 1] << "." << d->name;
        }
    }
    EXPECT_NE(lib->defs[1]->free_fn, nullptr) << "img_sample has its destructor";
    EXPECT_NE(lib->defs[3]->free_fn, nullptr) << "markov_chain has its destructor";
    EXPECT_EQ(diag(), "");
}

TEST_F(RandomPackage, HypercubeCornersAreTheBinaryDigitsAndSimplexVerticesAreRegular) {
    // The corners follow each other in counting order with the highest digit first: 00, 01, 10,
    // 11. The form with two arguments returns a single corner, so 5 in three digits is 1, 0, 1,
    // and three dimensions give 8 corners of 3 values, 24 in all.
    EXPECT_EQ(array(_1_hypercube, Args().i(2)), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(array(_2_hypercube, Args().i(5).i(3)), (std::vector<float>{1, 0, 1}));
    EXPECT_EQ(array(_1_hypercube, Args().i(3)).size(), 24u);

    const std::vector<float> m2 = array(_1_multihedron, Args().i(2));
    // Three vertices of a triangle around the origin, each at distance 1: 0.866025 is half the
    // square root of 3.
    const std::vector<float> want = {-0.866025f, -0.5f, 0.866025f, -0.5f, 0, 1};
    ASSERT_EQ(m2.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(m2[i], want[i], 1e-6) << i;
    // In n dimensions there are n + 1 vertices of unit length, and any two of them have the dot
    // product -1/n: for n = 4 that is 5 vertices and -0.25. Starting b at a checks the lengths
    // along with the pairs.
    for (int n : {1, 4, 7}) {
        const std::vector<float> m = array(_1_multihedron, Args().i(n));
        ASSERT_EQ(m.size(), static_cast<size_t>((n + 1) * n));
        for (int a = 0; a <= n; ++a)
            for (int b = a; b <= n; ++b)
                EXPECT_NEAR(dot(&m[a * n], &m[b * n], n), a == b ? 1.0 : -1.0 / n, 1e-5)
                    << "n " << n << " vertices " << a << ", " << b;
    }
    // Dimension 0 also returns null, so the length in dims()[-1] must be 0 to make it an empty
    // result.
    Args none;
    none.i(0);
    EXPECT_EQ(_1_multihedron(none.dims(), none.args()), nullptr) << "an empty result, no refusal";
    EXPECT_EQ(none.dims()[-1], 0);
}

TEST_F(RandomPackage, RefusalsRaiseTheirTypesAndTexts) {
    std::vector<float> three = {1, 2, 3}, two = {1, 2}, five = {1, 2, 3, 4, 5};
    // Packs a function and its arguments into a callable that can be run later under thrown(). A
    // refused function must also return null, which is checked inside the call.
    const auto call = [](void *(*f)(int *, void **), Args a) {
        return [f, a]() mutable { EXPECT_EQ(f(a.dims(), a.args()), nullptr); };
    };
    const struct Case {
        const char *what;
        std::function<void()> call;
        const char *type, *text;
    } cases[] = {
        {"hypercube(0)", call(_1_hypercube, Args().i(0)), "badarg:value",
         "hypercube(): arg1 (0) not in legal range 0..25\n"},
        {"hypercube(26)", call(_1_hypercube, Args().i(26)), "badarg:value",
         "hypercube(): arg1 (26) not in legal range 0..25\n"},
        {"hypercube(5, 0)", call(_2_hypercube, Args().i(5).i(0)), "badarg:value",
         "hypercube(): arg2 (0) not in legal range 0..25!\n"},
        {"rnd_vec(-2)", call(_1_rnd_vec, Args().i(-2).f(0).f(1)), "badarg:value",
         "rnd_vec: illegal neg. value of arg1 (-2)\n"},
        {"grnd_vec(-1)", call(_1_grnd_vec, Args().i(-1)), "badarg:value",
         "grnd_vec: illegal neg. value of arg1 (-1)\n"},
        {"rnd_vec(3 limits, 2 limits)", call(_2_rnd_vec, Args().fa(three).fa(two)), "badarg:dim",
         "rnd_vec(): arg2 (2) shorter than arg1 (3)!\n"},
        {"rnd_hypercorner(0)", call(zq_rnd_hypercorner, Args().i(0)), "badarg:value",
         "rnd_hypercorner(): illegal nonpositive arg1 (0)\n"},
        {"rnd_wta stride 0",
         [a = Args().fa(five).f(1).i(0)]() mutable { zq_rnd_wta(a.dims(), a.args()); },
         "badarg:value", "rnd_wta(): illegal nonpositive arg #3 (0)\n"},
    };
    // The type and the whole text are compared, down to the final newline and the "!" that only
    // some of the messages have.
    for (const Case &c : cases) {
        const builtinpkg::Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, c.type) << c.what;
        EXPECT_EQ(t.text, c.text) << c.what;
    }
}

TEST_F(RandomPackage, VectorsStayWithinTheirLimits) {
    const std::vector<float> v = array(_1_rnd_vec, Args().i(1000).f(2).f(5));
    ASSERT_EQ(v.size(), 1000u);
    // The upper limit is exclusive: values lie in [2, 5).
    for (float x : v) ASSERT_TRUE(x >= 2 && x < 5) << x;
    EXPECT_TRUE(array(_1_rnd_vec, Args().i(0).f(0).f(1)).empty());

    // Each element has its own pair of limits, and equal limits such as 3 and 3 must give exactly
    // that value. Without a second vector the first one scales a draw from [0, 1), so for -4 the
    // result can be 0 but must stay above -4.
    std::vector<float> low = {-1, 10, 3}, high = {0, 20, 3}, scale = {2, -4};
    for (int k = 0; k < 200; ++k) {
        const std::vector<float> w = array(_2_rnd_vec, Args().fa(low).fa(high));
        ASSERT_EQ(w.size(), 3u);
        EXPECT_TRUE(w[0] >= -1 && w[0] < 0 && w[1] >= 10 && w[1] < 20 && w[2] == 3);
        const std::vector<float> s = array(_2_rnd_vec, Args().fa(scale).none());
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(s[0] >= 0 && s[0] < 2 && s[1] <= 0 && s[1] > -4) << "limit1 times [0, 1)";
    }
    std::vector<float> pair = {1, 2}, longer = {5, 6, 7, 8};
    EXPECT_EQ(array(_2_rnd_vec, Args().fa(pair).fa(longer)).size(), 2u)
        << "a longer second limit is read as far as the first";

    // With 20000 draws the mean of a standard normal sample scatters by about 1 / sqrt(20000) =
    // 0.007 and the variance by about 0.01, so the margin of 0.05 is wide enough not to fail by
    // chance.
    const std::vector<float> g = array(_1_grnd_vec, Args().i(20000));
    double mean = 0, var = 0;
    for (float x : g) mean += x;
    mean /= g.size();
    for (float x : g) var += (x - mean) * (x - mean);
    var /= g.size();
    EXPECT_NEAR(mean, 0, 0.05);
    EXPECT_NEAR(var, 1, 0.05);
    // Each entry scales one draw, so a deviation of 0 must give exactly 0 whatever was drawn.
    std::vector<float> stdev = {0, 3};
    const std::vector<float> scaled = array(_2_grnd_vec, Args().fa(stdev));
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0], 0);

    for (int k = 0; k < 100; ++k) {
        const std::vector<float> c = array(zq_rnd_hypercorner, Args().i(4));
        ASSERT_EQ(c.size(), 4u);
        for (float x : c) EXPECT_TRUE(x == 0 || x == 1);
    }
}

TEST_F(RandomPackage, SoftWinnerTakeAllReturnsTheOrdinalOfAStrideBlock) {
    // Equal values and beta 0 leave every candidate equally likely. Stride 2 looks at elements 0,
    // 2 and 4 and returns their ordinals 0, 1 and 2; in 300 draws it is practically impossible to
    // miss one of them.
    std::vector<float> five = {1, 1, 1, 1, 1};
    std::set<int> seen;
    for (int k = 0; k < 300; ++k) {
        Args a;
        a.fa(five).f(0).i(2);
        seen.insert(zq_rnd_wta(a.dims(), a.args()));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "elements 0, 2 and 4";

    // The single peak at index 120 wins at beta 100. The result counts strides, not elements, so
    // stride 3 gives 120 / 3 = 40. A stride of 5 over five elements leaves only ordinal 0, and an
    // empty array also gives 0.
    std::vector<float> peak(150, 0.0f);
    peak[120] = 1;
    std::vector<float> empty;
    const struct {
        std::vector<float> *value;
        float beta;
        int stride, expected;
    } cases[] = {
        {&peak, 100, 1, 120}, /* beyond the fixed buffer of 100 */
        {&peak, 100, 3, 40},
        {&five, 0, 5, 0},
        {&empty, 1, 1, 0},
    };
    for (const auto &c : cases) {
        Args a;
        // An empty vector is passed as an absent argument, so this case covers a missing array.
        if (c.value->empty())
            a.none();
        else
            a.fa(*c.value);
        a.f(c.beta).i(c.stride);
        EXPECT_EQ(zq_rnd_wta(a.dims(), a.args()), c.expected) << c.stride;
    }
}

TEST_F(RandomPackage, FramesAreOrthonormalWithinEachGroupOfDimVectors) {
    // Five vectors in three dimensions cannot all be orthogonal, so they form two groups: vectors
    // 0 to 2 are a full frame, and 3 and 4 are orthonormal only between themselves.
    for (int round = 0; round < 20; ++round) {
        const std::vector<float> f = array(zq_rnd_frame, Args().i(3).i(5));
        ASSERT_EQ(f.size(), 15u);
        const auto d = [&](int a, int b) { return dot(&f[a * 3], &f[b * 3], 3); };
        for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b) EXPECT_NEAR(d(a, b), a == b ? 1 : 0, 1e-5);
        EXPECT_NEAR(d(3, 3), 1, 1e-5);
        EXPECT_NEAR(d(4, 4), 1, 1e-5);
        EXPECT_NEAR(d(3, 4), 0, 1e-5);
    }
    bool across = false; /* the second group is not made orthogonal to the first */
    for (int round = 0; round < 20 && !across; ++round) {
        const std::vector<float> f = array(zq_rnd_frame, Args().i(3).i(5));
        // Element 9 is where vector 3 begins. A random pair may happen to be almost orthogonal, so
        // one clearly nonzero product in 20 rounds is enough.
        across = std::fabs(dot(&f[0], &f[9], 3)) > 1e-3;
    }
    EXPECT_TRUE(across);
    // A negative count means as many vectors as dimensions: 4 vectors of 4 values are 16.
    // Dimension 0 gives an empty array whatever the count.
    EXPECT_EQ(array(zq_rnd_frame, Args().i(4).i(-1)).size(), 16u) << "num < 0: dim vectors";
    EXPECT_TRUE(array(zq_rnd_frame, Args().i(0).i(3)).empty());
}

TEST_F(RandomPackage, BallAndSimplexPointsFillTheirArray) {
    for (int k = 0; k < 200; ++k) {
        // The arrays start at 9, far outside the allowed region, so an element that was left
        // unwritten would break the bounds below.
        std::vector<float> x(5, 9.0f), y(2, 9.0f);
        Args a, b;
        a.fa(x);
        b.fa(y);
        zq_rnd_sphere(a.dims(), a.args());
        EXPECT_LE(dot(x.data(), x.data(), 5), 1 + 1e-5);
        zq_rnd_multihedron(b.dims(), b.args());
        /* x1 = 1 - 1.5 t with t in (0, 1] */
        EXPECT_TRUE(y[1] >= -0.5f && y[1] < 1) << y[1];
        EXPECT_TRUE(std::fabs(y[0]) <= 0.75f) << y[0];
    }
    Args none;
    none.none();
    zq_rnd_sphere(none.dims(), none.args()); /* nothing to fill */
    zq_rnd_multihedron(none.dims(), none.args());
}

TEST_F(RandomPackage, SrandomRepeatsIrandomAndLeavesDrand48Alone) {
    // Reseeds with 7 before each run of 20 draws, so two runs must return the same list.
    const auto draws = [] {
        std::vector<int> out;
        Args seed;
        seed.i(7);
        zq_srandom(seed.dims(), seed.args());
        for (int k = 0; k < 20; ++k) {
            Args a;
            a.i(10);
            out.push_back(zq_irandom(a.dims(), a.args()));
        }
        return out;
    };
    srand48(99);
    const std::vector<int> first = draws();
    const double d1 = drand48();
    srand48(99);
    const std::vector<int> second = draws();
    EXPECT_EQ(first, second);
    EXPECT_EQ(drand48(), d1) << "drand48 keeps its own sequence";
    for (int x : first) EXPECT_TRUE(x >= 0 && x < 10) << x;
    // More than three different values among the 20 rule out a generator that is stuck.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 3u);
    for (int k = 0; k < 100; ++k) {
        Args a;
        a.f(2.5f);
        const float x = zq_frandom(a.dims(), a.args());
        EXPECT_TRUE(x >= 0 && x < 2.5f) << x;
    }
}

/* A script reaches the functions by their plain names. */
TEST_F(RandomPackage, AScriptCallsThePackage) {
    // Both calls of irandom follow srandom(3), so a and b must agree. The array v is still all
    // zeros when rnd_wta reads it with stride 2, so w can be 0, 1 or 2; rnd_sphere fills v only
    // afterwards.
    ASSERT_EQ(run("random",
                  "int a, b, w; float f; float v[5];\n"
                  "srandom(3); a = irandom(1000); srandom(3); b = irandom(1000);\n"
                  "f = frandom(1); w = rnd_wta(v, 1, 2); rnd_sphere(v);"),
              0)
        << error_text() << errtext();
    EXPECT_EQ(value("a"), value("b"));
    EXPECT_TRUE(value("w") >= 0 && value("w") <= 2);
    double s = 0;
    for (float x : floats("v")) s += x * x;
    // A sum above 0 shows that rnd_sphere wrote into the script's own array, which started out as
    // zeros.
    EXPECT_TRUE(s > 0 && s <= 1 + 1e-5) << s;
    // A refusal that the script does not catch ends the run with a negative result, and its type
    // and text can still be read afterwards.
    EXPECT_EQ(run("random", "float y[2]; hypercube(0);"), -252);
    EXPECT_EQ(errtype(), "badarg:value");
    EXPECT_NE(errtext().find("hypercube(): arg1 (0) not in legal range 0..25"), std::string::npos)
        << errtext();
}

} // namespace

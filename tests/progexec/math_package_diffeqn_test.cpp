/* The class diffeqn of the package "math": intervals integrated by both methods against the exact solutions, trajectories, derivative functions that stop, step-size failures and their reports, resizing, and the refusals. */
#include <cmath>

#include "math_script_fixture.h"

namespace {

using mathtest::Call;
using mathtest::MathScripts;
using mathtest::Thrown;

// The trailing blank matters, because the tests append further script text straight after this
// one. From x = 1 the exact solution is exp(-t).
const char *kDecay = "void f(float t, float *x, float *d) { d[0] = -x[0]; } ";
/* x'' = -x as (x, v): x(t) = cos t from (1, 0) */
const char *kOscillator = "void osc(float t, float *x, float *d) { d[0] = x[1]; d[1] = -x[0]; } ";

// Both option texts are spliced in behind the dimension, giving e(1) and e(1, "%M"). The script
// sets neither dt nor t, so the checks also pin their initial values: one interval of 0.1 starting
// at 0.
TEST_F(MathScripts, TimestepFollowsExponentialDecayWithEitherMethod) {
    for (const char *options : {"", ", \"%M\""}) {
        ASSERT_TRUE(run(std::string(kDecay) + "class diffeqn e(1" + options +
                        "); float r, t, n, dt, k; e.x[0] = 1; k = e.timestep(f); r = e.x[0]; "
                        "t = e.t; dt = e.dt; n = e.nok + e.nbad;"))
            << error_text();
        EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
        EXPECT_EQ(value("k"), 0) << options;
        // Decay over 0.1 gives about 0.9048; the tolerance covers the integration error as well as
        // float rounding.
        EXPECT_NEAR(value("r"), std::exp(-0.1f), 1e-4) << options;
        EXPECT_FLOAT_EQ(value("t"), 0.1f);
        EXPECT_FLOAT_EQ(value("dt"), 0.1f) << "dt itself is kept";
        EXPECT_GE(value("n"), 1);
    }
    /* a longer interval needs several steps, shrunk ones among them */
    ASSERT_TRUE(run(std::string(kOscillator) +
                    "class diffeqn e(2); float c, s, n, b; e.x[0] = 1; e.dt = 3; e.eps = 1e-5; "
                    "e.timestep(osc); c = e.x[0]; s = e.x[1]; n = e.nok + e.nbad; b = e.nbad;"))
        << error_text();
    EXPECT_NEAR(value("c"), std::cos(3.0f), 1e-4);
    // The second component is the derivative of cos t, hence the minus sign: about -0.1411 at t =
    // 3.
    EXPECT_NEAR(value("s"), -std::sin(3.0f), 1e-4);
    EXPECT_GT(value("n"), 1);
    EXPECT_GE(value("b"), 1) << "the first trial step of 3 was too large";
}

TEST_F(MathScripts, TrajectoryKeepsTheStateOfEveryInterval) {
    ASSERT_TRUE(run(std::string(kOscillator) +
                    "class diffeqn e(2, \"%M\"); float res[21], k, t; e.x[0] = 1; e.dt = 0.25; "
                    "e.eps = 1e-5; k = e.trajectory(osc, res, 3); t = e.t;"))
        << error_text();
    // The result counts intervals, not blocks. Block 0 holds the starting state, so 7 blocks take
    // 6 intervals, and t ends at 6 * 0.25 = 1.5.
    EXPECT_EQ(value("k"), 6) << "21 floats hold 7 blocks of 3";
    EXPECT_FLOAT_EQ(value("t"), 1.5f);
    const std::vector<float> res = floats("res");
    for (int b = 0; b < 7; ++b) {
        EXPECT_NEAR(res[3 * b], std::cos(0.25 * b), 1e-4) << b;
        EXPECT_NEAR(res[3 * b + 1], -std::sin(0.25 * b), 1e-4) << b;
        // The state has 2 components but the blocks are 3 wide, so the third float of each block
        // must be exactly 0.
        EXPECT_EQ(res[3 * b + 2], 0) << "beyond the state";
    }
    // Without a third argument a block is as wide as the state, here 1. Ten floats then give 9
    // intervals of the default 0.1, and the last value belongs to t = 0.9.
    ASSERT_TRUE(run(std::string(kDecay) + "class diffeqn e(1); float res[10], k; e.x[0] = 1; "
                                          "k = e.trajectory(f, res);"))
        << error_text();
    EXPECT_EQ(value("k"), 9);
    EXPECT_NEAR(floats("res")[9], std::exp(-0.9), 1e-4);
}

// g returns -1 on its first call, while h lets one call pass and returns -1 from the second on.
// The script resets calls to 0 before each use of h; otherwise h would already stop on its first
// call.
TEST_F(MathScripts, ADerivativeThatStopsLeavesTheStateAlone) {
    ASSERT_TRUE(
        run("float calls; float g(float t, float *x, float *d) { calls++; d[0] = -x[0]; "
            "return -1; } float h(float t, float *x, float *d) { calls++; d[0] = -x[0]; "
            "if (calls > 1) return -1; return 0; } "
            "class diffeqn e(1); float k, r, t, k2, r2, res[4], k3; e.x[0] = 1; "
            "k = e.timestep(g); r = e.x[0]; t = e.t; "
            "calls = 0; k2 = e.timestep(h); r2 = e.x[0]; "
            "calls = 0; k3 = e.trajectory(h, res);"))
        << error_text();
    EXPECT_EQ(value("k"), -1) << "stopped at the start of a step";
    EXPECT_EQ(value("r"), 1);
    EXPECT_EQ(value("t"), 0);
    EXPECT_EQ(value("k2"), 1) << "stopped inside a step: a failure";
    EXPECT_EQ(value("r2"), 1);
    EXPECT_EQ(value("k3"), 0) << "the first interval failed";
    // The script never assigns res, so these ones come from trajectory: after a failed first
    // interval the later blocks hold the unchanged starting state too.
    EXPECT_EQ(floats("res"), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(MathScripts, StepsBelowTheSmallestAllowedAreReportedByMode) {
    // The class declaration is left out here because its options differ per case; the loop puts it
    // in front, where e is known to the body.
    const std::string body = std::string(kDecay) +
                             "float k, r; e.x[0] = 1; e.dt = 5; e.dt0 = 0.5; e.eps = 1e-6; "
                             "k = e.timestep(f); r = e.x[0];";
    // No option reports to stderr, 0 silences the report, and 2 turns it into a warning. A bare %V
    // acts like 2.
    const struct {
        const char *options;
        bool on_stderr, as_warning;
    } cases[] = {{"", true, false},
                 {", \"%0V\"", false, false},
                 {", \"%2V\"", false, true},
                 {", \"%V\"", false, true}};
    for (const auto &c : cases) {
        // Without this, the warning of the third case could satisfy the check of the fourth.
        clear_diag();
        testing::internal::CaptureStderr();
        const bool ok = run("class diffeqn e(1" + std::string(c.options) + "); " + body);
        // The capture has to end before the ASSERT below can leave the test, since gtest allows
        // one stderr capture at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << error_text();
        EXPECT_EQ(value("k"), 1) << c.options;
        EXPECT_EQ(value("r"), 1) << c.options;
        const std::string text = "diffeqn(): step size too small (";
        // Comparing the two bools checks absence as well as presence of the text.
        EXPECT_EQ(err.find(text) != std::string::npos, c.on_stderr) << c.options << err;
        if (c.on_stderr) {
            EXPECT_NE(err.find("invalid result!\n"), std::string::npos) << err;
        }
        EXPECT_EQ(diag().find(text) != std::string::npos, c.as_warning) << c.options << diag();
    }
}

TEST_F(MathScripts, ResizeMakesANewZeroState) {
    ASSERT_TRUE(run(std::string(kOscillator) +
                    "class diffeqn e(1); float n, d, x1; e.x[0] = 4; e.resize(2); n = dimof(e.x); "
                    "d = e.dim; x1 = e.x[0] + e.x[1]; e.x[0] = 1; e.timestep(osc);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(value("n"), 2);
    EXPECT_EQ(value("d"), 2);
    // The old value 4 is not carried over into the resized state; the sum of both components is 0.
    EXPECT_EQ(value("x1"), 0);
}

TEST_F(MathScripts, DiffeqnRefusals) {
    Call zero, negative;
    zero.i(0).none();
    negative.i(-3);
    void *e = nullptr;
    Thrown t = thrown([&] { e = ma_diffeqn(zero.dims(), zero.argv()); });
    EXPECT_EQ(t.type, "badarg:value");
    EXPECT_EQ(t.text, "diffeqn(): arg1 (0) must be > 0!\n");
    // The throw comes before the assignment, so e keeps its null.
    EXPECT_EQ(e, nullptr);
    Call one;
    one.i(1).none();
    e = ma_diffeqn(one.dims(), one.argv());
    ASSERT_NE(e, nullptr);
    t = thrown([&] { ma_resize(negative.dims(), negative.argv(), e); });
    EXPECT_EQ(t.type, "badarg:value");
    EXPECT_EQ(t.text, "diffeqn.resize(): arg1 (-3) must be > 0!\n");
    int count = 0;
    EXPECT_NE(ma_x(&count, e), nullptr);
    // ma_x reports the number of components through count; it is still 1 after the refused resize.
    EXPECT_EQ(count, 1) << "the state is kept";
    // This object was made by a direct call and not by a script, so the test has to free it
    // itself, after its last use.
    ma_FREE_diffeqn(e);

    /* a derivative function may not resize the equation it is integrated by */
    testing::internal::CaptureStderr();
    // e is declared ahead of f so that f can name it. The refusal does not make run return false;
    // it shows in the stderr text and in the unchanged dimension.
    const bool compiled =
        run("class diffeqn e(1); void f(float t, float *x, float *d) { e.resize(3); } "
            "float k, n; k = e.timestep(f); n = dimof(e.x);");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(compiled) << error_text();
    EXPECT_NE(err.find("diffeqn.resize(): not allowed while the equation is integrated!"),
              std::string::npos)
        << err;
    EXPECT_EQ(value("n"), 1);
}

} // namespace

/* The units of the folder "woxutil", made through the folder object's constructors: matrix rows and columns, point transforms, insertion, cluster and mesh colours, complex views, scaling, colour conversions and the nearest vector. */
#include <cmath>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "plugin_folder.h"
#include "rux_all.h"

namespace {

using vyrtest::plugin_symbol;

// Builds each computing unit of the folder through its exported constructor, writes its input
// pins, executes it and compares the output with values worked out by hand. The helpers at and
// values hide whether a field is packed or made of scalar pins, so the same checks serve both
// layouts. Units handed to keep are removed in TearDown. Several tests write a marker into the
// output first, or run the same unit twice, to tell a result that was written from one that was
// left alone.
class WoxutilUnits : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        for (unitptr u : made_) remove_unit(u);
        ruxtest::RuxTest::TearDown();
    }
    // The caller names the function type, which has to agree with the arguments of the exported
    // constructor.
    template <typename F> static F ctor(const char *name) {
        F f = plugin_symbol<F>("woxutil", name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    unitptr keep(unitptr u) {
        EXPECT_NE(u, nullptr);
        // A null unit is reported but not stored, so TearDown removes real units only.
        if (u) made_.push_back(u);
        return u;
    }
    /* Value i of a field, scalar pins or a packed vector alike. */
    static float &at(field *f, int i) {
        // A negative dim means that pin 0 points to -dim floats in a row. With a positive dim each
        // value has a pin and an address of its own.
        return f->dim < 0 ? static_cast<float *>(f->p[0]->adr)[i] : *static_cast<float *>(f->p[i]->adr);
    }
    static void set(field *f, const std::vector<float> &v) {
        // Writes as many values as v holds and leaves the rest of the field alone, so v must not
        // be longer than the field.
        for (size_t i = 0; i < v.size(); ++i) at(f, static_cast<int>(i)) = v[i];
    }
    static std::vector<float> values(field *f) {
        std::vector<float> v;
        // The sign of dim tells only the layout; the number of values is its magnitude.
        const int n = f->dim < 0 ? -f->dim : f->dim;
        for (int i = 0; i < n; ++i) v.push_back(at(f, i));
        return v;
    }
    static void expect_near(const std::vector<float> &got, const std::vector<float> &want, float tol = 1e-4f) {
        // A difference in size ends the helper here, before the loop could read past the shorter
        // vector.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
    }
    std::vector<unitptr> made_;
};

using Make1 = unitptr (*)(int, unitptr);
using Make2 = unitptr (*)(int, int, unitptr);
using Make0 = unitptr (*)(unitptr);

TEST_F(WoxutilUnits, GetRowcolTakesARowOrAColumnAndZerosOutsideTheMatrix) {
    auto make = ctor<unitptr (*)(int, int, int, unitptr)>("get_rowcol");
    struct Case {
        int cols, rows, row;
        float index;
        std::vector<float> want;
    } cases[] = {
        {3, 2, 0, 1, {2, 5}},     {3, 2, 1, 1, {4, 5, 6}},  {3, 2, 0, -1, {0, 0}},
        {3, 2, 0, 3, {0, 0}},     {3, 2, 1, 2, {0, 0, 0}},  {3, 2, 0, 2.9f, {3, 6}},
        {-3, 2, 1, 1, {4, 5, 6}}, {-3, 2, 0, 1, {2, 5}},
    };
    // The input is stored row by row, so with 3 columns row 0 is 1 2 3 and row 1 is 4 5 6. Column
    // 1 is then 2, 5. The index 2.9 is cut to 2 and gives column 2, which is 3, 6, while -1, 3 and
    // row 2 lie outside and give zeros.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << " " << c.row << " " << c.index);
        unitptr u = keep(make(c.cols, c.rows, c.row, ROOT));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::string(u->name).rfind("get_rowcol#", 0), 0u) << u->name;
        /* a packed matrix (negative size) gives a packed vector */
        EXPECT_EQ(u->out[0]->dim < 0, c.cols < 0);
        set(u->inp[0], {1, 2, 3, 4, 5, 6});
        set(u->out[0], std::vector<float>(c.want.size(), 9.0f));
        at(u->inp[1], 0) = c.index;
        exec_unit(u);
        // The output was filled with 9 before the run, so the expected zeros must have been
        // written by the unit.
        expect_near(values(u->out[0]), c.want);
    }
}

TEST_F(WoxutilUnits, TransFormRotatesByDegreesThenShifts) {
    unitptr u = keep(ctor<Make1>("trans_form")(2, ROOT));
    set(u->inp[0], {1, 0, 0, 1});
    set(u->inp[1], {1, 0});
    set(u->inp[2], {90});
    // Turning (1,0) and (0,1) by 90 degrees gives (0,1) and (-1,0), and the shift by (1,0) then
    // gives (1,1) and (0,0). Shifting first would give another result.
    exec_unit(u);
    expect_near(values(u->out[0]), {1, 1, 0, 0});
    EXPECT_EQ(u->inp[2], u->inp[u->ninp - 1]); /* the angle is the control field */
}

TEST_F(WoxutilUnits, InsertVecposReplacesARangeAndRefusesOneOutsideTheVector) {
    for (int m : {5, -5}) {
        SCOPED_TRACE(m);
        unitptr u = keep(ctor<Make2>("insert_vecpos")(m, 2, ROOT));
        EXPECT_EQ(u->inp[1]->dim, m < 0 ? -2 : 2);
        set(u->inp[0], {1, 2, 3, 4, 5});
        set(u->inp[1], {8, 9});
        // Position 3 is the last one that fits: two values in a vector of five fill elements 3 and
        // 4.
        at(u->inp[2], 0) = 3;
        exec_unit(u);
        expect_near(values(u->out[0]), {1, 2, 3, 8, 9});
        // From 4 the second value would fall on element 5, past the end, and -1 starts before the
        // vector.
        for (float p : {4.0f, -1.0f}) {
            clear_diag();
            set(u->inp[1], {6, 7});
            at(u->inp[2], 0) = p;
            exec_unit(u);
            EXPECT_NE(diag().find("Insert position out of range!\n"), std::string::npos) << diag();
            // The inserted values were changed to 6 and 7, so seeing 8 and 9 still in place shows
            // that a refused run leaves the output alone.
            expect_near(values(u->out[0]), {1, 2, 3, 8, 9});
        }
    }
}

TEST_F(WoxutilUnits, ClusterMeshdatColoursEachPointByItsClusterNumber) {
    unitptr u = keep(ctor<Make1>("cluster_meshdat")(4, ROOT));
    set(u->inp[0], {13, 1.9f, -1, 10});
    set(u->inp[1], {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Each point yields six values, its three coordinates unchanged and then its colour, so 4
    // points give 24.
    exec_unit(u);
    expect_near(values(u->out[0]), {1, 2, 3, 255, 0, 0,   /* 13 -> index 2, red          */
                                    4, 5, 6, 255, 0, 0,   /* 1.9 truncates to 1: red     */
                                    7, 8, 9, 255, 255, 255, /* -1 -> index 0: white      */
                                    10, 11, 12, 0, 255, 0.741f * 255},
                0.01f);
}

TEST_F(WoxutilUnits, ComplexViewSplitsSignsAndScales) {
    auto make = ctor<unitptr (*)(int, int, int, int, unitptr)>("complex_view");
    // The logarithmic scale divides by log(1 + 4), where 4 is the largest magnitude in the input.
    // A value of 3 becomes 255 * log(4) / log(5).
    const float l5 = std::log(5.0f);
    struct Case {
        int part, post;
        std::vector<float> in, plus, minus;
    } cases[] = {
        {0, 0, {3, -4, -1, 2}, {3, 0}, {0, 1}},
        {1, 0, {3, -4, -1, 2}, {0, 2}, {4, 0}},
        {0, 1, {3, -4, -1, 2}, {3 * 255 / 4.0f, 0}, {0, 255 / 4.0f}},
        {0, 2, {3, -4, -1, 2}, {255 / l5 * std::log(4.0f), 0}, {0, 255 / l5 * std::log(2.0f)}},
        {2, 1, {-2, 1}, {0, 127.5f}, {255, 0}},
        {0, 1, {0, 0, 0, 0}, {0, 0}, {0, 0}}, /* nothing to scale: zeros, not NaN */
        {2, 2, {0, 0}, {0, 0}, {0, 0}},
    };
    // Complex input alternates real and imaginary values, so {3, -4, -1, 2} is two pixels with
    // real parts 3 and -1. Positive values go to the first output and the magnitudes of negative
    // ones to the second. Scaling uses the largest magnitude of both parts: real part 3 becomes 3
    // * 255 / 4, although no real part reaches 4.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << " " << c.post);
        unitptr u = keep(make(2, 1, c.part, c.post, ROOT));
        // Two pixels take four input values when complex and two when the part is 2, not complex.
        EXPECT_EQ(-u->inp[0]->dim, static_cast<int>(c.in.size()));
        set(u->inp[0], c.in);
        exec_unit(u);
        expect_near(values(u->out[0]), c.plus, 1e-3f);
        expect_near(values(u->out[1]), c.minus, 1e-3f);
    }
}

TEST_F(WoxutilUnits, MmscaleMapsMinimumAndMaximumToTheRange) {
    unitptr u = keep(ctor<Make1>("mmscale")(3, ROOT));
    set(u->inp[1], {0, 255});
    set(u->inp[0], {1, 2, 3});
    // The middle value lands at (2 - 1) / (3 - 1) * 255 = 127.5.
    exec_unit(u);
    expect_near(values(u->out[0]), {0, 127.5f, 255});
    set(u->inp[0], {5, 5, 5}); /* no range: the constant itself */
    exec_unit(u);
    expect_near(values(u->out[0]), {5, 5, 5});
}

TEST_F(WoxutilUnits, RgbMeshStretchesEachComponentAndMayMaximiseIntensity) {
    unitptr u = keep(ctor<Make1>("rgb_mesh")(3, ROOT));
    EXPECT_EQ(u->inp[1]->np, 6);
    set(u->inp[0], {0, 0, 1, 1, 0, 1, 2, 2, 1});
    // Components are stretched separately over the three points: red 0, 1, 2 becomes 0, 127.5,
    // 255, while green 0, 0, 2 becomes 0, 0, 255.
    exec_unit(u);
    /* the constant blue component is 255 everywhere */
    expect_near(values(u->out[0]), {0, 0, 255, 127.5f, 0, 255, 255, 255, 255});
    set(u->inp[0], {0, 0, 0, 1, 0, 1, 2, 2, 2});
    // Pin 0 turns the intensity step on. It works on the stretched colours, and a black point,
    // having no hue or saturation, comes out white.
    at(u->inp[1], 0) = 1;
    exec_unit(u);
    /* (127.5, 0, 127.5) is magenta at half value: at full value (255, 0, 255) */
    expect_near(values(u->out[0]), {255, 255, 255, 255, 0, 255, 255, 255, 255}, 1e-2f);
}

TEST_F(WoxutilUnits, ColourConversionUnits) {
    unitptr to_hsv = keep(ctor<Make0>("rgb2hsv")(ROOT));
    unitptr to_rgb = keep(ctor<Make0>("hsv2rgb")(ROOT));
    EXPECT_EQ(std::string(to_hsv->name).rfind("rgb2hsv#", 0), 0u) << to_hsv->name;
    struct Case {
        unitptr u;
        std::vector<float> in, out;
    } cases[] = {
        {to_hsv, {1, 0, 0}, {0, 1, 1}},       {to_hsv, {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {to_hsv, {0, 0, 0}, {0, 0, 0}},       {to_hsv, {0, 0, 1}, {240, 1, 1}},
        {to_hsv, {1, 0, 1}, {300, 1, 1}},     {to_rgb, {120, 1, 1}, {0, 1, 0}},
        {to_rgb, {360, 1, 1}, {1, 0, 0}},     {to_rgb, {240, 0.5f, 1}, {0.5f, 0.5f, 1}},
        {to_rgb, {120, 1, 0}, {0, 0, 0}},
    };
    // Hue is in degrees, while saturation and value run from 0 to 1. Greys and black get hue 0 and
    // saturation 0, and a hue of 360 is accepted as the same red as 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.u->name << " " << c.in[0] << " " << c.in[1] << " " << c.in[2]);
        set(c.u->inp[0], c.in);
        exec_unit(c.u);
        expect_near(values(c.u->out[0]), c.out);
    }
    /* a hue beyond the circle leaves the colour as it was */
    set(to_rgb->out[0], {7, 7, 7});
    set(to_rgb->inp[0], {400, 1, 1});
    // The output was set to 7 beforehand, so an unchanged 7 shows that nothing was written for hue
    // 400.
    exec_unit(to_rgb);
    expect_near(values(to_rgb->out[0]), {7, 7, 7});
}

TEST_F(WoxutilUnits, BestMatchKeepsTheFirstOfEqualCandidates) {
    unitptr u = keep(ctor<Make2>("best_match")(2, 3, ROOT));
    set(u->inp[0], {1, 1, 0, 0.5f, 0, 0.5f});
    set(u->inp[1], {0, 0});
    // The candidates are (1,1), (0,0.5) and (0,0.5), and the target is the origin. The last two
    // tie as nearest, and the lower index, 1, must win.
    exec_unit(u);
    EXPECT_EQ(at(u->out[0], 0), 1.0f);
    /* no candidate nearer than 1e30: the output is not written */
    at(u->out[0], 0) = 7;
    set(u->inp[0], {2e30f, 0, 2e30f, 0, 2e30f, 0});
    exec_unit(u);
    EXPECT_EQ(at(u->out[0], 0), 7.0f);
}

TEST_F(WoxutilUnits, SizesThatMakeNoUnitAreRefused) {
    // These results are not passed to keep, which would count the expected null as a failure.
    EXPECT_EQ(ctor<Make1>("mmscale")(0, ROOT), nullptr);
    EXPECT_EQ(ctor<Make2>("best_match")(-2, 3, ROOT), nullptr);
    // Diagnostics are not cleared between the two calls, so the message may come from either one.
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos) << diag();
}

} // namespace

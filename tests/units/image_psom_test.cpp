/* The image map unit: pins from a definition, completion through the map,
 * zero-pin warnings and errors. */
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Builds small maps from one knot layout, puts image units on them, and checks pin counts, one
// completion run and the diagnostics. Each test makes its map first, because the image unit takes
// that map as an argument. psomGetV takes no map argument, so setCurrPsom selects the map before
// it is read.
class ImagePsom : public PsomTest {
protected:
    unitptr map_of(int x) {
        int knots[] = {3};
        return psom2(x, 1, knots, nullptr, nullptr, nullptr, ROOT);
    }
};

TEST_F(ImagePsom, PinsFromDefinitions) {
    // The definition has one letter per component: letters past x are ignored and missing ones
    // become 'o'. With x = 3, "iiaoIa" is cut to "iia" and yields "iiO", so 2 in and 1 out. '-'
    // and '0' also show as 'o' but add no pin.
    struct Case {
        int x;
        const char *definition;
        int n_in, n_out;
        const char *pin_def;
    } cases[] = {
        {4, "iIOo", 2, 2, "iIOo"}, {3, "i-a", 1, 1, "ioO"},   {3, "iiaoIa", 2, 1, "iiO"},
        {4, "oi", 1, 1, "oioo"},   {4, "1AI0", 2, 1, "iOIo"},
    };
    for (const Case &c : cases) {
        unitptr map = map_of(c.x);
        unitptr u = image_psom(c.definition, map, ROOT);
        ASSERT_NE(u, nullptr) << c.definition;
        EXPECT_EQ(dim_of(u->inp[0]), c.n_in) << c.definition;
        EXPECT_EQ(dim_of(u->out[0]), c.n_out) << c.definition;
        setCurrPsom(map);
        EXPECT_STREQ(psomGetV()->tPinDef, c.pin_def) << c.definition;
        remove_unit(u);
        remove_unit(map);
    }
    EXPECT_EQ(WARNINGS_FOUND + ERRORS_FOUND, 0) << diag();
}

TEST_F(ImagePsom, ExecCompletesTheChosenComponents) {
    unitptr map = map_of(4);
    // The rows are (t, t*t, 2t, 3) for t = -1, 0, 1. The input (0.5, 0.25) lies at t = 0.5, hence
    // the expected outputs 1 and 3.
    store(map, {{-1, 1, -2, 3}, {0, 0, 0, 3}, {1, 1, 2, 3}});
    unitptr u = image_psom("iIOo", map, ROOT);
    setCurrPsom(map);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(inp(map, 2, k), k < 2 ? 1.0f : 0.0f);
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_FLOAT_EQ(inp(map, 0, 0), 0.5f);
    EXPECT_NEAR(outp(u, 0, 0), 1.0f, 1e-4);
    EXPECT_NEAR(outp(u, 0, 1), 3.0f, 1e-4);
    EXPECT_NEAR(outp(map, 1, 0), 0.5f, 1e-4);
}

TEST_F(ImagePsom, ZeroPinsWarnOrCount) {
    unitptr map = map_of(3);
    unitptr u = image_psom("ooo", map, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(dim_of(u->inp[0]), 0);
    EXPECT_EQ(WARNINGS_FOUND, 1);
    EXPECT_EQ(ERRORS_FOUND, 0);
    EXPECT_NE(diag().find("##WARNING: image_psom(ooo,,) connecting 0 in and 3 out pins; "
                          "zero-warning!"),
              std::string::npos);
    // With no pin on either side the error count rises, yet a unit is still returned; passing ROOT
    // as the map gives null.
    EXPECT_NE(image_psom("---", map, ROOT), nullptr);
    EXPECT_EQ(ERRORS_FOUND, 1);
    EXPECT_EQ(image_psom("io", ROOT, ROOT), nullptr);
    EXPECT_NE(diag().find("ERROR: setCurrPsom_test()=-1 failed!"), std::string::npos);
}

} // namespace

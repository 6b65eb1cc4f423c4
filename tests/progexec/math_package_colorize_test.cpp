/* colorize of the package "math": hue, RGB and grey mappings of point components by their option fields, target ranges, unsupported options that leave the image alone, and the refusals. */
#include "math_script_fixture.h"

namespace {

using mathtest::Call;
using mathtest::MathScripts;
using mathtest::Thrown;

using Bytes = std::vector<int>;

/* colorize of points (comps components each) with options; the bytes. */
Bytes colorize(std::vector<float> points, int npts, const char *options, unsigned char fill = 7) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(npts), fill);
    std::string text = options != nullptr ? options : "";
    Call c;
    c.a(points).a(rgb);
    c.args.push_back(options != nullptr ? text.data() : nullptr);
    c.dims_room.push_back(options != nullptr ? static_cast<int>(text.size()) + 1 : 0);
    ___colorize(c.dims(), c.argv());
    return Bytes(rgb.begin(), rgb.end());
}

TEST_F(MathScripts, ColorizeMapsHuesRgbAndGreyByTheirFields) {
    const struct {
        const char *what;
        std::vector<float> points;
        int npts;
        const char *options;
        Bytes want;
    } cases[] = {
        /* default: hue -0.05 (magenta towards blue) .. 0.75 (red), saturated */
        {"default", {0, 1, 0.3f}, 3, nullptr, {102, 0, 255, 255, 0, 0, 0, 255, 122}},
        {"default text", {3, 5}, 2, "%0:0:0H", {102, 0, 255, 255, 0, 0}},
        /* hue 0 .. 1 over the data: blue, yellow, blue */
        {"P field", {-2, 0, 2}, 3, "%0:1P", {0, 0, 255, 255, 255, 0, 0, 0, 255}},
        /* red over [0, 1] from component 0, green and blue over their ranges */
        {"RGB fields", {0.5f, 10, -1, 2, 20, 1}, 2, "%0:1:0R%1G%2B", {127, 0, 0, 255, 255, 255}},
        {"RGB without green", {0.5f, 10, 0, 2, 20, 1}, 2, "%0:1:0R", {127, 0, 0, 255, 0, 0}},
        /* grey over [0, 1] with targets 0 .. 1 */
        {"grey", {0, 0.5f, 1}, 3, "%0:1P%0:1:0M", {0, 0, 0, 127, 127, 127, 255, 255, 255}},
        /* grey keeps the hue targets without a P field: -0.05 * 255 wraps */
        {"grey wraps", {0, 1}, 2, "%M", {244, 244, 244, 191, 191, 191}},
        /* an intensity field: hue and saturation stay at their targets' maxima (red) */
        {"intensity", {0, 1}, 2, "%0:1:0I", {0, 0, 0, 255, 0, 0}},
        /* an index outside the components falls back to component 0 */
        {"index beyond", {1, 2}, 2, "%0:1:5R", {255, 0, 0, 255, 0, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(colorize(c.points, c.npts, c.options), c.want) << c.what;
}

TEST_F(MathScripts, ColorizeFromAScriptWritesBytesOfEveryPoint) {
    ASSERT_TRUE(run("float v[3] = {0, 1, 0.3}; byte rgb[10]; rgb[9] = 42; colorize(v, rgb);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(bytes("rgb"), (Bytes{102, 0, 255, 255, 0, 0, 0, 255, 122, 42}))
        << "the byte after the last triple is kept";
}

TEST_F(MathScripts, ColorizeUnsupportedOptionsAndRefusals) {
    for (const char *options : {"%D", "%0:1R%D", "%X"}) {
        testing::internal::CaptureStderr();
        const Bytes got = colorize({0, 1}, 2, options);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, Bytes(6, 7)) << options;
        EXPECT_EQ(err, "make_view(): option not yet supported!\n") << options;
    }
    std::vector<float> points = {1, 2, 3, 4, 5}, empty;
    std::vector<unsigned char> two(2), six(6, 9);
    const struct {
        std::vector<float> *vec;
        std::vector<unsigned char> *rgb;
        const char *type, *text;
    } cases[] = {
        {&points, &two, "badarg:value", "colorize(): arg #2 (2) holds no rgb triple!\n"},
        {&points, &six, "badarg:array:dim",
         "colorize(): dim of arg #1 (5) not integral multiple of nr of points (= dimof(arg "
         "#2)/3 =2))\n"},
        {&empty, &six, "badarg:array:dim",
         "colorize(): dim of arg #1 (0) not integral multiple of nr of points (= dimof(arg "
         "#2)/3 =2))\n"},
    };
    for (const auto &c : cases) {
        Call call;
        call.a(*c.vec).a(*c.rgb).none();
        const Thrown t = thrown([&] { ___colorize(call.dims(), call.argv()); });
        EXPECT_EQ(t.type, c.type) << c.text;
        EXPECT_EQ(t.text, c.text);
    }
    EXPECT_EQ(six, std::vector<unsigned char>(6, 9));
}

} // namespace

/* The draw_str unit in a plot window: its pins and first text, hot spots, kept texts on redraws, inverting colours and clears. */
#include "draw_units_fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using ruxtest::DrawUnitsTest;

/* Where each text was shown: the "x y M" before each "(text) show". */
std::vector<std::pair<float, std::string>> shown(const std::string &ps) {
    std::vector<std::pair<float, std::string>> out;
    std::istringstream in(ps);
    std::string line;
    float x = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        float a = 0, b = 0;
        std::string op;
        if (words >> a >> b >> op && op == "M") x = a;
        const size_t open = line.find('('), close = line.rfind(") show");
        if (open == 0 && close != std::string::npos) out.push_back({x, line.substr(1, close - 1)});
    }
    return out;
}

TEST_F(DrawUnitsTest, TextsTakeTheirFirstWordAndHotSpot) {
    unitptr u = made(draw_str("target", "hello %B %a", ROOT));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->inp[0]->np, 2);
    EXPECT_EQ(std::string(static_cast<char *>(get_adr(u->inp[1]->p[1]))).rfind("hello", 0), 0u);
    EXPECT_EQ(pin_of(u, 1, 0), 1) << "the colour of the new drawing context";
    EXPECT_EQ(pin_of(u, 2, 0), 1) << "control pin";
    pin_of(u, 0, 0) = 1;
    pin_of(u, 0, 1) = 1;
    float px = 0;
    dat_to_pix2f(1, 1, &px, nullptr, data(target_)->scaling);
    struct Case {
        float spot;
        bool left_of_point, right_of_point; /* where the text starts */
    } spots[] = {{12, true, false}, {8, true, false}, {-3, false, true}, {0, false, true}};
    for (const Case &c : spots) {
        SCOPED_TRACE(c.spot);
        pin_of(u, 1, 2) = c.spot;
        const auto texts = shown(postscript([&] { exec_draw_str(u); }));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].first < px - 10, c.left_of_point) << texts[0].first << " " << px;
        EXPECT_EQ(texts[0].first > px, c.right_of_point) << texts[0].first << " " << px;
    }
    /* "B" kept all four */
    EXPECT_EQ(shown(postscript([&] { ctrl_draw_str(RUX_CTRL_REDRAW_OWN, u); })).size(), 4u);
    pin_of(u, 2, 0) = 0; /* off */
    EXPECT_TRUE(shown(postscript([&] { exec_draw_str(u); })).empty());

    clear_diag();
    unitptr flat = made(draw_str("target", "%2D", ROOT));
    EXPECT_NE(diag().find("illegal option: >>>%2D"), std::string::npos) << diag();
    EXPECT_EQ(flat->inp[0]->np, 2);
    unitptr deep = made(draw_str("target", "%3D", ROOT));
    EXPECT_EQ(deep->inp[0]->np, 3);
}

TEST_F(DrawUnitsTest, WithoutBufferingARedrawWritesTheLastTextOnly) {
    unitptr u = made(draw_str("target", "%a", ROOT));
    const char *words[] = {"one", "two", "three"};
    for (const char *w : words) {
        RuxInpStrCpy(u, 1, 1, w);
        exec_draw_str(u);
    }
    std::vector<std::string> ours;
    for (const auto &t : shown(postscript([&] { ctrl_plot_xy(W_REDRAW, target_); })))
        if (t.second == "one" || t.second == "two" || t.second == "three") ours.push_back(t.second);
    EXPECT_EQ(ours, std::vector<std::string>{"three"}) << "the frame's labels aside";
}

TEST_F(DrawUnitsTest, InvertingTextsEraseTheLastInTheirColours) {
    unitptr t = made(draw_str("target", "x %0I %a", ROOT));
    pin_of(t, 1, 0) = 2; /* plot colour 2 is window colour 1 */
    const std::string first = postscript([&] { exec_draw_str(t); });
    /* the colour commands the PostScript route writes for 10 and 11 */
    const auto command = [&](int colour) {
        const std::string ps = postscript([&] { rux_color(colour); });
        const size_t at = ps.rfind(" C");
        return ps.substr(at, ps.find_first_of(" \n", at + 1) - at);
    };
    const size_t c10 = first.find(command(10)), c11 = first.find(command(11), c10 + 1);
    ASSERT_NE(c10, std::string::npos) << first << command(10);
    ASSERT_NE(c11, std::string::npos) << first << command(11);
    EXPECT_LT(c10, c11);
    EXPECT_EQ(shown(first).size(), 2u);
    /* the next one first writes the last again (its colour, then colour 10) */
    const std::string second = postscript([&] { exec_draw_str(t); });
    EXPECT_EQ(shown(second).size(), 4u);

    /* on the screen: after several steps exactly one text stays */
    unitptr s = made(draw_str("target", "W %I %a", ROOT));
    pin_of(s, 0, 0) = 2;
    pin_of(s, 0, 1) = 2;
    exec_draw_str(s);
    const int once = lit_data(1.5f, 1.0f, 4.5f, 3.5f);
    EXPECT_GT(once, 0);
    exec_draw_str(s);
    exec_draw_str(s);
    EXPECT_EQ(lit_data(1.5f, 1.0f, 4.5f, 3.5f), once);
}

TEST_F(DrawUnitsTest, ClearsOfTexts) {
    unitptr u = made(draw_str("target", "W %a", ROOT));
    pin_of(u, 0, 0) = 2;
    pin_of(u, 0, 1) = 2;
    /* an empty unit asks for no redraw: a mark drawn outside the plot stays */
    rux_get_graphics();
    exec_draw_str(u);
    ASSERT_GT(lit_data(1.5f, 1.0f, 4.5f, 3.5f), 0);
    ctrl_draw_str(RESET, u); /* forgets without clearing */
    EXPECT_GT(lit_data(1.5f, 1.0f, 4.5f, 3.5f), 0);
    ctrl_draw_str(W_CLEAR, u); /* nothing kept: no redraw */
    EXPECT_GT(lit_data(1.5f, 1.0f, 4.5f, 3.5f), 0);
    exec_draw_str(u);
    ctrl_draw_str(W_CLEAR, u); /* the plot redraws without it */
    EXPECT_EQ(lit_data(1.5f, 1.0f, 4.5f, 3.5f), 0);
    rux_release_graphics();

    clear_diag();
    EXPECT_EQ(draw_str("target", "", nullptr), nullptr);
    EXPECT_NE(diag().find("draw_str"), std::string::npos) << diag();
}

} // namespace

/* Pure drawing geometry: wire points, frame cuts, pin colours, title lines
 * and first-word labels. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icons/icon_geometry.h"
#include "unit_fixture.h"

namespace {

using vyr::Point;

class IconGeometry : public ruxtest::UnitTest {};

TEST_F(IconGeometry, DefaultWireHasStubsAndCutCorners) {
    /* source left of destination; verticals at 100 and 140, middle at y 50 */
    const float shape[3] = {120, 50, 20};
    const float r = 4.5f;
    Point p[12];
    vyr::wire_points(0, 0, 300, 120, shape, r, p);
    const Point expect[12] = {{0, 0},      {15, 0},        {95.5f, 0},   {100, 4.5f},
                              {100, 45.5f}, {104.5f, 50},  {135.5f, 50}, {140, 54.5f},
                              {140, 115.5f}, {144.5f, 120}, {285, 120},   {300, 120}};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(p[i].x, expect[i].x) << "point " << i + 1;
        EXPECT_FLOAT_EQ(p[i].y, expect[i].y) << "point " << i + 1;
    }
    /* going down and to the left mirrors the cuts */
    const float back[3] = {120, 50, -20};
    vyr::wire_points(300, 120, 0, 0, back, r, p);
    EXPECT_FLOAT_EQ(p[2].x, 144.5f);
    EXPECT_FLOAT_EQ(p[3].y, 115.5f);
    EXPECT_FLOAT_EQ(p[5].x, 135.5f);
    EXPECT_FLOAT_EQ(p[6].x, 104.5f);
    EXPECT_FLOAT_EQ(p[7].y, 45.5f);
    EXPECT_FLOAT_EQ(p[9].x, 95.5f);
}

TEST_F(IconGeometry, DestinationNearSecondVerticalEndsInDiagonal) {
    const float shape[3] = {120, 50, 20};
    Point p[12];
    vyr::wire_points(0, 0, 142, 120, shape, 4.5f, p); /* x1 within r of xb = 140 */
    EXPECT_FLOAT_EQ(p[9].x, 142 - 15.0f);
    EXPECT_FLOAT_EQ(p[10].x, 127.0f);
    EXPECT_FLOAT_EQ(p[8].x, 140.0f);
    /* flat wire: no corner cuts in y */
    vyr::wire_points(0, 50, 300, 50, shape, 4.5f, p);
    EXPECT_FLOAT_EQ(p[3].y, 50);
    EXPECT_FLOAT_EQ(p[4].y, 50);
    EXPECT_FLOAT_EQ(vyr::wire_corner_cut(2.0f), 4.5f + 0.000005f);
}

TEST_F(IconGeometry, FrameSidesStopAtIcons) {
    struct Case {
        vyr::Side side;
        float ix, iy;
        float a, b;
    } cases[] = {
        /* left side at x 0 through the middle of an icon whose bottom is at 100 */
        {{true, 0, 0, 300}, -40, 100, 0, 100},
        /* icon reaching over the start of the side: the side starts above it */
        {{true, 0, 50, 300}, -40, 0, 80, 300},
        /* icon spanning the whole side: uncut */
        {{true, 0, 10, 60}, -40, 0, 10, 60},
        /* icon beside the side: uncut; touching edges do not count */
        {{true, 0, 0, 300}, 0, 100, 0, 300},
        {{true, 0, 0, 300}, -80, 100, 0, 300},
        /* horizontal side */
        {{false, 200, 0, 400}, 150, 160, 0, 150},
        {{false, 200, 100, 400}, 50, 160, 130, 400},
    };
    for (const Case &c : cases) {
        vyr::Side s = c.side;
        vyr::cut_side(s, c.ix, c.iy);
        EXPECT_FLOAT_EQ(s.a, c.a) << c.ix << "," << c.iy;
        EXPECT_FLOAT_EQ(s.b, c.b) << c.ix << "," << c.iy;
    }
}

TEST_F(IconGeometry, PinAndFieldColours) {
    struct Case {
        char type;
        const char *name;
        bool dynamic;
        int colour;
    } cases[] = {{'s', nullptr, false, 3},     {'f', nullptr, false, 1},
                 {'i', nullptr, false, 2},     {'c', nullptr, false, 4},
                 {'t', nullptr, false, 5},     {'v', "any", false, -5},
                 {'<', "F", true, 10001},      {'<', "I", true, 10002},
                 {'<', "C", true, 10004},      {'<', "point", false, -5},
                 {'x', nullptr, false, 0}};
    for (const Case &c : cases) EXPECT_EQ(vyr::pin_color(c.type, c.name, c.dynamic), c.colour) << c.type;
    clear_diag();
    EXPECT_EQ(vyr::pin_color('<', "Q", true), 0);
    EXPECT_NE(diag().find("VyrPinColor: illegal type name!"), std::string::npos) << diag();

    EXPECT_EQ(vyr::field_color(0, "", nullptr, nullptr), 0);
    EXPECT_EQ(vyr::field_color(3, "sss", nullptr, nullptr), 3);
    EXPECT_EQ(vyr::field_color(1, "f", nullptr, nullptr), 1);
    EXPECT_EQ(vyr::field_color(2, "si", nullptr, nullptr), 7); /* mixed */
    const char *names[] = {"F", "I"};
    const bool dyn[] = {true, true};
    EXPECT_EQ(vyr::field_color(2, "<<", names, dyn), 7);
    const char *same[] = {"F", "F"};
    EXPECT_EQ(vyr::field_color(2, "<<", same, dyn), 10001);
}

std::vector<std::string> lines_of(const char *text) {
    vyr::TitleLine l[20];
    const int n = vyr::split_title(text, l, 20);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(text + l[i].start, static_cast<size_t>(l[i].length));
    return out;
}

TEST_F(IconGeometry, TitleLines) {
    using V = std::vector<std::string>;
    struct Case {
        const char *text;
        V lines;
    } cases[] = {
        {"CON|TAINER", {"CON", "TAINER"}},
        {"plot", {"plot"}},
        {"plot_xy", {"plot", "xy"}},
        {"in-out", {"in", "out"}},
        /* a colon is kept; the next break lies 8 or more after the line start */
        {"AREA:rect_angle", {"AREA:", "rect", "angle"}},
        /* the next break less than 8 after the line start ends the line there */
        {"a_b_longword", {"a_b", "longword"}},
        {"ab:c|defghij", {"ab:c", "defghij"}},
        /* a short rest after a soft break stays whole when not on the first line */
        {"first|ab_cd", {"first", "ab_cd"}},
        {"ab_cd", {"ab", "cd"}},
        /* leading underscores are no break points */
        {"__init", {"__init"}},
        {"_my_plot", {"_my", "plot"}},
        {"end|", {"end"}},
    };
    for (const Case &c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text;
}

TEST_F(IconGeometry, FirstWordLabels) {
    char label[20];
    EXPECT_EQ(vyr::first_word_label("  abcdefghijklmnopqrstuvwxy second", label), 1);
    EXPECT_STREQ(label, "abcdefghijklmnopq..");
    EXPECT_EQ(vyr::first_word_label("abcdefghijklmnopqrs", label), 0);
    EXPECT_STREQ(label, "abcdefghijklmnopqrs");
    EXPECT_EQ(vyr::first_word_label("word   ", label), 0);
    EXPECT_STREQ(label, "word");
    EXPECT_EQ(vyr::first_word_label("", label), 0);
    EXPECT_STREQ(label, "");
}

TEST_F(IconGeometry, FieldMarksSitInTheirSlots) {
    float box[4], step;
    vyr::field_mark(100, 200, 2, 0, false, box, &step);
    EXPECT_FLOAT_EQ(step, 40);
    EXPECT_FLOAT_EQ(box[0], 101.5f);
    EXPECT_FLOAT_EQ(box[2], 109.5f);
    EXPECT_FLOAT_EQ(box[1], 200 + 80 - 22.5f);
    EXPECT_FLOAT_EQ(box[3], 200 + 80 - 17.5f);
    vyr::field_mark(100, 200, 2, 1, true, box, &step);
    EXPECT_FLOAT_EQ(box[0], 171.5f);
    EXPECT_FLOAT_EQ(box[1], 200 + 80 - 62.5f);
}

} // namespace

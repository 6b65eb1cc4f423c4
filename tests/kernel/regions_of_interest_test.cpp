/* Regions of interest: covering rectangles at producers, regions passed to
 * readers, clamping and the reports on fields that cannot carry them. */
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using Region = std::vector<int>;

Region region_of(field *f) { return {f->roi[0], f->roi[1], f->roi[2], f->roi[3]}; }

std::string &printed() {
    static std::string text;
    return text;
}

int capture_stdout(const char *format, va_list ap) {
    char buffer[256];
    const int n = vsnprintf(buffer, sizeof buffer, format, ap);
    printed() += buffer;
    return n;
}

/* A producer of a 10 x 10 image read by two consumers. */
class Regions : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        producer = image_unit(RUX_OUT);
        a = image_unit(RUX_INP);
        b = image_unit(RUX_INP);
        ASSERT_EQ(join_pq(a->inp[0]->p[0], producer->out[0]->p[0]), 1);
        ASSERT_EQ(join_pq(b->inp[0]->p[0], producer->out[0]->p[0]), 1);
        for (field *f : {producer->out[0], a->inp[0], b->inp[0]})
            ASSERT_EQ(rux_init_roi(10, 10, f), 1);
        printed().clear();
        old_printer = rux_set_vprintf(capture_stdout);
    }
    void TearDown() override {
        rux_set_vprintf(old_printer);
        RuxTest::TearDown();
    }
    unitptr image_unit(int side) {
        unitptr u = primitive_unit(side, RUX_FLOAT, 100, RUX_HOST, ROOT);
        EXPECT_NE(u, nullptr);
        return u;
    }
    field *out() { return producer->out[0]; }
    unitptr producer = nullptr, a = nullptr, b = nullptr;
    RuxVPrintfFn old_printer = nullptr;
};

TEST_F(Regions, ProducerCoversWhatAllConsumersNeed) {
    const struct {
        Region ra, rb, cover;
    } cases[] = {
        {{1, 1, 3, 3}, {6, 6, 2, 2}, {1, 1, 7, 7}},
        {{0, 5, 2, 2}, {5, 0, 3, 2}, {0, 0, 8, 7}}, /* disjoint: one left, one below */
        {{2, 2, 4, 4}, {3, 3, 1, 1}, {2, 2, 4, 4}}, /* one inside the other */
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set_restriction(c.ra[0], c.ra[1], c.ra[2], c.ra[3], in_0, a), 1);
        EXPECT_EQ(set_restriction(c.rb[0], c.rb[1], c.rb[2], c.rb[3], in_0, b), 1);
        EXPECT_EQ(region_of(a->inp[0]), c.ra);
        EXPECT_EQ(region_of(b->inp[0]), c.rb);
        EXPECT_EQ(region_of(out()), c.cover);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Regions, ProducerRegionPassesToItsReaders) {
    EXPECT_EQ(rux_set_roi(4, 3, 2, 1, out()), 1);
    for (field *f : {out(), a->inp[0], b->inp[0]}) EXPECT_EQ(region_of(f), (Region{4, 3, 2, 1}));
    int x, y, dx, dy;
    EXPECT_EQ(get_restriction(&x, &y, &dx, &dy, in_0, b), 1);
    EXPECT_EQ((Region{x, y, dx, dy}), (Region{4, 3, 2, 1}));
}

TEST_F(Regions, OversizedRegionIsClampedToTheImage) {
    const struct {
        Region asked, kept;
    } cases[] = {
        {{5, 5, 100, 100}, {5, 5, 5, 5}},
        {{-3, -3, 4, 4}, {0, 0, 4, 4}},
        {{20, 20, 5, 5}, {9, 9, 1, 1}},
        {{2, 2, -1, -1}, {2, 2, 0, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set_restriction(c.asked[0], c.asked[1], c.asked[2], c.asked[3], out_0, producer),
                  1);
        EXPECT_EQ(region_of(out()), c.kept);
    }
}

TEST_F(Regions, FieldsThatCannotCarryARegionAreRefused) {
    unitptr s = primitive_unit(RUX_INP, 3, RUX_INP, RUX_FLOAT, 12, RUX_HOST, ROOT);
    ASSERT_NE(s, nullptr);
    const Region scalar_before = region_of(s->inp[0]);
    EXPECT_EQ(set_restriction(0, 0, 1, 1, in_0, s), -1);
    EXPECT_NE(diag().find("(routine set_restriction):\n   specified field (arg 5) is not "
                          "restrictable!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(region_of(s->inp[0]), scalar_before);

    clear_diag();
    EXPECT_EQ(set_restriction(0, 0, 1, 1, in_1, s), -1); /* packed, no width */
    EXPECT_NE(diag().find("specified field (arg 5) has uninitialized width!"), std::string::npos);
    EXPECT_EQ(printed(), "iErrcode: -1\niErrcode: -2\n");

    clear_diag();
    int x = -9;
    EXPECT_EQ(get_restriction(&x, &x, &x, &x, in_1, s), -1);
    EXPECT_EQ(set_restriction(0, 0, 1, 1, in_5, s), -1);
    EXPECT_EQ(set_restriction(0, 0, 1, 1, in_0, nullptr), -1);
    EXPECT_NE(diag().find("argument 5 has improper value!"), std::string::npos);
    EXPECT_NE(diag().find("argument 6 has improper value!"), std::string::npos);
    EXPECT_EQ(x, -9);
}

TEST_F(Regions, RectangleSizesAndImageQueries) {
    unitptr s = primitive_unit(RUX_INP, RUX_FLOAT, 100, RUX_INP, 4, RUX_HOST, ROOT);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(set_field_rectangular(11, 10, in_0, s), -1); /* 110 > 100 */
    EXPECT_EQ(set_field_rectangular(0, 10, in_0, s), -1);
    EXPECT_NE(diag().find("incompatible rectangle size!"), std::string::npos);
    EXPECT_EQ(set_field_rectangular(2, 2, in_1, s), -1);
    EXPECT_NE(diag().find("argument 3 has improper value!"), std::string::npos);

    clear_diag();
    int x, y, dx, dy, w = -1, h = -1;
    EXPECT_EQ(rux_get_roi(&x, &y, &dx, &dy, &w, &h, s->inp[0]), 0);
    EXPECT_NE(diag().find("input field 0 of unit " + std::string(s->name) +
                          ": image of zero width!\n[possibly missing rux_init_roi() call"),
              std::string::npos)
        << diag();

    clear_diag();
    ASSERT_EQ(set_field_rectangular(30, 3, in_0, s), 1);
    EXPECT_EQ(rux_get_roi(&x, &y, &dx, &dy, &w, &h, s->inp[0]), 1);
    EXPECT_NE(diag().find("inconsistent image size: image of 100 pixels cannot have width 30!"),
              std::string::npos)
        << diag();
    EXPECT_EQ((Region{x, y, dx, dy, w, h}), (Region{0, 0, 30, 3, 30, 3}));
}

TEST_F(Regions, ReaderWithoutWidthIsLeftOutWithAWarning) {
    unitptr c = image_unit(RUX_INP);
    ASSERT_EQ(join_pq(c->inp[0]->p[0], out()->p[0]), 1);
    ASSERT_EQ(rux_set_roi(0, 0, 10, 10, b->inp[0]), 1);
    ASSERT_EQ(rux_set_roi(1, 1, 2, 2, a->inp[0]), 1);
    EXPECT_NE(diag().find("(in \"set_restriction\"):\ninput field ? of unit " +
                          std::string(c->name) + " has uninitialized width!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(region_of(out()), (Region{0, 0, 10, 10}));
}

} // namespace

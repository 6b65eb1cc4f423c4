/* The voronoi_unit: its outputs as operands see them, the control, the
 * operand count, creation errors and runs on two threads at once. */
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "diag_capture.h"

namespace {

/* The six output pairs as one operand exec saw them. */
struct Seen {
    float v[12];
};

thread_local std::vector<Seen> tSeen;

int record_inputs(unitptr u) {
    Seen s;
    for (int f = 0; f < 6; ++f)
        for (int p = 0; p < 2; ++p) s.v[2 * f + p] = *static_cast<float *>(u->inp[f]->p[p]->adr);
    tSeen.push_back(s);
    return 0;
}

class VoronoiUnit : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        tSeen.clear();
    }

    /* A unit over the given points in host, with one recording operand
     * joined to its six outputs. */
    static unitptr make(const std::vector<float> &pts, const char *options, int operands,
                        unitptr host, int per_point = 2) {
        const int n = static_cast<int>(pts.size()) / per_point;
        unitptr v = voronoi_unit(operands, n, const_cast<char *>(options), host);
        if (v == nullptr) return nullptr;
        std::memcpy(v->inp[0]->p[0]->adr, pts.data(), pts.size() * sizeof(float));
        int in[7] = {6, 2, 2, 2, 2, 2, 2};
        int out[1] = {0};
        unitptr op = primitive_unit1(in, out, host);
        op->exec = record_inputs;
        for (int f = 0; f < 6; ++f) EXPECT_EQ(joinfields(v, op, out_[f], in_[f]), 1);
        return v;
    }
};

TEST_F(VoronoiUnit, OperandSeesEachPairAsListed) {
    /* A right triangle: every edge ends at the circumcentre (0.5, 0.5). */
    const std::vector<float> pts = {0, 0, 1, 0, 0, 1};
    unitptr v = make(pts, "", 1, ROOT);
    ASSERT_NE(v, nullptr) << diag();
    EXPECT_EQ(std::string(v->name).rfind("voronoi_unit#", 0), 0u) << v->name;
    ASSERT_EQ(exec_unit(ROOT), 0) << diag();
    ASSERT_EQ(tSeen.size(), 3u); /* once per pair, from the higher index */
    const float pairs[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < 3; ++i) {
        const float *s = tSeen[i].v;
        const int k = static_cast<int>(s[0]), j = static_cast<int>(s[1]);
        EXPECT_EQ(s[0], pairs[i][0]);
        EXPECT_EQ(s[1], pairs[i][1]);
        EXPECT_EQ(s[2], pts[2 * k]);
        EXPECT_EQ(s[3], pts[2 * k + 1]);
        EXPECT_EQ(s[4], pts[2 * j]);
        EXPECT_EQ(s[5], pts[2 * j + 1]);
        EXPECT_TRUE((s[10] == 1 && s[11] == 0) || (s[10] == 0 && s[11] == 2)) << i;
        const float *cut = s[10] == 1 ? s + 6 : s + 8;
        EXPECT_NEAR(cut[0], 0.5, 1e-6);
        EXPECT_NEAR(cut[1], 0.5, 1e-6);
    }
    /* The queue walk passed the operand over: it ran for the pairs only. */
    tSeen.clear();
    ASSERT_EQ(exec_unit(ROOT), 0);
    EXPECT_EQ(tSeen.size(), 3u);
}

TEST_F(VoronoiUnit, OptionsChooseBothSidesAndWeights) {
    struct Case {
        const char *options;
        std::vector<float> pts;
        int per_point;
        size_t calls;
    } cases[] = {
        {"%D", {0, 0, 1, 0, 0, 1}, 2, 6},
        {"%W", {1, 0, 0, 3, 4, 0}, 3, 1},
        {"%D%W", {1, 0, 0, 3, 4, 0}, 3, 2},
    };
    for (const Case &c : cases) {
        tSeen.clear();
        unitptr v = make(c.pts, c.options, 1, ROOT, c.per_point);
        ASSERT_NE(v, nullptr) << diag();
        EXPECT_EQ(exec_voronoi_unit(v), 0);
        EXPECT_EQ(tSeen.size(), c.calls) << c.options;
        if (c.per_point == 3) { /* weights 1 and 3: the edge at three quarters */
            for (const Seen &s : tSeen) EXPECT_NEAR(s.v[6], 3.0, 1e-4) << c.options;
        }
        remove_unit(v->succ);
        remove_unit(v);
    }
}

TEST_F(VoronoiUnit, ControlZeroRunsNothingAndDisablesTheOperands) {
    unitptr v = make({0, 0, 1, 0}, "", 1, ROOT);
    ASSERT_NE(v, nullptr);
    *v->ctl = 0;
    EXPECT_EQ(exec_voronoi_unit(v), 0);
    EXPECT_TRUE(tSeen.empty());
    EXPECT_EQ(v->succ->flags & (UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT),
              UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
}

TEST_F(VoronoiUnit, OperandCountPastTheQueueStopsAtItsEnd) {
    unitptr v = make({0, 0, 1, 0}, "", 5, ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(exec_voronoi_unit(v), 0);
    EXPECT_EQ(tSeen.size(), 1u);
}

TEST_F(VoronoiUnit, RepeatedExecsLeaveNoRecords) {
    unitptr v = make({0, 0, 1, 0, 0, 1, 1, 1, 0.5f, 0.5f}, "%D", 1, ROOT);
    ASSERT_NE(v, nullptr);
    const auto *data = *static_cast<voronoi_data **>(v->vq->data);
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(exec_voronoi_unit(v), 0);
        for (int k = 0; k < data->n; ++k) EXPECT_EQ(data->lists[k], nullptr);
    }
    EXPECT_EQ(tSeen.size(), 3u * 16u);
}

TEST_F(VoronoiUnit, OnePointRunsNoOperand) {
    unitptr v = make({0.5f, 0.5f}, "", 1, ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(exec_unit(ROOT), 0);
    EXPECT_TRUE(tSeen.empty());
}

TEST_F(VoronoiUnit, CreationRefusesBadHostAndCount) {
    EXPECT_EQ(voronoi_unit(1, 3, const_cast<char *>(""), nullptr), nullptr);
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(voronoi_unit(1, INT_MIN, const_cast<char *>("%W"), ROOT), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos) << diag();
    EXPECT_EQ(ROOT->first, nullptr);
    /* No points: an open input field, and exec has nothing to do. */
    unitptr v = voronoi_unit(1, 0, nullptr, ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(exec_voronoi_unit(v), 0);
}

TEST_F(VoronoiUnit, UnitsOnTwoThreadsKeepTheirOwnPairs) {
    /* Each thread runs its own unit; every pair its operand sees must come
     * from its own point set (x below 1, or x from 10). */
    unitptr units[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<float> pts;
        for (int i = 0; i < 40; ++i)
            pts.insert(pts.end(), {10.0f * t + (i % 7) * 0.13f, (i * 11 % 17) * 0.05f});
        units[t] = make(pts, "%D", 1, ROOT);
        ASSERT_NE(units[t], nullptr);
    }
    int foreign[2] = {0, 0};
    size_t calls[2] = {0, 0};
    auto work = [&](int t) {
        for (int run = 0; run < 20; ++run) exec_voronoi_unit(units[t]);
        for (const Seen &s : tSeen) foreign[t] += (s.v[2] >= 5) != (t == 1);
        calls[t] = tSeen.size();
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(foreign[0] + foreign[1], 0);
    EXPECT_GT(calls[0], 0u);
    EXPECT_GT(calls[1], 0u);
}

} // namespace

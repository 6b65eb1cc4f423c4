/* Utility units: counter wrap and reset, the one-shot operator, the sleep unit's flush, interleaving splitters and mergers, and host paths. */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;

class UtilityUnits : public RoutingTest {
protected:
    static std::string text_of(unitptr u) {
        return static_cast<const char *>(u->out[0]->p[0]->adr);
    }
    /* Input then output field dimensions. */
    static std::vector<int> dims_of(unitptr u) {
        std::vector<int> d = dims(u->inp, u->ninp);
        const std::vector<int> out = dims(u->out, u->nout);
        d.insert(d.end(), out.begin(), out.end());
        return d;
    }
};

TEST_F(UtilityUnits, CounterAddsItsIncrementAndWrapsPastTheModulus) {
    const struct {
        int modulus;
        float increment;
        Floats counts;
    } cases[] = {
        {5, 1, {1, 2, 3, 4, 0, 1}},
        {5, 2, {2, 4, 6, 8, 0, 2}},
        {0, 3, {3, 6, 9, 12}},
        {4, 0, {0, 0}}, /* a zero increment changes nothing */
    };
    for (const auto &c : cases) {
        unitptr u = counter(c.modulus, ROOT);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(in0(u), 1.0f); /* the increment starts at 1 */
        in0(u) = c.increment;
        Floats seen;
        for (size_t k = 0; k < c.counts.size(); ++k) {
            exec_unit(u);
            seen.push_back(out0(u));
        }
        EXPECT_EQ(seen, c.counts) << "modulus " << c.modulus << " increment " << c.increment;
    }
}

TEST_F(UtilityUnits, CounterResetsToZero) {
    unitptr u = counter(0, ROOT);
    exec_unit(u);
    exec_unit(u);
    ctrl_unit(INIT, u);
    EXPECT_EQ(out0(u), 2.0f); /* only RESET clears it */
    ctrl_unit(RESET, u);
    EXPECT_EQ(out0(u), 0.0f);
}

/* The count goes into the counter's data section after the increment:
 * a fresh counter loading it goes on from there; a section without it (an
 * older file) keeps the count; a reader of the default contents alone
 * passes over it; an unreadable count is reported and changes nothing. */
TEST_F(UtilityUnits, CounterKeepsItsCountAcrossSaveAndLoad) {
    auto saved = [](unitptr u) {
        FILE *fp = tmpfile();
        EXPECT_EQ(save_unit(fp, u), 0);
        std::string text(static_cast<size_t>(ftell(fp)), '\0');
        rewind(fp);
        text.resize(fread(text.data(), 1, text.size(), fp));
        fclose(fp);
        return text;
    };
    auto loaded = [](const std::string &text, unitptr u) {
        FILE *fp = tmpfile();
        fputs(text.c_str(), fp);
        rewind(fp);
        const int rc = load_unit(fp, u);
        fclose(fp);
        return rc;
    };
    unitptr u = counter(0, ROOT);
    in0(u) = 2.0f;
    exec_unit(u);
    exec_unit(u);
    const std::string text = saved(u);
    const size_t tag = text.find("\ncount[1]:   4.00000000e+00\n");
    ASSERT_NE(tag, std::string::npos) << text;

    unitptr fresh = counter(0, ROOT);
    EXPECT_EQ(loaded(text, fresh), 0);
    EXPECT_EQ(out0(fresh), 4.0f);
    EXPECT_EQ(in0(fresh), 2.0f);
    exec_unit(fresh);
    EXPECT_EQ(out0(fresh), 6.0f);

    std::string older = text;
    older.erase(tag, std::strlen("\ncount[1]:   4.00000000e+00\n"));
    EXPECT_EQ(loaded(older, fresh), 0);
    EXPECT_EQ(out0(fresh), 6.0f);

    unitptr plain = counter(0, ROOT);
    plain->load = rux_load0;
    EXPECT_EQ(loaded(text, plain), 0);
    EXPECT_EQ(in0(plain), 2.0f);
    EXPECT_EQ(out0(plain), 0.0f);
    EXPECT_EQ(diag(), "");

    std::string bad = text;
    bad.replace(bad.find("4.00000000e+00", tag), 14, "many");
    EXPECT_EQ(loaded(bad, fresh), 0);
    EXPECT_EQ(out0(fresh), 6.0f);
    EXPECT_NE(diag().find("unreadable count"), std::string::npos) << diag();
}

TEST_F(UtilityUnits, OneShotRunsItsOperandsOnceUntilReset) {
    unitptr c = container();
    unitptr once = one_op(2, nullptr, c);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(*once->ctl, 1.0f);
    probe("a", c);
    probe("b", c);
    probe("after", c);
    EXPECT_EQ(exec_unit(c), 0);
    EXPECT_EQ(calls(), "a b after");
    EXPECT_EQ(out0(once), 1.0f);
    exec_unit(c);
    EXPECT_EQ(calls(), "a b after after");
    for (int mode : {RESET, INIT}) {
        log().clear();
        ctrl_unit(mode, once);
        EXPECT_EQ(out0(once), 0.0f);
        exec_unit(c);
        exec_unit(c);
        EXPECT_EQ(calls(), "a b after after") << mode;
    }
    log().clear();
    ctrl_unit(RESET, once);
    *once->ctl = 0.0f; /* switched off: the operands are passed over */
    exec_unit(c);
    EXPECT_EQ(calls(), "after");
}

TEST_F(UtilityUnits, OneShotPassesUpAStopAndMarksItsOperands) {
    unitptr c = container();
    unitptr once = one_op(-3, nullptr, c);
    unitptr a = probe("a", c);
    unitptr b = probe("b", c);
    unitptr d = probe("d", c);
    on_exec(a, [](unitptr) { return -7; }); /* other failures do not end the run */
    on_exec(b, [](unitptr) { return RUX_RC_STOP_OK; });
    EXPECT_EQ(exec_one_op(once), RUX_RC_STOP_OK);
    EXPECT_EQ(calls(), "a b");
    for (unitptr o : {a, b, d}) EXPECT_TRUE(skips(o, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT)) << o->name;
}

int flushes = 0;

TEST_F(UtilityUnits, SleepFlushesTheDisplayOutsideThreadBoxesOnly) {
    void (*saved)(void) = rux_XFlush;
    rux_XFlush = [] { ++flushes; };
    unitptr box = thread_box(0, nullptr, 0, nullptr, ROOT);
    ASSERT_NE(box, nullptr);
    const struct {
        float seconds;
        unitptr host;
        int flushes;
    } cases[] = {{0.001f, ROOT, 1}, {-0.001f, ROOT, 0}, {0.0f, ROOT, 0}, {0.001f, box, 0}};
    for (const auto &c : cases) {
        flushes = 0;
        unitptr u = sleep_unit(c.seconds, c.host);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(in0(u), c.seconds);
        EXPECT_EQ(exec_sleep_unit(u), 0);
        EXPECT_EQ(flushes, c.flushes) << c.seconds;
    }
    rux_XFlush = saved;
}

TEST_F(UtilityUnits, SplitMultiDeinterleavesRecordsAndMergeMultiRebuildsThem) {
    const int dims[] = {1, 2};
    unitptr s = split_multi(2, 3, dims, ROOT);
    unitptr m = merge_multi(2, -3, dims, ROOT);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(dims_of(s), (std::vector<int>{9, 1, 3, 6}));
    EXPECT_EQ(dims_of(m), (std::vector<int>{3, 6, 1, -9}));
    const Floats records{1, 10, 11, 2, 20, 21, 3, 30, 31}; /* (x, y1, y2) three times */
    fill(s->inp[0], records);
    exec_unit(s);
    EXPECT_EQ(values(s->out[0]), (Floats{1, 2, 3}));
    EXPECT_EQ(values(s->out[1]), (Floats{10, 11, 20, 21, 30, 31}));
    fill(m->inp[0], values(s->out[0]));
    fill(m->inp[1], values(s->out[1]));
    exec_unit(m);
    EXPECT_EQ(values(m->out[0]), records);
    fill(s->inp[0], Floats(9, 0.0f));
    *s->ctl = 0.0f; /* off: the outputs keep their values */
    exec_unit(s);
    EXPECT_EQ(values(s->out[0]), (Floats{1, 2, 3}));
}

TEST_F(UtilityUnits, InterleavingWithoutDimsTakesOneElementPerPiece) {
    unitptr s = split_multi(3, 2, nullptr, ROOT);
    ASSERT_NE(s, nullptr);
    fill(s->inp[0], {1, 2, 3, 4, 5, 6});
    exec_unit(s);
    EXPECT_EQ(values(s->out[0]), (Floats{1, 4}));
    EXPECT_EQ(values(s->out[2]), (Floats{3, 6}));
}

TEST_F(UtilityUnits, InterleavingRefusesBadRecordCountsAndHosts) {
    const struct {
        int m;
        unitptr host;
        bool made;
    } cases[] = {{0, ROOT, false},  {250, ROOT, false}, {-250, ROOT, false},
                 {249, ROOT, true}, {-1, ROOT, true},   {2, nullptr, false}};
    for (const auto &c : cases)
        for (auto make : {split_multi, merge_multi}) {
            clear_diag();
            unitptr u = make(1, c.m, nullptr, c.host);
            EXPECT_EQ(u != nullptr, c.made) << c.m;
            if (!c.made) {
                EXPECT_NE(diag().find("has improper value"), std::string::npos) << c.m;
            }
        }
}

TEST_F(UtilityUnits, MyPathNamesTheNamedHostsBeforeThePrefix) {
    unitptr a = container();
    name_unit(a, "a");
    unitptr b = container(a);
    name_unit(b, "b");
    unitptr unnamed = container();
    const struct {
        int levels;
        const char *prefix;
        unitptr host;
        const char *text;
    } cases[] = {
        {0, "x", b, "a:b:x"},    {2, "x", b, "a:b:x"},   {1, "x", b, "b:x"},
        {-1, " :x", b, "a:b:x"}, {0, nullptr, b, "a:b"}, {0, "x", unnamed, "x"},
        {0, "  :", unnamed, ""}, {3, ":", ROOT, ""},
    };
    for (const auto &c : cases) {
        unitptr u = my_path(c.levels, c.prefix, c.host);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::string(u->name).rfind("my_path#", 0), 0u) << u->name;
        EXPECT_EQ(text_of(u), c.text) << c.levels << " " << (c.prefix ? c.prefix : "(null)");
    }
}

TEST_F(UtilityUnits, MyPathFollowsARenameBeforeARun) {
    unitptr a = container();
    name_unit(a, "old");
    unitptr u = my_path(0, "x", a);
    name_unit(a, "new");
    EXPECT_EQ(text_of(u), "old:x");
    ctrl_unit(RUX_CTRL_BEFORE_RUN, u);
    EXPECT_EQ(text_of(u), "new:x");
    EXPECT_EQ(my_path(0, "x", nullptr), nullptr);
}

} // namespace

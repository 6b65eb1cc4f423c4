/* Deferred joins: waiting while a reference is unresolved, performed in
 * request order with the hosts the units had when they were asked for. */
#include <set>

#include "unit_fixture.h"

namespace {

std::set<unitptr> gUnresolved;

unitptr test_resolver(unitptr u) { return gUnresolved.count(u) != 0 ? u : nullptr; }

class DeferredJoins : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        gUnresolved.clear();
        rux_unresolved_reference_hook = test_resolver;
    }
    void TearDown() override {
        rux_immediate_join(); /* nothing may wait for the next test */
        rux_unresolved_reference_hook = nullptr;
        gUnresolved.clear();
        UnitTest::TearDown();
    }
};

TEST_F(DeferredJoins, UnresolvedReferenceHoldsThisAndEveryLaterJoin) {
    unitptr method = closed_unit({"s1"}, {"s1"});
    unitptr a = closed_unit({}, {"s1"});
    unitptr b = closed_unit({"s1"}, {});
    gUnresolved.insert(method);
    EXPECT_EQ(join(a, method, out_0, in_0, 0, 0), 1);
    EXPECT_EQ(w_of(in(method, 0, 0)), nullptr);
    gUnresolved.clear(); /* later joins wait all the same */
    EXPECT_EQ(joinfields(a, b, out_0, in_0), 1);
    EXPECT_EQ(join(method, b, out_0, in_0, 0, 0), 1); /* the later request wins */
    EXPECT_EQ(w_of(in(b, 0, 0)), nullptr);
    EXPECT_EQ(rux_immediate_join(), 1) << diag();
    EXPECT_EQ(w_of(in(method, 0, 0)), out(a, 0, 0));
    EXPECT_EQ(w_of(in(b, 0, 0)), out(method, 0, 0));
    /* The queue is empty and joins are made at once again. */
    EXPECT_EQ(rux_immediate_join(), 0);
    EXPECT_EQ(join(a, b, out_0, in_0, 0, 0), 1);
    EXPECT_EQ(w_of(in(b, 0, 0)), out(a, 0, 0));
}

TEST_F(DeferredJoins, JoinsAreJudgedWithTheHostsOfTheirRequest) {
    unitptr box = closed_container({}, {});
    unitptr method = closed_unit({"s1"}, {});
    unitptr a = closed_unit({}, {"s1"});
    gUnresolved.insert(method);
    EXPECT_EQ(join(a, method, out_0, in_0, 0, 0), 1);
    /* Moved away before the join is made: as siblings the join still holds. */
    ASSERT_EQ(rux_change_host0(method, box), 1);
    EXPECT_EQ(rux_immediate_join(), 1) << diag();
    EXPECT_EQ(w_of(in(method, 0, 0)), out(a, 0, 0));
    EXPECT_EQ(method->host, box);
    EXPECT_EQ(a->host, ROOT);
}

TEST_F(DeferredJoins, ResultIsThatOfTheLastJoinPerformed) {
    unitptr method = closed_unit({"s1"}, {});
    unitptr a = closed_unit({}, {"s1"});
    gUnresolved.insert(method);
    EXPECT_EQ(join(a, method, out_0, in_0, 0, 0), 1);
    EXPECT_EQ(join(a, method, out_0, in_0, 0, 4), 1); /* queued, refused later */
    EXPECT_EQ(rux_immediate_join(), -1);
    EXPECT_TRUE(said("illegal pin nr 4 specified (field has 1 pins)!")) << diag();
    EXPECT_EQ(w_of(in(method, 0, 0)), out(a, 0, 0)); /* the first was made */
}

TEST_F(DeferredJoins, UnitRemovedWhileWaitingIsReported) {
    unitptr method = closed_unit({"s1"}, {});
    unitptr a = closed_unit({}, {"s1"});
    gUnresolved.insert(method);
    EXPECT_EQ(join(a, method, out_0, in_0, 0, 0), 1);
    gUnresolved.clear();
    remove_unit(method);
    EXPECT_EQ(rux_immediate_join(), -1);
    EXPECT_TRUE(said("(routine join):\n   argument 2 has improper value!")) << diag();
    EXPECT_FALSE(connected(a->out[0]));
}

} // namespace

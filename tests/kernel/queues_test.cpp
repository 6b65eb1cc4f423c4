/* Queue order, walks along a queue and operand disabling. */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

class Queues : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        host = void_unit(RUX_HOST, ROOT);
        for (unitptr &u : units) u = primitive_unit(0, 0, host);
        for (int k = 0; k < 3; ++k) name_unit(units[k], std::string(1, char('a' + k)).c_str());
    }
    /* The names of the host's subunits in queue order, checking the links. */
    std::string order() {
        std::string out;
        unitptr prev = nullptr;
        for (unitptr s = host->first; s != nullptr; prev = s, s = s->succ) {
            EXPECT_EQ(s->pred, prev);
            out += s->name;
        }
        EXPECT_EQ(host->last, prev);
        return out;
    }
    unitptr host = nullptr;
    unitptr units[3] = {};
};

TEST_F(Queues, QueueUnitMovesAndReportsPositions) {
    EXPECT_EQ(order(), "abc");
    const int changes = glRuxQueueChanges;
    EXPECT_EQ(queue_unit(units[2], -1), 2); /* only reports */
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(queue_unit(units[2], 2), 2);
    EXPECT_EQ(glRuxQueueChanges, changes);
    EXPECT_EQ(queue_unit(units[2], 0), 2);
    EXPECT_EQ(order(), "cab");
    EXPECT_EQ(queue_unit(units[2], 99999), 0);
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(queue_unit(units[0], 1), 0);
    EXPECT_EQ(order(), "bac");
    EXPECT_GT(glRuxQueueChanges, changes);
    EXPECT_EQ(queue_unit(ROOT, 0), -2);
    unqueue(units[0]);
    EXPECT_EQ(order(), "bc");
    EXPECT_EQ(queue_unit(units[0], -1), -1); /* not queued: appended */
    EXPECT_EQ(order(), "bca");
    EXPECT_EQ(queue(units[0], -1), 3); /* obsolete form: positions from 1 */
    EXPECT_EQ(order(), "abc");
}

TEST_F(Queues, QueueUnitRefusesInvalidUnit) {
    def_unittype stale = {};
    EXPECT_EQ(queue_unit(&stale, 0), -1);
    EXPECT_NE(diag().find("(routine queue_unit)"), std::string::npos);
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos);
}

TEST_F(Queues, SuccessorWalks) {
    EXPECT_EQ(rux_successor_of(units[1], 0), units[1]);
    EXPECT_EQ(rux_successor_of(units[0], 2), units[2]);
    EXPECT_EQ(rux_successor_of(units[2], 1), nullptr);
    EXPECT_EQ(nth_successor_of(units[2], -2), units[0]);
    EXPECT_EQ(nth_successor_of(units[0], -1), nullptr);
    EXPECT_EQ(rux_successor_of(nullptr, 1), nullptr);
}

TEST_F(Queues, OperatorDisablesItsOperands) {
    units[0]->nops = 5; /* more than follow it */
    rux_disable_operands_of(units[0]);
    EXPECT_EQ(units[0]->flags & (UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT), 0u);
    for (int k : {1, 2})
        EXPECT_EQ(units[k]->flags & (UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT),
                  UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    units[1]->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    units[2]->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    units[1]->nops = 0;
    rux_disable_operands_of(units[1]);
    EXPECT_EQ(units[2]->flags & UNIT_SKIP_EXEC, 0u);
}

} // namespace

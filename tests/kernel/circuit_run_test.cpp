/* A circuit made through the creation calls runs through the walks, and
 * the library's end runs the registered teardown functions. */
#include <string>

#include "diag_capture.h"

namespace {

/* y = 2x, x being the previous unit's output (the first unit reads 1). */
int double_previous(unitptr u) {
    const float x = u->pred != nullptr ? *static_cast<float *>(u->pred->out[0]->p[0]->adr) : 1.0f;
    *static_cast<float *>(u->out[0]->p[0]->adr) = 2.0f * x;
    return 0;
}

int gTeardowns = 0;
void count_teardown() { ++gTeardowns; }

class CircuitRun : public ruxtest::RuxTest {};

TEST_F(CircuitRun, ChainOfUnitsRunsInQueueOrderAndEndsWithTeardown) {
    init_rux();
    unitptr host = void_unit(RUX_HOST, ROOT);
    ASSERT_NE(host, nullptr);
    unitptr units[4];
    for (unitptr &u : units) {
        u = primitive_unit(1, 1, 1, 1, host); /* one scalar in, one scalar out */
        ASSERT_NE(u, nullptr);
        u->exec = double_previous;
    }
    EXPECT_EQ(exec_unit(host), 0);
    EXPECT_EQ(*static_cast<float *>(units[3]->out[0]->p[0]->adr), 16.0f);
    EXPECT_EQ(adapt_unit(host), 0);
    EXPECT_EQ(init_unit(host), 0);
    EXPECT_EQ(rux_infer_thread_safety_for(host), 0); /* plain primitives are not safe */
    EXPECT_EQ(diag(), "");

    rux_register_fini_function(count_teardown);
    rux_fini();
    EXPECT_EQ(gTeardowns, 1);
}

} // namespace

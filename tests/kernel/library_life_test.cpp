/* The library's start and end: descriptors, roots, default slots, removal
 * order, teardown and one-time initialisation under threads. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using LibraryLife = ruxtest::RuxTest;

// A descriptor pairs a field index with a direction, 0 for inputs and 1 for outputs. The in_ and
// out_ tables reach indices beyond the separately named descriptors, and the control descriptors
// use negative directions so that they cannot be mistaken for ordinary fields.
TEST_F(LibraryLife, DescriptorsAndNaN) {
    EXPECT_EQ(in_7.idx, 7);
    EXPECT_EQ(in_7.dir, 0);
    EXPECT_EQ(out_9.idx, 9);
    EXPECT_EQ(out_9.dir, 1);
    EXPECT_EQ(Z_in.idx, 2);
    EXPECT_EQ(Y_out.dir, 1);
    EXPECT_EQ(in_[250].idx, 250);
    EXPECT_EQ(out_[250].dir, 1);
    EXPECT_EQ(CTL_in.idx, -1);
    EXPECT_EQ(CTL_in.dir, -2);
    EXPECT_EQ(EPS_in.dir, -3);
    EXPECT_TRUE(std::isnan(gfRuxNaN));
}

TEST_F(LibraryLife, RootsAndSparePins) {
    ASSERT_FALSE(is_not_unit(ROOT));
    ASSERT_FALSE(is_not_unit(SECRETROOT));
    // Only the prefix is compared; what follows the # is left open.
    EXPECT_EQ(std::strncmp(ROOT->name, "ROOT#", 5), 0);
    EXPECT_EQ(std::strncmp(SECRETROOT->name, "SECRETROOT#", 11), 0);
    EXPECT_EQ(ROOT->host, nullptr);
    EXPECT_EQ(ROOT->load, rux_load00);
    EXPECT_EQ(SECRETROOT->save, rux_save00);
    EXPECT_TRUE(is_container_unit(ROOT));
    ASSERT_NE(RUX_DUMMY_PIN, nullptr);
    ASSERT_NE(RUX_DUMMY_PIN1, nullptr);
    *static_cast<float *>(RUX_DUMMY_PIN->adr) = 1.0f; /* a writable cell */
    // Starting the library a second time must keep the existing root, since units already hang
    // from it.
    unitptr root = ROOT;
    init_rux();
    EXPECT_EQ(ROOT, root);
    EXPECT_EQ(ERRORS_FOUND, 0);
}

TEST_F(LibraryLife, DefaultBehavioursAreDistinctFunctions) {
    using Exec = int (*)(unitptr);
    const Exec execs[] = {rux_exec0, rux_exec_void_unit, rux_exec_container, rux_adapt0};
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) EXPECT_NE(execs[a], execs[b]) << a << " " << b;
    // The two have different types, so they are compared as plain addresses.
    EXPECT_NE(reinterpret_cast<void *>(rux_load00), reinterpret_cast<void *>(rux_save00));
    // The defaults must accept a null unit and return 0.
    EXPECT_EQ(rux_exec0(nullptr) + rux_ctrl0(INIT, nullptr) + rux_adapt0(nullptr), 0);
}

std::vector<std::string> gRemoved;

int logging_remove(unitptr u) {
    // The name is copied before the default removal runs, because u is no longer a valid unit
    // after it.
    gRemoved.emplace_back(u->name);
    return rux_remove0(u);
}

// Makes a container, so that further units can be hosted in it, and routes its removal through the
// log.
unitptr logged(unitptr host, const char *name) {
    unitptr u = void_unit(RUX_HOST, host);
    name_unit(u, name);
    u->remove = logging_remove;
    return u;
}

// The tree is x with a and d, and a with b and c. Subunits go before their host and siblings go in
// order of creation, which gives b, c, a, d, x.
TEST_F(LibraryLife, RemoveUnitTakesSubunitsFirst) {
    gRemoved.clear();
    unitptr x = logged(ROOT, "x");
    unitptr a = logged(x, "a");
    logged(a, "b");
    logged(a, "c");
    logged(x, "d");
    int v = 1;
    v_put(a, sizeof v, &v);
    // The trace goes to standard output, so it is switched on just for the captured call and off
    // again before the checks.
    TRACE_ON = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(remove_unit(x), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    TRACE_ON = 0;
    EXPECT_EQ(gRemoved, (std::vector<std::string>{"b", "c", "a", "d", "x"}));
    EXPECT_NE(out.find("remove_unit(x) sub-units first...\n"), std::string::npos);
    EXPECT_EQ(ROOT->first, nullptr);
    EXPECT_TRUE(is_not_unit(a));
}

TEST_F(LibraryLife, RemoveUnitRefusesRootAndStalePointers) {
    EXPECT_EQ(remove_unit(ROOT), -1);
    EXPECT_NE(diag().find("(routine remove_unit):\n   argument 1 has improper value!"),
              std::string::npos);
    unitptr u = primitive_unit(0, 0, ROOT);
    // From here on u is only a stale address; the second removal must recognise that and refuse
    // it.
    remove_unit(u);
    clear_diag();
    EXPECT_EQ(remove_unit(u), -1);
    EXPECT_FALSE(is_not_unit(ROOT));
}

TEST_F(LibraryLife, DefaultRemovalUnqueuesAndFreesData) {
    // Created before b and so first in ROOT's list; removing it must make b the head, with no
    // predecessor.
    unitptr a = primitive_unit(1, 2, 1, -3, ROOT);
    unitptr b = primitive_unit(0, 0, ROOT);
    int v = 4;
    v_put(a, sizeof v, &v);
    // A second entry, so that removal has more than one piece of data to deal with.
    v_put(a, sizeof v, &v);
    EXPECT_EQ(DELETE_DEFAULT(a), 0);
    EXPECT_EQ(ROOT->first, b);
    EXPECT_EQ(b->pred, nullptr);
    EXPECT_EQ(rux_current_unit() == a, false);
}

// The body runs in a child process, so ending the library there does not disturb other tests, and
// the outcome comes back as the exit code. Both logged units must go through their own remove
// routines, one under each root. The call is_not_unit(nullptr) has to stand first in its && chain,
// because it is what brings ROOT back.
TEST(LibraryLifeEnd, FiniRemovesEverythingAndInitStartsAgain) {
    EXPECT_EXIT(
        {
            init_rux();
            gRemoved.clear();
            logged(ROOT, "r");
            logged(SECRETROOT, "s");
            rux_fini();
            const bool ended = ROOT == nullptr && SECRETROOT == nullptr &&
                               RUX_DUMMY_PIN == nullptr && gRemoved.size() == 2;
            /* first use starts the library again */
            const bool again = is_not_unit(nullptr) && ROOT != nullptr && ROOT->first == nullptr;
            std::exit(ended && again ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Eight threads race to be the first user after rux_fini. Exactly two new units may appear, ROOT
// and SECRETROOT; a repeated start would push the count past before + 2. Each thread writes only
// its own element of answers, and these are read after all joins, so no lock is needed.
TEST(LibraryLifeEnd, ConcurrentFirstUseInitialisesOnce) {
    EXPECT_EXIT(
        {
            init_rux();
            rux_fini();
            const int32_t before = RUX_UNITS_CREATED;
            std::vector<std::thread> threads;
            std::vector<int> answers(8, 0);
            for (int k = 0; k < 8; ++k)
                threads.emplace_back([&answers, k] {
                    is_not_unit(nullptr); /* first use */
                    // 0 means that this thread saw a finished ROOT once its first call had
                    // returned, even if another thread did the initialising.
                    answers[k] = ROOT == nullptr || is_not_unit(ROOT);
                });
            for (auto &t : threads) t.join();
            /* the roots were made once, and every caller saw them made */
            bool ok = RUX_UNITS_CREATED == before + 2 && !is_not_unit(ROOT);
            for (int a : answers) ok = ok && a == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

/* Test helper: a test that needs the library as a fresh process has it (the one display connection, the first window ids, the counts that only grow) runs in a process of its own when its process runs other tests too. */
#ifndef RUX_TEST_ALONE_IN_PROCESS_H
#define RUX_TEST_ALONE_IN_PROCESS_H

#include <gtest/gtest.h>

namespace ruxtest {

/* False when the process runs this test alone: the test goes on here.
 * Otherwise the test has been run by a new process of the same program,
 * its failure (with what that process printed) added to this one, and
 * true is returned: the test is done. */
bool ran_in_own_process();

} // namespace ruxtest

/* At the start of a test body (or of a fixture's SetUp): the rest runs
 * only in a process of the test's own. */
#define RUX_ALONE_IN_PROCESS()                                                                 \
    do {                                                                                       \
        if (::ruxtest::ran_in_own_process()) GTEST_SKIP() << "ran in a process of its own";  \
    } while (0)

#endif

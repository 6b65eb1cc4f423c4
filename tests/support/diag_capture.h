/* Test fixture for kernel tests: captures diagnostics and counts handler calls. */
#ifndef RUX_TEST_DIAG_CAPTURE_H
#define RUX_TEST_DIAG_CAPTURE_H

#include <gtest/gtest.h>

#include <string>

#include "rux_all.h"

namespace ruxtest {

/* All that the library printed through its diagnostics since the last reset. */
std::string &captured();
/* How often the installed error handler was called. */
int handler_calls();

/* Installs the capturing printer and counting handler, resets the counts. */
void install_capture();

class RuxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /* The captured diagnostics text. */
    const std::string &diag() const { return captured(); }
    void clear_diag() { captured().clear(); }
};

} // namespace ruxtest

#endif

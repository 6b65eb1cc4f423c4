/* Test fixture for kernel tests: captures diagnostics and counts handler calls. */
#include "diag_capture.h"

#include <atomic>

#include "kernel/data_reader.h"

namespace ruxtest {

namespace {
/* Thread-box threads reach the handler too. */
std::atomic<int> g_handler_calls{0};

void capture_printer(const char *text) { captured() += text; }
void counting_handler(int, int) { ++g_handler_calls; }
} // namespace

std::string &captured() {
    static std::string text;
    return text;
}

int handler_calls() { return g_handler_calls; }

void install_capture() {
    set_rux_errorhandler(capture_printer, counting_handler);
    init_rux(); /* the library starts counting errors from 0 */
    WARNINGS_FOUND = 0;
    RUX_TRACE = 0;
    TRACE_ON = 0;
    ERROR_LINE = 0;
    ERROR_FILE = "---";
    g_handler_calls = 0;
    captured().clear();
}

void RuxTest::SetUp() {
    install_capture();
    rux::reset_reading_state();
}

void RuxTest::TearDown() {
    /* Each test leaves the roots empty, whatever it built in them. */
    for (unitptr root : {ROOT, SECRETROOT}) {
        if (root == nullptr) continue;
        for (unitptr u = root->first; u != nullptr;) {
            unitptr next = u->succ;
            remove_unit(u);
            u = next;
        }
    }
    rux::reset_reading_state();
    set_rux_errorhandler(nullptr, nullptr);
    ERRORS_FOUND = 0;
    WARNINGS_FOUND = 0;
}

} // namespace ruxtest

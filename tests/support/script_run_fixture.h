/* Test fixture for whole scripts: a scripted unit made from program text and run once, with what it printed or the compiler's message. */
#ifndef RUX_TEST_SCRIPT_RUN_FIXTURE_H
#define RUX_TEST_SCRIPT_RUN_FIXTURE_H

#include <string>

#include "unit_fixture.h"

namespace ruxtest {

class ScriptRun : public UnitTest {
protected:
    /* Makes a scripted unit of source and runs it once: what it printed, or
     * "refused: " and the compiler's message when it did not translate. */
    std::string run(const std::string &source) {
        out_text().clear();
        clear_diag();
        std::string text = source;
        unitptr u = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
        if (u == nullptr || rux_prog_errors()) {
            if (u != nullptr) remove_unit(u);
            return "refused: " + message();
        }
        exec_unit(u);
        std::string printed = out_text();
        remove_unit(u);
        return printed;
    }
    /* The message after the marked place of the failed text, without its line feed. */
    std::string message() const {
        const std::string separator = "<<<<< syntax error!\n";
        const size_t at = diag().find(separator);
        if (at == std::string::npos) return diag();
        std::string m = diag().substr(at + separator.size());
        const size_t end = m.find('\n', m.empty() ? 0 : 1);
        return end == std::string::npos ? m : m.substr(0, end);
    }
};

} // namespace ruxtest

#endif

/* Test fixture for window-queue tests: named units whose ctrl calls are logged, the library's standard output captured, and the queue emptied after each test. */
#ifndef RUX_TEST_QUEUE_FIXTURE_H
#define RUX_TEST_QUEUE_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "rux_x11.h"
#include "windows/window_queue.h"

namespace ruxtest {

class QueueTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        log().clear();
        out().clear();
        old_out_ = rux_set_vprintf(capture);
    }
    void TearDown() override {
        rux::win::gQueueUnitServices = {nullptr, nullptr, nullptr};
        rux::win::giDeferRedraw = 0;
        rux_unmask_windows();
        while (rux::win::gpsWdw0) rux_winremove(rux::win::gpsWdw0->id);
        while (RUX_WDWQUEUE) rm_wdw_qentry(RUX_WDWQUEUE->window);
        rux_set_vprintf(old_out_);
        XServerTest::TearDown();
    }

    /* A primitive unit named name in host (ROOT when null), its ctrl calls logged. */
    static unitptr unit(const char *name, unitptr host = nullptr) {
        unitptr u = primitive_unit3(0, nullptr, 0, nullptr, host ? host : ROOT);
        snprintf(u->name, sizeof u->name, "%s", name); /* without the serial number */
        u->ctrl = logged_ctrl;
        return u;
    }
    static unitptr container(const char *name, unitptr host = nullptr) {
        unitptr u = void_unit3(0, nullptr, 0, nullptr, host ? host : ROOT);
        snprintf(u->name, sizeof u->name, "%s", name);
        return u;
    }

    /* "name:mode" for every ctrl call since the test began, in order. */
    static std::vector<std::string> &log() {
        static std::vector<std::string> calls;
        return calls;
    }
    static int logged_ctrl(int mode, unitptr u) {
        log().push_back(std::string(u->name) + ":" + std::to_string(mode));
        return 0;
    }

    /* What the library printed on standard output. */
    static std::string &out() {
        static std::string text;
        return text;
    }

    /* The names of a client list, in order. */
    static std::vector<std::string> clients(int window) {
        std::vector<std::string> names;
        const wdw_qentry *e = find_wdw_qentry(window);
        for (const unitlistel *l = e ? e->clients : nullptr; l; l = l->next)
            names.push_back(l->unit->name);
        return names;
    }

private:
    static int capture(const char *format, va_list ap) {
        char buffer[2048];
        vsnprintf(buffer, sizeof buffer, format, ap);
        out() += buffer;
        return 0;
    }
    RuxVPrintfFn old_out_ = nullptr;
};

} // namespace ruxtest

#endif

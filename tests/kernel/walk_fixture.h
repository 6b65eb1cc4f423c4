/* Hand-built unit trees for the walk tests: each unit logs its slot calls
 * and returns a result chosen by the test. */
#ifndef RUX_TEST_WALK_FIXTURE_H
#define RUX_TEST_WALK_FIXTURE_H

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

/* What a test unit does when one of its slots runs. */
struct Script {
    int exec = 0;                     /* result of the exec slot                              */
    int adapt = 0;                    /* result of the adapt slot                             */
    int ctrl = 0;                     /* result of the ctrl slot                              */
    const char *throw_type = nullptr; /* exec throws this type when set     */
};

class WalkTest : public RuxTest {
protected:
    /* A unit queued at the end of host (none when host is NULL). */
    unitptr add(const char *name, unitptr host = nullptr, uint32_t flags = 0) {
        def_unittype &u = units_.emplace_back();
        std::memset(&u, 0, sizeof u);
        u.self = &u;
        std::strncpy(u.name, name, RUX_NAME_LEN - 1);
        u.flags = flags;
        u.exec = log_exec;
        u.adapt = log_adapt;
        u.ctrl = log_ctrl;
        if (host != nullptr) {
            u.host = host;
            u.pred = host->last;
            if (host->last != nullptr)
                host->last->succ = &u;
            else
                host->first = &u;
            host->last = &u;
        }
        return &u;
    }

    Script &script(unitptr u) { return scripts()[u]; }

    /* The slot calls so far, "exec A", "adapt B", "ctrl -7 C" ... joined by
     * blanks. */
    static std::string calls() {
        std::string all;
        for (const std::string &c : log()) all += (all.empty() ? "" : " ") + c;
        return all;
    }

    void SetUp() override {
        RuxTest::SetUp();
        log().clear();
        scripts().clear();
        rux_clear_exception();
    }

    static std::vector<std::string> &log() {
        static std::vector<std::string> entries;
        return entries;
    }
    static std::map<unitptr, Script> &scripts() {
        static std::map<unitptr, Script> table;
        return table;
    }

    static int log_exec(unitptr u) {
        log().push_back(std::string("exec ") + u->name);
        const Script &s = scripts()[u];
        if (s.throw_type != nullptr) return rux_throw(s.throw_type, "thrown by %s", u->name);
        return s.exec;
    }
    static int log_adapt(unitptr u) {
        log().push_back(std::string("adapt ") + u->name);
        return scripts()[u].adapt;
    }
    static int log_ctrl(int mode, unitptr u) {
        log().push_back("ctrl " + std::to_string(mode) + " " + u->name);
        return scripts()[u].ctrl;
    }

private:
    std::deque<def_unittype> units_;
};

} // namespace ruxtest

#endif

/* Probe units for the standard-unit tests: each logs its exec and adapt and may run an action. */
#ifndef RUX_TEST_UNITS_FIXTURE_H
#define RUX_TEST_UNITS_FIXTURE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

class UnitsTest : public RuxTest {
protected:
    /* What a probe does when it runs; its result is the slot's result. */
    using Action = std::function<int(unitptr)>;

    void SetUp() override {
        RuxTest::SetUp();
        log().clear();
        actions().clear();
        rux_clear_exception();
    }

    /* A primitive probe named name at the end of host's queue: exec logs the
     * name, adapt logs "~name"; both return 0 unless an action is set. */
    static unitptr probe(const char *name, unitptr host) {
        unitptr u = primitive_unit(0, 0, host);
        if (u == nullptr) return nullptr;
        name_unit(u, name);
        u->exec = log_exec;
        u->adapt = log_adapt;
        u->flags |= UNIT_THREAD_SAFE;
        return u;
    }
    static void on_exec(unitptr u, Action a) { actions()[u] = std::move(a); }

    static unitptr container(unitptr host = ROOT) { return void_unit(RUX_HOST, host); }

    /* The slot calls so far joined by blanks. */
    static std::string calls() {
        std::string all;
        for (const std::string &c : log()) all += (all.empty() ? "" : " ") + c;
        return all;
    }
    static int runs(unitptr u) {
        int n = 0;
        for (const std::string &c : log()) n += c == u->name;
        return n;
    }
    static std::vector<std::string> &log() {
        static std::vector<std::string> entries;
        return entries;
    }
    static float &in0(unitptr u) { return *static_cast<float *>(u->inp[0]->p[0]->adr); }
    static float &out0(unitptr u) { return *static_cast<float *>(u->out[0]->p[0]->adr); }
    static bool skips(unitptr u, uint32_t bits) { return (u->flags & bits) == bits; }

    /* A container "cls" below ROOT that exports methods and holds "it", an
     * iterator with one operand that yields the states 1..3 at its output. */
    static unitptr counting_iterator_class() {
        unitptr cls = container();
        rux_indicate_export_of_methods(cls);
        name_unit(cls, "cls");
        unitptr it = primitive_unit(0, 1, 1, cls);
        name_unit(it, "it");
        it->nops = 1;
        it->exec = reinterpret_cast<int (*)(unitptr)>(reinterpret_cast<void (*)()>(count_to_three));
        return cls;
    }

private:
    /* An iterator's exec slot: state in, next state out (0: done). */
    static int count_to_three(int state, unitptr u) {
        if (state >= 3) return 0;
        *static_cast<float *>(u->out[0]->p[0]->adr) = static_cast<float>(state + 1);
        return state + 1;
    }
    static std::map<unitptr, Action> &actions() {
        static std::map<unitptr, Action> table;
        return table;
    }
    static int log_exec(unitptr u) {
        log().push_back(u->name);
        auto it = actions().find(u);
        return it != actions().end() ? it->second(u) : 0;
    }
    static int log_adapt(unitptr u) {
        log().push_back(std::string("~") + u->name);
        return 0;
    }
};

} // namespace ruxtest

#endif

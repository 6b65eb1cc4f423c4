/* use_method and virtual_method: binding as names come and go, deferred joins, copy modes, lent inputs. */
#include <sched.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "units/units_internal.h"
#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Creates method units that refer to a target by a path such as "lib:f" and follows them as
// targets are named, moved, renamed and removed. While a call runs, the target works on inputs
// lent by the method unit, and its own fields must be back afterwards, even after an exception or
// a cancelled thread. The target's weighted sum shows whose inputs were used, and the log shows
// which target ran. Several tests change global switches or static counters, which they set back
// themselves.
class MethodUnits : public UnitsTest {
protected:
    /* A primitive named name with two scalar inputs and one output: exec
     * writes in0 + 10 * in1 and logs its name. */
    static unitptr target(const char *name, unitptr host) {
        unitptr u = primitive_unit(2, 1, 1, 1, 1, host);
        name_unit(u, name);
        u->exec = [](unitptr t) {
            // The factor 10 keeps the two inputs apart in the result: 1 and 2 give 21, while
            // swapped inputs would give 12.
            out0(t) = in(t, 0) + 10.0f * in(t, 1);
            log().push_back(t->name);
            return 0;
        };
        return u;
    }
    static float &in(unitptr u, int i) { return *static_cast<float *>(u->inp[i]->p[0]->adr); }
    // 0 means bound and 1 means that the path has no usable target yet.
    static int status(unitptr m) { return rux::method_of(m)->status; }
};

TEST_F(MethodUnits, UnresolvedUntilTheContainerIsNamedThenJoinsAndRunsUntilUnnamed) {
    unitptr c = container();
    // No unit is named "a" yet, so m is created unresolved and counted as such. Running it is no
    // failure: exec returns 0 with a warning.
    unitptr m = use_method("a:f", 0, nullptr, 0, nullptr, "", c);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(rux_is_use_method(m));
    EXPECT_TRUE(rux_is_method_baseunit(m));
    EXPECT_EQ(status(m), 1);
    EXPECT_EQ(rux_unresolved_reference(m), m);
    EXPECT_EQ(rux::unresolved_refs(), 1);

    EXPECT_EQ(exec_unit(m), 0);
    EXPECT_NE(diag().find("unable to find referenced unit \"a:f\"!\n[execution omitted]"),
              std::string::npos)
        << diag();

    /* A join to the unresolved unit waits. */
    unitptr sink = primitive_unit(1, 1, 0, c);
    // The join is accepted with 1 although m has no output to connect yet; the sink's pin stays
    // without a source until m is bound.
    EXPECT_EQ(join(m, sink, out_0, in_0, 0, 0), 1);
    EXPECT_EQ(w_of(sink->inp[0]->p[0]), nullptr);

    unitptr a = container();
    unitptr f = target("f", a);
    // Having f in place is not enough, because the path starts at "a". Naming the container
    // completes it, and that triggers the binding.
    EXPECT_EQ(status(m), 1);
    rux_name_unit("a", a);
    EXPECT_EQ(status(m), 0);
    EXPECT_TRUE(rux_method_is_bound(m));
    EXPECT_EQ(rux_ref_of_method(m), f);
    EXPECT_EQ(rux::unresolved_refs(), 0);
    ASSERT_EQ(m->ninp, 2);
    ASSERT_EQ(m->nout, 1);
    // The waiting join has now been carried out, since binding gave m the interface of f: two
    // inputs and one output.
    EXPECT_EQ(w_of(sink->inp[0]->p[0]), m->out[0]->p[0]);

    in(m, 0) = 1.0f;
    in(m, 1) = 2.0f;
    // This value must not enter the result. The call uses m's inputs, 1 + 10 * 2 = 21, and the 7
    // is still there afterwards.
    in(f, 0) = 7.0f;
    log().clear();
    EXPECT_EQ(exec_unit(m), 0);
    EXPECT_EQ(calls(), "f");
    EXPECT_EQ(in0(sink), 21.0f);
    EXPECT_EQ(in(f, 0), 7.0f); /* f's own field array is back */

    // Unnaming turns the name into "a#", which breaks the path, so m drops its target and counts
    // as unresolved again.
    rux_unname_unit(nullptr, a);
    EXPECT_EQ(std::string(a->name), "a#");
    EXPECT_EQ(status(m), 1);
    EXPECT_EQ(rux_ref_of_method(m), nullptr);
    EXPECT_EQ(rux_unresolved_reference(m), m);
}

TEST_F(MethodUnits, AContainerOfTheMethodUnitIsNoTarget) {
    unitptr outer = container();
    name_unit(outer, "outer");
    unitptr inner = void_unit(0, 0, outer);
    name_unit(inner, "inner");
    clear_diag();
    // m sits in inner, which sits in outer. Binding it to outer would make outer's execution call
    // itself through m, so the reference is refused with a message and m stays unbound.
    unitptr m = use_method("outer", 0, nullptr, 0, nullptr, "", inner);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(rux_method_is_bound(m));
    EXPECT_NE(diag().find("referenced unit \"outer\" contains the referring unit"), std::string::npos)
        << diag();
    EXPECT_EQ(exec_unit(m), 0); /* unbound: omitted, no recursion */
    EXPECT_EQ(rux_reconnect_use_method(m), 1);
    remove_unit(m);
}

TEST_F(MethodUnits, UnboundCallsWarnAsTheModeAndSwitchAsk) {
    unitptr m = use_method("nowhere", 0, nullptr, 0, nullptr, "", container());
    struct Case {
        const char *what;
        int mode; /* 1: exec, 2: adapt, else a ctrl mode */
        int warnings_on;
        const char *text; /* expected, or "" for none */
    };
    // Exec and adapt warn even with the switch off. INIT warns when the switch is on, and the last
    // three modes are silent even then. Each call returns 0.
    const Case cases[] = {
        {"exec", 1, 0, "exec(method)"},
        {"adapt", 2, 0,
         "adapt(method)\"): unable to find referenced unit \"nowhere\"!\n[adaptation omitted]"},
        {"init", INIT, 1,
         "ctrl(method)\"): unable to find referenced unit \"nowhere\"!\n[ctrl omitted]"},
        {"init quiet", INIT, 0, ""},
        {"before run", RUX_CTRL_BEFORE_RUN, 1, ""},
        {"attach", RUX_CTRL_ATTACH_WINDOW, 1, ""},
        {"renamed", RUX_CTRL_RENAMED, 1, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        rux_ctrl_use_method_warnings(k.warnings_on);
        clear_diag();
        const int r = k.mode == 1   ? exec_use_method(m)
                      : k.mode == 2 ? adapt_use_method(m)
                                    : ctrl_use_method(k.mode, m);
        EXPECT_EQ(r, 0);
        if (*k.text == '\0') {
            EXPECT_EQ(diag(), "");
        } else {
            EXPECT_NE(diag().find(k.text), std::string::npos) << diag();
        }
    }
    // The switch is global, so it is turned back on for the tests that follow.
    rux_ctrl_use_method_warnings(1);
}

TEST_F(MethodUnits, CopyModesAndConnectedInputs) {
    struct Case {
        const char *options;
        bool shares_output;   /* m's output pin reads f's            */
        float out_after_omit; /* m's output after an omitted copy    */
        float f_in0_after;    /* f's unconnected input after the run */
    };
    // m has 1 on its free input and 2 from the source, so lending both gives 1 + 10 * 2 = 21. With
    // "%C" the free input is not lent and f uses its own 9, giving 29. With "%O" the omitted copy
    // leaves m's output at -1; with "%o" the result arrives despite the request.
    const Case cases[] = {
        {"", true, 21.0f, 9.0f},
        {"%o", false, 21.0f, 9.0f},
        {"%O", false, -1.0f, 9.0f},
        {"%C", true, 29.0f, 9.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.options);
        unitptr c = container();
        unitptr lib = container(c);
        name_unit(lib, "lib");
        unitptr f = target("f", lib);
        unitptr m = use_method("lib:f", 0, nullptr, 0, nullptr, k.options, c);
        ASSERT_EQ(status(m), 0);
        EXPECT_EQ(w_of(m->out[0]->p[0]) == f->out[0]->p[0], k.shares_output);
        /* Input 1 of m is fed by a source; input 0 is left alone. */
        unitptr src = primitive_unit(0, 1, 1, c);
        ASSERT_EQ(forced_join(src, m, out_0, in_1, 0, 0), 1);
        out0(src) = 2.0f;
        in(m, 0) = 1.0f;
        in(f, 0) = 9.0f;
        out0(m) = -1.0f;
        /* The target asks that its result be not copied this once. */
        f->exec = [](unitptr t) {
            out0(t) = in(t, 0) + 10.0f * in(t, 1);
            rux_omit_next_copy_for_method();
            return 0;
        };
        EXPECT_EQ(exec_unit(m), 0);
        EXPECT_EQ(out0(m), k.out_after_omit);
        EXPECT_EQ(in(f, 0), k.f_in0_after);
        remove_unit(c);
    }
}

TEST_F(MethodUnits, CallerIsKnownDuringTheCallAndLentInputsComeBackAfterAnException) {
    unitptr c = container();
    unitptr lib = container(c);
    name_unit(lib, "lib");
    unitptr f = target("f", lib);
    // With "%C" the connected input 0 is lent: f sees 5 during the call and must hold its own 1
    // again afterwards.
    unitptr m = use_method("lib:f", 0, nullptr, 0, nullptr, "%C", c);
    unitptr src = primitive_unit(0, 1, 1, c);
    forced_join(src, m, out_0, in_0, 0, 0);
    out0(src) = 5.0f;
    in(f, 0) = 1.0f;
    /* The fixture's logging slot runs the action. */
    f->exec = probe("spare", container())->exec;
    unitptr seen = nullptr;
    float lent = 0.0f;
    on_exec(f, [&](unitptr t) {
        seen = rux_caller_of_method();
        lent = in(t, 0);
        // The target leaves with the exception code, so the lent input and the record of the
        // caller have to be put back on this path as well.
        return RUX_RC_THROWN;
    });
    EXPECT_EQ(exec_unit(m), RUX_RC_THROWN);
    EXPECT_EQ(seen, m);
    EXPECT_EQ(lent, 5.0f);
    EXPECT_EQ(in(f, 0), 1.0f);
    EXPECT_EQ(rux_caller_of_method(), nullptr);
    rux_clear_exception();
}

TEST_F(MethodUnits, CancellingTheThreadGivesTheLentFieldsBack) {
    /* C { box { K { lib { f }, m -> lib:f } } }: f spins when m calls it. */
    unitptr c = container();
    unitptr box = thread_box(0, nullptr, 0, nullptr, c);
    unitptr k = container(box);
    unitptr lib = container(k);
    name_unit(lib, "lib");
    unitptr f = target("f", lib);
    unitptr m = use_method("lib:f", 0, nullptr, 0, nullptr, "", k);
    ASSERT_EQ(status(m), 0);
    for (unitptr u : {k, lib, f}) u->flags |= UNIT_THREAD_SAFE;
    // Kept to show at the end that f has the very same field array back, and not merely an equal
    // one.
    field **own = f->inp;
    /* A plain slot without scoped locals: the cancellation unwinds it. */
    static std::atomic<long> spins;
    // The counter is static and keeps its value between runs, so it has to start from 0 here.
    spins = 0;
    f->exec = [](unitptr) {
        // K also runs lib, and with it f, in its ordinary pass. Without a caller the slot returns
        // at once, so the spinning happens when m makes the call.
        if (rux_caller_of_method() == nullptr) return 0;
        for (;;) {
            ++spins;
            // An explicit cancellation point, without which the endless loop might not react to
            // the request.
            pthread_testcancel();
            sched_yield();
        }
    };
    exec_unit(box);
    // The target runs in the box's thread, so the test polls for at most 10000 waits of 1 ms,
    // about ten seconds at least, instead of hanging if the call never starts.
    for (int wait = 0; spins.load() < 10 && wait < 10000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(spins.load(), 10);
    // The call is still in progress here, so f's input array is m's. Cancelling below has to undo
    // exactly this swap.
    EXPECT_EQ(f->inp, m->inp); /* lent while the call runs */
    ctrl_unit(RUX_CTRL_CANCEL_THREADS, box);
    EXPECT_FALSE(is_active_thread_box_unit(box));
    EXPECT_EQ(f->inp, own);
    EXPECT_EQ(f->ninp, 2);
}

TEST_F(MethodUnits, IteratorTargetDrivesTheOperandsOncePerState) {
    counting_iterator_class();
    // The operand must see each state whether m shares the target's output or has pins of its own.
    for (const char *options : {"", "%O"}) {
        SCOPED_TRACE(options);
        unitptr c = container();
        unitptr m = use_method("cls:it", 0, nullptr, 0, nullptr, options, c);
        ASSERT_EQ(status(m), 0);
        EXPECT_TRUE(rux::method_of(m)->iterator);
        EXPECT_EQ(m->nops, 1);
        unitptr p = probe("P", c);
        std::vector<float> seen;
        // P is the one operand of m and reads m's output in each of its runs. The values 1, 2, 3
        // show one run per state, with no extra run by the container.
        on_exec(p, [&](unitptr) {
            seen.push_back(out0(m));
            return 0;
        });
        EXPECT_EQ(exec_unit(c), 0);
        EXPECT_EQ(seen, (std::vector<float>{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(adapt_use_method(m), 0);
        remove_unit(c);
    }
}

TEST_F(MethodUnits, InterfaceFromTheTemplateAndReconnectionAfterAMove) {
    unitptr cls = container();
    rux_indicate_export_of_methods(cls);
    unitptr f = target("f", ROOT);
    unitptr tmpl = primitive_unit(1, 3, 0, cls);
    // With "%f" the interface comes from the template, one input field of 3 pins and no output,
    // although f itself has two inputs and one output. The unit is bound all the same.
    unitptr v = virtual_method("f", tmpl, nullptr, nullptr, "%f", cls);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(rux_virtual_method_is_bound(v));
    ASSERT_EQ(v->ninp, 1);
    EXPECT_EQ(v->inp[0]->np, 3);
    EXPECT_EQ(v->nout, 0);

    unitptr c = container();
    unitptr m = use_method("f", 0, nullptr, 0, nullptr, "", c);
    ASSERT_EQ(status(m), 0);
    EXPECT_EQ(rux_reconnect_use_method(m), 0);
    // Reconnecting gives 0 while the target is found and 1 once no unit answers to the path.
    name_unit(f, "g"); /* no longer found */
    EXPECT_EQ(rux_reconnect_use_method(m), 1);
    // This unit has the right name but one input instead of two, which gives 2: found, but not
    // fitting the interface m already has.
    unitptr other = primitive_unit(1, 1, 0, ROOT); /* another interface */
    name_unit(other, "f");
    EXPECT_EQ(rux_reconnect_use_method(m), 2);
}

TEST_F(MethodUnits, MovesAndRemovalsUnbindAndRebind) {
    unitptr c = container();
    unitptr lib = container(c);
    name_unit(lib, "lib");
    unitptr f = target("f", lib);
    // The path is looked up from m's own place, so f is found because both are in lib. Moving f
    // elsewhere unbinds m, and moving it back binds it again without an explicit reconnect.
    unitptr m = use_method("f", 0, nullptr, 0, nullptr, "", lib);
    ASSERT_EQ(status(m), 0);
    /* Out of lib, f is out of reach of the path from m's place. */
    rux_change_host(f, container());
    EXPECT_EQ(status(m), 1);
    rux_change_host(f, lib);
    EXPECT_EQ(status(m), 0);
    // Removing the target must clear the reference in m, which would otherwise point to a unit
    // that is gone.
    remove_unit(f);
    EXPECT_EQ(status(m), 1);
    EXPECT_EQ(rux_ref_of_method(m), nullptr);
    /* A new target of the path binds it again. */
    unitptr g = target("g", lib);
    rux_name_unit("f", g);
    EXPECT_EQ(rux_ref_of_method(m), g);
    // A removed method unit must also leave the count of unresolved references.
    remove_unit(m);
    EXPECT_EQ(rux::unresolved_refs(), 0);
}

TEST_F(MethodUnits, PathChangesAndRefusals) {
    unitptr c = container();
    unitptr f = target("f", c);
    unitptr g = target("g", c);
    unitptr m = use_method("f", 0, nullptr, 0, nullptr, "", c);
    EXPECT_EQ(rux_ref_of_method(m), f);
    // The leading '|' is not kept: the stored name is "g", and m moves from f to g at once.
    EXPECT_EQ(rux_set_name_of_method_baseunit("|g", m), 1);
    EXPECT_STREQ(rux_get_name_of_method_baseunit(m), "g");
    EXPECT_EQ(rux_ref_of_method(m), g);
    // A refused name returns 0 and leaves the old one in force.
    EXPECT_EQ(rux_set_name_of_method_baseunit("a#b", m), 0);
    EXPECT_NE(diag().find("cannot change name to illegal string: \"a#b\"!"), std::string::npos);
    EXPECT_STREQ(rux_get_name_of_method_baseunit(m), "g");

    /* A method unit whose path names itself stays unresolved. */
    unitptr self = use_method("me", 0, nullptr, 0, nullptr, "", c);
    // Binding to itself would make the unit call itself without end. It stays at status 1, and
    // exec returns 0.
    rux_name_unit("me", self);
    EXPECT_EQ(status(self), 1);
    EXPECT_EQ(exec_unit(self), 0);

    clear_diag();
    EXPECT_EQ(use_method("f", 0, nullptr, 0, nullptr, "", nullptr), nullptr);
    EXPECT_NE(diag().find("use_method"), std::string::npos);
    clear_diag();
    // c was not marked with rux_indicate_export_of_methods, so it is no class container and the
    // call gives null.
    EXPECT_EQ(virtual_method("f", nullptr, nullptr, nullptr, "", c), nullptr);
    EXPECT_NE(diag().find("illegal host unit: is not class container!"), std::string::npos);
    // The queries accept a unit that is no method unit and answer null and 0.
    EXPECT_EQ(rux_ref_of_method(f), nullptr);
    EXPECT_EQ(rux_method_is_bound(f), 0);
}

TEST_F(MethodUnits, VirtualMethodTakesTheTemplatesPlaceInAClassContainer) {
    unitptr cls = container();
    rux_indicate_export_of_methods(cls);
    unitptr first = probe("first", cls);
    // The template is placed between first and last, so that the links show whether its successor
    // takes exactly that place.
    unitptr tmpl = use_method("impl", 0, nullptr, 0, nullptr, "", cls);
    unitptr last = probe("last", cls);
    unitptr impl = target("impl", ROOT);
    ASSERT_NE(impl, nullptr);
    // v replaces the template in the chain, giving first, v, last, and it is bound at once because
    // impl already exists in ROOT.
    unitptr v = virtual_method("impl", tmpl, nullptr, nullptr, "", cls);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(first->succ, v);
    EXPECT_EQ(v->succ, last);
    EXPECT_EQ(std::string(v->name).rfind("arg", 0), 0u);
    EXPECT_TRUE(rux_is_virtual_method(v));
    EXPECT_TRUE(rux_virtual_method_is_bound(v));
    EXPECT_STREQ(rux_get_name_of_virtual_method(v), "impl");
    EXPECT_EQ(exec_unit(v), 0);
    EXPECT_EQ(calls(), "impl");
    // An ordinary unit has no method name, which is reported as null.
    EXPECT_EQ(rux_get_name_of_virtual_method(first), nullptr);
}

} // namespace

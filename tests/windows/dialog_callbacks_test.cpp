/* Dialog callbacks run with counting units: when each mark fires, units after the dialog, chains stopped by -254 and -252, units and functions by name with their reports, the data handed over, push buttons after their chain, help buttons and areas. */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "unit_fixture.h"
#include "windows/dialogs/dialog_control.h"

/* Called by name from a callback; exported by the test program. */
extern "C" {
int dialog_callback_target_calls = 0;
void dialog_callback_target(void) { ++dialog_callback_target_calls; }
}

namespace {

using namespace rux::dialogs;

/* What the counting units did: their names in order and what they saw. */
struct Calls {
    std::string order;
    std::map<std::string, int> rc;
    std::map<std::string, std::function<void(unitptr)>> look;
};
Calls *gCalls = nullptr;

int counting_exec(unitptr u) {
    if (!gCalls->order.empty()) gCalls->order += " ";
    gCalls->order += u->name;
    if (auto it = gCalls->look.find(u->name); it != gCalls->look.end()) it->second(u);
    auto it = gCalls->rc.find(u->name);
    return it == gCalls->rc.end() ? 0 : it->second;
}

/* A host holding the dialog unit D, followed by F1 and F2, and the named
 * units u1 (inputs s2 and s1) and u2. */
class DialogCallbacks : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        gCalls = &calls_;
        host_ = container({}, {});
    }
    void TearDown() override {
        free_widgets(list_);
        gCalls = nullptr;
        rux_register_cursor_shape_routines(nullptr, nullptr);
        rux_register_help_cmd(0, nullptr);
        set_auto_exit(-1, nullptr);
        UnitTest::TearDown();
    }
    unitptr counting(const char *name, std::initializer_list<const char *> ins) {
        unitptr u = unit(ins, {}, host_);
        u->exec = counting_exec;
        name_unit(u, name);
        return u;
    }
    /* Reads the format and makes D with one s<n> field per connector. */
    widget_t *read(const char *format) {
        free_widgets(list_);
        Reading r = read_format(format, true, Metrics{});
        list_ = r.newest;
        std::vector<std::string> outs;
        for (int n : r.pins) outs.push_back("s" + std::to_string(n > 0 ? n : 1));
        for (widget_t *w = find_end(list_); w; w = w->newer)
            if (is_text_bearing(w->type))
                outs.push_back("t" + std::to_string(w->textstate->cols * w->textstate->rows) +
                               "s2");
        std::vector<const char *> specs;
        for (const std::string &s : outs) specs.push_back(s.c_str());
        dialog_ = primitive_unit3(0, nullptr, static_cast<int>(specs.size()), specs.data(), host_);
        counting("F1", {});
        counting("F2", {});
        counting("u1", {"s2", "s1"});
        counting("u2", {});
        return list_;
    }
    widget_t *nth(int k) const {
        widget_t *w = find_end(list_);
        while (k-- > 0) w = w->newer;
        return w;
    }
    int run(bool final) {
        CallbackRun r;
        r.list = list_;
        r.unit = dialog_;
        r.in_callbacks = &in_callbacks_;
        r.write_values = [this] {
            ++writes_;
            write_widget_values(list_, false, dialog_, false);
        };
        r.redraw = [this] { ++redraws_; };
        return run_callbacks(r, final);
    }
    /* A button switched to state as a click does, then drawn. */
    void switch_to(widget_t *w, int state) {
        w->state = state;
        w->value = state ? w->max : w->min;
        w->flags |= RUX_WF_TOGGLED;
        activate_callback(w);
    }

    Calls calls_;
    unitptr host_ = nullptr, dialog_ = nullptr;
    widget_t *list_ = nullptr;
    int in_callbacks_ = 0, writes_ = 0, redraws_ = 0;
};

TEST_F(DialogCallbacks, EachMarkFiresByItsRule) {
    struct Case {
        const char *format;
        int state;     /* of the widget before the callbacks */
        bool activate; /* the widget changed since it was drawn */
        int flags, edited;
        bool final, runs;
    } cases[] = {
        /* "!": while the button is on, changed or not */
        {"%b%!!u2", 1, true, 0, 0, true, true},
        {"%b%!!u2", 0, true, 0, 0, true, false},
        {"%b%!!u2", 1, false, 0, 0, false, true},
        /* "!!": a grouped button switched off */
        {"%[%b%!!!u2%]", 0, true, 0, 0, true, true},
        {"%[%b%!!!u2%]", 1, true, 0, 0, true, false},
        {"%[%b%!!!u2%]", 0, false, 0, 0, true, false},
        /* "!!" on a button outside any group never fires */
        {"%b%!!!u2", 0, true, 0, 0, true, false},
        {"%b%!!!u2", 1, true, 0, 0, true, false},
        /* no mark: grouped buttons only while on, others when changed */
        {"%[%b%!u2%]", 1, true, 0, 0, true, true},
        {"%[%b%!u2%]", 0, true, 0, 0, true, false},
        {"%b%!u2", 0, true, 0, 0, false, true},
        {"%b%!u2", 1, false, 0, 0, true, false},
        /* folds: "!" while open, "!!" when closed */
        {"%z%!!u2", 1, false, 0, 0, true, true},
        {"%z%!!!u2", 0, true, 0, 0, true, true},
        {"%z%!!!u2", 1, true, 0, 0, true, false},
        /* text fields: "!!" after an edit and leaving, only when delivering */
        {"%10t%!!!u2", 0, false, RUX_WF_FOCUS_LEFT, 1, true, true},
        {"%10t%!!!u2", 0, false, RUX_WF_FOCUS_LEFT, -1, true, true},
        {"%10t%!!!u2", 0, false, RUX_WF_FOCUS_LEFT, 1, false, false},
        {"%10t%!!!u2", 1, false, RUX_WF_FOCUSED, 1, true, false},
        {"%10t%!!!u2", 0, false, RUX_WF_FOCUS_LEFT, 0, true, false},
        /* "!" on a text field: changed text, only when delivering */
        {"%10t%!!u2", 0, true, RUX_WF_TYPED, 1, true, true},
        {"%10t%!!u2", 0, true, RUX_WF_TYPED, 1, false, false},
        {"%10t%!!u2", 0, false, 0, 1, true, false},
        /* areas: "!!" only while the pointer is outside */
        {"%3:3P%!!!u2", 0, true, 0, 0, true, true},
        {"%3:3P%!!!u2", 1, true, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        read(c.format);
        widget_t *w = nth(0);
        w->state = c.state;
        w->flags = c.flags;
        w->edited = c.edited;
        if (c.activate) {
            w->flags |= RUX_WF_TOGGLED;
            activate_callback(w);
        }
        calls_.order.clear();
        run(c.final);
        EXPECT_EQ(calls_.order, c.runs ? "u2" : "") << c.format << " state " << c.state;
        EXPECT_EQ(nth(1)->state, 0) << c.format; /* pending cleared */
        if (c.runs && c.flags == RUX_WF_FOCUS_LEFT) {
            EXPECT_EQ(w->flags & RUX_WF_FOCUS_LEFT, 0) << c.format;
        }
    }
}

TEST_F(DialogCallbacks, EmptySpecsRunTheUnitsAfterTheDialog) {
    struct Case {
        const char *format;
        const char *order;
    } cases[] = {
        {"%b%1:2!!", "F1 F2"}, {"%b%!!", "F1"},
        {"%b%2!!", "F2"},      {"%b%0:0!!", "F1"}, /* at least the next unit */
        {"%b%3:9!!", "u1 u2"},                     /* the walk ends with the queue */
    };
    for (const Case &c : cases) {
        read(c.format);
        nth(0)->state = 1;
        calls_.order.clear();
        run(true);
        EXPECT_EQ(calls_.order, c.order) << c.format;
    }
    /* a unit marked to skip its next exec still runs and keeps the mark */
    read("%b%!!");
    unitptr f1 = rux_successor_of(dialog_, 1);
    f1->flags |= UNIT_SKIP_EXEC;
    nth(0)->state = 1;
    calls_.order.clear();
    run(true);
    EXPECT_EQ(calls_.order, "F1");
    EXPECT_TRUE(f1->flags & UNIT_SKIP_EXEC);
}

TEST_F(DialogCallbacks, BreakAndExceptionsStopTheRun) {
    struct Case {
        const char *format;
        int rc;
        const char *order;
        int result;
    } cases[] = {
        {"%b%!u1,u2", RUX_RC_BREAK, "u1", RUX_RC_BREAK},
        {"%b%!u1%!u2", RUX_RC_BREAK, "u1", RUX_RC_BREAK},
        {"%b%!u2%b%!u1", RUX_RC_BREAK, "u1", RUX_RC_BREAK}, /* the newest chain runs first */
        {"%b%!u1,u2", RUX_RC_THROWN, "u1", RUX_RC_THROWN},
        {"%b%!u1,u2", 1, "u1 u2", 0},
        {"%b%1:2!", RUX_RC_BREAK, "F1", RUX_RC_BREAK},
    };
    for (const Case &c : cases) {
        read(c.format);
        calls_.rc = {{"u1", c.rc}, {"F1", c.rc}};
        for (widget_t *w = list_; w; w = w->older)
            if (w->type == 'b') switch_to(w, 1);
        calls_.order.clear();
        EXPECT_EQ(run(true), c.result) << c.format;
        EXPECT_EQ(calls_.order, c.order) << c.format;
    }
    /* the result counts fired "!" callbacks */
    read("%b%!!u1%b%!!u2%b%!u2%b%!!!u2");
    calls_.rc.clear();
    for (widget_t *w = list_; w; w = w->older)
        if (w->type == 'b') switch_to(w, 1);
    EXPECT_EQ(run(true), 2);
}

TEST_F(DialogCallbacks, UnknownUnitsAndFunctionsAreReportedAndSkipped) {
    read("%b%!nosuch,u2%b%!^nosuch(),^dialog_callback_target(),u1");
    for (widget_t *w = list_; w; w = w->older)
        if (w->type == 'b') switch_to(w, 1);
    dialog_callback_target_calls = 0;
    run(true);
    EXPECT_EQ(calls_.order, "u1 u2");
    EXPECT_EQ(dialog_callback_target_calls, 1);
    EXPECT_TRUE(said("input_window: unable to find callback unit \"nosuch\"! \n"));
    EXPECT_TRUE(said("unable to call function \"nosuch()\"\n"));
}

TEST_F(DialogCallbacks, TheWidgetsDataIsHandedToTheCallbackUnit) {
    /* the whole field into input 0; the button's own pin into inp_1[0] */
    read("%0:4:3b%b%0!u1%<%b%1:0!u1");
    float seen[3] = {0, 0, 0};
    calls_.look["u1"] = [&](unitptr u) {
        seen[0] = val(in(u, 0, 0));
        seen[1] = val(in(u, 0, 1));
        seen[2] = val(in(u, 1, 0));
    };
    switch_to(nth(1), 1);
    calls_.order.clear();
    run(true);
    EXPECT_EQ(calls_.order, "u1");
    EXPECT_EQ(writes_, 1); /* the values reached the pins before */
    EXPECT_EQ(seen[0], 3);
    EXPECT_EQ(seen[1], 1);
    switch_to(nth(3), 1);
    nth(3)->value = 0.25f;
    calls_.order.clear();
    run(true);
    EXPECT_EQ(seen[2], 0.25f);
}

TEST_F(DialogCallbacks, HandOverFailuresGiveTheMemberUp) {
    struct Case {
        const char *format, *said;
    } cases[] = {
        {"%b%3!u1",
         " input_window: illegal destination field 3  \n specified for callback unit \"u1\"! \n "
         "(has only 2 input fields) \n"},
        {"%b%0:5!u1",
         " input_window: illegal destination pin inp_0[5] \n specified for callback unit "
         "\"u1\"! \n (input inp_0 has only 2 pins) \n"},
        {"%b%b%b%1!u1",
         " input_window: unable to copy data into callback\n unit \"u1\": incompatible fields! \n "
         "(out_0=s3 and inp_1=s1) \n"},
    };
    for (const Case &c : cases) {
        read(c.format);
        clear_diag();
        for (widget_t *w = list_; w; w = w->older)
            if (w->type == 'b') switch_to(w, 1);
        calls_.order.clear();
        run(true);
        EXPECT_EQ(calls_.order, "") << c.format;
        EXPECT_TRUE(said(c.said)) << c.format << "\n" << diag();
    }
}

TEST_F(DialogCallbacks, PushButtonsGoBackAfterTheirChainUnlessItBroke) {
    read("%2:5d%!u1");
    switch_to(nth(0), 1);
    nth(0)->redraw = 0;
    run(true);
    EXPECT_EQ(nth(0)->state, 0);
    EXPECT_EQ(nth(0)->value, 2);
    EXPECT_EQ(nth(0)->redraw, 1);
    EXPECT_EQ(redraws_, 1);
    calls_.rc["u1"] = RUX_RC_BREAK;
    switch_to(nth(0), 1);
    nth(0)->redraw = 0;
    run(true);
    EXPECT_EQ(nth(0)->state, 1);
    EXPECT_EQ(nth(0)->redraw, 1);
}

TEST_F(DialogCallbacks, RunsSetTheirFlagAndPutAutoExitAsideAndShowTheBusyPointer) {
    read("%!u1 %b%!!u2");
    static int busy = 0, normal = 0;
    busy = normal = 0;
    rux_register_cursor_shape_routines([](int) { ++normal; }, [](int) { ++busy; });
    set_auto_exit(7, "0:0:1");
    int flag_seen = -1;
    const char *spec_seen = "unset";
    calls_.look["u1"] = [&](unitptr) {
        flag_seen = in_callbacks_;
        spec_seen = auto_exit_spec();
    };
    nth(1)->state = 1;
    run(false); /* a chain at the start fires in every run */
    EXPECT_EQ(calls_.order, "u2 u1");
    EXPECT_EQ(flag_seen, 1);
    EXPECT_EQ(spec_seen, nullptr);
    EXPECT_EQ(in_callbacks_, 0);
    EXPECT_STREQ(auto_exit_spec(), "0:0:1");
    EXPECT_EQ(auto_exit_window(), 7);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(normal, 1);
    EXPECT_EQ(writes_, 0); /* only delivering runs write the values */
}

TEST_F(DialogCallbacks, PressedHelpButtonsCallTheHelpCommand) {
    read("%?topic%b");
    static std::string topic;
    topic.clear();
    rux_register_help_cmd(0, [](const char *t) { topic = t; });
    nth(0)->state = 1;
    run(false);
    EXPECT_EQ(topic, "topic");
    EXPECT_EQ(nth(0)->state, 0);
    topic.clear();
    run(false);
    EXPECT_EQ(topic, "");
    /* function keys: registered entries run, numbers beyond 12 do nothing */
    static int keys = 0;
    keys = 0;
    rux_register_function_key_cmd(3, [] { ++keys; });
    rux_do_function_key_cmd(3);
    rux_do_function_key_cmd(13);
    EXPECT_EQ(keys, 1);
    rux_register_function_key_cmd(3, nullptr);
}

TEST_F(DialogCallbacks, AreasChainsAndOperands) {
    read("%3:3P%!!u1%b%v%!u2%!!u1%s%2:4!");
    widget_t *area = nth(0), *button = nth(2);
    area->x1 = 0, area->y1 = 0, area->x2 = 10, area->y2 = 10;
    EXPECT_EQ(callback_of_named_area(area), nth(1));
    EXPECT_EQ(callback_of_named_area(nth(1)), nullptr);
    EXPECT_EQ(check_callback_areas(5, 5, list_), 1);
    EXPECT_EQ(area->state, 1);
    EXPECT_EQ(nth(1)->state, 1);
    nth(1)->state = 0;
    EXPECT_EQ(check_callback_areas(6, 6, list_), 1); /* still inside: nothing new */
    EXPECT_EQ(nth(1)->state, 0);
    EXPECT_EQ(check_callback_areas(20, 5, list_), 1); /* left: pending again */
    EXPECT_EQ(area->state, 0);
    nth(1)->state = 0;
    EXPECT_EQ(check_callback_areas(20, 5, list_), 0);

    widget_t *last = button->newer;
    while (last->newer && last->newer->type == '!') last = last->newer;
    EXPECT_EQ(find_first_callback(last)->older, button);
    EXPECT_EQ(find_associated_widget(last), button);
    EXPECT_EQ(find_first_callback(button), nullptr);
    set_callback_operands(list_, dialog_);
    EXPECT_EQ(dialog_->nops, 4);
}

} // namespace

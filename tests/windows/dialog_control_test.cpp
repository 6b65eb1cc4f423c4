/* Dialog units on a real server: values, entry checks and specs on hidden dialogs, callbacks run from the dialog unit with counting units, pressing by accelerator and label, the file selector clicked in a temporary tree, auto-exit, region replacement and moving. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "windows/dialogs/dialog_control.h"

/* Called by name from a dialog's callback. */
extern "C" {
int dialog_acceptance_calls = 0;
void dialog_acceptance_target(void) { ++dialog_acceptance_calls; }
}

namespace {

using namespace rux::dialogs;

std::string gOrder;
std::map<std::string, int> gResults;

int counting_exec(unitptr u) {
    gOrder += gOrder.empty() ? "" : " ";
    gOrder += u->name;
    auto it = gResults.find(u->name);
    return it == gResults.end() ? 0 : it->second;
}

std::string text_of(const widget_t *w) {
    std::vector<char> buffer(1 << 14);
    mktext(buffer.data(), static_cast<int>(buffer.size()), w->textstate);
    return buffer.data();
}

/* Dialogs made with input_window inside a host, followed by the counting
 * units F1, F2, u1 and u2. */
class DialogControl : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        gOrder.clear();
        gResults.clear();
        host_ = void_unit3(0, nullptr, 0, nullptr, ROOT);
    }
    void TearDown() override {
        set_auto_exit(-1, nullptr);
        if (host_ && host_->self == host_) remove_unit(host_);
        XServerTest::TearDown();
    }
    unitptr make(const char *spec, const char *format) {
        unitptr u = input_window(0, spec, format, host_);
        for (const char *name : {"F1", "F2", "u1", "u2"}) {
            unitptr c = primitive_unit3(0, nullptr, 0, nullptr, host_);
            c->exec = counting_exec;
            name_unit(c, name);
        }
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    static widget_t *nth(unitptr u, int k) {
        widget_t *w = find_end(rec(u)->widgets);
        while (w && k-- > 0) w = w->newer;
        return w;
    }
    static float pin_value(unitptr u, int f, int p) {
        return *static_cast<float *>(get_adr(u->out[f]->p[p]));
    }
    static std::string pin_text(unitptr u, int f, int p) {
        return static_cast<const char *>(get_adr(u->out[f]->p[p]));
    }
    bool mapped(unitptr u) {
        rux_XSync0();
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(rec(u)->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    unitptr host_ = nullptr;
};

TEST_F(DialogControl, HiddenDialogTakesItsTextsChecksEntriesAndIsSetBySpec) {
    unitptr u = make("Ask 10 10 300 120", " Name: %20t %n Size: %1:100:10:6i %n %b%lNo|Yes %R %h");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    EXPECT_EQ(r->open, 0);
    EXPECT_EQ(wdw_close_option(r->format), 1);
    RuxOutStrCpy(u, 1, 0, "Ada");
    widget_t *first = nullptr;
    int flag = -1;
    widget_t *name = nth(u, 0), *size = nth(u, 1), *button = nth(u, 2), *exit = nth(u, 3);
    EXPECT_EQ(initialize_widgets(r->widgets, &first, &flag, u), name);
    EXPECT_EQ(first, name);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(text_of(name), "Ada");

    struct Entry {
        const char *text, *message;
        int legal;
    } entries[] = {
        {"101", "value out of range [1,100]", 0},
        {"abc", "invalid entry", 0},
        {"", "invalid entry", 0},
        {"55", "", 1},
    };
    for (const Entry &e : entries) {
        std::string text = e.text;
        mktextwinstate(text.data(), size->textstate);
        char message[RUX_FIELD_MESSAGE_LEN] = "";
        EXPECT_EQ(EnsureLegalFieldContent(size, message), e.legal) << e.text;
        EXPECT_STREQ(message, e.message) << e.text;
    }
    EXPECT_EQ(size->value, 55);

    EXPECT_EQ(okinput(r->widgets), 0);
    EXPECT_EQ(rux_set_widget("0:1:1", u), exit); /* no %R: the exit button */
    EXPECT_EQ(okinput(r->widgets), 1);
    EXPECT_EQ(reset_OK_and_DC_buttons(r->widgets, u), 1);
    EXPECT_EQ(okinput(r->widgets), 0);
    EXPECT_EQ(rux_set_widget("0:1:1%R", u), button);
    EXPECT_EQ(button->state, 1);
    EXPECT_EQ(pin_value(u, 0, 1), 1);
    EXPECT_EQ(rux_set_widget("0:0:5%R", u), nullptr); /* a number field */
    EXPECT_EQ(rux_set_widget("0:0:1", host_), nullptr);

    set_output_values(r, 0, u);
    EXPECT_EQ(r->outputs_written, 1);
    EXPECT_EQ(pin_value(u, 0, 0), 55);
    EXPECT_EQ(pin_text(u, 1, 0), "Ada");
    EXPECT_EQ(pin_text(u, 2, 0), "55");

    unitptr notes = make("Notes 10 10 300 120", "%50:5t %n %50:2t %h");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(confirm_escape(nth(notes, 0)), 1);
    EXPECT_EQ(confirm_escape(nth(notes, 1)), 0);
}

TEST_F(DialogControl, CallbacksRunUnitsAfterTheDialogNamedUnitsAndFunctions) {
    unitptr u = make("Run 10 10 300 120",
                     "%b%lNext%1:2!! %b%lNamed%!!u1,u2 %b%lCall%!!^dialog_acceptance_target() %h");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    for (const char *spec : {"0:0:1%R", "0:1:1%R"}) ASSERT_NE(rux_set_widget(spec, u), nullptr);
    gResults["u1"] = RUX_RC_BREAK;
    EXPECT_EQ(do_callbacks(r, u, 1), RUX_RC_BREAK);
    EXPECT_EQ(gOrder, "u1"); /* the break ends the whole run */
    EXPECT_EQ(r->in_callbacks, 0);
    gResults.clear();
    gOrder.clear();
    ASSERT_NE(rux_set_widget("0:2:1%R", u), nullptr);
    dialog_acceptance_calls = 0;
    EXPECT_EQ(do_callbacks(r, u, 1), 3);
    EXPECT_EQ(gOrder, "u1 u2 F1 F2");
    EXPECT_EQ(dialog_acceptance_calls, 1);
    EXPECT_EQ(r->outputs_written, 1);

    unitptr lost = make("Lost 10 10 300 120", "%b%!!nosuch %b%!!^nosuch() %h");
    ASSERT_NE(lost, nullptr);
    rux_set_widget("0:0:1%R", lost);
    rux_set_widget("0:1:1%R", lost);
    do_callbacks(rec(lost), lost, 1);
    EXPECT_NE(diag().find("input_window: unable to find callback unit \"nosuch\"! \n"),
              std::string::npos);
    EXPECT_NE(diag().find("unable to call function \"nosuch()\"\n"), std::string::npos);
}

TEST_F(DialogControl, MarksFireAsTheUserSwitchesAndLeavesWidgets) {
    unitptr u = make("Marks 10 10 400 120", "%[%b%lX%!!!u1 %b%lY%] %n %10t%!!!u2 %n %b%lOther");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    ASSERT_EQ(r->open, 1);
    /* "!!" on a grouped button: not when it goes on, when another takes over */
    EXPECT_EQ(rux_press_labelled_button("X", u), 1);
    EXPECT_EQ(gOrder, "");
    EXPECT_EQ(rux_press_labelled_button("Y", u), 1);
    EXPECT_EQ(gOrder, "u1");
    /* "!!" on a text field: not while typing, after leaving it edited */
    widget_t *text = nth(u, 3);
    ASSERT_EQ(text->type, 't');
    ASSERT_EQ(selected(text->x1 + 2, text->y1 + 2, 0, nullptr, nullptr, r->widgets), text);
    accept_char_in_field('a', r->widgets, r, u);
    draw_widgets(r, 0);
    EXPECT_EQ(do_callbacks(r, u, 0), 0);
    EXPECT_EQ(gOrder, "u1");
    EXPECT_EQ(rux_press_labelled_button("Other", u), 1);
    EXPECT_EQ(gOrder, "u1 u2");
    EXPECT_EQ(pin_text(u, 1, 0), "a");
    EXPECT_EQ(rux_press_labelled_button("Other", u), 1); /* left once, fired once */
    EXPECT_EQ(gOrder, "u1 u2");
}

TEST_F(DialogControl, ButtonsArePressedByAcceleratorAndLabelAndMasked) {
    unitptr u =
        make("Press 10 10 400 100", "%0:1:0:8d%l`Apply%!u1 %b%lMode~A|Mode~B %c%l`Close %n text");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    ASSERT_EQ(r->open, 1);
    widget_t *apply = nth(u, 0), *mode = nth(u, 2);
    EXPECT_EQ(rux_press_marked_button('A', u), 1);
    EXPECT_EQ(gOrder, "u1");
    EXPECT_EQ(pin_value(u, 0, 0), 1); /* written before the callbacks ran */
    EXPECT_EQ(apply->state, 0);       /* and reset after them */
    EXPECT_EQ(apply->value, 0);

    EXPECT_EQ(rux_press_labelled_button("Mode", u), 1);
    EXPECT_EQ(mode->state, 1);
    EXPECT_EQ(pin_value(u, 0, 1), 1);
    EXPECT_EQ(get_labelled_button("Mode", u), mode);

    rux_mask_button("`Apply", u);
    EXPECT_EQ(rux_press_marked_button('a', u), 0);
    rux_unmask_button("`Apply", u);
    EXPECT_EQ(rux_press_marked_button('a', u), 1);
    EXPECT_EQ(gOrder, "u1 u1");
    EXPECT_EQ(rux_press_marked_button(0, u), 0);
    EXPECT_EQ(rux_press_labelled_button("Nothing", u), 0);

    EXPECT_TRUE(mapped(u));
    EXPECT_EQ(rux_press_marked_button('c', u), 1);
    EXPECT_EQ(r->open, 0);
    EXPECT_FALSE(mapped(u));
    EXPECT_EQ(rux_press_labelled_button("Mode", u), 0); /* closed */
}

TEST_F(DialogControl, TheFileSelectorIsClickedThroughATemporaryTree) {
    ruxtest::TempDir tmp;
    std::filesystem::create_directories(tmp / "a/sub");
    tmp.write("a/x.c", "x\n");
    tmp.write("a/y.h", "y\n");
    unitptr u = make("Files 10 10 400 300", "%40:6:1:2A %n %60t %n %10t %h");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    widget_t *list = nth(u, 0), *target = nth(u, 1);
    /* the texts are fields 1 to 3 after connector 0 */
    RuxOutStrCpy(u, 1, 0, (tmp / "a/").c_str());
    RuxOutStrCpy(u, 3, 0, "*.c");
    initialize_widgets(r->widgets, nullptr, nullptr, u);
    const float pitch = gfRuxCurrentLineDy > 0 ? gfRuxCurrentLineDy : 15;
    auto click_line = [&](int k) {
        const int y = list->y2 - static_cast<int>((k + 0.5f) * pitch);
        return selected(list->x1 + 3, y, 0, nullptr, nullptr, r->widgets);
    };
    ASSERT_EQ(click_line(0), list);
    EXPECT_EQ(text_of(list), tmp / "a/" + "\n../\nsub/\nx.c");
    EXPECT_EQ(text_of(target), tmp / "a/");
    ASSERT_EQ(click_line(3), list);
    EXPECT_EQ(list->textstate->cyt, 3);
    EXPECT_EQ(text_of(target), tmp / "a/x.c");
    set_output_values(r, 0, u);
    EXPECT_EQ(pin_text(u, 1, 0), tmp / "a/" + "/x.c");
    set_output_values(r, 1, u);
    EXPECT_EQ(pin_text(u, 1, 0), tmp / "a/" + "\n../\nsub/\nx.c");

    click_line(1); /* "../" */
    EXPECT_EQ(text_of(list).substr(0, tmp.path().size() + 1), tmp.path() + "/");
    EXPECT_NE(text_of(list).find("\na/"), std::string::npos);

    /* a listing of more than two lines is kept when the pins are read
     * again; a fresh dialog whose directory is gone falls back */
    RuxOutStrCpy(u, 1, 0, (tmp / "gone/").c_str());
    initialize_widgets(r->widgets, nullptr, nullptr, u);
    EXPECT_NE(text_of(list).find("\na/"), std::string::npos);
    unitptr fresh = make("Fresh 10 10 400 300", "%40:6:1:2A %n %60t %n %10t %h");
    ASSERT_NE(fresh, nullptr);
    RuxOutStrCpy(fresh, 1, 0, (tmp / "gone/").c_str());
    initialize_widgets(rec(fresh)->widgets, nullptr, nullptr, fresh);
    list = nth(fresh, 0);
    r = rec(fresh);
    click_line(0);
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(text_of(list).substr(0, cwd.size() + 1), cwd + "/");
}

TEST_F(DialogControl, AutoExitRegionsMovesAndPositionRecords) {
    unitptr u = make("Auto 10 10 300 100", "%b %30t %h");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    rux_window_autoexit(r->window, "0:0:1%R");
    auto_exit_action(u);
    EXPECT_EQ(nth(u, 0)->state, 1);
    EXPECT_EQ(auto_exit_spec(), nullptr);
    rux_window_autoexit(r->window, "7:0:1%R");
    auto_exit_action(u);
    EXPECT_NE(diag().find("Failed to set specified widget (7:0:1%R) \nwhen auto-exiting input "
                          "window \"Auto\" \n(specified widget does not exist or is not a \n "
                          "button widget or specified value is improper!) \n"),
              std::string::npos);
    rux_window_autoexit(r->window, "0:0:0%R");
    auto_exit_action(host_); /* another unit only disarms */
    EXPECT_EQ(auto_exit_spec(), nullptr);
    EXPECT_EQ(nth(u, 0)->state, 1);

    widget_t *text = nth(u, 1);
    std::string hello = "hello world";
    mktextwinstate(hello.data(), text->textstate);
    textwinstate *ts = text->textstate;
    ts->cl = findfirstline(ts);
    ts->cxt = ts->cxw = 6;
    set_mark_at_cursor(ts);
    mvcursor_x(5, ts);
    EXPECT_EQ(rux_replace_region("there", text->text_index, u), 0);
    EXPECT_EQ(text_of(text), "hello there");
    EXPECT_STREQ(gpcKillBuffer, "world");
    EXPECT_EQ(rux_replace_region("x", 9, u), -1);
    EXPECT_EQ(rux_replace_region("x", text->text_index, host_), -1);

    rux_move_input_window(30, 40, u);
    EXPECT_EQ(r->x, 30);
    EXPECT_EQ(r->y, 40);
    static std::string printed;
    printed.clear();
    const RuxVPrintfFn old = rux_set_vprintf([](const char *format, va_list ap) {
        char line[256];
        std::vsnprintf(line, sizeof line, format, ap);
        printed += line;
        return 0;
    });
    freeposinfo("step", 2, u);
    rux_set_vprintf(old);
    EXPECT_EQ(printed, "step 2\nstep 2\nstep 2\nstep 2\n");
    ASSERT_NE(r->positions, nullptr);
    EXPECT_EQ(r->positions[0], 1);
}

TEST_F(DialogControl, WarpingBringsAButtonUnderThePointer) {
    unitptr u = make("Warp 10 10 300 100", "%b%lOk %b%lOther %h");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    XWarpPointer(probe(), 0, DefaultRootWindow(probe()), 0, 0, 0, 0, 500, 400);
    XSync(probe(), False);
    const int py = DisplayHeight(probe(), DefaultScreen(probe())) - 401; /* y upwards */
    const widget_t *ok = nth(u, 0);
    rux_warp_window_button("Ok", u);
    EXPECT_EQ(r->x, 500 - (ok->x1 + ok->x2) / 2);
    EXPECT_EQ(r->y, py - (ok->y1 + ok->y2) / 2);
    rux_warp_window_button(nullptr, u); /* the lower left corner */
    EXPECT_EQ(r->x, 500);
    EXPECT_EQ(r->y, py);
    const int before = rux_del_warping(1);
    EXPECT_EQ(rux_get_warping(1), 0);
    rux_warp_window_to_button("Ok", u); /* the mode bit is off: nothing */
    EXPECT_EQ(r->x, 500);
    rux_add_warping(1);
    rux_warp_window_to_button("Ok", u);
    EXPECT_EQ(r->x, 500 - (ok->x1 + ok->x2) / 2);

    /* the pointer onto a button of an open dialog */
    unitptr open = make("Open 100 200 300 100", "%b%lOk %b%lOther");
    ASSERT_NE(open, nullptr);
    rux_add_warping(2);
    const widget_t *other = nth(open, 1);
    rux_warp_pointer_to_button("Other", open);
    rux_XSync0();
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(probe(), rux_XWindow_of(rec(open)->window), &root, &child, &rx, &ry, &wx, &wy,
                  &mask);
    int width = 0, height = 0;
    rux_window_size(&width, &height, rec(open)->window);
    EXPECT_NEAR(wx, (other->x1 + other->x2) / 2, 1);
    EXPECT_NEAR(height - 1 - wy, (other->y1 + other->y2) / 2, 1);
    giRuxWarpMode = before;
}

} // namespace

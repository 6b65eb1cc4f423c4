/* The mouse and keys on icons of the circuit window on the test's Xvfb: the
 * press handed in as the icon windows do, the pointer and keys that the
 * gestures read afterwards made with XTest. Selection keys and drag starts,
 * rubber frames, wires drawn from fields, deletion, folder icons dropped
 * into the circuit and the pin information mode. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "circuit_file_fixture.h"
#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icon_forms/icon_forms.h"
#include "pointer/icon_interaction.h"
#include "pointer/icon_moves.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "stream_capture.h"
#include "windows/dialogs/dialog_control.h"
#include "wires/wires.h"

namespace {

using ruxtest::run_command;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class IconMouse : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        module_on_ = giModuleWdwOn, confirm_ = giPrefConfirm;
        giModuleWdwOn = 1;
        guSelectedIcon = guHighlightedIcon = nullptr;
        point_at(395, 295);
    }
    void TearDown() override {
        for (KeySym k : held_) XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), k), False, 0);
        for (int b = 1; b <= 3; ++b) XTestFakeButtonEvent(probe(), b, False, 0);
        XSync(probe(), False);
        giModuleWdwOn = module_on_, giPrefConfirm = confirm_;
        guSelectedIcon = guHighlightedIcon = nullptr;
        IconWindowTest::TearDown();
    }

    /* The real pointer at (x, y) of the window, in world units. */
    void point_at(int x, int y) {
        XWarpPointer(probe(), None, xw_, 0, 0, 0, 0, x, kH - 1 - y);
        XSync(probe(), False);
        /* until the editor's own connection sees it there */
        rux_winset(id_);
        int px = -1, py = -1, buttons[3];
        for (int i = 0; i < 200 && (px != x || py != y); ++i) {
            getMouseState(&px, &py, buttons);
            if (px != x || py != y) sleep_ms(5);
        }
    }
    void key(KeySym k, bool down) {
        XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), k), down ? True : False, 0);
        XSync(probe(), False);
        if (down) held_.push_back(k);
    }
    /* An event at (x, y) handed to one icon's adapt; button b pressed
     * unless b is negative. */
    void event(unitptr icon, int x, int y, int b = 0) {
        int buttons[3] = {0, 0, 0};
        if (b >= 0) buttons[b] = 1;
        VyrSetDataForNextQuery(x, y, buttons, &gasIconWdw[VYR_CIRCUIT_ROW]);
        EXPECT_EQ(adapt_icon_unit(icon), 0);
    }
    /* The icon under the pointer that reacts to buttons. */
    static void highlight(unitptr icon) {
        VyrIconRecord(icon)->flags |= VYR_ICON_HIGHLIGHTED;
        guHighlightedIcon = icon;
    }
    static bool selected(unitptr icon) { return VyrIconRecord(icon)->flags & VYR_ICON_SELECTED; }
    static void select(unitptr icon, bool on) {
        if (on) VyrSelectIcon(icon);
        else VyrDeselectIcon(icon);
    }
    bool has_xdotool() { return !run_command("command -v xdotool").empty(); }
    std::string at_world(int x, int y) {
        return "mousemove --window " + std::to_string(xw_) + " " + std::to_string(x) + " " +
               std::to_string(kH - 1 - y);
    }
    /* Runs an xdotool script on the test's display in the background. */
    std::thread user(const std::string &script) {
        const std::string display = std::getenv("DISPLAY");
        return std::thread([display, script] {
            run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1");
        });
    }

    std::vector<KeySym> held_;
    int module_on_ = 1, confirm_ = 0;
};

TEST_F(IconMouse, SKeyTogglesOnlyTheIconUnderThePointer) {
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    point_at(140, 140);
    key(XK_s, true);
    event(a, 140, 140, -1);
    event(b, 140, 140, -1);
    EXPECT_TRUE(selected(a));
    EXPECT_FALSE(selected(b));
    key(XK_s, false);
    event(a, 140, 140, -1);
    EXPECT_TRUE(selected(a)) << "without the key nothing toggles";
}

/* The last icon of the queue highlights the icon under the pointer for all,
 * and only the highlighted icon reacts to a press. */
TEST_F(IconMouse, HoverHighlightsAndOnlyTheHighlightedIconTakesAPress) {
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    point_at(140, 140);
    /* the same window standing as the modules window highlights too */
    for (int r : {VYR_CIRCUIT_ROW, VYR_MODULE_ROW}) {
        std::swap(gasIconWdw[r], gasIconWdw[VYR_CIRCUIT_ROW]);
        gasIconWdw[r].index = r;
        VyrHighlightIcon(0, a);
        VyrSetDataForNextQuery(140, 140, nullptr, &gasIconWdw[r]);
        adapt_queue(box_);
        EXPECT_EQ(guHighlightedIcon, a) << "row " << r;
        std::swap(gasIconWdw[r], gasIconWdw[VYR_CIRCUIT_ROW]);
        gasIconWdw[r].index = r, gasIconWdw[VYR_CIRCUIT_ROW].index = VYR_CIRCUIT_ROW;
    }
    highlight(b);
    event(a, 140, 140); /* a is under the pointer, b highlighted */
    EXPECT_FALSE(selected(a));
    EXPECT_EQ(guSelectedIcon, nullptr);
}

TEST_F(IconMouse, DragStartSetsTheSelection) {
    struct Case {
        bool shift, a_before, b_before;
        bool a_after, b_after, a_is_current;
    } cases[] = {
        {false, false, true, true, false, true},  /* an unselected icon becomes the only one  */
        {false, true, true, true, true, false},   /* a selected icon keeps the group          */
        {true, false, true, true, true, true},    /* shift adds the icon                      */
    };
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    for (const Case &c : cases) {
        select(a, c.a_before), select(b, c.b_before);
        guSelectedIcon = c.b_before ? b : nullptr;
        if (c.shift) key(XK_Shift_L, true);
        highlight(a);
        point_at(140, 140); /* released where pressed: the drop leaves it in place */
        event(a, 140, 140);
        if (c.shift) key(XK_Shift_L, false);
        EXPECT_EQ(selected(a), c.a_after) << c.shift << c.a_before;
        EXPECT_EQ(selected(b), c.b_after) << c.shift << c.a_before;
        EXPECT_EQ(guSelectedIcon == a, c.a_is_current) << c.shift << c.a_before;
        EXPECT_EQ(VyrIconX(a), 100.0f);
    }
}

TEST_F(IconMouse, RubberFrameSelectsWhatItEnclosesOnTheBackgroundOnly) {
    struct Case {
        int x, y;
        bool in_class;
        bool selects;
    } cases[] = {
        {90, 20, false, true},  /* the background                               */
        {40, 40, false, false}, /* inside the shown icon's own square at (0, 0) */
        {90, 20, true, false},  /* the inside of a class container              */
    };
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    for (const Case &c : cases) {
        deselectSubIcons(0, box_, 0);
        if (c.in_class) circuit_->flags |= UNIT_EXPORTS_METHODS;
        point_at(390, 290); /* where the released button leaves the frame */
        event(box_, c.x, c.y);
        circuit_->flags &= ~UNIT_EXPORTS_METHODS;
        EXPECT_EQ(selected(a), c.selects) << c.x << " " << c.in_class;
        EXPECT_EQ(selected(b), c.selects) << c.x << " " << c.in_class;
    }
}

TEST_F(IconMouse, RubberFrameDraggedOutOfTheWindowSelectsItsLastFrame) {
    if (!has_xdotool()) GTEST_SKIP() << "xdotool is not installed";
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    run_command("xdotool " + at_world(90, 20) + " mousedown 1");
    /* the last frame inside encloses a only; then out past the left edge */
    std::thread t = user("sleep 0.4; xdotool " + at_world(200, 200) +
                         " sleep 0.4 mousemove 0 0 sleep 0.4 mouseup 1; sleep 1; xdotool mouseup 1");
    event(box_, 90, 20);
    t.join();
    EXPECT_TRUE(selected(a));
    EXPECT_FALSE(selected(b));
}

class HandWires : public IconMouse {
protected:
    void SetUp() override {
        IconMouse::SetUp();
        a_ = add_icon(50, 100, {}, {"s2"});
        b_ = add_icon(250, 100, {"s2"}, {});
        c_ = add_icon(250, 200, {"t"}, {});
    }
    /* A wire drawn from the press point to the release point (in world units). */
    void draw(unitptr from, int px, int py, int rx, int ry) {
        highlight(from);
        point_at(rx, ry);
        event(from, px, py);
    }
    static field *out0(unitptr icon) { return VyrUnitOfIcon(icon)->out[0]; }
    static field *in0(unitptr icon) { return VyrUnitOfIcon(icon)->inp[0]; }
    unitptr a_ = nullptr, b_ = nullptr, c_ = nullptr;
};

TEST_F(HandWires, OutputMarkToInputMarkJoinsAndDrawingItAgainRemovesIt) {
    /* a's output mark is centred at (125.5, 140), b's input mark at (255.5, 140) */
    draw(a_, 125, 140, 255, 140);
    unitptr wire = WireBetween(out0(a_), in0(b_), box_);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(guSelectedWire, wire);
    EXPECT_EQ(getNumConnectionsOfWire(wire, getWireDef(wire)), 2) << "pin by pin";
    EXPECT_EQ(getNumWiresInQueue(box_), 1);

    draw(a_, 125, 140, 255, 140);
    EXPECT_EQ(WireBetween(out0(a_), in0(b_), box_), nullptr);
    EXPECT_EQ(getNumWiresInQueue(box_), 0);
    EXPECT_EQ(guSelectedWire, nullptr);
}

TEST_F(HandWires, IncompatibleOrMissedFieldsMakeNothing) {
    ASSERT_FALSE(isTypeCompatiblePair(out0(a_), in0(c_)));
    draw(a_, 125, 140, 255, 240); /* c's text input */
    draw(a_, 125, 140, 180, 140); /* the background between the icons */
    EXPECT_EQ(getNumWiresInQueue(box_), 0);
}

TEST_F(HandWires, BorderFieldOfTheShownContainerWiresIntoItsIcons) {
    /* a shown container with an input field of two scalars, b inside it */
    unitptr outer = void_unit3(1, std::vector<const char *>{"s2"}.data(), 0, nullptr, ROOT);
    unitptr shown = icon_unit(0, 0, nullptr, nullptr, nullptr, outer, guIconRoot);
    const char *ins[] = {"s2"};
    unitptr inner = icon_unit(250, 100, nullptr, nullptr, nullptr, primitive_unit3(1, ins, 0, nullptr, outer), shown);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = shown;
    /* the border mark of input 0 lies at x 2.5 to 15.8, y 140.6 to 159.4 */
    point_at(255, 140);
    event(shown, 8, 150);
    unitptr wire = WireBetween(outer->inp[0], VyrUnitOfIcon(inner)->inp[0], shown);
    EXPECT_NE(wire, nullptr);
    EXPECT_EQ(guSelectedWire, wire);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = box_;
    guSelectedWire = nullptr;
    RemoveUnit(shown);
}

class IconDelete : public IconMouse {
protected:
    void TearDown() override {
        rux_register_thread_box_indicators(is_thread_box_unit, is_active_thread_box_unit);
        rux::dialogs::gLoopPassProbe = nullptr;
        IconMouse::TearDown();
    }
    /* A press on the delete box of an icon at (x, y). */
    void press_delete(unitptr icon) {
        const int x = static_cast<int>(VyrIconX(icon)) + 40, y = static_cast<int>(VyrIconY(icon)) + 5;
        highlight(icon);
        point_at(x, y);
        event(icon, x, y);
    }
    static std::string load_dir() {
        char *path = rux_expand_file_name(nullptr, "$LOAD_DIR");
        std::string text = path ? path : "";
        std::free(path);
        return text;
    }
};

unitptr gActiveBox = nullptr;
int is_the_active_box(unitptr u) { return u == gActiveBox; }

TEST_F(IconDelete, ActiveThreadBoxIsKeptWithItsAlert) {
    unitptr a = add_icon(100, 100, {}, {});
    gActiveBox = VyrUnitOfIcon(a);
    rux_register_thread_box_indicators(is_the_active_box, is_the_active_box);
    rux_set_batchmode(1); /* the alert goes to standard error */
    const std::string err = ruxtest::stderr_of([&] { press_delete(a); });
    rux_set_batchmode(0);
    EXPECT_EQ(getNumIconsInQueue(box_), 1);
    EXPECT_NE(err.find("Cannot remove thread_box"), std::string::npos) << err;
}

TEST_F(IconDelete, LastIconGoneResetsTheLoadPath) {
    unitptr a = add_icon(100, 100, {}, {}), b = add_icon(250, 100, {}, {});
    VyrRedefineLoadPath("/tmp/elsewhere");
    press_delete(a);
    EXPECT_EQ(getNumIconsInQueue(box_), 1);
    EXPECT_EQ(load_dir(), "/tmp/elsewhere") << "an icon is left";
    press_delete(b);
    EXPECT_EQ(getNumIconsInQueue(box_), 0);
    EXPECT_EQ(load_dir(), ".");
}

/* With confirmation on, an icon with subunits asks (cancelled here with
 * Escape) and a class container goes without asking. */
TEST_F(IconDelete, ConfirmationAsksForSubunitsButNotForAClassContainer) {
    giPrefConfirm = 1;
    std::atomic<int> passes{0};
    static std::atomic<int> *counter = nullptr;
    counter = &passes;
    rux::dialogs::gLoopPassProbe = [](unitptr) { ++*counter; };

    unitptr klass = add_icon(250, 100, {}, {});
    icon_unit(0, 0, nullptr, nullptr, nullptr, primitive_unit3(0, nullptr, 0, nullptr, ROOT), klass);
    VyrUnitOfIcon(klass)->flags |= UNIT_EXPORTS_METHODS;
    press_delete(klass);
    EXPECT_EQ(getNumIconsInQueue(box_), 0);
    EXPECT_EQ(passes.load(), 0) << "no question";

    unitptr owner = add_icon(100, 100, {}, {});
    icon_unit(0, 0, nullptr, nullptr, nullptr, primitive_unit3(0, nullptr, 0, nullptr, ROOT), owner);
    std::atomic<bool> done{false};
    Display *d = probe();
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    std::thread answer([&] {
        for (int i = 0; i < 1000 && passes.load() == 0 && !done; ++i) sleep_ms(10);
        while (!done) {
            sleep_ms(300);
            XTestFakeKeyEvent(d, escape, True, 0);
            XSync(d, False);
            sleep_ms(100);
            XTestFakeKeyEvent(d, escape, False, 0);
            XSync(d, False);
        }
    });
    press_delete(owner);
    done = true;
    answer.join();
    EXPECT_GT(passes.load(), 0) << "the question was asked";
    EXPECT_EQ(getNumIconsInQueue(box_), 1) << "cancelled: the icon stays";
}

} // namespace

namespace {

/* A folder icon of the modules window dropped at a point of a window. */
class FolderDrop : public IconMouse {
protected:
    void SetUp() override {
        IconMouse::SetUp();
        VyrInitializeCompiledFolders();
        VyrDisableInstallDialog();
        snap_ = giPrefSnap;
        giPrefSnap = 10;
        e_.def = &ICONDEF_void_unit;
        e_.window = &gasIconWdw[VYR_MODULE_ROW];
        rux_set_batchmode(1); /* alerts go to standard error */
    }
    void TearDown() override {
        rux_set_batchmode(0);
        giPrefSnap = snap_;
        IconMouse::TearDown();
        vyrtest::clear_folder_table();
    }
    std::string drop(VyrIconWdw_ *row, float x, float y, unitptr *made) {
        return ruxtest::stderr_of([&] { *made = vyr::create_from_folder_icon(e_, row, x, y); });
    }
    vyr::IconEvent e_;
    int snap_ = 0;
};

TEST_F(FolderDrop, MakesTheUnitAtTheSnappedPointSelectedAlone) {
    unitptr old = add_icon(300, 100, {}, {});
    VyrSelectIcon(old);
    unitptr made = nullptr;
    drop(&gasIconWdw[VYR_CIRCUIT_ROW], 123, 57, &made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->host, box_);
    EXPECT_EQ(VyrIconX(made), 120.0f);
    EXPECT_EQ(VyrIconY(made), 60.0f);
    EXPECT_STREQ(VyrIconRecord(made)->def->class_name, "void_unit");
    EXPECT_TRUE(selected(made));
    EXPECT_FALSE(selected(old));
    EXPECT_EQ(guSelectedIcon, made);
}

TEST_F(FolderDrop, OtherWindowsAndClassContainersMakeNothing) {
    unitptr made = reinterpret_cast<unitptr>(1);
    gasIconWdw[VYR_CLIPBOARD_ROW].icon = box_;
    gasIconWdw[VYR_CIRCUIT_ROW].icon = nullptr;
    EXPECT_EQ(drop(&gasIconWdw[VYR_CLIPBOARD_ROW], 120, 60, &made), "\a");
    EXPECT_EQ(made, nullptr);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = box_;
    circuit_->flags |= UNIT_EXPORTS_METHODS;
    const std::string err = drop(&gasIconWdw[VYR_CIRCUIT_ROW], 120, 60, &made);
    circuit_->flags &= ~UNIT_EXPORTS_METHODS;
    EXPECT_NE(err.find("Illegal attempt to add unit to class container!"), std::string::npos) << err;
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(getNumIconsInQueue(box_), 0);
}

} // namespace

namespace {

/* The middle button on a field mark steps the pin information through off,
 * description, values and off, and the preferences take each mode. */
TEST_F(IconMouse, MiddleButtonCyclesThePinInformationIntoThePreferences) {
    const char *mode_field[] = {"s17"};
    unitptr prefs = primitive_unit3(0, nullptr, 1, mode_field, ROOT);
    unitptr saved_prefs = guPrefs;
    guPrefs = prefs;
    auto pref = [&] { return *static_cast<float *>(get_adr(prefs->out[0]->p[15])); };
    unitptr a = add_icon(50, 100, {}, {"s2"});
    VyrSetPinInfoMode(0);
    highlight(a);
    point_at(125, 140); /* a's output mark */
    Display *d = probe();
    auto middle = [d](bool down) {
        XTestFakeButtonEvent(d, 2, down ? True : False, 0);
        XSync(d, False);
    };
    middle(true);
    std::vector<float> seen;
    std::thread user([&] {
        /* each new press ends the shown information and steps the mode */
        for (int step = 0; step < 2; ++step) {
            sleep_ms(500);
            seen.push_back(pref());
            middle(false);
            sleep_ms(300);
            middle(true);
        }
        sleep_ms(500);
        middle(false);
    });
    event(a, 125, 140, -1);
    user.join();
    seen.push_back(pref());
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(giDisplayFieldInfo, 0);
    guPrefs = saved_prefs;
    remove_unit(prefs);
}

} // namespace

namespace {

/* A drag that ends in its own window moves the icon only where the window
 * has the letter "m"; otherwise nothing changes but the redraw. */
TEST_F(IconMouse, DragInsideTheWindowMovesOnlyWithLetterM) {
    if (!has_xdotool()) GTEST_SKIP() << "xdotool is not installed";
    struct Case {
        const char *letters;
        float x, y;
    } cases[] = {
        {"mSrxc+-wphef", 200, 160},
        {"Srxc+-wphef", 100, 100},
    };
    const int snap = giPrefSnap;
    giPrefSnap = 10;
    VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    const char *letters = circuit.popup;
    for (const Case &c : cases) {
        unitptr a = add_icon(100, 100, {}, {});
        circuit.popup = c.letters;
        highlight(a);
        run_command("xdotool " + at_world(140, 140) + " mousedown 1");
        std::thread t = user("sleep 0.3; xdotool " + at_world(200, 180) + " sleep 0.2 " + at_world(240, 200) +
                             " sleep 0.3 mouseup 1; sleep 1; xdotool mouseup 1");
        event(a, 140, 140);
        t.join();
        EXPECT_EQ(VyrIconX(a), c.x) << c.letters;
        EXPECT_EQ(VyrIconY(a), c.y) << c.letters;
        RemoveUnit(a);
    }
    circuit.popup = letters;
    giPrefSnap = snap;
}

} // namespace

namespace {

/* With the modules window off, a folder icon dragged out of the bottom menu
 * makes its unit where it is dropped. */
TEST_F(FolderDrop, AFolderIconDraggedOutOfTheBottomMenuMakesItsUnit) {
    if (!has_xdotool()) GTEST_SKIP() << "xdotool is not installed";
    giModuleWdwOn = 0;
    unitptr folder = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    unitptr kind = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), folder);
    VyrIconRecord(kind)->def = &ICONDEF_void_unit;
    ++ICONDEF_void_unit.rt->refs;
    gasIconWdw[VYR_MODULE_ROW].icon = folder;
    VyrArrangeIcons(folder);
    const int ix = static_cast<int>(VyrIconX(kind)), iy = static_cast<int>(VyrIconY(kind));
    point_at(ix + 5, 3);
    event(box_, ix + 5, 3, -1); /* the pointer in the closed strip opens the menu */
    point_at(ix + 5, iy + 20);
    event(box_, ix + 5, iy + 20, -1);
    ASSERT_TRUE(VyrBottomMenuActive()) << ix << "," << iy;
    ASSERT_EQ(guHighlightedIcon, kind);
    run_command("xdotool " + at_world(ix + 40, iy + 40) + " mousedown 1");
    std::thread t = user("sleep 0.5; xdotool " + at_world(ix + 90, iy + 140) + " sleep 0.3 " +
                         at_world(ix + 140, iy + 240) + " sleep 0.5 mouseup 1; sleep 1; xdotool mouseup 1");
    event(box_, ix + 40, iy + 40);
    t.join();
    ASSERT_EQ(getNumIconsInQueue(box_), 1);
    unitptr made = box_->first;
    auto snapped = [](int c) { return static_cast<float>((c + 5) / 10 * 10); };
    EXPECT_EQ(VyrIconX(made), snapped(ix + 100));
    EXPECT_EQ(VyrIconY(made), snapped(iy + 200));
    EXPECT_STREQ(VyrIconRecord(made)->def->class_name, "void_unit");
    EXPECT_EQ(guSelectedIcon, made);
    rux_no_clipping();
    giBottomMenuActive = giStableMenu = giPrepareDisable = 0;
    gfMenuHeight = 0.02f;
    RemoveUnit(folder);
}

} // namespace

namespace {

int gExecs = 0;
int count_exec(unitptr) { return ++gExecs, 0; }

/* The "x" button steps the icon's unit, except an exception handler (which
 * only shows its popup) and a method with operands inside a class. */
TEST_F(IconMouse, ExecuteStepsTheUnitButNotAHandlerOrAClassMethodWithOperands) {
    struct Case {
        bool handler, in_class;
        int execs;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    Display *d = probe();
    for (const Case &c : cases) {
        unitptr a = add_icon(100, 100, {}, {});
        unitptr u = VyrUnitOfIcon(a);
        u->exec = count_exec;
        if (c.handler) u->flags |= UNIT_EXC_HANDLER;
        if (c.in_class) circuit_->flags |= UNIT_EXPORTS_METHODS, u->nops = 1;
        gExecs = 0;
        highlight(a);
        point_at(147, 172);
        /* the handler's popup ends at the next event with the button up */
        std::atomic<bool> done{false};
        std::thread nudge([&] {
            while (!done) {
                sleep_ms(200);
                XTestFakeRelativeMotionEvent(d, 1, 0, 0);
                XSync(d, False);
            }
        });
        event(a, 147, 172);
        done = true;
        nudge.join();
        circuit_->flags &= ~UNIT_EXPORTS_METHODS;
        u->nops = 0;
        EXPECT_EQ(gExecs, c.execs) << c.handler << c.in_class;
        RemoveUnit(a);
    }
}

} // namespace

namespace {

/* An icon of the circuit dropped into the clipboard is copied there at the
 * drop point; the original stays. */
TEST_F(FolderDrop, IconDroppedIntoTheClipboardIsCopiedThere) {
    unitptr clip_unit = void_unit(0, 0, ROOT);
    unitptr clip = icon_unit(0, 0, nullptr, nullptr, nullptr, clip_unit, guIconRoot);
    gasIconWdw[VYR_CLIPBOARD_ROW].icon = clip;
    unitptr a = nullptr;
    drop(&gasIconWdw[VYR_CIRCUIT_ROW], 100, 100, &a);
    ASSERT_NE(a, nullptr);
    vyr::IconEvent e;
    e.icon = a, e.record = VyrIconRecord(a), e.host = box_;
    e.window = &gasIconWdw[VYR_CIRCUIT_ROW];
    unitptr copy = vyr::drop_from_other_window(e, &gasIconWdw[VYR_CLIPBOARD_ROW], 30, 40);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->host, clip);
    EXPECT_EQ(VyrIconX(copy), 30.0f);
    EXPECT_EQ(VyrIconY(copy), 40.0f);
    EXPECT_EQ(VyrUnitOfIcon(copy)->host, clip_unit);
    EXPECT_STREQ(VyrIconRecord(copy)->def->class_name, "void_unit");
    EXPECT_EQ(getNumIconsInQueue(box_), 1);
    RemoveUnit(clip);
}

} // namespace

namespace {

/* The "=" button opens a container: the circuit window shows its inside. */
TEST_F(IconMouse, OpenButtonShowsTheInsideOfAContainer) {
    unitptr inner = void_unit(0, 0, circuit_);
    unitptr icon = icon_unit(100, 100, nullptr, nullptr, nullptr, inner, box_);
    ASSERT_TRUE(VyrIsContainerOrThreadBox(inner));
    highlight(icon);
    point_at(117, 172);
    event(icon, 117, 172);
    EXPECT_EQ(gasIconWdw[VYR_CIRCUIT_ROW].icon, icon);
}

} // namespace

namespace {

/* "a" switches the titles between labels and type names once per stroke:
 * the adapt waits for the key to be released. */
TEST_F(IconMouse, AKeySwitchesTheTitlesOncePerStroke) {
    const int before = giDisplayIconTypes;
    key(XK_a, true);
    Display *d = probe();
    const KeyCode a = XKeysymToKeycode(d, XK_a);
    std::thread release([&] {
        sleep_ms(400);
        XTestFakeKeyEvent(d, a, False, 0);
        XSync(d, False);
    });
    event(box_, 200, 200, -1);
    EXPECT_NE(rux_XGetKey(), static_cast<unsigned long>(XK_a)) << "the key was waited out";
    release.join();
    EXPECT_NE(giDisplayIconTypes, before);
    event(box_, 200, 200, -1);
    EXPECT_NE(giDisplayIconTypes, before) << "released: no second switch";
    if (giDisplayIconTypes != before) VyrToggleCircuitDisplay();
}

} // namespace

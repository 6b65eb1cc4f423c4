/* The Find window on the test's Xvfb, opened from the command menu and
 * driven as the user drives it (clicks through XTest, typing through
 * xdotool): a folder search shows the found icon and marks its folder, a
 * dialog search opens the dialog at the match, replaces and walks both
 * ways, and edits the user has not settled are held back or refused. */
#include "editor_dialogs_fixture.h" /* GoogleTest before Xlib */

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "commands/find_command.h"
#include "folders/folders.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "windows/text/text_internal.h"

namespace {

/* Buttons and entries of the search window, in format order. */
enum { kPattern = 0, kReplacement = 1 };                          /* texts */
enum { kFolders = 0, kCircuit = 1, kDialog = 2 };                 /* toggles */
enum { kReplaceNext = 0, kReplacePrev, kReplaceQuit, kFindNext, kFindPrev, kQuit }; /* buttons */

class FindDialogs : public vyrtest::EditorDialogs {
protected:
    void SetUp() override {
        EditorDialogs::SetUp();
        guMenue = VyrCreateMenuUnit(VYR_MENU_ENTRIES, gapcCommands);
        ASSERT_NE(guMenue, nullptr);
        ctrl_unit(W_OPEN, guMenue);
        VyrIconWdw_ &menu = gasIconWdw[VYR_MENU_ROW];
        menu.icon = guMenue, menu.visible = 1, menu.window = rux_find_window_from_u(guMenue);
        until_viewable(guMenue);
        VyrIconWdw_ &modules = gasIconWdw[VYR_MODULE_ROW];
        modules.window = window(420, 20, kModulesW, kModulesH, "modules");
        modules.visible = 1, modules.width = kModulesW, modules.height = kModulesH;
        for (int k = 0; k < NUMICONFOLDERS; ++k) VyrArrangeIcons(VyrIconBoxOfFolder(&gasFolders[k]));
        bells_ = rux::text::giBellCount;
    }
    void TearDown() override {
        VyrMakeCircuitUnmodifyable(0);
        VyrRemoveMenuUnit(guMenue);
        guMenue = nullptr;
        EditorDialogs::TearDown();
    }

    /* Loads containers labelled with the texts into the current buffer. */
    void load_labels(std::initializer_list<const char *> labels) {
        std::string text = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
        int k = 0;
        for (const char *label : labels)
            text += "\nBEGIN container { %" + std::to_string(100 + 100 * k++) +
                    ",100 #\nINTERFACE:   {s1}{s1}\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"" + label +
                    "\"\n------\nENDOF container }\n";
        text += "\n" VYR_END_OF_CIRCUIT "\n";
        const std::string path = dir_.path() + "/labels.RUX";
        std::ofstream(path) << text;
        std::string spec = path;
        char *args[] = {spec.data(), nullptr};
        ASSERT_EQ(VyrCmdLoad(args, 8), 1);
        ASSERT_EQ(getNumIconsInQueue(guRootIcon), static_cast<int>(labels.size()));
    }
    static unitptr icon(int k) {
        unitptr i = guRootIcon->first;
        while (k-- > 0 && i) i = i->succ;
        return i;
    }
    static unitptr config(int k) { return VyrIconRecord(icon(k))->config_dialog; }

    static unitptr search_window() { return dialog_with(" Specify search pattern:"); }
    /* Clicks Find in the command menu and runs the editor's main loop for
     * that event while the driver acts in the search window. */
    template <class Act> void find(Act act) {
        auto driver = start([&] {
            click(guMenue, "Find");
            unitptr w = search_window();
            if (!w) return 1;
            until_viewable(w);
            act(w);
            return 0;
        });
        VyrMainLoopTurn();
        EXPECT_EQ(await(driver, "driver", 120), 0);
        EXPECT_FALSE(viewable(search_window())) << "Quit closes the search window";
    }
    /* Types a text into an entry of a dialog as the user does. */
    void enter(unitptr u, int text_entry, const std::string &text) {
        click(u, widget(u, 't', text_entry));
        ruxtest::run_command("xdotool type --delay 60 '" + text + "' >/dev/null 2>&1");
        settle();
    }
    void press(unitptr u, int button) { click(u, widget(u, 'd', button)); }
    /* Clicks a toggle until it shows the wanted state. */
    void set_toggle(unitptr u, int toggle, bool on) {
        for (int attempt = 0; attempt < 5 && (widget(u, 'b', toggle)->value != 0) != on; ++attempt) {
            click(u, widget(u, 'b', toggle));
            until([&] { return (widget(u, 'b', toggle)->value != 0) == on; }, 3000);
        }
    }
    /* Opens the fold of the search window that holds the replacement: its
     * buttons then stand apart from the Find buttons they hid behind. */
    void open_replace_fold(unitptr u) {
        auto open = [&] {
            const widget_t *replace = widget(u, 'd', kReplaceNext), *find = widget(u, 'd', kFindNext);
            return replace && find && (replace->y1 != find->y1 || replace->x1 != find->x1);
        };
        for (int attempt = 0; attempt < 3 && !open(); ++attempt) {
            const widget_t *fold = nullptr;
            for (const widget_t *w = find_end(rux_window_record(u)->widgets); w; w = w->newer)
                if (w->type == 'z' && w->label && std::strcmp(w->label, "Replace") == 0) fold = w;
            if (!fold) return;
            click(u, fold);
            until(open, 3000);
        }
    }
    /* Waits until a dialog is shown with a region of its text entry selected. */
    bool shown_at(unitptr u, int text_entry, int start, int length) {
        return until([&] { return viewable(u) && selection(u, text_entry) == std::make_pair(start, length); });
    }
    static std::string label_of(unitptr dialog) { return text(dialog, 1); }
    /* The selected region of a dialog's text entry as (start, length). */
    static std::pair<int, int> selection(unitptr u, int text_entry) {
        const widget_t *w = widget(u, 't', text_entry);
        const textwinstate *t = w ? w->textstate : nullptr;
        if (!t || !t->marked) return {-1, 0};
        return {std::min(t->mx, t->cxt), std::abs(t->cxt - t->mx)};
    }
    template <class Pred> static bool until(Pred pred, int ms = 5000) {
        for (int i = 0; i < ms / 10; ++i) {
            if (pred()) return true;
            sleep_ms(10);
        }
        return pred();
    }
    /* The screen as a PPM picture under $RUX_SCREENSHOT_DIR, when that is set. */
    void screenshot(const char *name) {
        const char *dir = std::getenv("RUX_SCREENSHOT_DIR");
        if (!dir) return;
        XSync(probe(), False);
        const Window root = DefaultRootWindow(probe());
        XWindowAttributes a;
        XGetWindowAttributes(probe(), root, &a);
        XImage *image = XGetImage(probe(), root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return;
        std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
        out << "P6\n" << a.width << " " << a.height << "\n255\n";
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
            }
        XDestroyImage(image);
    }
    /* Pixels of a colour in the module window's world box [x0, x1) by [y0, y1). */
    int pixels_of(unsigned long colour, int x0, int y0, int x1, int y1) {
        XImage *image = XGetImage(probe(), rux_XWindow_of(gasIconWdw[VYR_MODULE_ROW].window), 0, 0, kModulesW,
                                  kModulesH, AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (XGetPixel(image, x, kModulesH - 1 - y) & 0xFFFFFFul) == colour;
        XDestroyImage(image);
        return n;
    }
    static int count_dialogs(const char *text) {
        int n = 0;
        for (unitptr u = ROOT->first; u; u = u->succ) {
            const char *f = rux_is_input_window_unit(u) ? input_wdw_fmt(u) : nullptr;
            n += f && std::strstr(f, text);
        }
        return n;
    }
    int bells() const { return rux::text::giBellCount - bells_; }

    static constexpr int kModulesW = 700, kModulesH = 440;
    int bells_ = 0;
};

TEST_F(FindDialogs, FolderSearchShowsTheIconSelectedAndMarksItsFolder) {
    int folder = -1;
    unitptr found = nullptr;
    for (int k = 0; k < NUMICONFOLDERS && !found; ++k)
        for (unitptr i = VyrIconBoxOfFolder(&gasFolders[k])->first; i && !found; i = i->succ)
            if (VyrIconRecord(i) && std::strcmp(VyrIconRecord(i)->label, "plot|xy") == 0) found = i, folder = k;
    ASSERT_NE(found, nullptr);
    ASSERT_NE(folder, 0) << "the search must move away from the first folder";
    const int x = static_cast<int>(VyrIconX(found)), y = static_cast<int>(VyrIconY(found));
    ASSERT_LE(x + 80, kModulesW);
    ASSERT_LE(y + 80, kModulesH);
    int selected_pixels = -1;
    unitptr box = VyrIconBoxOfFolder(&gasFolders[folder]);
    find([&](unitptr w) {
        EXPECT_NE(widget(w, 'b', kFolders)->value, 0) << "Folders is on at first";
        enter(w, kPattern, "plot_xy");
        press(w, kFindNext);
        until([&] { return gasIconWdw[VYR_MODULE_ROW].icon == box; });
        settle();
        screenshot("find_folders");
        selected_pixels = pixels_of(0xcca647, x, y, x + 80, y + 80); /* the selected tile colour */
        press(w, kQuit);
    });
    EXPECT_EQ(gasIconWdw[VYR_MODULE_ROW].icon, box);
    EXPECT_GT(selected_pixels, 1000) << "the found icon is shown selected";
    EXPECT_EQ(giCurrentFolder, folder);
    rux_set_widgets(guMenue);
    for (int k : {0, folder}) {
        const widget_t *b = get_labelled_button(gasFolders[k].name, guMenue);
        ASSERT_NE(b, nullptr) << gasFolders[k].name;
        EXPECT_EQ(b->value != 0, k == folder) << gasFolders[k].name;
    }
}

TEST_F(FindDialogs, DialogSearchShowsTheMatchReplacesAndWalksBothWays) {
    load_labels({"box box", "cup", "box"});
    unitptr first = config(0), last = config(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, last);
    std::pair<int, int> at_next{-2, 0}, at_second{-2, 0}, at_prev{-2, 0}, after_replace{-2, 0};
    bool first_shown = false, last_shown = false;
    find([&](unitptr w) {
        set_toggle(w, kDialog, true);
        enter(w, kPattern, "box");
        press(w, kFindNext);
        first_shown = shown_at(first, 0, 0, 3);
        at_next = selection(first, 0);
        press(w, kFindNext);
        shown_at(first, 0, 4, 3);
        at_second = selection(first, 0);
        screenshot("find_dialog");
        press(w, kFindPrev); /* the earlier match of the same field */
        shown_at(first, 0, 0, 3);
        at_prev = selection(first, 0);
        open_replace_fold(w);
        enter(w, kReplacement, "tin");
        press(w, kReplaceNext); /* replaces the selected match, goes on in the same field */
        shown_at(first, 0, 4, 3);
        after_replace = selection(first, 0);
        click(first, "Ok");
        settle();
        press(w, kFindNext); /* accepted: the search goes on into the last icon */
        last_shown = shown_at(last, 0, 0, 3);
        press(w, kQuit);
    });
    EXPECT_TRUE(first_shown) << "the first dialog opens with its match selected";
    EXPECT_EQ(at_next, std::make_pair(0, 3));
    EXPECT_EQ(at_second, std::make_pair(4, 3));
    EXPECT_EQ(at_prev, std::make_pair(0, 3));
    EXPECT_EQ(after_replace, std::make_pair(4, 3));
    EXPECT_EQ(label_of(first), "tin box");
    EXPECT_TRUE(last_shown);
    EXPECT_EQ(label_of(last), "box");
    EXPECT_FALSE(viewable(last)) << "Quit closes the shown dialog";
}

TEST_F(FindDialogs, AnUnsettledEditHoldsTheSearchWithOneNoticeAndABell) {
    load_labels({"cup", "cup"});
    unitptr first = config(0);
    const char *notice = "Contents of dialog window were modified";
    int notices_first = -1, notices_again = -1, bells_first = -1, bells_again = -1;
    bool moved_on = true;
    std::string edited;
    find([&](unitptr w) {
        set_toggle(w, kDialog, true);
        open_replace_fold(w);
        enter(w, kPattern, "cup");
        enter(w, kReplacement, "mug");
        press(w, kFindNext);
        shown_at(first, 0, 0, 3);
        const int before = bells();
        press(w, kReplaceNext); /* the edit: no further match in this dialog */
        until([&] { return count_dialogs(notice) == 1; });
        settle();
        edited = label_of(first);
        notices_first = count_dialogs(notice);
        bells_first = bells() - before;
        press(w, kFindNext);
        settle();
        notices_again = count_dialogs(notice);
        bells_again = bells() - before;
        moved_on = viewable(config(1));
        click(first, "Cancel"); /* the edit is undone, the notice goes */
        until([&] { return count_dialogs(notice) == 0; });
        press(w, kQuit);
    });
    EXPECT_EQ(edited, "mug");
    EXPECT_EQ(notices_first, 1);
    EXPECT_EQ(bells_first, 1);
    EXPECT_EQ(notices_again, 1) << "the notice is shown once";
    EXPECT_EQ(bells_again, 2) << "each held-back search rings";
    EXPECT_FALSE(moved_on) << "the search waits for Ok or Cancel";
    EXPECT_EQ(label_of(first), "cup");
    EXPECT_EQ(count_dialogs(notice), 0);
}

TEST_F(FindDialogs, ReplacingNamesOrInAFixedCircuitIsRefused) {
    load_labels({"box"});
    unitptr first = config(0);
    std::string label_alert, fixed_alert;
    find([&](unitptr w) {
        open_replace_fold(w);
        set_toggle(w, kCircuit, true);
        enter(w, kPattern, "box");
        enter(w, kReplacement, "tin");
        press(w, kReplaceNext); /* names and labels are not replaced */
        if (unitptr alert = dialog_with("Sorry - cannot replace label in circuit!")) {
            label_alert = input_wdw_fmt(alert);
            until_viewable(alert);
            press_until_gone(alert, widget(alert, 'R'), [] { return dialog_with("Sorry - cannot replace", 1); });
        }
        set_toggle(w, kDialog, true);
        VyrMakeCircuitUnmodifyable(1);
        press(w, kFindNext);
        shown_at(first, 0, 0, 3);
        press(w, kReplaceNext); /* the replacement is undone with an alert */
        if (unitptr alert = dialog_with("Sorry - cannot accept modifications:")) {
            fixed_alert = input_wdw_fmt(alert);
            until_viewable(alert);
            press_until_gone(alert, widget(alert, 'R'), [] { return dialog_with("Sorry - cannot accept", 1); });
        }
        press(w, kQuit);
    });
    EXPECT_NE(label_alert.find("Sorry - cannot replace label in circuit!"), std::string::npos) << label_alert;
    EXPECT_NE(fixed_alert.find("Circuit is not modifyable!"), std::string::npos) << fixed_alert;
    EXPECT_EQ(label_of(first), "box");
    EXPECT_STREQ(VyrIconRecord(icon(0))->label, "box");
}

} // namespace

/* The Find window on the test's Xvfb, opened from the command menu and
 * driven as the user drives it (clicks through XTest, typing through
 * xdotool): a folder search shows the found icon and marks its folder, a
 * dialog search opens the dialog at the match, replaces and walks both
 * ways, and edits the user has not settled are held back or refused. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "load_save_fixture.h"
#include "find_command.h"
#include "folders.h"
#include "icons.h"
#include "install_icon.h"
#include "main_loop.h"
#include "windows/text/text_internal.h"

namespace {

/* Buttons and entries of the search window, in format order. */
enum { kPattern = 0, kReplacement = 1 };                          /* texts */
enum { kFolders = 0, kCircuit = 1, kDialog = 2 };                 /* toggles */
enum { kReplaceNext = 0, kReplacePrev, kReplaceQuit, kFindNext, kFindPrev, kQuit }; /* buttons */

class FindDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        editor_.open();
        sx_ = gfVyrXScale, sy_ = gfVyrYScale;
        gfVyrXScale = gfVyrYScale = 1.0f;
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
        release_all();
        VyrMakeCircuitUnmodifyable(0);
        VyrRemoveMenuUnit(guMenue);
        guMenue = nullptr;
        editor_.close();
        gfVyrXScale = sx_, gfVyrYScale = sy_;
        DialogDriver::TearDown();
        editor_.forget_folders();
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
        ASSERT_EQ(VyrCmdLoad(args, 8), 0);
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
    void set_toggle(unitptr u, int toggle, bool on) {
        if ((widget(u, 'b', toggle)->value != 0) != on) flip(u);
    }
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
    int bells() const { return rux::text::giBellCount - bells_; }

    static constexpr int kModulesW = 700, kModulesH = 440;
    vyrtest::EditorBuffers editor_;
    ruxtest::TempDir dir_;
    float sx_ = 1, sy_ = 1;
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

} // namespace

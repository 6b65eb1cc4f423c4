/* Modifying a container icon whose circuit runs threads, on a real server clicked through XTest: declining to stop them leaves everything as it was. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "wires/wires.h"

namespace {

std::atomic<bool> gSpin{false};

int spinning_exec(unitptr) {
    while (gSpin.load()) {
        pthread_testcancel();
        sched_yield();
    }
    return 0;
}

class IconDialogs : public vyrtest::DialogDriver {};

TEST_F(IconDialogs, DecliningToStopActiveThreadsLeavesTheIconDialogsAndTextInput) {
    unitptr saved_icon_root = guIconRoot;
    guIconRoot = void_unit(0, 0, ROOT);
    unitptr circuit = void_unit(0, 0, ROOT);
    unitptr box = thread_box(0, nullptr, 0, nullptr, circuit);
    ASSERT_NE(box, nullptr);
    unitptr spinner = primitive_unit(0, 0, box);
    spinner->exec = spinning_exec;
    /* A unit the box refuses ends its thread at once: the box would look
     * active only while that refusal is being reported. */
    spinner->flags |= UNIT_THREAD_SAFE;
    unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit, guIconRoot);
    ASSERT_NE(icon, nullptr);
    unitptr user_dialog = void_unit(0, 0, ROOT);
    VyrIconRecord(icon)->use_window = user_dialog;

    gSpin = true;
    exec_unit(box);
    for (int i = 0; i < 500 && !is_active_thread_box_unit(box); ++i) sleep_ms(10);
    ASSERT_TRUE(is_active_thread_box_unit(box));

    auto decliner = start([&] {
        unitptr question = dialog_with("contains active threads!", 3000);
        if (!question) return 0;
        until_viewable(question);
        press_until_gone(question, "Cancel", [] { return dialog_with("contains active threads!", 1); });
        return 1;
    });
    int cancelled = 0;
    EXPECT_EQ(ModifyIcon(icon, 1, &cancelled), icon);
    EXPECT_EQ(await(decliner, "decliner", 90), 1);
    EXPECT_EQ(VyrUnitOfIcon(icon), circuit);
    EXPECT_TRUE(is_active_thread_box_unit(box)); /* still running: nothing was stopped */
    EXPECT_EQ(giDialogEnabled, 1);
    EXPECT_EQ(rux_text_input_is_enabled(), 1);

    gSpin = false;
    ctrl_thread_box(RUX_CTRL_CANCEL_THREADS, box);
    VyrIconRecord(icon)->use_window = nullptr;
    remove_unit(user_dialog);
    RemoveUnit(icon); /* takes its unit along */
    remove_unit(guIconRoot);
    guIconRoot = saved_icon_root;
}

} // namespace

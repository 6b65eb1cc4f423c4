/* Keys held on the server: accelerator commands made from them, the keys read lowest code first, and the wait until every key is up. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ruxtest;

class Keys : public EventsTest {};

// One row holds the keys to press in order, the value expected from rux_accelerator_cmd and what
// each of the four readers must then return.
struct AcceleratorCase {
    const char *name;
    std::vector<KeySym> held; /* Meta_L is mapped onto a spare key first */
    int result;
    int function_key, cancel, ret;
    KeySym alt;
};

TEST_F(Keys, HeldKeysMakeEachAcceleratorCommandOnce) {
    // The keyboard need not have a Meta key, so a spare one gets the symbol and is held by its
    // code in the loop.
    const KeyCode meta = map_spare_key(XK_Meta_L);
    ASSERT_NE(meta, 0);
    const std::vector<AcceleratorCase> cases = {
        {"escape", {XK_Escape}, 1, 0, 1, 0, 0},
        {"F5", {XK_F5}, 1, 5, 0, 0, 0},
        {"F12", {XK_F12}, 1, 12, 0, 0, 0},
        {"letter", {XK_a}, 0, 0, 0, 0, 0},
        {"control return", {XK_Control_L, XK_Return}, 1, 0, 1, 0, 0},
        {"return control", {XK_Return, XK_Control_L}, 1, 0, 1, 0, 0},
        {"alt return", {XK_Alt_L, XK_Return}, 1, 0, 0, 1, 0},
        {"meta return", {XK_Meta_L, XK_Return}, 1, 0, 0, 1, 0},
        {"alt x", {XK_Alt_L, XK_x}, 1, 0, 0, 0, XK_x},
        {"meta x", {XK_Meta_L, XK_x}, 1, 0, 0, 0, XK_x},
        {"shift return", {XK_Shift_L, XK_Return}, 0, 0, 0, 0, 0},
        {"no key", {}, 0, 0, 0, 0, 0},
    };
    for (const AcceleratorCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (KeySym k : c.held) hold_code(k == XK_Meta_L ? meta : code(k));
        EXPECT_EQ(rux_accelerator_cmd(nullptr), c.result);
        EXPECT_EQ(rux_function_key(), c.function_key);
        EXPECT_EQ(rux_cancel_key(), c.cancel);
        EXPECT_EQ(rux_return_key(), c.ret);
        EXPECT_EQ(rux_alt_cmd(), static_cast<int>(c.alt));
        /* read once: cleared */
        EXPECT_EQ(rux_function_key() + rux_cancel_key() + rux_return_key() + rux_alt_cmd(), 0);
        // The next case must start with no key down. The readers have also been emptied by then,
        // so nothing carries over.
        release_all();
    }
}

TEST_F(Keys, PendingFunctionKeyIsKeptByLaterAcceleratorTests) {
    // F3 is recorded but not read here, so it must still be pending after Control-Return has set
    // the cancel key.
    hold(XK_F3);
    rux_accelerator_cmd(nullptr);
    release_all();
    hold(XK_Control_L);
    hold(XK_Return);
    EXPECT_EQ(rux_accelerator_cmd(nullptr), 1);
    EXPECT_EQ(rux_cancel_key(), 1);
    EXPECT_EQ(rux_function_key(), 3);
}

TEST_F(Keys, KeysAreReadLowestCodeFirstWithTheirFirstColumn) {
    // Starting from 1 shows that both values are really written as 0 when no key is down.
    unsigned long first = 1, second = 1;
    EXPECT_EQ(rux_XGetKeyPair(&first, &second), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(rux_XGetKey(), 0u);

    /* codes 24 and 25 lie in one byte of the key map */
    hold_code(25);
    hold_code(24);
    int per = 0;
    KeySym *s24 = XGetKeyboardMapping(probe(), 24, 1, &per);
    KeySym *s25 = XGetKeyboardMapping(probe(), 25, 1, &per);
    EXPECT_EQ(rux_XGetKey(), s24[0]);
    // Either pointer may be null, and the count is still 2.
    EXPECT_EQ(rux_XGetKeyPair(&first, nullptr), 2);
    EXPECT_EQ(rux_XGetKeyPair(nullptr, &second), 2);
    EXPECT_EQ(first, s24[0]);
    EXPECT_EQ(second, s25[0]);
    const int wanted[] = {static_cast<int>(XK_Escape), static_cast<int>(s24[0])};
    const int other[] = {static_cast<int>(s25[0])};
    // Only the lowest held key is compared with the list: s24 is found, while s25 gives 0 although
    // it is down too.
    EXPECT_EQ(rux_XQueryKeys(2, wanted), s24[0]);
    EXPECT_EQ(rux_XQueryKeys(1, other), 0u);
    EXPECT_EQ(rux_XQueryKeys(0, wanted), 0u);
    hold(XK_F1); /* a third key is not counted */
    EXPECT_EQ(rux_XGetKeyPair(&first, &second), 2);
    XFree(s24);
    XFree(s25);
}

TEST_F(Keys, WaitUntilNoKeyPressedPausesInEveryRound) {
    // Counting has to start before the first wait, or the check for no rounds would prove nothing.
    count_rounds();
    rux_wait_until_no_key_pressed(); /* nothing held: no round */
    EXPECT_TRUE(rounds_now().empty());
    hold(XK_a);
    // The wait blocks until the keys are up, so it runs on a helper thread while the test holds
    // and releases them.
    auto waiting = start([] {
        rux_wait_until_no_key_pressed();
        return 0;
    });
    sleep_ms(200);
    EXPECT_NE(waiting.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // The release must come before await, since the helper cannot finish while a key is down.
    release_all();
    await(waiting, "rux_wait_until_no_key_pressed");
    const std::vector<Round> r = rounds_now();
    ASSERT_FALSE(r.empty());
    for (const Round &round : r) {
        EXPECT_EQ(round.kind, rux::win::WaitKind::NoKey);
        // One millisecond less than the full pause is accepted.
        EXPECT_GE(round.pause_us, (rux::win::kPollPauseMs - 1) * 1000);
    }
    /* about 200 ms of polling at one round per pause, not a spin */
    EXPECT_LT(r.size(), 200u / (rux::win::kPollPauseMs - 1) + 20);
}

} // namespace

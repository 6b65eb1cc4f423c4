/* Pointer tracking on Xvfb: a rubber band dragged with XTest in a unit's window, reported in data coordinates. */
#include "events_fixture.h"

#include <cstdlib>
#include <string>

#include "windows/context/context_internal.h"

namespace {

using ruxtest::EventsTest;

class PointerTracking : public EventsTest {
protected:
    static constexpr int kW = 160, kH = 120;
    void SetUp() override {
        EventsTest::SetUp();
        owner_ = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
        info_ = rux_init_window("RUX:band", 1, 200, 300, kW, kH, nullptr, 9, 8, 0, owner_);
        ASSERT_NE(info_, nullptr);
        rux_main_window_client(info_);
        ASSERT_NE(rux::win::find_window(info_->window), nullptr);
        rux_color(0);
        rux_clear();
        rux_XSync();
        drain();
    }
    void TearDown() override {
        while (!rux::win::gpFirstWinfo.empty()) rux_free_winfo0(rux::win::gpFirstWinfo.front());
        rux_free_winfo0(info_);
        rux_set_winfo(nullptr);
        while (RUX_WDWQUEUE) rm_wdw_qentry(RUX_WDWQUEUE->window);
        remove_unit(owner_);
        EventsTest::TearDown();
    }
    /* The root position of a window pixel counted from the top-left. */
    void move_to(int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(probe(), xw(info_->window), DefaultRootWindow(probe()), x, y, &rx,
                              &ry, &child);
        move_pointer(rx, ry);
    }
    void button(bool down) {
        XTestFakeButtonEvent(probe(), 1, down ? True : False, 0);
        XSync(probe(), False);
    }

    unitptr owner_ = nullptr;
    winfo *info_ = nullptr;
};

TEST_F(PointerTracking, ARubberBandFollowsTheDragAndGivesBothCornersInData) {
    RUX_ALONE_IN_PROCESS(); /* no window of an earlier test over its own, the pointer where a fresh server has it */
    move_to(20, 30);
    struct Result {
        int index;
        float x, y, x2, y2;
        int buttons[3];
    };
    unitptr mouse = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
    auto tracking = start([mouse] {
        Result r{};
        const char *titles[] = {"elsewhere", "band"};
        r.buttons[0] = 1; /* only the left button counts */
        r.index =
            rux_track_pointer(2, titles, &r.x, &r.y, &r.x2, &r.y2, r.buttons, 1, nullptr, mouse);
        return r;
    });
    sleep_ms(200);
    button(true);
    sleep_ms(100);
    move_to(70, 60);
    sleep_ms(100);
    move_to(100, 80);
    sleep_ms(200);
    /* the band is drawn inverted in colour 1 from the start to the pointer */
    const unsigned long background = pixel_at(xw(info_->window), 5, 5);
    EXPECT_NE(pixel_at(xw(info_->window), 60, 30), background) << "top edge";
    EXPECT_NE(pixel_at(xw(info_->window), 100, 55), background) << "right edge";
    EXPECT_EQ(pixel_at(xw(info_->window), 60, 55), background) << "inside";
    if (const char *shot = std::getenv("RUX_TRACK_SHOT"))
        ruxtest::run_command("import -window root -display " +
                             ruxtest::XvfbServer::of_process(24).display() + " " + shot);
    button(false);
    const Result r = await(tracking, "rux_track_pointer");
    EXPECT_EQ(r.index, 2);
    EXPECT_FLOAT_EQ(r.x, 20.0f);
    EXPECT_FLOAT_EQ(r.y, static_cast<float>(kH - 1 - 30));
    EXPECT_FLOAT_EQ(r.x2, 100.0f);
    EXPECT_FLOAT_EQ(r.y2, static_cast<float>(kH - 1 - 80));
    EXPECT_EQ(r.buttons[0], 1);
    /* the last band was erased, and the temporary record is gone */
    rux_XSync();
    EXPECT_EQ(pixel_at(xw(info_->window), 60, 30), pixel_at(xw(info_->window), 5, 5));
    EXPECT_TRUE(rux::win::gpFirstWinfo.empty());
    EXPECT_EQ(diag(), "");
    remove_unit(mouse);
}

} // namespace

/* The ctrl codes that embed a dialog unit in an area of another dialog: attaching, the host's redraw and open requests, the ignored window requests, dropping the host and removal, checked on the pixels of the area. */
#include "dialog_loop_fixture.h" /* GoogleTest before Xlib */

#include <string>

namespace {

constexpr int kAttach = -38;
constexpr int kFromHost = -48;
constexpr int kWindowId = -50;
constexpr int kDropHost = -55;
constexpr int kHostOpens = -767678;

class EmbeddedDialog : public ruxtest::DialogLoop {
protected:
    /* Whether the button's raised edges show in the area the dialog lives
     * in: its bottom row against the area's empty corner. */
    bool button_shown(unitptr u, const widget_t *button) {
        rux_XSync0();
        const Window xw = rux_XWindow_of(rec(u)->window);
        XWindowAttributes a;
        if (!XGetWindowAttributes(probe(), xw, &a)) return false;
        const unsigned long empty = pixel_at(xw, a.width - 2, a.height - 2);
        const int y = a.height - 1 - button->y1;
        int differing = 0;
        for (int x = button->x1 + 2; x < button->x2 - 2; ++x)
            if (pixel_at(xw, x, y) != empty) ++differing;
        return differing > (button->x2 - button->x1) / 2;
    }
    static widget_t *first_button(unitptr u) {
        for (widget_t *w = find_end(rec(u)->widgets); w; w = w->newer)
            if (w->type == 'b') return w;
        return nullptr;
    }
};

TEST_F(EmbeddedDialog, AttachedDialogFollowsItsHostAndClearsTheAreaWhenRemoved) {
    unitptr inner = make("Inner 10 10 200 60", " In %b%lGo");
    window_t *r = rec(inner);
    const int own = r->window;
    ASSERT_TRUE(mapped(inner));
    EXPECT_EQ(ctrl_window_unit(kAttach, inner), 0); /* no host yet: stays as it is */
    EXPECT_EQ(r->is_subwindow, 0);
    EXPECT_EQ(r->window, own);

    unitptr host = make("Host 300 10 320 200", " Host %n %36:6P=Inner %n %b%lHere");
    const widget_t *area = nullptr;
    for (widget_t *w = rec(host)->widgets; w; w = w->older)
        if (w->type == 'P') area = w;
    ASSERT_NE(area, nullptr);
    const int sub = area->subwindow;
    ASSERT_GE(sub, 0);

    EXPECT_EQ(ctrl_window_unit(kAttach, inner), 0);
    EXPECT_EQ(r->is_subwindow, 1);
    EXPECT_EQ(r->window, sub);
    EXPECT_EQ(r->open, 1);
    EXPECT_EQ(ctrl_window_unit(kWindowId, inner), sub);
    EXPECT_EQ(rux_window_type(own), RUX_NO_WINDOW); /* its own window is given up */
    const widget_t *go = first_button(inner);
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(button_shown(inner, go));

    /* window requests belong to the host: an embedded dialog ignores them */
    for (int mode : {W_CLOSE, W_OPEN, W_REDRAW}) {
        EXPECT_EQ(ctrl_window_unit(mode, inner), 0) << mode;
        EXPECT_EQ(r->open, 1) << mode;
        EXPECT_EQ(r->winfo->open, 1) << mode;
    }

    /* the host's redraw reaches its embedded dialog as -48 */
    clear_subwindow(r->winfo);
    EXPECT_FALSE(button_shown(inner, go));
    EXPECT_EQ(ctrl_window_unit(W_REDRAW, host), 0);
    EXPECT_TRUE(button_shown(inner, go));

    /* with the host's area closed, -48 only follows it; the host opening
     * its embedded windows opens and draws the dialog */
    clear_subwindow(r->winfo);
    r->winfo->open = 0;
    EXPECT_EQ(ctrl_window_unit(kFromHost, inner), 0);
    EXPECT_EQ(r->open, 0);
    EXPECT_FALSE(button_shown(inner, go));
    EXPECT_EQ(ctrl_window_unit(kHostOpens, inner), 0);
    EXPECT_EQ(r->open, 1);
    EXPECT_EQ(r->winfo->open, 1);
    EXPECT_TRUE(button_shown(inner, go));

    /* removal clears the area and leaves the subwindow to its host */
    remove_unit(inner);
    rux_XSync0();
    EXPECT_NE(rux_window_type(sub), RUX_NO_WINDOW);
    const Window sub_xw = rux_XWindow_of(sub);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(probe(), sub_xw, &a));
    const unsigned long empty = pixel_at(sub_xw, a.width - 2, a.height - 2);
    int left = 0;
    for (int y = 0; y < a.height; y += 4)
        for (int x = 0; x < a.width; x += 4) left += pixel_at(sub_xw, x, y) != empty;
    EXPECT_EQ(left, 0);
}

TEST_F(EmbeddedDialog, RemovingTheHostDropsItsWindowInformationFromTheDialog) {
    unitptr host = make("Host 300 10 320 200", " Host %n %36:6P=Panel");
    unitptr inner = make("Panel", " In %b%lGo");
    window_t *r = rec(inner);
    ASSERT_EQ(r->is_subwindow, 1);
    ASSERT_NE(r->winfo, nullptr);
    remove_unit(host); /* sends -55 to the dialog in its area */
    EXPECT_EQ(r->is_subwindow, 0);
    EXPECT_EQ(r->winfo, nullptr);
    EXPECT_EQ(rux_winfo_of_window_unit(inner), nullptr);
    for (int mode : {kFromHost, kHostOpens, W_REDRAW, T_SET_PINS, W_CLOSE})
        EXPECT_EQ(ctrl_window_unit(mode, inner), 0) << mode;
    EXPECT_EQ(r->open, 0);
    EXPECT_EQ(ctrl_window_unit(kDropHost, inner), 0); /* again: nothing left to drop */
    remove_unit(inner);
}

} // namespace

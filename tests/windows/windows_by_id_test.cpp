/* Windows by id under Xvfb: ids, placement, titles, current window, closing, back buffers, RGB-3D, graphics state. */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdlib>
#include <string>

/* Xlib before the library header, so that it declares the Visual accessors. */
#include "windows/window_queue.h"
#include "windows/windows_internal.h"
#include "xvfb_server.h"

namespace {

using namespace rux::win;
using ruxtest::run_command;

// Opens windows by id and compares the library's own record, from find_window, with what xwininfo,
// xprop or the pixels say. The display connection, the id counter, the current window and the
// queue of window entries are shared by the whole process, so a test that depends on exact ids
// asks to run alone. Opening a window makes it current, and drawing goes to the current drawable,
// which is the window or its back buffer. The tests follow a window from creation through drawing
// and focus to closing.
class Windows : public ruxtest::XServerTest {
protected:
    // The base class is set up first because the library needs a server to connect to. The
    // assertion stops the test body from running without a connection.
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    /* One line of a tool's report about a window, e.g. "Absolute upper-left X". */
    static std::string report(const std::string &tool, unsigned long xw, const std::string &key) {
        // Error output is captured too, so a tool that fails shows its reason in the text returned
        // for a missing key.
        const std::string out = run_command(tool + " -id " + std::to_string(xw) + " 2>&1");
        // The first match counts, so a key must not occur earlier in the report as part of another
        // line.
        const size_t at = out.find(key);
        if (at == std::string::npos) return "<" + key + " missing in: " + out + ">";
        const size_t end = out.find('\n', at);
        return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    /* Draws a filled rectangle in the current drawable with the current context. */
    static void fill_current(unsigned long pixel) {
        // The graphics context and drawable are globals that follow the current window, so callers
        // select the window with rux_winset after switching buffers. The rectangle is larger than
        // any window filled here and is clipped to the drawable.
        XSetForeground(pDisplay, gGC, pixel);
        XFillRectangle(pDisplay, gCurrentDrawable, gGC, 0, 0, 1000, 1000);
        XSync(pDisplay, False);
    }
};

TEST_F(Windows, FirstWindowGetsIdZeroAndIdsAreNeverReused) {
    RUX_ALONE_IN_PROCESS(); /* the process's first window */
    rux_winset(0); /* no window 0 yet: nothing said */
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_winget(), RUX_NO_WINDOW);
    const int a = open_window(20, 20, 100, 80, "first");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(rux_winget(), 0);
    EXPECT_EQ(close_window(a), 1);
    EXPECT_EQ(rux_winget(), RUX_NO_WINDOW);
    // Id 0 is free again by now, but the counter goes on to 1.
    EXPECT_EQ(open_window(20, 20, 100, 80, "second"), 1);
    // Reserving uses up id 2 without making a window, which is why the next ordinary window gets
    // 3.
    const int reserved = rux_reserve_window_id();
    EXPECT_EQ(reserved, 2);
    EXPECT_EQ(rux_open_window(20, 20, 50, 50, "third"), 3);
    EXPECT_EQ(rux_reopen_window(reserved, 20, 20, 50, 50, "forced"), reserved);
    EXPECT_EQ(rux_open_window(20, 20, 50, 50, "fourth"), 4); /* the counter was not advanced */
    EXPECT_EQ(diag(), "");
}

TEST_F(Windows, WithoutWindowManagerTheFrameIsZeroAndPositionsLandExactly) {
    // The frame widths are read after a first window exists. Both being 0 means that the positions
    // below need no correction.
    ASSERT_GE(open_window(20, 20, 50, 50, "measure"), 0);
    EXPECT_EQ(giRuxWdwBorderwidth, 0);
    EXPECT_EQ(giRuxWdwTitlebarwidth, 0);
    // A negative x counts from the right edge: 1280 - 10 - 200 = 1070. The y of 100 is that of the
    // bottom edge, so the top row is 1024 - 100 - 50 = 874.
    const int right = open_window(-10, 100, 200, 50, "right");
    const unsigned long rw = rux_XWindow_of(right);
    EXPECT_EQ(report("xwininfo", rw, "Absolute upper-left X"), "Absolute upper-left X:  1070");
    EXPECT_EQ(report("xwininfo", rw, "Absolute upper-left Y"), "Absolute upper-left Y:  874");
    // A negative y counts from the top, hence row 20. The record still holds the distance from the
    // bottom: 1024 - 20 - 50 = 954.
    const int top = open_window(40, -20, 100, 50, "top");
    const unsigned long tw = rux_XWindow_of(top);
    EXPECT_EQ(report("xwininfo", tw, "Absolute upper-left X"), "Absolute upper-left X:  40");
    EXPECT_EQ(report("xwininfo", tw, "Absolute upper-left Y"), "Absolute upper-left Y:  20");
    EXPECT_EQ(report("xwininfo", tw, "Width"), "Width: 100");
    const Rux_Wdw_t *w = find_window(top);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 40);
    EXPECT_EQ(w->y, 954);
    // Until a world window is set, one unit is one pixel.
    EXPECT_EQ(w->xrange, 100.0f);
    EXPECT_EQ(w->yscale, 1.0f);
}

TEST_F(Windows, SubwindowsSitInTheirHostCountedFromItsBottom) {
    RUX_ALONE_IN_PROCESS(); /* window 42 must not exist: ids of a process that made few windows */
    const int host = open_window(100, 100, 300, 200, "host");
    // The top row inside the host is 200 - 20 - 40 = 140.
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 10, 20, 30, 40, host);
    ASSERT_GE(sub, 0);
    const unsigned long sw = rux_XWindow_of(sub);
    EXPECT_EQ(report("xwininfo", sw, "Relative upper-left X"), "Relative upper-left X:  10");
    EXPECT_EQ(report("xwininfo", sw, "Relative upper-left Y"), "Relative upper-left Y:  140");
    EXPECT_EQ(find_window(sub)->subwindow, 1);
    // The parent field holds the X window of the host, not its library id.
    EXPECT_EQ(find_window(sub)->parent, rux_XWindow_of(host));
    ::testing::internal::CaptureStderr();
    // A negative host id fails the argument check, which writes to standard error. The unknown but
    // non-negative id 42 below gets further and is reported through diag() under the caller's
    // name.
    EXPECT_EQ(rux_create_subwindow(1, "mine", 0, 0, 5, 5, -2, -1), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "rux_create_subwindow: arg 7 must be non-negative (value = -2)!\n"),
              std::string::npos);
    EXPECT_EQ(rux_create_window(1, "mine", "t", 0, 0, 5, 5, 42, -1), -1);
    EXPECT_NE(diag().find("(in \"mine\"): non-existent host window (42)!"), std::string::npos)
        << diag();
}

TEST_F(Windows, TitlesAndIconNames) {
    // The tilde turns into a space, and the icon name also loses the "RUX:" prefix, which the
    // stored title keeps.
    const int plot = open_window(10, 10, 60, 60, "RUX:Plot~1");
    const unsigned long pw = rux_XWindow_of(plot);
    EXPECT_EQ(report("xprop", pw, "WM_NAME"), "WM_NAME(STRING) = \"RUX:Plot 1\"");
    EXPECT_EQ(report("xprop", pw, "WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"Plot 1\"");
    EXPECT_STREQ(find_window(plot)->title, "RUX:Plot 1");
    EXPECT_NE(run_command("xprop -id " + std::to_string(pw)).find("bitmap id #"),
              std::string::npos);
    const int abc = open_window(10, 10, 60, 60, "abc");
    EXPECT_EQ(report("xprop", rux_XWindow_of(abc), "WM_ICON_NAME"),
              "WM_ICON_NAME(STRING) = \"abc\"");
    // Without a title the icon gets a substitute name, but the record keeps a null title, so code
    // reading it has to allow for null.
    const int untitled = open_window(10, 10, 60, 60, nullptr);
    EXPECT_EQ(report("xprop", rux_XWindow_of(untitled), "WM_ICON_NAME"),
              "WM_ICON_NAME(STRING) = \"Untitled\"");
    EXPECT_EQ(find_window(untitled)->title, nullptr);
}

TEST_F(Windows, OffscreenWindowsAreEmbeddedOnesAtTheFarPosition) {
    rux_offscreen_windows(1);
    const int off = open_window(10, 10, 60, 60, "hidden");
    // Opened while the setting is still on, this window nevertheless comes out as an ordinary one:
    // a value of 1 affected just the window before it.
    const int normal = open_window(10, 10, 60, 60, "shown");
    rux_offscreen_windows(0);
    const unsigned long ow = rux_XWindow_of(off);
    EXPECT_EQ(report("xprop", ow, "WM_NAME"), "WM_NAME(STRING) = \"RUX-EMBEDDED:\"");
    EXPECT_EQ(report("xwininfo", ow, "Absolute upper-left X"), "Absolute upper-left X:  12345");
    EXPECT_EQ(report("xwininfo", ow, "Override Redirect State"), "Override Redirect State: no");
    EXPECT_EQ(report("xprop", rux_XWindow_of(normal), "WM_NAME"), "WM_NAME(STRING) = \"shown\"");
}

TEST_F(Windows, ClosingTheCurrentWindowMakesTheFirstRemainingTopLevelWindowCurrent) {
    const int a = open_window(10, 10, 100, 100, "a");
    const int b = open_window(10, 10, 100, 100, "b");
    // A subwindow becomes current on opening as well, although it is passed over when a successor
    // is chosen.
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 5, 5, 20, 20, a);
    EXPECT_EQ(rux_winget(), sub);
    EXPECT_EQ(rux_winremove(sub), 1);
    // The choice falls on b, not on a, even though a is the host of the window just removed.
    EXPECT_EQ(rux_winget(), b); /* newest top-level window first */
    const int c = open_window(10, 10, 100, 100, "c");
    rux_winset(b);
    EXPECT_EQ(rux_winclose(c), 0); /* not current: b stays */
    EXPECT_EQ(rux_winget(), b);
    EXPECT_EQ(rux_window_type(c), RUX_NO_WINDOW);
    /* closing a host closes its subwindows, counted with remove */
    const int sub2 = rux_open_subwindow(RUX_CMAP_WINDOW, 5, 5, 20, 20, a);
    const int sub3 = rux_open_subwindow(RUX_RGB_WINDOW, 5, 30, 20, 20, a);
    // The count is a itself plus its two subwindows, whatever their type.
    EXPECT_EQ(close_window(a), 3);
    EXPECT_EQ(rux_window_type(sub2), RUX_NO_WINDOW);
    EXPECT_EQ(rux_window_type(sub3), RUX_NO_WINDOW);
    EXPECT_EQ(rux_winget(), b);
    XWindowAttributes attrs;
    // The && keeps the server from being asked about window 0 if b has lost its X window.
    EXPECT_EQ(rux_XWindow_of(b) != 0 && XGetWindowAttributes(probe(), rux_XWindow_of(b), &attrs),
              1);
    EXPECT_EQ(diag(), "");
}

TEST_F(Windows, RegistryEntriesGoWithRemoveAndStayWithClose) {
    const int a = open_window(10, 10, 50, 50, "kept");
    const int b = open_window(10, 10, 50, 50, "gone");
    // The flags are set by hand, so the 0 found after closing must come from rux_winclose.
    insert_wdw_qentry(a)->open = 1;
    insert_wdw_qentry(b)->open = 1;
    EXPECT_EQ(rux_winclose(a), 0);
    ASSERT_NE(find_wdw_qentry(a), nullptr);
    EXPECT_EQ(find_wdw_qentry(a)->open, 0);
    // The return value tells the two ways apart: 1 for remove, 0 for close.
    EXPECT_EQ(rux_winremove(b), 1);
    EXPECT_EQ(find_wdw_qentry(b), nullptr);
}

TEST_F(Windows, WindowBelongsToTheCircuitOfItsMainClientAndItsHosts) {
    def_unittype top{}, middle{}, client{}, stranger{};
    // The links form a chain from client through middle to top. Ownership has to be found by
    // walking up it, since the entry names only the client.
    middle.host = &top;
    client.host = &middle;
    const int id = open_window(10, 10, 50, 50, "owned");
    insert_wdw_qentry(id)->main_client = &client;
    const unsigned long xw = rux_XWindow_of(id);
    EXPECT_EQ(rux_XWindow_belongs_to_circuit(xw, &client), 1);
    EXPECT_EQ(rux_XWindow_belongs_to_circuit(xw, &top), 1);
    EXPECT_EQ(rux_XWindow_belongs_to_circuit(xw, &stranger), 0);
    // An X window that the library does not know belongs to no circuit.
    EXPECT_EQ(rux_XWindow_belongs_to_circuit(xw + 1000, &client), 0);
    // The entry points to a local variable, so it has to go before the function returns.
    rm_wdw_qentry(id);
}

TEST_F(Windows, BackBufferHoldsDrawingUntilCopied) {
    // The window itself starts out black from this global, which keeps it distinct from the blue
    // background given to the buffer.
    giRuxBackground = 0;
    const int id = open_window(10, 10, 80, 60, "buffered");
    const unsigned long xw = rux_XWindow_of(id);
    rux_set_window_ground(id, 7, 4); /* white on blue */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x000000ul);
    EXPECT_EQ(rux_use_backbuffer(id, -2), 1); /* cleared to the window's background */
    EXPECT_EQ(rux_backbuffer_enabled(id), 1);
    // Selecting the window again directs drawing to the buffer that has just been enabled.
    rux_winset(id);
    // The table is shifted by kColorOffset, so colour 1 sits at index 1 + kColorOffset.
    fill_current(gaiRux_XColor[1 + kColorOffset]); /* red into the buffer */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x000000ul) << "drawing reached the window before the copy";
    EXPECT_EQ(rux_use_frontbuffer(id, 3), 1); /* copy, stay on the buffer */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0xFF0000ul);
    EXPECT_EQ(rux_backbuffer_enabled(id), 1);
    // Nothing is copied here: the window stays red while the buffer turns blue, and the next copy
    // makes that visible.
    EXPECT_EQ(rux_use_frontbuffer(id, -2), 1); /* clear the buffer, back to the window */
    EXPECT_EQ(rux_backbuffer_enabled(id), 0);
    EXPECT_EQ(rux_use_frontbuffer(id, 1), 0); /* nothing to do without the buffer active */
    EXPECT_EQ(rux_use_backbuffer(id, 1), 1);  /* the cleared buffer (blue) to the window */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x0000FFul);
    rux_winset(id);
    fill_current(gaiRux_XColor[2 + kColorOffset]);
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x0000FFul);
    // The green in the buffer reaches the window before the buffer is cleared; in the other order
    // the window would turn blue.
    EXPECT_EQ(rux_use_frontbuffer(id, 2), 1); /* copy, clear, window again */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x00FF00ul);
    rux_winset(id);
    fill_current(gaiRux_XColor[6 + kColorOffset]); /* now straight to the window */
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x00FFFFul);
    // The buffer now holds the cyan of the window. Colour 3 is then drawn over it, and the next
    // step copies the window back on top.
    EXPECT_EQ(rux_use_backbuffer(id, -1), 1); /* window into the buffer, then back out */
    rux_winset(id);
    fill_current(gaiRux_XColor[3 + kColorOffset]);
    EXPECT_EQ(rux_use_frontbuffer(id, -1), 1); /* window over the buffer: drawing undone */
    // Copying the buffer out once more shows its contents: cyan proves that colour 3 was
    // overwritten.
    EXPECT_EQ(rux_use_backbuffer(id, 1), 1);
    EXPECT_EQ(rgb_at(xw, 40, 30), 0x00FFFFul);
}

TEST_F(Windows, RgbWindowsAndTheOpenGLWindowClearedToRed) {
    const int rgb = open_RGB_window(10, 10, 64, 48, "rgb");
    ASSERT_GE(rgb, 0);
    EXPECT_EQ(rux_window_type(rgb), RUX_RGB_WINDOW);
    EXPECT_EQ(rgb_at(rux_XWindow_of(rgb), 5, 5), 0x000000ul);
    const int gl = open_RGB_3D_window(100, 10, 64, 48, "gl");
    ASSERT_GE(gl, 0);
    EXPECT_EQ(rux_window_type(gl), RUX_RGB3D_WINDOW);
    EXPECT_EQ(rux_rgb_3d_mode_of(gl), 1);
    EXPECT_EQ(rux_is_rgb_3d_window(), 1);
    // The query concerns the current window, so its answer changes although the 3D window still
    // exists.
    rux_winset(rgb);
    EXPECT_EQ(rux_is_rgb_3d_window(), 0);
    // Making the window current has to bind its OpenGL context too, or the clear below would go
    // elsewhere.
    rux_winset(gl);
    EXPECT_EQ(glXGetCurrentDrawable(), rux_XWindow_of(gl));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glXSwapBuffers(rux_XDisplay(), rux_XWindow_of(gl));
    // This waits until the drawing is finished, as the pixel is read through X and not through
    // OpenGL.
    glFinish();
    EXPECT_EQ(rgb_at(rux_XWindow_of(gl), 32, 24), 0xFF0000ul);
    /* a colour-map window on a true-colour screen lives on the RGB visual */
    const int cmap = open_window(10, 10, 20, 20, "cmap");
    // The type stays that of a colour-map window; the mode below is what tells that it uses true
    // colour.
    EXPECT_EQ(rux_window_type(cmap), RUX_CMAP_WINDOW);
    EXPECT_EQ(rux_true_rgb_mode_of(cmap), 1);
    EXPECT_EQ(close_window(gl), 1);
    EXPECT_EQ(diag(), "");
}

// Its address is all that matters here: it is a value to recognise when Xlib returns the handler
// in force.
int custom_handler(Display *, XErrorEvent *) { return 0; }

TEST_F(Windows, ErrorHandlerInForceBeforeCreationIsRestoredAndBadSizesFail) {
    XSetErrorHandler(custom_handler);
    ASSERT_GE(open_RGB_window(10, 10, 30, 30, "ok"), 0);
    // XSetErrorHandler returns the handler it replaces, so setting the same one again serves as a
    // query.
    EXPECT_EQ(XSetErrorHandler(custom_handler), &custom_handler);
    // X does not allow a width of 0, so creation fails with -1. The handler must be back in place
    // after this failure too.
    EXPECT_EQ(open_window(10, 10, 0, 30, "zero width"), -1);
    /* colour-map windows of a true-colour screen are made as RGB windows
     * under the name "open_window" */
    EXPECT_NE(diag().find("(routine open_window):\nfailed to create X-window!"), std::string::npos)
        << diag();
    // Passing null also puts the default handler of Xlib back for the tests that follow.
    EXPECT_EQ(XSetErrorHandler(nullptr), &custom_handler);
    EXPECT_GE(open_window(10, 10, 30, 30, "still fine"), 0);
}

TEST_F(Windows, GraphicsStateAndPostScriptConnection) {
    const int a = open_window(10, 10, 30, 30, "a");
    const int b = open_window(10, 10, 30, 30, "b");
    FILE *ps = tmpfile();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(rux_connect_psfile_to_wdw(ps, a), 1);
    EXPECT_EQ(rux_connect_psfile_to_wdw(ps, a), 0); /* one at a time */
    EXPECT_EQ(rux_connected_psfile(), ps);
    // The result is 1 although nothing was switched, so a caller has to ask rux_backbuffer_enabled
    // for the real state.
    EXPECT_EQ(rux_use_backbuffer(a, -2), 1); /* nothing done while PostScript is connected */
    EXPECT_EQ(rux_backbuffer_enabled(a), 0);
    rux_winset(a);
    // With a null argument the function allocates the state itself, and the caller has to free it.
    graphics_state *saved = rux_save_graphics_state(nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->window, a);
    // Disconnecting does not close the file, which is why it can be connected again by the restore
    // below.
    rux_disconnect_psfile();
    EXPECT_EQ(rux_connected_psfile(), nullptr);
    rux_winset(b);
    // Window, PostScript file and font all differ from the saved state now, so each check after
    // the restore means something.
    giRuxWidgetFont = 5;
    rux_restore_graphics_state(saved);
    EXPECT_EQ(rux_winget(), a);
    EXPECT_EQ(rux_connected_psfile(), ps);
    EXPECT_EQ(giRuxWidgetFont, 3);
    free(saved);
    // The library lets go of the file before it is closed, so it is not left with a stale pointer.
    rux_disconnect_psfile();
    fclose(ps);
}

TEST_F(Windows, HooksRedrawAndHandlerSetters) {
    // The hooks are plain function pointers, so their lambdas cannot capture; static variables
    // carry the values out.
    static unsigned long created = 0, deleted = 0;
    rux_set_window_create_hook([](unsigned long w) { created = w; });
    rux_set_window_delete_hook([](unsigned long w) { deleted = w; });
    const int id = open_window(10, 10, 30, 30, "hooked");
    const unsigned long xw = rux_XWindow_of(id);
    EXPECT_EQ(created, xw);
    EXPECT_EQ(rux_set_redraw_method(id, [](int) {}), 1);
    EXPECT_EQ(rux_set_event_handler(
                  id, [](XEvent *, void *) { return 0; }, nullptr),
              1);
    rux_unmap_window(id);
    rux_XSync0();
    // The library's own flag and the server's map state are checked side by side, as the two could
    // drift apart.
    EXPECT_EQ(find_window(id)->mapped, 0);
    EXPECT_EQ(report("xwininfo", xw, "Map State"), "Map State: IsUnMapped");
    rux_map_window(id);
    rux_XSync0();
    EXPECT_EQ(find_window(id)->mapped, 1);
    EXPECT_EQ(report("xwininfo", xw, "Map State"), "Map State: IsViewable");
    close_window(id);
    EXPECT_EQ(deleted, xw);
    // The hooks apply to the whole process and would otherwise be called for the windows of later
    // tests.
    rux_set_window_create_hook(nullptr);
    rux_set_window_delete_hook(nullptr);
}

TEST_F(Windows, FocusReturnsToThePointerRootWhenThePointerLeavesTheMainWindow) {
    RUX_ALONE_IN_PROCESS(); /* the focus as a fresh connection has it */
    const int main_window = open_window(100, 500, 200, 200, "main");
    const int other = open_window(600, 500, 200, 200, "other");
    const Window mw = rux_XWindow_of(main_window), ow = rux_XWindow_of(other);
    // Puts the pointer into the given window and the focus on the second one, lets the library
    // decide, and returns the window that has the focus afterwards.
    auto focus_after = [&](Window pointer_in) {
        XWarpPointer(probe(), None, pointer_in, 0, 0, 0, 0, 50, 50);
        XSetInputFocus(probe(), ow, RevertToPointerRoot, CurrentTime);
        // The pointer and focus requests go out on the probe's connection, so they have to be
        // carried out before the library looks at the result.
        XSync(probe(), False);
        rux_restrict_focus_to_main_window();
        rux_XSync0();
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(probe(), &focus, &revert);
        return focus;
    };
    EXPECT_EQ(focus_after(mw), ow);                  /* pointer in the main window: focus kept */
    EXPECT_EQ(focus_after(ow), Window{PointerRoot}); /* elsewhere: back to the pointer root */
}

} // namespace

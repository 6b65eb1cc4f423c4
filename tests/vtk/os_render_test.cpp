/* Tests of the off-screen engine and window: the PPM picture, its size, the drawable paths and the refusals. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkVersionMacros.h>
#include <vtkWeakPointer.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "os_render_window.h"
#include "render_engines.h"
#include "rux_windows.h"

namespace {

using ruxtest::XServerTest;

// Binary mode keeps the pixel bytes unchanged. A file that cannot be opened gives an empty string,
// so a missing picture shows up in the callers' size checks.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length varies with the number of digits, so the tests take the offset of the first pixel
// from this string's size. header(4, 2) has "4 2" as its third line.
std::string header(int w, int h) {
    return "P6\n# ppm-file created by vtkXOpenGLOSRenderWindow\n" + std::to_string(w) + " " +
           std::to_string(h) + "\n255\n";
}

/* Keeps the text of one kind of VTK message of an object. */
class MessageText : public vtkCommand {
public:
    // The new object starts with one reference, which belongs to the caller and is given back with
    // Delete().
    static MessageText *New() { return new MessageText; }
    // VTK passes the text of a warning or error as a C string in the call data. The event is not
    // checked here, so observe only events that carry text. Several messages run together in one
    // string.
    void Execute(vtkObject *, unsigned long, void *data) override {
        text += static_cast<const char *>(data);
    }
    std::string text;
};

/* The off-screen window that takes the pixmap path whatever the server offers. */
class PixmapOSRenderWindow : public vtkXOpenGLOSRenderWindow {
public:
    static PixmapOSRenderWindow *New();
    vtkTypeMacro(PixmapOSRenderWindow, vtkXOpenGLOSRenderWindow);

protected:
    PixmapOSRenderWindow() = default;
    int PBufferAvailable(Display *, int) override { return 0; }
};
vtkStandardNewMacro(PixmapOSRenderWindow);

// RegisterOverride wants a function returning vtkObject *, while New() returns the derived type,
// hence this wrapper.
vtkObject *make_pixmap_window() { return PixmapOSRenderWindow::New(); }

/* Makes the engines' off-screen windows pixmap ones while registered. */
class PixmapFactory : public vtkObjectFactory {
public:
    static PixmapFactory *New() {
        auto *f = new PixmapFactory;
        // A hand-written New() has to make this call itself; vtkStandardNewMacro makes it for
        // other VTK classes.
        f->InitializeObjectBase();
        return f;
    }
    // VTK compares this string with its own version when the factory is registered, so it comes
    // from the headers the test is built with.
    const char *GetVTKSourceVersion() override { return VTK_SOURCE_VERSION; }
    const char *GetDescription() override { return "pixmap off-screen windows"; }

protected:
    PixmapFactory() {
        // The first name is the class being asked for, the second the one made instead, and the 1
        // switches the override on.
        RegisterOverride("vtkXOpenGLOSRenderWindow", "PixmapOSRenderWindow", "pixmap path", 1,
                         make_pixmap_window);
    }
};

/* An off-screen engine whose window is of another kind. */
class GenericWindowEngine : public COSRender {
public:
    GenericWindowEngine() : COSRender(8, 8) {}
    // The base's opening does not run, so both members are set by hand: a window that is a
    // vtkRenderWindow but no vtkXOpenGLOSRenderWindow, and the flag that says one is open.
    void OpenWindow() override {
        renderWindow = vtkGenericOpenGLRenderWindow::New();
        opened = true;
    }
};

/* The library's display is open, as in any program that runs the folder:
 * its OpenGL context keeps the driver loaded after an off-screen window
 * closed its own connection. */
class OSRenderTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // the display.
        ASSERT_EQ(rux_init_X11(), 1);
    }
    std::string path(const char *name) { return std::string(std::getenv("HOME")) + "/" + name; }

    /* Checks the engine's PPM file: header, size, the background in every pixel. */
    void expect_background_ppm(COSRender &engine, int w, int h, const char *name) {
        const std::string file = path(name);
        engine.WritePPM(file.c_str());
        const std::string ppm = read_file(file);
        const std::string head = header(w, h);
        // 64 by 48 needs 9216 bytes after the header. The cast widens the product before it is
        // multiplied out. A failed ASSERT leaves only this helper, and the calling test continues.
        ASSERT_EQ(ppm.size(), head.size() + static_cast<size_t>(w) * h * 3) << name;
        EXPECT_EQ(ppm.substr(0, head.size()), head);
        int off = 0;
        // A pixel counts once however many of its channels differ, and the total is reported once
        // instead of one failure for each pixel.
        for (size_t i = head.size(); i + 2 < ppm.size(); i += 3) {
            const auto *px = reinterpret_cast<const unsigned char *>(ppm.data() + i);
            off += px[0] != 128 || px[1] != 128 || px[2] != 178;
        }
        EXPECT_EQ(off, 0) << name;
    }
};

TEST_F(OSRenderTest, WritesTheBackgroundAsPPM) {
    struct Case {
        int w, h;   /* asked          */
        int pw, ph; /* in the picture */
        const char *file;
    } cases[] = {
        {64, 48, 64, 48, "64x48.ppm"},
        {2, 1, 2, 1, "2x1.ppm"},     /* 6 bytes of pixels   */
        {0, 0, 300, 300, "0x0.ppm"}, /* no size: 300 by 300 */
    };
    for (const Case &c : cases) {
        COSRender engine(c.w, c.h);
        // The order matters: the window is opened, then rendered, and only then is there a picture
        // to write.
        engine.OpenWindow();
        engine.Update(1);
        expect_background_ppm(engine, c.pw, c.ph, c.file);
    }
}

TEST_F(OSRenderTest, TopRowComesFirst) {
    COSRender engine(4, 2);
    engine.OpenWindow();
    engine.Update(1);
    /* The lower row of the shown picture red: the file's second row. */
    unsigned char red[4 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
    // VTK counts rows from the bottom, so y from 0 to 0 is the lower row and x from 0 to 3 its
    // four pixels. The last 1 selects the front buffer.
    ASSERT_EQ(engine.GetRenderWindow()->SetPixelData(0, 0, 3, 0, red, 1), 1);
    const std::string file = path("rows.ppm");
    engine.WritePPM(file.c_str());
    const std::string ppm = read_file(file);
    const size_t head = header(4, 2).size();
    ASSERT_EQ(ppm.size(), head + 24);
    // A row takes 4 * 3 = 12 bytes. Byte 0 is the red channel of the untouched top row, byte 12
    // the red channel of the painted row and byte 14 its blue one.
    EXPECT_EQ(static_cast<unsigned char>(ppm[head]), 128);      /* top row */
    EXPECT_EQ(static_cast<unsigned char>(ppm[head + 12]), 255); /* bottom  */
    EXPECT_EQ(static_cast<unsigned char>(ppm[head + 14]), 0);
}

TEST_F(OSRenderTest, NewSizeRebuildsTheDrawable) {
    COSRender engine(64, 48);
    engine.OpenWindow();
    engine.Update(1);
    engine.GetRenderWindow()->SetSize(32, 16);
    // The second render draws at the new size before the picture is written.
    engine.Update(1);
    expect_background_ppm(engine, 32, 16, "resized.ppm");
}

TEST_F(OSRenderTest, PixmapPathRendersTheSamePictureSingleBuffered) {
    PixmapFactory *factory = PixmapFactory::New();
    vtkObjectFactory::RegisterFactory(factory);
    {
        // The inner block ends the engine and its window before the factory is withdrawn.
        COSRender engine(64, 48);
        engine.OpenWindow();
        auto *window = vtkXOpenGLOSRenderWindow::SafeDownCast(engine.GetRenderWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsA("PixmapOSRenderWindow"));
        engine.Update(1);
        EXPECT_EQ(window->GetUsePBuffer(), 0);
        EXPECT_EQ(window->GetDoubleBuffer(), 0);
        EXPECT_NE(window->GetDrawableId(), 0ul);
        expect_background_ppm(engine, 64, 48, "pixmap.ppm");
    }
    vtkObjectFactory::UnRegisterFactory(factory);
    // Registering took a reference of its own, so this gives back the one from New().
    factory->Delete();
}

TEST_F(OSRenderTest, NothingIsWrittenBeforeTheFirstRender) {
    COSRender engine(16, 16);
    engine.OpenWindow();
    const std::string file = path("early.ppm");
    testing::internal::CaptureStderr();
    engine.WritePPM(file.c_str());
    // Unlike a refused window kind, a window not yet rendered is passed over without a message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(OSRenderTest, OtherWindowKindsAreRefused) {
    const std::string message = "COSRender::WritePPM: invalid vtkXOpenGLOSRenderWindow\n";
    COSRender closed(16, 16);
    GenericWindowEngine generic;
    generic.OpenWindow();
    // The cast gives both list elements the same type, which the braced list needs. One engine has
    // no window at all, the other has one of the wrong kind.
    for (COSRender *engine : {&closed, static_cast<COSRender *>(&generic)}) {
        const std::string file = path("refused.ppm");
        testing::internal::CaptureStderr();
        engine->WritePPM(file.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
        EXPECT_FALSE(std::ifstream(file).good());
    }
}

TEST_F(OSRenderTest, StereoRequestAfterTheFirstRenderIsRefused) {
    COSRender engine(16, 16);
    engine.OpenWindow();
    engine.Update(1);
    MessageText *warnings = MessageText::New();
    // With an observer for the event, VTK hands the warning to it instead of printing it.
    engine.GetRenderWindow()->AddObserver(vtkCommand::WarningEvent, warnings);
    engine.GetRenderWindow()->SetStereoCapableWindow(1);
    EXPECT_NE(warnings->text.find("Requesting a StereoCapableWindow must be performed before the "
                                  "window is realized, i.e. before a render."),
              std::string::npos);
    EXPECT_EQ(engine.GetRenderWindow()->GetStereoCapableWindow(), 0);
    warnings->Delete();
}

TEST_F(OSRenderTest, ASecondOpeningReplacesTheWindow) {
    COSRender engine(16, 16);
    engine.OpenWindow();
    // A weak pointer does not keep the window alive and turns null when it is destroyed. It
    // therefore shows that the second opening dropped the last reference to the first window.
    vtkWeakPointer<vtkRenderWindow> first = engine.GetRenderWindow();
    engine.OpenWindow();
    EXPECT_EQ(first, nullptr);
    EXPECT_NE(engine.GetRenderWindow(), nullptr);
    EXPECT_EQ(engine.GetInteractor(), nullptr);
    engine.Update(1);
    expect_background_ppm(engine, 16, 16, "second.ppm");
}

} // namespace

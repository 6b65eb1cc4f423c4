/* Tests of the off-screen engine and window: the PPM picture, its size, the drawable paths and the refusals. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <vtkObjectFactory.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "os_render_window.h"
#include "render_engines.h"
#include "stream_capture.h"

namespace {

using ruxtest::XServerTest;

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string header(int w, int h) {
    return "P6\n# ppm-file created by vtkXOpenGLOSRenderWindow\n" + std::to_string(w) + " " +
           std::to_string(h) + "\n255\n";
}

class OSRenderTest : public XServerTest {
protected:
    std::string path(const char *name) { return std::string(std::getenv("HOME")) + "/" + name; }
};

TEST_F(OSRenderTest, WritesTheBackgroundAsPPM) {
    COSRender engine(64, 48);
    engine.OpenWindow();
    engine.Update(1);
    const std::string file = path("bg.ppm");
    engine.WritePPM(file.c_str());
    const std::string ppm = read_file(file);
    const std::string head = header(64, 48);
    ASSERT_EQ(ppm.size(), head.size() + 9216);
    EXPECT_EQ(ppm.substr(0, head.size()), head);
    const auto *px = reinterpret_cast<const unsigned char *>(ppm.data() + head.size());
    EXPECT_EQ(px[0], 128);
    EXPECT_EQ(px[1], 128);
    EXPECT_EQ(px[2], 178);
}

} // namespace

/* A command note clicked on the test's Xvfb through the editor's main loop:
 * its "@LOAD -R" replaces the current buffer's circuit and its "RUN" runs
 * the loaded circuit, as the user sees it after one click. */
#include "editor_dialogs_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <fstream>
#include <string>

#include "circuit_files/circuit_files.h"
#include "program/main_loop.h"

namespace {

/* A scripted unit that prints one line each time it runs. */
const char *const kTicker =
    "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n\n"
    "BEGIN prog_unit { %400,250 #\nINTERFACE:   {}{}\nLABEL:       ticker\n------\n#\n# CREATE WITH:\n#\n"
    "@PLEV =  2\n@ZOOM = 00\n@0    =  \"EXEC:\"\n         \"  printf(\\\"tick\\\\n\\\");\"\n"
    "@1    =  2\n@3    =  0\n@4    =  2\n@6    =  0\n@7    =  2\n@9    =  0\n@10   =  2\n@12   =  0\n"
    "@13   =  0\n@14   =  0\n@15   =  0\n------\n\n#\n# CONFIGURE WITH:\n#\n@0    =  \"ticker\"\n"
    "@1    =  0\n@2    =  0\n@3    =  0\n@4    =  0\n------\nENDOF prog_unit }\n\n" VYR_END_OF_CIRCUIT "\n";

class CommandNoteClick : public vyrtest::EditorDialogs {
protected:
    void SetUp() override {
        EditorDialogs::SetUp();
        VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
        row.window = window(40, 40, kW, kH, "circuit");
        row.visible = 1, row.width = kW, row.height = kH, row.icon = guRootIcon;
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override {
        if (chdir(cwd_) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
        EditorDialogs::TearDown();
    }
    static constexpr int kW = 500, kH = 400;
    char cwd_[4096] = "";
};

TEST_F(CommandNoteClick, LoadAndRunFromANoteReplaceTheBufferAndRunTheSteps) {
    std::ofstream("f.RUX") << kTicker;
    VyrNoteRecord_ *r = VyrNoteRecordOf(annotation_unit(guRootIcon));
    ASSERT_NE(r, nullptr);
    VyrAppendAnnotation(r, 100, 200, VYR_NOTE_FRAMED | VYR_NOTE_COMMAND, "@COMMAND demo",
                        "@LOAD -R f.RUX\nRUN 10\n");
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getAnnoteFrameOrBoundingBox(0, &x0, &y0, &x1, &y1, nullptr, 0, r, nullptr);
    const int cx = static_cast<int>((x0 + x1) / 2), cy = static_cast<int>((y0 + y1) / 2);

    /* the user presses on the note and lets go a moment later */
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(probe(), rux_XWindow_of(gasIconWdw[VYR_CIRCUIT_ROW].window), DefaultRootWindow(probe()),
                          cx, kH - 1 - cy, &sx, &sy, &child);
    move_pointer(sx, sy);
    sleep_ms(200);
    drain();
    XTestFakeButtonEvent(probe(), 1, True, 0);
    XSync(probe(), False);
    auto release = start([&] {
        sleep_ms(2500);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        return 0;
    });
    testing::internal::CaptureStdout();
    VyrMainLoopTurn();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    await(release, "release");

    /* the buffer holds the loaded circuit alone: the note went with the old one */
    EXPECT_EQ(giCurrentCircuit, 0);
    EXPECT_EQ(VyrAnnotationUnitOf(guRootIcon), nullptr);
    ASSERT_EQ(getNumIconsInQueue(guRootIcon), 1);
    EXPECT_STREQ(VyrIconRecord(guRootIcon->first)->label, "ticker");
    size_t ticks = 0;
    for (size_t at = out.find("tick\n"); at != std::string::npos; at = out.find("tick\n", at + 1)) ++ticks;
    EXPECT_EQ(ticks, 10u) << out;
    EXPECT_EQ(giCurrentStep, 10);
}

} // namespace

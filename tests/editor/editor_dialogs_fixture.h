/* Modal editor dialogs driven through XTest over the editor as start-up
 * leaves it: the compiled folders, the five circuit buffers with buffer 0
 * shown, world units one pixel each. */
#ifndef VYR_TEST_EDITOR_DIALOGS_FIXTURE_H
#define VYR_TEST_EDITOR_DIALOGS_FIXTURE_H

#include "dialog_driver.h" /* GoogleTest before Xlib */

#include "load_save_fixture.h"

namespace vyrtest {

class EditorDialogs : public DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        editor_.open();
        sx_ = gfVyrXScale, sy_ = gfVyrYScale;
        gfVyrXScale = gfVyrYScale = 1.0f;
    }
    void TearDown() override {
        release_all();
        editor_.close();
        gfVyrXScale = sx_, gfVyrYScale = sy_;
        DialogDriver::TearDown();
        editor_.forget_folders();
    }
    EditorBuffers editor_;
    ruxtest::TempDir dir_;

private:
    float sx_ = 1, sy_ = 1;
};

} // namespace vyrtest

#endif

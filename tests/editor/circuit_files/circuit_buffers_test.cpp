/* Circuit buffers: choosing a buffer for a new circuit, freeing, labels,
 * the circuit path, switching, token replacement in dialog entries and
 * moving a loaded circuit into the shown one. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstring>
#include <string>

#include "circuit_file_fixture.h"
#include "dialog_variables/dialog_fields.h"
#include "file_fixtures.h"

namespace {

using vyrtest::kGainDef;

// Exercises the table of circuit buffers and the global state that follows the current one. The
// fixture makes the buffers on top of the base fixture's circuit, so root_ is an icon outside the
// table and can act as a foreign circuit or as the source of a move. The tests reach the buffers
// through gasCircuit and share giCurrentCircuit, guRootIcon, guCircuitRoot and the $LOAD_DIR
// substitution. Teardown has to clear the table and this state before the base fixture removes its
// own icons.
class CircuitBuffers : public vyrtest::CircuitFileTest {
protected:
    void SetUp() override {
        CircuitFileTest::SetUp();
        for (int n = 0; n < VYR_CIRCUITS; ++n) VyrMakeCircuitBuffer(n);
        VyrSelectCircuitBuffer(0);
    }
    void TearDown() override {
        guCircuitRoot = nullptr; /* each root icon then takes its root along */
        for (VyrCircuitBuffer_ &b : gasCircuit) {
            remove_unit(b.root_icon);
            std::free(b.load_dir);
            std::free(b.example_dir);
            std::free(b.name);
            // The three strings are freed first because this assignment only overwrites the
            // pointers.
            b = VyrCircuitBuffer_{};
        }
        giCurrentCircuit = 0;
        guCircuitRoot = circuit_;
        // Substitutions are kept outside the buffers, so a directory set by one test would
        // otherwise still be defined in the next.
        rux_define_filename_substitution("$LOAD_DIR", nullptr);
        rux_define_filename_substitution("$EXAMPLE_DIR", nullptr);
        CircuitFileTest::TearDown();
    }
    // A unit inside the buffer's circuit root is enough for the search to treat the buffer as
    // used; no icon is needed.
    static void occupy(int n) { void_unit(0, 0, gasCircuit[n].root); }
};

// From buffer 2 the search tries lower numbers before higher ones: with 2 in use it gives 1, with
// 0 to 2 in use it gives 3, and with all five in use -1.
TEST_F(CircuitBuffers, NewCircuitSearchesDownwardFirst) {
    giCurrentCircuit = 2;
    occupy(2);
    EXPECT_EQ(VyrFindCircuitBuffer(nullptr), 1);
    occupy(0);
    occupy(1);
    EXPECT_EQ(VyrFindCircuitBuffer(nullptr), 3);
    occupy(3);
    occupy(4);
    EXPECT_EQ(VyrFindCircuitBuffer(nullptr), -1);
    EXPECT_EQ(VyrMarkCircuitBufferAsFree(1, 5, 0), 1); /* 5 is buffer 0 */
    // The unit in buffer 0 is still there, so it is the flag alone that makes the next search
    // offer this buffer.
    EXPECT_EQ(gasCircuit[0].free_flag, 1);
    EXPECT_EQ(VyrFindCircuitBuffer(nullptr), 0);
}

// Labels keep 19 characters, and "a label much longer" is exactly that long. Looking up the uncut
// text must still find buffer 2, so callers need not know the limit.
TEST_F(CircuitBuffers, LabelsAreCutAndFoundByName) {
    EXPECT_STREQ(VyrIconRecord(VyrGetRootIconOfCircuit(3))->label, "Circuit#3");
    LabelCircuitBuffer(2, "a label much longer than nineteen");
    EXPECT_STREQ(VyrIconRecord(VyrGetRootIconOfCircuit(2))->label, "a label much longer");
    EXPECT_EQ(VyrFindCircuitBuffer("a label much longer than nineteen"), 2);
    EXPECT_EQ(VyrFindCircuitBuffer("Circuit#4"), 4);
    EXPECT_EQ(VyrFindCircuitBuffer("none"), -1);
}

// HOME is shortened to "~" only where it ends at a path separator: "/home/someoneelse" begins with
// the same characters but stays whole. A null path reads back as an empty string.
TEST_F(CircuitBuffers, CircuitPathAndName) {
    ruxtest::ScopedEnv home("HOME", "/home/someone");
    VyrRedefineLoadPath("/home/someone/circuits/x");
    EXPECT_STREQ(VyrGetCircuitPath(), "~/circuits/x");
    VyrRedefineLoadPath("/home/someoneelse");
    EXPECT_STREQ(VyrGetCircuitPath(), "/home/someoneelse");
    VyrRedefineLoadPath(nullptr);
    EXPECT_STREQ(VyrGetCircuitPath(), "");
    EXPECT_STREQ(VyrSetCircuitName("/a/b/c.RUX"), "c.RUX");
    EXPECT_STREQ(VyrGetCircuitName(), "c.RUX");
}

// The load directory and the auto-start switch belong to a buffer. Buffer 3 still has "." after
// buffer 0 was given "/data/zero", and disabling auto-start in 3 leaves it enabled in 0.
TEST_F(CircuitBuffers, SwitchingKeepsTheDisplayedIconAndDirectories) {
    VyrSetCurrentCircuit(0);
    VyrRedefineLoadPath("/data/zero");
    VyrSetCurrentCircuit(3);
    EXPECT_EQ(VyrGetCurrentCircuit(), 3);
    EXPECT_EQ(guRootIcon, gasCircuit[3].root_icon);
    EXPECT_EQ(guCircuitRoot, gasCircuit[3].root);
    EXPECT_STREQ(rux_exists_filename_substitution("$LOAD_DIR"), ".");
    VyrDisableAutoStart();
    EXPECT_FALSE(VyrAutoStartEnabled());
    VyrSetCurrentCircuit(0);
    EXPECT_TRUE(VyrAutoStartEnabled());
    EXPECT_STREQ(rux_exists_filename_substitution("$LOAD_DIR"), "/data/zero");
    EXPECT_EQ(VyrGetCircuitOf(gasCircuit[3].root_icon), 3);
    EXPECT_EQ(VyrGetCircuitOf(root_), -1);
    EXPECT_TRUE(said("could not identify circuit of icon")) << diag();
}

// Only the first occurrence in a text is replaced, and an empty token changes nothing. The result
// is allocated, so the caller frees it in both cases.
TEST_F(CircuitBuffers, TokenIsReplacedOncePerEntry) {
    char *s = VyrStrSubst("$LOAD_DIR/a:$LOAD_DIR/b", "$LOAD_DIR", "/x");
    EXPECT_STREQ(s, "/x/a:$LOAD_DIR/b");
    std::free(s);
    s = VyrStrSubst("plain", "", "/x");
    EXPECT_STREQ(s, "plain");
    std::free(s);

    XInitThreads();
    ASSERT_FALSE(ruxtest::XvfbServer::of_process(24).display().empty());
    ASSERT_EQ(rux_init_X11(), 1);
    unitptr window = input_window(0, "T: 0 0 300 100", " %20t %n %20t ", ROOT);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(vyr::set_text_of_field(window, 1, "$LOAD_DIR/in:$LOAD_DIR/x"));
    ASSERT_TRUE(vyr::set_text_of_field(window, 2, "other"));
    unitptr icon = place(&kGainDef, 0, 0, gasCircuit[0].root_icon);
    VyrIconRecord(icon)->creation_dialog = window;
    // A null replacement leaves the entry as it is; the next call still finds the token in first
    // place.
    EXPECT_EQ(VyrReplaceToken(gasCircuit[0].root_icon, "$LOAD_DIR", nullptr, 1), 1);
    EXPECT_EQ(VyrReplaceToken(gasCircuit[0].root_icon, "$LOAD_DIR", "/d", 1), 1);
    EXPECT_STREQ(vyr::text_of_field(window, 1), "/d/in:$LOAD_DIR/x");
    EXPECT_STREQ(vyr::text_of_field(window, 2), "other");
    // The second token is now the first one left, and replacing it would make
    // "/d/in:/a/very/long/directory/name/x", 35 characters, which the entry cannot hold.
    EXPECT_EQ(VyrReplaceToken(gasCircuit[0].root_icon, "$LOAD_DIR", "/a/very/long/directory/name", 1), 1);
    EXPECT_TRUE(said("was cut")) << diag();
}

// Saving into the load directory itself keeps the token, since "$LOAD_DIR/in" still names the same
// file. Saving elsewhere would change its meaning, so the entry gets the old directory spelled
// out.
TEST_F(CircuitBuffers, LoadDirectoryChecksAndUpdates) {
    XInitThreads();
    ASSERT_FALSE(ruxtest::XvfbServer::of_process(24).display().empty());
    ASSERT_EQ(rux_init_X11(), 1);
    unitptr root = gasCircuit[0].root_icon;
    unitptr icon = place(&kGainDef, 0, 0, root);
    unitptr window = input_window(0, "T: 0 0 300 100", " %40t ", ROOT);
    ASSERT_NE(window, nullptr);
    VyrIconRecord(icon)->creation_dialog = window;
    ASSERT_TRUE(vyr::set_text_of_field(window, 1, "$LOAD_DIR/in"));
    VyrRedefineLoadPath("/data/here");
    EXPECT_EQ(VyrLoadPathOkForSave(root, "/data/here/c.RUX"), 1);
    EXPECT_STREQ(vyr::text_of_field(window, 1), "$LOAD_DIR/in");
    /* a batch run is not asked: the entries take the load directory */
    const int batch = rux_batchmode();
    rux_set_batchmode(1);
    EXPECT_EQ(VyrLoadPathOkForSave(root, "/elsewhere/c.RUX"), 1);
    // Batch mode is global, so it is put back before the result is checked.
    rux_set_batchmode(batch);
    EXPECT_STREQ(vyr::text_of_field(window, 1), "/data/here/in");
    /* the only icon of the circuit redefines the token; another one has it replaced */
    ASSERT_TRUE(vyr::set_text_of_field(window, 1, "$LOAD_DIR/in"));
    VyrUpdateLoadPathFor(icon, "/new/dir");
    EXPECT_STREQ(gasCircuit[0].load_dir, "/new/dir");
    EXPECT_STREQ(vyr::text_of_field(window, 1), "$LOAD_DIR/in");
    place(&kGainDef, 5, 5, root);
    EXPECT_EQ(VyrUpdateLoadPathFor(icon, "/other"), 1);
    EXPECT_STREQ(vyr::text_of_field(window, 1), "/other/in");
    EXPECT_EQ(VyrConfirmedClearOfCurrentCircuit(0), 1);
    EXPECT_EQ(root->first, nullptr);
}

// The move has to take the icons, the note and the units behind the icons. The last check looks at
// a unit's host, because moving the icon alone would leave its unit in the old circuit root.
TEST_F(CircuitBuffers, LoadedCircuitMovesIntoTheShownIcon) {
    unitptr shown = gasCircuit[0].root_icon;
    place(&ICONDEF_container, 1, 1, root_);
    place(&kGainDef, 2, 2, root_);
    VyrAppendAnnotation(VyrNoteRecordOf(annotation_unit(root_)), 3, 3, 0, "n", "");
    EXPECT_EQ(VyrReplaceCurrentCircuitWithBuffer(root_, shown, 1), 1);
    EXPECT_EQ(root_->first, nullptr);
    EXPECT_EQ(getNumIconsInQueue(shown), 2);
    EXPECT_EQ(VyrGetNumAnnotationsInQueue(shown), 1);
    EXPECT_EQ(VyrUnitOfIcon(shown->first)->host, gasCircuit[0].root);
}

// An absolute path comes back as a copy and a relative one is put behind a directory; both results
// belong to the caller.
TEST_F(CircuitBuffers, FullPath) {
    char *p = FullPath("/abs/x");
    EXPECT_STREQ(p, "/abs/x");
    std::free(p);
    p = FullPath("rel");
    EXPECT_EQ(p[0], '/');
    EXPECT_NE(std::strstr(p, "/rel"), nullptr);
    std::free(p);
}

} // namespace

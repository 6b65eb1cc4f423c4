/* Query dialogs run modally on a real server while a helper thread clicks and types through XTest: Ok and Cancel results, restored values, the discard question, change detection, the command menu's layouts and the file dialog walking into a directory. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor.h"
#include "file_fixtures.h"
#include "windows/dialogs/dialog_control.h"

namespace {

// The tests address the fields by position: input 0 is the flag, 1 the count and 2 the name. The
// buttons are found by their labels, so these must stay "Cancel" and "Ok".
constexpr const char *kQuery =
    " Flag: %b%lOff|On %n Count: %5i %n Name: %20t %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]%H ";

// The query loops block the main thread until the dialog is answered, so each test starts its
// helper first. The helper waits for the window, clicks, and returns a number that await() hands
// back.
class QueryDialogs : public vyrtest::DialogDriver {
protected:
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    unitptr query() {
        unitptr u = makeQueryWdw("Query", kQuery);
        EXPECT_NE(u, nullptr);
        return u;
    }
    static unitptr discard_question() { return dialog_with("Really discard changes?"); }
};

// A query ended with Ok tells by its result whether anything changed: -1 for no change, 1 for a
// change. Cancel gives 0.
TEST_F(QueryDialogs, OkWithoutChangesIsMinusOne) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), -1);
    // The helper must have ended before the unit is removed, since it works on the same pointer.
    await(driver, "driver");
    EXPECT_FALSE(rux_input_window_is_open(u));
    remove_unit(u);
}

TEST_F(QueryDialogs, OkAfterAChangeIsOneAndCancelBringsTheOldValuesBack) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 1);
    await(driver, "driver");
    EXPECT_EQ(value(u, 0), 1);

    // The second round starts with the flag at 1. The helper flips it to 0 and types a name, and
    // Cancel must bring back 1 and the empty name, the values at this opening and not those the
    // dialog was created with.
    auto canceller = start([&] {
        until_viewable(u);
        flip(u);
        click(u, widget(u, 't'));
        type("abc");
        click(u, "Cancel");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 0);
    await(canceller, "canceller");
    EXPECT_EQ(value(u, 0), 1);
    EXPECT_EQ(text(u, 2), "");
    remove_unit(u);
}

TEST_F(QueryDialogs, CancelWithCloseModeMinusOneKeepsTheChanges) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Cancel");
        return 0;
    });
    // With -1 the loop still reports the Cancel as 0, but neither restores the values nor closes
    // the window, so the flipped flag stays at 1.
    EXPECT_EQ(QueryLoop1(u, -1), 0);
    await(driver, "driver");
    EXPECT_EQ(value(u, 0), 1);
    EXPECT_TRUE(rux_input_window_is_open(u));
    remove_unit(u);
}

// Answering No leads back to the query with the change still in place, so the second Cancel has to
// ask again. Only Yes ends the loop and puts the flag back to 0.
TEST_F(QueryDialogs, ConfirmedCancelAsksBeforeDiscarding) {
    VyrConfirmCancel(1);
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Cancel");
        unitptr ask = discard_question();
        // Different numbers tell which of the two questions did not appear.
        if (!ask) return 1;
        until_viewable(ask);
        click(ask, "No");
        until_viewable(u);
        click(u, "Cancel");
        ask = discard_question();
        if (!ask) return 2;
        until_viewable(ask);
        click(ask, "Yes");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 0);
    EXPECT_EQ(await(driver, "driver"), 0);
    EXPECT_EQ(value(u, 0), 0);
    EXPECT_EQ(dialog_with("Really discard changes?", 1), nullptr);
    remove_unit(u);
}

// With "w" an existing file is opened only after Ok; Cancel gives a null pointer and leaves the
// old content. With "W" the file is opened at once, which is why the last call runs without a
// helper.
TEST_F(QueryDialogs, WritingOverAnExistingFileAsksFirst) {
    ruxtest::TempDir dir;
    const std::string target = dir.write("t", "old\n");
    for (const char *answer : {"Cancel", "Ok"}) {
        auto driver = start([&] {
            unitptr box = dialog_with("overwrite existing file");
            if (!box) return 1;
            until_viewable(box);
            click(box, answer);
            return 0;
        });
        FILE *fp = OpenFile(target.c_str(), nullptr, "w");
        EXPECT_EQ(await(driver, "driver"), 0);
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(fp, nullptr);
            EXPECT_EQ(ruxtest::read_file(target), "old\n");
        } else {
            ASSERT_NE(fp, nullptr);
            std::fputs("new\n", fp);
            EXPECT_EQ(VyrCloseFile(fp, "w"), 0);
            EXPECT_EQ(ruxtest::read_file(target), "new\n");
        }
        // The short wait checks that the answered box is gone, so the next round cannot find the
        // old one.
        EXPECT_EQ(dialog_with("overwrite existing file", 1), nullptr);
    }
    FILE *fp = OpenFile(target.c_str(), nullptr, "W"); /* no question */
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(VyrCloseFile(fp, "W"), 0);
}

TEST_F(QueryDialogs, ListTextsCountAsChangesAndEqualNumbersDoNot) {
    const char *format = " %5i %n %3:2m %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]";
    unitptr a = makeQueryWdw("A", format);
    unitptr b = copy_of_input_window(a, 0, 0, ROOT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    // The texts "5" and "05" differ but both fields hold the number 5, so the dialogs count as
    // equal. For the list there is no number to compare, and its text decides.
    RuxPinStrCpy(a->out[1]->p[0], "5");
    RuxPinStrCpy(b->out[1]->p[0], "05");
    value(a, 0) = value(b, 0) = 5;
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    RuxPinStrCpy(a->out[2]->p[0], "changed list");
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 1);
    RuxPinStrCpy(b->out[2]->p[0], "changed list");
    value(a, 1) = 1; /* the Cancel button is not compared */
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    // The texts are still "5" and "05" as before; the number 6 against 5 alone makes the
    // difference.
    value(a, 0) = 6;
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 1);
    remove_unit(a);
    remove_unit(b);
}

// The full layout gives each command a row, the compact one puts two in a row and halves the width
// of the circuit choice from 10 to 5. In the full layout a long label is cut to ten characters,
// counting the backquote: "A`bcdefghijKL" becomes "A`bcdefghi".
TEST_F(QueryDialogs, FullAndCompactMenuLayouts) {
    const char *labels[20] = {"Circuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4",
                              "Redra`w",
                              "`Hide",
                              "A`bcdefghijKL",
                              "Aaaa",
                              "Bbbb",
                              "Cccc",
                              "Dddd"};
    unitptr full = VyrCreateMenuUnit(8, labels);
    ASSERT_NE(full, nullptr);
    const std::string f = input_wdw_fmt(full);
    EXPECT_NE(f.find("%0:4:0:10b%lCircuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4%n"),
              std::string::npos)
        << f;
    EXPECT_NE(f.find("%n%0:1d%lA`bcdefghi%n%0:1d%lAaaa%n%0:1d%lBbbb%n"), std::string::npos) << f;
    EXPECT_EQ(f.find("jKL"), std::string::npos);
    EXPECT_EQ(*static_cast<float *>(get_adr(full->inp[0]->p[0])), 3);
    VyrRemoveMenuUnit(full);
    EXPECT_EQ(guMenue, nullptr);

    VyrEnableCompactMenu();
    unitptr compact = VyrCreateMenuUnit(8, labels);
    // Switched off before the first check, so that a failing ASSERT cannot leave the compact
    // layout on for later tests.
    VyrDisableCompactMenu();
    ASSERT_NE(compact, nullptr);
    const std::string c = input_wdw_fmt(compact);
    EXPECT_NE(c.find("%0:4:0:5b%lCircuit#0"), std::string::npos) << c;
    EXPECT_NE(c.find("%n%0:1d%lAaaa%0:1d%lBbbb%n%0:1d%lCccc%0:1d%lDddd"), std::string::npos) << c;
    // The backquote marks the shortcut letter and takes no room: nine characters count as 8.
    EXPECT_EQ(strlen1("Ma`keCode"), 8);
    VyrRemoveMenuUnit(compact);
}

// A name that ends in a slash makes Ok enter the directory and keep the dialog open. The plain
// name "f" then ends the query with 1, and the result joins both parts.
TEST_F(QueryDialogs, FileDialogWalksIntoADirectoryNamedWithASlash) {
    ruxtest::TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    /* The file list starts in the working directory. */
    const std::filesystem::path old_dir = std::filesystem::current_path();
    // Changed before the dialog is made and set back at the end, because the working directory
    // belongs to the whole process.
    std::filesystem::current_path(dir.path());
    unitptr u = makeQueryWdw("Load", pcQueryLoadWdwFmt);
    ASSERT_NE(u, nullptr);
    const std::string sub = dir.path() + "/sub/";
    auto first_line = [&] {
        // The first line of the list names the directory shown, so it tells when the dialog has
        // moved.
        const std::string listing = mktext_of(widget(u, 'A'));
        return listing.substr(0, listing.find('\n'));
    };
    auto driver = start([&] {
        until_viewable(u);
        click(u, widget(u, 't', 1));
        type("sub/");
        click(u, "Ok");
        // Polls for up to about 5 seconds, as the list is refreshed by the main thread some time
        // after the click.
        for (int i = 0; i < 500 && first_line() != sub; ++i) sleep_ms(10);
        if (first_line() != sub) return 1; /* the list shows the directory walked into */
        sleep_ms(300);
        click(u, widget(u, 't', 1));
        type("f");
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(VyrQueryFile(u), 1);
    EXPECT_EQ(await(driver, "driver"), 0);
    const std::string chosen = text(u, 3);
    // Only the end is compared, which leaves open how the directory before "sub" is written.
    EXPECT_EQ(chosen.substr(chosen.size() - 5), "sub/f") << chosen;
    EXPECT_FALSE(rux_input_window_is_open(u));
    remove_unit(u);
    std::filesystem::current_path(old_dir);
}

} // namespace

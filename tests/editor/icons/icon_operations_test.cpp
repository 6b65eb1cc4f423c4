/* Operations on loaded icons: naming and its refusals, copies of the selection with the wires between them, moves into another container and their refusals, and re-derivation of a container (strict copies in place, failures that leave the old tree, excluded and handler units). */
#include "load_save_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "icons/icon_operations.h"
#include "icons/icons.h"

namespace {

using vyrtest::LoadSaveTest;

std::string fixture(const std::string &name) { return std::string(RUX_TEST_DATA) + "/circuits/" + name; }

// The helpers read the circuit as linked queues of units, and the tests address icons by their
// place in those queues. The returned vectors are snapshots, so they still hold the old pointers
// after a copy, move or derivation has changed the queue.
class IconOperations : public LoadSaveTest {
protected:
    // Walks one level, from first along succ, and keeps queue order. A null host gives an empty
    // vector; wires and other units in the same queue are skipped.
    static std::vector<unitptr> icons_of(unitptr host) {
        std::vector<unitptr> out;
        for (unitptr u = host ? host->first : nullptr; u; u = u->succ)
            if (isIconUnit(u)) out.push_back(u);
        return out;
    }
    static std::vector<unitptr> wires_of(unitptr host) {
        std::vector<unitptr> out;
        for (unitptr u = host ? host->first : nullptr; u; u = u->succ)
            if (isWireUnit(u)) out.push_back(u);
        return out;
    }
    // Loads three boxes with wires between them from a file written into the test's own directory.
    // A failing ASSERT leaves only this helper, not the test that called it.
    void load_boxes() { ASSERT_EQ(load(dir_.write("boxes.RUX", vyrtest::three_boxes_circuit())), 1) << err(); }
};

/* ------------------------------------------------------------------ */
/* Naming                                                               */
/* ------------------------------------------------------------------ */

TEST_F(IconOperations, NamingCutsLongNamesAndRefusesReservedCharactersAndNamesInUse) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    const std::vector<unitptr> icons = icons_of(shown());
    ASSERT_EQ(icons.size(), 2u);
    unitptr loop = VyrUnitOfIcon(icons[0]), box = VyrUnitOfIcon(icons[1]);
    // Copied into a string because naming overwrites loop->name, and the generated name is needed
    // again at the end to un-name the unit.
    const std::string own = loop->name;
    ASSERT_NE(own.find('#'), std::string::npos) << own;

    // The printer is set from a lambda without captures, as a plain function pointer needs, so the
    // text goes to a static variable. Being static it outlives one run of the test and has to be
    // cleared first.
    static std::string said;
    said.clear();
    const RuxErrorPrinter printer = RUX_ERROR_PRINTER;
    const RuxErrorHandler handler = RUX_ERROR_HANDLER;
    // Swaps the printer and passes the current handler back in unchanged. The old printer returns
    // right after the one call whose message is wanted.
    set_rux_errorhandler([](const char *text) { said += text; }, handler);
    // The name has 25 letters, a to y. Truncation is a warning and not a refusal, so the result is
    // still null, as for any accepted name here.
    EXPECT_EQ(VyrNameIcon("abcdefghijklmnopqrstuvwxy", icons[0]), nullptr);
    set_rux_errorhandler(printer, handler);
    EXPECT_NE(said.find("name truncated"), std::string::npos) << said;
    /* the unit record keeps 19 of the 20 characters */
    EXPECT_STREQ(loop->name, "abcdefghijklmnopqrs");

    EXPECT_STREQ(VyrNameIcon("a:b", icons[1]),
                 " Name must not contain ':'-symbol! %n [is reserved to indicate nesting] %n          %R");
    EXPECT_STREQ(VyrNameIcon("a#b", icons[1]), " Name must not contain '#'-symbol! %n            %R");
    // These are 20 letters, a to t: the earlier name as cut, one letter longer than what
    // loop->name holds. The check for names in use therefore still sees the letter that the unit
    // record dropped.
    EXPECT_STREQ(VyrNameIcon("abcdefghijklmnopqrst", icons[1]), " This name is already in use! %n          %R");
    // After three refusals the second box must not have picked up any part of the refused names.
    EXPECT_EQ(std::string(box->name).find("abc"), std::string::npos);

    /* the unit's own "#" name un-names it: the old name comes back */
    EXPECT_EQ(VyrNameIcon("fr|ed", icons[0]), nullptr);
    // The bar stays in the icon's own name but is dropped from the unit's, so "fr|ed" on the icon
    // becomes "fred" on the unit.
    EXPECT_STREQ(loop->name, "fred");
    EXPECT_STREQ(VyrIconRecord(icons[0])->name, "fr|ed");
    EXPECT_EQ(VyrNameIcon(own.c_str(), icons[0]), nullptr);
    EXPECT_EQ(loop->name, own);
    EXPECT_EQ(VyrIconRecord(icons[0])->name, nullptr);
    EXPECT_EQ(VyrIconRecord(icons[0])->orig_name, nullptr);
    EXPECT_STREQ(VyrNameIcon("x", nullptr), " Illegal icon! %n %R");
}

/* ------------------------------------------------------------------ */
/* Copies and moves                                                     */
/* ------------------------------------------------------------------ */

TEST_F(IconOperations, ASelectionCopyKeepsWiresBetweenCopiesAndLeavesMissingEndsToTheOriginals) {
    // TMPDIR points at an empty private directory during the copy, so the check near the end can
    // show that copying left no temporary file behind.
    ruxtest::TempDir tmp;
    const char *old_tmp = std::getenv("TMPDIR");
    // The value is copied at once, because the pointer from getenv may no longer be valid after
    // setenv changes the same variable.
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    load_boxes();
    std::vector<unitptr> boxes = icons_of(shown());
    ASSERT_EQ(boxes.size(), 3u);
    VyrSelectIcon(boxes[0]);
    VyrSelectIcon(boxes[1]);

    // The result counts the copied icons, 2, and leaves out the wire between them, whereas
    // VyrMoveIcons below counts wires too.
    EXPECT_EQ(VyrCopySelectedIcons(shown(), shown()), 2);
    const std::vector<unitptr> after = icons_of(shown());
    ASSERT_EQ(after.size(), 5u);
    std::vector<unitptr> copies;
    for (unitptr i : after)
        if (i != boxes[0] && i != boxes[1] && i != boxes[2]) copies.push_back(i);
    // Three originals plus two copies make five icons. The copies are found by exclusion and stay
    // in queue order, so copies[0] can be compared with boxes[0].
    ASSERT_EQ(copies.size(), 2u);
    for (unitptr c : copies) {
        EXPECT_TRUE(isSelected(c));
        EXPECT_NE(VyrUnitOfIcon(c), nullptr);
    }
    /* each copy lies 25 to the right and 25 lower than its original */
    EXPECT_FLOAT_EQ(VyrIconX(copies[0]), VyrIconX(boxes[0]) + 25);
    EXPECT_FLOAT_EQ(VyrIconY(copies[0]), VyrIconY(boxes[0]) - 25);

    int between_copies = 0;
    for (unitptr w : wires_of(shown())) {
        // a tells whether the wire starts at a copy, b whether it ends at one. Both true is a wire
        // between copies, a alone leads from a copy to an original, b alone would feed a copy from
        // an original, and neither is one of the old wires.
        const bool a = VyrWireSourceIcon(w) == copies[0] || VyrWireSourceIcon(w) == copies[1];
        const bool b = VyrWireDestIcon(w) == copies[0] || VyrWireDestIcon(w) == copies[1];
        if (a && b) ++between_copies;
        /* a wire from a copy ends at an original: the end that was not copied */
        if (a && !b) {
            EXPECT_EQ(VyrWireDestIcon(w), boxes[2]);
        }
        EXPECT_FALSE(b && !a) << "no selected icon's input was fed from outside";
    }
    EXPECT_EQ(between_copies, 1);
    // Checked while TMPDIR still names the private directory; the variable is put back afterwards,
    // and an unset variable is unset again rather than set to an empty text.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    if (old_tmp)
        setenv("TMPDIR", saved_tmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(IconOperations, MovingIconsTakesTheWiresBetweenThemAndDropsTheWiresToTheRest) {
    load_boxes();
    std::vector<unitptr> boxes = icons_of(shown());
    VyrSelectIcon(boxes[0]);
    VyrSelectIcon(boxes[1]);
    /* a wire and two icons */
    EXPECT_EQ(VyrMoveIcons(shown(), boxes[2], "@"), 3);
    // The target box is all that stays on the shown level, and the wire that led to it from the
    // moved pair is gone, since its two ends would now lie on different levels.
    EXPECT_EQ(icons_of(shown()).size(), 1u);
    EXPECT_TRUE(wires_of(shown()).empty());
    EXPECT_EQ(icons_of(boxes[2]).size(), 2u);
    ASSERT_EQ(wires_of(boxes[2]).size(), 1u);
    // The units move along with their icons: the host of a moved unit is now the unit of the
    // target box. The old pointers in boxes stay usable, because the icons are moved and not made
    // anew.
    EXPECT_EQ(VyrUnitOfIcon(boxes[0])->host, VyrUnitOfIcon(boxes[2]));
    EXPECT_EQ(VyrWireSourceIcon(wires_of(boxes[2])[0]), boxes[0]);
    /* the moved wire joins its units again */
    EXPECT_EQ(w_of(VyrUnitOfIcon(boxes[1])->inp[0]->p[0]), VyrUnitOfIcon(boxes[0])->out[0]->p[0]);
}

TEST_F(IconOperations, MovesIntoTheirOwnInsideOrOntoThemselvesAreRefused) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    // The text is taken before anything is selected and compared while the icons are still
    // selected, so the selection itself must not show up in the dump.
    const std::string before = dump(shown());
    std::vector<unitptr> top = icons_of(shown());
    unitptr outer = top[1];
    // inner lies inside outer, which is selected below, so the move would put outer into its own
    // inside. The other selected icon could move, but the whole request is refused and 0 comes
    // back.
    unitptr inner = icons_of(outer)[1];
    VyrSelectIcon(top[0]);
    VyrSelectIcon(outer);
    EXPECT_EQ(VyrMoveIcons(shown(), inner, "@"), 0);
    // Here the target is the container in which the icons already lie.
    EXPECT_EQ(VyrMoveIcons(shown(), shown(), "@"), 0);
    EXPECT_EQ(dump(shown()), before);
}

/* ------------------------------------------------------------------ */
/* Re-derivation                                                        */
/* ------------------------------------------------------------------ */

TEST_F(IconOperations, AContainerWithoutVariablesIsDerivedAsStrictCopiesInPlace) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    unitptr outer = icons_of(shown())[1];
    const std::string inside = dump(outer);
    // The derivation adds a new container beside the old one and returns it; outer stays in place
    // until somebody removes it.
    unitptr made = derive_icon_from(outer, shown());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, outer);
    EXPECT_FLOAT_EQ(VyrIconX(made), VyrIconX(outer));
    EXPECT_FLOAT_EQ(VyrIconY(made), VyrIconY(outer));
    EXPECT_EQ(dump(made), inside);
    // The copy sits exactly on the original, yet the global offset for copies reads 25 afterwards,
    // so a later ordinary copy is shifted as before.
    EXPECT_EQ(giShiftOfCopy, 25);
    RemoveUnit(made);
}

TEST_F(IconOperations, AFailedDerivationReturnsNullWithItsMessagesAndLeavesTheOldTree) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    unitptr outer = icons_of(shown())[1];
    const std::string before = dump(shown());
    /* a dialog definition makes the container derive icon by icon; its
     * inner container has lost its unit and cannot be copied */
    unitptr definition = void_unit(0, 0, ROOT);
    VyrIconRecord(outer)->define_window = definition;
    unitptr broken = icons_of(outer)[1];
    // The unit is kept aside so that it can be put back before the final dump; without it the tree
    // could not equal the text taken at the start.
    unitptr kept = VyrIconRecord(broken)->unit;
    VyrIconRecord(broken)->unit = nullptr;
    const size_t members = icons_of(shown()).size();

    EXPECT_EQ(derive_icon_from(outer, shown()), nullptr);
    // The reason for the failure is collected as text and fetched here, while the call itself
    // reports the failure by returning null.
    const std::string collected = VyrCollectErrorMsg("", 0);
    EXPECT_NE(collected.find("or subunit: cannot update!"), std::string::npos) << collected;
    // The same number of icons as before means that no half-built container was left on the shown
    // level.
    EXPECT_EQ(icons_of(shown()).size(), members);
    VyrIconRecord(broken)->unit = kept;
    VyrIconRecord(outer)->define_window = nullptr;
    remove_unit(definition);
    EXPECT_EQ(dump(shown()), before);
}

TEST_F(IconOperations, ExcludedIconsComeBackAndHandlersStayHandlers) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    unitptr outer = icons_of(shown())[1];
    unitptr definition = void_unit(0, 0, ROOT);
    VyrIconRecord(outer)->define_window = definition;
    std::vector<unitptr> inside = icons_of(outer);
    // The first inner icon's unit becomes an exception handler, while the inner container is
    // excluded from re-derivation. The dialog definition makes the container go icon by icon, so
    // both cases are met in one pass.
    unitptr handler = VyrUnitOfIcon(inside[0]);
    rux_mark_as_exception_handler(handler);
    unitptr excluded = inside[1];
    VyrUnitOfIcon(excluded)->flags |= UNIT_NO_REDERIVE;

    unitptr made = derive_icon_from(outer, shown());
    // The record must let go of the definition before the unit is removed, or it would keep a
    // pointer to a removed unit.
    VyrIconRecord(outer)->define_window = nullptr;
    remove_unit(definition);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rux_is_exception_handler(handler), 1);
    // The exclusion lasts for one derivation: the flag is cleared on the old icon's unit, and the
    // new container still shows two icons, so the excluded one has not been lost.
    EXPECT_EQ(VyrUnitOfIcon(excluded)->flags & UNIT_NO_REDERIVE, 0u);
    const std::vector<unitptr> derived = icons_of(made);
    ASSERT_EQ(derived.size(), 2u);
    /* the handler unit itself stands in the new tree */
    EXPECT_EQ(VyrUnitOfIcon(derived[0]), handler);
    RemoveUnit(made);
}

} // namespace

namespace {

/* A container "old" whose whole input field feeds its inner box, and a
 * container "new" whose inner box reads three scalars. */
std::string old_and_new_boxes() {
    // Writes the circuit as text: box(100, "s2", "s2", true) is the old container with a wire,
    // box(300, "s1", "s3", false) the new one without. The first format belongs to the outer
    // container, the second to the box inside it.
    std::string text = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
    auto box = [](int x, const char *outer, const char *inner, bool wired) {
        std::string b = "\nBEGIN container { %" + std::to_string(x) + ",100 #\nINTERFACE:   {" + outer +
                        "}{}\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"outer\"\n------\n"
                        "\nBEGIN container { %100,100 #\nINTERFACE:   {" + inner +
                        "}{}\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"inner\"\n------\nENDOF container }\n";
        // In the wire, -1 stands for the enclosing container and 0 for its first inner icon. Two
        // connections, 0->0 and 1->1, cover both scalars of "s2", which makes it a full
        // connection. The line has to come before the outer ENDOF so that the wire lies inside.
        if (wired) b += "\nWIRE          -1 0 -> 0 0 %50,100+0\nCONNECTIONS:  2 0->0 1->1\n";
        return b + "ENDOF container }\n";
    };
    text += box(100, "s2", "s2", true) + box(300, "s1", "s3", false);
    return text + "\n" VYR_END_OF_CIRCUIT "\n";
}

TEST_F(IconOperations, AWireOverAWholeContainerFieldMakesTheFieldTakeTheInnerFormat) {
    ASSERT_EQ(load(dir_.write("fields.RUX", old_and_new_boxes())), 1) << err();
    const std::vector<unitptr> top = icons_of(shown());
    ASSERT_EQ(top.size(), 2u);
    unitptr old_box = top[0], new_box = top[1];
    const std::vector<unitptr> old_wires = wires_of(old_box);
    ASSERT_EQ(old_wires.size(), 1u);
    ASSERT_TRUE(isFullConnection(old_wires[0]));

    /* the derivation opens the connected field before the wires come */
    VyrUndefFieldDimensions(VyrUnitOfIcon(new_box), VyrUnitOfIcon(old_box));
    // The old wire serves as the pattern: its ends are translated to new_box and the first icon
    // inside it, and the field opened above can then take its format from the inner box.
    unitptr made = derive_wire_from(old_wires[0], new_box);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(isWireUnit(made));
    EXPECT_EQ(VyrWireSourceIcon(made), new_box);
    EXPECT_EQ(VyrWireDestIcon(made), icons_of(new_box)[0]);
    // The outer field was declared "s1" and the old one was "s2", so "s3" can only come from the
    // new inner box. The text is allocated for the caller, who frees it.
    char *format = fmt_of_f(VyrUnitOfIcon(new_box)->inp[0]);
    EXPECT_STREQ(format, "s3");
    std::free(format);
}

} // namespace

namespace {

TEST_F(IconOperations, OpeningAndClosingWalkTheLevelsAndAnErrorShowsItsIconSelected) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    // A reference to the global row, so the assignments act on the editor's state. It must be
    // visible here, since opening does nothing in a hidden window.
    VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    row.visible = 1;
    unitptr root = shown();
    const std::vector<unitptr> top = icons_of(root);
    unitptr loop = top[0], outer = top[1];

    OpenIcon(loop); /* no container: nothing happens */
    EXPECT_EQ(shown(), root);
    OpenIcon(outer);
    EXPECT_EQ(shown(), outer);
    OpenIcon(outer); /* not in the shown container */
    EXPECT_EQ(shown(), outer);

    // Closing goes up one level and selects the icon that was left, so the user sees where he came
    // from.
    EXPECT_EQ(VyrCloseIcon(), 1);
    EXPECT_EQ(shown(), root);
    EXPECT_TRUE(isSelected(outer));
    EXPECT_EQ(VyrCloseIcon(), 0); /* the top has no dialog of its own */
    EXPECT_EQ(shown(), root);

    unitptr inner_loop = icons_of(outer)[0];
    // The root is shown at this point and the icon lies one level down, so its container is opened
    // first and the icon is then selected alone.
    VyrDisplayError(inner_loop);
    EXPECT_EQ(shown(), outer);
    EXPECT_TRUE(isSelected(inner_loop));
    EXPECT_FALSE(isSelected(icons_of(outer)[1]));

    row.visible = 0;
    OpenIcon(icons_of(outer)[1]); /* a hidden window opens nothing */
    EXPECT_EQ(shown(), outer);
}

} // namespace

namespace {

TEST_F(IconOperations, DialogTextsUseLocalAndGlobalVariables) {
    unitptr dialog = input_window(0, "Vars 10 10 300 100", " a %20t %n b %20t %n", ROOT);
    ASSERT_NE(dialog, nullptr);
    // A sign counts when a letter, digit or underscore follows, as in "@1" or "$_z", even in the
    // middle of a word as in "mail@home". Followed by a blank, a minus or the end of the text it
    // counts for nothing.
    const struct {
        const char *a, *b;
        // Bit 1 stands for a local "@" variable and bit 2 for a global "$" one, joined over both
        // fields: "@1 and $_z" gives 1 + 2 = 3.
        int bits;
    } cases[] = {
        {"", "", 0},       {"@x", "", 1},   {"", "$y", 2},  {"@1 and $_z", "", 3},
        {"@ $ @-", "", 0}, {"mail@home", "", 1}, {"$", "@", 0},
    };
    for (const auto &c : cases) {
        vyr::set_text_of_field(dialog, 1, c.a);
        vyr::set_text_of_field(dialog, 2, c.b);
        EXPECT_EQ(VyrWindowUsesVariables(dialog), c.bits) << c.a << " | " << c.b;
    }
    EXPECT_EQ(VyrWindowUsesVariables(nullptr), 0);

    /* a sub-icon's global variables count for its container */
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    unitptr outer = icons_of(shown())[1];
    unitptr inner = icons_of(outer)[1];
    vyr::set_text_of_field(dialog, 1, "$gain");
    vyr::set_text_of_field(dialog, 2, "");
    VyrIconRecord(inner)->use_window = dialog;
    // The dialog belongs to the inner container, but its "$gain" counts for outer, giving 2. The
    // result is also stored in outer's var_usage, as the next line checks.
    EXPECT_EQ(VyrIconUsesVariables(outer), 2);
    EXPECT_EQ(VyrIconRecord(outer)->var_usage, 2);
    EXPECT_EQ(SubIconUsesGlobalVariables(outer), 2);
    // Called on the outer container, it clears the stored usage of the icon inside it.
    NoGlobalVariables(outer);
    EXPECT_EQ(VyrIconRecord(inner)->var_usage, 0);
    VyrIconRecord(inner)->use_window = nullptr;
    remove_unit(dialog);
}

} // namespace

/* The Define command: the layout text of a format and its translation back (renumbering, redefinition, dropped and new variables, long layouts), and the Define Layout window driven through its buttons (Cancel restores the subtree, insertion of the outer scope's definitions, the top-level refusal of thread boxes, renaming on Ok, refused names and dropped variables that keep the window open, the activation window and the thread box choice). */
#include "load_save_fixture.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "circuit_windows/app_windows.h"
#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_variables.h"
#include "icons/icons.h"
#include "vyr_user.h"
#include "windows/dialogs/dialog_control.h"

namespace {

using vyrtest::LoadSaveTest;

// Collects the text that the replaced error printers report. It is a function-local static because
// the printer lambdas capture nothing and so can reach only static state. Text is appended, never
// replaced, so a test clears it before the part it wants to check.
std::string &warnings() {
    static std::string text;
    return text;
}

/* ------------------------------------------------------------------ */
/* Layout translation                                                   */
/* ------------------------------------------------------------------ */

class DefineLayouts : public ruxtest::UnitTest {
protected:
    // Saves the current printer and handler before replacing the printer; the handler is passed
    // back unchanged, so only the message output is diverted. TearDown reinstalls the pair.
    void SetUp() override {
        UnitTest::SetUp();
        warnings().clear();
        printer_ = RUX_ERROR_PRINTER;
        handler_ = RUX_ERROR_HANDLER;
        set_rux_errorhandler([](const char *text) { warnings() += text; }, handler_);
    }
    void TearDown() override {
        set_rux_errorhandler(printer_, handler_);
        UnitTest::TearDown();
    }
    RuxErrorPrinter printer_ = nullptr;
    RuxErrorHandler handler_ = nullptr;
};

// With the last argument true each variable becomes "@n=directive"; with false it becomes a bare
// "@n" and the directives go to specs. Labels (%lA), braces and "%%" take no number, so this
// format has four variables, @0 to @3.
TEST_F(DefineLayouts, FormatAndLayoutTranslateBothWays) {
    const char *format = " Rate: %8f %n Mode: %[%b%lA %b%lB%] %{s1%}%30t 100%% %n";
    EXPECT_EQ(vyr::LayoutStrFromFormatStr(format, nullptr, true),
              " Rate: @0=%8f %n Mode: %[@1=%b%lA @2=%b%lB%] %{s1%}@3=%30t 100%% %n");
    std::vector<std::string> specs;
    EXPECT_EQ(vyr::LayoutStrFromFormatStr(format, &specs, false),
              " Rate: @0 %n Mode: %[@1%lA @2%lB%] %{s1%}@3 100%% %n");
    EXPECT_EQ(specs, (std::vector<std::string>{"%8f", "%b", "%b", "%30t"}));
    /* the layout as written gives the format back, every variable in place */
    const std::string layout = vyr::LayoutStrFromFormatStr(format, nullptr, true);
    // Position -1 and a null pointer mean that no inserted text is to be located; the cases below
    // that edit layouts call it in the same way.
    EXPECT_EQ(vyr::UpdateFormatStrFromLayoutStr(layout.c_str(), format, -1, nullptr), format);
    EXPECT_EQ(vyr::renumbering().new_pos, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(warnings(), "");
}

// Each case translates an edited layout against its old format. In new_pos, -1 marks a dropped
// variable. In the second case "%3t @0" puts a new variable first, so old variable 0 moves to
// position 1 and new_count is 2.
TEST_F(DefineLayouts, LayoutChangesRenumberRedefineDropAndAdd) {
    struct Case {
        const char *old_format, *layout;
        const char *format;           /* the translation            */
        std::vector<int> new_pos;     /* of each old variable       */
        int new_count;
        const char *warning;          /* part of the warning, or "" */
    } cases[] = {
        /* writing only @1 makes old 1 the new 0 and drops 0 */
        {" %8f %5i ", "x @1 y", "x %5i y", {-1, 0}, 1, ""},
        /* a token without "=" keeps the old directive; a bare directive is new */
        {" %8f ", "%3t @0", "%3t %8f", {1}, 2, ""},
        /* incompatible letters: the old directive stays */
        {" %12t ", "@0=%5i", "%12t", {0}, 1, "new value is incompatible with existing value \"@0=%12t\""},
        {" %8i ", "@0=%8I", "%8I", {0}, 1, ""},
        {" %8i ", "@0=%3c", "%3c", {0}, 1, ""},
        {" %8i ", "@0=%8f", "%8i", {0}, 1, "\"@0=%8f\""},
        {" %8g ", "@0=%5f", "%5f", {0}, 1, ""},
        {" %5f ", "@0=%8g", "%5f", {0}, 1, "\"@0=%8g\""},
        /* an unknown token goes; "=" and the directive stay, as a new variable */
        {" %1f %1f %1f ", "@7=%8f", "=%8f", {-1, -1, -1}, 1, "undefined variable token \"@7\""},
        {" %1f %1f ", "@0 @0 @1", "%1f  %1f", {0, 1}, 2, "duplicate variable token \"@0\""},
        /* an empty layout drops everything */
        {" %1f %2t ", "", "", {-1, -1}, 0, ""},
    };
    for (const Case &c : cases) {
        // The printer appends, so text left by the previous case would break the check for
        // silence. renumbering() describes the latest translation and has to be read before the
        // next one.
        warnings().clear();
        EXPECT_EQ(vyr::UpdateFormatStrFromLayoutStr(c.layout, c.old_format, -1, nullptr), c.format) << c.layout;
        EXPECT_EQ(vyr::renumbering().new_pos, c.new_pos) << c.layout;
        EXPECT_EQ(vyr::renumbering().new_count, c.new_count) << c.layout;
        // An empty expected warning demands complete silence; any other is looked up as a part of
        // the message, so the wording around it may change freely.
        if (*c.warning)
            EXPECT_NE(warnings().find(c.warning), std::string::npos) << c.layout << ": " << warnings();
        else
            EXPECT_EQ(warnings(), "") << c.layout;
    }
}

// Inserted lines carry bare directives, which are numbered by their place in the whole layout: a
// is 0, g is 1, e is 2 and b is 3. So first becomes 1, the number of the first variable at or
// after the insertion, and old variable 1 moves to 3.
TEST_F(DefineLayouts, InsertedTextNumbersItsFirstVariable) {
    const std::string layout = " a @0=%8f %n\n g %8i %n e %20t %n\n b @1=%2t";
    int first = -1;
    // The offset of the inserted text, just behind the line break that precedes it.
    const long at = static_cast<long>(layout.find(" g"));
    EXPECT_EQ(vyr::UpdateFormatStrFromLayoutStr(layout.c_str(), " a %8f %n b %2t ", at, &first),
              " a %8f %n\n g %8i %n e %20t %n\n b %2t");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(vyr::renumbering().new_pos, (std::vector<int>{0, 3}));
}

// Guards against fixed limits on the number of variables or the text length: 300 variables give
// tokens of up to three digits, and the whole text must survive the round trip.
TEST_F(DefineLayouts, ThreeHundredVariablesTranslateWhole) {
    std::string format;
    for (int k = 0; k < 300; ++k) format += " v" + std::to_string(k) + " %8f %n";
    const std::string layout = vyr::LayoutStrFromFormatStr(format.c_str(), nullptr, true);
    EXPECT_NE(layout.find("@299=%8f"), std::string::npos);
    EXPECT_EQ(vyr::UpdateFormatStrFromLayoutStr(layout.c_str(), format.c_str(), -1, nullptr), format);
    EXPECT_EQ(vyr::renumbering().old_count, 300);
    EXPECT_EQ(vyr::NewPosOfVar(299), 299);
    // Old variables are numbered 0 to 299, so 300 is out of range and gives the same -1 as a
    // dropped variable.
    EXPECT_EQ(vyr::NewPosOfVar(300), -1);
}

// Removing the buttons undoes appending them exactly, and a format without them comes back
// unchanged. The length of 35 is also that of kButtons below, which the expected layouts in this
// file are built with.
TEST(DefineButtons, StandardButtonsComeAndGo) {
    EXPECT_EQ(std::strlen(vyr::kStdButtons), 35u);
    EXPECT_EQ(vyr::RemoveStdButtons(vyr::AppendStdButtons(" x %8f %n")), " x %8f %n");
    EXPECT_EQ(vyr::RemoveStdButtons(" no buttons "), " no buttons ");
}

/* ------------------------------------------------------------------ */
/* The Define Layout window                                             */
/* ------------------------------------------------------------------ */

constexpr const char *kButtons = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* What a dialog loop does when a window whose name begins with title
 * waits: the action runs once and then the step is done. */
struct Step {
    // Compared with the start of the window name, so "Define_Layout" also matches a name that goes
    // on after it.
    std::string title;
    std::function<void(unitptr)> act;
};
// The steps still to come, in order. Static because run_script is installed as a plain function
// pointer and has no fixture to ask.
std::deque<Step> &script() {
    static std::deque<Step> steps;
    return steps;
}
// Names of the windows that were acted on, in order, with "unexpected " put before those that
// waited after the script had run out.
std::vector<std::string> &seen() {
    static std::vector<std::string> names;
    return names;
}
// Runs on the passes of a dialog loop, in the test's own thread, and does at most one step per
// pass. The step at the front must fit the waiting window, otherwise nothing happens and a later
// pass looks again; a window that never fits is ended by the fixture's alarm.
void run_script(unitptr u) {
    window_t *r = rux_window_record(u);
    if (!r || !r->open) return;
    const std::string name = r->name ? r->name : "";
    if (script().empty()) { /* nothing left to do: end whatever waits */
        // script_left() searches for this prefix, so an extra window fails the test even though it
        // is closed here and the command returns.
        seen().push_back("unexpected " + name);
        // Cancel is tried first so that an unplanned window changes as little as possible; OK
        // serves windows that have no Cancel button.
        if (!rux_press_labelled_button("Cancel", u)) rux_press_labelled_button("OK", u);
        return;
    }
    // A copy, because pop_front destroys the queued step while its action is still needed. It is
    // taken off before the action runs, so a loop pass caused by the action already finds the next
    // step in front.
    Step step = script().front();
    if (name.rfind(step.title, 0) != 0) return;
    script().pop_front();
    seen().push_back(name);
    step.act(u);
}
// Builds a step action. Only the pointer to the label is captured, so the label has to outlive the
// script; the tests pass string literals.
std::function<void(unitptr)> press(const char *label) {
    return [label](unitptr u) { EXPECT_EQ(rux_press_labelled_button(label, u), 1) << label; };
}
/* Sets a text field of the waiting window, then presses a button. */
std::function<void(unitptr)> type_and_press(int t, std::string text, const char *label) {
    // Captures by value, since the action runs long after type_and_press has returned. The text
    // must be stored before the press, because the press makes the dialog read its fields.
    return [=](unitptr u) {
        vyr::store_text_field(u, t, text.c_str());
        ctrl_unit(T_GET_PINS, u);
        EXPECT_EQ(rux_press_labelled_button(label, u), 1) << label;
    };
}

// Runs the command in the test process without clicks: VyrDefineUnit blocks in its dialog loops
// and run_script answers them from inside. The tree is root_, the container c_ in it and the unit
// x_ in c_, so x_ shows what a change to the definition of c_ does to dialogs below it.
class DefineCommand : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        warping_ = rux_del_warping(1 | 2 | 4 | 8);
        // Both lists are static and outlive a test, so they are emptied before the probe is
        // installed.
        script().clear();
        seen().clear();
        rux::dialogs::gLoopPassProbe = run_script;
        root_ = guRootIcon;
        c_ = icon_unit(100, 100, nullptr, nullptr, nullptr, VyrMakeContainer(guCircuitRoot), root_);
        x_ = icon_unit(200, 100, nullptr, nullptr, nullptr, void_unit(0, 0, VyrUnitOfIcon(c_)), c_);
        // Text fields count from 1 and variables from 0: the %30t is text field 1 for
        // store_text_field but variable 0 for pcTVAL_internal.
        VyrIconRecord(x_)->creation_dialog = makeQueryWdw("Create_Unit", " %30t %n %8f %H ");
        VyrResolveVarsWithSlotsOf(nullptr);
        // A script that does not fit the windows leaves a loop waiting forever; SIGALRM then ends
        // the process after 90 seconds.
        alarm(90);
    }
    void TearDown() override {
        alarm(0);
        // The probe goes before the cleanup, so that no dialog loop run from here on can reach the
        // script.
        rux::dialogs::gLoopPassProbe = nullptr;
        rux_add_warping(warping_);
        VyrResolveVarsWithSlotsOf(nullptr);
        VyrUndefineUnit(root_);
        LoadSaveTest::TearDown();
    }
    // The window in which the variables of a definition get their values; null while the icon has
    // no definition.
    static unitptr def(unitptr icon) { return VyrIconRecord(icon)->use_window; }
    static unitptr dlg(unitptr icon) { return VyrIconRecord(icon)->creation_dialog; }
    // Gives an icon a definition directly, without the Define command. names[k] belongs to
    // variable k, so the names must follow the order of the directives in format. The button row
    // is appended, which is why later checks compare the layout with format + kButtons.
    // define_window is left as it is.
    static void define(unitptr icon, const std::string &format, const std::vector<std::string> &names) {
        VyrIcon_ *r = VyrIconRecord(icon);
        std::free(r->layout);
        r->layout = rux_strdup((format + kButtons).c_str());
        r->use_window = makeQueryWdw("Creation_Window", r->layout);
        // Needs the old count to free the old names, so it comes before n_varnames is changed.
        FreeStringList(r->n_varnames, r->varnames);
        r->n_varnames = static_cast<int>(names.size());
        r->varnames = static_cast<char **>(std::calloc(names.size(), sizeof(char *)));
        for (size_t k = 0; k < names.size(); ++k) r->varnames[k] = rux_strdup(names[k].c_str());
    }
    // A null field gives a visible "(null)", because a std::string must not be built from a null
    // pointer.
    static std::string text(unitptr wdw, int t) {
        const char *s = vyr::text_of_field(wdw, t);
        return s ? s : "(null)";
    }
    static std::vector<std::string> names_of(unitptr icon) {
        const VyrIcon_ *r = VyrIconRecord(icon);
        std::vector<std::string> out;
        for (int k = 0; k < r->n_varnames; ++k) out.push_back(r->varnames[k] ? r->varnames[k] : "");
        return out;
    }
    // Empty when the script ran to its end and no further window waited. Otherwise it lists the
    // titles of the steps not reached and, in brackets, the unexpected windows.
    std::string script_left() {
        std::string left;
        for (const Step &s : script()) left += s.title + " ";
        for (const std::string &s : seen())
            if (s.rfind("unexpected", 0) == 0) left += "[" + s + "] ";
        return left;
    }

    int warping_ = 0;
    // root_ is the editor's own root icon and not made here, so TearDown removes any definition a
    // test gave it.
    unitptr root_ = nullptr, c_ = nullptr, x_ = nullptr;
};

TEST_F(DefineCommand, CancelRestoresTheDefinitionAndEveryDialogOfTheSubtree) {
    define(c_, " a %8f %n s %8f %n", {"a", "speed"});
    *vyr::value_cell(def(c_), 0, 0) = -2;
    // The number cell and the text of a field are separate, so both are set to -2; the checks
    // below read the cell.
    vyr::store_text_field(def(c_), 1, "-2");
    vyr::store_text_field(dlg(x_), 1, "@{speed}+@a");
    // A copy of the text, as the command may free or replace the layout string it came from.
    const std::string format = VyrIconRecord(c_)->layout;
    /* a test of a layout without variable 0, confirmed and applied, then Cancel */
    script() = {
        {"Define_Layout", type_and_press(3, " s @1=%8f %n", "Test")},
        {"Creation_Window", type_and_press(1, "3", "Ok")}, /* a blank number is refused */
        {"Warning", press("Proceed")},
        {"Define_Layout", press("Cancel")},
    };
    // Returns only once the last step has closed the layout window, so all checks below see the
    // finished state.
    VyrDefineUnit(c_);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(seen().size(), 4u);
    ASSERT_NE(def(c_), nullptr);
    EXPECT_EQ(VyrIconRecord(c_)->layout, format);
    // Two entries are the %8f variables and two belong to the button row, so the variable dropped
    // by the test is back.
    EXPECT_EQ(num_input_entries_of(def(c_)), 4);
    EXPECT_EQ(*vyr::value_cell(def(c_), 0, 0), -2.0f) << "the values come from the snapshot";
    EXPECT_EQ(text(dlg(x_), 1), "@{speed}+@a");
    EXPECT_EQ(names_of(c_), (std::vector<std::string>{"a", "speed"}));
}

/* A container as a file leaves it (a format, no layout window): a Test that
 * renames it, lists commands and makes it a thread box, confirmed, then
 * Cancel: all of it is taken back and the container keeps its definition. */
TEST_F(DefineCommand, CancelTakesBackWhatAConfirmedTestApplied) {
    define(c_, " a %8f %n", {"a"});
    VyrSetIconLabel("before", c_);
    const std::string commands = VyrIconRecord(c_)->commands ? VyrIconRecord(c_)->commands : "";
    ASSERT_EQ(VyrIconRecord(c_)->define_window, nullptr);
    script() = {
        {"Define_Layout",
         [](unitptr u) {
             vyr::store_text_field(u, 1, "after");
             // The name fields start at 4, one per variable, and the commands field follows them.
             // With the single variable "a" it is field 5, which is a name field in the tests with
             // two variables.
             vyr::store_text_field(u, 5, "Run Step");
             *vyr::value_cell(u, 0, 2) = 1; /* thread box */
             ctrl_unit(T_GET_PINS, u);
             // The toggle was changed through its cell, not by a click, so the widgets are brought
             // in line with the cell before the button is pressed.
             rux_set_widgets(u);
             EXPECT_EQ(rux_press_labelled_button("Test", u), 1);
         }},
        {"Creation_Window", type_and_press(1, "3", "Ok")}, /* a blank number is refused */
        {"Define_Layout", press("Cancel")},
    };
    EXPECT_NE(VyrDefineUnit(c_), 0) << "the kept definition has its layout window";
    EXPECT_EQ(script_left(), "");
    const VyrIcon_ *r = VyrIconRecord(c_);
    EXPECT_STREQ(r->label, "before");
    EXPECT_EQ(r->commands ? std::string(r->commands) : "", commands);
    EXPECT_FALSE(rux_is_thread_box(r->unit));
    EXPECT_EQ(r->layout, std::string(" a %8f %n") + kButtons);
    EXPECT_NE(r->define_window, nullptr);

    /* Cancel alone on another such container */
    unitptr d = icon_unit(300, 100, nullptr, nullptr, nullptr, VyrMakeContainer(guCircuitRoot), root_);
    // This container goes through no Test, which shows that the layout window is kept by Cancel
    // itself.
    define(d, " b %8f %n", {"b"});
    script() = {{"Define_Layout", press("Cancel")}};
    EXPECT_NE(VyrDefineUnit(d), 0) << "Cancel keeps a definition with its layout window";
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(VyrIconRecord(d)->layout, std::string(" b %8f %n") + kButtons);
}

// Two changes meet in one Ok: variable 0 is dropped and variable 1 gets a new name and number.
// References to the dropped one become its value, the others follow the new name.
TEST_F(DefineCommand, DroppingAVariableFreezesItAndOkRenamesTheRest) {
    define(c_, " a %8f %n s %8f %n", {"a", "speed"});
    *vyr::value_cell(def(c_), 0, 0) = -2;
    vyr::store_text_field(def(c_), 1, "-2");
    vyr::store_text_field(def(c_), 2, "3");
    vyr::store_text_field(dlg(x_), 1, "x-@a+@{speed}*@1");
    /* variable 0 goes (a new name given to it changes nothing), "speed"
     * becomes "velo" and the only variable */
    script() = {
        {"Define_Layout",
         [](unitptr u) {
             vyr::store_text_field(u, 3, " s @1=%8f %n");
             // The name fields still belong to the old variables: 4 to variable 0, which is being
             // dropped, and 5 to variable 1.
             vyr::store_text_field(u, 4, "gone");
             vyr::store_text_field(u, 5, "velo");
             ctrl_unit(T_GET_PINS, u);
             EXPECT_EQ(rux_press_labelled_button("Ok", u), 1);
         }},
        {"Warning", press("Proceed")},
    };
    EXPECT_NE(VyrDefineUnit(c_), 0);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(VyrIconRecord(c_)->layout, std::string(" s %8f %n") + kButtons);
    EXPECT_EQ(names_of(c_), (std::vector<std::string>{"velo"}));
    /* renamed first, then the dropped variable frozen */
    EXPECT_EQ(text(dlg(x_), 1), "x-(-2)+@{velo}*@velo");
    // Field 1 now, field 2 before: with variable 0 gone, the retained variable moves up one place.
    EXPECT_EQ(text(def(c_), 1), "3") << "the retained variable keeps its value";
    ASSERT_NE(VyrIconRecord(c_)->define_window, nullptr);
    /* the inner dialog reads the new name */
    VyrResolveVarsWithSlotsOf(c_);
    EXPECT_STREQ(pcTVAL_internal(dlg(x_), 0), "x-(-2)+(3)*3");
}

// "@name" refers to the enclosing scope and "$name" to the top level. So renaming gain to g
// changes both forms of @ in top, which lies directly in root_, but in x_, inside c_, only the $
// reference.
TEST_F(DefineCommand, RenamingAtTheTopLevelFollowsLocalAndGlobalReferences) {
    define(root_, " g %8f %n", {"gain"});
    vyr::store_text_field(def(root_), 1, "2");
    unitptr top = icon_unit(300, 100, nullptr, nullptr, nullptr, void_unit(0, 0, VyrUnitOfIcon(root_)), root_);
    VyrIconRecord(top)->creation_dialog = makeQueryWdw("Create_Unit", " %30t %H ");
    vyr::store_text_field(dlg(top), 1, "@gain*@{gain}");
    vyr::store_text_field(dlg(x_), 1, "$gain+@gain");
    script() = {{"Define_Layout", type_and_press(4, " g  ", "Ok")}}; /* blanks around the name */
    VyrDefineUnit(root_);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(names_of(root_), (std::vector<std::string>{"g"}));
    EXPECT_EQ(text(dlg(top), 1), "@g*@{g}") << "the top level's own references";
    EXPECT_EQ(text(dlg(x_), 1), "$g+@gain") << "below it only the global ones";
    VyrResolveVarsWithSlotsOf(root_);
    EXPECT_STREQ(pcTVAL_internal(dlg(top), 0), "2*2");
}

// The host's two lines are inserted after the first line of c_, giving a, gain and e the numbers
// 0, 1 and 2. Their fields hold "@0" and "@1", the host's own numbers, so they go on following the
// host's values.
TEST_F(DefineCommand, InsertedOuterDefinitionsReferToTheHost) {
    define(root_, " g %8i %n e %20t %n", {"gain", "e"});
    *vyr::value_cell(def(root_), 0, 0) = 7;
    vyr::store_text_field(def(root_), 1, "7");
    define(c_, " a %8f %n", {"a"});
    /* the cursor inside the first line: the host's lines come after it */
    script() = {
        {"Define_Layout",
         [](unitptr u) {
             window_t *r = rux_window_record(u);
             // Searches the widgets for the editor of text field 3, the layout, and puts its
             // cursor inside the first line.
             for (widget_t *w = r->widgets; w; w = w->older)
                 if (w->textstate && w->text_index == 3) set_cursorpos(w->textstate, 3, 0);
             /* the buttons below the closed fold show once it opens */
             EXPECT_EQ(rux_press_labelled_button("List", u), 1);
             // Insert leaves the layout window open, so the next step meets the same title again
             // and ends it with Ok.
             EXPECT_EQ(rux_press_labelled_button("Insert", u), 1);
         }},
        {"Define_Layout", press("Ok")},
    };
    VyrDefineUnit(c_);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(VyrIconRecord(c_)->layout, std::string(" a %8f %n\n g %8i %n e %20t %n\n") + kButtons);
    EXPECT_EQ(names_of(c_), (std::vector<std::string>{"a", "gain", "e"}));
    EXPECT_EQ(text(def(c_), 2), "@0");
    EXPECT_EQ(text(def(c_), 3), "@1");
    VyrResolveVarsWithSlotsOf(c_);
    vyr::store_text_field(dlg(x_), 1, "@gain");
    // Resolves through two levels: @gain in x_ is variable 1 of c_, which holds "@0", which is
    // gain of root_ with the value 7.
    EXPECT_STREQ(pcTVAL_internal(dlg(x_), 0), "7");
}

// Both refusals leave the layout window waiting, so three steps with the same title follow one
// another: Mod, then Ok with the thread box chosen, then Cancel.
TEST_F(DefineCommand, ThreadBoxAndInterfaceEditorAtTheTopLevelAreRefused) {
    script() = {
        {"Define_Layout",
         [](unitptr u) {
             /* the buttons below the closed fold show once it opens */
             EXPECT_EQ(rux_press_labelled_button("List", u), 1);
             EXPECT_EQ(rux_press_labelled_button("Mod", u), 1);
         }},
        {"Define_Layout",
         [](unitptr u) {
             *vyr::value_cell(u, 0, 2) = 1;
             rux_set_widgets(u);
             EXPECT_EQ(rux_press_labelled_button("Ok", u), 1);
         }},
        {"Define_Layout",
         [](unitptr u) {
             EXPECT_EQ(*vyr::value_cell(u, 0, 2), 0.0f) << "the choice goes back";
             EXPECT_EQ(rux_press_labelled_button("Cancel", u), 1);
         }},
    };
    // The fixture does not replace the error printer, so the messages are read from stderr. The
    // capture ends before the checks, so that it holds the command's output alone.
    testing::internal::CaptureStderr();
    VyrDefineUnit(root_);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script_left(), "");
    const size_t first = said.find("top-level window");
    ASSERT_NE(first, std::string::npos) << said;
    // The search starts one character after the first hit and so finds only a second message.
    EXPECT_NE(said.find("top-level window", first + 1), std::string::npos) << "refused twice: " << said;
    EXPECT_FALSE(rux_is_thread_box(VyrUnitOfIcon(root_)));
    EXPECT_EQ(def(root_), nullptr);
}

// Goes through the ways in which a change is not accepted and ends with Cancel. The cancelled test
// needs no Warning step: the question about dropped variables comes only once the creation window
// is confirmed.
TEST_F(DefineCommand, RefusalsKeepTheWindowOpenAndChangeNothing) {
    define(c_, " a %8f %n s %8f %n", {"a", "speed"});
    vyr::store_text_field(def(c_), 1, "-2");
    vyr::store_text_field(dlg(x_), 1, "@a+@speed");
    const std::string format = VyrIconRecord(c_)->layout;
    /* name fields 4 and 5, the layout field 3 */
    script() = {
        {"Define_Layout", type_and_press(3, " s @1=%8f %n", "Test")}, /* a test ...     */
        {"Creation_Window", type_and_press(1, "3", "Cancel")},       /* ... cancelled  */
        {"Define_Layout", type_and_press(4, "a b", "Ok")},           /* no name        */
        {"Define_Layout", type_and_press(4, "speed", "Ok")},         /* a name twice   */
        {"Define_Layout",
         [](unitptr u) {
             // Puts the valid name back first; otherwise the duplicate "speed" would be refused
             // again and the question about the dropped variable would not come.
             vyr::store_text_field(u, 4, "a");
             type_and_press(3, " s @1=%8f %n", "Ok")(u); /* drops @0 ... */
         }},
        {"Warning", press("Cancel")},                                /* ... not agreed */
        {"Define_Layout", press("Cancel")},
    };
    warnings().clear();
    const RuxErrorPrinter printer = RUX_ERROR_PRINTER;
    const RuxErrorHandler handler = RUX_ERROR_HANDLER;
    // Installed only around the command and taken back before the checks, so the collected text
    // comes from this one call.
    set_rux_errorhandler([](const char *text) { warnings() += text; }, handler);
    VyrDefineUnit(c_);
    set_rux_errorhandler(printer, handler);
    const std::string said = warnings();
    EXPECT_EQ(script_left(), "");
    EXPECT_NE(said.find("illegal name for variable 0: \"a b\""), std::string::npos) << said;
    // Field 4 names variable 0, so typing "speed" there collides with variable 1, and the message
    // gives both numbers.
    EXPECT_NE(said.find("variable names 1 and 0 are the same: \"speed\""), std::string::npos) << said;
    EXPECT_EQ(VyrIconRecord(c_)->layout, format);
    EXPECT_EQ(names_of(c_), (std::vector<std::string>{"a", "speed"}));
    EXPECT_EQ(text(def(c_), 1), "-2");
    EXPECT_EQ(text(dlg(x_), 1), "@a+@speed");
}

TEST_F(DefineCommand, OkRegistersTheActivationWindowAndTurnsTheContainerIntoAThreadBox) {
    define(c_, " a %8f %n", {"a"});
    vyr::store_text_field(def(c_), 1, "4");
    /* Types the activation window and sets the choice (1 thread box), then Ok. */
    auto app_and_choice = [](std::string app, float choice) {
        // Copies app and choice, because the action runs after this lambda has returned. The
        // second script may capture by reference, as VyrDefineUnit runs it while the locals still
        // exist.
        return [=](unitptr u) {
            vyr::store_text_field(u, 2, app.c_str());
            *vyr::value_cell(u, 0, 2) = choice;
            ctrl_unit(T_GET_PINS, u);
            rux_set_widgets(u);
            EXPECT_EQ(rux_press_labelled_button("Ok", u), 1);
        };
    };
    script() = {{"Define_Layout", app_and_choice("view_@a Go", 1)}};
    VyrDefineUnit(c_);
    EXPECT_EQ(script_left(), "");
    VyrIcon_ *r = VyrIconRecord(c_);
    EXPECT_STREQ(static_cast<const char *>(r->app_window), "view_@a Go") << "kept as written";
    const VyrAppWindow_ *registered = nullptr;
    // Looks for a named entry of this icon; registered stays null if there is none, which the
    // ASSERT catches before it is dereferenced.
    for (const VyrAppWindow_ *a = gpFirstAppWindow; a; a = a->next)
        if (a->icon == c_ && a->name) registered = a;
    ASSERT_NE(registered, nullptr);
    // "view_@a Go" is split at the blank into window name and widget, and with a = 4 the name
    // becomes "view_4". The icon itself keeps the unresolved text.
    EXPECT_STREQ(registered->name, "view_4") << "registered with the variable's value";
    EXPECT_STREQ(registered->widget, "Go");
    EXPECT_TRUE(rux_is_thread_box(r->unit));
    EXPECT_STREQ(r->label, "thread|box");

    /* a blank activation window unregisters the icon; the choice goes back */
    script() = {{"Define_Layout", [&](unitptr u) {
                     EXPECT_EQ(*vyr::value_cell(u, 0, 2), 1.0f) << "the choice shows the thread box";
                     // Calls the built action at once on the waiting window, after the check of
                     // the toggle as it was opened.
                     app_and_choice(" ", 0)(u);
                 }}};
    VyrDefineUnit(c_);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(r->app_window, nullptr);
    for (const VyrAppWindow_ *a = gpFirstAppWindow; a; a = a->next) EXPECT_NE(a->icon, c_);
    EXPECT_FALSE(rux_is_thread_box(r->unit));
    EXPECT_STREQ(r->label, "con|tainer");
}

// An empty layout drops every variable, so it needs the same agreement as dropping one. The result
// is 0 and no window or layout remains, while the reference @a in x_ is frozen to "5", without the
// parentheses that a negative value gets.
TEST_F(DefineCommand, EmptyLayoutRemovesTheDefinition) {
    define(c_, " a %8f %n", {"a"});
    vyr::store_text_field(def(c_), 1, "5");
    vyr::store_text_field(dlg(x_), 1, "@a");
    script() = {
        {"Define_Layout", type_and_press(3, "", "Ok")},
        {"Warning", press("Proceed")},
    };
    EXPECT_EQ(VyrDefineUnit(c_), 0);
    EXPECT_EQ(script_left(), "");
    EXPECT_EQ(def(c_), nullptr);
    EXPECT_EQ(VyrIconRecord(c_)->define_window, nullptr);
    EXPECT_EQ(VyrIconRecord(c_)->layout, nullptr);
    EXPECT_EQ(text(dlg(x_), 1), "5");
}

} // namespace

/* ------------------------------------------------------------------ */
/* The Define command in the running editor                             */
/* ------------------------------------------------------------------ */

namespace {

// The starting circuit holds no layout text, so the one found after saving can come only from what
// the test types.
const char kOneBox[] = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n"
                       "\nBEGIN container { %100,250 #\nINTERFACE:   {}{}\n------\n#\n# CONFIGURE WITH:\n#\n"
                       "@0 = \"a\"\n------\nENDOF container }\n\n##_____END_OF_CIRCUIT_____\n";

} // namespace

/* The user clicks into the layout text, types a layout, Tabs on and
 * presses Ok: the window stayed through the click and the Tab, the circuit
 * has its variable, and a reload keeps it. */
TEST(DefineSession, ALayoutTypedAndTabbedThroughIsKeptOnOkAndAfterAReload) {
    using namespace vyrtest;
    // Declared before the editors, so the directory is removed after they have ended. The inner
    // block ends the first editor before the second one loads what it saved.
    ruxtest::TempDir dir;
    dir.write("c.RUX", kOneBox);
    std::string saved;
    {
        VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
        ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
        const Shown menu = window_of("^VYR$");
        // Clicks are given in pixels within the window, so this position and the ones below depend
        // on how the windows are laid out.
        click_at(menu, 36, 200); /* Define */
        const Shown define = window_of("^Define_Layout");
        // A width of 0 means that no such window was found; stopping here keeps the following
        // clicks from going astray.
        ASSERT_GT(define.w, 0) << vyr.err();
        click_at(define, 200, 100); /* into the layout text */
        sleep_ms(300);
        EXPECT_EQ(shown_windows("^Define_Layout").size(), 1u) << "the click keeps the window";
        // Typed without "@0=": a bare directive becomes a new variable, here number 0, which the
        // window title reports later.
        type_text("Rate: %8f %n");
        xdotool("key Tab");
        sleep_ms(500);
        EXPECT_EQ(shown_windows("^Define_Layout").size(), 1u) << "the Tab keeps the window";
        click_at(define, 193, 330); /* Ok */
        EXPECT_TRUE(wait_windows(0, "^Define_Layout", 10));
        bool titled = false;
        // Asks for the title afresh up to 50 times at intervals of 100 ms, about 5 seconds, since
        // the editor updates it in its own time.
        for (int i = 0; i < 50 && !titled; ++i, sleep_ms(100))
            titled = window_of("^VYR #0").title.find("1 var @0 defined") != std::string::npos;
        EXPECT_TRUE(titled) << window_of("^VYR #0").title;
        saved = saved_at_termination(vyr, dir);
    }
    // The typed text followed by the standard button row, within the quotes of the file format, so
    // a lost or doubled row would be noticed.
    const std::string dialog = "\"Rate: %8f %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H \"";
    EXPECT_NE(saved.find(dialog), std::string::npos) << saved;
    dir.write("saved.RUX", saved);
    VyrChild vyr(dir.path(), {"-i", "saved.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    // Saving the reloaded circuit shows that the layout was read into the editor and written
    // again, not merely left in the file.
    const std::string reloaded = saved_at_termination(vyr, dir);
    EXPECT_NE(reloaded.find(dialog), std::string::npos) << reloaded;
    EXPECT_NE(reloaded.find("VARNAME_DEFS:"), std::string::npos) << reloaded;
}

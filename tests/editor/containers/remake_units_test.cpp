/* The editor's remake units: changed inputs written into the operand icon's dialogs, clamped and cut to what the entries hold, and the operand rebuilt in place with its name and wires, once per change and on the main thread only. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "circuit_files/circuit_files.h"
#include "codegen/code_generation.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "icons/icon_operations.h"
#include "containers/remake_units.h"
#include "wires/wires.h"

namespace {

// A remake unit reads directives such as "%0=2 %1=abc", each naming an entry of its operand's
// dialog and turning into an input of the remake unit, with a control input after them. make()
// places the pair, set_number() and set_text() change inputs, and run() executes the unit and
// returns the icon now standing for the operand. A rebuild replaces that icon, so comparing
// pointers tells whether one took place. The later tests look at the code written for such a pair.
class RemakeUnits : public vyrtest::IconForms {
protected:
    void SetUp() override {
        IconForms::SetUp();
        VyrInitializeCompiledFolders();
        VyrDisableInstallDialog();
    }
    /* A remake icon of the directives followed by its operand icon. */
    void make(const std::string &directives, const char *operand, const std::string &values) {
        // The directives are the text of entry 0 in the remake unit's own creation dialog.
        remake_icon_ = place("remake_unit", "@0 = \"" + directives + "\"\n");
        ASSERT_NE(remake_icon_, nullptr) << diag();
        remake_ = VyrUnitOfIcon(remake_icon_);
        ASSERT_EQ(remake_->exec, exec_vyr_remake_unit);
        operand_icon_ = place(operand, values);
        ASSERT_NE(operand_icon_, nullptr) << diag();
        // Without %USEUNIT the operand is the unit next in the queue, so the operand has to be
        // placed right after the remake unit.
        ASSERT_EQ(remake_->succ, VyrUnitOfIcon(operand_icon_));
    }
    // Inputs are numbered in the order of the directives, not by the entries they address, and the
    // control comes last.
    void set_number(int i, float x) { *static_cast<float *>(remake_->inp[i]->p[0]->adr) = x; }
    void set_text(int i, const char *t) { RuxInpStrCpy(remake_, i, 0, t); }
    /* Runs the remake unit; the operand icon after it. */
    unitptr run() {
        exec_unit(remake_);
        // The icon is looked up anew from the successor, because a rebuild leaves operand_icon_
        // pointing at the former one.
        return getIconFromOrig(remake_->succ, guIconRoot);
    }
    static unitptr creation(unitptr icon) { return VyrIconRecord(icon)->creation_dialog; }
    // Numbers and texts of a dialog are counted separately. In my_path entry 0 is number 0 and
    // text 1, and entry 1 is text 2.
    static float value(unitptr icon, int v) { return *vyr::value_cell(creation(icon), 0, v); }
    static std::string text(unitptr icon, int t) {
        const char *s = vyr::text_of_field(creation(icon), t);
        return s ? s : "";
    }
    // The unit is executed first so that its output holds the path for the present entries.
    static std::string path_of(unitptr icon) {
        unitptr u = VyrUnitOfIcon(icon);
        exec_unit(u);
        return static_cast<const char *>(u->out[0]->p[0]->adr);
    }
    unitptr remake_icon_ = nullptr, remake_ = nullptr, operand_icon_ = nullptr;
};

TEST_F(RemakeUnits, ChangedInputsRebuildTheOperandInPlaceOncePerChange) {
    make("%0=2 %1=abc", "my_path", "@0 = 1\n@1 = \"x\"\n");
    // A null result means the name was accepted; it is given so that the rebuilt unit can be
    // checked for it.
    ASSERT_EQ(VyrNameIcon("path1", operand_icon_), nullptr);
    ASSERT_EQ(remake_->ninp, 3); /* a number, a text, the control */
    unitptr old_icon = operand_icon_;

    unitptr now = run();
    ASSERT_NE(now, old_icon) << diag();
    EXPECT_EQ(value(now, 0), 2.0f);
    // A numeric entry holds its value twice, as a number and as the text displayed, and the
    // rebuild has to update both.
    EXPECT_EQ(text(now, 1), "2");
    EXPECT_EQ(text(now, 2), "abc");
    EXPECT_STREQ(VyrUnitOfIcon(now)->name, "path1");
    EXPECT_EQ(now->host, root_icon_);
    const std::string path = path_of(now);
    // Only the ending is compared, as that is the part the text input determines.
    EXPECT_EQ(path.substr(path.size() - 3), "abc") << path;

    /* unchanged inputs: nothing is rebuilt */
    EXPECT_EQ(run(), now);
    set_text(1, "def");
    unitptr again = run();
    ASSERT_NE(again, now);
    EXPECT_EQ(text(again, 2), "def");
    // The new unit has to take the old one's place in the queue, or the next run would not find
    // its operand.
    EXPECT_EQ(remake_->succ, VyrUnitOfIcon(again));
}

TEST_F(RemakeUnits, ControlZeroDisablesAndNegativeValuesRun) {
    make("%0=2", "my_path", "@0 = 1\n");
    // With a single directive the control is input 1. At 0 the directive waits, although its 2
    // differs from the entry's 1.
    set_number(1, 0.0f);
    EXPECT_EQ(run(), operand_icon_);
    set_number(1, -1.0f);
    unitptr now = run();
    ASSERT_NE(now, operand_icon_);
    EXPECT_EQ(value(now, 0), 2.0f);
}

TEST_F(RemakeUnits, AMismatchedInputIsReportedAndTheOthersApply) {
    // The first directive gives a number to text entry 1. It is input 0 by its position, hence
    // "field 0" and "arg #1" in the message, and the second directive must still take effect.
    make("%1=5 %0=3", "my_path", "@0 = 1\n@1 = \"keep\"\n");
    unitptr now = run();
    EXPECT_NE(diag().find(" numeric input field 0 cannot match text arg #1"), std::string::npos) << diag();
    ASSERT_NE(now, operand_icon_);
    EXPECT_EQ(value(now, 0), 3.0f);
    EXPECT_EQ(text(now, 2), "keep");
}

TEST_F(RemakeUnits, NumbersAreClampedToTheEntrysRange) {
    make("%0=250", "virtual_unit", "@0 = 1\n");
    unitptr now = run();
    ASSERT_NE(now, operand_icon_) << diag();
    EXPECT_EQ(value(now, 0), 100.0f);
    EXPECT_EQ(text(now, 1), "100");
    // The input is still 250 while the entry holds 100, so the two differ for good; the run must
    // nevertheless not count this as a change.
    EXPECT_EQ(run(), now); /* the same input is no change */
}

TEST_F(RemakeUnits, TextsAreCutToWhatTheEntryHolds) {
    /* "%25t": one line of 25 characters */
    make("%1=x", "my_path", "@0 = 1\n@1 = \"x\"\n");
    // Of these 30 characters the first 25 remain, a to y.
    set_text(0, "abcdefghijklmnopqrstuvwxyz0123");
    unitptr now = run();
    ASSERT_NE(now, operand_icon_) << diag();
    EXPECT_EQ(text(now, 2), "abcdefghijklmnopqrstuvwxy");
    // Cutting a long line is not reported as a surplus of lines. This is checked before the
    // two-line text below, which does cause that message.
    EXPECT_EQ(diag().find("too many lines"), std::string::npos);
    set_text(0, "one\ntwo");
    now = run();
    EXPECT_EQ(text(now, 2), "one");
    EXPECT_NE(diag().find("too many lines for input slot 1 of creation window"), std::string::npos) << diag();
}

TEST_F(RemakeUnits, AChangeOfAConnectedFieldsSizeKeepsTheOldUnitAndIsTriedAgain) {
    unitptr source = place("merge_multi", "@0 = 2\n@1 = 3\n");
    ASSERT_NE(source, nullptr) << diag();
    // The new count would resize input field 0 of the operand, and the wire made below is
    // connected to that field.
    make("%0=4", "merge_multi", "@0 = 2\n@1 = 3\n");
    unitptr old_unit = VyrUnitOfIcon(operand_icon_);
    ASSERT_NE(wire_unit(source, operand_icon_, VyrUnitOfIcon(source)->out[0], old_unit->inp[0], 0, 2, root_icon_),
              nullptr)
        << diag();
    rux_set_batchmode(1); /* the alert goes to standard error */
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), operand_icon_);
    const std::string alert = testing::internal::GetCapturedStderr();
    EXPECT_NE(alert.find("Error: Cannot modify unit:"), std::string::npos) << alert;
    EXPECT_EQ(remake_->succ, old_unit);
    // The 4 from the directive must not stay in the dialog when the rebuild is refused.
    EXPECT_EQ(value(operand_icon_, 0), 2.0f); /* the dialog still describes the unit */
    /* the next run tries again: the same refusal, still the old unit */
    testing::internal::CaptureStderr();
    // A refused value is not remembered as applied; otherwise this run would find no change and
    // raise no alert.
    EXPECT_EQ(run(), operand_icon_);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot modify unit"), std::string::npos);
    rux_set_batchmode(0);
    EXPECT_EQ(remake_->succ, old_unit);
}

TEST_F(RemakeUnits, InsideAThreadBoxItWarnsAndChangesNothing) {
    make("%0=2", "my_path", "@0 = 1\n");
    // The function is called directly on a second thread, and the join comes before the checks, so
    // nothing is read while it still runs.
    std::thread other([this] { exec_vyr_remake_unit(remake_); });
    other.join();
    EXPECT_NE(diag().find("thread box"), std::string::npos) << diag();
    EXPECT_EQ(getIconFromOrig(remake_->succ, guIconRoot), operand_icon_);
    EXPECT_EQ(value(operand_icon_, 0), 1.0f);
}

TEST_F(RemakeUnits, AnOperandThatEnclosesTheRemakeUnitIsRefused) {
    // The remake unit goes inside this container and names it as operand with %USEUNIT, so a
    // rebuild would take away the unit that is being executed.
    unitptr box = icon_unit(0, 0, nullptr, nullptr, nullptr, VyrMakeContainer(guCircuitRoot), root_icon_);
    ASSERT_EQ(VyrNameIcon("outer", box), nullptr);
    unitptr icon = place("remake_unit", "@0 = \"%USEUNIT outer %0=2\"\n", box);
    ASSERT_NE(icon, nullptr) << diag();
    unitptr u = VyrUnitOfIcon(icon);
    ASSERT_EQ(rux_find_remake_operand("outer", u), VyrUnitOfIcon(box));
    // The data field points to a cell that itself holds the pointer to the record, hence the
    // double indirection.
    remake_data *r = *static_cast<remake_data **>(u->vq->data);
    ASSERT_STREQ(r->pcUseUnit, "outer");
    EXPECT_EQ(exec_vyr_remake_unit(u), 0);
    EXPECT_NE(diag().find("encloses the remake unit"), std::string::npos) << diag();
    // The unit still lives in the same container, so the refusal came before anything was
    // replaced.
    EXPECT_EQ(u->host, VyrUnitOfIcon(box));
}

TEST_F(RemakeUnits, EntriesGiveTheirTextNumberValueIndexAndLimits) {
    unitptr d = dialog(" %1:100:1i %n %25t %n %3:2t %n %2:3:1:4t %n %0:1:0:10d %n %f %H", "");
    // For numbers, lo and hi are the range. For texts, lo is the number of lines and hi the
    // characters in all. Text indexes start at 1, with 0 for an entry that has no text, and number
    // indexes start at 0, with -1 for a text entry. So the 'd' entry has number 1 but no text, and
    // 'f' goes on with text 5 and number 2.
    struct Case {
        int k;
        char letter;
        int text, number;
        float lo, hi;
    } cases[] = {
        {0, 'i', 1, 0, 1, 100},             /* range of the first two numbers */
        {1, 't', 2, -1, 1, 25},             /* one line of 25 characters      */
        {2, 't', 3, -1, 2, 6},              /* 2 lines of 3                    */
        {3, 't', 4, -1, 7, 7 * (2 + 1)},    /* 3 + 4 lines of 2 + 1 each      */
        {4, 'd', 0, 1, 0, 1},
        {5, 'f', 5, 2, -3.4028235e38f, 3.4028235e38f},
    };
    for (const Case &c : cases) {
        // Neither index can be -5, so an output left unset would show.
        int t = -5, v = -5;
        float lo = 0, hi = 0;
        EXPECT_EQ(find_input_win_item_and_limits_at(c.k, d, &t, &v, &lo, &hi), c.letter) << c.k;
        EXPECT_EQ(t, c.text) << c.k;
        EXPECT_EQ(v, c.number) << c.k;
        EXPECT_EQ(lo, c.lo) << c.k;
        EXPECT_EQ(hi, c.hi) << c.k;
    }
    int t = -5, v = -5;
    // There are six entries, 0 to 5. Past the last one the result is 0, the indexes are set to
    // their "none" values, and the limits may be null.
    EXPECT_EQ(find_input_win_item_and_limits_at(6, d, &t, &v, nullptr, nullptr), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(v, -1);
}

/* What a stream receives, as text. */
template <class Write>
std::string written(Write write) {
    // open_memstream makes text and size valid only on a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, who frees it.
    char *text = nullptr;
    size_t size = 0;
    FILE *mem = open_memstream(&text, &size);
    write(mem);
    std::fclose(mem);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

TEST_F(RemakeUnits, EachPlaceholderBecomesOneArgumentOfTheWrapper) {
    make("%0=2", "my_path", "@0 = 1\n");
    VyrIcon_ *r = VyrIconRecord(operand_icon_);
    // The record's two source texts are heap strings, so the old ones are freed and the new ones
    // are heap copies too.
    std::free(r->src1);
    std::free(r->src2);
    r->src1 = rux_strdup("$ = #($3,$3,#3,@);\n");
    r->src2 = rux_strdup("X($,0,0) = #0;\n"); /* numbered after the 2 creation entries */
    char kinds[8];
    int numbers[8];
    // The repeated $3 gives a single int argument, #3 a separate float with the same number, and
    // #0 in the second text becomes 0 + 2 = 2. That makes three arguments from four placeholders.
    ASSERT_EQ(vyr_argset_of_primitive_unit(operand_icon_, kinds, numbers), 3);
    EXPECT_STREQ(kinds, "iff");
    EXPECT_EQ(numbers[0], 3);
    EXPECT_EQ(numbers[1], 3);
    EXPECT_EQ(numbers[2], 2);
    const std::string code = written([&](FILE *fp) { VyrWriteCodeForRemake(fp, "", remake_icon_); });
    const std::string self = vyr::unit_variable(remake_icon_), made = vyr::unit_variable(operand_icon_);
    EXPECT_NE(code.find("unitptr f" + self + "(unitptr u){\n   unitptr " + made + ";\n"), std::string::npos) << code;
    // The arguments are read in the order of the set above. The floats are read as double because
    // C promotes a float passed through a variable argument list.
    EXPECT_NE(code.find("   int   iArg3 = rux_var_arg(vArg,int);\n   double fArg3 = rux_var_arg(vArg,double);\n"
                        "   double fArg2 = rux_var_arg(vArg,double);\n"),
              std::string::npos)
        << code;
    // Both uses of $3 take the one variable iArg3, and @ becomes the host of the remake unit.
    EXPECT_NE(code.find(made + " = my_path(iArg3,iArg3,fArg3,rux_host_of(u));"), std::string::npos) << code;
    EXPECT_NE(code.find("X(" + made + ",0,0) = fArg2;"), std::string::npos) << code;
    EXPECT_NE(code.find("return " + made + ";"), std::string::npos) << code;
}

TEST_F(RemakeUnits, TheArgumentListPairsInputsWithPlaceholdersAndEscapesTexts) {
    /* input 0 feeds text entry 1, input 1 the count of entry 0 */
    make("%1=abc %0=2", "my_path", "@0 = 1\n@1 = \"a\\\"b\"\n");
    const std::string code =
        written([&](FILE *fp) { VyrMakeCodeToWrapArgsOfRemakeOpnd(remake_icon_, fp, "", "R"); });
    // In "i1t0" each letter is a type and each digit an input of the remake unit. The pairs follow
    // the operand's entries, so the count fed by input 1 comes first. The values are those the
    // operand has now, 1 and a"b, not the 2 and abc of the directives.
    EXPECT_EQ(code, "{  rux_var_list vuR = rux_wrap_args_of(\"i1t0\",(int) (1),\"a\\\"b\");\n") << code;
    /* without an operand: an empty list, and no wrapper */
    RemoveUnit(operand_icon_);
    EXPECT_EQ(written([&](FILE *fp) { VyrMakeCodeToWrapArgsOfRemakeOpnd(remake_icon_, fp, "", "R"); }),
              "{  rux_var_list vuR = rux_wrap_args_of(\"\");\n");
    EXPECT_EQ(written([&](FILE *fp) { VyrWriteCodeForRemake(fp, "", remake_icon_); }), "");
    EXPECT_NE(diag().find("cannot locate operand"), std::string::npos) << diag();
}

TEST_F(RemakeUnits, AContainerOperandIsMadeByItsProcedureFromTheArguments) {
    remake_icon_ = place("remake_unit", "@0 = \"%0=5 %1=abc %1:1=7\"\n");
    ASSERT_NE(remake_icon_, nullptr) << diag();
    unitptr box = icon_unit(0, 0, nullptr, nullptr, nullptr, VyrMakeContainer(guCircuitRoot), root_icon_);
    // A container is described by its use window instead of a creation dialog; entry 0 is the int
    // and entry 1 the text.
    VyrIconRecord(box)->use_window =
        dialog(" %1i %n %20t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", "@0 = 3\n@1 = \"x\\\"y\"\n");
    clear_diag();
    /* the third input addresses a parameter window, which a container lacks */
    const std::string wrap =
        written([&](FILE *fp) { VyrMakeCodeToWrapArgsOfRemakeOpnd(remake_icon_, fp, "", "R"); });
    // The directive "%1:1=7" adds nothing to the list, while the other two keep input numbers 0
    // and 1.
    EXPECT_EQ(wrap, "{  rux_var_list vuR = rux_wrap_args_of(\"i0t1\",(int) 3,\"x\\\"y\");\n") << wrap;
    EXPECT_NE(diag().find("illegal slot nr (for parameter window!)"), std::string::npos) << diag();
    const std::string code = written([&](FILE *fp) { VyrWriteCodeForRemake(fp, "", remake_icon_); });
    const std::string made = vyr::unit_variable(box);
    EXPECT_NE(code.find("   int   iArg0 = rux_var_arg(vArg,int);\n   char *tArg1 = rux_var_arg(vArg,string);\n"),
              std::string::npos)
        << code;
    // The container is made by a call of its own procedure, which receives the arguments in entry
    // order and then the host.
    EXPECT_NE(code.find("   " + made + " = " + vyr::procedure_name(box) + "(iArg0,tArg1,rux_host_of(u));\n"),
              std::string::npos)
        << code;
    VyrIconRecord(box)->use_window = nullptr; /* the fixture removes the dialog */
}

} // namespace

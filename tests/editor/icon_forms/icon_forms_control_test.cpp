/* Icon forms of the control and routing units fed from dialog values: templates and constructor arguments of the simple forms, loops, mergers and splitters, switches and the ctrl operator, and the configuration forms that act. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstdlib>
#include <string>

#include "icon_forms/control_formats.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icon_forms/stdr_formats.h"

namespace {

using IconForms = vyrtest::IconForms;

/* Units that count their execs, as operands of loops and operators. */
int gExecs = 0;
// Returning 0 lets the surrounding loop carry on, unlike RUX_RC_BREAK from read_and_break below.
// The count is a global because the exec hook receives just the unit.
int count_exec(unitptr) {
    ++gExecs;
    return 0;
}
// Nothing links the operand to its operator explicitly. The tests create it after the operator in
// the same host, and that position makes it the operand, so keep this order. The caller removes
// the unit; a failed creation comes back as null.
unitptr counting_unit(unitptr host) {
    unitptr u = primitive_unit(0, 0, host);
    if (u) u->exec = count_exec;
    return u;
}

// Every form here takes its values from the dialog made last, not from an argument. A test
// therefore calls dialog() first, then the form, then compares the template that the form left in
// template_.
class ControlForms : public IconForms {
protected:
    // gExecs outlives a single test, so it is zeroed here; otherwise exact counts such as 3 or 6
    // would depend on which tests ran before.
    void SetUp() override {
        IconForms::SetUp();
        gExecs = 0;
    }
    // A null template_ reads as empty text, so comparisons need no separate null check.
    std::string recorded() const { return template_ ? template_ : ""; }
    // Needed between cases: a form that records nothing would otherwise leave the previous
    // template to be compared. Unlike recorded(), this writes through template_ and needs it to be
    // non-null.
    void clear_template() { template_[0] = '\0'; }
    /* An icon of a compiled folder placed from creation values, dialogs off. */
    unitptr place(const char *name, const std::string &values) {
        // The compiled folders must be set up before an icon can be found by name, and the install
        // dialog must be off so that the values come from the text block instead of a user.
        VyrInitializeCompiledFolders();
        VyrDisableInstallDialog();
        // The values fill the section after the first separator; the two separators that follow
        // directly on each other leave the next section empty.
        const std::string block = "FORMATINFO: D\n------\n" + values + "------\n------\n";
        // The stream reads the string's own storage, so block has to live until fclose. The
        // const_cast is harmless because mode "r" does not write.
        FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
        int cancel = 0;
        // cancel is an output the call requires and is not examined here; callers test the
        // returned icon for null instead.
        unitptr icon = icon_unit_fp(fp, 0, 0, name, &cancel, nullptr, root_icon_);
        std::fclose(fp);
        return icon;
    }
};

TEST_F(ControlForms, EveryFormatMakesADialogWithoutComplaint) {
    const char *const formats[] = {kBreakUnitCreate,    kReturnUnitCreate,   kNoOpCreate,
                                   kWhileIdleCreate,    kVarInfoCreate,      kIfOpCreate,
                                   kForOpCreate,        kVirtualForOpCreate, kForLoopCreate,
                                   kForLoopConfig,      kMergerCreate,       kSplitterCreate,
                                   kSwitchInputCreate,  kSwitchOutputCreate, kSwitchInputConfig,
                                   kSwitchOutputConfig, kSwitchOpCreate,     kCtrlOpCreate};
    // With no values supplied, the format text alone is on trial: a malformed widget description
    // would show up in diag().
    for (const char *f : formats) {
        SCOPED_TRACE(f);
        dialog(f, "");
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(ControlForms, SimpleFormsRecordOneLineAndMakeTheirUnitInTheHost) {
    // One row ties a dialog format and its values to the form that reads them and the exact
    // template expected, newline included. The template holds placeholders, not values: no_op with
    // 2 records $0.
    struct Case {
        const char *format;
        unitptr (*form)(int, int, RuxIconDef_ *, unitptr);
        const char *values;
        const char *line;
    };
    const Case cases[] = {
        {kBreakUnitCreate, _fun1_break_unit, "", "$ = #(@);\n"},
        {kReturnUnitCreate, _fun1_return_unit, "", "$ = #(@);\n"},
        {kNoOpCreate, _fun1_no_op, "@0 = 2\n", "$ = #($0,@);\n"},
        {kWhileIdleCreate, _fun1_while_idle, "@0 = 0\n@1 = 250\n@2 = 0\n",
         "$ = #($0,#1,$2,NULL,@);\n"},
        {kVarInfoCreate, _fun1_var_info, "@0 = \"table\"\n@1 = 2\n", "$ = #(@0,$0,NULL,@);\n"},
        {kIfOpCreate, _fun1_if_op, "@0 = 1\n@1 = \"x0 > 2 && x1 < 1\"\n", "$ = #($0,@1,@);\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        clear_template();
        dialog(k.format, k.values);
        unitptr u = k.form(0, 0, nullptr, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(u->host, guCircuitRoot);
        EXPECT_EQ(recorded(), k.line);
        // Each round cleans up its unit, so the next form starts with the circuit root as it was.
        remove_unit(u);
    }
    /* the values reach the constructors */
    dialog(kNoOpCreate, "@0 = 2\n");
    unitptr protector = _fun1_no_op(0, 0, nullptr, guCircuitRoot);
    // Only the size of nops is compared; its sign is left open.
    EXPECT_EQ(std::abs(protector->nops), 2);
    dialog(kIfOpCreate, "@0 = 3\n@1 = \"x0 > 2 && x1 < 1\"\n");
    unitptr conditional = _fun1_if_op(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(conditional, nullptr) << diag();
    EXPECT_EQ(std::abs(conditional->nops), 3);
    EXPECT_EQ(conditional->inp[0]->np, 2); /* x0 and x1 */
    EXPECT_EQ(_fun2_if_op(0, 0, nullptr, conditional), 1);
    remove_unit(protector);
    remove_unit(conditional);
    /* a bad expression: the constructor's error, the template all the same */
    clear_template();
    dialog(kIfOpCreate, "@0 = 1\n@1 = \"x0 >\"\n");
    // The expression lacks its right operand, so no unit exists and there is nothing to remove
    // afterwards.
    EXPECT_EQ(_fun1_if_op(0, 0, nullptr, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("syntax error!"), std::string::npos) << diag();
    EXPECT_EQ(recorded(), "$ = #($0,@1,@);\n");
}

TEST_F(ControlForms, MergerDimensionsGoToTheDescriptorAndTheTemplate) {
    // Fields 0 and 1 are row dimensions and field 17 is the packed button. The descriptor starts
    // with the row count, negated when packed: two rows give -2, and the output dimension is -(3 +
    // 5) = -8.
    dialog(kMergerCreate, "@0 = 3\n@1 = 5\n@17 = 1\n");
    unitptr u = _fun1_merger(0, 0, &ICONDEF_merger, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(), "{  int aiDesc[]={-2,$0,$1};\n   $ = merger1(aiDesc,@);\n}\n");
    EXPECT_EQ(u->host, guCircuitRoot);
    ASSERT_EQ(u->ninp, 2);
    EXPECT_EQ(u->inp[0]->np, 3);
    EXPECT_EQ(u->inp[1]->np, 5);
    ASSERT_EQ(u->nout, 1);
    EXPECT_EQ(u->out[0]->dim, -8); /* packed */
    remove_unit(u);

    /* rows after the first blank one are not read */
    clear_template();
    // Row 1 is blank, so reading stops there and the 4 in row 2 is ignored: the count is 1, with
    // one input and two output pins.
    dialog(kMergerCreate, "@0 = 2\n@2 = 4\n");
    u = _fun1_merger(0, 0, &ICONDEF_merger, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(), "{  int aiDesc[]={1,$0};\n   $ = merger1(aiDesc,@);\n}\n");
    EXPECT_EQ(u->ninp, 1);
    EXPECT_EQ(u->out[0]->np, 2);
    remove_unit(u);

    clear_template();
    // No dimensions at all is still valid: the descriptor is just the count 0 and a unit without
    // inputs results. Compare switch_op, which refuses an empty label list.
    dialog(kMergerCreate, "");
    u = _fun1_merger(0, 0, &ICONDEF_merger, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(), "{  int aiDesc[]={0};\n   $ = merger1(aiDesc,@);\n}\n");
    EXPECT_EQ(u->ninp, 0);
    EXPECT_EQ(_fun2_merger(0, 0, &ICONDEF_merger, u), 1);
    remove_unit(u);
}

TEST_F(ControlForms, SplitterIsMadeUnderRootWithItsOwnConstructorLine) {
    dialog(kSplitterCreate, "@0 = 1\n@1 = -4\n@2 = 2\n");
    unitptr u = _fun1_splitter(0, 0, &ICONDEF_splitter, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(), "{  int aiDesc[]={3,$0,$1,$2};\n   $ = splitter1(aiDesc,@);\n}\n");
    // The form was handed guCircuitRoot, yet the unit lands under ROOT. Moving it is left to the
    // icon creation tested below.
    EXPECT_EQ(u->host, ROOT);
    ASSERT_EQ(u->nout, 3);
    // The sign of a dimension survives in its output field, while the input needs a pin for every
    // scalar: 1 + 4 + 2 = 7.
    EXPECT_EQ(u->out[1]->dim, -4);
    EXPECT_EQ(u->inp[0]->np, 7);
    remove_unit(u);

    /* placed as an icon, the unit moves into the icon's host */
    unitptr icon = place("splitter", "@0 = 2\n@1 = 2\n");
    ASSERT_NE(icon, nullptr) << diag();
    EXPECT_EQ(VyrUnitOfIcon(icon)->host, guCircuitRoot);
    EXPECT_EQ(VyrUnitOfIcon(icon)->nout, 2);
    remove_unit(icon);
}

TEST_F(ControlForms, CtrlOpModeListsAndTheirTemplate) {
    /* blank triggers mean EXEC; blank responses are an empty list, which
     * the constructor refuses, while the template is recorded */
    dialog(kCtrlOpCreate, "@PLEV = 1\n@0 = 1\n@1 = 1\n");
    // Each list begins with its length, so blank triggers become {1,-40}, one entry standing for
    // EXEC, and blank responses become {0}.
    EXPECT_EQ(_fun1_ctrl_op(0, 0, &ICONDEF_ctrl_op, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("empty response set!"), std::string::npos) << diag();
    EXPECT_EQ(recorded(),
              "{ static int piTriggers[2] = {1,-40};\n"
              "  static int piResponses[1] = {0};\n"
              "   $ = #($0,$1,piTriggers,piResponses,@);\n}\n");

    /* blank triggers with a response: the operator acts on exec */
    clear_template();
    dialog(kCtrlOpCreate, "@PLEV = 1\n@0 = 1\n@1 = 1\n@3 = \"exec\"\n");
    unitptr op = _fun1_ctrl_op(0, 0, &ICONDEF_ctrl_op, guCircuitRoot);
    ASSERT_NE(op, nullptr) << diag();
    unitptr operand = counting_unit(guCircuitRoot);
    ASSERT_NE(operand, nullptr);
    // One exec of the operator is answered by one exec of the operand, so the counter goes from 0
    // to exactly 1.
    EXPECT_EQ(exec_unit(op), 0);
    EXPECT_EQ(gExecs, 1);
    remove_unit(operand);
    remove_unit(op);

    /* named triggers as the constructor orders them, responses in order */
    clear_template();
    // Commas, spaces and semicolons all separate names. exec is typed last among the triggers but
    // its code -40 comes out first, whereas the responses must keep the typed order, since they
    // are carried out in sequence.
    dialog(kCtrlOpCreate,
           "@PLEV = 1\n@0 = -2\n@1 = 3\n@2 = \"init, adapt exec\"\n"
           "@3 = \"RUX_W_REDRAW;reset\"\n");
    op = _fun1_ctrl_op(0, 0, &ICONDEF_ctrl_op, guCircuitRoot);
    ASSERT_NE(op, nullptr) << diag();
    // The negative operand count reaches the constructor with its sign intact.
    EXPECT_EQ(op->nops2, -2);
    EXPECT_EQ(recorded(),
              "{ static int piTriggers[4] = {3,-40,-41,-7};\n"
              "  static int piResponses[3] = {2,-8,-21};\n"
              "   $ = #($0,$1,piTriggers,piResponses,@);\n}\n");
    remove_unit(op);
}

TEST_F(ControlForms, SwitchOpLabelsAreSplitCountedAndEscaped) {
    // Comma and space both split, giving three labels. Button 1 set means no default operand,
    // which the template expresses by negating the count: -3.
    dialog(kSwitchOpCreate, "@PLEV = 1\n@0 = \"a,b c\"\n@1 = 1\n");
    unitptr u = _fun1_switch_op(0, 0, &ICONDEF_switch_op, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(u->host, ROOT);
    EXPECT_EQ(u->nops, 3); /* no default operand */
    EXPECT_EQ(recorded(),
              "{  const char *apcCaseLabels[] = {\n"
              "       \"a\",\"b\",\"c\"\n"
              "                           };\n"
              "   $ = #(-3,apcCaseLabels,@);\n}\n");
    remove_unit(u);

    /* one label with a default operand; quotes and backslashes stay text */
    clear_template();
    // After the C++ escapes the data reads say\"hi\\, which stands for the label say"hi\. The
    // template must escape it again to be valid C. The surrounding blanks and the doubled comma
    // produce no empty labels, so the count is 1, positive because a default operand is present.
    dialog(kSwitchOpCreate, "@PLEV = 1\n@0 = \"  say\\\"hi\\\\ ,, \"\n@1 = 0\n");
    u = _fun1_switch_op(0, 0, &ICONDEF_switch_op, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(),
              "{  const char *apcCaseLabels[] = {\n"
              "       \"say\\\"hi\\\\\"\n"
              "                           };\n"
              "   $ = #(1,apcCaseLabels,@);\n}\n");
    remove_unit(u);

    /* no labels: no unit and no template */
    clear_template();
    // Separators alone yield zero labels, and the form gives up before recording anything.
    dialog(kSwitchOpCreate, "@PLEV = 1\n@0 = \" , \"\n@1 = 1\n");
    EXPECT_EQ(_fun1_switch_op(0, 0, &ICONDEF_switch_op, guCircuitRoot), nullptr);
    EXPECT_EQ(recorded(), "");
}

TEST_F(ControlForms, SwitchesAreMadeUnderRootAndTheirConfigurationSelectsABlock) {
    struct Case {
        const char *create, *config;
        unitptr (*make)(int, int, RuxIconDef_ *, unitptr);
        int (*configure)(int, int, RuxIconDef_ *, unitptr);
        bool blocks_are_inputs;
    };
    const Case cases[] = {
        {kSwitchInputCreate, kSwitchInputConfig, _fun1_switch_input, _fun2_switch_input, true},
        {kSwitchOutputCreate, kSwitchOutputConfig, _fun1_switch_output, _fun2_switch_output, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.create);
        clear_template();
        dialog(k.create, "@0 = 2\n@1 = 3\n");
        unitptr u = k.make(0, 0, nullptr, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(recorded(), "$ = #($0,$1,@);\n");
        EXPECT_EQ(u->host, ROOT);
        // With width 2 and 3 blocks, the input switch has 3 block inputs plus 2 more, hence 5; the
        // output switch has one output per block, hence 3.
        EXPECT_EQ(k.blocks_are_inputs ? u->ninp : u->nout, k.blocks_are_inputs ? 5 : 3);
        EXPECT_EQ(u->inp[0]->np, 2);
        clear_template();
        dialog(k.config, "@0 = 2\n");
        EXPECT_EQ(k.configure(0, 0, nullptr, u), 1);
        // The block selector is the last input but one. Counting from the end serves both
        // switches: for the input switch it is index 5 - 2 = 3, right after blocks 0 to 2.
        EXPECT_EQ(*static_cast<float *>(u->inp[u->ninp - 2]->p[0]->adr), 2.0f);
        EXPECT_EQ(recorded(), "EPS_in($,0)=$0;\n");
        remove_unit(u);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(ControlForms, ForOpModeButtonsTheLastSetWins) {
    struct Case {
        const char *values;
        const char *line;
    };
    // Fields 2 to 5 are the mode buttons, and each later row clears field 2 before setting
    // another. In the last row the text "%v" of field 6 does not reach the template, which holds
    // just "%p".
    const Case cases[] = {
        {"@0 = 2\n@1 = 4\n@2 = 1\n", "$ = #($0,$1,\"\",@);\n"},
        {"@0 = 2\n@1 = 4\n@2 = 0\n@3 = 1\n", "$ = #($0,$1,\"%a\",@);\n"},
        {"@0 = 2\n@1 = 4\n@2 = 0\n@4 = 1\n", "$ = #($0,$1,\"%A\",@);\n"},
        {"@0 = 2\n@1 = 4\n@2 = 0\n@5 = 1\n@6 = \"%v\"\n", "$ = #($0,$1,\"%p\",@);\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        clear_template();
        dialog(kForOpCreate, k.values);
        unitptr u = _fun1_for_op(0, 0, &ICONDEF_for_op, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(recorded(), k.line);
        EXPECT_EQ(u->nops, 2);
        // The second creation value is the iteration limit, held in the first input pin, where it
        // can be read back as a float.
        EXPECT_EQ(*static_cast<float *>(u->inp[0]->p[0]->adr), 4.0f);
        remove_unit(u);
    }
    /* the loop's fields are described */
    unitptr icon = place("for_op", "@0 = 2\n@1 = 4\n@2 = 1\n");
    ASSERT_NE(icon, nullptr) << diag();
    // The second argument picks the side: 0 describes the input field, 1 the output field.
    EXPECT_STREQ(VyrGetInfoFor(0, 0, icon), "index limit for iterations");
    EXPECT_STREQ(VyrGetInfoFor(0, 1, icon), "iteration count");
    remove_unit(icon);
}

/* An operand that reads the loop's count and counter and breaks the loop
 * on its third pass. */
unitptr gLoop = nullptr;
float gCountRead = 0, gCounterRead = 0;
// The exec hook gets the operand, not the loop, so gLoop must be set before the loop runs. The
// increment comes before the comparison, so the third call breaks.
int read_and_break(unitptr) {
    gCountRead = *static_cast<float *>(gLoop->inp[0]->p[0]->adr);
    gCounterRead = *static_cast<float *>(gLoop->out[0]->p[0]->adr);
    return ++gExecs == 3 ? RUX_RC_BREAK : 0;
}

TEST_F(ControlForms, ForOpCountWiderThanItsFieldLoadsRunsAndSavesUnchanged) {
    // 1000000000 is exactly representable as a float (1953125 times 512), so the equality checks
    // below need no tolerance.
    unitptr icon = place("for_op", "@0 = 1\n@1 = 1000000000\n@2 = 1\n");
    ASSERT_NE(icon, nullptr) << diag();
    gLoop = VyrUnitOfIcon(icon);
    ASSERT_NE(gLoop, nullptr);
    EXPECT_EQ(*static_cast<float *>(gLoop->inp[0]->p[0]->adr), 1000000000.0f);
    unitptr operand = primitive_unit(0, 0, gLoop->host);
    ASSERT_NE(operand, nullptr);
    operand->exec = read_and_break;
    // The break is consumed by the loop, which itself returns 0. Without it the loop would go on
    // towards a billion passes.
    EXPECT_EQ(exec_unit(gLoop), 0);
    EXPECT_EQ(gExecs, 3);
    EXPECT_EQ(gCountRead, 1000000000.0f);
    // The counter starts at 0, so the third pass sees 2.
    EXPECT_EQ(gCounterRead, 2.0f);
    /* the dialog shows the count whole and writes it back unchanged */
    unitptr dialog = VyrIconRecord(icon)->creation_dialog;
    ASSERT_NE(dialog, nullptr);
    // IVAL reads from the dialog selected here, so this call must come first.
    VyrSetDialogWindow(dialog);
    EXPECT_EQ(IVAL(1), 1000000000);
    char *saved = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&saved, &size);
    rux_fprintf_input_window(fp, dialog);
    // The buffer and size of open_memstream are valid only after a flush or close, so close before
    // reading saved.
    std::fclose(fp);
    const std::string list = saved;
    std::free(saved);
    // The newline in the pattern matters: it rules out extra digits, a fraction or an exponent
    // after the number.
    EXPECT_NE(list.find("=  1000000000\n"), std::string::npos) << list;
    remove_unit(operand);
    remove_unit(icon);
}

TEST_F(ControlForms, VirtualForOpReadsItsModesAfterTheThreeCounts) {
    dialog(kVirtualForOpCreate, "@0 = 1\n@1 = 2\n@2 = 5\n@3 = 0\n@4 = 1\n");
    unitptr u = _fun1_virtual_for_op(0, 0, &ICONDEF_virtual_for_op, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(recorded(), "$ = #($0,$1,$2,\"%a\",@);\n");
    EXPECT_TRUE(rux_is_virtual_for_op(u));
    // Fields 0 to 2 are the counts, so the modes start at field 3. The third count, 5, is the one
    // that ends up in the first input pin.
    EXPECT_EQ(*static_cast<float *>(u->inp[0]->p[0]->adr), 5.0f);
    remove_unit(u);
}

TEST_F(ControlForms, ForLoopOptionsInOrderAndTheResetOfItsConfiguration) {
    dialog(kForLoopCreate, "@0 = 1\n@1 = 3\n@2 = 0\n@4 = 1\n@6 = 1\n@7 = \"x %v y\"\n");
    unitptr u = _fun1_for_loop(0, 0, &ICONDEF_for_loop, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    // Button 4 contributes %A, button 6 %o, and from the free text "x %v y" only the option %v is
    // kept.
    EXPECT_EQ(recorded(), "$ = #($0,$1,\"%A%o%v\",@);\n");
    EXPECT_EQ(u->adapt, adapt_for_loop);
    remove_unit(u);

    /* a loop run once: Reset lets it run again, the plain Ok does not */
    dialog(kForLoopCreate, "@0 = 1\n@1 = 3\n@6 = 1\n");
    unitptr loop = _fun1_for_loop(0, 0, &ICONDEF_for_loop, guCircuitRoot);
    ASSERT_NE(loop, nullptr) << diag();
    unitptr operand = counting_unit(guCircuitRoot);
    exec_unit(loop);
    exec_unit(loop);
    // Option %o makes the loop run once: the first exec gives 3 passes, the second adds none.
    EXPECT_EQ(gExecs, 3);
    dialog(kForLoopConfig, "@0 = 0\n");
    EXPECT_EQ(_fun2_for_loop(0, 0, &ICONDEF_for_loop, loop), 1);
    exec_unit(loop);
    // Field 0 is the reset button. Left at 0, the configuration succeeds but the loop stays spent,
    // so the count remains 3.
    EXPECT_EQ(gExecs, 3);
    dialog(kForLoopConfig, "@0 = 1\n");
    EXPECT_EQ(_fun2_for_loop(0, 0, &ICONDEF_for_loop, loop), 1);
    exec_unit(loop);
    // After the reset the loop runs its 3 passes once more: 3 + 3 = 6.
    EXPECT_EQ(gExecs, 6);
    remove_unit(operand);
    remove_unit(loop);
}

} // namespace

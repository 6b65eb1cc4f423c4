/* Icon forms of the stdr folder fed from dialog values read as unit-block text: the accessors, template recording, containers, variable sets, named and virtual units, and installation from a unit block with dialogs off. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */
#include "alone_in_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "folders/folders.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "icon_forms/stdr_formats.h"

namespace {

using IconForms = vyrtest::IconForms;

TEST_F(IconForms, AccessorsReadValueAndTextEntries) {
    dialog(" %b%lOff|On %n %5f %n %5f %n %20t %n %20t %n %20t %n " VYR_OK_CANCEL,
           "@0 = 1\n@1 = 2.7\n@2 = -2.7\n@3 = \"x@1\"\n@4 = \"$a\"\n");
    EXPECT_EQ(IVAL(1), 2);
    EXPECT_EQ(IVAL(2), -2);
    EXPECT_FLOAT_EQ(FVAL(1), 2.7f);
    EXPECT_EQ(HASVAR(2), 1);
    EXPECT_EQ(HASVAR(3), 1);
    EXPECT_EQ(HASVAR(4), 0);
    EXPECT_EQ(HASVAR(0), 0); /* the number text "2.7" */
    EXPECT_STREQ(TVAL(2), "x@1");
}

TEST_F(IconForms, TemplateLinesInOrderNoneWhileSuppressedAndLongOnesWarned) {
    SRCLINE("$ = #($0,@);\n");
    SRCLINE("%s", "");
    SRCLINE("line %d\n", 2);
    EXPECT_STREQ(template_, "$ = #($0,@);\nline 2\n");
    giDontAddSrcLine = 1;
    EXPECT_STREQ(SRCLINE("dropped\n"), "$ = #($0,@);\nline 2\n");
    giDontAddSrcLine = 0;
    const std::string line(2500, 'y');
    testing::internal::CaptureStderr();
    SRCLINE("%s", line.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("vyr1 3498 WARNING: SRCLINE() command contained too long string:\n"
                       "        wrote 2500 bytes into buf of size 2000 bytes!\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::strlen(template_), 20u + 2500u); /* recorded whole */
}

TEST_F(IconForms, ContainerRowsGiveFieldTypeStrings) {
    /* rows: inp/float/3, -/float[]/10, inp/int[]/0; output: inp/string/40 */
    dialog(kContainerCreate, "@0 = 0\n@1 = 0\n@2 = 3\n@3 = 0\n@4 = 4\n@5 = 40\n"
                             "@6 = 1\n@7 = 1\n@8 = 10\n@12 = 0\n@13 = 2\n@14 = 0\n");
    unitptr u = _fun1_container(0, 0, &ICONDEF_container, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    ASSERT_EQ(u->ninp, 2);
    EXPECT_EQ(format_of(u->inp[0]), "s3f10");
    EXPECT_EQ(u->inp[0]->np, 4);
    EXPECT_EQ(format_of(u->inp[1]), "<I>");
    ASSERT_EQ(u->nout, 1);
    EXPECT_EQ(format_of(u->out[0]), "t40");
    EXPECT_TRUE(isContainer1(u));
    EXPECT_STREQ(template_, ""); /* containers are written by code generation itself */
    remove_unit(u);
}

TEST_F(IconForms, ContainerZeroCountOfAScalarIsRefused) {
    dialog(kContainerCreate, "@0 = 0\n@1 = 0\n@2 = 0\n");
    const int before = getNumIconsInQueue(guCircuitRoot);
    EXPECT_EQ(_fun1_container(0, 0, &ICONDEF_container, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("illegal dimension of zero specified!"), std::string::npos) << diag();
    EXPECT_EQ(guCircuitRoot->first, nullptr);
    (void)before;
}

TEST_F(IconForms, ThreadBoxKind) {
    dialog(kContainerCreate, "@0 = 0\n@1 = 0\n@2 = 1\n@150 = 1\n");
    unitptr u = _fun1_container(0, 0, &ICONDEF_container, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_TRUE(rux_is_thread_box(u));
    remove_unit(u);
}

TEST_F(IconForms, VoidUnitDimensionsUntilTheFirstBlank) {
    dialog(kVoidUnitCreate, "@0 = 2\n@1 = 1\n@2 = 3\n");
    unitptr u = _fun1_void_unit(0, 0, &ICONDEF_void_unit, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(u->ninp, 2);
    EXPECT_EQ(u->nout, 1);
    EXPECT_TRUE(isContainer0(u));
    remove_unit(u);
}

TEST_F(IconForms, VariableSetsAndTheirRefusals) {
    /* the list names every widget up to patch level 1: row j starts at @6+3j.
     * Left at its default, dim 0 shows the limit 1 and the form uses it. */
    template_[0] = '\0';
    dialog(kVarUnitCreate, "@PLEV = 1\n@0 = \"table0\"\n@6 = 0\n@7 = 0\n@8 = 1\n@66 = 1\n@67 = 0\n");
    EXPECT_STREQ(TVAL(1), " 1");
    unitptr d1 = _fun1_var_unit(0, 0, &ICONDEF_var_unit, guCircuitRoot);
    ASSERT_NE(d1, nullptr) << diag();
    EXPECT_NE(std::string(template_).find("   int aiDim[]={$0};\n"), std::string::npos) << template_;
    remove_unit(d1);
    /* var_def without index limits: dim 0 blanked */
    dialog(kVarUnitCreate, "@PLEV = 1\n@0 = \"table\"\n@1 = -\n@6 = 0\n@7 = 0\n@8 = 1\n@66 = 1\n@67 = 0\n");
    EXPECT_EQ(_fun1_var_unit(0, 0, &ICONDEF_var_unit, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("Missing index limits for var_def - unit!"), std::string::npos) << diag();
    clear_diag();
    /* no record rows */
    dialog(kVarUnitCreate, "@PLEV = 1\n@0 = \"table\"\n@1 = 4\n@66 = 1\n");
    EXPECT_EQ(_fun1_var_unit(0, 0, &ICONDEF_var_unit, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("no field formats specified!"), std::string::npos) << diag();
    /* var_set of a 20-character name: a scalar row and a float vector row */
    template_[0] = '\0';
    dialog(kVarUnitCreate, "@PLEV = 1\n@0 = \"abcdefghijklmnopqrst\"\n@1 = -\n@6 = 0\n@7 = 0\n@8 = 1\n"
                           "@9 = 1\n@10 = 1\n@11 = -5\n@66 = 0\n@67 = 1\n");
    unitptr u = _fun1_var_unit(0, 0, &ICONDEF_var_unit, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(label(), "set_abcdefghijklmno");
    EXPECT_STREQ(template_, "{\n   char aacFmt[1][400]; const char *apcFmt[1];\n"
                            "   sprintf(aacFmt[0],\"s%df%d\",abs($7),abs($10)); apcFmt[0]=aacFmt[0];\n"
                            "   $ = #(@!0,0,1,apcFmt,@);\n}\n");
    remove_unit(u);
}

TEST_F(IconForms, LengthLimitedNames) {
    char dst[40];
    EXPECT_STREQ(MkLengthLimitedName(dst, "  short name", "def_"), "def_short");
    EXPECT_STREQ(MkLengthLimitedName(dst, "abcdefghijklmnopqrstuvwxyz", "get_"), "get_abcdefghijklmno");
}

TEST_F(IconForms, UseNamedUnitGroupsRowsByFieldNumber) {
    /* rows: in float 1 -> field 0, in float[] 4 -> field 0, in int16[] 2 -> field 1 */
    dialog(kUseNamedCreate, "@0 = \"target\"\n"
                            "@1 = 0\n@2 = 1\n@3 = 0\n"
                            "@7 = 1\n@8 = 4\n@9 = 0\n"
                            "@13 = 2\n@14 = 2\n@15 = 1\n");
    unitptr u = _fun1_use_named_unit(0, 0, &ICONDEF_use_named_unit, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(u->ninp, 2);
    EXPECT_EQ(u->nout, 0);
    const std::string t = template_;
    EXPECT_NE(t.find("   int aiIDesc[]={\n        RUX_INP,RUX_SCALAR,1,RUX_FLOAT,4,"
                     "\n        RUX_INP,RUX_INT,2,\n        RUX_HOST};\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("   int aiIRef[] ={0,0,1,};\n"), std::string::npos) << t;
    EXPECT_NE(t.find("   $ = use_named_unit(@0,aiIDesc,aiIRef,NULL,NULL,@);\n}\n"), std::string::npos) << t;
    EXPECT_EQ(label(), "target");
    remove_unit(u);
}

TEST_F(IconForms, VirtualUnitVariableCountsGoToExtraLines) {
    dialog(kVirtualCreate, "@PLEV = 1\n@0 = 2\n@1 = 1\n@2 = $n\n@3 = 0\n");
    unitptr u = _fun1_virtual_unit(0, 0, &ICONDEF_virtual_unit, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    const std::string t = template_;
    EXPECT_NE(t.find("RUX_INP,RUX_FLOAT,0,"), std::string::npos) << t;
    /* the count's position in the token list and its entry number */
    EXPECT_NE(t.find("   aiIDesc[2] = "), std::string::npos) << t;
    EXPECT_NE(t.find("$2"), std::string::npos) << t;
    EXPECT_NE(t.find("   $ = virtual_unit($0,aiIDesc,aiIRef,NULL,NULL,@);\n"), std::string::npos) << t;
    EXPECT_EQ(label(), "virtual|unit2");
    remove_unit(u);
}

TEST_F(IconForms, UseMethodTakesTheInterfaceOfTheBlockBeingRead) {
    std::free(gpcRuxIOStr);
    gpcRuxIOStr = rux_strdup("{s1:f3}{t10}");
    dialog(kUseMethodCreate, "@PLEV = 2\n@0 = \"solver two\"\n@1 = 1\n@2 = 2\n");
    unitptr u = _fun1_use_method(0, 0, &ICONDEF_use_method, guCircuitRoot);
    std::free(gpcRuxIOStr);
    gpcRuxIOStr = nullptr;
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(u->ninp, 2);
    EXPECT_EQ(u->nout, 1);
    EXPECT_STREQ(template_, "$ = #(@0,0,NULL,0,NULL,\"%C%O\",@);\n");
    EXPECT_EQ(label(), "solver");
    EXPECT_NE(diag().find(" use_method: specified path \"solver two\" \n is not a single token!"),
              std::string::npos)
        << diag();
    remove_unit(u);
}

/* A container read from a unit block: header, creation and configuration values. */
TEST_F(IconForms, ContainerInstalledFromAUnitBlock) {
    RUX_ALONE_IN_PROCESS(); /* the container kind as a process that made none has it: its count and the values of its creation dialog */
    VyrInitializeCompiledFolders();
    VyrDisableInstallDialog();
    const std::string block = "FORMATINFO: D\nFLAGS: 3\n------\n"
                              "@0 = 0\n@1 = 0\n@2 = 2\n------\n"
                              "@0 = \"my|box\"\n------\n";
    FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    int cancel = 0;
    unitptr icon = icon_unit_fp(fp, 120, 240, "container", &cancel, nullptr, root_icon_);
    std::fclose(fp);
    ASSERT_NE(icon, nullptr) << diag();
    VyrIcon_ *r = VyrIconRecord(icon);
    ASSERT_NE(r->unit, nullptr);
    EXPECT_EQ(r->unit->host, guCircuitRoot);
    EXPECT_EQ(icon->host, root_icon_);
    EXPECT_EQ(format_of(r->unit->inp[0]), "s2");
    EXPECT_EQ(r->unit->flags & 0xFu, 3u); /* trace level from FLAGS */
    EXPECT_STREQ(r->label, "my|box");
    EXPECT_EQ(ICONDEF_container.rt->count, 1);
    EXPECT_GT(r->id, 0);
    EXPECT_STREQ(r->src1, ""); /* containers record no template */

    /* re-made from the present values: a changed interface replaces the
     * unconnected unit in place, and the kind's count stays */
    unitptr old_unit = r->unit;
    const std::string more = "@0 = 0\n@1 = 0\n@2 = 5\n------\n";
    fp = fmemopen(const_cast<char *>(more.data()), more.size(), "r");
    rux_fscanf_input_window(fp, nullptr, ICONDEF_container.rt->creation_dialog);
    std::fclose(fp);
    EXPECT_EQ(InstallIcon(nullptr, 0, nullptr, icon, root_icon_), r->unit);
    EXPECT_NE(r->unit, old_unit);
    EXPECT_TRUE(is_not_unit(old_unit));
    EXPECT_EQ(format_of(r->unit->inp[0]), "s5");
    EXPECT_EQ(r->unit->host, guCircuitRoot);
    EXPECT_EQ(r->unit->flags & 0xFu, 0u); /* a re-made unit traces at level 0 */
    EXPECT_EQ(ICONDEF_container.rt->count, 1);
    remove_unit(icon);
}

TEST_F(IconForms, AModificationThatResizesAConnectedFieldKeepsTheUnit) {
    RUX_ALONE_IN_PROCESS(); /* the container kind as a process that made none has it: its count and the values of its creation dialog */
    VyrInitializeCompiledFolders();
    VyrDisableInstallDialog();
    char test_output[] = "alerts-answered";
    gpcTestOutput = test_output; /* the alert is answered at once */
    const std::string block = "FORMATINFO: D\n------\n@0 = 0\n@1 = 0\n@2 = 2\n------\n------\n";
    FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    int cancel = 0;
    unitptr icon = icon_unit_fp(fp, 0, 0, "container", &cancel, nullptr, root_icon_);
    std::fclose(fp);
    ASSERT_NE(icon, nullptr) << diag();
    unitptr kept = VyrUnitOfIcon(icon);
    const char *out[] = {"s2"};
    unitptr writer = primitive_unit3(0, nullptr, 1, out, guCircuitRoot);
    ASSERT_EQ(joinfields(writer, kept, out_0, in_0), 1) << diag();
    const std::string more = "@0 = 0\n@1 = 0\n@2 = 5\n------\n";
    fp = fmemopen(const_cast<char *>(more.data()), more.size(), "r");
    rux_fscanf_input_window(fp, nullptr, ICONDEF_container.rt->creation_dialog);
    std::fclose(fp);
    EXPECT_EQ(InstallIcon(nullptr, 0, nullptr, icon, root_icon_), nullptr);
    gpcTestOutput = nullptr;
    EXPECT_EQ(VyrUnitOfIcon(icon), kept);
    EXPECT_EQ(format_of(kept->inp[0]), "s2");
    EXPECT_TRUE(rux_is_connected_f(kept->inp[0]));
    int units = 0;
    for (unitptr u = guCircuitRoot->first; u; u = u->succ) ++units;
    EXPECT_EQ(units, 2); /* the writer and the kept container: the rejected unit is gone */
    remove_unit(icon);
}

/* A kind whose form describes its input and fails on its first call. */
int gDescribedCalls = 0;
unitptr described_create(int, int, RuxIconDef_ *, unitptr host) {
    INFO_FOR_INP(0, "call %d", ++gDescribedCalls);
    if (gDescribedCalls == 1) return nullptr;
    const char *in[] = {"s1"};
    return primitive_unit3(1, in, 0, nullptr, host);
}
RuxIconDef_ gDescribed = {nullptr, described_create, nullptr, " %b %n " VYR_OK_CANCEL,
                          gacVyrBareFormat, "described", "described", nullptr};

TEST_F(IconForms, DescriptionsOfAFailedFormDescribeNoLaterIcon) {
    RUX_ALONE_IN_PROCESS(); /* the test kind's form counts its calls from the first of the process */
    VyrIconEntry_ entries[] = {{"tests", "described", &gDescribed, 0, nullptr},
                               {"", "", nullptr, 0, nullptr}};
    VyrFolderExport_ folder = {0, "tests", entries};
    VyrAddCompiledFolder(&folder);
    VyrDisableInstallDialog();
    EXPECT_EQ(icon_unit_fp(nullptr, 0, 0, "described", nullptr, nullptr, root_icon_), nullptr);
    unitptr icon = icon_unit_fp(nullptr, 0, 0, "described", nullptr, nullptr, root_icon_);
    ASSERT_NE(icon, nullptr) << diag();
    EXPECT_STREQ(VyrGetInfoFor(0, 0, icon), "call 2");
    EXPECT_EQ(gDescribed.rt->count, 1);
    remove_unit(icon);
}

/* A kind whose creation form makes no unit. */
unitptr bare_create(int, int, RuxIconDef_ *, unitptr) { return nullptr; }
RuxIconDef_ gBare = {nullptr, bare_create, nullptr, gacVyrBareFormat, gacVyrBareFormat, "bare",
                     "bare", nullptr};

TEST_F(IconForms, AFailingFormLeavesNoIconAndTheBareKindNoUnit) {
    RUX_ALONE_IN_PROCESS(); /* the container kind as a process that made none has it: its count and the values of its creation dialog */
    VyrInitializeCompiledFolders();
    VyrIconEntry_ entries[] = {{"tests", "bare", &gBare, 0, nullptr}, {"", "", nullptr, 0, nullptr}};
    VyrFolderExport_ folder = {0, "tests", entries};
    VyrAddCompiledFolder(&folder);
    VyrDisableInstallDialog();
    const std::string block = "FORMATINFO: D\n------\n@0 = 0\n@1 = 0\n@2 = 0\n------\n------\n";
    FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    int cancel = 0;
    EXPECT_EQ(icon_unit_fp(fp, 0, 0, "container", &cancel, nullptr, root_icon_), nullptr);
    std::fclose(fp);
    EXPECT_EQ(guCircuitRoot->first, nullptr);
    EXPECT_EQ(getNumIconsInQueue(root_icon_), 0);
    EXPECT_EQ(icon_unit_fp(nullptr, 0, 0, "bare", nullptr, nullptr, root_icon_), nullptr);
    EXPECT_EQ(guCircuitRoot->first, nullptr);
}

TEST_F(IconForms, OldContainerBlockWithoutInterfaceFailsWithAMessage) {
    VyrInitializeCompiledFolders();
    const std::string block = "FLAGS: 0\n------\n------\n";
    FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    int cancel = 0;
    EXPECT_EQ(icon_unit_fp(fp, 0, 0, "container", &cancel, nullptr, root_icon_), nullptr);
    std::fclose(fp);
    EXPECT_NE(diag().find("Old file format: no interface description for unit!"), std::string::npos)
        << diag();
    const std::string with = "INTERFACE: {s1:f3}{t10}\n------\n------\n";
    fp = fmemopen(const_cast<char *>(with.data()), with.size(), "r");
    unitptr icon = icon_unit_fp(fp, 0, 0, "thread_box", &cancel, nullptr, root_icon_);
    std::fclose(fp);
    ASSERT_NE(icon, nullptr) << diag();
    EXPECT_EQ(VyrUnitOfIcon(icon)->ninp, 2);
    EXPECT_TRUE(rux_is_thread_box(VyrUnitOfIcon(icon)));
    remove_unit(icon);
}

} // namespace

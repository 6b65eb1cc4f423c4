/* Code generation: template expansion, the generated source against golden files, and generated programs built with their makefiles and run beside the editor's own run. */
#include "load_save_fixture.h" /* GoogleTest before Xlib */

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "code_generation.h"
#include "editor.h"
#include "icons.h"
#include "install_icon.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::LoadSaveTest;

const std::string kBuild = RUX_BUILD_DIR;
const std::string kData = std::string(RUX_TEST_DATA) + "/codegen";

std::string data(const std::string &name) { return ruxtest::read_file(kData + "/" + name); }

/* A generated source with its creation date masked. */
std::string masked(std::string text) {
    return std::regex_replace(text, std::regex("Creation date [^\n]*"), "Creation date DATE");
}

bool exists(const std::string &path) { return std::filesystem::exists(path); }

void write_file(const std::string &path, const std::string &text) {
    if (FILE *fp = std::fopen(path.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
    }
}

/* ------------------------------------------------------------------ */
/* Expansion                                                           */
/* ------------------------------------------------------------------ */

class TemplateExpansion : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        box_ = icon_unit(100, 100, nullptr, nullptr, nullptr, VyrMakeContainer(ROOT), shown());
        box_dialog_ = input_window(0, "Def 10 10 300 200", " %1i %n %1i %n %1i %n %1f %n %H", ROOT);
        VyrIconRecord(box_)->use_window = box_dialog_;
        global_ = input_window(0, "Glob 10 10 300 200", " %20t %n %1i %n %1i %n %1i %n %H", ROOT);
        VyrIconRecord(guRootIcon)->use_window = global_;
        unitptr unit = void_unit(0, 0, ROOT);
        std::strcpy(unit->name, "plot_xy#2");
        icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, unit, box_);
        VyrIcon_ *r = VyrIconRecord(icon_);
        std::strcpy(r->label, "plot");
        r->serial = 2;
        dialog_ = input_window(0, "Make 10 10 300 200", " %1i %n %1f %n %40t %n %H", ROOT);
        r->creation_dialog = dialog_;
        set_entries("3", 3, "0.5", 0.5f, "a\"b");
    }
    void TearDown() override {
        VyrIconRecord(guRootIcon)->use_window = nullptr;
        guCurrentDefWdw = nullptr;
        guCurrentVarIcon = nullptr;
        LoadSaveTest::TearDown();
    }
    void set_entries(const char *t0, float v0, const char *t1, float v1, const char *t2) {
        vyr::store_text_field(dialog_, 1, t0);
        vyr::store_text_field(dialog_, 2, t1);
        vyr::store_text_field(dialog_, 3, t2);
        *vyr::value_cell(dialog_, 0, 0) = v0;
        *vyr::value_cell(dialog_, 0, 1) = v1;
    }
    std::string expand(const char *templ, int mode) {
        VyrIcon_ *r = VyrIconRecord(icon_);
        std::free(r->src1);
        r->src1 = rux_strdup(templ);
        return ExpandSrcLine(icon_, "uHost", mode);
    }
    unitptr box_ = nullptr, box_dialog_ = nullptr, global_ = nullptr, icon_ = nullptr, dialog_ = nullptr;
};

TEST_F(TemplateExpansion, EscapesBecomeVariablesConstructorValuesAndLiterals) {
    struct Case {
        const char *templ;
        int mode;
        const char *expect;
    } cases[] = {
        {"$ = #($0,$1,@2,@);\n", 1, "uPlot2 = plot_xy(3,0.5,\"a\\\"b\",uHost);\n"},
        {"   $ = #(%d,aiDim_$,a$,@);\n", 1, "   uPlot2 = plot_xy(%d,aiDim_uPlot2,auPlot2,uHost);\n"},
        {"f($0(1));", 1, "f(uPlot20(1));"},
        {"$ = #($0,$w);@", -1, "$ = plot_xy(3,$w);"},
        {"$ = #(@2,@!2);", -1, "$ = plot_xy(\"a\\\"b\",\"a\\\"b\");"},
        {"x = $9;", 1, "x = 0;"},
    };
    for (const Case &c : cases) EXPECT_EQ(expand(c.templ, c.mode), c.expect) << c.templ;
    set_entries("", 0, "", 0, "ab\ncd");
    EXPECT_EQ(expand("$0 #0 $1 #1", 1), "0 0. 0 0.");
    EXPECT_EQ(expand("t(@2);", 1), "t(\"ab\\012\"\n      \"cd\");");
}

TEST_F(TemplateExpansion, DialogTextsNeverBecomeCode) {
    /* a text entry is a literal; a numeric entry's text that is no number
     * gives the entry's value */
    set_entries("1); system(\"x\"); (", 7, "$", 2, "*/ \" \\ ?" "?/ $ @ #( $0");
    EXPECT_EQ(expand("$ = #($0,$1,@2);", 1),
              "uPlot2 = plot_xy(7,2,\"*/ \\\" \\\\ ?\\?/ \\044 \\100 \\043( \");");
    EXPECT_NE(diag().find("holds no number"), std::string::npos) << diag();
}

TEST_F(TemplateExpansion, DialogVariablesBecomeParameterNames) {
    VyrResolveVarsWithSlotsOf(box_);
    set_entries("@3", 1, "$3", 2, "");
    EXPECT_EQ(expand("f($0,$1);", 1), "f(fArg3,giArg3);");
    char *s = MakeStatementForStringSubst("size @1 of $0", box_);
    EXPECT_STREQ(s, "rux_str_from_args(\"size %d of %s\",iArg1,gtArg0)");
    std::free(s);
    s = MakeStatementForStringSubst("$0", box_);
    EXPECT_STREQ(s, "gtArg0");
    std::free(s);
    s = MakeStatementForStringSubst("100% \"x\"", box_);
    EXPECT_STREQ(s, "\"100% \\\"x\\\"\"");
    std::free(s);
}

TEST_F(TemplateExpansion, TwoIconsWhoseNamesMeetGetVariablesOfTheirOwn) {
    unitptr other = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), box_);
    VyrIcon_ *a = VyrIconRecord(icon_), *b = VyrIconRecord(other);
    std::strcpy(a->label, "a");
    a->serial = 12;
    std::strcpy(b->label, "a1");
    b->serial = 2;
    std::free(b->src1);
    b->src1 = rux_strdup("$ = f();");
    VyrInitCode(shown());
    const std::string first = expand("$ = f();", 1), second = ExpandSrcLine(other, "uHost", 1);
    vyr::forget_unit_variables();
    EXPECT_EQ(first, "uA12 = f();");
    EXPECT_EQ(second, "uA12_2 = f();");
}

TEST_F(TemplateExpansion, ContainerFieldsAreWrittenAsTheTypeStringsThatMakeThem) {
    struct Case {
        const char *spec, *expect;
    } cases[] = {{"s3", "s3"}, {"f10", "f10"}, {"s2f4", "s2f4"}, {"f4s2", "f4s2"}, {"<F>", "<F>"}};
    char buffer[4096];
    for (const Case &c : cases) {
        unitptr u = primitive_unit2(1, c.spec, 0, ROOT);
        ASSERT_NE(u, nullptr) << c.spec;
        const std::string written = ArgForField(buffer, u->inp[0]);
        EXPECT_EQ(written, c.expect) << c.spec;
        unitptr again = primitive_unit2(1, written.c_str(), 0, ROOT);
        ASSERT_NE(again, nullptr) << written;
        EXPECT_EQ(again->inp[0]->np, u->inp[0]->np) << written;
        remove_unit(again);
        remove_unit(u);
    }
}

/* An array whose element is a virtual unit that refers to nothing: the
 * warning, and the block is still written around the virtual unit. */
/* Circuits of compiled-folder icons placed in code, and their main code. */
class ArrayCode : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        VyrDisableInstallDialog();
    }
    void TearDown() override {
        VyrEnableInstallDialog();
        LoadSaveTest::TearDown();
    }
    static unitptr place(const char *name, const std::string &values, unitptr host) {
        const std::string block = "FORMATINFO: D\n------\n" + values + "------\n------\n";
        FILE *fp = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
        int cancel = 0;
        unitptr icon = icon_unit_fp(fp, 0, 0, name, &cancel, nullptr, host);
        std::fclose(fp);
        return icon;
    }
    static std::string main_code() {
        std::string templ = "$p${$}";
        FILE *in = fmemopen(templ.data(), templ.size(), "r");
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        EXPECT_EQ(VyrMakeCode(out, nullptr, in, "v", shown()), 1);
        std::fclose(in);
        std::fclose(out);
        const std::string code = text ? text : "";
        std::free(text);
        return code;
    }
};

/* An array whose element is a virtual unit that refers to nothing: the
 * warning, and the block is still written around the virtual unit. */
TEST_F(ArrayCode, AVirtualElementThatReachesNoUnitIsWarnedAboutAndStillWritten) {
    ASSERT_NE(place("array_of", "@0 = 2\n", shown()), nullptr) << diag();
    ASSERT_NE(place("virtual_unit", "@0 = 1\n", shown()), nullptr) << diag();
    clear_diag();
    const std::string code = main_code();
    EXPECT_NE(diag().find("references no\nvalid unit! [may yield incorrect program!]"), std::string::npos) << diag();
    EXPECT_TRUE(std::regex_search(code, std::regex("\n         (a(uArrayOf[0-9]+))\\[iEl_\\2\\+\\+\\] = uVirtualunit[0-9]+;\n")))
        << code;
    EXPECT_NE(code.find("ctrl_unit(RUX_ARRAY_UPDATE,"), std::string::npos) << code;
}

/* Inside a container, a virtual element stands for the container's
 * operand: the block makes copies of that unit under a name of its own. */
TEST_F(ArrayCode, AVirtualElementIsMadeAsTheUnitItRefersTo) {
    unitptr box = icon_unit(0, 0, nullptr, nullptr, nullptr, VyrMakeContainer(VyrUnitOfIcon(shown())), shown());
    ASSERT_NE(place("array_of", "@0 = 2\n", box), nullptr) << diag();
    ASSERT_NE(place("virtual_unit", "@0 = 1\n", box), nullptr) << diag();
    ASSERT_NE(place("counter", "@0 = 4\n", shown()), nullptr) << diag();
    clear_diag();
    const std::string code = main_code() + diag();
    /* the serial numbers in the names count on through the process */
    EXPECT_TRUE(std::regex_search(code, std::regex("\n         unitptr (uCounter[0-9]+);\n         \\1 = "
                                                   "counter\\(4,(uArrayOf[0-9]+)\\);\n[^}]*\n         a\\2\\["
                                                   "iEl_\\2\\+\\+\\] = \\1;\n")))
        << code;
    EXPECT_EQ(code.find("references no"), std::string::npos) << code;
}

/* ------------------------------------------------------------------ */
/* Golden sources                                                      */
/* ------------------------------------------------------------------ */

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

const std::vector<std::string> kEnv = {"VYRHOME=" + kBuild};

/* What a command prints, its diagnostics after it. */
std::string sh(const std::string &dir, const std::string &command) {
    return ruxtest::run_command("cd '" + dir + "' && " + command + " 2>&1");
}
/* What a program prints on its standard output. */
std::string out(const std::string &dir, const std::string &command) {
    return ruxtest::run_command("cd '" + dir + "' && " + command + " 2>/dev/null");
}

/* Generation by the editor's -gensrc with the Code dialog's choices in
 * the status file it starts with. */
class GeneratedSource : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    /* The Code dialog's switches: linkable object, declarations, argv,
     * option file, header. */
    void choose(int object, int declarations, int argv, int option_file, int header) {
        const char *formats[5] = {gpcPrefs, pcQueryLoadWdwFmt, pcQuerySaveWdwFmt, pcQueryCodeWdwFmt,
                                  pcQueryPrintWdwFmt};
        unitptr u[5];
        for (int k = 0; k < 5; ++k) u[k] = input_window(0, "Enter: 10 10 300 100", formats[k], ROOT);
        const int values[5] = {object, declarations, argv, option_file, header};
        for (int k = 0; k < 5; ++k) *vyr::value_cell(u[3], 0, k) = static_cast<float>(values[k]);
        ASSERT_EQ(SaveStatus((dir_ / ".vyr_exitstatus").c_str(), u[0], u[1], u[2], u[3], u[4]), 0);
        for (unitptr d : u) remove_unit(d);
    }
    vyrtest::VyrRun gensrc(const std::string &fixture, const std::string &name) {
        dir_.write(fixture, data(fixture));
        return vyrtest::run_vyr({"-gensrc", name, "-i", fixture}, dir_.path(), display(), kEnv);
    }
    std::string file(const std::string &name) { return ruxtest::read_file(dir_ / name); }
    TempDir dir_;
};

TEST_F(GeneratedSource, EqualSubCircuitsShareOneProcedureAndWiresBecomeJoins) {
    choose(0, 0, 1, 0, 1);
    const vyrtest::VyrRun r = gensrc("procs.RUX", "procs");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(masked(file("procs.c")), data("procs_argv.c"));
    EXPECT_EQ(file("procs.h"), data("procs_argv.h"));
    EXPECT_EQ(file("procs.mak"), std::regex_replace(data("procs_argv.mak"), std::regex("BUILD"), kBuild));
    const std::string built = sh(dir_.path(), "make -f procs.mak");
    EXPECT_TRUE(exists(dir_ / "procs")) << built;
}

TEST_F(GeneratedSource, ALinkableObjectHasNoMainAndNoProgramRule) {
    choose(1, 1, 0, 0, 0);
    const vyrtest::VyrRun r = gensrc("procs.RUX", "procs");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string source = file("procs.c"), makefile = file("procs.mak");
    EXPECT_EQ(source.find("int main("), std::string::npos);
    EXPECT_NE(source.find("unitptr Box0(\n"), std::string::npos);
    EXPECT_NE(source.find("\nint giArg1 = 3;"), std::string::npos);
    EXPECT_EQ(makefile.find("$(NAME):"), std::string::npos);
    EXPECT_EQ(makefile.find("$(NAME).opt"), std::string::npos);
    const std::string built = sh(dir_.path(), "make -f procs.mak");
    EXPECT_TRUE(exists(dir_ / "procs.o")) << built;
    EXPECT_FALSE(exists(dir_ / "procs"));
}

TEST_F(GeneratedSource, DeclarationsAndArgvSetTheProgramsParameters) {
    choose(0, 1, 0, 0, 0);
    ASSERT_EQ(gensrc("loop.RUX", "loop").status, 0);
    EXPECT_NE(file("loop.c").find("\nint giArg0 = 3;"), std::string::npos);
    std::string built = sh(dir_.path(), "make -f loop.mak");
    ASSERT_TRUE(exists(dir_ / "loop")) << built;
    EXPECT_EQ(out(dir_.path(), "./loop"), "turn 0\nturn 1\nturn 2\n");
    choose(0, 0, 1, 0, 0);
    ASSERT_EQ(gensrc("loop.RUX", "loop").status, 0);
    EXPECT_NE(file("loop.c").find("   if (argc > 1) giArg0 = atoi(argv[1]);\n"), std::string::npos);
    built = sh(dir_.path(), "rm -f loop && make -f loop.mak");
    ASSERT_TRUE(exists(dir_ / "loop")) << built;
    EXPECT_EQ(out(dir_.path(), "./loop"), "turn 0\nturn 1\nturn 2\n");
    EXPECT_EQ(out(dir_.path(), "./loop 5"), "turn 0\nturn 1\nturn 2\nturn 3\nturn 4\n");
}

TEST_F(GeneratedSource, TextsOfTheCircuitAreReproducedAndNeverRun) {
    choose(0, 0, 0, 1, 0);
    const vyrtest::VyrRun r = gensrc("inject.RUX", "inject");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string built = sh(dir_.path(), "make -f inject.mak");
    ASSERT_TRUE(exists(dir_ / "inject")) << built << file("inject.c");
    const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "1", "-i", "inject.RUX"}, dir_.path(), display(), kEnv);
    EXPECT_EQ(run.out, data("inject.expected"));
    EXPECT_EQ(out(dir_.path(), "./inject"), data("inject.expected"));
    EXPECT_FALSE(exists(dir_ / "INJECTED"));
}

TEST_F(GeneratedSource, AShippedCircuitWithPlotsAndNamedTypesBuilds) {
    dir_.write("som.RUX", ruxtest::read_file(std::string(RUX_DEMO_DIR) + "/som.RUX"));
    const vyrtest::VyrRun r = vyrtest::run_vyr({"-gensrc", "som", "-i", "som.RUX"}, dir_.path(), display(), kEnv);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string source = file("som.c");
    EXPECT_NE(source.find("#include \"rux_all.h\"\n#include \"rux_stdr.h\"\n#include \"rux_screen.h\"\n\n"),
              std::string::npos);
    EXPECT_NE(file("som.mak").find("  RUXOBJ = $(RUX)/rux_stdr.o $(RUX)/rux_screen.o \n"), std::string::npos);
    EXPECT_NE(source.find("primitive_unit2(0, 2,\"<F>\",\"<F>\", Host);"), std::string::npos);
    const std::string built = sh(dir_.path(), "make -f som.mak");
    EXPECT_TRUE(exists(dir_ / "som")) << built;
}

TEST_F(GeneratedSource, AProgramNameThatIsNoPlainNameIsRefused) {
    const vyrtest::VyrRun r = gensrc("loop.RUX", "a$(shell touch x)");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("program name"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir_ / "a$(shell touch x).c"));
    EXPECT_FALSE(exists(dir_ / "x"));
}

/* ------------------------------------------------------------------ */
/* The -gensrc run                                                     */
/* ------------------------------------------------------------------ */

TEST(Gensrc, TheGeneratedProgramPrintsWhatTheEditorsRunPrints) {
    TempDir dir;
    write_file(dir / "loop.RUX", data("loop.RUX"));
    std::filesystem::create_directory(dir / "out");
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "out/loop", "-i", "loop.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    EXPECT_TRUE(exists(dir / "out/loop.c"));
    EXPECT_TRUE(exists(dir / "out/loop.mak"));
    EXPECT_FALSE(exists(dir / "out/loop.h"));
    const std::string built = sh(dir / "out", "make -f loop.mak");
    ASSERT_TRUE(exists(dir / "out/loop")) << built;
    for (int steps : {1, 3}) {
        const vyrtest::VyrRun run =
            vyrtest::run_vyr({"-hide", "-x", std::to_string(steps), "-i", "loop.RUX"}, dir.path(), display(), kEnv);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(out(dir / "out", "./loop -n " + std::to_string(steps)), run.out) << steps;
        EXPECT_NE(run.err.find(std::to_string(steps) + " steps completed."), std::string::npos);
    }
    EXPECT_EQ(out(dir / "out", "./loop -iArg0 2"), "turn 0\nturn 1\n");
    EXPECT_NE(sh(dir / "out", "./loop -bogus").find("unknown option or missing value: -bogus"), std::string::npos);
}

/* A remake unit before a loop raises its turns from 2 to 4: the program
 * rebuilds the loop through the wrapper as the editor rebuilds its icon. */
TEST(Gensrc, ARemakeUnitsProgramRebuildsItsOperandAsTheEditorDoes) {
    TempDir dir;
    write_file(dir / "remake.RUX", data("remake.RUX"));
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "remake", "-i", "remake.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string source = ruxtest::read_file(dir / "remake.c");
    EXPECT_NE(source.find("rux_wrap_args_of(\"ii0\",(int) (1),(int) (2));"), std::string::npos) << source;
    const std::string built = sh(dir.path(), "make -f remake.mak");
    ASSERT_TRUE(exists(dir / "remake")) << built << source;
    const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "2", "-i", "remake.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "turn 0\nturn 1\nturn 2\nturn 3\nturn 0\nturn 1\nturn 2\nturn 3\n");
    EXPECT_EQ(out(dir.path(), "./remake -n 2"), run.out);
}

/* A remake unit gives the number of operands of a one-shot unit as 1.4:
 * the integer entry takes 1, and the unit, rebuilt at the first step
 * only, runs its operand once over three steps in the editor and in the
 * program. */
TEST(Gensrc, ARemakeWithAFractionForAnIntegerEntryRebuildsOnce) {
    TempDir dir;
    write_file(dir / "once.RUX", data("remake_once.RUX"));
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "once", "-i", "once.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string built = sh(dir.path(), "make -f once.mak");
    ASSERT_TRUE(exists(dir / "once")) << built;
    const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "3", "-i", "once.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ran\n");
    EXPECT_EQ(out(dir.path(), "./once -n 3"), run.out);
}

/* An array of three counting units, one run per step chosen 0, 1, 2, 0:
 * each element counts its own runs, in the editor and in the program. */
TEST(Gensrc, AnArraysElementsAreMadeInItsBlockAndRunAsInTheEditor) {
    TempDir dir;
    write_file(dir / "array.RUX", data("array.RUX"));
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "array", "-i", "array.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string source = ruxtest::read_file(dir / "array.c");
    const std::string block = "\n         auArrayOf0[iEl_uArrayOf0++] = uRuns1;\n      }\n"
                              "      ctrl_unit(RUX_ARRAY_UPDATE,uArrayOf0);\n   }\n";
    EXPECT_NE(source.find(block), std::string::npos) << source;
    /* the counts the dialog shows (1 each) are those the editor used */
    std::string compact = source;
    std::erase(compact, ' ');
    EXPECT_NE(compact.find("uRuns1=prog_unit(1,1,1,1,\"....\",pcProgText,uArrayOf0);"), std::string::npos)
        << source;
    const std::string built = sh(dir.path(), "make -f array.mak");
    ASSERT_TRUE(exists(dir / "array")) << built << source;
    const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "4", "-i", "array.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "run 1\nrun 1\nrun 1\nrun 2\n");
    EXPECT_EQ(out(dir.path(), "./array -n 4"), run.out);
}

/* What a program prints on its standard output (with its diagnostics
 * when asked), then its exit status. */
std::string out_and_status(const std::string &dir, const std::string &command, bool diagnostics = false) {
    return ruxtest::run_command("cd '" + dir + "' && " + command +
                                (diagnostics ? " 2>&1" : " 2>/dev/null") + "; echo \"status $?\"");
}

/* The map learns the ring of points saved with its circuit: the program
 * reads them with -load from the circuit's own file, from a separate data
 * file of the editor and from its own -save, and prints the editor's
 * errors; the editor reads the program's -save as its own data file; a
 * circuit file without data is refused before anything runs. */
TEST(Gensrc, TheProgramRunsWithTheUnitDataTheEditorSavedForItsCircuit) {
    TempDir dir;
    const std::string som = ruxtest::read_file(std::string(RUX_DEMO_DIR) + "/som.RUX");
    write_file(dir / "som.RUX", som);
    /* The editor's separate data file: the circuit ends where the data
     * begin, and those go into a file of their own. */
    const size_t mark = som.find("##_____BGN_OF_RUXDATA_____");
    ASSERT_NE(mark, std::string::npos);
    write_file(dir / "ring.RUX", som.substr(0, mark) + "\n##_____END_OF_RUXFILE_____\n");
    write_file(dir / "ring.rux", som.substr(mark));

    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "som", "-i", "som.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string built = sh(dir.path(), "make -f som.mak");
    ASSERT_TRUE(exists(dir / "som")) << built;

    const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "1", "-i", "som.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.find("epoch  0: quantisation error 0.6356\n"), 0u) << run.out;
    ASSERT_NE(run.out.find("epoch 30: quantisation error 0.1006\n"), std::string::npos) << run.out;
    const vyrtest::VyrRun separate = vyrtest::run_vyr({"-hide", "-x", "1", "-i", "ring"}, dir.path(), display(), kEnv);
    EXPECT_EQ(separate.out, run.out) << separate.err;

    EXPECT_EQ(out_and_status(dir.path(), "./som -n 1 -load som.RUX"), run.out + "status 0\n");
    EXPECT_EQ(out_and_status(dir.path(), "./som -n 1 -load ring.rux -save own.rux"), run.out + "status 0\n");
    EXPECT_EQ(out_and_status(dir.path(), "./som -n 1 -load own.rux"), run.out + "status 0\n");
    /* what the program saved is the editor's separate data file of the
     * same circuit: the editor loads it beside the circuit and runs */
    write_file(dir / "own.RUX", ruxtest::read_file(dir / "ring.RUX"));
    const std::string unsaved = out_and_status(dir.path(), "./som -n 1 -save missing/own.rux", true);
    EXPECT_NE(unsaved.find("cannot save missing/own.rux\n"), std::string::npos) << unsaved;
    EXPECT_NE(unsaved.find("status 1\n"), std::string::npos) << unsaved;
    const vyrtest::VyrRun mine = vyrtest::run_vyr({"-hide", "-x", "1", "-i", "own"}, dir.path(), display(), kEnv);
    EXPECT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out, run.out) << mine.err;
    EXPECT_EQ(mine.err.find("rror"), std::string::npos) << mine.err;

    const std::string refused = out_and_status(dir.path(), "./som -n 1 -load ring.RUX", true);
    EXPECT_NE(refused.find("cannot load ring.RUX\n"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("epoch"), std::string::npos) << refused;
    EXPECT_NE(refused.find("status 1\n"), std::string::npos) << refused;

    /* A name too long for the program is refused, not cut to the name of
     * another file. */
    write_file(dir / std::string(79, 'd'), som);
    const std::string cut = out_and_status(dir.path(), "./som -n 1 -load " + std::string(80, 'd'), true);
    EXPECT_NE(cut.find("file name longer than 79 characters"), std::string::npos) << cut;
    EXPECT_EQ(cut.find("epoch"), std::string::npos) << cut;
    EXPECT_NE(cut.find("status 2\n"), std::string::npos) << cut;
}

/* The same array with "$#" in the element's program text, one of two
 * dimensions, and one whose element is a container around the unit with
 * that text: each element the editor makes prints its own index (the
 * first dimension counting fastest), the operand itself included; the
 * program makes its elements the same, and frees the texts it made. */
TEST(Gensrc, ArrayElementsAreMadeWithTheirOwnIndexAsInTheEditor) {
    const struct {
        const char *fixture;
        const char *printed;
    } cases[] = {
        {"array_index.RUX", "element 0: run 1\nelement 1: run 1\nelement 2: run 1\nelement 0: run 2\nelement 1: run 2\n"},
        {"array_index2.RUX",
         "element 0,0: run 1\nelement 1,0: run 1\nelement 0,1: run 1\nelement 1,1: run 1\nelement 0,0: run 2\n"},
        /* the element a container holding the printing unit: one procedure
         * makes every element, each with the index of its own slot */
        {"array_box.RUX", "element 0: run 1\nelement 1: run 1\nelement 2: run 1\nelement 0: run 2\nelement 1: run 2\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        write_file(dir / "index.RUX", data(c.fixture));
        const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "index", "-i", "index.RUX"}, dir.path(), display(), kEnv);
        ASSERT_EQ(gen.status, 0) << gen.err;
        const std::string built = sh(dir.path(), "make -f index.mak");
        ASSERT_TRUE(exists(dir / "index")) << built << ruxtest::read_file(dir / "index.c");
        const vyrtest::VyrRun run = vyrtest::run_vyr({"-hide", "-x", "5", "-i", "index.RUX"}, dir.path(), display(), kEnv);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed) << c.fixture;
        EXPECT_EQ(out_and_status(dir.path(), "./index -n 5"), run.out + "status 0\n") << c.fixture;
    }
}

/* A circuit saved with its adaptation preference on: a scripted unit's
 * exec runs on from its EXEC label into its ADAPT code, and its adapt runs
 * that code alone. The editor's batch run adapts only with -a, whatever
 * the circuit's preference, and so does the program. */
TEST(Gensrc, TheProgramAdaptsOnlyWhenAskedAsTheEditorsBatchRunDoes) {
    TempDir dir;
    write_file(dir / "adapt.RUX", data("adapt.RUX"));
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "adapt", "-i", "adapt.RUX"}, dir.path(), display(), kEnv);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string built = sh(dir.path(), "make -f adapt.mak");
    ASSERT_TRUE(exists(dir / "adapt")) << built;
    const struct {
        std::vector<std::string> editor;
        const char *program, *printed;
    } cases[] = {
        {{"-hide", "-x", "2"}, "./adapt -n 2", "exec\nadapt\nexec\nadapt\n"},
        {{"-hide", "-x", "2", "-a"}, "./adapt -n 2 -a", "exec\nadapt\nadapt\nexec\nadapt\nadapt\n"},
        {{"-hide", "-x", "1"}, "./adapt -n 1 -noadapt", "exec\nadapt\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.editor;
        args.insert(args.end(), {"-i", "adapt.RUX"});
        const vyrtest::VyrRun run = vyrtest::run_vyr(args, dir.path(), display(), kEnv);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed) << c.program;
        EXPECT_EQ(out_and_status(dir.path(), c.program), run.out + "status 0\n") << c.program;
    }
}

TEST(Gensrc, IntoADirectoryThatDoesNotExistFailsWithoutFiles) {
    TempDir dir;
    write_file(dir / "loop.RUX", data("loop.RUX"));
    const vyrtest::VyrRun gen = vyrtest::run_vyr({"-gensrc", "missing/loop", "-i", "loop.RUX"}, dir.path(), display(), kEnv);
    EXPECT_EQ(gen.status, 1);
    EXPECT_NE(gen.err.find("cannot write \"missing/loop.c\""), std::string::npos) << gen.err;
    EXPECT_FALSE(exists(dir / "missing"));
}

} // namespace

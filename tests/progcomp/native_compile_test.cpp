/* Tests of native compilation: compiled functions built with gcc, imported and called from scripts. */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "file_fixtures.h"
#include "progcomp/native_compile.h"
#include "progexec/system_calls.h"

namespace {

namespace fs = std::filesystem;

class NativeCompile : public comptest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ForgetCompilationDirectory();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        ForgetCompilationDirectory();
    }
    /* Every file below dir, by path. */
    static std::vector<std::string> files_below(const std::string &dir) {
        std::vector<std::string> out;
        for (const auto &e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(e.path().string());
        return out;
    }
    /* Compiles and runs source; the value of s. */
    float run(const char *source) {
        if (!compile(source)) {
            ADD_FAILURE() << error_text();
            return -1;
        }
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return value("s");
    }
    ruxtest::TempDir tmp;
    ruxtest::ScopedEnv tmp_dir{"RUX_TMP_DIR", tmp.path().c_str()};
};

TEST_F(NativeCompile, ScalarFunctionIsBuiltImportedAndCalled) {
    EXPECT_EQ(run("compiled float sq(float v) { return v*v; }\ns = sq(3);"), 9.0f);
    const char *dir = CompilationDirectory();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(fs::path(dir).parent_path(), fs::path(tmp.path()));
    struct stat st;
    ASSERT_EQ(stat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(files_below(tmp.path()).empty()); /* no tmplib file is left */
}

TEST_F(NativeCompile, LoopsArraysAndStaticsEqualTheInterpretedTwin) {
    const char *body =
        "(int n, float *a) {\n"
        "   float acc = 0; int i;\n"
        "   for (i = 0; i < n; i++) {\n"
        "      if (i % 3 == 0) acc = acc + i * 0.5 * k; else acc = acc - a[i % dimof(a)];\n"
        "   }\n"
        "   return acc;\n"
        "}\n";
    const std::string source = std::string("float k = 1.5;\n") + "compiled float fc" + body +
                               "float fi" + body +
                               "float w[4]; w[0] = 1; w[1] = 2; w[2] = 3; w[3] = 4;\n"
                               "s = fc(1000, w); t = fi(1000, w);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_NE(value("t"), 0.0f);
    EXPECT_FLOAT_EQ(value("s"), value("t"));
}

TEST_F(NativeCompile, RewritesReturnNaNAndLine) {
    EXPECT_EQ(run("compiled int f(int x) {\n if (x > 0) return 2*x;\n return __LINE__; }\n"
                  "s = f(4) + f(-1);"),
              11.0f);
    EXPECT_EQ(run("compiled float g(float x) { float y; y = NaN; if (isnan(y)) return x; "
                  "return 0; }\ns = g(5);"),
              5.0f);
}

TEST_F(NativeCompile, TwoProgramsUseDifferentNumbers) {
    EXPECT_EQ(run("compiled float f(float v) { return v + 1; }\ns = f(1);"), 2.0f);
    const int first = prog->program_number;
    EXPECT_EQ(run("compiled float f(float v) { return v + 10; }\ns = f(1);"), 11.0f);
    EXPECT_NE(prog->program_number, first);
}

TEST_F(NativeCompile, DirectoryNameWithBlankAndSemicolon) {
    const std::string odd = tmp / "a b;c";
    ASSERT_TRUE(fs::create_directory(odd));
    ruxtest::ScopedEnv env("RUX_TMP_DIR", odd.c_str());
    EXPECT_EQ(run("compiled float sq(float v) { return v*v; }\ns = sq(4);"), 16.0f);
    EXPECT_EQ(fs::path(CompilationDirectory()).parent_path(), fs::path(odd));
}

TEST_F(NativeCompile, SearchOrderAndMissingDirectory) {
    ruxtest::ScopedEnv no_tmp("RUX_TMP_DIR", nullptr);
    const std::string list = "/nonexistent:" + tmp.path();
    {
        ruxtest::ScopedEnv env("RUX_LD_LIBRARY_PATH", list.c_str());
        ASSERT_NE(CompilationDirectory(), nullptr);
        EXPECT_EQ(fs::path(CompilationDirectory()).parent_path(), fs::path(tmp.path()));
    }
    ForgetCompilationDirectory();
    ruxtest::ScopedEnv rux("RUX_LD_LIBRARY_PATH", "/nonexistent");
    ruxtest::ScopedEnv ld("LD_LIBRARY_PATH", nullptr);
    EXPECT_FALSE(compile("compiled float sq(float v) { return v*v; }\ns = sq(3);"));
    EXPECT_NE(error_text().find(" Cannot find (or access) directory for compilation! "),
              std::string::npos)
        << error_text();
    ruxtest::ScopedEnv tmp_again("RUX_TMP_DIR", tmp.path().c_str());
    EXPECT_NE(CompilationDirectory(), nullptr); /* searched again at the next request */
}

TEST_F(NativeCompile, RefusalsRemoveTheSource) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"compiled void f() { float *p; resize p = 3; }\ns = 1;",
         "inside compiled function: no 'resize' operation permitted!\n"},
        {"compiled float f(float v) { return v + undefined_q; }\ns = 1;",
         " undefined symbol: inside compiled function no implicit variables permitted! \n"},
        {"compiled f(float v) { v = 1; }\ns = 1;", "illegal return type for compilation!\n"},
        {"compiled float f(__UNDEFINED_CLASS__ o) { return 1; }\ns = 1;",
         "arg #1: illegal type!\n(compilation restricted to int,int*,float,float*,char*)\n"},
        {"float g(float v) { return v; }\ncompiled float f(float v) { return v; }\ns = 1;",
         "illegal 'compiled' directive after uncompiled function(s)!\n"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
        if (CompilationDirectory() != nullptr) {
            EXPECT_TRUE(files_below(tmp.path()).empty()) << c.source;
        }
    }
}

TEST_F(NativeCompile, NocompileKeepsTheFunctionInterpreted) {
    EXPECT_EQ(run("#nocompile\ncompiled float sq(float v) { return v*v; }\ns = sq(5);"), 25.0f);
}

TEST_F(NativeCompile, DebugPrintsTheSources) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("#debug\ncompiled float sq(float v) { return v*v; }\ns = sq(2);"), 4.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(">  #debug info: source code for compiled function \"sq\" "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[compilation SUCCESSFUL]"), std::string::npos);
    EXPECT_NE(err.find(">  #debug info: wrapper code for compiled functions "), std::string::npos);
    EXPECT_NE(err.find("\"float sq(float)\""), std::string::npos);
}

TEST_F(NativeCompile, FilesPlantedInTheParentAreNeverLoaded) {
    for (int n = 0; n < 300; ++n) tmp.write("tmplib" + std::to_string(n) + ".so", "not an object");
    EXPECT_EQ(run("compiled float sq(float v) { return v*v; }\ns = sq(6);"), 36.0f);
}

TEST_F(NativeCompile, SystemInsideAsksThePermissionFile) {
    ruxtest::TempDir home;
    ruxtest::ScopedEnv env("HOME", home.path().c_str());
    reset_system_call_permissions();
    const std::string marker = home / "X";
    const std::string source =
        "compiled float f(float v) { return v + system(\"touch " + marker + "\"); }\ns = f(2);";
    run(source.c_str()); /* refused ("badop:denied"): no permission file */
    EXPECT_FALSE(fs::exists(marker));
    reset_system_call_permissions();
    home.write(".rux_permit_system_calls", "touch *\n");
    chmod((home / ".rux_permit_system_calls").c_str(), 0444);
    EXPECT_EQ(run(source.c_str()), 2.0f); /* status 0 */
    EXPECT_TRUE(fs::exists(marker));
    reset_system_call_permissions();
}

TEST_F(NativeCompile, CallsWithoutWrappersAndPowersAreRefused) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"float g(float v);\ncompiled float f(float v) { return g(v); }\ns = 1;",
         "inside compiled function: call of 'g()' not supported!\n"},
        {"compiled int f(int v) { return v^2; }\ns = 1;",
         "inside compiled function: write pow(x,y) for x^y!\n"},
        {"float *a;\ncompiled void f(float v) { a = NULL; }\ns = 1;",
         "inside compiled function: no assignment to pointer 'a' permitted!\n"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
    }
}

TEST_F(NativeCompile, SeveralFunctionsWithIntArraysAndTexts) {
    EXPECT_EQ(run("compiled void fill(int *a, int v) { int i; for (i = 0; i < dimof(a); i++) "
                  "a[i] = v + i; }\n"
                  "compiled int total(int *a) { int i, t = 0; for (i = 0; i < dimof(a); i++) "
                  "t += a[i]; return t; }\n"
                  "compiled int len(char *t) { return strlen(t); }\n"
                  "int q[4]; char w[] = \"hello\"; fill(q, 10); s = total(q) + len(w);"),
              51.0f);
}

TEST_F(NativeCompile, SourceThatGccRejectsIsKeptAndNamed) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compile("compiled float f() { float *p; return dimof(p); }\ns = 1;"));
    testing::internal::GetCapturedStderr(); /* gcc's own diagnostics */
    const std::string m = message();
    const std::string head = "compilation of function f() failed!\n(source code in file \"";
    ASSERT_EQ(m.substr(0, head.size()), head) << m;
    const std::string file = m.substr(head.size(), m.find('"', head.size()) - head.size());
    EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(fs::path(file).filename().string(),
              "tmplib" + std::to_string(prog->program_number) + "_f.c");
}

} // namespace

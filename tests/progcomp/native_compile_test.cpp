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

/* The package "natcls": a class "acc" whose methods add to a sum kept in
 * the instance and tell whether the instance is the bound current class
 * variable while they run. */
namespace {
// The data of one instance. na_acc() allocates it with calloc() and na_FREE_acc() releases it with
// free(), so the two must stay a matching pair.
struct Acc {
    float sum;
};
// Compares data pointers: the bound class variable must hold the very block that the method
// received as self. With nothing bound the answer is false.
bool bound_to(const void *self) {
    const auto *h = static_cast<const class_var_t *>(rux_get_current_classvar());
    return h != nullptr && h->data == self;
}
} // namespace
extern "C" {
// The first entry gives the prefix of the C functions, so "float add(float x)" belongs to na_add()
// and "~acc()" to na_FREE_acc(). The prototypes tell how the arguments are passed, so a change
// here needs the same change in the function. The null pointer ends the list.
static const char *acc_class[] = {"na_:",
                                  "acc(float start)",
                                  "~acc()",
                                  "float add(float x)",
                                  "float addall(float *a)",
                                  "int bound()",
                                  "void clear()",
                                  "float addfrom(class acc o)",
                                  nullptr};
RUX_API const char **CLASSES_natcls[] = {acc_class, nullptr};
RUX_API const char *FUNCTIONS_natcls[] = {"nf_:", "float natone()", nullptr};
RUX_API float nf_natone(int *, void **) { return 1; }
// Arguments arrive as an array of pointers, even scalars: a[0] is the address of the start value.
// The returned block becomes the data that later methods get as self.
RUX_API void *na_acc(int *, void **a) {
    auto *p = static_cast<Acc *>(calloc(1, sizeof(Acc)));
    p->sum = *static_cast<float *>(a[0]);
    return p;
}
RUX_API void na_FREE_acc(void *data) { free(data); }
RUX_API float na_add(int *, void **a, void *self) {
    auto *p = static_cast<Acc *>(self);
    // A missing binding is reported through the result. The value -1000 is far from the sums the
    // tests expect, so it shows up in the final comparison without another channel.
    if (!bound_to(self)) return -1000;
    return p->sum += *static_cast<float *>(a[0]);
}
// The first parameter holds the arguments' element counts, and n[0] belongs to a[0]. For "w + 1"
// with three elements in w it is 2.
RUX_API float na_addall(int *n, void **a, void *self) {
    auto *p = static_cast<Acc *>(self);
    const auto *v = static_cast<const float *>(a[0]);
    for (int i = 0; i < n[0]; ++i) p->sum += v[i];
    return p->sum;
}
RUX_API int na_bound(int *, void **, void *self) { return bound_to(self) ? 1 : 0; }
RUX_API void na_clear(int *, void **, void *self) { static_cast<Acc *>(self)->sum = 0; }
// A class argument arrives as the data block of its instance, here another Acc. It is only read;
// the sum of self is what changes, and self is the one that must be bound.
RUX_API float na_addfrom(int *, void **a, void *self) {
    if (!bound_to(self)) return -1000;
    return static_cast<Acc *>(self)->sum += static_cast<const Acc *>(a[0])->sum;
}
}

namespace {

namespace fs = std::filesystem;

// Fixture whose compilation directory lies below a temporary directory of its own. The directory
// found is remembered between requests, so it is forgotten before and after each test; otherwise a
// test could be handed the directory of the one before.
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
        // Directories are left out, so an empty result means that no file remains, although the
        // compilation directory itself still exists.
        std::vector<std::string> out;
        for (const auto &e : fs::recursive_directory_iterator(dir))
            if (!e.is_directory()) out.push_back(e.path().string());
        return out;
    }
    /* Compiles and runs source; the value of s. */
    float run(const char *source) {
        // A failure is recorded with ADD_FAILURE() because the ASSERT macros return without a
        // value and cannot be used in a function that returns a float. The -1 lets the caller go
        // on to its own comparison.
        if (!compile(source)) {
            ADD_FAILURE() << error_text();
            return -1;
        }
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return value("s");
    }
    // The order of these two members matters: tmp_dir takes the path of tmp in its initialiser, so
    // tmp has to be constructed first. Destruction runs the other way round.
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
    // One body text is used twice, once as a compiled and once as an interpreted function, so the
    // two cannot drift apart. The compiled one must come first, as a "compiled" directive after an
    // interpreted function is refused. Several tests below build their source in this way.
    const std::string source = std::string("float k = 1.5;\n") + "compiled float fc" + body +
                               "float fi" + body +
                               "float w[4]; w[0] = 1; w[1] = 2; w[2] = 3; w[3] = 4;\n"
                               "s = fc(1000, w); t = fi(1000, w);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // Guards the comparison below: two functions that both returned 0 would otherwise count as
    // equal.
    EXPECT_NE(value("t"), 0.0f);
    EXPECT_FLOAT_EQ(value("s"), value("t"));
}

TEST_F(NativeCompile, RewritesReturnNaNAndLine) {
    // f(4) gives 8. f(-1) returns __LINE__, which must be the line in the script, 3, and not one
    // in the generated C source; together they make 11.
    EXPECT_EQ(run("compiled int f(int x) {\n if (x > 0) return 2*x;\n return __LINE__; }\n"
                  "s = f(4) + f(-1);"),
              11.0f);
    EXPECT_EQ(run("compiled float g(float x) { float y; y = NaN; if (isnan(y)) return x; "
                  "return 0; }\ns = g(5);"),
              5.0f);
}

TEST_F(NativeCompile, TwoProgramsUseDifferentNumbers) {
    EXPECT_EQ(run("compiled float f(float v) { return v + 1; }\ns = f(1);"), 2.0f);
    // The number is saved because the second run puts another program in prog. Both programs name
    // their function f, and with a shared library name the second call could reach the first
    // library and give 2 instead of 11.
    const int first = prog->program_number;
    EXPECT_EQ(run("compiled float f(float v) { return v + 10; }\ns = f(1);"), 11.0f);
    EXPECT_NE(prog->program_number, first);
}

TEST_F(NativeCompile, DirectoryNameWithBlankAndSemicolon) {
    // A blank or a semicolon would split a shell command if the path were put into it without
    // quoting, so building below this directory shows that the name is passed on whole.
    const std::string odd = tmp / "a b;c";
    ASSERT_TRUE(fs::create_directory(odd));
    ruxtest::ScopedEnv env("RUX_TMP_DIR", odd.c_str());
    EXPECT_EQ(run("compiled float sq(float v) { return v*v; }\ns = sq(4);"), 16.0f);
    EXPECT_EQ(fs::path(CompilationDirectory()).parent_path(), fs::path(odd));
}

TEST_F(NativeCompile, SearchOrderAndMissingDirectory) {
    ruxtest::ScopedEnv no_tmp("RUX_TMP_DIR", nullptr);
    // The first entry does not exist, so the search has to go on to the second one instead of
    // giving up.
    const std::string list = "/nonexistent:" + tmp.path();
    {
        ruxtest::ScopedEnv env("RUX_LD_LIBRARY_PATH", list.c_str());
        ASSERT_NE(CompilationDirectory(), nullptr);
        EXPECT_EQ(fs::path(CompilationDirectory()).parent_path(), fs::path(tmp.path()));
    }
    // Without this the directory found above would be kept and the changed variables would have no
    // effect on the next request.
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
    // The whole message is compared, not a part of it. The files are then counted below the
    // temporary directory, where a source already written for the refused function would show up.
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
    // The names are those a library would have for the program numbers 0 to 299, placed one level
    // above the compilation directory. None of them is a loadable object, so picking one up would
    // make the import fail instead of giving 36.
    for (int n = 0; n < 300; ++n) tmp.write("tmplib" + std::to_string(n) + ".so", "not an object");
    EXPECT_EQ(run("compiled float sq(float v) { return v*v; }\ns = sq(6);"), 36.0f);
}

TEST_F(NativeCompile, SystemInsideAsksThePermissionFile) {
    ruxtest::TempDir home;
    ruxtest::ScopedEnv env("HOME", home.path().c_str());
    // Starts from a state without earlier permissions, now that HOME points to an empty directory.
    // The reset is repeated once the first run has been refused, so that the next call looks for
    // the new file, and at the end, so that later tests do not inherit the permission.
    reset_system_call_permissions();
    const std::string marker = home / "X";
    const std::string source =
        "compiled float f(float v) { return v + system(\"touch " + marker + "\"); }\ns = f(2);";
    // The result is of no interest here. What counts is the marker file, which would exist if the
    // command had been run despite the refusal.
    run(source.c_str()); /* refused ("badop:denied"): no permission file */
    EXPECT_FALSE(fs::exists(marker));
    reset_system_call_permissions();
    home.write(".rux_permit_system_calls", "touch *\n");
    chmod((home / ".rux_permit_system_calls").c_str(), 0444);
    EXPECT_EQ(run(source.c_str()), 2.0f); /* status 0 */
    EXPECT_TRUE(fs::exists(marker));
    reset_system_call_permissions();
}

// These sources are refused by the compiler itself, before gcc could misread them. The power is
// the clearest case: in C, v^2 is a bitwise exclusive or, so 3^2 would give 1 without a complaint.
TEST_F(NativeCompile, CallsWithoutWrappersAndPowersAreRefused) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"float g(float v);\ncompiled float f(float v) { return g(v); }\ns = 1;",
         "inside compiled function: call of 'g()' not supported!\n"},
        {"compiled int f(int v) { return v^2; }\ns = 1;",
         "inside compiled function: write pow(x,y) for x^y!\n"},
        {"float *a; float b[3];\ncompiled void f(float v) { a = b; }\ns = 1;",
         "inside compiled function: no pointer assignment permitted!\n"},
        {"char *a;\ncompiled void f(float v) { a += \"x\"; }\ns = 1;",
         "inside compiled function: no pointer assignment permitted!\n"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
    }
}

TEST_F(NativeCompile, SeveralFunctionsWithIntArraysAndTexts) {
    // fill() writes 10, 11, 12 and 13 into the script's own array, total() adds them to 46, and
    // the five letters of "hello" bring the result to 51. The array is passed by address, or
    // total() would not see what fill() wrote.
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
    EXPECT_FALSE(compile("compiled float f() { return fmod(1); }\ns = 1;"));
    testing::internal::GetCapturedStderr(); /* gcc's own diagnostics */
    const std::string m = message();
    const std::string head = "compilation of function f() failed!\n(source code in file \"";
    // An ASSERT, because the lines below cut the file name out of the message right behind this
    // head, up to the next quote.
    ASSERT_EQ(m.substr(0, head.size()), head) << m;
    const std::string file = m.substr(head.size(), m.find('"', head.size()) - head.size());
    EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(fs::path(file).filename().string(),
              "tmplib" + std::to_string(prog->program_number) + "_f.c");
}

TEST_F(NativeCompile, PackageCallsGoThroughWrappersAndEqualTheInterpretedTwin) {
    /* scalars, arrays with offsets and casts, text constants, int arrays, a
     * default value and a null array, in a compiled and an interpreted function */
    const char *body =
        "(float x) {\n"
        "   return twice(x) + on_floats(w) + 10*on_floats(w + 2) + 100*on_floats((DIM[2]) w)\n"
        "      + 1000*on_text(\"hello\") + on_ints(q) + withdef(3) + on_floats(NULL)\n"
        "      + 10000*on_floats((DIM[9]) (w + 1));\n"
        "}\n";
    // The script array has five elements. The last call in the body asks for nine of them behind
    // an offset of 1, where four remain, so the count passed on is covered beyond the end of the
    // array too.
    const std::string source = std::string("#import test\nfloat w[5]; int q[3];\n") +
                               "compiled float fc" + body + "float fi" + body +
                               "s = fc(1.5); t = fi(1.5);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("s"), 46247.0f);
    EXPECT_EQ(value("s"), value("t"));
}

// A compiled function reads an array in place, so an int array given for "float *" would need a
// converted copy, and this is refused while compiling. The same holds for package functions, as
// the case of on_doubles() shows.
TEST_F(NativeCompile, CallsWithoutWrapperFormOrWithWrongArgumentsAreRefused) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"#import test\ncompiled float f(float v) { return sumi(2, 1, 2); }\ns = 1;",
         "inside compiled function: call of 'sumi()' not supported!\n(arguments restricted to "
         "scalars, arrays, texts and class variables)\n"},
        {"#import test\nfloat a[2];\ncompiled float f(float v) { return on_doubles(a); }\ns = 1;",
         "inside compiled function: argument #1 of 'on_doubles()' needs an array type "
         "conversion!\n"},
        {"float a[2];\ncompiled float g(float x) { return x; }\n"
         "compiled float f(float v) { return g(a); }\ns = 1;",
         "illegal function argument #1 (scalar value expected)!\n"},
        {"float a[2];\ncompiled float g(float *x) { return 1; }\n"
         "compiled float f(float v) { return g(v + 1); }\ns = 1;",
         "inside compiled function: malformed array argument #1 of 'g()'!\n"},
        {"int a[2];\ncompiled float g(float *x) { return 1; }\n"
         "compiled float f(float v) { return g(a); }\ns = 1;",
         "inside compiled function: argument #1 of 'g()' needs an array type conversion!\n"},
        {"#import test\ncompiled void f(float v) { vec3(v); }\ns = 1;",
         "inside compiled function: call of 'vec3()' not supported!\n(results restricted to "
         "scalars)\n"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
    }
}

TEST_F(NativeCompile, CompiledFunctionsCallEachOther) {
    // Each array argument carries its own count, which dimof() sees in the called function. sum(w)
    // is 10, sum(w + 1) is 2+3+4 = 9, and with DIM[2] it is 2+3 = 5. Adding fact(5), which calls
    // itself, gives 10 + 90 + 500 + 120 + 0.5 = 720.5.
    EXPECT_EQ(run("float w[4] = {1, 2, 3, 4};\n"
                  "compiled float sum(float *a) { int i; float t = 0;\n"
                  "   for (i = 0; i < dimof(a); i++) t += a[i]; return t; }\n"
                  "compiled int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); }\n"
                  "compiled float outer(float x) {\n"
                  "   return sum(w) + 10*sum(w + 1) + 100*sum((DIM[2]) (w + 1)) + fact(5) + x; }\n"
                  "s = outer(0.5);"),
              10.0f + 90.0f + 500.0f + 120.0f + 0.5f);
}

TEST_F(NativeCompile, PointersAreMadeResizedAndReleased) {
    /* local pointers (freed at the end: the sanitizer sees no leak), a local
     * array's count and a static pointer seen by the script afterwards */
    const char *body =
        "(int n) {\n"
        "   float *p; float *q = new(3); float b[3]; int i; float t = 0;\n"
        "   p = new(n);\n"
        "   for (i = 0; i < dimof(p); i++) p[i] = i + 1;\n"
        "   p = resize(n + 2);\n"
        "   for (i = 0; i < dimof(p); i++) t += p[i];\n"
        "   if (n > 100) return 0;\n"
        "   b[1] = dimof(b) + dimof(q);\n"
        "   g = new(4); g[3] = 7; g = resize(6);\n"
        "   return t + 100 * dimof(p) + 1000 * b[1];\n"
        "}\n";
    // For n = 4 the loop fills p with 1 to 4, and the resize to 6 keeps them and adds two zeros,
    // so t is 10. dimof(p) adds 600, and b[1] = 3 + 3 adds 6000. The values of g are copied to d1,
    // v3 and v5 before clear() releases it: g[3] outlives the resize and the new g[5] is 0.
    const std::string source = std::string("float *g;\n") + "compiled float pc" + body +
                               "compiled void clear() { g = NULL; }\n" + "float pi" + body +
                               "s = pc(4); d1 = dimof(g); v3 = g[3]; v5 = g[5];\n"
                               "clear(); d2 = dimof(g); t = pi(4);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("s"), 10.0f + 600.0f + 6000.0f);
    EXPECT_EQ(value("s"), value("t"));
    EXPECT_EQ(value("d1"), 6.0f);
    EXPECT_EQ(value("v3"), 7.0f);
    EXPECT_EQ(value("v5"), 0.0f);
    EXPECT_EQ(value("d2"), 0.0f);
}

TEST_F(NativeCompile, AStaticPointerRenewedByACalledFunctionIsReadAfresh) {
    /* after grow() the caller must use the new block, not the freed one */
    ASSERT_TRUE(
        compile("float *g;\n"
                "compiled void grow() { g = new(8); }\n"
                "compiled float use() { g = new(2); g[0] = 1; grow(); g[7] = 5;\n"
                "   return g[7] + g[0] + dimof(g); }\n"
                "s = use(); t = g[7];"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // The sum is 5 + 0 + 8. g[0] is 0 and not 1, because the 1 was stored in the old block of two
    // elements, and g[7] exists only in the block made by grow().
    EXPECT_EQ(value("s"), 13.0f);
    EXPECT_EQ(value("t"), 5.0f);
}

TEST_F(NativeCompile, LocalsConstantsAndInitialisedArraysEqualTheInterpretedTwin) {
    /* locals start at zero in every call; a named constant and an
     * initialised array are statics of the function */
    const char *body =
        "(int n) {\n"
        "   const k = 3;\n"
        "   float t; int i, m = 2; float b[3]; float c[] = {1, 2, 3}; char h[] = \"ab\";\n"
        "   t += 1; b[2] += n; b[0] = b[0] + m;\n"
        "   for (i = 0; i < dimof(c); i++) t += c[i] * k;\n"
        "   return t + b[2] + 10 * b[0] + 100 * h[1] + 1000 * dimof(h);\n"
        "}\n";
    const std::string source = std::string("compiled float fc") + body + "float fi" + body +
                               "s = fc(2) + fc(2); t = fi(2) + fi(2);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // One call: t is 1 plus 3*(1+2+3), so 19; b[2] is 2; b[0] is 2, counted ten times; h[1] is
    // 'b', code 98; and h has three elements with its closing NUL. Two calls must give exactly
    // twice that, which fails if a local keeps its value from the first call.
    EXPECT_EQ(value("s"), 2 * (19.0f + 2.0f + 20.0f + 9800.0f + 3000.0f));
    EXPECT_EQ(value("s"), value("t"));
}

TEST_F(NativeCompile, FailedImportUnderDebugKeepsTheWrapperSource) {
    /* gcc builds the library, but the loader takes a table entry "_init" for
     * the package's start hook: the table holds no function and the import fails */
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compile("#debug\ncompiled void _init(int id) { id = 1; }\ns = 1;"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message(), "creation of tmp shared lib failed!\n");
    EXPECT_NE(err.find("[compilation FAILED]"), std::string::npos) << err;
    const std::string head = "wrapper source of the failed import kept in \"";
    const size_t at = err.find(head);
    ASSERT_NE(at, std::string::npos) << err;
    const std::string file =
        err.substr(at + head.size(), err.find('"', at + head.size()) - at - head.size());
    // The wrapper source carries just the program number, while the source of a single function
    // has the function's name added, as in "_f.c".
    EXPECT_EQ(fs::path(file).filename().string(),
              "tmplib" + std::to_string(prog->program_number) + ".c");
    EXPECT_TRUE(fs::exists(file)) << file;
}

} // namespace

namespace {

TEST_F(NativeCompile, MethodCallsBindTheInstanceAndEqualTheInterpretedTwin) {
    /* scalar and array arguments, an int and a void result, two instances,
     * a method call in an argument of another */
    rux_prog_def_builtin_lib("natcls");
    const char *body =
        "(float x) {\n"
        "   float r;\n"
        "   r = a.add(x);\n"
        "   r += 10*b.add(a.add(1));\n"
        "   r += 100*a.bound();\n"
        "   r += b.addall(w + 1);\n"
        "   a.clear();\n"
        "   return r + a.add(0.5);\n"
        "}\n";
    // Compiled and interpreted calls work on the same two instances, so the sums are cleared and
    // set back to 2 and 5 before fi() runs. add(0) reads a sum without changing it; s2 is 0.5 from
    // a and 17 from b.
    const std::string source =
        std::string("#import natcls\nclass acc a(2); class acc b(5); float w[3] = {1, 2, 4};\n") +
        "compiled float fc" + body + "float fi" + body + "s = fc(3); s2 = a.add(0) + b.add(0);\n" +
        "a.clear(); b.clear(); a.add(2); b.add(5);\nt = fi(3); t2 = a.add(0) + b.add(0);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_STREQ(rux_prog_errtype(), "");
    /* a: 2+3=5, 6; b: 5+6=11, +2+4=17; r = 5 + 110 + 100 + 17; then 0.5 */
    EXPECT_EQ(value("s"), 232.5f);
    EXPECT_EQ(value("s"), value("t"));
    EXPECT_EQ(value("s2"), 17.5f);
    EXPECT_EQ(value("s2"), value("t2"));
    EXPECT_EQ(rux_get_current_classvar(), nullptr); /* the binding ends with the call */
}

TEST_F(NativeCompile, MethodOfUndefinedInstanceRaisesTheRunTimeError) {
    rux_prog_def_builtin_lib("natcls");
    // The variable u is declared without constructor arguments and holds no instance. This is no
    // error while compiling, since the script could assign one before the call; the check is made
    // when the method is called.
    ASSERT_TRUE(
        compile("#import natcls\nclass acc u;\n"
                "compiled float f(float x) { return u.add(x) + 7; }\ns = f(1);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_STREQ(rux_prog_errtype(), "badop:object");
    EXPECT_NE(std::string(rux_prog_errtext()).find("with undefined class instance"),
              std::string::npos);
}

} // namespace

namespace {

TEST_F(NativeCompile, LocalInstancesElementsAndInstanceArgumentsEqualTheInterpretedTwin) {
    rux_prog_def_builtin_lib("natcls");
    /* a class variable of the function (constructed while compiling), methods
     * of class-array elements by constant and computed index, an instance
     * argument */
    const char *body =
        "(float x) {\n"
        "   class acc u(3);\n"
        "   float r;\n"
        "   int k;\n"
        "   k = 2;\n"
        "   r = u.add(x);\n"
        "   r += a[1].add(x);\n"
        "   r += u.addfrom(b);\n"
        "   a[k].clear();\n"
        "   return r + a[k].add(1) + 100*a[1].bound();\n"
        "}\n";
    // The calls change a[1] and a[2], so both are constructed anew before each one. b is just an
    // argument and keeps its 5, and u is made by each function for itself. Afterwards a[1] holds 4
    // + 3 = 7 and a[2] holds 1, which gives 8.
    const std::string source =
        std::string("#import natcls\nclass acc b(5), a[3];\n") + "compiled float fc" + body +
        "float fi" + body +
        "a[1] = acc(4); a[2] = acc(7); s = fc(3); s2 = a[1].add(0) + a[2].add(0);\n"
        "a[1] = acc(4); a[2] = acc(7); t = fi(3); t2 = a[1].add(0) + a[2].add(0);";
    ASSERT_TRUE(compile(source.c_str())) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_STREQ(rux_prog_errtype(), "");
    /* u: 6, a[1]: 7, u: 11 (r 24), a[2]: 0 then 1, bound 1 */
    EXPECT_EQ(value("s"), 125.0f);
    EXPECT_EQ(value("s"), value("t"));
    EXPECT_EQ(value("s2"), 8.0f);
    EXPECT_EQ(value("s2"), value("t2"));
    EXPECT_EQ(rux_get_current_classvar(), nullptr);
}

TEST_F(NativeCompile, MissingElementsAndArgumentsRaiseTheRunTimeErrors) {
    rux_prog_def_builtin_lib("natcls");
    // Three ways to miss an instance: index 0 is in range but the element was not constructed,
    // index 3 is one past the end, and e is a variable without an instance passed as an argument.
    // The first and the last give different error types, for the object called and for an
    // argument.
    const struct {
        const char *call;
        const char *type;
        const char *text;
    } cases[] = {
        {"a[0].add(x)", "badop:object", "illegal use of uninstantiated class array element #0!"},
        {"a[3].add(x)", "badop:index", "index (value=3) out of range [0..3[!\n"},
        {"b.addfrom(e)", "badarg:object", "arg #1: class element is uninstantiated!\n"},
    };
    for (const auto &c : cases) {
        const std::string source = std::string("#import natcls\nclass acc b(5), e, a[3];\n") +
                                   "compiled float f(float x) { return " + c.call +
                                   " + 7; }\ns = f(1);";
        ASSERT_TRUE(compile(source.c_str())) << error_text();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_STREQ(rux_prog_errtype(), c.type) << c.call;
        EXPECT_STREQ(rux_prog_errtext(), c.text) << c.call;
        // An error leaves the call early, and even then no instance may stay bound for whatever
        // runs next.
        EXPECT_EQ(rux_get_current_classvar(), nullptr);
    }
}

// The limits are narrower for arguments than for calls: a[1] may be the object of a method, as the
// test of local instances shows, but not a class argument. Each statement is put into a function
// that otherwise compiles, so the message can come from that statement alone.
TEST_F(NativeCompile, ConstructorsAndClassArgumentsThatAreNoVariablesAreRefused) {
    rux_prog_def_builtin_lib("natcls");
    const struct {
        const char *statement;
        const char *message;
    } cases[] = {
        {"class acc u; u = acc(2);",
         "inside compiled function: no class constructor call permitted!\n"},
        {"b.addfrom(a[1]);",
         "inside compiled function: call of 'b.addfrom()' not supported!\n(class arguments "
         "restricted to single class variables)\n"},
        /* members move with their instances: not reached from compiled code */
        {"x = p.x;",
         "inside compiled function: no member of a class variable permitted!\n[use a method of "
         "the instance instead]\n"},
        {"x = q[1].x;",
         "inside compiled function: no member of a class variable permitted!\n[use a method of "
         "the instance instead]\n"},
    };
    for (const auto &c : cases) {
        const std::string source =
            std::string("#import natcls\nclass acc b(5), a[3];\nstruct P { float x; } p, q[2];\n") +
            "compiled float f(float x) { " + c.statement + " return 0; }\ns = f(1);";
        EXPECT_FALSE(compile(source.c_str())) << c.statement;
        EXPECT_NE(error_text().find(c.message), std::string::npos) << error_text();
    }
}

} // namespace

/* Tests of finalizing a unit's imports: program constants, short names, derived classes imported " FROM " a package, cycles and versions. */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../progcomp/comp_fixture.h"
#include "progexec/package_internal.h"

namespace fs = std::filesystem;

namespace {

// Each test works on its own copies of the three packages in a fresh directory, and
// RUX_LD_LIBRARY_PATH names that directory while the test runs. The tests then call the import
// functions directly, with no script compiled first.
class ImportFinalization : public comptest::CompTest {
protected:
    void SetUp() override {
        CompTest::SetUp();
        // mkdtemp overwrites the six X in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/rux_fin_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char *name : {"finp.so", "finq.so", "finr.so"})
            fs::copy_file(fs::path(RUX_PKG_DIR) / name, dir / name);
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // need not outlive a change of the variable. An unset variable is saved as empty text.
        const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
        saved_path = old ? old : "";
        setenv("RUX_LD_LIBRARY_PATH", dir.c_str(), 1);
        prog->program_number = 5;
    }
    void TearDown() override {
        CompTest::TearDown(); /* frees the record and with it the imports */
        setenv("RUX_LD_LIBRARY_PATH", saved_path.c_str(), 1);
        fs::remove_all(dir);
    }
    /* The value of program constant name, or NaN. */
    float constant(const char *name) {
        // The lookup writes the variable's index to v and returns a negative number for an unknown
        // name. NaN equals nothing, so a missing constant cannot pass an EXPECT_EQ by chance.
        int v = 0;
        if (adr_of_const_variable(name, &v) < 0) return NAN;
        return (*gpppfStaticVar[v])[0];
    }
    // The names come in table order, each followed by a blank, so one string comparison checks the
    // number of functions and their order together.
    static std::string function_names(const class_def_t *c) {
        std::string names;
        for (int i = 0; i < c->n_functions; ++i) names += std::string(c->functions[i]->name) + " ";
        return names;
    }
    // Counting, rather than just finding, lets a test demand that a message appears exactly once.
    // The search resumes one character after each match.
    int count_of(const std::string &text) const {
        int n = 0;
        for (size_t at = diag().find(text); at != std::string::npos; at = diag().find(text, at + 1))
            ++n;
        return n;
    }
    fs::path dir;
    std::string saved_path;
};

/* The packages are opened while another unit is current, so that no name
 * gets qualified against a rival of this unit. */
TEST_F(ImportFinalization, ConstantsAgreeConflictOrCollideWithNames) {
    prog_data other{};
    gpProgData = &other;
    ASSERT_EQ(ImportLoadlib("finp.so", "E*", prog), 1);
    ASSERT_EQ(ImportLoadlib("finq.so", "E*", prog), 1);
    ASSERT_EQ(ImportLoadlib("finr.so", nullptr, prog), 1);
    set_static_var_pointers(prog);
    // EPS becomes a script function before finalization, so a package constant of that name finds
    // it taken. It is reported once and constant("EPS") stays NaN.
    declare_function("EPS", "", PROG_FUN_FLOAT);
    ASSERT_TRUE(isDeclaredFunction("EPS"));
    // Messages from loading are dropped here, so the counts below cover finalization only.
    clear_diag();
    ASSERT_EQ(FinalizeImportedLibraries(), 1);
    EXPECT_EQ(prog->imports.finalized, 1);
    EXPECT_EQ(constant("EOF"), -1.0f);
    EXPECT_EQ(count_of(" Conflicting definition for float constant \"EOF\" (old value = -1, new "
                       "value = 7) skipped.\n"),
              1)
        << diag();
    // A repeated definition with the same value passes silently. Only the differing 7 is reported,
    // and the first value, -1, stays.
    EXPECT_EQ(diag().find("\"EOF\" (old value = -1, new value = -1)"), std::string::npos);
    EXPECT_EQ(count_of(" unable to define constant \"EPS\": this name is already in use!\n"), 1)
        << diag();
    EXPECT_TRUE(std::isnan(constant("EPS")));
}

TEST_F(ImportFinalization, ParentFromAnotherPackageIsImportedAndInherited) {
    // The pattern picks D alone out of finp.so. Its parent C lives in finq.so, which finalization
    // has to load by itself and which becomes the second entry of loadlibs.
    ASSERT_EQ(ImportLoadlib("finp.so", "D", prog), 1);
    ASSERT_EQ(FinalizeImportedLibraries(), 1);
    ASSERT_EQ(prog->imports.n_loadlibs, 2) << diag();
    loadlib_t *q = prog->imports.loadlibs[1];
    EXPECT_STREQ(q->name, "finq.so");
    const class_def_t *d = FindClassDefFromName("D");
    const class_def_t *c = FindClassDefFromName("C");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(d->parent, c);
    EXPECT_EQ(d->complete, 1);
    // The functions of D itself come first and the inherited one is appended after them.
    EXPECT_EQ(function_names(d), "D own inherited ");
    EXPECT_EQ(FindClassFunctionDef("own", d)->entry,
              dlsym(prog->imports.loadlibs[0]->handle, "fd_own"));
    // The inherited function keeps its entry in the parent's library: the symbol is looked up in
    // q's handle, not in that of finp.so.
    EXPECT_EQ(FindClassFunctionDef("inherited", d)->entry, dlsym(q->handle, "fc_inherited"));
    EXPECT_EQ(q->n_dependants, 1);
    // IsSubClassOf compares argument records, so the two classes are wrapped in otherwise empty
    // ones.
    arg_info_t a{}, b{};
    a.class_def = const_cast<class_def_t *>(d);
    b.class_def = const_cast<class_def_t *>(c);
    EXPECT_EQ(IsSubClassOf(&a, &b), 2);

    // A version difference is only reported: finalization returned 1 above and D was linked to C
    // all the same.
    EXPECT_NE(
        diag().find("classes referenced in library \"finp.so\":\n   class \"C\" (from library "
                    "\"finp.so\"): expected version 1.0 differs from actual: 2.0 \n"),
        std::string::npos)
        << diag();
    EXPECT_EQ(rux_prog_loadlib("finr.so"), 0);
}

TEST_F(ImportFinalization, CyclicParentsAreACompileError) {
    ASSERT_EQ(ImportLoadlib("finp.so", "[AB]", prog), 1);
    ASSERT_EQ(prog->imports.n_classes, 2) << diag();
    // The result is not looked at here; the cycle shows in error() and in A staying incomplete,
    // whereas D above ends with complete set to 1.
    FinalizeImportedLibraries();
    EXPECT_EQ(error(), "illegal cyclic definition of parent classes for base class \"A\"!\n");
    EXPECT_EQ(FindClassDefFromName("A")->complete, 0);
}

// The output hooks are plain functions without a context argument, so they share this static text.
// It outlives a test and must be cleared before use.
std::string &listed() {
    static std::string text;
    return text;
}
// One call adds at most 2047 characters to the text, while the returned n is the full formatted
// length, as vfprintf would give.
int capture_listing(FILE *, const char *format, va_list ap) {
    char text[2048];
    const int n = vsnprintf(text, sizeof text, format, ap);
    listed() += text;
    return n;
}

int capture_stdout(const char *format, va_list ap) { return capture_listing(nullptr, format, ap); }

TEST_F(ImportFinalization, VerboseFinalizationListsTheImports) {
    listed().clear();
    rux_set_vfprintf_for_stderr(capture_listing);
    rux_set_vprintf(capture_stdout);
    giProgLoaderVerbose = 1;
    ImportLoadlib("finp.so", "D", prog);
    FinalizeImportedLibraries();
    giProgLoaderVerbose = 0;

    arg_info_t args[3] = {};
    const char *names[] = {"x", "n", "v"};
    for (int i = 0; i < 3; ++i) {
        // The i-th code character goes to the i-th argument and must agree with f.codes below: '.'
        // is listed as float, ';' as int and '*' as float *.
        args[i].code = ".;*"[i];
        // NaN marks an argument without default, so only n is listed with one, as "n=2".
        args[i].default_value = i == 1 ? 2.0f : NAN;
        args[i].name = const_cast<char *>(names[i]);
    }
    function_def_t f{};
    f.name = const_cast<char *>("f");
    f.codes = const_cast<char *>(".;*");
    f.n_args = 3;
    f.args = args;
    DescribeFunction(3, nullptr, &f);
    rux_set_vfprintf_for_stderr(nullptr);
    rux_set_vprintf(nullptr);

    // Each line is searched for on its own, so their order in the listing is not checked.
    for (const char *line : {
             "opening loadlib \"finp.so\" [file ",
             "\nfrom loadlib \"finp.so\", name space \"p.*\":\n[file ",
             "imported class D (extends class C):\n",
             "   element function  float  inherited(float x)  [#2]\n",
             "\nfrom loadlib \"finq.so\", name space \"finq.*\":\n",
             "imported function float  f(float x, int n=2, float *v)  [#3]\n",
         })
        EXPECT_NE(listed().find(line), std::string::npos) << line << "\n---\n" << listed();
}

TEST_F(ImportFinalization, MethodsAreFoundThroughAnInstanceVariable) {
    ASSERT_EQ(ImportLoadlib("finq.so", nullptr, prog), 1);
    FinalizeImportedLibraries();
    class_def_t *c = FindClassDefFromName("C");
    ASSERT_NE(c, nullptr);
    float *data = explicit_static_define("obj", 1, VK_CLASS, nullptr, nullptr);
    ASSERT_NE(data, nullptr);
    // This gives the index of the variable defined last, so no other definition may come between
    // the two calls.
    const int v = index_of_previous_static_define();
    // The variable's slot is pointed at this local holder, whose class_def tells the lookup which
    // class obj has. The old data pointer is put back at the end, because the holder dies with the
    // test.
    class_var_t holder{};
    holder.class_def = c;
    *gpppfStaticVar[v] = reinterpret_cast<float *>(&holder);
    int place = 0;
    EXPECT_EQ(FindFunctionDefAndInstance("obj.inherited", &place),
              FindClassFunctionDef("inherited", c));
    EXPECT_EQ(place, v);
    // The result is an array ended by a null pointer. The caller frees the array, but not the
    // functions in it.
    function_def_t **all = FindAllFunctionDefsAndInstance("obj.own", &place);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[0], FindClassFunctionDef("own", c));
    EXPECT_EQ(all[1], nullptr);
    std::free(all);
    // An unknown instance also overwrites place, so the index of the earlier hit does not linger.
    EXPECT_EQ(FindFunctionDefAndInstance("nothing.own", &place), nullptr);
    EXPECT_EQ(place, VAR_NOT_FOUND);
    *gpppfStaticVar[v] = data;
}

TEST_F(ImportFinalization, ShortNamesOnlyWithoutRivals) {
    char a[] = "p.alpha", b[] = "q.beta", c[] = "r.beta", d[] = "plain", e[] = "s.while";
    char *names[] = {a, b, c, d, e};
    // alpha has no rival and loses its prefix. The two beta would collide and keep theirs, and
    // s.while keeps its own because the bare name would be a keyword.
    process_names(names, 5);
    EXPECT_STREQ(names[0], "alpha");
    EXPECT_STREQ(names[1], "q.beta");
    EXPECT_STREQ(names[2], "r.beta");
    EXPECT_STREQ(names[3], "plain");
    EXPECT_STREQ(names[4], "s.while");
}

} // namespace

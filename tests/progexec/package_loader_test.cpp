/* Tests of opening, importing and releasing packages: shared records, hooks per unit, patterns, refusals and built-in packages. */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "diag_capture.h"
#include "prog_builder.h"

namespace fs = std::filesystem;

namespace {

// Drives import and release of packages through two program units that share the loader's global
// list of libraries. Each test uses package files copied into a fresh directory on the search
// path, while print hooks gather output in one static string. Tests import into a unit, then
// compare its imports record with the library record and with counters exported by the hook
// package. Teardown releases both units before the directory is removed.
std::string &printed() {
    static std::string text;
    return text;
}
// Text beyond 4095 characters is cut, while the return value still reports the full length, as
// vsnprintf does.
int capture_stdout(const char *format, va_list ap) {
    char text[4096];
    const int n = vsnprintf(text, sizeof text, format, ap);
    printed() += text;
    return n;
}
// Both streams end up in the same string, so their relative order is kept but a test can't tell
// them apart.
int capture_stderr(FILE *, const char *format, va_list ap) { return capture_stdout(format, ap); }

/* Packages copied into a fresh directory that RUX_LD_LIBRARY_PATH names. */
class PackageLoader : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        char pattern[] = "/tmp/rux_pkg_XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern must be a writable array and is
        // read only after this call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::copy_file(RUX_PKG_HOOK, dir / "hookpkg.so");
        fs::copy_file(RUX_PKG_NEEDY, dir / "needy.so");
        fs::copy_file(RUX_PKG_PLAIN, dir / "plainpkg.so");
        const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
        // Copied into a string at once, because the pointer from getenv may not survive the setenv
        // below.
        saved_path = old ? old : "";
        setenv("RUX_LD_LIBRARY_PATH", dir.c_str(), 1);
        init_builtin_libraries();
        printed().clear();
        rux_set_vprintf(capture_stdout);
        rux_set_vfprintf_for_stderr(capture_stderr);
        // Different numbers let the hook log show which unit a call was made for.
        unit1.program_number = 11;
        unit2.program_number = 12;
        saved_prog = gpProgData;
    }
    void TearDown() override {
        // A unit already released in the test body has no libraries left in its record, so
        // releasing it again here finds nothing to do.
        ReleaseLoadlibsOf(&unit1);
        ReleaseLoadlibsOf(&unit2);
        gpProgData = saved_prog;
        rux_set_vprintf(nullptr);
        rux_set_vfprintf_for_stderr(nullptr);
        setenv("RUX_LD_LIBRARY_PATH", saved_path.c_str(), 1);
        fs::remove_all(dir);
        RuxTest::TearDown();
    }
    // The caller must name the symbol's real type, as dlsym can't check it. The pointer is valid
    // only while the package stays loaded.
    template <typename T>
    static T *symbol(loadlib_t *lib, const char *name) {
        return static_cast<T *>(dlsym(lib->handle, name));
    }
    // The marks are plain bytes with no terminator to rely on, so the length is passed in. Bytes
    // other than '+' are shown as dots.
    static std::string marks(const unsigned char *use, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += use[i] == '+' ? '+' : '.';
        return text;
    }

    fs::path dir;
    std::string saved_path;
    prog_data unit1{}, unit2{};
    prog_data *saved_prog = nullptr;
};

TEST_F(PackageLoader, TwoUnitsShareOnePackageWithHooksPerUnit) {
    ASSERT_EQ(ImportLoadlib("hookpkg.so", nullptr, &unit1), 1) << diag();
    // Quotes around the name must not matter: this import has to find the record made by the line
    // above, not open a second one.
    ASSERT_EQ(ImportLoadlib("\"hookpkg.so\"", nullptr, &unit2), 1) << diag();
    loadlib_t *lib = unit1.imports.loadlibs[0];
    EXPECT_EQ(unit2.imports.loadlibs[0], lib);
    EXPECT_EQ(lib->n_imports, 2);
    EXPECT_STREQ(lib->prefix, "hk.");
    EXPECT_EQ(lib->n_init_args, 1);
    int *log = symbol<int>(lib, "hook_log");
    int *count = symbol<int>(lib, "hook_log_count");
    int *released = symbol<int>(lib, "hook_released");
    int *n_released = symbol<int>(lib, "hook_released_count");
    // The package is loaded once, yet its init hook runs for each importing unit, here logging 11
    // and then 12.
    ASSERT_EQ(*count, 2);
    EXPECT_EQ(log[0], 11);
    EXPECT_EQ(log[1], 12);
    ASSERT_NE(unit1.imports.userobj[0], nullptr);
    // Slot 0 of userobj goes with library 0 of the same unit, so the units keep separate objects
    // although they share the library.
    EXPECT_EQ(*static_cast<int *>(unit1.imports.userobj[0]), 11);
    EXPECT_EQ(gpUserObjAdr, nullptr);

    // The first release lowers n_imports from 2 to 1, logs -11 and releases the user object of
    // unit 11. The record itself must survive, because unit2 still refers to it.
    ReleaseLoadlibsOf(&unit1);
    EXPECT_EQ(FindLoadlib(lib->name), lib);
    EXPECT_EQ(lib->n_imports, 1);
    ASSERT_EQ(*count, 3);
    EXPECT_EQ(log[2], -11);
    ASSERT_EQ(*n_released, 1);
    EXPECT_EQ(released[0], 11);
    EXPECT_EQ(unit1.imports.n_loadlibs, 0);
    EXPECT_EQ(unit1.imports.loadlibs, nullptr);

    // This drops the last import, so from here on lib is only compared as an address and never
    // dereferenced, and the hook counters are not read again.
    ReleaseLoadlibsOf(&unit2);
    EXPECT_EQ(gpFirstLoadlib == lib, false);
    for (loadlib_t *l = gpFirstLoadlib; l; l = l->next) EXPECT_NE(l, lib);
}

TEST_F(PackageLoader, FurtherPatternsMarkOnlyNewNamesWithoutSecondInit) {
    ASSERT_EQ(ImportLoadlib("hookpkg.so", "al*", &unit1), 1);
    loadlib_t *lib = unit1.imports.loadlibs[0];
    const class_def_t *f = lib->defs[0];
    ASSERT_NE(f, nullptr);
    // A lambda, so that the marks are read afresh after each import instead of being kept from the
    // first one.
    auto fn_marks = [&] { return marks(unit1.imports.function_use[0], f->n_functions); };
    auto names = std::string();
    for (int i = 0; i < f->n_functions; ++i) names += std::string(f->functions[i]->name) + " ";
    EXPECT_EQ(names, "alpha beta ");
    // "al*" fits alpha but not beta, hence "+.", and n_functions counts the one imported name
    // rather than the two in the package.
    EXPECT_EQ(fn_marks(), "+.");
    EXPECT_EQ(marks(unit1.imports.const_use[0], f->n_constants), ".");
    EXPECT_EQ(unit1.imports.n_functions, 1);

    // The wider pattern adds beta and the constant to alpha, giving 2 functions + 1 constant = 3.
    // Alpha is not counted again, the library is not listed twice and the init hook does not run
    // again.
    ASSERT_EQ(ImportLoadlib("hookpkg.so", "*", &unit1), 1);
    EXPECT_EQ(fn_marks(), "++");
    EXPECT_EQ(marks(unit1.imports.const_use[0], f->n_constants), "+");
    EXPECT_EQ(unit1.imports.n_functions + unit1.imports.n_constants, 3);
    EXPECT_EQ(unit1.imports.n_loadlibs, 1);
    EXPECT_EQ(*symbol<int>(lib, "hook_log_count"), 1);
    EXPECT_EQ(diag().find("no definitions"), std::string::npos);

    // Beta is already marked, so this pattern adds nothing. The result is still 1, and only the
    // diagnostic tells that no name was new.
    EXPECT_EQ(ImportLoadlib("hookpkg.so", "be*", &unit1), 1);
    EXPECT_NE(diag().find("prog_unit id #11: no definitions imported from hookpkgbe*\"!\n"),
              std::string::npos)
        << diag();
}

TEST_F(PackageLoader, RefusedOpeningsSayWhy) {
    // Held in a named string because the case table keeps only its c_str pointer.
    const std::string needy = (dir / "needy.so").string();
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"nosuchpkg.so", "[check your RUX_LD_LIBRARY_PATH or LD_LIBRARY_PATH variable!]"},
        {needy.c_str(),
         "possible cause: missing or unsuccessful\n'#import corba' before import of "
         "present library"},
        {"x", nullptr},
    };
    for (const Case &c : cases) {
        // Without this, a message from an earlier case could satisfy the check of a later one.
        clear_diag();
        EXPECT_EQ(ImportLoadlib(c.name, nullptr, &unit1), 0) << c.name;
        EXPECT_EQ(unit1.imports.n_loadlibs, 0);
        if (c.expected) {
            EXPECT_NE(diag().find(c.expected), std::string::npos) << c.name << ": " << diag();
        } else {
            // A null expectation means that the refusal must be silent, as for the name "x".
            EXPECT_EQ(diag(), "");
        }
    }
}

TEST_F(PackageLoader, CorbaLoadsItsFiveLibrariesAllOrNone) {
    // The result is 0 here and also after the successful load below, so the printed text is what
    // tells the two outcomes apart.
    ASSERT_EQ(ImportLoadlib("corba", nullptr, &unit1), 0);
    EXPECT_NE(printed().find("FAILED!\n"), std::string::npos) << printed();
    EXPECT_NE(printed().find("when trying to load libIIOP.so: "), std::string::npos);

    for (const char *name :
         {"libIIOP.so", "libORBitutil.so", "libORBit.so", "libORBitCosNaming.so", "libglib.so"})
        fs::copy_file(RUX_EMPTY_OBJECT, dir / name);
    // Otherwise the "FAILED!" of the first attempt would still be found by the last check.
    printed().clear();
    ASSERT_EQ(ImportLoadlib("corba", nullptr, &unit1), 0);
    EXPECT_NE(printed().find("done.\n"), std::string::npos) << printed();
    EXPECT_EQ(printed().find("FAILED!"), std::string::npos);
}

TEST_F(PackageLoader, LateImportIsRefused) {
    // rux_prog_loadlib takes no unit argument and works on the current program, so that must be
    // set first.
    gpProgData = &unit1;
    ASSERT_EQ(rux_prog_loadlib("hookpkg.so"), 1);
    unit1.imports.finalized = 1;
    // Even a package that the unit has already imported is refused once the imports are finalized.
    EXPECT_EQ(rux_prog_loadlib("hookpkg.so"), 0);
    EXPECT_NE(diag().find(" sorry, at this point it is too late for adding \n #import libraries "
                          "(have already been finalized!). \n [import of \"hookpkg.so\" "
                          "omitted] \n"),
              std::string::npos)
        << diag();
    // A null name and, below, the lack of a current program both yield 0 instead of a crash.
    EXPECT_EQ(rux_prog_loadlib(nullptr), 0);
    gpProgData = nullptr;
    EXPECT_EQ(rux_prog_loadlib("hookpkg.so"), 0);
}

TEST_F(PackageLoader, NativelyCompiledPackageReplacesItsDeclarations) {
    gpProgData = &unit1;
    ASSERT_EQ(ImportLoadlib("hookpkg.so", "al*", &unit1), 1);
    ASSERT_EQ(FinalizeImportedLibraries(), 1);
    ASSERT_EQ(unit1.imports.n_functions, 1);
    /* the compiler's stand-in for a function still to be compiled */
    auto *declared = static_cast<function_def_t *>(std::calloc(1, sizeof(function_def_t)));
    declared->name = rux_strdup("twice");
    // The two arrays run in parallel: index 1 in both must describe the same function, so they
    // grow together.
    unit1.imports.functions =
        static_cast<function_def_t **>(std::realloc(unit1.imports.functions, 2 * sizeof(void *)));
    unit1.imports.function_names =
        static_cast<char **>(std::realloc(unit1.imports.function_names, 2 * sizeof(void *)));
    unit1.imports.functions[1] = declared;
    // Both arrays refer to the same name string; it is not a second copy.
    unit1.imports.function_names[1] = declared->name;
    unit1.imports.n_functions = 2;

    // Unlike the refused late import, a transient import is accepted after finalization and leaves
    // the finalized flag set.
    ASSERT_EQ(ImportTransientLoadlib("plainpkg.so"), 1) << diag();
    EXPECT_EQ(unit1.imports.finalized, 1);
    loadlib_t *lib = unit1.imports.loadlibs[1];
    EXPECT_EQ(lib->transient, 1);
    std::string names;
    for (int i = 0; i < unit1.imports.n_functions; ++i)
        names += std::string(unit1.imports.function_names[i]) + " ";
    // The package's twice takes over slot 1 from the declaration, and only other.if is appended.
    // Without the replacement, twice would be listed two times.
    EXPECT_EQ(names, "alpha twice other.if ");
    // The declaration had a null entry from calloc, so a match with dlsym proves that the lookup
    // now reaches the loaded function.
    EXPECT_EQ(FindLoadedFunctionDef("twice")->entry, dlsym(lib->handle, "twice"));
}

TEST_F(PackageLoader, BuiltInPackagesComeFromTheProgramItself) {
    ASSERT_EQ(ImportLoadlib("error_handling", nullptr, &unit1), 1) << diag();
    ASSERT_EQ(ImportLoadlib("std_extensions", nullptr, &unit1), 1) << diag();
    EXPECT_EQ(diag(), "");
    loadlib_t *errors = unit1.imports.loadlibs[0];
    EXPECT_STREQ(errors->file, "");
    EXPECT_STREQ(errors->prefix, "std.");
    ASSERT_EQ(errors->n_defs, 2);
    // The second definition is also published through a global, which the release at the end must
    // reset to null so that it does not dangle.
    EXPECT_EQ(gpUndefinedClass, errors->defs[1]);
    std::string names;
    for (int i = 0; i < errors->defs[0]->n_functions; ++i)
        names += std::string(errors->defs[0]->functions[i]->name) + " ";
    // The three throw entries are separate definitions sharing one name, listed in table order.
    EXPECT_EQ(names, "errmatch alert_box throw throw throw ");
    EXPECT_EQ(errors->defs[0]->functions[0]->entry, reinterpret_cast<void *>(&__errmatch));
    loadlib_t *ext = unit1.imports.loadlibs[1];
    ASSERT_EQ(ext->defs[0]->n_functions, 1);
    EXPECT_EQ(ext->defs[0]->functions[0]->entry, reinterpret_cast<void *>(&___sleep));

    ReleaseLoadlibsOf(&unit1);
    EXPECT_EQ(gpUndefinedClass, nullptr);
}

} // namespace

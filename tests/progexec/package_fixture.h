/* Test fixture for package definitions: the test packages opened with dlopen, a current program whose imports the tests fill. */
#ifndef RUX_TEST_PACKAGE_FIXTURE_H
#define RUX_TEST_PACKAGE_FIXTURE_H

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "progexec/package_internal.h"

namespace pkgtest {

// Opens two test packages and makes an empty program the current one for each test, then undoes
// both. Definitions built by functions_of or class_of are kept in defs until import moves them
// into a library record in libs, so teardown frees each from one list. A test therefore builds
// definitions, imports them, and then runs code that reads the program's imports.
class PackageTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        ab = dlopen(RUX_PKG_AB, RTLD_NOW | RTLD_LOCAL);
        plain = dlopen(RUX_PKG_PLAIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(ab, nullptr) << dlerror();
        ASSERT_NE(plain, nullptr) << dlerror();
        saved_prog = gpProgData;
        gpProgData = &prog;
    }
    void TearDown() override {
        // The global points into this fixture object, so it must be restored before the object is
        // destroyed.
        gpProgData = saved_prog;
        for (loadlib_t *lib : libs) {
            for (int i = 0; i < lib->n_defs; ++i) free_class_def(lib->defs[i]);
            delete[] lib->defs;
            delete lib;
        }
        for (class_def_t *c : defs) free_class_def(c);
        rux_typedef("pkg.diffeqn", nullptr, nullptr, nullptr); /* as closing the package does */
        // Definitions hold entry addresses inside these objects, so the objects are unloaded after
        // the definitions are freed.
        dlclose(ab);
        dlclose(plain);
        RuxTest::TearDown();
    }

    /* The FUNCTIONS definition of a package opened as file, in namespace prefix. */
    class_def_t *functions_of(void *handle, const char *file, const char *prefix,
                              void **init = nullptr, int *n_init = nullptr) {
        // The table symbol names are shared state, so they are set again before each definition is
        // built; otherwise the names of the previous package would still be in force.
        prog_set_package_symbols(file);
        class_def_t *c = CreateClassDef(handle, prefix, file, nullptr, nullptr, nullptr, init,
                                        n_init, nullptr, nullptr);
        // A failed build is returned as null but not recorded, so callers must check the result.
        if (c) defs.push_back(c);
        return c;
    }
    /* Class table i of the package ab. */
    const char **ab_class(int i) {
        // The index is not checked against the table, so it must name an existing class.
        auto **tables = static_cast<const char ***>(dlsym(ab, "CLASSES_pkgaxb"));
        return tables[i];
    }
    class_def_t *class_of(void *handle, const char **table, char **version = nullptr,
                          const char *prefix = "pkg.") {
        static const char *names[] = {"pkg.diffeqn", "pkg.grid", nullptr};
        class_def_t *c =
            CreateClassDef(handle, prefix, "pkg-a+b", table, const_cast<char **>(names), version,
                           nullptr, nullptr, nullptr, nullptr);
        if (c) defs.push_back(c);
        return c;
    }
    /* Makes defs an import of the current program under prefix; the import
     * owns them from then on. */
    void import(const char *prefix, std::vector<class_def_t *> package_defs) {
        auto *lib = new loadlib_t{};
        lib->prefix = const_cast<char *>(prefix);
        lib->n_defs = static_cast<int>(package_defs.size());
        lib->defs = new class_def_t *[package_defs.size()];
        for (size_t i = 0; i < package_defs.size(); ++i) {
            lib->defs[i] = package_defs[i];
            // Removing the pointer here is what transfers ownership; left in both lists, it would
            // be freed twice.
            std::erase(defs, package_defs[i]);
        }
        libs.push_back(lib);
        // The program gets its own array of pointers, published again after each import because
        // assign may move the storage.
        lib_list.assign(libs.begin(), libs.end());
        prog.imports.n_loadlibs = static_cast<int>(libs.size());
        prog.imports.loadlibs = lib_list.data();
    }
    // Overloads share a name, and the first one in table order is returned. A null definition
    // gives null.
    static function_def_t *function(const class_def_t *c, const char *name) {
        for (int i = 0; c && i < c->n_functions; ++i)
            if (std::strcmp(c->functions[i]->name, name) == 0) return c->functions[i];
        return nullptr;
    }
    static int constant(const class_def_t *c, const char *name) {
        for (int i = 0; c && i < c->n_constants; ++i)
            if (std::strcmp(c->constant_names[i], name) == 0) return i;
        return -1;
    }
    int count(const std::string &text) const {
        int n = 0;
        // The search resumes one character after the last match began, so overlapping matches
        // count: "aa" occurs twice in "aaa".
        for (size_t at = diag().find(text); at != std::string::npos; at = diag().find(text, at + 1))
            ++n;
        return n;
    }

    void *ab = nullptr;
    void *plain = nullptr;
    prog_data prog{};
    prog_data *saved_prog = nullptr;
    std::vector<class_def_t *> defs;
    std::vector<loadlib_t *> libs;
    std::vector<loadlib_t *> lib_list;
};

} // namespace pkgtest

#endif

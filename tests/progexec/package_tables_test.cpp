/* Tests of package base names, table symbols and the symbols that belong to a package. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "package_fixture.h"

namespace {

using PackageTables = pkgtest::PackageTest;

// Checks how a package's file name becomes a base name, table symbols and a namespace prefix, and
// which symbols count as its own. The base name comes first: prog_set_package_symbols builds the
// three table names from it and keeps them for the accessors. The later tests look into objects
// opened with dlopen, by the fixture or by the test.
TEST_F(PackageTables, BaseNamesDropForeignCharactersAndMakePlusAnX) {
    const struct {
        const char *file;
        const char *base;
    } cases[] = {
        {"/usr/lib/pkg-a+b.so", "pkgaxb"},
        {"libfoo.so.1", "libfoo"},
        {"dir.d/name", "name"},
        {"a_b-c", "a_bc"},
        {"/x/", ""},
    };
    for (const auto &c : cases) {
        char base[64];
        ASSERT_NE(prog_package_base_name(base, sizeof base, c.file), nullptr) << c.file;
        EXPECT_STREQ(base, c.base) << c.file;
    }
    char small[4];
    EXPECT_EQ(prog_package_base_name(small, sizeof small, "long_name.so"), nullptr);

    ASSERT_TRUE(prog_set_package_symbols("/opt/pkg-a+b.so"));
    EXPECT_STREQ(prog_functions_symbol(), "FUNCTIONS_pkgaxb");
    EXPECT_STREQ(prog_classes_symbol(), "CLASSES_pkgaxb");
    EXPECT_STREQ(prog_namespace_symbol(), "NAMESPACE_pkgaxb");
    EXPECT_FALSE(prog_set_package_symbols(std::string(400, 'a').c_str()));
}

TEST_F(PackageTables, NamespaceIsTheTablesNameElseTheBaseName) {
    void *program = dlopen(nullptr, RTLD_LAZY);
    const struct {
        void *handle;
        const char *file;
        const char *prefix;
    } cases[] = {
        {ab, RUX_PKG_AB, "pkg."}, {plain, RUX_PKG_PLAIN, "other."}, {program, "stdr", "stdr."}};
    for (const auto &c : cases) {
        // For ab the base name is pkgaxb, so the prefix "pkg." can only come from the package's
        // own table.
        char *prefix = prog_package_prefix(c.handle, c.file);
        EXPECT_STREQ(prefix, c.prefix) << c.file;
        // The prefix is allocated for the caller, who must free it.
        std::free(prefix);
    }
    dlclose(program);
}

TEST_F(PackageTables, OnlyThePackagesOwnSymbolsAreTaken) {
    const struct {
        const char *name;
        bool found;
        int elsewhere;
    } cases[] = {
        {"twice", true, 0},
        {"ab_stdin", true, 0},
        {"cos", false, 1}, /* libm's, a dependency of the package */
        {"no_such_symbol", false, 0},
    };
    for (const auto &c : cases) {
        // Starting at -1 proves that the lookup writes the flag in every case, also when it finds
        // the symbol.
        int elsewhere = -1;
        // Plain dlsym on this handle would also search dependencies and find cos. The lookup must
        // refuse it but set the flag to 1, unlike for a name that exists nowhere.
        void *symbol = prog_package_symbol(ab, c.name, &elsewhere);
        EXPECT_EQ(symbol != nullptr, c.found) << c.name;
        EXPECT_EQ(elsewhere, c.elsewhere) << c.name;
    }
}

TEST_F(PackageTables, PackageReachedThroughASymlinkOwnsItsSymbols) {
    const std::string dir = testing::TempDir() + "pkglink";
    const std::string link = dir + "/linked.so";
    // The -f option replaces a link left by an earlier run.
    std::string cmd = "mkdir -p '" + dir + "' && ln -sf '" + RUX_PKG_PLAIN + "' '" + link + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    void *handle = dlopen(link.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    int elsewhere = -1;
    // The package was opened under the link's path while its file has another, and this difference
    // must not make its symbols look foreign.
    EXPECT_NE(prog_package_symbol(handle, "twice", &elsewhere), nullptr);
    EXPECT_EQ(elsewhere, 0);
    dlclose(handle);
    std::remove(link.c_str());
}

} // namespace

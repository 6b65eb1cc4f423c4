/* The built-in package "stdr" as the package loader reads it from the library's own symbols. */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "builtin_package_fixture.h"
#include "package_fixture.h"

namespace {

using StdrPackage = pkgtest::PackageTest;
using StdrScript = builtinpkg::BuiltinPackageTest;

TEST_F(StdrPackage, LoaderFindsHelloUnderThePrefix) {
    void *program = dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(program, nullptr);
    class_def_t *c = functions_of(program, "stdr", "stdr.");
    ASSERT_NE(c, nullptr) << diag();
    ASSERT_EQ(c->n_functions, 1);
    const function_def_t *hello = function(c, "hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_STREQ(hello->symbol, "__hello");
    EXPECT_EQ(hello->entry, reinterpret_cast<void *>(&__hello));
    EXPECT_EQ(hello->n_args, 1);
    EXPECT_EQ(hello->kind, PKG_FREE_FUNCTION);
    EXPECT_EQ(diag(), "");
    dlclose(program);
}

/* A script that imports the package reaches hello by its plain name. */
TEST_F(StdrScript, HelloRunsFromAScript) {
    testing::internal::CaptureStdout();
    const int status = run("stdr", "float r; r = hello(\"x\");");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MY ARG IS \"x\"\n");
    EXPECT_EQ(status, 0) << error_text() << errtext();
    EXPECT_EQ(value("r"), 0);
}

} // namespace

/* Tests of opening shared objects by name and calling functions by name. */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "file_fixtures.h"
#include "rux_all.h"

/* Called by name from the tests below; exported by the test program. */
extern "C" {
// Opens a small shared object through rux_dlopen() and calls functions by name through
// rux_dlcall(). The fixture builds two directories with the object only in the second, and each
// test sets the search variables it needs before opening anything. The path that was used is read
// back through rux_dlopen_path(), which is empty after a failure. This counter shows whether a
// call really reached the program, so tests that use it reset it first.
int dlcall_target_calls = 0;
void dlcall_target_in_test_program(void) { ++dlcall_target_calls; }
}

namespace {

const char *const kObject = "libruxdltest.so";

/* Two library directories, the test object only in the second. */
class DynamicLoading : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(first_ / "lib");
        std::filesystem::create_directory(second_ / "lib");
        std::filesystem::copy_file(RUX_DLTEST_OBJECT, second_ / "lib/libruxdltest.so");
        // Colon-separated like LD_LIBRARY_PATH, with the directory that lacks the object in front,
        // so a search that stops at the first entry fails.
        list_ = (first_ / "lib") + ":" + (second_ / "lib");
    }

    // Members are destroyed in reverse order, so the environment guards below go before the
    // directories do.
    ruxtest::TempDir first_, second_;
    std::string list_;
    ruxtest::ScopedEnv rux_path_{"RUX_LD_LIBRARY_PATH", nullptr};
    ruxtest::ScopedEnv ld_path_{"LD_LIBRARY_PATH", nullptr};
};

TEST_F(DynamicLoading, FindsTheObjectInTheSecondDirectory) {
    setenv("RUX_LD_LIBRARY_PATH", list_.c_str(), 1);
    // Leads nowhere, so the object can only be found through the other variable.
    setenv("LD_LIBRARY_PATH", "/nonexistent", 1);
    void *handle = rux_dlopen(kObject, RTLD_LAZY);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(std::string(rux_dlopen_path()), second_ / "lib/libruxdltest.so");
    EXPECT_NE(dlsym(handle, "ruxdltest_calls"), nullptr);
    dlclose(handle);
}

TEST_F(DynamicLoading, FallsBackToLdLibraryPath) {
    setenv("LD_LIBRARY_PATH", list_.c_str(), 1);
    void *handle = rux_dlopen(kObject, RTLD_LAZY);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::string(rux_dlopen_path()), second_ / "lib/libruxdltest.so");
    dlclose(handle);
}

TEST_F(DynamicLoading, AFailureSaysWhyTheFileThatExistsWouldNotOpen) {
    /* a damaged copy in the first directory of the list, nothing in the second */
    const std::string damaged = first_ / "lib/libruxbroken.so";
    FILE *f = std::fopen(damaged.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an object\n", f);
    std::fclose(f);
    setenv("RUX_LD_LIBRARY_PATH", list_.c_str(), 1);
    // Reading the loader's message also clears it, so the text read after the next call belongs to
    // that call.
    dlerror();
    EXPECT_EQ(rux_dlopen("libruxbroken.so", RTLD_LAZY), nullptr);
    const char *why = dlerror();
    ASSERT_NE(why, nullptr);
    // The search goes on to the second directory and finds nothing there; that later miss must not
    // replace the message about the damaged file.
    EXPECT_NE(std::string(why).find(damaged), std::string::npos)
        << why << ": the file found, not the last name tried";
    EXPECT_STREQ(rux_dlopen_path(), "");
}

TEST_F(DynamicLoading, DirectNamesAndFailures) {
    setenv("RUX_LD_LIBRARY_PATH", list_.c_str(), 1);
    const std::string absolute = second_ / "lib/libruxdltest.so";
    void *handle = rux_dlopen(absolute.c_str(), RTLD_LAZY);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(std::string(rux_dlopen_path()), absolute);
    dlclose(handle);

    /* "./" is opened as given: from the working directory, not the list. */
    const std::filesystem::path old_cwd = std::filesystem::current_path();
    // This directory has no such file, but the list still leads to one. A "./" name looked up in
    // the list would therefore open by mistake.
    std::filesystem::current_path(first_.path());
    EXPECT_EQ(rux_dlopen("./libruxdltest.so", RTLD_LAZY), nullptr);
    EXPECT_STREQ(rux_dlopen_path(), "");
    std::filesystem::current_path(second_.path() + "/lib");
    handle = rux_dlopen("./libruxdltest.so", RTLD_LAZY);
    EXPECT_NE(handle, nullptr);
    EXPECT_STREQ(rux_dlopen_path(), "./libruxdltest.so");
    if (handle) dlclose(handle);
    // The working directory belongs to the whole process and currently lies inside a temporary
    // directory, so it is set back before that is removed.
    std::filesystem::current_path(old_cwd);
    EXPECT_EQ(rux_dlopen("libnosuchthing.so", RTLD_LAZY), nullptr);
    EXPECT_STREQ(rux_dlopen_path(), "");
    EXPECT_NE(dlerror(), nullptr); /* the loader's text is left for the caller */

    // A null name stands for the program itself, so there is a handle but no path.
    handle = rux_dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(rux_dlopen_path(), "");
    EXPECT_NE(dlsym(handle, "dlcall_target_in_test_program"), nullptr);
    dlclose(handle);
}

TEST_F(DynamicLoading, DlcallCallsFunctionsOfTheProgram) {
    dlcall_target_calls = 0;
    EXPECT_EQ(rux_dlcall("dlcall_target_in_test_program()"), 1);
    EXPECT_EQ(dlcall_target_calls, 1);
}

TEST_F(DynamicLoading, DlcallCallsFunctionsOfObjectsItOpened) {
    setenv("RUX_LD_LIBRARY_PATH", list_.c_str(), 1);
    // RTLD_GLOBAL adds the object's symbols to the global scope, where a lookup without its handle
    // can find them.
    void *handle = rux_dlopen(kObject, RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(handle, nullptr);
    auto calls = reinterpret_cast<int (*)(void)>(dlsym(handle, "ruxdltest_calls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(rux_dlcall("ruxdltest_function()"), 1);
    // The object keeps its own count, which proves that its function ran exactly once.
    EXPECT_EQ(calls(), 1);
    dlclose(handle);
}

TEST_F(DynamicLoading, DlcallRefusesMalformedAndForeignNames) {
    dlcall_target_calls = 0;
    // The form must match exactly: a leading blank, an argument, text behind the parentheses or a
    // missing pair is refused, even with a valid function name.
    for (const char *text : {
             "abort()",               /* C library: never callable      */
             "XInitThreads()",        /* a library, not the program     */
             "dlcall_target_calls()", /* data, not a function           */
             "no_such_function_here()",
             "dlcall_target_in_test_program", /* no "()"                        */
             "dlcall_target_in_test_program(1)",
             "dlcall_target_in_test_program();x",
             " dlcall_target_in_test_program()",
             "1dlcall()",
             "()",
             "",
         })
        EXPECT_EQ(rux_dlcall(text), 0) << text;
    EXPECT_EQ(rux_dlcall(nullptr), 0);
    // Several refused texts contain the valid name, so a zero count shows that they were rejected
    // before any call was made.
    EXPECT_EQ(dlcall_target_calls, 0);
}

} // namespace

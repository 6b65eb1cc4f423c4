/* Tests of the package "debug": its table read as a built-in package and its switches of the trace bits. */
#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "package_fixture.h"
#include "prog_builder.h"

namespace {

using DebugPackage = pkgtest::PackageTest;

/* Calls entry as a package call with one int argument. */
void call_switch(void (*entry)(int *, void **), int on) {
    // The entry gets a pointer to the second element, so an int also exists just before it for
    // code that reads index -1. The argument itself is passed by address.
    int dims[2] = {0, 0};
    int32_t value = on;
    void *args[1] = {&value};
    entry(dims + 1, args);
}

TEST_F(DebugPackage, EachSwitchChangesOnlyItsBit) {
    struct Case {
        void (*entry)(int *, void **);
        int bit;
    } const cases[] = {{dbg_print_lines, 1},
                       {dbg_print_stack, 2},
                       {dbg_print_instructions, 4},
                       {dbg_print_statements, 8}};
    // The setter returns the previous mode, which is put back at the end because the mode is
    // global.
    const int saved = prog_set_debug_mode(0);
    for (const Case &c : cases) {
        prog_set_debug_mode(15);
        // Switching off twice shows that the call sets a state and does not toggle: for bit 4, 15
        // becomes 11 and stays 11. Any nonzero argument switches on, so 2 and -1 do it as well.
        call_switch(c.entry, 0);
        EXPECT_EQ(giDebugMode, 15 & ~c.bit) << c.bit;
        call_switch(c.entry, 0);
        EXPECT_EQ(giDebugMode, 15 & ~c.bit) << c.bit;
        call_switch(c.entry, 2);
        EXPECT_EQ(giDebugMode, 15) << c.bit;
        prog_set_debug_mode(0);
        call_switch(c.entry, -1);
        EXPECT_EQ(giDebugMode, c.bit);
    }
    // Any line number but -1 would do here; switching line printing on must reset it.
    giLineAlreadyPrinted = 12;
    call_switch(dbg_print_lines, 1);
    EXPECT_EQ(giLineAlreadyPrinted, -1) << "the next line prints again";
    prog_set_debug_mode(saved);
}

TEST_F(DebugPackage, TableReadsAsFourVoidFunctionsOfOneDefaultedInt) {
    // The package is part of the test program, so its table and entries are looked up in the
    // program itself.
    void *program = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(program, nullptr);
    class_def_t *c = functions_of(program, "debug", "debug.");
    ASSERT_NE(c, nullptr) << diag();
    const struct {
        const char *name;
        void (*entry)(int *, void **);
    } expected[] = {{"print_lines", dbg_print_lines},
                    {"print_stack", dbg_print_stack},
                    {"print_instructions", dbg_print_instructions},
                    {"print_statements", dbg_print_statements}};
    EXPECT_EQ(c->n_functions, 4);
    for (const auto &e : expected) {
        const function_def_t *f = function(c, e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->entry, reinterpret_cast<void *>(e.entry)) << e.name;
        EXPECT_EQ(f->n_args, 1);
        EXPECT_STREQ(f->codes, ";");
        EXPECT_EQ(f->result_type, PKG_T_VOID);
        ASSERT_NE(f->args, nullptr);
        // A script that calls a switch without an argument therefore turns it on.
        EXPECT_EQ(f->args[0].default_value, 1.0f);
    }
    // No line of the table may be refused or cause a warning.
    EXPECT_EQ(diag(), "");
    dlclose(program);
}

} // namespace

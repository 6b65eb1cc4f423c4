/* Tests of function-pointer callbacks: packages of this program call script, built-in and package functions back through the trampolines. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../progcomp/comp_fixture.h"
#include "progexec/package_call_internal.h"

/* The built-in package "test" of this program: functions that call the
 * function pointers they receive, at once or later. */
extern "C" {
// The first entry gives the c_ prefix that the C functions below carry in front of their declared
// names: "float callf(...)" goes with c_callf. The nullptr ends the table, so a new entry belongs
// before it.
RUX_API const char *FUNCTIONS_test[] = {"c_:",
                                        "float callf(float (*f)(float))",
                                        "float pairs(void (*f)(float*, float*))",
                                        "void keep(float (*f)(float))",
                                        "float later()",
                                        "void fill(float *a, float (*f)(float))",
                                        "void put42(int x)",
                                        "float twice(float x)",
                                        "half<1>",
                                        "float *ramp(int n)",
                                        nullptr};
}

namespace {
// Set by c_keep and read by c_later, which run in two separate package calls. The pointer
// therefore outlives the call that received it, which is the situation the refusal test needs.
prog_callback_f gKept = nullptr;
// c_callf sets this flag and the next one. A test must clear both before a run, or a call that
// never reaches c_callf would pass on the result of an earlier one.
bool gStackKept = false;
bool gPfStackKept = false;
} // namespace

extern "C" {
// Takes both stack tops before the callback and compares them afterwards. A callback runs the
// interpreter again on the same stack, so a top that is not put back would make the outer run go
// on from a wrong place.
RUX_API float c_callf(int *, void **a) {
    float *const exported = get_prog_var_stack();
    float *const top = pfStack;
    const float r = reinterpret_cast<prog_callback_f>(a[0])(0.5);
    gStackKept = get_prog_var_stack() == exported;
    gPfStackKept = pfStack == top;
    return r;
}
// Each array goes out as a count followed by its address. The lengths differ, 2 and 3, so that
// swapped counts or arrays change the sum the script computes.
RUX_API float c_pairs(int *, void **a) {
    float x[2] = {1, 2}, y[3] = {10, 20, 30};
    return reinterpret_cast<prog_callback_i>(a[0])(2, x, 3, y);
}
RUX_API void c_keep(int *, void **a) { gKept = reinterpret_cast<prog_callback_f>(a[0]); }
// Adding 1 separates the outcomes: a refused callback that yields 0 gives 1, while -1 means that
// no pointer was stored at all.
RUX_API float c_later(int *, void **) { return gKept != nullptr ? gKept(0.5) + 1 : -1; }
// Writes one element before the callback and one after it, so damage that the callback does to the
// array or to its pending write-back shows in either element.
RUX_API void c_fill(int *, void **a) {
    auto *v = static_cast<float *>(a[0]);
    v[0] = 5;
    reinterpret_cast<prog_callback_f>(a[1])(0.5);
    v[1] = 6;
}
RUX_API void c_put42(int *, void **a) { *static_cast<int *>(a[0]) = 42; }
RUX_API float c_twice(int *, void **a) { return 2 * *static_cast<float *>(a[0]); }
/* used by the whole-array tests: a digit form, and an array result 1..n */
RUX_API float c_half(float x) { return x / 2; }
// The result is malloc'ed and not freed here, so it passes to the caller. At least one element is
// requested, which avoids malloc(0) for n = 0.
RUX_API float *c_ramp(int *dims, void **a) {
    const int n = *static_cast<int *>(a[0]);
    auto *out = static_cast<float *>(malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(float)));
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(i + 1);
    // The length of the returned array goes into the cell just before dims[0], so the caller has
    // to pass a dims pointer with room in front of it.
    dims[-1] = n;
    return out;
}
}

namespace {

class Callbacks : public comptest::ProgramTest {
protected:
    /* Compiles and runs source after the import; false when it did not compile. */
    bool run(const std::string &body) {
        // r, s and j are declared for every body, so a body can use them without declaring them
        // and the tests can read them afterwards.
        const std::string source = "#import test\nfloat r, s; int j; " + body;
        if (!compile(source.c_str())) return false;
        // A run that ends in an error still makes this function return true. Callers check
        // prog->status themselves.
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
};

// The callee is given 0.5: h yields 0.5 * 4 + 1 = 3 and twice yields 1. hi is an int function, and
// its 5 has to arrive as the float 5.
TEST_F(Callbacks, ScriptBuiltinAndPackageFunctionsAreCalledBack) {
    const struct {
        const char *body;
        float r;
    } cases[] = {
        {"float h(float y) { return y * 4 + 1; } r = callf(h);", 3.0f},
        {"r = callf(sin);", std::sin(0.5f)},
        {"r = callf(twice);", 1.0f},
        {"int hi(float y) { return y * 10; } r = callf(hi);", 5.0f},
    };
    for (const auto &c : cases) {
        gStackKept = gPfStackKept = false;
        ASSERT_TRUE(run(c.body)) << c.body << ": " << error_text();
        EXPECT_EQ(prog->status, 0) << c.body;
        EXPECT_FLOAT_EQ(value("r"), c.r) << c.body;
        EXPECT_TRUE(gStackKept) << c.body << ": the exported top is back";
        EXPECT_TRUE(gPfStackKept) << c.body << ": the interpreter's top is back";
    }
}

// loc is 6 when the callback starts and h(0.5) gives 3, so outer returns 9. If the frame of h
// overlapped that of outer, loc would be lost and s would differ.
TEST_F(Callbacks, CallbackInsideAFunctionKeepsItsLocals) {
    ASSERT_TRUE(
        run("float h(float y) { float t; t = y * 4; return t + 1; } "
            "float outer(float a) { float loc; loc = a * 2; r = callf(h); return loc + r; } "
            "s = outer(3);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(value("r"), 3);
    EXPECT_EQ(value("s"), 9);
}

// p is {1, 2} and q is {10, 20, 30}, so s = 2 + 30 + 2 * 100 + 3 * 1000 = 3232. The factors keep
// the two lengths apart from each other and from the elements.
TEST_F(Callbacks, VoidCallbackBindsTwoArrays) {
    ASSERT_TRUE(
        run("void g(float *p, float *q) { s = p[1] + q[2] + dimof(p) * 100 + dimof(q) * "
            "1000; } r = pairs(g);"))
        << error_text();
    EXPECT_EQ(prog->status, 0);
    EXPECT_EQ(value("s"), 2 + 30 + 200 + 3000);
    EXPECT_EQ(value("r"), 0) << "a void callee gives 0";
}

TEST_F(Callbacks, UncaughtExceptionInCallbackIsReportedAndReturns) {
    testing::internal::CaptureStderr();
    const bool compiled =
        run("float bad(float y) { throw(\"badarg:cb\", \"thrown in callback\"); return 1; } "
            "r = callf(bad); s = 7;");
    // Ends the capture before the first assertion that can leave the test, so a failed compilation
    // does not leave stderr redirected.
    const std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(compiled) << error_text();
    EXPECT_EQ(prog->status, -252);
    EXPECT_NE(report.find("thrown in callback"), std::string::npos) << report;
    EXPECT_EQ(value("s"), 7) << "the package call returned";
}

// keep has returned by the time later runs, so the stored trampoline no longer has a package call
// behind it. It must give 0 without entering h, which would have raised s to 1.
TEST_F(Callbacks, StoredCallbackCalledLaterIsRefused) {
    gKept = nullptr;
    ASSERT_TRUE(run("float h(float y) { s = s + 1; return y; } keep(h); r = later();"))
        << error_text();
    EXPECT_EQ(value("r"), 1) << "the refused call gives 0";
    EXPECT_EQ(value("s"), 0) << "the script function did not run";
    EXPECT_NE(diag().find("called after the package call that received it has returned"),
              std::string::npos)
        << diag();
    gKept = nullptr;
}

// While fill is still running, its callback starts a second package call with an argument of its
// own. Finishing put42 must complete the write to j and leave the pending copy of b alone.
TEST_F(Callbacks, PackageCallInsideCallbackKeepsOuterWriteBacks) {
    /* the byte array reaches fill as a float copy written back after it */
    ASSERT_TRUE(run("byte b[2]; float h(float y) { put42((&) j); return y; } fill(b, h);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    const auto *bytes = reinterpret_cast<const unsigned char *>(*prog->statics->adr_loc[var("b")]);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 6);
    EXPECT_EQ(value("j"), 42);
}

TEST_F(Callbacks, SlotsAreKeptPerNameAndSelectTheirFamily) {
    ASSERT_TRUE(
        run("float h(float y) { return y; } void g(float *p, float *q) { s = 1; } "
            "r = callf(h) + callf(h) + pairs(g);"))
        << error_text();
    // h is passed twice but takes only slot 0, and g gets slot 1. A slot per use instead of per
    // name would put h into both.
    EXPECT_EQ(prog->fun_ptr_function[0], 30);
    EXPECT_EQ(prog->fun_ptr_function[1], 31);
    /* outside a package call a slot hands out its trampoline but refuses to run */
    set_static_var_pointers(prog);
    // The first argument is the slot. h and g have different signatures and so need trampolines of
    // different C types, which is why the two addresses must differ.
    void *f = SelectPrototype(0, 0);
    void *g = SelectPrototype(1, 0);
    EXPECT_NE(f, nullptr);
    EXPECT_NE(g, nullptr);
    EXPECT_NE(f, g);
    // h returns its argument, so running it would give 0.5. The 0 shows that it was not entered.
    EXPECT_EQ(reinterpret_cast<prog_callback_f>(f)(0.5), 0.0f);
}

} // namespace

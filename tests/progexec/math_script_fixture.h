/* Fixture of the script packages "math" and "matrix": programs that import both, their arrays read back, and package entries called with their calling shape while a program runs. */
#ifndef RUX_TEST_MATH_SCRIPT_FIXTURE_H
#define RUX_TEST_MATH_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "package_call_support.h"
#include "progexec/exec_internal.h"
#include "progexec/package_call_internal.h"

namespace mathtest {

using pkgcall::Thrown;

class MathScripts : public comptest::ProgramTest {
protected:
    /* Compiles and runs body after importing the packages; false when it
     * did not compile. */
    bool run(const std::string &body) {
        const std::string source = "#import math\n#import matrix\n" + body;
        if (!compile(source.c_str())) return false;
        /* the package-call hooks, which a test of the bare interpreter may have cleared */
        gpfnCallImportedFunction = CallImportedFunction;
        gpfnCallImportedFunctionWhenContextIsSimple = CallImportedFunctionWhenContextIsSimple;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
    std::vector<float> floats(const char *name) const {
        const int v = var(name);
        const float *data = *prog->statics->adr_loc[v];
        const int n = *prog->statics->dim_loc[v];
        return data != nullptr ? std::vector<float>(data, data + n) : std::vector<float>{};
    }
    std::vector<int> bytes(const char *name) const {
        const int v = var(name);
        const auto *data = reinterpret_cast<const unsigned char *>(*prog->statics->adr_loc[v]);
        return std::vector<int>(data, data + *prog->statics->dim_loc[v]);
    }
    /* The exception that call raises while a program runs, or "none". */
    Thrown thrown(const std::function<void()> &call) {
        if (prog == nullptr) compile("float z; z = 0;");
        return pkgcall::while_running(prog, [&] { return pkgcall::raised_by(call); });
    }
};

/* Element counts and argument pointers of one package call. */
struct Call {
    std::vector<int> dims_room{0};
    std::vector<void *> args;
    std::vector<float> scalars = std::vector<float>(16);
    int used = 0;
    Call &i(int v) {
        std::memcpy(&scalars[used], &v, sizeof v);
        return put(0, &scalars[used++]);
    }
    Call &f(float v) {
        scalars[used] = v;
        return put(0, &scalars[used++]);
    }
    template <class T>
    Call &a(std::vector<T> &v) {
        return put(static_cast<int>(v.size()), v.empty() ? nullptr : v.data());
    }
    Call &none() { return put(0, nullptr); }
    int *dims() { return dims_room.data() + 1; }
    void **argv() { return args.data(); }

private:
    Call &put(int n, void *p) {
        dims_room.push_back(n);
        args.push_back(p);
        return *this;
    }
};

} // namespace mathtest

#endif

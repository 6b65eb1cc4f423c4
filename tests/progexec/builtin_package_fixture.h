/* Test fixture for built-in script packages: a compiled program that imports the package, its functions called in their calling shape, and the exceptions they raise caught as the interpreter catches them. */
#ifndef RUX_TEST_BUILTIN_PACKAGE_FIXTURE_H
#define RUX_TEST_BUILTIN_PACKAGE_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "package_call_support.h"
#include "progexec/exec_internal.h"

namespace builtinpkg {

using pkgcall::Args;
using pkgcall::taken;
using pkgcall::Thrown;

class BuiltinPackageTest : public comptest::ProgramTest {
protected:
    /* Compiles the import and body; false when it did not translate. */
    bool build(const std::string &package, const std::string &body = "") {
        const std::string source = "#import " + package + "\n" + body;
        return compile(source.c_str());
    }
    /* Builds and runs the body; the run's status. */
    int run(const std::string &package, const std::string &body) {
        if (!build(package, body)) return 1;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return prog->status;
    }
    /* What call raised, with a throw point armed as during a script run
     * ("none" when it raised nothing). */
    Thrown thrown(const std::function<void()> &call) {
        set_static_var_pointers(prog);
        return pkgcall::raised_by(call);
    }
    std::string errtype() const { return rux_prog_errtype() ? rux_prog_errtype() : ""; }
    std::string errtext() const { return rux_prog_errtext() ? rux_prog_errtext() : ""; }
    /* The imported package whose name starts with base. */
    const loadlib_t *package(const std::string &base) const {
        const prog_imports_t &imports = prog->imports;
        for (int i = 0; i < imports.n_loadlibs; ++i)
            if (std::string(imports.loadlibs[i]->name).rfind(base, 0) == 0)
                return imports.loadlibs[i];
        return nullptr;
    }
    /* Elements of a static array variable. */
    std::vector<float> floats(const char *name) const {
        const int v = var(name);
        const float *data = *prog->statics->adr_loc[v];
        return std::vector<float>(data, data + *prog->statics->dim_loc[v]);
    }
    std::vector<int> ints(const char *name) const {
        const int v = var(name);
        const auto *data = reinterpret_cast<const int32_t *>(*prog->statics->adr_loc[v]);
        return std::vector<int>(data, data + *prog->statics->dim_loc[v]);
    }
};

} // namespace builtinpkg

#endif

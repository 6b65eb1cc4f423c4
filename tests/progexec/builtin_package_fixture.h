/* Test fixture for built-in script packages: a compiled program that imports the package, its functions called in their calling shape, and the exceptions they raise caught as the interpreter catches them. */
#ifndef RUX_TEST_BUILTIN_PACKAGE_FIXTURE_H
#define RUX_TEST_BUILTIN_PACKAGE_FIXTURE_H

#include <csetjmp>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "progexec/exec_internal.h"

namespace builtinpkg {

/* The arguments of one package call: element counts (0 for scalars, the
 * slot before the first receives a returned array's count) and pointers
 * to the values. Copies share the values. */
class Args {
public:
    Args() { dims_.push_back(-1); }
    Args &f(float v) { return put(0, &values_->floats.emplace_back(v)); }
    Args &i(int v) { return put(0, &values_->ints.emplace_back(v)); }
    /* A text with its terminator counted, as script texts arrive. */
    Args &s(const char *text) {
        if (!text) return put(0, nullptr);
        std::string &t = values_->texts.emplace_back(text);
        return put(static_cast<int>(t.size()) + 1, t.data());
    }
    Args &fa(std::vector<float> &v) { return put(static_cast<int>(v.size()), v.data()); }
    Args &ia(std::vector<int> &v) { return put(static_cast<int>(v.size()), v.data()); }
    Args &none() { return put(0, nullptr); }
    int *dims() { return dims_.data() + 1; }
    void **args() { return args_.data(); }
    int n() const { return static_cast<int>(args_.size()); }
    int returned() const { return dims_[0]; }

private:
    struct Values {
        std::deque<float> floats;
        std::deque<int> ints;
        std::deque<std::string> texts;
    };
    Args &put(int dim, void *arg) {
        dims_.push_back(dim);
        args_.push_back(arg);
        return *this;
    }
    std::vector<int> dims_;
    std::vector<void *> args_;
    std::shared_ptr<Values> values_ = std::make_shared<Values>();
};

struct Thrown {
    std::string type, text;
};

/* A returned block as a vector, freed. */
template <class T>
std::vector<T> taken(T *block, int n) {
    std::vector<T> out(block, block + (block != nullptr && n > 0 ? n : 0));
    std::free(block);
    return out;
}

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
        rux_set_prog_error("none", "none");
        jmp_buf here;
        jmp_buf *outer = gpReturnForProgThrow;
        gpReturnForProgThrow = &here;
        if (setjmp(here) == 0) call();
        gpReturnForProgThrow = outer;
        return {rux_prog_errtype(), rux_prog_errtext()};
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

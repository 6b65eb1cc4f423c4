/* Test fixture for package calls: definitions made by hand, a value stack filled by hand and a call instruction with its store-back records. */
#ifndef RUX_TEST_PACKAGE_CALL_FIXTURE_H
#define RUX_TEST_PACKAGE_CALL_FIXTURE_H

#include <cmath>
#include <vector>

#include "diag_capture.h"
#include "prog_builder.h"
#include "progexec/object_internal.h"
#include "progexec/package_call_internal.h"

namespace pkgcall {

/* A definition of a package function; args get one record per code with
 * the defaults given (NaN: none). */
struct Def {
    function_def_t def{};
    std::vector<arg_info_t> args;
    Def(const char *name, const char *codes, void *entry, int kind = PKG_FREE_FUNCTION,
        int result = PKG_T_FLOAT, std::vector<float> defaults = {}) {
        def.name = const_cast<char *>(name);
        def.codes = const_cast<char *>(codes);
        def.marked_codes = const_cast<char *>(codes);
        def.entry = entry;
        def.kind = kind;
        def.result_type = result;
        def.n_args = static_cast<int>(strlen(codes));
        args.resize(static_cast<size_t>(def.n_args) + 1);
        for (size_t i = 0; i < args.size(); ++i)
            args[i].default_value = i < defaults.size() ? defaults[i] : NAN;
        def.args = args.data();
    }
    Def(const Def &) = delete;
    Def &operator=(const Def &) = delete;
};

/* The value stack of one call, the call instruction and the records after it. */
struct Stack {
    float *base = afVarStack + 100;
    float *top = base - 1;
    std::vector<prog_instruction> code = std::vector<prog_instruction>(1);
    prog_instruction *last = nullptr; /* where the routine left the instruction pointer */

    void push(float x) { *++top = x; }
    /* An array argument: limit, start, variable on top. */
    void array(int v, int start = 0, int limit = 1000000000) {
        push(static_cast<float>(limit));
        push(static_cast<float>(start));
        push(static_cast<float>(v));
    }
    /* An instance argument: element, variable, flag on top. */
    void instance(int v, int element = 0, int flag = 0) {
        push(static_cast<float>(element));
        push(static_cast<float>(v));
        push(static_cast<float>(flag));
    }
    /* A store-back record after the call. */
    void record(int kind, int arg, int v) {
        prog_instruction r{};
        r.kind = kind;
        r.a.i = arg;
        r.b.i = v;
        code.push_back(r);
    }
    /* Calls def with n arguments; 1 after a failure. */
    int call(function_def_t *def, int n, intptr_t a1 = 0, bool fast = false) {
        code.push_back(prog_instruction{}); /* end */
        prog_instruction &ins = code[0];
        ins.kind = OP_PACKAGE_CALL + n;
        ins.a.i = a1;
        ins.b.p = def;
        ins.fast = fast ? 1 : 0;
        prog_instruction *ip = code.data();
        const int rc = fast ? CallImportedFunctionWhenContextIsSimple(&ip, &top)
                            : CallImportedFunction(&ip, &top);
        last = ip;
        return rc;
    }
    int slots() const { return static_cast<int>(top - base + 1); }
};

class PackageCalls : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        gpfnCallImportedFunction = CallImportedFunction;
        gpfnCallImportedFunctionWhenContextIsSimple = CallImportedFunctionWhenContextIsSimple;
    }
    void TearDown() override {
        giException = 0;
        gpCurrentClassVar = nullptr;
        gpsCurrentlyCalledFunction = nullptr;
        rux_internal_set_userobj(nullptr, nullptr);
        RuxTest::TearDown();
    }
    /* A class variable static whose value slot holds h (after p.prog()). */
    static int holder(progtest::Program &p, int type = VK_CLASS) { return p.add_static(0, type); }
    static void bind(int v, class_var_t &h) { *gpppfStaticVar[v] = reinterpret_cast<float *>(&h); }
};

} // namespace pkgcall

#endif

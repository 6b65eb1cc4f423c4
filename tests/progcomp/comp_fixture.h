/* Test fixture for the compiler: a fresh program record made current, with the compiler's state reset. */
#ifndef RUX_TEST_COMP_FIXTURE_H
#define RUX_TEST_COMP_FIXTURE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "progcomp/comp_internal.h"

namespace comptest {

class CompTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        prog = static_cast<prog_data *>(calloc(1, sizeof(prog_data)));
        prog->statics = init_static_var(106, 106);
        prog->methods =
            static_cast<prog_method_t **>(calloc(PROG_MAX_METHODS, sizeof(prog_method_t *)));
        prog->n_methods = 1;
        begin_compiler_functions();
        set_static_var_pointers(prog);
        set_current_function(nullptr);
        reset_comp_errors();
        gpcImplicit = nullptr;
        giNoIntRounding = 0;
    }
    void TearDown() override {
        set_current_function(nullptr);
        free_prog_data(prog);
        free(gpcImplicit);
        gpcImplicit = nullptr;
        rux_get_prog_token(const_cast<char *>(""));
        RuxTest::TearDown();
    }
    /* Starts the token reader on source. */
    static void read(const char *source) { rux_get_prog_token(const_cast<char *>(source)); }
    /* All tokens of source. */
    static std::vector<std::string> tokens(const char *source) {
        read(source);
        std::vector<std::string> out;
        for (const char *t = rux_get_prog_token(nullptr); t != nullptr;
             t = rux_get_prog_token(nullptr))
            out.emplace_back(t);
        return out;
    }
    /* The first error recorded, without its line feed. */
    static std::string error() {
        CompError(nullptr);
        std::string e = gpcErrorMsg;
        if (!e.empty() && e.back() == '\n') e.pop_back();
        return e;
    }
    prog_data *prog = nullptr;
};

} // namespace comptest

#endif

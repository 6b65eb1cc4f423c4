/* The Tcl unit as the tests meet it: the folder object opened as the editor opens it, units made from scripts under Xvfb, and their interpreters read through the unit's record. */
#ifndef VYR_TEST_TCL_FIXTURE_H
#define VYR_TEST_TCL_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#include "tcl_unit.h"

namespace tcltest {

/* A function or variable of the folder object "tcl", which stays open. */
template <typename T> T folder_symbol(const char *name) {
    void *handle = dlopen(VYR_TCL_FOLDER, RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) return nullptr;
    return reinterpret_cast<T>(dlsym(handle, name));
}

using MakeFn = unitptr (*)(char *, unitptr);

class TclTest : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        ruxtest::XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        make_ = folder_symbol<MakeFn>("rux_tcl_prog");
        ASSERT_NE(make_, nullptr) << dlerror();
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
        old_out_ = rux_set_vprintf(capture_out);
        err_text().clear();
        out_text().clear();
    }
    void TearDown() override {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) remove_unit(*it);
        rux_set_vfprintf_for_stderr(old_err_);
        rux_set_vprintf(old_out_);
        ruxtest::XServerTest::TearDown();
    }

    /* A tcl unit of the script in host (ROOT when null), removed after the test. */
    unitptr make(const std::string &script, unitptr host = nullptr) {
        std::vector<char> text(script.begin(), script.end());
        text.push_back('\0');
        unitptr u = make_(text.data(), host ? host : ROOT);
        if (u) made_.push_back(u);
        return u;
    }
    /* A unit made by the test and removed after it. */
    unitptr keep(unitptr u) {
        if (u) made_.insert(made_.begin(), u);
        return u;
    }
    static TclRecord *record(unitptr u) { return reinterpret_cast<TclRecord *>(u->vq); }
    static Tcl_Interp *interp(unitptr u) { return record(u)->interp; }

    /* The value of a global Tcl variable (an array element with index), or
     * "<unset>". */
    static std::string var(unitptr u, const char *name, const char *index = nullptr) {
        const char *v = Tcl_GetVar2(interp(u), name, index, TCL_GLOBAL_ONLY);
        return v ? v : "<unset>";
    }
    /* Evaluates a script in the unit's interpreter: its result, or "ERROR: " and the message. */
    static std::string eval(unitptr u, const std::string &script) {
        const int r = Tcl_Eval(interp(u), script.c_str());
        const std::string result = Tcl_GetStringResult(interp(u));
        return r == TCL_OK ? result : "ERROR: " + result;
    }

    static float &scalar(field *f, int k = 0) { return *static_cast<float *>(f->p[k]->adr); }
    static float *vector(field *f) { return static_cast<float *>(f->p[0]->adr); }
    static std::string text(field *f, int k = 0) { return static_cast<const char *>(f->p[k]->adr); }

    /* What the library printed on standard error and standard output. */
    static std::string &err_text() {
        static std::string text;
        return text;
    }
    static std::string &out_text() {
        static std::string text;
        return text;
    }
    std::string all_said() const { return diag() + err_text(); }

private:
    static int append(std::string &to, const char *format, va_list ap) {
        char buffer[4096];
        const int n = vsnprintf(buffer, sizeof buffer, format, ap);
        to += buffer;
        return n;
    }
    static int capture_err(FILE *, const char *format, va_list ap) { return append(err_text(), format, ap); }
    static int capture_out(const char *format, va_list ap) { return append(out_text(), format, ap); }

    MakeFn make_ = nullptr;
    std::vector<unitptr> made_;
    RuxVFPrintfFn old_err_ = nullptr;
    RuxVPrintfFn old_out_ = nullptr;
};

} // namespace tcltest

#endif

/* Units made from field type strings ("s3", "f4", "i2"), access to the
 * values their pins see, and the library's standard output and error
 * captured: the fixture of every test that builds units. */
#ifndef RUX_TEST_UNIT_FIXTURE_H
#define RUX_TEST_UNIT_FIXTURE_H

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

class UnitTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        out_text().clear();
        err_text().clear();
        old_out_ = rux_set_vprintf(capture_out);
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
    }
    void TearDown() override {
        rux_set_vprintf(old_out_);
        rux_set_vfprintf_for_stderr(old_err_);
        RuxTest::TearDown();
    }

    /* A primitive unit in host (ROOT when null) with fields from type strings. */
    static unitptr unit(std::initializer_list<const char *> ins,
                        std::initializer_list<const char *> outs, unitptr host = nullptr) {
        std::vector<const char *> in(ins), out(outs);
        return primitive_unit3(static_cast<int>(in.size()), in.data(), static_cast<int>(out.size()),
                               out.data(), host != nullptr ? host : ROOT);
    }
    /* A container made the same way. */
    static unitptr container(std::initializer_list<const char *> ins,
                             std::initializer_list<const char *> outs, unitptr host = nullptr) {
        std::vector<const char *> in(ins), out(outs);
        return void_unit3(static_cast<int>(in.size()), in.data(), static_cast<int>(out.size()),
                          out.data(), host != nullptr ? host : ROOT);
    }
    /* The same with every field closed: a test opens the ones that may grow. */
    unitptr closed_unit(std::initializer_list<const char *> ins,
                        std::initializer_list<const char *> outs, unitptr host = nullptr) {
        return closed(unit(ins, outs, host));
    }
    unitptr closed_container(std::initializer_list<const char *> ins,
                             std::initializer_list<const char *> outs, unitptr host = nullptr) {
        return closed(container(ins, outs, host));
    }

    static pin *in(unitptr u, int field, int k = 0) { return u->inp[field]->p[k]; }
    static pin *out(unitptr u, int field, int k = 0) { return u->out[field]->p[k]; }

    /* The float a pin sees (through its writer), or element k of a vector. */
    static float &val(pin *p, int k = 0) { return static_cast<float *>(get_adr(p))[k]; }
    static float *floats(pin *p) { return static_cast<float *>(p->adr); }
    static int32_t *ints(pin *p) { return static_cast<int32_t *>(p->adr); }
    static unsigned char *bytes(pin *p) { return static_cast<unsigned char *>(p->adr); }
    static float value(pin *p) { return *static_cast<float *>(p->adr); }
    static void set_floats(pin *p, std::initializer_list<float> v) {
        int k = 0;
        for (float x : v) floats(p)[k++] = x;
    }

    /* The readers of p, newest first. */
    static std::vector<pin *> readers(pin *p) {
        std::vector<pin *> all;
        for (pin *r = headr_of(p); r != nullptr; r = succr_of(r)) all.push_back(r);
        return all;
    }
    static bool connected(field *f) { return rux_is_connected_f(f) != 0; }
    bool said(const std::string &text) const { return diag().find(text) != std::string::npos; }

    /* What the library printed on standard output and standard error. */
    static std::string &out_text() {
        static std::string text;
        return text;
    }
    static std::string &err_text() {
        static std::string text;
        return text;
    }

private:
    unitptr closed(unitptr u) {
        EXPECT_NE(u, nullptr) << diag();
        if (u == nullptr) return u;
        for (int k = 0; k < u->ninp; ++k) u->inp[k]->flags &= ~FIELD_OPEN;
        for (int k = 0; k < u->nout; ++k) u->out[k]->flags &= ~FIELD_OPEN;
        return u;
    }
    static void append(std::string &to, const char *format, va_list ap) {
        va_list again;
        va_copy(again, ap);
        const int n = vsnprintf(nullptr, 0, format, ap);
        if (n > 0) {
            std::string piece(static_cast<size_t>(n) + 1, '\0');
            vsnprintf(piece.data(), piece.size(), format, again);
            piece.resize(static_cast<size_t>(n));
            to += piece;
        }
        va_end(again);
    }
    static int capture_out(const char *format, va_list ap) {
        append(out_text(), format, ap);
        return 0;
    }
    static int capture_err(FILE *, const char *format, va_list ap) {
        append(err_text(), format, ap);
        return 0;
    }

    RuxVPrintfFn old_out_ = nullptr;
    RuxVFPrintfFn old_err_ = nullptr;
};

} // namespace ruxtest

#endif

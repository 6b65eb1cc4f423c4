/* Units made from field type strings for the connection and conversion
 * tests, with the library's standard output and error captured. */
#ifndef RUX_TEST_PIN_FIXTURE_H
#define RUX_TEST_PIN_FIXTURE_H

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

// Builds small units from type strings and gives typed access to their pins, while text the
// library prints is collected in two strings. SetUp installs the capturing handlers after the base
// fixture is ready, and TearDown puts the previous ones back before the base fixture ends. The
// strings are static and outlive a single test, so SetUp empties them first.
class PinTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        out_text().clear();
        err_text().clear();
        // The setter returns the handler it replaces, which is kept so that TearDown can restore
        // it.
        old_out_ = rux_set_vprintf(capture_out);
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
    }
    void TearDown() override {
        rux_set_vprintf(old_out_);
        rux_set_vfprintf_for_stderr(old_err_);
        RuxTest::TearDown();
    }

    /* A primitive unit in host with fields from type strings ("f3", "s4"). */
    static unitptr unit(std::initializer_list<const char *> ins,
                        std::initializer_list<const char *> outs, unitptr host = nullptr) {
        std::vector<const char *> in(ins), out(outs);
        // A null host means the unit goes directly under ROOT.
        return primitive_unit3(static_cast<int>(in.size()), in.data(), static_cast<int>(out.size()),
                               out.data(), host != nullptr ? host : ROOT);
    }
    static unitptr container(std::initializer_list<const char *> ins,
                             std::initializer_list<const char *> outs, unitptr host = nullptr) {
        std::vector<const char *> in(ins), out(outs);
        return void_unit3(static_cast<int>(in.size()), in.data(), static_cast<int>(out.size()),
                          out.data(), host != nullptr ? host : ROOT);
    }

    // k picks a scalar in a field such as "s4"; a vector is a single pin, so its k stays 0.
    static pin *in(unitptr u, int field, int k = 0) { return u->inp[field]->p[k]; }
    static pin *out(unitptr u, int field, int k = 0) { return u->out[field]->p[k]; }

    // adr carries no type, so the caller must pick the accessor that matches the pin; nothing here
    // checks it.
    static float *floats(pin *p) { return static_cast<float *>(p->adr); }
    static int32_t *ints(pin *p) { return static_cast<int32_t *>(p->adr); }
    static unsigned char *bytes(pin *p) { return static_cast<unsigned char *>(p->adr); }
    static float value(pin *p) { return *static_cast<float *>(p->adr); }

    // The pin must hold at least as many floats as the list has, since there is no bounds check.
    static void set_floats(pin *p, std::initializer_list<float> v) {
        int k = 0;
        for (float x : v) floats(p)[k++] = x;
    }

    /* The readers of p, newest first. */
    static std::vector<pin *> readers(pin *p) {
        std::vector<pin *> all;
        // Follows the reader list from its head until succr_of returns null; a pin without readers
        // gives an empty vector.
        for (pin *r = headr_of(p); r != nullptr; r = succr_of(r)) all.push_back(r);
        return all;
    }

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
    static void append(std::string &to, const char *format, va_list ap) {
        va_list again;
        // The first vsnprintf uses up ap, so the copy for the second pass has to be made
        // beforehand.
        va_copy(again, ap);
        const int n = vsnprintf(nullptr, 0, format, ap);
        if (n > 0) {
            // n leaves out the terminator: "abc" gives 3, the buffer takes 4, and the resize cuts
            // the extra null so that it does not end up in the captured text.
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

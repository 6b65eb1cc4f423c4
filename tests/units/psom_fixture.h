/* Fixture of the map-unit tests: captured diagnostics, standard output and
 * standard error of the library, and small helpers to build maps. */
#ifndef RUX_TEST_PSOM_FIXTURE_H
#define RUX_TEST_PSOM_FIXTURE_H

#include <cstdarg>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_units.h"

namespace psomtest {

inline std::string &printed() {
    static std::string text;
    return text;
}

inline int capture_vprintf(const char *format, va_list ap) {
    char line[4096];
    int n = vsnprintf(line, sizeof line, format, ap);
    printed() += line;
    return n;
}

inline int capture_vfprintf(FILE *, const char *format, va_list ap) {
    return capture_vprintf(format, ap);
}

class PsomTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        printed().clear();
        rux_set_vprintf(capture_vprintf);
        rux_set_vfprintf_for_stderr(capture_vfprintf);
        PSOM_EXIT_ON_ERROR = 0;
    }
    void TearDown() override {
        rux_set_vprintf(nullptr);
        rux_set_vfprintf_for_stderr(nullptr);
        RuxTest::TearDown();
    }
    /* What the library printed on standard output and standard error. */
    const std::string &out() const { return printed(); }

    static float &inp(unitptr u, int f, int j) {
        return *static_cast<float *>(u->inp[f]->p[j]->adr);
    }
    static float &outp(unitptr u, int f, int j) {
        return *static_cast<float *>(u->out[f]->p[j]->adr);
    }
    static float *weights(unitptr u) { return static_cast<float *>(u->out[2]->p[0]->adr); }

    /* Stores one vector per node through INIT and adapt. */
    static void store(unitptr u, const std::vector<std::vector<float>> &vectors) {
        ctrl_unit(INIT, u);
        for (const auto &v : vectors) {
            for (size_t k = 0; k < v.size(); ++k) inp(u, 0, static_cast<int>(k)) = v[k];
            adapt_unit(u);
        }
    }
};

} // namespace psomtest

#endif

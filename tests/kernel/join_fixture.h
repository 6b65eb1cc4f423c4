/* Units made from field type strings for the join tests, and access to
 * the values their pins see. */
#ifndef RUX_TEST_JOIN_FIXTURE_H
#define RUX_TEST_JOIN_FIXTURE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace ruxtest {

class JoinTest : public RuxTest {
protected:
    /* A primitive unit (or a container) in host with fields from type
     * strings such as "s3" or "f4". Its fields are closed: a test opens
     * the ones that may grow. */
    unitptr make(std::initializer_list<const char *> ins, std::initializer_list<const char *> outs,
                 unitptr host = nullptr, bool container = false) {
        std::vector<const char *> in(ins), out(outs);
        unitptr h = host != nullptr ? host : ROOT;
        unitptr u = container ? void_unit3(static_cast<int>(in.size()), in.data(),
                                           static_cast<int>(out.size()), out.data(), h)
                              : primitive_unit3(static_cast<int>(in.size()), in.data(),
                                                static_cast<int>(out.size()), out.data(), h);
        EXPECT_NE(u, nullptr) << diag();
        if (u == nullptr) return u;
        for (int k = 0; k < u->ninp; ++k) u->inp[k]->flags &= ~FIELD_OPEN;
        for (int k = 0; k < u->nout; ++k) u->out[k]->flags &= ~FIELD_OPEN;
        return u;
    }
    unitptr container(std::initializer_list<const char *> ins,
                      std::initializer_list<const char *> outs, unitptr host = nullptr) {
        return make(ins, outs, host, true);
    }
    static pin *in(unitptr u, int f, int k) { return u->inp[f]->p[k]; }
    static pin *out(unitptr u, int f, int k) { return u->out[f]->p[k]; }
    /* The float a scalar pin sees, or element k of a float vector. */
    static float &val(pin *p, int k = 0) { return static_cast<float *>(get_adr(p))[k]; }
    static bool connected(field *f) { return rux_is_connected_f(f) != 0; }
    bool said(const std::string &text) const { return diag().find(text) != std::string::npos; }
};

} // namespace ruxtest

#endif

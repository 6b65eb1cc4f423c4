/* Helpers of the variable-unit tests: setting index and data pins, reading outputs, the element tree. */
#ifndef RUX_TEST_VARIABLES_FIXTURE_H
#define RUX_TEST_VARIABLES_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "units/variables_internal.h"
#include "units_fixture.h"

namespace ruxtest {

// Builds variable units from plain vectors and gives typed access to their pins. def, setter and
// getter split each vector into the count and pointer that var_def, var_set and var_get take. A
// test then selects an element with index, runs the unit and reads a pin through the accessor that
// matches its element type, since the casts check nothing. var and extents look past the pins at
// the record behind the unit.
class VariablesTest : public UnitsTest {
protected:
    void TearDown() override {
        rux_set_var_root(nullptr);
        UnitsTest::TearDown();
    }
    static unitptr def(const char *spec, std::vector<int> dims, std::vector<const char *> types,
                       unitptr host = ROOT) {
        return var_def(spec, static_cast<int>(dims.size()), dims.data(),
                       static_cast<int>(types.size()), types.data(), host);
    }
    static unitptr setter(const char *name, int ndim, std::vector<const char *> types,
                          unitptr host = ROOT) {
        return var_set(name, ndim, static_cast<int>(types.size()), types.data(), host);
    }
    static unitptr getter(const char *name, int ndim, std::vector<const char *> types,
                          unitptr host = ROOT) {
        return var_get(name, ndim, static_cast<int>(types.size()), types.data(), host);
    }
    /* The index field is the second-to-last input. */
    static void index(unitptr u, std::vector<float> idx) {
        // Needs at least two input fields: with three, this is inp[1].
        field *f = u->inp[u->ninp - 2];
        // Bounded by idx alone, so idx must not exceed the field's pins; pins beyond it keep their
        // values.
        for (size_t k = 0; k < idx.size(); ++k) *static_cast<float *>(f->p[k]->adr) = idx[k];
    }
    static float *floats(pin *p) { return static_cast<float *>(p->adr); }
    static int32_t *ints(pin *p) { return static_cast<int32_t *>(p->adr); }
    static unsigned char *bytes(pin *p) { return static_cast<unsigned char *>(p->adr); }
    static std::string text(pin *p) { return p->adr ? static_cast<const char *>(p->adr) : ""; }
    static rux::VarRecord &var(unitptr u) { return *rux::var_of(u); }
    static std::vector<int32_t> extents(unitptr u) { return var(u).extents; }
};

} // namespace ruxtest

#endif

/* Reading and writing whole float fields in the routing-unit tests, scalar or packed alike. */
#ifndef RUX_TEST_ROUTING_FIXTURE_H
#define RUX_TEST_ROUTING_FIXTURE_H

#include <vector>

#include "units_fixture.h"

namespace ruxtest {

class RoutingTest : public UnitsTest {
protected:
    static std::vector<float> values(const field *f) {
        std::vector<float> v;
        if (f->dim < 0) {
            const auto *data = static_cast<const float *>(f->p[0]->adr);
            v.assign(data, data + -f->dim);
        } else {
            for (int i = 0; i < f->np; ++i) v.push_back(*static_cast<const float *>(f->p[i]->adr));
        }
        return v;
    }
    static void fill(const field *f, const std::vector<float> &v) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (f->dim < 0)
                static_cast<float *>(f->p[0]->adr)[i] = v[i];
            else
                *static_cast<float *>(f->p[i]->adr) = v[i];
        }
    }
    static std::vector<float> range(int from, int count) {
        std::vector<float> v;
        for (int i = 0; i < count; ++i) v.push_back(static_cast<float>(from + i));
        return v;
    }
    /* The dimensions of a unit's input or output fields. */
    static std::vector<int> dims(field **fields, int count) {
        std::vector<int> d;
        for (int i = 0; i < count; ++i) d.push_back(fields[i]->dim);
        return d;
    }
};

} // namespace ruxtest

#endif

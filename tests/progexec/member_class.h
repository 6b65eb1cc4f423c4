/* A test class with members: an array read by a plain accessor and one reached through a location accessor. */
#ifndef RUX_TEST_MEMBER_CLASS_H
#define RUX_TEST_MEMBER_CLASS_H

namespace progtest {

struct Shape {
    float *values;
    int n;
    float *located;
    int located_n;
};
inline void *values_of(int *count, void *data) {
    auto *s = static_cast<Shape *>(data);
    *count = s->n;
    return s->values;
}
inline void **location_of(int **count, void *data) {
    auto *s = static_cast<Shape *>(data);
    *count = &s->located_n;
    return reinterpret_cast<void **>(&s->located);
}

} // namespace progtest

#endif

/* A small named pin type for tests of the type registry: a heap box holding
 * an int, with counted allocations so that leaks and double frees show. */
#ifndef RUX_TEST_TYPE_TEST_TYPES_H
#define RUX_TEST_TYPE_TEST_TYPES_H

#include <cstdio>
#include <cstdlib>

#include "rux_all.h"

namespace ruxtest {

struct Box {
    int value;
};

/* Boxes made by copy_box and not yet freed by free_box. */
inline int &live_boxes() {
    static int count = 0;
    return count;
}

inline void *copy_box(void *old, void *src) {
    auto *box = static_cast<Box *>(old);
    if (box == nullptr) {
        box = static_cast<Box *>(calloc(1, sizeof(Box)));
        ++live_boxes();
    }
    box->value = src != nullptr ? static_cast<Box *>(src)->value : 0;
    return box;
}

inline void free_box(void *box) {
    if (box != nullptr) --live_boxes();
    free(box);
}

inline char *describe_box(void *box) {
    static char text[32];
    snprintf(text, sizeof text, "box %d", static_cast<Box *>(box)->value);
    return text;
}

inline int box_value(pin *p) { return static_cast<Box *>(p->adr)->value; }

/* Defines the box type under name (each test uses names of its own). */
inline void define_box_type(const char *name) {
    rux_typedef(name, nullptr, copy_box, free_box);
    rux_typedef_description(name, describe_box);
}

} // namespace ruxtest

#endif

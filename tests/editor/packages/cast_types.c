/* A script package for the code-generation tests: a pin data type and two types derived from it, named with and without the package, which units that import it register. */
#include <stdlib.h>

/* The constructors and destructors are only bound, never called. */
#define ENTRY(name) \
    void name(void) {}

static const char *shape_class[] = {
    "cs_:",
    "shape()",
    "~shape()",
    "COPY_shape()",
    0,
};
ENTRY(cs_shape)
ENTRY(cs_FREE_shape)
void *cs_COPY_shape(void *old, void *src) { return old ? old : src; }

static const char *circle_class[] = {
    "EXTENDS casttypes.shape", /* the registry knows the base by its qualified name */
    "cc_:",
    "circle()",
    "~circle()",
    "COPY_circle()",
    0,
};
ENTRY(cc_circle)
ENTRY(cc_FREE_circle)
void *cc_COPY_circle(void *old, void *src) { return old ? old : src; }

static const char *square_class[] = {
    "EXTENDS shape", /* a base of the same package may go without its package */
    "cq_:",
    "square()",
    "~square()",
    "COPY_square()",
    0,
};
ENTRY(cq_square)
ENTRY(cq_FREE_square)
void *cq_COPY_square(void *old, void *src) { return old ? old : src; }

const char **CLASSES_casttypes[] = {shape_class, circle_class, square_class, 0};

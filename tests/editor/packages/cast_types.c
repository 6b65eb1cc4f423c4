/* A script package for the code-generation tests: two pin data types, the second derived from the first, which units that import it register. */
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

const char **CLASSES_casttypes[] = {shape_class, circle_class, 0};

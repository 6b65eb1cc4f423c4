/* A script package with the plain table symbols only, in namespace "other". */

const char *NAMESPACE = "other";

const char *FUNCTIONS[] = {
    "float twice(float x)", "PI", "pl_:", "float if(float x)", 0,
};

void twice(void) {}
float PI = 1.5f;
void pl_if(void) {}

static const char *point_class[] = {"point()", 0};
void point(void) {}

const char **CLASSES[] = {point_class, 0};

/* A script package for finalization: constants, a cyclic pair of classes and a class derived from a class of package finq. */
#define ENTRY(name) \
    void name(void) {}

const char *NAMESPACE_finp = "p";

const char *FUNCTIONS_finp[] = {"fp_:", "EOF", "EPS", "while", "float pf(float x)", 0};
float fp_EOF = -1.0f;
float fp_EPS = 0.5f;
float fp_while = 1.0f;
ENTRY(fp_pf)

static const char *a_class[] = {"fa_:", "A()", "EXTENDS B", 0};
static const char *b_class[] = {"fb_:", "B()", "EXTENDS A", 0};
static const char *d_class[] = {
    "fd_:", "D()", "EXTENDS C FROM finq", "float own(float x)", "C=1.0", 0,
};
ENTRY(fa_A)
ENTRY(fb_B)
ENTRY(fd_D)
ENTRY(fd_own)

const char **CLASSES_finp[] = {a_class, b_class, d_class, 0};

/* A script package for finalization: the parent class C at version 2.0 and a constant EOF equal to finp's. */
#define ENTRY(name) \
    void name(void) {}

const char *FUNCTIONS_finq[] = {"fq_:", "EOF", 0};
float fq_EOF = -1.0f;

static const char *c_class[] = {
    "fc_:", "C()", "float own(float x)", "float inherited(float x)", "C=2.0", 0,
};
ENTRY(fc_C)
ENTRY(fc_own)
ENTRY(fc_inherited)

const char **CLASSES_finq[] = {c_class, 0};

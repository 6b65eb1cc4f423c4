/* A script package for the loader tests: constants, functions, classes and the special names, with refusals on purpose. */
#include <math.h>
#include <stdlib.h>

/* Entry points are only bound, never called, so one shape serves all. */
#define ENTRY(name) \
    void name(void) {}

const char *NAMESPACE_pkgaxb = "pkg";

const char *FUNCTIONS_pkgaxb[] = {
    "ab_:", /* not "__:": the library's own package "file" holds __stdin and __I_MONO */
    "stdin",
    "int I_MONO",
    ":",
    "PI",
    "float twice(float x)",
    "twice<.>",
    "cos<1>",
    "f<10>",
    "g<+.>",
    "h<@>",
    "k<*\xD6>",
    "missing_fn<.>",
    "pk_:",
    "int _init(int id)",
    ":",
    "diffeqn=grid=2.1",
    "float clamp(float x, float lo = 0, float hi =MAXFLOAT)",
    0,
};

float ab_stdin = 3.5f;
int ab_I_MONO = 7;
float PI = 3.25f;
ENTRY(twice)
ENTRY(g)
ENTRY(h)
ENTRY(k)
ENTRY(pk__init)
ENTRY(clamp)
/* keeps libm a dependency of the package, so that cos is found in libm */
double pkg_uses_libm(double x) { return cos(x); }

static const char *diffeqn_class[] = {
    "float early",
    "STRUCT",
    "ma_:",
    "diffeqn(float a)",
    "~diffeqn()",
    "COPY_diffeqn()",
    "COMPATIBLE_diffeqn()",
    "LOAD_diffeqn()",
    "RESTORE_diffeqn()",
    "float *v",
    "dyn float *w",
    "readonly int n",
    "|z",
    "float nothing",
    "float step(float dt)",
    "float step(float dt)",
    "UPDATE_diffeqn()",
    "diffeqn=grid=2.1",
    "TEMPLATE<T0, T0>",
    0,
};
ENTRY(ma_diffeqn)
ENTRY(ma_FREE_diffeqn)
void *ma_COPY_diffeqn(void *old, void *src) { return old ? old : src; }
int ma_COMPATIBLE_diffeqn(void *a, void *b) { return a == b; }
ENTRY(ma_LOAD_diffeqn)
ENTRY(ma_RESTORE_diffeqn)
ENTRY(ma_v)
ENTRY(ma_DYN_w)
ENTRY(ma_n)
ENTRY(ma_z)
ENTRY(ma_step)
void *ma_UPDATE_diffeqn;

static const char *grid_class[] = {
    "grid(int n)",
    "RESTORE_grid()",
    "LOAD_grid()",
    "EXTENDS base.cell FROM cells",
    "int RESIZE_grid",
    "class diffeqn solver(class diffeqn d)",
    0,
};
ENTRY(grid)
ENTRY(RESTORE_grid)
ENTRY(LOAD_grid)
int RESIZE_grid;
ENTRY(solver)

static const char *headless_class[] = {
    "float x",
    0,
};

const char **CLASSES_pkgaxb[] = {diffeqn_class, grid_class, headless_class, 0};

/* A constructor wrapper as generated C code writes it: it reads the remake unit's arguments in order and makes the operand. */
#include "rux_units.h"

int giWrapperInt;
double gdWrapperDouble;
char *gpcWrapperText;

/* Signature "i0f1t2": an int, a double and a text; the new unit gets one
 * scalar input and output like the operand it replaces. */
unitptr remake_test_wrapper(unitptr u) {
    rux_var_list vArg = rux_remake_args_of(u);
    int iArg0 = rux_var_arg(vArg, int);
    double fArg1 = rux_var_arg(vArg, double);
    char *tArg2 = rux_var_arg(vArg, string);
    giWrapperInt = iArg0;
    gdWrapperDouble = fArg1;
    gpcWrapperText = tArg2;
    return primitive_unit(1, 1, 1, 1, rux_host_of(u));
}

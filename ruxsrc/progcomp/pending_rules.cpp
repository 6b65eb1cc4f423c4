/* Grammar rules of forms this compiler does not translate yet: text and unit functions.
 *
 * The statement and expression rules try them in their place; each reads
 * nothing and answers that the tokens are not of its form, so the next rule
 * is tried and a program that uses such a form fails with the error of the
 * rule that meets it. */
#include "progcomp/comp_internal.h"

int giLoadedFunctionUndefined = 0;

int CompLibraryFunction(prog_instruction **) { return 0; }

/* Grammar rules of forms this compiler does not translate yet: whole arrays, text and unit functions.
 *
 * The statement and expression rules try them in their place; each reads
 * nothing and answers that the tokens are not of its form, so the next rule
 * is tried and a program that uses such a form fails with the error of the
 * rule that meets it. */
#include "progcomp/comp_internal.h"

int giLoadedFunctionUndefined = 0;

int CompVectorAssignment(prog_instruction **) { return 0; }
int CompRestOfVectorAssignment(int, prog_instruction **) { return 0; }
int CompSubVectorAssignment(int, prog_instruction **) { return 0; }
int CompVecToScalarAssignment(int, prog_instruction **) { return 0; }
int CompVectorExpr0(prog_instruction **) { return 0; }
int CompLibraryFunction(prog_instruction **) { return 0; }
int CompIsImportedVectorFunction(prog_instruction **) { return 0; }
int CompIsImportedStringFunction(prog_instruction **) { return 0; }

/* The editor's remake units: changed input values written into the operand icon's dialogs and the operand rebuilt in place, and the C code that does the same in a generated program. */
#ifndef VYR_REMAKE_UNITS_H
#define VYR_REMAKE_UNITS_H

#include <cstdio>

#include "rux_all.h"

extern "C" {

/* A remake unit from "%k=v" directives whose exec is the editor's; null
 * when the library refuses. */
unitptr vyr_remake_unit(const char *directives, unitptr host);
/* Writes changed inputs into the operand icon's dialogs and rebuilds it;
 * always 0. */
int exec_vyr_remake_unit(unitptr u);

/* The icon rebuilt from its definition and present dialog values, keeping
 * name, wires and queue place: the new icon, the old one when nothing was
 * replaced, null for null. */
unitptr RemakeIcon(unitptr icon);
/* RemakeIcon with the icon's host owning the dialog variables meanwhile. */
unitptr VyrRemakeIcon(unitptr icon);

/* Odd code: slot (code-1)/2 of w1; even code: slot code/2 of w0. */
unitptr get_wdw_and_slot(int code, int *slot, unitptr w0, unitptr w1);
/* The directive letter of entry k of a dialog, its text number (1 on, 0
 * without text), numeric index (-1 without value) and limits: a number's
 * range, or for a text its lines (lo) and characters (hi); 0 when the
 * dialog has no such entry. */
int find_input_win_item_and_limits_at(int k, unitptr dialog, int *text_no, int *num_no, float *lo,
                                      float *hi);

/* Generated code: the wrapper function "fu<name>" that rebuilds the
 * operand from an argument list, and the argument list written where the
 * remake unit is made. */
void VyrWriteCodeForRemake(FILE *fp, const char *indent, unitptr icon);
void VyrMakeCodeToWrapArgsOfRemakeOpnd(unitptr icon, FILE *fp, const char *indent, const char *name);
/* The (kind, number) placeholders of a primitive icon's templates in order
 * of first appearance: kinds gets "i", "f" or "t" each (terminated),
 * numbers their numbers; the count. */
int vyr_argset_of_primitive_unit(unitptr icon, char *kinds, int *numbers);
/* The value expressions of the placeholders, paired with the remake
 * inputs of the slot codes (kinds_out gets each kind and its input index);
 * a new string. */
char *vyr_argstr_of_primitive_unit(unitptr icon, int *slot_codes, int n, char *kinds_out);
/* The operand's templates with placeholders turned into argument names. */
void vyr_srcstr_of_primitive_unit(FILE *fp, const char *indent, unitptr icon);
void fput_src_portion(FILE *fp, const char *from, const char *to, const char *indent);
void WriteParameterListFor(FILE *fp, int n, const char *kinds, const int *numbers);

} // extern "C"

#endif

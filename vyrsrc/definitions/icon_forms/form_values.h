/* What icon forms read and record: the current dialog window, its value and text entries, and the code-template buffer. */
#ifndef VYR_FORM_VALUES_H
#define VYR_FORM_VALUES_H

#include "rux_all.h"

extern "C" {

#define VYR_SRCLINE_MAX 2000 /* one template line; longer ones are warned about */

extern unitptr guDialogWindow;  /* the dialog the accessors read            */
extern char **gppcSrcLine;      /* the template text SRCLINE appends to     */
extern int giDontAddSrcLine;    /* nonzero: SRCLINE records nothing         */
extern unitptr guUnitForSrcLine; /* the icon whose template is recorded     */

void VyrSetDialogWindow(unitptr unit);
int IVAL(int i);
float FVAL(int i);
char *TVAL(int i);
int HASVAR(int i);
char *SRCLINE_internal(const char *format, ...) __attribute__((format(printf, 1, 2)));
}

#endif

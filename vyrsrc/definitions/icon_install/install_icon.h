/* The room icon_install/ owns the installation of icons: an icon's dialogs
 * made from its definition, the creation values taken from the user or from
 * a file, the icon form run and the unit installed, modified or replaced.
 */
/* Icon installation: building an icon's unit from its definition's dialogs and forms, modifying it, and replacing a whole icon. */
#ifndef VYR_INSTALL_ICON_H
#define VYR_INSTALL_ICON_H

#include <cstdio>

#include "dialog_variables/dialog_variables.h"
#include "containers/container_interface.h"
#include "icons/icons.h"

extern "C" {

extern int giDialogEnabled;   /* 0: dialogs are used with their present values */
extern int giVyrRequestRetry; /* set by a form: show the creation dialog again */
extern int giIsNotModifyable; /* the displayed circuit may not be changed      */
extern char *gpcRuxIOStr;     /* interface text of the unit block being read   */
extern int giPreserveOrigWires;

unitptr InstallIcon(FILE *file, int thread_box, int *abort_flag, unitptr icon, unitptr host_icon);
unitptr CreateNewOrig(unitptr host, unitptr icon);
void MakeDialogWindows(FILE *file, unitptr icon);
void MakeCopiesOfDialogWindows(unitptr *creation_backup, unitptr *config_backup, unitptr icon);
unitptr fScanfDialogWindows(FILE *file, int config, unitptr icon);
unitptr MkContainerFromIOStr(const char *text);
int VyrInterfaceOfLoadedUnit(int *n_in, char ***in_types, int *n_out, char ***out_types);
void SetCtlWindow(FILE *file, unitptr icon);
void UpdateLastDefWdw(RuxIconDef_ *def, unitptr dialog);
void UpdateLastCtlWdw(RuxIconDef_ *def, unitptr dialog);
void WarnUserInTitle(unitptr dialog, unitptr icon);
void CancelInstallation(unitptr creation_backup, unitptr config_backup, char *saved_template,
                        unitptr icon);
int ReplaceByNewOrig(unitptr *slot, unitptr new_unit, unitptr icon);
void VyrMakeSubIcons(unitptr icon);
void VyrLayoutForClassSubicons(int n, int *per_column, int *columns, int *x0, int *y0);
void VyrReplaceIcon(unitptr old_icon, unitptr new_icon);
void VyrRemoveWiresOfIcon(unitptr icon);
void VyrChangeWiresToNewUnit(unitptr icon, unitptr unused, unitptr new_icon);
void remove_icon_without_orig(unitptr icon);
int VyrCircuitIsNotModifyable(void);
void VyrMakeCircuitUnmodifyable(int flag);
int VyrCircuitIsModifyable(unitptr icon);
void VyrEnableInstallDialog(void);
void VyrDisableInstallDialog(void);
void vyr_request_retry(void);
void VyrNoteUntranslatedScript(void); /* a form's script did not translate         */
int VyrUntranslatedScripts(void);     /* how many did so far in this run           */
void VyrEnableQueryFunction(unitptr icon);
void VyrDisableQueryFunction(void);

/* Services of other editor modules the installation calls (first forms
 * in later_parts.cpp until those modules are built). */
int VyrSetIconId(unitptr icon);
int VyrIconUsesVariables(unitptr icon);
void VyrEnableDefineFunction1(unitptr icon);
void VyrDisableDefineFunction(void);
void VyrEnableDefineFunction2(unitptr icon);
int VyrDefineCommand2WasCalled(void);
unitptr vyr_finish_window_placement(unitptr unit);
void VyrSetOrigName(unitptr icon);
void VyrSetDefaultName(unitptr icon);

}

#endif

/* Icon command menus, the generic values of user dialogs, and the operations on the one selected icon with its method bindings. */
#ifndef VYR_ICON_COMMANDS_H
#define VYR_ICON_COMMANDS_H

#include "icons/icons.h"

extern "C" {

/* the command list and its commands */
void VyrSetIconCommands(const char *text, unitptr icon);
char *VyrMakeCommandMenu(unitptr icon); /* new text, freed by the caller */
void VyrExecuteCommand(const char *command, unitptr icon);
int VyrTryPredefinedCommand(const char *command, unitptr icon); /* 0: no such command */
void VyrExecuteVersionInfo(unitptr icon);
void VyrExecuteDataLoad(unitptr icon);
void VyrExecuteDataSave(unitptr icon);
void VyrExecuteMisc(unitptr icon);
void VyrExpandByReferenceDefinition(unitptr icon, int recursive);

/* generic values "@0=" to "@9=": 1 when entry n took the value */
int MkUserWdwEntry(unitptr dialog, int n, const char *text);

/* backups of an icon's creation, configuration and user dialogs */
void BufferVarsOf(unitptr icon, unitptr places[3]);
void UnbufferVarsOf(unitptr icon, unitptr places[3]);
unitptr *puBufferVarsOfSubiconsOf(unitptr icon); /* three places per sub-icon, or null */
void UnbufferVarsOfSubiconsOf(unitptr icon, unitptr *places);

/* the selected icon */
void VyrOpenSelectedIcon(void);
void VyrParametersForSelectedIcon(void);
void VyrModifySelectedIcon(void);
void VyrExecuteSelectedIcon(void);
void VyrToggleIgnoreSelectedIcons(void);
int ModifySelectedIcon(unitptr icon);

/* method bindings */
void VyrModifyVirtualMethod(unitptr icon);
void VyrModifyClassMethod(unitptr icon);
void VyrParameterizeClassMethod(unitptr icon);
void VyrCopyParametersForVirtualMethods(unitptr from, unitptr to);

/* Remote icons (first forms in later_parts.cpp): the host an icon runs
 * on, and the icon brought back to a local one (the same icon when it
 * cannot be, null when nothing is left of it). */
int isRemoteIcon(unitptr icon);
const char *getRemoteHostOf(unitptr icon);
unitptr fetch_remote_icon(unitptr icon);
}

#endif

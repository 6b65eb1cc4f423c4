/* The Define command of containers: the Define Layout window, the translation between a container's dialog format and its layout text, names, values and the snapshot that Cancel restores. */
#ifndef VYR_DEFINE_WINDOWS_H
#define VYR_DEFINE_WINDOWS_H

#include <cstdio>
#include <string>
#include <vector>

#include "rux_all.h"

extern "C" {

/* A format whose length plus 36 reaches this is not accepted: the layout
 * field of the Define Layout window holds no more. */
#define VYR_DEFINE_TEXT_LIMIT 3355

int VyrDefineUnit(unitptr icon);   /* nonzero: the icon has a layout window afterwards */
int VyrUndefineUnit(unitptr icon); /* 0 */
void VyrSetContainerType(int threadBox, unitptr icon);
void RedrawIcon(unitptr icon);

/* The Define Layout window: made for n variables, and made anew for n
 * variables carrying over what the old one held. */
unitptr makeMetaWdw2(int n, const char *title);
unitptr NewDefineWindow(unitptr old, int n);
unitptr RemakeDefineWindow(unitptr old, int n);
int NumVariablesOf(unitptr wdw);

/* Names and commands of the Define Layout window. */
int CheckVarnames(unitptr wdw);
void VyrSetVarnameDefs(unitptr wdw, unitptr icon, int offset);
void AcceptNewVarnameDefs(unitptr wdw, unitptr icon);
void VyrSetPopupCmds(unitptr wdw, unitptr icon);
int AcceptNewCommands(unitptr wdw, unitptr icon);

/* Values carried into a new definition window. */
void CopyRetainedVariables(unitptr oldDef, unitptr newDef);
void CopyHostVariables(unitptr hostDef, unitptr newDef, int first, int n);

/* The dropped variables confirmed by the user (1), or none dropped. */
int AcceptNewLayout(void);

} // extern "C"

namespace vyr {

/* The 35 characters of the standard Cancel and Ok buttons. */
inline constexpr const char *kStdButtons = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
std::string AppendStdButtons(const std::string &format);
std::string RemoveStdButtons(const std::string &format);

/* The layout text of a format: each value directive preceded by "@n",
 * and "=" with the directive when with_specs; specs receives the
 * directives. Sets the new variable count. */
std::string LayoutStrFromFormatStr(const char *fmt, std::vector<std::string> *specs, bool with_specs);
/* The format a layout text stands for, given the old format; fills the
 * renumbering table. insert_at: offset in the layout of inserted text
 * (-1 none); *first_inserted gets the number of its first variable. */
std::string UpdateFormatStrFromLayoutStr(const char *layout, const char *old_fmt, long insert_at,
                                         int *first_inserted);
bool isLegalRedefinition(const std::string &old_directive, const std::string &new_directive);
const char *EndOfVar(const char *p);

/* Names of the old variables taken out of the window, and put back at
 * their new numbers. */
std::vector<std::string> StoreActualVarnames(unitptr wdw);
void InsertStoredVarnames(unitptr wdw, const std::vector<std::string> &stored);

/* The snapshot of every dialog of a subtree: written into an anonymous
 * temporary file, read back and closed; null when none could be made. */
FILE *SnapshotVariablesOf(unitptr icon);
void RestoreVariablesOf(FILE *snapshot, unitptr icon);

} // namespace vyr

#endif

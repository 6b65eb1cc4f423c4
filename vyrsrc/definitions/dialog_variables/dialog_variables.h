/* The room dialog_variables/ owns the dialogs of containers as data: dialog
 * variables in force and their substitution, rewriting their references, the
 * Define and Undefine commands with their layouts, and the analysis,
 * comparison and directive-by-directive reading of dialog formats. It is the
 * lowest room, whose headers editor.h includes: they include no header of
 * another room.
 */
/* Dialog variables of containers: which container's variables are in force, the "@" and "$" references in dialog texts, their substitution, and their rewriting when variables are renamed, renumbered or frozen. */
#ifndef VYR_DIALOG_VARIABLES_H
#define VYR_DIALOG_VARIABLES_H

#include <cstddef>
#include <string>
#include <vector>

#include "rux_all.h"

extern "C" {

/* A growable text: created for n characters it holds n + 1 zero bytes and
 * doubles its capacity whenever a write would not fit. */
typedef struct VyrStrBuf {
    char *text;      /* the text, always terminated                */
    size_t capacity; /* bytes allocated for text                   */
} VyrStrBuf;

VyrStrBuf *VyrCreateStrBuf(size_t size);
char *VyrDoubleStrBufSize(VyrStrBuf *buf); /* the new text pointer, null when out of memory */
void VyrFreeStrBuf(VyrStrBuf *buf);
char **CopyOfStringList(int n, char **list); /* null entries stay null; null for n = 0 */
void FreeStringList(int n, char **list);

/* Which owner's variables are in force. */
extern unitptr guCurrentDefWdw; /* definition window serving "@" references now */
extern int giArrayIndexSubstitutionEnabled;
int VyrResolveVarsWithSlotsOf(unitptr icon); /* ROOT stands for the designated host icon; 0 */
unitptr VyrGlobalVarIcon(unitptr icon);      /* non-null sets the global owner; returns it */
unitptr GlobalVarWdw(void);
void VyrSetDesignatedHostIcon(unitptr icon);
/* The icon whose container an icon being made goes into. */
unitptr VyrDesignatedHostIcon(void);
void VyrForgetVariableOwner(unitptr icon); /* an icon goes: no state may point at it */
void VyrEnableArrayIndexSubstitution(void);
void VyrDisableArrayIndexSubstitution(void);

/* Scanning and values. */
int GetVarNum(char **p, const char **name, int *len);
char *ValStr(int n, unitptr wdw);
char *VyrTranslateStr(const char *text, char type, unitptr wdw, unitptr icon);
int SubstituteVariables(const char *kinds, VyrStrBuf *out, const char *text, unitptr indexWdw,
                        unitptr localWdw);
/* The text with its references of the given kinds replaced, as a new
 * heap text (null for a null text); no "$#" substitution here. */
char *VyrSubstituteVariables(const char *kinds, const char *src, unitptr localWdw);

/* The hooks the editor installs in the library. */
void VyrSetTVALPointer(void);
char *pcTVAL_internal(unitptr wdw, int i);
int vyr_input_filter(const char *text, int letter, float *value);
int VyrFindVariable(const char *text, const char **start, const char **end);

/* Rewriting of the references in windows and icons. */
int RenameVariables(unitptr layoutWdw, unitptr icon);
int UpdateVarsForWdw(const char *kinds, unitptr wdw);
int UpdateVarsForIcon(const char *kinds, unitptr icon);
int UpdateVarsForAllSubunitsOf(unitptr icon, const char *kinds);
int ReplaceVarsByValuesForWdw(int zero, const char *kinds, unitptr wdw);
int ReplaceVarsByValuesForIcon(int zero, const char *kinds, unitptr icon);
int ReplaceVarsForAllSubunitsOf(unitptr icon, const char *kinds);
int ReplaceAllVarsInContainer(unitptr icon, const char *kinds);
int VyrRetranslateVariables(unitptr icon);
int VyrRetranslateVariablesOfWindow(unitptr wdw);

/* Services of the array support: the text that stands for "$#" in a
 * dialog (a new heap text), and the array_of icon a dialog belongs to. */
char *VyrSubstituteArrayIndexToken(unitptr dialog);
unitptr ArrayIconForIndexSubstInWdw(unitptr dialog, unitptr icon);

/* Services of the notes: their texts' references frozen into values. */
int ReplaceVarsByValuesForAnnotation(const char *kinds, unitptr unit);

} // extern "C"

namespace vyr {

/* The renumbering table the layout translation fills: the old and new
 * variable counts and each old variable's new number (-1 dropped). */
struct Renumbering {
    int old_count = 0;
    int new_count = 0;
    std::vector<int> new_pos;
};
Renumbering &renumbering();
int NewPosOfVar(int n); /* -1 for n outside the old range */

/* The string forms of the rewriting routines; names are indexed by the
 * old variable number. */
std::string RenameVariablesInString(const char *kinds, const char *text,
                                    const std::vector<std::string> &names);
int RenameVariablesInWindow(const char *kinds, const std::vector<std::string> &names, unitptr wdw);
int RenameVariablesForIcon(const char *kinds, const std::vector<std::string> &names, unitptr icon);
int RenameVariablesForAllSubunitsOf(const char *kinds, const std::vector<std::string> &names,
                                    unitptr icon);
std::string UpdateVariables(const char *kinds, const char *text, unitptr localWdw);
std::string substitute(const char *kinds, const char *text, unitptr indexWdw, unitptr localWdw);

/* Saves the owner state and puts it back when it goes. */
struct OwnerScope {
    unitptr def_wdw, var_icon;
    bool derived; /* the window was the icon's: taken anew from it */
    OwnerScope();
    ~OwnerScope();
    OwnerScope(const OwnerScope &) = delete;
    OwnerScope &operator=(const OwnerScope &) = delete;
};

/* Stores text into text field t (1 on) of a dialog, growing the field. */
void store_text_field(unitptr wdw, int t, const char *text);

} // namespace vyr

#endif

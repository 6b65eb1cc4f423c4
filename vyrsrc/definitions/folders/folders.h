/* The room folders/ owns where unit kinds come from: the folder table and
 * the registration of icon definitions, folder files and lists, folder
 * groups, folder shared objects and their version check, directory folders
 * and the icons of their kinds, copying an icon into a folder, the folder
 * commands, manual pages and examples.
 */
/* The folder table, its records, the registration of icon definitions and the lookups between icons, definitions and folders. */
#ifndef VYR_FOLDERS_H
#define VYR_FOLDERS_H

#include <cstdio>

#include "rux_all.h"
#include "vyr_icondefs.h"

extern "C" {

#define VYR_MAX_FOLDERS 99 /* folder numbers 0 to 98 */

/* One folder (eight words). */
typedef struct VyrFolder_ {
    char *path;         /* null for a compiled folder; shared object or directory */
    char *package_path; /* ":"-separated directories of manual pages and examples  */
    void *handle;       /* the loader's handle of a shared-object folder, or null  */
    int group;          /* number of the folder group                              */
    int major, minor;   /* version of a directory folder, else 0 and 0            */
    int explicit_path;  /* the shared object was named by a path ("." or "/")      */
    unitptr box;        /* the icon box: an icon whose subunits are the folder's   */
} VyrFolder_;

/* One row of the folder table. */
typedef struct VyrFolderRow_ {
    VyrFolder_ *folder;   /* made once per row at start-up, never freed */
    char *name;           /* owned                                       */
    VyrIconEntry_ *first; /* the chain of the folder's icon entries      */
} VyrFolderRow_;

extern VyrFolderRow_ gasFolders[VYR_MAX_FOLDERS];
extern int NUMICONFOLDERS;
extern int giCurrentFolder;
extern unitptr guFolderRoot;

/* the compiled folders */
extern VyrFolderExport_ gsFolder_stdr, gsFolder_screen, gsFolder_misc;
extern VyrIconEntry_ gasIconsOfFolder_stdr[], gasIconsOfFolder_screen[], gasIconsOfFolder_misc[];
extern const char *Vyr_V_of_stdr[2], *Vyr_V_of_screen[2], *Vyr_V_of_misc[2];
int VyrFillCompiledFolders(void);
void HideIcon(RuxIconDef_ def);

/* table and rows */
const char *VyrPathOfFolder(VyrFolderRow_ *row);
const char *VyrPackagePathOfFolder(VyrFolderRow_ *row);
int VyrGroupOfFolder(VyrFolderRow_ *row);
void VyrSetGroupOfFolder(VyrFolderRow_ *row, int group);
unitptr VyrIconBoxOfFolder(VyrFolderRow_ *row);
const char *VyrNameOfFolder(int i);
void VyrGetFolderVersions(int i, int *major, int *minor);
int isLoadableFolder(int i);

/* registration */
int VyrAddCompiledFolder(VyrFolderExport_ *folder);
int VyrAddIcon(VyrIconEntry_ *entry);
int AddIcon(VyrIconEntry_ *entry);
int CheckNameConflictFor(VyrIconEntry_ *entry);
void AddReportOfNameConflict1(VyrIconEntry_ *entry, VyrIconEntry_ *existing);
void AddReportOfNameConflict2(VyrIconEntry_ *entry, VyrIconEntry_ *existing);
void ReportNameConflicts(const char *folder);
char *RemoveVerts(char *text);
VyrIconEntry_ *MkDefEntryList(VyrIconEntry_ *entries, int n);

/* lookups */
RuxIconDef_ *searchFolderForDef(const char *icon_name, VyrFolderRow_ *row);
const char *searchFolderForName(RuxIconDef_ *def, VyrFolderRow_ *row);
const char *getIconNameByDef(RuxIconDef_ *def);
VyrFolderRow_ *getFolderByIconDef(RuxIconDef_ *def);
VyrFolderRow_ *VyrFindFolderByIconDef(RuxIconDef_ *def);
VyrFolderRow_ *VyrFindFolderByName(const char *name);
VyrFolderRow_ *getFolderByName(const char *name);
unitptr getIconBoxFromFolderName(const char *name);
unitptr FindPrototypeOfIcon(unitptr icon, VyrFolderRow_ **row);
int VyrInstantiateAsReference(const char *icon_name, const char *folder);
int is_compiled_unit(const char *class_name, const char *folder);

/* display */
void VyrDisplayFolder(int i);
char *VyrRemoveTrailingChar(char *text, int c);

/* folder groups; the menu's folder buttons are VyrAppendMenuFmt and
 * VyrDoFolderButtonAction */
void VyrInitializeFolderGroups(void);
void VyrSetFolderGroup(const char *spec); /* the text after "FOLDERGROUP" */
int VyrCurrentFolderGroup(void);
int VyrGetFolderGroupId(void);
void VyrSetFolderGroupId(int id);
void VyrAddToCurrentFolderGroup(VyrFolderRow_ *row);
int VyrRemoveFromFolderGroup(VyrFolderRow_ *row); /* returns the folder's group */
/* Sets the value of the folder's button in the menu (nothing while its
 * group is closed); firstButton entries precede the folder buttons. */
void VyrSetButtonForFolder(int value, int folder, int firstButton, unitptr menu);

/* folder shared objects */
#define VYR_VERSION_TEXT_LEN 500 /* the comparison text of the version check */
int VyrAddDynamicFolder(const char *path, const char *name);
int VyrCheckFolderVersion(void *handle, const char *folder, const char **comparison);
int VyrAddDynamicIcon(void *handle, const char *folder, const char *icon);
int VyrAddContentsOfDynamicFolder(const char *path, const char *dir_folder);
char *VyrExtractFolderName(const char *path);
char *VyrMakePackagePathFrom(const char *library_path);
void VyrPrependPath(VyrFolderRow_ *row, const char *directory);
int iHasSharedLibExtension(const char *text);
int has_shared_lib_extension(const char *text);
/* Row NUMICONFOLDERS made ready for a new folder of that name (no entries,
 * an empty icon box, every field reset); null when the table is full. */
VyrFolderRow_ *VyrTakeNextFolderRow(const char *name);

/* directory folders, or shared objects found at a path */
int VyrAddLoadableOrDynamicFolder(const char *path, const char *name);

/* folder files, the folder section of circuit files, the folders a circuit uses */
int VyrAddFoldersFromFile(FILE *stream, const char *search_path, const char *name, int silent);
int VyrWriteReferencedFolders(FILE *stream, unitptr icon);
char *PathUsingVariablesWhenPossible(const char *arch, const char *home, VyrFolderRow_ *row);
int VyrForUsedFoldersFprintf(FILE *stream, const char *format, unitptr icon);
/* The circuit file whose folder section is being read (null: none), named
 * in the messages of the folders it adds. */
void VyrSetFolderSourceFile(const char *circuit);
/* While a circuit's folder section is read (1), a shared object is opened
 * only when it resolves inside the installation directory, the folder
 * search path or the circuit's directory: its resolved path (to be
 * freed), else null after a warning. */
int VyrCheckingFolderObjects(void);
char *VyrAllowedFolderObject(const char *path);
const char *VyrFolderSourceFile(void);

/* folder commands */
int VyrAppendOrWithdrawFolder(const char *spec);
int VyrCountDynamicReferences(int i);
int VyrUpdateFolder(int i);
}

#endif

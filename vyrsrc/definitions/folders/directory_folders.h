/* Directory folders: folders read from a directory of saved circuits, their synopsis order, reloading in place, and the icons made from their circuit files. */
#ifndef VYR_DIRECTORY_FOLDERS_H
#define VYR_DIRECTORY_FOLDERS_H

#include <cstdio>
#include <string>

#include "folders/folders.h"

extern "C" {

#define VYR_DIR_FOLDER_ICONS 100 /* circuit and shared-object icons of one folder */
#define VYR_DIR_BASE_NAME 23     /* circuit base names                            */
#define VYR_SYNOPSIS_NAMES 99    /* names a synopsis lists                        */

int VyrAddLoadableFolder(const char *path, const char *name);
int process_loadable_icon(const char *file, char **label, int *flags);
int process_synopsis_file(const char *directory, const char *file, VyrFolderRow_ *row);
/* Creates the directory and its missing parents, one mkdir each. */
int VyrMakeDirectories(const char *path);
int IsHTMLComment(const char *line);
int only_whitespace_follows(const char *text);
int iTypeIsContainer(const char *text);

/* The folder's directory (the first folder when name is null) and, into
 * version when given, its "%d.%d"; null when no folder has that name. */
const char *folder_path_and_version_for_loadable_icon(void *unused, const char *name,
                                                      char *version);
const char *getFolderNameFromIconName(const char *class_name);

/* reloading a directory folder in place, keeping its by-reference marks */
char **GetIconStates(int i);
void SetIconStates(int i, char **states);
void VyrFreeIconStates(char **states);
int VyrUpdateLoadableFolder(int i);

/* icons of directory-folder kinds */
extern int giLoadableIconNotModified, giLoadableIconIsByReference;
unitptr icon_unit_by_ref(FILE *stream, int x, int y, const char *icon_name, const char *folder,
                         const char *folder_version, const char *icon_version, unitptr host);
void VyrSetIconOrigin(const char *icon_name, const char *folder, const char *folder_version,
                      const char *icon_version, unitptr icon);
const char *VyrGetIconOrigin(unitptr icon);
void VyrAddVersionCmd(unitptr icon);
void CorrectVersionInPopupCmd(int major, int minor, unitptr icon);
int FolderVersionsOk(const char *icon_name, const char *folder, const char *requested,
                     const char *available);
char *VyrQueryVersion(const char *class_name);
unitptr VyrLoadableIcon(int x, int y, const char *icon_name, const char *folder,
                        const char *version, unitptr host);

/* the folder save of the circuit writer and its circularity guard */
int VyrSaveCircuitForLoadableFolder(FILE *stream, unitptr icon);
int VyrCanSaveCircuitForLoadableFolder(int major, int minor, unitptr icon);
int AllowExpansionOfAllIconsThatUse(const char *name, int major, int minor, unitptr icon);
int ExpandAllIconsThatUse(const char *name, const char *folder, int major, unitptr except);

/* the header reader's side of by-reference blocks, and folder-file queries */
FILE *VyrRedefineUserDefWdw(FILE *stream, int *saved);
unitptr VyrGetUserWdw(const char *directory, const char *file);
char *VyrFindHeaderParameter(FILE *stream, const char *key);
/* the value entries of a dialog format, and the comparison of two dialogs */
char *condensed_fmt(const char *format);
int VyrCmpDialogs(unitptr window1, unitptr window2);
int VyrDialogToCreateLoadableIcon(unitptr icon);
}

namespace vyr {

/* The folder directory chosen for a path: the directory actually opened,
 * its entry name, its version and the version the path asked for. */
struct FolderDirectory {
    std::string directory;
    std::string entry;
    int major = -1, minor = 0;
    int requested_major = -1, requested_minor = 0;
};

/* Finds the directory of a (possibly versioned) folder path; false when none. */
bool open_folder_dir(const std::string &path, FolderDirectory &found);

} // namespace vyr

#endif

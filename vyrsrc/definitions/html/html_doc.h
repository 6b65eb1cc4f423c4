/* The room html/ owns the HTML documentation of a circuit: the Html command,
 * the names the documentation gives icons, the picture and text pages of an
 * icon, the frameset and index.
 */
/* The HTML documentation of a circuit: its names, pages, pictures, log and the housekeeping of obsolete files. */
#ifndef VYR_HTML_DOC_H
#define VYR_HTML_DOC_H

#include <dirent.h>

#include <cstdio>
#include <string>

#include "rux_all.h"

extern "C" {

#define VYR_HTML_LINE_MAX 20000 /* one line of a source file or of the log */
#define VYR_HTML_BG "#FFFFE0"   /* the background of every page            */

/* Runs the documentation dialog until Cancel or Ok; null: the dialog's own
 * loop. A test sets it to act as the user. */
extern int (*gpVyrRunHtmlDialog)(unitptr dialog);
unitptr VyrHtmlDocDialog(void); /* the dialog, made on first use */

/* names of an icon (results in shared buffers or new texts) */
const char *ClassNameOfIcon(unitptr icon);
char *MakeDisplayedName(char *dst, unitptr icon);           /* dst: 200 bytes, or null */
char *BaseNameForIcon(char *dst, char mark, unitptr icon);  /* dst: 200 bytes, or null */
/* A new copy with the HTML specials escaped (breaks: "\n" becomes "<br>"). */
char *VyrStrToHTMLStr(const char *text, int breaks);

int CreateTopLevelFrameset(const char *dir, const char *bg, unitptr icon);
int VyrCreateIndex(FILE *stream, const char *title, const char *bg, unitptr icon);
void AddIndexEntry(FILE *stream, int depth, unitptr icon);
int CreateHtmlDoc(const char *dir, int mode, const char *date, const char *version,
                  const char *author, const char *bg, unitptr icon);
int UpdateMainDocumentationFile(const char *dir, const char *base, const char *date,
                                const char *version, const char *author, const char *bg,
                                unitptr icon);
int GenerateImageFiles(const char *dir, const char *base, const char *bg, int *height,
                       unitptr icon);
int OpenDialogWindow(int which, unitptr icon); /* the window opened, or -999 */
int SaveCurrentWindowToFile(int window, const char *path);
int write_pngfile(const char *path, int width, int height, const unsigned char *rgb);
int GenerateDocumentationFromAnnotations(const char *dir, const char *base, const char *bg,
                                         unitptr icon);
int PrependLogMessage(const char *dir, const char *date, const char *bg, const char *version,
                      const char *author, const char *message);
void CheckAndMoveUnusedFiles(const char *dir, unitptr icon);
int HasAssociatedUnit(int id, const char *base, unitptr icon);
/* Opens a directory; mode "c" asks whether to create a missing one, "C"
 * creates it without asking (with its missing parents). */
DIR *OpenDir(const char *path, const char *mode);
}

namespace vyr::html {

/* A file-name base keeps only letters, digits, "_" and "-". */
bool safe_base(const std::string &base);
/* The base name for files, or "" after reporting a name unfit for one. */
std::string file_base(unitptr icon);
/* "%s/%s/%s-%s.html" and its kin. */
std::string page_path(const char *dir, const char *sub, const std::string &base, const char *kind);
/* The javascript link that shows two pages of a base in the frames. */
std::string two_frames(const std::string &base);
/* The icon's id, 0 without one. */
int icon_id(unitptr icon);
bool is_class_container(unitptr icon);
bool documents_subunits(unitptr icon); /* a container, not a thread box */

/* The text page filter: copies the source into the page, the placeholders
 * (pairs of token and replacement, in order) replaced. */
struct Replacement {
    const char *token;
    std::string text;
};
void filter_source(FILE *in, FILE *out, const Replacement *replacements, int count, unitptr icon);

} // namespace vyr::html

#endif

/* Manual pages and info files: finding them, the one manual-page window, the browser, and the pages kept in circuit files and folder directories. */
#ifndef VYR_MANUAL_PAGES_H
#define VYR_MANUAL_PAGES_H

#include <cstdio>

#include "folders/folders.h"
#include "rux_all.h"

extern "C" {

/* The manual-page window now shown (a text viewer unit) or null; closing
 * it only hides it while preserve is set; the height of its text area,
 * kept from page to page (0 until known). */
extern unitptr guCurrentManPage;
extern int giPreserveCurrentManPage;
extern int giCurrentManPageHeight;
/* A dialog that suppresses manual pages while it is shown, or null. */
extern unitptr guCurrentAuxDialog;

/* The first readable name + extension in the ":"-separated directories
 * (relative ones below the installation directory), each with the
 * subdirectory when given; a new text, or null. */
char *VyrFindFile(const char *name, const char *extension, const char *directories,
                  const char *subdirectory);
/* The path of the page file shown last ("" before any). */
const char *VyrLastManPageFile(void);

/* The HTML page in the browser that the setting VYR_BROWSER names:
 * 1 when the browser accepted it. */
int VyrDisplayHTMLManPage(const char *path);
/* A preformatted text page in the manual-page window: 1 when it was made. */
int VyrDisplayNroffManPage(const char *path, const char *title);

/* The help command of dialog windows: the page of name. */
void VyrManPage(const char *name);
/* The page of an icon's kind, or of one entry of its dialog: 1 when a
 * compiled unit's page was handled. */
int ManPageForIcon(const char *entry, unitptr icon, VyrFolderRow_ *folder);
/* The page kept in the circuit file of a directory-folder icon. */
void ManPageForLoadableIcon(const char *class_name, const char *folder);

void VyrSetManPage(unitptr page, int preserve);
void VyrExecManPage(void);
void VyrAuxiliaryDialog(unitptr dialog);

/* The Info command of notes. */
void VyrCmdInfo(const char *text, const char *html);

/* Manual-page (0x01) and example (0x02) flags of the definitions of
 * count folders from first, from the "man/cat3" and "man/examples"
 * directories of their package paths (relative ones below base); 0 for
 * an empty base, else 1. */
int VyrRegisterManpagesForFolders(int first, int count, const char *base);
int VyrRegisterExamplesForFolders(int first, int count, const char *base);
int VyrRegisterManpages(const char *base);
int VyrRegisterExamples(const char *base);

/* The manual page kept in an open circuit file ("#@MANPAGE" lines, or
 * the comment of a prog_unit's script), a new text, or null. */
char *VyrRetrieveManpage(FILE *stream);
/* Whether the stream, at a unit block, holds a prog_unit with a manual
 * page in its script's opening comment; from the block's header on for
 * HasProgManPage0. Both read on in the stream. */
int HasProgManPage(FILE *stream);
int HasProgManPage0(FILE *stream);
}

#endif

/* The Find command: matching texts by the search window's modes and the
 * walk through an icon tree in depth-first order. */
#ifndef VYR_FIND_COMMAND_H
#define VYR_FIND_COMMAND_H

#include <string>

#include "rux_all.h"

/* The search pattern with each "_" and "|" outside brackets turned into
 * "[_|]", so that a name and a label with its line breaks match alike. */
std::string VyrModifySearchPattern(const char *pattern);

extern "C" {

/* The match of pattern in text, or null; *length its length (0 when none).
 * lower null: forward from text to its end; else backward from text down
 * to lower. Mode 0 exact, 1 ignoring case, 2 with wildcards. */
const char *vyr_strstr(const char *text, const char *lower, const char *pattern, int mode,
                       int *length);
/* 1 when a begins with b ignoring case and b has at most n characters
 * (an empty b always); else 0. */
int strnequal1(const char *a, const char *b, int n);

/* The next and previous icon below root in depth-first order, or null;
 * wires and notes are passed over. */
unitptr NextIconUnit(unitptr icon, unitptr root);
unitptr PrevIconUnit(unitptr icon, unitptr root);
/* The icon's configuration dialog (0), creation dialog (1) or define
 * window (2), or null. */
unitptr GetDialogOf(unitptr icon, int which);
}

#endif

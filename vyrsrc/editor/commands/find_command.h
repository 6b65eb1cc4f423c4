/* The room commands/ owns the commands of the command menu: the menu unit
 * and its command pass, Load, Save, Clear, Find and the remake of all units.
 * They sit at the top of the rooms: a command may use every room below it,
 * and no room includes a header of this one.
 */
/* The Find command: matching texts by the search window's modes and the
 * walk through an icon tree in depth-first order. */
#ifndef VYR_FIND_COMMAND_H
#define VYR_FIND_COMMAND_H

#include <string>

#include "rux_all.h"

/* The search pattern with each "_" and "|" outside brackets turned into
 * "[_|]", so that a name and a label with its line breaks match alike. */
std::string VyrModifySearchPattern(const char *pattern);

/* The state of one Find command. */
struct SearchState {
    std::string pattern;      /* prepared by VyrModifySearchPattern            */
    std::string replacement;  /* the search window's second text               */
    int forward = 1;          /* 1 forward, 0 backward                         */
    int dialog_search = 0;    /* dialog entries rather than names and labels   */
    int mode = 0;             /* 0 exact, 1 ignore case, 2 wildcards           */
    int match_length = 0;     /* of the current match                          */
    unitptr icon = nullptr;   /* the current icon                              */
    unitptr dialog = nullptr; /* shown with the current match, or null         */
    unitptr snapshot = nullptr; /* the dialog's values when it was opened      */
    unitptr notice = nullptr; /* the box about unaccepted changes, or null     */
    int field = 0;            /* output field of the dialog holding the match  */
    int offset = 0;           /* of the match in that field's text             */
    unitptr root = nullptr;   /* where the walk stops; null: a new search      */
    int reopen = 1;           /* the dialog must be opened (again)             */
    int start = 1;            /* begin at the current icon itself              */
    int which = 0;            /* 0 configuration, 1 creation, 2 define window  */
};

namespace vyr {
/* The next icon whose name or label matches; the current icon afterwards. */
bool match_name_or_label(SearchState &state, bool in_circuit);
/* The next match in the dialogs' texts; check_only: only whether it lies in
 * the current dialog, nothing changed. */
bool match_dialog(SearchState &state, bool check_only);
void close_any_dialog(SearchState &state);
void set_jump_token(const SearchState &state);
} // namespace vyr

extern "C" {

extern const char *gpcSearch;

/* The next match of the search; the current icon, or null. */
unitptr VyrSearch(SearchState *state);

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

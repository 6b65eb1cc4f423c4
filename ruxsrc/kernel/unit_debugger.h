/* The unit debugger's process-wide state, shared by its prompt and command
 * modules, the freeing of unit records and the tests.
 *
 * Every entry names a valid unit: a unit record that is freed takes its
 * entries with it, so the table never holds a dangling unit. */
#ifndef RUX_UNIT_DEBUGGER_H
#define RUX_UNIT_DEBUGGER_H

#include <cstdio>
#include <string>

#include "rux_kernel.h"

namespace rux {

struct DbxContext {
    unitptr cur;                                     /* the unit the commands refer to          */
    FILE *in;                                        /* command input, NULL: standard input     */
    FILE *out;                                       /* command output, NULL: standard output   */
    int steps;                                       /* counted executions before the prompt    */
    int step_mode;                                   /* 1: units below cur count; 0: cur only   */
    int nentries;                                    /* entries in use                          */
    unitptr units[RUX_DBX_MAX_ENTRIES];              /* unit of each entry */
    char kinds[RUX_DBX_MAX_ENTRIES];                 /* b, B, w or W       */
    char cmds[RUX_DBX_MAX_ENTRIES][RUX_DBX_CMD_LEN]; /* run when it fires */
};

extern DbxContext sDbxContext;

/* The context's streams, standard input and output while none is set. */
FILE *dbx_in();
FILE *dbx_out();

/* Reads one blank-separated word of at most max characters from in. */
enum class WordRead {
    word,     /* *word holds it                                            */
    too_long, /* it was longer: consumed whole, *word holds its first max  */
    end,      /* the input ended before a word began                       */
};
WordRead read_word(FILE *in, size_t max, std::string *word);

/* Drops the entries of a unit whose record is being freed, and stops it
 * being the current unit. */
void forget_debugger_unit(unitptr u);

} // namespace rux

#endif

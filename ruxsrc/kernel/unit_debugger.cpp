/* The interactive unit debugger: its prompt, the table of break and watch
 * points, and running units under it with counted steps.
 *
 * A unit with entries carries the flag UNIT_DEBUGGER, which sends it
 * through exec's slow gate to the debugger whatever its trace level; the
 * flag goes with the unit's last entry. Under the debugger a unit runs its
 * own exec slot and then its whole queue through the debugger again, so
 * every unit below it is counted and may open the prompt. */
#include <cctype>
#include <climits>
#include <cstring>

#include "exec_walks.h"
#include "rux_kernel.h"
#include "unit_debugger.h"

namespace rux {

DbxContext sDbxContext;

FILE *dbx_in() { return sDbxContext.in != nullptr ? sDbxContext.in : stdin; }
FILE *dbx_out() { return sDbxContext.out != nullptr ? sDbxContext.out : stdout; }

WordRead read_word(FILE *in, size_t max, std::string *word) {
    word->clear();
    int c;
    do c = getc(in);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return WordRead::end;
    size_t length = 0;
    for (; c != EOF && !std::isspace(c); c = getc(in), ++length)
        if (length < max) word->push_back(static_cast<char>(c));
    /* The blank that ended the word stays read, as a scanf word leaves
     * nothing of its own behind. */
    return length > max ? WordRead::too_long : WordRead::word;
}

void forget_debugger_unit(unitptr u) {
    DbxContext &ctx = sDbxContext;
    for (int i = ctx.nentries - 1; i >= 0; --i)
        if (ctx.units[i] == u) del_ruxdbx_entry(i);
    if (ctx.cur == u) ctx.cur = nullptr;
}

} // namespace rux

namespace {

using rux::sDbxContext;

bool is_unit(unitptr u) { return u != nullptr && u->self == u; }

/* exec's way into the debugger. */
int run_under_debugger(unitptr u) { return ruxdbx_method(u, 0, nullptr); }

/* True when u lies strictly below host in the tree of units. */
bool lies_below(unitptr u, unitptr host) {
    if (host == nullptr) return false;
    for (unitptr h = u->host; h != nullptr; h = h->host)
        if (h == host) return true;
    return false;
}

/* Runs the commands of u's entries of the given kinds, in entry order. A
 * watch prints pins of the unit it watches, so each command runs with u
 * as the current unit; the user's current unit is kept. */
void fire_entries(unitptr u, const char *kinds) {
    rux::DbxContext &ctx = sDbxContext;
    for (int i = 0; i < ctx.nentries; ++i) {
        if (ctx.units[i] != u || std::strchr(kinds, ctx.kinds[i]) == nullptr) continue;
        /* A copy: the command may change the table it came from. */
        char command[RUX_DBX_CMD_LEN];
        std::memcpy(command, ctx.cmds[i], sizeof command);
        rux_printf("do %s\n", command);
        const unitptr current = ctx.cur;
        ctx.cur = u;
        do_ruxdbx_cmd(command);
        ctx.cur = current;
    }
}

} // namespace

extern "C" {

int ruxdbx(unitptr u) {
    if (!is_unit(u)) {
        error_msg(2, "ruxdbx", 1, nullptr);
        return 0;
    }
    rux::DbxContext &ctx = sDbxContext;
    ctx.in = stdin;
    ctx.out = stdout;
    ctx.cur = u;
    std::string word;
    for (;;) {
        rux_fprintf(ctx.out, "\nruxdbx>");
        fflush(ctx.out);
        const rux::WordRead got = rux::read_word(ctx.in, RUX_DBX_WORD_LEN - 1, &word);
        if (got == rux::WordRead::end) break;
        if (got == rux::WordRead::too_long) {
            rux_fprintf(ctx.out, "illegal command: %s\n", word.c_str());
            continue;
        }
        if (do_ruxdbx_cmd(word.c_str()) == 0) break;
    }
    fflush(ctx.out);
    return 1;
}

int ruxdbx_method(unitptr u, int method, void *arg) {
    if (!is_unit(u)) {
        error_msg(2, "ruxdbx_method", 1, nullptr);
        return 0;
    }
    rux::DbxContext &ctx = sDbxContext;
    fire_entries(u, "bw");
    rux_printf("method %d: unit %s steps: %d\n", method, u->name, ctx.steps);
    if ((u == ctx.cur || (ctx.step_mode == 1 && lies_below(u, ctx.cur))) && ctx.steps > INT_MIN)
        --ctx.steps;

    /* Results are not examined here: the user steps on whatever happens. */
    if (u->exec != nullptr) u->exec(u);
    for (unitptr s = u->first; s != nullptr; s = s->succ) ruxdbx_method(s, method, arg);

    fire_entries(u, "BW");
    if (ctx.steps == 0) ruxdbx(u);
    return 0;
}

int mk_ruxdbx_entry(unitptr u, int kind, const char *command) {
    rux::DbxContext &ctx = sDbxContext;
    if (ctx.nentries >= RUX_DBX_MAX_ENTRIES) return 0;
    if (kind == 0 || std::strchr("bBwW", kind) == nullptr) {
        rux_fprintf(rux::dbx_out(), "Error: illegal subcmd!\n");
        return 0;
    }
    if (!is_unit(u)) {
        error_msg(2, "mk_ruxdbx_entry", 1, nullptr);
        return 0;
    }
    const int i = ctx.nentries;
    ctx.units[i] = u;
    ctx.kinds[i] = static_cast<char>(kind);
    std::snprintf(ctx.cmds[i], sizeof ctx.cmds[i], "%s", command != nullptr ? command : "");
    ++ctx.nentries;
    ++u->dbx;
    u->flags |= UNIT_DEBUGGER;
    rux::unit_debugger_hook = run_under_debugger;
    return ctx.nentries;
}

int del_ruxdbx_entry(int i) {
    rux::DbxContext &ctx = sDbxContext;
    if (i < 0 || i >= ctx.nentries) return 0;
    unitptr u = ctx.units[i];
    if (--u->dbx <= 0) {
        u->dbx = 0;
        u->flags &= ~UNIT_DEBUGGER;
    }
    for (int k = i + 1; k < ctx.nentries; ++k) {
        ctx.units[k - 1] = ctx.units[k];
        ctx.kinds[k - 1] = ctx.kinds[k];
        std::memcpy(ctx.cmds[k - 1], ctx.cmds[k], sizeof ctx.cmds[k]);
    }
    --ctx.nentries;
    return 1;
}

} // extern "C"

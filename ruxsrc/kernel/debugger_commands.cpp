/* The commands of the unit debugger's prompt: the command word and what
 * each command letter does.
 *
 * A command word is [range] [":" range] letter with no blanks; a range is n
 * or n-m. Numbers that do not fit an int make the word illegal, and every
 * loop over fields, pins, entries or hosts is bounded by what exists, so no
 * word can run long or reach past a table. */
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rux_kernel.h"
#include "unit_debugger.h"

namespace {

using rux::dbx_out;
using rux::sDbxContext;

/* Printed unchanged; it names letters (L, c, t, f) that are no commands. */
const char kHelp[] =
    "?     display help info\n"
    "L     toggle logging\n"
    "u     display information about current unit\n"
    "U     display more information about current unit\n"
    "l     display list of subunits of current unit\n"
    "<n>u  change current unit to n-th subunit\n"
    "h     change current unit to its host unit\n"
    "<n>h  iterate h-command n times\n"
    "b     set break for entering current unit\n"
    "B     set break for leaving current unit\n"
    "w     set watch for entering current unit\n"
    "W     set watch for leaving current unit\n"
    "<n>b, <n>B, <n>w, <n>W  as b,B,w,W but referring to n-th subunit\n"
    "s     display status, i.e. all defined watch/break points\n"
    "<n>d  delete n-th break/watch point (<n> may be replaced by range)\n"
    "<n>n, <n>N execute n steps\n"
    "<n>c  iterate continue n timesi\n"
    "<n>t  set trace level to value n.\n"
    "r     run\n"
    "x     quit .rux_dbx\n"
    "<n.m>f display format for float values.\n"
    "<n>f   display format for int values.\n";

struct Range {
    bool given = false; /* the word had this range                         */
    int first = 0;
    int last = 0; /* equal to first for a single number              */
};

struct Command {
    Range r1;        /* before the ":"                                  */
    Range r2;        /* after the ":"                                   */
    char letter = 0; /* 0: the word was only ranges                     */
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool parse_number(const char *&p, const char *end, int *n) {
    if (p == end || !is_digit(*p)) return false;
    const auto [next, ec] = std::from_chars(p, end, *n);
    if (ec != std::errc()) return false;
    p = next;
    return true;
}

bool parse_range(const char *&p, const char *end, Range *r) {
    if (!parse_number(p, end, &r->first)) return false;
    r->last = r->first;
    if (p != end && *p == '-') {
        ++p;
        if (!parse_number(p, end, &r->last)) return false;
    }
    r->given = true;
    return true;
}

bool parse_command(std::string_view word, Command *c) {
    const char *p = word.data();
    const char *end = p + word.size();
    if (p != end && is_digit(*p) && !parse_range(p, end, &c->r1)) return false;
    if (p != end && *p == ':') {
        ++p;
        if (!parse_range(p, end, &c->r2)) return false;
    }
    if (p == end) return true;
    c->letter = *p++;
    return p == end;
}

/* Commands; each returns 0 when the prompt is to be left, else 1. */
using Action = int (*)(const Command &c, unitptr cur);

int show_help(const Command &, unitptr) {
    rux_fprintf(dbx_out(), "%s", kHelp);
    return 1;
}

int set_break(const Command &c, unitptr cur) {
    if (mk_ruxdbx_entry(cur, c.letter, "1n") > 0)
        rux_fprintf(dbx_out(), "setting break for unit %s\n", cur->name);
    return 1;
}

int set_watch(const Command &c, unitptr cur) {
    FILE *out = dbx_out();
    rux_fprintf(out, "enter subcommand: ");
    fflush(out);
    std::string word;
    Command sub;
    if (rux::read_word(rux::dbx_in(), RUX_DBX_CMD_LEN - 1, &word) != rux::WordRead::word ||
        !parse_command(word, &sub) || (sub.letter != 'i' && sub.letter != 'o')) {
        rux_fprintf(out, "illegal subcommand!\n");
        return 1;
    }
    if (mk_ruxdbx_entry(cur, c.letter, word.c_str()) > 0)
        rux_fprintf(out, "setting watch for unit %s\n", cur->name);
    return 1;
}

int list_entries(const Command &, unitptr) {
    const rux::DbxContext &ctx = sDbxContext;
    FILE *out = dbx_out();
    if (ctx.nentries == 0) {
        rux_fprintf(out, "\n -- no entries -- \n");
        return 1;
    }
    rux_fprintf(out, "\nStatus:\n");
    for (int i = 0; i < ctx.nentries; ++i)
        rux_fprintf(out, "[%d]: %c %s (unit %s)\n", i, ctx.kinds[i], ctx.cmds[i],
                    ctx.units[i]->name);
    return 1;
}

int delete_entries(const Command &c, unitptr cur) {
    /* From the last down, so that the numbers stay those of the listing. */
    const int first = c.r1.given ? c.r1.first : 0;
    const int last = std::min(c.r1.given ? c.r1.last : 0, sDbxContext.nentries - 1);
    for (int i = last; i >= first; --i) del_ruxdbx_entry(i);
    return list_entries(c, cur);
}

int describe_or_enter(const Command &c, unitptr cur) {
    if (!c.r1.given) {
        describe_unit(cur, 2);
        return 1;
    }
    unitptr s = cur->first;
    for (int k = 0; s != nullptr && k < c.r1.first; ++k) s = s->succ;
    if (s != nullptr)
        sDbxContext.cur = s;
    else
        rux_fprintf(dbx_out(), "specified subunit %d not found!\n", c.r1.first);
    rux_fprintf(dbx_out(), "changed to unit %s\n", sDbxContext.cur->name);
    return 1;
}

int describe_more(const Command &, unitptr cur) {
    describe_unit(cur, 3);
    return 1;
}

int list_subunits(const Command &, unitptr cur) {
    FILE *out = dbx_out();
    if (cur->first == nullptr) {
        rux_fprintf(out, "unit %s has no subunits.\n", cur->name);
        return 1;
    }
    rux_fprintf(out, "subunits of unit %s:\n", cur->name);
    int k = 0;
    for (unitptr s = cur->first; s != nullptr; s = s->succ)
        rux_fprintf(out, "  [%3d] %s\n", k++, s->name);
    return 1;
}

int go_up(const Command &c, unitptr cur) {
    const int times = c.r1.given ? c.r1.first : 1;
    for (int k = 0; k < times && cur != ROOT && cur->host != nullptr; ++k) cur = cur->host;
    sDbxContext.cur = cur;
    rux_fprintf(dbx_out(), "changed to unit %s\n", cur->name);
    return 1;
}

/* Element j of a pin's data as a number; false when it holds none there. */
bool element_of(pin *p, int64_t j, double *value) {
    if (p == nullptr || p->adr == nullptr || j < 0 || j >= dim_of_p(p)) return false;
    switch (t_of_p(p)) {
        case 's':
        case 'f':
            *value = static_cast<const float *>(p->adr)[j];
            return true;
        case 'i':
            *value = static_cast<const int32_t *>(p->adr)[j];
            return true;
        case 'c':
            *value = static_cast<const unsigned char *>(p->adr)[j];
            return true;
        default:
            return false; /* texts and void data are not numbers */
    }
}

/* The i and o commands: side is 'X' for inputs and 'Y' for outputs. A
 * packed field's "pins" are the elements of its one vector pin. */
int print_pins(const Command &c, field **fields, int count, char side) {
    if (fields == nullptr) return 1;
    FILE *out = dbx_out();
    const int64_t first = c.r1.given ? c.r1.first : 0;
    const int64_t last = std::min<int64_t>(c.r1.given ? c.r1.last : 0, int64_t{count} - 1);
    for (int64_t k = first; k <= last; ++k) {
        field *f = fields[k];
        if (f == nullptr || f->p == nullptr) continue;
        const bool packed = f->dim < 0;
        int64_t n = f->np;
        if (packed) n = f->np > 0 ? std::min(-int64_t{f->dim}, int64_t{dim_of_p(f->p[0])}) : 0;
        int64_t lo = 0;
        int64_t hi = n - 1;
        if (c.r2.given) {
            lo = int64_t{c.r2.first} + 1;
            hi = std::min(hi, int64_t{c.r2.last});
        }
        for (int64_t j = lo; j <= hi; ++j) {
            double v;
            if (!(packed ? element_of(f->p[0], j, &v) : element_of(f->p[j], 0, &v))) continue;
            rux_fprintf(out, packed ? "%cP[%d][%d] = %f\n" : " %c[%d][%d] = %f\n", side,
                        static_cast<int>(k), static_cast<int>(j), v);
        }
    }
    return 1;
}

int print_inputs(const Command &c, unitptr cur) { return print_pins(c, cur->inp, cur->ninp, 'X'); }
int print_outputs(const Command &c, unitptr cur) { return print_pins(c, cur->out, cur->nout, 'Y'); }

int step(const Command &c, unitptr) {
    rux::DbxContext &ctx = sDbxContext;
    ctx.steps = c.r1.given ? c.r1.first : 1;
    ctx.step_mode = c.letter == 'n' ? 1 : 0;
    rux_printf("%d steps:\n", ctx.steps);
    return 0;
}

int leave(const Command &, unitptr) { return 0; }

struct CommandRow {
    char letter;
    bool needs_unit; /* refers to the current unit                        */
    Action run;
};

const CommandRow kCommands[] = {
    {'?', false, show_help},        /* the help text                      */
    {'b', true, set_break},         /* break on entering                  */
    {'B', true, set_break},         /* break on leaving                   */
    {'w', true, set_watch},         /* watch on entering                  */
    {'W', true, set_watch},         /* watch on leaving                   */
    {'d', false, delete_entries},   /* delete entries, then list them     */
    {'s', false, list_entries},     /* list the entries                   */
    {'u', true, describe_or_enter}, /* describe, or enter the n-th subunit */
    {'U', true, describe_more},     /* describe with the pins             */
    {'l', true, list_subunits},     /* list the subunits                  */
    {'h', true, go_up},             /* up to the host, n times            */
    {'i', true, print_inputs},      /* input pins                         */
    {'o', true, print_outputs},     /* output pins                        */
    {'n', false, step},             /* n steps, units below count too     */
    {'N', false, step},             /* n steps of the current unit only   */
    {'r', false, leave},            /* run                                */
    {'x', false, leave},            /* quit the prompt                    */
};

} // namespace

extern "C" {

int do_ruxdbx_cmd(const char *text) {
    if (text == nullptr) return 1;
    Command c;
    const bool parsed = parse_command(text, &c);
    if (parsed && c.letter == 0) return 1;
    /* Only the letters of the table are commands; the help text names
     * more than these. */
    const CommandRow *row = nullptr;
    for (const CommandRow &r : kCommands)
        if (r.letter == c.letter) row = &r;
    if (!parsed || row == nullptr) {
        rux_fprintf(dbx_out(), "illegal command: %s\n", text);
        return 1;
    }
    unitptr cur = sDbxContext.cur;
    if (row->needs_unit && (cur == nullptr || cur->self != cur)) {
        rux_error("%S: no current unit!\n", "do_ruxdbx_cmd");
        return 1;
    }
    return row->run(c, cur);
}

} // extern "C"

/* Builds a small tree of units, as a generated program would, prints each
 * unit's name and field formats, and removes the tree again. */
#include <stdlib.h>

#include "rux_all.h"

static void print_fields(const char *side, field **fields, int count) {
    int k;
    for (k = 0; k < count; ++k) {
        /* The format string is heap memory that this caller must free; free accepts NULL, so the
           "?" case needs no branch of its own. */
        char *fmt = fmt_of_f(fields[k]);
        printf("    %s[%d] = %s\n", side, k, fmt != NULL ? fmt : "?");
        free(fmt);
    }
}

static void print_tree(unitptr u, int depth) {
    unitptr s;
    /* The width argument pads an empty string, so depth 2 indents by four spaces and depth 0 by
       none. */
    printf("%*sunit %s (%s)\n", 2 * depth, "", u->name,
           is_container_unit(u) ? "container" : "primitive");
    print_fields("inp", u->inp, u->ninp);
    print_fields("out", u->out, u->nout);
    /* Children follow their parent's fields, in queue order from first along succ; a unit without
       subunits ends the recursion. */
    for (s = u->first; s != NULL; s = s->succ) print_tree(s, depth + 1);
}

int main(void) {
    unitptr box, source, sink;
    int failures = 0;

    init_rux();
    box = void_unit(RUX_INP, 3, RUX_OUT, RUX_FLOAT, 10, RUX_HOST, ROOT);
    source = primitive_unit(RUX_INP, RUX_FLOAT, 10, RUX_SCALAR, 2, RUX_INP, RUX_STRING, 80, RUX_OUT,
                            1, RUX_HOST, box);
    sink = primitive_unit2(1, "s2-f10", 1, "t", box);
    if (box == NULL || source == NULL || sink == NULL) return 1;
    label(box, "box");
    name_unit(source, "source");
    name_unit(sink, "sink");

    print_tree(box, 0);
    describe_queue(box);

    if (remove_unit(box) != 0) ++failures;
    /* Only box was removed explicitly, so this checks that its subunit source went with it. */
    if (!is_not_unit(source)) ++failures;
    printf("tree removed: %s\n", ROOT->first == NULL && failures == 0 ? "yes" : "no");
    rux_fini();
    return failures;
}

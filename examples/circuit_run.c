/* Runs a small circuit built in code: a unit doubles its input, a container
 * feeds it and collects the result through joins, the data of the tree are
 * saved to a compressed data file and loaded into a fresh copy. */
#include <stdlib.h>

#include "rux_all.h"

/* y = 2x from the unit's four scalar inputs into its packed output vector. */
static int exec_double(unitptr u) {
    float *y = (float *)u->out[0]->p[0]->adr;
    int k;
    for (k = 0; k < 4; ++k) y[k] = 2.0f * *(float *)u->inp[0]->p[k]->adr;
    return 0;
}

static unitptr make_circuit(void) {
    unitptr box = void_unit(RUX_INP, 4, RUX_OUT, -4, RUX_HOST, ROOT);
    unitptr twice = primitive_unit(RUX_INP, 4, RUX_OUT, -4, RUX_HOST, box);
    if (box == NULL || twice == NULL) return NULL;
    twice->exec = exec_double;
    label(box, "box");
    name_unit(twice, "twice");
    /* container input -> subunit input, subunit output -> container output */
    if (joinfields(box, twice, in_0, in_0) < 0 || joinfields(twice, box, out_0, out_0) < 0)
        return NULL;
    return box;
}

static void print_vector(const char *what, const float *v) {
    printf("%s: %g %g %g %g\n", what, v[0], v[1], v[2], v[3]);
}

static void print_inputs(const char *what, unitptr u) {
    float v[4];
    int k;
    for (k = 0; k < 4; ++k) v[k] = *(float *)u->inp[0]->p[k]->adr;
    print_vector(what, v);
}

int main(void) {
    unitptr box, copy;
    FILE *fp;
    int pipe_flag = 0, k, failures = 0;
    const char *name = "circuit_run_data.rux";

    init_rux();
    box = make_circuit();
    if (box == NULL) return 1;
    for (k = 0; k < 4; ++k) *(float *)box->inp[0]->p[k]->adr = (float)(k + 1);
    if (exec_unit(box) < 0) ++failures;
    print_inputs("input ", box);
    print_vector("output", (const float *)box->out[0]->p[0]->adr);

    /* The caller asks for a compressed data file through the pipe flag. */
    pipe_flag = COMPRESS_ON;
    fp = rux_fopen1(name, "w", &pipe_flag);
    if (fp == NULL || save_unit(fp, box) < 0) ++failures;
    if (fp != NULL) rux_fclose1(fp, pipe_flag);

    copy = make_circuit();
    pipe_flag = 0;
    fp = rux_fopen1(name, "r", &pipe_flag);
    if (copy == NULL || fp == NULL || load_unit(fp, copy) < 0) ++failures;
    if (fp != NULL) rux_fclose1(fp, pipe_flag);
    if (copy != NULL) {
        exec_unit(copy);
        print_inputs("loaded input", copy);
        print_vector("run again   ", (const float *)copy->out[0]->p[0]->adr);
        for (k = 0; k < 4; ++k)
            if (((const float *)copy->out[0]->p[0]->adr)[k] != 2.0f * (float)(k + 1)) ++failures;
    }
    printf("circuit ran and reloaded: %s\n", failures == 0 ? "yes" : "no");
    remove_unit(box);
    if (copy != NULL) remove_unit(copy);
    remove("circuit_run_data.rux.gz"); /* the compressed name gzip wrote */
    rux_fini();
    return failures;
}

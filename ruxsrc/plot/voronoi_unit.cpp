/* The voronoi_unit: an operator that hands every pair of neighbouring
 * points, with the edge between their cells, to the units that follow it.
 *
 * The unit's vqueue holds a pointer to its voronoi_data, freed with the
 * block. Neighbour records live only during one exec. The unit being run is
 * kept per thread, so units in different thread boxes do not meet. */
#include <climits>
#include <cstdlib>
#include <cstring>

#include "voronoi_internal.h"

extern "C" {
__thread unitptr guVoronoiUnit = nullptr;
}

namespace {

constexpr const char *kName = "voronoi_unit";
constexpr int kOutputFields = 6;

voronoi_data *record_of(unitptr u) {
    if (u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<voronoi_data **>(u->vq->data);
}

void write_pair(unitptr u, int index, float a, float b) {
    if (index >= u->nout) return;
    field *f = u->out[index];
    if (f->np < 2) return;
    *static_cast<float *>(f->p[0]->adr) = a;
    *static_cast<float *>(f->p[1]->adr) = b;
}

void write_outputs_and_run_operands(float xk, float yk, int k, float xj, float yj, int j, float ax,
                                    float ay, int clip_a, float bx, float by, int clip_b) {
    unitptr u = guVoronoiUnit;
    if (u == nullptr || u->self != u) return;
    write_pair(u, 0, static_cast<float>(k), static_cast<float>(j));
    write_pair(u, 1, xk, yk);
    write_pair(u, 2, xj, yj);
    write_pair(u, 3, ax, ay);
    write_pair(u, 4, bx, by);
    write_pair(u, 5, static_cast<float>(clip_a), static_cast<float>(clip_b));
    unitptr s = u->succ;
    for (int i = 0; i < u->nops && s != nullptr; ++i, s = s->succ) {
        s->flags &= ~UNIT_SKIP_EXEC;
        exec_unit(s);
        s->flags |= UNIT_SKIP_EXEC;
    }
}

/* The operands are run only by the unit: the queue walk passes them over
 * even after an exec that found no pair. */
void keep_operands_for_the_unit(unitptr u) {
    unitptr s = u->succ;
    for (int i = 0; i < u->nops && s != nullptr; ++i, s = s->succ) s->flags |= UNIT_SKIP_EXEC;
}

/* Reads "%W" (weights) and "%D" (pairs from both sides) from the options. */
void read_options(const char *options, bool *weights, bool *all) {
    *weights = *all = false;
    const char *at = options;
    while (at != nullptr && *at != '\0') {
        at = rux_options(at, "WD", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr) break;
        if (*at == 'W') *weights = true;
        if (*at == 'D') *all = true;
        ++at;
    }
}

} // namespace

extern "C" {

RuxVoronoiCallback gpVoronoiFunct = write_outputs_and_run_operands;

unitptr voronoi_unit(int operands, int count, char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    bool weights = false, all = false;
    read_options(options, &weights, &all);
    const int dim = weights ? 3 : 2;
    if (count == INT_MIN || std::abs(count) > INT_MAX / dim) {
        error_msg(2, kName, 2, nullptr);
        return nullptr;
    }
    const int n = std::abs(count);
    int inputs[3] = {2, n > 0 ? -n * dim : 0, 1};
    int outputs[kOutputFields + 1] = {kOutputFields, 2, 2, 2, 2, 2, 2};
    unitptr u = primitive_unit1(inputs, outputs, host);
    if (u == nullptr) {
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    rux_init_ctlpin(u, 1, 0);
    auto *data = static_cast<voronoi_data *>(calloc(1, sizeof(voronoi_data)));
    if (data != nullptr) {
        data->n = n;
        data->dim = dim;
        data->all = all ? 1 : 0;
        data->lists =
            n > 0 ? static_cast<cell_neighbor **>(calloc(n, sizeof(cell_neighbor *))) : nullptr;
    }
    if (data == nullptr || (n > 0 && data->lists == nullptr) ||
        v_put(u, sizeof data, &data) == nullptr) {
        if (data != nullptr) free(data->lists);
        free(data);
        remove_unit(u);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    u->vq->own = -1; /* the block holds the record's address: both go together */
    u->exec = exec_voronoi_unit;
    u->remove = remove_voronoi_unit;
    u->adapt = adapt_voronoi_unit;
    u->ctrl = ctrl_voronoi_unit;
    u->load = load_voronoi_unit;
    u->save = save_voronoi_unit;
    u->nops = operands;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, kName);
    return u;
}

int exec_voronoi_unit(unitptr u) {
    if (is_not_unit(u)) {
        error_msg(2, "exec_voronoi_unit", 1, nullptr);
        return -1;
    }
    if (u->ctl != nullptr && *u->ctl == 0.0f) {
        rux_disable_operands_of(u);
        return 0;
    }
    voronoi_data *data = record_of(u);
    if (data == nullptr || data->n == 0) {
        keep_operands_for_the_unit(u);
        return 0;
    }
    pin *in = u->inp[0]->p[0];
    if (in->adr == nullptr || t_of_p(in) != 'f' ||
        dim_of_p(in) < static_cast<long long>(data->n) * data->dim) {
        rux_error("%S: the point input does not hold %d points!\n", "exec_voronoi_unit", data->n);
        return -1;
    }
    unitptr outer = guVoronoiUnit;
    guVoronoiUnit = u;
    const int made = find_cell_neigbors(data->n, data->all, data->dim,
                                        static_cast<float *>(in->adr), data->lists, gpVoronoiFunct);
    free_cell_neigbors(data->lists, data->n);
    guVoronoiUnit = outer;
    keep_operands_for_the_unit(u);
    return made < 0 ? -1 : 0;
}

int remove_voronoi_unit(unitptr u) {
    if (is_not_unit(u)) {
        error_msg(2, "remove_voronoi_unit", 1, nullptr);
        return -1;
    }
    voronoi_data *data = record_of(u);
    if (data != nullptr) {
        free_cell_neigbors(data->lists, data->n);
        free(data->lists);
        data->lists = nullptr;
    }
    return rux_remove0(u);
}

int adapt_voronoi_unit(unitptr) { return 0; }

int ctrl_voronoi_unit(int, unitptr) { return 0; }

int load_voronoi_unit(FILE *fp, unitptr u) { return ivread(fp, FFMT, u); }

int save_voronoi_unit(FILE *fp, unitptr u) { return ivwrite(fp, FFMT, u); }

} // extern "C"

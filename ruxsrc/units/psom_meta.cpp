/* Meta maps: a map whose input vector holds all weights of a task map
 * followed by context values, trained with task weights learned in known
 * contexts and recalled for a new context.
 *
 * The context arrays hold the meta map's components after the task
 * weights: meta iXdim minus the task's nodes * iXdim values. */
#include <cstring>
#include <string>

#include "psom_internal.h"

using namespace rux::psom;

namespace {

/* The task's weight count; -1 when either unit is no map. */
int task_weights(unitptr task) {
    // Leaves the task as the current map. Callers rely on this and read g.weights or the task's
    // dimensions directly afterwards, before they select the meta map.
    if (setCurrPsom_test(task) != 0) return -1;
    return g.nodes * g.iXdim;
}

// A trace file also turns on the console output. When the trace is stdout the second write is left
// out, which avoids a double line.
void trace_both(const std::string &text) {
    FILE *tr = trace();
    if (TRACE_ON || tr != nullptr) rux_printf("%s", text.c_str());
    if (tr != nullptr && tr != stdout) fputs(text.c_str(), tr);
}

} // namespace

extern "C" {

// Prepares the meta map for training, weighting only the context in its distance. The last nLast
// components are context that is stored but not used for matching. Returns the meta map's node
// count, or -1.
int setupMetaPsom(unitptr meta, unitptr task, int nLast) {
    if (meta == nullptr) {
        rux_warning("WARNING: setupMetaPsom() NO metaPsom present!");
        return -1;
    }
    int nw = task_weights(task);
    if (nw < 0 || setCurrPsom_test(meta) != 0) return -1;
    const int E = g.iXdim - nw;
    // At least one component must keep a weight of 1, so the context has to be longer than nLast.
    // This also refuses a meta map smaller than the task's weights when nLast is 0 or more.
    if (E <= nLast) {
        report("ERROR: setupMetaPsom(%s) xDim too small!", meta->name);
        return -1;
    }
    // With iXdim 40, 36 task weights and nLast 1, components 36 to 38 get 1 and all others 0.
    for (int k = 0; k < g.iXdim; ++k) in(kInZ, k) = k < nw || k >= g.iXdim - nLast ? 0.0f : 1.0f;
    psomUpdateStrByIn();
    in(kInPar, 2) = 200;
    ctrl_unit(INIT, meta);
    setCurrPsom(meta);
    char *z = psomConvZ2Str(meta, nullptr, "01");
    // The task is made current only to read its size for the message; the meta map must be current
    // again for g.iXdim and the result.
    setCurrPsom(task);
    int task_nodes = g.nodes, task_x = g.iXdim;
    setCurrPsom(meta);
    char line[400];
    snprintf(line, sizeof line, "# setupMeta %s[%s] (%d*[%d]+%d=%d) %s\n", meta->name, task->name,
             task_nodes, task_x, E, g.iXdim, z);
    free(z);
    trace_both(line);
    return g.nodes;
}

// Presents one example: the task's present weights followed by the context, which must hold meta
// iXdim minus nw values.
int trainMetaPsom(unitptr meta, unitptr task, const float *context) {
    int nw = task_weights(task);
    if (nw < 0 || context == nullptr) return -1;
    // Taken while the task is current. The pointer still addresses the task's weights after the
    // meta map is selected.
    const float *w = g.weights;
    if (setCurrPsom_test(meta) != 0) return -1;
    // The mode is positive once the meta map is loaded, so further examples are refused.
    // recallMetaPsom makes the opposite test.
    if (g.iMode > 0) {
        report("ERROR: trainMetaPsom(%s,,) attempt to overload!", meta->name);
        return -1;
    }
    if (g.iXdim < nw) return -1;
    for (int k = 0; k < g.iXdim; ++k) in(kInX, k) = k < nw ? w[k] : context[k - nw];
    if (FILE *tr = trace()) {
        // Numbers the examples from the mode: with 9 nodes, modes -8 to 0 give 0 to 8.
        fprintf(tr, "# %d trainMetaPsom:", g.nodes + g.iMode - 1);
        for (int k = 0; k < g.iXdim; ++k) fprintf(tr, " %g", in(kInX, k));
        fprintf(tr, "\n");
    }
    adapt_unit(meta);
    return 0;
}

// Overwrites the task's weights with those the meta map yields for the context, and leaves the
// task current.
int recallMetaPsom(unitptr meta, unitptr task, const float *context) {
    int nw = task_weights(task);
    if (nw < 0 || context == nullptr) return -1;
    float *w = g.weights;
    if (setCurrPsom_test(meta) != 0) return -1;
    if (g.iMode <= 0) {
        report("ERROR: recallMetaPsom(%s,,) not fully loaded %d!", meta->name, g.iMode);
        return -1;
    }
    if (g.iXdim < nw) return -1;
    FILE *tr = trace();
    if (tr != nullptr) fprintf(tr, "# recallMetaPsom-exec(%s) start\n", meta->name);
    // Only the context inputs are set. The inputs before them keep their old values, which carry
    // no weight after setupMetaPsom.
    for (int k = nw; k < g.iXdim; ++k) in(kInX, k) = context[k - nw];
    exec_unit(meta);
    setCurrPsom(meta);
    for (int k = 0; k < nw; ++k) w[k] = out(kOutX, k);
    if (tr != nullptr) {
        fprintf(tr, "# recallMetaPsom-end %s loading %s:", meta->name, task->name);
        for (int k = 0; k < g.iXdim; ++k) fprintf(tr, " %g", out(kOutX, k));
        fprintf(tr, "\n");
    }
    // out() addresses the current map, so the task must be selected before its status pin is set.
    setCurrPsom(task);
    out(kOutStat, 4) = -1;
    return 0;
}

// Copies the meta map's present outputs into the task without executing it, so the meta map must
// have been executed for the wanted input before. Returns the number of weights copied.
int cpMetaPsom2Tpsom(FILE *fp, unitptr task, unitptr meta) {
    int nw = task_weights(task);
    if (nw < 0) return -1;
    float *w = g.weights;
    if (setCurrPsom_test(meta) != 0) return -1;
    if (g.iMode <= 0) {
        report("ERROR: cpMetaPsom2Tpsom(,%s) not fully loaded %d!", meta->name, g.iMode);
        return -1;
    }
    if (g.iXdim < nw) return -1;
    for (int k = 0; k < nw; ++k) w[k] = out(kOutX, k);
    if (fp != nullptr) {
        fprintf(fp, "##cpMetaPsom2Tpsom(%s<<%s:0..%d)-all[%d]=", task->name, meta->name, nw,
                g.iXdim);
        for (int k = 0; k < g.iXdim; ++k) fprintf(fp, " %g", out(kOutX, k));
        fprintf(fp, "\n");
    }
    if (FILE *tr = trace())
        fprintf(tr, "##cpMetaPsom2Tpsom(%s<<%s:0..%d) \n", task->name, meta->name, nw);
    setCurrPsom(task);
    out(kOutStat, 4) = -1;
    return nw;
}

int checkMetaPsom2Tpsom(char *text, unitptr task, unitptr meta) {
    int nw = task_weights(task);
    if (nw < 0) return -1;
    const int task_nodes = g.nodes, task_x = g.iXdim;
    if (setCurrPsom_test(meta) != 0) return -1;
    const int F = g.iXdim - nw;
    int nonzero = 0;
    for (int k = 0; k < g.iXdim; ++k) nonzero += in(kInZ, k) != 0;
    // The weights are changed only if every component still has a nonzero one and there is context
    // to match on. A selection that already contains a zero is kept.
    bool set = F >= 1 && nonzero == g.iXdim;
    if (set) {
        for (int k = 0; k < g.iXdim; ++k) in(kInZ, k) = k < g.iXdim - F ? 0.0f : 1.0f;
        psomUpdateStrByIn();
    }
    char line[400];
    snprintf(line, sizeof line,
             "checkMetaPsom2Tpsom(%s:%d*%d=%d < %s:%d) %d components %s (Z_in %s set)", task->name,
             task_nodes, task_x, nw, meta->name, g.iXdim, F, F < 0 ? "MISSING!" : "free",
             set ? "" : "NOT");
    if (text != nullptr) strcpy(text, line);
    if (FILE *tr = trace()) fprintf(tr, "# %s\n", line);
    // The number of components beyond the task's weights: 40 against 36 gives 4, and a negative
    // result says how many are lacking.
    return F;
}

} // extern "C"

/* The switch_op operator: runs the operands whose case labels match its input, else a default.
 *
 * The labels are fixed at creation: all integers make a numeric switch over
 * a scalar input, anything else a text switch over a text input. Label i
 * belongs to the (i+1)-th successor; with a positive label count one more
 * successor is the default. Only skip-next-exec is used, so the host still
 * adapts and controls the operands in its own passes. */
#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace {

const char *const kBadLabel = "error in case label %d (null or max length of 100 exceeded)\n";

/* The case record, kept in the unit's vqueue by its address. */
struct SwitchCases {
    std::vector<std::string> labels; /* the texts, string mode              */
    std::vector<float> values;       /* the labels as numbers, numeric mode */
    int n;                           /* signed label count of creation      */
    int mode;                        /* RUX_SCALAR or RUX_STRING            */
};

SwitchCases *cases_of(unitptr u) {
    u->vcur = u->vq;
    auto *slot = static_cast<SwitchCases **>(vp_get(u));
    return slot != nullptr ? *slot : nullptr;
}

int label_count(const SwitchCases &c) { return rux::operand_count(c.n); }

/* Does the unit's input equal case label i. */
bool matches(unitptr u, const SwitchCases &c, int i) {
    pin *p = u->ninp > 0 && u->inp[0]->np > 0 ? u->inp[0]->p[0] : nullptr;
    if (p == nullptr) return false;
    if (c.mode == RUX_SCALAR)
        return p->adr != nullptr && *static_cast<const float *>(p->adr) == c.values[i];
    /* A text pin without a buffer holds the empty text. */
    const char *text = p->adr != nullptr ? static_cast<const char *>(p->adr) : "";
    return std::strcmp(text, c.labels[i].c_str()) == 0;
}

} // namespace

extern "C" {

int exec_switch_op(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    const SwitchCases *c = cases_of(u);
    if (c == nullptr) return 0;
    /* A cancelled thread leaves the operands as a finished switch does. */
    rux::OperandMarks marks(u->succ, u->nops, UNIT_SKIP_EXEC);
    const int labels = label_count(*c);
    bool matched = false;
    unitptr s = u->succ;
    for (int i = 0; i < labels && s != nullptr; ++i, s = s->succ) {
        if (matches(u, *c, i)) {
            matched = true;
            pthread_testcancel();
            s->flags &= ~UNIT_SKIP_EXEC;
            if (exec_unit(s) == RUX_RC_STOP_OK) {
                s->flags |= UNIT_SKIP_EXEC;
                marks.dismiss();
                return RUX_RC_STOP_OK;
            }
        }
        s->flags |= UNIT_SKIP_EXEC;
    }
    if (c->n <= 0 || s == nullptr) return 0;
    if (matched) {
        s->flags |= UNIT_SKIP_EXEC;
        return 0;
    }
    s->flags &= ~UNIT_SKIP_EXEC;
    const int r = exec_unit(s);
    s->flags |= UNIT_SKIP_EXEC;
    return r == RUX_RC_STOP_OK ? RUX_RC_STOP_OK : 0;
}

int remove_switch_op(unitptr u) {
    if (!rux::is_unit(u)) return 0;
    delete cases_of(u);
    return DELETE_DEFAULT(u);
}

int rux_is_switch_op_unit(unitptr u) {
    return rux::is_unit(u) && u->exec == exec_switch_op ? 1 : 0;
}

unitptr switch_op(int n, const char **labels, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "switch_op", 3, nullptr);
        return nullptr;
    }
    if (n == 0 || n == INT32_MIN || n == INT32_MAX) {
        error_msg(2, "switch_op", 1, nullptr);
        return nullptr;
    }
    if (labels == nullptr) {
        error_msg(2, "switch_op", 2, nullptr);
        return nullptr;
    }
    const int count = rux::operand_count(n);
    bool numeric = true;
    for (int i = 0; i < count; ++i) {
        if (labels[i] == nullptr ||
            strnlen(labels[i], RUX_MAX_CASE_LABEL + 1) > RUX_MAX_CASE_LABEL) {
            error_msg(1, "switch_op", i, kBadLabel);
            return nullptr;
        }
        numeric = numeric && isIntNum(labels[i]);
    }

    auto *cases = new SwitchCases{{}, {}, n, numeric ? RUX_SCALAR : RUX_STRING};
    for (int i = 0; i < count; ++i) {
        if (numeric)
            cases->values.push_back(static_cast<float>(std::strtod(labels[i], nullptr)));
        else
            cases->labels.emplace_back(labels[i]);
    }
    unitptr u = numeric ? primitive_unit(1, 1, 0, host)
                        : primitive_unit(RUX_INP, RUX_STRING, 0, RUX_HOST, host);
    if (u == nullptr || v_put(u, sizeof cases, &cases) == nullptr) {
        if (u != nullptr) remove_unit(u);
        delete cases;
        error_msg(30, "switch_op", 1, nullptr);
        return nullptr;
    }
    u->nops = n > 0 ? n + 1 : count;
    u->exec = exec_switch_op;
    u->remove = remove_switch_op;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "switch_op");
    return u;
}

} // extern "C"

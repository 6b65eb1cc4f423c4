/* The ctrl operator: applies a list of responses (exec, adapt or ctrl modes) to a range of neighbours when one of its trigger modes arrives; and the ctrl-mode names.
 *
 * The operands are the n units at positions pos .. pos+n-1 relative to the
 * operator in its host's queue (0 is the operator itself), those that exist.
 * The range may include the operator: while it walks, the operator answers
 * the kinds of call that could bring it back into itself with nothing, and
 * it is itself again on every way out, a cancelled thread's unwinding too.
 * Only exceptions of the operands end a walk; their other results stay with
 * the kernel's own reports. */
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace {

/* Ctrl-mode names: one row per name, synonyms as rows of their own. */
struct ModeName {
    const char *name;
    int code;
};
const ModeName kModeNames[] = {
    {"EXEC", EXEC},                 /* run the unit                       */
    {"ADAPT", ADAPT},               /* adapt the unit                     */
    {"I_RND", I_RND},               /* uniform random initialisation      */
    {"I_UNIFORM", I_UNIFORM},       /* the same                           */
    {"I_NOR", I_NOR},               /* normalised random initialisation   */
    {"I_ZERO", I_ZERO},             /* zero initialisation                */
    {"I_USER", I_USER},             /* the user's initialisation          */
    {"I_OPEN", I_OPEN},             /* open                               */
    {"I_CLOSE", I_CLOSE},           /* close                              */
    {"INIT", INIT},                 /* initialise                         */
    {"W_REDRAW", W_REDRAW},         /* redraw the window                  */
    {"W_CLEAR", W_CLEAR},           /* clear the window                   */
    {"W_RESCL", W_RESCL},           /* rescale both axes                  */
    {"W_XRESCL", W_XRESCL},         /* rescale x                          */
    {"W_YRESCL", W_YRESCL},         /* rescale y                          */
    {"W_RESTORE", W_RESTORE},       /* restore the window                 */
    {"W_CLOSE", W_CLOSE},           /* close the window                   */
    {"W_OPEN", W_OPEN},             /* open the window                    */
    {"W_PENUP", W_PENUP},           /* lift the pen                       */
    {"W_PENDOWN", W_PENDOWN},       /* lower the pen                      */
    {"RESET", RESET},               /* reset                              */
    {"REQUEUED", REQUEUED},         /* the unit was queued again          */
    {"I_GAUSS", I_GAUSS},           /* Gaussian initialisation            */
    {"I_GAUSS_NOR", I_GAUSS_NOR},   /* normalised Gaussian initialisation */
    {"I_BINARY", I_BINARY},         /* binary initialisation              */
    {"I_SIGN", I_SIGN},             /* sign initialisation                */
    {"W_SETPOS", W_SETPOS},         /* set the window position            */
    {"W_GETPOS", W_GETPOS},         /* read the window position           */
    {"W_SETSIZ", W_SETSIZ},         /* set the window size                */
    {"W_GETSIZ", W_GETSIZ},         /* read the window size               */
    {"W_SETWIDGETS", W_SETWIDGETS}, /* set the widgets                    */
    {"T_GET_PINS", T_GET_PINS},     /* read the pins                      */
    {"T_SET_PINS", T_SET_PINS},     /* set the pins                       */
    {"W_NOEDIT", W_NOEDIT},         /* editing off                        */
    {"W_EDIT", W_EDIT},             /* editing on                         */
};

constexpr size_t kModeNameMax = 49; /* characters of a text that are compared */

const char *const kEmptyResponses = "%S: empty response set!\n";
const char *const kUnknownMode = "%S:\n unrecognized mode: \"%s\"!\n";

/* Slots that answer with nothing while the operator walks. */
enum Quiet : unsigned { kExec = 1, kAdapt = 2, kCtrl = 4 };

/* The operator's record: counted mode lists {count, modes...}. */
struct CtrlOp {
    std::vector<int> triggers;
    std::vector<int> responses;
    unsigned quiet = 0;
};

CtrlOp *record_of(unitptr u) {
    if (!rux::is_unit(u)) return nullptr;
    u->vcur = u->vq;
    auto *slot = static_cast<CtrlOp **>(vp_get(u));
    return slot != nullptr ? *slot : nullptr;
}

/* Quiets slots for a scope; the previous state comes back however it ends. */
class QuietSlots {
public:
    QuietSlots(CtrlOp &op, unsigned bits) : op_(op), before_(op.quiet) { op.quiet |= bits; }
    ~QuietSlots() { op_.quiet = before_; }
    QuietSlots(const QuietSlots &) = delete;
    QuietSlots &operator=(const QuietSlots &) = delete;

private:
    CtrlOp &op_;
    unsigned before_;
};

int position_of_first(unitptr u) { return u->nops2; }
int operand_total(unitptr u) { return rux::operand_count(u->nops); }

/* The unit at position k relative to u, or the nearest existing one
 * towards u; *reached is the position found. */
unitptr walk_to(unitptr u, int k, int *reached) {
    int at = 0;
    while (at < k && u->succ != nullptr) u = u->succ, ++at;
    while (at > k && u->pred != nullptr) u = u->pred, --at;
    *reached = at;
    return u;
}

/* One response to one operand, through the relays of named and virtual units. */
int respond(unitptr o, int mode) {
    const rux::Relay how = mode == EXEC    ? rux::Relay::kExec
                           : mode == ADAPT ? rux::Relay::kAdapt
                                           : rux::Relay::kCtrl;
    if (rux_is_virtual_unit(o)) return rux::relay_virtual_unit(o, how, mode);
    if (rux_is_use_named_unit(o)) return rux::relay_named_unit(o, how, mode);
    if (mode == EXEC) return exec_unit(o);
    if (mode == ADAPT) return adapt_unit(o);
    return ctrl_unit(mode, o);
}

int respond_all(unitptr o, const std::vector<int> &responses) {
    pthread_testcancel();
    for (size_t i = 1; i < responses.size(); ++i)
        if (respond(o, responses[i]) == RUX_RC_THROWN) return RUX_RC_THROWN;
    return 0;
}

/* The responses applied to the operands in queue order. */
int do_ctrl_op(unitptr u, const CtrlOp &op) {
    const int pos = position_of_first(u);
    const int64_t last = static_cast<int64_t>(pos) + operand_total(u) - 1;
    int at = 0;
    unitptr o = walk_to(u, pos, &at);
    if (at < pos || at > last) return 0;
    for (int64_t k = at; k <= last && o != nullptr; ++k, o = o->succ)
        if (respond_all(o, op.responses) == RUX_RC_THROWN) return RUX_RC_THROWN;
    return 0;
}

/* The same from the last operand back to the first. */
int do_ctrl_op_backwards(unitptr u, const CtrlOp &op) {
    const int pos = position_of_first(u);
    const int64_t last = static_cast<int64_t>(pos) + operand_total(u) - 1;
    const int target = static_cast<int>(std::min<int64_t>(last, INT32_MAX));
    int at = 0;
    unitptr o = walk_to(u, target, &at);
    if (at > last || at < pos) return 0;
    for (int64_t k = at; k >= pos && o != nullptr; --k, o = o->pred)
        if (respond_all(o, op.responses) == RUX_RC_THROWN) return RUX_RC_THROWN;
    return 0;
}

/* EXEC first when present, then ADAPT. */
void order_triggers(int *modes, int count) {
    int *end = modes + count;
    int *exec = std::find(modes, end, EXEC);
    if (exec != end) std::rotate(modes, exec, exec + 1);
    int *front = modes + (exec != end ? 1 : 0);
    int *adapt = std::find(front, end, ADAPT);
    if (adapt != end) std::rotate(front, adapt, adapt + 1);
}

bool is_known_mode(const std::string &word, int code) {
    return code != 0 || isIntNum(word.c_str());
}

} // namespace

extern "C" {

int exec_ctrl_op(unitptr u) {
    CtrlOp *op = record_of(u);
    if (op == nullptr || (op->quiet & kExec) || rux::control_value(u) == 0.0f) return 0;
    if (op->triggers.size() < 2 || op->triggers[1] != EXEC || position_of_first(u) == 0) return 0;
    QuietSlots quiet(*op, kExec | kCtrl);
    return do_ctrl_op(u, *op);
}

int adapt_ctrl_op(unitptr u) {
    CtrlOp *op = record_of(u);
    if (op == nullptr || (op->quiet & kAdapt) || rux::control_value(u) == 0.0f) return 0;
    const std::vector<int> &t = op->triggers;
    const bool adapts = (t.size() >= 2 && t[1] == ADAPT) || (t.size() >= 3 && t[2] == ADAPT);
    const int pos = position_of_first(u);
    if (!adapts || pos == 0) return 0;
    const int64_t last = static_cast<int64_t>(pos) + operand_total(u) - 1;
    const bool reaches_self = last <= 0 || (pos <= 0 && last >= 0);
    QuietSlots quiet(*op, reaches_self ? kAdapt | kCtrl : 0u);
    return do_ctrl_op_backwards(u, *op);
}

int ctrl_ctrl_op(int mode, unitptr u) {
    CtrlOp *op = record_of(u);
    if (op == nullptr || (op->quiet & kCtrl) || position_of_first(u) == 0) return 0;
    QuietSlots quiet(*op, position_of_first(u) < 0 ? kExec | kCtrl : 0u);
    const std::vector<int> triggers = op->triggers; /* a response may not change what runs */
    for (size_t i = 1; i < triggers.size(); ++i)
        if (triggers[i] == mode && do_ctrl_op(u, *op) == RUX_RC_THROWN) break;
    return 0;
}

int remove_ctrl_op(unitptr u) {
    delete record_of(u);
    return DELETE_DEFAULT(u);
}

int rux_is_ctrl_op_unit(unitptr u) { return rux::is_unit(u) && u->exec == exec_ctrl_op ? 1 : 0; }

unitptr ctrl_op(int pos, int n, int *triggers, const int *responses, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "ctrl_op", 1, nullptr);
        return nullptr;
    }
    if (responses == nullptr || responses[0] <= 0) {
        rux_error(kEmptyResponses, "ctrl_op");
        return nullptr;
    }
    auto *op = new CtrlOp;
    if (triggers == nullptr || triggers[0] <= 0) {
        op->triggers = {1, EXEC};
    } else {
        order_triggers(triggers + 1, triggers[0]);
        op->triggers.assign(triggers, triggers + 1 + triggers[0]);
    }
    op->responses.assign(responses, responses + 1 + responses[0]);
    unitptr u = primitive_unit(1, 1, 0, host);
    if (u == nullptr || v_put(u, sizeof op, &op) == nullptr || rux_init_ctlpin(u, 0, 0) == 0) {
        if (u != nullptr) remove_unit(u);
        delete op;
        error_msg(30, "ctrl_op", 1, nullptr);
        return nullptr;
    }
    u->nops = -rux::operand_count(n);
    u->nops2 = pos;
    u->flags |= UNIT_CTRL_BACKWARDS | UNIT_THREAD_SAFE;
    u->exec = exec_ctrl_op;
    u->adapt = adapt_ctrl_op;
    u->ctrl = ctrl_ctrl_op;
    u->remove = remove_ctrl_op;
    label(u, "ctrl_op");
    return u;
}

int RuxCtrlModeStrToNum(const char *text) {
    if (text == nullptr) return 0;
    if (isIntNum(text)) {
        const long v = std::strtol(text, nullptr, 10);
        return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    }
    std::string word(text, strnlen(text, kModeNameMax));
    for (char &c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word.rfind("RUX_", 0) == 0) word.erase(0, 4);
    for (const ModeName &m : kModeNames)
        if (word == m.name) return m.code;
    return 0;
}

int *piMakeModeArray(const char *text) {
    std::vector<int> modes;
    if (text == nullptr) {
        modes.push_back(EXEC);
    } else {
        const char *const separators = " ;,:/\n";
        for (const char *p = text; *p != '\0';) {
            const size_t skip = std::strspn(p, separators);
            p += skip;
            const size_t len = std::strcspn(p, separators);
            if (len == 0) break;
            const std::string word(p, len);
            const int code = RuxCtrlModeStrToNum(word.c_str());
            if (!is_known_mode(word, code)) rux_error(kUnknownMode, "ctrl_op", word.c_str());
            modes.push_back(code);
            p += len;
        }
    }
    auto *out = static_cast<int *>(std::malloc(sizeof(int) * (modes.size() + 1)));
    if (out == nullptr) return nullptr;
    out[0] = static_cast<int>(modes.size());
    std::copy(modes.begin(), modes.end(), out + 1);
    return out;
}

} // extern "C"

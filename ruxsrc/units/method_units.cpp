/* Method units: use_method and virtual_method run, adapt and control a target unit named by a path.
 *
 * A method unit is bound (status 0), unresolved (1) or mismatched (2). A
 * bound use_method takes its target's interface: its output pins read the
 * target's outputs (copy mode 0), receive them (mode 1, the target writes
 * into them) or are copied from them (mode 2). For a call the method unit
 * lends its inputs to the target; whatever ends the call, a normal end, an
 * exception result or the cancellation of the thread, the lent inputs and
 * exchanged field arrays are given back by scope guards. Which method unit
 * calls is kept per thread. */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rux_units.h"
#include "units_internal.h"

namespace rux {
int (*is_prog_unit_hook)(unitptr u) = nullptr;
// Called from the SharedOutputs destructor once the target has its own output fields back,
// provided the target or its host is a prog unit.
void (*finish_prog_hook)(unitptr u) = nullptr;
} // namespace rux

namespace {

thread_local unitptr guCallerOfMethod = nullptr; /* the method unit whose target runs */
// Kept per thread, so an omission asked for while a target runs cannot suppress a copy on another
// thread. iterate and exec_use_method put it back to 1 after their copy step.
thread_local int giAllowCopy = 1;                /* 0: skip the next output copy      */
int giCtrlWarnings = 1;                          /* unbound ctrl calls warn           */

// Both texts take the routine name and then the path, in that order. bound_or_warn appends its
// omission note to the format itself, so a note must not contain a percent sign.
const char *const kUnresolved = "%S: unable to find referenced unit \"%s\"!\n";
const char *const kMismatch = "%S: interface mismatch with referenced unit \"%s\"!\n";

using Fmt = std::unique_ptr<char, decltype(&free)>;

// Without an installed hook no unit counts as a prog unit, which also keeps the finish hook from
// running.
bool is_prog(unitptr u) { return rux::is_prog_unit_hook != nullptr && rux::is_prog_unit_hook(u); }

/* ---- interfaces ---------------------------------------------------------- */

/* A primitive unit in host with model's field formats, field flags, image
 * widths and regions of interest, and model's input values. */
unitptr primitive_copy_of(unitptr model, unitptr host) {
    // Owns the format strings while in and out merely borrow them, so it has to live until
    // primitive_unit3 has returned. Growth of the vector moves the owners but not the characters,
    // so pointers taken earlier stay valid.
    std::vector<Fmt> formats;
    std::vector<const char *> in, out;
    for (int i = 0; i < model->ninp; ++i) {
        formats.emplace_back(fmt_of_f(model->inp[i]), free);
        in.push_back(formats.back() ? formats.back().get() : "");
    }
    for (int i = 0; i < model->nout; ++i) {
        formats.emplace_back(fmt_of_f(model->out[i]), free);
        out.push_back(formats.back() ? formats.back().get() : "");
    }
    unitptr c = primitive_unit3(model->ninp, in.data(), model->nout, out.data(), host);
    if (c == nullptr) return nullptr;
    // Copies the layout settings alone; values are handled separately and for inputs only, so the
    // outputs of the new unit keep what primitive_unit3 gave them.
    auto take_layout = [](field *to, const field *from) {
        to->flags = from->flags;
        to->imgwidth = from->imgwidth;
        std::memcpy(to->roi, from->roi, sizeof to->roi);
    };
    // Both counts bound the loop, so a copy that came out with fewer fields than the model is not
    // indexed past its end.
    for (int i = 0; i < model->ninp && i < c->ninp; ++i) {
        take_layout(c->inp[i], model->inp[i]);
        copy_values_of_f(model->inp[i], c->inp[i]);
    }
    for (int i = 0; i < model->nout && i < c->nout; ++i) take_layout(c->out[i], model->out[i]);
    return c;
}

/* Every output pin of u leaves the pin it reads. */
void disconnect_output_writers(unitptr u) {
    for (int i = 0; i < u->nout; ++i) {
        field *f = u->out[i];
        for (int k = 0; f != nullptr && k < f->np; ++k) {
            pin *p = f->p[k];
            pin *w = w_of(p);
            // A pin that reads nothing, or reads the shared VPIN, has no link to undo and is
            // passed over.
            if (w != nullptr && w != &VPIN) unjoin_pq(p, w);
        }
    }
}

/* The outputs of u read, or receive a copy of, those of its target. */
void connect_outputs(unitptr u, const method_t &m, unitptr t) {
    // Pairs fields and pins by index up to the smaller count. With three outputs here and two in
    // the target, the third is left untouched.
    for (int i = 0; i < u->nout && i < t->nout; ++i) {
        field *mine = u->out[i];
        field *theirs = t->out[i];
        if (m.copy_mode != 0) {
            // Modes 1 and 2 make no lasting link. This copy supplies the values at binding time;
            // later ones arrive through SharedOutputs or copy_outputs.
            copy_values_of_f(theirs, mine);
            continue;
        }
        for (int k = 0; k < mine->np && k < theirs->np; ++k) join_pq(mine->p[k], theirs->p[k]);
    }
}

/* u takes its target's interface in place, keeping its connections where
 * they fit; false when it cannot take the target's place. */
bool adjust_interface(unitptr u, method_t &m, unitptr t) {
    // The new interface is built as a separate unit first, so a refusal by rux_can_replace leaves
    // u with its fields, links and operand count unchanged; the copy is then simply removed.
    unitptr copy = primitive_copy_of(t, u->host);
    if (copy == nullptr) return false;
    if (!rux_can_replace(u, copy)) {
        remove_unit(copy);
        return false;
    }
    // Has to come before the exchange: afterwards u->out holds the new fields, and the links of
    // the old output pins to a former target would no longer be reached from u.
    disconnect_output_writers(u);
    rux_swap_subset_of_corresponding_pins(u, copy);
    std::swap(u->inp, copy->inp);
    std::swap(u->ninp, copy->ninp);
    std::swap(u->out, copy->out);
    std::swap(u->nout, copy->nout);
    // Each field carries a pointer to its unit. After the exchange both sets name the wrong owner,
    // so both units are corrected before the copy is removed.
    for (unitptr w : {u, copy}) {
        for (int i = 0; i < w->ninp; ++i) w->inp[i]->u = w;
        for (int i = 0; i < w->nout; ++i) w->out[i]->u = w;
    }
    // The copy now holds the old fields of u, so this disposes of the former interface.
    remove_unit(copy);
    connect_outputs(u, m, t);
    // An operand count that is already set survives rebinding. bind_method zeroes it on a
    // mismatch, so the next successful binding takes the count of the new target.
    if (u->nops == 0) u->nops = t->nops;
    return true;
}

/* ---- lending inputs ------------------------------------------------------ */

/* Gives u's input values to its target t for one call and takes them back
 * when it ends: scalar values are written into t's pins, other pins (and
 * their readers) are pointed at u's data; a primitive target without the
 * connected-inputs option reads u's whole input field array instead. */
class LentInputs {
public:
    LentInputs(unitptr u, const method_t &m, unitptr t, bool swap_fields) : t_(t) {
        // Swapping the arrays lends everything at once and needs no record for single pins. The
        // fields still name u as their unit, and for the length of the call both units share one
        // array.
        if (swap_fields) {
            fields_ = t->inp;
            count_ = t->ninp;
            swapped_ = true;
            t->inp = u->inp;
            t->ninp = u->ninp;
            return;
        }
        for (int i = 0; i < u->ninp && i < t->ninp; ++i) {
            field *mine = u->inp[i];
            field *theirs = t->inp[i];
            for (int k = 0; k < mine->np && k < theirs->np; ++k) {
                pin *up = mine->p[k];
                // With the connected-inputs option, an unconnected pin of u lends nothing and the
                // target keeps its own value there.
                if (m.connected_inputs && !rux_is_connected_inp_p(up)) continue;
                lend(up, theirs->p[k]);
            }
        }
    }
    ~LentInputs() {
        if (swapped_) {
            t_->inp = fields_;
            t_->ninp = count_;
            return;
        }
        // Undone last first. If two scalar pins shared storage holding 1 and were lent 5 and then
        // 7, the saved values would be 1 and 5; going backwards writes 5 and then 1, the original.
        for (auto it = lent_.rbegin(); it != lent_.rend(); ++it) {
            if (it->scalar)
                *static_cast<float *>(it->p->adr) = it->value;
            else
                update_rdrs(it->p, it->adr, it->count, "sciftv<");
        }
    }
    LentInputs(const LentInputs &) = delete;
    LentInputs &operator=(const LentInputs &) = delete;

private:
    // A scalar entry uses value; other entries use adr and count, the data address and size the
    // pin had before the call.
    struct Lent {
        pin *p;
        bool scalar;
        float value;
        void *adr;
        int count;
    };
    void lend(pin *up, pin *tp) {
        // Pins that do not fit are skipped without a message, and the target then runs with its
        // own value there.
        if (up->adr == nullptr || tp->adr == nullptr) return;
        const bool scalar = t_of_p(tp) == 's';
        if (scalar != (t_of_p(up) == 's')) return;
        // The target may rely on its declared size, so the lent data must be at least as large. A
        // pin of size 10 accepts 12 elements but not 8, which it would read past the end.
        if (!scalar && (t_of_p(tp) != t_of_p(up) || dim_of_p(tp) > dim_of_p(up))) return;
        if (scalar) {
            // The old value is recorded before it is overwritten, because the destructor can
            // restore nothing but what stands in lent_.
            lent_.push_back({tp, true, *static_cast<float *>(tp->adr), nullptr, 0});
            *static_cast<float *>(tp->adr) = *static_cast<float *>(up->adr);
        } else {
            // The old address and size are saved first, then the pin and its readers are moved to
            // the caller's data with the caller's size.
            lent_.push_back({tp, false, 0.0f, tp->adr, dim_of_p(tp)});
            update_rdrs(tp, up->adr, dim_of_p(up), "sciftv<");
        }
    }
    unitptr t_;
    // The target's own input array, parked here while it uses that of the method unit. It is
    // borrowed, so the destructor puts it back and frees nothing.
    field **fields_ = nullptr;
    int count_ = 0;
    bool swapped_ = false;
    std::vector<Lent> lent_;
};

/* Copy mode 1: the target writes straight into the method unit's outputs
 * for the length of the call. */
class SharedOutputs {
public:
    // With on false both constructor and destructor do nothing, so exec_use_method can declare the
    // guard for every copy mode.
    SharedOutputs(unitptr u, unitptr t, bool on) : t_(t), on_(on) {
        if (!on) return;
        fields_ = t->out;
        count_ = t->nout;
        t->out = u->out;
        t->nout = u->nout;
    }
    ~SharedOutputs() {
        if (!on_) return;
        t_->out = fields_;
        t_->nout = count_;
        // The hook runs after the fields are restored, so it sees the target with its own outputs.
        if (rux::finish_prog_hook != nullptr && (is_prog(t_) || is_prog(t_->host)))
            rux::finish_prog_hook(t_);
    }
    SharedOutputs(const SharedOutputs &) = delete;
    SharedOutputs &operator=(const SharedOutputs &) = delete;

private:
    unitptr t_;
    bool on_;
    field **fields_ = nullptr;
    int count_ = 0;
};

/* Marks u as the calling method unit on this thread for a scope. */
class CallerScope {
public:
    // The previous caller is saved before it is replaced, so nested calls unwind properly. If
    // method unit A targets method unit B, the caller is B while B's target runs and A again once
    // B returns.
    explicit CallerScope(unitptr u) : previous_(guCallerOfMethod) { guCallerOfMethod = u; }
    ~CallerScope() { guCallerOfMethod = previous_; }
    CallerScope(const CallerScope &) = delete;
    CallerScope &operator=(const CallerScope &) = delete;

private:
    unitptr previous_;
};

/* ---- records and calls --------------------------------------------------- */

/* Is u bound; otherwise the warning of routine with its omission note. */
method_t *bound_or_warn(unitptr u, const char *routine, const char *omitted, bool warn) {
    // A unit without a method record yields null silently; the warning is for method units that
    // cannot run.
    method_t *m = rux::method_of(u);
    if (m == nullptr) return nullptr;
    // Status 0 alone is not enough: the target must still be a unit and must not be u itself. A
    // target that has gone is reported with the unresolved text, since the status is not 2.
    if (m->status == 0 && rux::is_unit(m->target) && m->target != u) return m;
    if (warn) {
        const std::string format = std::string(m->status == 2 ? kMismatch : kUnresolved) + omitted;
        rux_warning(format.c_str(), routine, m->path);
    }
    return nullptr;
}

void copy_outputs(unitptr u, unitptr t) {
    for (int i = 0; i < u->nout && i < t->nout; ++i) copy_values_of_f(t->out[i], u->out[i]);
}

/* The iterator loop: every state the target produces drives u's operands. */
int iterate(unitptr u, method_t &m, unitptr t) {
    const int n = rux::operand_count(u->nops);
    unitptr first = u->succ;
    // A missing successor gives a warning but does not end the routine; the target still steps
    // through its states.
    if (first == nullptr) rux_warning("%S: no successor to iterate!\n", u->name);
    rux::clear_operand_flags(first, n, UNIT_SKIP_EXEC);
    rux::OperandMarks marks(first, n);
    for (int state = 0;;) {
        // The state returned by one step is handed to the next, and 0 means the target has nothing
        // more to produce.
        state = rux::call_iterator(t, state);
        if (state == 0) return 0;
        // Polled after the target's step and before its outputs are copied, so on a break the
        // operands do not see the new state.
        if (rux_usrbreak != nullptr && rux_usrbreak() != 0) return RUX_RC_STOP_OK;
        // Copying has to happen for each state, because the copy in exec_use_method comes after
        // the whole loop, too late for the operands.
        if (m.copy_mode == 2 && giAllowCopy != 0) copy_outputs(u, t);
        rux_do_all_output_type_conversions(u);
        // An omission asked for by the target covers one state; the next one is copied again.
        giAllowCopy = 1;
        int r = 0;
        // The callback cannot stop the walk, so after a negative result the remaining operands are
        // visited but not executed, and the first failure is kept.
        rux::for_each_operand(first, n, [&r](unitptr s) {
            if (r >= 0) r = exec_unit(s);
        });
        // A break requested by an operand ends the iteration as a success; other negative results
        // go to the caller.
        if (r < 0) return r == RUX_RC_BREAK ? 0 : r;
        // The next iterator step must find u as its caller, whatever the operands left in this
        // variable.
        guCallerOfMethod = u;
    }
}

/* Lends inputs the way the options and the target's kind ask for. */
bool swaps_input_fields(const method_t &m, unitptr t) {
    // Exchanging the array suits a primitive target without the option. In all other cases pins
    // are lent one by one, which also redirects the readers of non-scalar pins.
    return !m.connected_inputs && (t->flags & UNIT_PRIMITIVE);
}

// The address of this function in u->remove is what method_of recognises a method unit by.
// Replacing that slot would make the record unreachable.
int method_remove_slot(unitptr u) { return remove_method_baseunit(u); }

// The exec slot is tested at each call, so a virtual method is adapted or controlled through its
// target only when it runs as a use_method.
int virtual_adapt(unitptr u) { return u->exec == exec_use_method ? adapt_use_method(u) : 0; }
int virtual_ctrl(int mode, unitptr u) {
    return u->exec == exec_use_method ? ctrl_use_method(mode, u) : 0;
}
// Besides saving, its address in u->save is the mark rux_is_virtual_method tests, so it has to
// remain a function of its own.
int virtual_save(FILE *fp, unitptr u) { return rux_save0(fp, u); }

/* Options over "FfoOC"; F is accepted and does nothing. */
void read_options(const char *options, method_t &m, bool &from_template) {
    const char *text = options;
    // Null options leave the record as it was allocated. The letters are taken in order and the
    // last copy letter wins: "oO" gives copy mode 2, "Oo" gives 1.
    while (text != nullptr) {
        const char *at = rux_options(text, "FfoOC", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr || *at == '\0') break;
        if (*at == 'C') m.connected_inputs = 1;
        if (*at == 'o') m.copy_mode = 1;
        if (*at == 'O') m.copy_mode = 2;
        if (*at == 'f') from_template = true;
        // The scan goes on behind the letter just found; starting from the same place would find
        // it again without end.
        text = at + 1;
    }
}

// Record and path come from calloc and strdup and are released with free. The path may be null
// when its duplication failed.
void free_record(method_t *m) {
    if (m == nullptr) return;
    free(m->path);
    free(m);
}

} // namespace

namespace rux {

method_t *method_of(unitptr u) {
    // The remove slot is tested before the data is read, because other units keep different data
    // in their first block. That block holds a pointer to the record, not the record itself.
    if (!is_unit(u) || u->remove != method_remove_slot || u->vq == nullptr) return nullptr;
    auto *slot = static_cast<method_t **>(u->vq->data);
    return slot != nullptr ? *slot : nullptr;
}

void bind_method(unitptr u, unitptr t) {
    method_t *m = method_of(u);
    if (m == nullptr) return;
    if (t == u) t = nullptr; /* a method unit never runs itself */
    if (t == nullptr) {
        // Output pins are joined to the target in copy mode 0 alone, so the other modes have
        // nothing to disconnect here.
        if (m->copy_mode == 0) disconnect_output_writers(u);
        m->status = 1;
        m->target = nullptr;
        m->iterator = 0;
        if (m->update != nullptr) m->update(u, nullptr);
        return;
    }
    // The target is stored even if it is refused below; status, not a null target, tells whether
    // it may run.
    m->target = t;
    // A refusal by the check leaves interface and connections of u as they are.
    if (m->check != nullptr && !m->check(t)) {
        m->status = 2;
        m->iterator = 0;
    } else if (u->exec == exec_use_method) {
        // A use_method must match its target, so its pins are rebuilt here, while other method
        // units keep their interface and merely note the target.
        if (adjust_interface(u, *m, t)) {
            m->status = 0;
        } else {
            disconnect_output_writers(u);
            // Cleared so that adjust_interface takes the operand count from the next target that
            // fits.
            u->nops = 0;
            m->status = 2;
        }
        m->iterator = is_iterator(t);
    } else {
        m->status = 0;
        m->iterator = is_iterator(t);
    }
    // The callback gets t whether the unit ended bound or mismatched; rux_method_is_bound tells
    // the two apart.
    if (m->update != nullptr) m->update(u, t);
}

} // namespace rux

extern "C" {

unitptr method_baseunit(const char *path, unitptr template_unit, int n_in, const char **in_types,
                        int n_out, const char **out_types, RuxMethodCheck check,
                        RuxMethodUpdate update, const char *options, unitptr host) {
    if (path == nullptr) {
        error_msg(2, "method_baseunit", 1, nullptr);
        return nullptr;
    }
    if (is_not_unit(host)) {
        error_msg(2, "method_baseunit", 10, nullptr);
        return nullptr;
    }
    // Zeroed memory supplies the defaults: copy mode 0, no iterator, no reference entry and no
    // connected-inputs option.
    auto *m = static_cast<method_t *>(calloc(1, sizeof(method_t)));
    if (m == nullptr) return nullptr;
    bool from_template = false;
    read_options(options, *m, from_template);
    m->path = strdup(rux::without_bars(path).c_str());
    m->check = check;
    m->update = update;
    if (m->path == nullptr) {
        free_record(m);
        return nullptr;
    }
    if (rux::is_unit(template_unit) == false) template_unit = nullptr;
    unitptr t = rux_find_referenced_unit(m->path, host);
    // Without a check function any unit found under the path is accepted.
    const bool acceptable = t != nullptr && (check == nullptr || check(t));

    unitptr u = nullptr;
    // Option f keeps the interface of the template or the given types even though a target was
    // found, and the outputs are not connected to it.
    if (acceptable && from_template) {
        u = template_unit != nullptr ? primitive_copy_of(template_unit, host)
                                     : primitive_unit3(n_in, in_types, n_out, out_types, host);
        m->status = 0;
    } else if (acceptable) {
        u = primitive_copy_of(t, host);
        if (u != nullptr) {
            connect_outputs(u, *m, t);
            u->nops = t->nops;
            m->iterator = rux::is_iterator(t);
        }
        m->status = 0;
    } else {
        if (template_unit != nullptr)
            u = primitive_copy_of(template_unit, host);
        else
            u = primitive_unit3(n_in, in_types, n_out, out_types, host);
        /* Not found is unresolved; found but refused is a mismatch. */
        m->status = t == nullptr ? 1 : 2;
    }
    if (u == nullptr) {
        free_record(m);
        return nullptr;
    }
    m->target = acceptable ? t : nullptr;
    // method_of looks in the first block of the unit, so the record pointer has to be stored
    // there.
    u->vcur = nullptr;
    if (v_put(u, sizeof m, &m) == nullptr) {
        // The remove slot is not yet set here, so removing the unit does not touch the record and
        // it is freed exactly once, by the next line.
        remove_unit(u);
        free_record(m);
        return nullptr;
    }
    u->remove = method_remove_slot;
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "method_baseunit");
    // The record is not passed along, so it must already be reachable through the unit, with block
    // and remove slot both in place.
    rux_add_ref(m->path, u);
    /* The entry resolves from the unit itself; it decides the binding. */
    if (m->ref != nullptr && m->ref->target != m->target) rux::bind_method(u, m->ref->target);
    // When the entry resolved to a different target, bind_method has already informed the
    // callback; comparing targets avoids a second call.
    if (acceptable && update != nullptr && m->target == t) update(u, t);
    return u;
}

unitptr use_method(const char *path, int n_in, const char **in_types, int n_out,
                   const char **out_types, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "use_method", 6, nullptr);
        return nullptr;
    }
    unitptr u = path != nullptr ? method_baseunit(path, nullptr, n_in, in_types, n_out, out_types,
                                                  nullptr, nullptr, options, host)
                                : nullptr;
    if (u == nullptr) {
        error_msg(30, "use_method", 1, nullptr);
        return nullptr;
    }
    // Set after the base unit exists. This exec value is what marks a use_method for bind_method,
    // rux_is_use_method and the virtual slots.
    u->exec = exec_use_method;
    u->adapt = adapt_use_method;
    u->ctrl = ctrl_use_method;
    label(u, "use_method");
    return u;
}

unitptr virtual_method(const char *path, unitptr template_unit, RuxMethodCheck check,
                       RuxMethodUpdate update, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "virtual_method", 6, nullptr);
        return nullptr;
    }
    if (!(host->flags & UNIT_EXPORTS_METHODS)) {
        rux_error("%S: illegal host unit: is not class container!\n", "virtual_method");
        return nullptr;
    }
    // No types are passed, so with neither template nor acceptable target the new unit is built
    // with zero inputs and outputs.
    unitptr u = path != nullptr ? method_baseunit(path, template_unit, 0, nullptr, 0, nullptr,
                                                  check, update, options, host)
                                : nullptr;
    if (u == nullptr) {
        error_msg(30, "virtual_method", 1, nullptr);
        return nullptr;
    }
    // The template is used up on success. On the error returns above it is left in place and still
    // belongs to the caller.
    if (rux::is_unit(template_unit)) {
        if (rux_is_use_method(template_unit)) u->exec = exec_use_method;
        // The new unit takes over the template's place in the queue, which must be read before the
        // template is removed and means something only within the same host.
        if (template_unit->host == host) queue_unit(u, queue_unit(template_unit, -1));
        remove_unit(template_unit);
    }
    u->adapt = virtual_adapt;
    u->ctrl = virtual_ctrl;
    u->save = virtual_save;
    label(u, "arg");
    return u;
}

int exec_use_method(unitptr u) {
    // An unbound unit warns and returns 0, so the units after it still run.
    method_t *m = bound_or_warn(u, "exec(method)", "[execution omitted]\n", true);
    if (m == nullptr) return 0;
    unitptr t = m->target;
    CallerScope caller(u);
    int r = 0;
    {
        // Guards end in reverse order: first the inputs go back, then the outputs, and the finish
        // hook comes last. The inner block makes this happen before the copy below.
        SharedOutputs shared(u, t, m->copy_mode == 1);
        LentInputs lent(u, *m, t, swaps_input_fields(*m, t));
        r = m->iterator ? iterate(u, *m, t) : exec_unit(t);
    }
    if (m->copy_mode == 2 && giAllowCopy != 0) copy_outputs(u, t);
    // Reset whatever the copy mode is, so an omission lasts for one call even when there was
    // nothing to copy.
    giAllowCopy = 1;
    return r;
}

int adapt_use_method(unitptr u) {
    method_t *m = bound_or_warn(u, "adapt(method)", "[adaptation omitted]\n", true);
    if (m == nullptr || m->iterator) return 0;
    unitptr t = m->target;
    // A target that is not primitive is adapted only with the connected-inputs option; a primitive
    // one also without it, through the exchanged input array.
    if (!m->connected_inputs && !(t->flags & UNIT_PRIMITIVE)) return 0;
    CallerScope caller(u);
    LentInputs lent(u, *m, t, swaps_input_fields(*m, t));
    adapt_unit(t);
    return 0;
}

int ctrl_use_method(int mode, unitptr u) {
    // An unbound unit is passed over without a warning in these three modes, even while warnings
    // are switched on.
    const bool quiet_mode =
        mode == RUX_CTRL_BEFORE_RUN || mode == RUX_CTRL_ATTACH_WINDOW || mode == RUX_CTRL_RENAMED;
    method_t *m =
        bound_or_warn(u, "ctrl(method)", "[ctrl omitted]\n", giCtrlWarnings != 0 && !quiet_mode);
    if (m == nullptr) return 0;
    unitptr t = m->target;
    CallerScope caller(u);
    LentInputs lent(u, *m, t, swaps_input_fields(*m, t));
    ctrl_unit(mode, t);
    return 0;
}

int remove_method_baseunit(unitptr u) {
    method_t *m = rux::method_of(u);
    if (m != nullptr) {
        // The record must outlive the next three calls, since the path, the reference and the
        // callback belong to it. Afterwards the slot is cleared, so method_of returns null during
        // the default removal.
        if (m->copy_mode == 0) disconnect_output_writers(u);
        rux_del_ref(nullptr, u);
        if (m->update != nullptr) m->update(u, nullptr);
        free_record(m);
        *static_cast<method_t **>(u->vq->data) = nullptr;
    }
    return DELETE_DEFAULT(u);
}

int rux_is_method_baseunit(unitptr u) { return rux::method_of(u) != nullptr ? 1 : 0; }
int rux_is_use_method(unitptr u) { return rux::is_unit(u) && u->exec == exec_use_method ? 1 : 0; }
int rux_is_virtual_method(unitptr u) { return rux::is_unit(u) && u->save == virtual_save ? 1 : 0; }

unitptr rux_ref_of_method(unitptr u) {
    // This is the target of the reference entry, which can differ from the bound target, for
    // example after the check refused it.
    method_t *m = rux::method_of(u);
    return m != nullptr && m->ref != nullptr ? m->ref->target : nullptr;
}

int rux_method_is_bound(unitptr u) {
    method_t *m = rux::method_of(u);
    return m != nullptr && m->status == 0 ? 1 : 0;
}

int rux_virtual_method_is_bound(unitptr u) {
    return rux_is_virtual_method(u) ? rux_method_is_bound(u) : 0;
}

const char *rux_get_name_of_method_baseunit(unitptr u) {
    method_t *m = rux::method_of(u);
    // The string belongs to the record, so the pointer becomes invalid when the unit is renamed or
    // removed.
    return m != nullptr ? m->path : nullptr;
}

const char *rux_get_name_of_virtual_method(unitptr u) {
    return rux_is_virtual_method(u) ? rux_get_name_of_method_baseunit(u) : nullptr;
}

intptr_t rux_get_class_of(unitptr u) {
    method_t *m = rux::method_of(u);
    return m != nullptr ? m->klass : 0;
}

void rux_set_class_of(unitptr u, intptr_t klass) {
    if (method_t *m = rux::method_of(u)) m->klass = klass;
}

int rux_update_method(unitptr u) {
    method_t *m = rux::method_of(u);
    if (m == nullptr) return 0;
    // A missing or unresolved entry unbinds the unit. The result 1 says that u is a method unit,
    // not that the binding succeeded.
    rux::bind_method(u, m->ref != nullptr ? m->ref->target : nullptr);
    return 1;
}

int rux_set_name_of_method_baseunit(const char *name, unitptr u) {
    if (!rux_is_name(name) || isBlankField(name)) {
        rux_error("%S: cannot change name to illegal string: \"%s\"!\n", "method",
                  name != nullptr ? name : "(null)");
        return 0;
    }
    method_t *m = rux::method_of(u);
    if (m == nullptr) return 0;
    const std::string path = rux::without_bars(name);
    if (path == m->path) return 1;
    // The new path is allocated before anything is changed, so running out of memory leaves the
    // old name and binding intact.
    char *copy = strdup(path.c_str());
    if (copy == nullptr) return 0;
    // The unit is unbound and its old entry dropped while the old path still exists; only then is
    // the string replaced and registered anew.
    rux::bind_method(u, nullptr);
    rux_del_ref(nullptr, u);
    free(m->path);
    m->path = copy;
    rux_add_ref(m->path, u);
    // If the new name does not resolve, the unit stays at status 1 from the unbinding above.
    if (m->ref != nullptr && m->ref->target != nullptr) rux::bind_method(u, m->ref->target);
    return 1;
}

int rux_set_name_of_virtual_method(const char *name, unitptr u) {
    return rux_set_name_of_method_baseunit(name, u);
}

int rux_reconnect_use_method(unitptr u) {
    method_t *m = rux::method_of(u);
    if (m == nullptr || u->host == nullptr) return 1;
    unitptr t = rux_find_referenced_unit(m->path, u->host);
    if (t == u || rux::refuses_container_target(u, t, "method")) t = nullptr;
    if (t == nullptr) {
        m->status = 1;
        return 1;
    }
    // Here the interface is compared, not adapted: a target whose pins differ gives a mismatch and
    // u keeps its pins. The results 0, 1 and 2 are the status values.
    if (!eq_u(t, u) || (m->check != nullptr && !m->check(t))) {
        m->status = 2;
        return 2;
    }
    m->target = t;
    // In copy mode 0 the output pins must leave the old target before they are joined to the new
    // one.
    if (m->copy_mode == 0) disconnect_output_writers(u);
    connect_outputs(u, *m, t);
    u->nops = t->nops;
    m->iterator = rux::is_iterator(t);
    m->status = 0;
    if (m->update != nullptr) m->update(u, t);
    return 0;
}

// Null unless a method unit is calling on the current thread, and the innermost one when calls are
// nested.
unitptr rux_caller_of_method(void) { return guCallerOfMethod; }
void rux_omit_next_copy_for_method(void) { giAllowCopy = 0; }
void rux_ctrl_use_method_warnings(int on) { giCtrlWarnings = on; }

} // extern "C"

/* Loops over a grid of index vectors (multi_for_op) and counting loops with a stop input and a once mode (for_loop).
 *
 * Both drive the units after them in their host's queue (for_loop with
 * option v those after its host) and leave their operands marked as done
 * on every way out: a normal end, an operand's failure, a user break and
 * the unwinding of a cancelled thread. A for_loop ended by its stop input
 * marks only the operands up to the one it stopped before; the rest run in
 * their queue after the loop. */
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "float_fields.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

constexpr uint32_t kBothSkips = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;

template <typename T>
T *first_block(unitptr u) {
    if (!rux::is_unit(u)) return nullptr;
    // Rewinds the unit's current block to the first, so that vp_get returns the record. The call
    // therefore moves vcur.
    u->vcur = u->vq;
    return static_cast<T *>(vp_get(u));
}

void cancellation_point() {
    // The main thread is left out, so only other threads can be cancelled here.
    if (!rux_is_main_thread()) pthread_testcancel();
}

bool user_break() { return rux_usrbreak != nullptr && rux_usrbreak() != 0; }

/* Adapts the operands from `from` back to `first`; the first negative
 * result is returned. */
int adapt_back(unitptr first, unitptr from) {
    // Walks the queue backwards and includes both ends. The walk also stops at the head of the
    // queue if first is not met.
    for (unitptr s = from; s != nullptr; s = s->pred) {
        cancellation_point();
        const int r = adapt_unit(s);
        if (r < 0) return r;
        if (s == first) break;
    }
    return 0;
}

/* The last of the n operands from first on. */
unitptr last_operand(unitptr first, int n) {
    unitptr last = first;
    // A count beyond the end of the queue is cut short: with three units left and n of 5, the
    // third is returned.
    for (int k = 1; last != nullptr && k < n && last->succ != nullptr; ++k) last = last->succ;
    return last;
}

int passed_up(int r) { return r == RUX_RC_BREAK ? 0 : r; }

/* ---- multi_for_op ---- */

/* The grid record in one block: d, then per dimension the increments, the
 * start values and the numbers of steps. */
struct Grid {
    // Null means that the unit has no record; callers test this before they use the other members.
    int32_t *d;
    float *increments, *starts, *steps;
    int size;
};

Grid grid_of(unitptr u) {
    Grid g{};
    auto *block = first_block<int32_t>(u);
    if (block == nullptr) return g;
    g.d = block;
    // The stored dimension may be negative, and its absolute value is the number of elements. For
    // -2 the block is one integer and six floats, with the step counts at float positions 4 and 5.
    g.size = *block < 0 ? -*block : *block;
    auto *floats = reinterpret_cast<float *>(block + 1);
    g.increments = floats;
    g.starts = floats + g.size;
    g.steps = floats + 2 * g.size;
    return g;
}

void convert_outputs(unitptr u) {
    for (int k = 0; k < u->nout && k < 2; ++k)
        for (int j = 0; j < u->out[k]->np; ++j)
            if (u->out[k]->p[j]->rdr != nullptr) do_type_conversions(u->out[k]->p[j], "*");
}

/* Runs the output conversions when a cancelled thread unwinds the loop,
 * so that readers see where it stopped. */
class ConversionsOnCancel {
public:
    explicit ConversionsOnCancel(unitptr u) : u_(u) {}
    ~ConversionsOnCancel() {
        // Ordinary ends dismiss the guard first, so this runs only when the stack is unwound from
        // inside the loop.
        if (armed_) convert_outputs(u_);
    }
    void dismiss() { armed_ = false; }
    ConversionsOnCancel(const ConversionsOnCancel &) = delete;
    ConversionsOnCancel &operator=(const ConversionsOnCancel &) = delete;

private:
    unitptr u_;
    bool armed_ = true;
};

/* Writes counters and values: element i gets counter[i] and start_i +
 * counter[i] * increment_i. */
void show_position(unitptr u, const Grid &g, const std::vector<int64_t> &counter) {
    for (int i = 0; i < g.size; ++i) {
        // With start 10, increment 5 and counter 2, the outputs are 2 and 20. Values are computed
        // from the counter, so rounding does not add up from step to step.
        const float c = static_cast<float>(counter[i]);
        if (float *p = rux::field_element(u->out[0], i)) *p = c;
        if (float *p = rux::field_element(u->out[1], i)) *p = g.starts[i] + c * g.increments[i];
    }
}

/* Advances the odometer from the last dimension; false when dimension 0
 * wrapped. */
bool advance(const Grid &g, std::vector<int64_t> &counter) {
    for (int i = g.size - 1; i >= 0; --i) {
        // The last dimension runs fastest. Steps 2 and 3 give (0,0), (0,1), (0,2), (1,0), (1,1),
        // (1,2); the next call resets both counters and returns false.
        if (static_cast<float>(++counter[i]) < g.steps[i]) return true;
        counter[i] = 0;
    }
    return false;
}

int run_grid(unitptr u, bool adapting) {
    const Grid g = grid_of(u);
    if (g.d == nullptr || u->ninp < 3 || u->nout < 2) return 0;
    unitptr first = u->succ;
    if (first == nullptr) {
        rux::warn_no_successor("multi_for_op");
        return 0;
    }
    // Asked before record or operand flags are touched, so a break at this point leaves them as
    // they were.
    if (user_break()) return RUX_RC_STOP_OK;
    // The inputs are read once per run. Operands that change them influence the next run, not the
    // current grid.
    for (int i = 0; i < g.size; ++i) {
        const float *steps = rux::field_element(u->inp[0], i);
        const float *start = rux::field_element(u->inp[1], i);
        const float *end = rux::field_element(u->inp[2], i);
        g.steps[i] = steps != nullptr ? *steps : 0.0f;
        g.starts[i] = start != nullptr ? *start : 0.0f;
        const float stop = end != nullptr ? *end : g.starts[i];
        // The end value is included: 5 steps from 0 to 1 give 0.25. With one step or none the
        // increment is 0, which avoids dividing by zero.
        g.increments[i] = g.steps[i] > 1.0f ? (stop - g.starts[i]) / (g.steps[i] - 1.0f) : 0.0f;
    }
    std::vector<int64_t> counter(static_cast<size_t>(g.size), 0);
    show_position(u, g, counter);
    const int n = rux::operand_count(u->nops);
    // Operands must lose their skip flags before the loop can run them. The adapt flag is cleared
    // only when this pass adapts them as well.
    rux::clear_operand_flags(first, n, adapting ? kBothSkips : UNIT_SKIP_EXEC);
    rux::OperandMarks marks(first, n);
    ConversionsOnCancel conversions(u);
    // The lambda gathers all ordinary ways out, so that dismiss below is reached after each of
    // them but not when the thread is cancelled.
    const int result = [&]() -> int {
        for (;;) {
            // Operands read converted values, so the conversions follow every change of position
            // and precede the first operand.
            convert_outputs(u);
            unitptr last = nullptr;
            int left = n;
            for (unitptr s = first; s != nullptr && left > 0; s = s->succ, --left) {
                cancellation_point();
                const int r = exec_unit(s);
                if (r < 0) {
                    // The failing operand is included in the backward pass, whose own result is
                    // ignored in favour of the failure.
                    if (adapting) adapt_back(first, s);
                    return passed_up(r);
                }
                last = s;
            }
            if (adapting && last != nullptr) {
                const int r = adapt_back(first, last);
                if (r < 0) return passed_up(r);
            }
            // Tested after the operands, so a grid whose step counts are 0 still runs them once.
            if (!advance(g, counter)) break;
            if (user_break()) return RUX_RC_STOP_OK;
            show_position(u, g, counter);
        }
        // After a full run the outputs stand one step past the end. For 5 steps from 0 to 1 they
        // show counter 5 and value 1.25.
        for (int i = 0; i < g.size; ++i) counter[i] = static_cast<int64_t>(g.steps[i]);
        show_position(u, g, counter);
        convert_outputs(u);
        return 0;
    }();
    conversions.dismiss();
    return result;
}

/* ---- for_loop ---- */

/* The loop record, in its first block. */
struct LoopRecord {
    int32_t operands;   /* operand count                          */
    int32_t done;       /* a once-loop has run                    */
    int32_t once;       /* option o                               */
    // The stop input works on a change. It must be seen at 0 or less during a run before a
    // positive value ends the loop, so a constant 1 does not stop it.
    int32_t stop_armed; /* the stop input was 0 or less           */
    int32_t negative;   /* the operand count was given negative   */
    int32_t adapt_mode; /* 0; -1 option a; 1 option p             */
    int32_t outer;      /* option v: the successors of the host   */
};

// Returns null for a missing field or one without pins, which loop_parts turns into a refusal to
// run.
float *cell(field **fields, int count, int k) {
    if (fields == nullptr || k >= count || fields[k]->np < 1) return nullptr;
    return static_cast<float *>(fields[k]->p[0]->adr);
}

struct LoopPins {
    float *stop, *limit, *counter;
};

LoopPins pins_of(unitptr u) {
    return {cell(u->inp, u->ninp, 0), cell(u->inp, u->ninp, 1), cell(u->out, u->nout, 0)};
}

unitptr first_loop_operand(unitptr u, const LoopRecord &r) {
    if (r.outer) return u->host != nullptr ? u->host->succ : nullptr;
    return u->succ;
}

// Read through the pins each time, so operands that write to the limit or the counter change the
// number of passes.
bool below_limit(const LoopPins &p) { return *p.counter < *p.limit; }

int run_for_loop(unitptr u, LoopRecord &rec, const LoopPins &p) {
    // A finished once-loop does nothing, and does not touch its operands' flags, until
    // ctrl_for_loop clears done.
    if (rec.done) return 0;
    rec.stop_armed = 0;
    *p.counter = 0.0f;
    unitptr first = first_loop_operand(u, rec);
    if (first == nullptr) {
        rux::warn_no_successor("for_loop");
        return 0;
    }
    const int n = rec.operands;
    // With no pass to make, the operands are marked as skipped at once. A negative operand count
    // instead goes on through the guard below, which also uses up a once-loop.
    if (!below_limit(p) && !rec.negative) {
        rux::set_operand_flags(first, n, kBothSkips);
        return 0;
    }
    rux::clear_operand_flags(first, n, rec.adapt_mode != 0 ? kBothSkips : UNIT_SKIP_EXEC);
    rux::OperandMarks marks(first, n);
    int result = 0;
    unitptr stopped_at = nullptr;
    bool broke = false;
    while (below_limit(p)) {
        // A break is noticed at the start of a pass but takes effect at its end, so the operands
        // of this pass still run.
        broke = user_break();
        unitptr last = nullptr;
        bool failed = false;
        int left = n;
        for (unitptr s = first; s != nullptr && left > 0; s = s->succ, --left) {
            cancellation_point();
            // Checked before every operand, so an operand can stop the loop ahead of its successor
            // within the same pass.
            if (*p.stop <= 0.0f) {
                rec.stop_armed = 1;
            } else if (rec.stop_armed) {
                stopped_at = s;
                break;
            }
            result = exec_unit(s);
            last = s;
            if (result < 0) {
                failed = true;
                break;
            }
        }
        // Option a adapts after each pass, also after a failed or stopped one. It begins at the
        // stop operand if there is one, otherwise at the last operand executed.
        if (rec.adapt_mode == -1) {
            unitptr from = stopped_at != nullptr ? stopped_at : last;
            if (from != nullptr) adapt_back(first, from);
        }
        // An operand can end the loop by setting the limit to 0. On these exits the counter keeps
        // the number of the current pass, while a normal end with limit 3 leaves it at 3.
        if (stopped_at != nullptr || failed || broke || *p.limit == 0.0f) break;
        *p.counter += 1.0f;
    }
    if (rec.once) rec.done = 1;
    if (stopped_at != nullptr) {
        /* Only the operands up to the stop operand were taken over. */
        marks.dismiss();
        // The flags are set before the comparison, so the stop operand itself is marked too; units
        // behind it keep their cleared flags.
        for (unitptr s = first; s != nullptr; s = s->succ) {
            s->flags |= kBothSkips;
            if (s == stopped_at) break;
        }
    }
    // A user break takes precedence over the result of the last operand.
    if (broke) return RUX_RC_STOP_OK;
    return passed_up(result);
}

int run_for_loop_adapt(unitptr u, LoopRecord &rec, const LoopPins &p) {
    // The flag is shared with the exec pass, so a once-loop that has already run there is not
    // repeated here.
    if (rec.done) return 0;
    *p.counter = 0.0f;
    unitptr first = first_loop_operand(u, rec);
    const int n = rec.operands;
    if (first == nullptr) return 0;
    rux::OperandMarks marks(first, n);
    if (below_limit(p) || rec.negative) {
        rux::clear_operand_flags(first, n, kBothSkips);
        // Adapting goes from the last operand to the first, so the end of the range has to be
        // found beforehand.
        unitptr last = last_operand(first, n);
        while (below_limit(p)) {
            for (unitptr s = last; s != nullptr; s = s->pred) {
                cancellation_point();
                // Option p executes each operand right before it is adapted, still in backward
                // order.
                if (rec.adapt_mode == 1) exec_unit(s);
                adapt_unit(s);
                if (s == first) break;
            }
            if (*p.limit == 0.0f) break;
            *p.counter += 1.0f;
        }
        if (rec.once) rec.done = 1;
    }
    return 0;
}

bool loop_parts(unitptr u, LoopRecord **rec, LoopPins *p) {
    *rec = first_block<LoopRecord>(u);
    if (*rec == nullptr) return false;
    *p = pins_of(u);
    // A record alone is not enough: the callers dereference all three pins without further tests.
    return p->stop != nullptr && p->limit != nullptr && p->counter != nullptr;
}

} // namespace

extern "C" {

/* ---- multi_for_op ---- */

int exec_multi_for_op(unitptr u) { return rux::is_unit(u) ? run_grid(u, false) : 0; }
int exec_multi_for_op_adapt(unitptr u) { return rux::is_unit(u) ? run_grid(u, true) : 0; }
// Option A puts this in the adapt slot, so the unit has an adapt function that leaves its operands
// alone.
int adapt_multi_for_op(unitptr u) {
    (void)u; /* the operands were adapted by the passes, if at all */
    return 0;
}

int ctrl_multi_for_op(int mode, unitptr u) {
    if (mode != INIT && mode != I_USER && mode != RESET) return 0;
    const Grid g = grid_of(u);
    if (g.d == nullptr || u->nout < 2) return 0;
    // Shows the grid's origin: counters 0 and the stored start values, without changing the
    // record.
    std::vector<int64_t> zero(static_cast<size_t>(g.size), 0);
    show_position(u, g, zero);
    return 0;
}

unitptr multi_for_op(int n, int d, const float *steps, const float *start, const float *end,
                     const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "multi_for_op", 1, nullptr);
        return nullptr;
    }
    // Negated in 64 bits, because the smallest 32-bit integer has no positive counterpart in 32
    // bits.
    const int64_t size = d < 0 ? -static_cast<int64_t>(d) : d;
    const int64_t bytes = static_cast<int64_t>(sizeof(int32_t)) + 3 * size * sizeof(float);
    // The block size is passed to v_put as an int, so larger grids are refused before anything is
    // created.
    if (d == 0 || bytes > INT32_MAX) {
        error_msg(2, "multi_for_op", 2, nullptr);
        return nullptr;
    }
    int in[] = {3, d, d, d};
    int out[] = {2, d, d};
    unitptr u = primitive_unit1(in, out, host);
    std::vector<char> block(static_cast<size_t>(bytes), 0);
    std::memcpy(block.data(), &d, sizeof d);
    if (u == nullptr || v_put(u, static_cast<int>(bytes), block.data()) == nullptr) {
        if (u != nullptr) remove_unit(u);
        error_msg(30, "multi_for_op", 1, nullptr);
        return nullptr;
    }
    // These pointers lead into the unit's own block, not into the local buffer, which disappears
    // on return.
    const Grid g = grid_of(u);
    for (int i = 0; i < g.size; ++i) {
        if (float *p = rux::field_element(u->inp[0], i)) *p = steps != nullptr ? steps[i] : 1.0f;
        if (float *p = rux::field_element(u->inp[1], i)) *p = start != nullptr ? start[i] : 0.0f;
        if (float *p = rux::field_element(u->inp[2], i)) *p = end != nullptr ? end[i] : 0.0f;
        // Starts and steps are also stored in the record, so a ctrl call before the first run
        // already shows the right start values.
        g.starts[i] = start != nullptr ? start[i] : 0.0f;
        g.steps[i] = steps != nullptr ? steps[i] : 1.0f;
    }
    u->nops = rux::operand_count(n);
    u->exec = exec_multi_for_op;
    u->ctrl = ctrl_multi_for_op;
    for (const char *text = options;;) {
        const char *at = rux_options(text, "aA", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr || *at == '\0') break;
        // Option a changes the exec function itself, so the operands are adapted during the
        // forward pass.
        if (*at == 'a') u->exec = exec_multi_for_op_adapt;
        if (*at == 'A') u->adapt = adapt_multi_for_op;
        text = at + 1;
    }
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "multi_for_op");
    return u;
}

/* ---- for_loop ---- */

int exec_for_loop(unitptr u) {
    LoopRecord *rec = nullptr;
    LoopPins p{};
    return loop_parts(u, &rec, &p) ? run_for_loop(u, *rec, p) : 0;
}

int adapt_for_loop(unitptr u) {
    LoopRecord *rec = nullptr;
    LoopPins p{};
    return loop_parts(u, &rec, &p) ? run_for_loop_adapt(u, *rec, p) : 0;
}

int ctrl_for_loop(int mode, unitptr u) {
    if (mode != INIT && mode != I_USER && mode != RESET) return 0;
    LoopRecord *rec = nullptr;
    LoopPins p{};
    if (!loop_parts(u, &rec, &p)) return 0;
    *p.counter = 0.0f;
    // A reset lets a once-loop run again.
    rec->done = 0;
    return 0;
}

unitptr for_loop(int n, float count, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "for_loop", 1, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(2, 1, 1, 1, 1, host);
    // The operand count and the sign of n are kept apart, because the loop treats a negative count
    // differently when the limit allows no pass.
    LoopRecord rec{rux::operand_count(n), 0, 0, 0, n < 0 ? 1 : 0, 0, 0};
    if (u == nullptr || v_put(u, sizeof rec, &rec) == nullptr || rux_init_ctlpin(u, 1, 0) == 0) {
        if (u != nullptr) remove_unit(u);
        error_msg(30, "for_loop", 1, nullptr);
        return nullptr;
    }
    // From here on options must be written through r, the record inside the unit; changes to the
    // local rec would be lost.
    LoopRecord *r = first_block<LoopRecord>(u);
    *u->ctl = count;
    u->nops = r->operands;
    u->exec = exec_for_loop;
    u->ctrl = ctrl_for_loop;
    for (const char *text = options; text != nullptr;) {
        const char *at = rux_options(text, "oavAp", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr || *at == '\0') break;
        switch (*at) {
            case 'o':
                r->once = 1;
                break;
            case 'a':
                // Options a and p share one field and the later letter wins. With "pa" the mode is
                // -1, but the adapt function installed by p remains, so its pass adapts without
                // executing.
                r->adapt_mode = -1;
                break;
            case 'p':
                r->adapt_mode = 1;
                u->adapt = adapt_for_loop;
                break;
            case 'A':
                // Installs the adapt pass without changing the mode, so unless p is also in force
                // the operands are adapted but not executed there.
                u->adapt = adapt_for_loop;
                break;
            case 'v':
                r->outer = 1;
                break;
            default:
                break;
        }
        text = at + 1;
    }
    u->flags |= UNIT_THREAD_SAFE;
    label(u, "for_loop");
    return u;
}

} // extern "C"

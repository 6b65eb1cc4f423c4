/* Input and output switches: one block of values routed by an index from several inputs or to several outputs.
 *
 * A switch over n blocks of dimension d keeps the signed n as its only
 * private block. With n >= 1 each block is a field of its own; with n < 0
 * the -n blocks lie one after another in a single field. The last two
 * inputs are the index and the control value; an index outside 0..abs(n)-1
 * is clamped, and a control value of 0 leaves every output as it was. */
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "float_fields.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

/* The signed block count kept at creation, or 0 when it is missing. */
int blocks_of(unitptr u) {
    u->vcur = u->vq;
    const auto *n = static_cast<const int *>(vp_get(u));
    return n != nullptr ? *n : 0;
}

/* The chosen block: the index pin's value truncated and clamped. */
int chosen_block(unitptr u, int blocks) {
    const field *f = u->ninp >= 2 ? u->inp[u->ninp - 2] : nullptr;
    const float *v = f != nullptr && f->np > 0 ? static_cast<const float *>(f->p[0]->adr) : nullptr;
    const float x = v != nullptr ? *v : 0.0f;
    if (!(x >= 1.0f)) return 0; /* also NaN */
    if (x >= static_cast<float>(blocks)) return blocks - 1;
    return static_cast<int>(x);
}

/* Makes a switch whose block fields are on the given side; the other side
 * has the single field of dimension d. */
unitptr make_switch(const char *routine, bool blocks_are_inputs, int d, int n, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, routine, 3, nullptr);
        return nullptr;
    }
    if (d == 0 || d == INT32_MIN) {
        error_msg(2, routine, 1, nullptr);
        return nullptr;
    }
    const int64_t combined = -static_cast<int64_t>(n) * d;
    const bool too_big = n < 0 && (combined > INT32_MAX || combined < -INT32_MAX);
    if (n == 0 || n >= RUX_MAX_SWITCH_BLOCKS || too_big) {
        error_msg(2, routine, 2, nullptr);
        return nullptr;
    }
    std::vector<int> blocks;
    if (n >= 1)
        blocks.assign(n, d);
    else
        blocks.push_back(static_cast<int>(combined));

    std::vector<int> single{1, d};
    std::vector<int> inputs{0};
    if (blocks_are_inputs)
        inputs.insert(inputs.end(), blocks.begin(), blocks.end());
    else
        inputs.push_back(d);
    inputs.push_back(1); /* the index           */
    inputs.push_back(1); /* the control value   */
    inputs[0] = static_cast<int>(inputs.size()) - 1;
    std::vector<int> outputs{static_cast<int>(blocks.size())};
    outputs.insert(outputs.end(), blocks.begin(), blocks.end());

    unitptr u =
        primitive_unit1(inputs.data(), blocks_are_inputs ? single.data() : outputs.data(), host);
    if (u == nullptr || v_put(u, sizeof n, &n) == nullptr ||
        rux_init_ctlpin(u, u->ninp - 1, 0) == 0) {
        if (u != nullptr) remove_unit(u);
        error_msg(29, routine, 0, nullptr);
        return nullptr;
    }
    *static_cast<float *>(u->inp[u->ninp - 2]->p[0]->adr) = 0.0f;
    u->exec = blocks_are_inputs ? exec_switch_input : exec_switch_output;
    label(u, routine);
    return u;
}

} // namespace

extern "C" {

int exec_switch_input(unitptr u) {
    if (!rux::is_unit(u) || rux::control_value(u) == 0.0f || u->nout < 1) return 0;
    const int n = blocks_of(u);
    if (n == 0) return 0;
    const int index = chosen_block(u, std::abs(n));
    const field *out = u->out[0];
    const int size = rux::field_size(out);
    if (n >= 1) {
        if (index < u->ninp - 2) rux::copy_elements(u->inp[index], 0, out, 0, size);
    } else if (u->ninp >= 3) {
        rux::copy_elements(u->inp[0], index * size, out, 0, size);
    }
    return 0;
}

int exec_switch_output(unitptr u) {
    if (!rux::is_unit(u) || rux::control_value(u) == 0.0f || u->ninp < 3) return 0;
    const int n = blocks_of(u);
    if (n == 0) return 0;
    const int index = chosen_block(u, std::abs(n));
    const field *in = u->inp[0];
    const int size = rux::field_size(in);
    if (n >= 1) {
        if (index < u->nout) rux::copy_elements(in, 0, u->out[index], 0, size);
    } else if (u->nout >= 1) {
        rux::copy_elements(in, 0, u->out[0], index * size, size);
    }
    return 0;
}

unitptr switch_input(int d, int n, unitptr host) {
    return make_switch("switch_input", true, d, n, host);
}

unitptr switch_output(int d, int n, unitptr host) {
    unitptr u = make_switch("switch_output", false, d, n, host);
    if (u != nullptr) u->flags |= UNIT_THREAD_SAFE;
    return u;
}

} // extern "C"

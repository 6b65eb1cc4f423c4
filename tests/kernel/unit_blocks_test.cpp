/* Unit blocks: the parts of units made by the creation functions lie
 * together in queue order, and joins, growth, type changes, exchanges,
 * moves and removals give single parts up soundly (AddressSanitizer sees
 * any part read after it was given up, or given up twice). */
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <random>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"
#include "kernel/unit_blocks.h"

namespace {

using UnitBlocks = ruxtest::RuxTest;

/* Every address of a unit's fields, pin arrays, pins and scalar floats. */
std::vector<uintptr_t> parts_of(unitptr u) {
    std::vector<uintptr_t> parts;
    auto add = [&parts](const void *p) { parts.push_back(reinterpret_cast<uintptr_t>(p)); };
    for (int side = 0; side < 2; ++side) {
        field **fields = side == 0 ? u->inp : u->out;
        const int n = side == 0 ? u->ninp : u->nout;
        add(fields);
        for (int k = 0; k < n; ++k) {
            add(fields[k]);
            add(fields[k]->p);
            for (int j = 0; j < fields[k]->np; ++j) {
                add(fields[k]->p[j]);
                add(fields[k]->p[j]->adr);
            }
        }
    }
    return parts;
}

TEST_F(UnitBlocks, PartsOfUnitsMadeInTurnLieTogetherInQueueOrder) {
    int in[] = {2, 1, 3}, out[] = {1, 2};
    const size_t block = rux::unit_block_bytes(in, out);
    unitptr host = void_unit(RUX_HOST, ROOT);
    for (int k = 0; k < 200; ++k) ASSERT_NE(primitive_unit(2, 1, 3, 1, 2, host), nullptr);
    uintptr_t end_of_previous = 0;
    int breaks = 0; /* a new slab may lie anywhere */
    for (unitptr u = host->first; u != nullptr; u = u->succ) {
        const std::vector<uintptr_t> parts = parts_of(u);
        const auto [low, high] = std::minmax_element(parts.begin(), parts.end());
        EXPECT_LT(*high - *low, block) << u->name;
        if (end_of_previous != 0 && (*low < end_of_previous || *low - end_of_previous > 64))
            ++breaks;
        end_of_previous = *high;
    }
    EXPECT_LE(breaks, 1);
}

/* y = the sum of every input value, written to every output value: reads
 * and writes each pin's data, wherever it lives now. */
int sum_inputs(unitptr u) {
    float sum = 0.0f;
    for (int k = 0; k < u->ninp; ++k)
        for (int j = 0; j < u->inp[k]->np; ++j) {
            pin *p = u->inp[k]->p[j];
            const int t = t_of_p(p);
            const auto *x = static_cast<const float *>(get_adr(p));
            if (x != nullptr && (t == 's' || t == 'f'))
                for (int e = 0; e < dim_of_p(p); ++e) sum += x[e];
        }
    for (int k = 0; k < u->nout; ++k)
        for (int j = 0; j < u->out[k]->np; ++j) {
            pin *p = u->out[k]->p[j];
            const int t = t_of_p(p);
            auto *y = static_cast<float *>(get_adr(p));
            if (y != nullptr && (t == 's' || t == 'f'))
                for (int e = 0; e < dim_of_p(p); ++e) y[e] = sum * 0.5f;
        }
    return 0;
}

/* Each reader names its writer and shares a plain scalar writer's float. */
void expect_sound(unitptr u) {
    for (field **fields : {u->inp, u->out}) {
        const int n = fields == u->inp ? u->ninp : u->nout;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < fields[k]->np; ++j) {
                pin *p = fields[k]->p[j];
                ASSERT_EQ(f_of_p(p), fields[k]);
                for (pin *r = headr_of(p); r != nullptr; r = succr_of(r)) {
                    ASSERT_EQ(w_of(r), p);
                    if (t_of_p(p) == 's' && t_of_p(r) == 's') {
                        ASSERT_EQ(r->adr, p->adr);
                    }
                }
            }
    }
    for (unitptr s = u->first; s != nullptr; s = s->succ) expect_sound(s);
}

TEST_F(UnitBlocks, RandomJoinsGrowthExchangesAndRemovalsKeepBlockPartsSound) {
    std::mt19937 random(20261217);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    unitptr box = void_unit(2, 2, 1, 1, 2, ROOT);
    box->exec = sum_inputs;
    std::vector<unitptr> units;
    /* Two shapes, so that exchanges find equal interfaces. */
    auto fresh = [&]() {
        unitptr host = pick(3) == 0 ? box : ROOT;
        unitptr u =
            pick(2) ? primitive_unit(2, 2, 1, 1, 2, host) : primitive_unit(1, 3, 1, 3, host);
        u->exec = sum_inputs;
        return u;
    };
    for (int k = 0; k < 10; ++k) units.push_back(fresh());
    auto any_pin = [&](unitptr u) -> pin * {
        const bool input = pick(2) == 0;
        field *f = input ? u->inp[pick(u->ninp)] : u->out[pick(u->nout)];
        return f->np > 0 ? f->p[pick(f->np)] : nullptr;
    };
    rux_set_vprintf([](const char *, va_list) { return 0; });
    int joined = 0, grown = 0, exchanged = 0;
    for (int step = 0; step < 3000; ++step) {
        unitptr a = units[pick(10)], b = units[pick(10)];
        switch (pick(12)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                pin *r = any_pin(a), *w = any_pin(b);
                if (r != nullptr && w != nullptr && r != w && compatible_pp(w, r))
                    joined += join_pq(r, w);
                break;
            }
            case 4: {
                pin *r = any_pin(a);
                if (r != nullptr && w_of(r) != nullptr) unjoin_pq(r, w_of(r));
                break;
            }
            case 5: /* the pin array moves out of the block */
                grown += add_pins_to_normal_field(1 + pick(2), 0, 0, pick(2), a) > 0;
                break;
            case 6: { /* a scalar float of the block gives way to a vector */
                pin *p = any_pin(a);
                if (p != nullptr && t_of_p(p) == 's' && w_of(p) == nullptr && p->rdr == nullptr)
                    alloc_p(p, 'f', 2 + pick(3));
                break;
            }
            case 7:
                exchanged += rux_swap_units1(a, b, pick(2)) == 1;
                break;
            case 8:
                rux_change_host0(a, pick(2) ? box : ROOT);
                break;
            case 9:
                exec_unit(ROOT);
                break;
            default: {
                const int k = pick(10);
                remove_unit(units[k]);
                units[k] = fresh();
            }
        }
        expect_sound(ROOT);
        if (HasFatalFailure()) break;
    }
    exec_unit(ROOT);
    rux_set_vprintf(nullptr);
    EXPECT_GT(joined, 200);
    EXPECT_GT(grown, 50);
    EXPECT_GT(exchanged, 10);
}

} // namespace

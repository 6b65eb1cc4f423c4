/* The search for a wire's shape on generated circuits.
 *
 * BM_ImproveWireShape/n: a container of n icons spread over a 1200 by 900
 * circuit window, with two wires from each icon to icons to its right.
 * One run routes the same eight wires with improve_wire_shape (which tests
 * icons first and prices crossings and length only for candidates that
 * may still win) and with the plain full search of the same cost, every
 * candidate priced in full. Before timing, every wire's shapes from both
 * are checked equal. Counters: ms per wire of each side and their ratio
 * (below 1: the routing is faster; the target is at most 0.5 at 100
 * icons). */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_support.h"
#include "editor.h"
#include "icons/icons.h"
#include "rux_all.h"
#include "wires/wire_routing.h"
#include "wire_routing_reference.h"
#include "wires/wires.h"

namespace {

constexpr int kWidth = 1200, kHeight = 900, kRouted = 8;

struct Circuit {
    unitptr container = nullptr, icon = nullptr;
    std::vector<unitptr> wires;
};

Circuit make_circuit(int n) {
    Circuit c;
    c.container = void_unit(0, 0, ROOT);
    c.icon = icon_unit(0, 0, nullptr, nullptr, nullptr, c.container, ROOT);
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_int_distribution<int> px(0, kWidth - 100), py(0, kHeight - 100);
    const char *in[] = {"s1", "s1"}, *out[] = {"s1", "s1"};
    std::vector<unitptr> icons;
    for (int k = 0; k < n; ++k) {
        unitptr u = primitive_unit3(2, in, 2, out, c.container);
        icons.push_back(icon_unit(px(rng), py(rng), nullptr, nullptr, nullptr, u, c.icon));
    }
    for (int k = 0; k < n; ++k)
        for (int f = 0; f < 2; ++f) {
            unitptr a = icons[static_cast<size_t>(k)];
            unitptr b = icons[rng() % icons.size()];
            if (a == b) continue;
            unitptr w = wire_unit(a, b, VyrUnitOfIcon(a)->out[f], VyrUnitOfIcon(b)->inp[f], 0, -1, c.icon);
            if (w) c.wires.push_back(w);
        }
    return c;
}

/* Routes one wire on a copy of its shape with the given search. */
template <typename Search>
void route(unitptr wire, float result[3], Search search) {
    VyrWire_ *r = VyrWireRecord(wire);
    float sx, sy, dx, dy;
    vyr::wire_ends(wire, &sx, &sy, &dx, &dy, nullptr);
    float *own = r->shape;
    result[0] = own[0], result[1] = own[1], result[2] = own[2];
    r->shape = result; /* the wire itself is skipped through its shape */
    search(r->src_icon, static_cast<int>(sx), static_cast<int>(sy), r->dst_icon, static_cast<int>(dx),
           static_cast<int>(dy), result);
    r->shape = own;
}

void BM_ImproveWireShape(benchmark::State &state) {
    init_rux();
    gasIconWdw[VYR_CIRCUIT_ROW].width = kWidth;
    gasIconWdw[VYR_CIRCUIT_ROW].height = kHeight;
    const int n = static_cast<int>(state.range(0));
    Circuit c = make_circuit(n);
    std::vector<unitptr> routed;
    for (size_t k = 0; k < c.wires.size() && routed.size() < kRouted; k += c.wires.size() / kRouted)
        routed.push_back(c.wires[k]);
    for (unitptr w : routed) {
        float fast[3], full[3];
        route(w, fast, improve_wire_shape);
        route(w, full, vyrtest::reference_wire_shape);
        if (fast[0] != full[0] || fast[1] != full[1] || fast[2] != full[2]) {
            state.SkipWithError("the routing and the full search found different shapes");
            return;
        }
    }
    float shape[3];
    const bench::Turns t = bench::in_turn(
        state, [&] { for (unitptr w : routed) route(w, shape, improve_wire_shape); },
        [&] { for (unitptr w : routed) route(w, shape, vyrtest::reference_wire_shape); });
    const double wires = static_cast<double>(state.iterations()) * static_cast<double>(routed.size());
    state.counters["routing_ms"] = t.total_a() / wires / 1e6;
    state.counters["full_search_ms"] = t.total_b() / wires / 1e6;
    state.counters["ratio"] = bench::ratio(t.total_a(), t.total_b());
    remove_unit(c.icon);
}
BENCHMARK(BM_ImproveWireShape)->Arg(100)->Arg(400)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

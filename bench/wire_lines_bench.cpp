/* Reading the wire records of a circuit: indices resolved through the
 * reader's table of icons in file order against queue positions.
 *
 * BM_WireRecordsByIconTable: n icons in a chain, n - 1 "WIRE" records
 * joining each to the next; one run reads all records and removes the
 * wires again. With the table each index is found at once; by queue
 * position each index walks the queue. Both sides also look for another
 * wire into the same field among the wires already read, which grows with
 * n; the ratio is the table's cost over the walk's (below 1, falling with
 * n). */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor.h"
#include "icons/icons.h"
#include "rux_all.h"
#include "wires/wires.h"

namespace {

struct Chain {
    unitptr container = nullptr, icon = nullptr;
    std::vector<unitptr> icons;
    std::string records;
};

Chain make_chain(int n) {
    Chain c;
    c.container = void_unit(0, 0, ROOT);
    c.icon = icon_unit(0, 0, nullptr, nullptr, nullptr, c.container, ROOT);
    const char *in[] = {"s1"}, *out[] = {"s1"};
    for (int k = 0; k < n; ++k) {
        unitptr u = primitive_unit3(1, in, 1, out, c.container);
        c.icons.push_back(icon_unit(k * 100, 0, nullptr, nullptr, nullptr, u, c.icon));
    }
    char line[160];
    for (int k = 0; k + 1 < n; ++k) {
        std::snprintf(line, sizeof line,
                      "\nWIRE          %d 0 -> %d 0 %%%d.5,40+0\nCONNECTIONS:  1 0->0\n", k, k + 1,
                      k * 100 + 90);
        c.records += line;
    }
    return c;
}

void read_all(Chain &c) {
    FILE *fp = fmemopen(c.records.data(), c.records.size(), "r");
    for (size_t k = 0; k + 1 < c.icons.size(); ++k) load_wire_unit(fp, c.icon);
    std::fclose(fp);
    for (unitptr u = c.icon->last; isWireUnit(u); u = c.icon->last) remove_wire_unit(u);
}

void BM_WireRecordsByIconTable(benchmark::State &state) {
    init_rux();
    const int n = static_cast<int>(state.range(0));
    Chain c = make_chain(n);
    const bench::Turns t = bench::in_turn(
        state,
        [&] {
            for (unitptr i : c.icons) VyrWireIconTableAppend(c.icon, i);
            read_all(c);
            VyrWireIconTableClear(c.icon);
        },
        [&] { read_all(c); });
    bench::count_per_item(state, t, "table_ns", "queue_ns", static_cast<double>(n - 1));
    remove_unit(c.icon);
}
BENCHMARK(BM_WireRecordsByIconTable)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

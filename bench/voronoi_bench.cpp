/* The Voronoi neighbour search on uniform random points in the unit square
 * (unweighted, each pair once) against qhull's Delaunay triangulation of
 * the same points: points per second of both and their ratio at 10^3, 10^4
 * and 10^5 points (target at 10^4: at least 5), and the search over all
 * points at 10^3. BM_PairSetsAgree runs first and counts where the two pair
 * sets differ: only hull pairs whose edge lies beyond the reach of the
 * bisector segment may be missing from ours. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "rux_all.h"

namespace {

std::vector<float> uniform_points(int n) {
    std::mt19937 gen(20261217u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> pts(2 * static_cast<size_t>(n));
    for (float &v : pts) v = u(gen);
    return pts;
}

long gPairs = 0;
std::vector<std::pair<int, int>> *gCollect = nullptr;

void count_pair(float, float, int k, float, float, int j, float, float, int, float, float, int) {
    ++gPairs;
    if (gCollect != nullptr) gCollect->emplace_back(std::min(k, j), std::max(k, j));
}

/* Our search with a counting callback; the number of pairs. */
long our_pairs(std::vector<float> &pts, std::vector<cell_neighbor *> &lists) {
    const int n = static_cast<int>(pts.size() / 2);
    gPairs = 0;
    find_cell_neigbors(n, 0, 2, pts.data(), lists.data(), count_pair);
    free_cell_neigbors(lists.data(), n);
    return gPairs;
}

/* qhull's Delaunay edges, each as often as a lower facet holds it. */
long qhull_edges(const std::vector<float> &pts, std::vector<std::pair<int, int>> *edges) {
    const int n = static_cast<int>(pts.size() / 2);
    std::vector<coordT> coords(pts.begin(), pts.end());
    qhT qh_qh;
    qhT *qh = &qh_qh;
    QHULL_LIB_CHECK
    qh_zero(qh, stderr);
    char options[] = "qhull d Qbb Qc Qz Qt";
    long count = 0;
    if (qh_new_qhull(qh, 2, n, coords.data(), False, options, nullptr, stderr) == 0) {
        facetT *facet;
        vertexT *vertex, **vertexp;
        FORALLfacets {
            if (facet->upperdelaunay) continue;
            int v[3], m = 0;
            FOREACHvertex_(facet->vertices) {
                if (m < 3) v[m++] = qh_pointid(qh, vertex->point);
            }
            for (int a = 0; a < m; ++a)
                for (int b = a + 1; b < m; ++b) {
                    if (v[a] >= n || v[b] >= n) continue; /* the point at infinity */
                    ++count;
                    if (edges != nullptr)
                        edges->emplace_back(std::min(v[a], v[b]), std::max(v[a], v[b]));
                }
        }
    }
    int curlong, totlong;
    qh_freeqhull(qh, !qh_ALL);
    qh_memfreeshort(qh, &curlong, &totlong);
    return count;
}

void BM_PairSetsAgree(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> pts = uniform_points(n);
    std::vector<cell_neighbor *> lists(static_cast<size_t>(n), nullptr);
    std::vector<std::pair<int, int>> ours, theirs;
    for (auto _ : state) {
        ours.clear();
        theirs.clear();
        gCollect = &ours;
        our_pairs(pts, lists);
        gCollect = nullptr;
        qhull_edges(pts, &theirs);
    }
    std::sort(theirs.begin(), theirs.end());
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    std::sort(ours.begin(), ours.end());
    std::vector<std::pair<int, int>> only_ours, only_theirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                        std::back_inserter(only_ours));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                        std::back_inserter(only_theirs));
    state.counters["our_pairs"] = static_cast<double>(ours.size());
    state.counters["qhull_pairs"] = static_cast<double>(theirs.size());
    /* Long edges of flat triangles along the hull, whose cell edge lies
     * farther out than 99.99 |d|: the bisector segment stops short of them. */
    state.counters["qhull_only_hull_pairs"] = static_cast<double>(only_theirs.size());
    state.counters["our_only_pairs"] = static_cast<double>(only_ours.size());
}
BENCHMARK(BM_PairSetsAgree)->Arg(10000)->Iterations(1);

void points_rate(benchmark::State &state, int n) {
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                        benchmark::Counter::kIsRate);
}

void BM_Voronoi(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> pts = uniform_points(n);
    std::vector<cell_neighbor *> lists(static_cast<size_t>(n), nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(our_pairs(pts, lists));
    points_rate(state, n);
}
BENCHMARK(BM_Voronoi)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Qhull(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> pts = uniform_points(n);
    std::vector<std::pair<int, int>> edges;
    for (auto _ : state) {
        edges.clear();
        benchmark::DoNotOptimize(qhull_edges(pts, &edges));
    }
    points_rate(state, n);
}
BENCHMARK(BM_Qhull)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* Both in one loop, so that the ratio sees the same machine state. */
void BM_VoronoiOverQhull(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    std::vector<float> pts = uniform_points(n);
    std::vector<cell_neighbor *> lists(static_cast<size_t>(n), nullptr);
    std::vector<std::pair<int, int>> edges;
    double ours_s = 0.0, qhull_s = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(our_pairs(pts, lists));
        const auto t1 = Clock::now();
        edges.clear();
        benchmark::DoNotOptimize(qhull_edges(pts, &edges));
        const auto t2 = Clock::now();
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        qhull_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double points = static_cast<double>(state.iterations()) * n;
    state.counters["ours_points_per_s"] = points / ours_s;
    state.counters["qhull_points_per_s"] = points / qhull_s;
    state.counters["ratio"] = ours_s > 0.0 ? qhull_s / ours_s : 0.0;
}
BENCHMARK(BM_VoronoiOverQhull)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* The search over all points, which weighted sets use. */
void BM_ReferenceSearch(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> pts = uniform_points(n);
    std::vector<float> weighted;
    for (int i = 0; i < n; ++i) weighted.insert(weighted.end(), {1.0f, pts[2 * i], pts[2 * i + 1]});
    std::vector<cell_neighbor *> lists(static_cast<size_t>(n), nullptr);
    for (auto _ : state) {
        gPairs = 0;
        find_cell_neigbors(n, 0, 3, weighted.data(), lists.data(), count_pair);
        free_cell_neigbors(lists.data(), n);
        benchmark::DoNotOptimize(gPairs);
    }
    points_rate(state, n);
}
BENCHMARK(BM_ReferenceSearch)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

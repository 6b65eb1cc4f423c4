/* The node grids hypgrid and eucgrid through a host that calls create_net: node counts, links, distances, translations, search ranges, refused sizes; and hypgrid's package function midpoint, called directly and from a script. */
#include <dlfcn.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "grid_host.h"
#include "rux_all.h"

/* The host's node: the grids rely on these two. */
node::node(int, int room) : nlinks(0), links(static_cast<node **>(std::calloc(static_cast<size_t>(room), sizeof(node *)))) {}
node::~node() {}

namespace {

using CreateNet = topology *(*)(int, char **);

// RTLD_NOW resolves the symbols at load time, so a missing one shows up here as a null handle and
// not in a later call. Opening the same object again yields the same handle. It stays open because
// the topologies run code that lives in it.
void *grid_object(const char *name) {
    return dlopen((std::string(RUX_GRID_DIR) + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}

// The strings are taken by value since create_net wants writable char pointers, which stay valid
// until it returns. Unlike main's argv, the list has no program name: {"2", "8"} arrives as two
// arguments, and an empty list selects the defaults.
topology *make(const char *grid, std::vector<std::string> args) {
    void *handle = grid_object(grid);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (!handle) return nullptr;
    auto create = reinterpret_cast<CreateNet>(dlsym(handle, "create_net"));
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    return create(static_cast<int>(argv.size()), argv.data());
}

/* Every link is mutual and, as the tilings are regular, one scaled step long. */
void expect_regular_links(topology *t, int p) {
    for (int i = 0; i < t->nnodes; ++i) {
        node *n = t->nodes[i];
        // Nodes at the rim have fewer than p links, so p is an upper bound here; full_nodes counts
        // those that reach it.
        ASSERT_LE(n->nlinks, p);
        for (int k = 0; k < n->nlinks; ++k) {
            node *m = n->links[k];
            // Links are pointers but dist1 takes indices, so the neighbour is looked up. Running
            // off the end would mean a link to a node outside the grid.
            int j = 0;
            while (j < t->nnodes && t->nodes[j] != m) ++j;
            ASSERT_LT(j, t->nnodes);
            EXPECT_NEAR(t->dist1(i, j), 1.0f, 2e-3f) << i << "-" << j;
            // Exactly one link must lead back: 0 would be a one-way link, 2 a duplicate.
            int back = 0;
            for (int b = 0; b < m->nlinks; ++b) back += m->links[b] == n;
            EXPECT_EQ(back, 1) << i << "-" << j;
        }
    }
}

int full_nodes(topology *t, int p) {
    int full = 0;
    for (int i = 0; i < t->nnodes; ++i) full += t->nodes[i]->nlinks == p;
    return full;
}

// Entry k is the number of nodes within k rings of the centre. The array is allocated by the grid
// and freed here once copied.
std::vector<int> search_range(topology *t) {
    int *r = nullptr;
    const int n = t->create_search_range(&r);
    std::vector<int> v(r, r + n);
    std::free(r);
    return v;
}

TEST(NodeGrids, HypgridBuildsRingsOfSevenTrianglesByDefault) {
    topology *t = make("hypgrid", {});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dim, 2);
    EXPECT_EQ(t->nlinks, 7);
    ASSERT_EQ(t->nnodes, 85);
    EXPECT_EQ(t->nodes[0]->nlinks, 7);
    EXPECT_NEAR(t->dist1(0, 1), 1.0f, 1e-5f);
    EXPECT_EQ(t->get_radius(0), 0.0f);
    EXPECT_EQ(t->get_radius(84), 3.0f);
    // The rings hold 1, 7, 21 and 56 nodes, which add up to 1, 8, 29 and 85. Node 84 is the last
    // one and so lies in ring 3.
    EXPECT_EQ(search_range(t), (std::vector<int>{1, 8, 29, 85}));
    /* the centre and rings 1 and 2 are surrounded completely */
    EXPECT_EQ(full_nodes(t, 7), 29);
    expect_regular_links(t, 7);
    for (int i = 0; i < t->nnodes; ++i) EXPECT_LT(std::hypot(t->get_pos(i)[0], t->get_pos(i)[1]), 1.0f);
    delete t;

    // The arguments are the rings and the triangles meeting at a node. Two rings of eight give 1 +
    // 8 + 32 = 41 nodes, of which the inner 9 are complete.
    t = make("hypgrid", {"2", "8"});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nnodes, 41);
    EXPECT_EQ(full_nodes(t, 8), 9);
    expect_regular_links(t, 8);
    delete t;
}

TEST(NodeGrids, EucgridBuildsHexagonalRingsSeenInTheDisk) {
    topology *t = make("eucgrid", {"2"});
    ASSERT_NE(t, nullptr);
    // Ring k of the hexagonal grid has 6k nodes: 1 + 6 + 12 = 19 here, and 61 for the four rings
    // built by default.
    ASSERT_EQ(t->nnodes, 19);
    EXPECT_EQ(t->nlinks, 6);
    EXPECT_FLOAT_EQ(t->dist1(0, 1), 1.0f);
    EXPECT_EQ(t->get_pos(0)[0], 0.0f);
    EXPECT_EQ(t->get_pos(0)[1], 0.0f);
    EXPECT_EQ(t->get_radius(3), -1.0f);
    EXPECT_EQ(search_range(t), (std::vector<int>{1, 7, 19}));
    EXPECT_EQ(full_nodes(t, 6), 7);
    expect_regular_links(t, 6);
    /* node 1 lies at 0.5 on the plane: 0.5 / sqrt(1.25) in the disk */
    EXPECT_NEAR(t->get_pos_orig(1)[0], 0.5f / std::sqrt(1.25f), 1e-6f);
    delete t;
    t = make("eucgrid", {});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nnodes, 61);
    delete t;
}

TEST(NodeGrids, HypgridTranslationCarriesANodeAndKeepsDistances) {
    topology *t = make("hypgrid", {});
    ASSERT_NE(t, nullptr);
    std::vector<float> before;
    for (int j = 1; j < t->nnodes; ++j) before.push_back(t->dist1(5, j));
    // The position is copied first because the translation changes what get_pos returns, while p
    // must keep the starting point for the distance check below.
    float p[2] = {t->get_pos(5)[0], t->get_pos(5)[1]}, q[2] = {0.1f, -0.2f};
    t->translate(p, q);
    EXPECT_NEAR(t->get_pos(5)[0], 0.1f, 1e-5f);
    EXPECT_NEAR(t->get_pos(5)[1], -0.2f, 1e-5f);
    // The list of distances began with node 1, hence the index j - 1.
    for (int j = 1; j < t->nnodes; ++j) EXPECT_NEAR(t->dist1(5, j), before[j - 1], 1e-3f) << j;
    EXPECT_NEAR(t->dist(p, q), t->dist0(p, 5), 1e-5f);
    /* the initial positions stay; carrying the origin to the origin restores them */
    float origin[2] = {0, 0};
    t->translate_orig(origin);
    for (int i = 0; i < t->nnodes; ++i) {
        EXPECT_FLOAT_EQ(t->get_pos(i)[0], t->get_pos_orig(i)[0]);
        EXPECT_FLOAT_EQ(t->get_pos(i)[1], t->get_pos_orig(i)[1]);
    }
    EXPECT_NEAR(t->dist0(origin, 0), 0.0f, 1e-6f);
    delete t;
}

TEST(NodeGrids, EucgridTranslationMovesThePlaneOnlyForPointsInsideTheDisk) {
    topology *t = make("eucgrid", {"2"});
    ASSERT_NE(t, nullptr);
    float p[2] = {0, 0}, q[2] = {0.6f, 0}, out[2] = {1.0f, 0};
    t->translate(p, q); /* by 0.6 / sqrt(1 - 0.36) = 0.75 on the plane */
    EXPECT_NEAR(t->get_pos(0)[0], 0.6f, 1e-6f);
    EXPECT_NEAR(t->dist0(p, 0), 0.75f, 1e-6f);
    // The target (1, 0) lies on the rim of the disk, where 1 - |q|² is 0 and no point of the plane
    // corresponds, so the call leaves the grid in place.
    t->translate(q, out);
    EXPECT_NEAR(t->get_pos(0)[0], 0.6f, 1e-6f);
    // Here the origin leaves the moved positions as they are, whereas in hypgrid the same call
    // brings back the initial ones.
    t->translate_orig(p);
    EXPECT_NEAR(t->get_pos(0)[0], 0.6f, 1e-6f);
    EXPECT_NEAR(t->dist1(0, 1), 1.0f, 1e-6f);
    delete t;
}

TEST(NodeGrids, RotateSaysItIsMissingAndHugeGridsAreRefused) {
    for (const char *grid : {"hypgrid", "eucgrid"}) {
        topology *t = make(grid, {"1"});
        ASSERT_NE(t, nullptr);
        float p[2] = {0, 0}, q[2] = {0.1f, 0};
        testing::internal::CaptureStderr();
        t->rotate(p, q);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(grid) + "::rotate: not yet implemented!\n");
        delete t;
    }
    // Hypgrid's rings grow by a factor of about 2.6, so 40 of them are far beyond an int. Eucgrid
    // needs 1 + 3r(r + 1) nodes, about 2.7e13 for r = 3000000, and the last radius does not even
    // fit a 32-bit int itself.
    for (auto [grid, r] : {std::pair{"hypgrid", "40"}, std::pair{"eucgrid", "3000000"}, std::pair{"eucgrid", "99999999999"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(make(grid, {r}), nullptr) << grid << " " << r;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("too many nodes"), std::string::npos);
    }
}

class Midpoint : public ruxtest::RuxTest {};

TEST_F(Midpoint, HalvesTheHyperbolicDistanceAndRefusesShortArrays) {
    ASSERT_NE(grid_object("hypgrid"), nullptr);
    auto midpoint = reinterpret_cast<float (*)(int *, void **)>(dlsym(grid_object("hypgrid"), "__midpoint"));
    ASSERT_NE(midpoint, nullptr);
    auto d = [](std::complex<double> a, std::complex<double> b) {
        // Distance between two points of the unit disk in the hyperbolic metric, computed
        // independently of the grid's own code.
        return 2 * std::atanh(std::abs(a - b) / std::abs(1.0 - std::conj(a) * b));
    };
    const float pairs[][4] = {{0, 0, 0.5f, 0}, {0.3f, -0.2f, -0.4f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.2f}};
    for (const auto &pq : pairs) {
        // The preset (9, 9) lies outside the disk, where atanh yields no number, so a result that
        // was never written fails the comparisons.
        float p[2] = {pq[0], pq[1]}, q[2] = {pq[2], pq[3]}, out[2] = {9, 9};
        // The callee receives the address of the second element, so its counts start with p's and
        // one more int lies in front of them.
        int counts[4] = {0, 2, 2, 2};
        void *args[3] = {p, q, out};
        EXPECT_EQ(midpoint(counts + 1, args), 0.0f);
        const std::complex<double> P(p[0], p[1]), Q(q[0], q[1]), M(out[0], out[1]);
        EXPECT_NEAR(d(P, M), d(P, Q) / 2, 1e-5);
        EXPECT_NEAR(d(M, Q), d(P, Q) / 2, 1e-5);
    }
    float a[1] = {0}, b[2] = {0.5f, 0}, c[2] = {7, 7};
    int counts[4] = {0, 1, 2, 2};
    void *args[3] = {a, b, c};
    testing::internal::CaptureStderr();
    // A refusal returns 0.0 just as success does, so it shows only in the message and in the
    // untouched output array.
    EXPECT_EQ(midpoint(counts + 1, args), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "midpoint(): illegal dimensions (1 2 2) of array args!\n(must all be > 1!)\n");
    EXPECT_EQ(c[0], 7.0f);
}

TEST_F(Midpoint, AScriptImportsHypgridAndCallsMidpoint) {
    const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
    const std::string saved = old ? old : "";
    setenv("RUX_LD_LIBRARY_PATH", RUX_GRID_DIR, 1);
    std::string source = "#import hypgrid\nOUT float x;\nOUT float y;\n"
                         "float p[2] = {0, 0};\nfloat q[2] = {0.5, 0};\nfloat m[2];\n"
                         "EXEC: midpoint(p, q, m); x = m[0]; y = m[1];\n";
    unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
    // The path is needed while prog_unit translates the #import. It is put back before the
    // assertions, so a failure cannot pass it on to later tests.
    if (old)
        setenv("RUX_LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("RUX_LD_LIBRARY_PATH");
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(exec_unit(u), 0) << diag();
    /* tanh(atanh(0.5) / 2) */
    EXPECT_NEAR(*static_cast<float *>(u->out[0]->p[0]->adr), std::tanh(std::atanh(0.5) / 2), 1e-5);
    EXPECT_NEAR(*static_cast<float *>(u->out[1]->p[0]->adr), 0.0f, 1e-6);
    remove_unit(u);
}

} // namespace

/* The hyperbolic node grid: nodes of the Poincaré disk in rings around the centre, p meeting at every node, for a host that calls create_net. */
#include <cmath>
#include <complex>
#include <cstdio>

#include "ring_grid.h"

namespace {

using Point = std::complex<double>;

Point point(const float *p) { return {p[0], p[1]}; }

/* The hyperbolic distance of two points of the disk. */
double hyp_distance(Point a, Point b) {
    // The quotient is the modulus of b after the disk map that carries a to the origin, which
    // leaves hyperbolic distance unchanged. For a = 0 and b = 0.5, r is 0.5 and the distance 2
    // atanh(0.5), about 1.0986.
    const double r = std::abs(a - b) / std::abs(1.0 - std::conj(a) * b);
    return 2.0 * std::atanh(r);
}

/* The hyperbolic rotation of P about M by theta. */
Point turn_about(Point P, Point M, double theta) {
    // M is carried to the origin, where the hyperbolic rotation is a plain turn by theta; the last
    // step is the inverse map and takes M back to its place.
    const Point Z = (P - M) / (1.0 - std::conj(M) * P);
    const Point Zt = std::polar(1.0, theta) * Z;
    return (Zt + M) / (1.0 + std::conj(M) * Zt);
}

struct hypnode : node {
    // y must directly follow x, and y0 directly x0: get_pos and get_pos_orig hand out the address
    // of the first as an array of two floats.
    float x, y;   /* position, a point of the open unit disk */
    float x0, y0; /* initial position                        */
    int ring;
    hypnode(int index, int links) : node(index, links) {}
    void place(Point z, bool initial) {
        x = static_cast<float>(z.real());
        y = static_cast<float>(z.imag());
        if (initial) {
            x0 = x;
            y0 = y;
        }
    }
};

class hypgrid : public topology {
public:
    int rings;        /* R                                              */
    float scale;      /* 1 / distance of ring 1 from the centre         */
    hypnode **gnodes; /* the node array, typed as grid nodes            */

    hypgrid(int R, int p, int count) : rings(R), scale(1.0f), gnodes(nullptr) {
        dim = 2;
        nlinks = p;
        nnodes = 0;
        nodes = nullptr;
        // nnodes stays 0 when the nodes can't be made, which is the sign of failure create_net
        // tests for.
        if (!nodegrid::make_nodes(count, p, &block_, &gnodes)) return;
        nnodes = count;
        nodes = reinterpret_cast<node **>(gnodes);
        build();
    }
    ~hypgrid() override {
        if (gnodes) nodegrid::free_nodes(nnodes, block_, gnodes);
    }

    // The ring number serves as the radius, not a distance in the disk.
    float get_radius(int i) override { return static_cast<float>(gnodes[i]->ring); }
    // The pointer leads into the node itself, so its values change with the next translate.
    float *get_pos(int i) override { return &gnodes[i]->x; }
    float *get_pos_orig(int i) override { return &gnodes[i]->x0; }
    float dist0(float *p, int i) override { return static_cast<float>(hyp_distance(point(p), at(i))); }
    // Only here is scale applied: neighbours come out at distance 1, while dist0 and dist stay
    // unscaled.
    float dist1(int i, int j) override { return static_cast<float>(hyp_distance(at(i), at(j)) * scale); }
    float dist(float *p, float *q) override { return static_cast<float>(hyp_distance(point(p), point(q))); }
    void translate(float *p, float *q) override {
        // P and Q are copied first because p or q may point into a node, as get_pos returns it,
        // and the loop moves the nodes. The map takes P exactly to Q: for z = P it reduces to Q(1
        // - |P|²) / (1 - |P|²).
        const Point P = point(p), Q = point(q);
        const Point d = Q - P, A = 1.0 - std::conj(Q) * P;
        for (int i = 0; i < nnodes; ++i) {
            const Point z = at(i);
            gnodes[i]->place((d + std::conj(A) * z) / (A + std::conj(d) * z), false);
        }
    }
    void translate_orig(float *a) override {
        const Point A = point(a);
        for (int i = 0; i < nnodes; ++i) {
            // Starting from the initial position discards all earlier translations; a = 0 restores
            // the first layout.
            const Point z0(gnodes[i]->x0, gnodes[i]->y0);
            gnodes[i]->place((A + z0) / (1.0 + std::conj(A) * z0), false);
        }
    }
    void rotate(float *, float *) override { std::fprintf(stderr, "hypgrid::rotate: not yet implemented!\n"); }
    int create_search_range(int **r) override { return nodegrid::search_range(gnodes, nnodes, rings, r); }

private:
    hypnode *block_ = nullptr;

    Point at(int i) const { return {gnodes[i]->x, gnodes[i]->y}; }

    void build() {
        const int p = nlinks;
        gnodes[0]->place(0.0, true);
        gnodes[0]->ring = 0;
        if (nnodes < 1 + p) return;
        // At this radius ring 1 neighbours are as far from each other as from the centre. For p =
        // 7 it is about 0.497; p = 6 would give 0, hence the lower bound of 7 in create_net.
        const double rho = std::sqrt(1.0 - 4.0 * std::pow(std::sin(M_PI / p), 2));
        for (int i = 1; i <= p; ++i) {
            gnodes[i]->place(std::polar(rho, i * 2.0 * M_PI / p), true);
            gnodes[i]->ring = 1;
            nodegrid::link(gnodes[0], gnodes[i], p);
            if (i >= 2) nodegrid::link(gnodes[i - 1], gnodes[i], p);
        }
        nodegrid::link(gnodes[p], gnodes[1], p);
        scale = static_cast<float>(1.0 / (2.0 * std::atanh(rho)));
        const double theta = 2.0 * M_PI / p;
        nodegrid::add_rings(gnodes, nnodes, rings, p, [theta](hypnode *n, hypnode *q, hypnode *j) {
            // The new node is q turned by one step about j, so q and j must already have their
            // places.
            n->place(turn_about({q->x, q->y}, {j->x, j->y}, theta), true);
        });
    }
};

/* The number of nodes of R rings of p neighbours, or -1 beyond the int range. */
long long node_count(int R, int p) {
    if (R <= 0) return 1;
    // Each ring holds c + b nodes. For p = 7, ring 2 has c = 7, b = 14 and ring 3 has c = 21, b =
    // 35, so the total runs 8, 29, 85.
    long long total = 1 + p, b = p, c = 0;
    for (int k = 2; k <= R; ++k) {
        c += b;
        b += static_cast<long long>(p - 6) * c;
        total += c + b;
        // Testing in every ring keeps the products within long long and ends the loop early for a
        // large R.
        if (total > INT_MAX || b > INT_MAX) return -1;
    }
    return total;
}

} // namespace

extern "C" topology *create_net(int argc, char **argv) {
    long long R = nodegrid::int_argument(argc, argv, 0);
    long long p = nodegrid::int_argument(argc, argv, 1);
    if (R <= 0) R = 3;
    if (p <= 6) p = 7;
    if (p > INT_MAX / 2) p = INT_MAX / 2;
    const long long count = node_count(static_cast<int>(R), static_cast<int>(p));
    if (!nodegrid::count_fits("hypgrid", count)) return nullptr;
    auto *grid = new hypgrid(static_cast<int>(R), static_cast<int>(p), static_cast<int>(count));
    if (grid->nnodes == 0) {
        std::fprintf(stderr, "hypgrid: no memory for %lld nodes [not made]\n", count);
        delete grid;
        return nullptr;
    }
    return grid;
}

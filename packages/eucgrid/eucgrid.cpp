/* The hexagonal node grid of the Euclidean plane, six neighbours per node in rings around the centre, shown squeezed into the unit disk, for a host that calls create_net. */
#include <cmath>
#include <complex>
#include <cstdio>

#include "ring_grid.h"

namespace {

using Point = std::complex<double>;

Point point(const float *p) { return {p[0], p[1]}; }

struct eucnode : node {
    float x, y; /* plane position */
    int ring;
    eucnode(int index, int links) : node(index, links) {}
    void place(Point z) {
        x = static_cast<float>(z.real());
        y = static_cast<float>(z.imag());
    }
};

const int kNeighbours = 6;

class eucgrid : public topology {
public:
    int rings;        /* R                                        */
    float scale;      /* 1 / distance of ring 1 from the centre   */
    eucnode **gnodes; /* the node array, typed as grid nodes      */

    eucgrid(int R, int count) : rings(R), scale(2.0f), gnodes(nullptr) {
        dim = 2;
        nlinks = kNeighbours;
        nnodes = 0;
        nodes = nullptr;
        if (!nodegrid::make_nodes(count, kNeighbours, &block_, &gnodes)) return;
        nnodes = count;
        nodes = reinterpret_cast<node **>(gnodes);
        build();
    }
    ~eucgrid() override {
        if (gnodes) nodegrid::free_nodes(nnodes, block_, gnodes);
    }

    eucnode *get_node(int i) { return gnodes[i]; }

    float get_radius(int) override { return -1.0f; }
    /* The disk view of the plane position, in one buffer for all calls. */
    float *get_pos(int i) override {
        const double x = gnodes[i]->x, y = gnodes[i]->y, d = std::sqrt(1.0 + x * x + y * y);
        shown_[0] = static_cast<float>(x / d);
        shown_[1] = static_cast<float>(y / d);
        return shown_;
    }
    float *get_pos_orig(int i) override { return get_pos(i); }
    float dist0(float *p, int i) override { return static_cast<float>(std::abs(point(p) - at(i))); }
    float dist1(int i, int j) override { return static_cast<float>(std::abs(at(i) - at(j)) * scale); }
    float dist(float *p, float *q) override { return static_cast<float>(std::abs(point(p) - point(q))); }
    /* Moves the plane by the difference of the plane points that the disk
     * points p and q show; points outside the open disk move nothing. */
    void translate(float *p, float *q) override {
        const Point P = point(p), Q = point(q);
        if (std::norm(P) >= 1.0 || std::norm(Q) >= 1.0) return;
        const Point shift = Q / std::sqrt(1.0 - std::norm(Q)) - P / std::sqrt(1.0 - std::norm(P));
        for (int i = 0; i < nnodes; ++i) gnodes[i]->place(at(i) + shift);
    }
    void translate_orig(float *) override {}
    void rotate(float *, float *) override { std::fprintf(stderr, "eucgrid::rotate: not yet implemented!\n"); }
    int create_search_range(int **r) override { return nodegrid::search_range(gnodes, nnodes, rings, r); }

private:
    eucnode *block_ = nullptr;
    float shown_[2] = {0, 0};

    Point at(int i) const { return {gnodes[i]->x, gnodes[i]->y}; }

    void build() {
        const int p = kNeighbours;
        gnodes[0]->place(0.0);
        gnodes[0]->ring = 0;
        if (nnodes < 1 + p) return;
        for (int i = 1; i <= p; ++i) {
            gnodes[i]->place(std::polar(0.5, (i - 1) * 2.0 * M_PI / p));
            gnodes[i]->ring = 1;
            nodegrid::link(gnodes[0], gnodes[i], p);
            if (i >= 2) nodegrid::link(gnodes[i - 1], gnodes[i], p);
        }
        nodegrid::link(gnodes[p], gnodes[1], p);
        const Point turn = std::polar(1.0, 2.0 * M_PI / p);
        nodegrid::add_rings(gnodes, nnodes, rings, p, [turn](eucnode *n, eucnode *q, eucnode *j) {
            const Point M(j->x, j->y);
            n->place(M + turn * (Point(q->x, q->y) - M));
        });
    }
};

} // namespace

extern "C" topology *create_net(int argc, char **argv) {
    long long R = nodegrid::int_argument(argc, argv, 0);
    if (R <= 0) R = 4;
    /* 1 + 3R(R + 1) passes the int range long before R reaches 2^20 */
    const long long count = R > (1 << 20) ? -1 : 1 + 3 * R * (R + 1);
    if (!nodegrid::count_fits("eucgrid", count)) return nullptr;
    auto *grid = new eucgrid(static_cast<int>(R), static_cast<int>(count));
    if (grid->nnodes == 0) {
        std::fprintf(stderr, "eucgrid: no memory for %lld nodes [not made]\n", count);
        delete grid;
        return nullptr;
    }
    return grid;
}

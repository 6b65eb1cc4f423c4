/* What the hyperbolic and the hexagonal grid share: nodes built in rings around a centre node, the link bookkeeping, the search range and the teardown. The grid type supplies its node class and how a point turns about another. */
#ifndef RUX_NODEGRID_RING_GRID_H
#define RUX_NODEGRID_RING_GRID_H

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "grid_host.h"

namespace nodegrid {

/* Links a and b both ways, within the room the host gave each node (none
 * when its allocation failed). */
inline void link(node *a, node *b, int p) {
    if (a->links && b->links && a->nlinks < p && b->nlinks < p) {
        a->links[a->nlinks++] = b;
        b->links[b->nlinks++] = a;
    }
}

/* Makes count nodes of type N (index i, p links) in one block and the
 * pointer array the host reads. False when memory runs out. */
template <typename N> bool make_nodes(int count, int p, N **block, N ***nodes) {
    *block = static_cast<N *>(std::malloc(sizeof(N) * static_cast<size_t>(count)));
    *nodes = static_cast<N **>(std::malloc(sizeof(N *) * static_cast<size_t>(count)));
    if (!*block || !*nodes) {
        std::free(*block);
        std::free(*nodes);
        return false;
    }
    for (int i = 0; i < count; ++i) (*nodes)[i] = new (*block + i) N(i, p);
    return true;
}

/* Frees every link array, destroys the nodes and frees their storage. */
template <typename N> void free_nodes(int count, N *block, N **nodes) {
    for (int i = 0; i < count; ++i) {
        std::free(nodes[i]->links);
        nodes[i]->~N();
    }
    std::free(block);
    std::free(nodes);
}

/* Adds rings 2..R: each node j of the previous ring s..f-1 gets new
 * neighbours in the next ring, each the last one (first: j's predecessor)
 * turned about j by the ring angle. turn(n, q, j) places n. */
template <typename N, typename Turn>
void add_rings(N **nodes, int count, int rings, int p, Turn turn) {
    int s = 1, f = 1 + p;
    for (int k = 2; k <= rings; ++k) {
        int next = f, first_new = -1;
        N *previous_new = nullptr;
        for (int j = s; j < f; ++j) {
            N *q = nodes[j == s ? f - 1 : j - 1];
            const int m = p - nodes[j]->nlinks - (j == f - 1 ? 0 : 1);
            for (int t = 0; t < m && next < count; ++t) {
                N *n = nodes[next];
                if (first_new < 0) first_new = next;
                ++next;
                n->ring = k;
                turn(n, q, nodes[j]);
                link(n, nodes[j], p);
                link(n, q, p);
                if (t == 0 && j != s && previous_new) link(n, previous_new, p);
                previous_new = n;
                q = n;
            }
        }
        if (first_new >= 0 && previous_new && nodes[first_new] != previous_new)
            link(nodes[first_new], previous_new, p);
        s = f;
        f = next;
    }
}

/* The first index of every ring, then the node count. */
template <typename N> int search_range(N **nodes, int count, int rings, int **r) {
    const int room = (rings > 0 ? rings : 0) + 1;
    *r = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(room)));
    if (!*r) return 0;
    int written = 0;
    for (int i = 0; i < count && written < room - 1; ++i)
        if (nodes[i]->ring > written) (*r)[written++] = i;
    (*r)[written++] = count;
    return written;
}

/* A node count beyond the int range is refused before anything is made. */
inline bool count_fits(const char *grid, long long count) {
    if (count > 0 && count <= INT_MAX) return true;
    std::fprintf(stderr, "%s: a grid of this size has too many nodes for an int count [not made]\n", grid);
    return false;
}

/* An integer argument, read in base 10; 0 when there is none, and within
 * the int range. */
inline long long int_argument(int argc, char **argv, int i) {
    if (argc <= i || !argv || !argv[i]) return 0;
    const long long v = std::strtoll(argv[i], nullptr, 10);
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v;
}

} // namespace nodegrid

#endif

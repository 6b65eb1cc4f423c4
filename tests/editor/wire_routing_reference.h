/* The plain full search of a wire's shape: every candidate of the grid
 * priced in full by the routing's own cost, the cheapest kept (the first
 * among equals), then the same finishing steps. The routing must find the
 * same shape with its shortcuts. */
#ifndef VYR_TEST_WIRE_ROUTING_REFERENCE_H
#define VYR_TEST_WIRE_ROUTING_REFERENCE_H

#include "wires/wire_routing.h"

namespace vyrtest {

/* The grid minimum (before the finishing steps) and its cost. */
inline double reference_grid_search(const vyr::RoutingScene &scene, float shape[3]) {
    double best = vyr::route_cost(scene, shape);
    const int W = scene.width, H = scene.height;
    float candidate[3];
    for (int m = 3; m < W - 3; m += 16)
        for (int e = -m; e < W - 3; e += 8) {
            const int x1 = m - e, x2 = m + e;
            if (x1 < scene.sx + 15 || x1 > W - 3 || x2 < 3 || x2 > scene.dx - 15) continue;
            for (int y = 16; y < H; y += 16) {
                candidate[0] = static_cast<float>(m);
                candidate[1] = static_cast<float>(y);
                candidate[2] = static_cast<float>(e);
                const double cost = vyr::route_cost(scene, candidate);
                if (cost < best) {
                    best = cost;
                    shape[0] = candidate[0], shape[1] = candidate[1], shape[2] = candidate[2];
                }
            }
        }
    return best;
}

inline void reference_wire_shape(unitptr source_icon, int sx, int sy, unitptr destination_icon,
                                 int dx, int dy, float shape[3]) {
    const vyr::RoutingScene scene =
        vyr::routing_scene(source_icon, sx, sy, destination_icon, dx, dy, shape);
    const double best = reference_grid_search(scene, shape);
    vyr::finish_wire_shape(scene, best, shape);
}

} // namespace vyrtest

#endif

/* Wire routing: the search for a cheap shape of one wire over a grid of
 * candidates, where crossing an icon costs far more than crossing another
 * wire and both cost more than length.
 *
 * A candidate path runs from (sx, sy) along the first horizontal to x1, up
 * or down to the middle height y, along to x2, up or down to dy and along
 * to (dx, dy); a shape {mx, my, e} gives x1 = mx - e and x2 = mx + e. */
#ifndef VYR_WIRE_ROUTING_H
#define VYR_WIRE_ROUTING_H

#include <vector>

#include "rux_all.h"

extern "C" {

extern int giMargin;            /* free room kept around an icon (9)     */
extern int giIconDX, giIconDY;  /* side of an icon's routing box (89)    */

void improve_wire_shape(unitptr source_icon, int sx, int sy, unitptr destination_icon, int dx,
                        int dy, float shape[3]);
/* The routing-box corners of the container's icons in queue order and the
 * indices of the two end icons (-1 when not among them); returns the icon
 * count, with no arrays when it is 0. */
int compile_position_info(int **xs, int **ys, int *source_index, int *destination_index,
                          unitptr source_icon, unitptr destination_icon, unitptr container);
int num_icons_in_path(int sx, int sy, int x1, int y, int x2, int dx, int dy, int source_index,
                      int destination_index, const int *xs, const int *ys, int count);
/* Crossings of the path with every other wire of the container; a wire
 * whose shape is this very shape is skipped. */
int intersections_of_wire(const float shape[3], int sx, int sy, int dx, int dy, unitptr container);
int intersections_between_wires(const float shape_a[3], float sx_a, float sy_a, float dx_a,
                                float dy_a, const float shape_b[3], float sx_b, float sy_b,
                                float dx_b, float dy_b);
/* Crossings of a path with one horizontal (xa to xb at height h) or one
 * vertical (at x from ya to yb) of another wire. */
int horizontal_intersects_wireshape(float xa, float xb, float h, const float shape[3], float sx,
                                    float sy, float dx, float dy);
int vertical_intersects_wireshape(float x, float ya, float yb, const float shape[3], float sx,
                                  float sy, float dx, float dy);
double length_costs_of_path(int sx, int sy, int x1, int y, int x2, int dx, int dy);
}

namespace vyr {

/* The container in which a wire between the two icons is routed:
 * the source icon when it hosts the destination, the destination icon
 * when it hosts the source, else the source icon's host. */
unitptr routing_container(unitptr source_icon, unitptr destination_icon);

/* What a search needs of the circuit, collected once: the icons' routing
 * boxes and the paths of the other wires. */
struct RoutePath {
    float sx, sy, x1, my, x2, dx, dy;
};
struct RoutingScene {
    int sx = 0, sy = 0, dx = 0, dy = 0;
    int width = 0, height = 0; /* the circuit window in world units */
    int source_index = -1, destination_index = -1;
    std::vector<int> xs, ys;
    std::vector<RoutePath> wires;
};
RoutingScene routing_scene(unitptr source_icon, int sx, int sy, unitptr destination_icon, int dx,
                           int dy, const float shape[3]);
/* The cost of the shape {mx, my, e} in the scene. */
double route_cost(const RoutingScene &scene, const float shape[3]);
int route_crossings(const RoutingScene &scene, const RoutePath &path);
int route_icons(const RoutingScene &scene, int x1, int y, int x2);
/* The steps after the grid search: a small detour becomes one vertical
 * when that costs nothing more, a large one has its middle snapped to an
 * end's height when that costs nothing more; a shape without detour gets
 * its middle halfway between the ends. best is the cost of shape. */
void finish_wire_shape(const RoutingScene &scene, double best, float shape[3]);

} // namespace vyr

#endif

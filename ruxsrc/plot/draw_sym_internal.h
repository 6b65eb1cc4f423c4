/* The record of a draw_sym unit: its groups of points, kept newest first. */
#ifndef RUX_DRAW_SYM_INTERNAL_H
#define RUX_DRAW_SYM_INTERNAL_H

#include <climits>
#include <cstdint>
#include <deque>
#include <vector>

#include "rux_plot.h"

namespace rux::plot {

struct SymPoint {
    float x, y, z, size;
    int16_t symbol, colour;
};

struct SymGroup {
    float size;
    int symbol, colour, width;
    std::vector<SymPoint> points; /* in the order drawn */
    int count;                    /* as written in the header */
    bool joined = false;          /* its first point was joined to the point drawn before */
};

struct SymRecord {
    struct winfo *winfo = nullptr;
    long blocks = 0;
    int limit = INT_MAX;
    float last[3] = {0, 0, 0};
    int is3d = 0;
    int mode = 0; /* 0 the last group, 1 all ("B"), 2 inverting ("I") */
    int dynamic = 0;
    int compact = 0;
    int connect_across_groups = 0;
    std::deque<SymGroup> groups; /* newest first */
};

/* The record of a draw_sym unit, or null for other units. */
SymRecord *draw_sym_record(unitptr u);

} // namespace rux::plot

#endif

/* The record of a draw_mesh unit: its columns, mode and the copies that inverting mode erases. */
#ifndef RUX_DRAW_MESH_INTERNAL_H
#define RUX_DRAW_MESH_INTERNAL_H

#include <string>
#include <vector>

#include "rux_plot.h"

namespace rux::plot {

constexpr int kDefaultHeadSize = 7;

struct MeshRecord {
    int nx = 0, ny = 0, ncols = 0;
    int used = 0;                                  /* columns named by a letter                */
    int cleared = 0;                               /* cleared since the last execution         */
    int drawn_before = 0;                          /* a drawing to erase in inverting mode     */
    int mode = 0;                                  /* 2 with "I": inverting                    */
    int dynamic = 0;                               /* table and structure are dynamic arrays   */
    std::string columns;                           /* one letter or '#' per column             */
    char draw_mode = 'P';                          /* one of "MPSDVELTG"                       */
    std::vector<float> last_table, last_structure; /* inverting mode     */
    int arrow = 0;                                 /* 0, or the arrow symbol 30 .. 33          */
    int head_size = kDefaultHeadSize;
    struct winfo *winfo = nullptr;
};

/* The record of a draw_mesh unit, or null for other units. */
MeshRecord *draw_mesh_record(unitptr u);

} // namespace rux::plot

#endif

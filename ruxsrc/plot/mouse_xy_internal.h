/* The record of a mouse_xy unit: its settings, the rubber frame, the points it stored and the units it runs by name. */
#ifndef RUX_MOUSE_XY_INTERNAL_H
#define RUX_MOUSE_XY_INTERNAL_H

#include <string>
#include <vector>

#include "rux_plot.h"

/* One unit run by name on a button event. */
struct mouse_cb {
    unitptr unit = nullptr; /* the unit found last (cached)                  */
    std::string name;       /* its name or path                              */
    int button = 0;         /* 0 .. 2                                        */
    int kind = 1;           /* 1 press, 2 hold, 3 release                    */
    int count = 0;          /* numbers given in the option field (0 .. 4)    */
    int done = 0;           /* ran in this step                              */
    float control = 1;      /* control value it runs at (two numbers given)  */
    mouse_cb *next = nullptr;
};

namespace rux::plot {

/* A point the unit marked: pixels, marker size and symbol, and the colour
 * (negative: joined to the point before). */
struct MousePoint {
    int x, y, size, symbol, colour;
};

constexpr int kMouseData = 1;    /* flag "a": data coordinates           */
constexpr int kMouseUnclamped = 2; /* flag "u": the pointer anywhere     */
constexpr int kMouseFrameFlag = 4; /* flag "f"                           */

constexpr int kEndButton1 = 1, kEndButton2 = 2, kEndButton3 = 4; /* "L" with numbers */
constexpr int kEndOnLeaving = 8;                                 /* "L" alone        */
constexpr int kEndNoWait = 16;                                   /* "N"              */

} // namespace rux::plot

struct mouse_info {
    struct winfo *winfo = nullptr;
    int running = 0;                /* callbacks run: no re-entry, no controls */
    int frame_x = 0, frame_y = 0;   /* last pixel place of the rubber frame    */
    int frame_shown = 0;            /* 1 shown, 0 not, -1 erase only           */
    float frame_w = 0, frame_h = 0; /* in data units                           */
    float sleep = 0.1f;             /* seconds between pointer polls          */
    float border[2] = {0, 0};       /* pixels                                  */
    float offset[2] = {0, 0};
    float scale[2] = {1, 1};        /* divisors of set mode without "a"        */
    float frame_extra[2] = {0, 0};  /* third and fourth numbers of "f"         */
    int flags = 0;                  /* kMouseData, kMouseUnclamped, kMouseFrameFlag */
    int button_mask = 3;            /* 1 "G", 2 "F"                            */
    int seen[3] = {0, 0, 0};        /* button states at the previous event     */
    int keep = 1;                   /* points forgotten once this many: 0 never */
    int linewidth = 1;
    int mark_size = 0;              /* pixels; 0: no marker                    */
    int colour = 2;                 /* window-layer colour; negative: joined   */
    int removing = 0;
    int end_mode = 0;               /* kEnd* bits                              */
    mouse_cb *first = nullptr, *last = nullptr;
    std::vector<rux::plot::MousePoint> points;
};

namespace rux::plot {

/* The record of a mouse_xy unit, or null for other units. */
mouse_info *mouse_xy_record(unitptr u);

} // namespace rux::plot

#endif

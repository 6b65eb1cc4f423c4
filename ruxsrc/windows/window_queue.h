/* The window registry's entry record and the registry calls that the window layer and its tests use. */
#ifndef RUX_WINDOWS_WINDOW_QUEUE_H
#define RUX_WINDOWS_WINDOW_QUEUE_H

#include "rux_windows.h"

extern "C" {

/* One registered window. */
typedef struct wdw_qentry {
    int32_t window;              /* window id                                */
    struct winfo *winfo;         /* the owner's window information, or NULL  */
    char *title;                 /* title without the title prefix (owned)   */
    int mapped;                  /* shown; title searches see only these     */
    int redraw_pending;          /* the main client must be redrawn          */
    int is_subwindow;            /* lives inside another unit's window       */
    int open;                    /* the window is open                       */
    int masked;                  /* hidden from title searches               */
    int ground_pending;          /* colours must be set again before drawing */
    int32_t type;                /* 1 colour map, 2 RGB, 3 RGB-3D            */
    unitptr main_client;         /* the unit that owns the window            */
    unitptr embeddor;            /* for a subwindow, the hosting unit        */
    struct wdw_qentry *next;     /* towards the tail                         */
    struct wdw_qentry *previous; /* towards the head                         */
    int32_t x, y, width, height; /* stored geometry                          */
    void *clients;               /* further attached units                   */
} wdw_qentry;

extern wdw_qentry *RUX_WDWQUEUE; /* head of the registry */
extern wdw_qentry *RUX_WDWQLAST; /* its tail             */

/* The entry of the id, or a new zeroed one at the head with mapped = 1. */
wdw_qentry *insert_wdw_qentry(int window);
/* The first entry of the id, or NULL. */
wdw_qentry *find_wdw_qentry(int window);
}

#endif

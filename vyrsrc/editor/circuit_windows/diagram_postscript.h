/* The circuit diagram PostScript stream: the drawing routines mirror their
 * figures into it, in unscaled world coordinates, while it is set. A
 * dimension pass only collects the bounding box of what would be written. */
#ifndef VYR_DIAGRAM_POSTSCRIPT_H
#define VYR_DIAGRAM_POSTSCRIPT_H

#include <cstdio>

extern "C" {

extern FILE *fpPostScript; /* null: nothing is mirrored */
extern int giFindPSDimensions;
extern int giPSXmin, giPSYmin, giPSXmax, giPSYmax;

void beginFindPSDimensions(void);
void updatePSDimensions(int x, int y);
void endFindPSDimensions(void);

void ps_defs(void);
void ps_move2i(int x, int y);
void ps_cmov2i(int x, int y);
void ps_draw2i(int x, int y);
void ps_rmv2i(int x, int y);
void ps_rdr2i(int x, int y);
void ps_rectfi(int x0, int y0, int x1, int y1);
void ps_arrowfi(int direction, int a, int b, int c, int d);
void ps_drawtile(int x0, int y0, int x1, int y1, int fill, int a, int b);
void ps_charstr(const char *text);
void ps_circ2i(int x, int y, int r);
void ps_color(int colour);
}

namespace vyr {

/* Mirrored figures are composed while the stream is set (in a dimension
 * pass too); whole-figure texts such as "newpath" only outside that pass. */
inline bool ps_mirroring() { return fpPostScript != nullptr; }
inline bool ps_writing() { return fpPostScript != nullptr && !giFindPSDimensions; }

/* Writes a raw figure text when writing (not in a dimension pass). */
void ps_text(const char *text);

} // namespace vyr

#endif

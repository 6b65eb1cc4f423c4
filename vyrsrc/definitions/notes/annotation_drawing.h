/* Drawing of notes on the screen and into the diagram PostScript stream. */
#ifndef VYR_ANNOTATION_DRAWING_H
#define VYR_ANNOTATION_DRAWING_H

#include "circuit_files/circuit_files.h"

extern "C" {

/* The anchor mark and stroke of a sign code (1 right, 2 left, 3 down,
 * 4 up; positive a bullet, negative a point, 0 nothing). */
void draw_sign(int code, float x, float y, float length, int colour);
void ps_draw_sign(int code, int x, int y, int length);
/* Note i in a colour (a framed or highlighted note overrides it). */
void draw_annotation1(int i, VyrNoteRecord_ *record, int colour);
/* Note i in colour 7 when selected, else 0. */
void draw_annotation(int i, VyrNoteRecord_ *record);
void ps_draw_annotation(int i, VyrNoteRecord_ *record, int colour);
}

#endif

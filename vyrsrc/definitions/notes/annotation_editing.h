/* The "Edit_Note" dialog of a note and adding a note at a point. */
#ifndef VYR_ANNOTATION_EDITING_H
#define VYR_ANNOTATION_EDITING_H

#include "circuit_files/circuit_files.h"

extern "C" {

/* A new "Edit_Note" dialog with 12 or 24 comment lines (24 above 12),
 * holding old's entries when old is given; old is removed. */
unitptr ResizeAnnotationWindow(int lines, unitptr old);
/* Runs the dialog of note i until Delete, Cancel or Ok; whether the note
 * is still there. */
int EditAnnotation(int i, float x, float y, VyrNoteRecord_ *record);
/* 1 while a note's dialog is open: the mouse handler then ignores clicks. */
int VyrIsEditingAnnotation(void);
}

#endif

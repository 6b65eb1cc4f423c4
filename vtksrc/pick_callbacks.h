/* Pick callbacks by name: a text naming units to run (after storing a value into one of their input pins) and program functions to call when something is picked. */
#ifndef VYR_VTK_PICK_CALLBACKS_H
#define VYR_VTK_PICK_CALLBACKS_H

#include "rux_kernel.h"

/* The record handed to an actor's picked or drag observer. */
typedef struct sRuxPickCB_Names_t {
    unitptr unit; /* units are looked up from this unit's host             */
    char *names;  /* the callback text; owned when made by the actor units */
} sRuxPickCB_Names_t;

/* Runs the entries of the text: "^func()" calls a program function,
 * [value ":" [field ":" [pin ":"]]] unit stores value into the unit's input
 * pin and runs the unit. Shaped as an old-style VTK callback. */
void RuxPickCB_ByName(void *record);
/* Frees the names and the record (both from malloc). */
void Free_RuxPickCB_Names(void *record);
/* Reads the data part of an entry: 0 none (rest is the entry), 1 a value,
 * 2 value and field, 3 value, field and pin; field -1 when no value. */
int parse_callback_args(char *text, char **rest, float &value, int &field, int &pin);

#endif

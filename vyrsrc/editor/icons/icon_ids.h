/* Icon ids per unit kind and circuit buffer, and the circuit statistics of units by their numbers of fields. */
#ifndef VYR_ICON_IDS_H
#define VYR_ICON_IDS_H

#include "rux_all.h"

extern "C" {

/* Gives the icon the first free id of its kind in circuit buffer circuit
 * (0 to 4) and returns it; 0 for another number or an icon without kind. */
int VyrSetIconIdFor(unitptr icon, int circuit);
int VyrSetIconId(unitptr icon); /* in the current circuit buffer */
/* Keeps the id an icon brought from a circuit file when it is still free
 * in the current buffer, and gives it a free one otherwise; returns it. */
int VyrClaimIconId(unitptr icon);
/* Frees the icon's id in the buffer; the icon record keeps its number. */
void VyrReleaseIdFor(unitptr icon, int circuit);
void VyrReleaseId(unitptr icon); /* in the current circuit buffer */
/* Moves the ids of the icon and of the icons below it (not below a class
 * container) from buffer from to buffer to. */
void VyrAdaptIconIdsForNewCircuit(unitptr icon, int from, int to);
/* Writes lines "k k inputs outputs": how many units of the icon's subtree
 * have k input and k output fields. */
void VyrStatistics(const char *path, unitptr icon);
}

#endif

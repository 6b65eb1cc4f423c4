/* The room circuit_windows/ owns the windows the editor shows besides the
 * dialogs: the circuit window's grid and title, the placement of windows
 * that units own, the application windows of icons, the popup menus and
 * field displays, the bottom menu strip and the diagram PostScript stream.
 */
/* Window placement of units that own windows, the circuit window's title and the field description shown in it. */
#ifndef VYR_WINDOW_PLACEMENT_H
#define VYR_WINDOW_PLACEMENT_H

#include <string>

#include "editor.h"

extern "C" {

#define VYR_RECENT_WDWS 400  /* windows remembered per circuit buffer, menu included */
#define VYR_TITLE_MAX   500  /* the circuit window title buffer of MakeCircuitWdwTitle */
#define VYR_FIELD_TITLE_LIMIT 200 /* a field's type list in the title              */

/* Per circuit buffer: entry 0 the menu window, then the placed windows in
 * order; -1 marks an empty entry. */
extern int gaiRecentWdw[VYR_CIRCUITS][VYR_RECENT_WDWS];
extern int giVyrLeftMargin;              /* x where placed windows start           */
extern int giWindowPlacementNeedsFinish; /* a placement text was handed out        */
extern unitptr guStrictCopyOrig;         /* the unit a strict copy is made from    */

void SuggestWindowPlacement(int *x, int *y, int width, int height);
void VyrInitializeWindowPlacement(void);
void VyrReinitializeWindowPlacement(void);
/* Writes the title of the circuit window showing icon into buffer, which
 * holds VYR_TITLE_MAX bytes; a longer title is cut. */
char *MakeCircuitWdwTitle(char *buffer, unitptr icon);
void DescribeFieldInTitle(field *f);
double fPinVal(field *f, int index, int type, int element_type);
/* Appends addition to text (a buffer of limit bytes), shortened in the
 * middle when the whole would not fit. */
char *mkLengthLimitedDescription(char *text, const char *addition, int limit);
}

namespace vyr {
/* The placement text "RUX:name x y width [height]", whole. */
std::string placement_text(const char *title, int x, int y, int width, int height);
/* The title of the circuit window showing icon, whole. */
std::string circuit_window_title(unitptr icon);
/* The one-line description of a field that the title shows. */
std::string field_description(field *f);
} // namespace vyr

#endif

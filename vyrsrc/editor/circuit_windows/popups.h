/* Popup menus drawn into the circuit window and the field displays shown through them. */
#ifndef VYR_POPUPS_H
#define VYR_POPUPS_H

#include "rux_all.h"

extern "C" {

#define VYR_MENU_ENTRIES_MAX 100 /* pointers of a parsed menu, the end mark included */
#define VYR_MENU_VALUE_MAX   500 /* buffer of one value directive's text            */

/* Popup settings: reparse value directives (1), placement of the menu at
 * the pointer (0 lower left, 1 lower right, 3 upper left corner),
 * highlighting of the line under the pointer (1), the rule under the
 * first line for the next posted menu only (pixels, 0 none) and the
 * delimiter of menu entries ("," or "\n"). */
extern int giVyrReparsePopup, giPopupHotspot, giPopupFeedback, giPopupSeparator;
extern char gacPopupMenuDelim[2];

/* A menu at the pointer (x, y) in world units of the current window,
 * limited to (xmax, ymax); button >= 0: runs while that button is held,
 * negative: a mask of ending (bits 0-2) and already released buttons
 * (bits 3-5). The selection ("word" or "title:word") is a new text that
 * the caller frees, or null. */
char *VyrPopup(const char *definition, int x, int y, int button, int xmax, int ymax, unitptr unit);
char *VyrPopup1(const char *prefix, const char *definition, int x, int y, int button, int xmax,
                int ymax, unitptr unit);

/* The entries of a definition: a new array of new texts ended by null
 * (freed with VyrFreeMenu); lines and width receive the number of lines
 * and the longest shown line. */
char **ParseMenuDefinition(const char *definition, int *lines, int *width);
void VyrFreeMenu(char **entries);
int ReparseMenu(char **entries, const char *prefix, unitptr unit);

/* The menu's box after placement and fitting into (xmax, ymax): box is
 * {xll, yll, xur, yur}; top is 1 for a top-level menu (the placement
 * setting applies). */
void VyrPlaceMenu(float box[4], int x, int y, float w, float h, int top, int xmax, int ymax);

void VyrPostMenu(float xll, float yll, float xur, float yur, char **entries);
void DrawMenuLine(float xll, float xur, float ytop, int line, int mode, const char *text);
void VyrDrawSubmenuMarker(float xur, float ytop, int line);
void AcknowledgeSelection(float xll, float xur, float ytop, int line, const char *text,
                          char **entries);

void VyrSetReparsePopup(int flag);
void VyrSetPopupHotspot(int hotspot);
void VyrSetPopupFeedback(int flag);
void VyrSetPopupSeparator(void);

const char *DisplayedRestOf(const char *text);
char *StrDupOfFirstToken(const char *text);
int IsSubMenuEntry(const char *text);
int IndexOfToken(int line, char **entries);
pin *FindPin(unitptr unit, int field_index, int pin_index, int is_output);
int IfInsideArea(float x, float y, float xll, float yll, float xur, float yur);

/* Field information and values next to a field mark. */
void VyrDisplayFieldValues(int x, int y, int button, field *f, unitptr icon);
void VyrDisplayFieldInfo(const char *text, int x, int y, int button, field *f, unitptr icon);
char *vyr_describe_field(int index, int is_output, int *width, int *lines, unitptr icon);
char *format_string(const char *text, int head, int tail, char quote);
char *format_vector(pin *p, int head, int tail);
const char *format_and_stride(char type, int *stride);
void format_element(char *buffer, const char *format, pin *p, int i);
/* append_str is the library's (rux_prog.h). */
int is_numeric_type(char type);

/* The area of the circuit window under a closed menu drawn anew. */
void VyrRedrawArea(float x0, float y0, float x1, float y1);
}

#endif

/* What the icon forms of the screen folder share: window specifications, option pieces, literals for templates and pin writes. */
#ifndef VYR_SCREEN_FORMS_H
#define VYR_SCREEN_FORMS_H

#include <string>

#include "rux_all.h"
#include "text_format.h" /* vyr::printf_text for the option pieces */

namespace vyr {

/* The placement text of the window unit being built: title from text
 * entry title, position and size from numeric entries x, y, w, h. */
std::string window_spec(int title, int x, int y, int w, int h);
/* The window specification as templates record it: the body of a C
 * literal holding "RUX:" and the name, before " $x $y $w $h". */
std::string template_spec(const std::string &spec);
/* The body of a C string literal that reads back as text. */
std::string literal(const char *text);
/* Text entry i read as a decimal integer (0 for blank). */
int text_as_int(int i);
/* Hands the new window's size hints to the window manager and clears them. */
void hand_over_size_hints();
/* Sets the float of pin j of input field f (-1: the last field); a pin
 * that is missing or not a scalar is left alone. */
void set_input(unitptr unit, int f, int j, float value);
/* The window name of the draw units: text entry i with blanks as "~". */
std::string window_name(int i);

} // namespace vyr

#endif

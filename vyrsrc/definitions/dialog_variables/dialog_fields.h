/* Reading a dialog unit's format directive by directive, and the values and texts its output fields hold. */
#ifndef VYR_DIALOG_FIELDS_H
#define VYR_DIALOG_FIELDS_H

#include <string>
#include <vector>

#include "rux_all.h"

namespace vyr {

/* The letter set with which the editor walks dialog formats. */
inline constexpr const char *kDirectiveLetters =
    "%=sSbBdDlvRXCc[]tTmMNPiIjkJfFgGHh<^x|{}'!AaZz?~|>n";

/* One directive: its letter and the numbers of its prefix. */
struct Directive {
    char letter = 0;
    int count = 0;
    float number[4] = {0, 0, 0, 0};
};

/* The directives of format with letters of the set, in order; a directive
 * whose letter is not in the set is passed over, or ends the list when
 * stop_at_unknown is set. */
std::vector<Directive> directives_of(const char *format, const char *letters,
                                     bool stop_at_unknown = false);

bool letter_in(char letter, const char *set);

/* Pin v of output field f as a float cell, or NULL when the dialog has no
 * such pin. */
float *value_cell(unitptr dialog, int f, int v);
/* The text of output field t, or NULL when there is none. */
const char *text_of_field(unitptr dialog, int t);
bool set_text_of_field(unitptr dialog, int t, const char *text);
/* The number of values of output field 0. */
int value_count(unitptr dialog);

} // namespace vyr

#endif

/* Class entries of the saved variables text: writing with save marks, and reading under the exception guard. */
#ifndef RUX_PROGEXEC_SAVED_CLASS_VARIABLES_H
#define RUX_PROGEXEC_SAVED_CLASS_VARIABLES_H

#include <cstdio>
#include <string>

#include "rux_prog.h"

namespace progexec {

/* Reads lines up to the end line of a class entry. */
void skip_to_end_of_class_data(FILE *f, const std::string &end_line);
/* Writes the entry of a class variable or class array; its instances get save
 * marks. In the instance form a class array writes its element last used. */
int save_class_var(FILE *f, const char *name, class_var_t *holder, bool instance_form);
/* Makes the counters of the class variables of a name table positive again. */
void clear_save_marks(const symbol_t *names);
/* Reads one "instance" or "class_array" entry after its header words. */
void load_class_entry(FILE *f, bool is_array, const char *name, const char *cls, int count,
                      function_t *fn);

} // namespace progexec

#endif

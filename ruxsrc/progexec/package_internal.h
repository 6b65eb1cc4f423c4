/* Package definition internals shared by the table reader, the class and function definitions. */
#ifndef RUX_PROGEXEC_PACKAGE_INTERNAL_H
#define RUX_PROGEXEC_PACKAGE_INTERNAL_H

#include <string>

#include "rux_prog.h"

/* The routine the loader stores in every class's UPDATE_ variable. */
extern void (*gpfnProgUpdateClassVariables)(void);

namespace progexec {

/* A table symbol: the current base-name form, else the plain fallback. */
void *package_table(void *handle, const char *current, const char *plain);

/* The name after the namespace (the part after the first "."). */
const char *plain_name(const char *name);
/* The readable one-line form name(arg types) of a definition. */
std::string readable_definition(const function_def_t *def, const char *name);
/* The readable type of one argument of a definition, its default included. */
std::string readable_argument(const arg_info_t &arg, const function_def_t *def);
/* A copy of count argument records, texts and lists copied too. */
arg_info_t *copy_arg_infos(const arg_info_t *args, int count);

} // namespace progexec

#endif

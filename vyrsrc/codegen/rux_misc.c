/* The object of the compiled folder "misc" that generated programs link: the folder's name. */
#include "rux_misc.h"

const char rux_misc_folder[] = "misc";

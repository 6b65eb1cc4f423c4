/* The object of the compiled folder "stdr" that generated programs link: the folder's name. */
#include "rux_stdr.h"

const char rux_stdr_folder[] = "stdr";

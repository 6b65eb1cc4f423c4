/* The object of the compiled folder "screen" that generated programs link: the folder's name. */
#include "rux_screen.h"

const char rux_screen_folder[] = "screen";

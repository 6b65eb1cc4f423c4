/* The editor program: everything happens in vyr_main, which never returns. */
#include "editor/editor.h"

int main(int argc, char **argv) { vyr_main(argc, argv); }

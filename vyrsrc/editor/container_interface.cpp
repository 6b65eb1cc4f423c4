/* The container interface editor: the "Modify_Unit" dialog that inserts, deletes, duplicates and retypes a container's fields and pins, and the rows that describe an interface in such a dialog. */
#include "container_interface.h"

extern "C" {

int VyrMaxContainerEntries(void) { return VYR_MAX_CONTAINER_ENTRIES; }

} // extern "C"

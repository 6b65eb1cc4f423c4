/* The built-in script package "stdr": its function table, read by the package loader of scripted units, and the function it names.
 *
 * The table is plain C data: the symbol prefix "__:", one descriptor per
 * function, then a null entry; the loader finds each function under the
 * prefix followed by the function's name. */
#include "rux_units.h"

extern "C" {

const char *FUNCTIONS_stdr[] = {
    "__:",          /* functions are found as "__" + name          */
    "hello(char*)", /* __hello: prints its text argument            */
    nullptr,
};

float __hello(int *dims, void **args) {
    (void)dims; /* a text argument carries no element count */
    const char *text =
        args != nullptr && args[0] != nullptr ? static_cast<const char *>(args[0]) : "";
    rux_printf("MY ARG IS \"%s\"\n", text);
    return 0;
}

} // extern "C"

/* Compiled as strict C99: the public header must stay plain C. */
#include "rux_all.h"

#include <stddef.h>

int main(void) {
    def_unittype u;
    pin p;
    u.self = &u;
    p.rdr = NULL;
    return (int)offsetof(def_unittype, name) + (p.rdr == NULL) + (u.self == &u);
}

/* The package's array checks, which raise script exceptions, and the container that holds the engines scripts make. */
#include "package_internal.h"

namespace vtkpkg {

namespace {

/* The texts name the expected count, whatever the rule. */
void raise_dim(int n) {
    switch (n) {
        case 3:
            prog_throw("badarg:array:dim", "array dim != 3\n");
            break;
        case 6:
            prog_throw("badarg:array:dim", "array dim != 6\n");
            break;
        case 16:
            prog_throw("badarg:array:dim", "array dim != 16\n");
            break;
        default:
            prog_throw("badarg:array:dim", "array dim != %d\n", n);
            break;
    }
}

} // namespace

bool dim_is(int *dims, void **args, int i, int n) {
    if (count_arg(dims, args, i) == n) return true;
    raise_dim(n);
    return false;
}

bool dim_at_least(int *dims, void **args, int i, int n) {
    if (count_arg(dims, args, i) >= n) return true;
    raise_dim(n);
    return false;
}

unitptr prog_hosts_void() {
    unitptr host = rux_prog_host();
    if (host && rux_is_prog_unit(host)) return host->first;
    return host;
}

} // namespace vtkpkg

/* The list of teardown functions that other modules register and that the
 * library's end runs. Empty slots are kept so that unregistering never
 * moves the others. */
#include <pthread.h>

#include <algorithm>
#include <vector>

#include "exec_core.h"
#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

pthread_mutex_t sTeardownMutex = PTHREAD_MUTEX_INITIALIZER;
std::vector<RuxFiniFunction> gTeardown;

} // namespace

extern "C" {

void rux_register_fini_function(RuxFiniFunction function) {
    rux::MutexLock lock(&sTeardownMutex);
    if (function == nullptr ||
        std::find(gTeardown.begin(), gTeardown.end(), function) != gTeardown.end())
        return;
    /* The highest-numbered empty slot, else a new one at the end. */
    const auto empty = std::find(gTeardown.rbegin(), gTeardown.rend(), nullptr);
    if (empty != gTeardown.rend())
        *empty = function;
    else
        gTeardown.push_back(function);
}

void rux_unregister_fini_function(RuxFiniFunction function) {
    rux::MutexLock lock(&sTeardownMutex);
    if (function == nullptr) return;
    std::replace(gTeardown.begin(), gTeardown.end(), function, RuxFiniFunction{nullptr});
}

} // extern "C"

namespace rux {

void run_teardown() {
    std::vector<RuxFiniFunction> functions;
    {
        /* Taken out first: a teardown function may unregister itself. */
        rux::MutexLock lock(&sTeardownMutex);
        functions.swap(gTeardown);
    }
    for (RuxFiniFunction f : functions)
        if (f != nullptr) f();
}

} // namespace rux

/* The library's start and end: field descriptors, the NaN value, the spare
 * pins and the two root containers.
 *
 * Initialisation runs once, explicitly or on first use from any thread; a
 * recursive mutex makes other threads wait while it runs and lets the
 * initialising thread pass through the lazy checks of the calls it makes. */
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "exec_core.h"
#include "kernel_hooks.h"
#include "rux_kernel.h"

extern "C" {
unitptr ROOT = nullptr;
unitptr SECRETROOT = nullptr;

fielddesc in_0, in_1, in_2, in_3, in_4, in_5, in_6, in_7, in_8, in_9;
fielddesc out_0, out_1, out_2, out_3, out_4, out_5, out_6, out_7, out_8, out_9;
fielddesc X_in, Y_in, Z_in, X_out, Y_out, Z_out;
fielddesc in_[RUX_MAX_FIELDS];
fielddesc out_[RUX_MAX_FIELDS];
fielddesc CTL_in;
fielddesc EPS_in;
}

namespace rux {
pthread_t main_thread;
void (*init_link_anchors_hook)(void) = nullptr;
} // namespace rux

namespace {

std::atomic<bool> gReady{false};
std::recursive_mutex gLifeMutex;

/* Stands in ROOT while the roots are made, so lazy checks do not recurse. */
def_unittype gRootPlaceholder;

void fill_descriptors() {
    fielddesc *const ins[] = {&in_0, &in_1, &in_2, &in_3, &in_4, &in_5, &in_6, &in_7, &in_8, &in_9};
    fielddesc *const outs[] = {&out_0, &out_1, &out_2, &out_3, &out_4,
                               &out_5, &out_6, &out_7, &out_8, &out_9};
    for (int k = 0; k < 10; ++k) {
        *ins[k] = {k, 0};
        *outs[k] = {k, 1};
    }
    X_in = {0, 0};
    Y_in = {1, 0};
    Z_in = {2, 0};
    X_out = {0, 1};
    Y_out = {1, 1};
    Z_out = {2, 1};
    for (int k = 0; k < RUX_MAX_FIELDS; ++k) {
        in_[k] = {k, 0};
        out_[k] = {k, 1};
    }
    EPS_in = {-1, -3};
    CTL_in = {-1, -2};
}

pin *make_dummy_pin() {
    auto *p = static_cast<pin *>(calloc(1, sizeof(pin)));
    if (p != nullptr) p->adr = calloc(1, sizeof(float));
    return p;
}

void free_dummy_pin(pin *&p) {
    if (p != nullptr) free(p->adr);
    free(p);
    p = nullptr;
}

unitptr make_root(const char *name) {
    unitptr u = mk_u(nullptr, nullptr, nullptr);
    if (u == nullptr) return nullptr;
    set_defaults(u);
    u->load = rux_load00;
    u->save = rux_save00;
    snprintf(u->name, sizeof u->name, "VOID_#%d", RUX_UNITS_CREATED++);
    label(u, name);
    return u;
}

void remove_subunits(unitptr root) {
    if (root == nullptr) return;
    for (unitptr s = root->first; s != nullptr;) {
        unitptr next = s->succ;
        remove_unit(s);
        s = next;
    }
}

void free_root(unitptr &root) {
    if (root == nullptr) return;
    root->vcur = root->vq;
    erasevars(root);
    rm_u(root);
    root = nullptr;
}

} // namespace

extern "C" {

void rux_init(void) {
    if (gReady.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> lock(gLifeMutex);
    if (ROOT != nullptr) return; /* done meanwhile, or under way on this thread */
    rux::main_thread = pthread_self();
    rux::start_execution_core();
    fill_descriptors();
    gfRuxNaN = std::numeric_limits<float>::quiet_NaN();
    RUX_DUMMY_PIN = make_dummy_pin();
    RUX_DUMMY_PIN1 = make_dummy_pin();
    rux_init_dynarray_t();
    TRACE_ON = 0;
    ERRORS_FOUND = 0;
    ROOT = &gRootPlaceholder;
    unitptr root = make_root("ROOT");
    unitptr secret = make_root("SECRETROOT");
    if (root == nullptr || secret == nullptr || RUX_DUMMY_PIN == nullptr ||
        RUX_DUMMY_PIN1 == nullptr) {
        fputs("rux_init: out of memory!\n", stderr);
        exit(1);
    }
    ROOT = root;
    SECRETROOT = secret;
    if (rux::init_link_anchors_hook != nullptr) rux::init_link_anchors_hook();
    gReady.store(true, std::memory_order_release);
}

void init_rux(void) { rux_init(); }

void rux_fini(void) {
    std::lock_guard<std::recursive_mutex> lock(gLifeMutex);
    if (!gReady.load(std::memory_order_acquire)) return;
    rux::run_teardown();
    free_dummy_pin(RUX_DUMMY_PIN);
    free_dummy_pin(RUX_DUMMY_PIN1);
    remove_subunits(ROOT);
    remove_subunits(SECRETROOT);
    free_root(ROOT);
    free_root(SECRETROOT);
    gReady.store(false, std::memory_order_release);
}

} // extern "C"

/* The image map unit: a chosen subset of a map's components as its own
 * input pins, another as its own output pins; each exec runs the map as an
 * associative completion from the first subset to the second.
 *
 * The unit does not own its map: the map must outlive it. */
#include <cstdlib>

#include "psom_internal.h"

using namespace rux::psom;

namespace {

/* The component weights of the map as a connection mask; its count of 1s. */
int mask_from_weights(int *mask) {
    int count = 0;
    for (int k = 0; k < g.iXdim; ++k) {
        mask[k] = to_int(in(kInZ, k));
        count += mask[k] == 1;
    }
    return count;
}

/* Stores a mask address in the vqueue, freed with the unit. */
void store_mask(unitptr u, int *mask, int n) {
    v_put(u, sizeof mask, &mask);
    u->vcur->own = -(n > 0 ? n : 1);
}

} // namespace

extern "C" {

unitptr image_psom(const char *definition, unitptr map, unitptr host) {
    if (setCurrPsom_test(map) != 0) return nullptr;
    if (definition == nullptr) definition = "";
    const int X = g.iXdim;
    int *out_mask = static_cast<int *>(calloc(static_cast<size_t>(X > 0 ? X : 1), sizeof(int)));
    int *in_mask = static_cast<int *>(calloc(static_cast<size_t>(X > 0 ? X : 1), sizeof(int)));

    psomConvStr2Z(map, definition, "ioIaiOiA");
    const int n_out = mask_from_weights(out_mask);
    if (TRACE_ON > 0) {
        char *z = psomConvZ2Str(map, nullptr, nullptr);
        rux_printf("image_psom: connecting %d outputs %s\n", n_out, z);
        free(z);
    }
    psomSetInByStr(definition);
    const int n_in = mask_from_weights(in_mask);
    if (TRACE_ON > 0) rux_printf("image_psom: connecting %d inputs  %s\n", n_in, g.V->tPinDef);

    if (n_in == 0 || n_out == 0) {
        const char *text =
            "##WARNING: image_psom(%s,,) connecting %d in and %d out pins; zero-warning!\n";
        if (n_in == 0 && n_out == 0)
            rux_error(text, definition, n_in, n_out);
        else
            rux_warning(text, definition, n_in, n_out);
        if (PSOM_EXIT_ON_ERROR) exit(1);
    }
    unitptr u = primitive_unit(1, n_in, 1, n_out, host);
    if (u == nullptr) {
        free(out_mask);
        free(in_mask);
        return nullptr;
    }
    /* Read back from the head: map, input mask, output mask. */
    store_mask(u, out_mask, X);
    store_mask(u, in_mask, X);
    v_put(u, sizeof map, &map);
    label(u, "image_psom");
    u->exec = exec_image_psom;
    return u;
}

int exec_image_psom(unitptr u) {
    u->vcur = u->vq;
    unitptr map = *static_cast<unitptr *>(vp_get(u));
    const int *in_mask = *static_cast<int **>(vp_get(u));
    const int *out_mask = *static_cast<int **>(vp_get(u));
    setCurrPsom(map);
    int next = 0;
    for (int k = 0; k < g.iXdim; ++k) {
        in(kInZ, k) = static_cast<float>(in_mask[k]);
        if (in_mask[k] == 1) in(kInX, k) = *pin_of(u->inp[0], next++);
    }
    int r = exec_unit(map);
    setCurrPsom(map);
    next = 0;
    for (int k = 0; k < g.iXdim; ++k)
        if (out_mask[k] == 1) *pin_of(u->out[0], next++) = out(kOutX, k);
    return r;
}

} // extern "C"

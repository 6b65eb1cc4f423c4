/* The class CPolyData of the package "vtk": a point table that refers to the script's array or owns a copy of it, its components, bounds, points and cells.
 *
 * Index and size checks come first and raise script exceptions before the
 * poly data is touched. */
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "package_internal.h"
#include "poly_data.h"

using namespace vtkpkg;

namespace {

CPolyData *poly_of(void *self) { return static_cast<CPolyData *>(self); }

/* A data address, components and points. */
bool holds_data(const CPolyData *pd) { return pd->data && pd->ncomp > 0 && pd->npoints > 0; }

/* The bounds of the placed points; false (b untouched) before any were placed. */
bool bounds_of(CPolyData *pd, double b[6]) {
    if (!holds_data(pd) || !pd->polyData->GetPoints()) return false;
    pd->polyData->GetPoints()->GetBounds(b);
    return true;
}

/* Point i of the table as placed, or from its position components while
 * none were placed. */
void point_of(CPolyData *pd, int i, float *p) {
    vtkPoints *placed = pd->polyData->GetPoints();
    if (placed && i < placed->GetNumberOfPoints()) {
        double q[3];
        placed->GetPoint(i, q);
        for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(q[k]);
        return;
    }
    p[0] = pd->Value(i, pd->xcomp);
    p[1] = pd->Value(i, pd->ycomp);
    p[2] = pd->Value(i, pd->zcomp);
}

bool index_ok(const CPolyData *pd, int i, const char *format) {
    if (i >= 0 && i < pd->npoints) return true;
    prog_throw("badarg:index", format, i, pd->npoints);
    return false;
}

bool data_index_ok(const CPolyData *pd, int i) {
    return index_ok(pd, i, "PolyData::GetData: index (%d) out of range [0..%d[\n");
}

bool point_index_ok(const CPolyData *pd, int i) {
    return index_ok(pd, i, "PolyData::GetPoint: index (%d) out of range [0..%d[\n");
}

void update(CPolyData *pd) {
    pd->UpdatePoints();
    pd->UpdateColors();
}

/* Actors sharing each poly data, the actor's poly data, and the poly data
 * whose script holder let go while actors still share them. */
std::unordered_map<CPolyData *, int> gSharers;
std::unordered_map<void *, CPolyData *> gSharedBy;
std::unordered_set<CPolyData *> gLetGoByScript;

/* Whether n floats from p lie in the running program's own storage: its
 * fixed arrays stay there as long as the program and its objects. */
bool lasts_with_program(const float *p, int n) {
    const static_var_t *s = gpStatic;
    if (!s || !s->storage || !p || n < 0) return false;
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto begin = reinterpret_cast<uintptr_t>(s->storage);
    const auto end = begin + sizeof(float) * static_cast<size_t>(s->words_used);
    return at >= begin && at <= end && (end - at) / sizeof(float) >= static_cast<size_t>(n);
}

} // namespace

void vtkpkg::share_poly_data(void *actor, CPolyData *pd) {
    if (!actor || !pd) return;
    gSharedBy[actor] = pd;
    ++gSharers[pd];
}

void vtkpkg::let_go_of_poly_data(void *actor) {
    const auto shared = gSharedBy.find(actor);
    if (shared == gSharedBy.end()) return;
    CPolyData *pd = shared->second;
    gSharedBy.erase(shared);
    if (--gSharers[pd] > 0) return;
    gSharers.erase(pd);
    if (gLetGoByScript.erase(pd) > 0) delete pd;
}

VTK_PKG_EXPORT void *polydata_CPolyData(int *, void **) { return new CPolyData; }

VTK_PKG_EXPORT void polydata_FREE_CPolyData(void *self) {
    CPolyData *pd = poly_of(self);
    if (gSharers.count(pd) > 0)
        gLetGoByScript.insert(pd);
    else
        delete pd;
}

VTK_PKG_EXPORT void polydata_Reset(int *, void **, void *self) { poly_of(self)->polyData->Reset(); }

VTK_PKG_EXPORT void polydata_Update(int *, void **, void *self) { update(poly_of(self)); }

VTK_PKG_EXPORT void polydata_UpdatePoints(int *, void **, void *self) {
    poly_of(self)->UpdatePoints();
}

VTK_PKG_EXPORT void polydata_UpdateColors(int *, void **, void *self) {
    poly_of(self)->UpdateColors();
}

/* The poly data goes on reading the script's array when it is a fixed
 * array of the program; anything the script can free or move under it (a
 * converted copy made for the call, a function's local array, a pointer's
 * block) it keeps as its own copy. */
VTK_PKG_EXPORT void polydata_SetData(int *dims, void **args, void *self) {
    const int c = int_arg(args, 1);
    if (c <= 0) return;
    CPolyData *pd = poly_of(self);
    const int n = count_arg(dims, args, 0) / c;
    float *given = floats_arg(args, 0);
    if (n < 1 || lasts_with_program(given, n * c)) {
        pd->SetData(given, c, n, false);
    } else {
        float *copy = answer_block<float>(nullptr, n * c);
        if (!copy) return;
        std::memcpy(copy, given, sizeof(float) * static_cast<size_t>(n * c));
        pd->SetData(copy, c, n, true);
    }
    update(pd);
}

VTK_PKG_EXPORT void polydata_CopyData(int *dims, void **args, void *self) {
    const int c = int_arg(args, 1);
    if (c <= 0) return;
    const int n = count_arg(dims, args, 0) / c;
    float *copy = answer_block<float>(nullptr, n * c);
    if (n > 0 && !copy) return;
    if (copy) std::memcpy(copy, floats_arg(args, 0), sizeof(float) * static_cast<size_t>(n * c));
    CPolyData *pd = poly_of(self);
    pd->SetData(copy, c, copy ? n : 0, true);
    update(pd);
}

VTK_PKG_EXPORT void polydata_SetAxes(int *, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    pd->xcomp = int_arg(args, 0);
    pd->ycomp = int_arg(args, 1);
    pd->zcomp = int_arg(args, 2);
    pd->UpdatePoints();
}

VTK_PKG_EXPORT void polydata_SetCompLUT(int *, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    pd->lookupComp = int_arg(args, 0);
    pd->UpdateColors();
}

VTK_PKG_EXPORT void polydata_SetCompsRGB(int *, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    pd->rcomp = int_arg(args, 0);
    pd->gcomp = int_arg(args, 1);
    pd->bcomp = int_arg(args, 2);
    pd->lookupComp = -1;
    pd->UpdateColors();
}

VTK_PKG_EXPORT void polydata_GetBounds(int *dims, void **args, void *self) {
    double b[6];
    if (count_arg(dims, args, 0) != 6 || !bounds_of(poly_of(self), b)) return;
    float *out = floats_arg(args, 0);
    for (int k = 0; k < 6; ++k) out[k] = static_cast<float>(b[k]);
}

VTK_PKG_EXPORT void polydata_GetData(int *dims, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    const int i = int_arg(args, 0);
    if (!data_index_ok(pd, i)) return;
    const int n = count_arg(dims, args, 1);
    if (n != pd->ncomp) {
        prog_throw("badarg:array:dim",
                   "PolyData::GetData: array dim of arg 1 (%d) differs from data dim (%d)\n", n,
                   pd->ncomp);
        return;
    }
    std::memcpy(floats_arg(args, 1), pd->data + static_cast<size_t>(i) * pd->ncomp,
                sizeof(float) * static_cast<size_t>(n));
}

VTK_PKG_EXPORT void polydata_GetPoint(int *dims, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    const int n = count_arg(dims, args, 1);
    if (n != 3) {
        prog_throw("badarg:array:dim", "PolyData::GetPoint: array dim of arg 1 (%d) must be 3\n",
                   n);
        return;
    }
    const int i = int_arg(args, 0);
    if (point_index_ok(pd, i)) point_of(pd, i, floats_arg(args, 1));
}

/* VTK's ids copied into a block the executor owns. */
VTK_PKG_EXPORT int *polydata_GetCellPointIds(int *dims, void **args, void *self) {
    int n = 0;
    int *ids = poly_of(self)->GetCellPointIds(int_arg(args, 0), n);
    int *block = answer_block<int>(dims, ids ? n : 0);
    if (block) std::memcpy(block, ids, sizeof(int) * static_cast<size_t>(n));
    delete[] ids;
    return block;
}

/* Six zeros while the poly data holds no data. */
VTK_PKG_EXPORT float *polydata_GetBoundsPtr(int *dims, void **, void *self) {
    float *out = answer_block<float>(dims, 6);
    if (!out) return nullptr;
    double b[6] = {0, 0, 0, 0, 0, 0};
    bounds_of(poly_of(self), b);
    for (int k = 0; k < 6; ++k) out[k] = static_cast<float>(b[k]);
    return out;
}

VTK_PKG_EXPORT float *polydata_GetDataPtr(int *dims, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    const int i = int_arg(args, 0);
    if (!data_index_ok(pd, i)) return nullptr;
    float *out = answer_block<float>(dims, pd->ncomp);
    if (out)
        std::memcpy(out, pd->data + static_cast<size_t>(i) * pd->ncomp,
                    sizeof(float) * static_cast<size_t>(pd->ncomp));
    return out;
}

VTK_PKG_EXPORT float *polydata_GetPointPtr(int *dims, void **args, void *self) {
    CPolyData *pd = poly_of(self);
    const int i = int_arg(args, 0);
    if (!point_index_ok(pd, i)) return nullptr;
    float *out = answer_block<float>(dims, 3);
    if (out) point_of(pd, i, out);
    return out;
}

/* The poly data unit: a class container over a CPolyData whose Set:Data method feeds it the float array of its input pin.
 *
 * The poly data keeps no address of the pin's array: it holds a copy of
 * the array's whole rows, and every method that reads the points takes the
 * Set:Data pin's current array and element count again first. So an array
 * that its writer replaced or released is never read, neither by these
 * methods nor by the glyphs that read the rows while a render unit draws.
 * Rows that a method unit handed over in fields it lent for the call are
 * kept until the next Set:Data instead. */
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <cstdlib>
#include <cstring>

#include "method_units.h"
#include "poly_data.h"
#include "scene_units.h"

namespace {

CPolyData *poly_data_of(unitptr u) { return static_cast<CPolyData *>(vtk_unit_object(u)); }

/* The poly data unit above a method (or the unit itself). */
unitptr poly_data_unit_above(unitptr u) {
    for (; !is_not_unit(u); u = u->host)
        if (rux_is_polydata_unit(u)) return u;
    return nullptr;
}

/* Gives the poly data a copy of the whole rows of c components of the
 * array at field 0 of a Set:Data unit; false when the copy cannot be made
 * (the poly data then keeps what it had). */
bool take_rows(CPolyData *pd, unitptr set_data, int c) {
    int n = 0;
    const auto *array = static_cast<const float *>(vtk_dyn_in(set_data, 0, n, "F"));
    const int points = array ? n / c : 0;
    float *rows = nullptr;
    if (points > 0) {
        const size_t count = static_cast<size_t>(points) * static_cast<size_t>(c);
        rows = static_cast<float *>(std::malloc(count * sizeof(float)));
        if (!rows) return false;
        std::memcpy(rows, array, count * sizeof(float));
    }
    pd->SetData(rows, c, points, rows != nullptr);
    return true;
}

/* Takes the Set:Data pin's current array again, with the component count
 * of the last Set:Data (nothing before the first). A changed point count
 * places the points again, so that no VTK point is left unset. */
void take_array_again(unitptr method) {
    CPolyData *pd = poly_data_of(method);
    unitptr unit = poly_data_unit_above(method);
    /* rows a method unit gave through its own fields stay as given: those
     * fields were lent for that call only */
    if (!pd || !unit || pd->ncomp <= 0 || pd->rowsLent) return;
    unitptr set_data = find_unit_by_name("Set:Data", unit, 0);
    if (!set_data || set_data->ninp < 1) return;
    const int before = pd->npoints;
    if (take_rows(pd, set_data, pd->ncomp) && pd->npoints != before) pd->UpdatePoints();
}

bool has_data(const CPolyData *pd) { return pd->data && pd->ncomp > 0 && pd->npoints > 0; }

} // namespace

extern "C" {

int exec_PolyDataUpdatePoints(unitptr u) {
    take_array_again(u);
    if (CPolyData *pd = poly_data_of(u)) pd->UpdatePoints();
    return 0;
}

int exec_PolyDataUpdateColors(unitptr u) {
    take_array_again(u);
    if (CPolyData *pd = poly_data_of(u)) pd->UpdateColors();
    return 0;
}

int exec_PolyDataSetData(unitptr u) {
    CPolyData *pd = poly_data_of(u);
    const int c = vtk_truncated(vtk_in(u, 1));
    if (!pd || c <= 0) return 0;
    if (!take_rows(pd, u, c)) return 0;
    unitptr caller = rux_caller_of_method();
    pd->rowsLent = caller != nullptr && rux_ref_of_method(caller) == u;
    pd->UpdatePoints();
    pd->UpdateColors();
    return 0;
}

int exec_PolyDataSetAxes(unitptr u) {
    CPolyData *pd = poly_data_of(u);
    if (!pd) return 0;
    pd->xcomp = vtk_truncated(vtk_in(u, 0, 0));
    pd->ycomp = vtk_truncated(vtk_in(u, 0, 1));
    pd->zcomp = vtk_truncated(vtk_in(u, 0, 2));
    take_array_again(u);
    pd->UpdatePoints();
    return 0;
}

int exec_PolyDataSetCompLUT(unitptr u) {
    CPolyData *pd = poly_data_of(u);
    if (!pd) return 0;
    pd->lookupComp = vtk_truncated(vtk_in(u, 0));
    take_array_again(u);
    pd->UpdateColors();
    return 0;
}

int exec_PolyDataSetCompsRGB(unitptr u) {
    CPolyData *pd = poly_data_of(u);
    if (!pd) return 0;
    pd->rcomp = vtk_truncated(vtk_in(u, 0, 0));
    pd->gcomp = vtk_truncated(vtk_in(u, 0, 1));
    pd->bcomp = vtk_truncated(vtk_in(u, 0, 2));
    pd->lookupComp = -1;
    take_array_again(u);
    pd->UpdateColors();
    return 0;
}

int exec_PolyDataGetBounds(unitptr u) {
    take_array_again(u);
    CPolyData *pd = poly_data_of(u);
    if (!pd || !has_data(pd)) return 0;
    double b[6];
    pd->points->GetBounds(b);
    for (int k = 0; k < 6; ++k) vtk_out(u, 0, k) = static_cast<float>(b[k]);
    return 0;
}

int exec_PolyDataGetPoint(unitptr u) {
    take_array_again(u);
    CPolyData *pd = poly_data_of(u);
    if (!pd || !has_data(pd)) return 0;
    const int i = vtk_truncated(vtk_in(u, 0));
    if (i < 0 || i >= pd->npoints || i >= pd->points->GetNumberOfPoints()) return 0;
    double p[3];
    pd->points->GetPoint(i, p);
    for (int k = 0; k < 3; ++k) vtk_out(u, 0, k) = static_cast<float>(p[k]);
    return 0;
}

int exec_PolyDataReset(unitptr u) {
    if (CPolyData *pd = poly_data_of(u)) pd->polyData->Reset();
    return 0;
}

int ctrl_polydata(int, unitptr) { return 0; }

int load_polydata(FILE *f, unitptr u) { return vtk_load_unit_data(f, u); }
int save_polydata(FILE *f, unitptr u) { return vtk_save_unit_data(f, u); }

int rux_is_polydata_unit(unitptr u) { return !is_not_unit(u) && u->remove == remove_polydata; }

int remove_polydata(unitptr u) { return vtk_remove_object_unit<CPolyData>(u); }

unitptr polydata(unitptr host) {
    if (!vtk_host_is_valid(host)) return nullptr;
    auto *pd = new CPolyData;
    unitptr u = vtk_object_unit(pd, host);
    if (!u) {
        rux_warning("%S: failed to create unit!", "polydata");
        delete pd;
        return nullptr;
    }
    u->remove = remove_polydata;
    vtk_make_class_container(u);

    unitptr update = vtk_container_in(u, "Update");
    if (!update) return nullptr;
    vtk_method_in(update, "Points", exec_PolyDataUpdatePoints);
    vtk_method_in(update, "Colors", exec_PolyDataUpdateColors);
    unitptr set = vtk_container_in(u, "Set");
    if (!set) return nullptr;
    unitptr data = vtk_method_in(set, "Data", exec_PolyDataSetData, RUX_INP, RUX_SPECIAL, "F",
                                 RUX_INP, RUX_SCALAR, 1);
    if (data) vtk_in(data, 1) = 3;
    vtk_method_in(set, "Axes", exec_PolyDataSetAxes, RUX_INP, RUX_SCALAR, 3);
    vtk_method_in(set, "CompLUT", exec_PolyDataSetCompLUT, RUX_INP, RUX_SCALAR, 1);
    vtk_method_in(set, "CompsRGB", exec_PolyDataSetCompsRGB, RUX_INP, RUX_SCALAR, 3);
    unitptr get = vtk_container_in(u, "Get");
    if (!get) return nullptr;
    vtk_method_in(get, "Bounds", exec_PolyDataGetBounds, RUX_OUT, RUX_SCALAR, 6);
    vtk_method_in(get, "Point", exec_PolyDataGetPoint, RUX_INP, RUX_SCALAR, 1, RUX_OUT, RUX_SCALAR,
                  3);
    vtk_method_in(u, "Reset", exec_PolyDataReset);

    u->ctrl = ctrl_polydata;
    u->load = load_polydata;
    u->save = save_polydata;
    label(u, "PolyData");
    return u;
}

} // extern "C"

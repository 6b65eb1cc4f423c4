/* Poly data: positions, colours and cells of a per-point table, and the glyph and axes objects told when the points move.
 *
 * The table is never copied; points and scalars are resized only when the
 * point count changes. */
#include "poly_data.h"

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "actors.h"

CPolyData::CPolyData()
    : xcomp(0),
      ycomp(1),
      zcomp(2),
      data(nullptr),
      ncomp(0),
      npoints(0),
      ownsData(false),
      rcomp(-1),
      gcomp(-1),
      bcomp(-1),
      lookupComp(0),
      polyData(vtkPolyData::New()),
      points(vtkPoints::New()),
      lookupScalars(vtkFloatArray::New()),
      colors(vtkUnsignedCharArray::New()),
      axes(nullptr) {}

/* Glyphs and axes that still read this poly data let go of it first, so
 * that none of them is left holding it after it is gone. */
CPolyData::~CPolyData() {
    const std::vector<CGlyphs *> users = glyphUsers;
    for (CGlyphs *g : users) g->SetPolyData(nullptr);
    if (axes) axes->SetPolyData(nullptr);
    polyData->Delete();
    points->Delete();
    lookupScalars->Delete();
    colors->Delete();
    glyphUsers.clear();
    if (ownsData) std::free(data);
}

/* A table handed in again is kept, not freed under its new owner. */
void CPolyData::SetData(float *d, int nc, int np, bool owns) {
    if (ownsData && data != d) std::free(data);
    data = d;
    ncomp = nc;
    npoints = np;
    ownsData = owns;
    if (polyData->GetNumberOfPoints() != np) {
        polyData->Reset();
        points->SetNumberOfPoints(std::max(np, 0));
        lookupScalars->SetNumberOfValues(std::max(np, 0));
    }
}

int CPolyData::UpdatePoints() {
    if (!HasComponent(xcomp) || !HasComponent(ycomp) || !HasComponent(zcomp) || npoints < 1 ||
        !data)
        return 0;
    if (points->GetNumberOfPoints() != npoints) points->SetNumberOfPoints(npoints);
    for (int i = 0; i < npoints; ++i)
        points->SetPoint(i, Value(i, xcomp), Value(i, ycomp), Value(i, zcomp));
    polyData->SetPoints(points);
    polyData->Modified();
    points->Modified();
    for (CGlyphs *g : glyphUsers) g->Modified();
    if (axes) axes->SetBounds();
    return 1;
}

void CPolyData::GetDataRange(int comp, float *range, float &scale, float &offset) {
    if (!HasComponent(comp)) return;
    range[0] = FLT_MAX;
    range[1] = -FLT_MAX;
    for (int i = 0; i < npoints; ++i) {
        const float v = Value(i, comp);
        if (v < range[0]) range[0] = v;
        if (v > range[1]) range[1] = v;
    }
    /* An empty or flat component has no span to stretch: every value maps to 0. */
    if (!(range[1] > range[0])) {
        scale = 0.0f;
        offset = 0.0f;
        return;
    }
    scale = 255.0f / (range[1] - range[0]);
    offset = range[0] * 255.0f / (range[1] - range[0]);
}

namespace {

/* v mapped from [lo, hi] to a byte, truncated; 0 for a flat span or a value
 * that is not a number. Worked from the span itself, so that the largest
 * value reaches 255 whatever the rounding of scale and offset. */
unsigned char colour_byte(float v, float lo, float hi) {
    if (!(hi > lo)) return 0;
    const double b = (static_cast<double>(v) - lo) * 255.0 / (static_cast<double>(hi) - lo);
    if (!(b > 0.0)) return 0;
    if (b >= 255.0) return 255;
    return static_cast<unsigned char>(b);
}

} // namespace

int CPolyData::UpdateColors() {
    const int n = data ? std::max(npoints, 0) : 0;
    if (lookupComp >= 0) {
        lookupScalars->SetNumberOfValues(n);
        for (int i = 0; i < n; ++i) lookupScalars->SetValue(i, Value(i, lookupComp));
        lookupScalars->Modified();
        polyData->GetPointData()->SetScalars(lookupScalars);
        return 1;
    }
    colors->SetNumberOfComponents(3);
    colors->SetNumberOfTuples(n);
    const int comps[3] = {rcomp, gcomp, bcomp};
    for (int c = 0; c < 3; ++c) {
        float range[2] = {0.0f, 0.0f}, scale = 0.0f, offset = 0.0f;
        const bool set = HasComponent(comps[c]);
        if (set) GetDataRange(comps[c], range, scale, offset);
        for (int i = 0; i < n; ++i)
            colors->SetComponent(i, c,
                                 set ? colour_byte(Value(i, comps[c]), range[0], range[1]) : 0);
    }
    colors->Modified();
    polyData->GetPointData()->SetScalars(colors);
    for (CGlyphs *g : glyphUsers) g->Modified(); /* their tables of point colours */
    return 1;
}

void CPolyData::AddCell(int type, int npts, int *ids) {
    if (npts < 1 || !ids) return;
    std::vector<vtkIdType> cell(static_cast<size_t>(npts));
    for (int k = 0; k < npts; ++k) {
        const int i = ids[k];
        if (i < 0 || i >= npoints || !data) return;
        for (int comp : {xcomp, ycomp, zcomp})
            if (HasComponent(comp) && !std::isfinite(Value(i, comp))) return;
        cell[static_cast<size_t>(k)] = i;
    }
    /* A reset poly data has no cell arrays to insert into. */
    if (polyData->GetNumberOfCells() == 0) polyData->AllocateEstimate(1000, 4);
    polyData->InsertNextCell(type, npts, cell.data());
    polyData->Modified();
}

int *CPolyData::GetCellPointIds(int cell, int &n) {
    n = 0;
    if (cell < 0 || cell >= polyData->GetNumberOfCells()) return nullptr;
    vtkIdList *list = vtkIdList::New();
    polyData->GetCellPoints(cell, list);
    n = static_cast<int>(list->GetNumberOfIds());
    int *ids = n > 0 ? new int[static_cast<size_t>(n)] : nullptr;
    for (int k = 0; k < n; ++k) ids[k] = static_cast<int>(list->GetId(k));
    list->Delete();
    return ids;
}

void CPolyData::AddGlyphs(CGlyphs *glyphs) { glyphUsers.push_back(glyphs); }

void CPolyData::RemoveGlyphs(CGlyphs *glyphs) {
    glyphUsers.erase(std::remove(glyphUsers.begin(), glyphUsers.end(), glyphs), glyphUsers.end());
}

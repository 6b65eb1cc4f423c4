/* Surfaces: the poly data's own cells shown as one surface, with the picked cell, its points and position kept for the user's callback. */
#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include "actors.h"
#include "poly_data.h"
#include "render_engines.h"

// Builds triangles, polygons and grid meshes in a shared CPolyData and shows them through one
// mapper and actor. SetPolyData has to come before the calls that add cells, since without poly
// data they do nothing. Picked copies the picker's last result into the object, where
// GetPickedPoints reads it.
enum { RUX_CELL_TRIANGLE = 5, RUX_CELL_POLYGON = 7 }; /* VTK's cell type numbers */

CSurf::CSurf() : polyData(nullptr), pickedCell(-1), pickedCount(0), pickedPoints(nullptr) {
    mapper = vtkPolyDataMapper::New();
    pickedPos[0] = pickedPos[1] = pickedPos[2] = 0.0f;
}

CSurf::~CSurf() {
    BindEngine(nullptr);
    mapper->Delete();
    delete[] pickedPoints;
}

void CSurf::SetPolyData(CPolyData *pd) {
    polyData = pd;
    if (!pd) return;
    /* Room for cells, but cells added before stay. */
    if (pd->polyData->GetNumberOfCells() == 0) pd->polyData->AllocateEstimate(1000, 4);
    mapper->SetInputData(pd->polyData);
    actor->SetMapper(mapper);
    mapper->SetLookupTable(lookupTable);
}

void CSurf::SetRender(CRender *render) { BindEngine(render); }

void CSurf::AddTriangle(int *ids) {
    if (polyData) polyData->AddCell(RUX_CELL_TRIANGLE, 3, ids);
}

void CSurf::AddPolygon(int *ids, int n) {
    if (polyData) polyData->AddCell(RUX_CELL_POLYGON, n, ids);
}

void CSurf::AddMesh(int rows, int cols, int first) {
    if (!polyData) return;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // Point ids run row by row from first, so the corners go round the square without
            // crossing. With cols 4, first 10, r 1 and c 2, p is 16 and the cell is 16, 17, 21,
            // 20.
            const int p = first + r * cols + c;
            int square[4] = {p, p + 1, p + cols + 1, p + cols};
            polyData->AddCell(RUX_CELL_POLYGON, 4, square);
        }
}

void CSurf::ColorConst(float r, float g, float b) {
    mapper->ScalarVisibilityOff();
    actor->GetProperty()->SetColor(r, g, b);
    Render();
}

void CSurf::ColorPolyData() {
    if (polyData) {
        mapper->ScalarVisibilityOn();
        mapper->SetScalarRange(polyData->lookupScalars->GetRange(0));
        // In VTK's default mode unsigned char scalars are taken as colours directly; a component
        // number of 0 or more forces the lookup table.
        mapper->SetColorMode(polyData->lookupComp >= 0 ? VTK_COLOR_MODE_MAP_SCALARS
                                                       : VTK_COLOR_MODE_DEFAULT);
    }
    Render();
}

// The array stays owned by the surface and lasts until the next Picked call.
int *CSurf::GetPickedPoints(int *n) {
    if (n) *n = pickedCount;
    return pickedPoints;
}

void CSurf::Picked() {
    if (!engine) return;
    vtkCellPicker *picker = engine->GetPicker();
    pickedCell = static_cast<int>(picker->GetCellId());
    const double *p = picker->GetMapperPosition();
    for (int k = 0; k < 3; ++k) pickedPos[k] = static_cast<float>(p[k]);
    delete[] pickedPoints;
    pickedPoints = nullptr;
    pickedCount = 0;
    // The picker gives cell id -1 when it hit nothing, which leaves null and a count of 0.
    if (polyData && pickedCell >= 0)
        pickedPoints = polyData->GetCellPointIds(pickedCell, pickedCount);
}

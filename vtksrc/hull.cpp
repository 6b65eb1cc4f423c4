/* Convex hulls: the points of a poly data enclosed by the planes of a recursively subdivided sphere. */
#include <vtkActor.h>
#include <vtkHull.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include "actors.h"
#include "poly_data.h"
#include "render_engines.h"

CHull::CHull(int depth) : recursion(depth), polyData(nullptr), hull(vtkHull::New()) {
    mapper = vtkPolyDataMapper::New();
}

CHull::~CHull() {
    BindEngine(nullptr);
    mapper->Delete();
    hull->Delete();
}

void CHull::SetPolyData(CPolyData *pd) {
    polyData = pd;
    if (!pd) return;
    hull->SetInputData(pd->polyData);
    mapper->SetInputConnection(hull->GetOutputPort());
    actor->SetMapper(mapper);
    hull->AddRecursiveSpherePlanes(recursion);
}

void CHull::SetRender(CRender *render) { BindEngine(render); }

void CHull::SetRecursion(int depth) {
    hull->RemoveAllPlanes();
    hull->AddRecursiveSpherePlanes(depth);
    recursion = depth;
    Render();
}

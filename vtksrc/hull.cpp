/* Convex hulls: the points of a poly data enclosed by the planes of a recursively subdivided sphere. */
#include <vtkActor.h>
#include <vtkHull.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include "actors.h"
#include "poly_data.h"
#include "render_engines.h"

namespace {

/* The toolkit subdivides the sphere at most this often; it adds no plane
 * for a depth outside 0 to this. */
constexpr int kMaxRecursion = 10;

} // namespace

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
    if (depth < 0 || depth > kMaxRecursion) {
        rux_warning("%S: the depth %d is not within 0 to %d; the hull keeps depth %d!\n",
                    "CHull::SetRecursion", depth, kMaxRecursion, recursion);
        return;
    }
    hull->RemoveAllPlanes();
    hull->AddRecursiveSpherePlanes(depth);
    recursion = depth;
    Render();
}

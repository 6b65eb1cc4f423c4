/* Cube axes: an outline box and labelled axes around the bounds of a poly data, or of the visible scene, refitted at each engine update until fixed bounds are given. */
#include <vtkActor.h>
#include <vtkCubeAxesActor2D.h>
#include <vtkOutlineSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>

#include <cstring>

#include "actors.h"
#include "poly_data.h"
#include "render_engines.h"

namespace {

void refit_axes(CAxes *axes) { axes->SetBounds(); }

/* The labels are printed with this format and a double: it may hold one
 * floating conversion and "%%" escapes, nothing that reads another type. */
bool legal_label_format(const char *format) {
    int conversions = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        p += std::strspn(p, "-+ #0");
        p += std::strspn(p, "0123456789");
        if (*p == '.') p += 1 + std::strspn(p + 1, "0123456789");
        if (!*p || !std::strchr("eEfFgG", *p)) return false;
        ++conversions;
    }
    return conversions <= 1;
}

/* The engines refit registered axes through this hook. */
const bool hook_set = (gpfRenderAxesBounds = refit_axes, true);

} // namespace

CAxes::CAxes()
    : outline(vtkOutlineSource::New()), cubeAxes(vtkCubeAxesActor2D::New()), polyData(nullptr) {
    (void)hook_set;
    mapper = vtkPolyDataMapper::New();
    mapper->SetInputConnection(outline->GetOutputPort());
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.7, 0.7, 0.7);
    actor->PickableOff();
    cubeAxes->SetFlyModeToClosestTriad();
    cubeAxes->SetFontFactor(1.0);
    cubeAxes->SetNumberOfLabels(6);
    cubeAxes->GetAxisLabelTextProperty()->SetShadow(1);
    cubeAxes->GetAxisTitleTextProperty()->SetShadow(1);
    cubeAxes->ScalingOff();
}

CAxes::~CAxes() {
    SetRender(nullptr);
    SetPolyData(nullptr);
    cubeAxes->Delete();
    outline->Delete();
    mapper->Delete();
}

void CAxes::SetRender(CRender *render) {
    if (engine) {
        engine->RemoveProp(actor);
        engine->RemoveProp(cubeAxes);
        engine->Update(RUX_UPDATE_REMOVE_PROPS);
        if (engine->axes == this) engine->axes = nullptr;
    }
    engine = render;
    if (!engine) return;
    engine->AddProp(actor);
    engine->AddProp(cubeAxes);
    engine->axes = this;
    cubeAxes->SetCamera(engine->GetRenderer()->GetActiveCamera());
    engine->Update(RUX_UPDATE_ADD_PROPS);
}

void CAxes::SetPolyData(CPolyData *pd) {
    if (pd == polyData) return;
    if (polyData && polyData->axes == this) polyData->axes = nullptr;
    polyData = pd;
    if (!pd) return;
    SetBounds();
    pd->axes = this;
}

void CAxes::SetBounds() {
    double b[6] = {-1.0, 1.0, -1.0, 1.0, -1.0, 1.0};
    if (!polyData) {
        if (!engine) return;
        /* The box and the axes, which answer the bounds they were last
         * given, are left out, or the scene could never shrink. */
        double scene[6];
        const vtkTypeBool boxUsed = actor->GetUseBounds(), axesUsed = cubeAxes->GetUseBounds();
        actor->UseBoundsOff();
        cubeAxes->UseBoundsOff();
        engine->GetRenderer()->ComputeVisiblePropBounds(scene);
        actor->SetUseBounds(boxUsed);
        cubeAxes->SetUseBounds(axesUsed);
        /* An empty scene answers inverted bounds: the start box stays. */
        if (scene[0] <= scene[1] && scene[2] <= scene[3] && scene[4] <= scene[5])
            for (int k = 0; k < 6; ++k) b[k] = scene[k];
    } else if (polyData->data && polyData->ncomp > 0 && polyData->npoints > 0 &&
               polyData->points->GetNumberOfPoints() > 0) {
        polyData->points->GetBounds(b);
    }
    cubeAxes->SetBounds(b);
    outline->SetBounds(b);
}

void CAxes::SetBounds(float *f) {
    double b[6];
    for (int k = 0; k < 6; ++k) b[k] = f[k];
    cubeAxes->SetBounds(b);
    outline->SetBounds(b);
    if (engine && engine->axes == this) engine->axes = nullptr;
}

void CAxes::SetColorAxes(float r, float g, float b) { cubeAxes->GetProperty()->SetColor(r, g, b); }

void CAxes::SetColorCube(float r, float g, float b) { actor->GetProperty()->SetColor(r, g, b); }

void CAxes::SetLabels(const char *x, const char *y, const char *z) {
    cubeAxes->SetXLabel(x);
    cubeAxes->SetYLabel(y);
    cubeAxes->SetZLabel(z);
}

void CAxes::SetNumLabels(int n) { cubeAxes->SetNumberOfLabels(n); }

void CAxes::SetScaling(int on) { cubeAxes->SetScaling(on); }

void CAxes::SetFlyMode(int mode) { cubeAxes->SetFlyMode(mode); }

void CAxes::SetLabelFormat(const char *format) {
    if (!format || !legal_label_format(format)) {
        rux_warning("illegal axes label format \"%s\" [ignored]\n", format ? format : "");
        return;
    }
    cubeAxes->SetLabelFormat(format);
}

void CAxes::SetFontFactor(float f) { cubeAxes->SetFontFactor(f); }

void CAxes::SetCornerOffset(float f) { cubeAxes->SetCornerOffset(f); }

void CAxes::SetVisibility(int on) { cubeAxes->SetVisibility(on); }

void CAxes::SetShadow(int on) {
    cubeAxes->GetAxisLabelTextProperty()->SetShadow(on);
    cubeAxes->GetAxisTitleTextProperty()->SetShadow(on);
}

void CAxes::Update() { cubeAxes->Modified(); }

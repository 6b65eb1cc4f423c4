/* Glyphs: a cube, sphere, cylinder or cone at every point of a poly data, each chosen, scaled and rotated from the point's components or from constants.
 *
 * The glyph filter asks for one source per point; the cell table counts
 * the output cells up to each point, so that a picked cell names its point. */
#include <vtkActor.h>
#include <vtkCellPicker.h>
#include <vtkConeSource.h>
#include <vtkCubeSource.h>
#include <vtkCylinderSource.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProgrammableGlyphFilter.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>

#include "actors.h"
#include "poly_data.h"
#include "render_engines.h"

namespace {

/* Every point of a glyph carries the number of its data point: the glyph
 * filter passes on one scalar per point only, so red-green-blue colours
 * reach the mapper as entries of a table with one colour per data point. */
void number_points(vtkPolyData *glyph, int i) {
    // New gives this function one reference and SetScalars takes its own, so Delete drops only
    // ours and the array lives on with the glyph. For i = 5 every point of the glyph gets 5.0,
    // which selects entry 5 of the colour table.
    vtkFloatArray *index = vtkFloatArray::New();
    index->SetNumberOfTuples(glyph->GetNumberOfPoints());
    index->FillValue(static_cast<float>(i));
    glyph->GetPointData()->SetScalars(index);
    index->Delete();
}

} // namespace

// A component of -1 means unused, and pickedPoint -1 means nothing picked. Nothing is connected
// for drawing yet; that waits for SetPolyData.
CGlyphs::CGlyphs()
    : scaleComp(-1),
      glyphComp(-1),
      rotXComp(-1),
      rotYComp(-1),
      rotZComp(-1),
      angleX(0.0f),
      angleY(0.0f),
      angleZ(0.0f),
      scale(1.0f),
      glyph(0),
      glyphCount(0),
      cellTable(nullptr),
      pickedPoint(-1),
      polyData(nullptr),
      cube(vtkCubeSource::New()),
      cone(vtkPolyDataNormals::New()),
      sphere(vtkSphereSource::New()),
      cylinder(vtkCylinderSource::New()),
      glyphFilter(vtkProgrammableGlyphFilter::New()),
      transformFilter(vtkTransformPolyDataFilter::New()),
      transform(vtkTransform::New()),
      enabled(1),
      colorByData(false),
      rgbTable(vtkLookupTable::New()) {
    mapper = vtkPolyDataMapper::New();
    cube->SetXLength(1.0);
    cube->SetYLength(1.0);
    cube->SetZLength(1.0);
    cube->SetCenter(0.0, 0.0, 0.0);
    // The cone is drawn through a normals filter, which keeps the source alive by its input
    // connection, so the local reference can be dropped at once.
    vtkConeSource *coneSource = vtkConeSource::New();
    coneSource->SetHeight(1.2);
    coneSource->SetRadius(0.8);
    coneSource->SetResolution(8);
    cone->SetInputConnection(coneSource->GetOutputPort());
    coneSource->Delete();
    sphere->SetCenter(0.0, 0.0, 0.0);
    sphere->SetRadius(0.8);
    sphere->SetThetaResolution(8);
    sphere->SetPhiResolution(8);
    cylinder->SetCenter(0.0, 0.0, 0.0);
    cylinder->SetRadius(0.8);
    cylinder->SetHeight(1.0);
    cylinder->CappingOn();
    cylinder->SetResolution(8);
    cube->Update();
    cone->Update();
    sphere->Update();
    cylinder->Update();
    // The filter shares this one transform, which GlyphMethod rewrites for each point.
    transformFilter->SetTransform(transform);
}

CGlyphs::~CGlyphs() {
    glyphFilter->Delete();
    mapper->Delete();
    transformFilter->Delete();
    transform->Delete();
    cube->Delete();
    cone->Delete();
    sphere->Delete();
    cylinder->Delete();
    // The poly data is not owned here; it only has to forget this object before the object is
    // gone.
    if (polyData) polyData->RemoveGlyphs(this);
    BindEngine(nullptr);
    delete[] cellTable;
    rgbTable->Delete();
}

void CGlyphs::SetPolyData(CPolyData *pd) {
    // Leaves the old poly data before joining the new one, which also makes setting the same one
    // twice harmless. Null only detaches: the pipeline is taken down and Modified finds no input.
    if (polyData) polyData->RemoveGlyphs(this);
    polyData = pd;
    if (polyData) polyData->AddGlyphs(this);
    BuildRenderPipeLine();
    Modified();
}

void CGlyphs::SetRender(CRender *render) { BindEngine(render); }

void CGlyphs::BuildRenderPipeLine() {
    glyphFilter->SetSourceConnection(sphere->GetOutputPort());
    // Without points or while disabled everything is disconnected, and the empty input port is
    // what tells Modified that the pipeline is down.
    if (!polyData || polyData->polyData->GetNumberOfPoints() < 1 || !enabled) {
        glyphFilter->RemoveAllInputs();
        glyphFilter->SetGlyphMethod(nullptr, nullptr);
        mapper->RemoveAllInputs();
        mapper->SetLookupTable(nullptr);
        actor->SetMapper(nullptr);
        return;
    }
    glyphFilter->SetInputData(polyData->polyData);
    glyphFilter->SetGlyphMethod(GlyphMethod, this);
    mapper->SetInputConnection(glyphFilter->GetOutputPort());
    UseTable();
    actor->SetMapper(mapper);
    // UseTable may just have chosen colouring by input; this resets it until Modified, which
    // follows in the callers here, runs UseTable again.
    glyphFilter->SetColorMode(VTK_COLOR_BY_SOURCE);
}

void CGlyphs::Modified() {
    // Points may have arrived since the pipeline was taken down, so it is rebuilt here on demand.
    if (polyData && polyData->polyData->GetNumberOfPoints() > 0 && enabled &&
        glyphFilter->GetNumberOfInputConnections(0) == 0)
        BuildRenderPipeLine();
    if (glyphFilter->GetNumberOfInputConnections(0) == 0) return;
    // GlyphMethod leaves the last transformed glyph as the source; the next run has to start from
    // the sphere again.
    glyphFilter->SetSourceConnection(sphere->GetOutputPort());
    /* The first source decides which attributes the output takes. */
    sphere->Update();
    UseTable();
    if (ByRGB()) {
        number_points(sphere->GetOutput(), 0);
        FillRGBTable();
    } else
        sphere->GetOutput()->GetPointData()->SetScalars(nullptr);
    // The filter cannot see changes to this object's own fields, so it is marked by hand to make
    // it run again.
    glyphFilter->Modified();
    mapper->Modified();
    const int n = static_cast<int>(polyData ? polyData->polyData->GetNumberOfPoints() : 0);
    // The table is replaced only when the number of points changes; otherwise the next run
    // overwrites its entries in place.
    if (n != glyphCount) {
        delete[] cellTable;
        cellTable = n > 0 ? new int[static_cast<size_t>(n)]() : nullptr;
        glyphCount = n;
    }
}

void CGlyphs::SetGlyph(int kind) {
    // A repeated constant is skipped only if no component chooses the glyph at the moment. Kind -1
    // hides all glyphs, any other kind shows them again.
    if (kind == glyph && glyphComp == -1) return;
    glyph = kind;
    glyphComp = -1;
    if (kind == -1)
        Disable();
    else
        Enable();
    Modified();
}

void CGlyphs::SetGlyphComp(int comp) {
    if (comp == glyphComp) return;
    // The constant kind is kept: GlyphMethod falls back to it when the component is not in the
    // data.
    glyphComp = comp;
    Enable();
    Modified();
}

void CGlyphs::SetScale(float s) {
    scale = s;
    Modified();
}

void CGlyphs::SetScaleComp(int comp) {
    scaleComp = comp;
    Modified();
}

void CGlyphs::SetRot(float x, float y, float z) {
    angleX = x;
    angleY = y;
    angleZ = z;
    Modified();
}

void CGlyphs::SetRotXComp(int comp) {
    // Rotation touches neither colours nor table size, so marking the filter is enough here.
    rotXComp = comp;
    glyphFilter->Modified();
}

void CGlyphs::SetRotYComp(int comp) {
    rotYComp = comp;
    glyphFilter->Modified();
}

void CGlyphs::SetRotZComp(int comp) {
    rotZComp = comp;
    glyphFilter->Modified();
}

void CGlyphs::Enable() {
    if (enabled) return;
    // Set before the rebuild, which reads it to decide whether to connect or disconnect.
    enabled = 1;
    BuildRenderPipeLine();
    Modified();
}

void CGlyphs::Disable() {
    if (!enabled) return;
    enabled = 0;
    BuildRenderPipeLine();
    Modified();
}

void CGlyphs::ColorConst(float r, float g, float b) {
    // Cleared first, so that Modified strips the glyphs' scalars and the actor's own colour shows.
    colorByData = false;
    UseTable();
    actor->GetProperty()->SetColor(r, g, b);
    glyphFilter->SetColorMode(VTK_COLOR_BY_SOURCE);
    Modified();
}

/* The glyph filter passes on only the first component of the input's
 * scalars: red-green-blue colours go with each glyph's own points instead. */
void CGlyphs::ColorPolyData() {
    colorByData = true;
    Modified();
}

/* Colours by point number map straight through the table of point colours;
 * otherwise the actor's own table maps the values. */
bool CGlyphs::ByRGB() const { return colorByData && polyData && polyData->lookupComp < 0; }

void CGlyphs::UseTable() {
    const bool rgb = ByRGB();
    mapper->SetLookupTable(rgb ? rgbTable : lookupTable);
    if (rgb)
        mapper->SetColorModeToMapScalars();
    else
        mapper->SetColorModeToDefault();
    if (!colorByData) return;
    glyphFilter->SetColorMode(rgb ? VTK_COLOR_BY_SOURCE : VTK_COLOR_BY_INPUT);
    if (!rgb && polyData) mapper->SetScalarRange(polyData->lookupScalars->GetRange(0));
}

/* Entry i holds data point i's colour over the range 0 .. points - 1. */
void CGlyphs::FillRGBTable() {
    // At least one entry is kept even without points. Where the colours are not a full set of
    // triples, the entries stay black.
    const int n = polyData ? std::max(polyData->npoints, 1) : 1;
    const bool known = polyData && polyData->colors->GetNumberOfComponents() == 3 &&
                       polyData->colors->GetNumberOfTuples() >= polyData->npoints;
    rgbTable->SetNumberOfTableValues(n);
    for (int i = 0; i < n; ++i) {
        double rgb[3] = {0.0, 0.0, 0.0};
        if (known && i < polyData->npoints)
            for (int c = 0; c < 3; ++c) rgb[c] = polyData->colors->GetComponent(i, c) / 255.0;
        rgbTable->SetTableValue(i, rgb[0], rgb[1], rgb[2], 1.0);
    }
    // With 5 points the range is 0 to 4: point 3 falls at 3 * 5 / 4 = 3.75, entry 3, and point 4
    // at 5, which is clamped to entry 4. A single point gets 0 to 1 so that the range has a width.
    rgbTable->SetTableRange(0.0, n > 1 ? n - 1.0 : 1.0);
    mapper->SetScalarRange(0.0, n > 1 ? n - 1.0 : 1.0);
}

void CGlyphs::Picked() {
    if (!cellTable || !engine) return;
    const vtkIdType c = engine->GetPicker()->GetCellId();
    pickedPoint = -1;
    if (c < 0) return;
    // Entries are running totals: three cubes of 6 cells give 6, 12, 18, and cell 12 is the first
    // cell of point 2, as 18 is the first total above it.
    for (int i = 0; i < glyphCount; ++i)
        if (c < cellTable[i]) {
            pickedPoint = i;
            return;
        }
}

/* Components outside the table count as unused, as -1 does. */
void CGlyphs::GlyphMethod(void *object) {
    auto *g = static_cast<CGlyphs *>(object);
    CPolyData *pd = g->polyData;
    const int i = static_cast<int>(g->glyphFilter->GetPointId());
    // Without a data row for this point no component is used, and the constants alone shape the
    // glyph.
    const bool row = pd && pd->data && i >= 0 && i < pd->npoints;
    auto used = [&](int comp) { return row && pd->HasComponent(comp); };

    vtkTransform *t = g->transform;
    // A VTK transform premultiplies by default, so the step written last acts on the glyph first:
    // it is scaled, then rotated, then moved to its point. Constant and component scales multiply,
    // 2 and 0.5 giving 1.
    t->Identity();
    t->Translate(g->glyphFilter->GetPoint());
    if (g->angleX != 0.0f) t->RotateX(g->angleX);
    if (g->angleY != 0.0f) t->RotateY(g->angleY);
    if (g->angleZ != 0.0f) t->RotateZ(g->angleZ);
    if (used(g->rotXComp)) t->RotateX(pd->Value(i, g->rotXComp));
    if (used(g->rotYComp)) t->RotateY(pd->Value(i, g->rotYComp));
    if (used(g->rotZComp)) t->RotateZ(pd->Value(i, g->rotZComp));
    if (used(g->scaleComp)) {
        const double s = pd->Value(i, g->scaleComp);
        t->Scale(s, s, s);
    }
    if (g->scale != 1.0f) t->Scale(g->scale, g->scale, g->scale);

    int kind = g->glyph;
    if (used(g->glyphComp)) {
        const float v = pd->Value(i, g->glyphComp);
        // Converting NaN or a huge float to int is undefined, so such values become 0, the cube.
        // Others are cut toward zero: 2.9 selects the cylinder.
        kind = std::isfinite(v) && std::fabs(v) < 1e6f ? static_cast<int>(v) : 0;
    }
    switch (kind) {
        case 1:
            g->transformFilter->SetInputConnection(g->sphere->GetOutputPort());
            break;
        case 2: /* axis along z */
            // The source's axis lies along y; written last, this turn comes before all the others.
            t->RotateX(90.0);
            g->transformFilter->SetInputConnection(g->cylinder->GetOutputPort());
            break;
        case 3: /* tip along +z */
            t->RotateY(270.0);
            g->transformFilter->SetInputConnection(g->cone->GetOutputPort());
            break;
        default:
            g->transformFilter->SetInputConnection(g->cube->GetOutputPort());
            break;
    }
    // Runs the filter now, as the cell count and points of its output are needed below.
    g->transformFilter->Update();
    vtkPolyData *out = g->transformFilter->GetOutput();
    if (g->cellTable && i >= 0 && i < g->glyphCount) {
        const int n = static_cast<int>(out->GetNumberOfCells());
        // Adds to the previous point's total, so points must be visited in ascending order.
        g->cellTable[i] = i == 0 ? n : n + g->cellTable[i - 1];
    }
    if (g->ByRGB())
        number_points(out, row ? i : 0);
    else
        out->GetPointData()->SetScalars(nullptr);
    g->glyphFilter->SetSourceData(out);
}

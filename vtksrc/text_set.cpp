/* Text sets: vector texts in the scene that follow the camera or keep their orientation, and text actors at window positions with the set's font, size and colour. */
#include "text_set.h"

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkVectorText.h>

#include <cmath>

#include "render_engines.h"

namespace {

constexpr float kDefaultScale = 0.2f; /* of 3D texts; no font size for 2D ones */
constexpr int kDefaultFontSize = 12;  /* points, for 2D texts while the scale is the default */
constexpr int kLargestFontSize = 1000000;

/* The font size of a 2D text from the set's scale: the whole points of the
 * scale, at least 1 (a size of 0 shows nothing and no page can print it),
 * and a readable default while the scale is the 3D texts' default. */
int font_size_2d(float scale) {
    if (scale == kDefaultScale) return kDefaultFontSize;
    if (!std::isfinite(scale) || scale < 1) return 1;
    return scale > kLargestFontSize ? kLargestFontSize : static_cast<int>(scale);
}

} // namespace

CText::CText()
    : engine(nullptr),
      camera(nullptr),
      red(1.0f),
      green(1.0f),
      blue(1.0f),
      scale(kDefaultScale),
      count3D(0),
      count2D(0),
      mode(0) {}

CText::~CText() {
    Remove();
    Remove2D();
}

void CText::SetRender(CRender *render) {
    engine = render;
    camera = render ? render->GetRenderer()->GetActiveCamera() : nullptr;
}

int CText::AddText(float x, float y, float z, const char *text) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return -1;
    auto *e = new CTextElem;
    e->source = vtkVectorText::New();
    e->source->SetText(text ? text : "");
    e->mapper = vtkPolyDataMapper::New();
    e->mapper->SetInputConnection(e->source->GetOutputPort());
    if (mode == 0) {
        vtkFollower *follower = vtkFollower::New();
        follower->SetCamera(camera);
        e->actor = follower;
    } else {
        e->actor = vtkActor::New();
    }
    e->actor->SetMapper(e->mapper);
    e->actor->SetScale(scale, scale, scale);
    e->actor->SetPosition(x, y, z);
    e->actor->GetProperty()->SetColor(red, green, blue);
    e->actor->PickableOff();
    texts3D.push_back(e);
    if (engine) engine->AddProp(e->actor);
    return ++count3D;
}

int CText::AddText2D(float x, float y, const char *text) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    if (engine && engine->IsInited() && engine->GetRenderWindow())
        y = static_cast<float>(engine->GetRenderWindow()->GetSize()[1]) - y;
    vtkTextActor *t = vtkTextActor::New();
    t->SetInput(text ? text : "");
    t->SetPosition(x, y);
    vtkTextProperty *p = t->GetTextProperty();
    p->SetShadow(1);
    if (mode & RUX_TEXT_BOLD) p->SetBold(1);
    if (mode & RUX_TEXT_TIMES) p->SetFontFamilyToTimes();
    if (mode & RUX_TEXT_ARIAL) p->SetFontFamilyToArial();
    if (mode & RUX_TEXT_COURIER) p->SetFontFamilyToCourier();
    p->SetVerticalJustification(0);
    p->SetFontSize(font_size_2d(scale));
    p->SetColor(red, green, blue);
    texts2D.push_back(t);
    if (engine) engine->AddProp(t);
    return ++count2D;
}

void CText::Remove() {
    for (CTextElem *e : texts3D) {
        if (engine) engine->RemoveProp(e->actor);
        e->source->Delete();
        e->mapper->Delete();
        e->actor->Delete();
        delete e;
    }
    texts3D.clear();
    count3D = 0;
    if (engine) engine->Update(RUX_UPDATE_REMOVE_PROPS);
}

void CText::Remove2D() {
    for (vtkTextActor *t : texts2D) {
        if (engine) engine->RemoveProp(t);
        t->Delete();
    }
    texts2D.clear();
    count2D = 0;
    if (engine) engine->Update(RUX_UPDATE_REMOVE_PROPS);
}

void CText::SetString(int i, const char *text) {
    if (i >= 1 && i <= count3D)
        texts3D[static_cast<size_t>(i - 1)]->source->SetText(text ? text : "");
}

void CText::SetString2D(int i, const char *text) {
    if (i >= 1 && i <= count2D) texts2D[static_cast<size_t>(i - 1)]->SetInput(text ? text : "");
}

void CText::SetScale(int i, float s) {
    if (i >= 1 && i <= count3D) texts3D[static_cast<size_t>(i - 1)]->actor->SetScale(s, s, s);
}

void CText::SetColor(int i, float r, float g, float b) {
    if (i >= 1 && i <= count3D)
        texts3D[static_cast<size_t>(i - 1)]->actor->GetProperty()->SetColor(r, g, b);
}

void CText::SetPos(int i, float x, float y, float z) {
    if (i >= 1 && i <= count3D) texts3D[static_cast<size_t>(i - 1)]->actor->SetPosition(x, y, z);
}

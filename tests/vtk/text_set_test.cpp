/* Tests of text sets: followers and plain 3D texts, 2D fonts, sizes and window positions, numbering and the per-text setters. */
#include "scene_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkVectorText.h>

#include <cmath>
#include <string>

#include "text_set.h"

namespace {

using ruxtest::SceneTest;

TEST_F(SceneTest, ModeZeroTextsTurnWithTheCamera) {
    COSRender *e = scene();
    CText set;
    set.SetRender(e);
    set.scale = 1.2f;
    ASSERT_EQ(set.AddText(-4, 1, 0, "turns"), 1);
    // The fields of the set apply to texts added afterwards: the first text keeps mode 0 and only
    // the second gets mode 1.
    set.mode = 1;
    set.red = 0;
    ASSERT_EQ(set.AddText(-4, -2, 0, "stays"), 2);
    e->Update(RUX_UPDATE_ADD_PROPS);
    shot(e, "texts_3d");
    double before[2][16], after[2][16];
    for (int i = 0; i < 2; ++i) set.texts3D[static_cast<size_t>(i)]->actor->GetMatrix(before[i]);
    e->GetCamera()->Azimuth(60);
    e->Update(RUX_UPDATE_RENDER);
    for (int i = 0; i < 2; ++i) set.texts3D[static_cast<size_t>(i)]->actor->GetMatrix(after[i]);
    // Element 0 follows the cosine of the turn about the vertical axis, which drops from 1 to 0.5
    // over 60 degrees, far more than the 0.05 asked for. The plain text must keep its matrix
    // exactly.
    EXPECT_GT(std::fabs(after[0][0] - before[0][0]), 0.05);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after[1][k], before[1][k]) << k;
}

TEST_F(SceneTest, TwoDimensionalTextsTakeFontSizeAndWindowPosition) {
    COSRender *e = scene(200, 300);
    CText set;
    struct Case {
        int mode;
        float scale;
        int family; /* VTK's family number */
        int bold;
        int size;
    } cases[] = {
        {0x0A, 0.2f, VTK_COURIER, 0, 12}, /* Arial and Courier bits: Courier; the default scale */
        {0x00, 0.5f, VTK_ARIAL, 0, 1},    /* below a point: the smallest size, never 0 */
        {0x06, 14.9f, VTK_ARIAL, 0, 14},
        {0x14, 12.0f, VTK_TIMES, 1, 12},
        {0x00, 8.0f, VTK_ARIAL, 0, 8}, /* VTK's default family */
    };
    int number = 0;
    for (const Case &c : cases) {
        set.mode = c.mode;
        set.scale = c.scale;
        // AddText2D returns the new text's number, counted from 1, and appends it, so back() is
        // the text just made. Fractions of the scale are cut off: 14.9 gives size 14.
        ASSERT_EQ(set.AddText2D(10, 20, "label"), ++number);
        vtkTextProperty *p = set.texts2D.back()->GetTextProperty();
        EXPECT_EQ(p->GetFontFamily(), c.family) << c.mode;
        EXPECT_EQ(p->GetBold(), c.bold) << c.mode;
        EXPECT_EQ(p->GetFontSize(), c.size) << c.mode;
        EXPECT_EQ(p->GetShadow(), 1);
    }
    EXPECT_EQ(set.texts2D[0]->GetPosition()[1], 20.0); /* no engine: as given */
    set.SetRender(e);
    set.scale = 16;
    set.red = 1;
    set.green = 1;
    set.blue = 0;
    ASSERT_EQ(set.AddText2D(10, 20, "top"), 6);
    EXPECT_EQ(set.texts2D.back()->GetPosition()[0], 10.0);
    // With an engine, y counts down from the top of the window while VTK counts up from the
    // bottom: 300 - 20 = 280. x is unchanged.
    EXPECT_EQ(set.texts2D.back()->GetPosition()[1], 280.0);
    e->Update(RUX_UPDATE_ADD_PROPS);
    shot(e, "texts_2d");
    // The loose limits let blended edge pixels of the yellow letters count as well.
    EXPECT_GT(count(e, [](int r, int g, int b) { return r > 150 && g > 150 && b < 60; }), 20);
    // Coordinates that are not finite are refused with -1, and the count stays at the six texts
    // added before.
    EXPECT_EQ(set.AddText2D(NAN, 0, "x"), -1);
    EXPECT_EQ(set.AddText(0, INFINITY, 0, "x"), -1);
    EXPECT_EQ(set.count2D, 6);
}

TEST_F(SceneTest, SettersIgnoreNumbersOutsideTheListAndRemoveEmptiesOneList) {
    COSRender *e = scene();
    CText set;
    set.SetRender(e);
    set.AddText(0, 0, 0, "a");
    set.AddText(1, 0, 0, "b");
    set.AddText2D(0, 0, "c");
    // Two 3D texts have the numbers 1 and 2, so 0 and 3 lie just outside on either side.
    for (int i : {0, 3}) {
        set.SetString(i, "changed");
        set.SetColor(i, 1, 0, 0);
    }
    for (CTextElem *t : set.texts3D) EXPECT_STRNE(t->source->GetText(), "changed");
    set.SetString(2, "B");
    // Number n is element n - 1 of the list, so this colours texts3D[0].
    set.SetColor(1, 1, 0, 0);
    EXPECT_STREQ(set.texts3D[1]->source->GetText(), "B");
    double c[3];
    set.texts3D[0]->actor->GetProperty()->GetColor(c);
    EXPECT_EQ(c[1], 0.0);
    // The 2D texts are numbered separately: "c" is number 1 although two 3D texts came before it.
    set.SetString2D(1, "C");
    EXPECT_STREQ(set.texts2D[0]->GetInput(), "C");

    // Remove() without arguments empties the 3D list only, and 3D numbering starts again at 1.
    set.Remove();
    EXPECT_EQ(set.count3D, 0);
    EXPECT_EQ(set.count2D, 1);
    EXPECT_EQ(set.AddText(0, 0, 0, "again"), 1);
    /* the removed texts never entered: only "c" and "again" do */
    e->Update(RUX_UPDATE_ADD_PROPS);
    EXPECT_EQ(e->GetRenderer()->GetViewProps()->GetNumberOfItems(), 2);
}

} // namespace

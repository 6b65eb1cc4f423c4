/* Tests of the OpenGL operand prop: the render pass runs exactly the host's operands, stops at a failure, marks them for the host's queue, and their legacy drawing shows in the scene. */
#include "scene_fixture.h" /* GoogleTest before Xlib */

#include <string>
#include <vector>

#include "gl_drawing.h"
#include "ogl_op_prop.h"
#include "rux_all.h"

namespace {

using ruxtest::SceneTest;

// Names of the operands in the order they ran. It is global because an exec function receives
// nothing but its unit.
std::vector<std::string> gRan;
int gFailAt = -1; /* index of the operand that answers -1 */

int operand_exec(unitptr u) {
    gRan.push_back(u->name);
    // The index counts from the last time gRan was cleared, not from the start of a pass: with
    // gFailAt at 0 only the first run after clearing answers -1.
    return static_cast<int>(gRan.size()) - 1 == gFailAt ? -1 : 0;
}

class OGLOpTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        gRan.clear();
        gFailAt = -1;
        box = void_unit3(0, nullptr, 0, nullptr, ROOT);
        host = primitive_unit3(0, nullptr, 0, nullptr, box);
        // The operands are the units that follow the host in the box. Three are made but only two
        // asked for, so "c" shows whether the pass goes too far.
        host->nops = 2;
        for (const char *name : {"a", "b", "c"}) {
            unitptr u = primitive_unit3(0, nullptr, 0, nullptr, box);
            name_unit(u, name);
            u->exec = operand_exec;
            ops.push_back(u);
        }
        prop = RuxOGLOp::New();
        prop->host = host;
    }
    void TearDown() override {
        // Gives up only the test's own reference, so a renderer that still shows the prop keeps it
        // until it lets go too.
        prop->Delete();
        SceneTest::TearDown();
    }
    unitptr box = nullptr, host = nullptr;
    std::vector<unitptr> ops;
    RuxOGLOp *prop = nullptr;
};

TEST_F(OGLOpTest, EachRenderRunsTheTwoOperandsAndMarksThem) {
    COSRender *e = scene(40, 30);
    e->AddProp(prop);
    ops[0]->flags |= UNIT_SKIP_EXEC; /* cleared before the pass */
    e->Update(RUX_UPDATE_ADD_PROPS);
    e->Update(RUX_UPDATE_RENDER);
    // Both updates render, and each pass runs the two operands once in order, hence four names.
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "b", "a", "b"}));
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(ops[static_cast<size_t>(k)]->flags & UNIT_SKIP_EXEC) << k;
        EXPECT_TRUE(ops[static_cast<size_t>(k)]->flags & UNIT_SKIP_ADAPT) << k;
    }
    EXPECT_FALSE(ops[2]->flags & (UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));

    // Clearing the list makes "a" index 0 again, the one that is to fail.
    gRan.clear();
    gFailAt = 0;
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(gRan, (std::vector<std::string>{"a"}));
    // "b" did not run after the failure but is still marked, so the host's queue will not run it
    // on its own either.
    EXPECT_TRUE(ops[1]->flags & UNIT_SKIP_EXEC);
}

TEST_F(OGLOpTest, NothingRunsWithoutAContextOrOperands) {
    EXPECT_EQ(prop->RenderOpaqueGeometry(nullptr), 0); /* no current context here */
    EXPECT_TRUE(gRan.empty());
}

TEST_F(OGLOpTest, LegacyDrawingOfAnOperandShowsInBothEngines) {
    host->nops = 1;
    ops[0]->exec = ruxtest::red_quad_exec;
    auto red = [](int r, int g, int b) { return r > 200 && g < 40 && b < 40; };
    COSRender *e = scene(40, 30);
    e->AddProp(prop);
    e->Update(RUX_UPDATE_ADD_PROPS);
    shot(e, "ogl_op");
    // The quad spans half the width and half the height of the 40 by 30 picture, which is 20 by 15
    // pixels.
    EXPECT_NEAR(count(e, red), 20 * 15, 40);
    // The prop leaves the first engine before it enters the second; the update is what carries the
    // removal out.
    e->RemoveProp(prop);
    e->Update(RUX_UPDATE_REMOVE_PROPS);

    CRuxRender *w = engine(40, 30, "ogl");
    ASSERT_TRUE(w->IsInited());
    w->AddProp(prop);
    w->Update(RUX_UPDATE_ADD_PROPS);
    int hits = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The pixel packs red, green and blue into 8 bits each from the top down, so 0xFF0000
            // splits into 255, 0, 0.
            const unsigned long p = at(w, x, y);
            hits += red(static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 255),
                        static_cast<int>(p & 255));
        }
    EXPECT_NEAR(hits, 20 * 15, 40);
    w->RemoveProp(prop);
    w->Update(RUX_UPDATE_REMOVE_PROPS);
}

} // namespace

/* Tests of the OpenGL operator unit: renderer slots from its names, the prop following renames of render units, refused targets, and its operand drawing into the scene. */
#include "scene_unit_fixture.h" /* GoogleTest before Xlib */

#include <vtkPropCollection.h>

#include "gl_drawing.h"
#include "ogl_op_prop.h"

namespace {

using ruxtest::SceneUnitTest;

class OGLOpUnit : public SceneUnitTest {
protected:
    static RuxOGLOp *prop(unitptr u) { return static_cast<RuxOGLOp *>(vtk_unit_object(u)); }
    /* Whether the engine's renderer shows the prop. */
    static bool shows(unitptr render_unit, vtkProp *p) {
        return engine_of(render_unit)->GetRenderer()->HasViewProp(p) != 0;
    }
    static std::vector<std::string> slots(unitptr u) {
        std::vector<std::string> names;
        // Walks the children in order and keeps only virtual methods, each written as slot=name,
        // so one comparison checks the count, the order and the names.
        for (unitptr s = u->first; s; s = s->succ)
            if (rux_is_virtual_method(s))
                names.push_back(std::string(s->name) + "=" + rux_get_name_of_virtual_method(s));
        return names;
    }
};

TEST_F(OGLOpUnit, NamesGiveOneSlotEachAndATrailingCommaNone) {
    struct Case {
        const char *names;
        std::vector<std::string> slots;
    } cases[] = {
        {"a,b", {"_REN_|0=a", "_REN_|1=b"}},
        {"a,", {"_REN_|0=a"}},
        {"", {}},
        {nullptr, {}},
    };
    // Slots count from 0. Empty and null names still give a working unit, only one without slots,
    // and the single operand does not depend on the number of renderers.
    for (const Case &c : cases) {
        unitptr u = keep(vtk_prop_op(c.names, ROOT));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(slots(u), c.slots) << (c.names ? c.names : "(null)");
        EXPECT_EQ(u->nops, 1);
        EXPECT_EQ(u->nops2, 0);
        EXPECT_NE(u->flags & UNIT_EXPORTS_METHODS, 0u);
        EXPECT_EQ(prop(u)->host, u);
        EXPECT_EQ(std::string(u->name).rfind("OGL_op#", 0), 0u) << u->name;
    }
    // Here the refusal concerns the host, the second argument; the names are fine.
    clear_diag();
    EXPECT_EQ(vtk_prop_op("a", nullptr), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos) << diag();
}

TEST_F(OGLOpUnit, ThePropFollowsTheRenderUnitsThatHoldTheNames) {
    unitptr a = os_render("a");
    unitptr b = os_render("b");
    unitptr op = keep(vtk_prop_op("a,b", ROOT));
    ASSERT_TRUE(a && b && op);
    RuxOGLOp *p = prop(op);
    EXPECT_TRUE(shows(a, p));
    EXPECT_TRUE(shows(b, p));
    // Nothing holds the name "a" any more, so the prop must leave that engine while the other slot
    // stays as it is.
    rux_name_unit("c", a);
    EXPECT_FALSE(shows(a, p));
    EXPECT_TRUE(shows(b, p));
    // Both slots now lead to the same engine, and giving the names back must leave the prop shown
    // once more in each engine, not lost from b when its first slot moves away.
    rux_name_unit("a", b); /* b now holds the first name too */
    EXPECT_TRUE(shows(b, p));
    rux_name_unit("a", a);
    rux_name_unit("b", b);
    EXPECT_TRUE(shows(a, p));
    EXPECT_TRUE(shows(b, p));
    /* Removal takes the prop out of both engines before it is released. */
    remove_unit(op);
    // Counts what is left in the renderers instead of asking for p, whose address must not be used
    // once the unit is removed.
    EXPECT_EQ(engine_of(a)->GetRenderer()->GetViewProps()->GetNumberOfItems(), 0);
    EXPECT_EQ(engine_of(b)->GetRenderer()->GetViewProps()->GetNumberOfItems(), 0);
}

TEST_F(OGLOpUnit, ATargetWithoutAnEngineIsRefused) {
    unitptr plain = keep(primitive_unit(0, 0, ROOT));
    ASSERT_NE(plain, nullptr);
    name_unit(plain, "plain");
    // The test for a fitting target gives 0 for a unit with no engine behind it and something else
    // for a render unit.
    EXPECT_EQ(accept_renderer_for_prop(plain), 0);
    unitptr r = os_render("Render");
    EXPECT_NE(accept_renderer_for_prop(r), 0);
    unitptr op = keep(vtk_prop_op("plain", ROOT));
    ASSERT_NE(op, nullptr);
    unitptr slot = method(op, "_REN_|0");
    ASSERT_NE(slot, nullptr);
    // The name matches an existing unit, but a refused target must leave the slot unbound.
    EXPECT_EQ(rux_virtual_method_is_bound(slot), 0);
    // Calls the notification directly: 1 refuses the target and 0 accepts it. After the refusal
    // the slot has no class, yet it can still take a proper render unit.
    EXPECT_EQ(notify_prop_of_renderer(slot, plain), 1);
    EXPECT_EQ(rux_get_class_of(slot), 0);
    EXPECT_EQ(notify_prop_of_renderer(slot, r), 0);
    EXPECT_TRUE(shows(r, prop(op)));
    // A null target means the name is gone; it is accepted and takes the prop out of the renderer.
    EXPECT_EQ(notify_prop_of_renderer(slot, nullptr), 0);
    EXPECT_FALSE(shows(r, prop(op)));
}

TEST_F(OGLOpUnit, TheUnitAfterTheOperatorDrawsIntoTheScene) {
    unitptr r = os_render("Render");
    unitptr op = keep(vtk_prop_op("Render", ROOT));
    // Created right after the operator in the same host, which makes it the operator's one
    // operand.
    unitptr quad = keep(primitive_unit(0, 0, ROOT));
    ASSERT_TRUE(r && op && quad);
    quad->exec = ruxtest::red_quad_exec;
    const auto red = [](int R, int G, int B) { return R > 200 && G < 40 && B < 40; };
    // The quad fills half of each side, so 32 by 24 red pixels are expected, with some slack for
    // its edges.
    EXPECT_NEAR(picture(r, "ogl_op").count(red), 32 * 24, 60);
    EXPECT_TRUE(quad->flags & UNIT_SKIP_EXEC); /* the host's queue does not run it again */
}

} // namespace

/* The editor's array_of elements: built from the operand icon's creation form with "$#" as the element index, rebuilt for a changed operand, and ctrl codes forwarded to them. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <string>

#include "containers/array_elements.h"
#include "dialog_variables/dialog_variables.h"
#include "icon_forms/icon_forms.h"
#include "wires/wires.h"

namespace {

class ArrayElements : public vyrtest::IconForms {
protected:
    /* Icons of the compiled folders placed with dialogs off. */
    void SetUp() override {
        IconForms::SetUp();
        VyrInitializeCompiledFolders();
        VyrDisableInstallDialog();
    }
    static array_of_t *record(unitptr u) { return *static_cast<array_of_t **>(u->vq->data); }
    static std::string text_of(unitptr u) {
        return u && u->nout > 0 ? static_cast<const char *>(u->out[0]->p[0]->adr) : "";
    }
    static bool ends_with(const std::string &s, const std::string &tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(ArrayElements, IndexTokenGivesEachElementItsIndex) {
    unitptr array_icon = place("array_of", "@0 = 2\n@1 = 3\n");
    ASSERT_NE(array_icon, nullptr) << diag();
    unitptr array = VyrUnitOfIcon(array_icon);
    ASSERT_TRUE(rux_is_array_unit(array));
    EXPECT_EQ(array->ctrl, ctrl_vyr_array_of);
    unitptr operand_icon = place("my_path", "@0 = 1\n@1 = \"el$#\"\n");
    ASSERT_NE(operand_icon, nullptr) << diag();
    ASSERT_EQ(array->succ, VyrUnitOfIcon(operand_icon));

    template_[0] = '\0';
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    array_of_t *r = record(array);
    ASSERT_EQ(r->iNelements, 6);
    /* element 0 is the operand's own slot; the first index varies fastest */
    const char *const tails[] = {nullptr, "el1,0", "el0,1", "el1,1", "el0,2", "el1,2"};
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(r->apUnits[i], nullptr) << diag();
        EXPECT_TRUE(ends_with(text_of(r->apUnits[i]), tails[i])) << text_of(r->apUnits[i]);
        EXPECT_EQ(r->apUnits[i]->host, array);
    }
    EXPECT_STREQ(template_, ""); /* nothing recorded meanwhile */
    EXPECT_EQ(array->first, nullptr);
    /* the operand's dialog keeps its token */
    EXPECT_EQ(VyrDialogWindowHasStr("$#", VyrIconRecord(operand_icon)->creation_dialog), 1);
}

TEST_F(ArrayElements, WithoutTokenAllElementsShareTheDialog) {
    unitptr array = VyrUnitOfIcon(place("array_of", "@0 = 3\n"));
    ASSERT_NE(array, nullptr) << diag();
    ASSERT_NE(place("my_path", "@0 = 1\n@1 = \"same\"\n"), nullptr) << diag();
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    array_of_t *r = record(array);
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(ends_with(text_of(r->apUnits[i]), "same")) << i;
}

TEST_F(ArrayElements, AChangedOperandRebuildsAndAnUnchangedUpdateDoesNothing) {
    unitptr array = VyrUnitOfIcon(place("array_of", "@0 = 3\n"));
    ASSERT_NE(array, nullptr) << diag();
    unitptr first = place("counter", "@0 = 0\n");
    ASSERT_NE(first, nullptr) << diag();
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    array_of_t *r = record(array);
    unitptr made = r->apUnits[1];
    ASSERT_NE(made, nullptr) << diag();
    EXPECT_EQ(std::string(made->name).rfind("counter", 0), 0u) << made->name;
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    EXPECT_EQ(r->apUnits[1], made); /* unchanged operand: nothing done */

    /* a forwarded ctrl code reaches the elements: RESET clears their count */
    *static_cast<float *>(r->apUnits[2]->out[0]->p[0]->adr) = 3.0f;
    ctrl_unit(RESET, array);
    EXPECT_EQ(*static_cast<float *>(r->apUnits[2]->out[0]->p[0]->adr), 0.0f);

    /* a new operand in the old one's place (perhaps at its address): any
     * ctrl code rebuilds */
    RemoveUnit(first);
    ASSERT_NE(place("sleep_unit", ""), nullptr) << diag();
    ASSERT_NE(array->succ, nullptr);
    ctrl_unit(RESET, array);
    ASSERT_NE(r->apUnits[1], nullptr) << diag();
    EXPECT_EQ(std::string(r->apUnits[1]->name).rfind("sleep_unit", 0), 0u) << r->apUnits[1]->name;
}

/* A container operand: counter a feeding merge_multi b inside it. */
struct Box {
    unitptr icon, a, b;
};

class ContainerElements : public ArrayElements {
protected:
    Box box() {
        unitptr unit = VyrMakeContainer(guCircuitRoot);
        Box x{icon_unit(0, 0, nullptr, nullptr, nullptr, unit, root_icon_), nullptr, nullptr};
        x.a = place("counter", "@0 = 0\n", x.icon);
        x.b = place("merge_multi", "@0 = 1\n@1 = 1\n", x.icon);
        EXPECT_NE(x.a, nullptr) << diag();
        EXPECT_NE(x.b, nullptr) << diag();
        if (!x.a || !x.b) return x;
        EXPECT_NE(wire_unit(x.a, x.b, VyrUnitOfIcon(x.a)->out[0], VyrUnitOfIcon(x.b)->inp[0], 0, 2, x.icon), nullptr);
        rux_immediate_join();
        return x;
    }
    /* Whether the second unit of a container reads the first one's output. */
    static bool joined(unitptr container) {
        unitptr a = container->first, b = a ? a->succ : nullptr;
        return b && b->inp[0]->p[0]->adr == a->out[0]->p[0]->adr;
    }
};

TEST_F(ContainerElements, EachElementRepeatsTheInnerWires) {
    unitptr array = VyrUnitOfIcon(place("array_of", "@0 = 3\n"));
    ASSERT_NE(array, nullptr) << diag();
    const Box x = box();
    ASSERT_NE(x.b, nullptr);
    unitptr operand = VyrUnitOfIcon(x.icon);
    ASSERT_EQ(array->succ, operand);
    ASSERT_TRUE(joined(operand));
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    array_of_t *r = record(array);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        unitptr e = r->apUnits[i];
        ASSERT_NE(e, nullptr) << diag();
        EXPECT_EQ(e->host, array);
        EXPECT_EQ(e->ninp, operand->ninp);
        ASSERT_NE(e->first, nullptr);
        EXPECT_EQ(std::string(e->first->name).rfind("counter", 0), 0u) << e->first->name;
        EXPECT_TRUE(joined(e));
        /* the element's own units, not the operand's */
        EXPECT_NE(e->first->succ->inp[0]->p[0]->adr, operand->first->out[0]->p[0]->adr);
    }
}

TEST_F(ContainerElements, ABrokenCopyIsReportedAndTheOtherElementsAreMade) {
    unitptr array = VyrUnitOfIcon(place("array_of", "@0 = 11\n"));
    ASSERT_NE(array, nullptr) << diag();
    const Box x = box();
    ASSERT_NE(x.b, nullptr);
    /* a third unit whose condition, with the index put in, names x1 to x9
     * but no input x10: element 10's copy misses it and its wire */
    unitptr c = place("if_op", "@0 = 0\n@1 = \"x1 > 0\"\n", x.icon);
    ASSERT_NE(c, nullptr) << diag();
    ASSERT_NE(wire_unit(x.a, c, VyrUnitOfIcon(x.a)->out[0], VyrUnitOfIcon(c)->inp[0], 0, 2, x.icon), nullptr);
    VyrIconRecord(x.icon)->creation_dialog = dialog(" %20t %H", "@0 = \"$#\"\n");
    vyr::store_text_field(VyrIconRecord(c)->creation_dialog, 2, "x$# > 0");
    clear_diag();
    ctrl_unit(RUX_ARRAY_UPDATE, array);
    array_of_t *r = record(array);
    EXPECT_EQ(r->apUnits[10], nullptr) << diag();
    EXPECT_NE(diag().find("is inconsistent"), std::string::npos) << diag();
    EXPECT_NE(diag().find("failure to create 10-th array element!"), std::string::npos) << diag();
    for (int i = 1; i < 10; ++i) {
        ASSERT_NE(r->apUnits[i], nullptr) << i << diag();
        EXPECT_TRUE(joined(r->apUnits[i])) << i;
    }
    VyrIconRecord(x.icon)->creation_dialog = nullptr; /* the fixture removes the dialog */
}

} // namespace

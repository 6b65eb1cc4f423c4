/* The editor's array_of elements: built from the operand icon's creation form with "$#" as the element index, rebuilt for a changed operand, and ctrl codes forwarded to them. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <string>

#include "array_elements.h"
#include "icon_forms.h"
#include "wires.h"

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

} // namespace

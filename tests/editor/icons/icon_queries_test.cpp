/* Icon queries: region selection, walking the selection, selected wires,
 * path lookup, icon order and the method icon form table. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

/* A stand-in wire kind for the tests: a void unit with the two icons it
 * joins in its own table. */
struct FakeWire {
    // One entry joins a wire unit to its source and destination icon. The three lookups below
    // search the table by the wire pointer, which lets these tests work with wires without loading
    // a circuit.
    unitptr wire, from, to;
};
FakeWire gWires[4];
// The signatures of the three lookups must match the global hooks that SetUp points at them; a
// unit not in the table is no wire and has no ends.
int is_fake_wire(unitptr u) {
    for (const FakeWire &w : gWires)
        if (w.wire == u) return 1;
    return 0;
}
unitptr fake_source(unitptr u) {
    for (const FakeWire &w : gWires)
        if (w.wire == u) return w.from;
    return nullptr;
}
unitptr fake_dest(unitptr u) {
    for (const FakeWire &w : gWires)
        if (w.wire == u) return w.to;
    return nullptr;
}

// Does nothing, because the tests compare its address and never need it to run.
void par_func(void) {}

// The queries work on global state: window rows, icon root, root icon, last selected icon and the
// wire hooks. The fixture saves the rows and hooks and gives each test a fresh root with nothing
// selected.
class IconQueries : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        /* no window is open: selection changes draw nothing */
        for (int r = 0; r < VYR_NROWS; ++r) {
            saved_[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
        }
        guIconRoot = void_unit(0, 0, ROOT);
        guRootIcon = nullptr;
        guSelectedIcon = nullptr;
        for (FakeWire &w : gWires) w = {};
        saved_is_wire_ = gpVyrIsWireUnit;
        saved_source_ = gpVyrWireSourceIcon;
        saved_dest_ = gpVyrWireDestIcon;
        // From here on isWireUnit and the end lookups can be answered from gWires, so a plain void
        // unit passes for a wire once it has an entry.
        gpVyrIsWireUnit = is_fake_wire;
        gpVyrWireSourceIcon = fake_source;
        gpVyrWireDestIcon = fake_dest;
    }
    void TearDown() override {
        gpVyrIsWireUnit = saved_is_wire_;
        gpVyrWireSourceIcon = saved_source_;
        gpVyrWireDestIcon = saved_dest_;
        // The table of method forms is global, so forms registered by one test would otherwise
        // still be there in the next.
        ClearDefsOfIconFormsForClassMethods();
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        // The selected icon may have lain below the root just removed, so the pointer must not
        // survive it.
        guSelectedIcon = nullptr;
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_[r];
        UnitTest::TearDown();
    }
    VyrIconWdw_ saved_[VYR_NROWS];
    int (*saved_is_wire_)(unitptr) = nullptr;
    unitptr (*saved_source_)(unitptr) = nullptr;
    unitptr (*saved_dest_)(unitptr) = nullptr;
    static unitptr icon(unitptr host, int x, int y, const char *lbl = "") {
        unitptr i = icon_unit(x, y, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), host);
        std::strncpy(VyrIconRecord(i)->label, lbl, VYR_LABEL_LEN - 1);
        return i;
    }
    // Reads the flag alone, whereas isSelected also counts the icon in guSelectedIcon. The tests
    // need both to tell the two kinds of selection apart.
    static bool selected_flag(unitptr i) { return VyrIconRecord(i)->flags & VYR_ICON_SELECTED; }
};

TEST_F(IconQueries, RegionSelectionIsStrictOnAllEdges) {
    unitptr c = icon(guIconRoot, 0, 0, "box");
    unitptr a = icon(c, 100, 100);
    /* exactly touching each edge in turn, then enclosing it by 1 */
    struct Case {
        // An icon placed at 100,100 covers 100 to 180 both ways. In the first case x1 = 100 lies
        // on its left edge and in the third x2 = 180 on its right edge, so neither selects it; 99
        // to 181 encloses it by 1 and does.
        float x1, y1, x2, y2;
        bool in;
    } cases[] = {{100, 99, 181, 181, false}, {99, 100, 181, 181, false},
                 {99, 99, 180, 181, false},  {99, 99, 181, 180, false},
                 {99, 99, 181, 181, true}};
    for (const Case &k : cases) {
        VyrSelectIconsInRegion(k.x1, k.y1, k.x2, k.y2, c);
        EXPECT_EQ(selected_flag(a), k.in) << k.x1 << " " << k.y1 << " " << k.x2 << " " << k.y2;
        EXPECT_EQ(guSelectedIcon, k.in ? a : nullptr);
    }
    /* the last icon in queue order wins; a count of changed flags */
    unitptr b = icon(c, 300, 100);
    // The result counts changed flags, not selected icons: a is still selected from the last case,
    // so b alone changes and 1 comes back although two are selected.
    EXPECT_EQ(VyrSelectIconsInRegion(0, 0, 1000, 1000, c), 1);
    EXPECT_EQ(guSelectedIcon, b);
    EXPECT_EQ(VyrNumSelectedIcons(c), 2);
    EXPECT_EQ(VyrFirstSelectedIcon(c), a);
    // The tiny region encloses nothing, so both icons lose their flags, which makes two changes.
    EXPECT_EQ(VyrSelectIconsInRegion(0, 0, 1, 1, c), 2);
}

TEST_F(IconQueries, NextAndPreviousWrapAtEndAndAtWires) {
    unitptr c = icon(guIconRoot, 0, 0);
    unitptr a = icon(c, 0, 0), b = icon(c, 100, 0);
    unitptr w = void_unit(0, 0, c);
    gWires[0] = {w, a, b};
    // Nothing is selected yet, so the walk starts at the first icon. The queue is a, b, wire.
    VyrSelectNextIcon(c);
    EXPECT_EQ(guSelectedIcon, a);
    VyrSelectNextIcon(c);
    EXPECT_EQ(guSelectedIcon, b);
    EXPECT_FALSE(selected_flag(a));
    VyrSelectNextIcon(c); /* successor is the wire: back to the first icon */
    EXPECT_EQ(guSelectedIcon, a);
    VyrSelectPrevIcon(c); /* predecessor of the first is none: the last icon */
    EXPECT_EQ(guSelectedIcon, b);
    VyrSelectPrevIcon(c);
    EXPECT_EQ(guSelectedIcon, a);
    EXPECT_EQ(VyrNumSelectedIcons(c), 1);
}

TEST_F(IconQueries, SelectedCountsForIconsAndWires) {
    unitptr c = icon(guIconRoot, 0, 0);
    unitptr a = icon(c, 0, 0), b = icon(c, 100, 0);
    unitptr w = void_unit(0, 0, c);
    gWires[0] = {w, a, b};
    EXPECT_EQ(isSelected(w), 0);
    VyrSelectIcon(a);
    // For a wire the result is the number of its ends that are selected, so it goes 0, 1, 2 here;
    // for an icon it is 0 or 1.
    EXPECT_EQ(isSelected(w), 1);
    VyrSelectIcon(b);
    EXPECT_EQ(isSelected(w), 2);
    EXPECT_EQ(isSelected(a), 1);
    VyrDeselectIcon(a);
    guSelectedIcon = a; /* the last selected icon counts without its flag */
    EXPECT_EQ(isSelected(a), 1);
    // A wire has no selection state of its own to toggle and yields 0, while toggling the icon b
    // succeeds and takes its flag away.
    EXPECT_EQ(toggleIconSelectState(w), 0);
    EXPECT_EQ(toggleIconSelectState(b), 1);
    EXPECT_EQ(isSelected(b), 0);
    // The host of c is the icon root, a plain void unit and no icon, so it counts as not selected.
    EXPECT_EQ(isSelected(c->host), 0);
}

TEST_F(IconQueries, SetIconSelectedAndDeselection) {
    unitptr c = icon(guIconRoot, 0, 0);
    unitptr a = icon(c, 0, 0), b = icon(c, 100, 0);
    // Lies one level deeper than a and b, to show which of the calls reach below the container's
    // direct icons.
    unitptr inner = icon(a, 0, 0);
    VyrNoteRecord_ *notes = VyrNoteRecordOf(annotation_unit(c));
    ASSERT_NE(notes, nullptr);
    VyrAppendAnnotation(notes, 10, 10, VYR_NOTE_SELECTED, "one", "");
    VyrAppendAnnotation(notes, 20, 10, 0, "two", "");
    auto note_selected = [&](int i) { return (notes->flags[i] & VYR_NOTE_SELECTED) != 0; };
    VyrSelectIcon(a);
    VyrSelectIcon(inner);
    // With 0 as second argument the icon is selected alone; with 1, as below, its state is flipped
    // and the others stay. That is why b is still selected when a is toggled off again and can
    // become the last selected icon.
    EXPECT_EQ(setIconSelected(b, 0, c), 1); /* a was deselected */
    EXPECT_TRUE(selected_flag(b));
    EXPECT_FALSE(selected_flag(a));
    EXPECT_FALSE(note_selected(0)) << "selecting alone deselects the notes";
    EXPECT_EQ(guSelectedIcon, b);
    notes->flags[1] |= VYR_NOTE_SELECTED;
    EXPECT_EQ(setIconSelected(a, 1, c), 1); /* toggled on */
    EXPECT_EQ(guSelectedIcon, a);
    EXPECT_TRUE(note_selected(1)) << "a toggle leaves the notes";
    EXPECT_EQ(setIconSelected(a, 1, c), 1); /* toggled off: the first selected one */
    EXPECT_EQ(guSelectedIcon, b);
    EXPECT_EQ(setIconSelected(nullptr, 0, c), 1);
    EXPECT_EQ(guSelectedIcon, nullptr);
    EXPECT_FALSE(note_selected(1)) << "selecting none deselects the notes";
    EXPECT_TRUE(selected_flag(inner));
    VyrDeselectSubicons(c);
    EXPECT_TRUE(selected_flag(inner)); /* one level only */
    VyrDeselectAllSubicons(c);
    EXPECT_FALSE(selected_flag(inner));
    EXPECT_EQ(deselectSubIcons(1, c, 0), 2);
}

TEST_F(IconQueries, PathLookup) {
    unitptr top = icon(guIconRoot, 0, 0, "circuit");
    unitptr a = icon(top, 0, 0, "a");
    unitptr b = icon(top, 100, 0, "b");
    unitptr plot = icon(a, 0, 0, "plot_xy");
    // Paths with a leading slash start at this icon and name it first, as in "/circuit/a"; the
    // other paths start at the icon passed in.
    guRootIcon = top;
    struct Case {
        // An empty path yields the start icon, while "/" alone yields none. Doubled and trailing
        // slashes are skipped, ".." goes up one level but not above the top, and "plot" finds the
        // icon labelled "plot_xy", so a step need not be the whole label.
        const char *path;
        unitptr start, expect;
    } cases[] = {
        {"/", top, nullptr},          {"a/../b", top, b},       {"/circuit/a", top, a},
        {"a//plot", top, plot},       {"a/plot/", top, plot},   {"c", top, nullptr},
        {"../a", top, nullptr},       {"../b", a, b},           {"", a, a},
        {"b/x", top, nullptr},
    };
    for (const Case &k : cases)
        EXPECT_EQ(findIconByPath(k.path, k.start), k.expect) << k.path;
    /* a unit that is no icon ends the walk */
    void_unit(0, 0, b);
    icon(b, 0, 0, "late");
    EXPECT_EQ(findIconByPath("b/late", top), nullptr);
}

TEST_F(IconQueries, IconOrder) {
    unitptr c = icon(guIconRoot, 0, 0);
    unitptr a = icon(c, 10, 50), same = icon(c, 10, 50), low = icon(c, 10, 20), right = icon(c, 30, 0);
    // Icons are ordered from left to right, and at equal x from top to bottom: 10 comes before 30
    // whatever y is, and at x = 10 the one at y = 50 comes before the one at y = 20.
    EXPECT_EQ(isPriorIcon(a, right), 1);
    EXPECT_EQ(isPriorIcon(right, a), 0);
    EXPECT_EQ(isPriorIcon(a, low), 1);
    EXPECT_EQ(isPriorIcon(low, a), 0);
    EXPECT_EQ(isPriorIcon(a, same), 1);
    EXPECT_EQ(isPriorIcon1(a, 10, 50), 0); /* strict in y */
    EXPECT_EQ(isPriorIcon1(a, 10, 49), 1);
    // The x values already differ, 10 before 11, so the much higher y of 90 does not matter.
    EXPECT_EQ(isPriorIcon1(a, 11, 90), 1);
    EXPECT_EQ(isPriorIcon1(c->host, 100, 100), 0);
}

TEST_F(IconQueries, MethodIconFormRegistration) {
    vyr_iconform_for_method("m1", nullptr, par_func, "%f");
    vyr_iconform_for_method("m2", nullptr, par_func, nullptr); /* no format at all */
    vyr_iconform_for_method(nullptr, "fmt", par_func, "%f");
    vyr_iconform_for_method("m3", "fmt", nullptr, nullptr);
    // A form needs a method name and at least one of the two formats; a parameter function by
    // itself does not suffice. So m1 and m3 are kept and, as refused calls leave no gap, m3 stands
    // in slot 1.
    ASSERT_EQ(__giVyrIconForm, 2);
    EXPECT_STREQ(gapcVyrClassMethod[0], "m1");
    EXPECT_EQ(gapcVyrFmtOfClassMethod[0], nullptr);
    EXPECT_EQ(gapVyrParFuncOfClassMethod[0], par_func);
    EXPECT_STREQ(gapcVyrParFmtOfClassMethod[0], "%f");
    EXPECT_STREQ(gapcVyrClassMethod[1], "m3");
    EXPECT_STREQ(gapcVyrFmtOfClassMethod[1], "fmt");
    ClearDefsOfIconFormsForClassMethods();
    EXPECT_EQ(__giVyrIconForm, 0);
    EXPECT_EQ(gapcVyrClassMethod[0], nullptr);
}

TEST_F(IconQueries, MethodIconFormTableRefusesBeyondItsSize) {
    // The same name is registered again and again, and each call takes a new slot, so repeated
    // names do fill the table.
    for (int i = 0; i < VYR_METHOD_FORMS; ++i) vyr_iconform_for_method("m", "f", nullptr, nullptr);
    EXPECT_EQ(__giVyrIconForm, VYR_METHOD_FORMS);
    // Empties the captured messages, so that the text found below must come from the call that was
    // refused.
    clear_diag();
    vyr_iconform_for_method("extra", "f", nullptr, nullptr);
    EXPECT_EQ(__giVyrIconForm, VYR_METHOD_FORMS);
    EXPECT_NE(diag().find("extra"), std::string::npos) << diag();
}

TEST_F(IconQueries, KindsAndCounts) {
    unitptr c = icon(guIconRoot, 0, 0);
    icon(c, 0, 0);
    icon(c, 100, 0);
    void_unit(0, 0, c);
    // The plain void unit in the same queue is not counted, which leaves the two icons.
    EXPECT_EQ(getNumIconsInQueue(c), 2);
    EXPECT_EQ(NumSubiconsOf(c), 2);
    EXPECT_TRUE(isContainer(guIconRoot));
    EXPECT_TRUE(isContainer0(guIconRoot));
    // The icon c is no container by this test although two icons lie below it, while the plain
    // void root above is one.
    EXPECT_FALSE(isContainer(c));
    EXPECT_FALSE(VyrIsNamedIcon(c));
    EXPECT_EQ(getTopLevelIcon(c), c);
    // The function returns the address of the record's field, so a caller can replace the text
    // through it.
    EXPECT_EQ(*ppcGetIconSourceBuf1(c), VyrIconRecord(c)->src1);
    EXPECT_EQ(VyrIconExportsMethods(c), 0);
    VyrUnitOfIcon(c)->flags |= UNIT_EXPORTS_METHODS;
    EXPECT_NE(VyrIconExportsMethods(c), 0);
}

} // namespace

namespace {

// Both methods of the class below share count_init, so the counter shows how many ran: 1 means
// that "_init" ran and "other" did not.
int gInitRuns = 0;
int count_init(unitptr) {
    ++gInitRuns;
    return 0;
}

TEST_F(IconQueries, ContainersAndInitMethods) {
    unitptr box = VyrMakeContainer(ROOT);
    EXPECT_TRUE(isContainer0(box));
    EXPECT_EQ(vyr_enforce_container_type(box), 0);
    EXPECT_TRUE(isContainer1(box));
    // Compares the first 9 characters, the length of "container", so that whatever follows in the
    // name does not matter.
    EXPECT_EQ(std::strncmp(box->name, "container", 9), 0) << box->name;

    /* a class exports methods: its "_init" runs, other methods do not */
    unitptr cls = void_unit(0, 0, ROOT);
    cls->flags |= UNIT_EXPORTS_METHODS;
    unitptr init = primitive_unit(0, 0, cls);
    name_unit(init, "_init");
    init->exec = count_init;
    unitptr other = primitive_unit(0, 0, cls);
    name_unit(other, "other");
    other->exec = count_init;
    gInitRuns = 0;
    ExecInitMethods(cls);
    EXPECT_EQ(gInitRuns, 1);
    // Without the flag the unit is no class any more, and its "_init" is left alone. The flag
    // stays off for the icon part below.
    cls->flags &= ~UNIT_EXPORTS_METHODS;
    ExecInitMethods(cls);
    EXPECT_EQ(gInitRuns, 1);

    /* through icons: a container icon hands on to its sub-icons; a unit
     * that is no container runs its own "_init" */
    unitptr lone = primitive_unit(0, 0, ROOT);
    name_unit(lone, "_init");
    lone->exec = count_init;
    unitptr top = icon_unit(0, 0, nullptr, nullptr, nullptr, box, guIconRoot);
    icon_unit(0, 0, nullptr, nullptr, nullptr, lone, top);
    icon_unit(100, 0, nullptr, nullptr, nullptr, cls, top); /* a container: its sub-icons only */
    // The count goes from 1 to 2: lone runs its "_init", while the icon of cls has no sub-icons to
    // hand on to and adds nothing.
    VyrExecInitMethods0(top);
    EXPECT_EQ(gInitRuns, 2);
}

} // namespace

namespace {

void method_params(void) {}

TEST_F(IconQueries, MethodFormsGoToTheClassDefinition) {
    VyrIconDefRuntime_ rt{};
    RuxIconDef_ def{};
    def.rt = &rt;
    unitptr cls = void_unit(0, 0, ROOT);
    cls->flags |= UNIT_EXPORTS_METHODS;
    unitptr method = primitive_unit(0, 0, cls);
    name_unit(method, "m1");
    unitptr cls_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, cls, guIconRoot);
    VyrIconRecord(cls_icon)->def = &def;
    std::strcpy(VyrIconRecord(cls_icon)->label, "klass");
    // The method's icon lies inside the class icon, whose definition holds the forms; the lookups
    // below start from this inner icon.
    unitptr method_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, method, cls_icon);

    vyr_iconform_for_method("m1", "fmt1", method_params, "%p");
    vyr_iconform_for_method("nope", "fmt2", nullptr, nullptr);
    clear_diag();
    // Moves the registered forms from the global table into the list of the class definition,
    // matching them by method name. "m1" finds its unit, "nope" finds none and is reported, and
    // the table is empty afterwards.
    VyrInstallFmtsOfMethods(cls_icon);
    ASSERT_NE(rt.methods, nullptr);
    EXPECT_STREQ(rt.methods->path, "m1");
    EXPECT_STREQ(rt.methods->format, "fmt1");
    EXPECT_STREQ(rt.methods->par_format, "%p");
    EXPECT_EQ(rt.methods->par_func, method_params);
    EXPECT_EQ(rt.methods->next, nullptr);
    EXPECT_EQ(gapcVyrClassMethod[0], nullptr); /* taken over */
    EXPECT_NE(diag().find("Failed to match"), std::string::npos) << diag();
    EXPECT_NE(diag().find("\"nope"), std::string::npos) << diag();

    EXPECT_EQ(FmtsOfMethodIcon(method_icon), rt.methods);
    EXPECT_STREQ(FmtOfMethodIcon(method_icon), "fmt1");
    EXPECT_EQ(IconHasParameters(method_icon), 1);
    EXPECT_EQ(VyrIconAllowsModify(method_icon), 1);

    // The entry and its three texts are heap memory now held by the local rt, so the test frees
    // them itself.
    VyrMethodIconForm_ *m = rt.methods;
    std::free(m->path);
    std::free(m->format);
    std::free(m->par_format);
    std::free(m);
    rt.methods = nullptr;
    // TearDown removes the class icon after def and rt have gone out of scope, so the record must
    // not point to them any longer.
    VyrIconRecord(cls_icon)->def = nullptr;
}

TEST_F(IconQueries, PointsOnNoIcon) {
    unitptr c = icon(guIconRoot, 0, 0);
    icon(c, 100, 100);
    EXPECT_EQ(selectsNoIcon(50, 50, c), 1);
    EXPECT_EQ(selectsNoIcon(140, 140, c), 0);
    EXPECT_EQ(selectsNoIcon(100.5f, 140, c), 1); /* on the edge: truncated to 0 */
    // The offset within the icon is cut to a whole number and must lie between 0 and 80, both
    // excluded: 179.9 gives 79 and hits, while 180 gives 80 and misses, just as 100.5 gives 0 and
    // misses.
    EXPECT_EQ(selectsNoIcon(179.9f, 140, c), 0);
    EXPECT_EQ(selectsNoIcon(180, 140, c), 1);
}

} // namespace

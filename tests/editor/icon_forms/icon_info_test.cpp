/* Field descriptions stated by creation forms: replacement of a field's text, input and output kept apart, the unit itself after a method, and texts of methods nested in class containers. */
#include <gtest/gtest.h>

#include "editor.h"
#include "icon_forms/icon_info.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

class IconInfo : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        guIconRoot = void_unit(0, 0, ROOT);
    }
    void TearDown() override {
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        UnitTest::TearDown();
    }
    /* An icon for a new primitive unit named name in host's unit; class
     * containers export methods. */
    static unitptr icon(const char *name, bool exports, unitptr host_icon) {
        unitptr host_unit = VyrUnitOfIcon(host_icon);
        unitptr u = unit({"s1"}, {"s1"}, host_unit ? host_unit : ROOT);
        if (exports) u->flags |= UNIT_EXPORTS_METHODS;
        rux_name_unit(name, u);
        return icon_unit(0, 0, nullptr, nullptr, nullptr, u, host_icon ? host_icon : guIconRoot);
    }
};

TEST_F(IconInfo, LaterTextReplacesAndSidesAreApart) {
    unitptr i = icon("plain", false, nullptr);
    INFO_FOR_INP(2, "first %d", 1);
    INFO_FOR_INP(2, "second %s", "text");
    INFO_FOR_INP(0, "input zero");
    INFO_FOR_OUT(0, "output zero");
    VyrInstallInfoForIcon(i);
    EXPECT_STREQ(VyrGetInfoFor(2, 0, i), "second text");
    EXPECT_STREQ(VyrGetInfoFor(0, 0, i), "input zero");
    EXPECT_STREQ(VyrGetInfoFor(0, 1, i), "output zero");
    EXPECT_EQ(VyrGetInfoFor(1, 0, i), nullptr);
    EXPECT_EQ(VyrIconRecord(i)->info->capacity, 3); /* shrunk to its entries */
    /* an icon installed while no form stated texts has none */
    VyrInstallInfoForIcon(i);
    EXPECT_EQ(VyrGetInfoFor(2, 0, i), nullptr);
    remove_unit(i);
}

TEST_F(IconInfo, MethodTextsAndTheUnitItselfAfterNull) {
    unitptr outer = icon("Renderer", true, nullptr);
    unitptr camera = icon("Camera", true, outer);
    unitptr get = icon("Get", true, camera);
    unitptr view = icon("View", false, get);
    unitptr top = icon("Reset", false, outer);
    SET_INFO_FOR_METHOD("Camera:Get:View");
    INFO_FOR_OUT(1, "the view matrix");
    SET_INFO_FOR_METHOD("Reset");
    INFO_FOR_INP(0, "reset trigger");
    SET_INFO_FOR_METHOD(nullptr);
    INFO_FOR_INP(0, "scene");
    SET_INFO_FOR_METHOD("Camera:Get:View"); /* found again, not added twice */
    INFO_FOR_OUT(1, "the view matrix, again");
    VyrInstallInfoForIcon(outer);
    EXPECT_EQ(VyrIconRecord(outer)->info->n_methods, 2);
    EXPECT_STREQ(VyrGetInfoFor(1, 1, view), "the view matrix, again");
    EXPECT_STREQ(VyrGetInfoFor(0, 0, top), "reset trigger");
    EXPECT_STREQ(VyrGetInfoFor(0, 0, outer), "scene");
    EXPECT_EQ(VyrGetInfoFor(0, 0, get), nullptr); /* "Camera:Get" was never described */
    VyrFreeInfoOfIcon(outer);
    EXPECT_EQ(VyrGetInfoFor(0, 0, outer), nullptr);
    remove_unit(outer);
}

TEST_F(IconInfo, ContainerFieldsWithoutNotesHaveNoDescription) {
    unitptr box = icon_unit(0, 0, nullptr, nullptr, nullptr, container({"s1"}, {}), guIconRoot);
    INFO_FOR_INP(0, "never shown for a container");
    VyrInstallInfoForIcon(box);
    EXPECT_EQ(VyrGetInfoFor(0, 0, box), nullptr);
    remove_unit(box);
}

TEST_F(IconInfo, LongTextsAreCut) {
    unitptr i = icon("long", false, nullptr);
    const std::string text(1500, 'x');
    INFO_FOR_INP(0, "%s", text.c_str());
    VyrInstallInfoForIcon(i);
    EXPECT_EQ(std::string(VyrGetInfoFor(0, 0, i)).size(), 999u);
    remove_unit(i);
}

} // namespace

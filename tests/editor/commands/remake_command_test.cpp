/* The remake of all units: the root circuit rebuilt from its dialogs with the same icons, positions and wires, and nothing done where no remake is due. */
#include "load_save_fixture.h"

#include <string>
#include <vector>

#include "icons/icons.h"

namespace {

using vyrtest::LoadSaveTest;

std::string fixture(const std::string &name) { return std::string(RUX_TEST_DATA) + "/circuits/" + name; }

std::vector<unitptr> units_of(unitptr icon) {
    std::vector<unitptr> units;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) units.push_back(VyrUnitOfIcon(s));
    return units;
}

TEST_F(LoadSaveTest, RemakeRebuildsEveryUnitOfTheRootCircuitAsItWas) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    const std::string before = dump(shown());
    const std::vector<unitptr> old_units = units_of(shown());
    ASSERT_EQ(old_units.size(), 2u);
    EXPECT_EQ(VyrCmdRemake(nullptr), 1);
    EXPECT_EQ(shown(), guRootIcon);
    EXPECT_EQ(dump(shown()), before) << "the same icons, positions and settings";
    const std::vector<unitptr> new_units = units_of(shown());
    ASSERT_EQ(new_units.size(), 2u);
    for (size_t k = 0; k < new_units.size(); ++k) EXPECT_NE(new_units[k], old_units[k]) << k;
    /* the rebuilt circuit runs as the loaded one did */
    EXPECT_EQ(exec_unit(VyrUnitOfIcon(shown())), 0);
    /* a second remake goes through the dialog the first one gave it */
    EXPECT_EQ(VyrCmdRemake(nullptr), 1);
    EXPECT_EQ(dump(shown()), before);
}

TEST_F(LoadSaveTest, RemakeDoesNothingInsideAnOpenedContainerOrWithoutADialogForItsValues) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    unitptr root = guRootIcon;
    unitptr container = root->first->succ;
    ASSERT_TRUE(isIconUnit(container));
    const std::vector<unitptr> old_units = units_of(root);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = container;
    EXPECT_EQ(VyrCmdRemake(nullptr), 0);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = root;
    /* generic values need the circuit's own dialog, which loops.RUX has not */
    std::string name = "loops.RUX", value = "7";
    char *args[] = {name.data(), value.data(), nullptr};
    EXPECT_EQ(VyrCmdRemake(args), 0);
    EXPECT_EQ(guRootIcon, root);
    EXPECT_EQ(units_of(root), old_units);
}

} // namespace

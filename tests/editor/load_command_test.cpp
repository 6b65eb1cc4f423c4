/* The Load command: load specifications, the kinds of input, whole circuits and single units into the buffers, data from the same or a separate file, window positions, minor versions and the start-up runs of a saved circuit. */
#include "load_save_fixture.h"

#include <filesystem>

#include "vyr_process.h"

namespace {

using vyrtest::LoadSaveTest;

std::string fixture(const std::string &name) {
    return std::string(RUX_TEST_DATA) + "/circuits/" + name;
}

TEST_F(LoadSaveTest, LoadsTheCircuitOfLoopsAndContainersIntoTheShownBuffer) {
    EXPECT_EQ(load(fixture("loops.RUX")), 1) << err();
    EXPECT_EQ(dump(shown()), "") << err() << ruxtest::written_by([&](FILE *s) { VyrSaveCircuit(s, guRootIcon); SaveData(s, guRootIcon); });
    unitptr root = VyrUnitOfIcon(shown());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(exec_unit(root), 0) << err();
    EXPECT_EQ(err(), "");
}

} // namespace

/* The demonstration circuits shipped with the system: each file is what the editor writes when it saves the circuit it read from that file, data included. */
#include "load_save_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/* Every NAME.RUX of the demonstrations' directory. */
std::vector<std::string> demonstrations() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(RUX_DEMO_DIR))
        if (entry.path().extension() == ".RUX") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

/* The text with the serial numbers of the data sections' units blanked:
 * they count every unit the program made before, dialogs included. */
std::string without_serials(std::string text) {
    for (const char *mark : {"!BeginOfUnit: ", "#EndOfUnit:"}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const size_t hash = text.find('#', at + 1),
                         end = text.find_first_not_of("0123456789", hash + 1);
            if (hash == std::string::npos || end == std::string::npos) break;
            text.erase(hash + 1, end - hash - 1);
        }
    }
    return text;
}

class DemonstrationFiles : public vyrtest::LoadSaveTest,
                           public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        /* as the editor runs with its windows: plot windows open */
        rux_set_batchmode(0);
    }
};

/* A file that differs is left as the editor wrote it in the build's
 * "demonstrations" directory, to be compared or taken over. */
TEST_P(DemonstrationFiles, AreWhatTheEditorWrites) {
    const std::string name = GetParam(), file = name + ".RUX";
    const std::string shipped = ruxtest::read_file(std::string(RUX_DEMO_DIR) + "/" + file);
    ASSERT_EQ(load(std::string(RUX_DEMO_DIR) + "/" + file), 1) << err();
    /* the data go where they were: in the circuit file, or none but the
     * window positions */
    const bool data = shipped.find(VYR_BGN_OF_DATA) != std::string::npos;
    ASSERT_EQ(save(dir_ / name, data ? 0 : 2), 1) << err();
    const std::string written = ruxtest::read_file(dir_ / file);
    if (without_serials(written) == without_serials(shipped)) return;
    const fs::path kept = fs::path(RUX_BUILD_DIR) / "demonstrations";
    fs::create_directories(kept);
    fs::copy_file(dir_ / file, kept / file, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << file << " is not what the editor writes; its writing is in "
                  << (kept / file).string();
}

INSTANTIATE_TEST_SUITE_P(Shipped, DemonstrationFiles, testing::ValuesIn(demonstrations()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace

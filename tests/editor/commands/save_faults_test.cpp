/* Saves into a separate data file that fail: a circuit file that cannot be replaced after its data file was, a directory the user may not write, write-protected files and a full disk; in each the old circuit and data stay as they were and still make a pair. */
#include "file_fixtures.h"
#include "load_save_fixture.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

/* The path whose replacement fails, as on a file system that refuses it. */
std::string &refused_rename_target() {
    static std::string path;
    return path;
}

} // namespace

/* rename for the whole test program: as the C library's, except for the
 * one refused target. */
extern "C" int rename(const char *from, const char *to) {
    if (to && !refused_rename_target().empty() && refused_rename_target() == to) {
        errno = EIO;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

using vyrtest::LoadSaveTest;

std::string fixture(const std::string &name) {
    return std::string(RUX_TEST_DATA) + "/circuits/" + name;
}

std::string stamp_of(const std::string &path) {
    char stamp[128];
    return VyrPairStampOf(path.c_str(), stamp, sizeof stamp) ? stamp : "(unreadable)";
}

/* The names of the files in dir, sorted. */
std::string listing(const std::string &dir) {
    std::set<std::string> sorted;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string &name : sorted) names += name + " ";
    return names;
}

class SaveFaults : public LoadSaveTest {};

TEST_F(SaveFaults, ACircuitFileThatCannotBeReplacedKeepsTheOldDataBesideIt) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    /* the earlier save wrote its data apart, or into the circuit file */
    for (const int earlier : {1, 0}) {
        SCOPED_TRACE(earlier);
        const std::string circuit = dir_ / "pair.RUX", data = dir_ / "pair.rux";
        std::filesystem::remove(data);
        ASSERT_EQ(save(dir_ / "pair", earlier), 1) << err();
        const std::string old_circuit = ruxtest::read_file(circuit);
        const bool had_data = std::filesystem::exists(data);
        const std::string old_data = had_data ? ruxtest::read_file(data) : "";
        const std::string before = listing(dir_.path());

        refused_rename_target() = circuit;
        testing::internal::CaptureStderr();
        EXPECT_EQ(save(dir_ / "pair", 1), 0) << "a failed save is not reported as done";
        const std::string said = testing::internal::GetCapturedStderr();
        refused_rename_target().clear();

        EXPECT_EQ(ruxtest::read_file(circuit), old_circuit);
        ASSERT_EQ(std::filesystem::exists(data), had_data) << listing(dir_.path());
        if (had_data) {
            EXPECT_EQ(ruxtest::read_file(data), old_data) << "the new data went back out";
            EXPECT_EQ(stamp_of(data), stamp_of(circuit)) << "still one pair";
        }
        EXPECT_EQ(listing(dir_.path()), before) << "no temporary or kept file is left";
        EXPECT_NE(said.find("unable to create (or write) \n  file \"" + circuit + "\""),
                  std::string::npos)
            << "the alert names the circuit file: " << said;
        EXPECT_EQ(load(circuit), 1) << err();
    }
}

TEST_F(SaveFaults, AWriteThatIsRefusedLeavesTheOldPairAsItWas) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    enum Fault { kReadOnlyDirectory, kProtectedCircuit, kProtectedData, kFullDisk };
    const struct {
        Fault fault;
        const char *what;
        const char *alerted; /* the file the alert names */
    } rows[] = {
        {kReadOnlyDirectory, "a directory the user may not write", "pair.RUX"},
        {kProtectedCircuit, "a write-protected circuit file", "pair.RUX"},
        {kProtectedData, "a write-protected data file", "pair.rux"},
        {kFullDisk, "a full disk", nullptr},
    };
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0) << "other users may reach the directories";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = dir_ / ("d" + std::to_string(row.fault));
        ASSERT_TRUE(std::filesystem::create_directory(dir));
        ruxtest::SmallDisk disk(row.fault == kFullDisk ? dir : std::string("/nonexistent"));
        if (row.fault == kFullDisk && !disk.mounted()) {
            std::printf("skipped: mounting a tmpfs is not permitted here\n");
            continue;
        }
        const std::string circuit = dir + "/pair.RUX", data = dir + "/pair.rux";
        ASSERT_EQ(save(dir + "/pair", 1), 1) << err();
        const std::string old_circuit = ruxtest::read_file(circuit);
        const std::string old_data = ruxtest::read_file(data);
        switch (row.fault) {
            case kReadOnlyDirectory:
                /* under root, a user of no rights for the file system
                 * checks of this thread */
                if (root) {
                    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
                }
                ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
                break;
            case kProtectedCircuit:
                ASSERT_EQ(::chmod(circuit.c_str(), 0444), 0);
                break;
            case kProtectedData:
                ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
                break;
            case kFullDisk: {
                std::ofstream fill(dir + "/fill", std::ios::binary);
                const std::string block(4096, 'x');
                for (int k = 0; k < 1000 && fill; ++k) fill << block;
                break;
            }
        }
        const std::string before = listing(dir);

        testing::internal::CaptureStderr();
        const bool as_other = root && row.fault == kReadOnlyDirectory;
        if (as_other) ::setfsuid(65534);
        const int saved = save(dir + "/pair", 1);
        if (as_other) ::setfsuid(0);
        const std::string said = testing::internal::GetCapturedStderr();
        ::chmod(dir.c_str(), 0755);

        EXPECT_EQ(saved, 0) << "a refused save is not reported as done";
        const std::string alert = "  Error - unable to create (or write) \n  file \"";
        EXPECT_NE(said.find(row.alerted ? alert + dir + "/" + row.alerted + "\"" : alert),
                  std::string::npos)
            << said;
        EXPECT_EQ(ruxtest::read_file(circuit), old_circuit);
        EXPECT_EQ(ruxtest::read_file(data), old_data);
        EXPECT_EQ(stamp_of(data), stamp_of(circuit));
        EXPECT_EQ(listing(dir), before) << "nothing added, nothing left";
    }
}

} // namespace

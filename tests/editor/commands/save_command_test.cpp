/* The Save and Clear commands: the trailer of each data placement, compressed saves, saves that fail without touching the old files, and clearing the shown circuit. */
#include "load_save_fixture.h"

#include <cstdio>
#include <filesystem>

namespace {

using vyrtest::LoadSaveTest;

std::string fixture(const std::string &name) {
    return std::string(RUX_TEST_DATA) + "/circuits/" + name;
}

bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string gunzipped(const std::string &file) {
    std::string out;
    FILE *p = popen(("gunzip -c '" + file + "'").c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

const char kEnvelopeEnd[] = "#</PRE></BODY></HTML>\n";

TEST_F(LoadSaveTest, EachDataPlacementWritesItsTrailer) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    /* same file: data after the circuit text, then the end marker */
    ASSERT_EQ(save(dir_ / "same", 0), 1) << err();
    std::string text = ruxtest::read_file(dir_ / "same.RUX");
    EXPECT_NE(text.find(std::string(kEnvelopeEnd) + VYR_BGN_OF_DATA "\n"), std::string::npos);
    EXPECT_NE(text.find("!BeginOfUnit: for_op"), std::string::npos);
    EXPECT_TRUE(ends_with(text, "\n\n" VYR_END_OF_FILE "\n"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "same.rux"));

    /* separate file: the circuit file ends with the marker, the data file
     * holds the sections and the marker again; after each marker the one
     * stamp of the pair, which readers never reach */
    ASSERT_EQ(save(dir_ / "apart", 1), 1) << err();
    text = ruxtest::read_file(dir_ / "apart.RUX");
    const std::string circuit_end = std::string(kEnvelopeEnd) + "\n" VYR_END_OF_FILE "\n## pair ";
    ASSERT_NE(text.rfind(circuit_end), std::string::npos) << text;
    const std::string stamp = text.substr(text.rfind(circuit_end) + circuit_end.size() - 8);
    EXPECT_EQ(text.find(VYR_BGN_OF_DATA), std::string::npos);
    const std::string data = ruxtest::read_file(dir_ / "apart.rux");
    EXPECT_EQ(data.rfind(VYR_BGN_OF_DATA "\n", 0), 0u) << data;
    EXPECT_NE(data.find("!BeginOfUnit: for_op"), std::string::npos);
    EXPECT_TRUE(ends_with(data, "\n\n" VYR_END_OF_FILE "\n" + stamp)) << data;
    ASSERT_EQ(load(dir_ / "apart.RUX"), 1) << err();

    /* no data file: window positions and no end marker */
    ASSERT_EQ(save(dir_ / "none", 2), 1) << err();
    text = ruxtest::read_file(dir_ / "none.RUX");
    EXPECT_NE(text.find(std::string(kEnvelopeEnd) + "\n" VYR_BGN_OF_POSINFO "\n"), std::string::npos);
    EXPECT_TRUE(ends_with(text, "\n" VYR_END_OF_POSINFO "\n")) << text;
    EXPECT_EQ(text.find(VYR_END_OF_FILE), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none.rux"));
    EXPECT_STREQ(VyrGetCircuitName(), "none.RUX");
}

TEST_F(LoadSaveTest, ACompressedSaveHoldsThePlainSave) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    for (int placement : {0, 2}) {
        SCOPED_TRACE(placement);
        ASSERT_EQ(save(dir_ / "plain.RUX", placement), 1) << err();
        ASSERT_EQ(save(dir_ / "packed.RUX", placement, true), 1) << err();
        EXPECT_EQ(gunzipped(dir_ / "packed.RUX.gz"), ruxtest::read_file(dir_ / "plain.RUX"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "packed.RUX"));
    }
    EXPECT_EQ(VyrOpenPipeCount(), 0);
}

TEST_F(LoadSaveTest, AFailedSaveKeepsTheOldFilesAndSaysSo) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    ASSERT_EQ(save(dir_ / "keep.RUX", 0, true), 1) << err();
    ASSERT_EQ(save(dir_ / "two", 1), 1) << err();
    const std::string packed = ruxtest::read_file(dir_ / "keep.RUX.gz");
    const std::string circuit = ruxtest::read_file(dir_ / "two.RUX");
    std::filesystem::remove(dir_ / "two.rux");
    std::filesystem::create_directory(dir_ / "two.rux"); /* the data file cannot be replaced */

    /* a compressor that fails: the old compressed file stays */
    const char *path = std::getenv("PATH");
    const std::string kept_path = path ? path : "";
    setenv("PATH", dir_.path().c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(save(dir_ / "keep.RUX", 0, true), 0);
    std::string said = testing::internal::GetCapturedStderr();
    setenv("PATH", kept_path.c_str(), 1);
    EXPECT_EQ(ruxtest::read_file(dir_ / "keep.RUX.gz"), packed);
    EXPECT_NE(said.find("unable to create (or write)"), std::string::npos) << said;

    /* a data file that fails: the circuit file stays as well */
    testing::internal::CaptureStderr();
    EXPECT_EQ(save(dir_ / "two", 1), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ruxtest::read_file(dir_ / "two.RUX"), circuit);
    EXPECT_NE(said.find("two.rux"), std::string::npos) << said;

    /* a directory that does not exist: nothing is written */
    testing::internal::CaptureStderr();
    EXPECT_EQ(save(dir_ / "no/such/c", 0), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unable to create (or write)"), std::string::npos) << said;
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
            << "temporary file left: " << entry.path();
}

TEST_F(LoadSaveTest, AnUnnamedCircuitOffersCircuitAsQuickSaveName) {
    ASSERT_EQ(save(dir_ / "first", 0), 1) << err();
    EXPECT_STREQ(vyr::text_of_field(save_, 2), "circuit");
    ASSERT_EQ(save(dir_ / "second", 0), 1) << err();
    EXPECT_STREQ(vyr::text_of_field(save_, 2), "first.RUX");
}

TEST_F(LoadSaveTest, AForcedClearEmptiesTheCircuitAndItsDialog) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    VyrIcon_ *r = VyrIconRecord(shown());
    r->use_window = input_window(0, "Vars 10 10 300 100", " a %1f %n %[%d%lCancel %d%lOk%]", ROOT);
    EXPECT_EQ(VyrCmdClear(1), 1);
    EXPECT_EQ(dump(shown()), "");
    EXPECT_EQ(r->use_window, nullptr);
    EXPECT_STREQ(VyrGetCircuitName(), "-");
    EXPECT_STREQ(gasCircuit[0].load_dir, ".");
    EXPECT_TRUE(VyrAutoStartEnabled());
    EXPECT_EQ(guCircuitRoot->first, nullptr);
}

} // namespace

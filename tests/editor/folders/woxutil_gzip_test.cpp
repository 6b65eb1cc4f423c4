/* The unit gzip_file of the folder "woxutil": compression in place and into a destination, odd file names, levels, and a destination that is the source. */
#include <unistd.h>

#include <filesystem>
#include <string>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "plugin_folder.h"
#include "rux_all.h"

namespace {

namespace fs = std::filesystem;

// Runs one gzip_file unit on real files in a temporary directory and judges it by the files it
// leaves and the diagnostics it writes. SetUp makes that directory the working directory, so
// relative names given to the unit and paths built from dir_ meet in the same place. The run
// helper loads the unit's texts and controls, clears old diagnostics and executes it once, so each
// check sees the latest run alone.
class WoxutilGzip : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        ruxtest::RuxTest::SetUp();
        ASSERT_FALSE(dir_.path().empty());
        char buffer[4096];
        // The old directory is saved before the change, because the working directory belongs to
        // the whole process and later tests need it back.
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        cwd_ = buffer;
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        auto make = vyrtest::plugin_symbol<unitptr (*)(unitptr)>("woxutil", "gzip_file");
        ASSERT_NE(make, nullptr);
        u_ = make(ROOT);
        ASSERT_NE(u_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no
        // unit yet.
        if (u_) remove_unit(u_);
        // The process leaves the temporary directory before dir_ is destroyed.
        if (::chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
        ruxtest::RuxTest::TearDown();
    }
    /* Runs the unit on source and destination with mode and quality. */
    void run(const std::string &source, const std::string &destination, float mode, float quality) {
        RuxInpStrCpy(u_, 0, 0, source.c_str());
        RuxInpStrCpy(u_, 1, 0, destination.c_str());
        *static_cast<float *>(u_->inp[2]->p[0]->adr) = mode;
        *static_cast<float *>(u_->inp[2]->p[1]->adr) = quality;
        clear_diag();
        // Execution returns 0 even when the command fails or the destination is refused. Such runs
        // show only in the diagnostics.
        EXPECT_EQ(exec_unit(u_), 0);
    }
    /* The extra-flags byte of a gzip header: 2 slowest, 4 fastest. */
    static int extra_flags(const std::string &file) {
        const std::string bytes = ruxtest::read_file(file);
        // The byte at offset 8 exists only in a file of at least nine bytes. Anything shorter
        // gives -1, which matches neither expected value.
        return bytes.size() > 8 ? static_cast<unsigned char>(bytes[8]) : -1;
    }
    ruxtest::TempDir dir_;
    std::string cwd_;
    unitptr u_ = nullptr;
};

const std::string kText = std::string(3000, 'z') + "end";

TEST_F(WoxutilGzip, CompressesInPlaceAndUncompressesIntoADestination) {
    dir_.write("a b.dat", kText);
    dir_.write("-x", kText);
    // An empty destination means in place: the source disappears and a file with .gz added to its
    // name takes over.
    run(dir_ / "a b.dat", "", 0, 6);
    EXPECT_EQ(diag(), "");
    EXPECT_FALSE(fs::exists(dir_ / "a b.dat"));
    ASSERT_TRUE(fs::exists(dir_ / "a b.dat.gz"));
    /* a name that looks like an option is still a file name */
    run("-x", "", 0, 6);
    EXPECT_EQ(diag(), "");
    EXPECT_TRUE(fs::exists(dir_ / "-x.gz"));

    // With a destination the source stays, and the relative name "out put", space included, lands
    // in the working directory.
    run(dir_ / "a b.dat.gz", "out put", 1, 6);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(ruxtest::read_file(dir_ / "out put"), kText);
    EXPECT_TRUE(fs::exists(dir_ / "a b.dat.gz"));
}

TEST_F(WoxutilGzip, LevelsOutsideOneToNineRunAsTheNearestLevel) {
    dir_.write("f", kText);
    // Quality 0 is raised to level 1, whose header byte is 4, and 12 is lowered to level 9, whose
    // byte is 2.
    run("f", "fast.gz", 0, 0);
    EXPECT_EQ(extra_flags(dir_ / "fast.gz"), 4);
    run("f", "best.gz", 0, 12);
    EXPECT_EQ(extra_flags(dir_ / "best.gz"), 2);
    EXPECT_EQ(diag(), "");
}

TEST_F(WoxutilGzip, ADestinationThatIsTheSourceIsRefusedAndNothingRuns) {
    const std::string source = dir_.write("s.dat", kText);
    // The link has a different name but leads to the same file, so comparing the two names would
    // not be enough to notice it.
    fs::create_symlink(source, dir_ / "link");
    for (const std::string &destination : {source, dir_ / "link"}) {
        SCOPED_TRACE(destination);
        run(source, destination, 0, 6);
        EXPECT_NE(diag().find("Error"), std::string::npos) << diag();
        EXPECT_NE(diag().find("gzip_file"), std::string::npos) << diag();
        EXPECT_EQ(ruxtest::read_file(source), kText);
    }
    // The refusal must not fall back to compressing in place either.
    EXPECT_FALSE(fs::exists(source + ".gz"));
}

TEST_F(WoxutilGzip, AFailingRunNamesTheCommand) {
    run("nofile", "", 0, 6);
    EXPECT_NE(diag().find("Cannot execute \"gzip -6 -- nofile\""), std::string::npos) << diag();
    // The level 2.7 is cut to 2, and the destination brings in -c, which writes to standard
    // output. The double dash ends the options, so a name starting with a dash stays a name.
    run("nofile", "d", 1, 2.7f);
    EXPECT_NE(diag().find("Cannot execute \"gunzip -2 -c -- nofile\""), std::string::npos) << diag();
}

} // namespace

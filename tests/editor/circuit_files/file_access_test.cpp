/* OpenFile and VyrCloseFile: plain and compressed files along RUXPATH, writes that replace their target only when complete, and names that reach the compressor as plain arguments. */
#include "diag_capture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "editor.h"
#include "file_fixtures.h"
#include "xvfb_server.h"

namespace {

using ruxtest::read_file;
using ruxtest::ScopedEnv;
using ruxtest::TempDir;

// Runs OpenFile and VyrCloseFile on small files in a temporary directory that is made the current
// one, so plain relative names land there. A stream is closed with the mode it was opened with.
// VyrOpenPipeCount tells whether a stream goes through a compressor process, and hidden_files
// whether a temporary file was left behind. The tests that need a file-size limit or a real
// program exit do that in a forked child and judge it by its exit status and the files it leaves.
class FileAccess : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        // The current directory belongs to the whole process, so the old one is remembered for
        // TearDown.
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        rux_set_batchmode(1); /* alerts go to standard error */
    }
    void TearDown() override {
        rux_set_batchmode(0);
        // Leaves the directory while dir_ still exists, because members are destroyed only after
        // TearDown.
        std::filesystem::current_path(old_dir_);
        RuxTest::TearDown();
    }
    // Reads until fread returns 0, which also drains a pipe to its end; closing is left to the
    // caller.
    static std::string read_stream(FILE *fp) {
        std::string out;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) out.append(buffer, n);
        return out;
    }
    static void gzip_to(const std::string &path, const std::string &text) {
        // The path must end in .gz, since its last three characters are cut off to name the plain
        // file. gzip then replaces that file with the compressed one, so no plain version remains
        // to be preferred.
        const std::string plain = path.substr(0, path.size() - 3);
        // The unnamed stream is destroyed at the end of this statement, so the text is on file
        // before gzip starts.
        std::ofstream(plain) << text;
        ASSERT_EQ(std::system(("gzip -f '" + plain + "'").c_str()), 0);
    }
    /* Files in the directory whose names begin with a dot: temporary files. */
    int hidden_files() const {
        int n = 0;
        for (const auto &e : std::filesystem::directory_iterator(dir_.path()))
            if (e.path().filename().string()[0] == '.') ++n;
        return n;
    }
    TempDir dir_;
    std::filesystem::path old_dir_;
};

TEST_F(FileAccess, CompressedReadSearchesRuxpathAndPrefersThePlainFile) {
    std::filesystem::create_directories(dir_ / "d1");
    std::filesystem::create_directories(dir_ / "d2");
    gzip_to(dir_ / "d2/x.gz", "zipped text\n");
    // d1 exists but is empty, so the search has to go on to the second directory.
    ScopedEnv path("RUXPATH", (dir_ / "d1" + ":" + dir_ / "d2").c_str());
    char *found = nullptr;
    FILE *fp = OpenFile("x", &found, "rgz");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(VyrOpenPipeCount(), 1);
    EXPECT_EQ(read_stream(fp), "zipped text\n");
    EXPECT_STREQ(found, (dir_ / "d2/x.gz").c_str());
    EXPECT_EQ(VyrCloseFile(fp, "rgz"), 0);
    EXPECT_EQ(VyrOpenPipeCount(), 0);
    // The name handed back is allocated for the caller, who must free it.
    std::free(found);

    // This file is in the current directory, which RUXPATH does not list, and it still wins over
    // d2/x.gz. It is read without a pipe, and found holds the name as given.
    dir_.write("x", "plain text\n");
    fp = OpenFile("x", &found, "rgz");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(VyrOpenPipeCount(), 0);
    EXPECT_EQ(read_stream(fp), "plain text\n");
    EXPECT_STREQ(found, "x");
    EXPECT_EQ(VyrCloseFile(fp, "rgz"), 0);
    std::free(found);

    fp = OpenFile("d2/x.gz", nullptr, "Rgz"); /* a compressed name: that very file */
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(read_stream(fp), "zipped text\n");
    EXPECT_EQ(VyrCloseFile(fp, "Rgz"), 0);
}

TEST_F(FileAccess, FailuresAlertOrStaySilentByMode) {
    testing::internal::CaptureStderr();
    // A pointer that is not null shows that a failed open resets it.
    char *found = reinterpret_cast<char *>(1);
    EXPECT_EQ(OpenFile("missing", &found, "r"), nullptr);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(OpenFile("missing", nullptr, "R"), nullptr);
    EXPECT_EQ(OpenFile("missing", nullptr, "Rgz"), nullptr);
    EXPECT_EQ(OpenFile("missing", nullptr, "rgz"), nullptr);
    EXPECT_EQ(OpenFile("missing", nullptr, "q"), nullptr);
    EXPECT_EQ(OpenFile("no/such/dir/f", nullptr, "W"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    // Six opens fail but only four messages appear: the capital R silences a failed read, with or
    // without gz, while the capital W still reports a file it cannot create.
    EXPECT_EQ(err,
              "  Error - unable to read file  \n  missing \n       \n"
              "  Error - unable to read file  \n  missing or compressed version \n       \n"
              "Open File: illegal mode 'q'\n"
              "  Error - unable to create (or write) \n  file \"no/such/dir/f\" \n       \n");
}

TEST_F(FileAccess, CompressedWriteIsCompleteWhenClosed) {
    char *found = nullptr;
    FILE *fp = OpenFile("y", &found, "wgz");
    ASSERT_NE(fp, nullptr);
    EXPECT_STREQ(found, "y.gz");
    std::free(found);
    std::string text;
    // About 209 kB, more than a pipe usually holds, so the compressor has to read while the text
    // is still being written.
    for (int k = 0; k < 20000; ++k) text += "line " + std::to_string(k) + "\n";
    std::fputs(text.c_str(), fp);
    EXPECT_EQ(VyrCloseFile(fp, "wgz"), 0);
    // Run straight after the close, this would meet a truncated file if VyrCloseFile returned
    // before the compressor had finished.
    EXPECT_EQ(std::system("gunzip -t y.gz"), 0);
    fp = OpenFile("y", nullptr, "rgz");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(read_stream(fp), text);
    EXPECT_EQ(VyrCloseFile(fp, "rgz"), 0);
    EXPECT_EQ(hidden_files(), 0);
}

TEST_F(FileAccess, ANameWithShellCharactersIsOnlyAName) {
    // In a shell command the semicolon would end one command and start touch. The name is used for
    // writing and for reading, as both start a compressor process.
    const char *name = "a;touch X";
    FILE *fp = OpenFile(name, nullptr, "Wgz");
    ASSERT_NE(fp, nullptr);
    std::fputs("safe\n", fp);
    EXPECT_EQ(VyrCloseFile(fp, "Wgz"), 0);
    fp = OpenFile(name, nullptr, "rgz");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(read_stream(fp), "safe\n");
    EXPECT_EQ(VyrCloseFile(fp, "rgz"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "a;touch X.gz"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "X"));
}

TEST_F(FileAccess, PlainWriteReplacesTheTargetOnlyOnClose) {
    dir_.write("t", "old\n");
    FILE *fp = OpenFile("t", nullptr, "W");
    ASSERT_NE(fp, nullptr);
    std::fputs("new\n", fp);
    // Pushes the new text out of the stream's buffer, so the old content read next is not just the
    // effect of buffering.
    std::fflush(fp);
    EXPECT_EQ(read_file(dir_ / "t"), "old\n");
    EXPECT_EQ(VyrCloseFile(fp, "W"), 0);
    EXPECT_EQ(read_file(dir_ / "t"), "new\n");
    EXPECT_EQ(hidden_files(), 0);
}

/* A write cut by the file-size limit, in a child process: the old file
 * stays byte for byte and the close reports the failure. */
TEST_F(FileAccess, AWriteCutByTheSizeLimitKeepsTheOldFile) {
    std::string old(3000, 'o');
    for (const char *mode : {"W", "Wgz"}) {
        const std::string target = std::string(mode) == "W" ? "big" : "big.gz";
        dir_.write(target, old);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // By default this signal kills a process that writes past the limit; ignored, the
            // write fails with an error instead. Ignored signals stay ignored in programs the
            // child starts, so the compressor behaves alike.
            std::signal(SIGXFSZ, SIG_IGN);
            // If the compressor gives up early, writing to its pipe must fail too and not kill the
            // child before it can close the stream.
            std::signal(SIGPIPE, SIG_IGN);
            rlimit limit{1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            FILE *fp = OpenFile("big", nullptr, mode);
            if (!fp) _exit(2);
            std::mt19937 random(7);
            // Random bytes hardly compress, so the compressed output passes 1000 bytes as well.
            // The fixed seed repeats the same data in each run.
            for (int k = 0; k < 200000; ++k) std::fputc(static_cast<int>(random() & 0xff), fp);
            // Leaves without the exit handlers inherited from the test program. Status 1 means the
            // close reported the failure, 0 that it claimed success, and 2 that the open failed.
            _exit(VyrCloseFile(fp, mode) != 0 ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << mode;
        EXPECT_EQ(WEXITSTATUS(status), 1) << mode;
        EXPECT_EQ(read_file(dir_ / target), old) << mode;
        EXPECT_EQ(hidden_files(), 0) << mode;
    }
}

#ifndef NDEBUG
/* A write stream closed with fclose never replaces its target, and a debug
 * build names it when the program ends. */
TEST_F(FileAccess, AStreamClosedAroundVyrCloseFileIsNamedAtExit) {
    dir_.write("kept", "old\n");
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    // Empties the buffers before the fork; the child ends through exit, which would otherwise
    // print inherited output a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        FILE *fp = OpenFile("kept", nullptr, "W");
        if (!fp) _exit(2);
        std::fputs("new\n", fp);
        std::fclose(fp);
        // A regular exit, unlike the _exit above, because the message is expected from what runs
        // when the program ends.
        std::exit(0);
    }
    // The parent's copy of the writing end has to go, or the read loop would never see the end of
    // the pipe.
    close(err[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(text.find("\"kept\" was opened for writing and never closed through VyrCloseFile"),
              std::string::npos)
        << text;
    EXPECT_EQ(read_file(dir_ / "kept"), "old\n");
    EXPECT_EQ(hidden_files(), 0);
}
#endif

TEST_F(FileAccess, PipesPastTheTableAreReportedAndStillWaitedFor) {
    gzip_to(dir_ / "p.gz", "p\n");
    std::vector<FILE *> streams;
    // The table takes 255 of these 256 streams. The last one is reported but still opens, reads
    // and closes like the others.
    for (int k = 0; k < 256; ++k) {
        FILE *fp = OpenFile("p.gz", nullptr, "Rgz");
        ASSERT_NE(fp, nullptr) << k;
        streams.push_back(fp);
    }
    EXPECT_EQ(VyrOpenPipeCount(), 255);
    EXPECT_NE(diag().find("too many popen'ed files (max 256)"), std::string::npos) << diag();
    /* every stream read to its end, so no decompressor dies writing into a
     * pipe closed early and reports a failed close */
    for (FILE *fp : streams) EXPECT_EQ(read_stream(fp), "p\n");
    for (FILE *fp : streams) EXPECT_EQ(VyrCloseFile(fp, "Rgz"), 0);
    EXPECT_EQ(VyrOpenPipeCount(), 0);
    // With no children at all waitpid fails with -1; a decompressor still running would give 0,
    // and one not waited for its process id.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1); /* no child left to reap */
}

} // namespace

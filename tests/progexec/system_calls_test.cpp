/* Tests of script system commands: the permission file's rules and the system instruction. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "diag_capture.h"
#include "file_fixtures.h"
#include "prog_builder.h"
#include "progexec/system_calls.h"

namespace {

using progtest::Program;

class SystemCalls : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        reset_system_call_permissions();
    }
    void TearDown() override {
        reset_system_call_permissions();
        RuxTest::TearDown();
    }
    /* Writes the permission file with the given mode. */
    void permit(const std::string &lines, mode_t mode = 0444) {
        const std::string path = home / ".rux_permit_system_calls";
        chmod(path.c_str(), 0600);
        home.write(".rux_permit_system_calls", lines);
        chmod(path.c_str(), mode);
    }
    static std::string why(const char *command) {
        const char *reason = IllegalSystemCall(command);
        return reason != nullptr ? reason : "";
    }
    /* system(command) run by the instruction; its result. */
    float run(const char *command) {
        Program p;
        const int text = p.text(command);
        const int out = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        p.konst(0);
        p.konst(static_cast<float>(text));
        p.emit(OP_SYSTEM, static_cast<intptr_t>(strlen(command)), text);
        p.emit(OP_STOR, 0, out);
        p.emit(OP_POP);
        const int c = p.emit(OP_CATCH, VAR_NOT_FOUND, 0);
        p.at(c).b.i = c;
        p.emit(OP_END);
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        errtype = rux_prog_errtype();
        errtext = rux_prog_errtext();
        return p.value(out);
    }
    std::string errtype, errtext; /* of the last run */
    ruxtest::TempDir home;
    ruxtest::ScopedEnv env{"HOME", home.path().c_str()};
};

TEST_F(SystemCalls, MissingFileRefusesForTheProcess) {
    EXPECT_EQ(run("true"), 0.0f);
    EXPECT_EQ(errtype, "badop:denied");
    EXPECT_NE(errtext.find("ignored attempted call\n>>>  system( \"true\" ) :\nno permission file "
                           ".rux_permit_system_calls! (or read-protected)"),
              std::string::npos)
        << errtext;
    permit("*\n");
    EXPECT_EQ(why("true"), "no permission file .rux_permit_system_calls! (or read-protected)");
}

TEST_F(SystemCalls, FileMustBeWriteProtectedAndRegular) {
    permit("*\n", 0644);
    EXPECT_EQ(why("true"), "permission file not write protected!");
    reset_system_call_permissions();
    permit("*\n", 0464);
    EXPECT_EQ(why("true"), "permission file not write protected!");
    reset_system_call_permissions();
    const std::string path = home / ".rux_permit_system_calls";
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0444), 0);
    EXPECT_EQ(why("true"), "permission file not write protected!"); /* and did not block */
}

TEST_F(SystemCalls, CommentsOnlyIsReadAgain) {
    permit("# nothing yet\n#\n");
    EXPECT_EQ(why("true"), "no permission set!");
    permit("# now\ntrue\n");
    EXPECT_EQ(why("true"), "");
}

TEST_F(SystemCalls, PatternsMatchWholeCommands) {
    permit("echo *\n  #x  \n\t ls   \n");
    const struct {
        const char *command;
        bool permitted;
    } cases[] = {
        {"echo hi", true},
        {"echo", false},
        {"#x", true},
        {"ls", true},
        {"ls -l", false},
        {"echo hi; touch X", false},
        {"echo a && rm b", false},
        {"echo $(id)", false},
        {"echo `id`", false},
        {"echo a > f", false},
        {"echo a\nrm b", false},
        {"echo a | cat", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(why(c.command), c.permitted ? "" : "no permission match for this command!")
            << c.command;
}

TEST_F(SystemCalls, StarAlonePermitsEverything) {
    permit("*\n");
    EXPECT_EQ(why("echo hi; touch X"), "");
    EXPECT_EQ(why(""), "");
}

TEST_F(SystemCalls, ShellCharactersStandOnlyWhereWritten) {
    permit("echo *; date\n");
    EXPECT_EQ(why("echo hi; date"), "");
    EXPECT_EQ(why("echo hi; rm x; date"), "no permission match for this command!");
}

TEST_F(SystemCalls, TooManyPatternsOrTooLongALine) {
    std::string lines;
    for (int i = 0; i < 201; ++i) lines += "cmd" + std::to_string(i) + "\n";
    permit(lines);
    testing::internal::CaptureStderr();
    EXPECT_EQ(why("cmd1"), "no permission accepted");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "max nr (200) of command patterns exceeded\n[no pattern accepted]\n");
    reset_system_call_permissions();
    permit("true\n" + std::string(999, 'x') + "\n");
    EXPECT_EQ(why("true"), "no permission accepted");
    reset_system_call_permissions();
    permit("true\n" + std::string(998, 'x') + "\n");
    EXPECT_EQ(why(std::string(998, 'x').c_str()), "");
}

TEST_F(SystemCalls, PluginModeRefusesAll) {
    permit("*\n");
    rux_set_plugin_mode(1);
    EXPECT_EQ(why("true"), "no system calls when running as a plug-in!");
    rux_set_plugin_mode(0);
}

TEST_F(SystemCalls, PermittedCommandYieldsItsWaitStatus) {
    permit("sh -c *\ntouch *\n");
    EXPECT_EQ(run("sh -c 'exit 1'"), 256.0f);
    EXPECT_EQ(run("sh -c 'exit 0'"), 0.0f);
    const std::string marker = home / "X";
    const std::string refused = "sh -c 'true'; touch " + marker;
    EXPECT_EQ(run(refused.c_str()), 0.0f);
    EXPECT_EQ(errtype, "badop:denied");
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

} // namespace

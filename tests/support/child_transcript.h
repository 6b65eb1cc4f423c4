/* Test helper: runs a body in a child process with a pipe on standard input and collects one of its output streams. */
#ifndef RUX_TEST_CHILD_TRANSCRIPT_H
#define RUX_TEST_CHILD_TRANSCRIPT_H

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace ruxtest {

/* Runs body in a child process whose standard input is a pipe holding
 * input, and returns what the child wrote to the descriptor fd (1 or 2). A
 * crash, a hang (the child has 20 seconds) or an exit status other than 0
 * fails the test. */
inline std::string child_transcript(const std::string &input, int fd,
                                    const std::function<void()> &body) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return "";
    }
    /* Small inputs: the pipe holds them all before the child reads. */
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        dup2(in[0], 0);
        dup2(out[1], fd);
        close(in[0]);
        close(out[0]);
        close(out[1]);
        __fpurge(stdin);
        clearerr(stdin);
        body();
        fflush(stdout);
        fflush(stderr);
        _exit(0);
    }
    close(in[0]);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return text;
}

} // namespace ruxtest

#endif

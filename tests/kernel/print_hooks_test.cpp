/* Print hooks: installing and restoring, the verbose switch, discarding printers, the trace line. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "rux_all.h"
#include "stream_capture.h"

namespace {

std::string gOut, gStream, gErr;

std::string format_of(const char *format, va_list ap) {
    char buf[256];
    vsnprintf(buf, sizeof buf, format, ap);
    return buf;
}

int capture_out(const char *format, va_list ap) {
    gOut += format_of(format, ap);
    return 7;
}
int capture_stream(FILE *, const char *format, va_list ap) {
    gStream += format_of(format, ap);
    return 8;
}
int capture_err(FILE *stream, const char *format, va_list ap) {
    EXPECT_EQ(stream, stderr);
    gErr += format_of(format, ap);
    return 9;
}

/* Installs capturing hooks and puts the defaults back afterwards. */
class PrintHooks : public ::testing::Test {
protected:
    void SetUp() override {
        gOut.clear();
        gStream.clear();
        gErr.clear();
        rux_set_vprintf(capture_out);
        rux_set_vfprintf(capture_stream);
        rux_set_vfprintf_for_stderr(capture_err);
        rux_set_verbose(1);
    }
    void TearDown() override {
        rux_set_vprintf(nullptr);
        rux_set_vfprintf(nullptr);
        rux_set_vfprintf_for_stderr(nullptr);
        rux_set_verbose(1);
    }
};

TEST_F(PrintHooks, EachPrinterGoesThroughItsHook) {
    EXPECT_EQ(rux_printf("out %d", 1), 7);
    EXPECT_EQ(rux_fprintf(stdout, "stream %s", "x"), 8);
    EXPECT_EQ(rux_fprintf(stderr, "err %d", 2), 9);
    EXPECT_EQ(rux_dbg_printf("dbg"), 9);
    EXPECT_EQ(gOut, "out 1");
    EXPECT_EQ(gStream, "stream x");
    EXPECT_EQ(gErr, "err 2dbg");
}

TEST_F(PrintHooks, InstallReturnsPreviousAndNullRestoresDefault) {
    EXPECT_EQ(rux_set_vprintf(nullptr), &capture_out);
    EXPECT_EQ(rux_set_vprintf(capture_out), &vprintf);
    EXPECT_EQ(rux_set_vfprintf(nullptr), &capture_stream);
    EXPECT_EQ(rux_set_vfprintf(capture_stream), &vfprintf);
    EXPECT_EQ(rux_set_vfprintf_for_stderr(nullptr), &capture_err);
    EXPECT_EQ(rux_set_vfprintf_for_stderr(capture_err), &vfprintf);
}

TEST_F(PrintHooks, VerboseOffSilencesOnlyStandardErrorOfFprintf) {
    EXPECT_EQ(rux_set_verbose(0), 1);
    EXPECT_EQ(rux_verbose(), 0);
    EXPECT_EQ(rux_fprintf(stderr, "hidden"), 0);
    EXPECT_EQ(rux_fprintf(stdout, "shown"), 8);
    EXPECT_EQ(rux_dbg_printf("debug"), 9);
    EXPECT_EQ(gErr, "debug");
    EXPECT_EQ(gStream, "shown");
    EXPECT_EQ(rux_set_verbose(1), 0);
}

TEST_F(PrintHooks, DefaultStreamHookWritesTheStream) {
    rux_set_vfprintf(nullptr);
    int written = 0;
    EXPECT_EQ(ruxtest::written_by([&](FILE *fp) { written = rux_fprintf(fp, "%d-%s", 5, "ab"); }),
              "5-ab");
    EXPECT_EQ(written, 4);
}

TEST_F(PrintHooks, DiscardingPrintersReturnLengthAndPrintNothing) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rux_noprintf("%s=%d\n", "value", 12345), 12);
    EXPECT_EQ(rux_nofprintf(stderr, "%5d", 1), 5);
    EXPECT_EQ(rux_noprintf0(), 1);
    EXPECT_EQ(rux_nofprintf0(), 1);
    fflush(stdout);
    fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gOut + gStream + gErr, "");
}

TEST_F(PrintHooks, PrintlineBypassesHooks) {
    snprintf(RUX_LINE, sizeof RUX_LINE, "trace %d\n", 3);
    testing::internal::CaptureStdout();
    printline();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trace 3\n");
    EXPECT_EQ(gOut, "");
}

TEST_F(PrintHooks, PrintlineStopsAtTheEndOfAnUnterminatedLine) {
    memset(RUX_LINE, 'x', sizeof RUX_LINE);
    testing::internal::CaptureStdout();
    printline();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(RUX_LINE_LEN, 'x'));
    RUX_LINE[0] = '\0';
}

} // namespace

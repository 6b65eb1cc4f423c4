/* Test mode: one result line per tested circuit in the test output file, overwritten in place by each later phase. */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor.h"

namespace {

std::string g_test_file;   /* the circuit under test */
FILE *fpTestLog = nullptr; /* the test output file   */
long giPosInTestFile = 0;  /* where this run's line begins */

int TestLine(int phase);

} // namespace

extern "C" {

int VyrTestMode(void) { return gpcTestOutput && *gpcTestOutput; }

void InitTestMessage(const char *name) {
    if (!VyrTestMode()) return;
    g_test_file = name ? name : "";
    if (!fpTestLog) {
        FILE *fp = std::fopen(gpcTestOutput, "a");
        if (!fp) {
            std::fprintf(stderr, "Cannot write test output file \"%s\"\n", gpcTestOutput);
            std::exit(1);
        }
        std::fseek(fp, 0, SEEK_END);
        giPosInTestFile = std::ftell(fp);
        std::fclose(fp);
        fpTestLog = std::fopen(gpcTestOutput, "r+");
        if (!fpTestLog) {
            std::fprintf(stderr, "Cannot read test output file \"%s\"\n", gpcTestOutput);
            std::exit(1);
        }
    }
    TestMessage(0);
}

/* The line of a phase, written out at once: a crash in the next phase
 * must find it in the file. */
int TestMessage(int phase) {
    const int written = TestLine(phase);
    if (fpTestLog) std::fflush(fpTestLog);
    return written;
}

} // extern "C"

namespace {

int TestLine(int phase) {
    if (!fpTestLog) return 0;
    std::fseek(fpTestLog, giPosInTestFile, SEEK_SET);
    const char *name = g_test_file.c_str();
    switch (phase) {
        case 0:
            return std::fprintf(fpTestLog, "- Fatal Folder Load -- %s\n", name);
        case 1:
            return std::fprintf(fpTestLog, "- Fatal Circuit Load - %s\n", name);
        case 3:
            return std::fprintf(fpTestLog, "- Fatal Remake1 ------ %s\n", name);
        case 4:
            return std::fprintf(fpTestLog, "- Fatal Remake2 ------ %s\n", name);
        case 5:
            return std::fprintf(fpTestLog, "- Fatal Clear -------- %s\n", name);
        default:
            break;
    }
    const int errors = ERRORS_FOUND > 0 ? ERRORS_FOUND : 0, warnings = WARNINGS_FOUND;
    if (errors && warnings)
        return std::fprintf(fpTestLog, "- Errors: %2d [+ %2d W]- %s\n", errors, warnings, name);
    if (errors) return std::fprintf(fpTestLog, "- Errors: %2d --------- %s\n", errors, name);
    if (warnings) return std::fprintf(fpTestLog, "- Warnings: %2d ------- %s\n", warnings, name);
    return std::fprintf(fpTestLog, "- Ok ----------------- %s\n", name);
}

} // namespace


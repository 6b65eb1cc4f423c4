/* The library's exported settings and counters, with their defaults. */
#include "rux_kernel.h"

#include <limits>

extern "C" {
const char *FFMT = " % 15.8e";
const char *NFMT = " %d ";
int COMPRESS_ON = 1;
int TRACE_ON = 0;
// With these limits rux_drand48 centres its Gaussian values on (-1 + 1) / 2 = 0 and scales them by
// a half range of (1 - -1) / 2 = 1.
float RND_LIMIT1 = -1.0f;
float RND_LIMIT2 = 1.0f;
float RND_PROB = 0.5f;
int ERROR_LINE = 0;
const char *ERROR_FILE = "---";
int ERRORS_FOUND = -1;
int WARNINGS_FOUND = 0;
int RUX_TRACE = 0;
float gfRuxNaN = std::numeric_limits<float>::quiet_NaN();
int giRuxHideWindows = 0;
int giRuxBatchMode = 0;
int RUX_VAR = RUX_FLOAT;
int giRuxScreenDx = 1280;
int giRuxCurrentFont = -1;
}

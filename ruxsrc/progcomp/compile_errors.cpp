/* Compile errors: the first error of a compilation is kept, later ones are ignored. */
#include <cstring>

#include "progcomp/comp_internal.h"

int giNoErrors = 1;
const char *gpcErrorMsg = "";

namespace {
char acErrorMsg[kCompErrorBytes] = "";
const char *kTruncated = "...<initial portion truncated>...\n";
} // namespace

void reset_comp_errors() {
    giNoErrors = 1;
    acErrorMsg[0] = '\0';
    gpcErrorMsg = acErrorMsg;
}

int CompError(const char *message) {
    if (message == nullptr) {
        gpcErrorMsg = acErrorMsg;
        return 0;
    }
    if (giNoErrors == 0) return 0;
    const size_t n = strlen(message);
    const size_t room = kCompErrorBytes - 1; /* 699 characters and the zero */
    if (n < room) {
        memcpy(acErrorMsg, message, n);
        acErrorMsg[n] = '\n';
        acErrorMsg[n + 1] = '\0';
    } else {
        /* The end of a long message is kept behind a marker, 699 characters in all. */
        const size_t marker = strlen(kTruncated);
        const size_t tail = room - marker - 1;
        memcpy(acErrorMsg, kTruncated, marker);
        memcpy(acErrorMsg + marker, message + n - tail, tail);
        acErrorMsg[room - 1] = '\n';
        acErrorMsg[room] = '\0';
    }
    gpcErrorMsg = acErrorMsg;
    giNoErrors = 0;
    return 0;
}

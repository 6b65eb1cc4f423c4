/* Typed exceptions: the process-wide exception state, throwing, matching
 * type patterns, the failing unit and exception-handler units.
 *
 * The state (type, text, failing unit) is guarded by the exception mutex.
 * The throw hook is per thread, so a throw on a thread box's thread never
 * lands in a hook that another thread installed; the hook may leave
 * rux_throw by a long jump, so it is called with the mutex released and no
 * object with a destructor alive in the frame. */
#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "rux_kernel.h"

extern "C" {
__thread RuxThrowHook rux_throw_hook = nullptr;
}

namespace {

pthread_mutex_t sExceptionMutex = PTHREAD_MUTEX_INITIALIZER;

/* The exception state. The type is NULL (gbHasType false) until the first
 * throw and empty after a clear. */
std::string gType;
bool gbHasType = false;
char gpcText[RUX_EXC_TEXT_LEN] = "";
unitptr guErrUnit = nullptr;

char *copy_text(const char *text) {
    const size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy != nullptr) memcpy(copy, text, n);
    return copy;
}

bool is_unit(unitptr u) { return u != nullptr && u->self == u; }

/* Words of types and patterns end at ":", at a blank or at the end. */
bool ends_word(char c) { return c == ':' || c == ' ' || c == '\0'; }

size_t word_rest(const char *s) {
    size_t n = 0;
    while (!ends_word(s[n])) ++n;
    return n;
}

/* The pattern match: see rux_errmatch2. */
bool match(const char *p, const char *t) {
    if (*p == '\0') return *t == '\0' || *t == ':' || *t == ' ';
    while (*t != '\0') {
        if (*p == '*') {
            /* A run of "*" takes the leading part of the type's word that
             * the rest of the pattern word leaves over. */
            while (*p == '*') ++p;
            const size_t r = word_rest(t);
            const size_t s = word_rest(p);
            if (r < s) return false;
            t += r - s;
            if (*p == '\0') return ends_word(*t);
            while (*p != ':' && *p != ' ' && *t != ':' && *t != ' ' && *t != '\0') {
                if (*p != *t) return false;
                ++p;
                ++t;
                if (*p == '\0') return ends_word(*t);
            }
        }
        if (*p == ' ' || *t == ' ') break;
        if (*p != *t) return false;
        ++p;
        ++t;
        if (*p == '\0') return ends_word(*t);
    }
    /* The type ended, or a blank ended one side, with pattern left over. */
    return (*p == ':' || *p == ' ') && ends_word(*t);
}

} // namespace

extern "C" {

int rux_throw(const char *type, const char *format, ...) {
    const RuxThrowHook hook = rux_throw_hook;
    if (type == nullptr && hook == nullptr) return RUX_RC_THROWN; /* re-raise as it is */

    char text[RUX_EXC_TEXT_LEN];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format != nullptr ? format : "", ap);
    va_end(ap);

    {
        rux::MutexLock lock(&sExceptionMutex);
        memcpy(gpcText, text, sizeof text);
        guErrUnit = nullptr; /* the units returning -252 record the innermost */
        if (hook == nullptr) {
            gType = type;
            gbHasType = true;
        }
    }
    /* The lock is gone before the hook, which may jump out of this frame. */
    if (hook != nullptr) hook(type, text);
    return RUX_RC_THROWN;
}

void rux_clear_exception(void) {
    rux::MutexLock lock(&sExceptionMutex);
    guErrUnit = nullptr;
    gpcText[0] = '\0';
    gType.clear();
}

const char *rux_errtype(void) { return gbHasType ? gType.c_str() : nullptr; }

const char *rux_errtext(void) { return gpcText; }

char *rux_errtype_r(void) {
    rux::MutexLock lock(&sExceptionMutex);
    return gbHasType ? copy_text(gType.c_str()) : nullptr;
}

char *rux_errtext_r(void) {
    rux::MutexLock lock(&sExceptionMutex);
    return copy_text(gpcText);
}

const char *rux_errmatch(const char *pattern) {
    rux::MutexLock lock(&sExceptionMutex);
    if (pattern == nullptr || !gbHasType) return nullptr;
    return match(pattern, gType.c_str()) ? gType.c_str() : nullptr;
}

/* Types and patterns are words separated by ":". A pattern matches when its
 * words agree with the type's leading words or the other way round
 * ("thread" and "thread:badop" match each other); a run of "*" matches any
 * leading part of the type's word; a blank ends the comparison. */
int rux_errmatch2(const char *pattern, const char *type) {
    if (pattern == nullptr || type == nullptr) return 0;
    return match(pattern, type) ? 1 : 0;
}

void rux_set_errunit(unitptr u) {
    rux::MutexLock lock(&sExceptionMutex);
    if (guErrUnit == nullptr) guErrUnit = u; /* the innermost unit wins */
}

unitptr rux_errunit(void) { return guErrUnit; }

void rux_errtrace(FILE *stream) {
    /* Names are collected under the lock and printed after it, so that a
     * print hook may look at the exception itself. */
    std::vector<std::string> names;
    {
        rux::MutexLock lock(&sExceptionMutex);
        for (unitptr u = guErrUnit; is_unit(u); u = u->host) names.emplace_back(u->name);
    }
    for (size_t k = 0; k < names.size(); ++k)
        rux_fprintf(stream, k == 0 ? "origin: %-30s\n" : "inside: %-30s\n", names[k].c_str());
}

void rux_mark_as_exception_handler(unitptr u) {
    if (is_unit(u)) u->flags |= UNIT_EXC_HANDLER;
}

int rux_is_exception_handler(unitptr u) {
    return is_unit(u) && (u->flags & UNIT_EXC_HANDLER) ? 1 : 0;
}

} // extern "C"

/* Run-time errors of scripts: raised exceptions, printed reports, package throws and source lines.
 *
 * prog_throw and prog_throw_hook leave through the jump buffer of the package
 * call in progress; their frames hold no object with a destructor. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "progexec/exec_internal.h"

namespace {

// The size includes the terminating zero, and RuntimeException trims its finished message to the
// same limit.
constexpr size_t kTextBytes = 10000;  /* a formatted message or exception text */
constexpr size_t kPrefixBytes = 100;  /* the line prefix of a printed report   */
constexpr int kSourceLinesBefore = 3; /* source lines cited before the failing one */
constexpr int kMinMarkWidth = 10;     /* shortest row of "^" under the cited line */

const char *kNoSource = "-- no source available --\n";

/* "line#..." with the program's and the function's names where known. */
void line_prefix(char *out, size_t size, const prog_instruction *at) {
    // Emptied first, so callers can measure or print the buffer even when there is no instruction.
    out[0] = '\0';
    if (at == nullptr) return;
    const char *name = gpProgData != nullptr ? gpProgData->unit_name : nullptr;
    const char *function = gpCurrentFunction != nullptr ? gpCurrentFunction->name : nullptr;
    const int line = at->line;
    if (name != nullptr && function != nullptr)
        snprintf(out, size, "line#%d of %s [in %s()]: ", line, name, function);
    else if (name != nullptr)
        snprintf(out, size, "line#%-4d of %s: ", line, name);
    else if (function != nullptr)
        snprintf(out, size, "line#%d [in %s()]: ", line, function);
    else
        snprintf(out, size, "line#%-4d: ", line);
}

// Also guards source_location, which reads at->line without a test of its own.
bool has_source(const prog_instruction *at) {
    return at != nullptr && gpProgData != nullptr && gpProgData->source != nullptr;
}

/* "\nSOURCE LOCATION:\n...\n", the lines up to the failing one, a row of "^". */
std::string source_location(const prog_instruction *at) {
    std::string lines;
    int width =
        progexec::source_lines_into(lines, at->line - kSourceLinesBefore, at->line, gpProgData);
    if (width < kMinMarkWidth) width = kMinMarkWidth;
    return "\nSOURCE LOCATION:\n...\n" + lines + "\n" +
           std::string(static_cast<size_t>(width), '^') + "\n";
}

/* Stores the error and returns to the interpreter's package-call point. */
[[noreturn]] void throw_to_interpreter(const char *type, const char *text) {
    // The error must be stored first, as nothing after longjmp runs. Both callers have checked
    // that the jump buffer is set.
    rux_set_prog_error(type, text);
    longjmp(*gpReturnForProgThrow, 1);
}

} // namespace

namespace progexec {

int source_lines_into(std::string &text, int from, int to, const prog_data *prog) {
    if (prog == nullptr || prog->source == nullptr) {
        text += kNoSource;
        return static_cast<int>(strlen(kNoSource));
    }
    // Lines count from 1, and the width returned is that of line "to", its newline included. For
    // the source "ab\ncde\n" with from 1 and to 2, both lines are appended and the width is 4. A
    // source with fewer lines gives 0.
    int line = 1, width = 0;
    for (const char *p = prog->source; *p != '\0' && line <= to;) {
        const char *end = strchr(p, '\n');
        // A last line without a newline runs to the end of the string.
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) + 1 : strlen(p);
        if (line >= from) text.append(p, n);
        if (line == to) width = static_cast<int>(n);
        p += n;
        ++line;
    }
    return width;
}

} // namespace progexec

// Records the error and sets giException but returns normally, unlike prog_throw, so the caller
// has to stop its own work.
int RuntimeException(prog_instruction *at, const char *type, const char *format, ...) {
    char text[kTextBytes];
    line_prefix(text, sizeof text, at);
    // The prefix is always terminated inside the buffer, so at least one byte remains for the
    // message.
    const size_t used = strlen(text);
    va_list ap;
    va_start(ap, format);
    vsnprintf(text + used, sizeof text - used, format != nullptr ? format : "", ap);
    va_end(ap);
    std::string message = text;
    if (has_source(at)) message += source_location(at);
    // A long source citation can push the text past the limit; the end is cut, so the message at
    // the front survives.
    if (message.size() >= kTextBytes) message.resize(kTextBytes - 1);
    rux_set_prog_errinstruc(at);
    rux_set_prog_error(type, message.c_str());
    giException = 1;
    return 0;
}

// Prints to stderr and neither stores an error nor sets giException, so a script cannot see it as
// an exception.
int RuntimeError(prog_instruction *at, const char *format, ...) {
    char prefix[kPrefixBytes];
    line_prefix(prefix, sizeof prefix, at);
    fputs(prefix, stderr);
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format != nullptr ? format : "", ap);
    va_end(ap);
    if (has_source(at)) fputs(source_location(at).c_str(), stderr);
    return 0;
}

void OutOfBoundsMsg1(prog_instruction *at, int index, int v) {
    // The index and its bounds are reported as the script counts them, relative to the shift. With
    // dim 10 and shift 3, an internal index of 12 is shown as 9, outside [-3..7[.
    const int shift = prog_current_index_shift(v);
    RuntimeException(at, "badop:index", "index (value=%d) not in allowed range [%d..%d[! \n",
                     index - shift, -shift, progexec::var_dim(v) - shift);
}

void prog_throw(const char *type, const char *format, ...) {
    char text[kTextBytes];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format != nullptr ? format : "", ap);
    va_end(ap);
    if (type == nullptr) type = "";
    // With a jump buffer set, control does not come back from here. Without one the function can
    // return after rux_error, so package functions follow a throw with a return of their own.
    if (gpReturnForProgThrow != nullptr) throw_to_interpreter(type, text);
    rux_error("%s: %s\n", type, text);
}

void prog_throw_hook(const char *type, const char *text) {
    // With no package call to leave, the error is dropped silently.
    if (gpReturnForProgThrow == nullptr) return;
    throw_to_interpreter(type != nullptr ? type : "", text);
}

int prog_exception(void) { return gpProgData != nullptr && gpProgData->status == RUX_RC_THROWN; }

void rux_set_prog_errinstruc(prog_instruction *at) {
    if (gpProgData != nullptr) gpProgData->err_instruction = at;
}

prog_instruction *rux_prog_errinstruc(void) {
    return gpProgData != nullptr ? gpProgData->err_instruction : nullptr;
}

const char *rux_name_of_prog_unit(void) {
    return gpProgData != nullptr ? gpProgData->unit_name : nullptr;
}

char *StrFromArrayVar(int v, int k) {
    // The table for the variable's kind, automatic from 0 up and static below 0, must exist before
    // its address is looked up.
    if (v >= 0 && gppfAutoVar == nullptr) return nullptr;
    if (v < 0 && gpppfStaticVar == nullptr) return nullptr;
    const float *data = progexec::var_adr(v);
    // Elements left from position k on. With dim 6 and k 2 there are 4, of which at most 3 become
    // characters, because the loop stops one short of the end.
    const int r = progexec::var_dim(v) - k;
    if (r < 1 || data == nullptr || k < 0) return nullptr;
    char *text = static_cast<char *>(malloc(static_cast<size_t>(r) + 1));
    if (text == nullptr) return nullptr;
    const bool bytes = (progexec::var_type(v) & VAR_BYTES) != 0;
    int n = 0;
    // Byte arrays are read directly, so k counts bytes there; in other arrays each float holds one
    // character code. The caller owns the returned block.
    for (; n < r - 1; ++n) {
        const char c = bytes ? reinterpret_cast<const char *>(data)[k + n]
                             : static_cast<char>(progexec::trunc_int(data[k + n]));
        if (c == '\0') break;
        text[n] = c;
    }
    text[n] = '\0';
    return text;
}

char *append_str(char *text, const char *more) {
    if (more == nullptr) more = "";
    const size_t m = strlen(more);
    // A null text starts a new string, so a loop can begin with null and keep appending.
    if (text == nullptr) {
        char *copy = static_cast<char *>(malloc(m + 1));
        if (copy != nullptr) memcpy(copy, more, m + 1);
        return copy;
    }
    const size_t n = strlen(text);
    // The block may move, so callers must continue with the returned pointer, and "more" must not
    // point into text. If realloc fails, the old string is still valid and comes back unchanged.
    char *grown = static_cast<char *>(realloc(text, n + m + 1));
    if (grown == nullptr) return text;
    memcpy(grown + n, more, m + 1);
    return grown;
}

/* Diagnostics: the numbered message table, formatted errors, warnings and
 * messages with the cited source position, counting and trace filtering.
 *
 * Texts are formatted and counted under the error mutex and handed to the
 * printer under a lock of its own, so a printer that has to wait for another
 * thread (the editor's dialogs take the graphics lock) never holds up
 * diagnostics formatted elsewhere. Caller-supplied texts (the cited file
 * name, the extra text of error_msg) are copied literally: a "%" in them is
 * never taken as a conversion. */
#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diagnostics_internal.h"
#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

pthread_mutex_t sErrorMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t sPrinterMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

int giLastDiagnosticKind = 0;

/* The message table: the first character marks an error ("E") or a warning
 * ("W") and is not printed; "%d" stands for the argument of the call. */
const char *const gpcMessages[RUX_NMESSAGES] = {
    "W\n",
    "E\n",
    "E   argument %d has improper value!\n",
    "E   (trying to connect pins of same unit!)\n",
    "E   (trying to connect packed fields of different dimension!)\n",
    "E   (trying to connect packed with unpacked field!)\n",
    "E   (fields are on same level and of same type!)\n",
    "E   (fields on different levels are of different type!)\n",
    "E   (fields separated by more than one level!\n",
    "E   (unable to identify cause)\n",
    "E   (incompatible field dimensions!)\n",
    "E   attempted copy of ROOT refused!\n",
    "E   attempting to swap incompatible units!\n",
    "E   data file incompatible with specified unit!\n",
    "E   inconsistent pin numbers specified!\n",
    "E   max. # of allowed subfields (%d) exceeded!\n",
    "E   error in format string (argument %d)!\n",
    "E   unexpected end of file!\n",
    "E   error in file header!\n",
    "E   error in data section of file!\n",
    "W   unrecognized control field in format string! (argument %d)\n",
    "W   read # of input fields (%d) differs from actual number!\n",
    "W   read # of output fields (%d) exceeds actual number!\n",
    "E   incompatible dimension of output field!\n",
    "W   argument %d out of range! (possibly not initialized)\n",
    "E   argument %d out of range! \n",
    "E   argument %d has negative value!\n",
    "E   argument %d: positive value required!\n",
    "E   argument %d: max. # of allowed fields exceeded!\n",
    "E   failed to create unit!\n",
    "W   failed to create unit!\n",
    "W   cannot access file! (not found or locked)\n",
    "E   illegal pointer value!\n",
    "E   (cannot identify cause)\n",
    "W   return value of subunit indicates error-condition!\n",
    "E   illegal last argument!\n",
    "E   specified field (arg %d) is not restrictable!\n",
    "W   specified field (arg %d) has uninitialized width!\n",
    "E   incompatible rectangle size!\n",
    "E   (dim %d<0) packed fields not supported!\n",
    "W   NaN encountered! (substituted 0 instead)!\n",
    "W   +-Infinity encountered! (substituted 0 instead)!\n",
};

using Lock = rux::MutexLock;

/* Warnings and errors repeated one after the other with only their
 * numbers changed (one per pin, per line of a file) are shown this many
 * times; the rest are counted and their number is said with the next
 * different one. */
constexpr int kRepeatsShown = 10;

struct Repeats {
    std::string key; /* the text with each number as "#" */
    int seen = 0;
};
Repeats sRepeats;

/* Under the error mutex: false when this diagnostic is not shown; a
 * summary of those left out before it goes to *note. */
bool show_repeat(int kind, const std::string &text, std::string *note) {
    if (kind != 1 && kind != 2) return true;
    std::string full = std::to_string(kind);
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= '0' && text[i] <= '9' && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9'))
            full += text[i] >= '0' && text[i] <= '9' ? '#' : text[i];
    if (full == sRepeats.key) return ++sRepeats.seen <= kRepeatsShown;
    if (sRepeats.seen > kRepeatsShown)
        *note = "(" + std::to_string(sRepeats.seen - kRepeatsShown) +
                " more of the last diagnostic not shown)\n";
    sRepeats.key = std::move(full);
    sRepeats.seen = 1;
    return true;
}

/* Under the error mutex: the summary of repeats left out, once. */
std::string take_repeat_note() {
    std::string note;
    if (sRepeats.seen > kRepeatsShown)
        note = "(" + std::to_string(sRepeats.seen - kRepeatsShown) +
               " more of the last diagnostic not shown)\n";
    sRepeats = Repeats{};
    return note;
}

const char *label_of(int kind) {
    switch (kind) {
        case 2:
            return "Error in line";
        case 1:
            return "Warning in line";
        default:
            return "Line";
    }
}

/* A text to be placed into a printf format as it stands. */
std::string escape_percent(const char *text) {
    std::string out;
    for (const char *c = text ? text : ""; *c; ++c) {
        out += *c;
        if (*c == '%') out += '%';
    }
    return out;
}

/* Replaces each "%d" of text by the argument; everything else is literal. */
std::string fill_argument(const char *text, int argument) {
    std::string out;
    for (const char *c = text; *c; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            out += std::to_string(argument);
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

/* Expands "%S", "%L" and "%F" of a diagnostic format; "%%" stays as it is
 * so that "%%S" prints a literal "%S". */
std::string expand_directives(const char *format, int kind) {
    const std::string label = escape_percent(label_of(kind));
    const std::string file = escape_percent(ERROR_FILE);
    const std::string line = std::to_string(ERROR_LINE);
    std::string out;
    for (const char *c = format; *c; ++c) {
        if (c[0] != '%' || c[1] == '\0') {
            out += *c;
            continue;
        }
        switch (c[1]) {
            case 'S':
                out += label + " #" + line + " of file \"" + file + "\" (in \"%s\")";
                break;
            case 'L':
                out += label + " #" + line;
                break;
            case 'F':
                out += " of file " + file;
                break;
            default:
                out += c[0];
                out += c[1];
                break;
        }
        ++c;
    }
    return out;
}

void count_kind(int kind) {
    if (kind == 2)
        rux::count_error();
    else if (kind == 1)
        rux::count_warning();
}

} // namespace

extern "C" {

RuxErrorPrinter RUX_ERROR_PRINTER = nullptr;
RuxErrorHandler RUX_ERROR_HANDLER = nullptr;
void *gpErrorMutex = &sErrorMutex;

} // extern "C"

namespace rux {

void deliver_diagnostic(const char *text) {
    Lock lock(&sPrinterMutex);
    if (RUX_ERROR_PRINTER) {
        RUX_ERROR_PRINTER(text);
    } else {
        fputs(text, stderr);
        fflush(stderr);
    }
}

void warning_text(const char *text) {
    if (trace_level() < 0 || text == nullptr) return;
    std::string note;
    {
        Lock lock(&sErrorMutex);
        end_if_uninitialised();
        giLastDiagnosticKind = 1;
        count_kind(1);
        if (!show_repeat(1, text, &note)) return;
    }
    if (!note.empty()) deliver_diagnostic(note.c_str());
    deliver_diagnostic(text);
}

void end_if_uninitialised() {
    if (rux::errors_found() >= 0) return;
    fprintf(stderr, "Error in line #%d of file %s: \n", ERROR_LINE, ERROR_FILE ? ERROR_FILE : "");
    fputs("   calling RUX-routine without prior initialization!\n", stderr);
    fflush(stderr);
    /* An error ends the process with a failure status, never with 0. */
    exit(1);
}

/* error_msg with a choice: fill_extra off keeps every "%d" of extra as it
 * stands, for texts that carry names read from files. */
static int error_msg_with(int n, const char *routine, int argument, const char *extra,
                          bool fill_extra) {
    std::string text;
    {
        Lock lock(&sErrorMutex);
        rux::end_if_uninitialised();
        if (n < 0 || n >= RUX_NMESSAGES) return -1;

        const char *entry = gpcMessages[n];
        const bool is_error = entry[0] == 'E';
        const int kind = is_error ? 2 : 1;
        const int level = is_error ? -2 : -1;
        count_kind(kind);
        if (level >= rux::trace_level()) return -1;

        const std::string label = is_error ? "Error" : "Warning";
        const std::string where = label + " in line #" + std::to_string(ERROR_LINE) + " of file " +
                                  (ERROR_FILE ? ERROR_FILE : "");
        if (routine == nullptr) {
            text = where + ": \n";
        } else if (*routine != '\0') {
            text = where + " (routine " + routine + "):\n";
        }
        if (extra) text += fill_extra ? fill_argument(extra, argument) : std::string(extra);
        text += argument >= 1 ? fill_argument(entry + 1, argument) : std::string(entry + 1);
        giLastDiagnosticKind = kind;
        std::string note;
        if (!show_repeat(kind, text, &note)) return -1;
        text = note + text;
    }
    rux::deliver_diagnostic(text.c_str());
    return -1;
}

int error_msg_verbatim(int n, const char *routine, int argument, const char *extra) {
    return error_msg_with(n, routine, argument, extra, false);
}

} // namespace rux

extern "C" {

int error_msg(int n, const char *routine, int argument, const char *extra) {
    return rux::error_msg_with(n, routine, argument, extra, true);
}

void rux_diagnostics(int kind, const char *format, va_list ap) {
    char buffer[RUX_DIAG_BUFLEN];
    std::string note;
    {
        Lock lock(&sErrorMutex);
        rux::end_if_uninitialised();
        const std::string expanded = expand_directives(format ? format : "", kind);
        vsnprintf(buffer, sizeof buffer, expanded.c_str(), ap);
        giLastDiagnosticKind = kind;
        count_kind(kind);
        if (!show_repeat(kind, buffer, &note)) return;
    }
    if (!note.empty()) rux::deliver_diagnostic(note.c_str());
    rux::deliver_diagnostic(buffer);
}

void rux_error(const char *format, ...) {
    if (rux::trace_level() < -1) return;
    va_list ap;
    va_start(ap, format);
    rux_diagnostics(2, format, ap);
    va_end(ap);
}

void rux_warning(const char *format, ...) {
    if (rux::trace_level() < 0) return;
    va_list ap;
    va_start(ap, format);
    rux_diagnostics(1, format, ap);
    va_end(ap);
}

int rux_message(int level, const char *format, ...) {
    const int trace = rux::trace_level();
    if (trace < level) return trace;
    va_list ap;
    va_start(ap, format);
    rux_diagnostics(0, format, ap);
    va_end(ap);
    return 0;
}

int rux_veprintf(FILE *, const char *format, va_list ap) {
    rux_diagnostics(2, format, ap);
    return 1;
}

int rux_eprintf(FILE *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    rux_veprintf(stream, format, ap);
    va_end(ap);
    return 1;
}

int rux_vwprintf(FILE *, const char *format, va_list ap) {
    rux_diagnostics(1, format, ap);
    return 1;
}

int rux_wprintf(FILE *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    rux_vwprintf(stream, format, ap);
    va_end(ap);
    return 1;
}

int rux_diagnostics_type(void) { return giLastDiagnosticKind; }

void set_rux_errorhandler(RuxErrorPrinter printer, RuxErrorHandler handler) {
    Lock lock(&sPrinterMutex);
    RUX_ERROR_PRINTER = printer;
    RUX_ERROR_HANDLER = handler;
}

int error_report(void) {
    std::string note;
    {
        Lock lock(&sErrorMutex);
        note = take_repeat_note();
    }
    if (!note.empty()) rux::deliver_diagnostic(note.c_str());
    const int errors = rux::errors_found(), warnings = rux::warnings_found();
    if (errors <= 0 && warnings <= 0) return 0;
    if (RUX_ERROR_HANDLER) {
        RUX_ERROR_HANDLER(warnings, errors);
    } else {
        fputs("\n", stderr);
        if (errors > 0) fprintf(stderr, "ERROR:   %d error(s) found.\n", errors);
        if (warnings > 0) fprintf(stderr, "WARNING: %d warning(s).\n", warnings);
        fflush(stderr);
    }
    return errors > 0;
}

} // extern "C"

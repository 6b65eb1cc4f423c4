/* Error reporting in interactive use: every library diagnostic becomes a dialog that can show the unit, skip repetitions or switch reports off, per thread; and the collector of one alert text out of several failures.
 *
 * Suppression lives in six thread-specific keys: keys 0 to 4 hold the
 * skipped texts, newest first, key 5 the thread's reports-off mark. The
 * printer works under its own mutex and, off the main thread, under the
 * graphics lock, which it waits for only a limited time: a worker that
 * reports while the main thread holds the lock (and may itself be waiting
 * for the library's printer) writes its text on standard error instead. */
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"

namespace {

constexpr int kSkipKeys = 5;       /* remembered texts per thread          */
constexpr int kOffKey = kSkipKeys; /* the reports-off mark                  */
constexpr size_t kBoxTextLimit = 995; /* a box keeps this much of its text  */
constexpr long kGraphicsWaitUs = 1000000; /* a worker's wait for the lock  */

pthread_mutex_t gsVyrErrorMutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<int> giErrorPrinterActive{0};
pthread_key_t gaiKeyForErrorMsg[kSkipKeys + 1];
pthread_once_t gsKeysOnce = PTHREAD_ONCE_INIT;
bool gbKeysMade = false;

/* The printer of the calling thread is already running: a diagnostic from
 * inside its own dialog must not wait for the mutex it holds. */
thread_local int tiPrinting = 0;

/* The collector: the collection being built and the one handed out last. */
char *gpcCollection = nullptr;
char *gpcTaken = nullptr;

void make_keys() {
    for (pthread_key_t &key : gaiKeyForErrorMsg) pthread_key_create(&key, nullptr);
    gbKeysMade = true;
}

char *key_text(int k) { return static_cast<char *>(pthread_getspecific(gaiKeyForErrorMsg[k])); }

int atomic_read(int &value) { return std::atomic_ref<int>(value).load(std::memory_order_relaxed); }
void atomic_write(int &value, int to) { std::atomic_ref<int>(value).store(to, std::memory_order_relaxed); }

void plain_report(const char *text) {
    rux_fprintf(stderr, "%s", text);
    std::fflush(stderr);
}

/* The message as dialog text: "%" doubled, each newline a line break and a
 * blank, cut (at a whole character of the message) so that room remains. */
std::string escaped_message(const char *m, size_t room) {
    std::string out = " ";
    bool cut = false;
    for (const char *c = m; *c; ++c) {
        const std::string piece = *c == '%' ? "%%" : *c == '\n' ? "%n " : std::string(1, *c);
        if (out.size() + piece.size() + 4 > room) {
            cut = true;
            break;
        }
        out += piece;
    }
    if (cut) out += " ...";
    if (out.size() > 1 && out.back() == ' ') out.pop_back();
    if (out.size() >= 4 && out.compare(out.size() - 4, 4, "%n%n") == 0) out.resize(out.size() - 2);
    return out;
}

std::string entries_for(int kind, bool location) {
    std::string s = "%0l%n";
    if (location) {
        s += kind == 1   ? " %d%l`Display warning location in circuit? %n"
             : kind == 2 ? " %d%l`Display error location in circuit? %n"
                         : " %d%l`Display message location in circuit? %n";
    }
    if (kind == 1)
        s += " %b%l`Skip all repetitions of present warning %n"
             " When continuing: report further errors/warnings? %n";
    else if (kind == 2)
        s += " %b%l`Skip all repetitions of present error message %n"
             " When continuing: report further errors/warnings? %n";
    else
        s += " %b%l`Skip all repetitions of present info message %n"
             " When continuing: report further info messages? %n";
    return s;
}

float dialog_value(unitptr box, int v) {
    const float *cell = vyr::value_cell(box, 0, v);
    return cell ? *cell : 0.0f;
}

unitptr icon_for(unitptr icon, unitptr unit) {
    if (!isIconUnit(icon)) return nullptr;
    if (VyrUnitOfIcon(icon) == unit) return icon;
    for (unitptr s = icon->first; s; s = s->succ)
        if (unitptr found = icon_for(s, unit)) return found;
    if (unit && unit != ROOT) {
        unitptr shown = VyrUnitOfIcon(icon);
        for (unitptr h = unit; h && h != ROOT; h = h->host)
            if (shown && h == shown) return icon;
    }
    return nullptr;
}

/* Runs the dialog until one of its buttons decides; the text M is taken
 * over when skipped. Returns whether the counters are to be restored. */
bool run_dialog(unitptr box, int s, unitptr location, char *&m) {
    bool restore = false;
    for (int turn = 0;; ++turn) {
        exec_unit(box);
        if (s == 1 && dialog_value(box, 0) > 0 && rux_is_main_thread()) {
            VyrDisplayError(location);
            if (float *cell = vyr::value_cell(box, 0, 0)) *cell = 0;
        }
        if (dialog_value(box, s) > 0) {
            DisableErrorReportFor(m);
            m = nullptr;
            break;
        }
        if (dialog_value(box, s + 1) > 0) {
            VyrDisableErrorReport();
            break;
        }
        /* a dialog closed by the window manager or an ending editor counts
         * as Ok: the report must not keep the caller waiting for ever */
        if (dialog_value(box, s + 2) > 0 || !rux_input_window_is_open(box) || giRuxExitFlag) {
            restore = true;
            break;
        }
    }
    remove_unit(box);
    return restore;
}

void show(const char *text) {
    const int kind = rux_diagnostics_type();
    char *m = ReformatErrorMessage(text);
    if (!VyrErrorReportEnabledFor(m)) {
        std::free(m);
        return;
    }
    const bool main_thread = rux_is_main_thread() != 0;
    unitptr location = nullptr;
    if (unitptr current = rux_current_unit(); current && main_thread)
        location = getErrorIconFromOrig(current);
    const int s = location ? 1 : 0;
    const std::string tail = entries_for(kind, location != nullptr);
    const std::string dialog = escaped_message(m, kBoxTextLimit - tail.size()) + tail;

    const int errors = atomic_read(ERRORS_FOUND), warnings = atomic_read(WARNINGS_FOUND);
    atomic_write(ERRORS_FOUND, 0);
    atomic_write(WARNINGS_FOUND, 0);
    const int trace = TRACE_ON;
    TRACE_ON = 0;

    rux_fprintf(stderr, "%s", "\a\n");
    std::fflush(stderr);
    const int window = rux_winget();
    bool restore = false;
    if (!main_thread && !rux_get_graphics_within(kGraphicsWaitUs)) {
        /* the main thread keeps the screen: the text is not lost */
        plain_report(text);
        restore = true;
    } else {
        unitptr box = ChooseBox(dialog.c_str());
        if (box) {
            restore = run_dialog(box, s, location, m);
        } else {
            plain_report(text);
            restore = true;
        }
        if (!main_thread) {
            rux_XSync();
            rux_release_graphics();
        }
        if (window >= 0) rux_winset(window);
    }
    if (restore) {
        atomic_write(ERRORS_FOUND, errors);
        atomic_write(WARNINGS_FOUND, warnings);
    }
    TRACE_ON = trace;
    std::free(m);
}

} // namespace

extern "C" {

void VyrInitErrorReporting(void) { pthread_once(&gsKeysOnce, make_keys); }

void ErrorHandler(int, int) {}

void VyrEnableErrorReport(void) {
    if (!gbKeysMade) return;
    for (pthread_key_t key : gaiKeyForErrorMsg) {
        std::free(pthread_getspecific(key));
        pthread_setspecific(key, nullptr);
    }
}

void VyrDisableErrorReport(void) {
    if (!gbKeysMade || key_text(kOffKey)) return;
    pthread_setspecific(gaiKeyForErrorMsg[kOffKey], std::calloc(1, 1));
}

void DisableErrorReportFor(char *text) {
    if (!gbKeysMade || key_text(kOffKey)) {
        std::free(text);
        return;
    }
    std::free(key_text(kSkipKeys - 1));
    for (int k = kSkipKeys - 1; k > 0; --k) pthread_setspecific(gaiKeyForErrorMsg[k], key_text(k - 1));
    pthread_setspecific(gaiKeyForErrorMsg[0], text);
}

int VyrErrorReportEnabledFor(const char *text) {
    if (!gbKeysMade) return 1;
    if (key_text(kOffKey)) return 0;
    if (!text) return 1;
    for (int k = 0; k < kSkipKeys; ++k) {
        const char *skipped = key_text(k);
        if (!skipped) break;
        if (std::strcmp(skipped, text) == 0) return 0;
    }
    return 1;
}

int VyrErrorReportEnabled(void) { return VyrErrorReportEnabledFor(nullptr); }

int VyrErrorPrinterActive(void) { return giErrorPrinterActive.load(); }

char *ReformatErrorMessage(const char *text) {
    if (!text) return nullptr;
    std::string s = text;
    const size_t from = s.find(" in line");
    if (from != std::string::npos) {
        const size_t to = s.find("\")", from);
        if (to != std::string::npos) s.erase(from, to + 2 - from);
    }
    return rux_strdup(s.c_str());
}

unitptr getErrorIconFromOrig(unitptr unit) { return icon_for(guRootIcon, unit); }

char *VyrCollectErrorMsg(const char *text, int mode) {
    const std::string add = text ? text : "";
    switch (mode) {
        case 1: {
            const std::string s = (gpcCollection ? gpcCollection : "") + add;
            std::free(gpcCollection);
            gpcCollection = rux_strdup(s.c_str());
            return gpcCollection;
        }
        case -1: {
            const std::string s = add + (gpcCollection ? gpcCollection : "");
            std::free(gpcCollection);
            gpcCollection = rux_strdup(s.c_str());
            return gpcCollection;
        }
        case 0:
            std::free(gpcTaken);
            gpcTaken = gpcCollection;
            gpcCollection = rux_strdup(add.c_str());
            return gpcTaken;
        default:
            return gpcCollection;
    }
}

/* After an interrupt jumped the main thread out of its own printer: the
 * mutex it held and its printing mark are given up. */
void VyrResetErrorPrinterAfterInterrupt(void) {
    if (!tiPrinting) return;
    tiPrinting = 0;
    giErrorPrinterActive = 0;
    pthread_mutex_unlock(&gsVyrErrorMutex);
}

void ErrorPrinter(const char *text) {
    if (VyrTestMode()) {
        /* no dialogs in test mode: the text goes to standard error */
        if (text) {
            std::fputs(text, stderr);
            std::fflush(stderr);
        }
        return;
    }
    if (tiPrinting) {
        /* reported from inside this thread's own dialog */
        if (text) plain_report(text);
        return;
    }
    ++tiPrinting;
    pthread_mutex_lock(&gsVyrErrorMutex);
    giErrorPrinterActive = 1;
    if (!text)
        VyrEnableErrorReport();
    else
        show(text);
    pthread_mutex_unlock(&gsVyrErrorMutex);
    giErrorPrinterActive = 0;
    --tiPrinting;
}

} // extern "C"

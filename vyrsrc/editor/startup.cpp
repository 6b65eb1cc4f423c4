/* Start-up of the editor: options and init file applied, library and editor state built in order, the status file read, and the start-up actions.
 *
 * vyr_main never returns: it ends in the main loop or with exit and one of
 * the editor's documented statuses. */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files.h"
#include "code_generation.h"
#include "dialog_fields.h"
#include "editor.h"
#include "folders.h"
#include "icons.h"
#include "install_home.h"
#include "install_icon.h"
#include "main_loop.h"
#include "options.h"
#include "signals.h"
#include "manual_pages.h"

using namespace vyr;

extern "C" {

/* The editor window rows before start-up places them. */
VyrIconWdw_ gasIconWdw[VYR_NROWS] = {
    {0, "VYR:Modules", "s?", 0, 0, 1, 0, 13, 115, 0, 301, 540, nullptr},
    {1, "VYR:Clipboard", "mSrxph", 0, 1, 0, 0, 13, 115, 0, 301, 100, nullptr},
    {2, "VYR:Circuit#0", "mSrxc+-wphef", 0, 2, 1, 0, 13, 430, 0, 710, 540, nullptr},
    {3, "VYR:Wire", "", 0, 3, 1, 0, 13, 1155, 0, 110, 540, nullptr},
    {4, "VYR", "", 0, 4, 1, 0, 12, 0, 0, 0, 0, nullptr},
};
// The window numbers of the rows, copied from gasIconWdw once the editor windows have been opened.
int gaiIconWindows[VYR_NROWS];

// giLoadWhichVersion is 1 for the exact version, 2 for the closest one and 0 for neither;
// VyrExactVersion and VyrClosestVersion read it.
int giEmbedMode = 0, giDoHide = 0, giNetscape = 0, giLoadWhichVersion = 0, giIgnoreData = 0,
    giTraceLoading = 0;
float gfVyrXScale = 1.0f, gfVyrYScale = 1.0f;
int giModuleWdwOn = 1, giCircuitWdwOn = 1, giWireEditWdwOn = 1;
// Empty, not null, when start-up has run without a test file, so VyrTestMode looks at the first
// character as well.
char *gpcTestOutput = nullptr;
char *gpcVyrAlternateHomePath = nullptr;
char gacVyrHome[RUX_FILENAME_MAX];
int giCurrentCircuit = 0;
// Set in vyr_main right before the signal handlers are installed, because they compare the running
// thread with it.
pthread_t gMainThread;
unitptr guIconRoot = nullptr, guRootIcon = nullptr, guCircuitRoot = nullptr;
unitptr guPrefs = nullptr, guF1Window = nullptr, guHideWindow = nullptr, guQueryLoadFile = nullptr,
        guDefaultDefWdw = nullptr;
FILE *gfpFifo = nullptr;

} // extern "C"

namespace {

/* Version texts, each behind a four-character what-string marker: the
 * editor's own, and the library interface it was built against. */
const char *const kVyrVersion = "@(#)vyr " RUX_VERSION_TEXT;
const char *const kRuxVersion = "@(#)librux interface " RUX_VERSION_TEXT;

} // namespace

extern "C" {

/* The editor's major and minor version, from its version text. */
void VyrEditorVersion(int *major, int *minor) {
    // The offset 4 skips the marker "@(#)" and %*s the program name, so a text like "@(#)vyr 3.2"
    // gives 3 and 2. Numbers that cannot be read stay 0.
    int a = 0, b = 0;
    std::sscanf(kVyrVersion + 4, "%*s %d.%d", &a, &b);
    if (major) *major = a;
    if (minor) *minor = b;
}

} // extern "C"

namespace {

/* What the command line asked for beyond the globals. */
struct StartUp {
    // Kept for the whole run: the Code dialog takes its proposals from these options long after
    // start-up.
    Options opts;
    // The sign matters: a positive count ends the program after the run, a negative one runs as
    // many steps and goes on to the main loop.
    int steps = 0;       /* the start-up step count, used once             */
    bool remake = false; /* a bare -x or test mode: remake instead of run   */
    bool batch = false;
    unitptr control = nullptr, exit_dialog = nullptr, save = nullptr, code = nullptr,
            print = nullptr;
};

StartUp g_start;

// An empty colour stands for "normal", which the getters below return in its place.
std::string g_cmd_label_color, g_folder_label_color, g_container_label_color;

int is_blank(const std::string &s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

/* -m: the HTML manual page in the viewer that the setting VYR_HTML_VIEWER
 * names, started without a shell and waited for. */
[[noreturn]] void show_manual_page(const Options &opts) {
    const char *viewer = std::getenv("VYR_HTML_VIEWER");
    if (!viewer || !*viewer) {
        std::fprintf(stderr, "vyr: no HTML viewer set (VYR_HTML_VIEWER) to show %s\n",
                     opts.html_man_page.c_str());
        std::exit(1);
    }
    // Should the expansion give nothing, the name is used as written; free accepts the null
    // pointer.
    char *page = rux_expand_file_name(nullptr, opts.html_man_page.c_str());
    const std::string target = page ? page : opts.html_man_page;
    std::free(page);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp(viewer, viewer, "-home", target.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // The child ends with 127 when the viewer could not be executed, so that status is reported as
    // a failed start. Any other exit status of the viewer counts as shown, and the editor ends
    // with 0.
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 127) {
        std::fprintf(stderr, "vyr: cannot start the HTML viewer \"%s\"\n", viewer);
        std::exit(1);
    }
    std::exit(0);
}

void apply_colors(const Options &o) {
    const std::pair<int, const std::string *> colors[] = {
        {10, &o.window_background}, {11, &o.text_color},    {12, &o.button_inactive},
        {14, &o.text_area},         {15, &o.button_active}, {18, &o.inactive_highlight},
        {19, &o.active_highlight},  {16, &o.bright_rim},    {17, &o.dark_rim},
        {13, &o.circuit_background}};
    for (const auto &[index, value] : colors) {
        // remove_quot_marks cuts the text in place and may return a pointer one character into it,
        // so it works on a writable copy that lives until name has been built; the option itself
        // keeps its quotes.
        std::string v = *value;
        std::vector<char> copy(v.begin(), v.end());
        copy.push_back('\0');
        const std::string name = remove_quot_marks(copy.data());
        if (!name.empty()) rux_set_widget_color(index, name.c_str());
    }
    VyrSetLabelColors(o.cmd_label_color.c_str(), o.folder_label_color.c_str());
    g_container_label_color = o.container_label_color;
}

// Falls back to the nearest lower font number whose size is known, and stores it in
// giRuxWidgetFont for everything that is made later. If none down to 0 is usable, the number asked
// for stays.
void check_font() {
    int font = giRuxWidgetFont;
    rux_setfont(font);
    int w = 0, h = 0;
    if (get_font_size(&w, &h, font) && h > 0) return;
    std::fprintf(stderr, "nothing known about font #%d - trying smaller..!\n", font);
    for (int k = font - 1; k >= 0; --k) {
        rux_setfont(k);
        if (get_font_size(&w, &h, k) && h > 0) {
            std::fprintf(stderr, "using font #%d instead!\n", k);
            giRuxWidgetFont = k;
            return;
        }
    }
}

// Settles the home directory in the order -VyrHome, environment, built-in home, and makes it known
// to file names as $VYRHOME. It has to run before the folder files are read, since those are
// looked up in gacVyrHome.
void define_substitutions(const Options &o) {
    rux_define_filename_substitution("$LOAD_DIR", ".");
    const char *env = std::getenv("VYRHOME");
    std::string home;
    if (!env && (is_blank(o.vyr_home) || o.vyr_home == "$VYRHOME")) {
        /* neither names it: the build tree, or the installation, the
         * program belongs to */
        home = built_in_home();
    } else if (is_blank(o.vyr_home)) {
        if (env) {
            char *e = rux_expand_file_name(nullptr, env);
            home = e ? e : env;
            std::free(e);
        }
    } else {
        // Defined before the option is expanded, so that an option such as "$VYRHOME/local" can
        // build on the environment's value. The definition is replaced by the final home further
        // down.
        if (env) rux_define_filename_substitution("$VYRHOME", env);
        char *v = rux_expand_file_name(nullptr, o.vyr_home.c_str());
        home = v ? v : o.vyr_home;
        std::free(v);
        if (env) {
            char *e = rux_expand_file_name(nullptr, env);
            const std::string expanded_env = e ? e : env;
            std::free(e);
            // Both sides are compared after expansion, so two spellings that expand to the same
            // path give no warning.
            if (expanded_env != home)
                rux_fprintf(stderr,
                            "Warning: -VyrHome=\"%s\" differs from $VYRHOME=\"%s\"\n"
                            "   [value of $VYRHOME ignored]\n",
                            o.vyr_home.c_str(), env);
        }
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The loop above stops at one character, so the root directory "/" keeps its slash while
    // "/opt/vyr/" becomes "/opt/vyr". A path longer than the buffer is cut off here.
    std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", home.c_str());
    rux_define_filename_substitution("$VYRHOME", gacVyrHome);
    // Left out when the home still contains "$VYR" unexpanded, because the name would then be
    // defined through itself.
    if (!std::strstr(gacVyrHome, "$VYR")) rux_define_filename_substitution("$VYR", gacVyrHome);
    if (!std::getenv("ARCH")) rux_define_filename_substitution("$ARCH", "linux");
}

unitptr make_dialog(const char *spec, const char *format) {
    const vyr::KeepSourcePosition keep;
    return E_input_window(__LINE__, __FILE__, 0, spec, format, ROOT);
}

void no_print(const char *) {}

/* The help and hide dialogs show texts and one exit button and have no
 * value for their value field by design: the library's notice of an
 * unused connector is not a fault of the editor, and must not count in
 * test mode's summary. */
unitptr make_dialog_without_values(const char *spec, const char *format) {
    // Printer, handler and both counters are saved first and put back after the dialog is made, so
    // real messages before and after it are neither lost nor counted twice.
    const RuxErrorPrinter printer = RUX_ERROR_PRINTER;
    const RuxErrorHandler handler = RUX_ERROR_HANDLER;
    const int errors = ERRORS_FOUND, warnings = WARNINGS_FOUND;
    // Only the printer is replaced; the handler in force stays, so an error raised while the
    // dialog is made is still handled as usual.
    set_rux_errorhandler(no_print, handler);
    unitptr u = make_dialog(spec, format);
    set_rux_errorhandler(printer, handler);
    ERRORS_FOUND = errors;
    WARNINGS_FOUND = warnings;
    return u;
}

unitptr make_query_dialog(const char *format) {
    char spec[128];
    // The dialog starts eleven text lines above the lower screen edge: with a font height of 16 a
    // line takes 20 pixels, so on a screen 1080 high y is 1080 - 220 = 860.
    const int y = giRuxScreenDy - 11 * static_cast<int>(gfRuxCurrentFontDy + 4);
    const int width = static_cast<int>(gfRuxCurrentFontDx * 65);
    std::snprintf(spec, sizeof spec, "Enter: %d %d %d %d ", 115, y, width, findWdwHeight(format));
    return make_dialog(spec, format);
}

// Does nothing for a value the dialog does not have.
void set_value(unitptr dialog, int v, float value) {
    if (float *cell = value_cell(dialog, 0, v)) *cell = value;
}

[[noreturn]] void leave(int status) {
    // A batch run set standard input to non-blocking in vyr_main; that is undone before the
    // process ends.
    if (g_start.batch) rux_normal_stdin();
    std::fflush(stdout);
    std::exit(status);
}

/* The Code dialog's blank entries filled: the source file name from the
 * start-up circuit's name, the templates from -SrcTemplate and
 * -MakTemplate. */
void propose_code_entries(unitptr code) {
    // Fills blank entries only, so names the user typed or the status file brought back are kept,
    // and calling it again changes nothing that is already filled.
    const Options &o = g_start.opts;
    char base[VYR_NAME_MAX];
    const char *source = text_of_field(code, 1);
    if (!source || isBlankField(source)) {
        mkBaseName(base, o.i.c_str());
        set_text_of_field(code, 1, base);
    }
    const std::pair<int, const std::string *> templates[] = {{2, &o.src_template},
                                                             {3, &o.mak_template}};
    for (const auto &[t, value] : templates) {
        const char *entry = text_of_field(code, t);
        if ((entry && !isBlankField(entry)) || value->empty()) continue;
        // A relative template belongs to the editor's home: "tpl/main.c" under "/opt/vyr" becomes
        // "/opt/vyr/tpl/main.c". An absolute one is taken as it is.
        const std::string path =
            (*value)[0] == '/' ? *value : std::string(gacVyrHome) + "/" + *value;
        set_text_of_field(code, t, path.c_str());
    }
}

// An error handler that returns without ending anything, so a load can go on to the end of the
// file while its errors are counted.
void count_only(int, int) {}

/* The end of a batch or test run that counted errors: the test line with
 * both counts, the counts, status 1. */
[[noreturn]] void end_failed_run() {
    /* without a counted error the phase's line tells where it stopped */
    if (VyrTestMode() && ERRORS_FOUND > 0) TestMessage(6);
    // At least one error is reported, because a run can also fail without a counted one, for
    // instance when a load returns a negative value or a script did not translate.
    const int errors = ERRORS_FOUND > 0 ? ERRORS_FOUND : 1;
    if (WARNINGS_FOUND > 0) std::fprintf(stderr, "WARNING: %d warning(s).\n", WARNINGS_FOUND);
    std::fprintf(stderr, "\nERROR: %d error(s) found.\n", errors);
    leave(1);
}

/* Source, header and makefile of the displayed circuit as the Code dialog
 * asks for them: 1 when all were written. */
bool write_code_files(unitptr code) {
    char base[VYR_NAME_MAX];
    mkBaseName(base, text_of_field(code, 1));
    int flags[5];
    // The first four values choose how the source is made and the fifth is passed on separately.
    // Values that are absent, zero or negative count as off.
    for (int k = 0; k < 5; ++k) {
        const float *cell = value_cell(code, 0, k);
        flags[k] = cell && *cell > 0;
    }
    // With none of the first four chosen, the fourth is switched on and shown in the dialog too.
    // The fifth does not count here: 0 0 0 0 1 becomes 0 0 0 1 1.
    if (!flags[0] && !flags[1] && !flags[2] && !flags[3]) {
        set_value(code, 3, 1);
        rux_set_widgets(code);
        flags[3] = 1;
    }
    giMakeObjectOnly = flags[0];
    giVarsFromDeclarations = flags[1];
    giVarsFromArgList = flags[2];
    giVarsFromGetOpt = flags[3];
    return VyrWriteCodeFiles(base, text_of_field(code, 2), text_of_field(code, 3), flags[4],
                             gasIconWdw[VYR_CIRCUIT_ROW].icon) == 1;
}

/* MakeCode as -gensrc reaches it: source, header and makefile of the
 * displayed circuit, without a dialog; a file not written ends the run
 * with status 1. */
[[noreturn]] void make_code_and_exit() {
    unitptr code = g_start.code;
    // The name given with -gensrc goes in before the proposals are made; they then find the entry
    // filled and do not replace it by the start-up circuit's name.
    set_text_of_field(code, 1, g_start.opts.gensrc.c_str());
    propose_code_entries(code);
    leave(write_code_files(code) ? 0 : 1);
}

/* The run block: the start-up step count runs, or the remake test. */
void run_block() {
    StartUp &s = g_start;
    char *previous_home = nullptr;
    const bool switch_home = !s.opts.home.empty();
    // The returned path is kept for the end of the block, where it is put back.
    if (switch_home) previous_home = rux_set_homepath(s.opts.home.c_str());
    VyrSetBusyCursor();
    rux_offscreen_windows(0);
    // Taken before the sign is dropped below: a count of 5 runs five steps and exits, -5 runs five
    // steps and returns to the editor.
    const bool exit_after = s.steps > 0;
    int window = -1;
    if (!giEmbedMode) {
        window = rux_winget();
        // Done outside embed mode only; an embedded run with a negative count executes no step.
        s.steps = std::abs(s.steps);
        // The menu is out of the way while the steps run. Its row gets -1 so that nobody uses the
        // closed window's number, and the number is looked up afresh after the menu opens again.
        if (giPrefSteps != 0 && guMenue) {
            ctrl_unit(W_CLOSE, guMenue);
            gasIconWdw[VYR_MENU_ROW].window = -1;
        }
    }
    rux_no_current_unit();
    unitptr unit = VyrUnitOfIcon(gasIconWdw[VYR_CIRCUIT_ROW].icon);
    if (s.remake) {
        // The remake replaces the run, so no step is executed afterwards.
        s.steps = 0;
        const bool test = VyrTestMode();
        // Each phase's line is written before the work it names: if the process dies in the first
        // remake, the file still says so. Phase 6 comes last and replaces them by the real counts.
        if (test) TestMessage(3);
        VyrCmdRemake(nullptr);
        if (test) TestMessage(4);
        VyrCmdRemake(nullptr);
        if (test) TestMessage(5);
        VyrCmdClear(1);
        if (test) TestMessage(6);
    }
    // An empty circuit has no unit and runs no step. The pending signal is checked before each
    // step, so a termination takes effect between two steps and not within one.
    for (int k = 0; k < s.steps && unit && !VyrTerminationPending(); ++k) {
        exec_unit(unit);
        if (s.opts.a) adapt_unit(unit);
    }
    // Ahead of the normal end, so that a run cut short by a termination signal writes its recovery
    // files and does not report its steps as completed.
    VyrEndOnPendingTermination();
    std::fflush(stdout);
    if (s.batch) rux_normal_stdin();
    if (exit_after && !giEmbedMode) {
        rux_fprintf(stderr, "%d steps completed.\n", s.steps);
        if (VyrTestMode() && ERRORS_FOUND > 0) end_failed_run();
        /* a run that reported an error did not do what was asked */
        std::exit(ERRORS_FOUND > 0 ? 1 : 0);
    }
    // The count is used up; without this a later look at it would still find the start-up request.
    s.steps = 0;
    if (!giEmbedMode) {
        if (window >= 0) rux_winset(window);
        if (guMenue) {
            ctrl_unit(W_OPEN, guMenue);
            gasIconWdw[VYR_MENU_ROW].window = rux_find_window_from_u(guMenue);
        }
    }
    if (switch_home) {
        // rux_set_homepath hands back the path it replaces, here the one set at the top of the
        // block, and that one is freed along with the saved path.
        std::free(rux_set_homepath(previous_home));
        std::free(previous_home);
    }
}

void open_editor_windows() {
    for (int r = VYR_MODULE_ROW; r <= VYR_WIRE_ROW; ++r) {
        VyrIconWdw_ &row = gasIconWdw[r];
        if (row.visible) {
            // A hidden editor opens no windows: the row gets -1 and is marked invisible below,
            // which also keeps the drawing code further down from touching it.
            if (giDoHide) {
                row.window = -1;
            } else {
                // Size is scaled and cut to whole pixels, position is not: a width of 301 at a
                // scale of 1.5 gives 451.
                row.window = open_window(row.x, row.y, static_cast<int>(row.width * gfVyrXScale),
                                         static_cast<int>(row.height * gfVyrYScale), row.title);
                if (row.window > 0) {
                    rux_set_window_background(row.window, row.background);
                    rux_set_redraw_method(row.window, VyrDefaultRedraw);
                }
            }
            row.visible = giDoHide ? 0 : 1;
        }
    }
    // The circuit window shows the root icon itself, while the modules and wire windows get empty
    // icons of their own to hold what they display.
    gasIconWdw[VYR_CIRCUIT_ROW].icon = guRootIcon;
    for (int r : {VYR_MODULE_ROW, VYR_WIRE_ROW})
        gasIconWdw[r].icon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) {
        VyrSetBusyCursor();
        VyrRedrawBottomMenu();
    }
    // The first element holds the count 250 and 250 ones follow, hence 251 elements. The same list
    // is passed for both arguments of void_unit1.
    std::vector<int> list(1 + 250, 1);
    list[0] = 250;
    unitptr canvas = void_unit1(list.data(), list.data(), ROOT);
    // The new icon takes the wire row's present one as its last argument before the row is changed
    // to the new icon, so the empty icon made above must exist by now.
    gasIconWdw[VYR_WIRE_ROW].icon = icon_unit(0, 0, nullptr, nullptr, nullptr, canvas,
                                        gasIconWdw[VYR_WIRE_ROW].icon);
    /* the modules window starts with the icons of the first folder */
    if (VyrIconBoxOfFolder(&gasFolders[0])) VyrDisplayFolder(0);
    guDefaultDefWdw = makeQueryWdw("default", "no entries %H %d");
    if (!giDoHide && gasIconWdw[VYR_MODULE_ROW].visible)
        VyrRedrawIconWdw(&gasIconWdw[VYR_MODULE_ROW]);
    set_rux_inputfilter(vyr_input_filter);
    // Copied last, when the windows have been opened or set to -1.
    for (int r = 0; r < VYR_NROWS; ++r) gaiIconWindows[r] = gasIconWdw[r].window;
}

} // namespace

extern "C" {

// The new layout is in use exactly when the modules window is switched off.
int VyrNewGui(void) { return giModuleWdwOn == 0; }
int VyrExactVersion(void) { return giLoadWhichVersion == 1; }
int VyrClosestVersion(void) { return giLoadWhichVersion == 2; }
int VyrUseNetscapeViewer(void) { return giNetscape; }
void VyrWarpPointerToButton(unitptr) {}
void VyrWarpWindowButton(void) {}
void vyr_mallinfo(int) {}

// Works in place and returns a pointer into text, so the result must not be freed and lives only
// as long as text. A text starting with a quote also loses its last character, so it is expected
// to end with one: "red" in quotes gives red, and a lone quote gives an empty text. Null and
// unquoted texts come back unchanged.
char *remove_quot_marks(char *text) {
    if (!text || text[0] != '"') return text;
    ++text;
    const size_t n = std::strlen(text);
    if (n > 0) text[n - 1] = '\0';
    return text;
}

void FollowScript(const char *) { rux_warning("Script processing not yet implemented\n"); }

// The names are copied, so the caller may drop its own; a null name resets the colour to "normal".
// Pointers the getters returned earlier are no longer valid after this call.
void VyrSetLabelColors(const char *cmd, const char *folder) {
    g_cmd_label_color = cmd ? cmd : "";
    g_folder_label_color = folder ? folder : "";
}
const char *VyrCmdLabelColor(void) {
    return g_cmd_label_color.empty() ? "normal" : g_cmd_label_color.c_str();
}
const char *VyrFolderLabelColor(void) {
    return g_folder_label_color.empty() ? "normal" : g_folder_label_color.c_str();
}
const char *VyrContainerLabelColor(void) {
    return g_container_label_color.empty() ? "normal" : g_container_label_color.c_str();
}

unitptr VyrControlDialog(void) { return g_start.control; }
unitptr VyrSaveDialog(void) { return g_start.save; }

// Proposals are filled in before the dialog opens, so that they belong to the state a cancel
// restores.
void VyrCmdMakeCode(void) {
    unitptr code = g_start.code;
    if (!code) return;
    propose_code_entries(code);
    ctrl_unit(T_GET_PINS, code);
    // Only 0 is a cancel. Ok without changes gives -1 and still writes the files, since accepting
    // the proposals as they stand is a normal use.
    if (QueryLoop(code) == 0) return;
    write_code_files(code);
}

void VyrQuit(void) {
    StartUp &s = g_start;
    ctrl_unit(W_OPEN, s.exit_dialog);
    rux_warp_pointer_to_button("Cancel", s.exit_dialog);
    exec_unit(s.exit_dialog);
    // Value 1 is the button that confirms; if it is absent or zero, the dialog closes and the
    // editor goes on unchanged.
    const float *ok = value_cell(s.exit_dialog, 0, 1);
    if (!ok || *ok == 0) {
        ctrl_unit(W_CLOSE, s.exit_dialog);
        return;
    }
    // The preferences are saved while the dialogs still stand, before vyr_cleanup closes the
    // editor's units. A failed save does not stop the program from ending.
    SaveStatus(".vyr_exitstatus", guPrefs, guQueryLoadFile, s.save, s.code, s.print);
    rux_ctrl_use_method_warnings(0);
    vyr_cleanup();
    if (gfpFifo) std::fclose(gfpFifo);
    leave(0);
}

void vyr_main(int argc, char **argv) {
    StartUp &s = g_start;
    Options &o = s.opts;
    WordList init;
    // The init file is read first because its words go into the option scan that follows. Status 3
    // stands for start-up files that cannot be used, here and for the status file below.
    if (!read_init_file(argc, argv, o, init)) {
        std::fprintf(stderr, "Error: Unable to open init file %s\n", o.init_file.c_str());
        std::exit(3);
    }
    if (scan_options(argc, argv, init, o)) std::exit(0);
    /* A compressor that dies must not take the editor with it. */
    ::signal(SIGPIPE, SIG_IGN);

    COMPRESS_ON = 0;
    // The manual page and the version texts are served before the display is opened, so they work
    // without one.
    if (o.m) show_manual_page(o);
    if (o.V) {
        std::fprintf(stderr, "VERSIONS:\n%s\n%s\n", kVyrVersion + 4, kRuxVersion + 4);
        std::exit(0);
    }
    rux_register_argv(argc, argv);
    rux_XWindow_border_width(o.border_width);
    rux_XWindow_titlebar_width(o.titlebar_width);
    giEmbedMode = o.embed != 0;
    if (o.silent) rux_set_verbose(0);
    // Embed mode implies hiding: no editor window is opened in it.
    giDoHide = o.hide || o.embed;
    giNetscape = o.netscape != 0;
    rux_fprintf(stderr, "%s: initializing from file %s\n", argv[0], o.init_file.c_str());
    s.steps = o.x;
    if (!giEmbedMode) {
        // A bare -x leaves the count at 0, so the arguments are searched for the word itself. It
        // then counts as one step with the remake in its place, while -x 5 keeps 5 and no remake.
        for (int k = 1; k < argc; ++k)
            if (std::strcmp(argv[k], "-x") == 0 && s.steps == 0) {
                s.steps = 1;
                s.remake = true;
            }
    } else {
        rux_offscreen_windows(1);
    }
    /* Every run, batch runs included, works on the display: the dialogs
     * and fonts are made there. */
    if (!rux_init_X11()) std::exit(1);
    // Colours, fonts and the dialogs further down need the library's display connection, so none
    // of this may move above rux_init_X11.
    apply_colors(o);
    if (!o.home.empty()) gpcVyrAlternateHomePath = rux_strdup(o.home.c_str());
    giRuxWidgetFont = std::abs(o.font);
    // The closest version wins when both options are given.
    giLoadWhichVersion = o.closestversion ? 2 : o.exactversion ? 1 : 0;
    giIgnoreData = o.ignoredata != 0;
    giTraceLoading = o.TL != 0;
    gfVyrXScale = o.scale_x;
    gfVyrYScale = o.scale_y;
    const std::pair<int, int> warps[] = {
        {o.warp_window, 1}, {o.warp_pointer, 2}, {o.warp_dialogs, 4}, {o.warp_modify, 8}};
    // Each option switches its own bit on or off, so warpings the options turn off are also
    // removed if the library had them on.
    for (const auto &[value, bit] : warps) value ? rux_add_warping(bit) : rux_del_warping(bit);
    giModuleWdwOn = o.module_on;
    giCircuitWdwOn = o.circuit_on;
    giWireEditWdwOn = o.wire_on;
    VyrIconWdw_ *rows = gasIconWdw;
    rows[VYR_MODULE_ROW].x = o.module_x;
    rows[VYR_MODULE_ROW].y = o.module_y;
    rows[VYR_MODULE_ROW].visible = o.module_on;
    // Without a modules window the circuit window takes its place on the screen and is 1000 wide
    // instead of 710.
    if (VyrNewGui()) {
        rows[VYR_CIRCUIT_ROW].x = o.module_x;
        rows[VYR_CIRCUIT_ROW].y = o.module_y;
        rows[VYR_CIRCUIT_ROW].width = 1000;
    } else {
        rows[VYR_CIRCUIT_ROW].x = o.circuit_x;
        rows[VYR_CIRCUIT_ROW].y = o.circuit_y;
        rows[VYR_CIRCUIT_ROW].width = 710;
    }
    rows[VYR_CIRCUIT_ROW].visible = o.circuit_on;
    rows[VYR_WIRE_ROW].x = o.wire_x;
    rows[VYR_WIRE_ROW].y = o.wire_y;
    rows[VYR_WIRE_ROW].visible = o.wire_on;
    gpcTestOutput = rux_strdup(o.test.c_str());
    giPrefAdapt = o.do_adapt;
    giPrefTrace = o.trace_on;
    if (o.compactgui) VyrEnableCompactMenu();
    gppcCommands = VyrCompactMenu() ? gapcShortCommands : gapcCommands;
    // Has to come before the dialogs are made, since their sizes are computed from the current
    // font.
    check_font();
    if (VyrTestMode()) {
        // Test mode overrides the step count of the command line. The positive 1 makes run_block
        // end the program after the remake phases.
        s.steps = 1;
        s.remake = true;
        InitTestMessage(o.i.c_str());
    }
    define_substitutions(o);

    init_rux();
    VyrInitFunctions();
    // Decided only now, because test mode above may have changed the step count. Hidden with -x 5
    // is a batch run; hidden with -x -5 is not, as it goes on to the main loop. Writing source
    // with -gensrc is always one.
    s.batch = (giDoHide && s.steps > 0 && !giEmbedMode) || !o.gensrc.empty();
    if (s.batch) {
        rux_set_batchmode(1);
        rux_noblock_stdin();
    }
    guIconRoot = void_unit(0, 0, ROOT);
    // All circuit buffers are made before one is selected, and the circuit row's icon is taken
    // from guRootIcon later, in open_editor_windows.
    for (int n = 0; n < VYR_CIRCUITS; ++n) VyrMakeCircuitBuffer(n);
    VyrSelectCircuitBuffer(0);
    rux_root_for_ref_search();
    VyrInitializeCompiledFolders();
    /* the queue order keeps notes last and the icon drawing marks dummies */
    gpVyrIsNoteUnit = VyrIsAnnotationUnit;
    gpVyrIsDummyIcon = isDummyIcon;
    gpVyrIsRemoteIcon = isRemoteIcon;
    /* test mode counts errors to its end: they never end the editor */
    if ((!s.batch || VyrTestMode()) && !giEmbedMode) {
        // A plain batch run and embed mode keep the library's own error reporting and do not get
        // the editor's.
        VyrInitErrorReporting();
        set_rux_errorhandler(ErrorPrinter, ErrorHandler);
    }
    // Folder files add to the compiled-in folders, so those are set up first. The order is the
    // default file, then -dl, then -f, which is searched in the editor's home only.
    VyrAddFoldersFromFile(nullptr, ".:~", ".vyrfolders", 1);
    if (!o.dl.empty()) VyrAddFoldersFromFile(nullptr, ".:~", o.dl.c_str(), 1);
    if (!o.f.empty()) VyrAddFoldersFromFile(nullptr, gacVyrHome, o.f.c_str(), 1);
    rux_font(giRuxWidgetFont);
    guMenue = VyrCreateMenuUnit(20, gppcCommands);
    rows[VYR_MENU_ROW].icon = guMenue;
    if (!s.batch && !giEmbedMode) {
        // Menu window, manual pages, examples and icon colours serve an interactive session; the
        // menu unit itself is made in all modes.
        ctrl_unit(W_OPEN, guMenue);
        rows[VYR_MENU_ROW].window = rux_find_window_from_u(guMenue);
        VyrRegisterManpages(gacVyrHome);
        VyrRegisterExamples(gacVyrHome);
        VyrSetIconColors(VyrContainerLabelColor());
    } else {
        rows[VYR_MENU_ROW].window = -1;
    }
    VyrInitializeWindowPlacement();
    VyrRemoveHiddenIcons();
    // Arranged once after all folder files are read and hidden icons removed, so that no gaps are
    // left for them.
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (gasFolders[i].folder) VyrArrangeIcons(gasFolders[i].folder->box);
    // All dialogs must exist before the status file is read, since VyrReadStatus loads the saved
    // values into them.
    guPrefs = make_dialog("Prefs 115 -35 498 240 ", gpcPrefs);
    s.control = make_dialog("Control 115 -35 290 400 ", gpcControl);
    s.exit_dialog = make_dialog("Exit 120 600 50 77 ", gpcExit);
    guF1Window = make_dialog_without_values("Help 115 -35 100 240 ", gpcF1Window);
    guHideWindow = make_dialog_without_values(". 0 -1 10 10 ", gpcHideWindow);
    if (!s.batch && !giEmbedMode) VyrRegisterFunctionKeys();
    guQueryLoadFile = make_query_dialog(pcQueryLoadWdwFmt);
    s.save = make_query_dialog(pcQuerySaveWdwFmt);
    s.code = make_query_dialog(pcQueryCodeWdwFmt);
    s.print = make_query_dialog(pcQueryPrintWdwFmt);
    // A missing status file gives 0 and start-up goes on with the dialogs' own values. Only a file
    // that does not fit these dialogs stops the program.
    if (VyrReadStatus(".vyr_exitstatus", guPrefs, guQueryLoadFile, s.save, s.code, s.print) < 0)
        std::exit(3);
    // Set after the status file is read, so that the command line's choices replace the saved ones
    // in the Load dialog.
    set_value(guQueryLoadFile, 0, static_cast<float>(giIgnoreData));
    set_value(guQueryLoadFile, 1, static_cast<float>(giTraceLoading));
    set_value(guQueryLoadFile, 2, static_cast<float>(giLoadWhichVersion));
    rux_set_widgets(guQueryLoadFile);
    VyrPrintPathInfo(stderr);
    open_editor_windows();
    std::string circuit = o.i;
    // Recovery takes precedence over a circuit named with -i. The name is the common stem of the
    // two files VyrWriteRecoveryFiles writes, and the load below is called with 16 instead of 1.
    if (o.r) circuit = "VYRRECOVER";
    // Must precede vyr_signal_handler: a signal that arrives right after it is already checked
    // against this thread.
    gMainThread = pthread_self();
    vyr_signal_handler();
    set_rux_inputfilter(vyr_input_filter);
    VyrEnableErrorReport();
    VyrSetCurrentCircuit(giCurrentCircuit);
    if (circuit == ":netscape") {
        char *name = rux_expand_file_name(nullptr, "~/.ruxplugin/:netscape");
        if (name) circuit = name;
        std::free(name);
        VyrPrepareHomeFifo(circuit.c_str());
    }
    const bool have_circuit = !circuit.empty();
    if (have_circuit) {
        if (IndicatesFifoInput(circuit.c_str())) {
            VyrOpenFifo(circuit.c_str());
        } else {
            // The list is the circuit name, then the generic arguments, then a null pointer. It
            // holds pointers into circuit and o.generic, so neither may change until the load has
            // returned.
            std::vector<char *> block{circuit.data()};
            for (std::string &g : o.generic) block.push_back(g.data());
            block.push_back(nullptr);
            /* a run that cannot do without its circuit must not end as a
             * successful run of an empty one */
            /* a batch run reads the whole file before its errors end it */
            const bool batch_only = s.batch && !VyrTestMode() && !giEmbedMode;
            // Errors of the load are counted without ending the program; the counter is checked
            // once the whole file has been read.
            if (batch_only) set_rux_errorhandler(nullptr, count_only);
            const int untranslated = VyrUntranslatedScripts();
            const int loaded = VyrCmdLoad(block.data(), o.r ? 16 : 1);
            // Back to null, the state a batch run had before, because the editor's own printer and
            // handler are not installed for it.
            if (batch_only) set_rux_errorhandler(nullptr, nullptr);
            /* a script that did not translate would run as a unit that does
             * nothing: the batch run would report steps it never did */
            const bool broken_script = batch_only && VyrUntranslatedScripts() > untranslated;
            // Only batch and test runs end here. An interactive session goes on with whatever was
            // loaded, so the user can look at it and mend it.
            if ((loaded < 0 || ERRORS_FOUND > 0 || broken_script) && (s.batch || VyrTestMode())) {
                rux_fprintf(stderr, "%s: unable to load circuit \"%s\"\n", argv[0],
                            o.r ? "VYRRECOVER" : o.i.c_str());
                end_failed_run();
            }
        }
    }
    // Comes after the load, because the code is made from the displayed circuit, and before the
    // run, so that -gensrc executes no steps.
    if (!o.gensrc.empty()) make_code_and_exit();
    // Steps run when a circuit was given or the run is a batch. An embedded editor with a circuit
    // enters the block even with a count of 0, for the home path and window settings made there.
    if (s.steps != 0 && (have_circuit || s.batch))
        run_block();
    else if (giEmbedMode && have_circuit)
        run_block();
    rux_set_expose_event_handler(VyrExposeEventHandler);
    VyrMainLoop();
}

} // extern "C"

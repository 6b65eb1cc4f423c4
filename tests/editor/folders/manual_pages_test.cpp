/* Manual pages and info files on an X server: the page window and its replacement, help on a dialog entry, pages kept in a directory folder's circuit files, and the Info command with a browser stub that records its arguments. */
#include "dialog_driver.h" /* GoogleTest and XTest before the rest */
#include "alone_in_process.h"
#include "load_save_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "notes/annotation_commands.h"
#include "folders/folders.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"
#include "stream_capture.h"

namespace {

using vyrtest::LoadSaveTest;

// The open page, the browser option and the kept page height are globals, so SetUp puts them into
// a known state. TearDown closes the page before the base fixture takes down what lies beneath it.
class ManualPages : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        giNetscape = 0;
        giCurrentManPageHeight = 0;
        VyrSetManPage(nullptr, 0);
    }
    void TearDown() override {
        VyrSetManPage(nullptr, 0);
        giNetscape = 0;
        if (!cwd_.empty() && ::chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "chdir back";
        LoadSaveTest::TearDown();
    }
    /* Works in dir until the test ends (info files are named relative). */
    void work_in(const std::string &dir) {
        // The old directory is noted before the change, since TearDown returns to it; an empty
        // cwd_ means that the test never moved. A failed ASSERT leaves just this helper, and the
        // test body goes on.
        cwd_ = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }
    std::string cwd_;

    /* A browser stub that writes its arguments, one a line, to a file
     * beside it and exits with the status. */
    std::string browser(int status) {
        // The shell's $0 is the path the stub was started with, so the arguments land in
        // "browser.args" beside it. Two arguments "-remote" and "openFile(x)" give the text
        // "-remote\nopenFile(x)\n". A status other than 0 plays a browser that could not do the
        // job.
        const std::string stub = dir_.write(
            "browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit " + std::to_string(status) + "\n");
        ::chmod(stub.c_str(), 0755);
        // The full path is returned because the tests put it into VYR_BROWSER as the program to
        // start.
        return stub;
    }
    // The file stays after a run, so a test that checks several starts must remove it in between,
    // or it would see the arguments of an earlier one.
    std::string browser_args() const { return ruxtest::read_file(dir_ / "browser.args"); }

    // The window record belongs to the first unit below guCurrentManPage, not to guCurrentManPage
    // itself. Null means that no page is open.
    static const char *page_title() {
        window_t *r = guCurrentManPage ? rux_window_record(guCurrentManPage->first) : nullptr;
        return r ? r->name : nullptr;
    }
    /* The text the page window shows. */
    static std::string page_text() {
        window_t *r = guCurrentManPage ? rux_window_record(guCurrentManPage->first) : nullptr;
        // Widgets are chained through "older", and the one of type 'm' holds the text. The buffer
        // of 4096 characters is enough for the short pages these tests compare.
        for (widget_t *w = r ? r->widgets : nullptr; w; w = w->older)
            if (w->type == 'm') {
                std::vector<char> text(4096);
                mktext(text.data(), static_cast<int>(text.size()), w->textstate);
                return text.data();
            }
        return "";
    }
    // Null stands for no page as well as for a window without a text widget, so callers check it
    // before they look at textstate.
    static widget_t *page_widget() {
        window_t *r = guCurrentManPage ? rux_window_record(guCurrentManPage->first) : nullptr;
        for (widget_t *w = r ? r->widgets : nullptr; w; w = w->older)
            if (w->type == 'm') return w;
        return nullptr;
    }
    /* The icon of a compiled kind of the "stdr" folder, in the circuit. */
    unitptr kind_icon(const char *kind) {
        // The icon is first built without a definition and then pointed at the one the folder
        // holds, which is what help on an icon looks up. An unknown kind is reported, but the icon
        // is still made, with a null definition.
        RuxIconDef_ *def = searchFolderForDef(kind, VyrFindFolderByName("stdr"));
        EXPECT_NE(def, nullptr) << kind;
        unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, VyrUnitOfIcon(shown())), shown());
        VyrIconRecord(icon)->def = def;
        return icon;
    }
    /* Package path of the "stdr" folder for the test. */
    void stdr_packages(const std::string &path) {
        // The folder owns the string, so the old one is freed and the new one is a copy that
        // outlives the caller's std::string.
        VyrFolder_ *f = VyrFindFolderByName("stdr")->folder;
        std::free(f->package_path);
        f->package_path = rux_strdup(path.c_str());
    }
};

TEST_F(ManualPages, TextPageFillsThePageWindowAndANewPageReplacesIt) {
    // A letter, a backspace and the same letter again is how nroff writes bold. The search below
    // looks for the plain second line, so it does not depend on how such overstrikes are shown.
    const std::string one = dir_.write("one.3", "N\bNA\bAM\bME\bE\n     one - the first page\n");
    const std::string two = dir_.write("two.3", "two\n");
    ASSERT_EQ(VyrDisplayNroffManPage(one.c_str(), "Manpage:"), 1);
    ASSERT_NE(guCurrentManPage, nullptr);
    EXPECT_STREQ(page_title(), "Manpage:");
    EXPECT_NE(page_text().find("one - the first page"), std::string::npos) << page_text();
    EXPECT_EQ(VyrLastManPageFile(), one);
    // An open page occupies the clipboard row of the icon window table, with the page's unit and
    // its window number. The last test of this file checks that closing the page clears the row
    // again.
    const VyrIconWdw_ &row = gasIconWdw[VYR_CLIPBOARD_ROW];
    EXPECT_EQ(row.visible, 1);
    EXPECT_EQ(row.icon, guCurrentManPage);
    EXPECT_EQ(row.window, rux_window_record(guCurrentManPage->first)->window);
    EXPECT_TRUE(rux_input_window_is_open(guCurrentManPage->first));

    ASSERT_EQ(VyrDisplayNroffManPage(two.c_str(), "Info:"), 1);
    EXPECT_STREQ(page_title(), "Info:");
    EXPECT_EQ(page_text().rfind("two", 0), 0u);
    int viewers = 0;
    // rfind with position 0 is a test for a prefix. One viewer below ROOT means that the second
    // page replaced the first; two would mean that the windows pile up.
    for (unitptr u = ROOT->first; u; u = u->succ) viewers += std::string(u->name).rfind("view_file", 0) == 0;
    EXPECT_EQ(viewers, 1) << "the first page is gone";

    /* nothing for a missing or empty name: the page stays */
    unitptr page = guCurrentManPage;
    EXPECT_EQ(VyrDisplayNroffManPage((dir_ / "missing.3").c_str(), "x"), 0);
    EXPECT_EQ(VyrDisplayNroffManPage("", "x"), 0);
    EXPECT_EQ(VyrDisplayNroffManPage(nullptr, "x"), 0);
    EXPECT_EQ(guCurrentManPage, page);
}

TEST_F(ManualPages, AnAuxiliaryDialogSuppressesPages) {
    const std::string file = dir_.write("one.3", "one\n");
    unitptr aux = input_window(0, "Aux 10 10 100 100", " aux %n", ROOT);
    VyrAuxiliaryDialog(aux);
    // The result is 1 although no window opens: a suppressed page counts as handled, unlike a
    // missing file, which gives 0.
    EXPECT_EQ(VyrDisplayNroffManPage(file.c_str(), "Manpage:"), 1);
    EXPECT_EQ(guCurrentManPage, nullptr);
    EXPECT_EQ(gasIconWdw[VYR_CLIPBOARD_ROW].visible, 0);
    // With the dialog no longer registered the very same call opens the page, so it was the dialog
    // and not the file that held it back.
    VyrAuxiliaryDialog(nullptr);
    EXPECT_EQ(VyrDisplayNroffManPage(file.c_str(), "Manpage:"), 1);
    EXPECT_NE(guCurrentManPage, nullptr);
    remove_unit(aux);
}

// Help on an entry looks first for a page named kind:entry, here for_op:start.3. "steps" has no
// such file, so the page of the kind is opened and searched for the word.
TEST_F(ManualPages, HelpOnAnEntryWithoutItsOwnPageSearchesTheClassPage) {
    ruxtest::TempDir pkg;
    std::filesystem::create_directories(pkg / "man/cat3");
    std::string page;
    for (int i = 0; i < 40; ++i) page += "text " + std::to_string(i) + "\n";
    page += "     steps  the number of turns\n";
    pkg.write("man/cat3/for_op.3", page);
    pkg.write("man/cat3/for_op:start.3", "start - where the loop begins\n");
    stdr_packages(pkg.path());
    unitptr icon = kind_icon("for_op");
    VyrFolderRow_ *stdr = VyrFindFolderByName("stdr");

    EXPECT_EQ(ManPageForIcon(nullptr, icon, stdr), 1);
    EXPECT_EQ(VyrLastManPageFile(), pkg / "man/cat3/for_op.3");

    EXPECT_EQ(ManPageForIcon("start", icon, stdr), 1);
    EXPECT_EQ(VyrLastManPageFile(), pkg / "man/cat3/for_op:start.3");

    EXPECT_EQ(ManPageForIcon("steps", icon, stdr), 1);
    EXPECT_EQ(VyrLastManPageFile(), pkg / "man/cat3/for_op.3");
    widget_t *w = page_widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->textstate->cyt, 40) << "the cursor is on the entry's line";

    /* no page at all: the alert, and the compiled kind still counts as handled */
    unitptr other = kind_icon("if_op");
    // The alert goes to stderr, which is captured around the call; the result is checked inside
    // the lambda because stderr_of returns the captured text.
    const std::string alert = ruxtest::stderr_of([&] { EXPECT_EQ(ManPageForIcon(nullptr, other, stdr), 1); });
    EXPECT_NE(alert.find("sorry - unable to read man page"), std::string::npos) << alert;
    EXPECT_NE(alert.find("if_op"), std::string::npos) << alert;
}

TEST_F(ManualPages, DialogHelpInInteractiveModeAndHtmlPagesGoToTheBrowser) {
    ruxtest::TempDir home;
    std::filesystem::create_directories(home / "man/cat3");
    std::filesystem::create_directories(home / "man/html3");
    home.write("man/cat3/topic.3", "topic - a page of the installation\n");
    home.write("man/cat3/for_op.3", "for_op\n");
    const std::string html = home.write("man/html3/for_op.html", "<p/>");
    // The installation directory is a global buffer. It is saved here and put back by the last
    // statement, so an early return from this test would leave later ones with the temporary path.
    const std::string saved = gacVyrHome;
    std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", home.path().c_str());

    VyrSetInteractiveMode(1);
    rux_do_help_cmd(0, "topic");
    EXPECT_EQ(VyrLastManPageFile(), home / "./man/cat3/topic.3"); /* "." is below the installation */
    EXPECT_STREQ(page_title(), "Manpage:");
    clear_diag();
    // An empty topic has no file to look for and is answered with a diagnostic; the diagnostics
    // were cleared first so that the text found must come from this call.
    rux_do_help_cmd(0, "");
    EXPECT_NE(diag().find("no filename available!"), std::string::npos) << diag();
    // The page from the first help command has to go, or the null check after the second command
    // could not tell whether that one opened anything.
    VyrSetManPage(nullptr, 0);
    VyrSetInteractiveMode(0);
    rux_do_help_cmd(0, "topic");
    EXPECT_EQ(guCurrentManPage, nullptr) << "no help command outside interactive mode";

    /* with the browser option a kind's HTML page goes to the browser */
    stdr_packages(home.path());
    ruxtest::ScopedEnv setting("VYR_BROWSER", browser(0).c_str());
    giNetscape = 1;
    // The same directory also holds man/cat3/for_op.3, so the null page below shows that the HTML
    // file was preferred and the text page not opened as well.
    EXPECT_EQ(ManPageForIcon(nullptr, kind_icon("for_op"), VyrFindFolderByName("stdr")), 1);
    EXPECT_EQ(browser_args(), "-remote\nopenFile(" + html + ")\n");
    EXPECT_EQ(guCurrentManPage, nullptr);
    std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", saved.c_str());
}

// Two versions of x carry different pages, and the newer one exists just in packed form. The page
// can be right only if versions are compared, the .gz name is accepted and the file is unpacked
// before the page is looked for.
TEST_F(ManualPages, ThePageOfADirectoryFolderIconIsTheOneKeptInItsNewestCircuit) {
    ruxtest::TempDir folder;
    std::filesystem::create_directories(folder / "circuits");
    folder.write("circuits/x.1.0.RUX", "#@MANPAGE\n# old page\n#@END\nBEGIN container {\n");
    folder.write("circuits/x.1.1.RUX", "#@MANPAGE\n# x - a kind kept as a circuit\n#@END\nBEGIN container {\n");
    // gzip replaces x.1.1.RUX by x.1.1.RUX.gz, so no plain copy of the newer version is left to be
    // read. The test needs gzip on the search path.
    ASSERT_EQ(std::system(("gzip -n " + folder / "circuits/x.1.1.RUX").c_str()), 0);
    folder.write("circuits/bare.RUX", "BEGIN container {\n");
    VyrFolderRow_ *row = VyrTakeNextFolderRow("tools");
    ASSERT_NE(row, nullptr);
    row->folder->path = rux_strdup(folder.path().c_str());

    ManPageForLoadableIcon("x", "tools");
    ASSERT_NE(guCurrentManPage, nullptr) << err() << diag();
    EXPECT_EQ(std::string(page_title()).rfind("ManPage:", 0), 0u);
    EXPECT_NE(page_text().find("x - a kind kept as a circuit"), std::string::npos) << page_text();

    // The two failures are reported in different ways: a circuit without a page gives an alert on
    // stderr, while an icon without a circuit gives a diagnostic. For "gone" the stderr text is
    // captured just to keep it out of the test's output.
    const std::string none = ruxtest::stderr_of([] { ManPageForLoadableIcon("bare", "tools"); });
    EXPECT_NE(none.find("sorry - no man page for bare"), std::string::npos) << none;
    clear_diag();
    ruxtest::stderr_of([] { ManPageForLoadableIcon("gone", "tools"); });
    EXPECT_NE(diag().find("cannot read definition for icon gone!"), std::string::npos) << diag();
    // The row stays in the global folder table after the test, so its path is freed and set to
    // null instead of naming a temporary directory that is about to vanish.
    std::free(row->folder->path);
    row->folder->path = nullptr;
}

// The rows fix the order of choice. With the option a given HTML name wins, then a text name that
// itself ends in .html, then the text name with .html added; so "notes" goes to the browser
// although a text file of that name exists. Without the option HTML files are ignored and only the
// plain text is shown.
TEST_F(ManualPages, InfoCommandSendsHtmlToTheBrowserOnlyWithTheBrowserOption) {
    const std::string html = dir_.write("notes.html", "<p>notes</p>");
    const std::string text = dir_.write("notes", "plain notes\n");
    ruxtest::ScopedEnv setting("VYR_BROWSER", browser(0).c_str());
    // The commands name their files relative to the current directory, while the browser is
    // expected to get the absolute path.
    work_in(dir_.path());
    struct Case {
        const char *what;
        int option;
        const char *text, *html;
        std::string args; /* what the browser got, "" when not started */
        const char *page; /* the page window's title, or null */
    } cases[] = {
        {"a text name ending .html is the HTML page", 1, "notes.html", nullptr,
         "-remote\nopenFile(" + html + ")\n", nullptr},
        {"without the option nothing is shown", 0, "notes.html", nullptr, "", nullptr},
        {"without the option the text is a page", 0, "notes", "notes.html", "", "Info:"},
        {"the text name with .html appended", 1, "notes", nullptr, "-remote\nopenFile(" + html + ")\n", nullptr},
        {"a given HTML name", 1, "nothing", "notes.html", "-remote\nopenFile(" + html + ")\n", nullptr},
    };
    for (const Case &c : cases) {
        // Page and argument file are cleared before each row, since a row that expects nothing
        // would otherwise find what the row before it left.
        VyrSetManPage(nullptr, 0);
        std::filesystem::remove(dir_ / "browser.args");
        giNetscape = c.option;
        VyrCmdInfo(c.text, c.html);
        EXPECT_EQ(browser_args(), c.args) << c.what;
        if (c.page) {
            EXPECT_STREQ(page_title(), c.page) << c.what;
        } else {
            EXPECT_EQ(guCurrentManPage, nullptr) << c.what;
        }
    }
}

TEST_F(ManualPages, ANotesInfoCommandHandsItsHtmlFileToTheBrowser) {
    const std::string html = dir_.write("about.html", "<p>about</p>");
    ruxtest::ScopedEnv setting("VYR_BROWSER", browser(0).c_str());
    work_in(dir_.path());
    giNetscape = 1;
    unitptr notes = annotation_unit(shown());
    VyrNoteRecord_ *r = VyrNoteRecordOf(notes);
    // The returned index tells ParseAnnotationCommands which annotation of the record to read.
    // Parsing finds one command, and VyrDoAnnotationCommands then carries it out; without the
    // parse there would be nothing to run.
    const int i = VyrAppendAnnotation(r, 50, 50, VYR_NOTE_COMMAND | VYR_NOTE_FRAMED, "@COMMAND about",
                                      "@INFO about.html");
    ASSERT_EQ(ParseAnnotationCommands(i, r), 1);
    VyrDoAnnotationCommands();
    EXPECT_EQ(browser_args(), "-remote\nopenFile(" + html + ")\n");
    EXPECT_EQ(guCurrentManPage, nullptr);
}

// Three kinds of failure are told apart: a browser that starts and exits with 1, a path that is
// refused before any start, and a browser setting that is missing or names no program.
TEST_F(ManualPages, ABrowserThatFailsOrAPathItCannotTakeFallsBackToTheText) {
    const std::string text = dir_.write("notes", "plain notes\n");
    dir_.write("odd),name.html", "<p/>");
    work_in(dir_.path());
    giNetscape = 1;
    {
        ruxtest::ScopedEnv setting("VYR_BROWSER", browser(1).c_str());
        VyrCmdInfo("notes", "notes.html");
        // The arguments prove that the browser was started, so the text page below is a reaction
        // to its exit status.
        EXPECT_NE(browser_args().find("openFile("), std::string::npos);
        EXPECT_STREQ(page_title(), "Info:");
    }
    VyrSetManPage(nullptr, 0);
    std::filesystem::remove(dir_ / "browser.args");
    {
        ruxtest::ScopedEnv setting("VYR_BROWSER", browser(0).c_str());
        clear_diag();
        // The path is sent inside openFile(...), where a ")" would end the argument and a ","
        // would begin another. Such a name is therefore refused with a diagnostic, and the stub
        // leaves no argument file.
        EXPECT_EQ(VyrDisplayHTMLManPage((dir_ / "odd),name.html").c_str()), 0);
        EXPECT_EQ(browser_args(), "") << "not started";
        EXPECT_NE(diag().find("holds \")\" or \",\""), std::string::npos) << diag();
    }
    {
        // A null value leaves the variable unset, and the diagnostic names it. The inner setting
        // then points to a program that does not exist, which must give 0 as well.
        ruxtest::ScopedEnv setting("VYR_BROWSER", nullptr);
        clear_diag();
        EXPECT_EQ(VyrDisplayHTMLManPage((dir_ / "notes").c_str()), 0);
        EXPECT_NE(diag().find("VYR_BROWSER"), std::string::npos) << diag();
        ruxtest::ScopedEnv missing("VYR_BROWSER", (dir_ / "no-such-browser").c_str());
        EXPECT_EQ(VyrDisplayHTMLManPage((dir_ / "notes").c_str()), 0);
    }
}

TEST_F(ManualPages, FindFileTakesRelativeDirectoriesBelowTheInstallation) {
    ruxtest::TempDir home, other;
    std::filesystem::create_directories(home / "pkg/man/cat3");
    std::filesystem::create_directories(other / "man/cat3");
    home.write("pkg/man/cat3/a.3", "a");
    other.write("man/cat3/a.3", "a");
    other.write("man/cat3/b.3", "b");
    const std::string saved = gacVyrHome;
    std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", home.path().c_str());
    auto found = [](const std::string &name, const std::string &dirs) {
        // The result is malloc'd or null; null becomes an empty string, so "not found" can be
        // compared like a path.
        char *f = VyrFindFile(name.c_str(), ".3", dirs.c_str(), "man/cat3");
        std::string s = f ? f : "";
        std::free(f);
        return s;
    };
    // The trailing slash of "pkg/" must not be doubled in the result. Both directories hold a.3,
    // so this line and the next, with the list turned round, show that the first match in list
    // order wins.
    EXPECT_EQ(found("a", "pkg/:" + other.path()), home / "pkg/man/cat3/a.3");
    EXPECT_EQ(found("a", other.path() + ":pkg"), other / "man/cat3/a.3");
    EXPECT_EQ(found("b", "pkg:" + other.path()), other / "man/cat3/b.3");
    EXPECT_EQ(found("c", "pkg:" + other.path()), "");
    std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", saved.c_str());
}

/* The page window as the user meets it: shown, then ended by a click on Ok. */
class ManualPageWindow : public vyrtest::DialogDriver {
protected:
    static widget_t *text_widget() {
        window_t *r = guCurrentManPage ? rux_window_record(guCurrentManPage->first) : nullptr;
        for (widget_t *w = r ? r->widgets : nullptr; w; w = w->older)
            if (w->type == 'm') return w;
        return nullptr;
    }
    void TearDown() override {
        VyrSetManPage(nullptr, 0);
        DialogDriver::TearDown();
    }
    /* The pointer to a point of the window, in its pixels from the lower left. */
    void move_into(unitptr dialog, int x, int y) {
        // X counts rows from the top, the widgets from the bottom, hence the flip: in a window 200
        // pixels high, y = 0 becomes row 199. The point is then translated to the root window,
        // because XTest moves the pointer in screen coordinates.
        const Window xw = rux_XWindow_of(rux_window_record(dialog)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), x, a.height - 1 - y, &sx, &sy, &child);
        XTestFakeMotionEvent(probe(), -1, sx, sy, 0);
        XSync(probe(), False);
        // XSync only ensures that the server has handled the motion; the pause gives the program
        // time to receive the enter event that follows from it.
        sleep_ms(100);
    }
    ruxtest::TempDir dir_;
};

TEST_F(ManualPageWindow, AClickOnOkEndsThePageAndItsHeightIsKeptForTheNext) {
    RUX_ALONE_IN_PROCESS(); /* pointer and page windows as a fresh process has them */
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += "line " + std::to_string(i) + "\n";
    const std::string file = dir_.write("long.3", lines), short_page = dir_.write("short.3", "one\ntwo\n");
    // With no kept height the page picks its own: the 50 lines are cut to a window of 30 rows.
    giCurrentManPageHeight = 0;
    ASSERT_EQ(VyrDisplayNroffManPage(file.c_str(), "Manpage:"), 1);
    ASSERT_NE(guCurrentManPage, nullptr);
    EXPECT_EQ(text_widget()->textstate->vrows, 30);
    unitptr dialog = guCurrentManPage->first;
    // The pointer can be placed by window coordinates only once the window is mapped at its final
    // position.
    until_viewable(dialog);
    const widget_t *ok = get_labelled_button("Ok", dialog);
    ASSERT_NE(ok, nullptr);
    /* the pointer enters the page: its loop runs until Ok */
    move_into(dialog, ok->x1 + 40, ok->y2 + 60);
    std::string shown_while_running;
    vyrtest::gPasses = 0;
    // The user's part runs beside this thread and must be started before the loop below, since
    // VyrExecManPage stays inside the page's own loop until input ends it. settle() waits until
    // that loop is idle, so the text is read while nothing changes it.
    auto user = start([&] {
        settle(); /* the page's loop waits for input */
        shown_while_running = vyrtest::DialogDriver::mktext_of(text_widget());
        move_into(dialog, (ok->x1 + ok->x2) / 2, (ok->y1 + ok->y2) / 2);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        return 0;
    });
    // The page is ended by its pointer becoming null. The limit of 1000 passes, with 20 ms of
    // sleep each, keeps a lost click from repeating the loop forever.
    for (int i = 0; i < 1000 && guCurrentManPage; ++i) {
        VyrExecManPage(); /* as the main loop does for each event of the page's window */
        sleep_ms(20);
    }
    // The other thread writes shown_while_running, so it has to finish before the text is
    // compared.
    await(user, "the click on Ok");
    EXPECT_EQ(shown_while_running.rfind("line 0\nline 1\n", 0), 0u) << shown_while_running;
    EXPECT_EQ(guCurrentManPage, nullptr);
    const VyrIconWdw_ &row = gasIconWdw[VYR_CLIPBOARD_ROW];
    EXPECT_EQ(row.visible, 0);
    EXPECT_EQ(row.icon, nullptr);
    EXPECT_EQ(row.window, -999);
    // The height is kept as a negative row count: a page closed with 30 rows visible leaves -30.
    EXPECT_EQ(giCurrentManPageHeight, -30);

    // A kept -12 gives the next long page 12 rows. The page of two lines still gets just 2, as the
    // kept height is an upper limit and not a fixed size.
    giCurrentManPageHeight = -12;
    ASSERT_EQ(VyrDisplayNroffManPage(file.c_str(), "Manpage:"), 1);
    EXPECT_EQ(text_widget()->textstate->vrows, 12);
    ASSERT_EQ(VyrDisplayNroffManPage(short_page.c_str(), "Manpage:"), 1);
    EXPECT_EQ(text_widget()->textstate->vrows, 2);
    VyrSetManPage(nullptr, 0);
    EXPECT_EQ(giCurrentManPageHeight, -12) << "a page shorter than its window sets no height";
}

} // namespace

/* The help and example buttons of every unit kind of the compiled-in and the plug-in folders: the text page in the page window, the HTML page handed to the browser, the example loaded into a free circuit buffer with its note and run with Step, and the examples being the editor's own saves. */
#include "dialog_driver.h" /* GoogleTest and XTest before the rest */
#include "load_save_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "circuit_files.h"
#include "file_fixtures.h"
#include "folders.h"
#include "main_loop.h"
#include "manual_pages.h"
#include "plugin_folder.h"
#include "stream_capture.h"
#include "units/rpc_fixture.h"
#include "vyrrpc_unit.h"

namespace {

namespace fs = std::filesystem;

/* The sources of the examples, one directory per folder. */
const fs::path kExampleSources = fs::path(RUX_SOURCE_DIR) / "man/examples";

/* Kinds that have no example circuit yet: their example button does
 * nothing. A new example takes its kind off this list. */
const std::set<std::string> kWithoutExample = {
    "cast",
};

/* One unit kind: its folder, the name its page and example go by, its
 * definition and the directory its folder's pages are made in. */
struct Kind {
    std::string folder, name;
    VyrFolderRow_ *row;
    RuxIconDef_ *def;
    fs::path packages;
};

std::string read(const fs::path &path) { return ruxtest::read_file(path.string()); }

/* A circuit file without the serial numbers of its data blocks, which
 * count on through a run. */
std::string without_serials(const std::string &text) {
    static const std::regex serial("((BeginOfUnit|EndOfUnit): ?[A-Za-z_0-9]+)#[0-9]+");
    return std::regex_replace(text, serial, "$1#");
}

/* Kinds whose example makes its unit on a unit server. */
const std::set<std::string> kRemoteExamples = {"rux_rpc"};

/* The test unit server on 127.0.0.1 under a program number of this run,
 * made the editor's default unit server while it lives: the remote
 * examples' units are made there. Not up without a port mapper. */
class ExampleUnitServer {
public:
    ExampleUnitServer() {
        if (!ruxtest::ensure_rpcbind()) return;
        program_ = ruxtest::own_program_number();
        old_program_ = rpc_portnum(static_cast<long>(program_));
        old_host_ = VyrRpcServerHost();
        VyrSetRpcServerHost("127.0.0.1");
        rux_set_pulse_daemon(nullptr);
        const std::string log = dir_.path() + "/server.log";
        server_ = std::make_unique<ruxtest::FixtureServer>(
            RUX_UNIT_SERVER, std::vector<std::string>{std::to_string(program_), log}, log);
        up_ = server_->ready();
    }
    ~ExampleUnitServer() {
        if (!program_) return;
        server_.reset();
        pmap_unset(program_, 1);
        rpc_portnum(old_program_);
        VyrSetRpcServerHost(old_host_.c_str());
    }
    ExampleUnitServer(const ExampleUnitServer &) = delete;
    ExampleUnitServer &operator=(const ExampleUnitServer &) = delete;
    bool up() const { return up_; }

private:
    ruxtest::TempDir dir_;
    std::unique_ptr<ruxtest::FixtureServer> server_;
    unsigned long program_ = 0;
    long old_program_ = 0;
    std::string old_host_;
    bool up_ = false;
};

class UnitKindHelp : public vyrtest::LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        saved_home_ = gacVyrHome;
        std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", RUX_BUILD_DIR);
        for (const char *name : {"stdr", "misc", "screen"}) {
            VyrFolder_ *f = VyrFindFolderByName(name)->folder;
            std::free(f->package_path);
            f->package_path = rux_strdup(RUX_BUILD_DIR);
        }
        std::vector<std::string> plugins = {"woxutil", "wordcut", "tcl"};
#ifdef VYR_VTK_FOLDER
        plugins.push_back("vtk");
#endif
        for (const std::string &p : plugins)
            ASSERT_EQ(VyrAddDynamicFolder(vyrtest::plugin_folder_path(p).c_str(), p.c_str()), 1) << p;
        giNetscape = 0;
        VyrSetManPage(nullptr, 0);
        holder_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    }
    void TearDown() override {
        VyrSetManPage(nullptr, 0);
        /* the icons go first: they use the objects' definitions */
        remove_unit(holder_);
        for (int n = VYR_CIRCUITS - 1; n >= 0; --n) {
            VyrSetCurrentCircuit(n);
            VyrCmdClear(1);
        }
        for (int i = NUMICONFOLDERS - 1; i >= 0; --i)
            if (gasFolders[i].folder && gasFolders[i].folder->handle)
                VyrAppendOrWithdrawFolder((std::string("-") + gasFolders[i].name).c_str());
        giNetscape = 0;
        std::snprintf(gacVyrHome, sizeof gacVyrHome, "%s", saved_home_.c_str());
        LoadSaveTest::TearDown();
    }

    /* Every kind of the folders, each name once (two icons may share a
     * class and so a page). */
    std::vector<Kind> kinds() const {
        std::vector<Kind> all;
        std::set<std::string> seen;
        for (int i = 0; i < NUMICONFOLDERS; ++i) {
            VyrFolderRow_ *row = &gasFolders[i];
            const std::string folder = row->name ? row->name : "";
            static const std::set<std::string> shipped = {"stdr", "misc", "screen", "woxutil", "wordcut", "tcl", "vtk"};
            if (!shipped.count(folder)) continue; /* the fixture's own folder */
            for (VyrIconEntry_ *e = row->first; e && e->def; e = e->next) {
                const char *cls = e->def->class_name;
                const std::string name = cls && *cls ? cls : e->icon;
                if (!seen.insert(name).second) continue;
                /* the build directory is the installation directory and the
                 * one above the plug-ins' objects */
                all.push_back({folder, name, row, e->def, fs::path(RUX_BUILD_DIR)});
            }
        }
        return all;
    }
    /* An icon of the kind, as the folder window shows it. */
    unitptr icon_of(const Kind &k) {
        unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), holder_);
        VyrIconRecord(icon)->def = k.def;
        ++k.def->rt->refs; /* as an icon made from its kind counts it */
        return icon;
    }
    static std::string page_title() {
        window_t *r = guCurrentManPage ? rux_window_record(guCurrentManPage->first) : nullptr;
        return r && r->name ? r->name : "";
    }
    /* A browser stub that writes its arguments, one a line, beside it. */
    std::string browser() {
        const std::string stub = dir_.write("browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        ::chmod(stub.c_str(), 0755);
        return stub;
    }
    /* The texts of the notes of the displayed circuit. */
    static std::string notes_shown() {
        std::string texts;
        for (unitptr u = shown() ? shown()->first : nullptr; u; u = u->succ) {
            VyrNoteRecord_ *r = VyrIsAnnotationUnit(u) ? VyrNoteRecordOf(u) : nullptr;
            for (int i = 0; r && i < r->n; ++i) texts += std::string(r->text[i] ? r->text[i] : "") + "\n";
        }
        return texts;
    }
    /* What Step printed on standard output. */
    static std::string step_output() {
        std::fflush(stdout);
        char name[] = "/dev/shm/step_outputXXXXXX";
        const int fd = mkstemp(name);
        const int saved = dup(1);
        dup2(fd, 1);
        VyrCmdStep(nullptr);
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(fd);
        const std::string text = read(name);
        unlink(name);
        return text;
    }

    std::string saved_home_;
    unitptr holder_ = nullptr;
};

TEST_F(UnitKindHelp, EveryKindShowsItsTextPageAndHandsItsHtmlPageToTheBrowser) {
    const std::vector<Kind> all = kinds();
#ifdef VYR_VTK_FOLDER
    EXPECT_EQ(all.size(), 75u) << "54 compiled-in kinds (two icons share switch_input), 21 of plug-ins";
#endif
    VyrRegisterManpages(gacVyrHome);
    ruxtest::ScopedEnv setting("VYR_BROWSER", browser().c_str());
    for (const Kind &k : all) {
        SCOPED_TRACE(k.folder + "/" + k.name);
        EXPECT_TRUE(k.def->rt && (k.def->rt->flags & VYR_DEF_MANPAGE)) << "the folder window marks the page";
        unitptr icon = icon_of(k);
        giNetscape = 0;
        EXPECT_EQ(ManPageForIcon(nullptr, icon, k.row), 1);
        EXPECT_EQ(page_title(), "Manpage:");
        const fs::path text = k.packages / "man/cat3" / (k.name + ".3");
        EXPECT_EQ(VyrLastManPageFile(), text.string());
        const std::string page = read(text);
        EXPECT_EQ(page.rfind(k.name + "(3)", 0), 0u) << page.substr(0, 80);
        for (const char *section : {"\nNAME\n", "\nDESCRIPTION\n", "\nCREATION\n", "\nFIELDS\n", "\nUSAGE\n"})
            EXPECT_NE(page.find(section), std::string::npos) << section;
        /* a kind with an example says so on its page, naming the file
         * (the text page may break the line before it) */
        if (fs::exists(kExampleSources / k.folder / (k.name + ".RUX"))) {
            const size_t at = page.find("\nEXAMPLE\n");
            EXPECT_NE(at, std::string::npos) << "no EXAMPLE section";
            if (at != std::string::npos) {
                EXPECT_NE(page.find(k.name + ".RUX", at), std::string::npos) << page.substr(at);
            }
        }

        giNetscape = 1;
        fs::remove(dir_ / "browser.args");
        EXPECT_EQ(ManPageForIcon(nullptr, icon, k.row), 1);
        const fs::path html = k.packages / "man/html3" / (k.name + ".html");
        EXPECT_EQ(read(dir_ / "browser.args"), "-remote\nopenFile(" + html.string() + ")\n");
        EXPECT_NE(read(html).find("<h2>DESCRIPTION</h2>"), std::string::npos);
    }
}

TEST_F(UnitKindHelp, EveryExampleLoadsIntoAFreeBufferShowsItsNoteAndPrintsItsOutputWithStep) {
    VyrRegisterExamples(gacVyrHome);
    /* the examples that write files write them into a scratch directory */
    ruxtest::TempDir scratch;
    struct Back {
        fs::path to = fs::current_path();
        ~Back() { fs::current_path(to); }
    } back;
    fs::current_path(scratch.path());
    const ExampleUnitServer server;
    std::set<std::string> missing;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.folder + "/" + k.name);
        if (kRemoteExamples.count(k.name) && !server.up()) {
            std::printf("no port mapper on 127.0.0.1: the example of %s is not run\n", k.name.c_str());
            continue;
        }
        unitptr icon = icon_of(k);
        const fs::path source = kExampleSources / k.folder / (k.name + ".RUX");
        const bool has_example = fs::exists(source);
        EXPECT_EQ(k.def->rt && (k.def->rt->flags & VYR_DEF_EXAMPLE) != 0, has_example);
        /* the circuit shown before is kept in its buffer */
        ASSERT_EQ(load(dir_.write("boxes.RUX", vyrtest::three_boxes_circuit())), 1);
        const int before = giCurrentCircuit;
        VyrLoadExampleFor(icon, k.row);
        if (!has_example) {
            missing.insert(k.name);
            EXPECT_EQ(giCurrentCircuit, before) << "no example: the button does nothing";
            EXPECT_EQ(notes_shown(), "");
            continue;
        }
        EXPECT_NE(giCurrentCircuit, before) << "a free buffer takes the example";
        EXPECT_EQ(fs::path(gasCircuit[giCurrentCircuit].example_dir), k.packages / "man/examples");
        EXPECT_NE(notes_shown(), "") << "the example's note says what to look at";
        EXPECT_EQ(step_output(), read(kExampleSources / k.folder / (k.name + ".expected")));
        /* the buffers are cleared for the next kind */
        for (int n = VYR_CIRCUITS - 1; n >= 0; --n) {
            VyrSetCurrentCircuit(n);
            VyrCmdClear(1);
        }
    }
    std::vector<std::string> made, lost;
    std::set_difference(kWithoutExample.begin(), kWithoutExample.end(), missing.begin(), missing.end(),
                        std::back_inserter(made));
    std::set_difference(missing.begin(), missing.end(), kWithoutExample.begin(), kWithoutExample.end(),
                        std::back_inserter(lost));
    EXPECT_EQ(made, std::vector<std::string>{}) << "kinds with an example now, still listed as without";
    EXPECT_EQ(lost, std::vector<std::string>{}) << "kinds without an example, not listed";
}

TEST_F(UnitKindHelp, TheExamplesAreTheEditorsOwnSaves) {
    /* VYR_RESAVE_EXAMPLES=1 writes the editor's save back over the source */
    const bool resave = std::getenv("VYR_RESAVE_EXAMPLES") != nullptr;
    int count = 0;
    const ExampleUnitServer server;
    for (const auto &entry : fs::recursive_directory_iterator(kExampleSources)) {
        if (entry.path().extension() != ".RUX") continue;
        SCOPED_TRACE(entry.path().string());
        if (kRemoteExamples.count(entry.path().stem().string()) && !server.up()) {
            std::printf("no port mapper on 127.0.0.1: %s is not loaded\n", entry.path().c_str());
            continue;
        }
        ++count;
        for (int n = VYR_CIRCUITS - 1; n >= 0; --n) {
            VyrSetCurrentCircuit(n);
            VyrCmdClear(1);
        }
        ASSERT_EQ(load(entry.path().string()), 1);
        const std::string copy = dir_ / entry.path().filename().string();
        ASSERT_EQ(save(copy, 2), 1); /* the circuit and its window positions */
        /* the test opened the plug-in folders by their paths, an example
         * names them by their file names alone */
        std::string saved = read(copy);
        const std::string plugins = std::string(VYR_PLUGIN_FOLDERS) + "/";
        for (size_t at; (at = saved.find(plugins)) != std::string::npos;) saved.erase(at, plugins.size());
        if (resave) std::ofstream(entry.path(), std::ios::binary) << saved;
        EXPECT_EQ(without_serials(saved), without_serials(read(entry.path())))
            << "saved again by the editor, the file is the same";
    }
    EXPECT_GT(count, 0);
}

/* Run with the leak checker: a plug-in folder's kinds whose icons were
 * placed (their ids claimed per circuit buffer) give back what their
 * records hold when the folder is withdrawn at the end of the test. */
TEST_F(UnitKindHelp, APluginFoldersKindsLeaveNothingBehindWhenItIsWithdrawn) {
    for (const char *example : {"woxutil/hsv2rgb.RUX", "woxutil/trans_form.RUX", "wordcut/split_op.RUX"}) {
        SCOPED_TRACE(example);
        ASSERT_EQ(load((kExampleSources / example).string()), 1);
        EXPECT_NE(step_output(), "");
        VyrCmdClear(1);
    }
}

TEST_F(UnitKindHelp, ACompressedExampleLoadsAndOneThatCannotBeOpenedGivesTheAlert) {
    ruxtest::TempDir pkg;
    fs::create_directories(pkg / "man/examples");
    const std::vector<Kind> all = kinds();
    const auto found = std::find_if(all.begin(), all.end(), [](const Kind &k) { return k.name == "for_op"; });
    ASSERT_NE(found, all.end());
    const Kind &for_op = *found;
    VyrFolder_ *f = for_op.row->folder;
    std::free(f->package_path);
    f->package_path = rux_strdup(pkg.path().c_str());
    unitptr icon = icon_of(for_op);

    /* compressed: found as for_op.RUX.gz and read through the decompressor */
    const std::string plain = read(kExampleSources / "stdr/for_op.RUX");
    pkg.write("man/examples/for_op.RUX", plain);
    ASSERT_EQ(std::system(("gzip -f " + (pkg / "man/examples/for_op.RUX")).c_str()), 0);
    VyrLoadExampleFor(icon, for_op.row);
    EXPECT_NE(notes_shown(), "");
    EXPECT_EQ(step_output(), read(kExampleSources / "stdr/for_op.expected"));

    /* a name that is there but cannot be read as a file */
    fs::remove(pkg / "man/examples/for_op.RUX.gz");
    fs::create_directories(pkg / "man/examples/for_op.RUX");
    VyrSetCurrentCircuit(2);
    const int before = giCurrentCircuit;
    const std::string shown_before = dump(shown());
    err().clear();
    const std::string alert = ruxtest::stderr_of([&] { VyrLoadExampleFor(icon, for_op.row); });
    const std::string said = alert + err();
    EXPECT_NE(said.find("Unable to load example"), std::string::npos) << said;
    EXPECT_NE(said.find((pkg / "man/examples/for_op.RUX") + "[.gz]"), std::string::npos) << said;
    EXPECT_EQ(giCurrentCircuit, before);
    EXPECT_EQ(dump(shown()), shown_before) << "nothing changes";
}

} // namespace

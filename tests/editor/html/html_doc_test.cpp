/* The Html command: names and escaping, text pages filtered from their source files, the log, obsolete files, PNG pictures, and whole runs on a three-icon circuit shown in the circuit window of the test's Xvfb. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "file_fixtures.h"
#include "html/html_doc.h"
#include "icon_forms/icon_info.h"
#include "program/main_loop.h"
#include "stream_capture.h"
#include "unit_fixture.h"

namespace {

namespace fs = std::filesystem;
using ruxtest::read_file;

bool exists(const std::string &path) { return fs::exists(path); }

/* "$VYRHOME" names the fixture installation for one scope. */
class ScopedHome {
public:
    // The old value is copied into old_ before the redefinition, so the destructor does not depend
    // on the returned pointer. had_ tells a name that was undefined from one defined as an empty
    // string.
    explicit ScopedHome(const char *home) {
        if (const char *old = rux_exists_filename_substitution("$VYRHOME")) old_ = old, had_ = true;
        rux_define_filename_substitution("$VYRHOME", home);
    }
    // Scopes nest: in MissingSourceIsCopiedFromTheTemplate the inner object goes first and puts
    // the fixture path back, then the outer one restores what stood before the test. Without an
    // earlier value null is passed, not the empty old_.
    ~ScopedHome() { rux_define_filename_substitution("$VYRHOME", had_ ? old_.c_str() : nullptr); }

private:
    std::string old_;
    bool had_ = false;
};

// Counts without overlap, since the search resumes behind the match: "aa" occurs twice in "aaaa".
// part must not be empty, or the search would resume at the same place and not end.
size_t count_of(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

/* The rows of one table of a written section, each "<tr ...>...</tr>". */
std::vector<std::string> rows_of(const std::string &page) {
    std::vector<std::string> rows;
    // The blank in "<tr " is part of the match, so bare "<tr>" rows, as in the index page, are not
    // collected. A row is cut just before its "</tr>"; without a closing tag it runs to the end of
    // the page.
    for (size_t at = page.find("<tr "); at != std::string::npos; at = page.find("<tr ", at + 1))
        rows.push_back(page.substr(at, page.find("</tr>", at) - at));
    return rows;
}

/* An icon tree without windows: the root icon over a container, icons of
 * primitive units inside it. */
class HtmlPages : public ruxtest::UnitTest {
protected:
    // circuit_ is the container whose content is documented, and root_ is its icon inside
    // guIconRoot. The label "top" and id 1 together give the base name "top-1" that the expected
    // links and file names use.
    void SetUp() override {
        UnitTest::SetUp();
        guIconRoot = void_unit(0, 0, ROOT);
        circuit_ = void_unit(0, 0, ROOT);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
        label(circuit_, "top");
        VyrIconRecord(root_)->id = 1;
        guRootIcon = root_;
        fs::create_directories(dir_ / "auto");
        fs::create_directories(dir_ / "html");
    }
    // root_ lies in guIconRoot and therefore goes first. The two globals are cleared so that no
    // later test meets pointers to removed units.
    void TearDown() override {
        RemoveUnit(root_);
        remove_unit(guIconRoot);
        guIconRoot = guRootIcon = nullptr;
        UnitTest::TearDown();
    }
    // Makes a pair: the unit inside circuit_ and its icon inside root_. Name and id form the file
    // name, as in "gain-5", so two icons with the same name need different ids to keep their files
    // apart.
    unitptr add(std::initializer_list<const char *> ins, std::initializer_list<const char *> outs, int id,
                const char *name = "gain") {
        unitptr u = unit(ins, outs, circuit_);
        label(u, name);
        unitptr icon = icon_unit(10, 10, nullptr, nullptr, nullptr, u, root_);
        VyrIconRecord(icon)->id = id;
        return icon;
    }
    /* The text page of an icon written from the given source. */
    std::string page_from(const std::string &source, unitptr icon, const char *author = "") {
        // The source is written to html/ first, so the command finds it there and has no need of
        // the template. A second call for the same icon replaces source and page.
        char base[200];
        BaseNameForIcon(base, '-', icon);
        dir_.write(std::string("html/") + base + ".html", source);
        // EXPECT, because the ASSERT macros return without a value and cannot stand in a function
        // that returns a string.
        EXPECT_EQ(UpdateMainDocumentationFile(dir_.path().c_str(), base, "Jan 01 2027 10:00\n", "1.0", author,
                                              VYR_HTML_BG, icon),
                  1);
        return read_file(dir_ / (std::string("auto/") + base + "-main.html"));
    }

    ruxtest::TempDir dir_;
    unitptr circuit_ = nullptr, root_ = nullptr;
};

// Without a name of its own an icon is called after its unit's label plus its id. A name in the
// icon record takes precedence and gets neither separator nor id.
TEST_F(HtmlPages, NamesOfIconsForFilesAndPages) {
    unitptr plain = add({"s1"}, {"s1"}, 3, "for_op");
    unitptr prim = add({"s1"}, {"s1"}, 2);
    // The number behind "PRIM_" differs from unit to unit, so the class name expected below has
    // the fixed ending "unit" in its place.
    std::snprintf(VyrUnitOfIcon(prim)->name, RUX_NAME_LEN, "PRIM_#7");
    unitptr named = add({"s1"}, {"s1"}, 4, "gain");
    // In the file name blanks become underscores, while angle brackets and parentheses drop out:
    // "my <gain> (x)" gives "my_gain_x".
    VyrIconRecord(named)->name = rux_strdup("my <gain> (x)");
    char b[200];
    EXPECT_STREQ(ClassNameOfIcon(plain), "for_op");
    EXPECT_STREQ(BaseNameForIcon(b, '-', plain), "for_op-3");
    EXPECT_STREQ(ClassNameOfIcon(prim), "PRIM_unit");
    EXPECT_STREQ(BaseNameForIcon(b, '!', named), "my_gain_x");
    // A label of blanks counts as no label, so the page shows "Unnamed".
    std::snprintf(VyrIconRecord(plain)->label, VYR_LABEL_LEN, "  ");
    EXPECT_STREQ(MakeDisplayedName(b, plain), "Unnamed");
    /* names that would leave the directory make no file names */
    EXPECT_TRUE(vyr::html::safe_base("for_op-3"));
    // A slash, a dot, a blank and an empty name are each enough for a refusal.
    for (const char *bad : {"../x-1", "a/b-1", "a.b-1", "a b-1", ""}) EXPECT_FALSE(vyr::html::safe_base(bad)) << bad;
    // With this label the base would be "x.y-3". The dot makes file_base() answer with an empty
    // string and a message, so callers have to test for empty before they build a path.
    label(VyrUnitOfIcon(plain), "x.y");
    EXPECT_EQ(vyr::html::file_base(plain), "");
    EXPECT_NE(diag().find("makes no file name"), std::string::npos);
}

// The second case holds Latin-1 bytes, one per letter, not UTF-8. The two cases with a newline
// differ only in the flag: 1 turns it into "<br>", 0 leaves it alone.
TEST_F(HtmlPages, EscapingOfSpecialsAndLatinLetters) {
    struct Case {
        const char *text;
        int breaks;
        const char *html;
    } cases[] = {
        {"a<b>&\"c\"", 0, "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"\xFC\xF6\xE4\xDC\xD6\xC4\xDF", 0, "&uuml;&ouml;&auml;&Uuml;&Ouml;&Auml;&szlig;"},
        {"one\ntwo", 1, "one<br>two"},
        {"one\ntwo", 0, "one\ntwo"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        // The result is allocated for the caller and released with std::free, also for the empty
        // text. Null input gives null, checked after the loop.
        char *h = VyrStrToHTMLStr(c.text, c.breaks);
        EXPECT_STREQ(h, c.html) << c.text;
        std::free(h);
    }
    EXPECT_EQ(VyrStrToHTMLStr(nullptr, 0), nullptr);
}

// Rows are counted through both tables: inputs "s1" and "f3" are rows 0 and 1, the three outputs
// rows 2 to 4. INP and OUT numbers start at 0 in their own table, so OUT1 is row 2 + 1 = 3,
// whereas a plain number such as 3 counts through both.
TEST_F(HtmlPages, RowTokensFillTheInterfaceTables) {
    unitptr icon = add({"s1", "f3"}, {"t80", "<F>", "i2"}, 5);
    struct Case {
        const char *rows;      /* the row tokens behind the section token   */
        size_t row;            /* the row of both tables counted together   */
        const char *expected;  /* what that row shows                       */
        const char *absent;    /* what no row shows                         */
    } cases[] = {
        {"$[OUT1:TEXT]second output\n$[END]", 3, "second output", "$[OUT1"},
        {"$[3:TEXT]plain three\n$[END]", 3, "plain three", "$[3"},
        {"$[INP1:TAG]my tag $[0:TEXT]zero\n$[END]", 1, "my tag", "$[INP1"},
        {"\n\n  $[INP7:TEXT]no such row $[OUT2:TEXT]last\n$[END]", 4, "last", "no such row"},
    };
    for (const Case &c : cases) {
        // The rows start on the line of the section token, and " after" follows $[END] on the same
        // line. Both must work: the tokens vanish, the text behind them stays.
        const std::string page = page_from(std::string("A $[SECTION:INTERFACE]") + c.rows + " after\n", icon);
        const std::vector<std::string> rows = rows_of(page);
        ASSERT_EQ(rows.size(), 5u) << c.rows;
        EXPECT_NE(rows[c.row].find(c.expected), std::string::npos) << c.rows << "\n" << rows[c.row];
        // The text must land in one row and not be repeated in the others. For INP7, which matches
        // none of the two inputs, the text is dropped altogether.
        for (size_t k = 1; k < rows.size(); ++k) {
            if (k == c.row) continue;
            EXPECT_EQ(rows[k].find(c.expected), std::string::npos) << c.rows << " row " << k;
        }
        EXPECT_EQ(page.find("$[END]"), std::string::npos) << c.rows;
        EXPECT_EQ(page.find(c.absent), std::string::npos) << c.rows;
        EXPECT_NE(page.find(" after"), std::string::npos) << c.rows;
    }
    // A section without row tokens still lists all five fields, with "[No description]" as text.
    // The type cell is built from the field: "t80" shows as string [80], "<F>" as dyn float*, "f3"
    // as float with length 3.
    const std::string page = page_from("$[SECTION:INTERFACE]\n$[END]\n", icon);
    const std::vector<std::string> rows = rows_of(page);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "<tr valign=\"top\"><td width=\"7%\"><b>INP</b></td><td width=\"3%\">0</td>"
                       "<td width=\"15%\">scalar [1]\n</td><td >[No description]</td>");
    EXPECT_NE(rows[1].find("<td >1</td><td >float  [3]\n</td>"), std::string::npos);
    // The table's name stands in its first row: INP in row 0, OUT in row 2, where the outputs
    // begin.
    EXPECT_NE(rows[2].find("<b>OUT</b>"), std::string::npos);
    EXPECT_NE(rows[2].find("string [80]"), std::string::npos);
    EXPECT_NE(rows[3].find("<td width=\"15%\">dyn float*</td>"), std::string::npos);
    EXPECT_NE(page.find("<h3><a NAME=\"INTERFACE\"></a><font face=\"Arial,Helvetica\">INTERFACE</font></h3>"),
              std::string::npos);
}

// A token is replaced at its first place in a line, so the second $[CLASS] of the first line
// survives. Templates have to put a repeated token on a line of its own.
TEST_F(HtmlPages, PlaceholdersAreReplacedOncePerLine) {
    unitptr icon = add({"s1"}, {"s1"}, 6);
    const std::string page =
        page_from("$[CLASS] and $[CLASS]\n[$[BYAUTHOR]] $[VERSION]\n$[UP]\n$[EDIT]\n$[SECTION:PARAMETERS]x\n", icon,
                  "<b>");
    // The author is escaped and gets "by " in front; the brackets around the token belong to the
    // source text and stay.
    EXPECT_NE(page.find("gain and $[CLASS]\n"), std::string::npos) << page;
    EXPECT_NE(page.find("[by &lt;b&gt;] 1.0\n"), std::string::npos) << page;
    // The icon lies in root_, so Up leads to the pages of "top-1".
    EXPECT_NE(page.find("[<a href=\"javascript:TwoFrames('top-1-wrapper.html','UPPER','top-1-main.html','LOWER')\">Up</a>]"),
              std::string::npos)
        << page;
    // Pages lie in auto/ and their sources in html/, hence the step up in the edit link.
    EXPECT_NE(page.find("(<a href=\"../html/gain-6.html\" target=\"_new\">edit</a>)\n"), std::string::npos);
    /* no variables: the parameters section writes nothing, the text goes on */
    EXPECT_EQ(page.find("PARAMETERS"), std::string::npos);
    EXPECT_NE(page.find("x\n"), std::string::npos);
    // An empty author takes the word "by" away too, leaving just the brackets of the source.
    const std::string anonymous = page_from("[$[BYAUTHOR]]\n", icon, "");
    EXPECT_NE(anonymous.find("[]"), std::string::npos);
    /* a replacement that would pass the line limit is refused, the line kept */
    const std::string long_line = std::string(VYR_HTML_LINE_MAX - 30, 'x') + "$[PATH]\n";
    const std::string kept = page_from(long_line, icon);
    EXPECT_NE(kept.find("$[PATH]"), std::string::npos);
    EXPECT_NE(diag().find("cannot replace token \"$[PATH]\""), std::string::npos);
}

// For a base without a source the template below $VYRHOME is copied to html/ and then filtered
// into auto/. The copy must equal the template byte for byte: its tokens stay in the source and
// are filled anew at the next run.
TEST_F(HtmlPages, MissingSourceIsCopiedFromTheTemplate) {
    unitptr icon = add({"s1"}, {"s1"}, 8);
    ScopedHome home(RUX_TEST_DATA "/html_doc");
    ASSERT_EQ(UpdateMainDocumentationFile(dir_.path().c_str(), "gain-8", "D\n", "2", "", VYR_HTML_BG, icon), 1);
    EXPECT_EQ(read_file(dir_ / "html/gain-8.html"), read_file(RUX_TEST_DATA "/html_doc/include/DOCTEMPLATE.html"));
    const std::string page = read_file(dir_ / "auto/gain-8-main.html");
    EXPECT_EQ(page.find("$["), std::string::npos) << page;
    EXPECT_NE(page.find("first output"), std::string::npos);
    // Hides the fixture installation until the end of the test. "gain-9" then has neither source
    // nor template: the call returns 0 and leaves no page behind.
    ScopedHome nowhere("/nonexistent-home");
    EXPECT_EQ(UpdateMainDocumentationFile(dir_.path().c_str(), "gain-9", "D\n", "2", "", VYR_HTML_BG, icon), 0);
    EXPECT_FALSE(exists(dir_ / "auto/gain-9-main.html"));
    EXPECT_NE(err_text().find("could not copy file /nonexistent-home/include/DOCTEMPLATE.html"), std::string::npos);
}

// The first entry has a version but no author and no message, the second an author and a message
// but no version. Missing parts show as "Version update" and "[empty log message]". The author is
// escaped, while the message goes in as HTML, so its tags work.
TEST_F(HtmlPages, LogKeepsTheNewestEntryFirst) {
    ASSERT_EQ(PrependLogMessage(dir_.path().c_str(), "Jan 01\n", VYR_HTML_BG, "1", "", ""), 1);
    ASSERT_EQ(PrependLogMessage(dir_.path().c_str(), "Jan 02\n", VYR_HTML_BG, "", "<b>", "fixed <i>it</i>"), 1);
    const std::string log = read_file(dir_ / "auto/LOG.html");
    const size_t second = log.find("<p><b>Version update</b> (Jan 02\n by &lt;b&gt;):<br>\nfixed <i>it</i><br>\n");
    const size_t first = log.find("<p><b>Version 1</b> (Jan 01\n):<br>\n[empty log message]<br>\n");
    ASSERT_NE(second, std::string::npos) << log;
    ASSERT_NE(first, std::string::npos) << log;
    // A new entry goes behind the page's head and before the older ones: "alink" comes first, then
    // Jan 02, then Jan 01.
    EXPECT_LT(log.find("alink"), second);
    EXPECT_LT(second, first);
    EXPECT_NE(log.find("</body>\n</html>\n"), std::string::npos);
    // The name with ".new" must be gone once the log is complete.
    EXPECT_FALSE(exists(dir_ / "auto/LOG.html.new"));
}

// Icons exist for "gain-2" and for the root "top-1", so their sources stay. "gain-3" has no icon:
// its source, page and picture move together.
TEST_F(HtmlPages, FilesOfVanishedIconsMoveToObsolete) {
    add({"s1"}, {"s1"}, 2);
    // Near misses are included: "gain-31" begins like "gain-3" but is another base, and
    // "gain-3-x.txt" has the right base but not the ending of a generated file. Both must stay in
    // auto/.
    for (const char *f : {"html/gain-2.html", "html/gain-3.html", "html/top-1.html", "auto/gain-3-main.html",
                          "auto/gain-3-circuit.png", "auto/gain-31-main.html", "auto/gain-3-x.txt",
                          "html/bad$-4.html", "auto/bad$-4-main.html"})
        dir_.write(f, "x");
    fs::create_directories(dir_ / "obsolete");
    CheckAndMoveUnusedFiles(dir_.path().c_str(), root_);
    for (const char *moved : {"obsolete/gain-3.html", "obsolete/gain-3-main.html", "obsolete/gain-3-circuit.png"})
        EXPECT_TRUE(exists(dir_ / moved)) << moved;
    for (const char *kept : {"html/gain-2.html", "html/top-1.html", "auto/gain-31-main.html", "auto/gain-3-x.txt",
                             "html/bad$-4.html", "auto/bad$-4-main.html"})
        EXPECT_TRUE(exists(dir_ / kept)) << kept;
    EXPECT_FALSE(exists(dir_ / "html/gain-3.html"));
    // "bad$-4" has no icon either, but the "$" keeps its files where they are and the name is
    // reported instead.
    EXPECT_NE(diag().find("did not mv files: suspicious chars in system() cmd:\nbad$-4.html\n"), std::string::npos);
}

// The second argument decides about a missing directory: with null or an empty string nothing is
// made, not even the first parent "a"; with "C" the whole path is made and opened. The caller
// closes the returned DIR.
TEST_F(HtmlPages, DirectoriesAreMadeWithTheirParentsOnlyWhenAsked) {
    const std::string deep = dir_ / "a/b/c";
    EXPECT_EQ(OpenDir(deep.c_str(), ""), nullptr);
    EXPECT_EQ(OpenDir(deep.c_str(), nullptr), nullptr);
    EXPECT_FALSE(exists(dir_ / "a"));
    DIR *made = OpenDir(deep.c_str(), "C");
    ASSERT_NE(made, nullptr);
    closedir(made);
    EXPECT_TRUE(fs::is_directory(deep));
    /* a file in the way is no directory */
    dir_.write("plain", "x");
    EXPECT_EQ(OpenDir((dir_ / "plain").c_str(), "C"), nullptr);
}

/* The rows of a PNG read back with libpng. */
struct Png {
    // These defaults are what a test sees when the file cannot be opened: signature stays false
    // and rows empty, so a missing picture fails an expectation and does not stop the reader.
    bool signature = false;
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    std::vector<std::vector<unsigned char>> rows;
};

Png read_png(const std::string &path) {
    Png p;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return p;
    unsigned char head[8] = {};
    // The eight signature bytes are read here by hand. libpng must then be told through
    // png_set_sig_bytes() that they are gone, or it would look for them in the data that follows.
    p.signature = std::fread(head, 1, 8, f) == 8 && png_sig_cmp(head, 0, 8) == 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a read error by a jump back to this place. The
    // structs and the file are released here because the normal end of the function is not
    // reached.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return p;
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    p.width = png_get_image_width(png, info);
    p.height = png_get_image_height(png, info);
    p.depth = png_get_bit_depth(png, info);
    p.colour = png_get_color_type(png, info);
    // The row size comes from libpng and is known only after png_read_info(). For 8-bit RGB it is
    // three bytes per pixel, 6 for a width of 2.
    p.rows.assign(p.height, std::vector<unsigned char>(png_get_rowbytes(png, info)));
    // png_read_image() writes through these row pointers, so p.rows must not be resized between
    // here and the read.
    std::vector<png_bytep> pointers;
    for (auto &r : p.rows) pointers.push_back(r.data());
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return p;
}

TEST(HtmlPng, BottomFirstPixelsAreStoredTopRowFirst) {
    ruxtest::TempDir dir;
    /* 2 by 3 pixels, bottom row first: rows of red, green, blue */
    const unsigned char rgb[] = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255};
    // The 18 bytes are 3 rows of 2 pixels with 3 bytes each. Row 0 of the file must be the last
    // row given, blue, and row 2 the first one, red.
    ASSERT_EQ(write_pngfile((dir / "a.png").c_str(), 2, 3, rgb), 1);
    const Png p = read_png(dir / "a.png");
    EXPECT_TRUE(p.signature);
    EXPECT_EQ(p.width, 2u);
    EXPECT_EQ(p.height, 3u);
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.colour, PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0], (std::vector<unsigned char>{0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(p.rows[2], (std::vector<unsigned char>{255, 0, 0, 255, 0, 0}));
    // A missing directory is not made for the picture; the call returns 0.
    EXPECT_EQ(write_pngfile((dir / "none/a.png").c_str(), 2, 3, rgb), 0);
}

// Size of the circuit window, and so of its pictures. kH also turns y upside down between drawing,
// counted from the bottom, and pages, counted from the top.
constexpr int kW = 360, kH = 260;

/* The circuit window on the test's Xvfb shows the root container of three
 * icons: a unit with two inputs and three outputs, a unit with a creation
 * dialog, and a container holding one more unit. The dialog is answered in
 * code. */
struct Answer {
    std::string dir, version = "3.1", author, message = "first";
    // The choice in the dialog: 0 writes everything, 1 containers, 2 texts, 3 statistics. ok is
    // what the dialog returns, 0 standing for a cancelled one.
    int mode = 0;
    int ok = 1;
};

class HtmlCommand : public vyrtest::IconWindowTest<kW, kH> {
protected:
    // answer() is a static function without a fixture object, so its data has to be static as
    // well. SetUp() resets it, otherwise the values of one test would reach the next.
    static inline Answer answer_;
    // Stands in for the running dialog: it fills text fields 1 to 4 and the choice in cell 0,
    // which is held as a float. answer_ is read at every call, so a test changes it between two
    // runs.
    static int answer(unitptr dialog) {
        vyr::set_text_of_field(dialog, 1, answer_.dir.c_str());
        vyr::set_text_of_field(dialog, 2, answer_.version.c_str());
        vyr::set_text_of_field(dialog, 3, answer_.author.c_str());
        vyr::set_text_of_field(dialog, 4, answer_.message.c_str());
        *vyr::value_cell(dialog, 0, 0) = static_cast<float>(answer_.mode);
        return answer_.ok;
    }
    void SetUp() override {
        // Comes first: box_ and circuit_, used in the lines below, belong to the base fixture.
        SetUpRow(VYR_CIRCUIT_ROW);
        guRootIcon = box_;
        label(circuit_, "top");
        VyrIconRecord(box_)->id = 1;
        gpVyrRunHtmlDialog = answer;
        answer_ = Answer{};
        answer_.dir = dir_.path() + "/doc";
        home_ = std::make_unique<ScopedHome>(RUX_TEST_DATA "/html_doc");
        /* the user has agreed to the directories before */
        for (const char *sub : {"auto", "html", "obsolete"}) fs::create_directories(dir_ / (std::string("doc/") + sub));
    }
    // The hook, $VYRHOME and guRootIcon outlive the fixture object, so they are taken back before
    // the base class takes its own part down.
    void TearDown() override {
        gpVyrRunHtmlDialog = nullptr;
        home_.reset();
        guRootIcon = nullptr;
        IconWindowTest::TearDown();
    }
    unitptr named(unitptr icon, const char *name, int id) {
        label(VyrUnitOfIcon(icon), name);
        VyrIconRecord(icon)->id = id;
        return icon;
    }
    // Name and id together must be unique over all levels, since the files share one directory:
    // the inner unit is also a "gain" and gets id 2, giving "gain-1" and "gain-2".
    void three_icons() {
        gain_ = named(add_icon(20, 30, {"s1", "s1"}, {"s1", "s1", "s1"}), "gain", 1);
        dialog_ = named(add_icon(140, 30, {"s1"}, {"s1"}), "knob", 1);
        // A creation dialog is what brings the picture "knob-1-dialog.png"; the gain icon has none
        // and gets no such file.
        VyrIconRecord(dialog_)->creation_dialog =
            E_input_window(__LINE__, __FILE__, 0, "knob: 0 0 200 60", " Knob %d%lOk ", ROOT);
        // The nesting exists twice: inner lies in circuit_ and holds deep, and in the same way
        // group_ lies in box_ and holds the icon of deep.
        unitptr inner = void_unit(0, 0, circuit_);
        group_ = named(icon_unit(240, 120, nullptr, nullptr, nullptr, inner, box_), "group", 1);
        unitptr deep = primitive_unit3(0, nullptr, 0, nullptr, inner);
        named(icon_unit(10, 10, nullptr, nullptr, nullptr, deep, group_), "gain", 2);
    }
    std::string doc(const std::string &name) const { return dir_.path() + "/doc/" + name; }

    ruxtest::TempDir dir_;
    std::unique_ptr<ScopedHome> home_;
    unitptr gain_ = nullptr, dialog_ = nullptr, group_ = nullptr;
};

TEST_F(HtmlCommand, FullRunWritesFramesetIndexLogPagesAndPictures) {
    three_icons();
    // The note's title is escaped on the page, and of the two newlines ending its comment one is
    // left. The group has no notes and so gets no notes page.
    VyrAppendAnnotation(VyrNoteRecordOf(annotation_unit(box_)), 300, 40, 0, "a <note>", "its comment\n\n");
    answer_.author = "<b>";
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    EXPECT_NE(read_file(doc("auto/top-1-notes.html"))
                  .find("<p><b><A NAME=\"annotation-0\"></A>\na &lt;note&gt;</b>\n<p>its comment\n</body>"),
              std::string::npos);
    EXPECT_FALSE(exists(doc("auto/group-1-notes.html")));
    const std::string start = read_file(doc("START.html"));
    EXPECT_NE(start.find("<frame src=\"auto/INDEX.html\" name=LEFT>"), std::string::npos);
    EXPECT_NE(start.find("<frame src=\"auto/top-1-wrapper.html\" name=UPPER>"), std::string::npos);
    const std::string index = read_file(doc("auto/INDEX.html"));
    EXPECT_NE(index.find("<h2>/doc:</h2>"), std::string::npos);
    /* containers only: the top and the group, the group one level in */
    EXPECT_EQ(count_of(index, "<tr><td>"), 2u);
    EXPECT_NE(index.find("&nbsp;&middot;&nbsp;<a href=\"javascript:TwoFrames('group-1-wrapper.html'"),
              std::string::npos);
    const std::string log = read_file(doc("auto/LOG.html"));
    EXPECT_NE(log.find("<p><b>Version 3.1</b> ("), std::string::npos);
    EXPECT_NE(log.find(" by &lt;b&gt;):<br>\nfirst<br>\n"), std::string::npos);
    for (const char *base : {"top-1", "gain-1", "knob-1", "group-1", "gain-2"}) {
        EXPECT_EQ(read_file(doc(std::string("html/") + base + ".html")),
                  read_file(RUX_TEST_DATA "/html_doc/include/DOCTEMPLATE.html"))
            << base;
        const std::string page = read_file(doc(std::string("auto/") + base + "-main.html"));
        EXPECT_EQ(page.find("$["), std::string::npos) << base;
        EXPECT_NE(page.find("BYAUTHOR=[by &lt;b&gt;]"), std::string::npos) << base;
    }
    /* the first output's text lands in the first output row of gain-1 */
    const std::vector<std::string> rows = rows_of(read_file(doc("auto/gain-1-main.html")));
    // gain-1 has two inputs and three outputs, so five rows, and row 2 is the first output.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NE(rows[2].find("first output"), std::string::npos);
    /* the circuit window and the creation dialog as pictures */
    for (const char *png : {"top-1-circuit.png", "group-1-circuit.png", "knob-1-dialog.png"}) {
        const Png p = read_png(doc(std::string("auto/") + png));
        EXPECT_TRUE(p.signature) << png;
        // The circuit pictures have the size of the window. A dialog has a size of its own, so for
        // it the signature is the test.
        if (std::strstr(png, "circuit")) {
            EXPECT_EQ(p.width, static_cast<png_uint_32>(kW)) << png;
            EXPECT_EQ(p.height, static_cast<png_uint_32>(kH)) << png;
        }
    }
    EXPECT_FALSE(exists(doc("auto/gain-1-dialog.png")));
    const std::string wrapper = read_file(doc("auto/top-1-wrapper.html"));
    EXPECT_NE(wrapper.find("<img SRC=\"top-1-circuit.png\" USEMAP=\"#top-1\">"), std::string::npos);
    /* the gain icon at (20, 30) covers 80 by 80 units, y counted from the top */
    EXPECT_NE(wrapper.find("<AREA COORDS=\"20,150, 100,230\" HREF=\"javascript:TwoFrames('gain-1-wrapper.html'"),
              std::string::npos)
        << wrapper;
    // An area over the whole picture leads to the container's own page, for clicks that meet no
    // icon.
    EXPECT_NE(wrapper.find("<AREA COORDS=\"0,0, 360,260\" HREF=\"top-1-main.html\" TARGET=\"LOWER\">"),
              std::string::npos);
    EXPECT_NE(wrapper.find("HREF=\"top-1-notes.html#annotation-0\" TARGET=\"LOWER\">"), std::string::npos);
    /* kept for a look when screenshots are asked for */
    if (const char *shots = std::getenv("RUX_SCREENSHOT_DIR"))
        fs::copy(doc(""), std::string(shots) + "/html_doc", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST_F(HtmlCommand, PictureOfTheCircuitHoldsTheWindowTopRowFirst) {
    three_icons();
    /* a mark in the top left corner of the window only */
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    rux_winset(id_);
    rux_color(0);
    rux_clear();
    rux_color(1);
    // y counts from the bottom here, so the mark covers x 0 to 3 and y 256 to 259, the four
    // topmost rows.
    rux_rectfi(0, kH - 4, 3, kH - 1);
    ASSERT_EQ(SaveCurrentWindowToFile(id_, doc("auto/mark.png").c_str()), 1);
    const Png p = read_png(doc("auto/mark.png"));
    ASSERT_EQ(p.rows.size(), static_cast<size_t>(kH));
    const unsigned long corner = at(1, 1), bottom = at(1, kH - 2);
    // Packs the second pixel of a row, bytes 3 to 5, as 0xRRGGBB. It belongs to x = 1, the column
    // the two window pixels are read from.
    auto rgb_of = [&](size_t row) {
        const auto &r = p.rows[row];
        return static_cast<unsigned long>(r[3] << 16 | r[4] << 8 | r[5]);
    };
    // Were both colours the same, the two comparisons below would also hold for a picture stored
    // upside down.
    EXPECT_NE(corner, bottom);
    EXPECT_EQ(rgb_of(1), corner);
    EXPECT_EQ(rgb_of(kH - 2), bottom);
    EXPECT_EQ(SaveCurrentWindowToFile(-999, doc("auto/none.png").c_str()), 0);
}

TEST_F(HtmlCommand, ModesLimitWhatIsWritten) {
    three_icons();
    answer_.mode = 2; /* only texts */
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    EXPECT_TRUE(exists(doc("auto/gain-1-main.html")));
    EXPECT_FALSE(exists(doc("auto/top-1-circuit.png")));
    EXPECT_FALSE(exists(doc("auto/knob-1-dialog.png")));
    EXPECT_FALSE(exists(doc("auto/top-1-wrapper.html")));
    // Clears the output of the first mode, so that a file found absent or present below is the
    // work of mode 1 alone.
    fs::remove_all(doc(""));
    for (const char *sub : {"auto", "html"}) fs::create_directories(doc(sub));
    answer_.mode = 1; /* only containers */
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    EXPECT_TRUE(exists(doc("auto/top-1-main.html")));
    EXPECT_TRUE(exists(doc("auto/group-1-main.html")));
    EXPECT_TRUE(exists(doc("auto/group-1-circuit.png")));
    for (const char *absent : {"auto/gain-1-main.html", "auto/knob-1-main.html", "auto/gain-2-main.html",
                               "html/gain-1.html"})
        EXPECT_FALSE(exists(doc(absent))) << absent;
    /* the picture page still links every icon */
    EXPECT_NE(read_file(doc("auto/top-1-wrapper.html")).find("knob-1-wrapper.html"), std::string::npos);
    answer_.mode = 3; /* statistics into the file the directory names */
    // In this mode the directory field names a file, and the run writes its numbers there.
    // Comparing eight characters covers the first line with its newline.
    answer_.dir = dir_ / "stats.txt";
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    EXPECT_EQ(read_file(dir_ / "stats.txt").substr(0, 8), "0 0 3 3\n");
}

TEST_F(HtmlCommand, SecondRunMovesTheFilesOfARemovedIcon) {
    three_icons();
    // The empty message makes the first log entry "[empty log message]", which tells it from
    // "second" when the order is checked.
    answer_.message = "";
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    ASSERT_TRUE(exists(doc("auto/knob-1-dialog.png")));
    // The files of knob-1 are now left without an icon. The next run must move source, page,
    // wrapper and dialog picture together and leave gain-1 alone.
    RemoveUnit(dialog_);
    answer_.message = "second";
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    for (const char *moved : {"obsolete/knob-1.html", "obsolete/knob-1-main.html", "obsolete/knob-1-wrapper.html",
                              "obsolete/knob-1-dialog.png"})
        EXPECT_TRUE(exists(doc(moved))) << moved;
    EXPECT_FALSE(exists(doc("html/knob-1.html")));
    EXPECT_TRUE(exists(doc("html/gain-1.html")));
    const std::string log = read_file(doc("auto/LOG.html"));
    EXPECT_LT(log.find("second<br>"), log.find("[empty log message]<br>"));
    EXPECT_EQ(log.find(" by "), std::string::npos);
}

TEST_F(HtmlCommand, RefusalsWriteNothing) {
    /* an empty circuit: a warning and no pages */
    ASSERT_EQ(VyrGenerateHtmlDoc(box_), 1);
    EXPECT_NE(diag().find(" No documentation generated! (circuit is empty) "), std::string::npos);
    EXPECT_FALSE(exists(doc("START.html")));
    EXPECT_TRUE(fs::is_empty(doc("html")));
    three_icons();
    answer_.ok = 0;
    EXPECT_EQ(VyrGenerateHtmlDoc(box_), 0);
    EXPECT_FALSE(exists(doc("START.html")));
    answer_.ok = 1;
    // A directory name of blanks counts as none.
    answer_.dir = "   ";
    EXPECT_EQ(VyrGenerateHtmlDoc(box_), 0);
    EXPECT_NE(diag().find("no directory name for output!"), std::string::npos);
    VyrEnableErrorReport();
    // With the circuit window switched off the run is refused even though the directory is valid.
    // The flag is global and is set back right after the call.
    giCircuitWdwOn = 0;
    answer_.dir = dir_.path() + "/doc";
    EXPECT_EQ(VyrGenerateHtmlDoc(box_), 0);
    giCircuitWdwOn = 1;
    EXPECT_FALSE(exists(doc("START.html")));
}

TEST_F(HtmlCommand, NoteOnAContainerFieldDescribesIt) {
    // The temporary vectors live until the end of this whole statement, so their data stays valid
    // during the call.
    unitptr inner = void_unit3(2, std::vector<const char *>{"s1", "s1"}.data(), 1,
                               std::vector<const char *>{"s1"}.data(), circuit_);
    unitptr group = named(icon_unit(40, 40, nullptr, nullptr, nullptr, inner, box_), "group", 1);
    // The group itself has to be the icon shown, as the search below asks for the field at a
    // window position.
    gasIconWdw[VYR_CIRCUIT_ROW].icon = group;
    gpsCurrentIconWdw = &gasIconWdw[VYR_CIRCUIT_ROW];
    /* where the circuit window draws the group's second input */
    int fx = -1, fy = -1;
    // Tries the window's points until one meets field 1 on the input side. Setting fx ends both
    // loops, so the first such point is used.
    for (int y = 0; y < kH && fx < 0; ++y)
        for (int x = 0; x < kW && fx < 0; ++x) {
            field *f = nullptr;
            if (VyrSelectsBoxField(static_cast<float>(x), static_cast<float>(y), &f, group) && f &&
                id_of_f(f) == 1 && is_out_f(f) != 1)
                fx = x, fy = y;
        }
    // Without a hit the note would be placed at (-1, -1) and the test would say nothing.
    ASSERT_GE(fx, 0);
    unitptr notes = annotation_unit(group);
    VyrAppendAnnotation(VyrNoteRecordOf(notes), fx, fy, 0, "gain of the loop @0", "");
    /* the group's variable 0 stands in the description */
    VyrIcon_ *r = VyrIconRecord(group);
    // Gives the group a variable 0 for the "@0" in the note. Cell and text are both set to 2.5, so
    // "gain of the loop @0" must read "gain of the loop 2.5".
    r->use_window = makeQueryWdw("Creation_Window", " Gain: %5f %n %[%d%l`Cancel%d%l`Ok%]%H ");
    ASSERT_NE(r->use_window, nullptr);
    *vyr::value_cell(r->use_window, 0, 0) = 2.5f;
    vyr::store_text_field(r->use_window, 1, "2.5");
    // The lookup must leave the current dialog as it was; the value is kept here for comparison
    // after the call.
    const unitptr in_force = guCurrentDefWdw;
    VyrAppendAnnotation(VyrNoteRecordOf(notes), kW / 2, kH / 2, 0, "elsewhere", "");
    /* shown elsewhere now: the field lies where it would be drawn */
    gasIconWdw[VYR_CIRCUIT_ROW].icon = box_;
    // Field 1 has the note lying on it. Input 0 has none and gives null; "elsewhere" in the middle
    // of the window is not taken for it.
    EXPECT_STREQ(VyrGetInfoFor(1, 0, group), "gain of the loop 2.5");
    EXPECT_EQ(guCurrentDefWdw, in_force);
    EXPECT_EQ(VyrGetInfoFor(0, 0, group), nullptr);
    EXPECT_EQ(VyrGetInfoFor(1, 1, group), nullptr);
    // The lookup places the field as if the group were shown, yet the window must still show box_
    // afterwards.
    EXPECT_EQ(gasIconWdw[VYR_CIRCUIT_ROW].icon, box_);
    // With another window row current the same question gives null. The pointer is cleared
    // afterwards so that it does not reach later tests.
    gpsCurrentIconWdw = &gasIconWdw[VYR_MODULE_ROW];
    EXPECT_EQ(VyrGetInfoFor(1, 0, group), nullptr);
    gpsCurrentIconWdw = nullptr;
    /* the notes' page and their areas */
    const std::string page = ruxtest::written_by([&](FILE *s) { VyrHTMLDocAnnotationUnit(s, "#FFFFE0", notes); });
    EXPECT_NE(page.find("<p><b><A NAME=\"annotation-1\"></A>\nelsewhere</b>\n<p>\n"), std::string::npos);
    const std::string areas =
        ruxtest::written_by([&](FILE *s) { VyrAddAreaTagsForAnnotation(s, kH, "group-1-notes.html", notes); });
    EXPECT_EQ(count_of(areas, "HREF=\"group-1-notes.html#annotation-"), 2u);
}

} // namespace

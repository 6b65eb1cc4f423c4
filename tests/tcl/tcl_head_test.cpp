/* The head of a Tcl unit's script: pins and Tcl variables from declarations, methods, the errors that stop a unit, the split into procedure and main part, command libraries and the style file. */
#include "tcl_fixture.h"

#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "file_fixtures.h"

namespace {

using tcltest::TclTest;

// Hands back a copy, so a comparison with a wanted list in EXPECT_EQ prints both lists of names
// when it fails.
std::vector<std::string> names_of(const TclGroup &g) { return g.names; }

// One head covers the three pin layouts: two scalars share one input field of two pins, c(5)
// becomes a single vector pin, and an untyped name becomes a text pin.
TEST_F(TclTest, DeclarationGivesPinsAndGlobalVariables) {
    unitptr u = make("INP scalar a,b; OUT float c(5); OUT d;");
    ASSERT_NE(u, nullptr) << all_said();
    ASSERT_EQ(u->ninp, 1);
    EXPECT_EQ(u->inp[0]->np, 2); /* "s2" */
    ASSERT_EQ(u->nout, 2);
    EXPECT_EQ(u->out[0]->np, 1); /* "f5": one vector pin */
    // A vector pin carries its length as a negative dim, so five elements read as -5.
    EXPECT_EQ(u->out[0]->dim, -5);
    EXPECT_EQ(u->out[1]->np, 1); /* "t20" */
    EXPECT_EQ(static_cast<pinext *>(u->out[1]->p[0]->owner)->type, 't');
    EXPECT_EQ(var(u, "a"), "0");
    EXPECT_EQ(var(u, "b"), "0");
    // The dimension also sizes the Tcl array: c(5) gives the elements 0 to 4, and 5 stays unset.
    for (const char *k : {"0", "1", "2", "3", "4"}) EXPECT_EQ(var(u, "c", k), "0") << k;
    EXPECT_EQ(var(u, "c", "5"), "<unset>");
    EXPECT_EQ(var(u, "d"), "");
    // A result of 0 from rfind with start 0 means the name begins with "tcl"; whatever follows is
    // left open.
    EXPECT_EQ(std::string(u->name).rfind("tcl", 0), 0u) << u->name;
}

// Only neighbouring scalars without a dimension, within one declaration, are joined. A dimension
// closes the running group, so "a, x(2), b, c" gives {a}, {x}, {b, c} with 1, 2 and 2 pins. A
// second INP starts afresh, and float, string and untyped names each keep a group of their own.
TEST_F(TclTest, SingleScalarsOfOneDeclarationShareAGroup) {
    struct Case {
        const char *head;
        std::vector<std::vector<std::string>> groups;
        std::vector<int> pins;
    } cases[] = {
        {"INP scalar a,b,c;", {{"a", "b", "c"}}, {3}},
        {"INP scalar a,b; INP scalar c;", {{"a", "b"}, {"c"}}, {2, 1}},
        {"INP scalar x(3);", {{"x"}}, {3}},
        {"INP scalar a, x(2), b, c;", {{"a"}, {"x"}, {"b", "c"}}, {1, 2, 2}},
        {"INP float v(4), w;", {{"v"}, {"w"}}, {4, 1}},
        {"INP string s, t(2);", {{"s"}, {"t"}}, {1, 2}},
        {"INP p, q;", {{"p"}, {"q"}}, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        unitptr u = make(c.head);
        ASSERT_NE(u, nullptr) << all_said();
        const TclMethod *m = record(u)->methods[0];
        ASSERT_EQ(m->inputs.size(), c.groups.size());
        ASSERT_EQ(u->ninp, static_cast<int>(c.groups.size()));
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(names_of(m->inputs[i]), c.groups[i]);
            EXPECT_EQ(m->inputs[i].pins, c.pins[i]);
            // For type 'f' the group's pins count is the vector's length, while the field itself
            // has one pin: v(4) has pins 4 but np 1. In the other groups both numbers agree.
            const int pins = m->inputs[i].type == 'f' ? 1 : c.pins[i];
            EXPECT_EQ(u->inp[i]->np, pins);
        }
    }
    // A dimensioned scalar is an array on the Tcl side too, with one element per pin, counted from
    // 0.
    unitptr x = make("INP scalar x(3);");
    ASSERT_NE(x, nullptr);
    for (const char *k : {"0", "1", "2"}) EXPECT_EQ(var(x, "x", k), "0");
    EXPECT_EQ(eval(x, "array exists x"), "1");
}

// The table is compared as a whole, so making the unit must print nothing on standard output
// beforehand. It begins with "main", which holds the declarations made ahead of the first method
// switch.
TEST_F(TclTest, PrintInterfaceListsTheMethodTable) {
    unitptr u = make("INP scalar a,b; OUT float c(5); OUT d; m1: INP scalar p; proc m1 {} {}");
    ASSERT_NE(u, nullptr) << all_said();
    /* a C++ routine of the folder object: the library has a print_interface of its own */
    auto print = tcltest::folder_symbol<void (*)(TclRecord *)>("_ZN7tclunit15print_interfaceEP9TclRecord");
    // The lookup uses the mangled C++ name, so another namespace, routine name or parameter type
    // in the folder object makes it null and ends the test here, before the call.
    ASSERT_NE(print, nullptr);
    print(record(u));
    EXPECT_EQ(out_text(), "2 methods:\n"
                          "method \"main\":\n"
                          "inp_0:  s2 2 names: a ...\n"
                          "out_0:  f5 1 names: c ...\n"
                          "out_1:  t1 1 names: d ...\n"
                          "method \"m1\":\n"
                          "inp_0:  s1 1 names: p ...\n");
}

// A failed head gives no unit and a report made of the text read so far, a marker and the reason.
// Mostly the marker follows the offending token, as after "a(x"; for "#loadlib INP" it stands
// before INP. The element limit holds for the sum over a head: 1000000 and 48577 are each below
// 1048576, but together they make 1048577, one too many, so the second dimension is refused.
TEST_F(TclTest, HeadErrorsStopTheUnitWithTheHeadAsRead) {
    struct Case {
        const char *script;
        const char *said; /* the whole report */
    } cases[] = {
        {"INP scalar RuxFont;", "INP scalar RuxFont<<<<< syntax error!\nillegal redeclaration of input variable!"},
        {"OUT scalar a; OUT float a(2);", "OUT scalar a; OUT float a<<<<< syntax error!\nillegal redeclaration of output variable!"},
        {"INP", "INP<<<<< syntax error!\nunexpected end"},
        {"INP scalar a", "INP scalar a<<<<< syntax error!\nunexpected end"},
        {"INP scalar ;", "INP scalar ;<<<<< syntax error!\ndefinition of float variable expected!"},
        {"INP string 7;", "INP string 7<<<<< syntax error!\ndefinition of string variable expected!"},
        {"INP scalar a, ;", "INP scalar a, ;<<<<< syntax error!\nvariable name expected!"},
        {"INP scalar a(x);", "INP scalar a(x<<<<< syntax error!\ndimension expected!"},
        {"INP scalar a(0);", "INP scalar a(0<<<<< syntax error!\ndimension expected!"},
        {"INP scalar a(2.5);", "INP scalar a(2.5<<<<< syntax error!\ndimension expected!"},
        {"INP scalar a(3;", "INP scalar a(3;<<<<< syntax error!\n')' expected!"},
        /* counts over the limit are refused before any variable is made */
        {"INP float x(99999999);",
         "INP float x(99999999<<<<< syntax error!\ndimension over the limit of 1048576 elements of a head!"},
        {"INP float x(1000000), y(48577);",
         "INP float x(1000000), y(48577<<<<< syntax error!\ndimension over the limit of 1048576"},
        {"INP scalar a b", "INP scalar a b<<<<< syntax error!\n';' expected!"},
        {"INP 5;", "INP 5<<<<< syntax error!\ntype specifier 'float' or 'scalar' expected!"},
        {"OUT s", "OUT s<<<<< syntax error!\nunexpected end!"},
        {"#loadlib INP", "#loadlib <<<<< syntax error!\nname of shared library expected!"},
        {"# a comment line\nINP scalar b(", "# a comment line\nINP scalar b(<<<<< syntax error!\ndimension expected!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // Emptied per case, since the search below would otherwise be satisfied by the report of
        // an earlier script.
        clear_diag();
        EXPECT_EQ(make(c.script), nullptr);
        // A search, not a comparison: the wanted text may stop early, as the one for x(1000000),
        // y(48577) does after the number.
        EXPECT_NE(diag().find(c.said), std::string::npos) << diag();
    }
}

// SetUp has made its own X connections by now, so taking DISPLAY away affects only what is opened
// afterwards, here by Tk while the unit is made.
TEST_F(TclTest, WithoutADisplayTkCannotStartAndNoUnitIsMade) {
    // Copied into a string because the pointer from getenv need not stay valid once the
    // environment changes.
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    clear_diag();
    unitptr u = make("OUT scalar r;");
    // Put back before the checks, so that whatever opens a display later in this process finds the
    // server again.
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(u, nullptr);
    EXPECT_NE(diag().find("Cannot init tk: "), std::string::npos) << diag();
}

// The split falls directly behind the closing brace of g. The newline after that brace already
// belongs to the main part, which is why body loses its last character and main gains a newline in
// front. The braces, brackets and quotes inside g must not end the procedure part early.
TEST_F(TclTest, TheProcedurePartEndsAfterTheLastProc) {
    const std::string body = "proc f {} { return 1 }\nproc g {x} {\n  return [string length \"ab\"]\n}\n";
    const std::string main = "\nset ::runs [expr {$::runs + 1}]\n";
    unitptr u = make("OUT scalar runs;\n" + body + main);
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(record(u)->proc_part, body.substr(0, body.size() - 1));
    EXPECT_EQ(record(u)->main_part, "\n" + main);
    EXPECT_EQ(var(u, "runs"), "0"); /* the main part is not run when the unit is made */
    exec_unit(u);
    exec_unit(u);
    // The interpreter's variable lives on between runs, so runs goes from 0 over 1 to 2 and the
    // output pin follows it.
    EXPECT_EQ(scalar(u->out[0]), 2.0f);
    EXPECT_EQ(eval(u, "g 1"), "2");
}

// Three methods result from four switches and declarations: main at index 0, then step and loop in
// the order they first appear. A method whose body calls exec_opnds is an iterator and its unit
// gets one operand; the others get none.
TEST_F(TclTest, MethodSwitchesAndIterators) {
    unitptr u = make("INP scalar a;\n"
                     "step: INP scalar x; OUT scalar y;\n"
                     "loop: INP scalar n;\n"
                     "step: OUT string note;\n"
                     "proc step {} { set ::y [expr {$::x + 1}] }\n"
                     "proc loop {} { exec_opnds }\n");
    ASSERT_NE(u, nullptr) << all_said();
    TclRecord *rec = record(u);
    ASSERT_EQ(rec->n_methods, 3);
    EXPECT_EQ(rec->methods[1]->name, "step");
    EXPECT_EQ(rec->methods[1]->outputs.size(), 2u); /* the later switch adds to the same method */
    EXPECT_FALSE(rec->methods[0]->iterator);
    EXPECT_FALSE(rec->methods[1]->iterator);
    EXPECT_TRUE(rec->methods[2]->iterator);
    unitptr step = find_unit_by_name("step", u, 0);
    unitptr loop = find_unit_by_name("loop", u, 0);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->nops, 1);
    EXPECT_EQ(step->nops, 0);
    // Masking and comparing with the flag itself ignores the unit's other flags.
    EXPECT_EQ(u->flags & UNIT_EXPORTS_METHODS, UNIT_EXPORTS_METHODS);
    EXPECT_EQ(u->nops, 0);

    // Here exec_opnds stands in the main part, so main is the iterator and the unit itself takes
    // the operand.
    unitptr iterating = make("OUT scalar z; exec_opnds");
    ASSERT_NE(iterating, nullptr);
    EXPECT_TRUE(record(iterating)->methods[0]->iterator);
    EXPECT_EQ(iterating->nops, 1);
}

// The limit of 25 includes main: m1 to m24 fill the table and m25 is the twenty-sixth. Its refusal
// is only a message on standard error, and the unit is still made.
TEST_F(TclTest, ATwentySixthMethodIsRefused) {
    std::string head;
    for (int i = 1; i <= 25; ++i) head += "m" + std::to_string(i) + ": INP scalar v" + std::to_string(i) + ";\n";
    unitptr u = make(head);
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(record(u)->n_methods, 25);
    EXPECT_NE(err_text().find("cannot allocate further method \"m25\"!\n"), std::string::npos) << err_text();
}

// The library's table starts with the prefix "pre_:", so foo is found as pre_foo but called as
// foo. The entry set is turned down because Tcl has that command, and missing has no pre_missing
// behind it; neither stops the unit.
TEST_F(TclTest, LoadlibRegistersPrefixedCommandsUnderTheirBareNames) {
    const std::string lib = VYR_TCL_COMMAND_LIBRARY;
    const size_t slash = lib.rfind('/');
    // The path is cut behind its last slash, which gives #loadlib a folder and a file name as two
    // strings; the next head passes a full path as one string instead.
    unitptr u = make("#verbose #loadlib \"" + lib.substr(0, slash + 1) + "\" \"" + lib.substr(slash + 1) +
                     "\" #silent OUT scalar r; set r [foo 2 3]");
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(eval(u, "foo 4 5"), "foo:4,5");
    EXPECT_NE(diag().find("unable to load command \"set\": this name is already in use!"), std::string::npos)
        << diag();
    EXPECT_NE(diag().find(" Unable to find function definition for \"missing\" [ignored]"), std::string::npos)
        << diag();
    EXPECT_NE(err_text().find("From library \""), std::string::npos) << err_text();
    EXPECT_NE(err_text().find("added function foo"), std::string::npos) << err_text();

    clear_diag();
    unitptr v = make("#loadlib \"/nonexistent/dir/libnothing_here.so\" OUT scalar q;");
    ASSERT_NE(v, nullptr);
    // Only the file name appears in the report, not its folder, and a library that cannot be
    // opened does not stop the head.
    EXPECT_NE(diag().find("When trying to access shared library \"libnothing_here.so\":"), std::string::npos)
        << diag();

    /* a library without a command table adds nothing; the head goes on */
    clear_diag();
    unitptr w = make("#loadlib \"libm.so.6\" OUT scalar q;");
    ASSERT_NE(w, nullptr) << all_said();
    EXPECT_NE(diag().find(" Unable to find function definitions for \"libm.so.6\" \n"), std::string::npos)
        << diag();
    EXPECT_EQ(w->nout, 1);
}

TEST_F(TclTest, RuxstyleSetsTheRootBackground) {
    /* the editor defines "$VYRHOME" as its installation directory */
    const char *before = rux_exists_filename_substitution("$VYRHOME");
    // A null pointer means there was no definition; that case is kept apart from an empty one for
    // the last line of the test.
    const std::string saved = before ? before : "";
    ruxtest::TempDir home;
    std::filesystem::create_directories(home.path() + "/foldersrc");
    rux_define_filename_substitution("$VYRHOME", home.path().c_str());

    clear_diag();
    // The folder foldersrc exists but is still empty, so this head meets a missing style file.
    unitptr missing = make("#ruxstyle OUT scalar r;");
    ASSERT_NE(missing, nullptr); /* the head is still compiled */
    EXPECT_NE(diag().find("could not process rux style file \"" + home.path() + "/foldersrc/ruxstyle.tcl\""),
              std::string::npos)
        << diag();

    struct Case {
        const char *style, *background;
    } cases[] = {
        {"set RuxWdwCol #123456\n", "#123456"},
        {"set x 1\n", "SteelBlue2"},
        {"set RuxWdwCol no-such-colour\n", "#d9d9d9"},
    };
    // The three styles cover a valid colour, no RuxWdwCol at all, which yields SteelBlue2, and an
    // unknown colour, which leaves Tk's own default #d9d9d9.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        // The unnamed stream is destroyed at the end of this statement, so the file is written and
        // closed before the unit reads it.
        std::ofstream(home.path() + "/foldersrc/ruxstyle.tcl") << c.style;
        clear_diag();
        unitptr u = make("#ruxstyle OUT scalar r;");
        ASSERT_NE(u, nullptr) << all_said();
        EXPECT_EQ(eval(u, ". cget -background"), c.background);
    }
    // Diagnostics are cleared in every round, so this sees the last case alone: the unknown colour
    // has to stay at the end of the table.
    EXPECT_NE(diag().find("unable to set background color for root window!\nunknown color name"),
              std::string::npos)
        << diag();

    rux_define_filename_substitution("$VYRHOME", VYR_SOURCE_DIR);
    unitptr shipped = make("#ruxstyle OUT scalar r;");
    ASSERT_NE(shipped, nullptr) << all_said();
    EXPECT_EQ(eval(shipped, ". cget -background"), "SteelBlue2");
    rux_define_filename_substitution("$VYRHOME", before ? saved.c_str() : nullptr);
}

} // namespace

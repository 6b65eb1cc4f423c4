/* Tests of the error state setters, the error_handling package functions and the user object of package calls. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diag_capture.h"
#include "../progcomp/comp_fixture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using ErrorHandling = ruxtest::RuxTest;

// Reads the dimension of the static just before the error type's, which is where the error text
// lives. The dimension counts the terminating 0.
int errtext_dim(const prog_data *prog) { return *gppiStaticDim[prog->errtype_index - 1]; }

// A null type makes the whole call a no-op, text included, whereas a null text with a valid type
// stores a default message.
TEST_F(ErrorHandling, SetterKeepsOrDefaultsTheTexts) {
    Program p;
    prog_data *prog = p.prog();
    rux_set_prog_error("badop", "first");
    rux_set_prog_error(nullptr, "ignored");
    EXPECT_STREQ(rux_prog_errtype(), "badop");
    EXPECT_STREQ(rux_prog_errtext(), "first");
    rux_set_prog_error("badarg", nullptr);
    EXPECT_STREQ(rux_prog_errtype(), "badarg");
    EXPECT_STREQ(rux_prog_errtext(), "--- no error message provided ---");
    // The default message has 33 characters, and the 0 makes 34, so the text variable was resized
    // to fit.
    EXPECT_EQ(errtext_dim(prog), 34);
}

// The three forms differ in what they replace: without arguments the earlier error stays, a type
// alone brings a default text, and a format with values builds the text.
TEST_F(ErrorHandling, ThrowFormsSetTypeAndMessage) {
    Program p;
    prog_data *prog = p.prog();
    rux_set_prog_error("old", "kept");
    int dims1[] = {0};
    _1_throw(dims1, nullptr);
    EXPECT_STREQ(rux_prog_errtype(), "old");
    EXPECT_STREQ(rux_prog_errtext(), "kept");

    char type[] = "badop:index";
    void *args2[] = {type};
    _2_throw(dims1, args2);
    EXPECT_STREQ(rux_prog_errtype(), "badop:index");
    // This default differs from the setter's own: "set" instead of "provided", 28 characters and
    // the 0.
    EXPECT_STREQ(rux_prog_errtext(), "--- no error message set ---");
    EXPECT_EQ(errtext_dim(prog), 29);

    char type3[] = "badarg:value", format[] = "x=%d";
    // Script numbers arrive as floats even for %d, so the value has to be converted before
    // printing: 3.0f gives "x=3".
    float three = 3.0f;
    // Text arguments carry their length with the 0 ("badarg:value" is 12 + 1, "x=%d" is 4 + 1);
    // the scalar has dimension 0.
    int dims3[] = {13, 5, 0};
    void *args3[] = {type3, format, &three};
    _3_throw(3, dims3, args3);
    EXPECT_STREQ(rux_prog_errtype(), "badarg:value");
    EXPECT_STREQ(rux_prog_errtext(), "x=3");
}

// A pattern matches when the type begins with it. "index" occurs inside the type but not at its
// start, and a pattern longer than the type fails. An empty pattern matches a type that is set; a
// null one does not.
TEST_F(ErrorHandling, ErrmatchComparesTheTypeStart) {
    Program p;
    p.prog();
    rux_set_prog_error("badop:index:range", "m");
    struct Case {
        const char *pattern;
        int expected;
    } cases[] = {{"badop", 1}, {"badop:index", 1}, {"index", 0},
                 {"", 1},      {nullptr, 0},       {"badop:index:range:more", 0}};
    int dims[] = {0};
    for (const Case &c : cases) {
        void *args[] = {const_cast<char *>(c.pattern)};
        EXPECT_EQ(__errmatch(dims, args), c.expected) << (c.pattern ? c.pattern : "(null)");
    }
    // With an empty type even the empty pattern fails, so a catch-all pattern does not report an
    // error where none is set.
    rux_set_prog_error("", "");
    void *empty[] = {const_cast<char *>("")};
    EXPECT_EQ(__errmatch(dims, empty), 0);
}

// Stays 0 until release_int runs, then holds the released object's number, which shows both that
// it ran and on which object.
int g_released_value = 0;
void release_int(void *object) {
    // The value has to be read before the memory is freed.
    g_released_value = *static_cast<int *>(object);
    std::free(object);
}

// The user object state owns what it is given. A release function belongs to the object it was
// defined with and runs when that object is replaced, not when its successor arrives.
TEST_F(ErrorHandling, DefiningAUserObjectReleasesThePreviousOne) {
    auto *p = static_cast<int *>(std::malloc(sizeof(int)));
    auto *q = static_cast<int *>(std::malloc(sizeof(int)));
    *q = 42;
    EXPECT_EQ(rux_prog_def_userobj(p, nullptr), p);
    EXPECT_EQ(rux_prog_userobj(), p);
    /* p goes through plain freeing (a leak or a wrong release fails under ASan) */
    EXPECT_EQ(rux_prog_def_userobj(q, release_int), q);
    EXPECT_EQ(rux_prog_userobj(), q);
    // Replacing p must not call release_int, which came with q; a call here would have changed the
    // 0.
    EXPECT_EQ(g_released_value, 0);
    // Defining null still releases the current object, so q goes through release_int and leaves
    // its 42.
    rux_prog_def_userobj(nullptr, nullptr);
    EXPECT_EQ(g_released_value, 42);
    rux_internal_set_userobj(nullptr, nullptr);
    EXPECT_EQ(rux_prog_userobj(), nullptr);
}

TEST_F(ErrorHandling, UndefinedClassHasNullDataAndADescription) {
    EXPECT_EQ(____UNDEFINED_CLASS__(nullptr, nullptr), nullptr);
    int x = 0;
    // Valid pointers make no difference: the copy gives null as well.
    EXPECT_EQ(__COPY___UNDEFINED_CLASS__(&x, &x), nullptr);
    EXPECT_STREQ(__DESCRIBE___UNDEFINED_CLASS__(nullptr),
                 "\n dummy instance of\n undefined class ");
}

} // namespace

namespace {

using ThrowScripts = comptest::ProgramTest;

TEST_F(ThrowScripts, FormattedThrowKeepsTheWholeText) {
    const struct {
        const char *source;
        const char *text;
    } cases[] = {
        {"throw(\"badop\", \"%s\", \"text\");", "text"},
        {"throw(\"badop\", \"%s!\", \"text\");", "text!"},
        {"char t[] = \"word\"; throw(\"badop\", \"<%s>\", t);", "<word>"},
        {"throw(\"badop\", \"%s %s\", \"a\", \"bc\");", "a bc"},
        {"throw(\"badop\", \"n=%g\", 2.5);", "n=2.5"},
    };
    for (const auto &c : cases) {
        // The appended catch takes the error, so the status ends at 0, yet the type and text
        // remain readable after the run.
        const std::string source = std::string(c.source) + " catch { }";
        ASSERT_TRUE(compile(source.c_str())) << c.source << "\n" << error_text();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(prog->status, 0) << c.source;
        EXPECT_STREQ(rux_prog_errtype(), "badop") << c.source;
        EXPECT_STREQ(rux_prog_errtext(), c.text) << c.source;
    }
}

} // namespace

/* Default contents of data sections: text values, the field and value
 * layout rules, header variants and mismatched fields. */
#include <cstring>
#include <string>

#include "data_file_fixtures.h"

namespace {

using ruxtest::fixture;
using ruxtest::saved;

// Checks the default reader and writer of unit contents by saving units to memory and loading the
// bytes into fresh units, or by loading contents written out in the test. Such contents are
// wrapped by section() and passed to load(); the tests then look at the pins, the return value and
// the reports gathered in diag(). The loops over wrapped contents call forget_pending_section()
// first, so that a section left pending by one case does not reach the next.
class DefaultContents : public ruxtest::DataFileTest {
protected:
    /* Writes a text into a text input pin, growing its buffer as needed. */
    static void set_text(unitptr u, int i, int j, const char *s) {
        // The cast below holds for text pins only, whose owner is a pinext with the buffer size in
        // n. Only this pin gets the new address when the buffer grows, so the pin must not share
        // its buffer with others at this point.
        pin *p = u->inp[i]->p[j];
        auto *e = static_cast<pinext *>(p->owner);
        const int len = static_cast<int>(std::strlen(s));
        // The buffer has one byte more than n for the closing zero, so a text of exactly n
        // characters still fits and needs no growth.
        if (len > e->n) {
            free(p->adr);
            e->n = rux_string_dim(len + 1);
            p->adr = calloc(static_cast<size_t>(e->n) + 1, 1);
        }
        std::strcpy(static_cast<char *>(p->adr), s);
    }
    /* One section of unit "u" around the given contents. */
    static std::string section(const std::string &contents) {
        // Begin and end mark must carry the same name, and the part before the # must fit the
        // unit, so units that load this text are named u.
        return "\n\n!BeginOfUnit: u#[0] {\n" + contents + "\n#EndOfUnit:u#[0]}DoNotEdit!#\n";
    }
};

TEST_F(DefaultContents, TextValuesMatchGoldenFileAndReadBackIdentical) {
    // Quotes and braces also delimit a text in the file, and the next text has a line end and
    // trailing blanks; all of them must come back unchanged.
    const char *quoted = "say \"hi\" {now}";
    const char *lines = "two\nlines  ";
    const std::string longer(45, 'w'); /* longer than the pin's buffer */
    unitptr u = unit("texts", {"s1t20t20s1", "t20"}, {}, ROOT);
    scalar(u, 0, 0) = 1.0f;
    set_text(u, 0, 1, quoted);
    set_text(u, 0, 2, lines);
    scalar(u, 0, 3) = 2.0f;
    set_text(u, 1, 0, longer.c_str());
    const std::string bytes = saved(u);
    EXPECT_EQ(bytes, fixture("text_values.rux"));

    unitptr fresh = unit("texts", {"s1t20t20s1", "t20"}, {}, ROOT);
    EXPECT_EQ(load(bytes, fresh), 0);
    EXPECT_STREQ(text(fresh, 0, 1), quoted);
    EXPECT_STREQ(text(fresh, 0, 2), lines);
    EXPECT_EQ(text(fresh, 1, 0), longer);
    EXPECT_EQ(static_cast<pinext *>(fresh->inp[1]->p[0]->owner)->n, 60); /* 20 * (45 / 20 + 1) */
    EXPECT_EQ(scalar(fresh, 0, 3), 2.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(DefaultContents, LoadedTextReachesTheReadersOfAMovedBuffer) {
    unitptr u = unit("texts", {"t20"}, {}, ROOT);
    set_text(u, 0, 0, std::string(30, 'q').c_str());
    const std::string bytes = saved(u);
    unitptr writer = unit("w", {}, {"t20"}, ROOT);
    unitptr reader = unit("texts", {"t20"}, {}, ROOT);
    pin *out = writer->out[0]->p[0];
    pin *in = reader->inp[0]->p[0];
    /* Join by hand: the reader shares the writer's buffer. */
    free(in->adr);
    // The reader's own buffer has just been freed, so adr must take the writer's. The link and rdr
    // pointers tie the two pins together in both directions, so that a buffer replaced while
    // loading the reader can be updated at the writer too.
    in->adr = out->adr;
    in->link = out;
    out->rdr = in;
    EXPECT_EQ(load(bytes, reader), 0);
    EXPECT_EQ(std::string(static_cast<char *>(out->adr)), std::string(30, 'q'));
    EXPECT_EQ(in->adr, out->adr);
    // The 30 characters do not fit in 20, so the buffer grows to 20 * (30 / 20 + 1) = 40, and both
    // ends must record the new size.
    EXPECT_EQ(static_cast<pinext *>(in->owner)->n, 40);
    EXPECT_EQ(static_cast<pinext *>(out->owner)->n, 40);
}

// Vector pins such as f3 and i2 have no values in the section: the writer names their dimensions
// and puts a marker line where the values would stand. Both shapes must load again without a
// report.
TEST_F(DefaultContents, InputShapesWithoutValues) {
    struct Case {
        std::initializer_list<const char *> in;
        const char *written;
    } cases[] = {
        {{}, "\n0 ifields\n\n0 ofields\n"},
        {{"f3", "i2"}, "\n2 ifields of dim: f3 i2\n(only_vector_inputs)\n0 ofields\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        unitptr u = unit("shape", c.in, {}, ROOT);
        const std::string bytes = saved(u);
        // Only this part is compared, because the section name around it holds a number that
        // changes with each save.
        EXPECT_NE(bytes.find(c.written), std::string::npos) << bytes;
        EXPECT_EQ(load(bytes, u), 0);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(DefaultContents, HeaderVariants) {
    const std::string fields = " 1 ifields of dim: s1\nvalues:\ninp_0:\n 6.5\n0 ofields\n";
    struct Case {
        std::string head;
        unsigned trace_bits;
    } cases[] = {
        {"\nFormat=RUX5 Flags: 19\n", 3}, /* the low four bits are the trace */
        {"\nFormat=RUX4 ", 0},            /* another format word: count next */
        {"\nForm ", 0},                   /* a short word that starts "Format=" */
        {"", 0},                          /* sections older than the format line */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        ruxtest::forget_pending_section();
        unitptr u = unit("u", {"s1"}, {}, ROOT);
        EXPECT_EQ(load(section(c.head + fields), u), 0);
        EXPECT_EQ(scalar(u, 0, 0), 6.5f);
        // 19 is 16 + 3, so the mask leaves 3. Headers without flags must leave the trace bits of
        // the new unit at 0.
        EXPECT_EQ(u->flags & UNIT_TRACE_MASK, c.trace_bits);
        remove_unit(u);
    }
    EXPECT_EQ(diag(), "");
}

// Each case departs in one way from a unit with one s2 input and one f4 output. Loading still
// returns 0, values that fit are kept and the surplus is read past. In the third case the text of
// 5 characters contains a }, which must not end it, and the second scalar stays 0 because the file
// has a text in its place.
TEST_F(DefaultContents, MismatchedFieldsWarnAndKeepTheRest) {
    struct Case {
        const char *contents;
        float first, second;
        const char *warning;
    } cases[] = {
        {"2 ifields of dim: s2 s1\nvalues:\ninp_0:\n 1 2\ninp_1:\n 3\n1 ofields of dim: f4\n", 1, 2,
         "data file specifies different nr (2) of input fields \nthan current unit u (1) [excess "
         "data "
         "ignored]"},
        {"1 ifields of dim: s3\nvalues:\ninp_0:\n 1 2 3\n1 ofields of dim: f4\n", 1, 2,
         "input field 0: data file has 3 scalar pins, unit u only 2 pins [excess data ignored]"},
        {"1 ifields of dim: s1t20\nvalues:\ninp_0:\n 4\n5 {\"a b}c\"}\n1 ofields of dim: f4\n", 4,
         0,
         "input field 0: types 't' and 's' of pin 1 of data file\nand unit u differ! [data "
         "ignored]"},
        {"1 ifields of dim: s2\nvalues:\ninp_0:\n 1 2\n2 ofields of dim: f4 s1\n", 1, 2,
         "data file specified a different nr (2) of output fields\nthan unit u (1) [ignored]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contents);
        ruxtest::forget_pending_section();
        // Without this, a warning from an earlier case could satisfy the search below.
        clear_diag();
        unitptr u = unit("u", {"s2"}, {"f4"}, ROOT);
        EXPECT_EQ(load(section(c.contents), u), 0);
        EXPECT_EQ(scalar(u, 0, 0), c.first);
        EXPECT_EQ(scalar(u, 0, 1), c.second);
        EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
        remove_unit(u);
    }
}

TEST_F(DefaultContents, IncompatibleFieldFormatIsReportedButValuesAssigned) {
    unitptr u = unit("u", {"s2"}, {}, ROOT);
    EXPECT_EQ(load(section("1 ifields of dim: s1f3\nvalues:\ninp_0:\n 8\n0 ofields\n"), u), 0);
    // The file's s1f3 brings a single scalar, which goes to the first pin of the s2 field although
    // the formats differ.
    EXPECT_EQ(scalar(u, 0, 0), 8.0f);
    EXPECT_NE(diag().find("input field 0 (fmt=s2) of current unit u incompatible\nwith data file "
                          "(fmt=s1f3) [data ignored]"),
              std::string::npos);
}

// In the first layout a wrong output field makes the load fail with -1, whereas a differing number
// of output fields in the RUX5 layout only gives a warning.
TEST_F(DefaultContents, FirstLayoutRejectsAnIncompatibleOutputField) {
    unitptr u = unit("olden", {"s2"}, {"f4"}, ROOT);
    EXPECT_EQ(load(fixture("first_layout.rux"), u), -1);
    EXPECT_NE(diag().find("incompatible dimension of output field!"), std::string::npos);
}

TEST_F(DefaultContents, TraceShowsTheReadingProgress) {
    unitptr u = unit("adder", {"s3"}, {"f4"}, ROOT);
    // The switch is global, so it must be back at 0 before other tests run. A failing EXPECT does
    // not leave the test, so the reset below is still reached.
    TRACE_ON = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(fixture("unit_scalars.rux"), u), 0);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    TRACE_ON = 0;
    EXPECT_EQ(out,
              "loading data for unit adder#[0]\n\n   1 ifields of dim: \"s3\" "
              "\nreading 3 scalar and 0 text variables for field 0..   1 ofields of dim: "
              "\"f4\" \n");
}

TEST_F(DefaultContents, UnsafeFloatFormatIsRefused) {
    unitptr u = unit("u", {"s2"}, {}, ROOT);
    // The format must consume exactly one float: these take a string, two values, an extra width
    // argument and an integer.
    for (const char *format : {"%s", " %e %e", "%*e", "%d"}) {
        SCOPED_TRACE(format);
        clear_diag();
        const std::string bytes =
            ruxtest::written_by([&](FILE *fp) { EXPECT_EQ(ivwrite(fp, format, u), -1); });
        // The format has to be checked before the first byte is written, so a refusal leaves no
        // partial section behind.
        EXPECT_EQ(bytes, "");
        EXPECT_NE(diag().find("is no format of one float!"), std::string::npos);
    }
}

} // namespace

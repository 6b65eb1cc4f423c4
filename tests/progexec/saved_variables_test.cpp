/* Tests of saved script variables: the text after "@VARIABLES", its reader, and a unit's data section around it. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"
#include "progexec/object_internal.h"
#include "unit_fixture.h"

namespace {

class SavedVariables : public ruxtest::UnitTest {
protected:
    // Units are removed while the base fixture is still up, so UnitTest::TearDown comes last. The
    // is_not_unit test skips a pointer that no longer names a unit, such as one a test has already
    // removed.
    void TearDown() override {
        for (unitptr u : made_)
            if (!is_not_unit(u)) remove_unit(u);
        made_.clear();
        UnitTest::TearDown();
    }
    // prog_unit takes a writable char pointer, so the literal is copied into a string first. A
    // non-null result does not mean that the source translated: a program with an error still
    // yields a unit, as the save-and-load test relies on.
    unitptr make(const char *source) {
        std::string text = source;
        unitptr u = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
        if (u != nullptr) made_.push_back(u);
        return u;
    }
    /* The data of global variable name of u's program. */
    template <class T>
    static T *var(unitptr u, const char *name) {
        // The name lookup and var_adr take no program argument, so u's program has to be selected
        // here first. With two units alive, leaving this out would read the other one's data.
        set_static_var_pointers(rux_get_prog_data(u));
        const int v = index_of_global_symbol(name);
        return v == VAR_NOT_FOUND ? nullptr : reinterpret_cast<T *>(progexec::var_adr(v));
    }
    // The index goes on without a VAR_NOT_FOUND test, so name must be a global of u's program.
    static int dim(unitptr u, const char *name) {
        set_static_var_pointers(rux_get_prog_data(u));
        return progexec::var_dim(index_of_global_symbol(name));
    }
    /* All that a writer puts into a stream. */
    template <class F>
    static std::string written(F write) {
        FILE *f = tmpfile();
        write(f);
        // The stream is open for update, and C requires a reposition between writing and reading
        // it.
        rewind(f);
        std::string text;
        // c is an int so that a byte 0xff stays distinct from EOF.
        for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
        fclose(f);
        return text;
    }
    /* A stream that reads text. */
    static FILE *reading(const std::string &text) {
        // The caller closes the stream. fputs stops at the first zero byte, so text must not
        // contain one.
        FILE *f = tmpfile();
        fputs(text.c_str(), f);
        rewind(f);
        return f;
    }
    std::vector<unitptr> made_;
};

// Four variables are static and get saved; plain is not static and must be absent from the text.
constexpr const char *kProgram =
    "static float a[3]; static int b[12]; static byte c[3]; static char t[12]; float plain;\n"
    "EXEC: plain = 1;";

// Ints come ten to a row, so b's last two stand on a second one. Bytes are two hex digits each
// without blanks. A string is escaped and broken into a new quoted piece after each newline.
constexpr const char *kGolden =
    "global program\n"
    "  float a[3]   1.50000000e+00 -2.00000000e+00  2.50000000e-01\n"
    "  int b[12]      -20     -13      -6       1       8      15      22      29      36      43\n"
    "      50      57\n"
    "  byte c[3] 00abff\n"
    "  char t[12] \"x\\ty\\n\"\n"
    "     \"z\\\"w\"\n"
    "end data\n";

// This writes to the program selected last, so the caller runs set_static_var_pointers first.
void fill(unitptr u) {
    float *a = reinterpret_cast<float *>(progexec::var_adr(index_of_global_symbol("a")));
    (void)u;
    // All three values are exact in binary, so they can be compared with == after the trip through
    // text.
    a[0] = 1.5f, a[1] = -2, a[2] = 0.25f;
}

TEST_F(SavedVariables, TheTextOfPlainVariablesIsGoldenAndReadsBack) {
    unitptr u = make(kProgram);
    ASSERT_NE(u, nullptr) << diag();
    prog_data *prog = rux_get_prog_data(u);
    set_static_var_pointers(prog);
    fill(u);
    int32_t *b = var<int32_t>(u, "b");
    // The values run from -20 (i = 0) to 57 (i = 11), which covers both signs and the row break
    // after 43.
    for (int i = 0; i < 12; ++i) b[i] = i * 7 - 20;
    unsigned char *c = var<unsigned char>(u, "c");
    c[0] = 0, c[1] = 0xab, c[2] = 0xff;
    strcpy(var<char>(u, "t"), "x\ty\nz\"w");
    EXPECT_EQ(prog_variables_to_save(prog), 4);
    EXPECT_EQ(written([&](FILE *f) { prog_save_variables(f, prog); }), kGolden);

    // A second unit of the same source has data of its own, so the values checked below can only
    // come from the text.
    unitptr v = make(kProgram);
    ASSERT_NE(v, nullptr);
    FILE *f = reading(kGolden);
    EXPECT_EQ(prog_load_variables(f, rux_get_prog_data(v)), 1) << diag();
    fclose(f);
    EXPECT_EQ(var<float>(v, "a")[1], -2.0f);
    EXPECT_EQ(var<float>(v, "a")[2], 0.25f);
    EXPECT_EQ(var<int32_t>(v, "b")[11], 57);
    EXPECT_EQ(var<unsigned char>(v, "c")[1], 0xab);
    EXPECT_STREQ(var<char>(v, "t"), "x\ty\nz\"w");
    EXPECT_EQ(diag(), "");
}

TEST_F(SavedVariables, ReadingCutsArraysAndTakesTheOlderCharForm) {
    unitptr u = make("static int b[8]; static char t[3]; EXEC: x = 1;");
    ASSERT_NE(u, nullptr) << diag();
    FILE *f = reading(
        "global program\n  int b[12] 1 2 3 4 5 6 7 8 9 10 11 12\n  char t[3] 72 105 NaN\n"
        "  float gone[2] 1 2\nend data\n");
    // A length mismatch is reported but does not fail the load. The variable gone, which the
    // program lacks, is passed over.
    EXPECT_EQ(prog_load_variables(f, rux_get_prog_data(u)), 1);
    fclose(f);
    // Eight elements take the values 1 to 8; 9 to 12 are dropped.
    EXPECT_EQ(var<int32_t>(u, "b")[7], 8);
    EXPECT_EQ(var<int32_t>(u, "b")[0], 1);
    const unsigned char *t = var<unsigned char>(u, "t");
    EXPECT_EQ(t[0], 72);
    EXPECT_EQ(t[1], 105);
    EXPECT_EQ(t[2], 0);
    EXPECT_NE(diag().find("prog_load_variables (var b in function main program):\nread # of values "
                          "(8) differs from expected nr (12)!\n"),
              std::string::npos)
        << diag();
}

TEST_F(SavedVariables, ABadHeaderIsAFormatError) {
    unitptr u = make("static int b[2]; EXEC: x = 1;");
    ASSERT_NE(u, nullptr) << diag();
    FILE *f = reading("global");
    EXPECT_EQ(prog_load_variables(f, rux_get_prog_data(u)), 0);
    fclose(f);
    EXPECT_NE(diag().find("prog_load_variables: error in file format!\n(was reading data for "
                          "function \"main program\")\n"),
              std::string::npos)
        << diag();
}

TEST_F(SavedVariables, APointerIsSizedByTheValuesPresent) {
    unitptr u = make("static float *p; static char *s; EXEC: x = 1;");
    ASSERT_NE(u, nullptr) << diag();
    // The bracketed sizes are far larger than the data. The dimensions must follow the values
    // read, 4 and 3, and not these numbers.
    FILE *f = reading("global program\n  char s[1000000000] \"abc\"\n  float p[100000000] 1 2 3\n");
    prog_load_variables(f, rux_get_prog_data(u));
    fclose(f);
    EXPECT_EQ(dim(u, "s"), 4); /* the text and its zero */
    EXPECT_STREQ(var<char>(u, "s"), "abc");
    EXPECT_EQ(dim(u, "p"), 3);
    EXPECT_EQ(var<float>(u, "p")[2], 3.0f);
    EXPECT_NE(diag().find("read # of values (3) differs from expected nr (100000000)!"),
              std::string::npos)
        << diag();
}

TEST_F(SavedVariables, AUnitSavesItsVariablesAfterItsDataAndLoadsThem) {
    unitptr u = make(kProgram);
    ASSERT_NE(u, nullptr) << diag();
    set_static_var_pointers(rux_get_prog_data(u));
    fill(u);
    const std::string data = written([&](FILE *f) { save_prog_unit(f, u); });
    EXPECT_NE(data.find("\n@VARIABLES\nglobal program\n  float a[3]"), std::string::npos) << data;

    unitptr v = make(kProgram);
    FILE *f = reading(data + "NEXT");
    // Success is 0 here, whereas prog_load_variables returns 1.
    EXPECT_EQ(load_prog_unit(f, v), 0);
    char next[10] = "";
    EXPECT_EQ(fscanf(f, "%9s", next), 1);
    fclose(f);
    // Reading NEXT as the very next word shows that the loader stopped right behind the block.
    EXPECT_STREQ(next, "NEXT");
    EXPECT_EQ(var<float>(v, "a")[0], 1.5f);

    /* a unit whose program no longer translates skips the block */
    unitptr bad = make("static float a[3]; EXEC: a = ;");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(rux_prog_errors(), 1);
    f = reading(data + "NEXT");
    EXPECT_EQ(bad->load(f, bad), 0);
    EXPECT_EQ(fscanf(f, "%9s", next), 1);
    fclose(f);
    EXPECT_STREQ(next, "NEXT");

    // With no static variable there is nothing to save, and the block is left out altogether.
    unitptr internal = make("float y; EXEC: y = 1;");
    const std::string none = written([&](FILE *out) { save_prog_unit(out, internal); });
    EXPECT_EQ(none.find("@VARIABLES"), std::string::npos) << none;
}

} // namespace

namespace {

TEST_F(SavedVariables, FunctionStaticsHaveSectionsOfTheirOwn) {
    const char *source =
        "float f(float a) { static float s[2]; s[1] = s[1] + a; return s[1]; }\n"
        "static int g; EXEC: g = f(2);";
    unitptr u = make(source);
    ASSERT_NE(u, nullptr) << diag();
    // Each run adds 2 to s[1]: 0, 2, 4. So g is 4 when the text is written.
    exec_unit(u);
    exec_unit(u);
    prog_data *prog = rux_get_prog_data(u);
    const std::string text = written([&](FILE *f) { prog_save_variables(f, prog); });
    EXPECT_NE(text.find("global program\n  int g[1]        4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("function f\n  float s[2]   0.00000000e+00  4.00000000e+00\nend data\n"),
              std::string::npos)
        << text;

    unitptr v = make(source);
    // An unknown function's section is skipped whole, quoted blanks included, without a message
    // and with result 1.
    FILE *f = reading("function nosuch\n  float s[2] 7 7\n  char t[9] \"a b c\"\n" + text);
    EXPECT_EQ(prog_load_variables(f, rux_get_prog_data(v)), 1) << diag();
    fclose(f);
    // One run on the loaded data gives 4 + 2 = 6; with s[1] lost it would give 2.
    exec_unit(v);
    EXPECT_EQ(*var<int32_t>(v, "g"), 6); /* s[1] came back as 4 */
    EXPECT_EQ(diag(), "");
}

} // namespace

/* Class-container definition lines: golden lines written, read back by position, malformed input refused. */
#include <cstdio>
#include <string>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Builds the same small container for each test, differing just in the path v is bound to. saved
// and load pass its definition text through memory streams, so a test can compare the text, or see
// from v's path whether a line took effect.
class ClassContainers : public UnitsTest {
protected:
    /* A class container holding a virtual method v bound to path, a no_op,
     * and a nested class container k with one unit x. */
    static unitptr build(const char *path) {
        unitptr cls = container();
        rux_indicate_export_of_methods(cls);
        unitptr v = virtual_method(path, nullptr, nullptr, nullptr, "", cls);
        rux_name_unit("v", v);
        // This unit has no line in the golden text, which shows that saving passes over units that
        // are neither virtual methods nor class containers.
        no_op(0, cls);
        unitptr k = container(cls);
        rux_indicate_export_of_methods(k);
        rux_name_unit("k", k);
        probe("x", k);
        return cls;
    }
    static std::string saved(unitptr c) {
        char *text = nullptr;
        size_t size = 0;
        FILE *f = open_memstream(&text, &size);
        EXPECT_EQ(rux_save_defs_for_class_container(f, c), 0);
        // text and size are reliable only after a flush or close, so the stream is closed before
        // they are read. The buffer then belongs to the caller and is released with free.
        fclose(f);
        std::string s(text, size);
        free(text);
        return s;
    }
    static int load(const std::string &text, unitptr c) {
        // The stream is opened for reading, so the const_cast does not lead to a write into the
        // string.
        FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        const int r = rux_load_defs_for_class_container(f, c);
        fclose(f);
        return r;
    }
};

const char *const kGolden = "{ v IS impl }\n{ k CONTAINS\n   { x }\n}\n";

TEST_F(ClassContainers, GoldenLinesAreWrittenAndReadBack) {
    unitptr written = build("impl");
    EXPECT_EQ(saved(written), kGolden);

    // This container starts with another path, so "impl" can have come only from the loaded text.
    unitptr other = build("other");
    EXPECT_EQ(load(kGolden, other), 0);
    EXPECT_STREQ(rux_get_name_of_virtual_method(other->first), "impl");
    EXPECT_EQ(saved(other), kGolden);
}

TEST_F(ClassContainers, MalformedLinesAreRefused) {
    struct Case {
        const char *text;
        int result;
        const char *path; /* v's path afterwards */
    };
    // Lines take effect one after another, without a rollback. In the last case v is already bound
    // to "impl" when the two-word block fails, so the result is -1 but the path has changed.
    // Surplus words before IS and a surplus one-word block are accepted.
    const Case cases[] = {
        {"", 0, "other"},
        {"  # not a block", 0, "other"},
        {"{ v\n", -1, "other"},
        {"{ v IS\n", -1, "other"},
        {"{ v IS impl\n", -1, "other"}, /* an incomplete line is not applied */
        {"{ v IS } { k CONTAINS\n { x }\n", -1, "other"},
        {"{ v odd v IS impl } { k }", 0, "impl"},
        {"{ v IS impl } { k } { more }", 0, "impl"},
        {"{ v IS impl } { k } { two words }", -1, "impl"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        unitptr c = build("other");
        clear_diag();
        EXPECT_EQ(load(k.text, c), k.result);
        EXPECT_STREQ(rux_get_name_of_virtual_method(c->first), k.path);
        if (k.result < 0) {
            EXPECT_NE(diag().find("format error in file!"), std::string::npos);
        }
    }
    EXPECT_EQ(rux_load_defs_for_class_container(nullptr, ROOT), -1);
    EXPECT_EQ(rux_save_defs_for_class_container(stdout, nullptr), -1);
}

// A word is read in pieces of at most 99 characters. The 300-character path leaves one full piece
// of 99 bound to v, and the surplus pieces do not make the load fail.
TEST_F(ClassContainers, OverlongWordsAreReadInPieces) {
    unitptr c = build("other");
    const std::string word(300, 'w');
    EXPECT_EQ(load("{ " + word + " IS " + word + " }", c), 0);
    EXPECT_EQ(std::string(rux_get_name_of_virtual_method(c->first)).size(), 0u + 99u);
}

} // namespace

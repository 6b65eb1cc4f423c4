/* Names derived from circuit names, directory parts and the line counts of dialog formats. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor.h"

namespace {

// Feeds tables of names, formats and texts to the functions that derive file names, directory
// parts, line counts and suffixes, and compares the results with literals. The tests share no
// state and can run in any order. Most rows stand for an edge: a trailing dot, a dot in a
// directory, an empty text, a null list.
struct NameCase {
    const char *name, *circuit, *data;
};

TEST(FileNames, CircuitAndDataNamesFromAName) {
    // A rux suffix in any case is replaced for the circuit but kept as typed for the data: "c.Rux"
    // gives "c.RUX" and "c.Rux". Other suffixes are extended, and a bare final dot is dropped with
    // nothing added.
    const NameCase cases[] = {
        {"a/b", "a/b.RUX", "a/b.rux"},       {"b.rux", "b.RUX", "b.rux"},
        {"b.RUX", "b.RUX", "b.RUX"},         {"b.", "b", "b"},
        {"b.2", "b.2.RUX", "b.2.rux"},       {"b.2.3", "b.2.3.RUX", "b.2.3.rux"},
        {"d.x/b", "d.x/b.RUX", "d.x/b.rux"}, {"c.Rux", "c.RUX", "c.Rux"},
    };
    for (const NameCase &c : cases) {
        char circuit[100], data[100];
        mkFileNames(c.name, circuit, data, nullptr);
        EXPECT_STREQ(circuit, c.circuit) << c.name;
        EXPECT_STREQ(data, c.data) << c.name;
    }
    char circuit[100], help[100];
    mkFileNames("b.rux", circuit, nullptr, help);
    EXPECT_STREQ(help, "b.HLP");
    mkFileNames("d.x/b", circuit, nullptr, help);
    EXPECT_STREQ(help, "d.HLP"); /* cut at the last '.', wherever it stands */
}

TEST(FileNames, BaseNamesAndDirectoryParts) {
    const std::pair<const char *, const char *> bases[] = {{"../x", "../x"},   {"c.rux", "c"},
                                                           {"a.b/c", "a.b/c"}, {"a/c.d.e", "a/c.d"},
                                                           {"./x", "./x"},     {"c./d", "c./d"}};
    for (const auto &[name, base] : bases) {
        char buffer[VYR_NAME_MAX];
        EXPECT_STREQ(mkBaseName(buffer, name), base) << name;
    }
    const std::pair<const char *, const char *> dirs[] = {
        {"x", "."}, {"/x", ""}, {"a/b/c", "a/b"}, {"a/", "a"}};
    for (const auto &[name, dir] : dirs) {
        char *d = VyrPathFromFile(name);
        EXPECT_STREQ(d, dir) << name;
        // The directory part is a heap string that the caller frees.
        std::free(d);
    }
}

TEST(FileNames, LineCountsOfFormatsAndTexts) {
    const std::pair<const char *, int> formats[] = {
        {"", 0}, {"one line", 1}, {" a %n b %n c", 3}, {"%n%n", 3}};
    for (const auto &[format, lines] : formats) EXPECT_EQ(CountLinesInFmt(format), lines) << format;
    EXPECT_EQ(CountLinesInFmt(nullptr), 0);
    EXPECT_EQ(CountLinesInTxt(""), 0);
    EXPECT_EQ(CountLinesInTxt("a\nb\n"), 3);
    // One %n makes two lines, and the height has room for one more, hence the factor 3.
    EXPECT_EQ(findWdwHeight(" a %n b "), static_cast<int>(gfRuxCurrentFontDy + 4) * 3);
}

TEST(FileNames, SuffixesFromAList) {
    // The null entry ends the list; matching respects case.
    const char *const list[] = {".gz", ".Z", nullptr};
    EXPECT_STREQ(VyrHasSuffixFromList("x.gz", list), ".gz");
    EXPECT_STREQ(VyrHasSuffixFromList("x.Z", list), ".Z");
    EXPECT_EQ(VyrHasSuffixFromList("x.z", list), nullptr);
    EXPECT_EQ(VyrHasSuffixFromList("Z", list), nullptr);
    EXPECT_EQ(VyrHasSuffixFromList("x.gz", nullptr), nullptr);
}

} // namespace

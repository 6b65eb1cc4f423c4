/* Naming, unnaming and the reference list: name limits, labels, the search root, unresolved entries. */
#include <string>

#include "units/units_internal.h"
#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// The tests follow unit names and the lookups that depend on them. The naming test works on one
// unit, and each step starts from the name the step before it left behind. The lookup tests build
// small trees and check which unit a name reaches from a given place, and which references stay
// unresolved. TearDown clears the global search root, which would otherwise carry over into the
// next test.
class UnitReferences : public UnitsTest {
protected:
    void TearDown() override {
        guRefSearchRoot = nullptr;
        UnitsTest::TearDown();
    }
};

TEST_F(UnitReferences, NamingCutsRefusesAndUnnamingMarksTheName) {
    unitptr u = probe("u", ROOT);
    struct Case {
        const char *given;
        int changed; /* 1: the name changed      */
        const char *name;
    };
    // Names are cut to 19 characters: the 25 letters of the first row end at s. A refused name
    // leaves the one from the row before.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 1, "abcdefghijklmnopqrs"},
        {"abcdefghijklmnopqrs", 0, "abcdefghijklmnopqrs"}, /* the name it has */
        {"a#b", 0, "abcdefghijklmnopqrs"},
        {nullptr, 0, "abcdefghijklmnopqrs"},
        {"short", 1, "short"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.given != nullptr ? k.given : "(null)");
        // A copy is needed, as the name changes inside the unit.
        const std::string before = u->name;
        rux_name_unit(k.given, u);
        EXPECT_EQ(before != u->name, k.changed == 1);
        EXPECT_STREQ(u->name, k.name);
    }
    EXPECT_EQ(rux_unname_unit(nullptr, u), 0);
    EXPECT_STREQ(u->name, "short#");
    EXPECT_EQ(rux_unname_unit(nullptr, u), 0); /* nothing left to unname */
    EXPECT_STREQ(u->name, "short#");

    rux_name_unit("abcdefghijklmnopqrs", u);
    rux_unname_unit(nullptr, u);
    // A full name has no room for the mark, so its last letter gives way to it.
    EXPECT_STREQ(u->name, "abcdefghijklmnopqr#");

    rux_name_unit("w", u);
    // A replacement has to contain the # itself: "legal" is refused, "old#1" is taken.
    EXPECT_NE(rux_unname_unit("legal", u), 0);
    EXPECT_STREQ(u->name, "w");
    rux_unname_unit("old#1", u);
    EXPECT_STREQ(u->name, "old#1");

    unitptr c = container();
    rux_name_unit("c", c);
    unitptr inner = probe("x", c);
    rux_unname_unit_and_subunits(c);
    EXPECT_STREQ(c->name, "c#");
    EXPECT_STREQ(inner->name, "x#");
}

TEST_F(UnitReferences, LookupsOfPathsEndAfterTheSearchRoot) {
    unitptr top = probe("top", ROOT);
    unitptr c = container();
    unitptr inner = container(c);
    EXPECT_EQ(rux_find_referenced_unit("top", inner), top);
    guRefSearchRoot = c;
    EXPECT_EQ(rux_find_referenced_unit("top", inner), nullptr);
    // Asking for the root also uses it up: c is returned once and the global goes back to ROOT, so
    // "top" is found again.
    EXPECT_EQ(rux_root_for_ref_search(), c);
    EXPECT_EQ(guRefSearchRoot, ROOT);
    EXPECT_EQ(rux_find_referenced_unit("top", inner), top);
}

TEST_F(UnitReferences, UnresolvedEntriesAreFoundWhereverTheyStand) {
    unitptr c = container();
    unitptr m1 = use_method("nowhere", 0, nullptr, 0, nullptr, "", c);
    unitptr f = probe("f", c);
    unitptr m2 = use_method("f", 0, nullptr, 0, nullptr, "", c);
    unitptr m3 = use_method("elsewhere", 0, nullptr, 0, nullptr, "", c);
    // f exists before m2 refers to it, so m2 is resolved at once and only m1 and m3 remain open.
    EXPECT_EQ(rux::unresolved_refs(), 2);
    EXPECT_EQ(rux_unresolved_reference(m1), m1); /* the oldest entry, last in the list */
    EXPECT_EQ(rux_unresolved_reference(m3), m3);
    EXPECT_EQ(rux_unresolved_reference(m2), nullptr);
    EXPECT_EQ(rux_unresolved_reference(f), nullptr);
    EXPECT_EQ(rux::ref_entry_of(m2)->target, f);
    remove_unit(m1);
    remove_unit(m3);
    EXPECT_EQ(rux::unresolved_refs(), 0);
    EXPECT_EQ(rux_unresolved_reference(m2), nullptr);
}

} // namespace

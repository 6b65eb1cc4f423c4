/* Tests of package function definitions: name conflicts, signature equality, copies. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "package_fixture.h"

namespace {

using FunctionDefs = pkgtest::PackageTest;

// The same function arrives from two packages under different namespaces. Both versions stay
// usable, so the name in the definition that was loaded first also has to change, from twice to
// pkg.twice.
TEST_F(FunctionDefs, EqualFunctionsOfDifferentNamespacesAreBothQualified) {
    class_def_t *first = functions_of(ab, RUX_PKG_AB, "pkg.");
    ASSERT_NE(first, nullptr);
    import("pkg.", {first});
    // first has to be imported by now, because the conflicts looked for here are those with
    // definitions the program already has.
    class_def_t *second = functions_of(plain, RUX_PKG_PLAIN, "other.");
    ASSERT_NE(second, nullptr) << diag();
    EXPECT_NE(function(first, "pkg.twice"), nullptr);
    EXPECT_NE(function(second, "other.twice"), nullptr);
    /* clamp has no rival and stays plain */
    EXPECT_NE(function(first, "clamp"), nullptr);
    EXPECT_GE(constant(first, "pkg.PI"), 0);
    EXPECT_GE(constant(second, "other.PI"), 0);
    EXPECT_EQ(diag().find("ignored new #import"), std::string::npos) << diag();
}

// Under one namespace a prefix could not tell the two apart, so the newcomer loses. Its class
// definition is still returned, only without the conflicting members, and the first function keeps
// its plain name.
TEST_F(FunctionDefs, EqualFunctionsOfOneNamespaceKeepTheFirst) {
    class_def_t *first = functions_of(ab, RUX_PKG_AB, "pkg.");
    ASSERT_NE(first, nullptr);
    import("pkg.", {first});
    // Drops earlier messages, so that the counts below cover the second load alone.
    clear_diag();
    class_def_t *second = functions_of(plain, RUX_PKG_PLAIN, "pkg.");
    ASSERT_NE(second, nullptr) << diag();
    EXPECT_EQ(function(second, "twice"), nullptr);
    EXPECT_NE(function(first, "twice"), nullptr);
    // clang-format off
    EXPECT_EQ(count("ignored new #import of function \"twice\": \n   a function or constant with this name is already defined!\n"),
              1)
        << diag();
    // clang-format on
    // clang-format off
    EXPECT_EQ(count("ignored new #import of constant \"PI\": \n   a constant or function with this name is already defined!\n"),
              1)
        << diag();
    // clang-format on
}

TEST_F(FunctionDefs, ClassNamesConflictLikeFunctionNames) {
    // CLASSES is a table of tables, and its first entry describes point. The same table is loaded
    // three times in this test, so only the namespace differs between the attempts.
    const char **point_table = static_cast<const char ***>(dlsym(plain, "CLASSES"))[0];
    class_def_t *point = class_of(plain, point_table, nullptr, "other.");
    ASSERT_NE(point, nullptr);
    import("other.", {nullptr, point});

    // A second point in the same namespace is refused as a whole, unlike a conflicting function,
    // which only drops out of its definition.
    EXPECT_EQ(class_of(plain, point_table, nullptr, "other."), nullptr);
    // clang-format off
    EXPECT_EQ(count("ignored new #import of class \"point\": \n   a class with this name is already defined!\n"),
              1)
        << diag();
    // clang-format on

    class_def_t *rival = class_of(plain, point_table, nullptr, "third.");
    ASSERT_NE(rival, nullptr) << diag();
    EXPECT_STREQ(rival->name, "third.point");
    // The conflict concerns both sides: the class that was imported earlier must carry its
    // namespace as well.
    EXPECT_STREQ(point->name, "other.point");
}

// "2" is the counted form of "..", so the two are equal, while "3" stands for one code more. For a
// ^ argument the prototypes are compared too. With ignore_first set, ".*" equals ";*" because they
// differ only in their first code, but ".." and ".*" differ in the second and stay unequal.
TEST_F(FunctionDefs, SignaturesCompareCountedFormsAndPrototypes) {
    arg_info_t mine[2] = {};
    arg_info_t theirs[2] = {};
    function_def_t def{};
    def.args = theirs;
    const struct {
        const char *a, *b;
        const char *proto_a, *proto_b;
        int ignore_first;
        int equal;
    } cases[] = {
        {"..", "2", nullptr, nullptr, 0, 1},  {"3", "..", nullptr, nullptr, 0, 0},
        {"*;", "*;", nullptr, nullptr, 0, 1}, {".^", ".^", ".*", ".*", 0, 1},
        {".^", ".^", ".*", ";*", 0, 0},       {".^", ".^", ".*", ";*", 1, 1},
        {".^", ".^", "..", ".*", 1, 0},
    };
    for (const auto &c : cases) {
        // The prototypes go to index 1 because ^ is the second code of the signatures that use
        // one.
        mine[1].prototype = const_cast<char *>(c.proto_a);
        theirs[1].prototype = const_cast<char *>(c.proto_b);
        def.codes = const_cast<char *>(c.b);
        EXPECT_EQ(equal_signatures(c.ignore_first, c.a, mine, &def), c.equal) << c.a << " " << c.b;
    }
}

// The letter a in the codes of solver gets its meaning from the class that owns the function. A
// copy moves to another owner, so the letter is replaced by the code 0xA7 and the class is
// recorded by name in the argument.
TEST_F(FunctionDefs, CopiesForDerivedClassesResolveClassLetters) {
    class_def_t *grid = class_of(ab, ab_class(1));
    ASSERT_NE(grid, nullptr);
    const function_def_t *solver = function(grid, "solver");
    ASSERT_NE(solver, nullptr);
    class_def_t derived{};
    function_def_t *copy = copy_of_function_def(solver, &derived);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->owner, &derived);
    EXPECT_STREQ(copy->codes, "\xA7");
    // Plain char may be signed, in which case 0xA7 would compare as a negative number without the
    // cast.
    EXPECT_EQ(static_cast<unsigned char>(copy->args[0].code), 0xA7);
    EXPECT_STREQ(copy->args[0].class_name, "pkg.diffeqn");
    // Compares addresses, not texts: the copy needs its own string, since freeing it must leave
    // the source intact.
    EXPECT_NE(copy->args[0].class_name, solver->args[0].class_name);
    EXPECT_STREQ(solver->codes, "a");
    free_function_def(copy);
}

// The duplicate is allocated with spare bytes for the prefix, so prepend_namespace can shift the
// name within its buffer. An ordinary strdup of "twice" has 6 bytes, while "pkg.twice" needs 10.
TEST_F(FunctionDefs, NamesGetTheirNamespaceInPlace) {
    char *name = strdup_with_extra_bytes("twice", "pkg.");
    EXPECT_STREQ(prepend_namespace(name, "pkg."), "pkg.twice");
    std::free(name);
    char *qualified = strdup_with_extra_bytes("pkg.twice", "pkg.");
    EXPECT_STREQ(qualified, "pkg.twice");
    std::free(qualified);
    class_def_t c{};
    c.name = const_cast<char *>("grid");
    EXPECT_STREQ(QualifiedClassName(&c, "pkg."), "pkg.grid");
    // A name that already contains a namespace is left as it is, so no second prefix appears.
    c.name = const_cast<char *>("base.cell");
    EXPECT_STREQ(QualifiedClassName(&c, "pkg."), "base.cell");
}

} // namespace

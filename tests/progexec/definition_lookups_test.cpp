/* Tests of the lookups of imported classes and functions, class distances and readable definition forms. */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "diag_capture.h"
#include "progexec/package_internal.h"

namespace {

class DefinitionLookups : public ruxtest::RuxTest {
protected:
    // The lookups read their tables through gpProgData, so it is pointed at the fixture's own
    // program and the former pointer is kept for TearDown. The tables are members of the fixture
    // and need no freeing.
    void SetUp() override {
        RuxTest::SetUp();
        saved = gpProgData;
        gpProgData = &prog;
        std_lib.prefix = const_cast<char *>("std.");
        vec.name = const_cast<char *>("vec");
        vec.package = &std_lib;
        pt.name = const_cast<char *>("pt");
        // Having a struct definition but no package is what makes "struct.pt" match and "std.pt"
        // fail.
        pt.struct_def = &pt; /* any non-null struct definition */
        base.name = const_cast<char *>("base");
        base.package = &std_lib;
        vec.parent = &base;
        prog.imports.n_classes = 3;
        prog.imports.classes = classes;
        prog.imports.class_names = class_names;
        sleep_def.name = const_cast<char *>("sleep");
        other_def.name = const_cast<char *>("other");
        prog.imports.n_functions = 3;
        prog.imports.functions = functions;
        prog.imports.function_names = function_names;
    }
    // The fixture's program dies with the fixture, so the global must stop pointing at it here.
    void TearDown() override {
        gpProgData = saved;
        RuxTest::TearDown();
    }
    prog_data prog{}, *saved = nullptr;
    loadlib_t std_lib{};
    class_def_t vec{}, pt{}, base{}, unrelated{};
    class_def_t *classes[3] = {&vec, &pt, &base};
    char *class_names[3] = {const_cast<char *>("vec"), const_cast<char *>("pt"),
                            const_cast<char *>("base")};
    // sleep2_def is given no name of its own; only the parallel name table calls it "sleep", so
    // finding it shows that the search goes by that table.
    function_def_t sleep_def{}, other_def{}, sleep2_def{};
    function_def_t *functions[3] = {&sleep_def, &other_def, &sleep2_def};
    char *function_names[3] = {const_cast<char *>("sleep"), const_cast<char *>("other"),
                               const_cast<char *>("sleep")};
};

TEST_F(DefinitionLookups, ClassesByPlainAndQualifiedName) {
    struct Case {
        const char *query;
        const class_def_t *expected;
    } cases[] = {{"vec", &vec},        {"std.vec", &vec},  {"other.vec", nullptr},
                 {"pt", &pt},          {"struct.pt", &pt}, {"std.pt", nullptr},
                 {"missing", nullptr}, {nullptr, nullptr}};
    for (const Case &c : cases)
        EXPECT_EQ(FindClassDefFromName(c.query), c.expected) << (c.query ? c.query : "(null)");
}

// Whatever stands before the dot is ignored, but the rest must match as a whole: "slee" does not
// find "sleep". With two entries of that name the single lookup returns the first.
TEST_F(DefinitionLookups, FunctionsByNameWhateverTheNamespace) {
    EXPECT_EQ(FindLoadedFunctionDef("sleep"), &sleep_def);
    EXPECT_EQ(FindLoadedFunctionDef("std.sleep"), &sleep_def);
    EXPECT_EQ(FindLoadedFunctionDef("any.sleep"), &sleep_def);
    EXPECT_EQ(FindLoadedFunctionDef("slee"), nullptr);
    // The result is a null-terminated array that the caller releases with free(); without a match
    // it is a null pointer, not an empty array.
    function_def_t **all = FindAllLoadedFunctionDef("x.sleep");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[0], &sleep_def);
    EXPECT_EQ(all[1], &sleep2_def);
    EXPECT_EQ(all[2], nullptr);
    std::free(all);
    EXPECT_EQ(FindAllLoadedFunctionDef("none"), nullptr);
}

// The result is 1 plus the number of steps up the parent chain, and 0 without a relation: vec to
// itself gives 1, vec to its parent base gives 2, base to vec gives 0.
TEST_F(DefinitionLookups, SubclassDistance) {
    class_def_t placeholder{};
    class_def_t *saved_undefined = gpUndefinedClass;
    // An argument of the undefined class passes against a known class and even against none, with
    // 1. The global is swapped for a local object, so it has to be put back below; the checks in
    // between are EXPECTs, which do not leave the test early.
    gpUndefinedClass = &placeholder;
    auto record = [](class_def_t *c) {
        arg_info_t a{};
        a.class_def = c;
        return a;
    };
    struct Case {
        class_def_t *a, *b;
        int expected;
    } cases[] = {{&vec, &vec, 1},       {&vec, &base, 2},        {&base, &vec, 0},
                 {&vec, &unrelated, 0}, {&placeholder, &vec, 1}, {&placeholder, nullptr, 1},
                 {nullptr, &vec, 0},    {&vec, nullptr, 0}};
    for (const Case &c : cases) {
        const arg_info_t a = record(c.a), b = record(c.b);
        EXPECT_EQ(IsSubClassOf(&a, &b), c.expected);
    }
    EXPECT_EQ(IsSubClassOf(nullptr, nullptr), 0);
    gpUndefinedClass = saved_undefined;
}

TEST_F(DefinitionLookups, ReadableForms) {
    arg_info_t args[3] = {};
    // NAN marks an argument without a default. The zero left by the initialisation would count as
    // a number, so it is replaced before one default is set to 2.
    for (arg_info_t &a : args) a.default_value = NAN;
    args[0].code = '.';
    args[1].code = ';';
    args[1].default_value = 2;
    args[2].code = '*';
    function_def_t f{};
    f.n_args = 3;
    f.codes = const_cast<char *>(".;*");
    f.args = args;
    char buffer[64];
    ExpandTypeOfArgStr(buffer, sizeof buffer, "f", &f);
    EXPECT_STREQ(buffer, "f(float, int=2, float*)");
    // A size of 6 holds five characters and the terminator, so the text is cut to "f(flo".
    ExpandTypeOfArgStr(buffer, 6, "f", &f);
    EXPECT_STREQ(buffer, "f(flo");
    // With the codes "3" the text lists three plain floats and takes neither types nor the default
    // from the argument records, which still describe an int and a pointer.
    f.codes = const_cast<char *>("3");
    ExpandTypeOfArgStr(buffer, sizeof buffer, "g", &f);
    EXPECT_STREQ(buffer, "g(float,float,float)");

    // The codes 0xE6 to 0xEF map to T0 to T9; 0xF0 is the first one past the range.
    EXPECT_STREQ(PrintNameOfGenericTemplateArg(0xE6), "T0");
    EXPECT_STREQ(PrintNameOfGenericTemplateArg(0xEF), "T9");
    EXPECT_STREQ(PrintNameOfGenericTemplateArg(0xF0), "?");
    // Counting ends at the dot, so the third template code is left out.
    EXPECT_EQ(NumTemplateArgsIn("\xE6\xE7.\xE8"), 2);
    EXPECT_EQ(NumTemplateArgsIn(nullptr), 0);

    arg_info_t fp{};
    // The first code is the return type, the others are the arguments: ";" gives int, then "*",
    // "a" and "$" give float*, struct pt and char*. The name for "a" comes from the class lists
    // set below.
    fp.prototype = const_cast<char *>(";*a$");
    char *names[] = {const_cast<char *>("pt"), nullptr};
    class_def_t *protos[] = {&pt, nullptr};
    fp.prototype_class_names = names;
    fp.prototype_classes = protos;
    EXPECT_STREQ(ExpandTypeOfFunctionArg(&fp), "int(*)(float*,struct pt,char*)");
    fp.prototype = const_cast<char *>("`");
    EXPECT_STREQ(ExpandTypeOfFunctionArg(&fp), "void(*)()");
}

TEST_F(DefinitionLookups, SymbolsBelongToTheirPackageFile) {
    EXPECT_EQ(BelongsToSharedLibrary(reinterpret_cast<void *>(&IsSubClassOf), ""), 1);
    EXPECT_EQ(BelongsToSharedLibrary(reinterpret_cast<void *>(&std::free), "/no/such/file.so"), 0);
    EXPECT_EQ(BelongsToSharedLibrary(nullptr, ""), 0);
    // A null file name opens the running program itself, and a lookup through that handle also
    // covers the libraries loaded with it.
    void *program = dlopen(nullptr, RTLD_LAZY);
    // A missing symbol yields a null pointer and a line in the diagnostics, which is checked at
    // the end.
    EXPECT_EQ(find_function_ptr("no_such_symbol_here", program), nullptr);
    EXPECT_EQ(find_function_ptr("IsSubClassOf", program), reinterpret_cast<void *>(&IsSubClassOf));
    dlclose(program);
    EXPECT_NE(
        diag().find(" Unable to find function definition for \"no_such_symbol_here\" [ignored] \n"),
        std::string::npos);
}

} // namespace

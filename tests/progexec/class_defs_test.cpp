/* Tests of class and FUNCTIONS definitions read from the test packages' descriptor tables. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "package_fixture.h"

namespace {

using ClassDefs = pkgtest::PackageTest;

TEST_F(ClassDefs, FunctionsTableGivesConstantsFunctionsAndHooks) {
    // Both start with values the call must replace, so the checks below can't pass on untouched
    // variables.
    void *init = nullptr;
    int n_init = -1;
    class_def_t *c = functions_of(ab, RUX_PKG_AB, "pkg.", &init, &n_init);
    ASSERT_NE(c, nullptr) << diag();
    EXPECT_EQ(c->name, nullptr);

    /* "ab_:" then "stdin" and "int I_MONO"; ":" empties the prefix again */
    const struct {
        const char *name;
        float value;
        int type;
    } constants[] = {
        {"stdin", 3.5f, PKG_T_FLOAT}, {"I_MONO", 7.0f, PKG_T_INT}, {"pkg.PI", 3.25f, PKG_T_FLOAT}};
    ASSERT_EQ(c->n_constants, 3);
    for (const auto &k : constants) {
        // Constants are looked up by name, so their order in the table is not fixed by this test.
        // An int constant also has its value held as a float and differs only in its type.
        const int i = constant(c, k.name);
        ASSERT_GE(i, 0) << k.name;
        EXPECT_EQ(c->constant_values[i], k.value) << k.name;
        EXPECT_EQ(c->constant_types[i], k.type) << k.name;
    }

    ASSERT_EQ(c->n_functions, 2);
    const function_def_t *twice = function(c, "twice");
    ASSERT_NE(twice, nullptr);
    // The entry must be the very address the library exports, not a wrapper around it.
    EXPECT_EQ(twice->entry, dlsym(ab, "twice"));
    EXPECT_STREQ(twice->symbol, "twice");
    EXPECT_STREQ(twice->codes, ".");
    EXPECT_EQ(twice->kind, PKG_FREE_FUNCTION);
    EXPECT_EQ(twice->owner, c);
    const function_def_t *clamp = function(c, "clamp");
    ASSERT_NE(clamp, nullptr);
    EXPECT_EQ(clamp->n_args, 3);
    // NaN marks an argument without a default. It compares unequal to itself, so isnan is needed
    // where the other two defaults can use plain equality.
    EXPECT_TRUE(std::isnan(clamp->args[0].default_value));
    EXPECT_EQ(clamp->args[1].default_value, 0.0f);
    // The largest finite float, which must come through the reading of the default without turning
    // into infinity.
    EXPECT_EQ(clamp->args[2].default_value, 3.4028235e38f);

    EXPECT_EQ(init, dlsym(ab, "pk__init"));
    EXPECT_EQ(n_init, 1);

    /* each refusal once, with its own text; libm's cos is skipped silently */
    // clang-format off
    const char *refusals[] = {
        "illegal function def: \"f<10>\" [ignored]\n(\"func[nargs]\"-type defs must have narg<10)\n",
        "illegal function def: \"g<+.>\" [ignored]\n",
        "illegal function def: \"h<@>\" [ignored]\n(unnamed class cannot be function argument)\n",
        "illegal function def: \"k<*\xD6>\" [ignored]\n",
        " Unable to find function definition for \"missing_fn\" [ignored] \n",
        " shared library \"" RUX_PKG_AB
        "\": did not #import \n function \"twice(float)\" [implemented as twice()]: \n [a function with the same name and signature already exists] \n",
    };
    // clang-format on
    for (const char *text : refusals) EXPECT_EQ(count(text), 1) << text << "\n---\n" << diag();
    // The skipped name must leave no trace at all in the messages.
    EXPECT_EQ(diag().find("cos"), std::string::npos) << diag();
    EXPECT_EQ(diag().find("diffeqn=grid"), std::string::npos);
}

TEST_F(ClassDefs, PlainSymbolsServeWhenTheBaseNameOnesAreMissing) {
    class_def_t *c = functions_of(plain, RUX_PKG_PLAIN, "other.");
    ASSERT_NE(c, nullptr) << diag();
    EXPECT_NE(function(c, "twice"), nullptr);
    EXPECT_GE(constant(c, "other.PI"), 0);
    /* a name that is a reserved word gets its namespace */
    const function_def_t *reserved = function(c, "other.if");
    ASSERT_NE(reserved, nullptr);
    // The namespace goes only into the name that scripts use; the symbol looked up in the library
    // keeps its own prefix.
    EXPECT_STREQ(reserved->symbol, "pl_if");
}

TEST_F(ClassDefs, ClassTableGivesMembersSpecialMethodsAndAccessors) {
    // Receives a heap string that the caller owns and frees below.
    char *version = nullptr;
    class_def_t *c = class_of(ab, ab_class(0), &version);
    ASSERT_NE(c, nullptr) << diag();
    EXPECT_STREQ(c->name, "diffeqn");
    /* "ma_:" then "~diffeqn()" binds ma_FREE_diffeqn */
    EXPECT_EQ(reinterpret_cast<void *>(c->free_fn), dlsym(ab, "ma_FREE_diffeqn"));
    EXPECT_EQ(reinterpret_cast<void *>(c->copy_fn), dlsym(ab, "ma_COPY_diffeqn"));
    EXPECT_EQ(reinterpret_cast<void *>(c->compatible_fn), dlsym(ab, "ma_COMPATIBLE_diffeqn"));
    // The table defines a LOAD_ method first and a RESTORE_ method after it. The later one
    // replaces it, as the "replaced previously defined" message below confirms, so the load slot
    // is empty again.
    EXPECT_EQ(c->load_fn, nullptr);
    EXPECT_EQ(c->restore_fn, dlsym(ab, "ma_RESTORE_diffeqn"));
    EXPECT_EQ(static_cast<void *>(c->update_var), dlsym(ab, "ma_UPDATE_diffeqn"));

    /* members: v plain (array without DYN_), w through its location, n readonly */
    const struct {
        // A member's type is a sum of its base type and flags, and the location flag tells which
        // of the two accessor kinds it must have.
        const char *name;
        int type;
        bool location;
    } members[] = {
        {"v", PKG_T_FLOATS + PKG_T_MEMBER, false},
        {"w", PKG_T_FLOATS + PKG_T_MEMBER + PKG_T_DYN, true},
        {"n", PKG_T_INT + PKG_T_MEMBER + PKG_T_READONLY, false},
    };
    for (const auto &m : members) {
        const function_def_t *f = function(c, m.name);
        ASSERT_NE(f, nullptr) << m.name;
        EXPECT_EQ(f->result_type, m.type) << m.name;
        // Exactly one accessor is set for each member: the location accessor for w, the plain one
        // for v and n.
        EXPECT_EQ(f->location_accessor != nullptr, m.location) << m.name;
        EXPECT_EQ(f->accessor != nullptr, !m.location) << m.name;
        EXPECT_EQ(f->symbol, nullptr) << m.name;
    }
    ASSERT_EQ(c->n_members, 3);
    // One byte for each member in the order v, w, n, with 1 for access through a location. The
    // explicit length 3 is needed because the literal starts with a zero byte and would otherwise
    // make an empty string.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(c->member_kinds), 3), std::string("\0\1\0", 3));
    // The two accessor tables are numbered separately. The third member n is therefore entry 1 of
    // the plain table, and w is entry 0 of the location table.
    ASSERT_EQ(c->n_accessors, 2);
    EXPECT_EQ(reinterpret_cast<void *>(c->accessors[0]), dlsym(ab, "ma_v"));
    EXPECT_EQ(reinterpret_cast<void *>(c->accessors[1]), dlsym(ab, "ma_n"));
    ASSERT_EQ(c->n_location_accessors, 1);
    EXPECT_EQ(reinterpret_cast<void *>(c->location_accessors[0]), dlsym(ab, "ma_DYN_w"));
    // Only v is an array without a DYN_ function. That one member is enough to turn non-opaque use
    // off, which is the -1 below.
    EXPECT_EQ(c->n_plain_array_members, 1);
    EXPECT_EQ(c->non_opaque, -1);

    const function_def_t *ctor = function(c, "diffeqn");
    ASSERT_NE(ctor, nullptr);
    EXPECT_EQ(ctor->kind, PKG_CONSTRUCTOR);
    EXPECT_EQ(ctor->entry, dlsym(ab, "ma_diffeqn"));
    EXPECT_EQ(function(c, "step")->kind, PKG_METHOD);
    // Members count as functions too: v, w and n, the constructor and step. The second step(float)
    // was refused and adds nothing.
    EXPECT_EQ(c->n_functions, 5);

    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, "diffeqn=grid=2.1");
    std::free(version);
    // The only template line repeats T0 and is ignored as a whole, so not even the first parameter
    // is kept.
    EXPECT_EQ(c->n_template_params, 0);

    // clang-format off
    const char *messages[] = {
        " illegal definition of member var \"early\" \n before class constructor has been defined [ignored] \n",
        "replaced previously defined method LOAD_diffeqn() \nby definition for method RESTORE_diffeqn()!\n",
        " illegal type of member variable z!\n",
        " No function definition for member var \"ma_nothing\" [ignored] \n",
        "function \"step(float)\" [implemented as ma_step()]",
        "class \"diffeqn\" was defined to allow non-opaque use, but \nsome pointer element variables have no DYN_ function! \n[will forbid non-opaque use] \n",
        "illegal definition of template: \"TEMPLATE<T0, T0>\" \nillegal repetition of template parameter!  \n[definition ignored]\n",
    };
    // clang-format on
    for (const char *text : messages) EXPECT_EQ(count(text), 1) << text << "\n---\n" << diag();
}

TEST_F(ClassDefs, DerivedClassesKeepTheirParentAndRestorePrecedesLoad) {
    class_def_t *c = class_of(ab, ab_class(1));
    ASSERT_NE(c, nullptr) << diag();
    EXPECT_STREQ(c->parent_name, "base.cell");
    EXPECT_STREQ(c->parent_file, "cells");
    EXPECT_EQ(c->free_fn, nullptr); /* the parent's, at finalization */
    // The order is the reverse of that in diffeqn: RESTORE_ comes first here and the later LOAD_
    // is ignored. Either way just the restore function remains.
    EXPECT_EQ(c->load_fn, nullptr);
    EXPECT_EQ(c->restore_fn, dlsym(ab, "RESTORE_grid"));
    EXPECT_EQ(c->resize_var, dlsym(ab, "RESIZE_grid"));
    EXPECT_EQ(c->n_members, 0);
    // With no members there is no array lacking a DYN_ function, so the value is 0 and not the -1
    // that diffeqn gets.
    EXPECT_EQ(c->non_opaque, 0);
    // clang-format off
    EXPECT_EQ(count("ignored definition of method LOAD_grid()! \n[keeping previously defined RESTORE_grid() instead] "),
              1)
        << diag();
    // clang-format on

    const function_def_t *solver = function(c, "solver");
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(solver->kind, PKG_OBJECT_METHOD);
    EXPECT_EQ(solver->result_type, PKG_T_CLASS);
    // The class is kept by its full name, namespace included, both for the result and for the
    // argument.
    EXPECT_STREQ(solver->result_class, "pkg.diffeqn");
    EXPECT_STREQ(solver->codes, "a");
    EXPECT_EQ(solver->n_class_args, 1);
    EXPECT_STREQ(solver->args[0].class_name, "pkg.diffeqn");
    EXPECT_EQ(solver->args[0].class_def, c); /* until finalization names the class */
}

TEST_F(ClassDefs, ClassWithoutConstructorOrFreeFunction) {
    // Without a constructor the whole class is refused, and its member x is reported as well,
    // since a member may only follow the constructor.
    EXPECT_EQ(class_of(ab, ab_class(2)), nullptr);
    EXPECT_EQ(count("no definition for class constructor!\n"), 1) << diag();
    EXPECT_EQ(count(" illegal definition of member var \"x\""), 1);

    /* without FREE_ and parent the C library frees instances */
    class_def_t *point = class_of(plain, static_cast<const char ***>(dlsym(plain, "CLASSES"))[0]);
    ASSERT_NE(point, nullptr) << diag();
    // Both sides are cast to one pointer type because the slot's function type need not be that of
    // free.
    EXPECT_EQ(reinterpret_cast<void *>(point->free_fn), reinterpret_cast<void *>(&free));
}

TEST_F(ClassDefs, CopyFunctionRegistersThePinDataTypeOnce) {
    class_def_t *first = class_of(ab, ab_class(0));
    ASSERT_NE(first, nullptr);
    // Reading a class that has a copy function also registers a data type under its full name, and
    // the lookup below finds it there.
    EXPECT_EQ(first->pin_data_type, 1);
    RuxTypeCheckFn check = nullptr;
    RuxTypeCopyFn copy = nullptr;
    RuxTypeFreeFn free_fn = nullptr;
    ASSERT_TRUE(rux_functions_of_type("pkg.diffeqn", &check, &copy, &free_fn));
    EXPECT_EQ(reinterpret_cast<void *>(copy), dlsym(ab, "ma_COPY_diffeqn"));

    /* the same three functions again: silent */
    clear_diag();
    // Rereading the table brings the same functions to a name already registered. That must count
    // as agreement, so the flag is 1 again.
    class_def_t *again = class_of(ab, ab_class(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pin_data_type, 1);
    EXPECT_EQ(diag().find("conflicting definition"), std::string::npos);

    /* other functions under that name: the conflict, and no pin data type */
    rux_typedef("pkg.diffeqn", nullptr, nullptr, nullptr);
    // The copy function is the same as before, but the check and free functions are null, so the
    // set as a whole differs from what the class brings.
    rux_typedef("pkg.diffeqn", nullptr, copy, nullptr);
    clear_diag();
    class_def_t *other = class_of(ab, ab_class(0));
    // The conflict does not refuse the class; it only costs it the pin data type.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->pin_data_type, 0);
    // clang-format off
    EXPECT_EQ(count("conflicting definition of class \"pkg.diffeqn\": \nthere is already a RUX pin data type of same name \nbut with different functions! New class will thus \nnot admit declaration of INP or OUT variables! \n"),
              1)
        << diag();
    // clang-format on
    rux_typedef("pkg.diffeqn", nullptr, nullptr, nullptr);
}

TEST_F(ClassDefs, BuiltInPackageTakesAnySymbolOfTheProcess) {
    // A null path gives a handle on the running program, through which dlsym also finds symbols of
    // the libraries loaded with it, such as cos.
    void *program = dlopen(nullptr, RTLD_LAZY);
    /* a name beyond 99 characters is refused, never copied on */
    const std::string long_line = std::string(100, 'c') + "<.>";
    /* 0xF6 is a code short definitions may use; 0xD6 has no conversion */
    const char *table[] = {"cos<1>", long_line.c_str(), "cos<\xF6>", "cos<\xD6>", nullptr};
    class_def_t *c = class_of(program, table);
    ASSERT_NE(c, nullptr) << diag();
    // Two of the four lines survive, both for cos: the same name is accepted twice because the
    // argument codes differ.
    ASSERT_EQ(c->n_functions, 2);
    EXPECT_STREQ(c->functions[1]->codes, "\xF6");
    EXPECT_EQ(count("illegal function def: \"cos<\xD6>\" [ignored]\n"), 1) << diag();
    EXPECT_EQ(c->functions[0]->entry, dlsym(program, "cos"));
    EXPECT_EQ(count("illegal function def: \"" + long_line + "\" [ignored]\n"), 1) << diag();
    dlclose(program);
}

TEST_F(ClassDefs, VersionLinesPairEveryNameOfAChainWithItsVersion) {
    class_def_t *diffeqn = class_of(ab, ab_class(0));
    ASSERT_NE(diffeqn, nullptr);
    loadlib_t lib{};
    // The empty first slot checks that an entry without a class is passed over when names are
    // compared with the library's classes.
    class_def_t *entries[] = {nullptr, diffeqn};
    lib.n_defs = 2;
    lib.defs = entries;
    // Entries are separated by a space or a comma, and spaces around "=" are allowed. The chain
    // "diffeqn=grid=2.1" gives two entries that share the version 2.1, which with cells and
    // base.cell makes four.
    lib.version_text = const_cast<char *>("diffeqn=grid=2.1 cells = 1.0,base.cell=3");
    ASSERT_EQ(prog_read_version_entries(&lib), 4);
    const struct {
        const char *name, *version;
        int foreign;
    } expected[] = {
        {"diffeqn", "2.1", 0}, {"grid", "2.1", 1}, {"cells", "1.0", 1}, {"base.cell", "3", 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(lib.version_names[i], expected[i].name);
        EXPECT_STREQ(lib.version_texts[i], expected[i].version);
        // A name is foreign when no class in defs bears it. Only diffeqn is listed there, so the
        // other three count as foreign.
        EXPECT_EQ(lib.version_foreign[i], expected[i].foreign) << expected[i].name;
    }
    EXPECT_EQ(lib.n_foreign_versions, 3);
    prog_free_version_entries(&lib);
    // Freeing must also reset the count, so that nobody walks the released arrays.
    EXPECT_EQ(lib.n_versions, 0);
}

TEST_F(ClassDefs, FindClassNameTakesTheFirstNameBeforeAnArgumentList) {
    const struct {
        // In the first table the template line, the variable and the prefix line are passed over
        // although the template has an argument list too. The spaces around "diffeqn" are dropped,
        // and "f<>" is not reached. A table without such a name gives null.
        std::vector<const char *> table;
        const char *name;
    } cases[] = {
        {{"TEMPLATE<T0>", "float x", "ma_:", "  diffeqn (float a)", "f<>", nullptr}, "pkg.diffeqn"},
        {{"point<>", nullptr}, "pkg.point"},
        {{"float x", "EXTENDS a", nullptr}, nullptr},
    };
    for (const auto &c : cases) {
        // The loop variable is const, so data() yields pointers that can't be changed; the cast
        // only fits them to the parameter type.
        char *name = FindClassName("pkg.", const_cast<const char **>(c.table.data()));
        if (c.name) {
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        // The caller owns the returned name. For the table without a name this frees null, which
        // does nothing.
        std::free(name);
    }
}

} // namespace

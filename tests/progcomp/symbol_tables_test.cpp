/* Tests of the symbol tables: static growth, automatic variables, functions, lookups and teardown. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

using SymbolTables = comptest::CompTest;

float *define(const char *name, int size, int type = 0, function_t *f = nullptr) {
    int refused = 0;
    return explicit_static_define(name, size, type, &refused, f);
}

TEST_F(SymbolTables, StaticsKeepIndicesAddressesAndBindingsWhileTheTablesGrow) {
    /* a bound pin of the first static, as a method holds it */
    auto *m = static_cast<prog_method_t *>(calloc(1, sizeof(prog_method_t)));
    m->n_inputs = 1;
    m->input_var = static_cast<int *>(calloc(1, sizeof(int)));
    m->input_data = static_cast<float ***>(calloc(1, sizeof(float **)));
    prog->methods[0] = m;

    std::vector<std::string> names;
    for (int i = 0; i < 213; ++i) {
        names.push_back("v" + std::to_string(i));
        float *data = define(names.back().c_str(), 1 + i % 3);
        ASSERT_NE(data, nullptr) << i;
        data[0] = static_cast<float>(i);
        const int v = index_of_previous_static_define();
        EXPECT_EQ(v, -(i + 1));
        if (i == 0) {
            m->input_var[0] = v;
            m->input_data[0] = gpStatic->adr_loc[v];
        }
        const int expected_capacity = i < 106 ? 106 : i < 212 ? 212 : 424;
        EXPECT_EQ(gpStatic->capacity, expected_capacity) << "static " << i + 1;
    }
    for (int i = 0; i < 213; ++i) {
        const int v = index_of_symbol(names[i].c_str(), nullptr);
        ASSERT_EQ(v, -(i + 1));
        EXPECT_EQ(gppfStaticVar[v][0], static_cast<float>(i)) << "data of " << names[i];
        EXPECT_EQ(*gpppfStaticVar[v], gppfStaticVar[v]);
        EXPECT_EQ(*gppiStaticDim[v], 1 + i % 3);
    }
    EXPECT_EQ(m->input_data[0], gpStatic->adr_loc[-1]);
    EXPECT_EQ((*m->input_data[0])[0], 0.0f);
}

TEST_F(SymbolTables, StorageWordsByElementType) {
    const struct {
        int size, type, words;
    } cases[] = {
        {5, VAR_BYTES | VK_CHAR, 2}, {4, VAR_BYTES, 1}, {5, 0, 5}, {0, 0, 0}, {1, VK_INT, 1}};
    for (const auto &c : cases) {
        const int before = gpStatic->words_used;
        float *data = define(("s" + std::to_string(before) + "_" + std::to_string(c.type)).c_str(),
                             c.size, c.type);
        EXPECT_EQ(gpStatic->words_used - before, c.words) << c.size << " " << c.type;
        EXPECT_EQ(data == nullptr, c.size == 0);
    }
    int refused = 0;
    EXPECT_EQ(explicit_static_define("neg", -1, 0, &refused, nullptr), nullptr);
    define("twice", 1);
    EXPECT_EQ(explicit_static_define("twice", 1, 0, &refused, nullptr), nullptr);
    EXPECT_EQ(refused, VAR_ALREADY_DEFINED);
}

TEST_F(SymbolTables, SortedNamesRefuseDuplicatesOnRequest) {
    symbol_t *t = new_symbol_t(2);
    EXPECT_EQ(add_symbol_name("m", 1, 1, t), 0);
    EXPECT_EQ(add_symbol_name("c", 2, 1, t), 0);
    EXPECT_EQ(add_symbol_name("x", 3, 1, t), 2);
    EXPECT_EQ(add_symbol_name("m", 9, 1, t), -1);
    EXPECT_EQ(t->n, 3);
    EXPECT_EQ(find_symbol("m", t), 1);
    EXPECT_EQ(add_symbol_name("m", 9, 0, t), 1)
        << "an allowed duplicate goes before the equal name";
    EXPECT_EQ(t->values[1], 9);
    EXPECT_EQ(find_symbol("q", t), VAR_NOT_FOUND);
    free_symbol_t(t);
    EXPECT_EQ(new_symbol_t(0), nullptr);
}

TEST_F(SymbolTables, TheHundredAndFirstFunctionIsRefused) {
    for (int i = 0; i < PROG_MAX_FUNCTIONS; ++i)
        ASSERT_NE(insert_function(("f" + std::to_string(i)).c_str(), ".", PROG_FUN_FLOAT), nullptr);
    EXPECT_EQ(insert_function("f100", "", PROG_FUN_VOID), nullptr);
    EXPECT_EQ(error(), "Too many functions!");
    EXPECT_EQ(find_index_of_source_function("f42"), 42);
    EXPECT_EQ(rux_find_prog_function("f100"), nullptr);
}

TEST_F(SymbolTables, PrototypesMustAgree) {
    EXPECT_EQ(declare_function("g", ".;", PROG_FUN_INT), 1);
    EXPECT_EQ(declare_function("g", ".;", PROG_FUN_INT), 1);
    EXPECT_EQ(declare_function("g", ".", PROG_FUN_INT), 0);
    EXPECT_EQ(declare_function("g", ".;", PROG_FUN_FLOAT), 0);
    EXPECT_TRUE(isDeclaredFunction("g"));
    EXPECT_FALSE(isFullyDefinedFunction("g"));
    rux_find_prog_function("g")->entry = 12;
    EXPECT_TRUE(isFullyDefinedFunction("g"));
}

TEST_F(SymbolTables, LookupsFollowTheScopeOrder) {
    define("a", 1);
    define("gain", 1);
    function_t *f = insert_function("f", ".", PROG_FUN_FLOAT);
    f->n_auto_params = 1;
    int refused = 0;
    explicit_auto_define("p", 1, 0, &refused, f);
    float *local_a = explicit_auto_define("a", 3, VAR_ARRAY, &refused, f);
    ASSERT_NE(local_a, nullptr);
    explicit_static_define("own", 1, 0, &refused, f);
    const int own = index_of_previous_static_define();
    set_current_function(f);
    EXPECT_EQ(index_of_symbol("a", f), 1) << "a local hides the global";
    EXPECT_EQ(index_of_symbol("a", nullptr), -1);
    EXPECT_EQ(index_of_symbol("gain", f), -2) << "globals are found from a function";
    EXPECT_EQ(index_of_symbol("own", f), own);
    EXPECT_EQ(index_of_symbol("own", nullptr), VAR_NOT_FOUND);
    EXPECT_EQ(index_of_global_symbol("obj.gain"), -2) << "the tail of a dotted name";
    EXPECT_EQ(index_of_symbol("obj.gain", f), -2);
    EXPECT_EQ(dim_of_variable("a"), 3);
    int is_parameter = -1;
    EXPECT_EQ(is_array_variable("a", &is_parameter), 1);
    EXPECT_EQ(is_parameter, 0);
    EXPECT_STREQ(name_of_auto_var(1, f), "a");
    EXPECT_STREQ(name_of_var(-2, prog), "gain");
    EXPECT_STREQ(name_of_var(-99, prog), "??");
    EXPECT_EQ(explicit_auto_define("a", 1, 0, &refused, f), nullptr);
    EXPECT_EQ(refused, VAR_ALREADY_DEFINED);
    EXPECT_EQ(explicit_auto_define("z", 1, 0, &refused, nullptr), nullptr);
    EXPECT_EQ(refused, VAR_NO_FUNCTION);
    EXPECT_EQ(f->offsets[1 - f->n_auto_params], 1) << "the local's words follow the parameter's";
    set_current_function(nullptr);
}

TEST_F(SymbolTables, ImplicitVariablesFollowTheDirective) {
    const struct {
        const char *implicit; /* nullptr: no directive */
        const char *name;
        const char *error; /* nullptr: becomes a scalar */
    } cases[] = {
        {nullptr, "speed", nullptr},
        {"abc", "a", nullptr},
        {"abc", "ab", " not an implicit single-letter variable name! \n"},
        {"abc", "d", " not an implicit single-letter variable name! \n"},
        {"", "e",
         " undefined symbol: inside compiled function no implicit variables permitted! \n"},
    };
    for (const auto &c : cases) {
        reset_comp_errors();
        free(gpcImplicit);
        gpcImplicit = c.implicit != nullptr ? strdup(c.implicit) : nullptr;
        int kind = -1;
        const int ok = definition_of_scalar_variable(c.name, &kind, nullptr);
        if (c.error == nullptr) {
            EXPECT_EQ(ok, 1) << c.name;
            const int v = index_of_symbol(c.name, nullptr);
            ASSERT_NE(v, VAR_NOT_FOUND);
            EXPECT_EQ(gpiStaticType[v], VK_SCALAR);
            EXPECT_EQ(kind, 0);
        } else {
            EXPECT_EQ(ok, 0) << c.name;
            EXPECT_EQ(error(), c.error);
            EXPECT_EQ(index_of_symbol(c.name, nullptr), VAR_NOT_FOUND);
        }
    }
    EXPECT_EQ(gpStatic->n_saved_top, 2) << "implicit statics are saved with the unit";
}

TEST_F(SymbolTables, ConstantTextsGetNumberedHiddenNames) {
    int v1 = 0, n1 = 0, v2 = 0;
    ASSERT_EQ(definition_of_const_str("abc", &v1, &n1), 1);
    ASSERT_EQ(definition_of_const_str("", &v2, nullptr), 1);
    EXPECT_EQ(n1, 4);
    EXPECT_EQ(gpiStaticType[v1], 0x2108028);
    EXPECT_STREQ(reinterpret_cast<const char *>(gppfStaticVar[v1]), "abc");
    const std::string name1 = name_of_var(v1, prog), name2 = name_of_var(v2, prog);
    EXPECT_EQ(name1[0], '$');
    EXPECT_EQ(std::stoi(name2.substr(1)), std::stoi(name1.substr(1)) + 1);
    EXPECT_EQ(gpStatic->n_saved_all, 0);
}

TEST_F(SymbolTables, TypeCharactersAndCompatibility) {
    const struct {
        int type;
        char c;
    } chars[] = {{0x40000, 'f'},      {VK_SCALAR, 's'}, {0x80004, 'i'},
                 {VK_CONST_INT, 'i'}, {0x108008, 't'},  {VK_CONST_TEXT, 't'},
                 {0x108010, 'c'},     {VK_CLASS, 'C'},  {0x28, 'x'}};
    for (const auto &c : chars) EXPECT_EQ(typechar_of(c.type), c.c) << std::hex << c.type;
    EXPECT_TRUE(CompatibleType(0x88004, 0x88004));
    EXPECT_FALSE(CompatibleType(0x48000, 0x88004));
    EXPECT_FALSE(CompatibleType(0x108008, 0x108010));
    EXPECT_TRUE(CompatibleType(VK_INT, VK_INT | VAR_ARRAY));
    EXPECT_FALSE(CompatibleType(VK_INT, VK_SCALAR));
    EXPECT_TRUE(isModifyableScalarType(VK_INT));
    EXPECT_FALSE(isModifyableScalarType(VK_INT | VAR_ARRAY));
    EXPECT_FALSE(isModifyableScalarType(VK_CONST_FLOAT));
}

TEST_F(SymbolTables, ReservedWordsAreFoundAfterTheirSort) {
    for (const char *word : {"for", "sync_ports", "M_PI", "__NAME__", "ctrl_opnd", "while"})
        EXPECT_EQ(is_reserved_word(word), 1) << word;
    for (const char *word : {"fo", "forr", "x", "", "SIN"})
        EXPECT_EQ(is_reserved_word(word), 0) << word;
    insert_function("mine", "", PROG_FUN_VOID);
    EXPECT_EQ(is_reserved_word_or_function("mine"), 1);
    EXPECT_EQ(is_reserved_word_or_function("yours"), 0);
}

TEST_F(SymbolTables, PublicFunctionsBeyondTheTwentiethMethodAreDropped) {
    insert_function("helper", ".", PROG_FUN_FLOAT);
    for (int i = 0; i < 21; ++i) {
        function_t *f = insert_function(("m" + std::to_string(i)).c_str(), "", PROG_FUN_PUBLIC);
        f->method = static_cast<prog_method_t *>(calloc(1, sizeof(prog_method_t)));
        f->method->function = f;
    }
    adopt_all_defined_functions(prog);
    EXPECT_EQ(prog->n_functions, 22);
    EXPECT_NE(prog->functions, gapFunction);
    EXPECT_EQ(giNumFunctions, 0);
    testing::internal::CaptureStderr();
    adopt_all_defined_methods(prog);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        err,
        "Warning: could not adopt method \"m19()\"!\n(max. # (20) of allowed methods exceeded)!\n"
        "Warning: could not adopt method \"m20()\"!\n(max. # (20) of allowed methods exceeded)!\n");
    EXPECT_EQ(prog->n_methods, PROG_MAX_METHODS);
    EXPECT_STREQ(prog->methods[1]->function->name, "m0");
    EXPECT_STREQ(prog->methods[19]->function->name, "m18");
    EXPECT_EQ(find_index_of_source_function("m3"), 4) << "lookups use the record's table";
}

/* Run under the sanitizers: everything the record owns is released. */
TEST_F(SymbolTables, FreeingAProgramReleasesWhatItOwns) {
    define("plain", 4);
    define("ptr", 0, VAR_RESIZABLE | VAR_ARRAY);
    const int ptr = index_of_previous_static_define();
    gppfStaticVar[ptr] = static_cast<float *>(malloc(64));
    gpiStaticType[ptr] |= VAR_OWNS_DATA;
    function_t *f = insert_function("f", ";*", PROG_FUN_INT);
    f->n_auto_params = 2;
    int refused = 0;
    explicit_auto_define("i", 1, VK_INT, &refused, f);
    explicit_auto_define("a", 0, 0x48000, &refused, f);
    explicit_static_define("own", 2, 0, &refused, f);
    for (int i = 0; i < 120; ++i)
        explicit_auto_define(("l" + std::to_string(i)).c_str(), 1, 0, &refused, f);
    init_type_definitions(prog);
    EXPECT_EQ(prog->n_types, 9);
    EXPECT_STREQ(prog->types[8].name, "class");
    prog->error_text = strdup("x");
    prog->source = strdup("y");
    /* TearDown frees the record */
}

} // namespace

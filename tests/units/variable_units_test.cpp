/* Variable units: elements written and read, growth, placement, attachment by name and format, index errors, threads. */
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "variables_fixture.h"

namespace {

using ruxtest::VariablesTest;

TEST_F(VariablesTest, UnwrittenElementsReadZerosAndEmptyTextsAndWrittenOnesRoundTrip) {
    ASSERT_NE(def("v", {2, 0}, {"s2", "f3i2", "c2t10"}), nullptr);
    unitptr set = setter("v", 2, {"s2", "f3i2", "c2t7"});
    unitptr get = getter("v", 2, {"s2", "f3i2", "c2t30"});
    ASSERT_NE(set, nullptr);
    ASSERT_NE(get, nullptr);
    field *in = set->inp[0];
    *floats(in->p[0]) = 1.5f;
    *floats(in->p[1]) = -2.0f;
    floats(set->inp[1]->p[0])[2] = 7.0f;
    ints(set->inp[1]->p[1])[1] = -42;
    bytes(set->inp[2]->p[0])[0] = 0xab;
    RuxInpStrCpy(set, 2, 1, "hello");
    index(set, {1, 5});
    EXPECT_EQ(exec_unit(set), 0);

    /* a never written element, then the written one */
    RuxOutStrCpy(get, 2, 1, "stale");
    *floats(get->out[0]->p[0]) = 9.0f;
    index(get, {0, 5});
    EXPECT_EQ(exec_unit(get), 0);
    EXPECT_EQ(*floats(get->out[0]->p[0]), 0.0f);
    EXPECT_EQ(ints(get->out[1]->p[1])[1], 0);
    EXPECT_EQ(text(get->out[2]->p[1]), "");

    index(get, {1, 5});
    EXPECT_EQ(exec_unit(get), 0);
    EXPECT_EQ(*floats(get->out[0]->p[0]), 1.5f);
    EXPECT_EQ(*floats(get->out[0]->p[1]), -2.0f);
    EXPECT_EQ(floats(get->out[1]->p[0])[2], 7.0f);
    EXPECT_EQ(ints(get->out[1]->p[1])[1], -42);
    EXPECT_EQ(bytes(get->out[2]->p[0])[0], 0xab);
    EXPECT_EQ(text(get->out[2]->p[1]), "hello");

    /* a second write replaces the text in place */
    RuxInpStrCpy(set, 2, 1, "a longer text than before");
    exec_unit(set);
    exec_unit(get);
    EXPECT_EQ(text(get->out[2]->p[1]), "a longer text than before");
    EXPECT_EQ(diag(), "");
}

TEST_F(VariablesTest, DynamicDimensionGrowsByHalfAgainAndInfoShowsExtents) {
    unitptr d = def("v", {0}, {"s1"});
    unitptr set = setter("v", 1, {"s1"});
    unitptr info = var_info("v", 1, "", ROOT);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(var(d).array->slots.size(), 1u);
    const int before = giTotalAllocatedArrayEls;
    index(set, {7});
    exec_unit(set);
    EXPECT_EQ(var(d).array->slots.size(), 11u);
    EXPECT_EQ(giTotalAllocatedArrayEls - before, 10);
    exec_unit(info);
    EXPECT_EQ(*floats(info->out[0]->p[0]), 8.0f);
    EXPECT_EQ(diag(), "");
}

/* The diagnostic print of a tree: empty slots, records, and inner nodes
 * under their own indices. */
TEST_F(VariablesTest, DynamicArrayPrintShowsEverySlot) {
    unitptr d = def("v", {2, 0}, {"s1"});
    unitptr set = setter("v", 2, {"s1"});
    index(set, {1, 0});
    exec_unit(set);
    std::string printed;
    static std::string *sink;
    sink = &printed;
    RuxVPrintfFn before = rux_set_vprintf([](const char *format, va_list ap) {
        char text[256];
        const int n = std::vsnprintf(text, sizeof text, format, ap);
        *sink += text;
        return n;
    });
    rux::print_dynamic_array("v", var(d).array);
    rux_set_vprintf(before);
    EXPECT_EQ(printed, "v[0] = <not allocated>\nv[1][0] = <allocated>\n");
}

TEST_F(VariablesTest, FiveDimensionalElementLandsInItsGroupSlots) {
    unitptr d = def("v", {3, 4, 0, 5, 6}, {"s1"});
    unitptr set = setter("v", 5, {"s1"});
    index(set, {2, 3, 1, 4, 5});
    *floats(set->inp[0]->p[0]) = 3.25f;
    exec_unit(set);
    rux::VarNode *top = var(d).array;
    ASSERT_EQ(top->slots.size(), 12u);
    auto *dyn = static_cast<rux::VarNode *>(top->slots[11]);
    ASSERT_NE(dyn, nullptr);
    ASSERT_EQ(dyn->slots.size(), 2u);
    auto *last = static_cast<rux::VarNode *>(dyn->slots[1]);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->slots.size(), 30u);
    ASSERT_NE(last->slots[29], nullptr);
    EXPECT_EQ(*static_cast<float *>(last->slots[29]), 3.25f);
    EXPECT_EQ(extents(d), (std::vector<int32_t>{3, 4, 2, 5, 6}));
}

TEST_F(VariablesTest, ADimensionOfOneEndingAGroupKeepsItsPlace) {
    unitptr d = def("v", {3, 1, 0}, {"s1"});
    unitptr set = setter("v", 3, {"s1"});
    unitptr get = getter("v", 3, {"s1"});
    index(set, {2, 0, 4});
    *floats(set->inp[0]->p[0]) = 6.0f;
    exec_unit(set);
    EXPECT_EQ(extents(d), (std::vector<int32_t>{3, 1, 5}));
    index(get, {2, 0, 4});
    exec_unit(get);
    EXPECT_EQ(*floats(get->out[0]->p[0]), 6.0f);
    index(set, {2, 1, 4});
    exec_unit(set);
    EXPECT_NE(diag().find("array index #1 (value=1) out of bounds (0 and 0)!"), std::string::npos)
        << diag();
    EXPECT_EQ(extents(d), (std::vector<int32_t>{3, 1, 5}));
}

TEST_F(VariablesTest, NormalizedFormatsDropTextLengthsOnly) {
    const char *cases[][2] = {
        {"s3f10t20", "s3f10t"}, {"t:t5:i7", "t:t:i7"}, {"c12t1024s2", "c12ts2"}, {"", ""}};
    for (auto &c : cases) {
        char *n = rux_normalized_strcpy(c[0]);
        EXPECT_STREQ(n, c[1]);
        free(n);
    }
    unitptr set = setter("v", 2, {"s2", "f4t9", "i3"});
    char *f = NormalizedFormatOf(set, 0, 3);
    EXPECT_STREQ(f, "s2:f4t:i3");
    free(f);
    f = NormalizedFormatOf(set, 0, 99); /* with the index and control fields */
    EXPECT_STREQ(f, "s2:f4t:i3:s2:s1");
    free(f);
}

TEST_F(VariablesTest, UsersAttachByFormatOrReportTheBestMismatch) {
    def("v", {4}, {"s2", "f10t20"});
    struct Case {
        const char *name;
        int ndim;
        std::vector<const char *> types;
        int code;
        const char *message; /* part of the report, "" for none */
    };
    const Case cases[] = {
        {"v", 1, {"s2", "f10t5"}, 1, ""},
        {"v", 0, {"s2", "f10t"}, 1, ""},
        {"v",
         1,
         {"s2", "i10t5"},
         -2,
         "type mismatch in interface of \n matching var_def unit \"v\""},
        {"v", 1, {"s2", "f12t5"}, -1, "dimension mismatch in interface of"},
        {"v",
         1,
         {"s2"},
         -3,
         "interface mismatch with matching var_def unit \"v\"! \n (interface is s2)"},
        {"v", 2, {"s2", "f10t5"}, -3, "interface mismatch"},
        {"w", 1, {"s2", "f10t5"}, -4, "unable to find matching var_def unit \"w\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.code));
        clear_diag();
        unitptr g = getter(c.name, c.ndim, c.types);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(find_var_def_unit(g), c.code);
        if (*c.message == '\0')
            EXPECT_EQ(diag(), "");
        else
            EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
        remove_unit(g);
    }
}

TEST_F(VariablesTest, NamesAndPathsAreSearchedUpwardUntilTheRoot) {
    unitptr a = container();
    name_unit(a, "a");
    unitptr inner = container(a);
    def("v", {2}, {"s1"}, a);
    unitptr deep = container(inner);
    unitptr side = container();
    /* a plain name from two levels below, a path from a sibling container */
    EXPECT_EQ(find_var_def_unit(getter("v", 1, {"s1"}, deep)), 1);
    EXPECT_EQ(find_var_def_unit(getter("a:v", 1, {"s1"}, side)), 1);
    EXPECT_EQ(find_var_def_unit(getter("v", 1, {"s1"}, side)), -5);
    /* the search ends after the root's level */
    rux_set_var_root(inner);
    clear_diag();
    EXPECT_EQ(find_var_def_unit(getter("v", 1, {"s1"}, deep)), -5);
    EXPECT_NE(diag().find("unable to find matching var_def unit \"v\""), std::string::npos);
}

TEST_F(VariablesTest, UsersDetachBeforeARunAndWhenTheVariableGoes) {
    unitptr d = def("v", {2}, {"s1"});
    unitptr set = setter("v", 1, {"s1"});
    *floats(set->inp[0]->p[0]) = 5.0f;
    exec_unit(set);
    EXPECT_NE(var(d).users, nullptr);
    ctrl_unit(RUX_CTRL_BEFORE_RUN, d);
    EXPECT_EQ(var(d).users, nullptr);
    remove_unit(d);
    clear_diag();
    exec_unit(set);
    EXPECT_NE(diag().find("unable to find"), std::string::npos);
    unitptr again = def("v", {2}, {"s1"});
    clear_diag();
    exec_unit(set);
    EXPECT_EQ(diag(), "");
    EXPECT_NE(var(again).users, nullptr);
    /* INIT empties the array and the extents */
    ctrl_unit(INIT, again);
    EXPECT_EQ(extents(again), (std::vector<int32_t>{0}));
    EXPECT_EQ(var(again).array->slots[0], nullptr);
}

TEST_F(VariablesTest, IllegalIndicesAreReportedAndChangeNothing) {
    unitptr fixed = def("f", {3, 4}, {"s1"});
    unitptr dyn = def("d", {2, 0}, {"s1"});
    struct Case {
        const char *name;
        int ndim;
        std::vector<float> idx;
        const char *message;
    };
    const Case cases[] = {
        {"f", 2, {-1, 0}, "illegal negative array index #0 (value=-1)!"},
        {"f", 2, {1, 4}, "array index #1 (value=4) out of bounds (0 and 3)!"},
        {"f", 0, {12}, "linear index (value=12) out of bounds (0 and 11)!"},
        {"d", 0, {0}, "no linear indexing for arrays with dynamic dimensions!"},
        {"d", 2, {1, 1e9f}, "array index #1 (value=1000000000) exceeds the limit"},
        {"d", 2, {0, -3}, "illegal negative array index #1 (value=-3)!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        clear_diag();
        unitptr set = setter(c.name, c.ndim, {"s1"});
        index(set, c.idx);
        EXPECT_EQ(exec_unit(set), 0);
        EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
        remove_unit(set);
    }
    EXPECT_EQ(extents(fixed), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(extents(dyn), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(var(dyn).array->slots.size(), 2u);
    EXPECT_EQ(var(dyn).array->slots[1], nullptr);
}

TEST_F(VariablesTest, LinearIndexSplitsFirstDimensionFastestAndControlZeroDoesNothing) {
    unitptr d = def("v", {3, 4}, {"s1"});
    unitptr set = setter("v", 0, {"s1"});
    unitptr get = getter("v", 2, {"s1"});
    *floats(set->inp[0]->p[0]) = 4.0f;
    index(set, {7}); /* (1, 2) */
    exec_unit(set);
    EXPECT_EQ(extents(d), (std::vector<int32_t>{2, 3}));
    index(get, {1, 2});
    exec_unit(get);
    EXPECT_EQ(*floats(get->out[0]->p[0]), 4.0f);
    *set->ctl = 0.0f;
    *floats(set->inp[0]->p[0]) = 8.0f;
    exec_unit(set);
    exec_unit(get);
    EXPECT_EQ(*floats(get->out[0]->p[0]), 4.0f);
}

TEST_F(VariablesTest, InfoQueryShowsPresenceAndFormatQuietly) {
    unitptr q = var_info("v", 0, "", ROOT);
    exec_unit(q);
    EXPECT_EQ(*floats(q->out[0]->p[0]), 0.0f);
    EXPECT_EQ(diag(), "");
    def("v", {2, 2}, {"s2", "t15"});
    unitptr q2 = var_info("v", 2, "%?", ROOT);
    exec_unit(q2);
    EXPECT_EQ(*floats(q2->out[0]->p[0]), 1.0f);
    EXPECT_EQ(text(q2->out[1]->p[0]), "s2:t");
    exec_unit(q);
    EXPECT_EQ(*floats(q->out[0]->p[0]), 1.0f);
    EXPECT_EQ(var_info("v", -1, "", ROOT), nullptr);
    EXPECT_NE(diag().find("illegal nr (-1) of array dimensions (must be >=0)!"), std::string::npos);
}

TEST_F(VariablesTest, DefinitionErrorsAreReported) {
    struct Case {
        int ndim;
        std::vector<int> dims;
        int nfields;
        const char *message;
    };
    const Case cases[] = {
        {0, {1}, 1, "illegal nr (0) of array dimensions (must be >0)!"},
        {1, {1}, 0, "zero nr of fields specified!"},
        {2, {1 << 16, 1 << 16}, 1, "too many variables requested"},
    };
    const char *types[] = {"s1"};
    for (const Case &c : cases) {
        clear_diag();
        EXPECT_EQ(var_def("v", c.ndim, c.dims.data(), c.nfields, types, ROOT), nullptr);
        EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
    }
    clear_diag();
    unitptr d = def("v %S %x %B", {1}, {"s1", "<F>"});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(var(d).save_mode, 2);
    EXPECT_EQ(var(d).name, "v");
    EXPECT_NE(diag().find("illegal option \"%x\" (ignored)!"), std::string::npos) << diag();
    EXPECT_NE(diag().find("illegal format for field 1, pin 0! [ignored]"), std::string::npos);
    EXPECT_EQ(var(d).record_size, 4);
}

TEST_F(VariablesTest, TwoThreadsShareOneVariable) {
    def("v", {16, 0}, {"s2", "t"});
    unitptr set = setter("v", 2, {"s2", "t"});
    unitptr get = getter("v", 2, {"s2", "t"});
    EXPECT_EQ(find_var_def_unit(set), 1);
    EXPECT_EQ(find_var_def_unit(get), 1);
    constexpr int kRounds = 4000;
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            index(set, {static_cast<float>(i % 16), static_cast<float>(i % 7)});
            *floats(set->inp[0]->p[0]) = static_cast<float>(i);
            *floats(set->inp[0]->p[1]) = static_cast<float>(i);
            RuxInpStrCpy(set, 1, 0, std::to_string(i).c_str());
            exec_unit(set);
        }
    });
    int torn = 0;
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            index(get, {static_cast<float>(i % 16), static_cast<float>(i % 5)});
            exec_unit(get);
            const float a = *floats(get->out[0]->p[0]), b = *floats(get->out[0]->p[1]);
            const std::string t = text(get->out[1]->p[0]);
            if (a != b || (t != "" && t != std::to_string(static_cast<int>(a)))) ++torn;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(torn, 0);
    index(get, {(kRounds - 1) % 16, (kRounds - 1) % 7});
    exec_unit(get);
    EXPECT_EQ(*floats(get->out[0]->p[0]), kRounds - 1.0f);
    EXPECT_EQ(diag(), "");
}

} // namespace

namespace {

TEST_F(VariablesTest, AUserInAThreadBoxFindsTheVariableOutsideIt) {
    unitptr c = container();
    unitptr d = def("v", {0}, {"s1"}, c);
    unitptr box = thread_box(0, nullptr, 0, nullptr, c);
    unitptr driver = probe("driver", box);
    unitptr set = setter("v", 1, {"s1"}, box);
    set->flags |= UNIT_SKIP_EXEC; /* run by the driver only */
    constexpr int kWrites = 2000;
    on_exec(driver, [set](unitptr) {
        for (int i = 0; i < kWrites; ++i) {
            index(set, {static_cast<float>(i % 50)});
            *floats(set->inp[0]->p[0]) = static_cast<float>(i);
            set->flags &= ~UNIT_SKIP_EXEC;
            exec_unit(set);
        }
        return 0;
    });
    unitptr get = getter("v", 1, {"s1"}, c);
    EXPECT_EQ(exec_unit(box), 0);
    while (is_active_thread_box_unit(box)) {
        index(get, {7});
        exec_unit(get);
    }
    index(get, {49});
    exec_unit(get);
    EXPECT_EQ(*floats(get->out[0]->p[0]), kWrites - 1.0f);
    EXPECT_EQ(extents(d), (std::vector<int32_t>{50}));
    EXPECT_EQ(diag(), "");
}

} // namespace

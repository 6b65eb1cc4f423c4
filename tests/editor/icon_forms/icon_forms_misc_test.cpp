/* Icon forms of the misc folder fed from dialog values: templates and constructor arguments of the grid loop, the interleavers, the array unit and the small tools, and the configuration forms that write pins or send ctrl codes. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <cstdlib>
#include <string>

#include "icon_forms/icon_forms.h"
#include "icon_forms/misc_formats.h"

namespace {

/* The special pin type of the cast: one int per value. */
void *copy_int(void *old, void *src) {
    int *to = static_cast<int *>(old ? old : std::calloc(1, sizeof(int)));
    if (to && src) *to = *static_cast<int *>(src);
    return to;
}
void free_int(void *data) { std::free(data); }

class MiscForms : public vyrtest::IconForms {
protected:
    std::string recorded() const { return template_ ? template_ : ""; }
    void clear_template() { template_[0] = '\0'; }
    static float input(unitptr u, int f, int j) {
        return *static_cast<float *>(u->inp[f]->p[j]->adr);
    }
    static float output(unitptr u, int f, int j) {
        return *static_cast<float *>(u->out[f]->p[j]->adr);
    }
};

TEST_F(MiscForms, EveryFormatMakesADialogWithoutComplaint) {
    const char *const formats[] = {
        kOneOpCreate,    kResetConfig,     kSleepUnitCreate,  kSleepUnitConfig,  kCounterCreate,
        kCounterConfig,  kTrf3dTo2dCreate, kVoronoiOpCreate,  kVoronoiOpConfig,  kMyPathCreate,
        kCastUnitCreate, kAwidCreate,      kMergeMultiCreate, kSplitMultiCreate, kMultiForOpCreate,
        kArrayOfCreate,  kArrayOfConfig};
    for (const char *f : formats) {
        SCOPED_TRACE(f);
        dialog(f, "");
    }
    EXPECT_EQ(diag(), "");
    EXPECT_STREQ(ICONDEF_counter.creation_format, kCounterCreate);
    EXPECT_STREQ(ICONDEF_voronoi_op.config_format, kVoronoiOpConfig);
}

TEST_F(MiscForms, SimpleFormsRecordTheirLineAndMakeTheirUnit) {
    struct Case {
        const char *format;
        unitptr (*form)(int, int, RuxIconDef_ *, unitptr);
        const char *values;
        const char *line;
        const char *name;
        bool in_host; /* made in the host, else under ROOT */
    };
    const Case cases[] = {
        {kOneOpCreate, _fun1_one_op, "@0 = 3\n", "$ = #($0,NULL,@);\n", "one_op", false},
        {kSleepUnitCreate, _fun1_sleep_unit, "", "$ = #(0,@);\n", "sleep_unit", true},
        {kCounterCreate, _fun1_counter, "@0 = 5\n", "$ = #($0,@);\n", "counter", false},
        {kTrf3dTo2dCreate, _fun1_trf3d_to_2d, "@0 = \"plot a\"\n", "$ = #(@0,@);\n", "trf3d_to_2d",
         true},
        {kVoronoiOpCreate, _fun1_voronoi_op, "@0 = 1\n@1 = 4\n@2 = \"%W\"\n",
         "$ = #($0,$1,@2,@);\n", "voronoi_unit", true},
        {kMyPathCreate, _fun1_my_path, "@0 = 2\n@1 = \"tail\"\n", "$ = #($0,@1,@);\n", "my_path",
         true},
        {kCastUnitCreate, _fun1_cast_unit, "@0 = \"MiscBox\"\n@1 = \"MiscSubBox\"\n",
         "$ = cast_unit(@0,@1,@);\n", "cast_unit", false},
        {kAwidCreate, _fun1_awid, "", "$ = sleep_unit(0,@);\n", "sleep_unit", true},
    };
    ASSERT_EQ(rux_typedef("MiscBox", nullptr, copy_int, free_int), 1);
    ASSERT_EQ(rux_typedef("MiscSubBox", nullptr, copy_int, free_int), 1);
    rux_typedef_basetype("MiscSubBox", "MiscBox");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        clear_template();
        dialog(k.format, k.values);
        unitptr u = k.form(0, 0, nullptr, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(u->host, k.in_host ? guCircuitRoot : ROOT);
        EXPECT_EQ(recorded(), k.line);
        remove_unit(u);
    }
    /* the values reach the constructors */
    dialog(kOneOpCreate, "@0 = 3\n");
    unitptr once = _fun1_one_op(0, 0, nullptr, guCircuitRoot);
    EXPECT_EQ(std::abs(once->nops), 3);
    dialog(kVoronoiOpCreate, "@0 = 1\n@1 = 4\n@2 = \"%W\"\n");
    unitptr voronoi = _fun1_voronoi_op(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(voronoi, nullptr);
    EXPECT_EQ(voronoi->inp[0]->dim, -12); /* four weighted centres, packed */
    dialog(kMyPathCreate, "@0 = 0\n@1 = \"tail\"\n");
    unitptr path = _fun1_my_path(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(path, nullptr);
    const std::string text = static_cast<char *>(path->out[0]->p[0]->adr);
    EXPECT_EQ(text.substr(text.size() - 4), "tail") << text;
    remove_unit(once);
    remove_unit(voronoi);
    remove_unit(path);
    /* the constructors' refusals stand */
    dialog(kTrf3dTo2dCreate, "");
    EXPECT_EQ(_fun1_trf3d_to_2d(0, 0, nullptr, guCircuitRoot), nullptr);
    dialog(kCastUnitCreate, "@0 = \"nosuchtype\"\n@1 = \"MiscBox\"\n");
    EXPECT_EQ(_fun1_cast_unit(0, 0, nullptr, guCircuitRoot), nullptr);
    EXPECT_NE(diag().find("nosuchtype"), std::string::npos) << diag();
}

TEST_F(MiscForms, ConfigurationFormsWriteTheControlPinAndReset) {
    dialog(kSleepUnitCreate, "");
    unitptr sleeper = _fun1_sleep_unit(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(sleeper, nullptr);
    clear_template();
    dialog(kSleepUnitConfig, "@0 = -1\n");
    EXPECT_EQ(_fun2_sleep_unit(0, 0, nullptr, sleeper), 1);
    EXPECT_EQ(*sleeper->ctl, -1.0f); /* negative: no graphics flush */
    EXPECT_EQ(recorded(), "CTL_in($,0) = #0;\n");

    dialog(kCounterCreate, "@0 = 0\n");
    unitptr count = _fun1_counter(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(count, nullptr);
    clear_template();
    dialog(kCounterConfig, "@0 = 2.5\n@1 = 0\n");
    EXPECT_EQ(_fun2_counter(0, 0, nullptr, count), 1);
    EXPECT_EQ(input(count, 0, 0), 2.5f);
    EXPECT_EQ(recorded(), "CTL_in($,0) = #0;\n");
    exec_unit(count);
    exec_unit(count);
    EXPECT_EQ(output(count, 0, 0), 5.0f);
    dialog(kCounterConfig, "@0 = 2.5\n@1 = 1\n"); /* Reset */
    _fun2_counter(0, 0, nullptr, count);
    EXPECT_EQ(output(count, 0, 0), 0.0f);

    dialog(kOneOpCreate, "@0 = 1\n");
    unitptr once = _fun1_one_op(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(once, nullptr);
    exec_unit(once);
    EXPECT_EQ(output(once, 0, 0), 1.0f); /* fired */
    dialog(kResetConfig, "@0 = 0\n");
    _fun2_one_op(0, 0, nullptr, once);
    EXPECT_EQ(output(once, 0, 0), 1.0f);
    dialog(kResetConfig, "@0 = 1\n");
    _fun2_one_op(0, 0, nullptr, once);
    EXPECT_EQ(output(once, 0, 0), 0.0f); /* armed again */

    dialog(kAwidCreate, "");
    unitptr awid = _fun1_awid(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(awid, nullptr);
    dialog(gacVyrBareFormat, "@0 = 1\n");
    EXPECT_EQ(_fun2_awid(0, 0, nullptr, awid), 1);
    EXPECT_EQ(*awid->ctl, 1.0f);
    for (unitptr u : {sleeper, count, once, awid}) remove_unit(u);
}

TEST_F(MiscForms, InterleaversRecordTheDimensionValuesOrMakeNothing) {
    struct Case {
        unitptr (*form)(int, int, RuxIconDef_ *, unitptr);
        const char *format;
        const char *constructor;
    };
    const Case cases[] = {{_fun1_merge_multi, kMergeMultiCreate, "merge_multi"},
                          {_fun1_split_multi, kSplitMultiCreate, "split_multi"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.constructor);
        clear_template();
        dialog(k.format, "@0 = 4\n@1 = 2\n@2 = 3\n@4 = 7\n"); /* row 3 blank: 7 not read */
        unitptr u = k.form(0, 0, nullptr, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(recorded(), "{ int aiDim[2]={2,3,};\n   $ = " + std::string(k.constructor) +
                                  "(2,$0,aiDim,@);\n}\n");
        EXPECT_EQ(u->host, ROOT);
        /* merge_multi(2, 4, {2,3}): two fields of 4 pieces of 2 and 3 */
        field **sides = k.form == _fun1_merge_multi ? u->inp : u->out;
        const int count = k.form == _fun1_merge_multi ? u->ninp - 1 : u->nout; /* less control */
        ASSERT_EQ(count, 2);
        EXPECT_EQ(sides[0]->np, 8);
        EXPECT_EQ(sides[1]->np, 12);
        remove_unit(u);
        for (const char *values : {"@0 = 4\n", "@0 = 0\n@1 = 2\n"}) {
            clear_template();
            dialog(k.format, values);
            EXPECT_EQ(k.form(0, 0, nullptr, guCircuitRoot), nullptr);
            EXPECT_EQ(recorded(), "");
        }
    }
}

TEST_F(MiscForms, MultiForOpTemplateFollowsTheDimensionCount) {
    struct Case {
        const char *values;
        int d;
        const char *head;
    };
    const Case cases[] = {
        {"@0 = 1\n@1 = -3\n@2 = 0\n@3 = 1\n@4 = 2\n@5 = -1\n@6 = 1\n", 2,
         "{ float afMaxIndex[]={ABS($1),ABS($4)};\n  float afMin[]={#2,#5}; float afMax[]={#3,#6};\n"},
        {"@0 = 1\n@1 = 2\n@2 = 0\n@3 = 1\n@4 = 2\n@5 = 0\n@6 = 1\n@7 = 2\n@8 = 0\n@9 = 1\n"
         "@10 = 2\n@11 = 0\n@12 = 1\n@13 = 2\n@14 = 0\n@15 = 1\n",
         5,
         "{ float afMaxIndex[]={ABS($1),ABS($4),ABS($7),ABS($10),ABS($13)};\n  float afMin[]={#2,#5,#8,#11,#14};\n"
         "  float afMax[]={#3,#6,#9,#12,#15};\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.d);
        clear_template();
        dialog(kMultiForOpCreate, std::string(k.values) + "@20 = 1\n");
        unitptr u = _fun1_multi_for_op(0, 0, nullptr, guCircuitRoot);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(recorded(), std::string(k.head) + "  $ = #($0," + std::to_string(k.d) +
                                  ",afMaxIndex,afMin,afMax,\"%a\",@);\n}\n");
        ASSERT_EQ(u->ninp, 3);
        EXPECT_EQ(u->inp[0]->np, k.d);
        if (k.d == 2) {
            EXPECT_EQ(input(u, 0, 0), 3.0f); /* the steps' absolute value */
            EXPECT_EQ(input(u, 1, 1), -1.0f);
            EXPECT_EQ(input(u, 2, 1), 1.0f);
        }
        remove_unit(u);
    }
    /* a dimension with a blank limit ends the grid */
    clear_template();
    dialog(kMultiForOpCreate, "@0 = 1\n@1 = 2\n@2 = 0\n@3 = 1\n@4 = 2\n@5 = 0\n");
    unitptr u = _fun1_multi_for_op(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(u->inp[0]->np, 1);
    EXPECT_EQ(recorded().rfind("{ float afMaxIndex[]={ABS($1)};\n", 0), 0u) << recorded();
    remove_unit(u);
}

TEST_F(MiscForms, ArrayOfRecordsNestedLoopsOrMakesNothing) {
    dialog(kArrayOfCreate, "@0 = 4\n@1 = 5\n");
    unitptr u = _fun1_array_of(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(rux_dim_of_array_unit(u), 2);
    EXPECT_EQ(recorded(),
              "\n{  /*** array_of-unit: ***/\n"
              "   int iEl_$=0;\n"
              "   int iEl0_$,iEl1_$;\n   #define Dim_$ $0*$1\n"
              "   int aiDim_$[2]={$0,$1}; /* array index limits */\n"
              "   unitptr a$[Dim_$]; /* array element units */\n"
              "   $ = #(2,aiDim_$,a$,@);\n"
              "   /* make all array element units: */\n"
              "   for (iEl0_$=0; iEl0_$<aiDim_$[0]; iEl0_$++) { \n"
              "      for (iEl1_$=0; iEl1_$<aiDim_$[1]; iEl1_$++) { \n"
              "         if (iEl_$==0) { iEl_$++; continue; } /* omit el 0 */\n");
    remove_unit(u);

    clear_template();
    dialog(kArrayOfCreate, "@0 = 2\n@1 = 2\n@2 = 2\n@3 = 2\n");
    u = _fun1_array_of(0, 0, nullptr, guCircuitRoot);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_NE(recorded().find("   int aiDim_$[4] = {$0,$1,$2,$3}; /* array index limits */\n"),
              std::string::npos);
    remove_unit(u);

    clear_template();
    dialog(kArrayOfCreate, "");
    EXPECT_EQ(_fun1_array_of(0, 0, nullptr, guCircuitRoot), nullptr);
    EXPECT_EQ(recorded(), "");
}

} // namespace

/* The exports and icon forms of the plug-in folders "woxutil" and "wordcut": dialog formats, the units the creation forms make, the template lines they record and what the configuration forms set. */
#include "icon_forms_fixture.h"

#include <cstring>
#include <string>

#include "plugin_folder.h"
#include "vyr_icondefs.h"

namespace {

using vyrtest::plugin_symbol;

// Drives the icon definitions of both folders the way the editor's dialogs do. def_of fetches a
// definition by its exported symbol, and the fixture fills a dialog from the definition's format
// and a list of values before the creation or configuration form runs. The tests then look at the
// resulting unit, at the template line left in template_ and at the control values. This constant
// is the configuration format shared by the kinds that offer nothing but Cancel and Ok.
const char kPlain[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

// The symbol name is put together from the kind, so "mmscale" looks up ICONDEF_mmscale. A missing
// symbol records a failure and still returns null, so callers test the result before using it.
RuxIconDef_ *def_of(const char *folder, const std::string &kind) {
    auto *def = plugin_symbol<RuxIconDef_ *>(folder, ("ICONDEF_" + kind).c_str());
    EXPECT_NE(def, nullptr) << kind;
    return def;
}

// Units made through create belong to the fixture, which removes them after each test.
class PluginFolderForms : public vyrtest::IconForms {
protected:
    void TearDown() override {
        // The units go first, while the state of the base fixture is still up.
        for (unitptr u : made_) remove_unit(u);
        IconForms::TearDown();
    }
    /* Runs the creation form of kind on a dialog of its format with values. */
    unitptr create(const char *folder, const std::string &kind, const std::string &values) {
        RuxIconDef_ *def = def_of(folder, kind);
        if (!def) return nullptr;
        // The form takes no values as arguments. It reads them from the dialog, which therefore
        // has to be filled before the call.
        dialog(def->creation_format, values);
        // Emptied so that a kind that records nothing compares equal to "" and does not show the
        // line of the kind created before it.
        template_[0] = '\0';
        unitptr u = def->create(0, 0, def, ROOT);
        // A refused creation is not kept, so TearDown gets no null unit.
        if (u) made_.push_back(u);
        return u;
    }
    /* Runs the configuration form of kind on u. */
    int configure(const char *folder, const std::string &kind, const std::string &values, unitptr u) {
        RuxIconDef_ *def = def_of(folder, kind);
        // A value apart from the 1 that the tests expect from a form that succeeds.
        if (!def) return -1;
        dialog(def->config_format, values);
        return def->configure(0, 0, def, u);
    }
    // The controls are the last input field, whatever the number of inputs: inp[1] for mmscale
    // with two inputs, inp[2] for gzip_file with three. Here j picks the pin within that field.
    static float ctl(unitptr u, int j) { return *static_cast<float *>(u->inp[u->ninp - 1]->p[j]->adr); }
    std::vector<unitptr> made_;
};

TEST_F(PluginFolderForms, TheFoldersExportTheirIconsInOrderWithExactFormats) {
    struct Kind {
        const char *name, *creation, *config;
    } kinds[] = {
        {"get_rowcol", " Get row/column of a matrix: %n matrix size cols: %12i rows: %12i %n extract %0:1:1b%lcolumn|row %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"trans_form", " Transform a set of (x,y) pairs: %n Number of pairs: %5i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"insert_vecpos", " Dim of large vector   : %10i %n Dim of inserted vector: %5i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"cluster_meshdat", " Number of data points : %784i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"complex_view", " complex_view - view complex image data: %n Image size dx : %256i dy: %256i %n Which part    : %0:2:0:16b%lReal~part|Imaginary~part|Not~complex %n Postprocessing: %0:2:0:16b%lnothing|scale|log~and~scale %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"mmscale", " mmscale - scale vector from min/max to range : %n Dimension: %65536i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " mmscale - parameters: %n Scale to %0f to %255f %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"rgb_mesh", " rgb_mesh - get RGB attributes for 3D sequence: %n Number of points: %784i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " Postprocessing: %0:1:0:16b%lnothing|Max~Intensity %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"rgb2hsv", " rgb2hsv - convert RGB to HSV: %n No parameters at the moment%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"hsv2rgb", " hsv2rgb - convert HSV to RGB: %n No parameters at the moment%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"best_match", " best_match - find best match vector: %n Dimensionality of vectors : %5i %n Number of vectors to check: %784i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", kPlain},
        {"gzip_file", " gzip_file - compress / uncompress file%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ", " Source filename: %{file.dat%}%32t %n Dest   filename: %{%}%32t %n Mode           : %0:1:0:12b%lcompress|uncompress %n Quality        : %9i %n %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
    };
    // This folder is read through its bare entry array, in which each entry repeats the folder
    // name. The folder wordcut is read further down through a structure holding one name and its
    // entries.
    auto *icons = plugin_symbol<VyrIconEntry_ *>("woxutil", "gasIconsOfFolder_woxutil");
    ASSERT_NE(icons, nullptr);
    int i = 0;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_STREQ(icons[i].folder, "woxutil");
        EXPECT_STREQ(icons[i].icon, k.name);
        RuxIconDef_ *def = def_of("woxutil", k.name);
        ASSERT_NE(def, nullptr);
        // The index moves on here, in the last use of this entry. The macro evaluates its argument
        // once, so i advances by one for each kind.
        EXPECT_EQ(icons[i++].def, def);
        EXPECT_STREQ(def->creation_format, k.creation);
        EXPECT_STREQ(def->config_format, k.config);
        EXPECT_STREQ(def->label, k.name);
        EXPECT_STREQ(def->class_name, k.name);
    }
    // After the eleven kinds i is 11, the entry whose null def ends the array. An icon added to
    // the folder but not to the table fails here.
    EXPECT_EQ(icons[i].def, nullptr);

    RuxIconDef_ *split = def_of("wordcut", "split_op");
    ASSERT_NE(split, nullptr);
    EXPECT_STREQ(split->creation_format, " unit split_op - split_op text string into substrings%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    EXPECT_STREQ(split->config_format, "Delimiter: %{ .;:,\n!?\"`%}%32t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    EXPECT_STREQ(split->label, "split_op");
    // Unlike the kinds of woxutil, whose class name equals their label, this one has an empty
    // class name.
    EXPECT_STREQ(split->class_name, "");
    auto *wordcut = plugin_symbol<VyrFolderExport_ *>("wordcut", "gsFolder_wordcut");
    ASSERT_NE(wordcut, nullptr);
    EXPECT_STREQ(wordcut->name, "wordcut");
    EXPECT_STREQ(wordcut->entries[0].icon, "split_op");
    EXPECT_EQ(wordcut->entries[1].def, nullptr);
}

TEST_F(PluginFolderForms, CreationFormsReadTheirEntriesAndOnlyComplexViewRecordsATemplate) {
    // Each line of values fills one dialog field by its number. The expected dimensions follow
    // from them: a matrix of 3 columns and 2 rows gives 3 values for a row (@2 = 1) and 2 for a
    // column (@2 = 0), 4 pairs give 8 values, and 5 cluster points give 5 * 6 = 30. A negative
    // dimension marks a packed vector, so the last one is -30.
    struct Case {
        const char *folder, *kind, *values;
        int ninp, nout, out0; /* field counts and the first output's dim */
        const char *recorded;
    } cases[] = {
        {"woxutil", "get_rowcol", "@0 = 3\n@1 = 2\n@2 = 1\n", 2, 1, 3, ""},
        {"woxutil", "get_rowcol", "@0 = 3\n@1 = 2\n@2 = 0\n", 2, 1, 2, ""},
        {"woxutil", "trans_form", "@0 = 4\n", 3, 1, 8, ""},
        {"woxutil", "insert_vecpos", "@0 = 6\n@1 = 2\n", 3, 1, 6, ""},
        {"woxutil", "cluster_meshdat", "@0 = 5\n", 2, 1, -30, ""},
        {"woxutil", "complex_view", "@0 = 4\n@1 = 2\n@2 = 2\n@3 = 1\n", 1, 2, -8, "$ = #($0,$1,$2,$3,@);\n"},
        {"woxutil", "mmscale", "@0 = 7\n", 2, 1, -7, ""},
        {"woxutil", "rgb_mesh", "@0 = 2\n", 2, 1, -6, ""},
        {"woxutil", "rgb2hsv", "", 1, 1, 3, ""},
        {"woxutil", "hsv2rgb", "", 1, 1, 3, ""},
        {"woxutil", "best_match", "@0 = 3\n@1 = 4\n", 2, 1, 1, ""},
        {"woxutil", "gzip_file", "", 3, 0, 0, ""},
        {"wordcut", "split_op", "", 2, 1, -20, "$ = #(@);\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.values);
        unitptr u = create(c.folder, c.kind, c.values);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->ninp, c.ninp);
        EXPECT_EQ(u->nout, c.nout);
        // gzip_file has no output field, so out[0] may be read only when nout is not zero.
        if (c.nout) {
            EXPECT_EQ(u->out[0]->dim, c.out0);
        }
        // Of these kinds complex_view and split_op leave a line. The one of complex_view refers to
        // its four dialog values as $0 to $3.
        EXPECT_STREQ(template_, c.recorded);
    }
}

TEST_F(PluginFolderForms, ConfigurationFormsSetControlsAndTexts) {
    unitptr scale = create("woxutil", "mmscale", "@0 = 3\n");
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(configure("woxutil", "mmscale", "@0 = -1.5\n@1 = 9\n", scale), 1);
    EXPECT_FLOAT_EQ(ctl(scale, 0), -1.5f);
    EXPECT_FLOAT_EQ(ctl(scale, 1), 9.0f);
    // Configuring again with no values does not keep -1.5 and 9. The fields start from the
    // defaults written in the format, %0f and %255f, and the form stores those.
    EXPECT_EQ(configure("woxutil", "mmscale", "", scale), 1);
    EXPECT_FLOAT_EQ(ctl(scale, 0), 0.0f); /* the dialog's defaults */
    EXPECT_FLOAT_EQ(ctl(scale, 1), 255.0f);

    unitptr mesh = create("woxutil", "rgb_mesh", "@0 = 2\n");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(configure("woxutil", "rgb_mesh", "@0 = 1\n", mesh), 1);
    EXPECT_FLOAT_EQ(ctl(mesh, 0), 1.0f);

    unitptr zip = create("woxutil", "gzip_file", "");
    ASSERT_NE(zip, nullptr);
    // The four fields part ways: the two texts go to the first two inputs, and mode and quality go
    // to pins 0 and 1 of the control field. The quoted source name holds a space and must arrive
    // whole.
    EXPECT_EQ(configure("woxutil", "gzip_file", "@0 = \"in file.dat\"\n@1 = \"out.gz\"\n@2 = 1\n@3 = 4\n", zip), 1);
    EXPECT_STREQ(static_cast<char *>(zip->inp[0]->p[0]->adr), "in file.dat");
    EXPECT_STREQ(static_cast<char *>(zip->inp[1]->p[0]->adr), "out.gz");
    EXPECT_FLOAT_EQ(ctl(zip, 0), 1.0f);
    EXPECT_FLOAT_EQ(ctl(zip, 1), 4.0f);

    unitptr split = create("wordcut", "split_op", "");
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(configure("wordcut", "split_op", "@0 = \";,\"\n", split), 1);
    // The delimiters are text on the second input, so they are read as a string and not through
    // ctl.
    EXPECT_STREQ(static_cast<char *>(split->inp[1]->p[0]->adr), ";,");

    /* the forms of kinds without parameters change nothing */
    unitptr row = create("woxutil", "get_rowcol", "@0 = 2\n@1 = 2\n@2 = 0\n");
    ASSERT_NE(row, nullptr);
    *static_cast<float *>(row->inp[1]->p[0]->adr) = 5;
    // The 5 was written straight to the pin beforehand. The form has no fields but still reports
    // success with 1, and the value must survive it.
    EXPECT_EQ(configure("woxutil", "get_rowcol", "", row), 1);
    EXPECT_FLOAT_EQ(*static_cast<float *>(row->inp[1]->p[0]->adr), 5.0f);
}

} // namespace

/* Dialog variables: references substituted in dialog texts (local, global, named, escaped, array indices, missing variables), the input filter with and without variables, and references renamed, renumbered and frozen into values. */
#include "load_save_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_variables/dialog_variables.h"
#include "icons/icons.h"
#include "program/main_loop.h"

namespace {

using vyrtest::LoadSaveTest;

constexpr const char *kButtons = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The circuit: the root icon R (global variables) holds a container C
 * with variables 0 %8f (-2), 1 %8f speed (3), 2 %12t ("b"); C holds an
 * array_of icon A followed by the icon X whose dialog has three texts. */
class DialogVariables : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        root_ = guRootIcon;
        c_unit_ = VyrMakeContainer(guCircuitRoot);
        c_ = icon_unit(100, 100, nullptr, nullptr, nullptr, c_unit_, root_);
        define(c_, " a %8f %n s %8f %n t %12t %n", {"0", "speed", "2"});
        set_value(c_, 0, -2.0f, "-2");
        set_value(c_, 1, 3.0f, "3");
        vyr::store_text_field(def(c_), 3, "b");
        int dims[2] = {3, 4};
        a_unit_ = array_of(2, dims, nullptr, c_unit_);
        a_ = icon_unit(100, 100, nullptr, nullptr, nullptr, a_unit_, c_);
        x_unit_ = void_unit(0, 0, c_unit_);
        x_ = icon_unit(200, 100, nullptr, nullptr, nullptr, x_unit_, c_);
        VyrIconRecord(x_)->creation_dialog = makeQueryWdw("Create_Unit", " %30t %n %30t %n %8i %n %8f %H ");
        VyrResolveVarsWithSlotsOf(nullptr);
        said().clear();
        printer_ = RUX_ERROR_PRINTER;
        handler_ = RUX_ERROR_HANDLER;
        set_rux_errorhandler([](const char *text) { said() += text; }, handler_);
    }
    void TearDown() override {
        set_rux_errorhandler(printer_, handler_);
        VyrResolveVarsWithSlotsOf(nullptr);
        VyrUndefineUnit(root_);
        LoadSaveTest::TearDown();
    }
    static std::string &said() {
        static std::string text;
        return text;
    }
    static unitptr def(unitptr icon) { return VyrIconRecord(icon)->use_window; }
    static unitptr dlg(unitptr icon) { return VyrIconRecord(icon)->creation_dialog; }
    /* Gives an icon a definition window made from format and stored names. */
    static void define(unitptr icon, const std::string &format, const std::vector<std::string> &names) {
        VyrIcon_ *r = VyrIconRecord(icon);
        std::free(r->layout);
        if (r->use_window) remove_unit(r->use_window);
        r->layout = rux_strdup((format + kButtons).c_str());
        r->use_window = makeQueryWdw("Creation_Window", r->layout);
        FreeStringList(r->n_varnames, r->varnames);
        r->n_varnames = static_cast<int>(names.size());
        r->varnames = static_cast<char **>(std::calloc(names.size(), sizeof(char *)));
        for (size_t k = 0; k < names.size(); ++k) r->varnames[k] = rux_strdup(names[k].c_str());
    }
    /* Sets variable n (entry n, with text field n + 1) of a definition window. */
    static void set_value(unitptr icon, int n, float value, const char *text) {
        *vyr::value_cell(def(icon), 0, n) = value;
        vyr::store_text_field(def(icon), n + 1, text);
    }
    static std::string text(unitptr wdw, int t) {
        const char *s = vyr::text_of_field(wdw, t);
        return s ? s : "(null)";
    }
    /* TVAL of text entry 0 of X's dialog holding text, with C's variables in force. */
    std::string tval(const std::string &input) {
        vyr::store_text_field(dlg(x_), 1, input.c_str());
        VyrResolveVarsWithSlotsOf(c_);
        const char *out = pcTVAL_internal(dlg(x_), 0);
        return out ? out : "(null)";
    }

    unitptr root_ = nullptr, c_ = nullptr, a_ = nullptr, x_ = nullptr;
    unitptr c_unit_ = nullptr, a_unit_ = nullptr, x_unit_ = nullptr;
    RuxErrorPrinter printer_ = nullptr;
    RuxErrorHandler handler_ = nullptr;
};

TEST_F(DialogVariables, TextReaderSubstitutesReferences) {
    struct Case {
        const char *input, *expected;
    } cases[] = {
        {"@{speed}x", "3x"},           /* braced name, then a letter            */
        {"@speedx", "@speedx"},        /* no stored name speedx: copied         */
        {"@speed+1", "3+1"},           /* plain name                            */
        {"\\@0", "\\@0"},              /* escaped: no reference, backslash kept */
        {"@0 left", "-2 left"},        /* a reference at the very start         */
        {"a-@0", "a-(-2)"},            /* a number behind "-" is parenthesised  */
        {"a-@2", "a-b"},               /* a text is not                         */
        {"x@1y@{2}", "x3yb"},          /* several, numbered and braced          */
        {"$#", "1,2"},                 /* inside the array element              */
        {"cost $$", "cost $$"},        /* no global variables: "$" stays        */
    };
    rux_set_array_index(1 + 3 * 2, *static_cast<array_of_t **>(a_unit_->vq->data));
    for (const Case &c : cases) EXPECT_EQ(tval(c.input), c.expected) << c.input;
    EXPECT_EQ(said(), "");

    /* a variable number without an entry is reported and stays */
    EXPECT_EQ(tval("v=@9"), "v=@9");
    EXPECT_NE(said().find("illegal variable @9 or $9!"), std::string::npos) << said();

    /* global names but no global window: the reference stays as written,
     * braces included, so that it still names its variable */
    VyrIcon_ *r = VyrIconRecord(root_);
    r->n_varnames = 1;
    r->varnames = static_cast<char **>(std::calloc(1, sizeof(char *)));
    r->varnames[0] = rux_strdup("gain");
    EXPECT_EQ(tval("${gain}x $gain"), "${gain}x $gain");
    FreeStringList(r->n_varnames, r->varnames);
    r->varnames = nullptr;
    r->n_varnames = 0;

    /* outside an array element "$#" stays */
    VyrIconRecord(x_)->prev_icon = nullptr;
    unitptr y = icon_unit(300, 100, nullptr, nullptr, nullptr, void_unit(0, 0, c_unit_), c_);
    VyrIconRecord(y)->creation_dialog = makeQueryWdw("Create_Unit", " %30t %H ");
    vyr::store_text_field(dlg(y), 1, "i=$#");
    EXPECT_STREQ(pcTVAL_internal(dlg(y), 0), "i=$#");
}

TEST_F(DialogVariables, GlobalReferencesReachEveryDepthAndValuesAreTranslated) {
    define(root_, " g %8i %n e %20t %n", {"gain", "1"});
    set_value(root_, 0, 7.0f, "7");
    vyr::store_text_field(def(root_), 2, "@0*2"); /* a value that refers to C's host: none */
    EXPECT_EQ(tval("$gain+$0"), "7+(7)") << "a number behind \"+\" is parenthesised too";
    /* C's variable refers to the root's variable: taken from the next outer container */
    vyr::store_text_field(def(c_), 1, "$0*3");
    EXPECT_EQ(tval("@0"), "21");
    /* a variable that refers to itself is reported, not followed for ever */
    vyr::store_text_field(def(root_), 1, "$0+1");
    said().clear();
    EXPECT_EQ(tval("$0"), "$0");
    EXPECT_NE(said().find("refers to itself"), std::string::npos) << said();
}

TEST_F(DialogVariables, InputFilterAcceptsExpressionsOnlyWhereVariablesAreInForce) {
    struct Case {
        const char *text;
        int letter;
        int without, with; /* results with no variables, with C's in force */
        float value;       /* the value stored when accepted with variables */
    } cases[] = {
        {"2*3", 'i', 0, 1, 6.0f}, {"2.5", 'i', 0, 0, 0.0f}, {"2.5", 'f', 1, 1, 2.5f},
        {"@1*2", 'f', 0, 1, 6.0f}, {"", 'j', 1, 1, RUX_BLANK_ENTRY}, {"  ", 'g', 1, 1, RUX_BLANK_ENTRY},
        {"", 'i', 0, 0, 0.0f},    {"@9", 'f', 0, 0, 0.0f},
    };
    for (const Case &c : cases) {
        float v = -99;
        VyrResolveVarsWithSlotsOf(nullptr);
        EXPECT_EQ(vyr_input_filter(c.text, c.letter, &v), c.without) << c.text << " " << char(c.letter);
        v = -99;
        VyrResolveVarsWithSlotsOf(c_);
        EXPECT_EQ(vyr_input_filter(c.text, c.letter, &v), c.with) << c.text << " " << char(c.letter);
        if (c.with) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(DialogVariables, FinderLocatesTheFirstReference) {
    VyrResolveVarsWithSlotsOf(c_);
    const char *text = "x \\@0 @nope @{speed} @1";
    const char *start = nullptr, *end = nullptr;
    ASSERT_EQ(VyrFindVariable(text, &start, &end), 1);
    EXPECT_EQ(std::string(start, end), "@{speed}");
    EXPECT_EQ(VyrFindVariable("none here", &start, &end), 0);
}

TEST_F(DialogVariables, RenamingRewritesReferencesToTheNewNames) {
    /* six variables, the last one named speed */
    const std::vector<std::string> stored = {"0", "1", "2", "3", "4", "speed"};
    define(c_, " %8f %8f %8f %8f %8f %8f ", stored);
    auto renamed = [&](int n, const char *name) {
        std::vector<std::string> names = stored;
        names[static_cast<size_t>(n)] = name;
        return names;
    };
    struct Case {
        std::vector<std::string> names; /* new name of each old variable */
        const char *before, *after;
    } cases[] = {
        {renamed(3, "gain"), "@3abc", "@{gain}abc"},
        {renamed(3, "gain"), "@3+@3_x", "@gain+@{gain}_x"},
        {renamed(5, "5"), "@{speed}x", "@5x"}, /* the name cleared: the number again */
        {renamed(5, "5"), "@{speed}2", "@{5}2"},
        {renamed(5, "5"), "@speed+@5", "@5+@5"},
        {renamed(5, "velo"), "@{speed}x+@speed", "@{velo}x+@velo"},
        {renamed(5, "velo"), "\\@speed", "\\@speed"},
        {renamed(5, "velo"), "$speed", "$speed"}, /* another kind */
    };
    VyrResolveVarsWithSlotsOf(c_);
    for (const Case &c : cases)
        EXPECT_EQ(vyr::RenameVariablesInString("@", c.before, c.names), c.after) << c.before;
}

TEST_F(DialogVariables, RenumberingMovesAndFreezesReferences) {
    vyr::Renumbering &t = vyr::renumbering();
    t.old_count = 3;
    t.new_count = 2;
    t.new_pos = {-1, 0, 1}; /* variable 0 dropped, 1 and 2 move down */
    VyrResolveVarsWithSlotsOf(c_);
    EXPECT_EQ(vyr::UpdateVariables("@", "@1*@{speed}+@2", def(c_)), "@0*@{speed}+@1");
    EXPECT_EQ(vyr::UpdateVariables("@", "x-@0", def(c_)), "x-(-2)");
    EXPECT_EQ(vyr::UpdateVariables("@", "$1 \\@0", def(c_)), "$1 \\@0");

    /* the walk rewrites the dialogs of the subtree */
    vyr::store_text_field(dlg(x_), 1, "@2");
    vyr::store_text_field(dlg(x_), 3, "@0*2");
    UpdateVarsForAllSubunitsOf(c_, "@");
    EXPECT_EQ(text(dlg(x_), 1), "@1");
    EXPECT_EQ(text(dlg(x_), 3), "-4") << "the frozen expression is simplified";
}

TEST_F(DialogVariables, UndefineLeavesValuesWhereReferencesWere) {
    vyr::store_text_field(dlg(x_), 1, "v=@{speed}");
    vyr::store_text_field(dlg(x_), 2, "g=$0");
    VyrUndefineUnit(c_);
    EXPECT_EQ(text(dlg(x_), 1), "v=3");
    EXPECT_EQ(text(dlg(x_), 2), "g=$0") << "global references stay below a local owner";
    EXPECT_EQ(def(c_), nullptr);
    EXPECT_EQ(VyrIconRecord(c_)->layout, nullptr);
    EXPECT_EQ(VyrIconRecord(c_)->n_varnames, 3) << "the stored names stay";
}

TEST_F(DialogVariables, RetranslationRefusesAWindowAsAWhole) {
    VyrResolveVarsWithSlotsOf(c_);
    vyr::store_text_field(dlg(x_), 3, "@1+1");
    vyr::store_text_field(dlg(x_), 4, "@0/4");
    ASSERT_EQ(VyrRetranslateVariablesOfWindow(dlg(x_)), 1);
    EXPECT_EQ(*vyr::value_cell(dlg(x_), 0, 0), 4.0f);
    EXPECT_EQ(*vyr::value_cell(dlg(x_), 0, 1), -0.5f);
    vyr::store_text_field(dlg(x_), 3, "@0/4"); /* not integral for an "i" entry */
    vyr::store_text_field(dlg(x_), 4, "9");
    EXPECT_EQ(VyrRetranslateVariablesOfWindow(dlg(x_)), 0);
    EXPECT_EQ(*vyr::value_cell(dlg(x_), 0, 1), -0.5f) << "no value changes";
}

} // namespace

namespace {

/* A circuit whose top-level dialog has the variable count and whose
 * for_op iterates @0 times. */
std::string counted_loop_circuit() {
    return "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n"
           "VARNAME_DEFS:  \"count\"\n#\n#  USE DIALOG:\n#\n"
           "\" n %1i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H \"\n"
           "#\n#  USE VARIABLES:\n#\n@0    =  3\n------\n\n"
           "BEGIN for_op { %100,100 #\nINTERFACE:   {s1}{s1}\n------\n#\n# CREATE WITH:\n#\n"
           "@0    =  0\n@1    =  @0\n@2    =  1\n------\nENDOF for_op }\n\n" VYR_END_OF_CIRCUIT "\n";
}

/* The same loop inside a container that holds the variable itself. */
std::string inner_counted_loop_circuit() {
    return "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n\n"
           "BEGIN container { %100,100 #\nINTERFACE:   {}{}\n"
           "VARNAME_DEFS:  \"count\"\n#\n#  USE DIALOG:\n#\n"
           "\" n %1i %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H \"\n"
           "#\n#  USE VARIABLES:\n#\n@0    =  3\n------\n#\n# CONFIGURE WITH:\n#\n@0    =  \"box\"\n------\n\n"
           "BEGIN for_op { %100,100 #\nINTERFACE:   {s1}{s1}\n------\n#\n# CREATE WITH:\n#\n"
           "@0    =  0\n@1    =  @{count}\n@2    =  1\n------\nENDOF for_op }\n"
           "ENDOF container }\n\n" VYR_END_OF_CIRCUIT "\n";
}

class GenericValues : public LoadSaveTest {
protected:
    void TearDown() override {
        VyrUndefineUnit(guRootIcon);
        LoadSaveTest::TearDown();
    }
    static float count_of_loop() {
        for (unitptr s = shown() ? shown()->first : nullptr; s; s = s->succ)
            if (unitptr u = isIconUnit(s) ? VyrUnitOfIcon(s) : nullptr)
                if (u->ninp > 0) return *static_cast<float *>(get_adr(u->inp[0]->p[0]));
        return -1;
    }
};

TEST_F(GenericValues, AValueFromTheCommandLineBuildsTheInnerUnitWithIt) {
    const std::string path = dir_.write("c.RUX", counted_loop_circuit());
    ASSERT_EQ(load(path), 1) << err();
    EXPECT_EQ(count_of_loop(), 3.0f) << err();
    ASSERT_EQ(load(path, 8, {"7"}), 1) << err();
    EXPECT_EQ(count_of_loop(), 7.0f) << err();
    EXPECT_EQ(err().find("illegal"), std::string::npos) << err();
}

TEST_F(GenericValues, ModifyingAContainersVariableRebuildsItsUnitsWithTheNewValue) {
    ASSERT_EQ(load(dir_.write("c.RUX", inner_counted_loop_circuit())), 1) << err();
    unitptr box = nullptr;
    for (unitptr s = shown()->first; s && !box; s = s->succ)
        if (isIconUnit(s)) box = s;
    ASSERT_NE(box, nullptr);
    VyrIcon_ *r = VyrIconRecord(box);
    ASSERT_NE(r->use_window, nullptr);
    auto count = [&](unitptr container) {
        for (unitptr s = container->first; s; s = s->succ)
            if (unitptr u = isIconUnit(s) ? VyrUnitOfIcon(s) : nullptr)
                if (u->ninp > 0) return *static_cast<float *>(get_adr(u->inp[0]->p[0]));
        return -1.0f;
    };
    EXPECT_EQ(count(box), 3.0f) << err();
    vyr::store_text_field(r->use_window, 1, "5");
    *vyr::value_cell(r->use_window, 0, 0) = 5;
    ctrl_unit(T_GET_PINS, r->use_window); /* as the dialog shows a typed value */
    box = VyrModifyIcon(box);
    EXPECT_EQ(count(box), 5.0f) << err();
}

} // namespace

namespace {

/* A note "NAME: " names its container with the container's variables in
 * force; a refused name frames the note. */
TEST_F(DialogVariables, NameNoteNamesItsContainerBeforeARun) {
    unitptr notes = annotation_unit(c_);
    VyrNoteRecord_ *r = VyrNoteRecordOf(notes);
    VyrAppendAnnotation(r, 10, 10, VYR_NOTE_FRAMED, "NAME: gain@1", "");
    VyrAppendAnnotation(r, 20, 10, 0, "NAME: ", "");
    gasIconWdw[VYR_CIRCUIT_ROW].icon = root_;
    VyrCmdRun(0); /* the notes name their containers as a run begins */
    EXPECT_STREQ(c_unit_->name, "gain3");
    EXPECT_EQ(r->flags[0] & VYR_NOTE_FRAMED, 0);
    EXPECT_EQ(r->flags[1], 0); /* no word: nothing named */
    std::free(r->text[0]);
    r->text[0] = rux_strdup("NAME: a:b");
    ctrl_unit(-51, notes);
    EXPECT_NE(r->flags[0] & VYR_NOTE_FRAMED, 0);
    EXPECT_STREQ(c_unit_->name, "gain3");
}

} // namespace

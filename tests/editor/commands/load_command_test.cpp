/* The Load command: load specifications, the kinds of input, whole circuits and single units into the buffers, data from the same or a separate file, window positions and minor versions. */
#include "load_save_fixture.h"

#include "folder_fixture.h"

#include "circuit_windows/diagram_postscript.h"
#include "icons/icons.h"

#include <cstring>
#include <filesystem>

namespace {

using vyrtest::LoadSaveTest;

// Checks loading end to end: files go in through load(), and what arrives is compared as dump()
// text, as count values inside the units and as messages from err(). The data tests follow one
// path: load loops.RUX, change a loop's count in memory, write it out, load it again and see which
// count comes back. The editor's state is global (circuit buffers, window rows, giIgnoreData,
// fpPostScript), so a test that switches something on switches it off again. Pointers to icons and
// units are fetched anew after a load that replaces the circuit.
std::string fixture(const std::string &name) {
    return std::string(RUX_TEST_DATA) + "/circuits/" + name;
}

// Indentation is nesting: the root holds a loop and "outer", which holds another loop and the
// empty "inner". The tests reach the loops by this order, as first and as first->succ->first, so
// reordering the icons in the file breaks them.
const char kLoopsTree[] = "icon for_op 100,100 [for_op] []\n"
                          "icon container 200,100 [outer] []\n"
                          "  icon for_op 100,100 [for_op] []\n"
                          "  icon container 200,100 [inner] []\n";

/* The count input of a loop icon: what its data section carries. */
float &loop_count(unitptr icon) {
    // Gives a reference into the unit's own input, so a test can assign through it; it is good
    // only as long as that unit exists.
    return *static_cast<float *>(VyrUnitOfIcon(icon)->inp[0]->p[0]->adr);
}
/* The iteration count a loop icon puts out. */
float iterations(unitptr icon) {
    return *static_cast<float *>(VyrUnitOfIcon(icon)->out[0]->p[0]->adr);
}

std::vector<std::string> items_of(const char *spec) {
    // The static buffer is overwritten by each call, so the items are copied into strings before
    // returning.
    static char items[VYR_SPEC_ITEMS][VYR_SPEC_ITEM_LEN];
    const int n = VyrParseFileSpec(spec, items);
    return std::vector<std::string>(items, items + n);
}

TEST_F(LoadSaveTest, ACircuitOfLoopsAndContainersLoadsAndRuns) {
    EXPECT_EQ(load(fixture("loops.RUX")), 1) << err();
    EXPECT_EQ(dump(shown()), kLoopsTree);
    EXPECT_STREQ(VyrGetCircuitName(), "loops.RUX");
    EXPECT_EQ(std::string(gasCircuit[0].load_dir), std::string(RUX_TEST_DATA) + "/circuits");
    unitptr outer_loop = shown()->first;
    unitptr inner_loop = shown()->first->succ->first;
    unitptr root = VyrUnitOfIcon(shown());
    // Three runs bring the first loop to 3, while the loop inside the container is expected at 2,
    // the count its own data carries.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(exec_unit(root), 0);
    EXPECT_EQ(iterations(outer_loop), 3.0f);
    EXPECT_EQ(iterations(inner_loop), 2.0f);
    EXPECT_EQ(err(), "");
}

TEST_F(LoadSaveTest, TheCircuitWindowDrawsTheShownLevelOnly) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1) << err();
    VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    UpdateWdw(&row, 1);
    ASSERT_GE(row.window, 0);
    char *text = nullptr;
    size_t size = 0;
    // A non-null fpPostScript sends the drawing into memory, where it can be searched as text.
    fpPostScript = open_memstream(&text, &size);
    VyrRedrawIconWdw(&row);
    // The buffer and its size are settled only once the stream is closed, so the text is taken
    // after this; the buffer then has to be freed by hand.
    std::fclose(fpPostScript);
    fpPostScript = nullptr;
    const std::string drawn(text, size);
    std::free(text);
    UpdateWdw(&row, 0);
    EXPECT_NE(drawn.find("(outer) show"), std::string::npos) << drawn;
    /* the outer container's own icons belong to its window, not this one */
    EXPECT_EQ(drawn.find("(inner) show"), std::string::npos) << drawn;
}

/* With the editor windows hidden nothing of the loaded circuit is drawn,
 * neither into a window that happens to be current nor into a diagram. */
TEST_F(LoadSaveTest, ALoadWhileTheIconWindowsAreHiddenDrawsNoIcon) {
    char *text = nullptr;
    size_t size = 0;
    // The stream stays set during the whole load, so any icon drawn on the way would leave text in
    // it.
    fpPostScript = open_memstream(&text, &size);
    const int loaded = load(fixture("loops.RUX"));
    std::fclose(fpPostScript);
    fpPostScript = nullptr;
    const std::string drawn(text, size);
    std::free(text);
    // Checked only after fpPostScript is back to null, so that a failed load does not leave later
    // tests drawing into a closed stream.
    ASSERT_EQ(loaded, 1) << err();
    EXPECT_EQ(drawn, "");
}

TEST_F(LoadSaveTest, SpecificationsSplitIntoACircuitAndFolderItems) {
    // A leading sign means no circuit is named, so the first item is empty: "+f1" gives "" and
    // "+f1". A lone "-" stays one item, and a hyphen inside a file name does not split it.
    const struct {
        const char *spec;
        std::vector<std::string> items;
    } cases[] = {
        {"c.RUX+f1+f2", {"c.RUX", "+f1", "+f2"}},
        {"+f1", {"", "+f1"}},
        {"-f1", {"", "-f1"}},
        {"-", {"-"}},
        {"a-b.RUX", {"a-b.RUX"}},
        {"c.RUX+stdr-x", {"c.RUX", "+stdr-x"}}, /* "-" only after a signed start */
        {"+stdr-misc", {"", "+stdr", "-misc"}},  /* after a known folder */
        {"+nofolder-misc", {"", "+nofolder-misc"}},
        {"", {""}},
    };
    for (const auto &c : cases) EXPECT_EQ(items_of(c.spec), c.items) << c.spec;
    // An overlong item is cut, not refused: of 700 characters 499 are kept.
    const std::string long_name(700, 'n');
    EXPECT_EQ(items_of(long_name.c_str())[0].size(), 499u);
}

TEST_F(LoadSaveTest, FolderItemsAddAndCloseFoldersBesideTheCircuit) {
    const std::string circuit = dir_.write("c.RUX", ruxtest::read_file(fixture("loops.RUX")));
    EXPECT_EQ(load(circuit + "+" + vyrtest::folder_object("f79")), 1);
    EXPECT_NE(VyrFindFolderByName("f79"), nullptr);
    EXPECT_NE(shown()->first, nullptr);
    // By now f79 is a known folder, so the text splits at the "-" into "", "+f79" and "-f79"; with
    // an unknown folder it would stay one item.
    EXPECT_EQ(load("+f79-f79"), 0); /* added again: refused; then closed */
    EXPECT_EQ(VyrFindFolderByName("f79"), nullptr);
    EXPECT_NE(err().find("fini f79"), std::string::npos) << err();
}

// The type is found by looking ahead without consuming: in the first row two comment lines and two
// blanks are skipped, the type is 1, and the next character read is still "{". A file with nothing
// but comments gives -1 at its end.
TEST_F(LoadSaveTest, TheFileTypeIsToldByTheFirstCharacterAfterComments) {
    const struct {
        const char *text;
        int type;
        int next;
    } cases[] = {
        {"#<HTML>\n# more\n  {header}\n", 1, '{'},
        {"<header>", 1, '<'},
        {"/added", 2, '/'},
        {"!BeginOfUnit", 3, '!'},
        {"------ x", 3, '-'},
        {"====== x", 3, '='},
        {"@LOAD c", 4, '@'},
        {"BEGIN gain", 0, 'B'},
        {"# only a comment\n", -1, EOF},
        {"", -1, EOF},
    };
    for (const auto &c : cases) {
        FILE *fp = std::tmpfile();
        std::fputs(c.text, fp);
        // Going back to the start is also what C requires between writing and reading the same
        // stream.
        std::rewind(fp);
        EXPECT_EQ(rux_file_type(fp), c.type) << c.text;
        EXPECT_EQ(std::fgetc(fp), c.next) << c.text;
        std::fclose(fp);
    }
}

TEST_F(LoadSaveTest, DataComeFromTheSameFileOrTheSeparateOneAndNotInCircuitOnlyMode) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    loop_count(shown()->first) = 7.0f;
    const struct {
        int placement;
        int ignore;
        float count;
    } cases[] = {{0, 0, 7.0f}, {1, 0, 7.0f}, {0, 1, 3.0f}, {1, 1, 3.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.placement);
        // Set again for each case, because the load of the case before replaced the circuit and
        // may have left the count at 3.
        loop_count(shown()->first) = 7.0f;
        ASSERT_EQ(save(dir_ / "c", c.placement), 1) << err();
        giIgnoreData = c.ignore;
        ASSERT_EQ(load(dir_ / "c"), 1) << err();
        giIgnoreData = 0;
        EXPECT_EQ(dump(shown()), kLoopsTree);
        // With the data ignored the count is 3 for either placement, although 7 was in memory when
        // the circuit was saved.
        EXPECT_EQ(loop_count(shown()->first), c.count);
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "c.rux"));
}

TEST_F(LoadSaveTest, AfterAPositionSectionTheDataFileIsReadUnlessOnlyTheCircuitIsAsked) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    loop_count(shown()->first) = 7.0f;
    ASSERT_EQ(save(dir_ / "p", 1), 1) << err(); /* p.RUX and its data file p.rux */
    // This save rewrites p.RUX only, so the count of 7 is now found in p.rux alone, left there by
    // the save before.
    ASSERT_EQ(save(dir_ / "p", 2), 1) << err(); /* p.RUX again, with positions */
    const std::string text = ruxtest::read_file(dir_ / "p.RUX");
    EXPECT_NE(text.find("\n" VYR_BGN_OF_POSINFO "\n"), std::string::npos);
    // Without the end marker the reader cannot take p.RUX as complete, which is what leads it on
    // to p.rux when data are wanted.
    EXPECT_EQ(text.find(VYR_END_OF_FILE), std::string::npos);
    giIgnoreData = 1;
    ASSERT_EQ(load(dir_ / "p"), 1) << err();
    EXPECT_EQ(dump(shown()), kLoopsTree);
    EXPECT_EQ(loop_count(shown()->first), 3.0f);
    giIgnoreData = 0;
    ASSERT_EQ(load(dir_ / "p"), 1) << err();
    EXPECT_EQ(loop_count(shown()->first), 7.0f);
    EXPECT_EQ(err().find("load_unit"), std::string::npos) << err();
}

TEST_F(LoadSaveTest, ACompressedCircuitIsFoundByItsPlainName) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    loop_count(shown()->first) = 5.0f;
    ASSERT_EQ(save(dir_ / "z.RUX", 0, true), 1) << err();
    ASSERT_TRUE(std::filesystem::exists(dir_ / "z.RUX.gz"));
    // The plain name has no file of its own here and must lead to z.RUX.gz; the circuit then keeps
    // the name that was asked for.
    for (const char *name : {"z.RUX", "z.RUX.gz"}) {
        ASSERT_EQ(load(dir_ / name), 1) << name << err();
        EXPECT_EQ(dump(shown()), kLoopsTree);
        EXPECT_EQ(loop_count(shown()->first), 5.0f);
        EXPECT_STREQ(VyrGetCircuitName(), name);
    }
    // Counts the pipes to the compressor still open; a load or save that forgot to close one would
    // show here.
    EXPECT_EQ(VyrOpenPipeCount(), 0);
}

TEST_F(LoadSaveTest, ACompressedCircuitKeepsAllItsWires) {
    /* three boxes, each output feeding the next box and the one after */
    ASSERT_EQ(load(dir_.write("w.RUX", vyrtest::three_boxes_circuit())), 1) << err();
    // Three wires: the first box feeds the second and third, the second feeds the third, and
    // nothing comes after the third.
    ASSERT_EQ(getNumWiresInQueue(shown()), 3) << err();
    ASSERT_EQ(save(dir_ / "w.RUX", 0, true), 1) << err();
    // With the plain file gone, only w.RUX.gz can answer the next load.
    std::filesystem::remove(dir_ / "w.RUX");
    ASSERT_EQ(load(dir_ / "w.RUX"), 1) << err();
    EXPECT_EQ(getNumIconsInQueue(shown()), 3);
    EXPECT_EQ(getNumWiresInQueue(shown()), 3) << err();
}

TEST_F(LoadSaveTest, AFileThatCannotBeOpenedChangesNothing) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    testing::internal::CaptureStderr();
    // A file that cannot be opened gives -1, apart from the 0 of a load that only handled folders.
    EXPECT_EQ(load(dir_ / "nosuch.RUX"), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("unable to read file"), std::string::npos) << said;
    EXPECT_EQ(dump(shown()), kLoopsTree);
    EXPECT_STREQ(VyrGetCircuitName(), "loops.RUX");
}

TEST_F(LoadSaveTest, AWholeCircuitFromTheMenuGoesIntoAFreeBuffer) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    // The 0 makes this a load from the menu, which takes buffer 1 and leaves loops.RUX untouched
    // in buffer 0.
    ASSERT_EQ(load(fixture("one_container.RUX"), 0), 1) << err();
    EXPECT_EQ(giCurrentCircuit, 1);
    /* without data of its own the configuration dialog shows its initial
     * label, and that is the label the icon gets */
    EXPECT_EQ(dump(shown()), "icon container 100,200 [con|tainer] []\n");
    EXPECT_EQ(dump(gasCircuit[0].root_icon), kLoopsTree);
}

TEST_F(LoadSaveTest, ASingleUnitJoinsTheShownCircuitWithItsData) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    unitptr loop = shown()->first;
    loop_count(loop) = 9.0f;
    /* the loop alone, as a copy writes it, with its data */
    const std::string single = dir_ / "one.RUX";
    FILE *fp = std::fopen(single.c_str(), "w");
    // Passing the loop's icon in place of the root writes that one unit, which is what makes the
    // load add it to the shown circuit and not open a new buffer.
    VyrSaveCircuit(fp, loop);
    SaveData(fp, loop);
    std::fprintf(fp, "\n%s\n", VYR_END_OF_FILE);
    std::fclose(fp);
    // Puts the original back to 3, so a 9 in the added loop can only have come from the file.
    loop_count(loop) = 3.0f;
    ASSERT_EQ(load(single, 0), 1) << err();
    EXPECT_EQ(giCurrentCircuit, 0);
    // Counts the top level only: the old loop, the outer container and the new loop.
    ASSERT_EQ(getNumIconsInQueue(shown()), 3) << dump(shown());
    unitptr added = nullptr;
    for (unitptr u = shown()->first; u; u = u->succ)
        if (u != loop && VyrClassOfIcon(u) && std::strcmp(VyrClassOfIcon(u), "for_op") == 0) added = u;
    ASSERT_NE(added, nullptr) << dump(shown());
    EXPECT_EQ(loop_count(added), 9.0f);
    EXPECT_EQ(loop_count(loop), 3.0f);
    EXPECT_STREQ(VyrGetCircuitName(), "one.RUX");
}

TEST_F(LoadSaveTest, DataOfAnIconOfAnotherMinorVersionAreSkipped) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    loop_count(shown()->first) = 7.0f;
    const std::string data = ruxtest::written_by([&](FILE *s) { SaveData(s, guRootIcon); });
    loop_count(shown()->first) = 3.0f;
    // The saved data hold 7 and 2, so 3 and 4 in memory tell for each loop whether its section was
    // read.
    loop_count(shown()->first->succ->first) = 4.0f;
    VyrIconRecord(shown()->first)->flags |= VYR_ICON_OTHER_MINOR;
    // fmemopen needs a writable buffer, which has to live until the stream is closed.
    std::string text = data;
    FILE *fp = fmemopen(text.data(), text.size(), "r");
    ASSERT_EQ(RuxDataFileFollows(fp, guRootIcon), 1);
    EXPECT_EQ(VyrLoadDataIntoCircuit(fp, guRootIcon), 1);
    std::fclose(fp);
    EXPECT_EQ(loop_count(shown()->first), 3.0f);
    EXPECT_EQ(loop_count(shown()->first->succ->first), 2.0f); /* the next icons still read theirs */
    // The mark is used up by the load that skips the data, so it does not block a later one.
    EXPECT_EQ(VyrIconRecord(shown()->first)->flags & VYR_ICON_OTHER_MINOR, 0);
    EXPECT_NE(err().find("unit for_op-"), std::string::npos) << err();
    EXPECT_NE(err().find(": ignored data since loaded and requested minor versions differ\n"),
              std::string::npos)
        << err();
}

TEST_F(LoadSaveTest, TheGenericValuesFillTheCircuitDialogOfAReplacingLoad) {
    ASSERT_EQ(load(fixture("loops.RUX")), 1);
    const char *format = " a %20t %n b %1f %n %[%d%lCancel %d%lOk%]";
    VyrIcon_ *r = VyrIconRecord(shown());
    // The record gets its own copy of the layout, not the literal.
    r->layout = rux_strdup(format);
    r->use_window = input_window(0, "Vars 10 10 300 100", format, ROOT);
    ASSERT_NE(r->use_window, nullptr);
    ASSERT_EQ(save(dir_ / "vars", 0), 1) << err();
    // The 8 makes this a replacing load. The values fill the fields in order: "first" goes to the
    // text field %20t and "2.5" to the number field %1f.
    ASSERT_EQ(load(dir_ / "vars", 8, {"first", "2.5"}), 1) << err();
    // The load replaced the root circuit, so its record is looked up again.
    r = VyrIconRecord(shown());
    ASSERT_NE(r->use_window, nullptr);
    EXPECT_STREQ(vyr::text_of_field(r->use_window, 1), "first");
    EXPECT_EQ(*vyr::value_cell(r->use_window, 0, 0), 2.5f);
    /* a menu load into a free buffer leaves its values as saved */
    ASSERT_EQ(load(dir_ / "vars", 0, {"second", "7"}), 1) << err();
    EXPECT_EQ(giCurrentCircuit, 1);
    r = VyrIconRecord(shown());
    ASSERT_NE(r->use_window, nullptr);
    EXPECT_STREQ(vyr::text_of_field(r->use_window, 1), "");
}

} // namespace

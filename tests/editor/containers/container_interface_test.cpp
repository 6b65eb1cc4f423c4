/* The container interface editor on an X server: the "Modify_Unit" dialog
 * run with the user's acts set in code, its refusals (beeps and messages)
 * and the container's fields and pins after each accepted change. */
#include "load_save_fixture.h"

#include <functional>

#include "containers/container_interface.h"
#include "icons/icon_operations.h"
#include "stream_capture.h"
#include "icon_forms/stdr_formats.h"

namespace {

using vyrtest::LoadSaveTest;

// Indices of the buttons in the dialog's value field. Cells 0 to 149 come first, three per entry
// for 50 entries: entry e has its continuation flag at 3e, its type at 3e + 1 and its number at 3e
// + 2. Even entries are input rows and odd ones output rows, so input row 3 is entry 6.
constexpr int kKind = 150, kInsPin = 152, kInsFld = 153, kDupFld = 154, kDelPin = 155, kDelFld = 156, kOk = 157;

using Act = std::function<int(unitptr dialog, int cursor)>;

// The script lives in a function static because runner is installed as a plain function pointer
// and can carry no state of its own.
std::vector<Act> &acts() {
    static std::vector<Act> list;
    return list;
}
size_t &next_act() {
    static size_t n = 0;
    return n;
}
// Stands in for the user: each call plays one act and returns the entry the cursor is on. A
// refused act needs no special handling, since the editor just calls again for the next one.
int runner(unitptr dialog, int cursor) {
    // The index moves on before the act runs, so next_act() counts acts started.
    if (next_act() < acts().size()) return acts()[next_act()++](dialog, cursor);
    *vyr::value_cell(dialog, 0, kOk) = 1; /* then OK ends the session */
    return cursor;
}

class InterfaceEditor : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        acts().clear();
        next_act() = 0;
        // From here VyrModifyContainer takes its input from runner instead of waiting for a user.
        gpVyrRunInterfaceDialog = runner;
    }
    void TearDown() override {
        // The hook is cleared first and the acts after it, as their lambdas may hold references to
        // locals of the finished test.
        gpVyrRunInterfaceDialog = nullptr;
        acts().clear();
        LoadSaveTest::TearDown();
    }
    /* A circuit of one container with the interface; its icon. */
    unitptr container_icon(const std::string &interface_text) {
        const std::string text = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n"
                                 "\nBEGIN container { %100,100 #\nINTERFACE:   " +
                                 interface_text +
                                 "\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"box\"\n------\nENDOF container }\n"
                                 "\n" VYR_END_OF_CIRCUIT "\n";
        EXPECT_EQ(load(dir_.write("c.RUX", text)), 1) << err();
        // Picks the first icon in the circuit; the text above defines a single container, so no
        // further search is needed.
        for (unitptr u = shown()->first; u; u = u->succ)
            if (isIconUnit(u)) return u;
        ADD_FAILURE() << "no container";
        return nullptr;
    }
    /* Runs the dialog with the acts; what it wrote to standard error. */
    std::string run(unitptr icon, std::vector<Act> list) {
        // Replacing the list and resetting the index lets one test run several sessions on the
        // same icon, each starting from the result of the one before.
        acts() = std::move(list);
        next_act() = 0;
        const std::string text = ruxtest::stderr_of([icon] { EXPECT_EQ(VyrModifyContainer(icon), 0); });
        // Without this check a session that ended early would skip its remaining acts unnoticed,
        // and expectations that nothing changed would still pass.
        EXPECT_EQ(next_act(), acts().size()) << "the session ended before its acts";
        return text;
    }
    // Each refusal rings the bell on standard error, so counting the '\a' characters counts the
    // refusals.
    static int beeps(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\a')); }
    static std::string format_of(field *f) {
        // The text from fmt_of_f belongs to the caller and is freed here after copying; a null
        // result reads as an empty string.
        char *text = fmt_of_f(f);
        std::string s = text ? text : "";
        std::free(text);
        return s;
    }
    /* The user gives entry e a type and a dimension text. */
    static Act set_entry(int e, int type, const char *text) {
        // The lambda keeps only the pointer to the text, so the string must outlive the session;
        // literals and the case table do.
        return [=](unitptr d, int) {
            *vyr::value_cell(d, 0, 3 * e + 1) = static_cast<float>(type);
            // Output 0 holds the value cells, so the text of entry e is in field e + 1.
            vyr::set_text_of_field(d, e + 1, text);
            // Text and number are set together, as both describe the same entry. A text that does
            // not evaluate, such as "x+", leaves the blank mark as the number.
            float value = 0;
            *vyr::value_cell(d, 0, 3 * e + 2) = rux_eval_expr(text, &value) ? value : RUX_BLANK_ENTRY;
            return e;
        };
    }
    // The cursor is an entry index, not a row number: it selects the row or field the button works
    // on.
    static Act press(int button, int cursor) {
        return [=](unitptr d, int) {
            *vyr::value_cell(d, 0, button) = 1;
            return cursor;
        };
    }
};

TEST_F(InterfaceEditor, TheDialogShowsTheRowsOfEachField) {
    unitptr icon = container_icon("{s3:s1f2i3:<F>:i8}{t20}");
    std::vector<std::string> rows;
    std::vector<int> flags, types;
    int values = 0;
    const std::string said = run(icon, {[&](unitptr d, int cursor) {
        values = vyr::value_count(d);
        // Seven input entries, one past the six in use, then two output entries, again one past
        // the last used.
        for (int e : {0, 2, 4, 6, 8, 10, 12, 1, 3}) {
            rows.push_back(vyr::text_of_field(d, e + 1));
            flags.push_back(static_cast<int>(*vyr::value_cell(d, 0, 3 * e)));
            types.push_back(static_cast<int>(*vyr::value_cell(d, 0, 3 * e + 1)));
        }
        return cursor;
    }});
    EXPECT_EQ(values, kOk + 1);
    // The dynamic array <F> shows as dimension 0, and unused rows have empty texts.
    EXPECT_EQ(rows, (std::vector<std::string>{"3", "1", "2", "3", "0", "8", "", "20", ""}));
    // The flag is 1 on the rows that continue the field above: f2 and i3 here, but not s1, which
    // starts the field.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0, 0}));
    // The types seen here are 0 for scalars, 1 for float, 2 for int and 4 for t; an unused row
    // also reads 0.
    EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 2, 1, 2, 0, 4, 0}));
    EXPECT_EQ(beeps(said), 0) << said;
    EXPECT_EQ(VyrUnitOfIcon(icon)->inp[3]->dim, -8);
}

TEST_F(InterfaceEditor, ChangesOfOneRow) {
    struct Case {
        const char *what, *interface_text;
        int type;
        const char *text;
        bool connect;
        const char *format, *message;
    } cases[] = {
        {"a connected vector keeps its dimension", "{f3}{}", 1, "5", true, "f3",
         "To make this dimension change you must first disconnect"},
        {"0 for float[] makes a dynamic array", "{f3}{}", 1, "0", false, "<F>", nullptr},
        {"0 for a scalar row is refused", "{s2}{}", 0, "0", false, "s2", "Field or pin cannot have dimension of 0!"},
        {"4 scalars become one float vector", "{s4}{}", 1, "4", false, "f4", nullptr},
        {"a scalar run takes a new count", "{s4}{}", 0, "2", false, "s2", nullptr},
        {"a text that is no number", "{s4}{}", 0, "x+", false, "s4", "illegal entry!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        unitptr icon = container_icon(c.interface_text);
        unitptr unit = VyrUnitOfIcon(icon);
        if (c.connect) {
            // Joining the container's input to an inner unit of the same format makes the field
            // connected, which is what forbids the dimension change.
            const char *specs[] = {"f3"};
            unitptr inner = primitive_unit3(1, specs, 0, nullptr, unit);
            ASSERT_NE(inner, nullptr);
            ASSERT_GE(joinpins_ff(unit->inp[0], inner->inp[0], 0, 0), 0) << err();
        }
        std::string shown_after;
        // The second act runs only after the editor has dealt with the first, so it reads the text
        // as accepted or put back.
        const std::string said =
            run(icon, {set_entry(0, c.type, c.text), [&](unitptr d, int cursor) {
                           shown_after = vyr::text_of_field(d, 1);
                           return cursor;
                       }});
        EXPECT_EQ(format_of(unit->inp[0]), c.format);
        if (c.message) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            EXPECT_GE(beeps(said), 1);
            // Character 2 of the interface text is the original one-digit count: "{f3}{}" gives
            // "3".
            EXPECT_EQ(shown_after, std::string(c.interface_text).substr(2, 1)) << "the old number is back";
        } else {
            EXPECT_EQ(beeps(said), 0) << said;
        }
        EXPECT_EQ(unit->ninp, 1);
    }
}

TEST_F(InterfaceEditor, TwentyFiveRowsLeaveNoRoomToInsert) {
    std::string interface_text = "{";
    // Each colon starts a new field, so this makes 25 one-row fields and fills every input row.
    for (int k = 0; k < 25; ++k) interface_text += k ? ":s1" : "s1";
    unitptr icon = container_icon(interface_text + "}{}");
    const std::string said = run(icon, {press(kInsPin, 0), press(kInsFld, 0), press(kDupFld, 0)});
    EXPECT_EQ(beeps(said), 3) << said;
    EXPECT_EQ(VyrUnitOfIcon(icon)->ninp, 25);
    // The refused InsPin must not have widened the first field either.
    EXPECT_EQ(VyrUnitOfIcon(icon)->inp[0]->np, 1);
}

TEST_F(InterfaceEditor, InsertedFieldsAndPins) {
    unitptr icon = container_icon("{s1f2i3:s2}{}");
    unitptr unit = VyrUnitOfIcon(icon);
    /* InsFld on the second row of the three-row field */
    std::string said = run(icon, {press(kInsFld, 2)});
    // Entry 2 is the f2 row, in the middle of s1f2i3, where a new field would split the existing
    // one.
    EXPECT_NE(said.find("Cannot insert a new field when cursor is within"), std::string::npos) << said;
    EXPECT_EQ(beeps(said), 1);
    EXPECT_EQ(format_of(unit->inp[0]), "s1f2i3");

    /* InsFld at the second field waits for the new field's row, then the
     * row is filled; DupFld copies the first field; InsPin adds a scalar
     * after the run of the cursor row */
    said = run(icon, {press(kInsFld, 6), set_entry(6, 1, "7"), press(kDupFld, 0), press(kInsPin, 0)});
    EXPECT_EQ(beeps(said), 0) << said;
    // Two fields become four: the empty field goes in at entry 6, pushing s2 down, and is filled
    // as f7; the copy of s1f2i3 lands beside its source; InsPin then turns the first s1 into s2.
    ASSERT_EQ(unit->ninp, 4);
    EXPECT_EQ(format_of(unit->inp[0]), "s2f2i3");
    EXPECT_EQ(format_of(unit->inp[1]), "s1f2i3");
    EXPECT_EQ(format_of(unit->inp[2]), "f7");
    EXPECT_EQ(format_of(unit->inp[3]), "s2");

    /* OK with a pending field is refused until the row is filled */
    said = run(icon, {press(kInsFld, 0), press(kOk, 0), set_entry(0, 2, "8")});
    // The refused OK leaves the session open, so the third act can still fill the row and the
    // runner's closing OK is accepted.
    EXPECT_NE(said.find("Cannot continue before missing entry"), std::string::npos) << said;
    ASSERT_EQ(unit->ninp, 5);
    EXPECT_EQ(format_of(unit->inp[0]), "i8");
    EXPECT_EQ(unit->inp[0]->dim, -8) << "marked packed on OK";
}

TEST_F(InterfaceEditor, DeletedPinsAndFields) {
    unitptr icon = container_icon("{s1f2i3:s2:s1}{}");
    unitptr unit = VyrUnitOfIcon(icon);
    const char *specs[] = {"s1"};
    unitptr inner = primitive_unit3(1, specs, 0, nullptr, unit);
    // The last field is wired to an inner unit, so it can later show both that a connected field
    // resists deletion and that its wire survives a shift.
    ASSERT_GE(joinpins_ff(unit->inp[2], inner->inp[0], 0, 0), 0) << err();
    /* rows: s1 f2 i3 | s2 | s1 */
    std::string said = run(icon, {press(kDelPin, 6), press(kDelFld, 2), press(kDelPin, 2)});
    EXPECT_EQ(beeps(said), 2) << "a single-row field keeps its pin, a continuation row its field";
    // Only the third act succeeds: DelPin on entry 2 takes f2 out of the field.
    EXPECT_EQ(format_of(unit->inp[0]), "s1i3");
    EXPECT_EQ(unit->ninp, 3);
    /* rows now: s1 i3 | s2 | s1 */
    said = run(icon, {press(kDelFld, 4), press(kDelFld, 4)});
    // The same press does two different things: the first removes s2 at entry 4, which moves the
    // connected s1 up to entry 4, where the second is refused.
    ASSERT_EQ(unit->ninp, 2);
    EXPECT_EQ(format_of(unit->inp[1]), "s1");
    EXPECT_NE(said.find("Cannot delete this field: is connected!"), std::string::npos) << said;
    // The field moved from index 2 to 1, and the inner pin must now be wired to its pin at the new
    // place.
    EXPECT_EQ(w_of(inner->inp[0]->p[0]), unit->inp[1]->p[0]);
}

TEST_F(InterfaceEditor, ThePackedMarkAndTheKindOnOk) {
    unitptr icon = container_icon("{i8}{}");
    unitptr unit = VyrUnitOfIcon(icon);
    unit->inp[0]->dim = 1; /* a field that does not read as packed */
    run(icon, {press(kKind, 0)});
    // The unit is fetched again through the icon, so the checks hold even if the toggle replaces
    // it.
    EXPECT_EQ(VyrUnitOfIcon(icon)->inp[0]->dim, -8);
    EXPECT_EQ(rux_is_thread_box(VyrUnitOfIcon(icon)), 1) << "the toggle made it a thread box";
}

TEST_F(InterfaceEditor, RowsNeededByAFieldFormat) {
    struct Case {
        const char *format;
        int rows;
    } cases[] = {{"s3", 1}, {"s1f2i3", 3}, {"<F>t20", 2}, {"", 0}, {"<F", 999999999}};
    // A run of scalars takes one row whatever its count, and each further vector or text part
    // takes one more. The unclosed "<F" yields a number far above the 25 rows available, so it can
    // never fit.
    for (const Case &c : cases) EXPECT_EQ(NumRequiredEntries(c.format), c.rows) << c.format;
    EXPECT_EQ(VyrMaxContainerEntries(), 25);
}

/* A plain container's creation dialog has 17 rows of an input and an
 * output dimension: a container with more fields shows its first 17. */
TEST_F(InterfaceEditor, APlainContainerWithTwentyInputsShowsSeventeenInItsDialog) {
    // Element 0 is the number of fields and their dimensions follow: 20 inputs of 1 to 20, three
    // outputs of 4, 5 and 6.
    int inputs[21] = {20}, outputs[4] = {3, 4, 5, 6};
    for (int k = 1; k <= 20; ++k) inputs[k] = k;
    unitptr unit = void_unit1(inputs, outputs, ROOT);
    ASSERT_NE(unit, nullptr);
    unit->exec = rux_exec_void_unit;
    unitptr dialog = input_window(0, "Make 10 10 400 700", kVoidUnitCreate, ROOT);
    ASSERT_NE(dialog, nullptr);
    // Output 0 plus an input and an output text for each of 17 rows, 35 in all.
    ASSERT_EQ(dialog->nout, 1 + 2 * 17);
    VyrMakeInterfaceDescrInWindow(unit, dialog);
    for (int k = 0; k < 17; ++k) {
        // Row k has its input at 2k + 1 and its output at 2k + 2, so inputs 18 to 20 have no
        // place. Rows beyond the three outputs show two spaces, not an empty text.
        EXPECT_STREQ(vyr::text_of_field(dialog, 2 * k + 1), std::to_string(k + 1).c_str()) << "input " << k;
        EXPECT_STREQ(vyr::text_of_field(dialog, 2 * k + 2), k < 3 ? std::to_string(k + 4).c_str() : "  ")
            << "output " << k;
    }
    remove_unit(dialog);
    remove_unit(unit);
}

} // namespace

/* Tests of pick callbacks by name: values stored into input pins, units run in order, program functions called, and the errors that let the unit still run. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>

#include <string>
#include <vector>

#include "pick_callbacks.h"
#include "unit_fixture.h"

/* A function of the running program for "^" entries. */
extern "C" void pick_callback_target_in_test() __attribute__((visibility("default")));

namespace {

using ruxtest::UnitTest;

std::vector<std::string> gRan; /* names of the units run, in order */
// What record_exec returns for the unit named "a"; the others return 0. A test sets it before
// run() to choose what the pick sees after its first entry.
int gResultOfA = 0;

} // namespace

void pick_callback_target_in_test() { gRan.push_back("function"); }

namespace {

// Takes the place of the units' own exec. It logs the name before returning, so a unit whose
// result ends the list is still in gRan.
int record_exec(unitptr u) {
    gRan.push_back(u->name);
    return std::string(u->name) == "a" ? gResultOfA : 0;
}

class PickCallbacks : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        gRan.clear();
        gResultOfA = 0;
        // The record names owner as its unit, while speed, a and b are its siblings in box, so the
        // tests also rely on names being found from there.
        box = container({}, {});
        owner = unit({}, {}, box);
        speed = named(unit({"s1", "s2"}, {}, box), "speed");
        a = named(unit({"s1"}, {}, box), "a");
        b = named(unit({"f4"}, {}, box), "b");
    }
    static unitptr named(unitptr u, const char *name) {
        name_unit(u, name);
        u->exec = record_exec;
        return u;
    }
    void run(const char *text) {
        // The record takes a writable char pointer, so the literal is copied into a string that
        // lives until the call has returned.
        std::string names = text;
        sRuxPickCB_Names_t record = {owner, names.data()};
        RuxPickCB_ByName(&record);
    }
    unitptr box = nullptr, owner = nullptr, speed = nullptr, a = nullptr, b = nullptr;
};

TEST_F(PickCallbacks, ValuesGoIntoTheNamedPinAndTheUnitRuns) {
    // Parts are value, field, pin and unit name: 2.5 goes to pin 0 of field 1, the "s2" field.
    run("2.5:1:0:speed");
    EXPECT_EQ(value(in(speed, 1, 0)), 2.5f);
    // With a single number, field and pin are both 0.
    run("7:speed");
    EXPECT_EQ(value(in(speed, 0)), 7.0f);
    // The value part may be a sum: 1+2 is stored as 3.
    run("1+2:1:1:speed");
    EXPECT_EQ(value(in(speed, 1, 1)), 3.0f);
    // A bare name stores nothing but still runs the unit, which makes the fourth run.
    run("speed");
    EXPECT_EQ(gRan, (std::vector<std::string>{"speed", "speed", "speed", "speed"}));
    EXPECT_EQ(diag(), "");
}

TEST_F(PickCallbacks, CaretEntriesCallProgramFunctions) {
    // The second entry shows that the list goes on after a function call.
    run("^pick_callback_target_in_test(),a");
    EXPECT_EQ(gRan, (std::vector<std::string>{"function", "a"}));
    EXPECT_EQ(diag(), "");
}

/* A unit that picks again from inside its own callback: the nested text is
 * refused, so the unit runs once. */
sRuxPickCB_Names_t *gNested = nullptr;
int pick_again_exec(unitptr u) {
    gRan.push_back(u->name);
    RuxPickCB_ByName(gNested);
    return 0;
}

TEST_F(PickCallbacks, ACallbackDoesNotRunAgainFromItsOwnPick) {
    a->exec = pick_again_exec;
    std::string names = "a";
    sRuxPickCB_Names_t record = {owner, names.data()};
    // The nested pick gets the very record that is being run, so the exec would otherwise call
    // itself without end.
    gNested = &record;
    RuxPickCB_ByName(&record);
    EXPECT_EQ(gRan, (std::vector<std::string>{"a"}));
    run("b"); /* and the next pick runs as usual */
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PickCallbacks, EntriesRunInOrderUntilABreak) {
    // The unknown function in the middle must neither stop the list nor keep the value 1 from
    // reaching a.
    run("1:a,^no_such_function_here(),b");
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(value(in(a, 0)), 1.0f);
    const std::string warning = "unable to call function \"no_such_function_here()\"";
    const std::string d = diag();
    ASSERT_NE(d.find(warning), std::string::npos) << d;
    // Searching again from one past the first hit must find nothing: the warning is given once.
    EXPECT_EQ(d.find(warning, d.find(warning) + 1), std::string::npos);

    // Either of these results from a ends the list before b is reached.
    for (int stop : {-254, -252}) {
        gRan.clear();
        gResultOfA = stop;
        run("a,b");
        EXPECT_EQ(gRan, (std::vector<std::string>{"a"})) << stop;
    }
    gRan.clear();
    // Another nonzero result does not end the list.
    gResultOfA = -1;
    run("a,b");
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PickCallbacks, BadDestinationsAreReportedAndTheUnitStillRuns) {
    // Each text fails in its own way: b has an f4 pin, not a scalar; a has one pin, so index 1 is
    // past it; speed has fields 0 and 1, so 2 is past them; -1 lies below the first field.
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"3:b",
         "unable to copy data into callback \nunit \"b\": incompatible input pin_0[0]=f4!\n"},
        {"3:0:1:a", "illegal destination pin inp_0[1] \n specified for callback unit \"a\"! \n"},
        {"3:2:0:speed",
         "illegal destination pin inp_2[0] \n specified for callback unit \"speed\"! \n"},
        {"3:-1:0:a", "illegal destination pin inp_-1[0] \n specified for callback unit \"a\"! \n"},
    };
    for (const Case &c : cases) {
        gRan.clear();
        clear_diag();
        run(c.text);
        EXPECT_NE(diag().find(c.error), std::string::npos) << c.text << ": " << diag();
        // One run for each text: the value is lost, the run is not.
        EXPECT_EQ(gRan.size(), 1u) << c.text;
    }
    clear_diag();
    gRan.clear();
    // An entry without a unit has nothing to run, and the next entry still gets its turn.
    run("1:nobody,a");
    EXPECT_NE(diag().find("unable to find callback unit \"nobody\"\n"), std::string::npos);
    EXPECT_EQ(gRan, (std::vector<std::string>{"a"}));
}

TEST(PickCallbackArgs, DataPartsAreReadUpToTheUnitName) {
    struct Case {
        const char *text;
        int parts;
        float value;
        int field, pin;
        const char *rest;
    } cases[] = {
        {"speed", 0, 0, -1, 0, "speed"},
        {"7:speed", 1, 7, 0, 0, "speed"},
        {"2.5:1:speed", 2, 2.5f, 1, 0, "speed"},
        {"2.5:1:3:speed", 3, 2.5f, 1, 3, "speed"},
        {"4", 1, 4, 0, 0, ""},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        char *rest = nullptr;
        float value = 0;
        // Starts at 9, which no case expects, so a call that left field unwritten would show.
        int field = 9, pin = 0;
        EXPECT_EQ(parse_callback_args(text.data(), &rest, value, field, pin), c.parts) << c.text;
        EXPECT_EQ(field, c.field) << c.text;
        // Without a data part, field is -1 and the test asks nothing of value and pin.
        if (c.parts) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(pin, c.pin) << c.text;
        }
        // The rest is what follows the last data part; in "4" no name follows, so it is empty.
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST(PickCallbackRecord, FreeTakesNamesAndRecord) {
    // Record and text are separate heap blocks, because the call under test releases both.
    auto *record = static_cast<sRuxPickCB_Names_t *>(malloc(sizeof(sRuxPickCB_Names_t)));
    record->unit = nullptr;
    record->names = strdup("a,b");
    Free_RuxPickCB_Names(record); /* the leak check sees both go */
    Free_RuxPickCB_Names(nullptr);
}

/* A toolkit engine runs its own callback text after the picked event. */
class EnginePickCallbacks : public ruxtest::RenderTest {};

TEST_F(EnginePickCallbacks, ToolkitEngineRunsItsTextOnAPick) {
    gRan.clear();
    unitptr box = void_unit3(0, nullptr, 0, nullptr, ROOT);
    unitptr owner = primitive_unit3(0, nullptr, 0, nullptr, box);
    const char *ins[] = {"s1"};
    unitptr target = primitive_unit3(1, ins, 0, nullptr, box);
    name_unit(target, "target");
    target->exec = record_exec;
    CRuxRender *e = engine();
    // This engine was made without a render unit; owner is set by hand as the unit from which
    // "target" is looked up.
    e->renderUnit = owner;
    vtkActor *actor = vtkActor::New();
    e->Picked(actor); /* no text: nothing runs */
    e->Picked(nullptr);
    e->pickCallbacks = strdup("4.5:target");
    e->Picked(nullptr); /* nothing picked */
    EXPECT_TRUE(gRan.empty());
    e->Picked(actor);
    EXPECT_EQ(gRan, (std::vector<std::string>{"target"}));
    // The one number in "4.5:target" lands in field 0, pin 0.
    EXPECT_EQ(*static_cast<float *>(target->inp[0]->p[0]->adr), 4.5f);
    actor->Delete();
}

} // namespace

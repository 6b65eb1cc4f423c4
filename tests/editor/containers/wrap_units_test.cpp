/* Wrap, unwrap and swap of selected icons: the container's interface
 * carries exactly the connections that cross the selection's border, the
 * undo record takes a wrap back to the same circuit text, and no scratch
 * file outlives its use. */
#include "load_save_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "program/main_loop.h"
#include "stream_capture.h"
#include "vyr_user.h"

namespace {

using vyrtest::LoadSaveTest;

// The wrap tests describe a circuit as a list of these containers plus wire lines, turn it into a
// saved circuit's text and load that, so icons and wires come from the ordinary reader. Icons are
// then found by their coordinates, selected and wrapped, unwrapped or swapped. Results are judged
// by interface lines, wire records and the text saved again. The interface is a plain pointer, so
// its string has to outlive the call of circuit_text.
struct Box {
    int x, y;
    const char *interface_text;
};

// Wires refer to containers by their position in boxes. "0 0 -> 1 0" runs from output field 0 of
// the first box to input field 0 of the second, and "2 0->0 2->1" announces two connections,
// source pin 0 to pin 0 and 2 to 1. Containers are written first, so the indexes are known when
// the wires are read.
std::string circuit_text(const std::vector<Box> &boxes, const std::vector<std::string> &wires) {
    std::string text = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
    for (const Box &b : boxes)
        text += "\nBEGIN container { %" + std::to_string(b.x) + "," + std::to_string(b.y) +
                " #\nINTERFACE:   " + b.interface_text +
                "\n------\n#\n# CONFIGURE WITH:\n#\n@0 = \"box\"\n------\nENDOF container }\n";
    for (const std::string &w : wires) text += "\nWIRE          " + w + "\n";
    return text + "\n" VYR_END_OF_CIRCUIT "\n";
}

// The temporary directory is watched throughout: it holds the undo record while a wrap can be
// undone and should be empty otherwise. The circuit file is written to dir_ instead, so it does
// not disturb the count.
class Wrap : public LoadSaveTest {
protected:
    void SetUp() override {
        LoadSaveTest::SetUp();
        // Set before any wrap, so that the files the editor makes land where scratch_files()
        // counts them.
        tmp_env_ = std::make_unique<ruxtest::ScopedEnv>("TMPDIR", tmp_.path().c_str());
    }
    void TearDown() override {
        // A live undo record is a legitimate file, so it is dropped first; whatever is still there
        // afterwards was left behind.
        VyrDisableUndo();
        EXPECT_EQ(scratch_files(), 0) << "TMPDIR holds files after the test";
        // The variable is restored only after the count.
        tmp_env_.reset();
        LoadSaveTest::TearDown();
    }
    int scratch_files() const {
        int n = 0;
        for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(tmp_.path())) ++n;
        return n;
    }
    void open_circuit(const std::vector<Box> &boxes, const std::vector<std::string> &wires) {
        ASSERT_EQ(load(dir_.write("c.RUX", circuit_text(boxes, wires))), 1) << err();
        ASSERT_NE(shown(), nullptr);
    }
    static std::vector<unitptr> icons() {
        std::vector<unitptr> all;
        for (unitptr u = shown()->first; u; u = u->succ)
            if (isIconUnit(u)) all.push_back(u);
        return all;
    }
    /* The icon standing at (x, y) in the shown circuit. */
    static unitptr icon_at(int x, int y) {
        for (unitptr i : icons()) {
            float ix = 0, iy = 0;
            VyrGetIconPos(&ix, &iy, i);
            // Positions are floats, so they are truncated before being compared with the whole
            // coordinates of the test.
            if (static_cast<int>(ix) == x && static_cast<int>(iy) == y) return i;
        }
        ADD_FAILURE() << "no icon at " << x << "," << y;
        return nullptr;
    }
    // The host is an icon, either the shown circuit or a container; each has its own queue, so
    // wires inside a container are not listed for the circuit around it.
    static std::vector<unitptr> wires_of(unitptr host) {
        std::vector<unitptr> all;
        for (unitptr u = host->first; u; u = u->succ)
            if (isWireUnit(u)) all.push_back(u);
        return all;
    }
    static std::string text_of(unitptr icon) {
        return ruxtest::written_by([icon](FILE *fp) { VyrSaveCircuit(fp, icon); });
    }
    /* The interface line of the only container that a wrap made. */
    static std::string interface_of(unitptr icon) {
        const std::string text = ruxtest::written_by([icon](FILE *fp) { SaveIcon(fp, 0, icon); });
        const size_t at = text.find("INTERFACE:");
        // "INTERFACE:" has 10 characters and three blanks follow, hence 13. From "INTERFACE:
        // {s2}{}" this returns "{s2}{}".
        return at == std::string::npos ? "" : text.substr(at + 13, text.find('\n', at) - at - 13);
    }
    static unitptr unit(unitptr icon) { return VyrUnitOfIcon(icon); }

    ruxtest::TempDir tmp_;
    std::unique_ptr<ruxtest::ScopedEnv> tmp_env_;
};

TEST_F(Wrap, TwoOfThreeScalarsReadThroughOneWireGiveOneInputField) {
    // Pin 1 of the s3 output stays unconnected, so two scalars cross the border and the container
    // gets s2 rather than s3.
    open_circuit({{100, 100, "{}{s3}"}, {300, 100, "{s2}{}"}}, {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  2 0->0 2->1"});
    unitptr a = icon_at(100, 100), b = icon_at(300, 100);
    VyrSelectIcon(b);
    ASSERT_EQ(VyrWrapSelectedUnits(), 1) << err();
    EXPECT_EQ(scratch_files(), 1) << "the undo record, and no scratch circuit";

    std::vector<unitptr> after = icons();
    // The selected icon has moved into the container, so the count stays at two: the outside icon
    // and the container.
    ASSERT_EQ(after.size(), 2u);
    unitptr container = after[0] == a ? after[1] : after[0];
    // The icon is moved, not copied: the pointer from before the wrap is still valid and has a new
    // host.
    EXPECT_EQ(b->host, container);
    EXPECT_EQ(interface_of(container), "{s2}{}");
    /* the container field carries pins 0 and 2 of the outside field */
    field *in = unit(b)->inp[0];
    // source_of_p follows the connection through the container's field to the original output pin,
    // so a wrap must not change what it returns.
    EXPECT_EQ(source_of_p(in->p[0]), unit(a)->out[0]->p[0]);
    EXPECT_EQ(source_of_p(in->p[1]), unit(a)->out[0]->p[2]);
    ASSERT_EQ(wires_of(shown()).size(), 1u);
    ASSERT_EQ(wires_of(container).size(), 1u);
    EXPECT_EQ(VyrWireDestIcon(wires_of(shown())[0]), container);
    // Inside the container its inputs act as sources, so the container's own icon is the source
    // end of the inner wire.
    EXPECT_EQ(VyrWireSourceIcon(wires_of(container)[0]), container);
}

// Each outside field that takes part gives one container field, and a wire between two selected
// icons gives none. In the last case the wire from the first to the second box stays inside, and
// the two outside readers yield s1 and f4. In the middle case a single listed connection still
// brings in three scalars, since the f3 reader spans them all.
TEST_F(Wrap, InterfacesOfTheCrossingConnections) {
    struct Case {
        const char *what;
        std::vector<Box> boxes;
        std::vector<std::string> wires;
        std::vector<std::pair<int, int>> selected;
        const char *interface_text;
    } cases[] = {
        {"scalar runs of two outside fields",
         {{100, 300, "{}{s2}"}, {100, 100, "{}{s1}"}, {300, 100, "{s2:s1}{}"}}, /* the upper icon first */
         {"0 0 -> 2 0 %200,100+0\nCONNECTIONS:  2 0->0 1->1", "1 0 -> 2 1 %200,300+0\nCONNECTIONS:  1 0->0"},
         {{300, 100}},
         "{s2:s1}{}"},
        {"a vector reader takes the rest of the scalar field",
         {{100, 100, "{}{s3}"}, {300, 100, "{f3}{}"}},
         {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0"},
         {{300, 100}},
         "{s3}{}"},
        {"outputs to the outside, and a wire inside the selection",
         {{100, 100, "{}{s1}"}, {300, 100, "{s1}{f4}"}, {500, 100, "{f4}{}"}, {300, 300, "{s1}{}"}},
         {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0", "1 0 -> 2 0 %400,100+0\nCONNECTIONS:  1 0->0",
          "0 0 -> 3 0 %200,300+0\nCONNECTIONS:  1 0->0"},
         {{100, 100}, {300, 100}},
         "{}{s1:f4}"}, /* outside fields in queue order: the upper icon first */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open_circuit(c.boxes, c.wires);
        std::vector<unitptr> before = icons();
        for (auto [x, y] : c.selected) VyrSelectIcon(icon_at(x, y));
        ASSERT_EQ(VyrWrapSelectedUnits(), 1) << err();
        unitptr container = nullptr;
        // The container is the one icon that was not there before; no place in the queue is
        // assumed for it.
        for (unitptr i : icons())
            if (std::find(before.begin(), before.end(), i) == before.end()) container = i;
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(interface_of(container), c.interface_text);
        EXPECT_EQ(err().find("cannot be"), std::string::npos) << err();
        // The undo record of this case is dropped before the next circuit is loaded.
        VyrDisableUndo();
    }
}

TEST_F(Wrap, AVectorReaderOfAScalarRunIsFedThroughTheContainer) {
    open_circuit({{100, 100, "{}{s3}"}, {300, 100, "{f3}{}"}}, {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0"});
    unitptr a = icon_at(100, 100), b = icon_at(300, 100);
    ASSERT_NE(w_of(unit(b)->inp[0]->p[0]), nullptr) << err();
    *static_cast<float *>(get_adr(unit(a)->out[0]->p[2])) = 7; /* a join copies the run's values */
    VyrSelectIcon(b);
    ASSERT_EQ(VyrWrapSelectedUnits(), 1);
    pin *vector = unit(b)->inp[0]->p[0];
    ASSERT_NE(w_of(vector), nullptr);
    EXPECT_NE(VyrUnitOfIcon(b->host), unit(a));
    // The source reported for a vector fed by scalars is the first scalar of the run.
    EXPECT_EQ(source_of_p(vector), unit(a)->out[0]->p[0]);
    // The 7 was stored in the third scalar before the wrap, so finding it as element 2 shows that
    // the run was joined beyond its first pin.
    EXPECT_EQ(static_cast<float *>(get_adr(vector))[2], 7.0f) << "the vector reads the whole run";
}

TEST_F(Wrap, MoreThanTwentyFiveGroupsOnASideAreRefused) {
    // These are the two sides of the limit: 25 groups are accepted, 26 refused.
    for (int groups : {25, 26}) {
        SCOPED_TRACE(groups);
        std::vector<Box> boxes;
        std::vector<std::string> wires;
        std::string inputs = "{";
        for (int k = 0; k < groups; ++k) {
            // Every box has one output field of its own, so each adds one group to the input side
            // of the wrapped icon.
            boxes.push_back({100, 20 + 20 * k, "{}{s1}"});
            inputs += std::string(k ? ":" : "") + "s1";
        }
        inputs += "}{}";
        // The pointer refers to the buffer of inputs, so the string is complete at this point and
        // is not changed afterwards.
        boxes.push_back({400, 100, inputs.c_str()});
        for (int k = 0; k < groups; ++k)
            wires.push_back(std::to_string(k) + " 0 -> " + std::to_string(groups) + " " + std::to_string(k) +
                            " %200,100+0\nCONNECTIONS:  1 0->0");
        open_circuit(boxes, wires);
        const std::string before = text_of(shown());
        VyrSelectIcon(icon_at(400, 100));
        // The start value is neither of the two results, so a call that did not happen would show.
        int made = -1;
        const std::string said = ruxtest::stderr_of([&] { made = VyrWrapSelectedUnits(); });
        if (groups == 25) {
            EXPECT_EQ(made, 1);
            EXPECT_EQ(said.find("Cannot enclose"), std::string::npos);
        } else {
            EXPECT_EQ(made, 0);
            EXPECT_NE(said.find("Cannot enclose selected icons in container:"), std::string::npos) << said;
            EXPECT_NE(said.find("too many inputs or outputs required!"), std::string::npos) << said;
            // The first text was saved with nothing selected, so the selection is undone before
            // the texts are compared.
            VyrDeselectIcon(icon_at(400, 100));
            EXPECT_EQ(text_of(shown()), before) << "a refused wrap changes nothing";
            // A refusal has to discard its scratch files as well, and it leaves no undo record.
            EXPECT_EQ(scratch_files(), 0);
        }
        VyrDisableUndo();
    }
}

TEST_F(Wrap, UnwrapGivesBackTheCircuitText) {
    open_circuit({{100, 100, "{}{s3}"}, {300, 100, "{s2}{s1}"}, {300, 300, "{s1}{s1}"}, {500, 100, "{s1:s1}{}"}},
                 {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  2 0->0 2->1", "0 0 -> 2 0 %200,300+5\nCONNECTIONS:  1 1->0",
                  "1 0 -> 3 0 %400,100+0\nCONNECTIONS:  1 0->0", "2 0 -> 3 1 %400,300+0\nCONNECTIONS:  1 0->0"});
    const std::string before = text_of(shown());
    std::vector<unitptr> inner = {icon_at(300, 100), icon_at(300, 300)};
    for (unitptr i : inner) VyrSelectIcon(i);
    ASSERT_EQ(VyrWrapSelectedUnits(), 1);
    // This makes sure the wrap did change the saved text, or the comparison after the unwrap would
    // prove nothing.
    EXPECT_NE(text_of(shown()), before);
    VyrUnwrapUnits();
    EXPECT_EQ(scratch_files(), 0) << "the undo record is used up";
    // The icon pointers outlive both the wrap and the unwrap, so the same ones can be deselected
    // here.
    for (unitptr i : inner) VyrDeselectIcon(i);
    EXPECT_EQ(text_of(shown()), before);

    /* a second unwrap has nothing to undo */
    const std::string said = ruxtest::stderr_of([] { VyrUnwrapUnits(); });
    EXPECT_NE(said.find("no previous op that can be undone"), std::string::npos) << said;
}

TEST_F(Wrap, AChangeAfterAWrapLeavesNothingToUnwrap) {
    open_circuit({{100, 100, "{}{s1}"}, {300, 100, "{s1}{}"}}, {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0"});
    VyrSelectIcon(icons()[1]);
    ASSERT_EQ(VyrWrapSelectedUnits(), 1);
    const std::string wrapped = text_of(shown());
    VyrDisableUndo(); /* what a drag, a deletion or a new icon does */
    // The record is deleted when undo is disabled, not first when an unwrap is asked for.
    EXPECT_EQ(scratch_files(), 0);
    const std::string said = ruxtest::stderr_of([] { VyrUnwrapUnits(); });
    EXPECT_NE(said.find("no previous op that can be undone"), std::string::npos) << said;
    EXPECT_EQ(text_of(shown()), wrapped);
}

TEST_F(Wrap, AnUnreadableUndoRecordIsRemovedAndTheWrapStays) {
    open_circuit({{100, 100, "{}{s1}"}, {300, 100, "{s1}{}"}}, {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0"});
    VyrSelectIcon(icon_at(300, 100));
    ASSERT_EQ(VyrWrapSelectedUnits(), 1);
    std::string record;
    // After a wrap the directory holds a single file, so the loop ends with the path of the undo
    // record.
    for (auto &e : std::filesystem::directory_iterator(tmp_.path())) record = e.path().string();
    ASSERT_FALSE(record.empty());
    // The record contains the user's circuit, so its mode must be exactly 0600, with no access for
    // group or others.
    EXPECT_EQ(std::filesystem::status(record).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The file is overwritten under its own name, so the editor still finds it but cannot read a
    // number at its start.
    tmp_.write(std::filesystem::path(record).filename().string(), "not a count\n");
    const std::string wrapped = text_of(shown());
    const std::string said = ruxtest::stderr_of([] { VyrUnwrapUnits(); });
    EXPECT_NE(said.find("Error: read error when accessing undo file!"), std::string::npos) << said;
    EXPECT_EQ(scratch_files(), 0);
    // The unwrap has to detect the unreadable record before it takes the wrapped circuit apart.
    EXPECT_EQ(text_of(shown()), wrapped) << "the wrap stays, with every wire";
}

TEST_F(Wrap, SwapKeepsEveryWireAtItsFieldIndex) {
    // Fields are chosen so that a mix-up shows: the first middle icon is fed at input field 0, the
    // second at input field 1, and their outputs go to fields 0 and 1 of the last icon.
    open_circuit({{100, 100, "{}{s1:s1}"}, {300, 100, "{s1:s1}{s1}"}, {300, 300, "{s1:s1}{s1}"}, {500, 100, "{s1:s1}{}"}},
                 {"0 0 -> 1 0 %200,100+0\nCONNECTIONS:  1 0->0", "0 1 -> 2 1 %200,300+0\nCONNECTIONS:  1 0->0",
                  "1 0 -> 3 0 %400,100+0\nCONNECTIONS:  1 0->0", "2 0 -> 3 1 %400,300+0\nCONNECTIONS:  1 0->0"});
    unitptr a = icon_at(300, 100), b = icon_at(300, 300);
    float ax, ay, bx, by;
    VyrGetIconPos(&ax, &ay, a);
    VyrGetIconPos(&bx, &by, b);
    // One wire end at either of the two swapped icons: which icon, which field, and whether it is
    // the wire's destination.
    struct End {
        bool at_a;
        int field;
        bool dst;
    };
    auto ends = [&] {
        std::vector<End> all;
        for (unitptr w : wires_of(shown())) {
            VyrWire_ *r = VyrWireRecord(w);
            if (r->src_icon == a || r->src_icon == b) all.push_back({r->src_icon == a, r->src_field, false});
            if (r->dst_icon == a || r->dst_icon == b) all.push_back({r->dst_icon == a, r->dst_field, true});
        }
        return all;
    };
    const std::vector<End> before = ends();
    // The outer icons are not counted, so each of the four wires contributes one end.
    ASSERT_EQ(before.size(), 4u);
    VyrSelectIcon(a);
    VyrSelectIcon(b);
    VyrSwapSelectedUnits();
    const std::vector<End> after = ends();
    ASSERT_EQ(after.size(), before.size());
    int a_count = 0, swapped = 0;
    for (const End &e : before) {
        a_count += e.at_a;
        // An end matches when the other icon now has the same field and direction. Input field 0
        // at a before has to be input field 0 at b after. Each of the four ends finds one such
        // partner, whatever order the wires are listed in.
        for (const End &f : after) swapped += f.at_a != e.at_a && f.field == e.field && f.dst == e.dst;
    }
    EXPECT_EQ(swapped, 4);
    // Two of the four ends were at a, one input and one output, so the swap was tested in both
    // directions.
    EXPECT_EQ(a_count, 2);
    float nx, ny;
    VyrGetIconPos(&nx, &ny, a);
    // The icons trade places as well: a now stands where b was.
    EXPECT_EQ(nx, bx);
    EXPECT_EQ(ny, by);
    // Unlike a wrap, a swap leaves no undo record.
    EXPECT_EQ(scratch_files(), 0);
    /* the swapped units' pins follow the wires */
    unitptr last = icon_at(500, 100);
    // Input 0 of the last icon was fed by a before the swap and is fed by b now, so the pins were
    // reconnected and not just the records changed.
    EXPECT_EQ(w_of(unit(last)->inp[0]->p[0]), unit(b)->out[0]->p[0]);
    EXPECT_EQ(w_of(unit(last)->inp[1]->p[0]), unit(a)->out[0]->p[0]);

    /* not two selected: the alert, and nothing changes */
    VyrDeselectIcon(b);
    // Only a is still selected, which is one icon short of a pair.
    const std::string said = ruxtest::stderr_of([] { VyrSwapSelectedUnits(); });
    EXPECT_NE(said.find("Don't know which pair of icons to swap!"), std::string::npos) << said;
}

} // namespace

/* ------------------------------------------------------------------ */
/* The same in the running editor                                      */
/* ------------------------------------------------------------------ */

namespace {

// Three containers in a row, a feeding b and b feeding c. Wrapping b and c puts one wire across
// the border and one inside.
const char kChain[] = "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n"
                      "\nBEGIN container { %100,250 #\nINTERFACE:   {}{s1}\n------\n#\n# CONFIGURE WITH:\n#\n"
                      "@0 = \"a\"\n------\nENDOF container }\n"
                      "\nBEGIN container { %300,250 #\nINTERFACE:   {s1}{s1}\n------\n#\n# CONFIGURE WITH:\n#\n"
                      "@0 = \"b\"\n------\nENDOF container }\n"
                      "\nBEGIN container { %500,250 #\nINTERFACE:   {s1}{}\n------\n#\n# CONFIGURE WITH:\n#\n"
                      "@0 = \"c\"\n------\nENDOF container }\n"
                      "\nWIRE          0 0 -> 1 0 %200,250+0\nCONNECTIONS:  1 0->0\n"
                      "\nWIRE          1 0 -> 2 0 %400,250+0\nCONNECTIONS:  1 0->0\n"
                      "\n" VYR_END_OF_CIRCUIT "\n";

/* A saved circuit without the places of icons and wires ("%x,y..." up to the line's end). */
std::string without_positions(const std::string &text) {
    // "BEGIN container { %100,250 #" loses just the coordinates and keeps the rest of the line,
    // while a WIRE line is cut from the '%' on. Other lines pass unchanged even if they contain a
    // '%'.
    std::string out;
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the end of the text; the position then moves past
        // the size, which ends the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (const size_t p = line.find('%'); p != std::string::npos && line.compare(0, 6, "BEGIN ") == 0)
            line = line.substr(0, p) + line.substr(std::min(line.find(' ', p), line.size()));
        else if (p != std::string::npos && line.compare(0, 5, "WIRE ") == 0)
            line = line.substr(0, p);
        /* the stamp that pairs a saved circuit with its data changes with every save */
        if (line.compare(0, 8, "## pair ") != 0) out += line + "\n";
        at = end + 1;
    }
    return out;
}

} // namespace

/* Wrap two icons, open the container and go back, unwrap: the circuit is
 * the one loaded, with every wire, and no wire is refused on the way. */
TEST(WrapSession, OpeningTheContainerDoesNotCancelItsUnwrap) {
    using namespace vyrtest;
    ruxtest::TempDir dir;
    dir.write("c.RUX", kChain);
    std::string loaded;
    {
        // The first session loads and saves without editing. Its output is the reference, so
        // differences between the handwritten text and the editor's own way of saving play no
        // part. The inner block ends this editor before the second one starts.
        VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
        ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
        loaded = saved_at_termination(vyr, dir);
    }
    // c is the last container in the file, so finding its name shows that the save got past the
    // first two.
    ASSERT_NE(loaded.find("\"c\""), std::string::npos) << loaded;
    dir.write("saved.RUX", loaded);

    VyrChild vyr(dir.path(), {"-i", "saved.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    const Shown circuit = window_of("^VYR #0");
    ASSERT_GT(circuit.h, 0);
    /* a rubber frame around b and c, then Alt-minus */
    xdotool(at_world(circuit, 280, 360) + " sleep 0.2 mousedown 1 sleep 0.2 " + at_world(circuit, 400, 300) +
            " sleep 0.2 " + at_world(circuit, 620, 230) + " sleep 0.3 mouseup 1 sleep 0.5");
    press_keys(circuit, 300, 100, "alt+minus");
    /* the container stands midway between them: its open box */
    xdotool(at_world(circuit, 416, 319) + " sleep 0.3 click 1 sleep 0.5");
    bool opened = false;
    // The window is looked up afresh on each pass because its title changes when the container
    // opens. The wait lasts at most about 50 times 100 ms, five seconds.
    for (int i = 0; i < 50 && !opened; ++i, sleep_ms(100))
        opened = window_of("^VYR #0").title.find("container[") != std::string::npos;
    EXPECT_TRUE(opened) << window_of("^VYR #0").title;
    // First back up to the outer circuit, then the unwrap; going in and out of the container must
    // not have used up the undo record.
    press_keys(circuit, 300, 100, "alt+u");
    press_keys(circuit, 300, 100, "alt+equal");
    sleep_ms(800);
    EXPECT_EQ(shown_windows("^Choose").size(), 0u) << vyr.err();
    const std::string unwrapped = saved_at_termination(vyr, dir);
    // The error output is searched after the editor has ended, so messages from the unwrap and
    // from the final save are included.
    EXPECT_EQ(vyr.err().find("failed to connect"), std::string::npos) << vyr.err();
    // Places are left out on both sides, so what is compared is containers, interfaces, wires and
    // connections.
    EXPECT_EQ(without_positions(unwrapped), without_positions(loaded));
}

/* array_of: index mapping and clipping, per-element private state, completion, save and load of all elements. */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// The helpers look into units through the first block of their vqueue: a counter keeps an int
// there, an array unit the pointer to its record. The casts are unchecked, so state() fits
// counters only and record() array units only.
class ArrayUnits : public UnitsTest {
protected:
    /* A counter: its private int (first vqueue block) grows by its input on
     * each exec and is written to its output; save and load carry it. */
    static unitptr counter(int start, unitptr host) {
        unitptr u = primitive_unit(1, 1, 1, 1, host);
        v_put(u, sizeof start, &start);
        // Started at 100 with input 1, the outputs are 101, 102 and so on. Each output therefore
        // tells which element ran and how often.
        u->exec = [](unitptr t) {
            state(t) += static_cast<int>(in0(t));
            out0(t) = static_cast<float>(state(t));
            return 0;
        };
        u->save = [](FILE *fp, unitptr t) {
            return fprintf(fp, "\ncount %d\n", state(t)) > 0 ? 0 : -1;
        };
        // The blank in the format skips the newline that save writes first. A missing or wrong
        // section gives -1.
        u->load = [](FILE *fp, unitptr t) {
            return fscanf(fp, " count %d", &state(t)) == 1 ? 0 : -1;
        };
        return u;
    }
    static int &state(unitptr u) { return *static_cast<int *>(u->vq->data); }
    bool has_diagnostic(const std::string &text) const {
        return diag().find(text) != std::string::npos;
    }
    void clear_diagnostics() { clear_diag(); }
    static bool has_errors() { return ERRORS_FOUND > 0; }

    /* P { array, operand } with the stored elements in a container after P;
     * element k starts at 100 * k (the operand at 0), entry skip unset. */
    struct Array {
        unitptr host, array, operand;
        // attach gives the array the address of these entries, so the vector must not grow or go
        // away before the array is completed.
        std::vector<unitptr> table;
    };
    static Array make_array(std::vector<int> dims, int skip = 0) {
        Array a;
        a.host = container();
        unitptr store = container();
        // The table needs one entry for each combination of indices, so its length is the product
        // of the dimensions: {3, 4} gives 12.
        int n = 1;
        for (int d : dims) n *= d;
        for (int k = 0; k < n; ++k) {
            // The skipped entry stays null because the operand itself takes that element's place.
            // Its state starts at 0, not at 100 * skip.
            a.table.push_back(k == skip ? nullptr : counter(100 * k, store));
            if (k != skip) name_unit(a.table.back(), ("el" + std::to_string(k)).c_str());
        }
        // No table is passed here, so attach must be called before the first run.
        a.array = array_of(static_cast<int>(dims.size()), dims.data(), nullptr, a.host);
        a.operand = counter(0, a.host);
        // With input 1 the state of an element grows by one for each run.
        in0(a.operand) = 1.0f;
        return a;
    }
    /* The record reads the caller's table at completion. */
    static void attach(Array &a) { record(a.array)->apCallerUnits = a.table.data(); }
    static array_of_t *record(unitptr u) { return *static_cast<array_of_t **>(u->vq->data); }
    static float &index(unitptr a, int i) { return *static_cast<float *>(a->inp[0]->p[i]->adr); }
    /* Selects element k of a one-dimensional array and runs P. */
    static int run_at(Array &a, int k) {
        // The array unit was made before the operand and so comes first in P: one run of P selects
        // element k and then runs the operand as that element.
        index(a.array, 0) = static_cast<float>(k);
        exec_unit(a.host);
        return static_cast<int>(out0(a.operand));
    }
};

// The value is truncated towards zero first, so -0.7 becomes 0 without a warning. A negative index
// loses its sign and is then limited to the last element: -3 selects 3 and -9 selects 4, both with
// a warning.
TEST_F(ArrayUnits, IndexInputsAreTruncatedAndClipped) {
    struct Case {
        float value;
        int selected;
        bool warned;
    } cases[] = {
        {2.9f, 2, false}, {-0.7f, 0, false}, {-3.0f, 3, true}, {9.0f, 4, true}, {-9.0f, 4, true},
    };
    for (const Case &c : cases) {
        // Every case gets a new array, so its first run also completes the array at the index
        // under test.
        Array a = make_array({5});
        attach(a);
        clear_diagnostics();
        index(a.array, 0) = c.value;
        exec_unit(a.host);
        EXPECT_EQ(rux_current_array_index(a.array)[0], c.selected) << c.value;
        EXPECT_EQ(record(a.array)->iSelected, c.selected) << c.value;
        EXPECT_EQ(has_diagnostic("out of bounds!\n(clipped to range [0,4])"), c.warned) << c.value;
        if (c.warned) {
            // The message shows the truncated value with its sign, before clipping: -3, not the 3
            // that was selected.
            EXPECT_TRUE(has_diagnostic("exec_unit(array_of): array index 0 (value=" +
                                       std::to_string(static_cast<int>(c.value)) + ")"));
        }
        remove_unit(a.host);
    }
}

TEST_F(ArrayUnits, CtrlClipsTheIndexOnlyForTheUpdate) {
    Array a = make_array({5});
    attach(a);
    run_at(a, 0);
    run_at(a, 1);
    index(a.array, 0) = 9.0f;
    clear_diagnostics();
    // A mode other than the update neither checks the index nor changes the selection, so the 9
    // stays unnoticed and element 1 stays selected.
    ctrl_unit(5, a.array);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(record(a.array)->iSelected, 1);
    ctrl_unit(RUX_ARRAY_UPDATE, a.array);
    EXPECT_TRUE(has_diagnostic(
        "ctrl_unit(array_of): array index 0 (value=9) out of bounds!\n(clipped to range [0,4])"));
    EXPECT_EQ(record(a.array)->iSelected, 4);
    // The update alone has exchanged the contents: the operand holds the untouched state of
    // element 4 without having run.
    EXPECT_EQ(state(a.operand), 400);
}

TEST_F(ArrayUnits, MultiDimensionalIndexMapsBothWays) {
    Array a = make_array({3, 4});
    attach(a);
    EXPECT_EQ(rux_dim_of_array_unit(a.array), 2);
    // The first index runs fastest: with dimensions {3, 4} the linear index is i0 + 3 * i1, so (2,
    // 1) is 2 + 3 = 5 and (0, 2) is 6. Element 6 started at 600 and gives 601 on its first run.
    index(a.array, 0) = 2.0f;
    index(a.array, 1) = 1.0f;
    exec_unit(a.host);
    EXPECT_EQ(record(a.array)->iSelected, 5);
    EXPECT_EQ(static_cast<int>(out0(a.operand)), 1) << "completed at 5: the operand is element 5";
    index(a.array, 0) = 0.0f;
    index(a.array, 1) = 2.0f;
    exec_unit(a.host);
    EXPECT_EQ(static_cast<int>(out0(a.operand)), 601);

    array_of_t *r = record(a.array);
    struct Case {
        int linear, i0, i1;
    } cases[] = {{5, 2, 1}, {0, 0, 0}, {11, 2, 3}, {3, 0, 1}};
    // The way back takes the remainder and quotient by 3: 11 gives 11 % 3 = 2 and 11 / 3 = 3.
    for (const Case &c : cases) {
        rux_set_array_index(c.linear, r);
        EXPECT_EQ(rux_current_array_index(a.array)[0], c.i0) << c.linear;
        EXPECT_EQ(rux_current_array_index(a.array)[1], c.i1) << c.linear;
    }
}

TEST_F(ArrayUnits, EachElementKeepsItsOwnState) {
    Array a = make_array({4});
    attach(a);
    /* Index: expected output of the operand running as that element. */
    const int steps[][2] = {{0, 1}, {1, 101}, {1, 102}, {2, 201}, {0, 2}, {3, 301}, {1, 103}};
    // The operand starts as element 0. Element 1 counts to 102, rests while 2, 0 and 3 are
    // selected, and goes on with 103.
    for (const auto &s : steps) EXPECT_EQ(run_at(a, s[0]), s[1]) << "index " << s[0];
    EXPECT_FALSE(has_errors());

    /* The same index again exchanges nothing. */
    vqueue *live = a.operand->vq;
    std::vector<vqueue *> stored;
    for (unitptr u : a.table) stored.push_back(u != nullptr ? u->vq : nullptr);
    // The last step above already selected 1, so neither the operand nor any stored unit may get
    // another vqueue.
    EXPECT_EQ(run_at(a, 1), 104);
    EXPECT_EQ(a.operand->vq, live);
    for (size_t k = 0; k < a.table.size(); ++k) {
        if (a.table[k] != nullptr) {
            EXPECT_EQ(a.table[k]->vq, stored[k]) << k;
        }
    }
    /* The operand's place, name and fields stayed. */
    EXPECT_EQ(a.array->succ, a.operand);
    // An exchange swaps the contents of units, not the units: the operand stays next to the array
    // and last in P, and pointers to it stay good.
    EXPECT_EQ(a.host->last, a.operand);
}

/* A container whose one subunit multiplies the container's input by factor
 * into the container's output. */
unitptr scaler_box(float factor, unitptr host) {
    // void_unit makes the container and the primitive unit inside does the work. Both have one
    // input and one output with one pin each.
    unitptr c = void_unit(1, 1, 1, 1, host);
    unitptr s = primitive_unit(1, 1, 1, 1, c);
    v_put(s, sizeof factor, &factor);
    s->exec = [](unitptr t) {
        *static_cast<float *>(t->out[0]->p[0]->adr) =
            *static_cast<float *>(t->inp[0]->p[0]->adr) * *static_cast<float *>(t->vq->data);
        return 0;
    };
    // The first pin of join_pq reads from the second: the inner input takes the container's input,
    // and the container's output takes the inner output.
    join_pq(s->inp[0]->p[0], c->inp[0]->p[0]);
    join_pq(c->out[0]->p[0], s->out[0]->p[0]);
    return c;
}

TEST_F(ArrayUnits, ContainerElementsExchangeTheirSubunitsBehindTheOuterJoins) {
    /* P { array, O { x1 }, reader } with the elements { x2 } and { x3 }. */
    unitptr p = container();
    unitptr store = container();
    // The table goes to array_of directly, so no attach is needed. Entry 0 is null because the
    // operand o stands for element 0.
    std::vector<unitptr> table = {nullptr, scaler_box(2, store), scaler_box(3, store)};
    int dims[] = {3};
    unitptr a = array_of(1, dims, table.data(), p);
    unitptr o = scaler_box(1, p);
    unitptr reader = primitive_unit(1, 1, 0, p);
    // The reader is joined to the operand's output once, before any exchange. It must see the
    // selected element's result each time, so the exchange may not disturb the outer joins.
    ASSERT_EQ(join_pq(reader->inp[0]->p[0], o->out[0]->p[0]), 1);
    *static_cast<float *>(o->inp[0]->p[0]->adr) = 5.0f;
    // With input 5 the factors 1, 2 and 3 give 5, 10 and 15. The repeated index 2 covers a run
    // without an exchange, and the return to 0 and 1 shows that the contents come back whole.
    const float expected[][2] = {{0, 5}, {1, 10}, {2, 15}, {2, 15}, {0, 5}, {1, 10}};
    for (const auto &e : expected) {
        index(a, 0) = e[0];
        exec_unit(p);
        EXPECT_EQ(in0(reader), e[1]) << "index " << e[0];
    }
    // Subunits point back to their container, so an exchange has to set host anew on both sides:
    // in the operand and in the stored element.
    EXPECT_EQ(o->first->host, o);
    ASSERT_NE(table[2]->first, nullptr);
    EXPECT_EQ(table[2]->first->host, table[2]);
    EXPECT_EQ(table[1]->first, nullptr) << "the selected slot keeps the placeholder's contents";
    EXPECT_EQ(ERRORS_FOUND, 0) << diag();
}

TEST_F(ArrayUnits, CtrlModesReachEveryElement) {
    Array a = make_array({3});
    attach(a);
    // Set before the first run, so that the operand has the handler too when it is taken over as
    // element 0.
    for (unitptr u : {a.table[1], a.table[2], a.operand}) {
        u->ctrl = [](int mode, unitptr t) {
            // Other modes may arrive as well, so only 77 is logged.
            if (mode == 77) log().push_back(std::to_string(state(t)));
            return 0;
        };
    }
    run_at(a, 0);
    run_at(a, 1);
    log().clear();
    ctrl_unit(77, a.host);
    std::vector<std::string> seen = log();
    // The order of the visits is not part of the test, so the log is sorted, as text.
    std::sort(seen.begin(), seen.end());
    // Element 0 ran once, element 1 once and is live, element 2 never ran. Each appears once, so
    // the live element is not reached a second time through its slot.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "101", "200"}));
}

TEST_F(ArrayUnits, CompletionAtAnIndexOtherThanZeroKeepsEveryElement) {
    // Entry 2 is the empty one and 2 is also the first index run, so the operand becomes element
    // 2. Element 0 is then an ordinary stored counter.
    Array a = make_array({4}, 2);
    attach(a);
    const int steps[][2] = {{2, 1}, {0, 1}, {2, 2}, {1, 101}, {3, 301}, {2, 3}, {0, 2}};
    // Elements 0 and 2 both start at 0, so mixing them up would show in the counts: 2 reaches 3 on
    // its third run while 0 is only at 2.
    for (const auto &s : steps) EXPECT_EQ(run_at(a, s[0]), s[1]) << "index " << s[0];
    EXPECT_EQ(record(a.array)->iCompleted, 1);
    EXPECT_EQ(a.array->first, nullptr) << "the placeholder never runs as a subunit";
    EXPECT_FALSE(has_errors());
}

TEST_F(ArrayUnits, OneElementArrayIsRefusedOnEveryUpdate) {
    Array a = make_array({1});
    attach(a);
    vqueue *live = a.operand->vq;
    // The second pass shows that the refusal is reported again, not just the first time.
    for (int i = 0; i < 2; ++i) {
        clear_diagnostics();
        ctrl_unit(RUX_ARRAY_UPDATE, a.array);
        EXPECT_TRUE(has_diagnostic("cannot handle array with 1 element!"));
    }
    // The array stays uncompleted and the operand keeps its own state.
    EXPECT_EQ(record(a.array)->iCompleted, 0);
    EXPECT_EQ(a.operand->vq, live);
}

TEST_F(ArrayUnits, ConstructionRefusesBadArguments) {
    // A zero, a negative size behind a valid one, and a valid size that is used with a null host.
    int zero[] = {0}, negative[] = {3, -2}, ok[] = {2};
    EXPECT_EQ(array_of(1, zero, nullptr, ROOT), nullptr);
    EXPECT_TRUE(has_diagnostic("positive value required"));
    EXPECT_EQ(array_of(2, negative, nullptr, ROOT), nullptr);
    EXPECT_EQ(array_of(1, ok, nullptr, nullptr), nullptr);
    EXPECT_TRUE(has_diagnostic("argument 1 has improper value!"));
    // A refused construction leaves no unit behind in ROOT.
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(ArrayUnits, MissingOperandDropsTheElementsAndAnOperatorIsRefused) {
    Array a = make_array({2});
    attach(a);
    run_at(a, 1);
    remove_unit(a.operand);
    // The array unit is run directly. With its operand gone it reports the error and clears all
    // its slots, including the one that was stored.
    exec_unit(a.array);
    EXPECT_TRUE(has_diagnostic("no operand to use!"));
    for (int k = 0; k < 2; ++k) EXPECT_EQ(record(a.array)->apUnits[k], nullptr);

    unitptr h = container();
    int two[] = {2};
    unitptr b = array_of(1, two, nullptr, h);
    // The unit behind the array is an operator here, which cannot serve as an element, so the
    // search gives null.
    no_op(1, h);
    EXPECT_EQ(find_operand_for_array_of(0, "test", b), nullptr);
    EXPECT_TRUE(has_diagnostic("array element cannot be operator!"));
}

TEST_F(ArrayUnits, ElementCopiesTakeTheInterfaceAndTheUnjoinedInputValues) {
    // The types read as s2 for two scalar pins, t20 for a text and f3 for a vector of three
    // floats.
    const char *ins[] = {"s2", "t20", "f3"}, *outs[] = {"s1"};
    unitptr from = primitive_unit3(3, ins, 1, outs, ROOT);
    unitptr to = mk_void_copy_of(from, ROOT);
    ASSERT_NE(to, nullptr);
    // The copy takes over the number of inputs and outputs, the pin types and the number of pins
    // per input.
    EXPECT_EQ(to->ninp, 3);
    EXPECT_EQ(to->nout, 1);
    EXPECT_EQ(t_of_p(to->inp[2]->p[0]), 'f');
    EXPECT_EQ(to->inp[0]->np, 2);

    *static_cast<float *>(from->inp[0]->p[0]->adr) = 1.5f;
    *static_cast<float *>(from->inp[0]->p[1]->adr) = 2.5f;
    RuxInpStrCpy(from, 1, 0, "text");
    static_cast<float *>(from->inp[2]->p[0]->adr)[2] = 7.0f;
    /* A joined pin of the copy keeps what its writer gives. */
    unitptr w = primitive_unit(0, 1, 1, ROOT);
    *static_cast<float *>(w->out[0]->p[0]->adr) = -1.0f;
    // Only pin 1 is joined. After copying, pin 0 has the source's 1.5 while pin 1 has the writer's
    // -1 and not 2.5.
    ASSERT_EQ(join_pq(to->inp[0]->p[1], w->out[0]->p[0]), 1);
    copy_input_values(from, to);
    EXPECT_EQ(*static_cast<float *>(to->inp[0]->p[0]->adr), 1.5f);
    EXPECT_EQ(*static_cast<float *>(to->inp[0]->p[1]->adr), -1.0f);
    EXPECT_STREQ(static_cast<char *>(to->inp[1]->p[0]->adr), "text");
    EXPECT_EQ(static_cast<float *>(to->inp[2]->p[0]->adr)[2], 7.0f);

    // Input 1 is a scalar here and a text in the source. Such a pair is reported and left out
    // rather than copied.
    const char *other[] = {"s2", "s1", "f3"};
    unitptr mismatched = primitive_unit3(3, other, 0, nullptr, ROOT);
    copy_input_values(from, mismatched);
    EXPECT_TRUE(has_diagnostic("pins 0 differ in type! [ignored]")) << diag();
}

/* Saves the array unit alone into a text. */
std::string saved_text(unitptr u) {
    FILE *fp = tmpfile();
    save_array_of(fp, u);
    // The position after saving is the length of the text. The second resize keeps just what was
    // read.
    std::string text(static_cast<size_t>(ftell(fp)), '\0');
    rewind(fp);
    text.resize(fread(text.data(), 1, text.size(), fp));
    fclose(fp);
    return text;
}

int load_text(unitptr u, const std::string &text) {
    FILE *fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    // The stream holds only the array's own section, so load starts right at it.
    const int rc = load_array_of(fp, u);
    fclose(fp);
    return rc;
}

TEST_F(ArrayUnits, SaveWritesEveryStoredElementAndLoadRestoresThem) {
    Array a = make_array({4});
    attach(a);
    run_at(a, 0);
    // make_array left entry 0 null and could not name it. The run at 0 has filled the slot, so it
    // can now get a name like the other elements.
    name_unit(record(a.array)->apUnits[0], "el0");
    // Element 2 is selected at the end, with 203 as its state. Elements 0, 1 and 3 are stored with
    // 1, 101 and 301.
    for (int k : {1, 2, 2, 3, 2}) run_at(a, k);
    const std::string text = saved_text(a.array);
    FILE *golden = fopen(RUX_TEST_DATA "/array_of_4.txt", "r");
    ASSERT_NE(golden, nullptr);
    // Room for 4096 characters; a longer golden file would be cut and the comparison would fail.
    std::string expected(4096, '\0');
    expected.resize(fread(expected.data(), 1, expected.size(), golden));
    fclose(golden);
    EXPECT_EQ(text, expected);

    /* A fresh array with other states loads the stored elements and the
     * selection (the live element is the operand's, saved by its host). */
    Array b = make_array({4});
    attach(b);
    // The run completes the array, which fills slot 0 so that it can be named as in the saved
    // array.
    run_at(b, 0);
    name_unit(record(b.array)->apUnits[0], "el0");
    ASSERT_EQ(load_text(b.array, text), 0) << diag();
    EXPECT_EQ(record(b.array)->iSelected, 2);
    // Each result is the saved state plus one: 101 gives 102, 301 gives 302 and 1 gives 2. Without
    // the load element 1 would give 101.
    EXPECT_EQ(run_at(b, 1), 102);
    EXPECT_EQ(run_at(b, 3), 302);
    EXPECT_EQ(run_at(b, 0), 2);
    EXPECT_FALSE(has_errors()) << diag();
}

/* The array's section ends with a comment line before its end mark, and
 * the live element's section follows it: saving and loading the whole
 * host restores the live element too, next to the stored ones. */
TEST_F(ArrayUnits, HostSectionKeepsTheLiveElementBehindTheArray) {
    Array a = make_array({3});
    attach(a);
    // Element 0 runs three times and is live at the end with 3. Elements 1 and 2 are stored with
    // 101 and 201.
    for (int k : {0, 1, 2, 0, 0}) run_at(a, k);
    std::string text;
    {
        FILE *fp = tmpfile();
        // Saves P as a whole, so the text has the section of the array followed by that of the
        // operand.
        ASSERT_EQ(save_unit(fp, a.host), 0) << diag();
        text.resize(static_cast<size_t>(ftell(fp)));
        rewind(fp);
        text.resize(fread(text.data(), 1, text.size(), fp));
        fclose(fp);
    }
    Array b = make_array({3});
    attach(b);
    run_at(b, 0);
    FILE *fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    clear_diagnostics();
    EXPECT_EQ(load_unit(fp, b.host), 0) << diag();
    fclose(fp);
    // Reading past the array's end mark would swallow the operand's section and run into the end
    // of the file.
    EXPECT_FALSE(has_diagnostic("EOF")) << diag();
    // The live element went on from 3, which only the operand's own section carries; the later 5
    // shows that it also survives two exchanges.
    EXPECT_EQ(run_at(b, 0), 4);
    EXPECT_EQ(run_at(b, 1), 102);
    EXPECT_EQ(run_at(b, 2), 202);
    EXPECT_EQ(run_at(b, 0), 5);
}

TEST_F(ArrayUnits, LoadReportsBadCountsAndMissingElements) {
    Array a = make_array({4});
    attach(a);
    run_at(a, 0);
    std::string text = saved_text(a.array);
    const size_t count = text.find("4 # nr of saved units");
    ASSERT_NE(count, std::string::npos) << text;

    std::string unparsable = text;
    // One digit is replaced by one letter, so the rest of the text keeps its place. Loading
    // reports the token and goes on, and its return code is left open here.
    unparsable.replace(count, 1, "x");
    clear_diagnostics();
    load_text(a.array, unparsable);
    EXPECT_TRUE(has_diagnostic("illegal token - trying to continue..."));

    std::string missing = text;
    // The selected index now names an element that the array of 4 does not have. That is reported,
    // but load still returns 0. If the searched text were absent, replace would throw.
    missing.replace(text.find("0 # nr of currently"), 1, "7");
    clear_diagnostics();
    EXPECT_EQ(load_text(a.array, missing), 0);
    EXPECT_TRUE(has_diagnostic("referenced unit (array el 7) not defined!"));
}

} // namespace

/* The "WIRE" and "CONNECTIONS:" lines: the exact text written, reading it
 * back in the present and the old form, and bad records after which the
 * reading goes on in step. */
#include <cstdio>
#include <string>

#include "circuit_fixture.h"
#include "stream_capture.h"


namespace {

using vyrtest::CircuitTest;

/* A stream holding text, read from the start. */
FILE *stream_of(const std::string &text) {
    // The rewind is needed between writing and reading the same stream, and the temporary file
    // disappears when load() closes it.
    FILE *fp = std::tmpfile();
    std::fputs(text.c_str(), fp);
    std::rewind(fp);
    return fp;
}

class WireLines : public CircuitTest {
protected:
    void TearDown() override {
        // These settings are global and outlive a test, so each is put back here for the tests
        // that follow.
        giNewFormat = 1;
        VyrSetXStretchFactor(1.0f);
        VyrWireIconTableClear(nullptr);
        CircuitTest::TearDown();
    }
    /* The container with input field 0 of two pins and output field 0;
     * three icons, the third with two input fields. */
    void build() {
        // In the records the container has index -1 and the icons 0, 1 and 2 in the order they are
        // added here.
        make_circuit({"s2"}, {"s2"});
        i0_ = add_icon(100, 100, {}, {"s2"});
        i1_ = add_icon(200, 100, {"s4"}, {"s4"});
        i2_ = add_icon(300, 100, {"s1", "s2"}, {});
    }
    // The wires come in queue order, so the one made last is at the back.
    std::vector<unitptr> wires() {
        std::vector<unitptr> w;
        for (unitptr u : queue_of(circuit_icon_))
            if (isWireUnit(u)) w.push_back(u);
        return w;
    }
    /* Reads records until the stream ends; the wires made. */
    std::vector<unitptr> load(const std::string &text) {
        // The circuit keeps its wires between calls, so the result also holds those of earlier
        // loads. Comments are skipped before the peek for the end of the stream, and the character
        // peeked at is pushed back so that the record is read whole.
        FILE *fp = stream_of(text);
        for (;;) {
            skip_comments(fp, '#');
            const int c = std::getc(fp);
            if (c == EOF) break;
            std::ungetc(c, fp);
            load_wire_unit(fp, circuit_icon_);
        }
        std::fclose(fp);
        return wires();
    }
    // Entry d is the source pin that feeds destination pin d, or -1 when none does: {-1, 3} means
    // pin 0 is free and pin 1 is fed by source 3.
    static std::vector<int> sources(unitptr w) {
        VyrWireDef_ *def = getWireDef(w);
        return std::vector<int>(def->src, def->src + def->n);
    }
    unitptr i0_ = nullptr, i1_ = nullptr, i2_ = nullptr;
};

TEST_F(WireLines, WritesTheRecordExactly) {
    build();
    unitptr w = wire_unit(circuit_icon_, i2_, circuit_->inp[0], unit_of(i2_)->inp[1], 0, -1,
                          circuit_icon_);
    ASSERT_NE(w, nullptr);
    float *shape = VyrWireRecord(w)->shape;
    // The third number is written with its sign and no comma before it, so -47.5 gives "230-47.5"
    // and the 0 further down gives "20+0".
    shape[0] = 112.5f, shape[1] = 230, shape[2] = -47.5f;
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 0, 0, w), 0) << diag();
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 1, 1, w), 0) << diag();
    EXPECT_EQ(ruxtest::written_by([&](FILE *fp) { w->save(fp, w); }),
              "\nWIRE          -1 0 -> 2 1 %112.5,230-47.5\nCONNECTIONS:  2 0->0 1->1\n");

    // The container is the destination here and is again written as -1; its place after the arrow
    // tells that its output side is meant.
    unitptr out = wire_unit(i1_, circuit_icon_, unit_of(i1_)->out[0], circuit_->out[0], 0, -1,
                            circuit_icon_);
    VyrWireRecord(out)->shape[0] = 10, VyrWireRecord(out)->shape[1] = 20;
    VyrWireRecord(out)->shape[2] = 0;
    EXPECT_EQ(ruxtest::written_by([&](FILE *fp) { save_wire_unit(fp, out); }),
              "\nWIRE          1 0 -> -1 0 %10,20+0\nCONNECTIONS:  0\n");
}

TEST_F(WireLines, ReadsBackWhatItWrote) {
    build();
    auto made = load("\nWIRE          -1 0 -> 2 1 %112.5,230-47.5\nCONNECTIONS:  2 0->0 1->1\n"
                     "# a comment\n"
                     "\nWIRE          1 0 -> -1 0 %10,20+0\nCONNECTIONS:  1 3->1\n");
    ASSERT_EQ(made.size(), 2u) << diag();
    VyrWire_ *r = VyrWireRecord(made[0]);
    EXPECT_EQ(r->src_icon, circuit_icon_);
    EXPECT_EQ(r->src_is_out, 0);
    EXPECT_EQ(r->dst_icon, i2_);
    EXPECT_EQ(r->dst_field, 1);
    EXPECT_FLOAT_EQ(r->shape[0], 112.5f);
    EXPECT_FLOAT_EQ(r->shape[1], 230);
    EXPECT_FLOAT_EQ(r->shape[2], -47.5f);
    EXPECT_EQ(sources(made[0]), (std::vector<int>{0, 1}));
    // Equal results for both pins show that they are really joined and not merely listed in the
    // record.
    EXPECT_EQ(w_of(unit_of(i2_)->inp[1]->p[1]), circuit_->inp[0]->p[1]);

    VyrWire_ *o = VyrWireRecord(made[1]);
    EXPECT_EQ(o->dst_icon, circuit_icon_);
    EXPECT_EQ(o->dst_is_out, 1) << "a negative destination index is the output side";
    EXPECT_EQ(sources(made[1]), (std::vector<int>{-1, 3})) << "new form: source 3 to pin 1";
    EXPECT_EQ(ruxtest::written_by([&](FILE *fp) { save_wire_unit(fp, made[0]); }),
              "\nWIRE          -1 0 -> 2 1 %112.5,230-47.5\nCONNECTIONS:  2 0->0 1->1\n");
}

TEST_F(WireLines, StretchesMidXOnly) {
    build();
    VyrSetXStretchFactor(2.0f);
    // With a factor of 2 the first number goes from 50.5 to 101, while the height 70 and the
    // offset -10 stay as they are.
    auto made = load("WIRE          0 0 -> 2 1 %50.5,70-10\nCONNECTIONS:  0\n");
    ASSERT_EQ(made.size(), 1u);
    float *shape = VyrWireRecord(made[0])->shape;
    EXPECT_FLOAT_EQ(shape[0], 101);
    EXPECT_FLOAT_EQ(shape[1], 70);
    EXPECT_FLOAT_EQ(shape[2], -10);
    EXPECT_EQ(getNumConnectionsOfWire(made[0], getWireDef(made[0])), 0) << "count 0: no joins";
}

TEST_F(WireLines, OldFormPairsNameTheDestinationFirst) {
    build();
    giNewFormat = 0;
    /* source icon 1 output 0, destination icon 1 ... of the old layout:
     * src, field, is-output, dst, field, is-output, one ignored number */
    auto made = load("1 0 1 -1 0 1 0\n40 60 -5 0 0 0\n1 1 3\n");
    // The last line "1 1 3" is a count of one and then the pair: destination pin 1, source pin 3.
    ASSERT_EQ(made.size(), 1u) << diag();
    EXPECT_EQ(sources(made[0]), (std::vector<int>{-1, 3})) << "old form: pin 1 fed by source 3";
    float *shape = VyrWireRecord(made[0])->shape;
    EXPECT_FLOAT_EQ(shape[0], 40);
    EXPECT_FLOAT_EQ(shape[2], -5);

    /* a record naming the reading end first: the wire turns round, and so
     * does the connection it records */
    made = load("1 0 0 0 0 1 0\n5 6 0 0 0 0\n1 1 3\n");
    // The first wire is still in the circuit, so the new one is made[1]. Its pair "1 3" was
    // written for the ends as the record names them; once they are turned round, output pin 1 of
    // i0_ feeds input pin 3 of i1_, which gives {-1, -1, -1, 1}.
    ASSERT_EQ(made.size(), 2u) << diag();
    EXPECT_EQ(VyrWireRecord(made[1])->src_icon, i0_);
    EXPECT_EQ(sources(made[1]), (std::vector<int>{-1, -1, -1, 1}));
    EXPECT_EQ(w_of(unit_of(i1_)->inp[0]->p[3]), unit_of(i0_)->out[0]->p[1]);
}

TEST_F(WireLines, BadRecordsKeepTheReaderInStep) {
    build();
    const std::string good = "\nWIRE          0 0 -> 2 1 %1,2+0\nCONNECTIONS:  1 0->0\n";
    // The number of wires includes the good record's. A missing field 5 or a missing destination
    // makes no wire, leaving 1; a source pin 7 that does not exist or a shape cut short still
    // leaves a wire, giving 2. In each case the CONNECTIONS line has to be used up, or the good
    // record would be read from the wrong place.
    struct Case {
        const char *record, *said;
        size_t wires;
    } cases[] = {
        {"\nWIRE          0 0 -> 2 5 %1,2+0\nCONNECTIONS:  2 0->0 1->1\n",
         "failed to connect field 0 of", 1},
        {"\nWIRE          0 0 -> 2 1 %1,2+0\nCONNECTIONS:  1 7->0\n", "failure to connect", 2},
        {"\nWIRE          0 0 -> 2 1 %12.5\nCONNECTIONS:  1 1->1\n", "error when reading wire!", 2},
        {"\nWIRE          0 0 ->\nCONNECTIONS:  1 1->1\n", "error when reading wire!", 1},
    };
    for (const Case &c : cases) {
        clear_diag();
        err_text().clear();
        auto made = load(std::string(c.record) + good);
        EXPECT_EQ(made.size(), c.wires) << c.record;
        // A message may go to either of the two outputs, so they are searched together.
        EXPECT_NE((diag() + err_text()).find(c.said), std::string::npos)
            << c.record << diag() << err_text();
        ASSERT_FALSE(made.empty());
        // The good record is read last, so its wire is at the back.
        EXPECT_EQ(getWireDef(made.back())->src[0], 0) << "the good record after it: " << c.record;
        // The wires are taken away so that the next case counts from none.
        for (unitptr w : made) remove_wire_unit(w);
    }
    clear_diag();
    load("\nWIRE          0 0 -> 2 5 %1,2+0\nCONNECTIONS:  0\n");
    EXPECT_TRUE(said("due to interface change in")) << diag();
}

TEST_F(WireLines, LongLinesAreReadWhole) {
    build();
    // The 200 leading zeros make the line long without changing the value, which stays 1.5. A line
    // read only in part would leave its rest to be taken for the next record.
    auto made = load("WIRE          0 0 -> 2 1 %" + std::string(200, '0') +
                     "1.5,2+0\nCONNECTIONS:  1 1->1\n" + "WIRE          0 0 -> 2 1 %1,2+0\n"
                     "CONNECTIONS:  1 0->0\n");
    ASSERT_EQ(made.size(), 2u) << diag();
    EXPECT_FLOAT_EQ(VyrWireRecord(made[0])->shape[0], 1.5f);
    // Both wires end in the same field and share its record, so the first wire's sources also show
    // the second wire's join: pin 0 from the second, pin 1 from the first.
    EXPECT_EQ(sources(made[0]), (std::vector<int>{0, 1}));
}

TEST_F(WireLines, IndicesFollowTheIconTableWhileReading) {
    build();
    /* the file listed i2 first: its index 0 names i2, not the queue's first */
    VyrWireIconTableAppend(circuit_icon_, i2_);
    // The table now holds i2_ as 0 and i0_ as 1. It replaces the queue positions altogether: index
    // 2 finds nothing although the queue has a third icon.
    VyrWireIconTableAppend(circuit_icon_, i0_);
    EXPECT_EQ(getUnitByNum(0, circuit_icon_), i2_);
    EXPECT_EQ(getUnitByNum(2, circuit_icon_), nullptr);
    // By the table this runs from output 0 of i0_ to field 1 of i2_. By queue positions it would
    // start at i1_ and end at i0_, which has no input field.
    auto made = load("WIRE          1 0 -> 0 1 %1,2+0\nCONNECTIONS:  1 0->0\n");
    ASSERT_EQ(made.size(), 1u) << diag();
    EXPECT_EQ(VyrWireRecord(made[0])->src_icon, i0_);
    EXPECT_EQ(VyrWireRecord(made[0])->dst_icon, i2_);
    VyrWireIconTableClear(circuit_icon_);
    EXPECT_EQ(getUnitByNum(0, circuit_icon_), i0_) << "without a table: queue positions";
}

} // namespace

/* Unit data sections: golden files of whole trees, section names and
 * numbers, the walk over pending sections, and hostile input. */
#include <cstring>
#include <string>

#include "data_file_fixtures.h"
#include "file_fixtures.h"

namespace {

using ruxtest::Bytes;
using ruxtest::fixture;
using ruxtest::saved;

class DataSections : public ruxtest::DataFileTest {
protected:
    /* A container "net" with two named subunits and one whose name holds
     * a "#", so that it takes no section number. */
    unitptr net_tree() {
        unitptr net = container("net", ROOT);
        unitptr a = unit("layer_a", {"s2"}, {"f3"}, net);
        unitptr g = unit("gain", {"s1"}, {}, net);
        if (g != nullptr) std::snprintf(g->name, sizeof g->name, "%s", "gain#x");
        unitptr b = unit("layer_b", {"s1"}, {"s1"}, net);
        EXPECT_TRUE(net && a && g && b);
        return net;
    }
};

TEST_F(DataSections, ScalarInputsAndPackedOutputMatchGoldenFile) {
    unitptr u = unit("adder", {"s3"}, {"f4"}, ROOT);
    scalar(u, 0, 0) = 1.5f;
    scalar(u, 0, 1) = -2.25f;
    scalar(u, 0, 2) = 0.0625f;
    const std::string bytes = saved(u);
    EXPECT_EQ(bytes, fixture("unit_scalars.rux"));

    unitptr fresh = unit("adder", {"s3"}, {"f4"}, ROOT);
    EXPECT_EQ(load(bytes, fresh), 0);
    EXPECT_EQ(scalar(fresh, 0, 0), 1.5f);
    EXPECT_EQ(scalar(fresh, 0, 1), -2.25f);
    EXPECT_EQ(scalar(fresh, 0, 2), 0.0625f);
    EXPECT_EQ(diag(), "");
}

TEST_F(DataSections, ContainerSectionsNestAndEndMarksRepeatTheirNumber) {
    unitptr net = net_tree();
    scalar(net->first, 0, 1) = 7.0f;
    scalar(net->last, 0, 0) = -3.0f;
    const std::string bytes = saved(net);
    EXPECT_EQ(bytes, fixture("container.rux"));
    EXPECT_EQ(giRuxNamesUsed, 3);

    /* A second save takes new numbers; loading does not care. */
    const std::string again = saved(net);
    EXPECT_NE(again.find("!BeginOfUnit: net#[3] {"), std::string::npos);
    EXPECT_NE(again.find("#EndOfUnit:net#[3]}DoNotEdit!#"), std::string::npos);

    unitptr fresh = net_tree();
    EXPECT_EQ(load(again, fresh), 0);
    EXPECT_EQ(scalar(fresh->first, 0, 1), 7.0f);
    EXPECT_EQ(scalar(fresh->last, 0, 0), -3.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(DataSections, SectionNameMatching) {
    struct Case {
        const char *unit_name;
        const char *section;
        int result; /* unit without a container host */
    } cases[] = {
        {"ab", "a#[3]", 0},  /* the part before "#" starts the name  */
        {"a", "ab#[3]", -2}, /* a longer section name does not fit   */
        {"layer", "other#[1]", -2},
        {"dummy_unit7", "other#[1]", 0}, /* dummy units take every section       */
        {"layer", "dummy_unit#[2]", 0},
        {"layer", "anything", 0}, /* a name without "#" fits every unit   */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unit_name) + " / " + c.section);
        ruxtest::forget_pending_section();
        unitptr u = unit("x", {"s1"}, {}, nullptr);
        name_unit(u, c.unit_name);
        const std::string file =
            std::string("\n\n!BeginOfUnit: ") + c.section +
            " {\n\nFormat=RUX5 Flags: 0\n\n1 ifields of dim: s1\nvalues:\ninp_0:\n"
            "    4.0 \n0 ofields\n\n#EndOfUnit:" +
            c.section + "}DoNotEdit!#\n";
        Bytes in(file);
        EXPECT_EQ(load_unit(in.fp(), u), c.result);
        EXPECT_EQ(scalar(u, 0, 0), c.result == 0 ? 4.0f : 0.0f);
        if (c.result == -2) {
            EXPECT_STREQ(rux_actual_load_section(), c.section); /* kept pending */
        }
        remove_unit(u);
    }
}

/* A refused section stays pending for its own stream only: a good file
 * opened after the refused one is closed may get the same stream address,
 * and must load, whether the old stream was closed through the library or
 * not. */
TEST_F(DataSections, FileOpenedAfterARefusedOneLoads) {
    ruxtest::TempDir dir;
    auto section = [](const char *name) {
        return std::string("!BeginOfUnit: ") + name +
               " {\nFormat=RUX5 Flags: 0\n1 ifields of dim: s1\nvalues:\ninp_0:\n    4.0 \n"
               "0 ofields\n#EndOfUnit:" +
               name + "}DoNotEdit!#\n";
    };
    const std::string bad = dir.write("bad.rux", section("other#[1]"));
    const std::string good = dir.write("good.rux", section("layer#[1]"));
    for (bool through_library : {true, false}) {
        SCOPED_TRACE(through_library ? "rux_fclose" : "fclose");
        unitptr u = unit("layer", {"s1"}, {}, nullptr);
        FILE *fp = rux_fopen(bad.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(load_unit(fp, u), -2);
        EXPECT_STREQ(rux_actual_load_section(), "other#[1]");
        if (through_library)
            rux_fclose(fp);
        else
            fclose(fp);
        fp = rux_fopen(good.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(load_unit(fp, u), 0);
        EXPECT_EQ(scalar(u, 0, 0), 4.0f);
        rux_fclose(fp);
        remove_unit(u);
    }
}

TEST_F(DataSections, BeginMarkLayoutsAndNameSpellings) {
    struct Case {
        const char *begin;
        const char *pending;
    } cases[] = {
        {"!BeginOfUnit: a#[1] {", "a#[1]"},
        {"!BgnOfUnit: a#[2]: {", "a#[2]"}, /* one trailing ":" is dropped       */
        {"====== a#[3] x", "a#[3]"},
        {"------ a#[4]: old", "a#[4]"}, /* first layout: last character lost */
        {"------ a#[5]", "a#[5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.begin);
        ruxtest::forget_pending_section();
        /* A unit of another name leaves the section pending. */
        unitptr u = unit("zz", {"s1"}, {}, nullptr);
        Bytes in(std::string("garbage line\n#EndOfUnit:q}DoNotEdit!#\n") + c.begin + "\n");
        EXPECT_EQ(load_unit(in.fp(), u), -2);
        EXPECT_STREQ(rux_actual_load_section(), c.pending);
        remove_unit(u);
    }
}

TEST_F(DataSections, FirstLayoutLoads) {
    unitptr u = unit("olden", {"s2"}, {"s3"}, ROOT);
    EXPECT_EQ(load(fixture("first_layout.rux"), u), 0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(*static_cast<float *>(u->out[0]->p[j]->adr), 1.5f + j);
    EXPECT_EQ(diag(), "");
}

TEST_F(DataSections, LaterSiblingTakesASectionThatAnEarlierOneSkipped) {
    unitptr net = net_tree();
    scalar(net->last, 0, 0) = 9.0f;
    const std::string bytes = saved(net);
    /* Drop the section of layer_a: gain#x takes its own; layer_b too. */
    unitptr fresh = net_tree();
    const size_t from = bytes.find("\n\n!BeginOfUnit: layer_a");
    const size_t to = bytes.find("}DoNotEdit!#\n", from) + 13;
    std::string cut = bytes;
    cut.erase(from, to - from);
    EXPECT_EQ(load(cut, fresh), 0);
    EXPECT_EQ(scalar(fresh->last, 0, 0), 9.0f);
    EXPECT_NE(diag().find("name of unit \"layer_a\" differs from section \"gain#x\""),
              std::string::npos);
}

/* A kind whose data hold the section of a unit of its own (no subunit)
 * and end with a comment line: that unit takes the section after the
 * kind's data, not the kind's own, and the comment skip that passes over
 * the kind's end mark leaves the next sibling's section in place. */
TEST_F(DataSections, SlotLoadingAUnitOfItsOwnLeavesTheNextSectionInPlace) {
    struct Tree {
        unitptr net, holder, inner, last;
    };
    auto tree = [] {
        Tree t;
        t.net = container("net", ROOT);
        t.holder = unit("holder", {"s1"}, {}, t.net);
        t.inner = unit("inner", {"s1"}, {}, container("store", ROOT));
        t.last = unit("layer_b", {"s1"}, {}, t.net);
        v_put(t.holder, sizeof t.inner, &t.inner);
        t.holder->save = [](FILE *fp, unitptr h) {
            ivwrite(fp, FFMT, h);
            const int r = save_unit(fp, *static_cast<unitptr *>(h->vq->data));
            fprintf(fp, "\n# end of holder\n");
            return r;
        };
        t.holder->load = [](FILE *fp, unitptr h) {
            if (ivread(fp, FFMT, h) < 0) return -1;
            const int r = load_unit(fp, *static_cast<unitptr *>(h->vq->data));
            skip_comments(fp, '#');
            return r;
        };
        return t;
    };
    const Tree saved_tree = tree();
    scalar(saved_tree.holder, 0, 0) = 1.0f;
    scalar(saved_tree.inner, 0, 0) = 2.0f;
    scalar(saved_tree.last, 0, 0) = 3.0f;
    const std::string bytes = saved(saved_tree.net);
    const Tree fresh = tree();
    EXPECT_EQ(load(bytes, fresh.net), 0);
    EXPECT_EQ(scalar(fresh.holder, 0, 0), 1.0f);
    EXPECT_EQ(scalar(fresh.inner, 0, 0), 2.0f);
    EXPECT_EQ(scalar(fresh.last, 0, 0), 3.0f);
    EXPECT_EQ(diag(), "") << bytes;
}

TEST_F(DataSections, UnknownSubunitSectionIsSkipped) {
    unitptr net = net_tree();
    scalar(net->last, 0, 0) = 5.0f;
    std::string bytes = saved(net);
    const std::string stranger =
        "\n\n!BeginOfUnit: stranger#[77] {\nwhatever it holds\n"
        "\n\n!BeginOfUnit: inner#[78] {\n\n#EndOfUnit:inner#[78]}DoNotEdit!#\n"
        "\n#EndOfUnit:stranger#[77]}DoNotEdit!#\n";
    bytes.insert(bytes.rfind("\n#EndOfUnit:net"), stranger);
    unitptr fresh = net_tree();
    Bytes in(bytes + "\n\n!BeginOfUnit: next#[9] {\n");
    EXPECT_EQ(load_unit(in.fp(), fresh), 0);
    EXPECT_EQ(scalar(fresh->last, 0, 0), 5.0f);
    EXPECT_STREQ(rux_actual_load_section(), ""); /* nothing read past the end mark */
}

TEST_F(DataSections, MissingLastSubunitSection) {
    unitptr net = net_tree();
    std::string bytes = saved(net);
    const size_t from = bytes.find("\n\n!BeginOfUnit: layer_b");
    const size_t to = bytes.find("}DoNotEdit!#\n", from) + 13;
    bytes.erase(from, to - from);
    const std::string next =
        "\n\n!BeginOfUnit: later#[50] {\n\n#EndOfUnit:later#[50]}DoNotEdit!#\n";

    /* Under a container the subunit reads on, skips itself and the
     * container's own end mark is gone: end of file. */
    unitptr fresh = net_tree();
    EXPECT_EQ(load(bytes + next, fresh), -1);
    EXPECT_NE(diag().find("name of unit \"layer_b\" differs from section \"later#[50]\""),
              std::string::npos);
    EXPECT_NE(diag().find("EOF while trying to find end of section \"net#[0]\""),
              std::string::npos);

    /* Under a primitive host the subunit refuses and the host ends cleanly,
     * leaving the next section pending. */
    ruxtest::forget_pending_section();
    clear_diag();
    unitptr host = net_tree();
    host->flags |= UNIT_PRIMITIVE;
    Bytes in(bytes + next);
    EXPECT_EQ(load_unit(in.fp(), host), 0);
    EXPECT_STREQ(rux_actual_load_section(), "later#[50]");
}

TEST_F(DataSections, OwnDataSkipAndRawSectionText) {
    unitptr net = net_tree();
    scalar(net->first, 0, 0) = 2.0f;
    std::string bytes = saved(net);
    bytes += saved(net);
    Bytes in(bytes);
    unitptr fresh = net_tree();
    /* Own data only: the subunit sections stay for the caller. */
    EXPECT_EQ(load_container(in.fp(), fresh), 0);
    EXPECT_STREQ(rux_actual_load_section(), "layer_a#[1]");
    EXPECT_EQ(load_unit(in.fp(), fresh->first), 0);
    EXPECT_EQ(scalar(fresh->first, 0, 0), 2.0f);
    /* A skip passes over the whole first copy, nested sections and all; the
     * raw text of the second copy up to the end mark of layer_a follows. */
    clear_diag();
    ruxtest::forget_pending_section();
    Bytes again(bytes);
    EXPECT_EQ(rux_skip_data_section(again.fp(), fresh), 0);
    char *rest = rux_read_until_endmark(again.fp(), "layer_a#[4]");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest).find("\n!BeginOfUnit: net#[3] {\n"), 1u);
    EXPECT_NE(std::string(rest).find("1 ifields of dim: s2\nvalues:\ninp_0:\n"), std::string::npos);
    free(rest);
    EXPECT_EQ(rux_read_until_endmark(again.fp(), "nothing#[0]"), nullptr);
    EXPECT_EQ(diag(), "");
}

TEST_F(DataSections, CommentsBeforeContentsAreSkipped) {
    unitptr u = unit("adder", {"s3"}, {"f4"}, ROOT);
    std::string bytes = fixture("unit_scalars.rux");
    bytes.insert(bytes.find("Format="), "# a note\n   # another\n");
    EXPECT_EQ(load(bytes, u), 0);
    EXPECT_EQ(scalar(u, 0, 1), -2.25f);
}

TEST_F(DataSections, DisabledUnitWritesAndReadsNothing) {
    unitptr u = unit("adder", {"s3"}, {"f4"}, ROOT);
    u->flags |= UNIT_DISABLED;
    int result = -9;
    EXPECT_EQ(saved(u, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(load(fixture("unit_scalars.rux"), u), 0);
    EXPECT_EQ(scalar(u, 0, 0), 0.0f);
}

int failing_save(FILE *, unitptr) { return -7; }

TEST_F(DataSections, FailingSaveSlotOfSubunitIsReturned) {
    unitptr net = net_tree();
    net->first->succ->save = failing_save;
    int result = 0;
    const std::string bytes = saved(net, &result);
    EXPECT_EQ(result, -7);
    EXPECT_NE(diag().find("subunit gain#x: return value (-7)\n indicates error condition!"),
              std::string::npos);
    EXPECT_EQ(bytes.find("#EndOfUnit:net"), std::string::npos);
}

/* Hostile input: every case ends with a negative result and a report,
 * never with a crash, a hang or an allocation sized by the file. */
TEST_F(DataSections, HostileInputGivesCleanFailure) {
    const std::string head = "\n\n!BeginOfUnit: adder#[0] {\n\nFormat=RUX5 Flags: 0\n\n";
    const std::string tail = "\n#EndOfUnit:adder#[0]}DoNotEdit!#\n";
    std::string many = head + "300 ifields of dim:";
    for (int k = 0; k < 300; ++k) many += " s1";
    struct Case {
        const char *what;
        std::string bytes;
        int result;
        const char *report;
    } cases[] = {
        {"huge text length",
         head + "1 ifields of dim: t20\nvalues:\ninp_0:\n99999999999 {\"a\"}\n" + tail, -1,
         "illegal text length!"},
        {"text longer than the file",
         head + "1 ifields of dim: t20\nvalues:\ninp_0:\n200000000 {\"a\"}\n", -1,
         "unexpected end of file!"},
        {"long section name", "\n\n!BeginOfUnit: " + std::string(10000, 'a') + "#[0] {\n" + tail,
         -2, "begin mark without a section name"},
        {"name just over the limit", "!BeginOfUnit: " + std::string(200, 'a') + " {\n", -2,
         "begin mark without a section name"},
        {"300 input fields", many + tail, -1, "error in file header!"},
        {"1 MB format word", head + "1 ifields of dim: s" + std::string(1 << 20, '1') + tail, -1,
         "error in file header!"},
        {"1 MB value word",
         head + "1 ifields of dim: s1\nvalues:\ninp_0:\n" + std::string(1 << 20, '7') + tail, -1,
         "value word too long!"},
        {"no end mark",
         head + "1 ifields of dim: s3\nvalues:\ninp_0:\n 1 2 3\n1 ofields of dim: f4\n", -1,
         "EOF while loading data section \"adder#[0]\""},
        {"end inside the values", head + "1 ifields of dim: s3\nvalues:\ninp_0:\n 1 2", -1,
         "unexpected end of file!"},
        {"wrong fields word", head + "1 ofields of dim: s3" + tail, -1,
         "data file incompatible with specified unit!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ruxtest::forget_pending_section();
        clear_diag();
        unitptr u = unit("adder", {"s3"}, {"f4"}, nullptr);
        EXPECT_EQ(load(c.bytes, u), c.result);
        EXPECT_NE(diag().find(c.report), std::string::npos) << diag();
        remove_unit(u);
    }
}

TEST_F(DataSections, MegabyteLinesBetweenSectionsArePassedOver) {
    unitptr u = unit("adder", {"s3"}, {"f4"}, ROOT);
    /* The mark inside the long line is not at the start of a piece. */
    const std::string junk = std::string((1 << 20) + 7, 'x') + "!BeginOfUnit: fake#[1] {\n";
    EXPECT_EQ(load(junk + fixture("unit_scalars.rux"), u), 0);
    EXPECT_EQ(scalar(u, 0, 2), 0.0625f);
}

TEST_F(DataSections, EveryTruncationFailsCleanly) {
    const std::string bytes = fixture("container.rux");
    /* An end mark counts from its name on: "}DoNotEdit!#" may be lost. */
    const size_t complete = bytes.rfind("net#[0]") + 7;
    for (size_t n = 0; n <= bytes.size(); ++n) {
        ruxtest::forget_pending_section();
        unitptr fresh = net_tree();
        const int r = load(bytes.substr(0, n), fresh);
        if (n < complete)
            EXPECT_LT(r, 0) << "prefix of " << n << " bytes";
        else
            EXPECT_EQ(r, 0) << "prefix of " << n << " bytes";
        remove_unit(fresh);
    }
}

} // namespace

TEST_F(DataSections, SectionNameInAReportIsShownAsWritten) {
    /* A "%d" in a name is text, not a place for the message's number. */
    unitptr u = unit("a%db", {"s1"}, {}, nullptr);
    const std::string bytes =
        "\n\n!BeginOfUnit: a%db#[0] {\n\nFormat=RUX5 Flags: 0\n\n1 ifields of dim: s1\n"
        "values:\ninp_0:\n   word\n0 ofields\n\n#EndOfUnit:a%db#[0]}DoNotEdit!#\n";
    EXPECT_EQ(load(bytes, u), 0);
    EXPECT_NE(diag().find("illegal token (read as 0)!\n  Line #6 of file section a%db#[0]\n"),
              std::string::npos)
        << diag();
    remove_unit(u);
}

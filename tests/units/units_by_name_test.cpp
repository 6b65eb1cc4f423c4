/* find_unit_by_name and use_named_unit: depth, paths, thread boxes, index lists, renamed and lost targets. */
#include <cstring>
#include <string>
#include <vector>

#include "units/units_internal.h"
#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Targets made by adder() are placed in small trees, and references to them are run by name.
// Executing a reference finds the target, copies the mapped input fields into it, runs it and
// copies the mapped outputs back. The index lists passed at creation decide which field goes
// where. The log shows which target ran, the output values show which inputs arrived, and the
// diagnostics show what was refused or could not be matched.
class UnitsByName : public UnitsTest {
protected:
    /* A primitive named name with n_in scalar input fields and one output:
     * exec writes in0 + 10 * in1 + ... into the output and logs its name. */
    static unitptr adder(const char *name, int n_in, unitptr host) {
        // A dimension list starts with its count: two inputs give {2, 1, 1}, and the output list
        // {1, 1} is one scalar field.
        std::vector<int> in(static_cast<size_t>(n_in) + 1, 1), out = {1, 1};
        in[0] = n_in;
        unitptr u = primitive_unit1(in.data(), out.data(), host);
        name_unit(u, name);
        u->exec = [](unitptr t) {
            float sum = 0.0f, weight = 1.0f;
            // The weights keep the inputs apart as decimal digits: 3 and 5 give 3 + 50 = 53, while
            // swapped inputs would give 35.
            for (int i = 0; i < t->ninp; ++i, weight *= 10.0f)
                sum += weight * *static_cast<float *>(t->inp[i]->p[0]->adr);
            out0(t) = sum;
            log().push_back(t->name);
            return 0;
        };
        return u;
    }
    static float &inp(unitptr u, int i) { return *static_cast<float *>(u->inp[i]->p[0]->adr); }
};

TEST_F(UnitsByName, LookupFollowsDepthPathsAndStopsAtThreadBoxes) {
    /* ROOT { r, O { o, a, a { b }, C { c }, B (thread box) { s } } } */
    unitptr r = probe("r", ROOT);
    unitptr o_box = container(ROOT);
    name_unit(o_box, "O");
    unitptr o = probe("o", o_box);
    unitptr a1 = container(o_box);
    name_unit(a1, "a");
    unitptr a2 = container(o_box);
    name_unit(a2, "a");
    unitptr b = probe("b", a2);
    unitptr c_box = container(o_box);
    name_unit(c_box, "C");
    unitptr c = probe("c", c_box);
    unitptr box = thread_box(0, nullptr, 0, nullptr, o_box);
    name_unit(box, "B");
    unitptr s = probe("s", box);
    unitptr inner = container(box);
    // At 25 characters this part of the path is longer than a unit name can be, so it must match
    // nothing, not even the containers named a.
    const std::string long_first(25, 'a');

    struct Case {
        const char *name;
        unitptr start;
        int depth;
        unitptr found;
    };
    // Depth 0 searches only the start container, each further level adds one host, and -1 goes up
    // without a limit. Of two units with the same name the first is found, but "a:b" goes on to
    // the second a, since the first has no b. Nothing is found from inside the thread box, nor
    // through it by a path.
    const Case cases[] = {
        {"c", c_box, 0, c},        {"o", c_box, 0, nullptr},   {"o", c_box, 1, o},
        {"r", c_box, 1, nullptr},  {"r", c_box, 2, r},         {"r", c_box, -1, r},
        {"a", c_box, 1, a1},       {"a:b", c_box, -1, b},      {"O:C:c", c_box, -1, c},
        {"C:c", o_box, 0, c},      {"C:x", o_box, 0, nullptr}, {"s", box, -1, nullptr},
        {"s", inner, -1, nullptr}, {"B:s", o_box, 0, nullptr}, {"c", nullptr, -1, nullptr},
        {"", c_box, -1, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.name) + " depth " + std::to_string(k.depth));
        EXPECT_EQ(find_unit_by_name(k.name, k.start, k.depth), k.found);
    }
    EXPECT_EQ(find_unit_by_name(nullptr, c_box, -1), nullptr);
    EXPECT_EQ(find_unit_by_name((long_first + ":b").c_str(), o_box, 0), nullptr);
    (void)s;
}

TEST_F(UnitsByName, LastFieldIndexAndOutputsCopiedBack) {
    unitptr c = container();
    unitptr t = adder("T", 2, c);
    int in_dims[] = {1, 1}, out_dims[] = {1, 1};
    // Index -1 means the last field, here field 1 of T.
    int in_index[] = {1, -1}, out_index[] = {1, 0};
    unitptr n = use_named_unit("T", in_dims, in_index, out_dims, out_index, c);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(rux_is_use_named_unit(n));
    EXPECT_TRUE(n->flags & UNIT_THREAD_SAFE);
    EXPECT_EQ(std::string(n->name).rfind("use_named_unit", 0), 0u);
    // T's first input has no counterpart in the reference, so the value set here must survive the
    // run and enter the sum.
    inp(t, 0) = 3.0f;
    inp(n, 0) = 5.0f;
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_EQ(inp(t, 1), 5.0f);
    EXPECT_EQ(inp(t, 0), 3.0f);
    EXPECT_EQ(out0(n), 53.0f);
    EXPECT_EQ(diag(), "");
}

/* The editor's forms pass {0, f1, ..., fk}: a zero count still maps every
 * field, where a positive count maps only that many and the rest by
 * position. */
TEST_F(UnitsByName, ZeroCountedIndexListMapsEveryField) {
    unitptr c = container();
    unitptr t = adder("T", 2, c);
    int in_dims[] = {2, 1, 1}, out_dims[] = {1, 1};
    struct Case {
        int count;
        float t0, t1;
    };
    // With count 0 the list {1, 0} swaps the fields: 5 goes to input 1 and 7 to input 0. With
    // count 1 only the first entry is used, so 5 goes to input 1, then the second field follows by
    // position and overwrites it with 7.
    for (const Case &k : {Case{0, 7.0f, 5.0f}, Case{1, 0.0f, 7.0f}}) {
        SCOPED_TRACE(k.count);
        int in_index[] = {k.count, 1, 0}, out_index[] = {0, 0};
        unitptr n = use_named_unit("T", in_dims, in_index, out_dims, out_index, c);
        ASSERT_NE(n, nullptr);
        // Cleared so that values from the previous row cannot pass for copied ones.
        inp(t, 0) = inp(t, 1) = 0.0f;
        inp(n, 0) = 5.0f;
        inp(n, 1) = 7.0f;
        EXPECT_EQ(exec_unit(n), 0);
        EXPECT_EQ(inp(t, 0), k.t0);
        EXPECT_EQ(inp(t, 1), k.t1);
        remove_unit(n);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(UnitsByName, RenamedTargetIsLookedUpAgainAndALostOneReported) {
    unitptr c = container();
    unitptr t = adder("T", 1, c);
    int dims[] = {1, 1}, index[] = {1, 0};
    unitptr n = use_named_unit("T", dims, index, dims, index, c);
    in0(n) = 2.0f;
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_EQ(calls(), "T");

    // The reference has already run with t as its target, yet it must not keep to it after the
    // name has changed; the new unit named T takes its place.
    name_unit(t, "U");
    unitptr t2 = adder("T", 1, c);
    log().clear();
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_EQ(runs(t2), 1);
    EXPECT_EQ(runs(t), 0);

    name_unit(t2, "V");
    log().clear();
    // A lost target is only reported: the result stays 0, so the host's walk is not stopped by it.
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_EQ(calls(), "");
    EXPECT_NE(diag().find("exec(use_named_unit)"), std::string::npos);
    EXPECT_NE(diag().find("cannot find referenced unit \"T\"!"), std::string::npos);
}

TEST_F(UnitsByName, SelfReferenceIsRefusedInEveryMode) {
    unitptr c = container();
    int dims[] = {1, 1}, index[] = {1, 0};
    unitptr n = use_named_unit("me", dims, index, dims, index, c);
    // The name is given after creation, so the reference turns into a self-reference only now and
    // has to be caught when it is used.
    name_unit(n, "me");
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_NE(diag().find("illegal attempt of recursive self-call (ignored)!"), std::string::npos);
    clear_diag();
    // Control calls take another way in than exec and must refuse the self-call too.
    EXPECT_EQ(rux::relay_named_unit(n, rux::Relay::kCtrl, INIT), 0);
    EXPECT_NE(diag().find("recursive self-call"), std::string::npos);
}

/* A reference to one of its own containers would run that container, and
 * so itself, without end. */
TEST_F(UnitsByName, AContainerOfTheReferenceIsRefusedNamingBoth) {
    unitptr outer = container();
    name_unit(outer, "outer");
    unitptr inner = void_unit(0, 0, outer);
    name_unit(inner, "inner");
    int dims[] = {0}, index[] = {0};
    for (const char *target : {"inner", "outer", "outer:inner"}) {
        SCOPED_TRACE(target);
        clear_diag();
        unitptr n = use_named_unit(target, dims, index, dims, index, inner);
        ASSERT_NE(n, nullptr);
        // Named only after creation, so the first report cannot contain "loop"; the one from the
        // run does.
        name_unit(n, "loop");
        EXPECT_NE(diag().find("(in \"use_named_unit\"):\n referenced unit \""), std::string::npos) << diag();
        clear_diag();
        EXPECT_EQ(exec_unit(n), 0); /* returns instead of overflowing the stack */
        // For a path the report names the unit found, not the path: "outer:inner" is reported as
        // "inner".
        EXPECT_NE(diag().find(std::string("(in \"exec(use_named_unit)\"):\n referenced unit \"") +
                              (std::strchr(target, ':') ? "inner" : target) +
                              "\" contains the referring unit \"loop\" (reference refused)!"),
                  std::string::npos)
            << diag();
        remove_unit(n);
    }
}

TEST_F(UnitsByName, FieldMismatchesWarnAndTheOtherFieldsAreStillCopied) {
    unitptr c = container();
    unitptr t = adder("T", 2, c);
    // Three input fields of 3, 1 and 1 pins are mapped to 0, 7 and 1. The first differs in size
    // from its counterpart, the second has none, and only the third fits.
    int in_dims[] = {3, 3, 1, 1}, in_index[] = {3, 0, 7, 1};
    int out_dims[] = {1, 1}, out_index[] = {1, -2};
    unitptr n = use_named_unit("T", in_dims, in_index, out_dims, out_index, c);
    inp(n, 2) = 4.0f;
    // A value the adder would not produce here, so an output written by mistake would be noticed.
    out0(n) = -1.0f;
    EXPECT_EQ(exec_unit(n), 0);
    EXPECT_EQ(inp(t, 1), 4.0f);
    EXPECT_EQ(out0(n), -1.0f); /* output index -2 has no counterpart */
    for (const char *text :
         {" input field 0 (fmt=s3): cannot match to counterpart!\n (field 0, fmt=s1 in referenced "
          "unit T)",
          " input field 1: no counterpart 7 in referenced unit T!",
          " output field 0: no counterpart -2 in referenced unit T!"}) {
        EXPECT_NE(diag().find(text), std::string::npos) << text << "\n" << diag();
    }
}

TEST_F(UnitsByName, IllegalNamesAreRefused) {
    int dims[] = {1, 1}, index[] = {1, 0};
    // The cast gives the list a single element type, which a bare nullptr beside string literals
    // would not allow.
    for (const char *name : {static_cast<const char *>(nullptr), "", "   ", "a#b"}) {
        clear_diag();
        EXPECT_EQ(use_named_unit(name, dims, index, dims, index, ROOT), nullptr);
        EXPECT_EQ(use_named_unit1(name, 0, nullptr, nullptr, 0, nullptr, nullptr, ROOT), nullptr);
        EXPECT_NE(diag().find("illegal name!"), std::string::npos);
        EXPECT_NE(diag().find("use_named_unit1"), std::string::npos);
    }
}

TEST_F(UnitsByName, IteratorTargetDrivesTheOperandsOncePerState) {
    counting_iterator_class();
    unitptr c = container();
    const char *out_types[] = {"s"};
    unitptr n = use_named_unit1("cls:it", 0, nullptr, nullptr, 1, out_types, nullptr, c);
    ASSERT_NE(n, nullptr);
    // An iterator as target gives the reference one operand, which is the unit created next, P.
    EXPECT_EQ(n->nops, 1);
    unitptr p = probe("P", c);
    std::vector<float> seen;
    on_exec(p, [&](unitptr) {
        // The output is read at each run of P, so the list records the iterator's state at that
        // moment as well as the number of runs.
        seen.push_back(out0(n));
        return 0;
    });
    EXPECT_EQ(exec_unit(c), 0);
    /* Three states, and the host's own walk passed over the operand. */
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

} // namespace

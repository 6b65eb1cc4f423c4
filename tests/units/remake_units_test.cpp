/* remake_unit: format entries and directives, operand references, rebuilds on changed inputs, refusals, save and load, argument lists. */
#include <cstdio>
#include <string>
#include <vector>

#include "units_fixture.h"

extern "C" {
// Exercises a unit that rebuilds another unit, its operand, when its own inputs change. A format
// string declares the input fields and directives, a signature string says which fields feed the
// constructor's arguments, and exec_unit() finds the operand, calls the constructor and puts the
// new unit in the old one's place. The tests observe this through the unit's internal record, the
// neighbours in the container and a counter raised by the test constructor. Refusals must leave
// the old operand where it was.
extern int giWrapperInt;
extern double gdWrapperDouble;
extern char *gpcWrapperText;
// Needs C linkage to be found under its plain name. It leaves the arguments it read in the three
// globals above, where the last part of the argument-list test looks at them.
unitptr remake_test_wrapper(unitptr u);
}

namespace {

using ruxtest::UnitsTest;

class RemakeUnits : public UnitsTest {
protected:
    bool has_diagnostic(const std::string &text) const {
        return diag().find(text) != std::string::npos;
    }
    // The unit's queue data holds a pointer to the record, not the record itself, hence the double
    // indirection.
    static remake_data *record(unitptr u) { return *static_cast<remake_data **>(u->vq->data); }
    // Constructors are plain function pointers and cannot carry state, so the count of rebuilds
    // lives in a function-local static that SetUp() clears.
    static int &made() {
        static int n = 0;
        return n;
    }
    /* A constructor making one scalar in and out, like the operand. */
    static unitptr same_interface(unitptr u) {
        // Counted before the unit is made, so made() tells how often the constructor was called.
        // The new unit goes into the container of the remake unit, which need not be the
        // operand's.
        ++made();
        return primitive_unit(1, 1, 1, 1, rux_host_of(u));
    }
    // Succeeds but makes a unit without the operand's fields, so the failure comes at the
    // replacement; failing() below fails one step earlier, at construction.
    static unitptr other_interface(unitptr u) { return primitive_unit(0, 0, rux_host_of(u)); }
    static unitptr failing(unitptr) { return nullptr; }
    void SetUp() override {
        UnitsTest::SetUp();
        made() = 0;
    }
};

TEST_F(RemakeUnits, FormatDeclaresFieldsCodesAndDirectives) {
    unitptr u = remake_unit("%1=3.5 %2=\"a b\" %NEWNAME foo %SAVE", same_interface,
                            rux_wrap_args_of(nullptr), ROOT);
    ASSERT_NE(u, nullptr);
    // Two entries give three input fields, the third a scalar, as the types "sts" below show. The
    // directives add no field.
    ASSERT_EQ(u->ninp, 3);
    EXPECT_EQ(u->nout, 0);
    EXPECT_EQ(*static_cast<float *>(u->inp[0]->p[0]->adr), 3.5f);
    EXPECT_STREQ(static_cast<char *>(u->inp[1]->p[0]->adr), "a b");
    EXPECT_EQ(t_of_p(u->inp[1]->p[0]), 't');
    EXPECT_EQ(*u->ctl, 1.0f);
    remake_data *r = record(u);
    EXPECT_EQ(r->iEntries, 2);
    EXPECT_EQ(r->iNumeric, 1);
    EXPECT_EQ(r->iTexts, 1);
    // A code is twice the target number plus the optional flag: %1 gives 2, %2 gives 4, and %3:1
    // in the table below gives 3 * 2 + 1 = 7.
    EXPECT_EQ(r->piCodes[0], 2);
    EXPECT_EQ(r->piCodes[1], 4);
    EXPECT_STREQ(r->pcTypes, "sts");
    EXPECT_STREQ(r->pcNewName, "foo");
    EXPECT_EQ(u->save, save_remake_unit);
    EXPECT_EQ(u->load, load_remake_unit);
    EXPECT_EQ(std::string(u->name).rfind("remake_unit", 0), 0u) << u->name;

    struct Case {
        const char *format;
        std::vector<int> codes;
        // Null means that the format must pass without a warning.
        const char *warning;
    } cases[] = {
        {"%3:1=7", {7}, nullptr},
        {"%3:2=7",
         {},
         "illegal argument value 2 (only 0/1 are legal) in format token:\n   \">>>=7\""},
        {"%3:1:0=7", {}, "unexpected argument parameter in format token:\n   \">>>=7\""},
        {"%=1 %=2 %-2=x %=y", {2, 6, -4, -4}, nullptr},
        {"%USEUNIT a %USEUNIT b", {}, "ignored repeated occurrence of USEUNIT  directive!"},
        {"%1=\"q\\\"x\" %2= %3=abc", {2, 4, 6}, nullptr},
    };
    for (const Case &c : cases) {
        clear_diag();
        unitptr v = remake_unit(c.format, same_interface, nullptr, ROOT);
        ASSERT_NE(v, nullptr) << c.format;
        remake_data *rv = record(v);
        // A token with a bad parameter is dropped with a warning and leaves no code, yet the unit
        // is still made.
        EXPECT_EQ(std::vector<int>(rv->piCodes, rv->piCodes + rv->iEntries), c.codes) << c.format;
        if (c.warning != nullptr) {
            EXPECT_TRUE(has_diagnostic(c.warning)) << c.format << "\n" << diag();
        } else {
            EXPECT_EQ(WARNINGS_FOUND, 0) << c.format << "\n" << diag();
        }
        // The counter has to be back at 0 for the next case that expects no warning.
        WARNINGS_FOUND = 0;
    }
    unitptr v =
        remake_unit("%USEUNIT a %USEUNIT b %1=\"q\\\"x\" %2= %3=abc %PRESERVE x,y %PRESERVE z",
                    same_interface, nullptr, ROOT);
    // The first USEUNIT wins; PRESERVE directives add up instead, here 2 + 1 = 3 names.
    EXPECT_STREQ(record(v)->pcUseUnit, "a");
    // The backslash keeps the quote from ending the text and stays in the stored value.
    EXPECT_STREQ(static_cast<char *>(v->inp[0]->p[0]->adr), "q\\\"x");
    EXPECT_STREQ(static_cast<char *>(v->inp[1]->p[0]->adr), "");
    EXPECT_STREQ(static_cast<char *>(v->inp[2]->p[0]->adr), "abc");
    ASSERT_EQ(record(v)->iPreserve, 3);
    EXPECT_STREQ(record(v)->ppcPreserve[2], "z");
}

TEST_F(RemakeUnits, ConstructionRefusals) {
    EXPECT_EQ(remake_unit("%1=1", nullptr, nullptr, ROOT), nullptr);
    EXPECT_TRUE(has_diagnostic("illegal argument 2 (must not be NULL!)"));
    EXPECT_EQ(remake_unit("%1=1", same_interface, nullptr, nullptr), nullptr);
    EXPECT_TRUE(has_diagnostic("argument 1 has improper value!"));
    // Neither refused call may leave a half-built unit behind in ROOT.
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(RemakeUnits, ReferencesNameTheOperand) {
    /* P { R, S1 { a, b }, S2, S3 } Q */
    unitptr p = container();
    // Made right after P, so Q is P's successor, which is what "^" has to find.
    unitptr q = probe("Q", ROOT);
    unitptr r = remake_unit("", same_interface, nullptr, p);
    unitptr s1 = container(p);
    unitptr a = probe("a", s1);
    probe("b", s1);
    unitptr s2 = probe("S2", p);
    unitptr s3 = probe("S3", p);
    // A reference starts at the successor of R, so no reference means S1. One > moves on to S2 and
    // two to S3, while a third runs out of units. A ^ takes the successor of the host instead, and
    // a colon looks inside the unit reached so far: ":a" is found in S1, but S3 has no subunits
    // for ">>:b".
    struct Case {
        const char *reference;
        unitptr operand;
        const char *warning;
    } cases[] = {
        {nullptr, s1, nullptr},
        {"", s1, nullptr},
        {">", s2, nullptr},
        {">>", s3, nullptr},
        {"^", q, nullptr},
        {":a", a, nullptr},
        {"S2", s2, nullptr},
        {">>>", nullptr, "cannot resolve reference \">>>\" (no further successor unit)"},
        {"^^^^", nullptr, "cannot resolve reference \"^^^^\" (no further host unit)"},
        {">>:b", nullptr, "cannot resolve reference \">>:b\" (no subunit)"},
        {"nowhere", nullptr, "cannot resolve reference \"nowhere\"\n"},
    };
    for (const Case &c : cases) {
        clear_diag();
        EXPECT_EQ(rux_find_remake_operand(c.reference, r), c.operand)
            << (c.reference ? c.reference : "(null)");
        if (c.warning != nullptr) {
            EXPECT_TRUE(has_diagnostic(c.warning)) << diag();
        }
    }
}

TEST_F(RemakeUnits, RebuildsOnlyWhenAnInputChanges) {
    /* P { R, O, reader } with reader joined to O's output. */
    unitptr p = container();
    // "i0t1" passes field 0 as an int and field 1 as a text, in that order.
    unitptr r =
        remake_unit("%0=2 %1=\"x\" %NEWNAME made", same_interface, rux_wrap_args_of("i0t1"), p);
    name_unit(r, "rm");
    unitptr o = primitive_unit(1, 1, 1, 1, p);
    unitptr reader = primitive_unit(1, 1, 0, p);
    // Gives the operand a consumer, so the test can see that the replacement rewires it to the new
    // unit's output.
    ASSERT_EQ(join_pq(reader->inp[0]->p[0], o->out[0]->p[0]), 1);

    exec_unit(r);
    ASSERT_EQ(made(), 1);
    unitptr n = r->succ;
    // The new unit must sit exactly where o was, directly after R and before the reader.
    ASSERT_NE(n, o);
    EXPECT_EQ(n->succ, reader);
    EXPECT_STREQ(n->name, "made");
    EXPECT_EQ(w_of(reader->inp[0]->p[0]), n->out[0]->p[0]);
    EXPECT_EQ(record(r)->pMade, n);
    // Arguments are taken from the list in signature order, with the type that the letter stands
    // for.
    rux_var_list args = rux_remake_args_of(r);
    EXPECT_EQ(rux_var_arg(args, int), 2);
    EXPECT_STREQ(rux_var_arg(args, string), "x");

    /* Unchanged inputs: only the name is given again. */
    name_unit(n, "other");
    exec_unit(r);
    EXPECT_EQ(made(), 1);
    EXPECT_STREQ(n->name, "made");

    /* A changed text or number rebuilds. */
    RuxInpStrCpy(r, 1, 0, "y");
    exec_unit(r);
    EXPECT_EQ(made(), 2);
    *static_cast<float *>(r->inp[0]->p[0]->adr) = 3.7f;
    exec_unit(r);
    EXPECT_EQ(made(), 3);
    args = rux_remake_args_of(r);
    EXPECT_EQ(rux_var_arg(args, int), 3);
    /* An "i" entry passes 3 of 3.7 but keeps 3.7: no rebuild until the
     * input changes, then one. */
    exec_unit(r);
    EXPECT_EQ(made(), 3);
    *static_cast<float *>(r->inp[0]->p[0]->adr) = 3.0f;
    exec_unit(r);
    // The second run with the same input must add nothing, so the count goes from 3 to 4 and stays
    // there.
    exec_unit(r);
    EXPECT_EQ(made(), 4);
    EXPECT_EQ(ERRORS_FOUND, 0) << diag();
}

TEST_F(RemakeUnits, PreservedUnitsOfTheOperandAreMarked) {
    unitptr p = container();
    // One directive can name several units, separated by commas. A name not found in the operand
    // is reported, and the other names still take effect.
    unitptr r = remake_unit("%1=1 %PRESERVE keep,gone", same_interface, nullptr, p);
    unitptr o = container(p);
    unitptr keep = probe("keep", o);
    unitptr other = probe("other", o);
    exec_unit(r);
    EXPECT_NE(keep->flags & UNIT_EXC_HANDLER, 0u);
    EXPECT_EQ(other->flags & UNIT_EXC_HANDLER, 0u);
    EXPECT_TRUE(has_diagnostic(" PRESERVE option: unable to find unit of name \n \"gone\" \n "));
}

TEST_F(RemakeUnits, AnOperandInAnotherContainerIsReplacedInItsPlace) {
    /* P { R -> ":a", S { a, b } } */
    unitptr p = container();
    unitptr r = remake_unit("%USEUNIT :a", same_interface, nullptr, p);
    unitptr s = container(p);
    probe("a", s);
    unitptr b = probe("b", s);
    exec_unit(r);
    ASSERT_EQ(made(), 1);
    unitptr n = record(r)->pMade;
    // same_interface() makes the unit in P, the host of R, so the replacement has to move it into
    // S and put it before b. S still being the last unit of P shows that nothing stayed behind
    // there.
    EXPECT_EQ(n->host, s);
    EXPECT_EQ(s->first, n);
    EXPECT_EQ(n->succ, b);
    EXPECT_EQ(p->last, s);
}

TEST_F(RemakeUnits, TheRemakeUnitsNamePassesToTheNewUnit) {
    unitptr p = container();
    unitptr r = remake_unit("%1=1", same_interface, nullptr, p);
    // Without a NEWNAME directive the new unit takes over this name, and R gives it up so that the
    // name does not stand for two units.
    rux_name_unit("rm", r);
    primitive_unit(1, 1, 1, 1, p);
    exec_unit(r);
    EXPECT_STREQ(r->succ->name, "rm");
    EXPECT_FALSE(rux_is_named_unit(r));
}

TEST_F(RemakeUnits, FailedRebuildsKeepTheOldOperand) {
    struct Case {
        RuxRemakeFn constructor;
        const char *error;
    } cases[] = {
        {failing,
         "(in \"exec_remake_unit\"): unable to remake operand!\n(probably illegal parameters)"},
        {other_interface,
         "(in \"exec_remake_unit\"): unable to replace current unit!\n(probably interface of new "
         "unit does "
         "not match)"},
    };
    for (const Case &c : cases) {
        clear_diag();
        unitptr p = container();
        unitptr r = remake_unit("%1=1", c.constructor, nullptr, p);
        rux_name_unit("rm", r);
        unitptr o = primitive_unit(1, 1, 1, 1, p);
        unitptr w = primitive_unit(0, 1, 1, ROOT);
        // Connects the old operand, so a failed rebuild is tried on a unit that is in use.
        ASSERT_EQ(join_pq(o->inp[0]->p[0], w->out[0]->p[0]), 1);
        exec_unit(r);
        EXPECT_TRUE(has_diagnostic(c.error)) << diag();
        EXPECT_EQ(r->succ, o);
        // A unit made but refused would have been appended after o in P.
        EXPECT_EQ(p->last, o) << "the refused unit is gone";
        // The name passes on after a successful replacement, so here R still has it.
        EXPECT_STREQ(r->name, "rm");
        EXPECT_EQ(record(r)->pMade, nullptr);
    }
}

TEST_F(RemakeUnits, SaveTextAndRebuildAfterLoad) {
    unitptr p = container();
    unitptr r = remake_unit("%1=2.5 %2=\"abc\" %SAVE", same_interface, rux_wrap_args_of("f0t1"), p);
    primitive_unit(1, 1, 1, 1, p);
    exec_unit(r);
    FILE *fp = tmpfile();
    ASSERT_EQ(save_remake_unit(fp, r), 0);
    // The position after saving is the number of bytes written, which sizes the buffer before the
    // rewind.
    std::string text(static_cast<size_t>(ftell(fp)), '\0');
    rewind(fp);
    text.resize(fread(text.data(), 1, text.size(), fp));
    EXPECT_NE(text.find("\nV0\n  2.50000000e+00\n3 {\"abc\"}\n"), std::string::npos) << text;

    /* A fresh unit of the same format takes the values and rebuilds on its
     * first exec. */
    unitptr p2 = container();
    // The defaults differ from the saved values, so 2.5 and "abc" below must come from the file.
    unitptr r2 = remake_unit("%1=0 %2=\"\" %SAVE", same_interface, rux_wrap_args_of("f0t1"), p2);
    primitive_unit(1, 1, 1, 1, p2);
    rewind(fp);
    ASSERT_EQ(load_remake_unit(fp, r2), 0) << diag();
    fclose(fp);
    // Loading also fills the remembered values, so they equal the inputs. The first exec must
    // rebuild all the same, since this unit has made nothing yet.
    EXPECT_EQ(record(r2)->pfLastNumbers[0], 2.5f);
    EXPECT_STREQ(record(r2)->ppcLastTexts[0], "abc");
    EXPECT_EQ(*static_cast<float *>(r2->inp[0]->p[0]->adr), 2.5f);
    // The exec of the first unit has already counted one call.
    made() = 0;
    exec_unit(r2);
    EXPECT_EQ(made(), 1);
}

TEST_F(RemakeUnits, ArgumentListsPackAndAGeneratedWrapperReadsThem) {
    char text[] = "hello";
    // The digits after a letter are a field number and may have several places. Slot 0 holds the
    // signature and the arguments follow from slot 1.
    rux_arg_slot *list = rux_wrap_args_of("i7f12t2", 42, 2.25, text);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0].t, "i7f12t2");
    EXPECT_EQ(list[1].i, 42);
    EXPECT_EQ(list[2].d, 2.25);
    // The text argument is stored as the caller's pointer, so the buffer must outlive the list.
    EXPECT_EQ(list[3].t, text);
    // The signature is a separate allocation and has to be freed before the array that points to
    // it.
    free(list[0].t);
    free(list);

    clear_diag();
    // The unknown letter takes no argument and no slot, so 5 and 1.5 land in slots 1 and 2.
    list = rux_wrap_args_of("iqf", 5, 1.5);
    EXPECT_TRUE(has_diagnostic("(in \"remake_args\"): illegal type char: 'q'"));
    // The report above was expected; the end of this test requires a count of 0.
    ERRORS_FOUND = 0;
    EXPECT_EQ(list[1].i, 5);
    EXPECT_EQ(list[2].d, 1.5);
    free(list[0].t);
    free(list);

    /* The C wrapper reads int, double and the field's own text. */
    unitptr p = container();
    unitptr r = remake_unit("%0=-7.9 %1=0.125 %2=\"name\"", remake_test_wrapper,
                            rux_wrap_args_of("i0f1t2"), p);
    primitive_unit(1, 1, 1, 1, p);
    exec_unit(r);
    // Conversion to int cuts toward zero, so -7.9 arrives as -7 and not -8.
    EXPECT_EQ(giWrapperInt, -7);
    EXPECT_EQ(gdWrapperDouble, 0.125);
    // Compares addresses: the wrapper receives the field's own buffer and not a copy.
    EXPECT_EQ(gpcWrapperText, static_cast<char *>(r->inp[2]->p[0]->adr));
    EXPECT_NE(r->succ, nullptr);
    EXPECT_EQ(ERRORS_FOUND, 0) << diag();
}

TEST_F(RemakeUnits, BadSignatureEntriesKeepLaterArgumentsInPlace) {
    unitptr p = container();
    unitptr r =
        remake_unit("%0=4 %1=\"t\"", same_interface, rux_wrap_args_of("i9t0i0", 1, "z", 2), p);
    primitive_unit(1, 1, 1, 1, p);
    exec_unit(r);
    // Field 9 does not exist and field 0 is a number, not a text. Both entries keep the values
    // given at creation, 1 and "z", so the valid third entry still comes third and reads 4 from
    // field 0 in place of its 2.
    EXPECT_TRUE(has_diagnostic("(in \"exec_remake\"): illegal arg type: 'i'"));
    EXPECT_TRUE(has_diagnostic("(in \"exec_remake\"): illegal arg type: 't'"));
    rux_var_list args = rux_remake_args_of(r);
    EXPECT_EQ(rux_var_arg(args, int), 1);
    EXPECT_STREQ(rux_var_arg(args, string), "z");
    EXPECT_EQ(rux_var_arg(args, int), 4);
}

TEST_F(RemakeUnits, AnOperandEnclosingTheRemakeUnitIsRefused) {
    unitptr p = container();
    rux_name_unit("outer", p);
    // The operand named here is the container that holds R, so replacing it would remove the
    // running unit as well. The refusal comes before the constructor is called, which is why
    // made() stays 0.
    unitptr r = remake_unit("%USEUNIT outer", same_interface, nullptr, p);
    exec_unit(r);
    EXPECT_EQ(made(), 0);
    EXPECT_EQ(p->self, p);
    EXPECT_TRUE(has_diagnostic("encloses the remake unit"));
}

} // namespace

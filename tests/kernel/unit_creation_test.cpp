/* Unit creation: token lists, the count form, dimension lists, type
 * strings, and every malformed list refused without a half-made unit. */
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

std::string fmt(field *f) {
    char *s = fmt_of_f(f);
    std::string out = s != nullptr ? s : "(null)";
    free(s);
    return out;
}

/* The format strings of a unit's inputs and outputs: "f10s2,t80|s1". */
std::string interface_of(unitptr u) {
    std::string out;
    for (int k = 0; k < u->ninp; ++k) out += (k ? "," : "") + fmt(u->inp[k]);
    out += "|";
    for (int k = 0; k < u->nout; ++k) out += (k ? "," : "") + fmt(u->out[k]);
    return out;
}

int count_subunits(unitptr u) {
    int n = 0;
    for (unitptr s = u->first; s != nullptr; s = s->succ) ++n;
    return n;
}

using Creation = ruxtest::RuxTest;

TEST_F(Creation, TokenListGivesTheFieldsItNames) {
    unitptr u = primitive_unit(RUX_INP, RUX_FLOAT, 10, RUX_SCALAR, 2, RUX_INP, RUX_STRING, 80,
                               RUX_OUT, 1, RUX_HOST, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(interface_of(u), "f10s2,t80|s1");
    EXPECT_EQ(u->inp[1]->dim, -80); /* one text pin: minus its capacity */
    EXPECT_EQ(u->inp[0]->dim, 3);
    for (field *f : {u->inp[0], u->inp[1], u->out[0]}) EXPECT_TRUE(f->flags & FIELD_OPEN);
    EXPECT_TRUE(u->out[0]->flags & FIELD_OUTPUT);
    EXPECT_FALSE(is_container_unit(u));
    EXPECT_EQ(u->host, ROOT);
    EXPECT_EQ(ROOT->last, u);
    EXPECT_EQ(u->exec, rux_exec0);
    EXPECT_EQ(u->remove, rux_remove0);
    EXPECT_EQ(u->flags & (UNIT_THREAD_SAFE | UNIT_EXC_HANDLER | UNIT_DISABLED), 0u);
    EXPECT_EQ(diag(), "");
}

TEST_F(Creation, TokenFormsTable) {
    struct Case {
        const char *what;
        unitptr (*make)();
        const char *interface;
    } cases[] = {
        {"short form", [] { return primitive_unit(RUX_INP, 3, -10, RUX_OUT, 2, RUX_HOST, ROOT); },
         "s3,f10|s2"},
        {"open scalar", [] { return primitive_unit(RUX_INP, RUX_SCALAR, 0, RUX_HOST, ROOT); },
         "s1|"},
        {"type without count", [] { return primitive_unit(RUX_OUT, RUX_INT, RUX_HOST, ROOT); },
         "|i0"},
        {"counts repeat type",
         [] { return primitive_unit(RUX_INP, RUX_BYTE, 2, 3, RUX_HOST, ROOT); }, "c2c3|"},
        {"negative count", [] { return primitive_unit(RUX_INP, RUX_FLOAT, -4, RUX_HOST, ROOT); },
         "f4|"},
        {"special pin", [] { return primitive_unit(RUX_INP, RUX_SPECIAL, "F", RUX_HOST, ROOT); },
         nullptr},
        {"outputs only", [] { return void_unit(RUX_OUT, 1, 1, RUX_HOST, ROOT); }, "|s1,s1"},
    };
    for (const Case &c : cases) {
        unitptr u = c.make();
        ASSERT_NE(u, nullptr) << c.what << ": " << diag();
        if (c.interface != nullptr) {
            EXPECT_EQ(interface_of(u), c.interface) << c.what;
        }
    }
    /* the open scalar is one plain pin that joins may grow */
    unitptr open = rux_successor_of(ROOT->first, 1);
    EXPECT_EQ(open->inp[0]->np, 1);
    EXPECT_FALSE(open->inp[0]->p[0]->flags & PIN_HAS_EXTENSION);
    unitptr special = rux_successor_of(ROOT->first, 5);
    EXPECT_EQ(t_of_p(special->inp[0]->p[0]), '<');
    EXPECT_NE(diag().find("illegal negative dimension (-4) replaced by abs value!"),
              std::string::npos);
}

/* Creation appends in constant time: each new unit is its host's last, and
 * a million of them stand in creation order (past 100 000 too). */
TEST_F(Creation, MillionUnitsAreAppendedInCreationOrder) {
    constexpr int kUnits = 1000000;
    unitptr host = void_unit(RUX_HOST, ROOT);
    std::vector<unitptr> made;
    made.reserve(kUnits);
    for (int k = 0; k < kUnits; ++k) {
        unitptr u = primitive_unit(0, 0, host);
        ASSERT_EQ(host->last, u) << k;
        made.push_back(u);
    }
    int k = 0;
    for (unitptr s = host->first; s != nullptr; s = s->succ, ++k) ASSERT_EQ(s, made[k]) << k;
    EXPECT_EQ(k, kUnits);
    EXPECT_EQ(host->last->pred, made[kUnits - 2]);
    EXPECT_EQ(remove_unit(host), 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(Creation, ContainerWithoutFieldsAndRunningNames) {
    unitptr a = void_unit(RUX_HOST, ROOT);
    unitptr b = void_unit(RUX_HOST, ROOT);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->ninp + a->nout, 0);
    EXPECT_TRUE(is_container_unit(a));
    EXPECT_EQ(a->exec, rux_exec_void_unit);
    int na = -1, nb = -1;
    ASSERT_EQ(sscanf(a->name, "VOID_#%d", &na), 1);
    ASSERT_EQ(sscanf(b->name, "VOID_#%d", &nb), 1);
    EXPECT_EQ(nb, na + 1);
    EXPECT_FALSE(rux_is_named_unit(a));
    unitptr p = primitive_unit(0, 0, a);
    int np = -1;
    ASSERT_EQ(sscanf(p->name, "PRIM_#%d", &np), 1);
    EXPECT_EQ(np, nb + 1);
    EXPECT_EQ(a->first, p);
}

TEST_F(Creation, CountForm) {
    unitptr u = primitive_unit(1, 3, 0, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(interface_of(u), "s3|");
    EXPECT_FALSE(u->inp[0]->flags & FIELD_OPEN);
    unitptr v = void_unit(2, 0, -4, 1, 2, ROOT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(interface_of(v), "x0,f4|s2");
    EXPECT_TRUE(v->inp[0]->flags & FIELD_OPEN);
    EXPECT_EQ(v->inp[1]->dim, -4);
}

TEST_F(Creation, DimensionListsOpenTheirZeroFields) {
    int in[] = {2, 0, -4};
    int out[] = {2, 3, 0};
    unitptr u = primitive_unit1(in, out, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(in[1], 1); /* the caller's list is changed */
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(interface_of(u), "s1,f4|s3,s1");
    EXPECT_TRUE(u->inp[0]->flags & FIELD_OPEN);
    EXPECT_FALSE(u->inp[1]->flags & FIELD_OPEN);
    EXPECT_FALSE(u->out[0]->flags & FIELD_OPEN);
    EXPECT_TRUE(u->out[1]->flags & FIELD_OPEN);
    unitptr none = void_unit1(nullptr, nullptr, ROOT);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ninp + none->nout, 0);
    int *pf = pinfield(5);
    EXPECT_EQ(pf[0], 1);
    EXPECT_EQ(pf[1], 5);
    free(pf);
    pf = pinfield(0);
    EXPECT_EQ(pf[0], 0);
    free(pf);
}

TEST_F(Creation, TokenArrays) {
    int in[] = {RUX_INP, RUX_FLOAT, 3, RUX_HOST};
    int out[] = {RUX_OUT, 2, RUX_HOST};
    unitptr joined = primitive_unit1(in, out, ROOT);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(interface_of(joined), "f3|s2");

    int whole[] = {RUX_INP, 1, RUX_OUT, RUX_STRING, 30, RUX_HOST};
    unitptr alone = void_unit1(whole, out, ROOT);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(interface_of(alone), "s1|t40");
    EXPECT_TRUE(is_container_unit(alone));

    unitptr outputs = primitive_unit1(nullptr, out, ROOT);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(interface_of(outputs), "|s2");
}

TEST_F(Creation, TypeStrings) {
    unitptr u = primitive_unit2(2, "s2-f10", "!t", 1, "c3<F>v7", ROOT);
    ASSERT_NE(u, nullptr) << diag();
    /* "-" leaves pin 2 as made while growing: a scalar without count */
    EXPECT_EQ(u->inp[0]->np, 4);
    EXPECT_EQ(t_of_p(u->inp[0]->p[2]), 's');
    EXPECT_EQ(t_of_p(u->inp[0]->p[3]), 'f');
    EXPECT_EQ(dim_of_p(u->inp[0]->p[3]), 10);
    EXPECT_EQ(dim_of_p(u->inp[1]->p[0]), 20);
    EXPECT_EQ(u->inp[1]->dim, -20);
    EXPECT_EQ(t_of_p(u->out[0]->p[1]), '<');
    EXPECT_EQ(t_of_p(u->out[0]->p[2]), 'v');
    EXPECT_EQ(u->out[0]->dim, 3);

    const char *ins[] = {"i4", "*2s1"};
    const char *outs[] = {"x2"};
    unitptr c = void_unit3(2, ins, 1, outs, ROOT);
    ASSERT_NE(c, nullptr) << diag();
    EXPECT_TRUE(is_container_unit(c));
    EXPECT_EQ(interface_of(c), "i4,x0x0s1|x0x0");
}

TEST_F(Creation, ExpandFieldTakesMissingCountsFromArguments) {
    field *f = mk_f(0, 0, nullptr);
    EXPECT_EQ(expand_field(f, "fs-t", 4, 2, 30), 1);
    EXPECT_EQ(fmt(f), "f4s2f0t40");
    /* a pin already defined differently is reported and skipped */
    EXPECT_EQ(expand_field(f, "f6s1", 0), 1);
    EXPECT_NE(diag().find("type conflict at pin 0! (skipped)"), std::string::npos);
    EXPECT_EQ(fmt(f), "f4s2f0t40");
    EXPECT_EQ(expand_field(f, nullptr, "s2-*1t"), 1);
    rm_f(f);
}

TEST_F(Creation, ExpandFieldRefusesCountsOverTheLimitsBeforeAllocating) {
    const struct {
        const char *format, *report;
    } cases[] = {
        {"s2000000000", "2000000000 pins in \"s2000000000\" (at most 1048576)"},
        {"x1048577", "1048577 pins"},
        {"*2000000000s", "2000000000 pins"},
        {"f2000000000", "2000000000 elements in \"f2000000000\" (at most 134217728)"},
        {"t134217729", "134217729 elements"},
        {"s1i999999999", "999999999 elements"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        clear_diag();
        field *f = mk_f(0, 0, nullptr);
        EXPECT_EQ(expand_field(f, c.format), 0);
        EXPECT_NE(diag().find(c.report), std::string::npos) << diag();
        EXPECT_LT(f->np, 2) << "pins made before the refusal";
        rm_f(f);
    }
    /* the limits themselves are taken; one pin more is refused */
    field *f = mk_f(0, 0, nullptr);
    EXPECT_EQ(expand_field(f, "f16777216"), 1);
    rm_f(f);
    f = mk_f(0, 0, nullptr);
    EXPECT_EQ(expand_field(f, "s1000*1047575s1"), 1);
    EXPECT_EQ(f->np, 1048576);
    clear_diag();
    EXPECT_EQ(expand_field(f, "*1048576s1"), 0);
    EXPECT_NE(diag().find("1048577 pins in \"*1048576s1\""), std::string::npos) << diag();
    rm_f(f);
}

TEST_F(Creation, OpenFieldsGrowPinByPinInLinearTime) {
    /* A quarter of a million pins, one step each: copying the pin array at
     * every step would take many minutes; the growth paths must keep room
     * to spare. */
    const auto start = std::chrono::steady_clock::now();
    field *f = mk_f(0, 0, nullptr);
    ASSERT_EQ(expand_field(f, "s262144"), 1);
    EXPECT_EQ(f->np, 262144);
    EXPECT_EQ(f->dim, 262144);
    for (int k : {0, 1, 4095, 4096, 131072, 262143}) {
        EXPECT_EQ(t_of_p(f->p[k]), 's') << k;
        EXPECT_EQ(f_of_p(f->p[k]), f) << k;
    }
    rm_f(f);
    /* pins put into a field one by one, at its end and in its middle */
    f = mk_f(0, 0, nullptr);
    constexpr int kInserted = 100000;
    for (int k = 0; k < kInserted; ++k) {
        pin *p = mk_typed_p(f, 'f', 1);
        ASSERT_NE(p, nullptr);
        *static_cast<float *>(get_adr(p)) = static_cast<float>(k);
        ASSERT_EQ(rux_insert_pins(f, k < 2 ? k : f->np - 1, &p, 1), 1) << k;
    }
    ASSERT_EQ(f->np, kInserted);
    EXPECT_EQ(*static_cast<float *>(get_adr(f->p[0])), 0.0f);
    EXPECT_EQ(*static_cast<float *>(get_adr(f->p[kInserted - 1])), 1.0f)
        << "every later pin went in before it";
    EXPECT_EQ(*static_cast<float *>(get_adr(f->p[kInserted - 2])), kInserted - 1.0f);
    EXPECT_EQ(*static_cast<float *>(get_adr(f->p[1])), 2.0f);
    rm_f(f);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);
}

struct Refusal {
    const char *what;
    unitptr (*make)();
    const char *text;
};

unitptr bogus_host() {
    static def_unittype record; /* self does not hold its address */
    return &record;
}

std::vector<int> many_input_fields() {
    std::vector<int> v = {RUX_INP};
    for (int k = 0; k < 252; ++k) v.push_back(1);
    v.push_back(RUX_HOST);
    return v;
}

std::vector<int> long_field_string() {
    std::vector<int> v = {RUX_INP, RUX_SCALAR};
    for (int k = 0; k < 250; ++k) v.push_back(1);
    v.push_back(RUX_HOST);
    return v;
}

TEST_F(Creation, MalformedListsAreRefusedWithoutTrace) {
    const Refusal cases[] = {
        {"missing RUX_HOST", [] { return primitive_unit(RUX_INP, 3, RUX_OUT, 1, RUX_ANY, ROOT); },
         "arg 5: token RUX_HOST expected!"},
        {"pin token after short form",
         [] { return primitive_unit(RUX_INP, 3, RUX_FLOAT, 10, RUX_HOST, ROOT); },
         "arg 3: wrong token (RUX_INP, RUX_OUT or RUX_HOST expected)!"},
        {"pin token after short form output",
         [] { return void_unit(RUX_OUT, 3, RUX_FLOAT, 10, RUX_HOST, ROOT); },
         "arg 3: wrong token (RUX_OUT or RUX_HOST expected)!"},
        {"input after output",
         [] { return primitive_unit(RUX_OUT, 1, RUX_INP, 1, RUX_HOST, ROOT); },
         "arg 3: unexpected RUX_INP after previous RUX_OUT!"},
        {"empty field", [] { return primitive_unit(RUX_INP, RUX_OUT, 1, RUX_HOST, ROOT); },
         "arg 2: previous field def is empty!"},
        {"empty last field", [] { return void_unit(RUX_INP, 1, RUX_OUT, RUX_HOST, ROOT); },
         "arg 4: previous field def is empty!"},
        {"252 input fields",
         [] {
             static std::vector<int> v = many_input_fields();
             return primitive_unit1(v.data(), nullptr, ROOT);
         },
         "max nr of input fields (251) exceeded!"},
        {"overlong field string",
         [] {
             static std::vector<int> v = long_field_string();
             return primitive_unit1(v.data(), nullptr, ROOT);
         },
         "input field 0 has too many pins, internal string buffer exhausted!"},
        {"joined arrays without RUX_HOST",
         [] {
             static std::vector<int> in(600, 1);
             static int out[] = {RUX_OUT, 1, RUX_HOST};
             in[0] = RUX_INP;
             return primitive_unit1(in.data(), out, ROOT);
         },
         "too many (502) field/pin specifiers [possibly missing RUX_HOST-token!]"},
        {"special type in an array",
         [] {
             static int in[] = {RUX_INP, RUX_SPECIAL, 0, RUX_HOST};
             return primitive_unit1(in, nullptr, ROOT);
         },
         "type RUX_SPECIAL only allowed for functions primitive_unit()/void_unit()!"},
        {"invalid host", [] { return primitive_unit(RUX_INP, 1, RUX_HOST, bogus_host()); },
         "illegal last argument!"},
        {"invalid host, count form", [] { return void_unit(0, 0, bogus_host()); },
         "illegal last argument!"},
        {"negative output count", [] { return primitive_unit(1, 3, -1, ROOT); },
         "argument 3 has improper value!"},
        {"illegal type character", [] { return primitive_unit2(1, "s2q", 0, ROOT); },
         "premature end due to illegal fmt char for pin at pos 2"},
        {"unclosed type name", [] { return void_unit2(0, 1, "<F", ROOT); },
         "illegal type specification for output field 0"},
        {"type string host", [] { return void_unit2(0, 0, bogus_host()); },
         "failed to create unit: illegal host unit!"},
        {"too many type strings",
         [] {
             static const char *specs[252] = {};
             return primitive_unit3(252, specs, 0, nullptr, ROOT);
         },
         "too many input fields (252) specified!"},
        {"count overflow", [] { return primitive_unit2(1, "f99999999999", 0, ROOT); },
         "premature end due to illegal fmt char"},
    };
    for (const Refusal &c : cases) {
        clear_diag();
        EXPECT_EQ(c.make(), nullptr) << c.what;
        EXPECT_NE(diag().find(c.text), std::string::npos) << c.what << ": " << diag();
        EXPECT_EQ(count_subunits(ROOT), 0) << c.what;
    }
}

TEST_F(Creation, ListThatDoesNotStartWithAFieldTokenMakesNothingSilently) {
    EXPECT_EQ(primitive_unit(RUX_FLOAT, 3, RUX_HOST, ROOT), nullptr);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(count_subunits(ROOT), 0);
}

TEST_F(Creation, TraceDescribesEachNewUnit) {
    TRACE_ON = 1;
    testing::internal::CaptureStdout();
    unitptr u = primitive_unit(RUX_INP, 2, RUX_HOST, ROOT);
    const std::string out = testing::internal::GetCapturedStdout();
    TRACE_ON = 0;
    ASSERT_NE(u, nullptr);
    EXPECT_NE(out.find(std::string("\nUnit ") + u->name + " created.\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("\nunit ") + u->name + " (operands: 0 type: primitive):\n"),
              std::string::npos);
}

} // namespace

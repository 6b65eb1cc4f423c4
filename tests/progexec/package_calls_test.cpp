/* Tests of package calls: calling shapes, argument codes, defaults, variadic tails, results, store-back, refusals, throws and nesting. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "package_call_fixture.h"

using pkgcall::Def;
using pkgcall::PackageCalls;
using pkgcall::Stack;
using progtest::Program;

namespace {

/* What the fixture package received. */
struct Seen {
    int calls;
    int n;
    int dims[8];
    void *args[8];
    float floats[4];
    int ints[4];
    const float *values;
    void *self;
    unsigned char bytes[8];
} gSeen;

void record(int n, const int *dims, void **args) {
    ++gSeen.calls;
    gSeen.n = n;
    for (int i = 0; i < n && i < 8; ++i) {
        gSeen.dims[i] = dims[i];
        gSeen.args[i] = args[i];
    }
}

float two_floats(float a, float b) {
    ++gSeen.calls;
    gSeen.floats[0] = a;
    gSeen.floats[1] = b;
    return a * 10 + b;
}
double a_double(float a) { return 3.5 * a; }
float counted(int n, float *values) {
    gSeen.n = n;
    gSeen.values = values;
    return values[0] + values[1] + values[2];
}
void one_array(int *dims, void **args) { record(1, dims, args); }
void writes_byte_200(int *dims, void **args) {
    record(1, dims, args);
    memcpy(gSeen.bytes, args[0], 7);
    static_cast<unsigned char *>(args[0])[0] = 200;
}
void three_defaults(int *dims, void **args) {
    record(3, dims, args);
    gSeen.floats[0] = *static_cast<float *>(args[0]);
    gSeen.ints[1] = progexec::word_int(args[1]);
}
void variadic_ints(int n, int *dims, void **args) {
    record(n, dims, args);
    if (n > 1) progexec::set_word_int(args[1], 42);
}
void variadic_floats(int n, int *dims, void **args) {
    record(n, dims, args);
    if (n > 2 && args[2] != nullptr) static_cast<float *>(args[2])[0] = 9;
}
void *four_floats(int *dims, void **) {
    auto *block = static_cast<float *>(malloc(4 * sizeof(float)));
    for (int i = 0; i < 4; ++i) block[i] = static_cast<float>(i + 1);
    dims[-1] = 4;
    return block;
}
float method(int *dims, void **args, void *self) {
    record(1, dims, args);
    gSeen.self = self;
    return 1;
}
void instances(int *dims, void **args) { record(2, dims, args); }
void scalars_by_ref(int *dims, void **args) {
    record(3, dims, args);
    *static_cast<float *>(args[0]) = 2.75f;
    progexec::set_word_int(args[1], -7);
    *static_cast<double *>(args[2]) = 9.9;
}
double double_by_value(int *dims, void **args) {
    record(1, dims, args);
    return *static_cast<double *>(args[0]) * 2;
}

double float_twice_as_double(int *, void **args) { return *static_cast<float *>(args[0]) * 2.0; }
char small_int(int *, void **) { return static_cast<char>(200); }
int int_seven(int *, void **) { return 7; }

class Calls : public PackageCalls {
protected:
    void SetUp() override {
        PackageCalls::SetUp();
        gSeen = Seen{};
    }
};

TEST_F(Calls, DigitFormPassesFloatsByValueAndLeavesOneSlot) {
    Program p;
    p.prog();
    Def atan2("atan2", "2", reinterpret_cast<void *>(two_floats));
    Stack s;
    s.push(1);
    s.push(2);
    EXPECT_EQ(s.call(&atan2.def, 2), 0);
    EXPECT_EQ(gSeen.floats[0], 1.0f);
    EXPECT_EQ(gSeen.floats[1], 2.0f);
    EXPECT_EQ(s.slots(), 1);
    EXPECT_EQ(*s.top, 12.0f);
    EXPECT_EQ(gpsCurrentlyCalledFunction, &atan2.def);
}

TEST_F(Calls, ResultsAreReadAsTheDeclaredType) {
    Program p;
    p.prog();
    Def twice("twice", "1", reinterpret_cast<void *>(a_double), PKG_FREE_FUNCTION, PKG_T_DOUBLE);
    Stack s;
    s.push(2);
    s.call(&twice.def, 1);
    EXPECT_EQ(*s.top, 7.0f) << "a digit-form double read as a double";

    Def d("d", "|", reinterpret_cast<void *>(double_by_value), PKG_FREE_FUNCTION, PKG_T_DOUBLE);
    Stack t;
    t.push(1.25f);
    t.call(&d.def, 1);
    EXPECT_EQ(*t.top, 2.5f) << "a double argument and result on the full path";

    Def f("f", ".", reinterpret_cast<void *>(float_twice_as_double), PKG_FREE_FUNCTION,
          PKG_T_DOUBLE);
    Stack u;
    u.push(1.25f);
    u.call(&f.def, 1, 0, true);
    EXPECT_EQ(*u.top, 2.5f) << "a double result on the fast path";

    Def c("c", ".", reinterpret_cast<void *>(small_int), PKG_FREE_FUNCTION, PKG_T_CHAR);
    Stack v;
    v.push(0);
    v.call(&c.def, 1);
    EXPECT_EQ(*v.top, -56.0f) << "a char result is signed";
}

TEST_F(Calls, CountedFormReceivesTheCountAndTheFirstSlot) {
    Program p;
    p.prog();
    Def sum("sum", "?", reinterpret_cast<void *>(counted));
    Stack s;
    s.push(1);
    s.push(2);
    s.push(3);
    float *first = s.top - 2;
    s.call(&sum.def, 3);
    EXPECT_EQ(gSeen.n, 3);
    EXPECT_EQ(gSeen.values, first);
    EXPECT_EQ(s.slots(), 1);
    EXPECT_EQ(*s.top, 6.0f);
}

TEST_F(Calls, FloatArrayArrivesFromItsStartIndexUpToTheLimit) {
    struct Case {
        int start, limit;
        int element; /* -1: null */
        int count;
    } cases[] = {{3, 1000000000, 3, 7}, {3, 4, 3, 4}, {12, 1000000000, -1, 0}, {0, 0, -1, 0}};
    for (const Case &c : cases) {
        Program p;
        const int arr = p.add_static(10, 0x48000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        p.prog();
        Def f("f", "*", reinterpret_cast<void *>(one_array), PKG_FREE_FUNCTION, PKG_T_VOID);
        Stack s;
        s.array(arr, c.start, c.limit);
        gSeen = Seen{};
        EXPECT_EQ(s.call(&f.def, 1), 0);
        EXPECT_EQ(gSeen.dims[0], c.count) << c.start << " " << c.limit;
        EXPECT_EQ(gSeen.args[0], c.element < 0 ? nullptr : *gpppfStaticVar[arr] + c.element);
        EXPECT_EQ(s.slots(), 0) << "a void function leaves nothing";
    }
}

TEST_F(Calls, NegativeStartIsClippedAndReportedButTheCallIsMade) {
    Program p;
    const int arr = p.add_static(4, 0x48000);
    p.prog();
    Def f("f", "*", reinterpret_cast<void *>(one_array), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.array(arr, -2);
    EXPECT_EQ(s.call(&f.def, 1), 0);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.args[0], *gpppfStaticVar[arr]);
    EXPECT_EQ(gSeen.dims[0], 4);
    EXPECT_STREQ(rux_prog_errtype(), "badarg:array");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("function \"f()\": negative index shift for array parameter #0 clipped "
                        "to 0!\n"),
              std::string::npos)
        << rux_prog_errtext();
}

TEST_F(Calls, FloatArrayToByteCodeGoesThroughATemporaryWrittenBack) {
    Program p;
    const int arr = p.add_static(10, 0x48000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    p.prog();
    Def f("f", "%", reinterpret_cast<void *>(writes_byte_200), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.array(arr, 3);
    s.call(&f.def, 1);
    EXPECT_EQ(gSeen.dims[0], 7);
    EXPECT_NE(gSeen.args[0], static_cast<void *>(*gpppfStaticVar[arr] + 3));
    EXPECT_EQ(gSeen.bytes[0], 3);
    EXPECT_EQ(gSeen.bytes[6], 9);
    EXPECT_EQ(p.element(arr, 3), -56.0f);
    EXPECT_EQ(p.element(arr, 4), 4.0f);
    EXPECT_EQ(p.element(arr, 2), 2.0f);
}

/* The first element of a converted argument, read by its code, and a
 * value written in its place. */
unsigned char gCode = 0;
double gFirst = 0;
std::string gText;
void converted_first(int *dims, void **args) {
    record(1, dims, args);
    switch (gCode) {
        case '/':
            gFirst = static_cast<double *>(args[0])[0];
            static_cast<double *>(args[0])[0] = 7.25;
            break;
        case 0xB5:
            gFirst = static_cast<int16_t *>(args[0])[0];
            static_cast<int16_t *>(args[0])[0] = -2;
            break;
        case 0xDC:
            gFirst = static_cast<uint16_t *>(args[0])[0];
            static_cast<uint16_t *>(args[0])[0] = 65535;
            break;
        case '*':
            gFirst = static_cast<float *>(args[0])[0];
            static_cast<float *>(args[0])[0] = 300;
            break;
        case '$':
            gText = static_cast<const char *>(args[0]);
            break;
        default:
            break;
    }
}

TEST_F(Calls, ElementConversionsAreWrittenBackIntoTheVariable) {
    struct Case {
        const char *codes;
        int type;
        std::vector<float> values;
        int start;
        double first; /* what the package reads */
        int count;    /* elements handed over */
        float back;   /* the element at start afterwards */
    } cases[] = {
        {"/", 0x48000, {0, 1, 2, 3, 4.5f}, 2, 2.0, 3, 7.25f},
        {"\xB5", 0x88004, {0, 1, 2, -3, 4}, 3, -3.0, 2, -2.0f},
        {"\xDC", 0x88004, {0, 1, 2, -3, 4}, 3, 65533.0, 2, 65535.0f},
        {"*", 0x108010, {1, 2, 3}, 1, 2.0, 2, 44.0f},
        {"$", 0x48000, {'h', 'i', 0}, 0, 0, 3, 'h'},
    };
    for (const Case &c : cases) {
        Program p;
        const int arr = p.add_static(static_cast<int>(c.values.size()), c.type, c.values);
        p.prog();
        gCode = static_cast<unsigned char>(c.codes[0]);
        gSeen = Seen{};
        Def f("f", c.codes, reinterpret_cast<void *>(converted_first), PKG_FREE_FUNCTION,
              PKG_T_VOID);
        Stack s;
        s.array(arr, c.start);
        EXPECT_EQ(s.call(&f.def, 1), 0);
        EXPECT_EQ(gSeen.dims[0], c.count) << c.codes;
        if (gCode == '$')
            EXPECT_EQ(gText, "hi");
        else
            EXPECT_EQ(gFirst, c.first) << c.codes;
        EXPECT_EQ(p.element(arr, c.start), c.back) << c.codes;
        if (c.start > 0) {
            EXPECT_EQ(p.element(arr, c.start - 1), c.values[static_cast<size_t>(c.start - 1)])
                << "the element before the range is left alone";
        }
    }
}

TEST_F(Calls, MissingArgumentsTakeTheirDefaults) {
    Program p;
    p.prog();
    Def f("f", ".;*", reinterpret_cast<void *>(three_defaults), PKG_FREE_FUNCTION, PKG_T_VOID,
          {NAN, 7, 0});
    Stack s;
    s.push(1.5f);
    EXPECT_EQ(s.call(&f.def, 1), 0);
    EXPECT_EQ(gSeen.floats[0], 1.5f);
    EXPECT_EQ(gSeen.ints[1], 7);
    EXPECT_EQ(gSeen.args[2], nullptr);
    EXPECT_EQ(gSeen.dims[2], 0);
    EXPECT_EQ(s.slots(), 0);
}

TEST_F(Calls, VariadicIntTailMayBeEmptyAndStoresBackByReference) {
    Program p;
    const int k = p.add_static(1, VK_INT);
    p.prog();
    Def f("f", ".=", reinterpret_cast<void *>(variadic_ints), PKG_FREE_FUNCTION, PKG_T_VOID);
    {
        Stack s;
        s.push(1);
        EXPECT_EQ(s.call(&f.def, 1), 0);
        EXPECT_EQ(gSeen.n, 1) << "n = L - 1 for an empty tail";
    }
    Stack s;
    s.push(1);
    s.push(5);
    s.push(999999.5f);
    s.record(OP_BACKSTO_INT, 1, k);
    EXPECT_EQ(s.call(&f.def, 2), 0);
    EXPECT_EQ(gSeen.n, 2);
    EXPECT_EQ(p.value(k), 42.0f);
    EXPECT_EQ(s.last, &s.code[1]) << "the interpreter goes on after the record";
}

TEST_F(Calls, ByReferenceArgumentInAFloatArrayTailIsRefused) {
    Program p;
    const int text = p.text("abc");
    const int arr = p.add_static(2, 0x48000, {1, 2});
    const int x = p.add_static(1, 0, {5});
    p.prog();
    Def sscanf_def("sscanf", "$$+", reinterpret_cast<void *>(variadic_floats), PKG_FREE_FUNCTION,
                   PKG_T_VOID);
    Stack s;
    s.array(text);
    s.array(text);
    s.array(arr);
    s.record(OP_BACKSTO, 2, x);
    s.call(&sscanf_def.def, 3);
    EXPECT_EQ(gSeen.n, 3);
    EXPECT_EQ(p.element(arr, 0), 9.0f);
    EXPECT_EQ(giException, 1);
    EXPECT_STREQ(rux_prog_errtype(), "badop");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("function \"sscanf()\": illegal (&)-operation for variadic argument #2!\n"
                        "(currently only allowed for variadic \"int ...\" parameters)"),
              std::string::npos)
        << rux_prog_errtext();
    EXPECT_EQ(p.value(x), 5.0f) << "nothing stored";
}

TEST_F(Calls, ScalarsStoreBackByTheirCodeAndRecordKind) {
    Program p;
    const int f1 = p.add_static(1, 0), i1 = p.add_static(1, VK_INT);
    const int f2 = p.add_static(1, 0), i2 = p.add_static(1, VK_INT);
    const int after = p.add_static(1, 0);
    p.prog();
    Def f("f", ".;|", reinterpret_cast<void *>(scalars_by_ref), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.push(0);
    s.push(0);
    s.push(0);
    s.record(OP_BACKSTO_INT, 0, i1);  /* 2.75 truncated */
    s.record(OP_BACKSTO, 1, f1);      /* -7 */
    s.record(OP_BACKSTO_BYTE, 0, f2); /* passed over */
    s.record(OP_BACKSTO_INT, 2, i2);  /* 9.9 truncated */
    s.record(OP_BACKSTO, 2, after);   /* still processed */
    s.call(&f.def, 3);
    EXPECT_EQ(p.value(i1), 2.0f);
    EXPECT_EQ(p.value(f1), -7.0f);
    EXPECT_EQ(p.value(f2), 0.0f);
    EXPECT_EQ(p.value(i2), 9.0f);
    EXPECT_NEAR(p.value(after), 9.9f, 1e-6);
    EXPECT_EQ(s.last, &s.code[5]);
}

TEST_F(Calls, ArrayResultBecomesAVectorFreedWhenPopped) {
    Program p;
    p.prog();
    Def f("f", "", reinterpret_cast<void *>(four_floats), PKG_FREE_FUNCTION, PKG_T_FLOATS);
    Stack s;
    s.call(&f.def, 0);
    ASSERT_EQ(s.slots(), 4);
    auto *block = static_cast<float *>(progexec::slot_pointer(s.top - 3));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[3], 4.0f);
    EXPECT_EQ(s.top[0], -4.0f);
    prog_instruction pop{};
    pop.kind = OP_POP_VEC;
    prog_instruction *ip = &pop;
    gaKindHandler[OP_POP_VEC](&ip, &s.top, 0); /* the sanitizer sees the block freed */
    EXPECT_EQ(s.slots(), 0);
}

TEST_F(Calls, MethodOnAnEmptyHolderIsRefusedWithoutCallingTheEntry) {
    Program p;
    const int v = holder(p);
    p.prog();
    class_def_t cls{};
    class_var_t h{};
    h.class_def = &cls;
    bind(v, h);
    Def m("grow", ".", reinterpret_cast<void *>(method), PKG_METHOD);
    Stack s;
    s.push(3);
    EXPECT_EQ(s.call(&m.def, 1, v), 1);
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_STREQ(rux_prog_errtype(), "badop:object");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("illegal operation (\"grow\") with undefined class instance!"),
              std::string::npos);
    EXPECT_EQ(s.slots(), 1);
    EXPECT_EQ(*s.top, 0.0f);
    EXPECT_EQ(gpCurrentClassVar, nullptr);

    /* with an instance the method runs on its data */
    int data = 5;
    h.data = &data;
    h.refs = first_obj_ref();
    giException = 0;
    Stack t;
    t.push(3);
    EXPECT_EQ(t.call(&m.def, 1, v), 0);
    EXPECT_EQ(gSeen.self, &data);
    free(h.refs);
}

TEST_F(Calls, InstanceArgumentsAreCheckedForIndexAndInstance) {
    Program p;
    const int arr = holder(p), var = holder(p);
    p.prog();
    class_def_t cls{};
    class_array_el_t elements[5] = {};
    int datum = 1;
    int *refs = first_obj_ref();
    for (class_array_el_t &el : elements) el = {&datum, refs, nullptr, nullptr, nullptr, nullptr};
    class_var_t a{};
    a.class_def = &cls;
    a.dim = 5;
    a.elements = elements;
    class_var_t empty{};
    empty.class_def = &cls;
    bind(arr, a);
    bind(var, empty);
    Def f("f", "@@", reinterpret_cast<void *>(instances), PKG_FREE_FUNCTION, PKG_T_VOID);
    struct Case {
        int element;
        int second; /* the second argument: the empty class variable (1) or element 0 (0) */
        const char *type, *text;
    } cases[] = {
        {5, 0, "badop:index", "arg #1: array index (5) not in legal range [0..5[!\n"},
        {-1, 0, "badop:index", "arg #1: array index (-1) not in legal range [0..5[!\n"},
        {4, 1, "badarg:object", "arg #2: class element is uninstantiated!\n"},
        {4, 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        gSeen = Seen{};
        giException = 0;
        Stack s;
        s.instance(arr, c.element, 1);
        if (c.second != 0)
            s.instance(var);
        else
            s.instance(arr, 0, 1);
        const int rc = s.call(&f.def, 2);
        if (c.type == nullptr) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(gSeen.args[0], &datum);
            EXPECT_EQ(gSeen.dims[0], 1);
            continue;
        }
        EXPECT_EQ(rc, 1) << c.text;
        EXPECT_EQ(gSeen.calls, 0);
        EXPECT_STREQ(rux_prog_errtype(), c.type);
        EXPECT_NE(std::string(rux_prog_errtext()).find(c.text), std::string::npos)
            << rux_prog_errtext();
        EXPECT_EQ(s.slots(), 1);
    }
    free(refs);
}

TEST_F(Calls, MoreThanFiftyArgumentsAreRefused) {
    Program p;
    p.prog();
    Def f("many", ".=", reinterpret_cast<void *>(variadic_ints), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.push(0);
    for (int i = 0; i < 50; ++i) {
        s.push(static_cast<float>(i));
        s.push(999999.5f);
    }
    EXPECT_EQ(s.call(&f.def, 51), 1);
    EXPECT_EQ(gSeen.calls, 0);
    EXPECT_STREQ(rux_prog_errtype(), "badop");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("function \"many()\": too many arguments (51, at most 50)!\n"),
              std::string::npos);
    EXPECT_EQ(s.slots(), 1) << "every argument's slots replaced by one";
}

TEST_F(Calls, FastPathPassesWholeArraysAndRecordsTheCalledFunction) {
    Program p;
    const int arr = p.add_static(10, 0x48000);
    p.prog();
    Def f("f", "*", reinterpret_cast<void *>(one_array), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.array(arr, 3, 4);
    EXPECT_EQ(s.call(&f.def, 1, 0, true), 0);
    EXPECT_EQ(gSeen.dims[0], 10);
    EXPECT_EQ(gSeen.args[0], *gpppfStaticVar[arr]);
    EXPECT_EQ(gpsCurrentlyCalledFunction, &f.def);
    char result = 0;
    EXPECT_STREQ(rux_signature_of_currently_called_function(&result), "*");
    EXPECT_EQ(result, ' ');

    Def g("g", "", reinterpret_cast<void *>(int_seven), PKG_FREE_FUNCTION, PKG_T_INT);
    Stack t;
    EXPECT_EQ(t.call(&g.def, 0, 0, true), 0);
    ASSERT_EQ(t.slots(), 1) << "a call without arguments";
    EXPECT_EQ(*t.top, 7.0f);
}

/* ---- throws out of package code ---- */

struct Holder {
    void *object;
} gUser;
void throws(int *, void **args) {
    static_cast<unsigned char *>(args[0])[0] = 99;
    prog_throw("badarg:value", "no good (%d)", 3);
}
void kernel_throws(int *, void **args) {
    static_cast<unsigned char *>(args[0])[0] = 99;
    rux_throw("badarg:value", "no good (%d)", 3);
}
void user_object_seen(int *, void **) { gUser.object = rux_prog_userobj(); }

TEST_F(Calls, ThrowFreesTemporariesWithoutWriteBackAndResetsTheCallState) {
    for (void *entry :
         {reinterpret_cast<void *>(throws), reinterpret_cast<void *>(kernel_throws)}) {
        Program p;
        const int arr = p.add_static(4, 0x48000, {1, 2, 3, 4});
        const int after = p.add_static(1, 0);
        Def f("f", "%", entry, PKG_FREE_FUNCTION, PKG_T_VOID);
        p.label(PROG_LABEL_EXEC);
        p.konst(1000000000);
        p.konst(0);
        p.konst(static_cast<float>(arr));
        const int call = p.emit(OP_PACKAGE_CALL + 1, 0);
        p.at(call).b.p = &f.def;
        p.konst(1);
        p.emit(OP_STOR, 0, after);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        int userobj = 0;
        void *slots[1] = {&userobj};
        prog->imports.n_loadlibs = 1;
        prog->imports.userobj = slots;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(prog->status, RUX_RC_THROWN);
        EXPECT_STREQ(rux_prog_errtype(), "badarg:value");
        EXPECT_EQ(p.element(arr, 0), 1.0f) << "the temporary is not written back";
        EXPECT_EQ(p.value(after), 0.0f);
        EXPECT_EQ(rux_prog_userobj(), nullptr);
        EXPECT_EQ(gpCurrentClassVar, nullptr);
        EXPECT_EQ(gpPackageCall, nullptr);
        EXPECT_EQ(gpReturnForProgThrow, nullptr);
        prog->imports.n_loadlibs = 0;
        prog->imports.userobj = nullptr;
    }
}

TEST_F(Calls, FreeFunctionSeesItsPackagesUserObjectDuringTheCallOnly) {
    Program p;
    prog_data *prog = p.prog();
    int a = 0, b = 0;
    void *slots[2] = {&a, &b};
    prog->imports.n_loadlibs = 2;
    prog->imports.userobj = slots;
    Def f("f", "", reinterpret_cast<void *>(user_object_seen), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.call(&f.def, 0, 1);
    EXPECT_EQ(gUser.object, &b);
    EXPECT_EQ(rux_prog_userobj(), nullptr);
    prog->imports.n_loadlibs = 0;
    prog->imports.userobj = nullptr;
}

/* ---- nesting: a package call made while another is in progress ---- */

int giInnerRuns = 0;
void inner(int *, void **) { ++giInnerRuns; }
Def *gInnerDef = nullptr;
int gInnerArray = 0;
void outer(int *dims, void **args) {
    record(1, dims, args);
    /* as a callback into the script would: a call of its own, with a temporary */
    Stack s;
    s.array(gInnerArray, 0, 100000000);
    s.call(&gInnerDef->def, 1);
    gSeen.ints[0] = rux_redimension(&args[0], 3);
    static_cast<unsigned char *>(args[0])[2] = 250;
}

TEST_F(Calls, NestedCallLeavesTheOuterCallsRecordsAndWriteBacks) {
    Program p;
    const int arr = p.add_static(0, VAR_RESIZABLE | 0x108010);
    gInnerArray = p.add_static(2, 0x48000, {1, 2});
    p.prog();
    Def in("in", "*", reinterpret_cast<void *>(inner), PKG_FREE_FUNCTION, PKG_T_VOID);
    Def out("out", "%", reinterpret_cast<void *>(outer), PKG_FREE_FUNCTION, PKG_T_VOID);
    gInnerDef = &in;
    giInnerRuns = 0;
    Stack s;
    s.array(arr, 0, 100000000);
    s.call(&out.def, 1);
    EXPECT_EQ(giInnerRuns, 1);
    EXPECT_EQ(gSeen.ints[0], 1) << "the outer call's resizable record survived";
    ASSERT_EQ(*gppiStaticDim[arr], 3);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(*gpppfStaticVar[arr])[2], 250);
    EXPECT_EQ(gpsCurrentlyCalledFunction, &out.def) << "the outer function is current again";
}

} // namespace

/* Tests of the services for package code: resizing and taking over resizable arrays, the reallocation permission and the called signature. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "package_call_fixture.h"

using pkgcall::Def;
using pkgcall::PackageCalls;
using pkgcall::Stack;
using progtest::Program;

namespace {

// Calls small package functions through the real call path and records what the service functions
// do while such a call is running. The callees write their findings to the global gSeen, which
// SetUp clears and the test reads afterwards. A typical test adds a static variable, builds the
// program, pushes the array on a Stack and calls a Def. The services work out the current call
// from shared state, so several tests also check their answer outside a call.
constexpr int kFloatPointer = VAR_RESIZABLE | 0x48000;

// The callees are bare function pointers with a fixed parameter list and can't capture test
// locals, so results travel through this global.
struct Seen {
    void *arrived;
    int count;
    int redimensioned;
    void *after_redimension;
    void *released;
    void *after_release;
    int realloc_ok;
    int resize_var;
    bool went_on;
    char result;
    const char *signature;
} gSeen;

// The services get the address of the argument slot, not the array, and rewrite the slot. That is
// why args[0] is read again after each step.
void grow_to_five_and_release(int *dims, void **args) {
    gSeen.arrived = args[0];
    gSeen.count = dims[0];
    gSeen.redimensioned = rux_redimension(&args[0], 5);
    gSeen.after_redimension = args[0];
    gSeen.released = rux_release_pointer(&args[0]);
    gSeen.after_release = args[0];
}
void grow_to_four(int *dims, void **args) {
    gSeen.count = dims[0];
    gSeen.redimensioned = rux_redimension(&args[0], 4);
    gSeen.after_redimension = args[0];
}
void redimension_and_go_on(int *, void **args) {
    gSeen.redimensioned = rux_redimension(&args[0], 4);
    // Reached only if the resize returns; a throw leaves the function before this.
    gSeen.went_on = true;
}
// Points to a local of the running test and must be set before permission is called, which reads
// it unchecked.
int *gResizeVar = nullptr;
void permission(int *, void **, void *) {
    gSeen.realloc_ok = rux_realloc_ok();
    gSeen.resize_var = *gResizeVar;
}
void remember_signature(void *data) {
    gSeen.signature = rux_signature_of_currently_called_function(&gSeen.result);
    // As the class's free function, this callback is responsible for releasing the object data,
    // which the test got from malloc.
    free(data);
}

class Services : public PackageCalls {
protected:
    void SetUp() override {
        PackageCalls::SetUp();
        gSeen = Seen{};
    }
};

TEST_F(Services, EmptyResizableArrayIsGrownThenHandedOver) {
    Program p;
    const int v = p.add_static(0, kFloatPointer);
    p.prog();
    Def f("f", "*", reinterpret_cast<void *>(grow_to_five_and_release), PKG_FREE_FUNCTION,
          PKG_T_VOID);
    Stack s;
    // The third argument makes the array resizable for the callee; the test that leaves it out
    // gets a refusal.
    s.array(v, 0, 100000000);
    s.call(&f.def, 1);
    EXPECT_EQ(gSeen.arrived, nullptr);
    EXPECT_EQ(gSeen.count, 0);
    EXPECT_EQ(gSeen.redimensioned, 1);
    EXPECT_NE(gSeen.after_redimension, nullptr);
    EXPECT_EQ(gSeen.released, gSeen.after_redimension);
    EXPECT_EQ(gSeen.after_release, nullptr);
    // After the release the variable has dimension 0 and no longer owns the block, so the test has
    // to free it.
    EXPECT_EQ(*gppiStaticDim[v], 0);
    EXPECT_EQ(gpiStaticType[v] & VAR_OWNS_DATA, 0) << "the block belongs to the package";
    free(gSeen.released);
}

TEST_F(Services, ResizingFromAStartIndexKeepsTheElementsBeforeIt) {
    Program p;
    const int v = p.add_static(0, kFloatPointer);
    p.prog();
    allocate_pointer(v, 10);
    for (int i = 0; i < 10; ++i) (*gpppfStaticVar[v])[i] = static_cast<float>(i);
    Def f("f", "*", reinterpret_cast<void *>(grow_to_four), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    // Passing from index 3 of 10 elements, the callee sees 10 - 3 = 7.
    s.array(v, 3, 100000000);
    s.call(&f.def, 1);
    EXPECT_EQ(gSeen.count, 7);
    EXPECT_EQ(gSeen.redimensioned, 1);
    // The callee's 4 elements count from its start index, so the whole array becomes 3 + 4 = 7
    // long.
    ASSERT_EQ(*gppiStaticDim[v], 7);
    // Resizing may move the block, so the slot must point 3 elements into the new one.
    EXPECT_EQ(gSeen.after_redimension, *gpppfStaticVar[v] + 3);
    for (int i = 0; i < 7; ++i) EXPECT_EQ((*gpppfStaticVar[v])[i], static_cast<float>(i));
}

TEST_F(Services, ArgumentWithoutResizableMarkIsNotResized) {
    Program p;
    const int v = p.add_static(0, kFloatPointer);
    p.prog();
    allocate_pointer(v, 2);
    Def f("f", "*", reinterpret_cast<void *>(grow_to_four), PKG_FREE_FUNCTION, PKG_T_VOID);
    Stack s;
    s.array(v);
    s.call(&f.def, 1);
    EXPECT_EQ(gSeen.redimensioned, 0);
    // A refused resize must leave the variable's dimension as it was.
    EXPECT_EQ(*gppiStaticDim[v], 2);
    EXPECT_EQ(rux_redimension(nullptr, 3), 0) << "outside any call";
    EXPECT_EQ(rux_release_pointer(nullptr), nullptr);
}

TEST_F(Services, ResizingAConvertedTemporaryThrowsAndThePackageStops) {
    Program p;
    // The variable holds floats, while the "%" signature makes the call pass a converted
    // temporary. Resizing that would not reach the variable itself.
    const int v = p.add_static(3, 0x48000, {1, 2, 3});
    Def f("f", "%", reinterpret_cast<void *>(redimension_and_go_on), PKG_FREE_FUNCTION, PKG_T_VOID);
    p.label(PROG_LABEL_EXEC);
    p.konst(100000000);
    p.konst(0);
    p.konst(static_cast<float>(v));
    p.emit(OP_PACKAGE_CALL + 1, 0);
    // The instruction is emitted first and then given its definition pointer, so this must
    // directly follow the emit.
    p.at(p.here() - 1).b.p = &f.def;
    p.emit(OP_END);
    prog_data *prog = p.prog();
    // Run as program instructions so that the throw ends in prog->status, which is checked below.
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_FALSE(gSeen.went_on);
    EXPECT_EQ(prog->status, RUX_RC_THROWN);
    EXPECT_STREQ(rux_prog_errtype(), "badop");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("rux_redimension(): illegal attempt to redimension an autoconverted "
                        "pointer!\n"),
              std::string::npos);
    EXPECT_EQ(*gppiStaticDim[v], 3);
}

TEST_F(Services, ReallocationIsRefusedForAnInputHolder) {
    for (int type : {VK_CLASS, VK_CLASS | VAR_INP}) {
        Program p;
        const int v = holder(p, type);
        p.prog();
        // Neither expected value is -1, so a resize variable that the call never sets would be
        // noticed.
        int resize = -1;
        gResizeVar = &resize;
        class_def_t cls{};
        cls.resize_var = &resize;
        int data = 0;
        class_var_t h{};
        h.class_def = &cls;
        h.data = &data;
        h.refs = first_obj_ref();
        bind(v, h);
        Def m("m", "", reinterpret_cast<void *>(permission), PKG_METHOD, PKG_T_VOID);
        Stack s;
        s.call(&m.def, 0, v);
        // A plain holder gives 1 and one marked VAR_INP gives 0. The class's resize variable must
        // already hold the same answer when the method runs.
        const int expected = (type & VAR_INP) != 0 ? 0 : 1;
        EXPECT_EQ(gSeen.realloc_ok, expected);
        EXPECT_EQ(gSeen.resize_var, expected);
        EXPECT_EQ(rux_realloc_ok(), 0) << "outside any method call";
        // Only the reference counter is freed, since the object data is a local variable.
        free(h.refs);
    }
}

TEST_F(Services, SignatureNamesTheCalledFunctionAndTheFreeFunction) {
    Def f("f", ">;", nullptr, PKG_FREE_FUNCTION, PKG_T_INT);
    gpsCurrentlyCalledFunction = nullptr;
    char result = 'x';
    // With no current function the result is null and the output character stays untouched, as the
    // 'x' shows.
    EXPECT_EQ(rux_signature_of_currently_called_function(&result), nullptr);
    EXPECT_EQ(result, 'x');
    struct Case {
        int kind, type;
        char oneway, expected;
    } cases[] = {
        {PKG_FREE_FUNCTION, PKG_T_INT, 0, ';'},     {PKG_FREE_FUNCTION, PKG_T_DOUBLE, 0, '|'},
        {PKG_FREE_FUNCTION, PKG_T_VOID, 0, ' '},    {PKG_FREE_FUNCTION, PKG_T_FLOATS, 0, '*'},
        {PKG_FREE_FUNCTION, PKG_T_BYTES, 0, '%'},   {PKG_CONSTRUCTOR, PKG_T_CLASS, 0, '@'},
        {PKG_FREE_FUNCTION, PKG_T_FLOAT, '^', '^'},
    };
    // One definition is altered for each case, so the signature stays ">;" while the character
    // follows kind and type. In the last case the oneway mark wins over the float result type.
    for (const Case &c : cases) {
        f.def.kind = c.kind;
        f.def.result_type = c.type;
        f.def.oneway = c.oneway;
        gpsCurrentlyCalledFunction = &f.def;
        EXPECT_STREQ(rux_signature_of_currently_called_function(&result), ">;");
        EXPECT_EQ(result, c.expected) << c.type;
    }

    /* while a class's FREE_ runs */
    class_def_t cls{};
    cls.free_fn = remember_signature;
    class_var_t h{};
    h.class_def = &cls;
    h.data = malloc(4);
    h.refs = first_obj_ref();
    // This drops the only reference and so runs free_fn, during which the signature reads "@" and
    // the result is blank.
    dec_obj_refs(&h);
    EXPECT_STREQ(gSeen.signature, "@");
    EXPECT_EQ(gSeen.result, ' ');
    // The pointer still referred to f.def after the last case, so null shows that it was actively
    // cleared.
    EXPECT_EQ(gpsCurrentlyCalledFunction, nullptr) << "cleared right after";
}

} // namespace

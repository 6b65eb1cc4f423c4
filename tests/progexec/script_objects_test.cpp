/* Tests of script objects: shared instances, copies and their refusals, class arrays, template values and member refresh. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diag_capture.h"
#include "member_class.h"
#include "prog_builder.h"
#include "progexec/object_internal.h"
#include "progexec/package_internal.h"

using progtest::Program;

namespace {

using progtest::location_of;
using progtest::Shape;
using progtest::values_of;

/* A counting class: an instance is one malloc'd int; FREE_ counts its
 * calls, COPY_ copies the value, COMPATIBLE_ refuses negative values. */
int giFrees = 0;
void count_free(void *data) {
    ++giFrees;
    free(data);
}
// With an old instance the value is overwritten in place and the same pointer comes back; with
// null a new int is allocated. The copy tests compare pointers to tell the two apart.
void *copy_value(void *old, void *src) {
    int *to = old != nullptr ? static_cast<int *>(old) : static_cast<int *>(malloc(sizeof(int)));
    *to = *static_cast<int *>(src);
    return to;
}
// Two instances are compatible when both are negative or neither is: 5 and 0 agree, -2 and 4 do
// not.
int same_sign(void *a, void *b) {
    return (*static_cast<int *>(a) < 0) == (*static_cast<int *>(b) < 0);
}

// Allocated with malloc because count_free releases it with free.
int *instance(int value) {
    int *data = static_cast<int *>(malloc(sizeof(int)));
    *data = value;
    return data;
}
int value_of(const class_var_t &h) { return *static_cast<int *>(h.data); }

class ScriptObjects : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        // The counter is global, so each test has to start it from 0 again.
        giFrees = 0;
        counting_.free_fn = count_free;
        counting_.copy_fn = copy_value;
        counting_.compatible_fn = same_sign;
    }
    void TearDown() override {
        // Both are globals that outlive the test. gpCurrentClassVar may point to a class_var_t on
        // the test's stack, which is gone by now.
        giException = 0;
        gpCurrentClassVar = nullptr;
        RuxTest::TearDown();
    }
    /* A class variable static v whose value slot holds h. */
    int holder(Program &p, class_var_t &h) {
        // The address of h is kept, so h must live as long as the program uses it. The slot itself
        // is filled only in finish, so every holder call has to come before that.
        h.class_def = &counting_;
        holders_.push_back({p.add_static(0, VK_CLASS), &h});
        return holders_.back().first;
    }
    prog_data *finish(Program &p) {
        // prog() comes first: the slots in gpppfStaticVar are written only after the program has
        // been built. Clearing the list lets a test that loops over several programs start each
        // one without old entries.
        prog_data *prog = p.prog();
        for (auto &[v, h] : holders_) *gpppfStaticVar[v] = reinterpret_cast<float *>(h);
        holders_.clear();
        return prog;
    }
    /* Lets every element and the holder go and frees the element table. */
    static void release_all(class_var_t &h) {
        // The elements drop their references before the table that holds them is freed. The
        // holder's own reference goes last, which covers the case where it shares the instance of
        // its current element.
        for (int i = 0; i < h.dim; ++i) set_array_obj_null(&h, i);
        free(h.elements);
        h.elements = nullptr;
        dec_obj_refs(&h);
    }
    class_def_t counting_{};
    std::vector<std::pair<int, class_var_t *>> holders_;
};

TEST_F(ScriptObjects, SharedInstanceIsFreedOnceByTheLastHolder) {
    Program p;
    class_var_t a{}, b{};
    a.data = instance(7);
    a.refs = first_obj_ref();
    const int va = holder(p, a), vb = holder(p, b);
    p.label(PROG_LABEL_EXEC);
    // The source is operand a and the target operand b. The count goes from 1 to 2 here and back
    // to 1 when a lets go.
    p.emit(OP_ASN_CLASS, va, vb);
    p.emit(OP_CLASS_FREE, 0, va);
    p.emit(OP_END);
    // The second release has its own label so that the state with one holder left can be checked
    // between the two runs.
    p.label(PROG_LABEL_ADAPT);
    p.emit(OP_CLASS_FREE, 0, vb);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // Both handles point to the same counter, not to two counters with equal values.
    ASSERT_EQ(b.refs, a.refs);
    EXPECT_EQ(*b.refs, 1);
    EXPECT_EQ(value_of(b), 7);
    EXPECT_EQ(giFrees, 0);
    ExecuteInstructions(PROG_LABEL_ADAPT, prog);
    EXPECT_EQ(giFrees, 1);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.refs, nullptr);
    EXPECT_EQ(dec_obj_refs(&b), -1); /* nothing left to release */
    EXPECT_EQ(giFrees, 1);
}

TEST_F(ScriptObjects, CopyIntoSharedTargetMakesNewInstanceIntoSoleOwnerCopiesInPlace) {
    Program p;
    class_var_t src{}, target{}, other{};
    src.data = instance(5);
    src.refs = first_obj_ref();
    target.data = instance(1);
    target.refs = first_obj_ref();
    const int vs = holder(p, src), vt = holder(p, target), vo = holder(p, other);
    finish(p);
    // The arguments are source, then target: other takes over target's instance, whose count is
    // now 2.
    AssignClassEl(vt, vo, nullptr); /* target and other share one instance */
    void *shared = target.data;
    prog_instruction copy{};
    copy.kind = OP_KIND_270;
    copy.a.i = vs;
    copy.b.i = vt;
    ASSERT_EQ(CopyClassEl(&copy), 1);
    // Copying in place would have changed other as well, so target leaves the shared instance and
    // gets a new one. The old one keeps other as its only holder and its value 1.
    EXPECT_NE(target.data, shared);
    EXPECT_EQ(value_of(target), 5);
    EXPECT_EQ(*target.refs, 1);
    EXPECT_EQ(other.data, shared);
    EXPECT_EQ(*other.refs, 1);
    EXPECT_EQ(value_of(other), 1);
    /* now the sole owner: copied in place */
    *static_cast<int *>(src.data) = 9;
    void *own = target.data;
    ASSERT_EQ(CopyClassEl(&copy), 1);
    // With a count of 1 nobody else can see the change, so the existing instance is overwritten.
    EXPECT_EQ(target.data, own);
    EXPECT_EQ(value_of(target), 9);
    EXPECT_EQ(giFrees, 0);
    for (class_var_t *h : {&src, &target, &other}) dec_obj_refs(h);
    // src, target and other each hold an instance of their own by now, which makes three frees.
    EXPECT_EQ(giFrees, 3);
}

TEST_F(ScriptObjects, RefusedCopiesChangeNothing) {
    const struct {
        bool source_instantiated, shared;
        int target_value;
        const char *text;
    } cases[] = {
        {false, false, 1, "cannot copy uninstantiated class object!"},
        {true, true, 1, "cannot copy! (both variables reference the same object)"},
        {true, false, -1,
         "cannot copy! (objects are of same class, but of incompatible structure)"},
    };
    for (const auto &c : cases) {
        Program p;
        class_var_t src{}, target{};
        target.data = instance(c.target_value);
        target.refs = first_obj_ref();
        const int vs = holder(p, src), vt = holder(p, target);
        finish(p);
        // For the shared case src takes target's instance, and the count recorded below is 2. For
        // the incompatible one src gets 3 against target's -1, which same_sign refuses. In the
        // first case src stays empty.
        if (c.shared)
            AssignClassEl(vt, vs, nullptr);
        else if (c.source_instantiated) {
            src.data = instance(3);
            src.refs = first_obj_ref();
        }
        void *data = target.data;
        const int refs = *target.refs;
        prog_instruction copy{};
        copy.a.i = vs;
        copy.b.i = vt;
        // Each refusal sets this global, so it is reset to make the check after the call
        // meaningful for every case.
        giException = 0;
        EXPECT_EQ(CopyClassEl(&copy), 0) << c.text;
        EXPECT_EQ(giException, 1);
        EXPECT_STREQ(rux_prog_errtype(), "badop:object");
        EXPECT_NE(std::string(rux_prog_errtext()).find(c.text), std::string::npos);
        EXPECT_EQ(target.data, data);
        EXPECT_EQ(*target.refs, refs);
        EXPECT_EQ(value_of(target), c.target_value);
        // src is empty in the first case; dec_obj_refs then has nothing to release.
        dec_obj_refs(&src);
        dec_obj_refs(&target);
    }
}

TEST_F(ScriptObjects, IncompatibleInstancesRefuseTheClassCopyKind) {
    Program p;
    class_var_t src{}, target{};
    // -2 against 4: the signs differ, so same_sign reports the two as incompatible.
    src.data = instance(-2);
    src.refs = first_obj_ref();
    target.data = instance(4);
    target.refs = first_obj_ref();
    const int vs = holder(p, src), vt = holder(p, target);
    p.label(PROG_LABEL_EXEC);
    p.konst(0);
    p.emit(OP_KIND_177, vs, vt);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, RUX_RC_THROWN);
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("illegal assignment: incompatible instances of same class!"),
              std::string::npos);
    EXPECT_EQ(value_of(target), 4);
    dec_obj_refs(&src);
    dec_obj_refs(&target);
}

TEST_F(ScriptObjects, ClassArraysResizeAndAssignElements) {
    Program p;
    class_var_t arr{}, one{};
    one.data = instance(8);
    one.refs = first_obj_ref();
    const int va = holder(p, arr), vo = holder(p, one);
    finish(p);
    EXPECT_EQ(ResizeObjArray(2, va), 1);
    ASSERT_EQ(AssignClassArrayEl1(vo, va, 1), 1); /* arr[1] = one */
    // The two references are one itself and element 1.
    EXPECT_EQ(*one.refs, 2);
    // A dimension of 0 is refused and the array keeps its two elements.
    EXPECT_EQ(ResizeObjArray(0, va), 0);
    EXPECT_EQ(arr.dim, 2);
    // Growing keeps what is there: element 1 still exists afterwards and the new elements 2 to 4
    // are empty.
    EXPECT_EQ(ResizeObjArray(5, va), 1);
    prog_instruction at{};
    at.b.i = va;
    const int expected[] = {0, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ObjArrayElExists(i, &at), expected[i]) << i;
    // An index beyond the end gives -1, distinct from 0 for an empty element, and raises an error.
    // The flag is therefore cleared before the next calls.
    EXPECT_EQ(ObjArrayElExists(5, &at), -1);
    EXPECT_NE(std::string(rux_prog_errtext()).find("index (5) of class array not in range [0..4]!"),
              std::string::npos);
    giException = 0;
    /* arr[3] = arr[1]; shrinking to 2 lets element 3 go */
    ASSERT_EQ(AssignClassArrayEl2(va, 1, va, 3), 1);
    // Held by one, arr[1] and arr[3].
    EXPECT_EQ(*one.refs, 3);
    EXPECT_EQ(ResizeObjArray(2, va), 1);
    EXPECT_EQ(*one.refs, 2);
    EXPECT_EQ(giFrees, 0);
    // This drops the reference of arr[1], and the next line drops the last one, so the instance is
    // freed exactly once.
    release_all(arr);
    dec_obj_refs(&one);
    EXPECT_EQ(giFrees, 1);
}

/* UseObject on an empty element raises, and the script's catch runs. */
TEST_F(ScriptObjects, UsingAnEmptyElementEntersTheCatchChain) {
    Program p;
    class_var_t arr{};
    const int va = holder(p, arr);
    const int caught = p.add_static(1, 0);
    p.label(PROG_LABEL_EXEC);
    p.konst(2);
    p.emit(OP_USE_OBJ, 0, va);
    const int c = p.emit(OP_CATCH, VAR_NOT_FOUND, 0); /* a chain of one catch */
    // The catch links to itself, and its own index is known only after emit has returned it.
    p.at(c).b.i = c;
    p.konst(1);
    p.emit(OP_STOR, 0, caught);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    // The array is sized after finish, because ResizeObjArray finds the class variable through the
    // slot filled there. Its elements are still empty.
    ResizeObjArray(3, va);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(p.value(caught), 1.0f);
    // A caught error does not leave the program marked as thrown, yet its type and text stay
    // readable.
    EXPECT_EQ(prog->status, 0);
    EXPECT_STREQ(rux_prog_errtype(), "badop:object");
    EXPECT_NE(std::string(rux_prog_errtext())
                  .find("illegal use of uninstantiated class array element #2!"),
              std::string::npos);
    release_all(arr);
}

/* Constructing into an element: prepare (262), construct (268), use (274). */
TEST_F(ScriptObjects, ConstructedElementIsUsedAndReleased) {
    Program p;
    class_var_t arr{};
    const int va = holder(p, arr);
    p.label(PROG_LABEL_EXEC);
    p.konst(1);
    p.emit(OP_KIND_262, 1, va);
    p.emit(OP_ASN3_CLASS, va, va);
    p.konst(1);
    p.emit(OP_USE_OBJ, 0, va);
    p.konst(1);
    p.emit(OP_KIND_308, 0, va);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    ResizeObjArray(2, va);
    // Set before the run, so that the construct step finds an instance in the holder to put into
    // element 1.
    arr.data = instance(6); /* what the constructor made */
    giFrees = 0;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    // Only the last kind, run with index 1 on the stack, releases the instance; using the element
    // does not.
    EXPECT_EQ(giFrees, 1);
    EXPECT_EQ(arr.elements[1].refs, nullptr);
    EXPECT_EQ(arr.data, nullptr); /* the element was the current one */
    release_all(arr);
}

TEST_F(ScriptObjects, TemplateValuesShareAndReleaseTheirInstance) {
    // calloc leaves refs null: the handle starts without a counter, and there is one after the
    // copy by reference.
    auto *t = static_cast<prog_object_t *>(calloc(1, sizeof(prog_object_t)));
    t->data = instance(3);
    t->class_def = &counting_;
    prog_object_t *u = BY_REF_COPY_T(nullptr, t);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->refs, t->refs);
    // The copy by reference shares the counter but does not raise it. The new handle has to be
    // counted by INC_REFS_OF_T; otherwise freeing either handle would take the instance from the
    // other.
    EXPECT_EQ(REFS_T(t), 1);
    EXPECT_EQ(ADR_OF_T(u), t->data);
    INC_REFS_OF_T(u);
    EXPECT_EQ(REFS_T(t), 2);
    FREE_T(u); /* count 2: only the handle goes */
    EXPECT_EQ(giFrees, 0);
    EXPECT_EQ(REFS_T(t), 1);
    prog_object_t *copy = COPY_T(t);
    // COPY_T makes a separate instance through copy_fn, with a count of 1, so t and copy cause one
    // free each.
    EXPECT_NE(copy->data, t->data);
    EXPECT_EQ(*static_cast<int *>(copy->data), 3);
    EXPECT_EQ(REFS_T(copy), 1);
    EXPECT_EQ(OBJ_T(copy), copy);
    FREE_T(copy);
    FREE_T(t);
    EXPECT_EQ(giFrees, 2);
    EXPECT_EQ(REFS_T(nullptr), 0);
    EXPECT_EQ(COPY_T(nullptr), nullptr);
}

/* A class-valued call's instance taken by kind 264, tested, released and
 * checked; the last check is refused and caught. */
TEST_F(ScriptObjects, InstanceKindsTakeTestAndReleaseAnInstance) {
    Program p;
    class_var_t a{};
    const int va = holder(p, a);
    // Element 0 takes the test made while the instance is held, element 1 the one after its
    // release.
    const int held = p.add_static(2, 0x48000);
    const int caught = p.add_static(1, 0);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_INS_CLASS_FREE0, 0, va);
    p.emit(OP_INS_CLASS_NEW0, va, va);
    p.konst(0);
    p.emit(OP_TEST_INSTANCE, 0, va);
    p.emit(OP_STORI, 1, held);
    // OP_STORI leaves the stored value on the stack, so it is popped before the next step.
    p.emit(OP_POP);
    p.emit(OP_CHECK, 0, va);
    p.emit(OP_KIND_307, 0, va);
    p.konst(1);
    p.emit(OP_TEST_INSTANCE, 0, va);
    p.emit(OP_STORI, 1, held);
    p.emit(OP_POP);
    // The first OP_CHECK passed; this one finds the variable empty and raises, and the catch that
    // follows picks it up.
    p.emit(OP_CHECK, 0, va);
    const int c = p.emit(OP_CATCH, VAR_NOT_FOUND, 0);
    p.at(c).b.i = c;
    p.konst(1);
    p.emit(OP_STOR, 0, caught);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    // The construct kind takes the instance from this global, so it is set before the run. It is
    // cleared afterwards because the instance has been freed by then.
    gpReturnedClassObj = instance(4);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    gpReturnedClassObj = nullptr;
    EXPECT_EQ(p.element(held, 0), 1.0f);
    EXPECT_EQ(p.element(held, 1), 0.0f);
    EXPECT_EQ(giFrees, 1);
    EXPECT_EQ(p.value(caught), 1.0f);
    EXPECT_NE(
        std::string(rux_prog_errtext()).find("illegal use of uninstantiated class variable!\n"),
        std::string::npos);
}

TEST_F(ScriptObjects, TemplateConstructionCountsAReference) {
    Program p;
    class_var_t b{};
    const int vb = holder(p, b);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_INS_TEMPLATE_FREE, 0, vb);
    p.emit(OP_INS_TEMPLATE_NEW, vb, vb);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    auto *t = static_cast<prog_object_t *>(calloc(1, sizeof(prog_object_t)));
    t->data = instance(2);
    t->class_def = &counting_;
    // The count starts at 1 for t and becomes 2 when b takes part. FREE_T then brings it back to
    // 1, and b releases the instance.
    t->refs = first_obj_ref();
    gpReturnedClassObj = t;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    gpReturnedClassObj = nullptr;
    EXPECT_EQ(b.data, t->data);
    EXPECT_EQ(b.refs, t->refs);
    EXPECT_EQ(REFS_T(t), 2);
    FREE_T(t);
    EXPECT_EQ(giFrees, 0);
    dec_obj_refs(&b);
    EXPECT_EQ(giFrees, 1);
}

TEST_F(ScriptObjects, ResizeKindRefusesNonPositiveDimensions) {
    const struct {
        float n;
        int dim;
        bool refused;
    } cases[] = {{3, 3, false}, {0, 0, true}, {-2, 0, true}};
    for (const auto &c : cases) {
        Program p;
        class_var_t arr{};
        const int va = holder(p, arr);
        p.label(PROG_LABEL_EXEC);
        p.konst(c.n);
        p.emit(OP_KIND_276, 0, va);
        p.emit(OP_END);
        prog_data *prog = finish(p);
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(arr.dim, c.dim);
        // Zero and negative sizes both raise and leave the array at dimension 0.
        EXPECT_EQ(prog->status, c.refused ? RUX_RC_THROWN : 0);
        if (c.refused) {
            EXPECT_STREQ(rux_prog_errtype(), "badop:array");
        }
        release_all(arr);
    }
}

TEST_F(ScriptObjects, UpdateRefreshesMembersFromTheInstance) {
    EXPECT_EQ(gpfnProgUpdateClassVariables, &rux_prog_update_class_variables);
    class_def_t shape{};
    pkg_accessor_t plain[] = {values_of};
    pkg_location_accessor_t located[] = {location_of};
    // One entry per member: 0 picks the plain accessor for the first member, 1 the location
    // accessor for the second.
    unsigned char kinds[] = {0, 1};
    shape.n_members = 2;
    shape.n_accessors = 1;
    shape.n_location_accessors = 1;
    shape.accessors = plain;
    shape.location_accessors = located;
    shape.member_kinds = kinds;
    Program p;
    const int first = p.add_static(0, 0x48000);
    const int second = p.add_static(0, 0x48000);
    p.prog();
    float a[] = {1, 2, 3}, b[] = {4, 5};
    Shape s{a, 3, b, 2};
    class_var_t h{};
    h.class_def = &shape;
    h.data = &s;
    h.first_member = first;
    // Static indices count downwards, so member j of an instance lies at first_member - j. The
    // class code depends on this layout.
    ASSERT_EQ(second, first - 1);
    // The refresh takes no argument and works on the class variable set here.
    gpCurrentClassVar = &h;
    rux_prog_update_class_variables();
    EXPECT_EQ(*gpppfStaticVar[first], a);
    EXPECT_EQ(*gppiStaticDim[first], 3);
    EXPECT_EQ(*gpppfStaticVar[second], nullptr); /* not bound by the plain refresh */
    prog_update_all_class_variables();
    EXPECT_EQ(*gpppfStaticVar[second], b);
    EXPECT_EQ(*gppiStaticDim[second], 2);
    float grown[] = {6, 7, 8, 9};
    s.located = grown; /* the package replaced its field: followed without a refresh */
    s.located_n = 4;
    // The slot points to the field inside the instance and not to a copy of its value, so the new
    // array and its length 4 show at once.
    EXPECT_EQ(*gpppfStaticVar[second], grown);
    EXPECT_EQ(*gppiStaticDim[second], 4);
}

/* Members follow the instance their holder uses: after a referencing
 * assignment, and after construction into a class-array element. */
TEST_F(ScriptObjects, AssignmentsAndElementsRebindMemberVariables) {
    class_def_t shape{};
    pkg_accessor_t plain[] = {values_of};
    pkg_location_accessor_t located[] = {location_of};
    unsigned char kinds[] = {0, 1};
    shape.n_members = 2;
    shape.n_accessors = 1;
    shape.n_location_accessors = 1;
    shape.accessors = plain;
    shape.location_accessors = located;
    shape.member_kinds = kinds;
    Program p;
    class_var_t a{}, b{}, arr{};
    const int va = holder(p, a), vb = holder(p, b), vr = holder(p, arr);
    // holder() has set the counting class, so the class is replaced after those calls.
    a.class_def = b.class_def = arr.class_def = &shape;
    int member[3];
    for (int &m : member) {
        // Each holder gets two neighbouring statics; only the first index is kept, and the second
        // member is at m - 1.
        m = p.add_static(0, 0x48000);
        p.add_static(0, 0x48000);
    }
    a.first_member = member[0];
    b.first_member = member[1];
    arr.first_member = member[2];
    p.label(PROG_LABEL_EXEC);
    p.konst(1);
    p.emit(OP_KIND_262, 1, vr);
    p.emit(OP_ASN3_CLASS, vr, vr);
    p.emit(OP_END);
    prog_data *prog = finish(p);
    float x[] = {1, 2}, y[] = {3};
    Shape s{x, 2, y, 1};
    a.data = &s;
    a.refs = first_obj_ref();
    // This binds a's members, which the assignment then has to pass on to b. The current variable
    // is cleared again so that the assignment has to work without it.
    gpCurrentClassVar = &a;
    prog_update_all_class_variables();
    gpCurrentClassVar = nullptr;
    ASSERT_EQ(AssignClassEl(va, vb, nullptr), 1);
    for (int j = 0; j < 2; ++j) {
        // The slots themselves must be equal, not only the values in them, so b follows later
        // changes of the instance too.
        EXPECT_EQ(gpppfStaticVar[member[1] - j], gpppfStaticVar[member[0] - j]) << j;
        EXPECT_EQ(gppiStaticDim[member[1] - j], gppiStaticDim[member[0] - j]) << j;
    }
    EXPECT_EQ(*gpppfStaticVar[member[1]], x);

    /* element 1 constructed from the holder's new data */
    ResizeObjArray(2, vr);
    float u[] = {5, 6, 7}, w[] = {8, 9};
    Shape t{u, 3, w, 2};
    arr.data = &t;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    ASSERT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(*gpppfStaticVar[member[2]], u);
    EXPECT_EQ(*gppiStaticDim[member[2]], 3);
    EXPECT_EQ(*gpppfStaticVar[member[2] - 1], w);
    /* the members are pointed elsewhere, then UseObject brings one back */
    gpppfStaticVar[member[2]] = gpppfStaticVar[member[0]];
    prog_instruction use{};
    // Operand a is the first member and b the class variable; the index 1 is passed separately.
    use.a.i = member[2];
    use.b.i = vr;
    ASSERT_EQ(UseObject(1, &use), 1);
    EXPECT_EQ(*gpppfStaticVar[member[2]], u);
    EXPECT_EQ(arr.refs, arr.elements[1].refs);
    /* the instances are the test's own: forget them */
    arr.elements[1].data = nullptr;
    // s and t live on the stack, so the pointers are cleared before release_all and just the
    // counter is freed by hand.
    free(arr.elements[1].refs);
    arr.elements[1].refs = nullptr;
    arr.data = nullptr;
    arr.refs = nullptr;
    release_all(arr);
    free(a.refs);
    // a and b normally share one counter, which must not be freed twice; free(nullptr) does
    // nothing.
    free(b.refs == a.refs ? nullptr : b.refs);
}

} // namespace

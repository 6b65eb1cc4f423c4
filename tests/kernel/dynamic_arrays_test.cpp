/* Dynamic arrays: copies, resizing, reshaping, views of other data, the
 * describe texts and the sharing of one record by all readers. */
#include <cstring>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"
#include "type_test_types.h"

namespace {

using DynArrays = ruxtest::RuxTest;

// Exercises the dynarray_t records that pins of array type hold in adr: number of dimensions, byte
// count, dimensions and data. The first group copies, resizes, reshapes and describes records and
// lets them show data owned by others; the second joins array inputs to scalar fields, vectors and
// other arrays. Joined readers share one record, so a resize or a new address at the writer is
// seen by them at once. A view must be undone, or its unit unjoined or removed, before the data it
// shows goes away.
dynarray_t *array_of(pin *p) { return static_cast<dynarray_t *>(p->adr); }

/* Links r as the first reader of w, sharing w's data, as a join does. */
void link_reader(pin *r, pin *w) {
    // The new reader goes to the front of the list, so the old head is read before it is
    // overwritten below. Linking a and then b to out gives out->rdr = b, b->link = a and a->link =
    // out; the flag marks a link that leads to another reader instead of the writer.
    r->link = w->rdr != nullptr ? w->rdr : w;
    if (w->rdr != nullptr) r->flags |= PIN_LINK_IS_READER;
    w->rdr = r;
    r->adr = w->adr;
}

TEST_F(DynArrays, CopyMakesEmptyArraysAndDeepCopies) {
    auto *empty = static_cast<dynarray_t *>(rux_copy_dynarray_t(nullptr, nullptr));
    ASSERT_NE(empty, nullptr);
    // An empty array still has one dimension of size 0, so dims[0] can be read without a check.
    EXPECT_EQ(empty->ndims, 1);
    EXPECT_EQ(empty->dims[0], 0);
    EXPECT_EQ(empty->nbytes, 0);
    EXPECT_EQ(empty->data, nullptr);

    int dims[2] = {2, 3};
    float values[6] = {1, 2, 3, 4, 5, 6};
    dynarray_t source = {2, sizeof values, dims, values};
    auto *copy = static_cast<dynarray_t *>(rux_copy_dynarray_t(empty, &source));
    EXPECT_EQ(copy, empty); /* into the given record */
    EXPECT_EQ(copy->ndims, 2);
    EXPECT_EQ(copy->dims[1], 3);
    // Dimensions and elements must both be duplicated: the source lies on the stack, and freeing
    // the copy would otherwise release stack memory.
    EXPECT_NE(copy->dims, dims);
    ASSERT_NE(copy->data, values);
    EXPECT_EQ(std::memcmp(copy->data, values, sizeof values), 0);
    /* And back to empty. */
    EXPECT_EQ(rux_copy_dynarray_t(copy, nullptr), copy);
    EXPECT_EQ(copy->nbytes, 0);
    EXPECT_EQ(copy->data, nullptr);
    rux_free_dynarray_t(copy);
    rux_free_dynarray_t(nullptr);
}

TEST_F(DynArrays, ReshapeReassignAndIllegalTypes) {
    // The second output field below names this type, so it is defined first.
    ruxtest::define_box_type("DynBox");
    unitptr u = primitive_unit2(0, 2, "<I>", "<DynBox>", ROOT);
    pin *ints = u->out[0]->p[0];
    const int dims[2] = {3, 4};
    ASSERT_NE(rux_reshape(u, 0, 0, 2, dims), nullptr);
    EXPECT_EQ(array_of(ints)->ndims, 2);
    // 3 * 4 = 12 elements of 4 bytes make the 48 bytes checked next.
    EXPECT_EQ(rux_dim_of_dynarray_p(ints), 12);
    EXPECT_EQ(array_of(ints)->nbytes, 48);
    /* Fewer than one dimension counts as one. */
    ASSERT_NE(rux_reshape_dynarray_p(ints, 0, dims), nullptr);
    EXPECT_EQ(array_of(ints)->ndims, 1);
    // With one dimension only dims[0] = 3 is used and the 4 is ignored.
    EXPECT_EQ(rux_dim_of_dynarray_p(ints), 3);

    // The block comes from malloc() because the array later passes it to free().
    auto *block = static_cast<int *>(malloc(2 * sizeof(int)));
    block[0] = 8;
    block[1] = -9;
    EXPECT_EQ(rux_reassign(u, 0, 0, 2, block), 1);
    EXPECT_EQ(array_of(ints)->data, block); /* taken over, freed with the array */
    EXPECT_EQ(array_of(ints)->nbytes, 8);
    EXPECT_STREQ(rux_description_of_typed_pin(ints), " 8 -9  (2 els)");
    EXPECT_EQ(diag(), "");

    pin *box = u->out[1]->p[0];
    // All three calls give the same text, which names the resize function even when reshape or
    // reassign was called.
    const std::string illegal = "rux_resize_dynarray_p(): illegal pin type: \"DynBox\"!\n";
    EXPECT_EQ(rux_resize_dynarray_p(box, 4), nullptr);
    EXPECT_EQ(diag(), illegal);
    clear_diag();
    EXPECT_EQ(rux_reshape_dynarray_p(box, 2, dims), nullptr);
    EXPECT_EQ(diag(), illegal);
    clear_diag();
    // The null pointer is not what gets reported: the type of the pin is checked before the data.
    EXPECT_EQ(rux_reassign_dynarray_p(box, 1, nullptr), 0);
    EXPECT_EQ(diag(), illegal);
    EXPECT_EQ(ruxtest::box_value(box), 0); /* the value is untouched */

    clear_diag();
    EXPECT_EQ(rux_resize(u, 0, 0, -1), nullptr);
    EXPECT_NE(diag().find("argument 2 has negative value!"), std::string::npos) << diag();
    EXPECT_EQ(rux_dim_of_dynarray_p(ints), 2); /* unchanged */
    clear_diag();
    // Null data is refused when elements are asked for, and the two old elements stay in place.
    EXPECT_EQ(rux_reassign(u, 0, 0, 4, nullptr), 0);
    EXPECT_NE(diag().find("illegal pointer value!"), std::string::npos) << diag();
    EXPECT_EQ(rux_dim_of_dynarray_p(ints), 2);
    clear_diag();
    // The unit has two output fields, so index 3 does not exist.
    EXPECT_EQ(rux_resize(u, 3, 0, 1), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos) << diag();
    remove_unit(u);
}

/* An array grown one element at a time moves its elements a few times
 * only, keeps every value and starts each new element at zero, also after
 * it shrank within its block and grows again. */
TEST_F(DynArrays, GrowingByOneElementMovesTheElementsRarely) {
    unitptr u = primitive_unit2(0, 1, "<F>", ROOT);
    pin *floats = u->out[0]->p[0];
    constexpr int kCount = 20000;
    int moves = 0;
    void *last = nullptr;
    for (int n = 1; n <= kCount; ++n) {
        auto *data = static_cast<float *>(rux_resize_dynarray_p(floats, n));
        ASSERT_NE(data, nullptr) << n;
        // A block may also grow in place, so the number of moves varies and only an upper limit
        // can be tested.
        if (data != last) ++moves;
        last = data;
        // The new element is checked before it is written, so a value left over in reserved space
        // would show up.
        ASSERT_EQ(data[n - 1], 0.0f) << n;
        data[n - 1] = static_cast<float>(n);
    }
    // Doubling reaches 20000 after 15 steps and growing by half after about 25, so 40 leaves room
    // for either; growth by small fixed steps may need far more.
    EXPECT_LE(moves, 40);
    const auto *data = static_cast<const float *>(array_of(floats)->data);
    int wrong = 0;
    // Floats hold whole numbers of this size exactly, so comparing for equality is sound.
    for (int k = 0; k < kCount; ++k) wrong += data[k] != static_cast<float>(k + 1);
    EXPECT_EQ(wrong, 0);
    // nbytes covers the elements in use, here 80000 bytes, and not any space reserved for growth.
    EXPECT_EQ(array_of(floats)->nbytes, 4 * kCount);

    auto *shrunk = static_cast<float *>(rux_resize_dynarray_p(floats, 10));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[9], 10.0f);
    // Places 10 and 11 held 11 and 12 before the array shrank. Growing again must clear them, even
    // if the block never changed.
    auto *regrown = static_cast<float *>(rux_resize_dynarray_p(floats, 12));
    ASSERT_NE(regrown, nullptr);
    EXPECT_EQ(regrown[9], 10.0f);
    EXPECT_EQ(regrown[10], 0.0f);
    EXPECT_EQ(regrown[11], 0.0f);
    EXPECT_EQ(diag(), "");
    remove_unit(u);
}

TEST_F(DynArrays, DescriptionsElideTheMiddle) {
    float floats[7] = {0, 1, 2, 3, 4, 5, 6.5f};
    int ints[3] = {1, -2, 3};
    unsigned char bytes[2] = {0, 255};
    // Each record's dims points at one of these variables, which serves as an array of one
    // dimension and must outlive the record.
    int seven = 7, three = 3, two = 2, zero = 0;
    dynarray_t f7 = {1, sizeof floats, &seven, floats};
    dynarray_t i3 = {1, sizeof ints, &three, ints};
    dynarray_t c2 = {1, sizeof bytes, &two, bytes};
    dynarray_t none = {1, 0, &zero, nullptr};
    // Of seven elements the first four and the last two are printed, so only the 4 is left out.
    EXPECT_STREQ(describe_dynfloat_p(&f7), " 0  1  2  3 ..  5  6.5  (7 els)");
    EXPECT_STREQ(describe_dynint_p(&i3), " 1 -2  3  (3 els)");
    EXPECT_STREQ(describe_dynbyte_p(&c2), " 0  255  (2 els)");
    EXPECT_STREQ(describe_dynfloat_p(&none), "dyn float[], 0 els");
    EXPECT_STREQ(describe_dynint_p(&none), "dyn int[],  0 els");
    EXPECT_STREQ(describe_dynbyte_p(&none), "dyn byte[], 0 els");
    /* A record claiming more elements than its bytes hold is not overread. */
    dynarray_t short_data = {1, 2 * sizeof(float), &seven, floats};
    EXPECT_STREQ(describe_dynfloat_p(&short_data), " 0  1 ? ? .. ? ?  (7 els)");
}

TEST_F(DynArrays, RecognisedByTypeNameAddress) {
    unitptr u = primitive_unit2(1, "<F><I><C>f3v", 0, ROOT);
    field *f = u->inp[0];
    // A letter asks for one element type; '*', '?' and 0 accept any of the three. The answer is
    // the letter found, or 0 for a pin that is no dynamic array.
    struct Case {
        int pin;
        int ask;
        int answer;
    } cases[] = {
        {0, 'f', 'f'}, {0, 'i', 0},   {0, '*', 'f'}, {0, '?', 'f'}, {0, 0, 'f'}, {1, 'i', 'i'},
        {1, '*', 'i'}, {2, 'c', 'c'}, {2, 'f', 0},   {3, '*', 0},   {4, '*', 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rux_is_dynarray_p(f->p[c.pin], c.ask), c.answer) << c.pin << " " << c.ask;
    EXPECT_EQ(rux_is_dynarray_p(nullptr, '*'), 0);
    remove_unit(u);
}

TEST_F(DynArrays, ViewsOfVectorsScalarFieldsAndMappedData) {
    unitptr u = primitive_unit2(2, "<F><C>", "s3", 1, "f4", ROOT);
    pin *dyn = u->inp[0]->p[0];
    pin *bytes = u->inp[0]->p[1];
    pin *vec = u->out[0]->p[0];
    ASSERT_EQ(rux_set_dynarray_p(dyn, vec), 1);
    // The array shows the vector's own elements without copying them: 4 floats, 16 bytes.
    EXPECT_EQ(array_of(dyn)->data, vec->adr);
    EXPECT_EQ(rux_dim_of_dynarray_p(dyn), 4);
    EXPECT_EQ(array_of(dyn)->nbytes, 16);

    pin *first = u->inp[1]->p[0];
    // Success does not mean that there is data: without a float buffer the call still returns 1
    // and leaves an array of no elements.
    EXPECT_EQ(rux_set_dynarray_p_from_scalar(dyn, first), 1);
    EXPECT_EQ(rux_dim_of_dynarray_p(dyn), 0); /* no float buffer yet */
    // The buffer is reached through the pin's owner, so the scalar is promoted before the float
    // type is installed.
    ASSERT_EQ(promote_scalar_p(first), 1);
    ASSERT_EQ(install_type(first, 'f'), 1);
    EXPECT_EQ(rux_set_dynarray_p_from_scalar(dyn, first), 1);
    EXPECT_EQ(rux_dim_of_dynarray_p(dyn), 3);
    EXPECT_EQ(array_of(dyn)->nbytes, 12);
    EXPECT_EQ(array_of(dyn)->data, static_cast<pinext *>(first->owner)->fbuf);
    EXPECT_EQ(rux_set_dynarray_p_from_scalar(bytes, first), 0); /* floats only */
    // Cleared before the type is uninstalled, as the pointer would otherwise outlive the buffer it
    // shows.
    array_of(dyn)->data = nullptr;                              /* the view owned nothing */
    uninstall_type(first, 'f');

    const int dims[2] = {2, 2};
    rux_reshape_dynarray_p(bytes, 2, dims);
    void *own = array_of(bytes)->data;
    unsigned char shown[3] = {1, 2, 3};
    // Receives the state that mapping replaces. The same four values must go back to
    // rux_unmap_dynarray_p() to restore the 2 x 2 shape and the data.
    intptr_t saved[4];
    ASSERT_EQ(rux_map_dynarray_p(bytes, 3, shown, saved), 1);
    EXPECT_EQ(array_of(bytes)->ndims, 1);
    EXPECT_EQ(rux_dim_of_dynarray_p(bytes), 3);
    EXPECT_EQ(array_of(bytes)->nbytes, 3);
    EXPECT_EQ(array_of(bytes)->data, shown);
    // Has to happen before the unit is removed, since the mapped bytes lie on the stack.
    ASSERT_EQ(rux_unmap_dynarray_p(bytes, saved), 1);
    EXPECT_EQ(array_of(bytes)->ndims, 2);
    EXPECT_EQ(rux_dim_of_dynarray_p(bytes), 4);
    EXPECT_EQ(array_of(bytes)->data, own);
    remove_unit(u);
}

TEST_F(DynArrays, UpdateGivesEveryNamedReaderTheRecord) {
    unitptr w = primitive_unit2(0, 1, "<F>", ROOT);
    unitptr r = primitive_unit2(1, "<F>v", 1, "<F>", ROOT);
    pin *out = w->out[0]->p[0];
    pin *a = r->inp[0]->p[0];
    pin *b = r->inp[0]->p[1];
    pin *c = r->out[0]->p[0];
    // Linking overwrites adr, so the records that a and c own are kept here for the cleanup.
    void *own[2] = {a->adr, c->adr};
    link_reader(a, out);
    link_reader(b, out);
    // c reads from a, not from out, so the update has to follow a second level of readers.
    link_reader(c, a);
    // With all three cleared, a record found afterwards can only come from the update.
    a->adr = b->adr = c->adr = nullptr;
    update_dynarray_rdrs(out);
    EXPECT_EQ(a->adr, out->adr);
    EXPECT_EQ(b->adr, out->adr);
    EXPECT_EQ(c->adr, out->adr);

    // The links were made by hand and are taken apart by hand, so that removing a unit does not
    // meet the other unit's pins or free the shared record twice.
    for (pin *p : {a, b, c}) {
        p->link = nullptr;
        p->flags &= ~PIN_LINK_IS_READER;
        p->adr = nullptr;
    }
    out->rdr = a->rdr = nullptr;
    a->adr = own[0];
    c->adr = own[1];
    remove_unit(w);
    remove_unit(r);
}

} // namespace

namespace {

using ArrayJoins = ruxtest::RuxTest;

// Checks neither type nor range: p must hold a float array with more than k elements.
float element(pin *p, int k) { return static_cast<float *>(array_of(p)->data)[k]; }

TEST_F(ArrayJoins, FloatArrayInputFollowsAScalarOutputField) {
    unitptr w = primitive_unit(0, 1, 3, ROOT);
    unitptr r = primitive_unit2(1, "<F>", 0, ROOT);
    pin *dyn = r->inp[0]->p[0];
    field *scalars = w->out[0];
    ASSERT_EQ(join_pq(dyn, scalars->p[0]), 1);
    // Joining the first scalar is enough to bring in its whole field of three.
    EXPECT_EQ(rux_dim_of_dyn_inp(r, 0, 0), 3);
    EXPECT_TRUE(w->flags & UNIT_USES_CONVERSION);
    for (int k = 0; k < 3; ++k) *static_cast<float *>(scalars->p[k]->adr) = 1.5f * (k + 1);
    // The scalars are written one by one; running the writer brings them together in the buffer
    // that the array shows.
    exec_unit(w);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(element(dyn, k), 1.5f * (k + 1)) << k;

    ASSERT_EQ(unjoin_pq(dyn, scalars->p[0]), 1);
    EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION); /* the float buffer is gone */
    *static_cast<float *>(scalars->p[2]->adr) = 0.0f;
    // Running the writer again with a changed scalar shows that the reader is really detached: it
    // still has 1.5 * 3 = 4.5.
    exec_unit(w);
    EXPECT_EQ(rux_dim_of_dyn_inp(r, 0, 0), 3);
    EXPECT_EQ(element(dyn, 2), 4.5f); /* its own copy of the last values */
    remove_unit(w);
    remove_unit(r);
}

TEST_F(ArrayJoins, ScalarWriterServesAFloatArrayThroughItsFloatBuffer) {
    unitptr u = primitive_unit2(1, "s2<F><I>", 0, ROOT);
    pin *first = u->inp[0]->p[0];
    // Pins 0 and 1 are the scalars, pin 2 the float array and pin 3 the int array. No join is
    // needed for the float buffer to appear.
    EXPECT_EQ(set_up_conversions(first, u->inp[0]->p[2]), 1);
    ASSERT_NE(static_cast<pinext *>(first->owner)->fbuf, nullptr);
    EXPECT_EQ(set_up_conversions(first, u->inp[0]->p[3]), 0); /* ints are no view */
    remove_unit(u);
}

TEST_F(ArrayJoins, ArrayInputOfAContainerViewsAVectorDownToItsSubunits) {
    unitptr w = primitive_unit(0, 1, -4, ROOT);
    unitptr box = void_unit2(1, "<F>", 0, ROOT);
    unitptr sub = primitive_unit2(1, "<F>", 0, box);
    pin *vec = w->out[0]->p[0];
    pin *outer = box->inp[0]->p[0];
    pin *inner = sub->inp[0]->p[0];
    // The inner pin is joined while the outer one has no writer yet, so the second join has to
    // carry the view down to it.
    ASSERT_EQ(join_pq(inner, outer), 1);
    ASSERT_EQ(join_pq(outer, vec), 1);
    EXPECT_EQ(inner->adr, outer->adr); /* one record for all readers */
    EXPECT_EQ(array_of(inner)->data, vec->adr);
    EXPECT_EQ(rux_dim_of_dynarray_p(inner), 4);

    /* A new vector address reaches the record. */
    auto *fresh = static_cast<float *>(calloc(4, sizeof(float)));
    fresh[3] = 7.0f;
    void *old = vec->adr;
    // The record is moved to the new block before the old one is freed. set_adr() leaves the old
    // block to the caller.
    set_adr(vec, fresh);
    free(old);
    EXPECT_EQ(array_of(inner)->data, fresh);
    EXPECT_EQ(element(inner, 3), 7.0f);

    /* The view does not own the vector's elements: no resize through it. */
    EXPECT_EQ(rux_resize_dynarray_p(inner, 9), nullptr);
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos) << diag();
    EXPECT_EQ(array_of(inner)->data, fresh);

    // Only the outer join is undone. The inner pin still follows the outer one, so both change to
    // the same copy.
    ASSERT_EQ(unjoin_pq(outer, vec), 1);
    EXPECT_NE(array_of(inner)->data, fresh); /* a copy of its own */
    EXPECT_EQ(element(inner, 3), 7.0f);
    EXPECT_EQ(inner->adr, outer->adr);
    /* Removing the vector's unit while joined leaves the reader sound. */
    ASSERT_EQ(join_pq(outer, vec), 1);
    remove_unit(w);
    EXPECT_EQ(element(inner, 3), 7.0f);
    // Also takes away the subunit, which was created inside this container and is not removed
    // separately.
    remove_unit(box);
}

TEST_F(ArrayJoins, ArrayViewBoundToAVariableLeavesTheVector) {
    unitptr w = primitive_unit(0, 1, -4, ROOT);
    unitptr r = primitive_unit2(1, "<F>", 0, ROOT);
    pin *dyn = r->inp[0]->p[0];
    ASSERT_EQ(join_pq(dyn, w->out[0]->p[0]), 1);
    auto *variable = static_cast<dynarray_t *>(rux_copy_dynarray_t(nullptr, nullptr));
    ASSERT_EQ(join_pv(dyn, variable), 1); /* its view record goes (LSan) */
    // Binding to the variable must take the pin off the vector's list of readers, or the vector
    // would keep a reader that no longer follows it.
    EXPECT_EQ(headr_of(w->out[0]->p[0]), nullptr);
    EXPECT_EQ(dyn->adr, variable);
    EXPECT_EQ(w_of(dyn), &VPIN);
    remove_unit(r); /* the variable stays the program's */
    remove_unit(w);
    // Freed last, because the pin points at this record until its unit is gone.
    rux_free_dynarray_t(variable);
}

TEST_F(ArrayJoins, ReadersSeeAResizeAndAnEmptyArray) {
    unitptr w = primitive_unit2(0, 1, "<I>", ROOT);
    unitptr r = primitive_unit2(1, "<I>", 1, "<I>", ROOT);
    pin *out = w->out[0]->p[0];
    ASSERT_EQ(join_pq(r->inp[0]->p[0], out), 1);
    // The output reads the input, which reads the writer, so changes have to pass through two
    // levels.
    ASSERT_EQ(join_pq(r->out[0]->p[0], r->inp[0]->p[0]), 1);
    auto *data = static_cast<int *>(rux_resize(w, 0, 0, 5));
    ASSERT_NE(data, nullptr);
    data[4] = -3;
    EXPECT_EQ(rux_dim_of_dyn_out(r, 0, 0), 5);
    // Only the last element was set; the zeros before it come from the resize.
    EXPECT_STREQ(rux_description_of_typed_pin(r->out[0]->p[0]), " 0  0  0  0 -3  (5 els)");
    // Null is the proper result for an array without elements, so it does not by itself mean
    // failure.
    EXPECT_EQ(rux_resize(w, 0, 0, 0), nullptr);
    EXPECT_EQ(rux_dim_of_dyn_inp(r, 0, 0), 0);
    EXPECT_EQ(array_of(r->out[0]->p[0])->data, nullptr);
    remove_unit(w); /* the readers keep copies */
    EXPECT_EQ(rux_dim_of_dyn_out(r, 0, 0), 0);
    remove_unit(r);
}

} // namespace

/* Pins: definition and refusal, allocation by type, sizes, reader lists. */
#include <cstring>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

// Exercises pins and fields below the level of units: how pins are defined and allocated, what the
// queries return, and how reader lists hold together. Each test starts with an open input field f
// holding one placeholder, and TearDown frees it, so pins made on the side must be freed by the
// test itself. Reader lists are linked by hand through link_reader, which overwrites the reader's
// data address; tests save the old address and free or restore it.
class Pins : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        // A size of 0 makes an open field, which may still grow; a field made with a fixed size
        // refuses pins past its end.
        f = mk_f(0, 0, nullptr);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        rm_f(f);
        RuxTest::TearDown();
    }
    // fmt_of_f returns an allocated string that the caller owns, so it is copied and freed here.
    std::string fmt() {
        char *s = fmt_of_f(f);
        std::string out = s;
        free(s);
        return out;
    }
    field *f = nullptr;
};

TEST_F(Pins, OpenFieldStartsWithPlaceholderAndGrowsPacked) {
    // np counts defined pins, so it is 0 although p[0] already exists as an 'x' placeholder.
    EXPECT_EQ(f->np, 0);
    EXPECT_EQ(f->dim, 1);
    EXPECT_EQ(t_of_p(f->p[0]), 'x');
    EXPECT_EQ(fmt(), "x0");
    EXPECT_EQ(define_pin('f', 10, f, 0), 1);
    EXPECT_EQ(f->np, 1);
    // A negative dim marks a field packed into one vector pin, with the vector's length as its
    // magnitude.
    EXPECT_EQ(f->dim, -10);
    EXPECT_EQ(fmt(), "f10");
    EXPECT_NE(get_adr(f->p[0]), nullptr);
}

TEST_F(Pins, DefiningPastTheEndFillsWithPlaceholders) {
    // Defining index 3 first creates placeholders at 0 to 2, so np becomes 4 and dim is the
    // positive pin count instead of a packed length.
    EXPECT_EQ(define_pin('i', 4, f, 3), 1);
    ASSERT_EQ(f->np, 4);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t_of_p(f->p[k]), 'x');
        EXPECT_EQ(dim_of_p(f->p[k]), 0);
    }
    EXPECT_EQ(t_of_p(f->p[3]), 'i');
    EXPECT_EQ(f->dim, 4);
    EXPECT_EQ(fmt(), "x0x0x0i4");
    /* A placeholder takes the type of its first definition. */
    EXPECT_EQ(define_pin('c', 2, f, 1), 1);
    EXPECT_EQ(fmt(), "x0c2x0i4");
}

TEST_F(Pins, DefinedPinIsOnlyChecked) {
    struct Case {
        // The pin that exists, the later request, and whether the request is accepted. Counts must
        // agree except for text, where "t20" accepts a request for 99. Types need not be equal: a
        // byte vector accepts 'f' but not 'i', and a float vector accepts 'I'.
        int existing_type, existing_count, type, count, accepted;
    } cases[] = {
        {'f', 5, 'f', 5, 1},   {'f', 5, 'f', 6, 0}, {'c', 5, 'f', 5, 1}, {'c', 5, 'i', 5, 0},
        {'f', 5, 'F', 5, 1},   {'f', 5, 'I', 5, 1}, {'f', 5, 'F', 6, 0}, {'t', 20, 't', 99, 1},
        {'t', 20, 'T', 40, 1}, {'i', 3, 't', 3, 0}, {'s', 1, 's', 1, 1}, {'s', 1, 'f', 1, 0},
    };
    for (const Case &c : cases) {
        field *g = mk_f(0, 0, nullptr);
        ASSERT_EQ(define_pin(c.existing_type, c.existing_count, g, 0), 1);
        // Pointer, data, type and count are noted before the second call, because even an accepted
        // request must leave the existing pin unchanged.
        pin *before = g->p[0];
        void *data = get_adr(before);
        const int type = t_of_p(before);
        const int count = dim_of_p(before);
        EXPECT_EQ(define_pin(c.type, c.count, g, 0), c.accepted)
            << char(c.existing_type) << c.existing_count << " as " << char(c.type) << c.count;
        EXPECT_EQ(g->p[0], before);
        EXPECT_EQ(get_adr(before), data);
        EXPECT_EQ(t_of_p(before), type);
        EXPECT_EQ(dim_of_p(before), count);
        rm_f(g);
    }
}

TEST_F(Pins, ClosedFieldRefusesPinsPastItsEnd) {
    field *g = mk_f(2, 1, nullptr);
    // Two scalars were fixed at creation, so index 2 is one past the end; the refusal must leave
    // np at 2.
    EXPECT_EQ(define_pin('s', 1, g, 2), 0);
    EXPECT_EQ(g->np, 2);
    rm_f(g);
}

TEST_F(Pins, AllocationByType) {
    struct Case {
        // The request, then the type and count it should lead to. Text counts are adjusted, 0 to
        // 20 and -21 to 40, 'F' is stored as 'f', and a negative float count becomes 0 with no
        // data. plain is true for the scalar alone, which needs no extension.
        int type, count;
        int want_type, want_count;
        bool has_data, plain;
    } cases[] = {
        {'c', 3, 'c', 3, true, false},   {'i', 2, 'i', 2, true, false},
        {'f', 10, 'f', 10, true, false}, {'t', 20, 't', 20, true, false},
        {'t', 0, 't', 20, true, false},  {'t', -21, 't', 40, true, false},
        {'<', 0, '<', 0, false, false},  {'v', 5, 'v', 5, false, false},
        {'s', 1, 's', 1, true, true},    {'f', 0, 'f', 0, false, false},
        {'F', 4, 'f', 4, true, false},   {'f', -3, 'f', 0, false, false},
    };
    for (const Case &c : cases) {
        // alloc_p fills in an existing placeholder and returns that same pin, so pointers to it
        // stay valid.
        pin *p = mk_typed_p(f, 'x', 0);
        ASSERT_EQ(alloc_p(p, c.type, c.count), p) << char(c.type) << c.count;
        EXPECT_EQ(t_of_p(p), c.want_type) << char(c.type) << c.count;
        EXPECT_EQ(dim_of_p(p), c.want_count) << char(c.type) << c.count;
        EXPECT_EQ(get_adr(p) != nullptr, c.has_data) << char(c.type) << c.count;
        EXPECT_EQ((p->flags & PIN_HAS_EXTENSION) == 0, c.plain) << char(c.type) << c.count;
        EXPECT_EQ(f_of_p(p), f);
        rm_p(p);
    }
}

TEST_F(Pins, TextCapacityHoldsItsCharactersAndTerminator) {
    ASSERT_EQ(define_pin('t', 20, f, 0), 1);
    EXPECT_EQ(dim_of_p(f->p[0]), 20);
    char *text = static_cast<char *>(get_adr(f->p[0]));
    // Twenty characters fill indexes 0 to 19 and the terminator goes to index 20, so the block
    // must have at least 21 bytes for a capacity of 20.
    std::memset(text, 'a', 20);
    text[20] = '\0'; /* inside the block: ASan would catch an overflow */
    EXPECT_EQ(f->dim, 1);
    EXPECT_EQ(rux_string_dim(0), 20);
    // A negative count is taken by its size and rounded up: -21 does not fit in 20, so it gives
    // 40.
    EXPECT_EQ(rux_string_dim(-21), 40);
    EXPECT_EQ(rux_string_dim(40), 40);
    // The lowest int has no positive counterpart, so simply negating it would overflow; the result
    // must still be positive.
    EXPECT_GT(rux_string_dim(-2147483647 - 1), 0);
}

TEST_F(Pins, ScalarWithAnotherCountIsRefused) {
    pin *p = mk_typed_p(f, 's', 0);
    // A scalar has exactly one element, so a count of 3 returns null with a report. The pin
    // remains the caller's to free.
    EXPECT_EQ(alloc_p(p, 's', 3), nullptr);
    EXPECT_NE(diag().find("illegal expansion dim=3 for allocated 's'-pin!"), std::string::npos);
    EXPECT_NE(diag().find("(routine [alloc_p])"), std::string::npos);
    rm_p(p);
}

TEST_F(Pins, NullQueriesGiveTheirNullResults) {
    // Null results differ by function: dim_of_p gives -2, while the field and id queries give -1
    // and the type queries 0. Callers that test for one of these values depend on the difference.
    EXPECT_EQ(dim_of_p(nullptr), -2);
    EXPECT_EQ(t_of_p(nullptr), 0);
    EXPECT_EQ(npins_of(nullptr), -1);
    EXPECT_EQ(dim_of(nullptr), -1);
    EXPECT_EQ(is_packed(nullptr), -1);
    EXPECT_EQ(is_out_f(nullptr), -1);
    EXPECT_EQ(f_of_p(nullptr), nullptr);
    EXPECT_EQ(u_of_f(nullptr), nullptr);
    EXPECT_EQ(id_of_p(nullptr), -1);
    EXPECT_EQ(rux_type_of_p(nullptr), 0);
    EXPECT_EQ(w_of(nullptr), nullptr);
    EXPECT_EQ(fmt_of_f(nullptr), nullptr);
}

TEST_F(Pins, SizesAndTypeTokens) {
    struct Case {
        // For text, the byte size is the capacity of 20 and leaves out the terminator. Types
        // without data have size 0.
        int type, count, bytes, token;
    } cases[] = {
        {'s', 1, 4, RUX_SCALAR},  {'c', 7, 7, RUX_BYTE},     {'i', 3, 12, RUX_INT},
        {'f', 5, 20, RUX_FLOAT},  {'t', 20, 20, RUX_STRING}, {'v', 0, 0, RUX_VOID},
        {'<', 0, 0, RUX_SPECIAL}, {'x', 0, 0, RUX_ANY},
    };
    for (const Case &c : cases) {
        pin *p = mk_typed_p(f, c.type, c.count);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(bytesize_of_p(p), c.bytes) << char(c.type);
        EXPECT_EQ(rux_type_of_p(p), c.token) << char(c.type);
        // The token must translate back to the letter the pin was made with; an unknown token
        // gives "?".
        EXPECT_STREQ(TranslateToken(c.token), std::string(1, char(c.type)).c_str());
        rm_p(p);
    }
    EXPECT_STREQ(TranslateToken(12345), "?");
}

TEST_F(Pins, ScalarFloatPairs) {
    pin *s = mk_typed_p(f, 's', 1);
    pin *f1 = mk_typed_p(f, 'f', 1);
    pin *f2 = mk_typed_p(f, 'f', 2);
    // The pair needs one scalar and one float vector of length 1, in either order; two scalars do
    // not count.
    EXPECT_TRUE(rux_is_scalar_float_pair(s, f1));
    EXPECT_TRUE(rux_is_scalar_float_pair(f1, s));
    EXPECT_FALSE(rux_is_scalar_float_pair(s, f2));
    EXPECT_FALSE(rux_is_scalar_float_pair(s, s));
    rm_p(s);
    rm_p(f1);
    rm_p(f2);
}

TEST_F(Pins, PromoteAndRestoreScalar) {
    pin *p = mk_typed_p(f, 's', 1);
    *static_cast<float *>(get_adr(p)) = 2.5f;
    // Promotion adds an extension, but type, count and field must read the same as before, so code
    // that uses the queries sees no change.
    EXPECT_EQ(promote_scalar_p(p), 1);
    EXPECT_TRUE(p->flags & PIN_HAS_EXTENSION);
    EXPECT_EQ(t_of_p(p), 's');
    EXPECT_EQ(dim_of_p(p), 1);
    EXPECT_EQ(f_of_p(p), f);
    EXPECT_EQ(restore_scalar_p(p), 1);
    EXPECT_FALSE(p->flags & PIN_HAS_EXTENSION);
    EXPECT_EQ(*static_cast<float *>(get_adr(p)), 2.5f);
    // The pin is plain again, so a second restore has nothing to undo and must return 0 with a
    // report.
    EXPECT_EQ(restore_scalar_p(p), 0);
    EXPECT_NE(diag().find("pin is not scalar or not multitype!"), std::string::npos);
    rm_p(p);
}

/* Links r as the newest reader of w, the way connections are kept. */
void link_reader(pin *r, pin *w) {
    // A newer reader links to the previous head and is flagged, while the first one links to the
    // writer itself. Following the links thus ends at the writer, and the flag tells which kind of
    // pin comes next. w->rdr must be read before it is overwritten below.
    if (w->rdr != nullptr) {
        r->link = w->rdr;
        r->flags |= PIN_LINK_IS_READER;
    } else {
        r->link = w;
    }
    w->rdr = r;
    // The reader's own float is no longer reachable from here on, so the caller must have saved
    // its address.
    r->adr = w->adr;
}

TEST_F(Pins, ReaderListQueries) {
    field *out = mk_f(1, 1, nullptr);
    field *in = mk_f(3, 0, nullptr);
    pin *w = out->p[0];
    void *own[3];
    for (int k = 0; k < 3; ++k) {
        own[k] = in->p[k]->adr;
        link_reader(in->p[k], w);
    }
    /* list: w.rdr -> in2 -> in1 -> in0 -> w */
    EXPECT_EQ(headr_of(w), in->p[2]);
    EXPECT_EQ(succr_of(in->p[2]), in->p[1]);
    EXPECT_EQ(succr_of(in->p[0]), nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w_of(in->p[k]), w);
        // Every member of the list reports the head, the newest reader, as its group.
        EXPECT_EQ(rgrp_of(in->p[k]), in->p[2]);
        EXPECT_TRUE(is_rdr(in->p[k], w));
        EXPECT_EQ(source_of_p(in->p[k]), w);
        EXPECT_TRUE(rux_is_connected_inp_p(in->p[k]));
    }
    EXPECT_TRUE(rux_is_connected_out_p(w));
    EXPECT_FALSE(source_is_free_input(in->p[0]));
    EXPECT_TRUE(rux_is_connected_f(in));

    /* Removing the middle reader mends the list. */
    pin *middle = in->p[1];
    // The middle pin gets its own float back, so rm_f(in) can free it with the field; that is why
    // just own[0] and own[2] are freed by hand at the end.
    middle->adr = own[1];
    middle->link = nullptr;
    middle->flags &= ~PIN_LINK_IS_READER;
    // in2 still links to a reader, in0, so its flag stays set; a link to the writer would need the
    // flag cleared.
    in->p[2]->link = in->p[0];
    EXPECT_EQ(succr_of(in->p[2]), in->p[0]);

    /* Moving the writer's data moves every reader's. */
    float cell = 7.0f;
    void *old = w->adr;
    set_adr(w, &cell);
    EXPECT_EQ(in->p[0]->adr, &cell);
    EXPECT_EQ(in->p[2]->adr, &cell);
    // cell is a local, so the writer needs its allocated float back before rm_p frees the pin's
    // data.
    set_adr(w, old);

    /* Freeing the writer leaves its readers with private copies. */
    *static_cast<float *>(old) = 3.0f;
    rm_p(w);
    // The slot still holds the freed pin; a new one has to take its place before rm_f(out) walks
    // the field.
    out->p[0] = mk_typed_p(out, 's', 1);
    for (int k : {0, 2}) {
        EXPECT_EQ(w_of(in->p[k]), nullptr);
        ASSERT_NE(in->p[k]->adr, nullptr);
        EXPECT_EQ(*static_cast<float *>(in->p[k]->adr), 3.0f);
    }
    free(own[0]);
    free(own[2]);
    rm_f(in);
    rm_f(out);
}

TEST_F(Pins, FreeingAReaderLeavesItsWriterList) {
    field *out = mk_f(1, 1, nullptr);
    field *in = mk_f(2, 0, nullptr);
    void *own[2] = {in->p[0]->adr, in->p[1]->adr};
    link_reader(in->p[0], out->p[0]);
    link_reader(in->p[1], out->p[0]);
    // Both readers share the writer's float, so freeing it with them would break the writer and
    // free it twice. They must also leave the list, or the writer's rdr would dangle. Their own
    // floats are no longer attached, hence the two calls to free.
    rm_f(in); /* neither reader frees the writer's float */
    EXPECT_EQ(out->p[0]->rdr, nullptr);
    free(own[0]);
    free(own[1]);
    rm_f(out);
}

TEST_F(Pins, VoidPinsBorrowTheirWritersType) {
    char name[] = "thing";
    typedescr td = {};
    td.name = name;
    field *out = mk_f(0, 1, nullptr);
    field *in = mk_f(0, 0, nullptr);
    ASSERT_EQ(define_pin('v', 0, out, 0), 1);
    ASSERT_EQ(define_pin('v', 0, in, 0), 1);
    ASSERT_EQ(define_pin('<', 0, in, 1), 1);
    // The type description is set on the writer alone; the reader has to find it through its link.
    static_cast<pinext *>(out->p[0]->owner)->td = &td;
    link_reader(in->p[0], out->p[0]);
    auto text = [](char *s) {
        std::string t = s;
        free(s);
        return t;
    };
    // The plain format shows the pin's own type, "v0". The borrowed one shows the writer's type
    // name in angle brackets, while the unconnected '<' pin has nothing to borrow and stays "<>".
    EXPECT_EQ(text(fmt_of_f(in)), "v0<>");
    EXPECT_EQ(text(rux_borrowed_fmt_of_f(in)), "<thing><>");
    EXPECT_EQ(text(rux_borrowed_fmt_of_f(out)), "<thing>");
    rm_f(in);
    rm_f(out);
}

TEST_F(Pins, PinBoundToAVariableLeavesItAlone) {
    float variable = 2.0f;
    pin *p = mk_typed_p(f, 's', 1);
    // The pin's own float is released first, as overwriting adr would leak it.
    free(p->adr);
    p->adr = &variable;
    // Linking to VPIN marks the data as belonging to a variable. w_of returns that marker, but
    // source_of_p gives null, since no real pin feeds this one.
    p->link = &VPIN;
    EXPECT_EQ(w_of(p), &VPIN);
    EXPECT_EQ(source_of_p(p), nullptr);
    rm_p(p); /* freeing the variable would be caught by ASan */
    EXPECT_EQ(variable, 2.0f);
}

} // namespace

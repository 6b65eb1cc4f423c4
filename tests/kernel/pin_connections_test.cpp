/* Pin connections: joining and parting pins, addresses passed down the
 * readers, bound variables, removal, compatibility, and a random sequence
 * of all of these checked against the sharing invariants. */
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/pin_sharing.h"
#include "unit_fixture.h"

namespace {

using ruxtest::UnitTest;

// Joins reader pins to writer pins and checks that a reader's data address follows its writer,
// either directly or through a buffer of converted values when the types differ. Containers pass
// addresses on to their subunits, and a parted reader keeps its own copy of the last values. Fixed
// cases cover refusals, bound variables, removal and compatibility. The last test then runs seeded
// random operations and lets check_sharing walk the reader lists after every step.
class PinConnections : public UnitTest {};

// Every refused join below gives this one text, compared whole.
const char *const kBadConnection = "kernel error [level 0]: routine join_pq, bad connection. \n";

TEST_F(PinConnections, SelfJoinsCyclesAndIncompatiblePinsAreRefused) {
    unitptr c = container({"s1"}, {});
    unitptr sub = container({"s1"}, {}, c);
    unitptr leaf = unit({"s1"}, {}, sub);
    unitptr text = unit({"t20"}, {});
    pin *a = in(c, 0), *b = in(sub, 0), *d = in(leaf, 0);
    // Builds the chain a to b to d: the container's input feeds the subcontainer, which feeds the
    // leaf. join_pq takes the reader first and the writer second.
    ASSERT_EQ(join_pq(b, a), 1);
    ASSERT_EQ(join_pq(d, b), 1);
    void *own = a->adr;

    struct Case {
        const char *what;
        pin *reader, *writer;
    } cases[] = {
        {"itself", a, a},
        {"direct cycle", a, b},
        {"cycle through a reader", a, d},
        {"text from scalar", in(text, 0), a},
        {"null", nullptr, a},
    };
    for (const Case &k : cases) {
        // The output text accumulates, so it is emptied before each case to hold one message at
        // most.
        out_text().clear();
        EXPECT_EQ(join_pq(k.reader, k.writer), 0) << k.what;
        EXPECT_EQ(out_text(), kBadConnection) << k.what;
    }
    // After all refusals the chain must stand as built: a has no writer, the reader lists are
    // unchanged and d still reads a's own data through b.
    EXPECT_EQ(w_of(a), nullptr);
    EXPECT_EQ(a->adr, own);
    EXPECT_EQ(readers(a), std::vector<pin *>{b});
    EXPECT_EQ(readers(b), std::vector<pin *>{d});
    EXPECT_EQ(d->adr, own);
}

TEST_F(PinConnections, JoinSharesAndUnjoinLeavesAnOwnCopy) {
    unitptr w = unit({}, {"s1", "f1"});
    unitptr r = unit({"s1", "s1"}, {});
    *floats(out(w, 0)) = 2.5f;
    *floats(out(w, 1)) = -4.0f;
    ASSERT_EQ(join_pq(in(r, 0), out(w, 0)), 1);
    ASSERT_EQ(join_pq(in(r, 1), out(w, 1)), 1); /* a scalar/float pair shares too */
    EXPECT_EQ(in(r, 0)->adr, out(w, 0)->adr);
    EXPECT_EQ(in(r, 1)->adr, out(w, 1)->adr);
    // A scalar and a vector of one float have the same layout, so no conversion buffer is needed.
    EXPECT_FALSE(uses_conversion(out(w, 1)));

    /* A new join moves the reader from its former writer. */
    ASSERT_EQ(join_pq(in(r, 0), out(w, 1)), 1);
    EXPECT_EQ(headr_of(out(w, 0)), nullptr);
    // in(r, 0) was joined last yet comes first: a new reader goes to the head of the list.
    EXPECT_EQ(readers(out(w, 1)), (std::vector<pin *>{in(r, 0), in(r, 1)}));

    for (int k : {0, 1}) {
        ASSERT_EQ(unjoin_pq(in(r, k), out(w, 1)), 1);
        EXPECT_EQ(w_of(in(r, k)), nullptr);
        EXPECT_NE(in(r, k)->adr, out(w, 1)->adr);
        // Both readers end with -4, the value of their last writer; the 2.5 that in(r, 0) read
        // earlier is gone.
        EXPECT_EQ(value(in(r, k)), -4.0f);
    }
    EXPECT_EQ(headr_of(out(w, 1)), nullptr);
}

TEST_F(PinConnections, UnjoinFaultsAreReportedAndChangeNothing) {
    unitptr w = unit({}, {"s1"});
    unitptr r = unit({"s1"}, {});
    ASSERT_EQ(join_pq(in(r, 0), out(w, 0)), 1);
    EXPECT_EQ(unjoin_pq(nullptr, out(w, 0)), 0);
    EXPECT_EQ(err_text(), "kernel error [level 0]: routine unjoin_pq, arg1 = NULL. \n");
    err_text().clear();
    // VPIN stands for a program variable as writer, so it cannot be the reader to part.
    EXPECT_EQ(unjoin_pq(&VPIN, out(w, 0)), 0);
    EXPECT_EQ(err_text(), "kernel error [level 0]: routine unjoin_pq, arg1 = &VPIN. \n");
    err_text().clear();
    // The two pins are joined, but the arguments are swapped, so the second is not the writer of
    // the first.
    EXPECT_EQ(unjoin_pq(out(w, 0), in(r, 0)), 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test; more text
    // may follow.
    EXPECT_EQ(err_text().rfind("RUX kernel error [level 0]: routine unjoin_pq, arg2 not writer of "
                               "arg1\nPin p:\nPin q:\n",
                               0),
              0u)
        << err_text();
    EXPECT_EQ(w_of(in(r, 0)), out(w, 0));
    EXPECT_EQ(in(r, 0)->adr, out(w, 0)->adr);
}

TEST_F(PinConnections, ChangedWriterAddressReachesSubunitReaders) {
    unitptr w = unit({}, {"s1", "f2"});
    unitptr c = container({"s1", "f2"}, {});
    unitptr sub1 = unit({"s1", "f2"}, {}, c);
    // A byte vector cannot share the floats of the container's input, so this reader needs
    // converted values, while sub1 reads the floats directly.
    unitptr sub2 = unit({"s1", "c2"}, {}, c);
    ASSERT_EQ(join_pq(in(c, 0), out(w, 0)), 1);
    ASSERT_EQ(join_pq(in(c, 1), out(w, 1)), 1);
    for (unitptr s : {sub1, sub2}) {
        ASSERT_EQ(join_pq(in(s, 0), in(c, 0)), 1);
        ASSERT_EQ(join_pq(in(s, 1), in(c, 1)), 1);
    }

    float cell = 5.0f;
    // The unit's own storage is remembered because cell and vec are local: the pins must be given
    // their own data back before these go out of scope.
    float *own_s = floats(out(w, 0));
    set_adr(out(w, 0), &cell);
    for (pin *p : {in(c, 0), in(sub1, 0), in(sub2, 0)}) EXPECT_EQ(p->adr, &cell);

    float vec[2] = {300.0f, 2.0f};
    float *own_f = floats(out(w, 1));
    set_adr(out(w, 1), vec);
    EXPECT_EQ(in(c, 1)->adr, vec);
    EXPECT_EQ(in(sub1, 1)->adr, vec);
    // 300 does not fit a byte and becomes 300 - 256 = 44, which also proves that the conversion
    // was done anew for vec.
    EXPECT_EQ(bytes(in(sub2, 1))[0], 44); /* the container converts the new values */

    set_adr(out(w, 0), own_s);
    set_adr(out(w, 1), own_f);
    // The converted bytes lie in the buffer of the container's input pin, not in one of w, since
    // that pin is the direct writer of sub2.
    EXPECT_EQ(in(sub2, 1)->adr, static_cast<pinext *>(in(c, 1)->owner)->cbuf);
    EXPECT_EQ(in(sub1, 1)->adr, own_f);
}

TEST_F(PinConnections, BoundVariableFeedsReadersAndIsCopiedWhenUnbound) {
    unitptr u = container({"s1"}, {});
    unitptr sub = unit({"s1"}, {}, u);
    ASSERT_EQ(join_pq(in(sub, 0), in(u, 0)), 1);
    float variable = 3.5f;
    ASSERT_EQ(join_pv(in(u, 0), &variable), 1);
    // A bound pin has &VPIN as its writer, so w_of is not null although no real pin feeds it.
    EXPECT_EQ(w_of(in(u, 0)), &VPIN);
    EXPECT_EQ(in(sub, 0)->adr, &variable);
    ASSERT_EQ(unjoin_pq(in(u, 0), &VPIN), 1);
    EXPECT_NE(in(u, 0)->adr, &variable);
    EXPECT_EQ(value(in(u, 0)), 3.5f);
    // The subunit's reader must move along to the copy, or it would go on reading the variable.
    EXPECT_EQ(in(sub, 0)->adr, in(u, 0)->adr);
    // Bound once more so that the unit is removed while the variable is still attached.
    ASSERT_EQ(join_pv(in(u, 0), &variable), 1);
    remove_unit(u); /* the variable is the program's: not freed */
    EXPECT_EQ(variable, 3.5f);
}

TEST_F(PinConnections, UnboundTextKeepsItsTextWithATerminator) {
    /* The variable holds a short text; the copy reads no further than its
     * end and stays terminated. */
    static char variable[6] = "hello";
    // The pin's dimension is 20 but the variable has only 6 bytes, so copying by dimension would
    // read past the array.
    unitptr u = unit({"t20"}, {});
    ASSERT_EQ(join_pv(in(u, 0), variable), 1);
    ASSERT_EQ(unjoin_pq(in(u, 0), &VPIN), 1);
    EXPECT_NE(in(u, 0)->adr, variable);
    EXPECT_STREQ(static_cast<char *>(in(u, 0)->adr), "hello");
    // The dimension stays 20, although the text copied has only 5 characters.
    EXPECT_EQ(dim_of_p(in(u, 0)), 20);
}

TEST_F(PinConnections, RemovingPinsInEitherOrder) {
    unitptr w = unit({}, {"f3"});
    unitptr r1 = unit({"c3", "s3", "f3"}, {});
    set_floats(out(w, 0), {1.0f, 2.0f, 3.0f});
    // One float vector feeds three kinds of reader: bytes, a field of three scalars, and floats.
    // The byte reader makes the writer keep a conversion.
    for (int f : {0, 1, 2}) ASSERT_EQ(join_pq(in(r1, f), out(w, 0)), 1);
    EXPECT_TRUE(w->flags & UNIT_USES_CONVERSION);
    remove_unit(r1); /* readers first: the writer's buffers go with them */
    EXPECT_EQ(headr_of(out(w, 0)), nullptr);
    EXPECT_FALSE(uses_conversion(out(w, 0)));
    EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION);

    unitptr r2 = unit({"c3", "s3", "f3"}, {});
    for (int f : {0, 1, 2}) ASSERT_EQ(join_pq(in(r2, f), out(w, 0)), 1);
    remove_unit(w); /* the writer first: readers keep the last values */
    EXPECT_EQ(bytes(in(r2, 0))[2], 3);
    // Only pin 0 of the scalar field was joined, yet pin 1 must hold the second value: joining the
    // first scalar to a vector takes the whole field along.
    EXPECT_EQ(value(in(r2, 1, 1)), 2.0f);
    EXPECT_EQ(floats(in(r2, 2))[0], 1.0f);
    for (int f : {0, 1, 2}) EXPECT_EQ(w_of(in(r2, f)), nullptr);
}

/* Named types for the special and void pins of the compatibility table;
 * dynamic arrays are known by the registry's entries. */
char gNameA[] = "A", gNameB[] = "B";
// Only the name is set; the other members are null.
typedescr gTypeA{gNameA, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
typedescr gTypeB{gNameB, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST_F(PinConnections, CompatibilityRules) {
    unitptr a = unit({}, {"s1", "s3", "f1", "s2c1"});
    unitptr far_host = container({}, {});
    // Placed in another container, so that the table can tell a reader in a different host from
    // one in the same unit.
    unitptr b = unit({}, {"f1"}, far_host);
    field *bare = mk_f(0, 1, nullptr);
    std::vector<pin *> made;
    // Pins made here belong to no unit, so they are collected in made and removed by hand at the
    // end. A type descriptor is attached only when one is given.
    auto make = [&](int type, int n, typedescr *td = nullptr) {
        pin *p = mk_typed_p(bare, type, n);
        if (td != nullptr) static_cast<pinext *>(p->owner)->td = td;
        made.push_back(p);
        return p;
    };
    // The keys give type letter and dimension; a number after a dot is the pin's place in its
    // field, so s3.1 is the second of three scalars.
    std::map<std::string, pin *> pins = {
        {"s", out(a, 0)},
        {"s3.0", out(a, 1, 0)},
        {"s3.1", out(a, 1, 1)},
        {"f1", out(a, 2)},
        {"mixed.0", out(a, 3, 0)},
        {"f1.far", out(b, 0)},
        {"f3", make('f', 3)},
        {"c3", make('c', 3)},
        {"c4", make('c', 4)},
        {"i3", make('i', 3)},
        {"i4", make('i', 4)},
        {"f0", make('f', 0)},
        {"t", make('t', 20)},
        {"t40", make('t', 40)},
        {"x", make('x', 0)},
        {"v", make('v', 0)},
        {"vA", make('v', 0, &gTypeA)},
        {"<", make('<', 0)},
        {"<A", make('<', 0, &gTypeA)},
        {"<B", make('<', 0, &gTypeB)},
        {"<F", make('<', 0, rux_typedescr_of("F"))},
        {"<I", make('<', 0, rux_typedescr_of("I"))},
    };
    /* Writer, reader, compatible. */
    struct Row {
        // The order matters: f3 may write to <F, but <F may not write to f3.
        const char *a, *b;
        int ok;
    } rows[] = {
        /* equal types */
        {"s", "s3.1", 1},
        {"t", "t40", 1},
        {"v", "vA", 1},
        {"<A", "<A", 1},
        {"<A", "<B", 0},
        {"<", "<A", 0} /* a special pin has a type */,
        {"c3", "c3", 1},
        {"c3", "c4", 0},
        {"x", "x", 1},
        /* text with anything else */
        {"t", "s", 0},
        {"f3", "t", 0},
        /* dynamic arrays and named types */
        {"s", "<F", 1},
        {"f3", "<F", 1},
        {"i3", "<I", 1},
        {"c3", "<F", 0},
        {"f3", "<I", 0},
        {"v", "<A", 1},
        {"vA", "<B", 0},
        {"<A", "v", 1},
        {"v", "s", 0},
        {"s", "v", 0},
        {"<F", "f3", 0},
        {"<A", "s", 0},
        /* scalars and vectors */
        {"s3.1", "f1", 1},
        {"s3.1", "f1.far", 0},
        {"s", "f1.far", 1},
        {"s3.0", "f3", 1},
        {"f3", "s3.0", 1},
        {"s3.0", "c3", 1},
        {"i3", "s3.0", 1},
        {"s3.1", "f3", 0},
        {"s3.0", "i4", 0},
        {"mixed.0", "f3", 0},
        /* vectors of different types */
        {"f3", "i3", 1},
        {"f3", "i4", 0},
        {"x", "f0", 1},
        {"c3", "x", 0},
        {"x", "s", 0},
    };
    // compatible_pp takes the writer first, the reverse of join_pq.
    for (const Row &row : rows)
        EXPECT_EQ(compatible_pp(pins.at(row.a), pins.at(row.b)), row.ok) << row.a << " " << row.b;
    EXPECT_EQ(compatible_pp(nullptr, pins.at("s")), 0);

    // The pins go before the field that holds them.
    for (pin *p : made) rm_p(p);
    rm_f(bare);
}

TEST_F(PinConnections, FieldCompatibility) {
    unitptr a = unit({}, {"s3", "f3", "s2", "c3"});
    unitptr b = unit({"s3", "i3", "s1"}, {});
    field *open = mk_f(0, 0, nullptr);
    EXPECT_EQ(rux_compatible_ff(open, a->out[0]), 1);      /* no pins yet */
    EXPECT_EQ(rux_compatible_ff(a->out[0], b->inp[0]), 1); /* pin by pin */
    EXPECT_EQ(rux_compatible_ff(a->out[1], b->inp[0]), 1); /* vector and scalar field */
    // This variant refuses the pair of a three-float vector and three scalar pins that the call
    // above accepts.
    EXPECT_EQ(rux_compatible_ff_0(a->out[1], b->inp[0]), 0);
    // Two scalars do not match three.
    EXPECT_EQ(rux_compatible_ff(a->out[2], b->inp[0]), 0);
    // Bytes and ints differ in type but agree in length, which is enough for a conversion.
    EXPECT_EQ(rux_compatible_ff(a->out[3], b->inp[1]), 1);
    EXPECT_EQ(rux_compatible_ff(a->out[2], b->inp[2]), 0);
    rm_f(open);
}

// The volatile store makes the result of the reads count, so the compiler cannot drop the loop
// that touches every byte.
volatile unsigned char gReadSink;

/* Every reader reads where the sharing rules put it, and every byte a pin
 * claims is readable (ASan checks the reads). */
void check_sharing(const std::vector<unitptr> &units) {
    for (unitptr u : units) {
        for (int side = 0; side < 2; ++side) {
            field **fields = side == 0 ? u->inp : u->out;
            const int n = side == 0 ? u->ninp : u->nout;
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < fields[i]->np; ++k) {
                    pin *p = fields[i]->p[k];
                    for (pin *r = headr_of(p); r != nullptr; r = succr_of(r)) {
                        // Each reader in the list must point back to p, and its address must be
                        // the one computed by rux::reader_address from the two pins.
                        ASSERT_EQ(w_of(r), p);
                        ASSERT_EQ(r->adr, rux::reader_address(p, r))
                            << u->name << " " << char(t_of_p(p)) << " -> " << char(t_of_p(r));
                    }
                    int size = bytesize_of_p(p);
                    // A pin that claims no bytes may have a null address.
                    if (size > 0) {
                        ASSERT_NE(p->adr, nullptr) << u->name;
                    }
                    // For text only the bytes before the terminator are read, since a bound or
                    // shared text may be shorter than the pin's dimension.
                    if (t_of_p(p) == 't')
                        size = static_cast<int>(strlen(static_cast<char *>(p->adr)));
                    unsigned char sum = 0;
                    for (int b = 0; b < size; ++b) sum ^= static_cast<unsigned char *>(p->adr)[b];
                    gReadSink = sum;
                }
            }
        }
    }
}

/* Writes fresh values into every output the unit owns. */
int fill_outputs(unitptr u) {
    // The seed lives on between calls, so each run writes new values; unsigned arithmetic wraps
    // without overflow trouble.
    static unsigned seed = 1;
    for (int i = 0; i < u->nout; ++i) {
        for (int k = 0; k < u->out[i]->np; ++k) {
            pin *p = u->out[i]->p[k];
            // An output with a writer shows data that belongs to another pin, and one without an
            // address has nowhere to store.
            if (w_of(p) != nullptr || p->adr == nullptr) continue;
            seed = seed * 1103515245u + 12345u;
            // The range is -1000.5 to 998.5, always with a half, so conversions to int must drop a
            // fraction and many values exceed a byte.
            const float v = static_cast<float>(seed % 2000) - 1000.5f;
            switch (t_of_p(p)) {
                case 's':
                    *static_cast<float *>(p->adr) = v;
                    break;
                case 'f':
                    static_cast<float *>(p->adr)[0] = v;
                    break;
                case 'i':
                    static_cast<int32_t *>(p->adr)[0] = static_cast<int32_t>(v);
                    break;
                case 'c':
                    static_cast<unsigned char *>(p->adr)[0] = static_cast<unsigned char>(seed);
                    break;
                case 't':
                    // Takes 5 bytes with the terminator, well within the text outputs of dimension
                    // 20 used here.
                    std::strcpy(static_cast<char *>(p->adr), "text");
                    break;
                default:
                    break;
            }
        }
    }
    return 0;
}

TEST_F(PinConnections, RandomJoinsUnjoinsConversionsAndRemovalsKeepSharingSound) {
    // A fixed seed repeats the same sequence, so a failing step number can be reached again.
    std::mt19937 rng(20261217);
    // n must not be 0, as it is the divisor.
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<unitptr> units;
    unitptr box = nullptr;
    auto make_unit = [&](unitptr host) {
        unitptr u = host == nullptr ? unit({"f3", "c3", "i3", "s3", "t20", "s1"},
                                           {"f3", "c3", "i3", "s3", "t20", "f1"})
                                    : unit({"s3", "i3", "t20"}, {"f3", "s1"}, host);
        u->exec = fill_outputs;
        units.push_back(u);
    };
    auto make_box = [&]() {
        box = container({"f3", "s3", "c3", "t20"}, {"i3", "s3"});
        box->exec = fill_outputs;
        // The box is listed before its three subunits, which make_unit then adds with box as their
        // host.
        units.push_back(box);
        for (int k = 0; k < 3; ++k) make_unit(box);
    };
    for (int k = 0; k < 6; ++k) make_unit(nullptr);
    make_box();

    auto any_pin = [&](unitptr u) -> pin * {
        // An input is chosen by coin toss only if there is one, and always when there are no
        // outputs, so pick never gets 0 fields.
        const bool input = u->nout == 0 || (u->ninp > 0 && rng() % 2 == 0);
        field *f = input ? u->inp[pick(u->ninp)] : u->out[pick(u->nout)];
        return f->p[pick(f->np)];
    };
    // Removing the box takes its subunits with it, so their pointers must leave the list too. It
    // reads u->host and therefore has to run before remove_unit.
    auto forget = [&](unitptr gone) {
        std::vector<unitptr> kept;
        for (unitptr u : units)
            if (u != gone && !(gone == box && u->host == box)) kept.push_back(u);
        units = kept;
    };

    /* What the step did, for the failure message. */
    auto name = [](pin *p) {
        unitptr u = u_of_p(p);
        return std::string(u != nullptr ? u->name : "?") + (is_out_p(p) ? ".out" : ".in") +
               std::to_string(id_of_f(f_of_p(p))) + "." + std::to_string(id_of_p(p)) + ":" +
               char(t_of_p(p)) + std::to_string(dim_of_p(p));
    };
    std::string did;
    int joined = 0, parted = 0;
    for (int step = 0; step < 3000; ++step) {
        // Shares of the 100 values: 50 join, 20 unjoin, 15 run a unit, 7 change a type, 6 remove a
        // unit and 2 move a scalar's data.
        const unsigned op = rng() % 100;
        did.clear();
        if (op < 50) {
            pin *r = any_pin(units[pick(units.size())]);
            pin *w = any_pin(units[pick(units.size())]);
            // Skips pairs that join_pq would refuse, such as a pin with itself or two incompatible
            // types, so that the steps do real work.
            if (r != w && !is_rdr(w, r) && compatible_pp(w, r)) {
                did = "join " + name(r) + " to " + name(w);
                joined += join_pq(r, w);
            }
        } else if (op < 70) {
            pin *r = any_pin(units[pick(units.size())]);
            if (w_of(r) != nullptr) {
                did = "unjoin " + name(r) + " from " + name(w_of(r));
                parted += unjoin_pq(r, w_of(r));
            }
        } else if (op < 85) {
            unitptr u = units[pick(units.size())];
            did = std::string("exec ") + u->name;
            exec_unit(u);
        } else if (op < 92) {
            pin *p = any_pin(units[pick(units.size())]);
            const char t = "cif"[pick(3)];
            did = "change " + name(p) + " to " + t;
            // The result is not looked at: whether or not the type changes, the sharing must hold
            // afterwards.
            change_t_of_p(p, t);
        } else if (op < 98) {
            did = std::string("remove ");
            unitptr u = units[pick(units.size())];
            did += u->name;
            // Both facts are read now because u is gone after remove_unit.
            const bool was_box = u == box;
            unitptr host = u->host;
            forget(u);
            remove_unit(u);
            // A replacement keeps the population at ten: six top-level units, the box and its
            // three subunits. A top-level unit has ROOT as host, which make_unit expects as null.
            if (was_box)
                make_box();
            else
                make_unit(host == ROOT ? nullptr : host);
        } else {
            pin *p = any_pin(units[pick(units.size())]);
            if (t_of_p(p) == 's' && w_of(p) == nullptr) {
                /* Move a scalar's data and back. */
                float *own = static_cast<float *>(p->adr);
                // cell lives only in this block, so the address is set back at once; readers have
                // to follow both moves.
                float cell = *own;
                set_adr(p, &cell);
                set_adr(p, own);
            }
        }
        check_sharing(units);
        // A failed ASSERT leaves only check_sharing, so the loop has to ask for it and stop here,
        // naming the step that broke the sharing.
        if (HasFatalFailure()) FAIL() << "after step " << step << ": " << did;
    }
    // Lower limits on successful calls, so that the test cannot pass with hardly any pins joined
    // or parted.
    EXPECT_GT(joined, 100);
    EXPECT_GT(parted, 50);
}

} // namespace

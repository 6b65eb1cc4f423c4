/* Replacing units and exchanging units: which replacements fit, where the
 * connections go, and that exchanged containers are removed cleanly. */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using UnitSwaps = ruxtest::RuxTest;

float &scalar(pin *p) { return *static_cast<float *>(p->adr); }

TEST_F(UnitSwaps, ReplacementByAnotherPinTypeMovesAllReaders) {
    unitptr old_unit = primitive_unit(0, 1, -3, ROOT);
    unitptr readers[3] = {primitive_unit2(1, "f3", 0, ROOT), primitive_unit2(1, "i3", 0, ROOT),
                          primitive_unit2(1, "c3", 0, ROOT)};
    pin *old_out = old_unit->out[0]->p[0];
    for (unitptr r : readers) ASSERT_EQ(join_pq(r->inp[0]->p[0], old_out), 1);
    unitptr new_unit = primitive_unit2(0, 1, "i3", ROOT);
    ASSERT_EQ(rux_can_replace(old_unit, new_unit), 1);

    rux_swap_subset_of_corresponding_pins(old_unit, new_unit);
    pin *new_out = new_unit->out[0]->p[0];
    for (unitptr r : readers) EXPECT_EQ(w_of(r->inp[0]->p[0]), new_out);
    EXPECT_EQ(old_out->rdr, nullptr);
    remove_unit(old_unit);

    static_cast<int32_t *>(new_out->adr)[2] = 300;
    exec_unit(new_unit);
    EXPECT_EQ(static_cast<float *>(readers[0]->inp[0]->p[0]->adr)[2], 300.0f);
    EXPECT_EQ(static_cast<int32_t *>(readers[1]->inp[0]->p[0]->adr)[2], 300);
    EXPECT_EQ(static_cast<unsigned char *>(readers[2]->inp[0]->p[0]->adr)[2], 300 & 0xFF);
    EXPECT_EQ(diag(), "");
}

TEST_F(UnitSwaps, ReplacementOfTheSameInterfaceExchangesConnectedPins) {
    unitptr writer = primitive_unit(0, 1, 1, ROOT);
    unitptr old_unit = primitive_unit(1, 1, 1, 1, ROOT);
    unitptr reader = primitive_unit(1, 1, 0, ROOT);
    unitptr new_unit = primitive_unit(1, 1, 1, 1, ROOT);
    ASSERT_EQ(join_pq(old_unit->inp[0]->p[0], writer->out[0]->p[0]), 1);
    ASSERT_EQ(join_pq(reader->inp[0]->p[0], old_unit->out[0]->p[0]), 1);
    float *new_data = static_cast<float *>(new_unit->out[0]->p[0]->adr);
    ASSERT_EQ(rux_can_replace(old_unit, new_unit), 1);

    rux_swap_subset_of_corresponding_pins(old_unit, new_unit);
    pin *in = new_unit->inp[0]->p[0];
    pin *out = new_unit->out[0]->p[0];
    EXPECT_EQ(f_of_p(in), new_unit->inp[0]);
    EXPECT_EQ(w_of(in), writer->out[0]->p[0]);
    EXPECT_EQ(w_of(reader->inp[0]->p[0]), out);
    EXPECT_EQ(out->adr, new_data); /* the new unit writes where it always did */
    EXPECT_EQ(reader->inp[0]->p[0]->adr, new_data);
    EXPECT_FALSE(rux_is_connected_p(old_unit->inp[0]->p[0]));
    EXPECT_FALSE(rux_is_connected_p(old_unit->out[0]->p[0]));
    remove_unit(old_unit);
    scalar(writer->out[0]->p[0]) = 2.0f;
    EXPECT_EQ(scalar(in), 2.0f);
}

TEST_F(UnitSwaps, ReplacementMustFitTheConnectedPins) {
    unitptr writer = primitive_unit(0, 1, -3, ROOT);
    unitptr old_unit = primitive_unit(1, -3, 1, -3, ROOT);
    unitptr reader = primitive_unit(1, -3, 0, ROOT);
    ASSERT_EQ(join_pq(old_unit->inp[0]->p[0], writer->out[0]->p[0]), 1);
    struct Case {
        const char *in;
        const char *out;
        int fits;
    } cases[] = {
        {"f3", "f3", 1},
        {"i3", "c3", 1},
        {"f4", "f3", 0},
        {"t3", "f3", 0},
    };
    for (const Case &c : cases) {
        unitptr candidate = primitive_unit2(1, c.in, 1, c.out, ROOT);
        EXPECT_EQ(rux_can_replace(old_unit, candidate), c.fits) << c.in << " " << c.out;
        remove_unit(candidate);
    }
    /* Unconnected outputs do not count until they have readers. */
    unitptr longer_out = primitive_unit2(1, "f3", 1, "f5", ROOT);
    EXPECT_EQ(rux_can_replace(old_unit, longer_out), 1);
    ASSERT_EQ(join_pq(reader->inp[0]->p[0], old_unit->out[0]->p[0]), 1);
    EXPECT_EQ(rux_can_replace(old_unit, longer_out), 0);
    unitptr no_fields = primitive_unit(0, 0, ROOT);
    EXPECT_EQ(rux_can_replace(old_unit, no_fields), 0);
}

TEST_F(UnitSwaps, ExchangedContainersKeepTheirWiringAndAreRemovedCleanly) {
    auto container = [](const char *name, int subunits, float value) {
        unitptr c = void_unit(1, 1, 1, 1, ROOT);
        name_unit(c, name);
        scalar(c->inp[0]->p[0]) = value;
        for (int k = 0; k < subunits; ++k) {
            unitptr s = primitive_unit(1, 1, 1, 1, c);
            join_pq(s->inp[0]->p[0], c->inp[0]->p[0]);
            if (k == 0) join_pq(c->out[0]->p[0], s->out[0]->p[0]);
        }
        return c;
    };
    unitptr a = container("left", 1, 1.0f);
    unitptr b = container("right", 2, 2.0f);
    unitptr a_sub = a->first;
    unitptr b_first = b->first;
    unitptr b_second = b->last;

    ASSERT_EQ(rux_swap_units(a, b), 1);
    EXPECT_STREQ(a->name, "right");
    EXPECT_STREQ(b->name, "left");
    EXPECT_EQ(a->first, b_first);
    EXPECT_EQ(a->last, b_second);
    EXPECT_EQ(b->first, a_sub);
    for (unitptr s = a->first; s != nullptr; s = s->succ) EXPECT_EQ(s->host, a);
    EXPECT_EQ(a_sub->host, b);
    /* The subunit now first in a carries a's old wiring. */
    EXPECT_EQ(w_of(b_first->inp[0]->p[0]), a->inp[0]->p[0]);
    EXPECT_EQ(b_first->inp[0]->u, b_first);
    EXPECT_EQ(w_of(a->out[0]->p[0]), b_first->out[0]->p[0]);
    EXPECT_EQ(w_of(b_second->inp[0]->p[0]), b->inp[0]->p[0]); /* no partner: kept */
    EXPECT_EQ(scalar(a->inp[0]->p[0]), 2.0f);                 /* the first values changed hands */
    EXPECT_EQ(scalar(b->inp[0]->p[0]), 1.0f);
    EXPECT_EQ(scalar(b_first->inp[0]->p[0]), 2.0f);

    EXPECT_EQ(remove_unit(a), 0);
    EXPECT_EQ(remove_unit(b), 0);
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(UnitSwaps, ExchangedUnitsKeepControlValuesInTheirOwnFields) {
    unitptr a = primitive_unit(RUX_INP, 1, RUX_INP, 2, RUX_HOST, ROOT);
    unitptr b = primitive_unit(RUX_INP, 1, RUX_INP, 2, RUX_HOST, ROOT);
    ASSERT_EQ(rux_init_ctlpin(a, -1, 0), 1);
    ASSERT_EQ(rux_init_ctlpin(b, -1, 1), 1);
    ASSERT_EQ(rux_swap_units1(a, b, 0), 1);
    /* Each runs the other's behaviour now, reading the same pin of its own
     * fields. */
    EXPECT_EQ(a->ctl, a->inp[1]->p[1]->adr);
    EXPECT_EQ(b->ctl, b->inp[1]->p[0]->adr);
    remove_unit(b);
    scalar(a->inp[1]->p[1]) = 0.5f;
    EXPECT_EQ(*a->ctl, 0.5f);
    EXPECT_EQ(diag(), "");
}

TEST_F(UnitSwaps, ExchangedSubunitFieldsTakeTheirConversionsAndControlValues) {
    unitptr a = void_unit(0, 0, ROOT);
    unitptr b = void_unit(0, 0, ROOT);
    unitptr sa = primitive_unit2(2, "f2", "s2", 1, "f2", a);
    unitptr sb = primitive_unit2(2, "f2", "s2", 1, "f2", b);
    unitptr reader = primitive_unit2(1, "c2", 0, ROOT);
    ASSERT_EQ(join_pq(reader->inp[0]->p[0], sa->out[0]->p[0]), 1);
    ASSERT_EQ(rux_init_ctlpin(sa, 1, 1), 1);
    ASSERT_EQ(rux_init_ctlpin(sb, 1, 0), 1);
    ASSERT_TRUE(sa->flags & UNIT_USES_CONVERSION);

    ASSERT_EQ(rux_swap_units(a, b), 1);
    /* sb, now in a, holds sa's old fields: the converting output, so the
     * walks refresh its byte buffer, and the control value at the same
     * pin of its new fields as before. */
    EXPECT_EQ(sb->host, a);
    EXPECT_EQ(w_of(reader->inp[0]->p[0]), sb->out[0]->p[0]);
    EXPECT_TRUE(sb->flags & UNIT_USES_CONVERSION);
    EXPECT_FALSE(sa->flags & UNIT_USES_CONVERSION);
    EXPECT_EQ(sb->ctl, sb->inp[1]->p[0]->adr);
    EXPECT_EQ(sa->ctl, sa->inp[1]->p[1]->adr);
    static_cast<float *>(sb->out[0]->p[0]->adr)[1] = 300.0f;
    exec_unit(a);
    EXPECT_EQ(static_cast<unsigned char *>(reader->inp[0]->p[0]->adr)[1], 300 & 0xFF);
    remove_unit(a);
    remove_unit(b);
    remove_unit(reader);
    EXPECT_EQ(diag(), "");
}

TEST_F(UnitSwaps, RefusedExchanges) {
    unitptr a = primitive_unit(1, 1, 0, ROOT);
    unitptr b = primitive_unit(1, 2, 0, ROOT);
    EXPECT_EQ(rux_swap_units1(a, b, 0), -1);
    EXPECT_NE(diag().find("(routine swap_units):\n   attempting to swap incompatible units!\n"),
              std::string::npos)
        << diag();

    /* A container and a unit it holds, equal as they may be, would come
     * to hold themselves. */
    unitptr outer = void_unit(1, 1, 1, 1, ROOT);
    unitptr inner = void_unit(1, 1, 1, 1, outer);
    unitptr innermost = primitive_unit(1, 1, 1, 1, inner);
    for (unitptr held : {inner, innermost}) {
        clear_diag();
        EXPECT_EQ(rux_swap_units(outer, held), -1);
        EXPECT_EQ(rux_swap_units(held, outer), -1);
        EXPECT_NE(diag().find("attempting to swap incompatible units!"), std::string::npos);
    }
    EXPECT_EQ(inner->host, outer);
    EXPECT_EQ(outer->first, inner);
    EXPECT_EQ(remove_unit(outer), 0);

    unitptr v = primitive_unit2(1, "f2i2", 0, ROOT);
    struct Case {
        int (*swap)(pin *, pin *);
        const char *text;
    } cases[] = {
        {[](pin *p, pin *q) { return swap_sources_of(p, q, 0); },
         "(routine swap_sources):\ndiffering pin types: cannot swap!"},
        {swap_destinations_of,
         "(routine swap_destinations):\nincompatible pin types: cannot swap!"},
    };
    for (const Case &c : cases) {
        clear_diag();
        EXPECT_EQ(c.swap(v->inp[0]->p[0], v->inp[0]->p[1]), 0);
        EXPECT_NE(diag().find(c.text), std::string::npos) << diag();
    }
}

TEST_F(UnitSwaps, ReadersListedWhenOneIsAnArray) {
    unitptr w = primitive_unit(0, 1, -2, ROOT);
    unitptr r = primitive_unit2(1, "<F>f2", 0, ROOT);
    pin *vec = w->out[0]->p[0];
    ASSERT_EQ(join_pq(r->inp[0]->p[1], vec), 1);
    EXPECT_EQ(readers_if_dynarray(vec, 'f'), nullptr);
    ASSERT_EQ(join_pq(r->inp[0]->p[0], vec), 1);
    pin **list = readers_if_dynarray(vec, 'f');
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], r->inp[0]->p[0]);
    EXPECT_EQ(list[1], r->inp[0]->p[1]);
    EXPECT_EQ(list[2], nullptr);
    free(list);
    EXPECT_EQ(readers_if_dynarray(vec, 'i'), nullptr);
}

} // namespace

namespace {

using SwapSequences = ruxtest::RuxTest;

/* Replacements and exchanges among joined units in a fixed random order;
 * ASan reports any leak, double free or stale read. */
TEST_F(SwapSequences, RandomReplacementsStaySound) {
    const char *in_kinds[] = {"s3", "f3", "i3", "<F>", "s1", "c3"};
    const char *out_kinds[] = {"s3", "f3", "i3", "<F>", "f1", "c3"};
    unsigned seed = 2468;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFFu;
    };
    auto make = [&](unitptr host) {
        if (next() % 4 == 0) {
            /* A container; its output field may read a vector as scalars. */
            unitptr box = void_unit2(1, "s3", 1, "s3", host);
            unitptr sub = primitive_unit2(1, "s3", 1, next() % 2 ? "s3" : "f3", box);
            join_pq(sub->inp[0]->p[0], box->inp[0]->p[0]);
            join_pq(box->out[0]->p[0], sub->out[0]->p[0]);
            return box;
        }
        return primitive_unit2(1, in_kinds[next() % 6], 1, out_kinds[next() % 6], host);
    };
    std::vector<unitptr> units;
    for (int k = 0; k < 12; ++k) units.push_back(make(ROOT));
    for (int step = 0; step < 1500; ++step) {
        const unsigned op = next() % 8;
        unitptr a = units[next() % units.size()];
        unitptr b = units[next() % units.size()];
        if (op < 4) {
            field *fo = a->out[0];
            field *fi = b->inp[0];
            const int j = static_cast<int>(next() % static_cast<unsigned>(fi->np));
            pin *w = fo->p[0];
            pin *r = fi->p[j];
            if (a != b && compatible_pp(w, r) && !is_rdr(w, r)) join_pq(r, w);
        } else if (op == 4) {
            pin *r = b->inp[0]->p[0];
            if (pin *w = w_of(r)) unjoin_pq(r, w);
        } else if (op == 5) {
            /* Replace a by a new unit when it fits. */
            unitptr fresh = make(ROOT);
            const size_t k =
                static_cast<size_t>(std::find(units.begin(), units.end(), a) - units.begin());
            if (rux_can_replace(a, fresh)) {
                rux_swap_subset_of_corresponding_pins(a, fresh);
                remove_unit(a);
                units[k] = fresh;
            } else {
                remove_unit(fresh);
            }
        } else if (op == 6) {
            if (a != b && eq_u(a, b)) rux_swap_units(a, b);
        } else {
            exec_unit(a);
        }
    }
    for (unitptr u : units) remove_unit(u);
    EXPECT_EQ(ROOT->first, nullptr);
}

} // namespace

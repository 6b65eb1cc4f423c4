/* Control pins: the field counted from the end, and the refusals that leave
 * the control value alone. */
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

class ControlPins : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        u = primitive_unit(RUX_INP, 3, RUX_INP, 2, RUX_INP, 1, RUX_HOST, ROOT);
        ASSERT_NE(u, nullptr);
    }
    unitptr u = nullptr;
};

TEST_F(ControlPins, NegativeFieldCountsFromTheEnd) {
    EXPECT_EQ(rux_def_ctlpin(u, -1, 0), 1); /* the last input field */
    EXPECT_EQ(u->ctl, u->inp[2]->p[0]->adr);
    EXPECT_TRUE(u->inp[2]->flags & FIELD_CONTROL);
    EXPECT_EQ(rux_def_ctlpin(u, -2, 1), 1);
    EXPECT_EQ(u->ctl, u->inp[1]->p[1]->adr);
    EXPECT_TRUE(u->inp[1]->flags & FIELD_CONTROL);
    EXPECT_EQ(rux_init_ctlpin(u, 0, 2), 1);
    EXPECT_EQ(u->ctl, u->inp[0]->p[2]->adr);
    EXPECT_EQ(*u->ctl, 1.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(ControlPins, RefusalsWarnAndKeepTheControlValue) {
    ASSERT_EQ(rux_init_ctlpin(u, 1, 0), 1);
    float *before = u->ctl;
    const struct {
        int field, pin;
        const char *text;
    } cases[] = {
        {3, 0, "specified input field 3 does not exist!"},
        {-4, 0, "specified input field -1 does not exist!"},
        {-1 - 1, 2, "specified pin of input field 1 does not exist!"},
        {1, -1, "specified pin of input field 1 does not exist!"},
        {-1, 1, "specified pin of input field 2 does not exist!"},
    };
    for (const auto &c : cases) {
        clear_diag();
        EXPECT_EQ(rux_def_ctlpin(u, c.field, c.pin), 0);
        EXPECT_NE(diag().find(std::string("(routine def_ctlpin):\n") + c.text), std::string::npos)
            << diag();
        EXPECT_EQ(u->ctl, before);
    }
    EXPECT_EQ(WARNINGS_FOUND, 5);
    EXPECT_FALSE(u->inp[2]->flags & FIELD_CONTROL);

    /* A one-byte pin has no room for the float that is read and written. */
    unitptr b = primitive_unit(RUX_INP, RUX_BYTE, 1, RUX_HOST, ROOT);
    ASSERT_NE(b, nullptr);
    clear_diag();
    EXPECT_EQ(rux_init_ctlpin(b, -1, 0), 0);
    EXPECT_NE(diag().find("specified pin of input field 0 holds no float value!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(b->ctl, nullptr);

    clear_diag();
    EXPECT_EQ(rux_def_ctlpin(nullptr, -1, 0), 0);
    EXPECT_NE(diag().find("illegal unit"), std::string::npos);
}

TEST_F(ControlPins, InitAfterRefusalStillResetsAnExistingValue) {
    ASSERT_EQ(rux_def_ctlpin(u, 0, 0), 1);
    *u->ctl = 0.0f;
    EXPECT_EQ(rux_init_ctlpin(u, 0, 9), 0);
    EXPECT_EQ(*u->ctl, 1.0f);
}

} // namespace

namespace {

/* The control value follows its pin's data through joins, unjoins and the
 * removal of the writer, so it never points at freed memory. */
TEST_F(ControlPins, ControlValueFollowsAWireIntoItsPin) {
    ASSERT_EQ(rux_init_ctlpin(u, -1, 0), 1);
    unitptr w = primitive_unit(RUX_OUT, 1, RUX_HOST, ROOT);
    ASSERT_NE(w, nullptr);
    pin *writer = w->out[0]->p[0];
    pin *control = u->inp[2]->p[0];
    *static_cast<float *>(writer->adr) = 0.0f;

    ASSERT_EQ(join_pq(control, writer), 1);
    EXPECT_EQ(u->ctl, writer->adr);
    EXPECT_EQ(*u->ctl, 0.0f);
    *static_cast<float *>(writer->adr) = 3.0f;
    EXPECT_EQ(*u->ctl, 3.0f);

    ASSERT_EQ(unjoin_pq(control, writer), 1);
    EXPECT_EQ(u->ctl, control->adr);
    EXPECT_EQ(*u->ctl, 3.0f); /* the last value stays */

    ASSERT_EQ(join_pq(control, writer), 1);
    remove_unit(w); /* the reader keeps a copy, the control value with it */
    EXPECT_EQ(u->ctl, control->adr);
    EXPECT_EQ(*u->ctl, 3.0f);
    /* A pin of the control field that is not the control pin changes nothing. */
    EXPECT_EQ(diag(), "");
}

} // namespace

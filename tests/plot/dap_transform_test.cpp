/* Tests of RUXTRAFO: binding and copying picture channels to a unit's fields, operations, errors and restored pins. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dap_fixture.h"

namespace {

using ruxtest::DapTest;

/* What the doubling unit's exec saw as its input addresses. */
std::vector<void *> gSeen;

/* Output k = 2 * input k, element by element, for every field pair. */
int doubling(unitptr u) {
    // The list is emptied on each run, so it describes the latest exec only.
    gSeen.clear();
    for (int k = 0; k < u->ninp && k < u->nout; ++k) {
        gSeen.push_back(get_adr(u->inp[k]->p[0]));
        const int n = dim_of(u->inp[k]);
        for (int j = 0; j < n; ++j) {
            // A packed field has one address, at pin 0, with its floats side by side behind it. In
            // an unpacked field each pin has an address of its own.
            const float v = is_packed(u->inp[k]) ? static_cast<float *>(get_adr(u->inp[k]->p[0]))[j]
                                                 : *static_cast<float *>(get_adr(u->inp[k]->p[j]));
            if (is_packed(u->out[k]))
                static_cast<float *>(get_adr(u->out[k]->p[0]))[j] = 2 * v;
            else
                *static_cast<float *>(get_adr(u->out[k]->p[j])) = 2 * v;
        }
    }
    return 0;
}

// Runs RUXTRAFO on a small unit whose exec doubles its inputs, so every expected output is twice a
// known sample. Lower-case "%i" and "%o" point the unit's pins at the picture's own channels,
// while "%I" and "%O" copy values in and out. The tests record the pin addresses before a call and
// compare them afterwards, since a binding may last only for that call. gSeen shows which
// addresses were in force while exec ran.
class DapTransformTest : public DapTest {
protected:
    /* Three packed inputs and outputs of six floats (a 3 x 2 picture). */
    unitptr make_unit(int d0 = -6, int d1 = -6, int d2 = -6) {
        // A negative size asks for a packed field: -6 is one block of six floats. Other sizes can
        // be passed to provoke a mismatch.
        unitptr u = primitive_unit(3, d0, d1, d2, 3, d0, d1, d2, ROOT);
        EXPECT_NE(u, nullptr) << diag();
        if (u) u->exec = doubling;
        return u;
    }
    // Takes the first pin of each field, which is the whole binding of a packed one. Inputs come
    // first, then outputs, so two lists can be compared directly.
    static std::vector<void *> addresses(unitptr u) {
        std::vector<void *> a;
        for (int k = 0; k < u->ninp; ++k) a.push_back(u->inp[k]->p[0]->adr);
        for (int k = 0; k < u->nout; ++k) a.push_back(u->out[k]->p[0]->adr);
        return a;
    }
    // Returns a copy, or an empty vector when the record is no picture.
    static std::vector<float> channel(Dap_t *d, int c) {
        float *p[3] = {nullptr, nullptr, nullptr};
        int w = 0, h = 0;
        if (!RefPic(d, &w, &h, &p[0], &p[1], &p[2], nullptr)) return {};
        return std::vector<float>(p[c], p[c] + w * h);
    }
    bool said(const std::string &text) const { return diag().find(text) != std::string::npos; }

    float r_[6] = {1, 2, 3, 4, 5, 6}, g_[6] = {10, 20, 30, 40, 50, 60}, b_[6] = {7, 7, 7, 7, 7, 7};
};

TEST_F(DapTransformTest, ReferencedInputsExecAndCopiedOutputs) {
    unitptr u = make_unit();
    const std::vector<void *> before = addresses(u);
    Dap_t *a = DefPic(nullptr, 3, 2, r_, g_, b_, nullptr);
    float zero[6] = {0, 0, 0, 0, 0, 0};
    Dap_t *b = NewPic(3, 2, zero, zero, zero, nullptr);
    EXPECT_EQ(iGetDapType(b), DAP_MONO);
    // NewPic saw one array three times and made a grey picture. These three pointers are not all
    // equal, so the same record now becomes a colour one and can take all three output channels.
    SetPic(b, 3, 2, zero, r_, zero, nullptr); /* colour */
    // "%i" takes a and "%O" takes b, while "%e" takes no argument. The order matters: exec must
    // run after the binding and before the results are copied out.
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%i%e%O"), a, b), 0);
    // The unit worked on the caller's own arrays, which shows that "%i" copied nothing.
    EXPECT_EQ(gSeen, (std::vector<void *>{r_, g_, b_}));
    EXPECT_EQ(channel(b, 0), (std::vector<float>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(channel(b, 1), (std::vector<float>{20, 40, 60, 80, 100, 120}));
    EXPECT_EQ(channel(b, 2), std::vector<float>(6, 14));
    EXPECT_EQ(addresses(u), before);
    EXPECT_EQ(diag(), "");
    FreeDap(a);
    FreeDap(b);
}

TEST_F(DapTransformTest, ReferencedOutputsReceiveTheExecDirectly) {
    unitptr u = make_unit();
    const std::vector<void *> before = addresses(u);
    float o0[6] = {}, o1[6] = {}, o2[6] = {};
    Dap_t *a = DefPic(nullptr, 3, 2, r_, g_, b_, nullptr);
    Dap_t *out = DefPic(nullptr, 3, 2, o0, o1, o2, nullptr);
    // The outputs have to be bound before "%e", so that exec writes straight into o0, o1 and o2.
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%i%o%e"), a, out), 0);
    EXPECT_EQ(std::vector<float>(o0, o0 + 6), (std::vector<float>{2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(o2[5], 14.0f);
    EXPECT_EQ(addresses(u), before);
    FreeDap(a);
    FreeDap(out);
}

TEST_F(DapTransformTest, GreyPictureBindsOnlyItsOneChannel) {
    unitptr u = make_unit();
    void *own1 = u->inp[1]->p[0]->adr;
    Dap_t *grey = DefPic(nullptr, 3, 2, r_, r_, r_, nullptr);
    Dap_t *back = NewPic(3, 2, g_, g_, g_, nullptr);
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%0:1:2i%e%O"), grey, back), 0);
    // Three fields are named but a grey picture has one channel, so only field 0 is bound, and
    // fields 1 and 2 keep their own memory.
    EXPECT_EQ(gSeen, (std::vector<void *>{r_, own1, u->inp[2]->p[0]->adr}));
    EXPECT_EQ(iGetDapType(back), DAP_MONO);
    EXPECT_EQ(channel(back, 0), (std::vector<float>{2, 4, 6, 8, 10, 12}));
    /* Field numbers pick the field: channel 0 into field 2, back from 2. */
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%2i%e%2O"), grey, back), 0);
    EXPECT_EQ(gSeen[2], r_);
    EXPECT_EQ(channel(back, 0), (std::vector<float>{2, 4, 6, 8, 10, 12}));
    FreeDap(grey);
    FreeDap(back);
}

TEST_F(DapTransformTest, OperationsAndCopiesIntoScalarFields) {
    unitptr u = primitive_unit(1, 3, 1, 3, ROOT); /* three scalar pins each way */
    ASSERT_NE(u, nullptr);
    u->exec = doubling;
    float v[3] = {1, 2, 3};
    Dap_t *in = DefVec(nullptr, 3, v, nullptr);
    Dap_t *out = NewVec(3, v, nullptr);
    // "%I" spreads the three values over three separate pins and "%O" gathers them again. "%n" and
    // "%e" take no argument, so out is still the next one for "%O".
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%I%n%e%O"), in, out), 0);
    float *values = nullptr;
    int n = 0;
    RefVec(out, &n, &values, nullptr);
    EXPECT_EQ(std::vector<float>(values, values + n), (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(diag(), "");
    /* Save, then load back what was saved, then a ctrl mode. */
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(RUXTRAFO(u, "%s", fp), 0);
    // The stream stands behind the saved data, so it must go back to the start before "%l" can
    // read it.
    std::rewind(fp);
    EXPECT_EQ(RUXTRAFO(u, "%l%c", fp, INIT), 0);
    std::fclose(fp);
    EXPECT_EQ(diag(), "");
    // "%i" sets a single address and therefore suits packed fields only. On these scalar pins it
    // reports the problem, but the call still returns 0.
    EXPECT_EQ(RUXTRAFO(u, const_cast<char *>("%i%e"), in), 0);
    EXPECT_TRUE(said("input field is unpacked! (format #1 assumes packed field)\n"));
    FreeDap(in);
    FreeDap(out);
}

struct ErrorCase {
    const char *format;
    int result;
    const char *message; /* a text the report holds */
    const char *echo;    /* the format up to the failing letter, or nullptr */
};

TEST_F(DapTransformTest, ErrorsRestoreThePinsAndReportTheField) {
    // Fields are numbered from 0, so 7 is out of range in a unit with three. Arguments are counted
    // from the unit: unit 1, format 2, "%o" 3, "%i" 4, "%e" none, and so the null picture for "%O"
    // is number 5. The last two formats are only reported and still return 0.
    const ErrorCase cases[] = {
        {"%i%7i%e", 1, "illegal field nr (7) in format!\n", "%i%7i<<<\n"},
        {"%i%e%7O", 1, "illegal field nr (7) in format!\n", "%i%e%7O<<<\n"},
        {"%o%i%e%O", 1, "Argument 5 is NULL!\n", "%o%i%e%O<<<\n"},
        {"%i%o", 0, "format field specifies no operation (only connections)!\n", nullptr},
        {"%x%n", 0, "format field #1: unrecognized format char!\n", nullptr},
    };
    for (const ErrorCase &c : cases) {
        clear_diag();
        unitptr u = make_unit();
        const std::vector<void *> before = addresses(u);
        Dap_t *a = DefPic(nullptr, 3, 2, r_, g_, b_, nullptr);
        const std::string format = c.format;
        Dap_t *missing = nullptr;
        // Only the format with the null record needs its own call. Elsewhere the extra pictures
        // stay unread, which is harmless for variable arguments.
        const int r = format == "%o%i%e%O" ? RUXTRAFO(u, c.format, a, a, missing)
                                           : RUXTRAFO(u, c.format, a, a, a);
        EXPECT_EQ(r, c.result) << c.format;
        EXPECT_TRUE(said(c.message)) << c.format << "\n" << diag();
        if (c.echo) {
            EXPECT_TRUE(said(std::string("error when processing format field at:\n") + c.echo))
                << c.format << "\n"
                << diag();
        }
        // In most of these cases a field was already bound when the call ended, so the old
        // addresses must come back on the error path too.
        EXPECT_EQ(addresses(u), before) << c.format;
        FreeDap(a);
    }
    EXPECT_EQ(RUXTRAFO(nullptr, "%e"), 0);
}

TEST_F(DapTransformTest, EverySizeIsCheckedNotOnlyTheLast) {
    /* Field 1 holds four values: binding a 3 x 2 colour picture would write
     * past it. */
    unitptr u = make_unit(-6, -4, -6);
    const std::vector<void *> before = addresses(u);
    Dap_t *a = DefPic(nullptr, 3, 2, r_, g_, b_, nullptr);
    EXPECT_EQ(RUXTRAFO(u, "%I%e", a), 1);
    EXPECT_TRUE(said("illegal dimension (6)\n"));
    clear_diag();
    float o[6] = {};
    EXPECT_EQ(RUXTRAFO(u, "%0::1o%e", a), 1);
    EXPECT_TRUE(said("illegal dimension (6)!\n"));
    EXPECT_FALSE(said("error when processing")); /* its own text only */
    EXPECT_EQ(addresses(u), before);
    EXPECT_EQ(o[0], 0.0f);
    FreeDap(a);
}

} // namespace

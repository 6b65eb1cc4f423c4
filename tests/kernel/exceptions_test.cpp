/* Typed exceptions: throwing, the state readers, pattern matching, handler
 * units in queues, the per-thread throw hook and thread-box refusal. */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "stream_capture.h"
#include "walk_fixture.h"

namespace {

using ruxtest::WalkTest;

TEST(ExceptionPatterns, MatchTable) {
    struct Row {
        const char *pattern;
        const char *type;
        int match;
    };
    const Row rows[] = {
        {"thread", "thread:badop", 1}, /* pattern is a leading part  */
        {"thread:badop", "thread", 1}, /* type is a leading part     */
        {"thread:badop", "thread:badop", 1},
        {"*", "thread:badop", 1}, /* "*" matches any non-empty   */
        {"*", "x", 1},
        {"*", "", 0},
        {"*:badop", "thread:badop", 1},
        {"*:badop", "thread", 0},
        {"*op", "badop", 1}, /* "*" takes a leading part    */
        {"bad*", "badop", 1},
        {"ba**op", "badop", 1}, /* a run of "*" acts as one    */
        {"*badop", "badop", 1},
        {"*xbadop", "badop", 0}, /* rest longer than the word   */
        {"thr", "thread:badop", 0},
        {"thread:", "thread:badop", 0},
        {"thread:bad", "thread:badop", 0},
        {"badop", "thread:badop", 0},
        {"thread anything", "thread:badop", 1}, /* a blank ends the pattern */
        {"thread x", "thread", 1},
        {"", "", 1}, /* empty pattern               */
        {"", ":x", 1},
        {"", " x", 1},
        {"", "thread", 0},
        {"x", "", 0},
        {"badarg:*", "badarg:value", 1},
        {"badarg:*", "badop:index", 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(rux_errmatch2(r.pattern, r.type), r.match)
            << "pattern \"" << r.pattern << "\" type \"" << r.type << "\"";
    EXPECT_EQ(rux_errmatch2(nullptr, "thread"), 0);
    EXPECT_EQ(rux_errmatch2("thread", nullptr), 0);
}

class Exceptions : public WalkTest {};

TEST_F(Exceptions, ThrowRecordsTypeAndTextAndReRaisesUnchanged) {
    unitptr u = add("U");
    EXPECT_EQ(rux_throw("badarg:value", "value %d too large", 7), RUX_RC_THROWN);
    rux_set_errunit(u);
    rux_set_errunit(add("Outer")); /* the innermost unit stays */
    EXPECT_STREQ(rux_errtype(), "badarg:value");
    EXPECT_STREQ(rux_errtext(), "value 7 too large");
    EXPECT_EQ(rux_errunit(), u);
    EXPECT_STREQ(rux_errmatch("badarg"), "badarg:value");
    EXPECT_EQ(rux_errmatch("badop"), nullptr);
    EXPECT_EQ(rux_errmatch(nullptr), nullptr);

    EXPECT_EQ(rux_throw(nullptr, "ignored %s", "text"), RUX_RC_THROWN);
    EXPECT_STREQ(rux_errtype(), "badarg:value");
    EXPECT_STREQ(rux_errtext(), "value 7 too large");
    EXPECT_EQ(rux_errunit(), u);

    char *type = rux_errtype_r();
    char *text = rux_errtext_r();
    rux_throw("other", "new");
    EXPECT_STREQ(type, "badarg:value"); /* copies outlive the state */
    EXPECT_STREQ(text, "value 7 too large");
    EXPECT_EQ(rux_errunit(), nullptr); /* a throw clears the failing unit */
    free(type);
    free(text);

    rux_clear_exception();
    EXPECT_STREQ(rux_errtype(), "");
    EXPECT_STREQ(rux_errtext(), "");
}

TEST_F(Exceptions, TextIsCutAtItsLimit) {
    const std::string long_text(5000, 'x');
    rux_throw("big", "%s", long_text.c_str());
    EXPECT_EQ(std::string(rux_errtext()), long_text.substr(0, RUX_EXC_TEXT_LEN - 1));
}

/* Queue A, B (throws), C, H (handler), D. */
class Handlers : public WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        q = add("Q");
        add("A", q);
        b = add("B", q);
        add("C", q);
        h = add("H", q);
        rux_mark_as_exception_handler(h);
        d = add("D", q);
        script(b).throw_type = "badop:index";
    }
    unitptr q, b, h, d;
};

TEST_F(Handlers, HandlerCatchesAndQueueGoesOnAfterIt) {
    EXPECT_EQ(exec_unit(q), 0);
    EXPECT_EQ(calls(), "exec Q exec A exec B exec H exec D");
    EXPECT_STREQ(rux_errtype(), ""); /* cleared by the handler's success */
    EXPECT_EQ(rux_errunit(), nullptr);
    EXPECT_TRUE(rux_is_exception_handler(h)); /* the mark is back */
}

TEST_F(Handlers, HandlerDoesNotRunInANormalPass) {
    script(b).throw_type = nullptr;
    EXPECT_EQ(exec_unit(q), 0);
    EXPECT_EQ(calls(), "exec Q exec A exec B exec C exec D");
    log().clear();
    EXPECT_EQ(adapt_unit(q), 0);
    EXPECT_EQ(calls(), "adapt D adapt C adapt B adapt A adapt Q");
}

TEST_F(Handlers, FailingHandlerPassesOnOnlyToAHandler) {
    script(h).throw_type = "handler:failed";
    EXPECT_EQ(exec_unit(q), RUX_RC_THROWN); /* D is a plain unit */
    EXPECT_EQ(calls(), "exec Q exec A exec B exec H");
    EXPECT_STREQ(rux_errtype(), "handler:failed");
    EXPECT_EQ(rux_errunit(), h);

    log().clear();
    rux_clear_exception();
    rux_mark_as_exception_handler(d);
    EXPECT_EQ(exec_unit(q), 0);
    EXPECT_EQ(calls(), "exec Q exec A exec B exec H exec D");
    EXPECT_STREQ(rux_errtype(), "");
}

TEST_F(Handlers, NoHandlerStopsTheQueueAndRecordsTheInnermost) {
    h->flags &= ~UNIT_EXC_HANDLER;
    unitptr outer = add("Outer");
    q->host = outer;
    outer->first = outer->last = q;
    EXPECT_EQ(exec_unit(outer), RUX_RC_THROWN);
    EXPECT_EQ(calls(), "exec Outer exec Q exec A exec B");
    EXPECT_EQ(rux_errunit(), b);

    EXPECT_EQ(ruxtest::written_by([](FILE *stream) { rux_errtrace(stream); }),
              "origin: B                             \n"
              "inside: Q                             \n"
              "inside: Outer                         \n");
}

std::string gHooked;
void record_throw(const char *type, const char *text) {
    /* The copying reader takes the exception mutex: it must be free here. */
    char *copy = rux_errtype_r();
    gHooked = std::string(type ? type : "(null)") + "|" + text + "|" + (copy ? copy : "(null)");
    free(copy);
}

TEST_F(Exceptions, ThrowHookBelongsToItsThread) {
    rux_throw("before", "x");
    rux_throw_hook = record_throw;
    EXPECT_EQ(rux_throw("script:error", "n=%d", 3), RUX_RC_THROWN);
    EXPECT_EQ(gHooked, "script:error|n=3|before"); /* the type is not recorded */

    std::thread other([] { rux_throw("thread:badop", "elsewhere"); });
    other.join();
    rux_throw_hook = nullptr;
    EXPECT_EQ(gHooked, "script:error|n=3|before");
    EXPECT_STREQ(rux_errtype(), "thread:badop");
    EXPECT_STREQ(rux_errtext(), "elsewhere");
}

TEST_F(Exceptions, UnsafeUnitInAThreadBoxThrows) {
    static unitptr box;
    box = add("Box");
    unitptr safe = add("Safe", box, UNIT_THREAD_SAFE);
    unitptr unsafe = add("Unsafe", box);
    (void)safe;
    rux_register_thread_box_indicators([](unitptr u) { return u == box ? 1 : 0; }, nullptr);
    EXPECT_EQ(exec_unit(box), RUX_RC_THROWN);
    rux_register_thread_box_indicators(nullptr, nullptr);
    EXPECT_EQ(calls(), "exec Box exec Safe");
    EXPECT_STREQ(rux_errtype(), "thread:badop");
    EXPECT_STREQ(rux_errtext(),
                 "illegal attempt to execute subunit in thread: \n   subunit Unsafe is not "
                 "thread-safe! \n");
    EXPECT_EQ(rux_errunit(), unsafe);

    log().clear(); /* outside a box the same unit runs */
    EXPECT_EQ(exec_unit(box), 0);
    EXPECT_EQ(calls(), "exec Box exec Safe exec Unsafe");
}

} // namespace

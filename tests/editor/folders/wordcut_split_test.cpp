/* The operator unit split_op of the folder "wordcut": the words it delivers, how it runs its operand, and the text it leaves alone. */
#include <string>
#include <vector>

#include "diag_capture.h"
#include "plugin_folder.h"
#include "rux_all.h"

namespace {

std::vector<std::string> gSeen; /* the words the operand saw      */
unitptr gSplit = nullptr;       /* the unit whose output it reads */
std::string gFailOn;            /* a word the operand fails on    */

int operand_exec(unitptr) {
    const std::string word = static_cast<const char *>(gSplit->out[0]->p[0]->adr);
    gSeen.push_back(word);
    return word == gFailOn ? -1 : 0;
}

class WordcutSplit : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        ruxtest::RuxTest::SetUp();
        gSeen.clear();
        gFailOn.clear();
        make_ = vyrtest::plugin_symbol<unitptr (*)(unitptr)>("wordcut", "split_op");
        ASSERT_NE(make_, nullptr);
        host_ = void_unit(RUX_HOST, ROOT);
        gSplit = make_(host_);
        ASSERT_NE(gSplit, nullptr);
        operand_ = primitive_unit(0, 0, host_);
        operand_->exec = operand_exec;
        after_ = primitive_unit(0, 0, host_);
        after_->exec = [](unitptr) {
            gSeen.push_back("after");
            return 0;
        };
    }
    void TearDown() override {
        remove_unit(host_);
        ruxtest::RuxTest::TearDown();
    }
    /* One pass of the host's queue over the text. */
    std::vector<std::string> pass(const std::string &text) {
        gSeen.clear();
        RuxInpStrCpy(gSplit, 0, 0, text.c_str());
        exec_unit(host_);
        return gSeen;
    }
    unitptr (*make_)(unitptr) = nullptr;
    unitptr host_ = nullptr, operand_ = nullptr, after_ = nullptr;
};

using Words = std::vector<std::string>;

TEST_F(WordcutSplit, EachWordAfterTheFirstRunsTheOperandOnceAndTheHostDoesNotRunItAgain) {
    EXPECT_EQ(gSplit->nops, 1);
    EXPECT_EQ(std::string(gSplit->name).rfind("split_op", 0), 0u) << gSplit->name;
    struct Case {
        const char *text;
        Words seen;
    } cases[] = {
        {"alpha beta gamma", {"beta", "gamma", "after"}},
        {"alphabeta", {"after"}},
        {"   lead x a,b;;c (d) e-f", {"x", "a", "b", "c", "d", "e", "f", "after"}},
        {"", {"after"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pass(c.text), c.seen);
        /* the skip marks were used up by the pass */
        EXPECT_EQ(operand_->flags & UNIT_SKIP_EXEC, 0u);
    }
}

TEST_F(WordcutSplit, AFailingOperandStillGetsTheNextWord) {
    gFailOn = "beta";
    EXPECT_EQ(pass("alpha beta gamma"), (Words{"beta", "gamma", "after"}));
}

TEST_F(WordcutSplit, TheInputTextStaysAsItWas) {
    const std::string text = "alpha beta, gamma";
    pass(text);
    EXPECT_EQ(static_cast<const char *>(gSplit->inp[0]->p[0]->adr), text);
    EXPECT_STREQ(static_cast<const char *>(gSplit->out[0]->p[0]->adr), "gamma");
}

TEST_F(WordcutSplit, AHostThatIsNotAUnitIsRefused) {
    int not_a_unit[64] = {};
    EXPECT_EQ(make_(reinterpret_cast<unitptr>(not_a_unit)), nullptr);
    EXPECT_NE(diag().find("argument 1 has improper value!"), std::string::npos) << diag();
}

} // namespace

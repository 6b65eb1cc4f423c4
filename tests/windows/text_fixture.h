/* Text states for the text editor widget's tests: made from a text, read back as a text, the cursor placed by position. */
#ifndef RUX_TEST_TEXT_FIXTURE_H
#define RUX_TEST_TEXT_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "windows/text/text_internal.h"

namespace ruxtest {

struct StateDeleter {
    void operator()(textwinstate *s) const { free_textwinstate(s); }
};
using State = std::unique_ptr<textwinstate, StateDeleter>;

/* A state holding text; a negative vrows makes it growable. */
inline State make_state(const std::string &text, int vcols = 20, int vrows = 5, int cols = 40,
                        int rows = 10) {
    State s(alloc_textwinstate(vcols, vrows, cols, rows));
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    mktextwinstate(copy.data(), s.get());
    s->redraw = 0;
    return s;
}

inline std::string text_of(const textwinstate *s) {
    std::vector<char> buffer(64 * 1024);
    mktext(buffer.data(), static_cast<int>(buffer.size()), s);
    return buffer.data();
}

inline void put_cursor(textwinstate *s, int column, int line) {
    rux::text::move_cursor_to(s, column, line);
    s->redraw = 0;
}

inline void put_mark(textwinstate *s, int column, int line) {
    s->marked = 1;
    s->mx = column;
    s->my = line;
}

/* The region's characters, or "<none>" without a mark. */
inline std::string region_of(const textwinstate *s) {
    char *text = rux_copy_region_to_str(s, nullptr);
    if (text == nullptr) return "<none>";
    std::string out = text;
    free(text);
    return out;
}

/* A fixture that starts with an empty kill buffer, the default search
 * state and no hooks, and counts the bells. */
class TextTest : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        init_killbuffer(0);
        giForwardSearch = 1;
        giAllowSubstitute = 1;
        rux::text::giMatchToggle = 0;
        rux_set_goto_function(nullptr);
        rux_set_query_function(nullptr);
        bells_before_ = rux::text::giBellCount;
    }
    void TearDown() override {
        init_killbuffer(0);
        RuxTest::TearDown();
    }
    int bells() const { return rux::text::giBellCount - bells_before_; }

private:
    int bells_before_ = 0;
};

} // namespace ruxtest

#endif

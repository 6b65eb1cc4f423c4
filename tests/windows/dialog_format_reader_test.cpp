/* The dialog format reader: directives of both sets with their option fields, defaults, widths, pins, labels, names, groups and callbacks, and the texts that print as they stand. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "windows/dialogs/dialogs_internal.h"

namespace {

using rux::dialogs::Metrics;
using rux::dialogs::Reading;
using ruxtest::RuxTest;

/* A reading whose widget list is freed with it. */
struct Read {
    Reading r;
    Read(const std::string &format, bool input = true)
        : r(rux::dialogs::read_format(format, input, Metrics{})) {}
    // The widget list is a plain linked list that read_format leaves to its caller. Keep a Read as
    // a local and do not copy it, or the same list would be freed twice.
    ~Read() { free_widgets(r.newest); }
    std::vector<const widget_t *> widgets() const {
        std::vector<const widget_t *> out;
        // r.newest is the end of the list, so the walk starts at the oldest widget and returns
        // them in the order of the format.
        for (const widget_t *w = find_end(r.newest); w; w = w->newer) out.push_back(w);
        return out;
    }
    /* "type value [min,max] state" with the width of its directive,
     * connector:pin, and the label, name, group and disabled mark when set */
    std::vector<std::string> summary() const {
        // Goes through the directives and not the widget list, because the width is kept with the
        // directive. Directives that made no widget are left out, such as a second stretching
        // slider on a line.
        std::vector<std::string> out;
        for (const auto &d : r.directives) {
            if (d.widget == nullptr) continue;
            const widget_t *w = d.widget;
            char text[256];
            // For example, "%3b" gives "b 3 [0,3] s0 w10 0:0": value 3, range 0 to 3, state 0,
            // width 10, connector 0, pin 0.
            std::snprintf(text, sizeof text, "%c %g [%g,%g] s%d w%d %d:%d", w->type,
                          static_cast<double>(w->value), static_cast<double>(w->min),
                          static_cast<double>(w->max), w->state, d.width, w->connector, w->pin);
            std::string s = text;
            // A label of ten blanks counts as no label, so a plain "%b" shows none, while an empty
            // label still appears as ''.
            if (w->label && std::string(w->label) != "          ")
                s += " '" + std::string(w->label) + "'";
            if (w->name) s += " _" + std::string(w->name);
            if (w->group) s += " g" + std::to_string(w->group);
            if (w->redraw == -1) s += " off";
            out.push_back(s);
        }
        return out;
    }
};

using Summary = std::vector<std::string>;

// The raw text of a field with its padding, so a number set to the right comes back as " 10" and
// not "10".
std::string ruxtest_text(const widget_t *w) {
    std::vector<char> buffer(4096);
    mktext(buffer.data(), static_cast<int>(buffer.size()), w->textstate);
    return buffer.data();
}

class DialogFormatReader : public RuxTest {};

TEST_F(DialogFormatReader, InputDirectivesMakeWidgetsWithTheirRangesWidthsAndPins) {
    // Worked row: "%3:0:0:40i" has its range 3 to 0 turned into [0,3] and its width of 40 cut to
    // 30. In the connector row, "%300<" is held to 250, and going back to connector 1 continues
    // there with pin 1.
    struct Case {
        const char *format;
        Summary widgets;
    } cases[] = {
        /* buttons: ranges, states, disabled forms, shared widths, labels */
        {"%b", {"b 0 [0,1] s0 w10 0:0"}},
        {"%3b", {"b 3 [0,3] s0 w10 0:0"}},
        {"%0:0b", {"b 0 [0,0] s0 w10 0:0 off"}},
        {"%0:1:0.8b", {"b 0.8 [0,1] s1 w10 0:0"}},
        {"%0:0:0:15b%lA %b%lB", {"b 0 [0,0] s0 w15 0:0 'A' off", "b 0 [0,1] s0 w15 0:1 'B'"}},
        {"%0:2:0:21b%lShow~nothing|Show~info|Show~data",
         {"b 0 [0,2] s0 w21 0:0 'Show nothing|Show info|Show data'"}},
        {"%b%lA~rather~long~label", {"b 0 [0,1] s0 w20 0:0 'A rather long label'"}},
        {"%d%l", {"d 0 [0,1] s0 w2 0:0 ''"}},
        {"%2:1:5c", {"c 2 [2,1] s0 w10 0:0"}},
        /* numbers: defaults, blanks, clamps, swapped ranges and widths */
        {"%i", {"i 0 [-1e+08,1e+08] s0 w10 0:0"}},
        {"%j", {"j -1e+08 [-1e+08,1e+08] s0 w10 0:0"}},
        {"%1:100:10:6i", {"i 10 [1,100] s0 w6 0:0"}},
        {"%3:0:0:40i", {"i 0 [0,3] s0 w30 0:0"}},
        {"%5:9g", {"g -1e+08 [5,9] s0 w10 0:0"}},
        {"%0:10:20:0f%F", {"f 10 [0,10] s0 w10 0:0", "F 0 [-1e+08,1e+08] s0 w10 0:1"}},
        /* sliders: stretching, fixed and pixel widths, vertical */
        {"%s%s", {"s 0 [0,1] s0 w10 0:0"}},
        {"%10:0:5:8s%s", {"s 5 [10,0] s0 w8 0:0", "s 0 [0,1] s0 w10 0:1"}},
        {"%0:1:0:-15s", {"s 0 [0,1] s0 w2 0:0"}},
        {"%0:1:0:3s^", {"s 0 [0,1] s0 w2 0:0 '^'"}},
        /* value displays follow sliders only */
        {"%s%v%v", {"s 0 [0,1] s0 w10 0:0", "v 0 [0,0] s0 w7 0:0 '%   7.3f'"}},
        {"%s%!unit%5:1v",
         {"s 0 [0,1] s0 w10 0:0", "! 0 [-1,-1] s0 w0 0:0 'unit'", "v 0 [1,5] s0 w5 0:0 '% 5.1f'"}},
        {"%b%v", {"b 0 [0,1] s0 w10 0:0"}},
        /* exit and help buttons */
        {"%R%R", {"R 0 [0,1] s0 w10 0:0 'OK|Done'"}},
        {"%X%lClose~this~window~now", {"X 0 [0,1] s0 w22 0:0 'Close this window now'"}},
        {"%?topic%lHelp", {"? 0 [0,1] s0 w10 0:0 'Help'"}},
        /* texts, views, lists, scrollbars, folds, areas */
        {"%t", {"t 0 [0,0] s0 w12 0:0"}},
        {"%3:-2t", {"t 0 [0,0] s0 w3 0:0"}},
        {"%20:5m%^", {"m 0 [0,0] s0 w20 0:0", "^ 999999 [0,1] s0 w1 0:0"}},
        {"%b%^", {"b 0 [0,1] s0 w10 0:0"}},
        {"%30:4:1:-1A%lfilter", {"A -1 [1,1] s0 w30 0:0 'filter'"}},
        {"%-3z%lMore", {"z 3 [0,0] s0 w0 0:0 'More'"}},
        {"%z", {"z -2 [0,0] s1 w0 0:0 ' '"}},
        {"%0z", {"z -2 [0,0] s0 w0 0:0 ' '"}},
        {"%4Z", {"Z 4 [0,0] s1 w0 0:0 ' '"}},
        {"%20:5P=:picture", {"P 2 [0,0] s0 w20 0:0 'picture'"}},
        {"%100:-30:1:2=::", {"= 3 [0,0] s0 w26 0:0"}},
        {"%P", {"P 1 [0,0] s0 w10 0:0"}},
        /* connectors, patch levels, groups */
        {"%b%<%b%300<%b%1<%b",
         {"b 0 [0,1] s0 w10 0:0", "b 0 [0,1] s0 w10 1:0", "b 0 [0,1] s0 w10 250:0",
          "b 0 [0,1] s0 w10 1:1"}},
        {"%[%b%b%]%![%b%]%b",
         {"b 0 [0,1] s0 w10 0:0 g1", "b 0 [0,1] s0 w10 0:1 g1", "b 0 [0,1] s0 w10 0:2 g-2",
          "b 0 [0,1] s0 w10 0:3"}},
        /* names go to the nearest widget of a lower-case named kind */
        {"%i%_count %I%_later %b%R%_last",
         {"i 0 [-1e+08,1e+08] s0 w10 0:0 _later", "I 0 [-1e+08,1e+08] s0 w10 0:1",
          "b 0 [0,1] s0 w10 0:2 _last", "R 0 [0,1] s0 w10 0:0 'OK|Done'"}},
        /* callbacks: empty specs run the next units, "*" repeats names */
        {"%b%!%b%2:3!a,b%b%!*%b%!!*",
         {"b 0 [0,1] s0 w10 0:0", "! 0 [1,1] s0 w0 0:0 ''", "b 0 [0,1] s0 w10 0:1",
          "! 0 [2,3] s0 w0 0:0 'a,b'", "b 0 [0,1] s0 w10 0:2", "! 0 [-1,-1] s0 w0 0:0 'a,b'",
          "b 0 [0,1] s0 w10 0:3", "! 0 [-1,-1] s0 w0 0:0 '!a,b'"}},
        /* named callbacks keep their destination field and pin as given */
        {"%b%3!u%b%2:0!u",
         {"b 0 [0,1] s0 w10 0:0", "! 0 [3,-1] s0 w0 0:0 'u'", "b 0 [0,1] s0 w10 0:1",
          "! 0 [2,0] s0 w0 0:0 'u'"}},
    };
    for (const Case &c : cases) {
        Read r(c.format);
        EXPECT_EQ(r.summary(), c.widgets) << c.format;
    }
    // None of the formats above may cause a message, including those with swapped ranges or too
    // large widths: such values are corrected silently.
    EXPECT_EQ(diag(), "");
}

TEST_F(DialogFormatReader, PercentSignsThatStartNoDirectivePrintAsText) {
    struct Case {
        // Selects the set of directives. With true "%i" makes a field; with false it stays in the
        // text as it stands.
        bool input;
        const char *format, *printed;
        size_t widgets;
    } cases[] = {
        {true, "100%% %n next", "100% \n next", 0},
        {true, "100%%n", "100%n", 0},
        {true, "%5% x", "%5% x", 0},
        {true, "a%Vb%xc", "a%Vbc", 0},
        {false, "a%Vb%i", "a%Vb%i", 0},
        {false, "v=%v%5:2f", "v=", 2},
        {true, "%3>x%0>y", "   xy", 0},
        {true, "end%", "end%", 0},
        {true, "A%1~B%1~C%2:1~D", "A\nBCD", 0},
        {true, "%2zrest%3z%lT~t more", "\nrest\n more", 2},
        {true, "a%p\nb", "a\nb", 0},
    };
    for (const Case &c : cases) {
        Read r(c.format, c.input);
        // Traced for "%3>x%0>y": three blanks, x, no blank, y, which makes "   xy".
        EXPECT_EQ(r.r.printed, c.printed) << c.format;
        EXPECT_EQ(r.widgets().size(), c.widgets) << c.format;
    }
}

TEST_F(DialogFormatReader, TheExampleFormatGivesTwoPinsAndTwoTextFields) {
    Read r(" Name: %20t %n Size: %1:100:10:6i %n %b%lNo|Yes %R");
    // One connector with two pins, for the number and the button. The text field and the exit
    // button take no value pin.
    EXPECT_EQ(r.r.pins, std::vector<int>{2});
    EXPECT_EQ(r.r.text_fields, 2);
    const auto w = r.widgets();
    // Asserted and not just expected, because the lines below index w up to 3.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0]->textstate->cols, 20);
    EXPECT_EQ(w[1]->textstate->vcols, 6);
    EXPECT_EQ(ruxtest_text(w[1]), " 10");
    EXPECT_EQ(w[0]->text_index, 1); /* after the one connector field */
    EXPECT_EQ(w[1]->text_index, 2);
    /* serial numbers count value and text widgets */
    EXPECT_EQ(w[2]->serial, 2);
    EXPECT_EQ(w[3]->serial, 3);
    /* a second stretching slider on a line makes nothing but takes a number */
    Read sliders("%s%s%b%n%s");
    const auto ws = sliders.widgets();
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[1]->serial, 2);
    EXPECT_EQ(ws[1]->pin, 1);
    EXPECT_EQ(ws[2]->serial, 3);
}

TEST_F(DialogFormatReader, PendingTextsSyntaxAndPatchLevelsGoToTheNextWidget) {
    // The backslash in the initial text becomes a line break. "%2h" and "%3'" make no widget
    // themselves; their values wait for the "%T" that follows.
    Read r("%{first\\second%}%8:2t%2h%3'%T%b%%k");
    const auto w = r.widgets();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(ruxtest_text(w[0]), "first\nsecond");
    EXPECT_EQ(w[0]->textstate->cyt, 1); /* moved to the end */
    EXPECT_EQ(w[1]->textstate->syntax, 2);
    EXPECT_EQ(w[1]->patch_level, 3);
    // The patch level was used up by the widget before, so the button is back at 0, while the
    // reading as a whole still records 3.
    EXPECT_EQ(w[2]->patch_level, 0);
    EXPECT_EQ(r.r.patch_level, 3);
    EXPECT_EQ(r.r.one_text_field, 0); /* "%%k" is text */
}

TEST_F(DialogFormatReader, InitialTextsBelongToTheVeryNextWidgetAndColoursToLaterLabels) {
    Read r("%{lost%}%i%t%!<red>%b%lA%!<no-such-colour>%b%lB");
    const auto w = r.widgets();
    ASSERT_EQ(w.size(), 4u);
    // The number field came directly after the initial text and has no use for it. The text is
    // then gone and does not move on to the "%t".
    EXPECT_EQ(ruxtest_text(w[1]), "");
    EXPECT_EQ(w[2]->text_color, rux_colorname_to_id("red"));
    EXPECT_EQ(w[3]->text_color, rux_colorname_to_id("red")); /* an unknown name changes nothing */
    /* in display windows a help button is as wide as the widget before it */
    Read d("%?first %12:2f%?second", false);
    ASSERT_EQ(d.widgets().size(), 3u);
    // Nothing stands before the first help button, so its width is 0; the second takes the 12 of
    // the value display before it.
    EXPECT_EQ(d.r.directives[0].width, 0);
    EXPECT_EQ(d.r.directives[2].width, 12);
}

TEST_F(DialogFormatReader, WindowSettingsAreRecorded) {
    Read r("%Font=fixed %H%h%k%t%t");
    EXPECT_EQ(r.r.font, "fixed");
    EXPECT_EQ(r.r.stay_closed, 0);
    EXPECT_EQ(r.r.hidden, 1);
    EXPECT_EQ(r.r.one_text_field, 1);
    const auto w = r.widgets();
    ASSERT_EQ(w.size(), 2u);
    // With "%k" the first text field has index 0. In the example format without it, the connector
    // field comes first and the index is 1.
    EXPECT_EQ(w[0]->text_index, 0);
}

TEST_F(DialogFormatReader, BadNamesCallbacksAndTextsAreReported) {
    struct Case {
        const char *format, *report;
        size_t widgets;
    } cases[] = {
        {"%i%_-x", "name must not start with '-' [definition ignored]!", 1},
        {"%b%!*", "error in format string: empty name for %!-callback-option!", 1},
        {"%{never closed %t", "text field initializer without right delimiter!", 0},
    };
    for (const Case &c : cases) {
        // Messages add up, so each case starts empty; otherwise a report from an earlier format
        // could satisfy a later row.
        clear_diag();
        Read r(c.format);
        EXPECT_NE(diag().find(c.report), std::string::npos) << c.format << " -> " << diag();
        // An initial text that is never closed swallows the rest of the format, so the "%t" in the
        // last row makes no widget.
        EXPECT_EQ(r.widgets().size(), c.widgets) << c.format;
        for (const widget_t *w : r.widgets()) EXPECT_EQ(w->name, nullptr);
    }
}

// Converting an infinite or too large float to int is undefined in C++, so such values must be
// limited before they become widths or sizes. "%1/0:2v" follows no slider and makes no widget,
// which leaves four.
TEST_F(DialogFormatReader, InfiniteAndHugeValuesAreHeldToWholeNumbers) {
    Read r("%1/0i%2e20I%0:1/0:1/0:1/0f%1/0:2v%1e30:1e30t");
    const auto w = r.widgets();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(r.r.directives[0].width, 10);
    // An infinite width ends at 30, the same limit that turns a width of 40 into 30.
    EXPECT_EQ(r.r.directives[2].width, 30);
    EXPECT_EQ(w[3]->textstate->cols, RUX_TEXTLINE_MAX + 1);
}

TEST_F(DialogFormatReader, WidthsReturnToTenAfterEveryReading) {
    Read r("%0:1:0:20b%0:1:0:25i%0:1:0:7f");
    // The three widths are shared variables, and a width given in a format carries over to later
    // widgets of its kind. Unless they go back to 10, the next dialog would start with 20, 25 and
    // 7.
    EXPECT_EQ(BUTTONWID, 10);
    EXPECT_EQ(I_NUMWID, 10);
    EXPECT_EQ(F_NUMWID, 10);
}

TEST_F(DialogFormatReader, FillMeasuresTheRestOfTheLine) {
    // The 8 converts pixels to characters: 100 pixels are 12.5 characters and count as 13, and a
    // slider of 20 pixels counts as 3. The 40 is the line width in characters.
    const Metrics m{8, 13, 40};
    struct Case {
        const char *rest;
        int chars;
    } cases[] = {
        {"abc", 3},
        {"%b%0:1:0:4b%b", 10 + 4 + 4},
        {"%R%l123456789012345", 10},
        {"%i%0:1:0:40f%g", 10 + 30 + 30},
        {"%t%5:2m%A", 12 + 5},
        {"%s%0:1:0:3s%0:1:0:-20s%s^%v", 10 + 3 + 3 + 2 + 7},
        {"%v", 0},
        {"%20:3P=name %100:10P %-100:10P", 20 + 1 + 13 + 1 + 13},
        {"%2^%5l%-5l%4>%0.5>", 2 + 5 + 5 + 4},
        {"x%1~not measured", 1},
        {"x%nnot measured", 1},
    };
    // Widths carry on within the measured text as they do in a reading: "%b%0:1:0:4b%b" gives 10 +
    // 4 + 4, because the last button takes over the 4.
    for (const Case &c : cases)
        EXPECT_EQ(rux::dialogs::measure_rest_of_line(c.rest, 0, std::string::npos, true, m, false),
                  c.chars)
            << c.rest;
    /* "%>" pushes the rest against the margin, a fraction centres it */
    Metrics margin{8, 13, 20};
    Reading r = rux::dialogs::read_format("ab%>xyz", true, margin);
    // The line has 20 characters, "ab" and "xyz" take 5, and the 15 left over become blanks.
    EXPECT_EQ(r.printed, "ab" + std::string(15, ' ') + "xyz");
    r = rux::dialogs::read_format("%0.5>ab", true, margin);
    // Half of the 20 - 2 = 18 free characters go before the text: 9.
    EXPECT_EQ(r.printed, std::string(9, ' ') + "ab");
}

TEST_F(DialogFormatReader, CachedParsesGiveTheSameReadingAndAFullCacheIsPassedBy) {
    std::string format;
    // 50 directives more than the cache can hold. Directive i has the value i % 7, so neighbours
    // differ and an entry that slips by one place shows up.
    for (int i = 0; i < RUX_PARSE_CACHE + 50; ++i) format += "%" + std::to_string(i % 7) + ":9b";
    // The cache is shared by all readings, so what earlier ones left must be cleared before
    // counting.
    rux_reset_parse_results();
    int stored = 0;
    for (int i = 0; i < RUX_PARSE_CACHE + 50; ++i)
        stored += rux_store_parse_results(format.c_str() + i, 2, float(i), 9, 0, 0);
    // Each accepted entry adds 1 and each refused one 0, so the sum shows that exactly the 50
    // beyond the end were turned away.
    EXPECT_EQ(stored, RUX_PARSE_CACHE);
    rux_reset_parse_results();
    rux_store_parse_results(format.c_str(), 1, 4, 5, 6, 7);
    int count = -1;
    float a = 0, b = -1;
    EXPECT_EQ(rux_retrieve_parse_results(&count, &a, &b, nullptr, nullptr), format.c_str());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, -1); /* values not given are not handed back */
    // An entry is handed out once. After the only one is taken, null tells the reader to parse for
    // itself.
    EXPECT_EQ(rux_retrieve_parse_results(&count, &a, &b, nullptr, nullptr), nullptr);

    /* a reading that stores its parses and one that takes them agree, past
     * the cache's end too */
    Reading first = rux::dialogs::read_format(format, true, Metrics{}, rux::dialogs::Cache::store);
    // Must come after the storing pass over the same string: entries come back in the order they
    // were stored. The last 50 directives find none and are parsed again.
    Reading second = rux::dialogs::read_format(format, true, Metrics{}, rux::dialogs::Cache::use);
    ASSERT_EQ(first.directives.size(), second.directives.size());
    for (size_t i = 0; i < first.directives.size(); ++i) {
        EXPECT_EQ(first.directives[i].a[0], second.directives[i].a[0]) << i;
        EXPECT_EQ(first.directives[i].count, second.directives[i].count) << i;
    }
    // The last directive lies beyond the cache's end, so its value shows that parsing took over at
    // the right place.
    EXPECT_EQ(second.directives.back().widget->value, float((RUX_PARSE_CACHE + 49) % 7));
    // These two are plain readings without the Read wrapper, so their widgets are freed by hand.
    free_widgets(first.newest);
    free_widgets(second.newest);
}

} // namespace

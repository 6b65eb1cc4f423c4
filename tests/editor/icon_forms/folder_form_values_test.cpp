/* The creation and configuration dialogs of every compiled-in and plug-in folder show the values they hold: what each widget draws is what its pins give the form, when the dialog is new and after a data section wrote it. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folders/folders.h"
#include "icon_forms/icon_forms.h"
#include "plugin_folder.h"
#include "windows/dialogs/dialog_control.h"
#include "windows/widgets/widgets_internal.h"

namespace {

using namespace rux::dialogs;
using IconForms = vyrtest::IconForms;

/* What a widget draws: a field's whole text, a button's current setting. */
std::string drawn(const widget_t *w) {
    if (is_button(w->type)) return rux::widgets::button_text(w->label, w->state).text;
    std::vector<char> text(64 * 1024);
    mktext(text.data(), static_cast<int>(text.size()), w->textstate);
    return text.data();
}

std::string trimmed(const std::string &s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

/* The widgets of a dialog in format order. */
std::vector<widget_t *> widgets_of(unitptr d) {
    std::vector<widget_t *> list;
    for (widget_t *w = find_end(rux_window_record(d)->widgets); w; w = w->newer) list.push_back(w);
    return list;
}

/* Every number field, button and text of the dialog draws what its pins
 * hand to the form: a number field the text of its text pin, whose value
 * is its value pin's (blank only where blank is allowed); a button the
 * setting of its value pin's value; a text field its text pin. */
void expect_shown_is_held(unitptr d) {
    const bool one = rux_window_record(d)->one_text_field != 0;
    for (const widget_t *w : widgets_of(d)) {
        SCOPED_TRACE(std::string("widget ") + static_cast<char>(w->type) + " #" +
                     std::to_string(w->serial));
        const TextPins pins = text_pins(w, d, one);
        const char *text = pins.text ? static_cast<const char *>(get_adr(pins.text)) : nullptr;
        if (is_number(w->type)) {
            ASSERT_NE(text, nullptr);
            const std::string shown = trimmed(drawn(w));
            EXPECT_EQ(shown, trimmed(text));
            const float held = *static_cast<float *>(get_adr(value_pin(w, d)));
            if (shown.empty()) {
                EXPECT_TRUE(may_be_blank(w->type));
                EXPECT_EQ(held, RUX_BLANK_ENTRY);
            } else {
                EXPECT_FLOAT_EQ(std::strtof(shown.c_str(), nullptr), held) << shown;
            }
        } else if (is_button(w->type) && value_pin(w, d) != RUX_DUMMY_PIN) {
            const int n = getNumButtonSettings(w->label);
            const float held = *static_cast<float *>(get_adr(value_pin(w, d)));
            if (n >= 3) {
                const float step = (w->max - w->min) / static_cast<float>(n - 1);
                EXPECT_FLOAT_EQ(w->min + static_cast<float>(w->state) * step, held) << drawn(w);
            } else {
                EXPECT_EQ(w->state, std::fabs(held - w->max) < std::fabs(held - w->min) ? 1 : 0);
            }
        } else if ((w->type == 't' || w->type == 'T') && text) {
            EXPECT_EQ(drawn(w), text);
        }
    }
}

std::string listed(unitptr d) {
    char *text = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&text, &size);
    rux_fprintf_input_window(fp, d);
    std::fclose(fp);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

TEST_F(IconForms, EveryFolderFormShowsTheValuesItHoldsNewAndAfterADataSection) {
    std::vector<const VyrIconEntry_ *> folders = {gasIconsOfFolder_stdr, gasIconsOfFolder_screen,
                                                  gasIconsOfFolder_misc};
    for (const std::string plugin : {"tcl", "wordcut", "woxutil", "vtk"}) {
        auto *folder = vyrtest::plugin_symbol<VyrFolderExport_ *>(plugin, ("gsFolder_" + plugin).c_str());
        ASSERT_NE(folder, nullptr) << plugin;
        folders.push_back(folder->entries);
    }
    int forms = 0;
    for (const VyrIconEntry_ *entries : folders) {
        for (const VyrIconEntry_ *e = entries; e->def; ++e) {
            for (const char *format : {e->def->creation_format, e->def->config_format}) {
                if (format == nullptr || format == gacVyrBareFormat) continue;
                SCOPED_TRACE(std::string(e->folder) + "/" + e->icon);
                ++forms;
                unitptr d = dialog(format, "");
                expect_shown_is_held(d);
                /* a data section writes every number field with a wide value,
                 * a step of each multi-setting button: each is shown and read
                 * back as written, and written out again unchanged */
                const int level = rux_window_record(d)->patch_level;
                std::string data = level > 0 ? "@PLEV = " + std::to_string(level) + "\n" : "";
                for (const widget_t *w : widgets_of(d)) {
                    const std::string name = "@" + std::to_string(w->serial) + " = ";
                    if (is_number(w->type))
                        data += name + (w->max >= 1e8f && w->min <= -1e8f ? "1000000000" : "1") + "\n";
                    else if (is_button(w->type) && getNumButtonSettings(w->label) >= 3)
                        data += name + std::to_string(static_cast<int>(w->max)) + "\n";
                }
                unitptr written = dialog(format, data);
                expect_shown_is_held(written);
                for (const widget_t *w : widgets_of(written)) {
                    if (is_number(w->type) && w->max >= 1e9f) {
                        EXPECT_EQ(trimmed(drawn(w)), "1000000000");
                    }
                }
                EXPECT_EQ(listed(dialog(format, listed(written))), listed(written));
            }
        }
    }
    EXPECT_GT(forms, 60);
}

} // namespace

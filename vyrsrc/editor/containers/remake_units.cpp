/* The editor's remake units: at each run, input values that changed are written into the operand icon's creation or configuration dialog, entry by slot code, and the operand icon is rebuilt from its definition.
 *
 * A slot code 2k names entry k of the creation dialog, 2k+1 entry k of the
 * configuration dialog; entries count every item with a value or a text,
 * modulo the dialog's entries but its Cancel and Ok buttons. Numbers are
 * clamped to the entry's range, texts cut to what it holds. The previous
 * inputs are kept whole, so that an input the dialog cannot take as it is
 * rebuilds once and not at every run; a rebuild that fails puts the
 * dialogs back, so that they describe the unit and the next run tries
 * again. Rebuilding replaces editor icons:
 * it happens on the main thread only. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "dialog_variables/define_windows.h"
#include "containers/remake_units.h"

namespace {

using vyr::letter_in;

// Directive letters whose entry has a text field; kNumericLetters below lists those with a value.
// The letters i, I, j, J, f, F, g and G stand in both lists, so such an entry advances both
// counters when a dialog is searched, and a write to it may have to update the number and its
// text.
constexpr const char *kTextLetters = "iIjJfFgGtTmM";
constexpr const char *kNumericLetters = "bBcCdDsSIiJjfFgG";
// The largest finite float: clamping to plus or minus this leaves a finite number as it is.
constexpr float kUnbounded = 3.4028235e38f;

// A remake unit is recognised by its remove function, so that function must stay in place for exec
// to find the record. The data block holds a pointer to the record, not the record itself, hence
// the double indirection.
remake_data *record_of(unitptr u) {
    if (is_not_unit(u) || u->remove != remove_remake_unit || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<remake_data **>(u->vq->data);
}

// Reads the first pin of input i as a float without checks: i must be a connected numeric input,
// which callers establish through pcTypes.
float number_at(unitptr u, int i) { return *static_cast<float *>(u->inp[i]->p[0]->adr); }
const char *text_at(unitptr u, int i) {
    // For a text input the pin's address is the text itself; a null one reads as empty, so callers
    // can compare and copy without a test.
    const char *t = static_cast<const char *>(u->inp[i]->p[0]->adr);
    return t ? t : "";
}

/* Whether an input differs from its value at the last rebuild. */
bool inputs_changed(unitptr u, const remake_data *r) {
    // Numbers and texts are remembered in separate arrays, each packed without gaps, so each kind
    // has its own counter. With types "ftf" the inputs 0, 1 and 2 are found at number 0, text 0
    // and number 1.
    int n = 0, t = 0;
    for (int i = 0; i < r->iEntries; ++i) {
        if (r->pcTypes[i] == 't') {
            const char *last = r->ppcLastTexts[t++];
            if (std::strcmp(text_at(u, i), last ? last : "") != 0) return true;
        } else if (number_at(u, i) != r->pfLastNumbers[n++]) {
            return true;
        }
    }
    return false;
}

void remember_inputs(unitptr u, remake_data *r) {
    int n = 0, t = 0;
    for (int i = 0; i < r->iEntries; ++i) {
        if (r->pcTypes[i] == 't') {
            if (char *copy = rux_strdup(text_at(u, i))) {
                // The old text is freed only once the new copy exists. If the copy fails, the old
                // text stays and the input still counts as changed at the next run.
                std::free(r->ppcLastTexts[t]);
                r->ppcLastTexts[t] = copy;
            }
            // Advances even when the copy failed, else later texts would land in the wrong places.
            ++t;
        } else {
            r->pfLastNumbers[n++] = number_at(u, i);
        }
    }
}

void apply_new_name(const remake_data *r, unitptr operand, unitptr icon) {
    // Does nothing when the name is already right, so exec can call this on runs that rebuild
    // nothing without a needless redraw.
    if (!r->pcNewName || !operand || std::strcmp(operand->name, r->pcNewName) == 0) return;
    VyrNameIcon(r->pcNewName, icon);
    RedrawIcon(icon);
}

unitptr creation_dialog_of(const VyrIcon_ *r) {
    // The icon's own creation dialog goes first; the one held by its definition serves only when
    // the icon has none.
    if (r->creation_dialog) return r->creation_dialog;
    return r->def && r->def->rt ? r->def->rt->creation_dialog : nullptr;
}

/* Marks what PRESERVE names so that the rebuild keeps it. */
void mark_preserved(const remake_data *r, unitptr operand, unitptr icon) {
    // Runs before the rebuild, since the flag is set on units of the present operand. A name that
    // is not found gives a warning and the remaining names are still handled.
    for (int p = 0; p < r->iPreserve; ++p) {
        const char *name = r->ppcPreserve[p];
        if (std::strcmp(name, "*") == 0) {
            for (unitptr s = icon->first; s; s = s->succ) {
                const VyrIcon_ *sr = VyrIconRecord(s);
                if (!sr || !sr->unit) continue;
                unitptr make = creation_dialog_of(sr);
                const int a = make ? VyrWindowUsesVariables(make) : 0;
                const int b = sr->config_dialog ? VyrWindowUsesVariables(sr->config_dialog) : 0;
                // Under "*" a unit is kept only if the variable check gives 0 or 2 for both of its
                // dialogs; a missing dialog counts as 0. A unit listed by its own name is marked
                // without this check.
                if ((a == 0 || a == 2) && (b == 0 || b == 2)) sr->unit->flags |= UNIT_EXC_HANDLER;
            }
        } else if (unitptr found = find_unit_by_name(name, operand, -1)) {
            found->flags |= UNIT_EXC_HANDLER;
        } else {
            rux_warning(" unable to find EXCLUDE unit of name \n \"%s\" \n", name);
        }
    }
}

/* A text cut to at most chars characters and lines lines; cut_lines tells
 * whether lines were dropped. */
std::string fitted_text(const char *text, int lines, int chars, bool &cut_lines) {
    // Kept newlines count as characters. With 2 lines and 10 characters, "ab\ncd\nef" gives
    // "ab\ncd" and sets cut_lines; with 4 characters it gives "ab\nc" and cut_lines stays false,
    // because the character limit ended the loop first.
    std::string out;
    int line = 1;
    cut_lines = false;
    for (const char *p = text; *p && static_cast<int>(out.size()) < chars; ++p) {
        if (*p == '\n' && ++line > lines) {
            cut_lines = true;
            break;
        }
        out += *p;
    }
    return out;
}

/* What the writes changed, to be put back when the rebuild fails: the
 * dialogs then still describe the unit, and the next run tries again. */
struct Undo {
    // Cells are kept by address, so a record is valid only while the dialog's value storage stays
    // in place.
    struct Cell {
        float *cell;
        float value;
    };
    struct Text {
        unitptr dialog;
        int t;
        std::string text;
    };
    std::vector<Cell> cells;
    std::vector<Text> texts;
    // Must be called before the cell is overwritten, as it saves what the cell holds at that
    // moment.
    void value(float *cell) { cells.push_back({cell, *cell}); }
    void text(unitptr dialog, int t) {
        const char *now = vyr::text_of_field(dialog, t);
        // The text is copied, since the field it comes from is about to be overwritten.
        texts.push_back({dialog, t, now ? now : ""});
    }
    void restore() {
        // Goes backwards because two inputs can reach the same entry. If a cell went from 1 to 2
        // and then to 3, the records hold 1 and 2; undoing 2 first and 1 last ends at 1.
        for (auto c = cells.rbegin(); c != cells.rend(); ++c) *c->cell = c->value;
        for (auto x = texts.rbegin(); x != texts.rend(); ++x) vyr::store_text_field(x->dialog, x->t, x->text.c_str());
    }
};

/* One dialog of the operand with its writable entry count. */
struct Side {
    // A null dialog comes with 0 entries, which write_input checks before it divides by the count.
    unitptr dialog;
    int entries;
    const char *name; /* "creation" or "parameter" */
};

/* Writes input i into its entry; false stops the whole remake. */
bool write_input(unitptr u, remake_data *r, int i, const Side &make, const Side &param, const char *label,
                 bool &written, Undo &undo) {
    // An input of the wrong kind or without an entry is reported or passed over and returns true,
    // so the other inputs are still written. Only a dialog without writable entries returns false.
    // The flag written is set on a real change alone, and exec rebuilds only then.
    int slot = 0;
    get_wdw_and_slot(r->piCodes[i], &slot, make.dialog, param.dialog);
    const bool creation = (r->piCodes[i] & 1) == 0;
    const Side &side = creation ? make : param;
    if (side.entries <= 0) {
        rux_error("%s: operand \"%s\" has no writeable entries in its %s!\n[remake attempt stopped]\n",
                  "remake_op", label, creation ? "definition window" : "parameter window");
        return false;
    }
    // Slots beyond the dialog wrap around: with 5 entries slot 7 becomes entry 2. The remainder of
    // a negative slot is negative in C++, so slot -1 is moved up to entry 4.
    int k = slot % side.entries;
    if (k < 0) k += side.entries;
    int t = 0, v = -1;
    float lo = 0, hi = 0;
    const char letter = static_cast<char>(find_input_win_item_and_limits_at(k, side.dialog, &t, &v, &lo, &hi));
    const bool text_input = r->pcTypes[i] == 't';
    float *cell = v >= 0 ? vyr::value_cell(side.dialog, 0, v) : nullptr;
    if (letter && std::strchr("BCDbcdsFGfgij", letter)) {
        if (text_input) {
            rux_error(" text input field %d cannot match numeric arg #%d\n", i, k);
            return true;
        }
        if (!cell) return true;
        const float x = number_at(u, i);
        if (letter_in(letter, "ij")) {
            float n = std::round(x);
            if (n > hi) n = hi;
            if (n < lo) n = lo;
            n = std::round(n);
            // Compared after rounding and clamping: in a range of 0 to 10 an input of 12.6 becomes
            // 10, and a dialog that already holds 10 is left alone.
            if (n == std::round(*cell)) return true;
            undo.value(cell);
            *cell = n;
            r->pfPassed[i] = n;
            if (t > 0) undo.text(side.dialog, t);
            if (t > 0) vyr::store_text_field(side.dialog, t, std::to_string(static_cast<long>(n)).c_str());
        } else {
            const float clamped = x < lo ? lo : x > hi ? hi : x;
            // The clamped value decides, not the input: in a range of 0 to 1, moving from 1.5 to
            // 1.8 gives 1 both times and writes nothing.
            if (clamped == *cell) return true;
            undo.value(cell);
            *cell = clamped;
            r->pfPassed[i] = clamped;
            if (letter_in(letter, "FGfg") && t > 0) {
                char number[32];
                std::snprintf(number, sizeof number, "%.10g", static_cast<double>(x));
                undo.text(side.dialog, t);
                vyr::store_text_field(side.dialog, t, number);
            }
        }
        written = true;
        return true;
    }
    if (letter == 'T' || letter == 't') {
        if (!text_input) {
            rux_error(" numeric input field %d cannot match text arg #%d\n", i, k);
            return true;
        }
        // For a text entry the two limits carry its line count and its character count instead of
        // a range.
        const int lines = static_cast<int>(lo), chars = static_cast<int>(hi);
        bool cut_lines = false;
        const std::string text = fitted_text(text_at(u, i), lines, chars, cut_lines);
        // pcTVAL counts texts from 0, text_of_field from 1, hence the t - 1.
        const char *now = pcTVAL ? pcTVAL(side.dialog, t - 1) : vyr::text_of_field(side.dialog, t);
        if (cut_lines)
            rux_warning("%S:\n too many lines for input slot %d of %s window \n of remake-successor \"%s\"! \n"
                        " (can hold only %g lines; remaining lines omitted!) \n",
                        "remake_unit", k, side.name, label, static_cast<double>(lines));
        // The cut text is compared, so an overlong input whose fitting part is already in the
        // dialog causes no rebuild.
        if (now && text == now) return true;
        undo.text(side.dialog, t);
        vyr::store_text_field(side.dialog, t, text.c_str());
        r->pfPassed[i] = static_cast<float>(chars);
        written = true;
        return true;
    }
    rux_warning("input field %d specifies value for non-existent \n parameter #%d of successor unit! (value ignored)\n",
                i, k);
    return true;
}

} // namespace

extern "C" {

unitptr vyr_remake_unit(const char *directives, unitptr host) {
    auto *args = static_cast<rux_arg_slot *>(std::calloc(1, sizeof(rux_arg_slot)));
    if (!args) return nullptr;
    unitptr u = remake_unit_internal(directives, nullptr, 0, args, host);
    if (!u) {
        // The argument slot is released here only when no unit was made.
        std::free(args);
        return nullptr;
    }
    u->exec = exec_vyr_remake_unit;
    return u;
}

// Parity picks the dialog: code 4 is slot 2 of w0 and code 5 is slot 2 of w1. The slot is not
// checked against the dialog's size; write_input does that.
unitptr get_wdw_and_slot(int code, int *slot, unitptr w0, unitptr w1) {
    if (code & 1) {
        if (slot) *slot = (code - 1) / 2;
        return w1;
    }
    if (slot) *slot = code / 2;
    return w0;
}

int find_input_win_item_and_limits_at(int k, unitptr dialog, int *text_no, int *num_no, float *lo, float *hi) {
    // The outputs get their "none" values first, so they are defined even when 0 is returned; lo
    // and hi are set only for an entry that is found.
    if (text_no) *text_no = 0;
    if (num_no) *num_no = -1;
    const char *format = dialog ? input_wdw_fmt(dialog) : nullptr;
    if (!format || k < 0) return 0;
    int texts = 0, numbers = -1, entry = 0;
    for (const vyr::Directive &d : vyr::directives_of(format, vyr::kDirectiveLetters)) {
        const bool has_text = letter_in(d.letter, kTextLetters), has_value = letter_in(d.letter, kNumericLetters);
        if (!has_text && !has_value) continue;
        if (has_text) ++texts;
        if (has_value) ++numbers;
        // Both counters have already moved for this directive, so they number it correctly when it
        // is the wanted one. In a dialog with the letters b, f, t, entry 1 has text 1 and number
        // 1, while entry 2 has text 2 and no number.
        if (entry++ != k) continue;
        if (text_no) *text_no = has_text ? texts : 0;
        if (num_no) *num_no = has_value ? numbers : -1;
        float l = -kUnbounded, h = kUnbounded;
        if (has_value) {
            // Two to four numbers in the directive begin with the range, in either order; with
            // another count the value is unbounded.
            if (d.count >= 2 && d.count <= 4) {
                l = std::min(d.number[0], d.number[1]);
                h = std::max(d.number[0], d.number[1]);
            }
        } else {
            const float a = std::fabs(std::floor(d.number[0])), b = std::fabs(std::floor(d.number[1]));
            const float c = std::fabs(std::floor(d.number[2])), e = std::fabs(std::floor(d.number[3]));
            // Lines and characters follow from how many numbers the directive has: 30 alone gives
            // 1 line of 30; 30,4 gives 4 lines and 120 characters; 30,4,10 gives 4 and 160;
            // 30,4,10,2 gives 6 and 240.
            switch (d.count) {
                case 0: l = 1, h = 12; break;
                case 1: l = 1, h = a; break;
                case 2: l = b, h = a * b; break;
                case 3: l = b, h = (a + c) * b; break;
                default: l = b + e, h = l * (a + c); break;
            }
        }
        if (lo) *lo = l;
        if (hi) *hi = h;
        return d.letter;
    }
    return 0;
}

int exec_vyr_remake_unit(unitptr u) {
    remake_data *r = record_of(u);
    if (!r || u->ninp < 1) return 0;
    // The last input is the control: at zero the run ends before the operand is even looked up.
    field *control = u->inp[u->ninp - 1];
    if (!control || control->np < 1 || *static_cast<float *>(control->p[0]->adr) == 0.0f) return 0;
    if (!rux_is_main_thread()) {
        rux_warning("%S: operand of \"%s\" is not remade inside a thread box (left unchanged)\n", "remake_unit",
                    u->name);
        return 0;
    }
    unitptr operand = rux_find_remake_operand(r->pcUseUnit, u);
    if (!operand) return 0;
    // The walk starts at the remake unit itself, so an operand that is this very unit is refused
    // as well.
    for (unitptr h = u; h; h = h->host)
        if (h == operand) {
            /* rebuilding it would remove the remake unit while it runs */
            rux_error("%S: the operand \"%s\" encloses the remake unit!\n", "exec_vyr_remake_unit", operand->name);
            return 0;
        }
    unitptr icon = getIconFromOrig(operand, guIconRoot);
    VyrIcon_ *ir = VyrIconRecord(icon);
    if (!ir) return 0;
    // Unchanged inputs count only for the operand the last rebuild made. Another operand, as at a
    // first run, has its dialogs compared with all inputs.
    if (operand == r->pMade && !inputs_changed(u, r)) {
        apply_new_name(r, operand, icon);
        return 0;
    }
    const std::string label = operand->name;
    unitptr make = creation_dialog_of(ir);
    // The 2 taken off are Cancel and Ok: a dialog of 5 entries has 3 that can be written.
    const Side creation{make, make ? num_input_entries_of(make) - 2 : 0, "creation"};
    const Side param{ir->config_dialog, ir->config_dialog ? num_input_entries_of(ir->config_dialog) - 2 : 0,
                     "parameter"};
    mark_preserved(r, operand, icon);
    bool written = false;
    Undo undo;
    for (int i = 0; i < r->iEntries; ++i)
        if (!write_input(u, r, i, creation, param, label.c_str(), written, undo)) {
            // Inputs before the failing one may already be in the dialogs, so they are taken back
            // too.
            undo.restore();
            return 0;
        }
    // The inputs differ, yet the dialogs already hold what they come to, so a new name is all
    // there is to apply.
    if (!written) {
        apply_new_name(r, operand, icon);
        return 0;
    }
    unitptr made = nullptr;
    {
        vyr::OwnerScope owner;
        if (icon != guRootIcon && icon->host) VyrResolveVarsWithSlotsOf(icon->host);
        // The widgets must take over the new values before the rebuild, and the old ones again if
        // it fails.
        if (creation.dialog) rux_set_widgets(creation.dialog);
        if (param.dialog) rux_set_widgets(param.dialog);
        made = RemakeIcon(icon);
        // Getting the same icon back means nothing was replaced.
        if (made == icon) {
            undo.restore();
            if (creation.dialog) rux_set_widgets(creation.dialog);
            if (param.dialog) rux_set_widgets(param.dialog);
        }
    }
    if (made == icon) return 0;
    // Done only after a successful rebuild; after a failed one the inputs still differ from the
    // remembered ones, which makes the next run try again.
    remember_inputs(u, r);
    // From here on the new icon and its unit are used, since the rebuild has replaced the former
    // ones.
    unitptr new_unit = VyrUnitOfIcon(made);
    r->pMade = new_unit;
    apply_new_name(r, new_unit, made);
    if (new_unit) ctrl_unit(-38, new_unit);
    RedrawIcon(made);
    return 0;
}

// Rebuilds from the dialogs as they stand: it compares no inputs and puts nothing back on failure,
// so a caller sees that only by getting the same icon returned.
unitptr VyrRemakeIcon(unitptr icon) {
    vyr::OwnerScope owner;
    if (icon && icon->host) VyrResolveVarsWithSlotsOf(icon->host);
    return RemakeIcon(icon);
}

} // extern "C"

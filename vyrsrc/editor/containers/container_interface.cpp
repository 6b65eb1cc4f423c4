/* The container interface editor: the "Modify_Unit" dialog that inserts, deletes, duplicates and retypes a container's fields and pins, and the rows that describe an interface in such a dialog.
 *
 * A side shows at most 25 rows: one per field whose pins are all scalars
 * or that has one pin, else one per pin or run of scalars, the rows after
 * a field's first carrying the continuation flag. Every accepted change is
 * applied to the container's unit at once through the field and pin edits;
 * a refused one is put back in the dialog with a message and a beep. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "containers/container_interface.h"
#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_fields.h"
#include "containers/field_pin_edits.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_forms/stdr_formats.h"

namespace {

// Rows per side. An entry number e is 2 * row + side, so with 25 rows the entries run from 0 to
// 49, with the input side on the even numbers and the output side on the odd ones.
constexpr int kRows = VYR_MAX_CONTAINER_ENTRIES;
constexpr int kPlainContainerRows = 17; /* rows of a plain container's creation dialog */
constexpr int kEntries = 2 * kRows;
// Entry e owns the values 3e (flag), 3e + 1 (type) and 3e + 2 (dimension). Entry 7, row 3 of the
// output side, owns 21, 22 and 23. The kind toggle and the buttons follow from here on, so their
// numbers must keep the order of the values in the dialog's format.
constexpr int kNumbers = 3 * kEntries; /* flag, type, dimension of each entry */
/* the values after the entries: the kind toggle and the command buttons */
constexpr int kKind = kNumbers, kRelabel = kNumbers + 1, kInsPin = kNumbers + 2, kInsFld = kNumbers + 3,
              kDupFld = kNumbers + 4, kDelPin = kNumbers + 5, kDelFld = kNumbers + 6, kOk = kNumbers + 7;
// The position of a letter is its type code: type_code, SetButtonToType and apply_change all
// depend on this order, and so does the dialog's stored type value.
constexpr const char kTypeLetters[] = "sfictv"; /* by type code */

// interface_format looks for this text character by character, so it must stay identical to the
// row in the creation formats.
constexpr const char kOkCancelRow[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
// The seven values here take the numbers kRelabel to kOk from left to right. Moving a button means
// moving its constant too.
constexpr const char kCommandRow[] =
    " %[%d%lRe`label %d%lInsPin %d%lInsFld %d%lDupFld %d%lDelPin %d%lDelFld %n %d%l`OK%]%H";

constexpr const char kCannotInsertField[] =
    "%n Cannot insert a new field when cursor is within %n a composite field - reposition to start of field! %n"
    "                   %R";
constexpr const char kNoGaps[] = "%n You may not leave gaps between entries! %n                %R";
constexpr const char kNoWayToChange[] =
    "%n you cannot change a field in this way! %n Use the Ins/DelPin commands instead! %n";
constexpr const char kIllegalEntry[] = " illegal entry! %n     %R %n";
constexpr const char kDisconnectForType[] =
    " To make this type change you must first disconnect %n this field or pin from any other units! %n"
    "                          %R";
constexpr const char kDimensionFirst[] =
    " To make this type change you must %n first specify a dimension value! %n                %R";
constexpr const char kNoZero[] = " Field or pin cannot have dimension of 0! %n                  %R";
constexpr const char kDisconnectForDimension[] =
    " To make this dimension change you must first disconnect %n this field or pin from any other units! %n"
    "                          %R";
constexpr const char kNoVariables[] =
    " Variables are not needed here and will become %n replaced by their values next time! (Container %n"
    " dimensions follow wire dimensions automatically!) %n                    %R";
constexpr const char kFieldConnected[] = " Cannot delete this field: is connected! %n               %R";

void beep() {
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

// A missing cell reads as 0, that is as an unset flag, type s or an unpressed button.
float number(unitptr d, int v) {
    const float *cell = vyr::value_cell(d, 0, v);
    return cell ? *cell : 0.0f;
}
void set_number(unitptr d, int v, float x) {
    if (float *cell = vyr::value_cell(d, 0, v)) *cell = x;
}

int flag_of(unitptr d, int e) { return static_cast<int>(number(d, 3 * e)); }
int type_of(unitptr d, int e) { return static_cast<int>(number(d, 3 * e + 1)); }
float dim_of(unitptr d, int e) { return number(d, 3 * e + 2); }
// Text fields are numbered from 1 and entries from 0, hence the e + 1 here and in the other text
// accesses.
std::string text_of(unitptr d, int e) {
    const char *t = vyr::text_of_field(d, e + 1);
    return t ? t : "";
}
bool blank(const std::string &s) { return s.find_first_not_of(" \t") == std::string::npos; }
// Out-of-range entries count as blank, so callers may ask for the row below the last one as e + 2
// without a check of their own.
bool filled(unitptr d, int e) { return e >= 0 && e < kEntries && !blank(text_of(d, e)); }
int entry_of(int row, int side) { return 2 * row + side; }

void set_row(unitptr d, int e, int flag, int type, const std::string &text, float dim) {
    set_number(d, 3 * e, static_cast<float>(flag));
    set_number(d, 3 * e + 1, static_cast<float>(type));
    set_number(d, 3 * e + 2, dim);
    vyr::set_text_of_field(d, e + 1, text.c_str());
}
void copy_row(unitptr d, int from, int to) {
    set_row(d, to, flag_of(d, from), type_of(d, from), text_of(d, from), dim_of(d, from));
}
// RUX_BLANK_ENTRY marks a dimension not given, which differs from 0: a 0 with type f, i or c
// stands for a dynamic array.
void clear_row(unitptr d, int e) { set_row(d, e, 0, 0, "", RUX_BLANK_ENTRY); }

// Dynamic arrays of float, int and char share the code of the plain vector type and are told apart
// by dimension 0, see row_dimension and format_of_change. Other dynamic arrays become v, and so
// does an unknown pin type after an error message.
int type_code(pin *p) {
    switch (t_of_p(p)) {
        case 's': return 0;
        case 'f': return 1;
        case 'i': return 2;
        case 'c': return 3;
        case 't': return 4;
        case 'v': return 5;
        case '<': {
            const int element = rux_is_dynarray_p(p, '*');
            return element == 'f' ? 1 : element == 'i' ? 2 : element == 'c' ? 3 : 5;
        }
        default:
            error_msg(0, "VyrMakeInterfaceDesc", 0, "illegal pin type");
            return 5;
    }
}

// The absolute value is taken because the dimension of a pin may be stored negative; the dialog
// shows sizes without sign.
int row_dimension(pin *p) {
    if (rux_is_dynarray_p(p, '*')) return 0;
    return std::abs(dim_of_p(p));
}

field *side_field(unitptr u, int side, int index) { return vyr::field_at(u, side, index); }
int field_count(unitptr u, int side) { return u ? (side ? u->nout : u->ninp) : 0; }

/* What a row stands for: its field and its first pin. */
struct RowPlace {
    int field = -1, pin = 0;
};
// Counts fields and pins down one side. A row without the flag starts a field, and a filled row
// moves the pin index on by its dimension when it is of scalars, else by 1. Rows "s 3" and flagged
// "f 8" give field 0 pin 0 and field 0 pin 3. The first blank row after the last field gets the
// index one past it, which is how a new field is recognized later.
std::vector<RowPlace> row_places(unitptr d, int side) {
    std::vector<RowPlace> places(kRows);
    int f = -1, p = 0;
    for (int r = 0; r < kRows; ++r) {
        const int e = entry_of(r, side);
        if (r == 0 || flag_of(d, e) == 0) ++f, p = 0;
        places[static_cast<size_t>(r)] = {f, p};
        if (!filled(d, e)) continue;
        const int dim = static_cast<int>(dim_of(d, e));
        p += type_of(d, e) == 0 ? (dim > 0 ? dim : 1) : 1;
    }
    return places;
}

// T_GET_PINS comes before the widgets are set, so that the entries written into the dialog's
// fields are what the window shows.
void show_values(unitptr d) {
    ctrl_unit(T_GET_PINS, d);
    rux_set_widgets(d);
}

/* The field that InsFld left waiting for its type and dimension. It keeps
 * the row InsFld emptied, so that filling and deleting it act on that row
 * also below fields of several rows. */
struct Pending {
    // While this is active the unit has no such field yet: only the dialog shows an empty row for
    // it. entry is the zero-based entry number and -1 in field means nothing is pending.
    int field = -1, side = 0, entry = -1;
    bool active() const { return field >= 0; }
};

// Builds the text for expand_field: type 1 with dimension 8 gives "f8", type 0 with 3 gives "s3",
// and type 1 with 0 gives "<F>". The type must be a valid index into kTypeLetters.
std::string format_of_change(int type, int dim) {
    if (dim == 0 && type >= 1 && type <= 3) return type == 1 ? "<F>" : type == 2 ? "<I>" : "<C>";
    char text[32];
    std::snprintf(text, sizeof text, "%c%d", kTypeLetters[type], dim);
    return text;
}

} // namespace

extern "C" {

// When set, this function runs the dialog in place of the interactive loop, and its result is
// taken as the zero-based cursor entry.
int (*gpVyrRunInterfaceDialog)(unitptr dialog, int cursor) = nullptr;

// Rewrites every row of both sides from the unit, so entries not yet applied are lost. A field of
// pins s, s, f8, s becomes three rows: s 2, then flagged f 8, then flagged s 1. Fields and pins
// beyond the last row are not shown, and unused rows are cleared.
void VyrMakeInterfaceDescInWdw1(unitptr unit, unitptr dialog) {
    if (!unit || !dialog) return;
    ctrl_unit(T_GET_PINS, dialog);
    for (int side = 0; side < 2; ++side) {
        int row = 0;
        const int n = field_count(unit, side);
        for (int k = 0; k < n && row < kRows; ++k) {
            field *f = side_field(unit, side, k);
            // A field without pins also lands here and shows as a scalar row of dimension 0; the
            // test for np == 0 must come before its first pin is read.
            if (f->np <= 1 || has_only_scalar_pins(f)) {
                const bool scalars = f->np == 0 || t_of_p(f->p[0]) == 's';
                const int dim = scalars ? f->np : row_dimension(f->p[0]);
                set_row(dialog, entry_of(row++, side), 0, f->np ? type_code(f->p[0]) : 0, std::to_string(dim),
                        static_cast<float>(dim));
                continue;
            }
            for (int p = 0; p < f->np && row < kRows;) {
                const int first = p;
                int dim = 1;
                if (t_of_p(f->p[p]) == 's') {
                    while (p < f->np && t_of_p(f->p[p]) == 's') ++p;
                    dim = p - first;
                } else {
                    dim = row_dimension(f->p[p++]);
                }
                // first is the index of the row's first pin, so it is 0 just for the row that
                // starts the field; the others get the continuation flag.
                set_row(dialog, entry_of(row++, side), first ? 1 : 0, type_code(f->p[first]), std::to_string(dim),
                        static_cast<float>(dim));
            }
        }
        for (; row < kRows; ++row) clear_row(dialog, entry_of(row, side));
    }
    show_values(dialog);
}

// The plain dialog has a text field per row and side but no flags or types, so a row shows just
// the field's pin count. Two spaces blank a row that has no field.
void VyrMakeInterfaceDescInWdw0(unitptr unit, unitptr dialog) {
    if (!unit || !dialog) return;
    for (int k = 0; k < kPlainContainerRows; ++k)
        for (int side = 0; side < 2; ++side) {
            field *f = k < field_count(unit, side) ? side_field(unit, side, k) : nullptr;
            const std::string text = f ? std::to_string(f->np) : "  ";
            vyr::set_text_of_field(dialog, 2 * k + 1 + side, text.c_str());
        }
    ctrl_unit(T_GET_PINS, dialog);
}

void VyrMakeInterfaceDescrInWindow(unitptr unit, unitptr dialog) {
    if (isContainer0(unit))
        VyrMakeInterfaceDescInWdw0(unit, dialog);
    else if (isContainer1(unit))
        VyrMakeInterfaceDescInWdw1(unit, dialog);
}

int VyrMaxContainerEntries(void) { return VYR_MAX_CONTAINER_ENTRIES; }

// Counts the filled rows from the top down to the first blank one, so rows below a gap are not
// included.
int NumEntries(unitptr dialog, int side) {
    int n = 0;
    while (n < kRows && filled(dialog, entry_of(n, side))) ++n;
    return n;
}

int NumFreeEntries(unitptr dialog, int side) { return kRows - NumEntries(dialog, side); }

// Rows a copy of a field with this format needs: one per type letter and one per "<...>" group, so
// "s3f8" needs 2 and "<F>s2" also 2. A "<" without its ">" gives a number larger than the free
// rows can be, so DupFld then refuses.
int NumRequiredEntries(const char *format) {
    int n = 0;
    for (const char *c = format ? format : ""; *c; ++c) {
        if (*c == '<') {
            const char *end = std::strchr(c, '>');
            if (!end) {
                std::fprintf(stderr, "vyr15 %d this should not happen!\n", 84);
                return 999999999;
            }
            ++n;
            c = end;
        } else if (std::strchr("cfistv", *c)) {
            ++n;
        }
    }
    return n;
}

// Opens a row in the dialog alone; the unit is changed by the caller. entry counts from 1. Mode 1
// repeats a row as a further pin of its field, mode 2 repeats the first row of a field, and mode 3
// leaves an empty row before a field. Returns 1 when the row was inserted, else 0 with the
// dialog's rows unchanged.
int InsertEntry(unitptr dialog, int entry, int mode) {
    const int e = entry - 1;
    if (e < 0 || e >= kEntries) return 0;
    const int side = e % 2, row = e / 2;
    if (mode == 1 && !filled(dialog, e)) return 0;
    if (NumEntries(dialog, side) >= kRows) {
        beep();
        return 0;
    }
    const bool starts = row == 0 || flag_of(dialog, e) == 0;
    if ((mode == 2 || mode == 3) && !(filled(dialog, e) && starts)) {
        VyrShowInfo(kCannotInsertField);
        beep();
        return 0;
    }
    int last = row;
    while (last + 1 < kRows && filled(dialog, entry_of(last + 1, side))) ++last;
    // Moves from the bottom up so that no row is overwritten before it was copied. The row at the
    // insertion point keeps its contents, which is what makes modes 1 and 2 a duplicate.
    for (int r = last; r >= row; --r) copy_row(dialog, entry_of(r, side), entry_of(r + 1, side));
    // Repeating the first row of a field copies its flag 0 too, which would split the field in
    // two; the lower row must become a continuation. Copies of later rows already carry the flag.
    if (mode == 1 && starts) set_number(dialog, 3 * entry_of(row + 1, side), 1);
    if (mode == 3) {
        vyr::set_text_of_field(dialog, e + 1, "");
        set_number(dialog, 3 * e + 2, RUX_BLANK_ENTRY);
    }
    show_values(dialog);
    return 1;
}

// Removes rows from the dialog alone; entry counts from 1. Mode 2 takes the continuation rows
// along and refuses to start at one of them. A field of three rows at row 3 moves row 6 to row 3,
// row 7 to row 4 and so on, and then clears the last three rows.
int DeleteEntry(unitptr dialog, int entry, int mode) {
    const int e = entry - 1;
    if (e < 0 || e >= kEntries) return 0;
    const int side = e % 2, row = e / 2;
    int count = 1;
    if (mode == 2) {
        if (row != 0 && flag_of(dialog, e) != 0) return 0;
        while (row + count <= kRows - 2 && flag_of(dialog, entry_of(row + count, side)) == 1) ++count;
    }
    for (int r = row; r + count < kRows; ++r) copy_row(dialog, entry_of(r + count, side), entry_of(r, side));
    for (int r = kRows - count; r < kRows; ++r) clear_row(dialog, entry_of(r, side));
    ctrl_unit(T_GET_PINS, dialog);
    return 1;
}

// A blank row counts as a gap only when a filled row follows it, so blank rows at the end are
// accepted. With allow_one, a single gap of one row is tolerated for both sides together, which
// leaves room for the row InsFld emptied.
int IllegalGaps(unitptr dialog, int rows, int allow_one) {
    int singles = 0;
    for (int side = 0; side < 2; ++side) {
        int blanks = 0;
        for (int r = 0; r < rows && r < kRows; ++r) {
            if (!filled(dialog, entry_of(r, side))) {
                ++blanks;
                continue;
            }
            if (blanks > (allow_one ? 1 : 0)) return 1;
            if (blanks == 1 && ++singles > 1) return 1;
            blanks = 0;
        }
    }
    return 0;
}

void SetButtonToType(unitptr dialog, int value, int type) {
    // strchr would match the terminating null for type 0, hence the test. A letter that is not in
    // the table leaves the dialog as it is.
    const char *at = type ? std::strchr(kTypeLetters, type) : nullptr;
    if (!at) return;
    set_number(dialog, value, static_cast<float>(at - kTypeLetters));
    rux_set_widgets(dialog);
}

// Fields with a single pin that is neither scalar nor of type t get their element count as a
// negative dim: one f pin of 8 elements gives -8. Run on both sides when OK is accepted.
void mk_packed_fields_recognizable(unitptr unit, int side) {
    for (int k = 0; k < field_count(unit, side); ++k) {
        field *f = side_field(unit, side, k);
        if (f->np != 1) continue;
        const int t = t_of_p(f->p[0]);
        if (t != 's' && t != 't') f->dim = -std::abs(dim_of_p(f->p[0])); /* its element count */
    }
}

} // extern "C"

namespace {

/* One change read from the dialog. */
struct Change {
    int result = -1; /* 1 accepted, 0 refused, -1 none */
    int entry = -1;  /* the changed entry */
    int field = -1, side = 0, pin = 0;
    bool type_changed = false;
};

/* The dialog's entry numbers, kept to see what the user changed. */
std::vector<float> numbers_of(unitptr d) {
    std::vector<float> all(kNumbers);
    for (int v = 0; v < kNumbers; ++v) all[static_cast<size_t>(v)] = number(d, v);
    return all;
}

bool pressed(unitptr d, int v) { return number(d, v) != 0; }
bool any_command(unitptr d) {
    for (int v = kRelabel; v <= kOk; ++v)
        if (pressed(d, v)) return true;
    return false;
}

/* Runs the dialog until the user changes an entry or presses a command;
 * the last text entry used becomes the cursor entry. */
int run_until_user_acts(unitptr d, int cursor) {
    // The loop below ends when the dialog is gone, a command is pressed or one of the entry
    // numbers differs. Edited text alone does not end it unless it changes a dimension value.
    if (gpVyrRunInterfaceDialog) return gpVyrRunInterfaceDialog(d, cursor);
    set_text_field_focus(d, cursor + 1);
    const std::vector<float> before = numbers_of(d);
    do {
        exec_unit(d);
    } while (d->self == d && !any_command(d) && numbers_of(d) == before);
    const int used = last_used_text_field(d);
    return used > 0 ? used - 1 : cursor;
}

int pending_entry(const Pending &pending) { return pending.entry; }

// Lets the user act once and checks the outcome against the values before. It does not touch the
// unit: an accepted change is left in the dialog for VyrModifyContainer to apply, and a refused
// one is put back here. *cursor receives the entry used last.
Change QueryChanges(unitptr d, unitptr unit, int *cursor, const Pending &pending) {
    show_values(d);
    const std::vector<float> before = numbers_of(d);
    std::vector<std::string> texts_before(kEntries);
    for (int e = 0; e < kEntries; ++e) texts_before[static_cast<size_t>(e)] = text_of(d, e);
    for (;;) {
        *cursor = run_until_user_acts(d, *cursor);
        // The dialog may be removed while it is open. The default Change has result -1, and the
        // caller tests the dialog again before using anything.
        if (d->self != d) return {};
        if (!IllegalGaps(d, kRows, pending.active())) break;
        VyrShowInfo(kNoGaps);
    }
    Change c;
    std::vector<RowPlace> places[2] = {row_places(d, 0), row_places(d, 1)};
    for (int side = 0; side < 2; ++side) {
        bool empty_seen = false;
        for (int r = 0; r < kRows; ++r) {
            const int e = entry_of(r, side);
            const RowPlace place = places[side][static_cast<size_t>(r)];
            // Without a changed entry the commands act on the field and pin under the cursor; a
            // change found below replaces this place with its own.
            if (e == *cursor) c.field = place.field, c.side = side, c.pin = place.pin;
            // The flags follow from the unit's structure and are not the user's to edit, so a
            // toggled one is set back with a hint.
            if (number(d, 3 * e) != before[static_cast<size_t>(3 * e)]) {
                set_number(d, 3 * e, before[static_cast<size_t>(3 * e)]);
                VyrShowInfo(kNoWayToChange);
            }
            const bool is_empty = !filled(d, e) && blank(texts_before[static_cast<size_t>(e)]);
            const bool typed = number(d, 3 * e + 1) != before[static_cast<size_t>(3 * e + 1)];
            if (empty_seen && typed) {
                set_number(d, 3 * e + 1, before[static_cast<size_t>(3 * e + 1)]);
                beep();
                continue;
            }
            if (empty_seen) continue;
            // The first empty row of a side may receive a new field, so its type and dimension are
            // still looked at. Rows below it are beyond that, and a type set there is undone.
            if (is_empty) empty_seen = true;
            const bool sized = number(d, 3 * e + 2) != before[static_cast<size_t>(3 * e + 2)] ||
                               text_of(d, e) != texts_before[static_cast<size_t>(e)];
            // If several entries changed, the last one in this order is reported, the output side
            // coming after the input side.
            if (typed || sized) {
                c.entry = e;
                c.field = place.field, c.side = side, c.pin = place.pin;
                c.type_changed = typed;
            }
        }
    }
    show_values(d);
    if (c.entry < 0) {
        c.result = -1;
        return c;
    }
    const int e = c.entry;
    // Restores the old type or the old dimension and text, and reports a refusal. For a type
    // change the given message is replaced: a filled entry is told to disconnect first, an empty
    // one to give a dimension first.
    auto put_back = [&](const char *message) {
        beep();
        if (c.type_changed) {
            set_number(d, 3 * e + 1, before[static_cast<size_t>(3 * e + 1)]);
            VyrShowInfo(filled(d, e) ? kDisconnectForType : kDimensionFirst);
        } else {
            const float old = before[static_cast<size_t>(3 * e + 2)];
            set_number(d, 3 * e + 2, old);
            vyr::set_text_of_field(d, e + 1,
                                   old == RUX_BLANK_ENTRY ? "" : std::to_string(static_cast<int>(old)).c_str());
            VyrShowInfo(message);
        }
        show_values(d);
        c.result = 0;
        return c;
    };
    // A type may be chosen before the dimension is typed. Such an entry is accepted as it stands,
    // and the caller's filled test keeps it from being applied to the unit.
    if (dim_of(d, e) == RUX_BLANK_ENTRY && blank(text_of(d, e))) {
        c.result = 1;
        return c;
    }
    const std::string text = text_of(d, e);
    float value = 0;
    const int type = type_of(d, e);
    const bool next_filled = filled(d, e + 2);
    // Blanking the dimension asks for deletion: if no filled row follows on this side, DelFld or
    // DelPin is set as though the button had been pressed, depending on whether the row starts a
    // field. Dimension 0 is refused for s, t and v but passes for f, i and c, where it means a
    // dynamic array.
    if (!rux_eval_expr(text.c_str(), &value)) {
        if (!blank(text)) return put_back(kIllegalEntry);
        if (next_filled) return put_back(kNoZero);
        set_number(d, flag_of(d, e) == 0 ? kDelFld : kDelPin, 1);
    } else if (static_cast<int>(value) == 0 && (type == 0 || type == 4 || type == 5)) {
        return put_back(kNoZero);
    }
    /* acceptance */
    const int dim = static_cast<int>(value);
    field *f = side_field(unit, c.side, c.field);
    // While a field is pending no other entry may change, since the dialog's rows then run one
    // ahead of the unit's fields.
    if (pending.active()) {
        if (e != pending_entry(pending)) return put_back(kDisconnectForDimension);
    } else if (c.field == field_count(unit, c.side)) {
        if (dim == 0) return put_back(kNoZero);
    } else if (f) {
        pin *p = c.pin < f->np ? f->p[c.pin] : nullptr;
        const int old = static_cast<int>(before[static_cast<size_t>(3 * e + 2)]);
        // For scalars the larger of the old and new dimension is asked about, so shrinking 5 to 3
        // still covers the pins that would go. Another pin is free when it has neither a wire nor
        // a header.
        const bool free_pins = p && t_of_p(p) == 's' ? ScalarPinsUnconnected(f, c.pin, old > dim ? old : dim) != 0
                                                     : !(p && (w_of(p) || headr_of(p)));
        if (!free_pins) return put_back(kDisconnectForDimension);
    }
    // A note to the user and no refusal: the expression was already evaluated, and its value is
    // what gets applied.
    if (text.find_first_of("$@") != std::string::npos) VyrShowInfo(kNoVariables);
    c.result = 1;
    return c;
}

/* Applies an accepted change with a dimension to the unit. */
void apply_change(unitptr icon, unitptr d, const Change &c, Pending *pending, int before_type) {
    unitptr unit = VyrUnitOfIcon(icon);
    const int e = c.entry, type = type_of(d, e);
    float value = 0;
    if (!rux_eval_expr(text_of(d, e).c_str(), &value)) return;
    const int dim = static_cast<int>(value);
    const std::string format = format_of_change(type, dim);
    // Adds a field without pins and then gives it the pins of the format. VyrAddField reports
    // success with 0, and the new field is looked up again by its index.
    auto add_field = [&](int index) {
        if (VyrAddField(index, 0, c.side, icon) != 0) return;
        expand_field(side_field(unit, c.side, index), format.c_str());
    };
    // Must be tested before the field index is compared with the unit's fields: the pending row's
    // index still belongs to the field it is to be inserted before.
    if (pending->active() && e == pending_entry(*pending)) {
        add_field(pending->field);
        *pending = {};
        return;
    }
    if (c.field == field_count(unit, c.side)) {
        add_field(c.field);
        return;
    }
    field *f = side_field(unit, c.side, c.field);
    if (!f || c.pin >= f->np) return;
    pin *p = f->p[c.pin];
    const int letter = kTypeLetters[type];
    if (t_of_p(p) == 's') {
        int run = 0;
        while (c.pin + run < f->np && t_of_p(f->p[c.pin + run]) == 's') ++run;
        const int old = before_type == 0 ? static_cast<int>(run) : 1;
        if (letter == 's') {
            // Each removal moves the next pin down to the same index, so the index stays fixed. A
            // run of 3 changed to 5 loses all 3 and gets 5 new ones at the same place.
            for (int k = 0; k < run; ++k) VyrRemovePin(c.pin, f, icon);
            VyrAddPin(nullptr, dim, c.pin, f, icon);
            return;
        }
        // A run turned into a vector keeps its first pin, which is then converted: 3 scalars
        // changed to f 8 lose 2 pins, and the remaining one becomes f8.
        for (int k = 1; k < old && c.pin + 1 < f->np && t_of_p(f->p[c.pin + 1]) == 's'; ++k)
            VyrRemovePin(c.pin + 1, f, icon);
        VyrModifyPin(letter, dim, c.pin, c.field, c.side, icon);
        return;
    }
    // Each element would become a pin of its own, so large counts are confirmed first. On a
    // refusal the type is set back and the unit stays as it was.
    if (letter == 's' && dim > 1000) {
        char question[200];
        std::snprintf(question, sizeof question, " Really replace vector pin %s[%d][%d] by %d scalar pins? %%n",
                      c.side ? "out" : "inp", c.field, c.pin, dim);
        unitptr box = ChooseBox(question);
        const bool yes = box && QueryLoop(box) != 0;
        if (box) remove_unit(box);
        if (!yes) {
            set_number(d, 3 * e + 1, static_cast<float>(before_type));
            show_values(d);
            return;
        }
    }
    VyrModifyPin(letter, dim, c.pin, c.field, c.side, icon);
}

/* The dialog's format: the container's creation format with the command
 * row in place of Cancel/Ok. */
std::string interface_format(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    std::string format = r && r->def && r->def->creation_format ? r->def->creation_format : kContainerCreate;
    size_t at = format.rfind(kOkCancelRow);
    // A creation format without the Cancel/Ok row cannot take the command row, so the standard
    // container format is used instead. That one must contain the row, as replace throws when the
    // position is npos.
    if (at == std::string::npos) {
        format = kContainerCreate;
        at = format.rfind(kOkCancelRow);
    }
    return format.replace(at, std::strlen(kOkCancelRow), kCommandRow);
}

} // namespace

extern "C" {

// Runs the dialog until OK or until it is removed. Each round applies the typed change first, then
// carries out an insert or duplicate command, so both may come from one action. Changes reach the
// unit at once and are not undone when the dialog closes. The result is 0 in every case.
int VyrModifyContainer(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit) return 0;
    unitptr d = makeQueryWdw("Modify_Unit", interface_format(icon).c_str());
    if (!d) return 0;
    ctrl_unit(W_OPEN, d);
    if (rux_is_thread_box(unit)) set_number(d, kKind, 1);
    VyrMakeInterfaceDescInWdw1(unit, d);
    if (rux_get_warping(8)) rux_warp_to_button("OK", d);
    Pending pending;
    int cursor = 0;
    // A unit whose self no longer points to itself has been removed. This is tested after each
    // step that runs the dialog, before the dialog is read again.
    while (d->self == d) {
        for (int v = kRelabel; v <= kOk; ++v) set_number(d, v, 0);
        Change c;
        std::vector<float> before;
        do {
            // Taken anew before each query, because apply_change needs the type the entry had
            // before the accepted change.
            before = numbers_of(d);
            c = QueryChanges(d, unit, &cursor, pending);
        } while (d->self == d && c.result == 0);
        if (d->self != d) break;
        const int row = c.field >= 0 ? cursor / 2 : -1;
        const int e = cursor;
        field *f = c.field >= 0 ? side_field(unit, c.side, c.field) : nullptr;
        // A pending field exists in the dialog alone, so dropping its row is enough and the unit
        // is not touched.
        auto drop_pending = [&] {
            DeleteEntry(d, pending_entry(pending) + 1, 2);
            pending = {};
            beep();
        };
        if (pressed(d, kDelPin) && c.field >= 0) {
            if (pending.active()) {
                // DelPin needs a field of more than one row, seen by the flag on this row or on
                // the next. The sole row of a field is left to DelFld.
                drop_pending();
            } else if (flag_of(d, e) == 1 || (row + 1 < kRows && flag_of(d, e + 2) == 1)) {
                const int dim = static_cast<int>(dim_of(d, e));
                bool done = false;
                if (f && type_of(d, e) == 0) {
                    int removed = 0;
                    // A row of scalars stands for dim pins, so all of them are removed at the same
                    // index. The row counts as deleted when every one is gone.
                    for (int k = 0; k < dim && VyrRemovePin(c.pin, f, icon); ++k) ++removed;
                    if (removed <= 0 || removed < dim)
                        error_msg(0, "container", removed, "could only remove %d pins!");
                    else
                        done = true;
                } else if (f && VyrRemovePin(c.pin, f, icon)) {
                    done = true;
                } else {
                    beep();
                }
                if (done) {
                    DeleteEntry(d, e + 1, 1);
                    VyrMakeInterfaceDescInWdw1(unit, d);
                }
            } else {
                beep();
            }
        } else if (pressed(d, kDelFld) && c.field >= 0) {
            if (pending.active()) {
                drop_pending();
            } else if (!f) {
                beep();
            } else if (rux_is_connected_f(f)) {
                beep();
                VyrShowInfo(kFieldConnected);
            } else if (row != 0 && flag_of(d, e) != 0) {
                beep();
            } else {
                DeleteEntry(d, e + 1, 2);
                VyrRemoveField(c.field, c.side, icon);
                VyrMakeInterfaceDescInWdw1(unit, d);
            }
        } else if (pressed(d, kRelabel)) {
            ctrl_icon_unit(0, icon);
            ctrl_unit(W_REDRAW, d);
        } else if (c.result == 1 && c.entry >= 0 && filled(d, c.entry) && c.field >= 0) {
            apply_change(icon, d, c, &pending, static_cast<int>(before[static_cast<size_t>(3 * c.entry + 1)]));
            // The rows are not rebuilt while a field is pending: the unit has no such field, so a
            // rebuild would make its empty row disappear while pending still refers to it.
            if (!pending.active()) VyrMakeInterfaceDescInWdw1(unit, d);
        }
        // Looked up again because the change just applied may have created this field, in which
        // case f was null before.
        f = c.field >= 0 ? side_field(unit, c.side, c.field) : nullptr;
        if (pressed(d, kInsFld)) {
            // InsertEntry beeps itself when it refuses, so the branch below covers the remaining
            // cases only. The unit gets the field later, when its dimension is accepted in
            // apply_change.
            if (c.field >= 0 && !pending.active() && InsertEntry(d, e + 1, 3))
                pending = {c.field, c.side, e};
            else if (c.field < 0 || pending.active())
                beep();
        } else if (pressed(d, kDupFld)) {
            char *format = f ? fmt_of_f(f) : nullptr;
            // InsertEntry comes last because it alters the dialog; the tests before it make sure
            // the copy's rows fit. The new field takes the index of the original, which moves up
            // by one.
            if (f && !pending.active() && NumFreeEntries(d, c.side) >= NumRequiredEntries(format) &&
                InsertEntry(d, e + 1, 2)) {
                if (VyrAddField(c.field, 0, c.side, icon) == 0)
                    expand_field(side_field(unit, c.side, c.field), format);
                VyrMakeInterfaceDescInWdw1(unit, d);
            } else {
                beep(); /* no field, one pending, or no room for the copy */
            }
            std::free(format);
        } else if (pressed(d, kInsPin)) {
            if (f && !pending.active() && c.pin < f->np && InsertEntry(d, e + 1, 1)) {
                pin *model = f->p[c.pin];
                const bool scalar = t_of_p(model) == 's';
                const int dim = static_cast<int>(dim_of(d, e));
                // The copy goes behind the model: after dim scalars or after the one vector pin.
                // Since adjacent scalars share a row, InsPin on a field of 3 scalars ends in one
                // row of 6, not in two rows of 3.
                VyrAddPin(scalar ? nullptr : model, scalar ? dim : dim_of_p(model), c.pin + (scalar ? dim : 1), f,
                          icon);
                VyrMakeInterfaceDescInWdw1(unit, d);
            } else if (!f || pending.active() || c.pin >= f->np) {
                beep();
            }
        }
        if (pressed(d, kOk)) {
            // OK is refused while a field waits for its dimension; the next round clears the
            // button and the dialog goes on.
            if (pending.active()) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "%%n Cannot continue before missing entry %%n      (field %d) is completed! %%n"
                              "              %%R %%n",
                              pending.field);
                VyrShowInfo(text);
                continue;
            }
            mk_packed_fields_recognizable(unit, 0);
            mk_packed_fields_recognizable(unit, 1);
            VyrSetContainerType(number(d, kKind) != 0 ? 1 : 0, icon);
            break;
        }
    }
    // Skipped when the dialog was removed while open, as it must not be closed or removed a second
    // time.
    if (d->self == d) {
        ctrl_unit(W_CLOSE, d);
        remove_unit(d);
    }
    // A selected wire in the same host may end at this container, so the wire edit window is
    // brought up to date with the changed interface.
    if (guSelectedWire && guSelectedWire->host == icon->host) UpdateWireEditWdw(icon->host);
    return 0;
}

} // extern "C"

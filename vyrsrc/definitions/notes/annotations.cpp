/* Notes of a container: the annotation unit and its record, the
 * "ANNOTATIONS:" record of circuit files, flag accessors, man-page and
 * command texts, the comment printers of generated code, and selecting,
 * moving and copying notes.
 *
 * All notes of one container live in one annotation unit, a member of the
 * container icon's queue after its sub-icons and wires. */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notes/annotation_drawing.h"
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_variables.h"
#include "icons/icon_operations.h"
#include "circuit_files/reader_state.h"

namespace {

// Null is copied as an empty string, so an appended note has null text only when memory runs out.
// The caller owns the copy.
char *dup(const char *text) {
    const size_t n = text ? std::strlen(text) : 0;
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy) {
        if (n) std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

bool blank(const char *text) {
    for (const char *c = text; c && *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) return false;
    return true;
}

/* Every "*" followed by "/" becomes "@", so a comment cannot close the C
 * comment it is printed into. */
std::string defuse_comment_end(const char *text) {
    std::string s = text ? text : "";
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '*' && s[i + 1] == '/') s[i] = '@';
    return s;
}

std::string without_trailing_space(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

VyrNoteRecord_ *new_record(unitptr unit) {
    // Zeroed memory gives a count of 0 and null arrays, which realloc accepts as a fresh start.
    auto *r = static_cast<VyrNoteRecord_ *>(std::calloc(1, sizeof(VyrNoteRecord_)));
    if (r) r->unit = unit;
    return r;
}

/* The icon whose area holds a point, among the container's sub-icons. */
unitptr icon_at(float x, float y, unitptr container) {
    // The borders belong to the icon, and where icons overlap the first in the queue is taken.
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        const float ix = VyrIconX(u), iy = VyrIconY(u);
        if (x >= ix && x <= ix + VYR_ICON_SIZE && y >= iy && y <= iy + VYR_ICON_SIZE) return u;
    }
    return nullptr;
}

/* Reads one note of the record (current or old form). */
bool scanf_annotation(FILE *stream, VyrNoteRecord_ *r) {
    // Two layouts are told apart by what follows the colons on the first line. Nothing there means
    // the form that save_annotation_unit writes; text there means the old form, where the text
    // starts on this line and a fourth number counts the comment lines.
    std::string line;
    size_t colon = std::string::npos;
    for (;;) {
        if (!vyr::read_line(stream, line)) {
            rux_error("%s: unexpected end of file!\n", "scanf_annotation");
            return false;
        }
        // Just the first 98 characters count: a colon further on is not seen, and old-form text
        // beyond is dropped. Lines without a colon are skipped.
        if (line.size() > 98) line.resize(98);
        colon = line.find(':');
        if (colon != std::string::npos) break;
    }
    size_t after = colon;
    while (after < line.size() && line[after] == ':') ++after;
    // In the old form the number of colons is the number of text lines. "10 20 0 2:: first" has
    // two, so one more text line is read, and then two comment lines.
    const int colons = static_cast<int>(after - colon);
    std::string rest = line.substr(after);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    int x = 0, y = 0, flags = 0;
    if (blank(rest.c_str())) {
        std::sscanf(line.c_str(), "%d %d %d", &x, &y, &flags);
        x = VyrStretchX(x);
        /* an empty text writes no quoted line: the blank line that
         * separates text and comment then follows at once, and the comment
         * must not be taken for the text */
        const int c = vyr::peek(stream);
        char *text = c == '"' ? aux_read_text_lines(stream, nullptr) : dup("");
        char *comment = aux_read_text_lines(stream, nullptr);
        const size_t n = text ? std::strlen(text) : 0;
        // One line end is cut from the text, while the comment keeps its own.
        if (n && text[n - 1] == '\n') text[n - 1] = '\0';
        // The append copies both strings, so the buffers are freed here.
        VyrAppendAnnotation(r, x, y, flags, text, comment);
        std::free(text);
        std::free(comment);
        return true;
    }
    int m = 0;
    std::sscanf(line.c_str(), "%d %d %d %d", &x, &y, &flags, &m);
    x = VyrStretchX(x);
    std::string text = rest + "\n";
    for (int k = 1; k < colons; ++k) {
        if (!vyr::read_line(stream, line)) break;
        text += line + "\n";
    }
    // Each line was added with a line end; the last one goes, leaving "first\nsecond" for two
    // lines.
    text.pop_back();
    std::string comment;
    for (int k = 0; k < m; ++k) {
        if (!vyr::read_line(stream, line)) {
            rux_error("%s: unexpected end of file!\n", "scanf_annotation");
            // A file that ends inside the comment still yields the note with the lines read so
            // far; returning false stops the load after it.
            VyrAppendAnnotation(r, x, y, flags, text.c_str(), comment.c_str());
            return false;
        }
        comment += line + "\n";
    }
    VyrAppendAnnotation(r, x, y, flags, text.c_str(), comment.c_str());
    return true;
}

/* "NAME: " notes give their container the name that follows, with its
 * dialog variables replaced; a refused name frames its note and ends the
 * naming. */
void name_container(VyrNoteRecord_ *r, unitptr container) {
    static const char kNameNote[] = "NAME: ";
    bool resolved = false;
    for (int i = 0; i < r->n; ++i) {
        const char *text = r->text[i];
        if (!text || std::strncmp(text, kNameNote, sizeof kNameNote - 1) != 0) continue;
        // Cleared first, so the frame left by an earlier refusal goes away once the name is
        // accepted.
        r->flags[i] &= ~VYR_NOTE_FRAMED;
        const char *rest = text + sizeof kNameNote - 1;
        if (blank(rest)) continue;
        // Variables are resolved at most once per call, and only when a name is really given.
        if (!resolved) VyrResolveVarsWithSlotsOf(container);
        resolved = true;
        char *name = VyrSubstituteVariables("@$", rest, guCurrentDefWdw);
        // The raw text serves as the name when substitution returns null. A null answer from
        // VyrNameIcon is taken as acceptance.
        const char *refused = VyrNameIcon(name ? name : rest, container);
        std::free(name);
        if (refused) {
            r->flags[i] |= VYR_NOTE_FRAMED;
            break;
        }
    }
}

} // namespace

extern "C" {


// Null for anything but an annotation unit, null included, so callers can pass every member of a
// queue without a check. The queue holds a pointer to the record, not the record, and the cursor
// is rewound so that the first entry is read.
VyrNoteRecord_ *VyrNoteRecordOf(unitptr unit) {
    if (!VyrIsAnnotationUnit(unit) || !(unit->flags & UNIT_HAS_VQUEUE)) return nullptr;
    unit->vcur = unit->vq;
    auto *slot = static_cast<VyrNoteRecord_ **>(vp_get(unit));
    return slot ? *slot : nullptr;
}

// The unit is built under ROOT, given its record and handlers, and moved to its host at the end.
// Callers look for an existing unit first, since nothing here prevents a second one in the same
// container.
unitptr annotation_unit(unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "annotation_unit", 1, nullptr);
        return nullptr;
    }
    const char *fields[] = {"s2", "t80", "t80", "s1"};
    unitptr unit = primitive_unit3(4, fields, 4, fields, ROOT);
    VyrNoteRecord_ *r = unit ? new_record(unit) : nullptr;
    // The remove handler is not installed yet at this point, so remove_unit would not release the
    // record; it is freed by hand.
    if (!r || !v_put(unit, sizeof r, &r)) {
        std::free(r);
        if (unit) remove_unit(unit);
        error_msg(30, "annotation_unit", 0, nullptr);
        return nullptr;
    }
    // This pointer is also what VyrIsAnnotationUnit recognises the unit by.
    unit->exec = exec_annotation_unit;
    unit->remove = remove_annotation_unit;
    unit->adapt = adapt_annotation_unit;
    unit->ctrl = ctrl_annotation_unit;
    unit->load = load_annotation_unit;
    unit->save = save_annotation_unit;
    if (float *v = static_cast<float *>(get_adr(unit->inp[3]->p[0]))) *v = 1;
    label(unit, "annotation_unit");
    change_host(unit, host);
    return unit;
}

int VyrIsAnnotationUnit(unitptr unit) {
    return unit && !is_not_unit(unit) && unit->exec == exec_annotation_unit;
}

unitptr VyrAnnotationUnitOf(unitptr container) {
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ)
        if (VyrIsAnnotationUnit(u)) return u;
    return nullptr;
}

int VyrGetNumAnnotationsInQueue(unitptr container) {
    int n = 0;
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ)
        if (VyrNoteRecord_ *r = VyrNoteRecordOf(u)) n += r->n;
    return n;
}

// Gives the five arrays room for n notes without touching r->n. Each pointer is replaced only
// after its own realloc succeeded, so a failure halfway leaves some arrays longer but all of them
// usable.
int realloc_annotation_var(VyrNoteRecord_ *r, int n) {
    if (!r || n < 0) return 0;
    auto grow = [n](auto *&array) {
        using T = std::remove_reference_t<decltype(*array)>;
        // At least one element is requested, because realloc with size 0 may free the block.
        void *p = std::realloc(array, sizeof(T) * static_cast<size_t>(n > 0 ? n : 1));
        if (!p) return false;
        array = static_cast<T *>(p);
        return true;
    };
    return grow(r->x) && grow(r->y) && grow(r->flags) && grow(r->text) && grow(r->comment);
}

// Returns the new index, or -1 with the count unchanged. Both strings are copied, so they may
// belong to another note, even one of this record: growing the arrays moves the pointers, not the
// characters.
int VyrAppendAnnotation(VyrNoteRecord_ *r, int x, int y, int flags, const char *text,
                        const char *comment) {
    if (!r || !realloc_annotation_var(r, r->n + 1)) return -1;
    const int i = r->n++;
    r->x[i] = x;
    r->y[i] = y;
    r->flags[i] = flags;
    r->text[i] = dup(text);
    r->comment[i] = dup(comment);
    return i;
}

// The last note fills the gap, so order is not kept and one index changes: with four notes,
// removing 1 turns note 3 into note 1. Loops that remove must run downward, as VyrMoveAnnotations
// does.
void VyrRemoveAnnotation(int i, VyrNoteRecord_ *r) {
    if (!r || i < 0 || i >= r->n) return;
    std::free(r->text[i]);
    std::free(r->comment[i]);
    const int last = --r->n;
    if (i != last) {
        r->x[i] = r->x[last];
        r->y[i] = r->y[last];
        r->flags[i] = r->flags[last];
        r->text[i] = r->text[last];
        r->comment[i] = r->comment[last];
    }
}


// Mode -399 appends a note made from the input cells, with no flags set, and -51 applies the name
// notes; other modes do nothing. Failure of the append shows only in an unchanged count.
int ctrl_annotation_unit(int mode, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return 0;
    if (mode == -399) {
        const float *xy = static_cast<const float *>(get_adr(unit->inp[0]->p[0]));
        const float *y = static_cast<const float *>(get_adr(unit->inp[0]->p[1]));
        const char *text = static_cast<const char *>(get_adr(unit->inp[1]->p[0]));
        const char *comment = static_cast<const char *>(get_adr(unit->inp[2]->p[0]));
        VyrAppendAnnotation(r, xy ? static_cast<int>(*xy) : 0, y ? static_cast<int>(*y) : 0, 0,
                            text ? text : "", comment ? comment : "");
    } else if (mode == -51) {
        name_container(r, unit->host);
    }
    return 0;
}

// Works down through nested icons, so names inside sub-icons are applied as well.
void VyrApplyNameNotes(unitptr icon) {
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ) {
        if (VyrIsAnnotationUnit(u)) ctrl_annotation_unit(-51, u);
        else if (isIconUnit(u)) VyrApplyNameNotes(u);
    }
}

int remove_annotation_unit(unitptr unit) {
    if (VyrNoteRecord_ *r = VyrNoteRecordOf(unit)) {
        for (int i = 0; i < r->n; ++i) {
            std::free(r->text[i]);
            std::free(r->comment[i]);
        }
        std::free(r->x);
        std::free(r->y);
        std::free(r->flags);
        std::free(r->text);
        std::free(r->comment);
        std::free(r);
        // The slot is emptied before the default removal, so a later VyrNoteRecordOf on this unit
        // yields null instead of freed memory.
        unit->vcur = unit->vq;
        if (auto *slot = static_cast<VyrNoteRecord_ **>(vp_get(unit))) *slot = nullptr;
    }
    return DELETE_DEFAULT(unit);
}

int save_annotation_unit(FILE *stream, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return 0;
    std::fprintf(stream, "\nANNOTATIONS: %d\n", r->n);
    for (int i = 0; i < r->n; ++i) {
        // The colon with nothing behind it is how scanf_annotation recognises this form. The flags
        // are written whole, selection and highlight included.
        std::fprintf(stream, "%d %d %d :\n", r->x[i], r->y[i], r->flags[i]);
        aux_write_text_lines(stream, 0, r->text[i]);
        // This blank line keeps text and comment apart; the reader relies on it when the text is
        // empty.
        std::fputs("\n", stream);
        aux_write_text_lines(stream, 0, r->comment[i]);
    }
    return 0;
}

// The second argument is the container, not the unit. An unexpected keyword only gives a warning
// and reading goes on with the count; -1 is returned only when no record can be had.
int load_annotation_unit(FILE *stream, unitptr host) {
    VyrSkipComments(stream);
    if (giNewFormat) {
        std::string word;
        int c;
        skip_white_space(stream);
        while ((c = std::getc(stream)) != EOF && !std::isspace(c)) word += static_cast<char>(c);
        if (c != EOF) std::ungetc(c, stream);
        if (word != "ANNOTATIONS:")
            rux_warning("unexpected token: \"%s\" (\"ANNOTATIONS:\" expected!)\n", word.c_str());
    }
    int n = 0;
    // A missing, zero or negative count uses up the rest of its line and creates no unit.
    if (std::fscanf(stream, "%d", &n) != 1 || n <= 0) {
        std::string rest;
        vyr::read_line(stream, rest);
        return 0;
    }
    std::string rest;
    vyr::read_line(stream, rest);
    // An existing unit is extended, which keeps all notes of the container together.
    unitptr unit = VyrAnnotationUnitOf(host);
    if (!unit) unit = annotation_unit(host);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return -1;
    if (giTraceLoading) std::fprintf(stderr, "reading %d annotations...", n);
    // The first failure ends the loop; notes already appended stay.
    for (int i = 0; i < n; ++i)
        if (!scanf_annotation(stream, r)) break;
    if (giTraceLoading) std::fputs(" done.\n", stderr);
    if (r->n == 0) remove_unit(unit);
    return 0;
}

int getAnnotationLocation(int i, VyrNoteRecord_ *r) { return r->flags[i] & VYR_NOTE_LOCATION; }
int getAnnotationOrientation(int i, VyrNoteRecord_ *r) {
    return (r->flags[i] & VYR_NOTE_ORIENTATION) >> 2;
}
int getAnnotationSize(int i, VyrNoteRecord_ *r) {
    // A framed note reports 3 whatever size it stores, and 3 selects a stroke of length 0 in
    // getAnnoteFrameOrBoundingBox.
    if (r->flags[i] & VYR_NOTE_FRAMED) return 3;
    return (r->flags[i] & VYR_NOTE_SIZE) >> 4;
}
int isAnnotationCommand(int i, VyrNoteRecord_ *r) { return (r->flags[i] & VYR_NOTE_COMMAND) != 0; }
int AnnotationIsHighlighted(int i, VyrNoteRecord_ *r) {
    return (r->flags[i] & VYR_NOTE_HIGHLIGHTED) != 0;
}

// Tells whether the flag changed, so the mouse handler redraws only the notes that need it.
int setAnnotationHighlight(int on, int i, VyrNoteRecord_ *r) {
    const int before = r->flags[i];
    if (on) r->flags[i] |= VYR_NOTE_HIGHLIGHTED;
    else r->flags[i] &= ~VYR_NOTE_HIGHLIGHTED;
    return before != r->flags[i];
}

// Turning the command on also frames the note, but turning it off leaves the frame, so a caller
// setting both must set the frame first.
void setAnnotationCommand(int on, int i, VyrNoteRecord_ *r) {
    if (on) r->flags[i] |= VYR_NOTE_COMMAND | VYR_NOTE_FRAMED;
    else r->flags[i] &= ~VYR_NOTE_COMMAND;
}

void setAnnotationFrame(int on, int i, VyrNoteRecord_ *r) {
    if (on) r->flags[i] |= VYR_NOTE_FRAMED;
    else r->flags[i] &= ~VYR_NOTE_FRAMED;
}

// Packs three two-bit values side by side: location 2, orientation 1 and size 1 give 2 + 4 + 16 =
// 22, before bullet and comment flags. The masks keep a value from spilling into its neighbour,
// and selection, highlight, frame and command flags are left as they were.
void setAnnotationAttributes(int location, int orientation, int size, int bullet, int ccomment,
                             int i, VyrNoteRecord_ *r) {
    int f = r->flags[i] & ~(VYR_NOTE_LOCATION | VYR_NOTE_ORIENTATION | VYR_NOTE_SIZE |
                            VYR_NOTE_BULLET | VYR_NOTE_CCOMMENT);
    f |= location & 3;
    f |= (orientation & 3) << 2;
    f |= (size & 3) << 4;
    if (bullet) f |= VYR_NOTE_BULLET;
    if (ccomment) f |= VYR_NOTE_CCOMMENT;
    r->flags[i] = f;
}

// Leading ">" characters are skipped and the result points at the keyword itself, inside the
// caller's text.
const char *StrDefinesManpage(const char *text) {
    if (!text) return nullptr;
    while (*text == '>') ++text;
    return std::strncmp(text, "MANPAGE", 7) == 0 ? text : nullptr;
}

// Unlike StrDefinesManpage, this points behind the keyword: ">@COMMAND ls" gives " ls".
const char *StrDefinesCommand(const char *text) {
    if (!text) return nullptr;
    while (*text == '>') ++text;
    return std::strncmp(text, "@COMMAND", 8) == 0 ? text + 8 : nullptr;
}

// Takes the first man-page note in the queue: "MANPAGE: foo_1(3)" gives "foo_1". The caller frees
// the result, which is an empty string when no identifier follows and null when there is no such
// note.
char *VyrIconManpageDefinesIdent(unitptr icon) {
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ) {
        VyrNoteRecord_ *r = VyrNoteRecordOf(u);
        for (int i = 0; r && i < r->n; ++i) {
            const char *page = StrDefinesManpage(r->text[i]);
            if (!page) continue;
            const char *p = page + 7;
            while (*p == ' ' || *p == ':') ++p;
            std::string ident;
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ident += *p++;
            return dup(ident.c_str());
        }
    }
    return nullptr;
}

// Only the anchor counts, and it must lie strictly inside; the corners may come in any order.
// Notes outside lose their selection, so the result is the number of notes that changed, not the
// number selected.
int VyrSelectAnnotationsInRegion(float x0, float y0, float x1, float y1, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return 0;
    const float ax = std::min(x0, x1), bx = std::max(x0, x1);
    const float ay = std::min(y0, y1), by = std::max(y0, y1);
    int changed = 0;
    for (int i = 0; i < r->n; ++i) {
        const bool inside = r->x[i] > ax && r->x[i] < bx && r->y[i] > ay && r->y[i] < by;
        const int before = r->flags[i];
        if (inside) r->flags[i] |= VYR_NOTE_SELECTED;
        else r->flags[i] &= ~VYR_NOTE_SELECTED;
        changed += before != r->flags[i];
    }
    return changed;
}

/* With redraw, a note that loses its selection is drawn again plain when
 * its container is the one the circuit window shows. */
int VyrDeselectAnnotations(unitptr container, int redraw) {
    const VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    // Drawing needs the circuit window to be current, so it is selected for the loop and the
    // previous window is brought back afterwards.
    const bool shown = redraw && container && row.visible && row.window >= 0 && row.icon == container;
    const int previous = shown ? rux_winget() : -1;
    if (shown) rux_winset(row.window);
    int any = 0;
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        VyrNoteRecord_ *r = VyrNoteRecordOf(u);
        for (int i = 0; r && i < r->n; ++i) {
            any |= r->flags[i] != 0;
            const bool was_selected = (r->flags[i] & VYR_NOTE_SELECTED) != 0;
            r->flags[i] &= ~VYR_NOTE_SELECTED;
            if (shown && was_selected) draw_annotation(i, r);
        }
    }
    if (shown && previous >= 0) rux_winset(previous);
    return any;
}

// Works in circuit units, dividing the font's pixel sizes by the scale. Without frame the box
// covers the first text line, as used for hits; with frame it grows by the other lines and toward
// the anchor. Any output pointer may be null. The result is a sign code for draw_sign: positive
// for a bullet, negative for a point.
int getAnnoteFrameOrBoundingBox(int frame, float *x0, float *y0, float *x1, float *y1,
                                float *length, int i, VyrNoteRecord_ *r, const char *text) {
    const char *shown = text ? text : r->text[i];
    // For a command the part behind the keyword is measured, and a text passed in is ignored.
    if (isAnnotationCommand(i, r)) {
        const char *after = StrDefinesCommand(r->text[i]);
        shown = after ? after : "";
    }
    if (!shown) shown = "";
    // "ab\ncde" gives 2 lines and a longest of 3; a line end at the very end counts as one more
    // line.
    int lines = 1, longest = 0, current = 0;
    for (const char *c = shown; *c; ++c) {
        if (*c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    const float fw = gfRuxCurrentFontDx, fh = gfRuxCurrentFontDy;
    // A scale that is zero or negative is replaced by 1, since it is divided by below.
    const float sx = gfVyrXScale > 0 ? gfVyrXScale : 1.0f, sy = gfVyrYScale > 0 ? gfVyrYScale : 1.0f;
    const float W = static_cast<float>(longest) * fw, H = static_cast<float>(lines) * fh;
    static const float kStroke[4] = {16, 36, 56, 0};
    const int size = getAnnotationSize(i, r);
    const float s = kStroke[size & 3];
    const float x = static_cast<float>(r->x[i]), y = static_cast<float>(r->y[i]);
    // Two bits can hold 3, but the rules below and the nine sign codes know only 0 to 2.
    const int location = std::min(getAnnotationLocation(i, r), 2);
    const int orientation = std::min(getAnnotationOrientation(i, r), 2);
    const float a = orientation == 0 ? 1.0f : 0.0f;
    const float b = (location == 1 || orientation != 0) ? 1.0f : 0.0f;
    // Location 0 puts the text right of the anchor, 1 centres it, 2 puts it to the left. With
    // scale 1, an 8 by 16 font and stroke 16, "abcd" at x = 100 and location 0, level, runs from
    // 124 to 156.
    float bx0 = location == 0   ? x + a * s + fw / sx
                : location == 1 ? x - W / (2 * sx)
                                : x - a * s - W / sx;
    float bx1 = bx0 + W / sx;
    float len = s;
    // A vertical stroke beside the text is one line longer than the size alone gives: 16 becomes
    // 32 with that font.
    if (location != 1 && orientation != 0) len = s + fh / sy;
    // Starts as one line centred on the anchor: y = 50 gives 42 to 58. Below moves it down by
    // stroke and line; above lifts it by the whole text height, leaving room for the further lines
    // under the first.
    float by0 = y - fh / (2 * sy);
    if (orientation == 1) by0 -= b * (s + fh / sy);
    if (orientation == 2) by0 += b * (H / sy + s);
    float by1 = by0 + fh / sy;
    if (frame) {
        // For the level note above, e is 16 + 12 = 28, so the left edge goes from 124 to 96 and
        // the anchor at 100 falls inside.
        const float m = std::trunc(fw / sx + 8), e = s + 12;
        if (location == 0) bx0 -= a * e + (orientation != 0 ? m : 0);
        if (location == 2) bx1 += a * e + (orientation != 0 ? m : 0);
        if (orientation == 1) by1 += b * e;
        if (orientation != 2) by0 -= H - fh;
        if (orientation == 2) by0 -= b * e;
    }
    if (x0) *x0 = std::trunc(bx0);
    if (y0) *y0 = std::trunc(by0);
    if (x1) *x1 = std::trunc(bx1);
    if (y1) *y1 = std::trunc(by1);
    if (length) *length = std::trunc(len);
    // Rows are locations, columns orientations. The 0 belongs to text centred right on its anchor,
    // where no sign is drawn.
    static const int kSign[9] = {1, 3, 4, 0, 3, 4, 2, 3, 4};
    const int code = kSign[location * 3 + orientation];
    return (r->flags[i] & VYR_NOTE_BULLET) ? code : -code;
}

// 1 means the text, 2 the anchor, within less than 4 units. The text is tested first and wins
// where both apply.
int isSelectedAnnotation(float x, float y, int i, VyrNoteRecord_ *r) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getAnnoteFrameOrBoundingBox(0, &x0, &y0, &x1, &y1, nullptr, i, r, nullptr);
    if (x > x0 && x < x1 && y > y0 && y < y1) return 1;
    const float dx = static_cast<float>(r->x[i]) - x, dy = static_cast<float>(r->y[i]) - y;
    return dx * dx + dy * dy < 16.0f ? 2 : 0;
}

int VyrSelectsNoAnnotation(float x, float y, unitptr container) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(VyrAnnotationUnitOf(container));
    for (int i = 0; r && i < r->n; ++i)
        if (isSelectedAnnotation(x, y, i, r)) return 0;
    return 1;
}

int VyrTranslateSelectedAnnotations(float dx, float dy, float w, float h, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    int moved = 0;
    for (int i = 0; r && i < r->n; ++i) {
        if (!(r->flags[i] & VYR_NOTE_SELECTED)) continue;
        // The inner max keeps the upper bound from dropping below 5, which std::clamp does not
        // allow: a width of 8 puts the note at 5.
        const float x = std::clamp(static_cast<float>(r->x[i]) + dx, 5.0f, std::max(5.0f, w - 5));
        const float y = std::clamp(static_cast<float>(r->y[i]) + dy, 5.0f, std::max(5.0f, h - 5));
        r->x[i] = static_cast<int>(x);
        r->y[i] = static_cast<int>(y);
        moved = 1;
    }
    return moved;
}

int ToggleAnnotationSelectState(int i, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r || i < 0 || i >= r->n) return 0;
    r->flags[i] ^= VYR_NOTE_SELECTED;
    return (r->flags[i] & VYR_NOTE_SELECTED) != 0;
}

// A null destination simply deletes the selected notes. Copies are appended from the last note to
// the first, so their order is reversed.
int VyrMoveAnnotations(unitptr from, unitptr to) {
    unitptr unit = VyrAnnotationUnitOf(from);
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return 0;
    VyrNoteRecord_ *dest = nullptr;
    int moved = 0;
    // Runs downward because each removal moves the last note into the gap, and that note has
    // already been looked at.
    for (int i = r->n - 1; i >= 0; --i) {
        if (!(r->flags[i] & VYR_NOTE_SELECTED)) continue;
        // The destination unit is looked up at the first selected note, so moving nothing creates
        // nothing.
        if (to && !dest) {
            unitptr d = VyrAnnotationUnitOf(to);
            if (!d) d = annotation_unit(to);
            dest = VyrNoteRecordOf(d);
            if (!dest) return moved;
        }
        if (dest) VyrAppendAnnotation(dest, r->x[i], r->y[i], r->flags[i], r->text[i], r->comment[i]);
        VyrRemoveAnnotation(i, r);
        ++moved;
    }
    if (r->n == 0) remove_unit(unit);
    return moved;
}

int VyrCopySelectedAnnotations(unitptr from, unitptr to) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(VyrAnnotationUnitOf(from));
    if (!r || !to) return 0;
    // Fixed before the loop: when both containers are the same, the record grows while copying,
    // and the new notes, being selected, would be copied again without end.
    const int n = r->n;
    int copied = 0;
    VyrNoteRecord_ *dest = nullptr;
    for (int i = 0; i < n; ++i) {
        if (!(r->flags[i] & VYR_NOTE_SELECTED)) continue;
        if (!dest) {
            unitptr d = VyrAnnotationUnitOf(to);
            if (!d) d = annotation_unit(to);
            dest = VyrNoteRecordOf(d);
            if (!dest) return copied;
        }
        const int k = VyrAppendAnnotation(dest, r->x[i] + giShiftOfCopy, r->y[i] - giShiftOfCopy,
                                          r->flags[i], r->text[i], r->comment[i]);
        // The selection passes from original to copy. Within one record this happens note by note,
        // since the loop at the end would clear the copies too; between records the originals are
        // cleared there.
        if (dest == r) r->flags[i] &= ~VYR_NOTE_SELECTED;
        if (k >= 0) dest->flags[k] |= VYR_NOTE_SELECTED;
        ++copied;
    }
    if (dest && dest != r)
        for (int i = 0; i < r->n; ++i) r->flags[i] &= ~VYR_NOTE_SELECTED;
    return copied;
}

// The unit itself changes host, so no note is copied. A destination that has notes is refused,
// because it would end up with two units.
int VyrMoveAllAnnotations(unitptr from, unitptr to) {
    unitptr unit = VyrAnnotationUnitOf(from);
    if (!unit || !to) return 0;
    if (VyrAnnotationUnitOf(to)) {
        rux_error("%s: destination must not yet have any annotations (refused request)\n",
                  "VyrMoveAllAnnotations");
        return 0;
    }
    rux_change_host0(unit, to);
    return 1;
}

// Copies every note with all its flags, selection included.
unitptr VyrCopyOfAnnotationUnit(unitptr unit, unitptr host) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return nullptr;
    unitptr copy = annotation_unit(host);
    VyrNoteRecord_ *c = VyrNoteRecordOf(copy);
    for (int i = 0; c && i < r->n; ++i)
        VyrAppendAnnotation(c, r->x[i], r->y[i], r->flags[i], r->text[i], r->comment[i]);
    return copy;
}

// Without with_comment the title of each man-page note is printed, otherwise its comment, with
// blank ones left out.
void VyrPrintManText(FILE *stream, int with_comment, unitptr container) {
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        VyrNoteRecord_ *r = VyrNoteRecordOf(u);
        for (int i = 0; r && i < r->n; ++i) {
            if (!StrDefinesManpage(r->text[i])) continue;
            if (!with_comment) {
                std::fprintf(stream, "\n\n/* %s */", defuse_comment_end(r->text[i]).c_str());
            } else if (!blank(r->comment[i])) {
                std::fprintf(stream, "/*\n%s\n\n*/\n",
                             without_trailing_space(defuse_comment_end(r->comment[i])).c_str());
            }
        }
    }
}

// Prints the comments of flagged notes that are not man pages. With an icon only notes anchored on
// it count; with null, only those on no sub-icon.
void VyrPrintAnnotations(FILE *stream, const char *indent, unitptr unit, unitptr icon) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r) return;
    const char *in = indent ? indent : "";
    bool any = false;
    for (int i = 0; i < r->n; ++i) {
        if (!(r->flags[i] & VYR_NOTE_CCOMMENT) || StrDefinesManpage(r->text[i])) continue;
        const unitptr owner = icon_at(static_cast<float>(r->x[i]), static_cast<float>(r->y[i]), unit->host);
        if (icon ? owner != icon : owner != nullptr) continue;
        // The opening line waits for the first match, so no match prints no empty comment.
        if (!any) std::fprintf(stream, "%s/*\n", in);
        any = true;
        const std::string comment = defuse_comment_end(r->comment[i]);
        size_t start = 0;
        for (;;) {
            const size_t end = comment.find('\n', start);
            std::fprintf(stream, "%s * %s", in, comment.substr(start, end - start).c_str());
            // A line end that closes the comment starts no further line: "a\nb\n" gives two lines,
            // not three.
            if (end == std::string::npos || end + 1 >= comment.size()) break;
            std::fputc('\n', stream);
            start = end + 1;
        }
    }
    if (any) std::fprintf(stream, "\n%s */\n", in);
}

/* Notes: each text with a reference of the kinds is frozen into values. */
int ReplaceVarsByValuesForAnnotation(const char *kinds, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r || !kinds) return 0;
    for (int i = 0; i < r->n; ++i) {
        // A text with none of the characters in kinds is left alone. The comments of notes are not
        // touched.
        if (!r->text[i] || !std::strpbrk(r->text[i], kinds)) continue;
        // The new string becomes the note's own text and is freed with it; a null result keeps the
        // old one.
        if (char *fresh = VyrSubstituteVariables(kinds, r->text[i], guCurrentDefWdw)) {
            std::free(r->text[i]);
            r->text[i] = fresh;
        }
    }
    return 1;
}

} // extern "C"

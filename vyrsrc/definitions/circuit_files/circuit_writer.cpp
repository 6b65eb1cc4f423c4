/* The circuit file writer: envelope, header block, unit blocks with their
 * anchors, by-reference blocks, the man-page block and the trailers.
 *
 * The walk lets every member of the icon tree write itself through its save
 * slot; the anchor counters are module state, reset at the start of every
 * top-level save so that a second save of the same circuit writes the same
 * anchors. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "folders/folders.h"
#include "dialog_variables/dialog_fields.h"
#include "folders/directory_folders.h"
#include "icons/icon_commands.h"
#include "icon_forms/icon_forms.h"

namespace {

/* Per nesting level the icons and the container units written so far. */
struct SaveState {
    // Current depth of the walk: 0 for the icon handed to the save, one more for each generation
    // of members. It indexes both arrays and never passes VYR_MAX_NESTING, because walk stops
    // raising it there.
    int level = 0;
    // Index the next icon at a level will get. walk sets the entry back to 0 whenever it enters a
    // level, so the members of each icon are numbered from 0.
    int icons[VYR_MAX_NESTING + 4] = {};
    int containers[VYR_MAX_NESTING + 4] = {};
};
SaveState g_save;

void reset_save_state() { g_save = SaveState{}; }

/* The anchor id of the icon with the given index at the given level. */
std::string anchor_id(int level, int index) {
    std::string id;
    // The prefix holds the container counts of levels 0 to level - 2, so levels 0 and 1 give the
    // bare index. With level 3, counts 1 and 2 at levels 0 and 1, and index 4, the id is "1:2:4".
    for (int k = 0; k + 2 <= level && k <= VYR_MAX_NESTING; ++k)
        id += std::to_string(g_save.containers[k]) + ":";
    return id + std::to_string(index);
}

bool has_text(const char *text) { return text && *text; }

// A null text counts as blank, as does an empty one. The cast to unsigned char is needed because
// isspace is undefined for negative char values.
bool is_blank(const char *text) {
    for (const char *c = text; c && *c; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c))) return false;
    return true;
}

/* The first word of an origin text and the rest after it. */
std::string origin_name(const VyrIcon_ *r) {
    std::string o = r->origin ? r->origin : "";
    // Without a blank, find returns npos and substr yields the whole origin. For "pid tools 2 3.1"
    // the name is "pid" and origin_rest gives "tools 2 3.1".
    return o.substr(0, o.find(' '));
}
std::string origin_rest(const VyrIcon_ *r) {
    std::string o = r->origin ? r->origin : "";
    const size_t blank = o.find(' ');
    return blank == std::string::npos ? "" : o.substr(blank + 1);
}

// Both conditions matter: a flagged icon without an origin has no name to refer to and is written
// as an ordinary block. walk relies on this test too, as it clears the flag for a moment to have
// an icon written expanded.
bool kept_by_reference(const VyrIcon_ *r) { return (r->flags & VYR_ICON_BY_REF) && r->origin; }

/* " {f1:f2}{g1}" for the represented unit's fields. */
void write_interface(FILE *stream, unitptr unit) {
    std::fputs("INTERFACE:   {", stream);
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the inputs and side 1 the outputs. A null unit has no fields on either side,
        // which still gives a complete line with "{}{}".
        const int n = unit ? (side ? unit->nout : unit->ninp) : 0;
        for (int i = 0; i < n; ++i) {
            char *format = fmt_of_f(side ? unit->out[i] : unit->inp[i]);
            std::fprintf(stream, "%s%s", i ? ":" : "", format ? format : "");
            // The string from fmt_of_f belongs to the caller and is released after each field.
            std::free(format);
        }
        std::fputs(side ? "}\n" : "}{", stream);
    }
}

void write_varnames(FILE *stream, const VyrIcon_ *r) {
    // The names are written just together with a dialog layout; without one they are dropped even
    // if present.
    if (!has_text(r->layout) || r->n_varnames <= 0) return;
    std::fputs("VARNAME_DEFS:  \"", stream);
    for (int i = 0; i < r->n_varnames; ++i)
        std::fprintf(stream, "%s%s", i ? "," : "", r->varnames[i] ? r->varnames[i] : "");
    std::fputs("\"\n", stream);
}

/* The operand counts are kept when they say something the unit's kind
 * cannot rebuild by itself. */
bool must_store_nr_of_opnds(unitptr unit) {
    if (!unit) return false;
    // A nonzero nops is enough for any unit. A nonzero nops2 on its own counts only for the three
    // kinds tested below, so a unit of another kind with counts 0 and 3 gets no OPERANDS line.
    if (unit->nops != 0) return true;
    return unit->nops2 != 0 &&
           (rux_is_use_method(unit) || rux_is_use_named_unit(unit) || rux_is_prog_unit(unit));
}

// Written in place of a BEGIN block for the root of an icon tree. It opens no brace that walk
// would have to close, and it takes no index from the anchor counters.
void write_header_block(FILE *stream, unitptr icon, VyrIcon_ *r) {
    int major = 0, minor = 0;
    VyrEditorVersion(&major, &minor);
    VyrReadPrefs();
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    std::fputs("{header}\n", stream);
    VyrWriteReferencedFolders(stream, icon);
    // One version pair fills both the VYR and the RUX field. The word "hide" brings its own
    // leading blank, so the line keeps single spacing when it is absent.
    std::fprintf(stream, "{status VYR_V%d.%d RUX_V%d.%d area=%dx%d %s%s steps=%d }\n", major, minor,
                 major, minor, circuit.width, circuit.height, giPrefAdapt ? "adapt" : "noadapt",
                 giDoHide ? " hide" : "", giPrefSteps);
    if (r->name) std::fprintf(stream, "NAME: \"%s\"\n", r->name);
    if (r->id != 0) std::fprintf(stream, "UNIQUE_ID:   %d\n", r->id);
    WriteHTMLSubunitList(stream, icon);
    if (has_text(static_cast<const char *>(r->app_window))) {
        std::fputs("APPLWINDOW:  ", stream);
        aux_write_text_lines(stream, 13, static_cast<const char *>(r->app_window));
    }
    write_varnames(stream, r);
    if (has_text(r->layout)) {
        std::fputs("#\n#  USE DIALOG:\n#\n", stream);
        aux_write_text_lines(stream, 0, r->layout);
    }
    if (r->use_window) {
        std::fputs("#\n#  USE VARIABLES:\n#\n", stream);
        rux_fprintf_input_window(stream, r->use_window);
    } else {
        std::fputs("------\n", stream);
    }
    if (NumSubiconsOf(icon) > 0 && VyrIconExportsMethods(icon)) {
        std::fputs("#\n# Defs for Class Icon:\n#\n\n", stream);
        rux_save_defs_for_class_container(stream, r->unit);
    }
}

/* The walk of one member; mode 0 ordinary, -1 in a folder save, 1 below
 * an expanded icon. */
void walk(FILE *stream, int mode, unitptr u);

/* The icon being saved into a directory folder, and the answer to the
 * nested by-reference question with its silently-apply choice (both kept
 * for the rest of the run; a folder save switches silently-apply off). */
unitptr g_folder_icon = nullptr;
int g_silently_apply = 0, g_expand_answer = 0;

std::string label_of(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r && r->label ? r->label : "";
}

/* The mode in which a by-reference member of a save is walked. */
int by_reference_mode(int mode, unitptr u, const VyrIcon_ *r) {
    // A remembered "expand" settles the matter before any other test. A remembered "keep" falls
    // through to the end, where the question is skipped and the mode is returned unchanged.
    if (g_silently_apply && g_expand_answer) return 1;
    if (mode != -1) return mode;
    const std::string saved = label_of(g_folder_icon);
    std::string oname, ofolder;
    if (r->origin) {
        // The buffers are one byte larger than the 499 characters sscanf may store. An origin with
        // a single word leaves the folder empty.
        char a[500] = "", b[500] = "";
        std::sscanf(r->origin, "%499s %499s", a, b);
        oname = a, ofolder = b;
    }
    // Any folder and any major version count here, and the search includes u itself. A subunit
    // that refers back to the name being saved would make the definition contain itself, so it is
    // expanded without asking.
    if (ReferencesName(saved.c_str(), nullptr, -1, u)) {
        rux_warning("Saved by-reference subunit \n\"%s\" (folder %s) nested inside \"%s\"\nas fully "
                    "expanded circuit to avoid circular references! \n",
                    oname.c_str(), ofolder.c_str(), saved.c_str());
        return 1;
    }
    if (!g_silently_apply) {
        char text[1400];
        // The doubled percent signs survive snprintf as single ones, which ChooseBox then reads as
        // its own format codes. The precision limits on the two names keep the text within the
        // buffer.
        std::snprintf(text, sizeof text,
                      " Encountered nested by-reference definition: %%n Subunit \"%.300s\" (inside unit "
                      "\"%.300s\") %%n Save subunit as fully expanded circuit? (OK recommended) %%n "
                      "%%0:1:0:31b%%lrepeat~this~message~next~time|silently~apply~present~choice",
                      oname.c_str(), saved.c_str());
        if (unitptr box = ChooseBox(text)) {
            rux_bell();
            g_expand_answer = QueryLoop(box) != 0;
            // The checkbox cell belongs to the box, so it has to be read before remove_unit.
            const float *choice = vyr::value_cell(box, 0, 0);
            g_silently_apply = choice && *choice > 0;
            remove_unit(box);
        }
    }
    // Returning 1 makes walk expand this icon and hand mode 1 to its members, so by-reference
    // icons further down are expanded as well without another question.
    return g_expand_answer ? 1 : mode;
}

} // namespace

extern "C" {

/* A save abandoned by an interrupt leaves no nesting behind. */
void VyrResetCircuitWriterState(void) { reset_save_state(); }

int VyrIsIconTreeRoot(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    // A root has a record but no definition, is no dummy and does not sit inside another icon.
    // save_icon_unit uses this to choose between the header block and writing nothing.
    return r && !r->def && !isDummyIcon(icon) && !isIconUnit(icon->host);
}

const char *VyrClassOfIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    // Dummies are handled before the def test, so they can have a class name even without a
    // definition. Other icons without one, tree roots among them, give null.
    if (isDummyIcon(icon)) return VyrWrittenClassOfDummy(r->unit);
    if (!r->def) return nullptr;
    if (r->unit && rux_is_thread_box(r->unit)) return "thread_box";
    return getIconNameByDef(r->def);
}

// Writes each line of the text as its own quoted string, with quotes and backslashes escaped. The
// first string starts where the caller left off; later ones are indented. With indent 13, the
// length of "APPLWINDOW:  ", all opening quotes line up. Null or empty text writes nothing, not
// even a line end.
void aux_write_text_lines(FILE *stream, int indent, const char *text) {
    if (!has_text(text)) return;
    std::fputc('"', stream);
    bool open = true;
    for (const char *c = text; *c; ++c) {
        // The quote is reopened only when another character follows. So "a\n" gives one string and
        // no empty one after it, while the blank line in "a\n\nb" is kept as an empty string.
        if (!open) {
            std::fprintf(stream, "%*s\"", indent, "");
            open = true;
        }
        if (*c == '\n') {
            std::fputs("\"\n", stream);
            open = false;
            continue;
        }
        if (*c == '"' || *c == '\\') std::fputc('\\', stream);
        std::fputc(*c, stream);
    }
    if (open) std::fputs("\"\n", stream);
}

const char *IdStrOfIcon(int index) {
    // The result points into a static string and holds until the next call.
    static std::string id;
    id = anchor_id(g_save.level, index);
    return id.c_str();
}

void WriteHTMLSubunitList(FILE *stream, unitptr icon) {
    int listed = 0;
    // The list is written before walk raises the level for the members, so their ids are formed
    // one level ahead. The cap matches walk, which stays at the deepest level instead of going
    // beyond it.
    const int level = g_save.level < VYR_MAX_NESTING ? g_save.level + 1 : g_save.level;
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (!r) continue;
        const bool by_ref = kept_by_reference(r);
        const std::string name = by_ref ? origin_name(r) : std::string(VyrClassOfIcon(u) ? VyrClassOfIcon(u) : "");
        if (name.empty()) continue;
        if (listed == 0) std::fputs("#\n# SUBUNITS:\n#\n", stream);
        // Only listed members advance the index; those without a record or a name are passed over.
        // The id has to equal the one save_icon_unit later puts into the member's NAME anchor, or
        // the link leads nowhere.
        const std::string id = anchor_id(level, listed++);
        std::fprintf(stream, by_ref ? "<A HREF=#%s%s>*%s</A>\n" : "<A HREF=#%s%s>%s</A>\n",
                     name.c_str(), id.c_str(), name.c_str());
    }
    if (listed > 0) std::fputs("#\n", stream);
}

// Writes the opening part of an icon's block and leaves its brace open. walk writes the members
// after it and then the matching ENDOF line. An icon without a definition gets no BEGIN, only the
// header block if it is a tree root.
int save_icon_unit(FILE *stream, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (!r->def) {
        if (VyrIsIconTreeRoot(icon)) write_header_block(stream, icon, r);
        return 0;
    }
    const int level = g_save.level;
    // The index is taken before the members are walked, so numbering follows the order of the
    // BEGIN lines. It must advance once per block, whether by reference or not.
    const int index = g_save.icons[level]++;
    const bool container_def = VyrIsContainerDef(r->def) != 0;
    const bool by_ref = kept_by_reference(r);
    const char *cls = VyrClassOfIcon(icon);
    const std::string id = anchor_id(level, index);
    if (by_ref) {
        const std::string name = origin_name(r);
        std::fprintf(stream, "\nBEGIN *%s { %%%d,%d ", name.c_str(), static_cast<int>(VyrIconX(icon)),
                     static_cast<int>(VyrIconY(icon)));
        std::fprintf(stream, "#<A NAME=%s%s></A>\n", name.c_str(), id.c_str());
        // The name already stands in the BEGIN line, so only the rest of the origin is written
        // here.
        std::fprintf(stream, "ORIGIN:      %s\n", origin_rest(r).c_str());
    } else {
        std::fprintf(stream, "\nBEGIN %s { %%%d,%d ", cls ? cls : "", static_cast<int>(VyrIconX(icon)),
                     static_cast<int>(VyrIconY(icon)));
        std::fprintf(stream, "#<A NAME=%s%s></A>\n", cls ? cls : "", id.c_str());
    }
    unitptr unit = r->unit;
    write_interface(stream, unit);
    if (!is_blank(r->label)) {
        std::string label = r->label;
        // The label is written without quotes, so white space inside it is replaced to keep it one
        // word: "my unit" becomes "my~unit".
        for (char &c : label)
            if (std::isspace(static_cast<unsigned char>(c))) c = '~';
        std::fprintf(stream, "LABEL:       %s\n", label.c_str());
    }
    if (r->name) std::fprintf(stream, "NAME:        \"%s\"\n", r->name);
    if (r->id != 0) std::fprintf(stream, "UNIQUE_ID:   %d\n", r->id);
    if (unit && (unit->flags & UNIT_DISABLED)) std::fputs("DISABLED  \n", stream);
    if (must_store_nr_of_opnds(unit)) {
        if (unit->nops2 != 0)
            std::fprintf(stream, "OPERANDS:    %d %d\n", unit->nops, unit->nops2);
        else
            std::fprintf(stream, "OPERANDS:    %d\n", unit->nops);
    }
    WriteHTMLSubunitList(stream, icon);
    // Counted at the icon's own level. Ids take counts only up to two levels above their own, so
    // the ids of direct members, including those just listed, do not change; those of the members'
    // members do.
    if (container_def) ++g_save.containers[level];
    if (has_text(static_cast<const char *>(r->app_window))) {
        std::fputs("APPLWINDOW:  ", stream);
        aux_write_text_lines(stream, 13, static_cast<const char *>(r->app_window));
    }
    if (r->commands && !VyrTestDefaultCommands(r->commands)) {
        std::fputs("POPUP_CMDS:  ", stream);
        aux_write_text_lines(stream, 13, r->commands);
    }
    // Only the trace bits are written; the other unit flags do not reach the file through this
    // line.
    if (unit && (unit->flags & UNIT_TRACE_MASK) != 0)
        std::fprintf(stream, "FLAGS:       %lu\n",
                     static_cast<unsigned long>(unit->flags & UNIT_TRACE_MASK));
    write_varnames(stream, r);
    if (has_text(r->layout)) {
        std::fputs("#\n# USE DIALOG:\n#\n", stream);
        aux_write_text_lines(stream, 0, r->layout);
    }
    if (r->use_window) {
        std::fputs("#\n# USE VARIABLES:\n#\n------\n", stream);
        rux_fprintf_input_window(stream, r->use_window);
    } else {
        std::fputs("------\n", stream);
    }
    // Creation and configuration dialogs are left out for a by-reference block, which names its
    // origin instead. Containers also go without the creation dialog but keep the configuration
    // one.
    if (!by_ref && r->creation_dialog && !container_def) {
        std::fputs("#\n# CREATE WITH:\n#\n", stream);
        rux_fprintf_input_window(stream, r->creation_dialog);
    }
    if (!by_ref && r->config_dialog) {
        std::fputs("\n#\n# CONFIGURE WITH:\n#\n", stream);
        rux_fprintf_input_window(stream, r->config_dialog);
    }
    if (NumSubiconsOf(icon) > 0 && VyrIconExportsMethods(icon)) {
        std::fputs("#\n# Defs for Class Icon:\n#\n\n", stream);
        rux_save_defs_for_class_container(stream, unit);
    }
    return 0;
}

int SaveIcon0(FILE *stream, int mode, const char *, unitptr unit) {
    walk(stream, mode, unit);
    return 0;
}

// Leaves the anchor counters alone, so a caller that starts a new save must reset them first, as
// VyrSaveIcon and SaveCircuit do.
int SaveIcon(FILE *stream, int mode, unitptr icon) {
    walk(stream, mode, icon);
    std::fflush(stream);
    return 0;
}

int VyrSaveIcon(FILE *stream, unitptr icon) {
    reset_save_state();
    return SaveIcon(stream, 0, icon);
}

// Writes the first man page found among the notes of the direct members and stops there; the
// result tells whether there was one. Every line of it starts with "#".
int PrependManpage(FILE *stream, unitptr icon) {
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ) {
        VyrNoteRecord_ *notes = VyrIsAnnotationUnit(u) ? VyrNoteRecordOf(u) : nullptr;
        for (int i = 0; notes && i < notes->n; ++i) {
            const char *page = StrDefinesManpage(notes->text[i]);
            if (!page) continue;
            std::fputs("#@", stream);
            for (const char *c = page; *c; ++c) {
                std::fputc(*c, stream);
                // A line break inside the page title would otherwise start a line without the
                // comment mark.
                if (*c == '\n') std::fputs("# ", stream);
            }
            std::fputc('\n', stream);
            const char *line = notes->comment[i] ? notes->comment[i] : "";
            while (*line) {
                const char *end = std::strchr(line, '\n');
                const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
                std::fprintf(stream, "# %.*s\n", static_cast<int>(n), line);
                // Steps over the line break if there was one; on the last line it lands on the
                // terminator and ends the loop. "a\nb" gives "# a" and "# b".
                line += n + (end ? 1 : 0);
            }
            std::fputs("#@END\n", stream);
            return 1;
        }
    }
    return 0;
}

// The result is 1 whatever happens to the stream. Callers that need to know about write errors ask
// ferror afterwards, and the final flush is what lets a failure of buffered output show up there.
int SaveCircuit(FILE *stream, int mode, unitptr icon) {
    reset_save_state();
    std::fputs("#<HTML><BODY><PRE>\n", stream);
    if (mode == -1) {
        const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
        std::fprintf(stream, "\n%s %d %d\n", "BOUNDING_AREA:", circuit.width, circuit.height);
    }
    if (!VyrIsIconTreeRoot(icon)) PrependManpage(stream, icon);
    SaveIcon(stream, mode, icon);
    std::fprintf(stream, "\n%s\n", VYR_END_OF_CIRCUIT);
    std::fputs("#</PRE></BODY></HTML>\n", stream);
    std::fflush(stream);
    return 1;
}

int VyrSaveCircuit(FILE *stream, unitptr icon) {
    if (!stream) return 0;
    // Clears an error left from earlier use of the stream, so that the test after the save reports
    // only this save. The stream stays open for the caller.
    std::clearerr(stream);
    SaveCircuit(stream, 0, icon);
    if (std::ferror(stream)) {
        rux_error("VyrSaveCircuit: write error, the circuit file is incomplete\n");
        return 0;
    }
    return 1;
}

int VyrSaveCircuitForLoadableFolder(FILE *stream, unitptr icon) {
    if (!stream) return 0;
    std::clearerr(stream);
    // by_reference_mode compares subunits with this icon's label, so it has to be set before the
    // walk starts in mode -1. It is cleared again before either return.
    g_folder_icon = icon;
    g_silently_apply = 0;
    SaveCircuit(stream, -1, icon);
    g_folder_icon = nullptr;
    if (std::ferror(stream)) {
        rux_error("VyrSaveCircuitForLoadableFolder: write error, the circuit file is incomplete\n");
        return 0;
    }
    return 1;
}

int ExpandAllIconsThatUse(const char *name, const char *folder, int major, unitptr except) {
    int expanded = 0;
    for (int b = 0; b < VYR_CIRCUITS; ++b)
        for (unitptr found; (found = ReferencesName(name, folder, major, gasCircuit[b].root_icon));) {
            unitptr top = TopmostReferenceUnitContaining(found, gasCircuit[b].root_icon);
            if (!top) top = found;
            /* a use inside the icon being saved is left to the folder save */
            bool inside = false;
            for (unitptr h = top; h; h = h->host)
                if (h == except) inside = true;
            // The search would return this same use again and never end, so the loop over this
            // circuit is left.
            if (inside) break;
            VyrExpandByReferenceDefinition(top, 1);
            ++expanded;
        }
    return expanded;
}

// Returns 1 if no circuit uses the name or the user agrees, and 0 if the user declines or the box
// cannot be made. It changes no circuit itself; the expansion is up to the caller.
int AllowExpansionOfAllIconsThatUse(const char *name, int major, int minor, unitptr icon) {
    const char *folder = giCurrentFolder >= 0 ? VyrNameOfFolder(giCurrentFolder) : nullptr;
    std::string rows;
    int listed = 0, further = 0, further_circuits = 0;
    for (int k = 0; k < VYR_CIRCUITS; ++k) {
        // Puts the current circuit first and the others in ascending order. With current circuit
        // 2, k = 0, 1, 2, 3 gives circuits 2, 0, 1, 3.
        const int b = k == 0 ? giCurrentCircuit : (k <= giCurrentCircuit ? k - 1 : k);
        if (b < 0 || b >= VYR_CIRCUITS) continue;
        unitptr root = gasCircuit[b].root_icon;
        bool heading = false, counted_circuit = false;
        for (unitptr top = root ? root->first : nullptr; top; top = top->succ) {
            // Each top-level icon counts at most once, with the first use found in it. A null
            // folder matches any folder.
            unitptr use = isIconUnit(top) ? ReferencesName(name, folder, major, top) : nullptr;
            if (!use) continue;
            if (listed >= 20) {
                ++further;
                // Only circuits with no row in the list count as further ones. A circuit whose
                // heading is already shown adds to the units but not to this number.
                if (!heading && !counted_circuit) ++further_circuits, counted_circuit = true;
                continue;
            }
            char line[800];
            if (!heading) {
                std::snprintf(line, sizeof line,
                              b == giCurrentCircuit ? "%%2l Circuit #%d (=current): %%0l%%n"
                                                    : "%%2l Circuit #%d : %%0l%%n",
                              b);
                rows += line;
                heading = true;
            }
            // The upper bound is excluded from the search, so passing the host lets the top-level
            // icon itself be the answer.
            unitptr outer = TopmostReferenceUnitContaining(use, top->host);
            if (!outer) outer = use;
            const VyrIcon_ *o = VyrIconRecord(outer);
            int a = 0, c = 0;
            const char *from = GetFolderAndVersionNumbers(&a, &c, outer);
            // Copied at once, as the returned pointer refers to a static buffer.
            const std::string from_folder = from ? from : "";
            if (outer == top || !VyrIconRecord(top))
                std::snprintf(line, sizeof line, "    %.100s-%d : Version %d.%d from folder %.100s %%n",
                              o && o->label ? o->label : "", o ? o->serial : 0, a, c, from_folder.c_str());
            else
                std::snprintf(line, sizeof line,
                              "    %.100s-%d (inside %.100s-%d): Version %d.%d from folder %.100s %%n",
                              o && o->label ? o->label : "", o ? o->serial : 0, label_of(top).c_str(),
                              VyrIconRecord(top)->serial, a, c, from_folder.c_str());
            rows += line;
            ++listed;
        }
    }
    if (listed == 0) return 1;
    if (further > 0) {
        char line[200];
        if (further_circuits > 0)
            std::snprintf(line, sizeof line, " ... [%d further units in %d further circuits] ... %%n",
                          further, further_circuits);
        else
            std::snprintf(line, sizeof line, " ... [%d further units] ... %%n", further);
        rows += line;
    }
    const bool own = ReferencesName(name, folder, major, icon) != nullptr;
    char head[600], tail[900];
    std::snprintf(head, sizeof head,
                  " The to-be-replaced old definition for unit \"%.100s\" %%n is already in use by the "
                  "following %d reference units",
                  name, listed + further);
    std::snprintf(tail, sizeof tail,
                  "%%0l%%n To avoid the creation of circular references Vyr must first %%n turn them all "
                  "into fully expanded (functionally equivalent) %%n circuits before it can save the new "
                  "definition as %%n \"%.100s\" version %d.%d folder %.100s! Proceed?   ",
                  name, major, minor, folder ? folder : "-");
    const std::string text = std::string(head) + (own ? ",%n including occurrences in the to-be-saved new unit itself" : "") +
                             ": %n" + rows + tail;
    unitptr box = ChooseBox(text.c_str());
    if (!box) return 0;
    rux_bell();
    const int ok = QueryLoop(box);
    remove_unit(box);
    return ok != 0 ? 1 : 0;
}

int VyrCanSaveCircuitForLoadableFolder(int major, int minor, unitptr icon) {
    // Without by-reference icons in the new definition no circle can arise, so nothing is asked or
    // expanded. The test covers the icon itself as well as its members.
    if (!ContainsByReferenceSubicons(icon)) return 1;
    const std::string name = label_of(icon);
    if (!AllowExpansionOfAllIconsThatUse(name.c_str(), major, minor, icon)) return 0;
    const char *folder = giCurrentFolder >= 0 ? VyrNameOfFolder(giCurrentFolder) : nullptr;
    // Runs only after consent, and before the caller writes the folder, since it alters the open
    // circuits.
    ExpandAllIconsThatUse(name.c_str(), folder, major, icon);
    return 1;
}

int SaveData(FILE *stream, unitptr icon) {
    if (guCircuitRoot) {
        ctrl_unit(W_GETPOS, guCircuitRoot);
        ctrl_unit(W_GETSIZ, guCircuitRoot);
    }
    std::fprintf(stream, "%s\n", VYR_BGN_OF_DATA);
    VyrIcon_ *r = VyrIconRecord(icon);
    // An icon with a definition saves its own unit. A tree root has none, so the units of its
    // direct members are saved one by one.
    if (r && r->def) {
        if (r->unit) save_unit(stream, r->unit);
    } else {
        for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ)
            if (unitptr unit = VyrUnitOfIcon(u)) save_unit(stream, unit);
    }
    return 1;
}

int VyrWritePosInfoSection(FILE *stream, unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    // The position file is set only for the duration of the calls below and must be set back to
    // null. Both section marks are written even if the icon has no unit, which leaves an empty
    // section.
    rux_set_posinfo_file(stream);
    std::fprintf(stream, "\n%s\n", VYR_BGN_OF_POSINFO);
    if (unit) {
        ctrl_unit(W_GETPOS, unit);
        ctrl_unit(-53, unit);
    }
    std::fprintf(stream, "\n%s\n", VYR_END_OF_POSINFO);
    rux_set_posinfo_file(nullptr);
    return 1;
}

int ContainsByReferenceSubicons(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (r->flags & VYR_ICON_BY_REF) return 1;
    for (unitptr u = icon->first; u; u = u->succ)
        if (ContainsByReferenceSubicons(u)) return 1;
    return 0;
}

// Climbs from the unit to the top and keeps the last flagged icon met, which is the outermost. The
// unit itself can be the answer, the top cannot; null means no by-reference icon on the way.
unitptr TopmostReferenceUnitContaining(unitptr unit, unitptr top) {
    unitptr found = nullptr;
    for (unitptr u = unit; u && u != top; u = u->host) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (r && (r->flags & VYR_ICON_BY_REF)) found = u;
    }
    return found;
}

// Returns the ancestor directly below top, or the unit itself if top is its host. Null means the
// unit does not lie below top.
unitptr TopmostUnitContaining(unitptr unit, unitptr top) {
    for (unitptr u = unit; u; u = u->host)
        if (u->host == top) return u;
    return nullptr;
}

// Depth-first search that tests the icon before its members and returns the first match. A null
// folder or a negative major leaves that part out of the comparison. Units without a record end
// the descent.
unitptr ReferencesName(const char *name, const char *folder, int major, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    if ((r->flags & VYR_ICON_BY_REF) && r->origin && name) {
        char oname[500] = "", ofolder[500] = "", fversion[100] = "", iversion[100] = "";
        // Only the fourth word supplies the version compared. "pid tools 2 3.1" matches name
        // "pid", folder "tools" and major 3; the 2 is read just to get past it. A missing fourth
        // word counts as major 0.
        std::sscanf(r->origin, "%499s %499s %99s %99s", oname, ofolder, fversion, iversion);
        int imajor = 0;
        std::sscanf(iversion, "%d", &imajor);
        if (std::strcmp(oname, name) == 0 && (!folder || std::strcmp(ofolder, folder) == 0) &&
            (major < 0 || imajor == major))
            return icon;
    }
    for (unitptr u = icon->first; u; u = u->succ)
        if (unitptr found = ReferencesName(name, folder, major, u)) return found;
    return nullptr;
}

// Takes the version from the fourth word of the origin, so "3.1" gives 3 and 1. Without an origin
// both numbers are 0 and the result is null. The folder name lies in a static buffer that the next
// call overwrites.
const char *GetFolderAndVersionNumbers(int *major, int *minor, unitptr icon) {
    static char folder[500];
    VyrIcon_ *r = VyrIconRecord(icon);
    folder[0] = '\0';
    if (major) *major = 0;
    if (minor) *minor = 0;
    if (!r || !r->origin) return nullptr;
    char fversion[100] = "", iversion[100] = "";
    std::sscanf(r->origin, "%*s %499s %99s %99s", folder, fversion, iversion);
    int a = 0, b = 0;
    std::sscanf(iversion, "%d.%d", &a, &b);
    if (major) *major = a;
    if (minor) *minor = b;
    return folder;
}

} // extern "C"

namespace {

void walk(FILE *stream, int mode, unitptr u) {
    VyrIcon_ *r = VyrIconRecord(u);
    if (!r) {
        /* wires and the note unit write themselves; a unit with the kernel's
         * default slot has no place in the circuit text */
        if (u && u->save && u->save != SAVE_DEFAULT) u->save(stream, u);
        return;
    }
    const bool by_ref = (r->flags & VYR_ICON_BY_REF) != 0;
    if (by_ref && r->origin) mode = by_reference_mode(mode, u, r);
    const bool expand = by_ref && mode == 1;
    // With the flag down, the save slot writes an ordinary BEGIN block with the class name. The
    // flag is put back right after, so saving does not change the circuit.
    if (expand) r->flags &= ~VYR_ICON_BY_REF;
    if (u->save) u->save(stream, u);
    if (expand) r->flags |= VYR_ICON_BY_REF;
    // A kept reference ends here: its members belong to the definition it names and are not
    // written.
    if (by_ref && !expand && r->origin) {
        std::fprintf(stream, "ENDOF *%s }\n", origin_name(r).c_str());
        return;
    }
    // Null for dummies and tree roots, so neither gets an ENDOF line.
    const char *cls = isDummyIcon(u) ? nullptr : VyrClassOfIcon(u);
    const bool raised = g_save.level < VYR_MAX_NESTING;
    if (raised) {
        ++g_save.level;
        // Both counters of the new level start afresh for every icon entered.
        g_save.icons[g_save.level] = g_save.containers[g_save.level] = 0;
    } else {
        // Deeper members are still written, but they share the last level and its running
        // counters.
        rux_warning("max nr of nesting levels (%d) exceeded!\n", VYR_MAX_NESTING);
    }
    for (unitptr m = u->first; m; m = m->succ) walk(stream, mode, m);
    // Lowered only if it was raised here, so the level is the same before and after every call.
    if (raised) --g_save.level;
    if (cls) std::fprintf(stream, "ENDOF %s }\n", cls);
}

} // namespace

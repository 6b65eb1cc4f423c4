/* Code generation: a circuit written as a stand-alone C program (source, optional header) from the source template, containers as procedures, equal sub-circuits sharing one.
 *
 * The template is copied with its "$" escapes replaced; each unit's code
 * comes from its expanded code templates. Texts from the circuit reach the
 * program only through the literal escaper or the comment form, and every
 * name made from a label is letters and digits, so a circuit file cannot
 * add code to its program. */
#include <time.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "c_literal.h"
#include "circuit_files.h"
#include "code_generation.h"
#include "dialog_fields.h"
#include "dialog_variables.h"
#include "editor.h"
#include "folders.h"
#include "icon_operations.h"
#include "icons.h"
#include "remake_units.h"
#include "wires.h"

extern "C" {
// When set, VyrMakeCode skips the template's text from "${" up to and including "$}", so the
// program written has procedures and declarations but no main().
int giMakeObjectOnly = 0;
int giVarsFromDeclarations = 0;
// Makes main() overwrite the global parameters from argv. It has effect only while
// giVarsFromGetOpt is 0, because main_parameters() tests that flag first.
int giVarsFromArgList = 0;
// Has to be set in step for the option definitions and for main(): option_definitions() writes
// nothing without it, and main_parameters() writes the include of the ".opt" file and the copies
// from its variables only with it.
int giVarsFromGetOpt = 0;
}

namespace {

constexpr const char *kHostParameter = "Host";
constexpr const char *kTopHost = "uHost";
constexpr int kIndentStep = 3;

/* Containers in the order the walk met them that are nobody's duplicate,
 * and the procedure name of each. */
std::vector<unitptr> g_listed;
// Keyed by listed containers only. A duplicate is looked up through its equal_icon, and the top
// icon is not in the map at all. Both this map and g_listed hold pointers they do not own and are
// rebuilt by each VyrInitCode.
std::map<unitptr, std::string> g_procedure;

std::string name_of(unitptr icon) {
    char buffer[4 * VYR_LABEL_LEN + 32];
    return VyrMakeName(buffer, icon);
}

std::string variable_of(unitptr icon) { return vyr::unit_variable(icon); }

std::string literal(const char *text) { return vyr::quoted_literal(text); }

std::string comment(const char *text) {
    char *safe = VyrCCommentText(text ? text : "");
    std::string out = safe ? safe : "";
    std::free(safe);
    return out;
}

void put(FILE *fp, const std::string &text) {
    if (fp) std::fputs(text.c_str(), fp);
}

std::string indent_of(int depth) { return std::string(static_cast<size_t>(kIndentStep * depth), ' '); }

bool is_container_icon(unitptr icon) {
    return isIconUnit(icon) && VyrIsContainerOrThreadBox(VyrUnitOfIcon(icon));
}

// The queue order is kept, and much rests on it: equal_containers() pairs icons by position,
// wire_signature() writes positions instead of names, and an array's element is the icon that
// comes right after it.
std::vector<unitptr> sub_icons(unitptr icon) {
    std::vector<unitptr> out;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) out.push_back(s);
    return out;
}

std::vector<unitptr> wires_of(unitptr icon) {
    std::vector<unitptr> out;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isWireUnit(s)) out.push_back(s);
    return out;
}

unitptr notes_of(unitptr icon) {
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (VyrIsAnnotationUnit(s)) return s;
    return nullptr;
}

VyrIcon_ *record(unitptr icon) { return VyrIconRecord(icon); }

unitptr definition_dialog(unitptr icon) {
    const VyrIcon_ *r = record(icon);
    return r ? r->use_window : nullptr;
}

/* A pattern of five characters: its first two, its third 74 times, its
 * last two; any other text as it is. */
std::string line_pattern(const char *p) {
    if (std::strlen(p) != 5) return p;
    return std::string(p, 2) + std::string(74, p[2]) + std::string(p + 3, 2);
}

// Letters other than i and f count as text. The name is completed with the parameter's position,
// so the second parameter, when it is a float, is fArg1 in a procedure and gfArg1 as a global.
const char *type_name(char type) { return type == 'i' ? "iArg" : type == 'f' ? "fArg" : "tArg"; }

// Infinity and NaN would print as words that are no C constants, so they become 0. With "%g" six
// significant digits are kept: 0.1234567 is written as 0.123457.
std::string number_text(const char *format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, std::isfinite(value) ? value : 0.0);
    return buffer;
}

/* The value of parameter k of a definition dialog: its number, or for a
 * text parameter its text. */
struct ParamValue {
    char type;
    int slot;
    double number;
    std::string text;
};

// Walks two parallel lists, one letter per parameter in types and one number per parameter in
// slots. With types "it" and slots "0,3," the first parameter is an integer read from value cell
// 0, the second a text read from field 4, since text fields are addressed one above their slot. A
// missing cell leaves the number 0 and a missing text leaves an empty string.
std::vector<ParamValue> parameter_values(unitptr icon, bool global) {
    std::string slots;
    const std::string types = vyr::parameter_types(icon, global, &slots);
    unitptr dialog = global ? GlobalVarWdw() : definition_dialog(icon);
    std::vector<ParamValue> out;
    size_t at = 0;
    for (char type : types) {
        const size_t comma = slots.find(',', at);
        const int slot = std::atoi(slots.substr(at, comma - at).c_str());
        at = comma + 1;
        ParamValue v{type, slot, 0, {}};
        if (type == 't') {
            const char *text = vyr::text_of_field(dialog, slot + 1);
            v.text = text ? text : "";
        } else if (const float *cell = vyr::value_cell(dialog, 0, slot)) {
            v.number = *cell;
        }
        out.push_back(v);
    }
    return out;
}

/* ------------------------------------------------------------------ */
/* Equal containers and procedure names                               */
/* ------------------------------------------------------------------ */

std::string expanded(unitptr icon, int mode) { return ExpandSrcLine(icon, "", mode); }

/* Where a wire runs, in terms of queue positions, so that two containers
 * can be compared wire by wire. */
std::string wire_signature(unitptr wire, const std::vector<unitptr> &icons, unitptr container) {
    // The container itself has position -1, and an icon that is not among its sub-icons has -2. A
    // wire from output field 0 of the first icon to input field 1 of the third, owning the join of
    // source pin 0 to destination pin 2, reads "0o0>2i1:0,2;". Pins owned by another wire into the
    // same field are left out, so each wire's signature tells only its own joins.
    const VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return "?";
    auto position = [&](unitptr icon) {
        if (icon == container) return -1;
        for (size_t k = 0; k < icons.size(); ++k)
            if (icons[k] == icon) return static_cast<int>(k);
        return -2;
    };
    std::string s = std::to_string(position(r->src_icon)) + (r->src_is_out ? "o" : "i") +
                    std::to_string(r->src_field) + ">" + std::to_string(position(r->dst_icon)) +
                    (r->dst_is_out ? "o" : "i") + std::to_string(r->dst_field) + ":";
    for (int i = 0; r->def && i < r->def->n; ++i)
        if (r->def->owner[i] == wire) s += std::to_string(r->def->src[i]) + "," + std::to_string(i) + ";";
    return s;
}

// Inputs and outputs are separated by "|", so that a field moving from one side to the other
// changes the text. The buffer is reused for each field, which works because every result is
// copied into a string before the next call. Its 4096 bytes are the size ArgForField() writes up
// to.
std::string interface_of(unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    std::string s;
    char buffer[4096];
    for (int k = 0; u && k < u->ninp; ++k) s += std::string(ArgForField(buffer, u->inp[k])) + ",";
    s += "|";
    for (int k = 0; u && k < u->nout; ++k) s += std::string(ArgForField(buffer, u->out[k])) + ",";
    return s;
}

/* The argument list of a container's constructor call. */
std::string constructor_arguments(unitptr icon) {
    std::string slots_text;
    const std::string types = vyr::parameter_types(icon, false, &slots_text);
    std::vector<int> slots;
    // Each number, the last one included, has to be followed by a comma: "0,3," moves at to 2 and
    // then to 4, the size of the text, which ends the loop.
    for (size_t at = 0; at < slots_text.size();) {
        const size_t comma = slots_text.find(',', at);
        slots.push_back(std::atoi(slots_text.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
    char *text = nullptr;
    size_t size = 0;
    // VyrMakeCodeForConstructor() writes to a stream, so a memory stream catches its output. The
    // text pointer is valid only after the stream is closed, hence fclose() before reading, and
    // the buffer is the caller's to free. Variables in the arguments resolve with the owner in
    // force, so callers set the enclosing container first.
    FILE *mem = open_memstream(&text, &size);
    if (!mem) return {};
    VyrMakeCodeForConstructor(mem, static_cast<int>(types.size()), types.c_str(), slots.data(), icon);
    std::fclose(mem);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// The cheap tests come first: dialog format, number of icons and wires, interface. Only then are
// the contents compared pair by pair, going down into inner containers. Two containers without
// definition dialogs count as different. Whatever differs only in its values, such as the
// parameters passed in, is not tested here, since it reaches the shared procedure as arguments.
bool equal_containers(unitptr a, unitptr b) {
    unitptr da = definition_dialog(a), db = definition_dialog(b);
    if (!da || !db) return false;
    const char *fa = input_wdw_fmt(da), *fb = input_wdw_fmt(db);
    if (!fa || !fb || std::strcmp(fa, fb) != 0) return false;
    const std::vector<unitptr> sa = sub_icons(a), sb = sub_icons(b);
    const std::vector<unitptr> wa = wires_of(a), wb = wires_of(b);
    if (sa.size() != sb.size() || wa.size() != wb.size()) return false;
    if (interface_of(a) != interface_of(b)) return false;
    for (size_t k = 0; k < sa.size(); ++k) {
        /* each side's sub-icons read the variables of their own container */
        vyr::OwnerScope previous;
        if (is_container_icon(sa[k]) != is_container_icon(sb[k])) return false;
        if (is_container_icon(sa[k])) {
            if (!equal_containers(sa[k], sb[k])) return false;
            // Equal inner containers are not enough, because the two outer ones may pass them
            // different arguments, and a shared outer procedure holds just one call. Each argument
            // list is therefore written with the slots of its own outer container in force, so
            // that equal texts mean the same expression in the shared procedure.
            VyrResolveVarsWithSlotsOf(a);
            const std::string args_a = constructor_arguments(sa[k]);
            VyrResolveVarsWithSlotsOf(b);
            if (args_a != constructor_arguments(sb[k])) return false;
            continue;
        }
        const VyrIcon_ *ra = record(sa[k]), *rb = record(sb[k]);
        // The same definition pointer means the same kind of icon. Its two expansions must then
        // agree as well, each made with its own container's slots in force, because the shared
        // procedure contains only one copy of this code.
        if (!ra || !rb || ra->def != rb->def) return false;
        VyrResolveVarsWithSlotsOf(a);
        const std::string a1 = expanded(sa[k], -1), a2 = expanded(sa[k], -2);
        VyrResolveVarsWithSlotsOf(b);
        if (a1 != expanded(sb[k], -1) || a2 != expanded(sb[k], -2)) return false;
    }
    // Wires are paired in queue order. Two containers with the same wires in a different order
    // count as different, which costs a second procedure but does not change what the program
    // does.
    for (size_t k = 0; k < wa.size(); ++k)
        if (wire_signature(wa[k], sa, a) != wire_signature(wb[k], sb, b)) return false;
    return true;
}

bool starts_with_digit(const std::string &s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

/* The procedure name of a listed container: its manual page's identifier
 * or its generated name, never starting with a digit, never one already
 * taken. */
std::string unique_procedure_name(unitptr icon, std::set<std::string> &taken) {
    // The identifier is copied into base before it is freed. A null or empty one falls back to the
    // generated name.
    char *ident = VyrIconManpageDefinesIdent(icon);
    std::string base = ident && *ident ? ident : name_of(icon);
    std::free(ident);
    if (starts_with_digit(base)) base = "P" + base;
    std::string name = base;
    // The count starts at 2: with Filter already taken the next container becomes Filter_2 and the
    // one after it Filter_3. The chosen name is entered in taken, so a later container whose own
    // name happens to be Filter_2 has to move on too.
    for (int k = 2; taken.count(name); ++k) name = base + "_" + std::to_string(k);
    taken.insert(name);
    return name;
}

// Each container is compared with those listed before it, so equal_icon points at a listed
// container and not at another duplicate; one step is enough to find the procedure. The walk goes
// down into duplicates as well, because a stale equal_icon of an inner container must be reset
// there too. The top icon itself is not listed.
void list_containers(unitptr icon) {
    for (unitptr s : sub_icons(icon)) {
        if (!is_container_icon(s)) continue;
        VyrIcon_ *r = record(s);
        r->equal_icon = nullptr;
        for (unitptr listed : g_listed)
            if (EqualIcons(s, listed)) {
                r->equal_icon = listed;
                break;
            }
        if (!r->equal_icon) g_listed.push_back(s);
        list_containers(s);
    }
}

// A duplicate gets the name of the container it equals, which is how several calls come to share
// one procedure. A container without an entry, such as the top, gets its generated name.
std::string procedure_of(unitptr icon) {
    const VyrIcon_ *r = record(icon);
    unitptr owner = r && r->equal_icon ? r->equal_icon : icon;
    auto found = g_procedure.find(owner);
    return found != g_procedure.end() ? found->second : name_of(owner);
}

} // namespace

std::string vyr::procedure_name(unitptr icon) { return procedure_of(icon); }

namespace {

bool is_duplicate(unitptr icon) {
    const VyrIcon_ *r = record(icon);
    return r && r->equal_icon;
}

/* ------------------------------------------------------------------ */
/* Writing                                                             */
/* ------------------------------------------------------------------ */

/* The dimensions of the array an icon is the element of (the icon after
 * an array icon among its host's), 0 for any other icon. */
int element_dimensions(unitptr icon) {
    // The icon before this one decides: for the icons A, E, F with A an array, E is the element
    // and F is not. The number of pins of the array's first input is the number of dimensions, so
    // three pins give 3, and an array without inputs counts as one-dimensional. The first icon of
    // a container has nothing before it and gives 0.
    if (!icon || !icon->host) return 0;
    unitptr before = nullptr;
    for (unitptr s : sub_icons(icon->host)) {
        if (s == icon) break;
        before = s;
    }
    unitptr unit = before ? VyrUnitOfIcon(before) : nullptr;
    if (!unit || !rux_is_array_unit(unit)) return 0;
    return unit->ninp > 0 && unit->inp[0] ? unit->inp[0]->np : 1;
}

/* Whether an array below the icon has a container as its element. */
bool has_container_element(unitptr icon) {
    // Looks at all depths, because a procedure at any depth may refer to the slot variables, which
    // declarations() writes once at the top of the program.
    for (unitptr s : sub_icons(icon))
        if ((is_container_icon(s) && element_dimensions(s) > 0) || has_container_element(s)) return true;
    return false;
}

/* Where a container element's procedure finds the slot of the element
 * being made: the array's block (and the operand's creation, for slot 0)
 * stores the indices and their count before the call and a count of 0
 * after it; any other call of the procedure keeps "$#". */
constexpr const char *kElementSlot = "giVyrElementIndex";
constexpr const char *kElementDims = "giVyrElementDims";
constexpr const char *kElementSlotText = "VyrElementSlot()";
constexpr int kMaxArrayDims = 5;

// Writes the pieces of the program that the template's escapes ask for. It needs VyrInitCode() to
// have run, since procedure and variable names come from there. The header may be null; prototypes
// then go into the source. The two index members act as a stack kept in local copies: whoever
// changes them saves them first and restores them at the end.
struct Writer {
    FILE *src;
    FILE *hdr;
    std::string program;
    unitptr top;
    /* Inside an array block: the index expressions of its element's slot;
     * in a container element's procedure also the slot's text. */
    std::vector<std::string> array_index = {};
    std::string slot_text = "";

    void banner() {
        char date[64] = "";
        const time_t now = time(nullptr);
        struct tm local;
        if (localtime_r(&now, &local)) strftime(date, sizeof date, "%a %b-%d %Y %H:%M", &local);
        put(src, line_pattern("/* * "));
        put(src, "\n *    Source file " + comment(program.c_str()) + ".c  (created by vyr)");
        put(src, std::string("\n *    Creation date ") + date);
        put(src, "\n *    -- editing not recommended --\n");
        put(src, line_pattern(" * */"));
    }

    void includes() {
        put(src, "\n#include \"rux_all.h\"\n");
        // The names can be pasted into the include line as they are, because used_folder_objects()
        // lets only plain names through.
        for (const std::string &folder : vyr::used_folder_objects(top))
            put(src, "#include \"rux_" + folder + ".h\"\n");
        put(src, "\n");
    }

    void option_definitions() {
        // An integer parameter 0 kept in slot 3 with value 5 gives "-iArg3  iArg0{5} ", filled
        // with blanks to column 40 before the "#". The option carries the slot and the variable
        // carries the position; main_parameters() relies on the position when it copies iArg0 to
        // giArg0. A definition longer than 40 characters moves the "#" to a line of its own at the
        // same column.
        if (!giVarsFromGetOpt) return;
        const std::vector<ParamValue> values = parameter_values(top, top == guRootIcon);
        for (size_t k = 0; k < values.size(); ++k) {
            const ParamValue &v = values[k];
            std::string line = "-" + std::string(type_name(v.type)) + std::to_string(v.slot) + "  " +
                               type_name(v.type) + std::to_string(k) + "{";
            if (v.type == 'i')
                line += std::to_string(static_cast<int>(std::isfinite(v.number) ? v.number : 0));
            else if (v.type == 'f')
                line += number_text("%g", v.number);
            else
                line += literal(v.text.c_str());
            line += "} ";
            if (line.size() > 40) line += "\n", line += std::string(40, ' ');
            else line += std::string(40 - line.size(), ' ');
            put(src, line + "#\n");
        }
    }

    // Prototypes are needed because procedure() writes inner procedures after the one that calls
    // them. The parameter types follow the order of parameter_types(), as the definition and the
    // calls do, with the host unit last. A duplicate is skipped along with everything inside it,
    // since its calls go to the procedure of the container it equals.
    void prototypes(unitptr icon) {
        for (unitptr s : sub_icons(icon)) {
            if (isRemakeIcon(s)) {
                put(src, "extern unitptr f" + variable_of(s) + "(unitptr);\n");
            } else if (is_container_icon(s) && !is_duplicate(s)) {
                std::string line = "extern unitptr " + procedure_of(s) + "(";
                const std::string types = vyr::parameter_types(s, false);
                for (size_t k = 0; k < types.size(); ++k)
                    line += std::string(types[k] == 'i' ? "int" : types[k] == 'f' ? "float" : "char*") + ",";
                line += "unitptr);\n";
                put(hdr ? hdr : src, line);
            }
        }
        for (unitptr s : sub_icons(icon))
            if (is_container_icon(s) && !is_duplicate(s)) prototypes(s);
    }

    void declarations() {
        // Only the root circuit has global parameters. Their names are made from type and
        // position, giArg0 and gfArg1 for instance, and main_parameters() builds the same names
        // again, so the two must change together. An integer parameter loses its fraction, 2.7
        // becoming 2, and a value that is not finite is written as 0 because converting it to int
        // is undefined.
        if (top == guRootIcon) {
            if (hdr) {
                put(src, "#include \"" + program + ".h\"\n");
                put(hdr, line_pattern("/*** "));
                put(hdr, "\n *\n *  header file " + comment(program.c_str()) + ".h [created by Vyr]\n *");
                put(hdr, "\n");
                put(hdr, line_pattern(" ***/"));
                put(hdr, "\n\n");
            }
            const std::vector<ParamValue> values = parameter_values(top, true);
            for (size_t k = 0; k < values.size(); ++k) {
                const ParamValue &v = values[k];
                const std::string name = std::string("g") + type_name(v.type) + std::to_string(k);
                if (v.type == 'i')
                    put(src, "\nint " + name + " = " +
                                 std::to_string(static_cast<int>(std::isfinite(v.number) ? v.number : 0)) + ";");
                else if (v.type == 'f')
                    put(src, "\nfloat " + name + " = " + number_text("%g", v.number) + ";");
                else
                    put(src, "\nchar* " + name + " = " + literal(v.text.c_str()) + ";");
            }
            if (!values.empty()) put(src, "\n");
        }
        // In the generated function a count of 2 with indices 3 and 1 returns "3,1". Five indices
        // of at most 11 characters, four commas and the final zero take 60 of the 80 bytes. The
        // buffer is static, so the next call overwrites the text and the caller has to use it
        // before then.
        if (has_container_element(top))
            put(src, std::string("\n/* the slot of the array element being made, 0 dimensions outside arrays */\n") +
                         "int " + kElementSlot + "[" + std::to_string(kMaxArrayDims) + "], " + kElementDims +
                         " = 0;\n"
                         "const char *VyrElementSlot(void) {\n"
                         "   static char acSlot[80];\n"
                         "   int k, n = 0;\n"
                         "   if (" + kElementDims + " <= 0) return \"$#\";\n"
                         "   for (k = 0; k < " + kElementDims + " && k < " + std::to_string(kMaxArrayDims) + "; k++)\n"
                         "      n += snprintf(acSlot + n, sizeof acSlot - n, k ? \",%d\" : \"%d\", " + kElementSlot + "[k]);\n"
                         "   return acSlot;\n"
                         "}\n");
        prototypes(top);
    }

    // The width is tested before a name is added, so a line may run past 60 columns by one name. A
    // container without icons still declares the first variable.
    void locals(const std::string &indent, const std::string &first, unitptr icon) {
        std::string line = indent + "unitptr " + first;
        std::string text;
        for (unitptr s : sub_icons(icon)) {
            const std::string v = variable_of(s);
            if (line.size() > 60) {
                text += line + ",\n";
                line = indent + indent + v;
            } else {
                line += ", " + v;
            }
        }
        put(src, text + line + ";\n");
    }

    void main_parameters(const std::string &indent) {
        const std::vector<ParamValue> values = parameter_values(top, true);
        // The option file defines variables such as iArg0 inside main(), and these are copied to
        // the globals that declarations() wrote, which is where the rest of the program finds
        // them.
        if (giVarsFromGetOpt) {
            put(src, "\n" + indent + "#include \"" + program +
                         ".opt\" /* defines R.H.S.-variables below & gets their values */\n\n");
            for (size_t k = 0; k < values.size(); ++k) {
                const std::string name = std::string(type_name(values[k].type)) + std::to_string(k);
                put(src, indent + "g" + name + " = " + name + ";\n" + (values[k].type == 't' ? " " : ""));
            }
        } else {
            /* the program runs as the editor's batch run of the circuit
             * does: exec only, adaptation when asked for */
            put(src, "\n" + indent + "int iNumSteps=1,bTrace=0;\n" + indent +
                         "int bNoAdapt=1; /* to omit adaptation, change this */\n" + indent +
                         "char tLoadFile[80]=\"\",tSaveFile[80]=\"\";\n");
        }
        // Parameter k comes from argv[k + 1], since argv[0] is the program, so the first one is
        // taken when argc is above 1. Arguments left out keep the initial value of the global. A
        // text parameter points at the argument itself without a copy, which holds because argv
        // lasts as long as the program.
        if (giVarsFromArgList && !giVarsFromGetOpt) {
            put(src, "\n");
            for (size_t k = 0; k < values.size(); ++k) {
                const std::string name = std::string("g") + type_name(values[k].type) + std::to_string(k);
                const std::string p = std::to_string(k + 1);
                const char *conversion = values[k].type == 'i' ? "atoi" : values[k].type == 'f' ? "atof" : "";
                put(src, indent + "if (argc > " + p + ") " + name + " = " +
                             (*conversion ? std::string(conversion) + "(argv[" + p + "])" : "argv[" + p + "]") +
                             ";\n");
            }
        }
        put(src, "\n" + indent + "init_rux(); " + kTopHost + "=ROOT;\n");
        put(src, "\n" + indent + "rux_widget_font(" + std::to_string(giRuxWidgetFont) + "); \n");
    }

    /* Every line break of text but a final one followed by the indent. */
    static std::string indented(const std::string &text, const std::string &indent) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            out += text[i];
            if (text[i] == '\n' && i + 1 < text.size()) out += indent;
        }
        return out;
    }

    void primitive_unit(unitptr icon, const std::string &indent, const std::string &host, bool named = true) {
        const VyrIcon_ *r = record(icon);
        if (isRemakeIcon(icon)) {
            std::fflush(src);
            VyrMakeCodeToWrapArgsOfRemakeOpnd(icon, src, indent.c_str(), variable_of(icon).substr(1).c_str());
        }
        /* texts an array element makes from its index live in a block of
         * their own until its constructors have copied them */
        const std::string holder = "apcText_" + variable_of(icon);
        // Counts the index texts of both expansions below: the second continues where the first
        // stopped, so each text has its own place in the holder.
        int texts = 0;
        /* the editor makes each element with its index in the creation
         * dialog; the configuration is the operand's */
        vyr::keep_index_token(!array_index.empty());
        const std::string creation =
            vyr::with_array_index(ExpandSrcLine(icon, host.c_str(), 1), array_index, holder, texts, slot_text);
        vyr::keep_index_token(false);
        const std::string config =
            vyr::with_array_index(ExpandSrcLine(icon, host.c_str(), 2), array_index, holder, texts, slot_text);
        // The size of the holder is known only after creation and configuration have both been
        // expanded, so nothing of the unit itself is written before this point. The block stays
        // open over both parts, as either may use the holder, and the texts are freed just before
        // it closes.
        if (texts) put(src, indent + "{  char *" + holder + "[" + std::to_string(texts) + "];\n");
        put(src, indent + indented(creation, indent));
        if (r && r->name && named)
            put(src, "\n" + indent + "rux_name_unit(" + literal(r->name) + "," + variable_of(icon) + ");\n");
        if (!config.empty()) put(src, "\n" + indent + indented(config, indent));
        for (int k = 0; k < texts; ++k) put(src, indent + "free(" + holder + "[" + std::to_string(k) + "]);\n");
        if (texts) put(src, indent + "}\n");
    }

    void container_call(unitptr icon, const std::string &indent, const std::string &host, bool named = true) {
        const VyrIcon_ *r = record(icon);
        put(src, indent + variable_of(icon) + " = " + procedure_of(icon) + "(");
        const std::string args = constructor_arguments(icon);
        // The host is the last argument and takes a comma before it only when there are others:
        // "Box(uHost)" but "Box(3,uHost)".
        put(src, args + (args.empty() ? "" : ",") + host + ");\n");
        if (r && r->name && named)
            put(src, indent + "rux_name_unit(" + literal(r->name) + "," + variable_of(icon) + ");\n");
    }

    // The elements made in an array's loops pass named as false, because all of them are made by
    // one line of code and would each be given the icon's one name. The operand, made once outside
    // the loops, keeps it.
    void create_unit(unitptr icon, const std::string &indent, const std::string &host, bool named = true) {
        if (is_container_icon(icon))
            container_call(icon, indent, host, named);
        else
            primitive_unit(icon, indent, host, named);
    }

    /* The unit an element icon stands for: through virtual units to the
     * unit they refer to, declared in the block, or the icon itself. */
    unitptr element_of(unitptr icon, const std::string &indent) {
        unitptr unit = VyrUnitOfIcon(icon);
        if (!unit || !rux_is_virtual_unit(unit)) return icon;
        unitptr meant = getUltimateOperandOfVirtualUnit(unit);
        bool encloses = false; /* a unit around the element cannot be made as one */
        // The search starts at the virtual unit itself, so a reference that ends where it began is
        // refused just like one to an enclosing container, which would have to contain itself.
        for (unitptr h = unit; h && !encloses; h = h->host) encloses = h == meant;
        unitptr meant_icon = meant && !encloses ? getIconFromOrig(meant, top) : nullptr;
        if (!meant_icon || meant_icon == icon) {
            rux_warning("Code generation: operand %s of %s references no\nvalid unit! [may yield incorrect program!]\n",
                        comment(unit->name).c_str(), comment(name_of(icon->host).c_str()).c_str());
            return icon;
        }
        // The declaration in the inner block hides a variable of the same name outside it. The
        // copies made in the loop therefore do not overwrite the variable of the unit referred to
        // when that is a local of the same procedure, and the name is known here when it belongs
        // to another container.
        put(src, indent + "unitptr " + variable_of(meant_icon) + ";\n");
        return meant_icon;
    }

    /* The element copies of an array icon, inside the block its template
     * opened: made with the array as host, stored in the element table,
     * then the loops and the block closed. */
    void array_elements(unitptr array, unitptr element, const std::string &indent) {
        unitptr unit = VyrUnitOfIcon(array);
        const int d = unit && unit->ninp > 0 && unit->inp[0] ? unit->inp[0]->np : 1;
        const std::string a = variable_of(array);
        // The code sits one step deeper than the block and one more for each loop. With two
        // dimensions that is nine blanks beyond indent; the closing braces then stand at six and
        // three, the update call at three, and the block's own brace at indent.
        std::string inner = indent + std::string(static_cast<size_t>(kIndentStep * (d + 1)), ' ');
        if (element) {
            unitptr made = element_of(element, inner);
            // In the procedure of a container element these members already name the outer array's
            // slot. The elements of an array in there take only their own index, so the outer
            // values are set aside and put back afterwards.
            const std::vector<std::string> outer = array_index;
            const std::string outer_text = slot_text;
            array_index.clear();
            slot_text.clear();
            /* the indices of the element's slot, the first dimension
             * varying fastest as the array counts them */
            const std::string slot = "iEl_" + a, dims = "aiDim_" + a;
            std::string below;
            // Each index is the slot divided by the product of the sizes before it, modulo its own
            // size. With sizes 3 and 4, slot 7 gives 7%3 = 1 and 7/3%4 = 2, and indeed 1 + 2*3 =
            // 7. With one dimension the slot is the index and no formula is needed.
            for (int k = 0; k < d; ++k) {
                const std::string size = dims + "[" + std::to_string(k) + "]";
                array_index.push_back(d == 1 ? slot : "(" + slot + (below.empty() ? "" : "/(" + below + ")") + "%" + size + ")");
                below += (below.empty() ? "" : "*") + size;
            }
            const bool box = is_container_icon(made);
            // The elements of a container share one procedure, which cannot see the loop counter,
            // so the indices and their count travel in globals. The count must be back at 0 after
            // the call, or the next call outside an array would take this slot for its own.
            if (box) {
                for (size_t k = 0; k < array_index.size(); ++k)
                    put(src, inner + kElementSlot + "[" + std::to_string(k) + "] = " + array_index[k] + ";\n");
                put(src, inner + kElementDims + " = " + std::to_string(array_index.size()) + ";\n");
            }
            create_unit(made, inner, a, false);
            if (box) put(src, inner + kElementDims + " = 0;\n");
            array_index = outer;
            slot_text = outer_text;
            // The counter goes up in this last statement, after the index expressions above have
            // used it, so they all refer to the slot being filled. Moving the increment further up
            // would shift the indices by one.
            put(src, inner + "a" + a + "[iEl_" + a + "++] = " + variable_of(made) + ";\n");
        }
        // The loops opened by the array's template are closed even when there is no element to
        // make, as for an array that is the last icon of its container.
        for (int k = 0; k < d; ++k) {
            inner.resize(inner.size() - kIndentStep);
            put(src, inner + "}\n");
        }
        put(src, inner + "ctrl_unit(RUX_ARRAY_UPDATE," + a + ");\n");
        put(src, indent + "}\n\n");
    }

    /* The operand of an array is its element of slot 0: "$#" in its texts
     * is that slot's index, as in the elements the block makes. */
    void array_operand(unitptr icon, int d, const std::string &indent, const std::string &host) {
        const std::vector<std::string> outer = array_index;
        const std::string outer_text = slot_text;
        // For a two-dimensional array this gives "0","0", the indices of slot 0. The old indices
        // are restored below, because the icons after the operand are not part of the array.
        array_index.assign(static_cast<size_t>(std::min(d, kMaxArrayDims)), "0");
        slot_text.clear();
        const bool box = is_container_icon(icon);
        if (box) {
            for (size_t k = 0; k < array_index.size(); ++k)
                put(src, indent + kElementSlot + "[" + std::to_string(k) + "] = 0;\n");
            put(src, indent + kElementDims + " = " + std::to_string(array_index.size()) + ";\n");
        }
        create_unit(icon, indent, host);
        if (box) put(src, indent + kElementDims + " = 0;\n");
        array_index = outer;
        slot_text = outer_text;
    }

    void create_units(unitptr container, const std::string &indent, const std::string &host) {
        unitptr notes = notes_of(container);
        const std::vector<unitptr> icons = sub_icons(container);
        // An array's creation code leaves a block with open loops, so its elements must follow at
        // once, before anything else is written. The icon after the array is thus used twice: here
        // for the copies inside the loops, and in the next pass as the operand, a unit of its own.
        for (size_t k = 0; k < icons.size(); ++k) {
            if (const int d = element_dimensions(icons[k]))
                array_operand(icons[k], d, indent, host);
            else
                create_unit(icons[k], indent, host);
            if (rux_is_array_unit(VyrUnitOfIcon(icons[k])))
                array_elements(icons[k], k + 1 < icons.size() ? icons[k + 1] : nullptr, indent);
            if (notes) VyrPrintAnnotations(src, indent.c_str(), notes, icons[k]);
        }
    }

    void connections(unitptr container, const std::string &indent, const std::string &self) {
        for (unitptr w : wires_of(container)) {
            const VyrWire_ *r = VyrWireRecord(w);
            if (!r) continue;
            // A wire may end at the container itself, which has no variable among the sub-icons;
            // self stands for it, uHost in main() and the container's own variable in a procedure.
            const std::string s = r->src_icon == container ? self : variable_of(r->src_icon);
            const std::string d = r->dst_icon == container ? self : variable_of(r->dst_icon);
            const std::string sf = std::string(r->src_is_out ? "out" : "in") + "_[" + std::to_string(r->src_field) + "]";
            const std::string df = std::string(r->dst_is_out ? "out" : "in") + "_[" + std::to_string(r->dst_field) + "]";
            if (isFullConnection1(w)) {
                put(src, indent + "joinfields(" + s + "," + d + "," + sf + "," + df + ");\n");
                continue;
            }
            // The index is the destination pin and the entry is its source pin: src[2] = 0 writes
            // a join from pin 0 to pin 2. Several wires may share a destination field, so only
            // pins owned by this wire are written, and a negative source means no join.
            for (int i = 0; r->def && i < r->def->n; ++i)
                if (r->def->owner[i] == w && r->def->src[i] >= 0)
                    put(src, indent + "join(" + s + "," + d + "," + sf + "," + df + "," +
                                 std::to_string(r->def->src[i]) + "," + std::to_string(i) + ");\n");
        }
    }

    void main_program() {
        const std::string indent = indent_of(1);
        if (unitptr notes = notes_of(top)) VyrPrintAnnotations(src, "", notes, nullptr);
        put(src, line_pattern("/*** "));
        put(src, "\n *\n *  Main program:\n *");
        put(src, "\n");
        put(src, line_pattern(" ***/"));
        put(src, "\n\nint main(int argc, char* argv[]) {\n\n");
        locals(indent, kTopHost, top);
        main_parameters(indent);
        put(src, "\n" + indent + "/* creating units: */\n\n");
        vyr::OwnerScope previous;
        VyrResolveVarsWithSlotsOf(top);
        create_units(top, indent, kTopHost);
        put(src, "\n" + indent + "/* making connections: */\n\n");
        connections(top, indent, kTopHost);
        put(src, "\n" + indent + "rux_immediate_join();\n");
        put(src, "\n" + indent + "/* here put exec-calls: */\n\n");
        // This brace stays open on purpose. The template's text between "${" and "$}" lands inside
        // it, and the "$}" escape writes the closing brace together with the end of main().
        put(src, indent + "{");
    }

    void construct_container(unitptr icon, const std::string &indent) {
        unitptr u = VyrUnitOfIcon(icon);
        const std::string v = variable_of(icon);
        char buffer[4096];
        // A container with one input and one output of four scalars each gives
        // primitive_unit2(1,"s4", 1,"s4", Host). Each count has to match the number of strings
        // after it, which is why both come from the same unit.
        std::string line = "\n" + indent + v + " = primitive_unit2(" + std::to_string(u ? u->ninp : 0) + ",";
        for (int k = 0; u && k < u->ninp; ++k) line += "\"" + std::string(ArgForField(buffer, u->inp[k])) + "\",";
        line += " " + std::to_string(u ? u->nout : 0) + ",";
        for (int k = 0; u && k < u->nout; ++k) line += "\"" + std::string(ArgForField(buffer, u->out[k])) + "\",";
        line += std::string(" ") + kHostParameter + ");\n";
        line += indent + "if(!" + v + "){\n";
        line += indent + indent + "error_msg(0,\"" + name_of(icon) + "\",0,\"failed to create unit\\n\");\n";
        line += indent + indent + "return NULL;\n" + indent + "}\n";
        /* The editor's unit name, so that the data it saves for the
         * container find the program's unit. */
        const char *hash = u ? std::strchr(u->name, '#') : nullptr;
        // A unit named Filter#3 gets the label Filter. Without a "#", or with one as the first
        // character, no label is written.
        if (hash && hash != u->name)
            line += indent + "label(" + v + "," + literal(std::string(u->name, static_cast<size_t>(hash - u->name)).c_str()) + ");\n";
        put(src, line);
    }

    void procedure(unitptr icon, int depth) {
        const std::string indent = indent_of(1);
        put(src, "\n" + line_pattern("/*** ") + "\n *\n *  Subunit " + name_of(icon) + "  [at depth " +
                     std::to_string(depth) + "]: \n *\n" + line_pattern(" ***/"));
        if (isRemakeIcon(icon)) {
            put(src, "\n\n/***** Remake wrapper code: */\n\n");
            std::fflush(src);
            vyr::OwnerScope previous;
            // A remake icon is written with the slots of the container it lies in, since it has no
            // inner circuit whose slots could serve. It ends after its wrapper code and gets no
            // unit-building procedure.
            if (icon->host) VyrResolveVarsWithSlotsOf(icon->host);
            VyrWriteCodeForRemake(src, "", icon);
            put(src, "\n/***** End Remake wrapper code */\n");
            return;
        }
        std::fflush(src);
        VyrPrintManText(src, 0, icon);
        const std::string name = procedure_of(icon);
        std::string head = "\n\nunitptr " + name + "(\n" + indent;
        const std::string types = vyr::parameter_types(icon, false);
        // Parameters are numbered by position over all types: an integer followed by a float gives
        // iArg0 and fArg1, not fArg0. The calls pass their arguments in the same order.
        for (size_t k = 0; k < types.size(); ++k) {
            const char *decl = types[k] == 'i' ? "int   " : types[k] == 'f' ? "float " : "char *";
            head += std::string(decl) + type_name(types[k]) + std::to_string(k) + ", /*  */\n" + indent;
        }
        head += std::string("unitptr ") + kHostParameter + " /* host unit */\n)\n{\n\n";
        put(src, head);
        std::fflush(src);
        VyrPrintManText(src, 1, icon);
        if (unitptr notes = notes_of(icon)) VyrPrintAnnotations(src, indent.c_str(), notes, nullptr);
        const std::string v = variable_of(icon);
        locals(indent, v, icon);
        construct_container(icon, indent);
        put(src, "\n" + indent + "/* creating units: */\n\n");
        /* the members of an array's element container (and of the
         * containers inside it) take "$#" from the slot the array stored */
        const std::vector<std::string> outer = array_index;
        const std::string outer_text = slot_text;
        // A container that is no array element leaves the indices as they are. One that lies
        // inside an element's procedure thereby keeps reading the outer slot, which still holds at
        // run time because the count goes back to 0 only after the outer call returns.
        if (const int d = element_dimensions(icon)) {
            array_index.clear();
            for (int k = 0; k < d && k < kMaxArrayDims; ++k)
                array_index.push_back(std::string(kElementSlot) + "[" + std::to_string(k) + "]");
            slot_text = kElementSlotText;
        }
        {
            vyr::OwnerScope previous;
            VyrResolveVarsWithSlotsOf(icon);
            create_units(icon, indent, v);
        }
        put(src, "\n");
        connections(icon, indent, v);
        put(src, indent + "return " + v + ";\n\n}  /* end of " + name + "() */\n\n");
        // Has to come before the indices are restored, so that the containers inside an array's
        // element are written with its slot expressions.
        procedures(icon, depth);
        array_index = outer;
        slot_text = outer_text;
    }

    // Begins with the icons of the container given, so the top gets no procedure of its own and
    // its direct sub-icons are reported at depth 1.
    void procedures(unitptr icon, int depth) {
        for (unitptr s : sub_icons(icon))
            if ((isRemakeIcon(s) || is_container_icon(s)) && !is_duplicate(s)) procedure(s, depth + 1);
    }
};

} // namespace

namespace vyr {

std::vector<std::string> used_folder_objects(unitptr top) {
    char *text = nullptr;
    size_t size = 0;
    FILE *mem = open_memstream(&text, &size);
    if (!mem) return {};
    VyrForUsedFoldersFprintf(mem, "%s\n", top);
    std::fclose(mem);
    std::vector<std::string> out;
    const std::string all = text ? text : "";
    std::free(text);
    // The list has one name per line. A last line without a line break is taken whole, and at then
    // moves to the end of the text, which ends the loop. An empty line yields an empty name, which
    // is refused with the warning.
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\n', at);
        const std::string name = all.substr(at, end - at);
        at = end == std::string::npos ? all.size() : end + 1;
        if (is_plain_name(name))
            out.push_back(name);
        else
            rux_warning("Code generation: folder object name \"%s\" cannot be used (left out)\n",
                        comment(name.c_str()).c_str());
    }
    return out;
}

// Accepts "my-icons" and "v1.2", and refuses "a/b", ".." and names with blanks or quotes. Callers
// rely on this to paste a name into an include line or a "<...>" type without escaping it. The
// cast is needed because isalnum() is undefined for negative characters.
bool is_plain_name(const std::string &name) {
    if (name.empty() || name[0] == '-' || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '+')
            return false;
    return true;
}

} // namespace vyr

namespace {

/* Copies the rest of a comment the copier is inside, the white space
 * after it included. */
size_t skip_comment(FILE *out, const std::string &t, size_t i) {
    const size_t end = t.find("*/", i);
    size_t stop = end == std::string::npos ? t.size() : end + 2;
    while (stop < t.size() && std::isspace(static_cast<unsigned char>(t[stop]))) ++stop;
    std::fwrite(t.data() + i, 1, stop - i, out);
    return stop;
}

std::string read_all(FILE *fp) {
    std::string text;
    char buffer[8192];
    size_t n;
    while (fp && (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0) text.append(buffer, n);
    return text;
}

} // namespace

extern "C" {

int isRemakeIcon(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    return r && r->def && r->def->class_name && std::strcmp(r->def->class_name, "remake_unit") == 0;
}

// Neighbouring scalar pins are gathered into one count, which is written as soon as another type
// follows: two scalars and an integer pin of dimension 3 give "s2i3". A missing pin counts as one
// scalar, and a field without pins gives "s0". The buffer must hold 4096 bytes, and a longer text
// is cut there.
char *ArgForField(char *buffer, field *f) {
    std::string s;
    bool only_scalars = true;
    int run = 0;
    for (int k = 0; f && k < f->np; ++k) {
        pin *p = f->p[k];
        const int type = p ? t_of_p(p) : 's';
        if (type == 's' || type == 0) {
            run += p ? std::max(1, dim_of_p(p)) : 1;
            continue;
        }
        only_scalars = false;
        if (run) s += "s" + std::to_string(run), run = 0;
        /* a pin of a named type is made from its name, a void pin bare */
        const pinext *ext = p->flags & PIN_HAS_EXTENSION ? static_cast<const pinext *>(p->owner) : nullptr;
        if (type == '<' || type == 'v') {
            const char *name = ext && ext->td ? ext->td->name : nullptr;
            // A type name is written only when it is plain, as the result ends up between quotes
            // in the generated program. Otherwise the pin is written as a void one.
            s += name && vyr::is_plain_name(name) ? "<" + std::string(name) + ">" : "v";
            continue;
        }
        int dim = dim_of_p(p);
        if (((f->flags & FIELD_OUTPUT) && f->imgwidth > 0) || (!(f->flags & FIELD_OUTPUT) && headr_of(p)))
            dim = 0;
        s += static_cast<char>(type) + std::to_string(dim);
    }
    /* a field of scalars keeps its count, so that joins to single pins
     * of a container find them */
    if (run || only_scalars) s += "s" + std::to_string(run);
    std::snprintf(buffer, 4096, "%s", s.c_str());
    return buffer;
}

// Icons of different sorts, one a container and one not, are unequal. Two simple icons are both
// expanded with the owner the caller has in force, whereas equal_containers() sets the owner for
// each side itself, as its icons lie in different containers.
int EqualIcons(unitptr a, unitptr b) {
    if (!a || !b) return 0;
    if (is_container_icon(a) || is_container_icon(b))
        return is_container_icon(a) && is_container_icon(b) && equal_containers(a, b) ? 1 : 0;
    const VyrIcon_ *ra = VyrIconRecord(a), *rb = VyrIconRecord(b);
    if (!ra || !rb || ra->def != rb->def) return 0;
    const std::string a1 = expanded(a, -1), a2 = expanded(a, -2);
    return a1 == expanded(b, -1) && a2 == expanded(b, -2) ? 1 : 0;
}

void VyrInitCode(unitptr icon) {
    g_listed.clear();
    g_procedure.clear();
    vyr::OwnerScope previous;
    VyrResolveVarsWithSlotsOf(icon);
    list_containers(icon);
    /* a manual page may name a procedure with a word C keeps for itself */
    std::set<std::string> taken = {"main", "uHost", kHostParameter, "auto", "break", "case", "char",
                                   "const", "continue", "default", "do", "double", "else", "enum",
                                   "extern", "float", "for", "goto", "if", "inline", "int", "long",
                                   "register", "restrict", "return", "short", "signed", "sizeof",
                                   "static", "struct", "switch", "typedef", "union", "unsigned",
                                   "void", "volatile", "while", "unitptr", "ROOT"};
    // Names can be given only now that the list is complete. They go out in listing order, so of
    // two containers wanting the same name the one met first keeps it unchanged.
    for (unitptr listed : g_listed) g_procedure[listed] = unique_procedure_name(listed, taken);
    vyr::assign_unit_variables(icon);
}

// Returns 0 without writing anything when the source, the template or the icon is missing; the
// header is optional, and a null base leaves the program name empty. The template is copied
// character by character, with escapes handed to the Writer. The order of the parts in the program
// is therefore the order of the escapes in the template.
int VyrMakeCode(FILE *source, FILE *header, FILE *templ, const char *base, unitptr icon) {
    if (!source || !templ || !icon) return 0;
    VyrInitCode(icon);
    Writer w{source, header, base ? base : "", icon};
    const std::string t = read_all(templ);
    bool in_comment = false;
    for (size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (!in_comment && t.compare(i, 2, "/*") == 0) {
            in_comment = true;
            std::fputs("/*", source);
            i += 2;
            continue;
        }
        if (in_comment && t.compare(i, 2, "*/") == 0) {
            in_comment = false;
            std::fputs("*/", source);
            i += 2;
            continue;
        }
        if (c != '$' || i + 1 >= t.size()) {
            std::fputc(c, source);
            ++i;
            continue;
        }
        const char e = t[i + 1];
        // An unknown escape is copied with its "$", so a dollar sign with another meaning in the
        // template's own code survives.
        if (!std::strchr("tniahpu{}", e)) {
            std::fputc(c, source);
            std::fputc(e, source);
            i += 2;
            continue;
        }
        i += 2;
        // These escapes produce code, which would have no effect inside a comment, and comments in
        // it would end the surrounding one early, as C comments do not nest. So the comment is
        // finished first and the code follows it. The escapes t, n, i and a are expanded where
        // they stand.
        if (in_comment && std::strchr("hpu{}", e)) {
            i = skip_comment(source, t, i);
            in_comment = false;
        }
        switch (e) {
            case 't': w.banner(); break;
            case 'n':
                // Outside a comment the name is escaped like a literal but loses its outer quotes,
                // from "prog" to prog, so the template can place it inside a string of its own.
                // Inside a comment only the comment form applies.
                put(source, in_comment ? comment(w.program.c_str()) : std::string(literal(w.program.c_str()), 1,
                                                                          literal(w.program.c_str()).size() - 2));
                break;
            case 'i': w.includes(); break;
            case 'a': w.option_definitions(); break;
            case 'h': w.declarations(); break;
            case 'p': w.procedures(icon, 0); break;
            case 'u': put(source, kTopHost); break;
            case '{':
                if (giMakeObjectOnly) {
                    // Jumps behind the "$}" as well, so the end of main() is not reached for this
                    // pair. Without a "$}" the rest of the template is dropped.
                    const size_t end = t.find("$}", i);
                    i = end == std::string::npos ? t.size() : end + 2;
                } else {
                    w.main_program();
                }
                break;
            case '}':
                if (!giMakeObjectOnly) put(source, "   }\n   return 0;\n} /* end of main() */\n");
                break;
        }
    }
    vyr::forget_unit_variables();
    std::fflush(source);
    if (header) std::fflush(header);
    return 1;
}

} // extern "C"

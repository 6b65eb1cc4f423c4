/* Generated code of remake units: the argument list written where a remake unit is made, and its wrapper function "fu<name>" that makes the operand anew from the list's values.
 *
 * Both come from the placeholders of the operand icon's code templates:
 * "$n" an integer, "#n" a float, "@n" or "@!n" a text, each (kind,
 * number) once, creation template first; the numbers of the configuration
 * template continue after the creation dialog's entries. The values are
 * written as the rest of generated code writes them (numbers checked,
 * texts escaped), so no dialog text becomes code. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "codegen/code_generation.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "containers/remake_units.h"

namespace {

// "$250" is still taken as a placeholder, "$251" is not: its "$" is then written as the unit's
// variable and the digits are copied as plain text.
constexpr int kMaxPlaceholder = 250; /* larger numbers are no placeholders */
constexpr const char *kMore = "   ";  /* the wrapper's body is indented by this */

/* One placeholder of a template. */
struct Placeholder {
    char kind;   /* 'i', 'f' or 't'                         */
    int number;  /* its number, offset included              */
    bool bang;   /* "@!": a string expression                 */
    size_t at;   /* where it starts in its template          */
    size_t end;  /* where it ends                             */
};

/* One template of an icon with the offset of its numbers. */
struct Template {
    std::string text;
    int offset;
    unitptr dialog;
};

// The creation template comes first with offset 0. The numbers of the configuration template are
// shifted by the creation dialog's entry count less two: with 5 entries the offset is 3, so its
// "$0" is argument 3. Without a creation dialog both templates share one numbering. An icon
// without a record has no templates.
std::vector<Template> templates_of(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return {};
    unitptr make = vyr::template_dialog(icon, true);
    const int offset = make ? num_input_entries_of(make) - 2 : 0;
    return {{r->src1 ? r->src1 : "", 0, make}, {r->src2 ? r->src2 : "", offset, vyr::template_dialog(icon, false)}};
}

/* The number at p: digits not followed by "(", at most kMaxPlaceholder. */
bool number_at(const std::string &t, size_t p, int &n, size_t &end) {
    size_t j = p;
    long v = 0;
    // The loop stops as soon as the value passes the limit, so a long row of digits cannot
    // overflow v. "2500" is given up after its fourth digit, "300" after its third.
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) && v <= kMaxPlaceholder)
        v = v * 10 + (t[j++] - '0');
    // A number directly followed by "(" is refused too. n and end are set only on success, so the
    // caller must not use them after false.
    if (j == p || v > kMaxPlaceholder || (j < t.size() && (t[j] == '(' || std::isdigit(static_cast<unsigned char>(t[j])))))
        return false;
    n = static_cast<int>(v);
    end = j;
    return true;
}

// The marks come out in ascending order of position, and vyr_srcstr_of_primitive_unit depends on
// that when it walks the text with a single index into them. A "$", "#" or "@" without a valid
// number gives no mark and is left for that method to treat.
std::vector<Placeholder> placeholders(const Template &tp) {
    std::vector<Placeholder> out;
    const std::string &t = tp.text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c != '$' && c != '#' && c != '@') continue;
        // In "@!3" the number starts two characters after the "@", in "@3" only one.
        const bool bang = c == '@' && i + 1 < t.size() && t[i + 1] == '!';
        int n = 0;
        size_t end = 0;
        if (!number_at(t, i + (bang ? 2 : 1), n, end)) continue;
        out.push_back({c == '$' ? 'i' : c == '#' ? 'f' : 't', n + tp.offset, bang, i, end});
        // The loop's own ++i then lands on the first character after the number.
        i = end - 1;
    }
    return out;
}

/* Each (kind, number) of the icon once, in order of first appearance,
 * with the template it came from and its number there. */
struct Argument {
    char kind;
    int number;
    bool bang;
    int local;      /* its number in its template */
    unitptr dialog; /* the dialog of its template */
};

// This order is the contract between the two halves of the generated code: argument_values writes
// the values in it, and the wrapper's declarations read them back in it. Changing the order here
// changes both sides alike.
std::vector<Argument> arguments_of(unitptr icon) {
    std::vector<Argument> out;
    for (const Template &tp : templates_of(icon))
        for (const Placeholder &p : placeholders(tp)) {
            bool seen = false;
            // bang is not compared: when "@2" and "@!2" both occur they are one argument, and the
            // first one met decides how its value is written. "$2" and "#2" differ in kind and
            // stay two arguments, iArg2 and fArg2.
            for (const Argument &a : out) seen = seen || (a.kind == p.kind && a.number == p.number);
            if (!seen) out.push_back({p.kind, p.number, p.bang, p.number - tp.offset, tp.dialog});
        }
    return out;
}

/* The icon after a remake icon in its host's queue. */
unitptr successor_icon(unitptr icon) {
    for (unitptr s = icon ? icon->succ : nullptr; s; s = s->succ)
        if (isIconUnit(s)) return s;
    return nullptr;
}

// The operand is looked up by the name in the remake record if there is one; otherwise it is the
// next icon in the queue. The result is null if neither search finds an icon, which
// VyrWriteCodeForRemake turns into a warning.
unitptr operand_of(unitptr icon) {
    unitptr unit = VyrUnitOfIcon(icon);
    // The unit's data holds a pointer to the record, not the record itself, hence the double
    // indirection.
    const remake_data *r =
        unit && unit->vq && unit->vq->data ? *static_cast<remake_data **>(unit->vq->data) : nullptr;
    if (!r || !r->pcUseUnit) return successor_icon(icon);
    unitptr found = rux_find_remake_operand(r->pcUseUnit, unit);
    return found ? getIconFromOrig(found, guIconRoot) : nullptr;
}

const remake_data *record_of(unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    // The remove handler identifies a remake unit; without this test the data of some other kind
    // of unit would be read as remake_data.
    if (!u || u->remove != remove_remake_unit || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<remake_data **>(u->vq->data);
}

/* The text and numeric slots a remake input's code addresses, the
 * configuration offset added. */
struct InputSlot {
    // -1 means that the slot has no such part, so it matches no argument numbered from 0.
    int text = -1, number = -1;
    bool configuration = false;
    int entry = -1;
};

// Turns an input's slot code into the numbering of arguments_of, so that an input and a
// placeholder can be compared by number. For a container the variables' window takes the place of
// the creation dialog.
InputSlot slot_of(unitptr icon, int code, bool container) {
    InputSlot s;
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return s;
    unitptr make = container ? r->use_window : vyr::template_dialog(icon, true), param = r->config_dialog;
    int slot = 0;
    unitptr dialog = get_wdw_and_slot(code, &slot, make, param);
    s.configuration = (code & 1) != 0;
    if (!dialog) return s;
    const int entries = num_input_entries_of(dialog) - 2;
    if (entries > 0) {
        // Slots outside the dialog wrap around: with 4 entries slot 5 becomes 1, and slot -1
        // becomes 3, since the remainder of a negative number is negative in C++ and has to be
        // lifted.
        slot %= entries;
        if (slot < 0) slot += entries;
    }
    s.entry = slot;
    int t = 0, v = -1;
    if (!find_input_win_item_at(slot, dialog, &t, &v)) return s;
    // The same shift as in templates_of; the two must agree, or inputs of the configuration dialog
    // would be tied to the wrong arguments.
    const int offset = s.configuration && make ? num_input_entries_of(make) - 2 : 0;
    // Text positions count from 1 and value positions from 0, while placeholder numbers count from
    // 0 in both cases.
    if (t > 0) s.text = t - 1 + offset;
    if (v >= 0) s.number = v + offset;
    return s;
}

// Writes the C expression for one argument from the present dialog contents. It uses the number
// local to the template, because the dialog knows nothing of the offset.
std::string value_of(const Argument &a, unitptr icon) {
    if (a.kind == 't' && a.bang) {
        // Text fields count from 1, so "@!0" reads field 1.
        const char *text = vyr::text_of_field(a.dialog, a.local + 1);
        char *expression = MakeStatementForStringSubst(text ? text : "", icon->host);
        std::string out = expression ? expression : "\"\"";
        std::free(expression);
        return out;
    }
    if (a.kind == 't') return vyr::text_argument(a.local, a.dialog);
    const std::string v = vyr::value_expression(a.local, a.dialog, "0", icon);
    // The casts give each number the type by which the wrapper fetches it: int for iArg, double
    // for fArg. The parentheses make the cast apply to the whole expression.
    return std::string(a.kind == 'f' ? "(double) (" : "(int) (") + v + ")";
}

void write_indented(FILE *fp, const std::string &text, const std::string &indent) {
    fput_src_portion(fp, text.c_str(), text.c_str() + text.size(), indent.c_str());
}

const char *argument_name(char kind) { return kind == 'i' ? "iArg" : kind == 'f' ? "fArg" : "tArg"; }

} // namespace

extern "C" {

// Either array may be null, so a first call can fetch just the count. kinds needs one place more
// than that count, for the closing zero.
int vyr_argset_of_primitive_unit(unitptr icon, char *kinds, int *numbers) {
    const std::vector<Argument> args = arguments_of(icon);
    for (size_t k = 0; k < args.size(); ++k) {
        if (kinds) kinds[k] = args[k].kind;
        if (numbers) numbers[k] = args[k].number;
    }
    if (kinds) kinds[args.size()] = '\0';
    return static_cast<int>(args.size());
}

} // extern "C"

namespace {

/* The kinds with input indices and the value expressions of a primitive
 * operand's arguments. */
std::string argument_values(unitptr icon, const int *slot_codes, int n, std::string &kinds) {
    // One slot per input, in input order, so that the index j found below is the number of the
    // input itself. Without slot codes no argument gets an index.
    std::vector<InputSlot> inputs;
    for (int j = 0; j < n && slot_codes; ++j) inputs.push_back(slot_of(icon, slot_codes[j], false));
    std::string values;
    for (const Argument &a : arguments_of(icon)) {
        kinds += a.kind;
        for (size_t j = 0; j < inputs.size(); ++j)
            if ((a.kind == 't' ? inputs[j].text : inputs[j].number) == a.number) {
                // An argument fed by an input gets that input's index after its letter, the first
                // match only. An integer fed by input 0 followed by an unconnected text gives
                // "i0t".
                kinds += std::to_string(j);
                break;
            }
        if (!values.empty()) values += ",";
        values += value_of(a, icon);
    }
    return values;
}

} // namespace

extern "C" {

char *vyr_argstr_of_primitive_unit(unitptr icon, int *slot_codes, int n, char *kinds_out) {
    std::string kinds;
    const std::string values = argument_values(icon, slot_codes, n, kinds);
    // kinds_out needs room for one letter per argument, the digits of the input indices and a
    // closing zero; its size is not passed in.
    if (kinds_out) std::strcpy(kinds_out, kinds.c_str());
    return rux_strdup(values.c_str());
}

// Writes the range up to but not including to. The indent follows each line break, so the caller
// has to indent the first line itself.
void fput_src_portion(FILE *fp, const char *from, const char *to, const char *indent) {
    for (const char *p = from; p < to; ++p) {
        std::fputc(*p, fp);
        if (*p == '\n') std::fputs(indent ? indent : "", fp);
    }
}

// Writes the templates as code, with placeholders replaced by the wrapper's argument names. The
// order of the tests matters: numbered marks come first, then "$w", "$h", "$x" and "$y", and only
// then a bare "$", which would otherwise swallow them.
void vyr_srcstr_of_primitive_unit(FILE *fp, const char *indent, unitptr icon) {
    const std::string in = indent ? indent : "";
    const std::string self = vyr::unit_variable(icon);
    const VyrIcon_ *r = VyrIconRecord(icon);
    std::fputs(in.c_str(), fp);
    bool first = true;
    for (const Template &tp : templates_of(icon)) {
        // Only a later template is skipped when empty, and then without a line break of its own.
        if (!first && tp.text.empty()) continue;
        if (!first) std::fprintf(fp, "\n%s", in.c_str());
        first = false;
        const std::string &t = tp.text;
        const std::vector<Placeholder> marks = placeholders(tp);
        size_t next = 0;
        std::string out;
        for (size_t i = 0; i < t.size();) {
            if (next < marks.size() && marks[next].at == i) {
                // The number includes the offset: "$0" of a configuration template with offset 3
                // becomes iArg3, the name declared by VyrWriteCodeForRemake.
                out += argument_name(marks[next].kind) + std::to_string(marks[next].number);
                i = marks[next++].end;
            } else if (t[i] == '$' && i + 1 < t.size() && std::strchr("whxy", t[i + 1])) {
                out += std::to_string(vyr::window_coordinate(t[i + 1], r ? r->unit : nullptr));
                i += 2;
            } else if (t[i] == '$') {
                out += self;
                ++i;
            } else if (t[i] == '@') {
                // u is the parameter of the wrapper function around this code, so the unit is made
                // in the host of the remake unit.
                out += "rux_host_of(u)";
                ++i;
            } else if (t[i] == '#' && i + 1 < t.size() && t[i + 1] == '(') {
                // Only the "#" is replaced; the "(" is copied by the next round.
                out += vyr::constructor_of(icon);
                ++i;
            } else {
                out += t[i++];
            }
        }
        write_indented(fp, out, in);
    }
}

void WriteParameterListFor(FILE *fp, int n, const char *kinds, const int *numbers) {
    for (int k = 0; k < n && kinds && numbers; ++k)
        std::fprintf(fp, "%s%s%d", k ? "," : "", argument_name(kinds[k]), numbers[k]);
}

// Writes the wrapper in a fixed sequence: the operand's variable, the argument list, one
// declaration per argument, the creation itself and the return. The operand's kind decides between
// a call of the container's procedure and the expanded templates.
void VyrWriteCodeForRemake(FILE *fp, const char *indent, unitptr icon) {
    if (!fp || !icon) return;
    unitptr operand = operand_of(icon);
    if (!operand) {
        char name[4 * VYR_LABEL_LEN + 32];
        rux_warning("Unable to write code for remake_unit (%s): cannot locate operand!\n", VyrMakeName(name, icon));
        return;
    }
    const std::string in = indent ? indent : "", body = in + kMore;
    const std::string self = vyr::unit_variable(icon), made = vyr::unit_variable(operand);
    std::fprintf(fp, "%sunitptr f%s(unitptr u){\n", in.c_str(), self.c_str());
    std::fprintf(fp, "%sunitptr %s;\n", body.c_str(), made.c_str());
    std::fprintf(fp, "%srux_var_list vArg = rux_remake_args_of(u);\n", body.c_str());
    const bool container = VyrIsContainerOrThreadBox(VyrUnitOfIcon(operand)) != 0;
    std::string kinds;
    std::vector<int> numbers;
    if (container) {
        // The first call only counts; the extra zeroed place ends the letters, so that they can be
        // read as a string below.
        std::vector<char> k(static_cast<size_t>(VyrFindArgsAndTheirTypesAndSlotNrsFor(operand, 0, nullptr, nullptr)) + 1);
        std::vector<int> slots(k.size());
        VyrFindArgsAndTheirTypesAndSlotNrsFor(operand, 0, k.data(), slots.data());
        kinds = k.data();
        numbers.assign(slots.begin(), slots.begin() + static_cast<long>(kinds.size()));
    } else {
        for (const Argument &a : arguments_of(operand)) {
            kinds += a.kind;
            numbers.push_back(a.number);
        }
    }
    // Each rux_var_arg takes the next value from the list, so the declarations have to stand in
    // the order in which the values were wrapped.
    for (size_t k = 0; k < kinds.size(); ++k) {
        const char kind = kinds[k];
        const int n = numbers[k];
        if (kind == 'i')
            std::fprintf(fp, "%sint   iArg%d = rux_var_arg(vArg,int);\n", body.c_str(), n);
        else if (kind == 'f')
            std::fprintf(fp, "%sdouble fArg%d = rux_var_arg(vArg,double);\n", body.c_str(), n);
        else
            std::fprintf(fp, "%schar *tArg%d = rux_var_arg(vArg,string);\n", body.c_str(), n);
    }
    if (container) {
        std::fprintf(fp, "%s%s = %s(", body.c_str(), made.c_str(), vyr::procedure_name(operand).c_str());
        WriteParameterListFor(fp, static_cast<int>(kinds.size()), kinds.c_str(), numbers.data());
        // The host is the last parameter; the comma is left out when no argument comes before it.
        std::fprintf(fp, "%srux_host_of(u));\n", kinds.empty() ? "" : ",");
    } else {
        vyr_srcstr_of_primitive_unit(fp, body.c_str(), operand);
    }
    std::fprintf(fp, "\n%sreturn %s;\n", body.c_str(), made.c_str());
    std::fprintf(fp, "\n%s}\n", in.c_str());
}

// Writes a statement such as {  rux_var_list vuNAME = rux_wrap_args_of("i0t",...); whose brace is
// not closed here, so the code written after it must do that. Without an operand the kinds are
// empty and no values follow.
void VyrMakeCodeToWrapArgsOfRemakeOpnd(unitptr icon, FILE *fp, const char *indent, const char *name) {
    if (!fp) return;
    std::fprintf(fp, "%s{  rux_var_list vu%s = rux_wrap_args_of(\"", indent ? indent : "", name ? name : "");
    unitptr operand = successor_icon(icon);
    const remake_data *r = record_of(icon);
    const int inputs = r ? r->iEntries : 0;
    std::string values;
    if (operand && !VyrIsContainerOrThreadBox(VyrUnitOfIcon(operand))) {
        std::string kinds;
        values = argument_values(operand, r ? r->piCodes : nullptr, inputs, kinds);
        std::fputs(kinds.c_str(), fp);
    } else if (operand) {
        const int n = VyrFindArgsAndTheirTypesAndSlotNrsFor(operand, 0, nullptr, nullptr);
        std::vector<char> kinds(static_cast<size_t>(n) + 1);
        std::vector<int> slots(static_cast<size_t>(n) + 1);
        VyrFindArgsAndTheirTypesAndSlotNrsFor(operand, 0, kinds.data(), slots.data());
        std::vector<InputSlot> in;
        for (int j = 0; j < inputs; ++j) {
            // For a container an odd code asks for a configuration window, which is reported here;
            // the slot stays in the list so that the indices of the later inputs do not shift.
            in.push_back(slot_of(operand, r->piCodes[j], true));
            if (in.back().configuration)
                rux_error("Code generator: illegal slot nr (for parameter window!) specified \n in remake_unit unit! "
                          "(operand is container and has no ctrl window!)\n");
        }
        for (int k = 0; k < n; ++k) {
            std::fputc(kinds[static_cast<size_t>(k)], fp);
            for (size_t j = 0; j < in.size(); ++j)
                if (!in[j].configuration &&
                    (kinds[static_cast<size_t>(k)] == 't' ? in[j].text : in[j].number) == slots[static_cast<size_t>(k)]) {
                    std::fprintf(fp, "%zu", j);
                    break;
                }
        }
        char *text = nullptr;
        size_t size = 0;
        if (FILE *mem = open_memstream(&text, &size)) {
            VyrMakeCodeForConstructor(mem, n, kinds.data(), slots.data(), operand);
            // The stream has to be closed before text is read, since only flushing or closing
            // brings the buffer pointer up to date. The buffer is then freed here.
            std::fclose(mem);
        }
        values = text ? text : "";
        std::free(text);
    }
    std::fputc('"', fp);
    if (!values.empty()) std::fprintf(fp, ",%s", values.c_str());
    std::fputs(");\n", fp);
}

} // extern "C"

/* Icon forms of units that stand for other units: use_method, use_named_unit and virtual_unit, with interfaces given row by row. */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"

namespace {

constexpr int kRows = 13;

/* The creation tokens of the type buttons, by button value, with the names
 * the code template writes. */
struct TypeToken {
    int token;
    const char *name;
};
constexpr TypeToken kTypes[] = {
    {RUX_SCALAR, "RUX_SCALAR"}, /* float   */
    {RUX_FLOAT, "RUX_FLOAT"},   /* float[] */
    {RUX_INT, "RUX_INT"},       /* int16[] */
    {RUX_BYTE, "RUX_BYTE"},     /* byte[]  */
    {RUX_STRING, "RUX_STRING"}, /* string  */
    {RUX_VOID, "RUX_VOID"},     /* special */
};

/* One side of the interface: the creation tokens, the field references
 * (element 0 stays 0), and the texts of the template. */
struct Side {
    std::vector<int> tokens;
    std::vector<int> refs{0};
    std::string desc, ref_text, extra;
    int groups = 0;
};

/* Reads one side. shift is 1 for virtual_unit, whose numeric entries
 * follow the operand position. */
void read_side(bool inputs, int shift, Side &s) {
    const char *side = inputs ? "I" : "O";
    int current = 0;
    for (int r = 0; r < kRows; ++r) {
        const int count_text = inputs ? 4 * r + 1 : 4 * r + 4;
        const int field_text = inputs ? 4 * r + 2 : 4 * r + 3;
        if (isBlankField(TVAL(count_text)) || isBlankField(TVAL(field_text))) break;
        const int type_num = (inputs ? 6 * r : 6 * r + 4) + shift;
        const int count_num = (inputs ? 6 * r + 1 : 6 * r + 5) + shift;
        const int field_num = (inputs ? 6 * r + 2 : 6 * r + 3) + shift;
        const int field = IVAL(field_num);
        if (s.groups == 0 || field != current) {
            current = field;
            ++s.groups;
            const bool variable = HASVAR(field_text);
            s.refs.push_back(field);
            s.tokens.push_back(inputs ? RUX_INP : RUX_OUT);
            s.desc += inputs ? "\n        RUX_INP," : "\n        RUX_OUT,";
            s.ref_text += std::to_string(variable ? 0 : field) + ",";
            if (variable) {
                char line[80];
                std::snprintf(line, sizeof line, "   ai%sRef[%d]  = $%d;\n", side, s.groups, field_num);
                s.extra += line;
            }
        }
        int type = IVAL(type_num);
        if (type < 0 || type > 5) type = 0;
        const int count = IVAL(count_num);
        s.tokens.push_back(kTypes[type].token);
        s.tokens.push_back(std::abs(count));
        const bool variable = HASVAR(count_text);
        char piece[80];
        std::snprintf(piece, sizeof piece, "%s,%d,", kTypes[type].name, variable ? 0 : std::abs(count));
        s.desc += piece;
        if (variable) {
            const int position = static_cast<int>(s.tokens.size()) - 1;
            char line[80];
            std::snprintf(line, sizeof line,
                          count < 0 ? "   ai%sDesc[%d] = abs($%d);\n" : "   ai%sDesc[%d] = $%d;\n",
                          side, position, count_num);
            s.extra += line;
        }
    }
    s.tokens.push_back(RUX_HOST);
}

/* Records the template of a unit made from both sides. */
void record(const Side &in, const Side &out, const char *call) {
    SRCLINE("{\n");
    if (in.groups) {
        SRCLINE("   int aiIDesc[]={%s\n        RUX_HOST};\n", in.desc.c_str());
        SRCLINE("   int aiIRef[] ={0,%s};\n", in.ref_text.c_str());
    }
    if (out.groups) {
        SRCLINE("   int aiODesc[]={%s\n        RUX_HOST};\n", out.desc.c_str());
        SRCLINE("   int aiORef[] ={0,%s};\n", out.ref_text.c_str());
    }
    if (!in.extra.empty()) SRCLINE("%s", in.extra.c_str());
    if (!out.extra.empty()) SRCLINE("%s", out.extra.c_str());
    SRCLINE(call, in.groups ? "aiIDesc,aiIRef" : "NULL,NULL", out.groups ? "aiODesc,aiORef" : "NULL,NULL");
    SRCLINE("}\n");
}

int *tokens_of(Side &s) { return s.groups ? s.tokens.data() : nullptr; }
int *refs_of(Side &s) { return s.groups ? s.refs.data() : nullptr; }

} // namespace

extern "C" {

unitptr _fun1_use_method(int, int, RuxIconDef_ *, unitptr host) {
    int n_in = 0, n_out = 0;
    char **in = nullptr, **out = nullptr;
    VyrInterfaceOfLoadedUnit(&n_in, &in, &n_out, &out);
    static const char *const kPlain[] = {"", "%o", "%O"};
    static const char *const kConnected[] = {"%C", "%C%o", "%C%O"};
    int policy = IVAL(1);
    if (policy < 0 || policy > 2) policy = 1;
    const char *options = IVAL(0) == 1 ? kConnected[policy] : kPlain[policy];
    SRCLINE("$ = #(@0,0,NULL,0,NULL,\"%s\",@);\n", options);
    const char *path = TVAL(0);
    unitptr u = use_method(path, n_in, const_cast<const char **>(in), n_out,
                           const_cast<const char **>(out), options, host);
    for (int k = 0; in && k < n_in; ++k) std::free(in[k]);
    for (int k = 0; out && k < n_out; ++k) std::free(out[k]);
    std::free(in);
    std::free(out);
    if (u && vyr_set_iconlabel1(path))
        rux_warning(" use_method: specified path \"%s\" \n is not a single token!\n", path);
    return u;
}

int _fun2_use_method(int, int, RuxIconDef_ *, unitptr) { return 1; }

unitptr _fun1_use_named_unit(int, int, RuxIconDef_ *, unitptr host) {
    Side in, out;
    read_side(true, 0, in);
    read_side(false, 0, out);
    const char *name = TVAL(0);
    unitptr u = use_named_unit(name, tokens_of(in), refs_of(in), tokens_of(out), refs_of(out), host);
    if (!u) return nullptr;
    record(in, out, "   $ = use_named_unit(@0,%s,%s,@);\n");
    if (vyr_set_iconlabel1(name))
        rux_warning(" use_named_unit: specified path \"%s\" \n is not a single token!\n", name);
    return u;
}

int _fun2_use_named_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }

unitptr _fun1_virtual_unit(int, int, RuxIconDef_ *, unitptr) {
    Side in, out;
    read_side(true, 1, in);
    read_side(false, 1, out);
    const int position = IVAL(0);
    unitptr u = virtual_unit(position, tokens_of(in), refs_of(in), tokens_of(out), refs_of(out), ROOT);
    if (!u) return nullptr;
    record(in, out, "   $ = virtual_unit($0,%s,%s,@);\n");
    char text[VYR_LABEL_LEN + 8];
    std::snprintf(text, sizeof text, "virtual|unit%d", position);
    vyr_set_iconlabel(text);
    return u;
}

int _fun2_virtual_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"

/* Icon forms of containers, thread boxes and void units: field type strings from the interface rows of their creation dialogs.
 *
 * Containers record no code template: code generation writes them itself. */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icons/icons.h"

namespace {

constexpr int kContainerRows = 25;
constexpr int kVoidRows = 17;
constexpr int kKindEntry = 150; /* 0 plain container, 1 thread box */

/* The fields of one side: rows give a field button (0 starts a field),
 * a type and a count. Null when a zero count meets a type that cannot be
 * open ended. */
bool side_fields(int column, std::vector<std::string> &fields) {
    static const char kLetters[] = "sfictv";
    for (int r = 0; r < kContainerRows; ++r) {
        const int first = 6 * r + column;
        if (isBlankField(TVAL(2 * r + column / 3))) break;
        const int type = IVAL(first + 1);
        const int count = IVAL(first + 2);
        if (IVAL(first) == 0 || fields.empty()) fields.emplace_back();
        if (type < 0 || type > 5) break;
        std::string &f = fields.back();
        if (count != 0) {
            const char letter = type == 0 && count < 0 ? 'f' : kLetters[type];
            f += letter + std::to_string(std::abs(count));
        } else if (type >= 1 && type <= 3) {
            f += type == 1 ? "<F>" : type == 2 ? "<I>" : "<C>";
        } else {
            error_msg(0, "container", 0, "illegal dimension of zero specified!");
            return false;
        }
    }
    return true;
}

std::vector<const char *> c_strings(const std::vector<std::string> &v) {
    std::vector<const char *> out;
    for (const std::string &s : v) out.push_back(s.c_str());
    return out;
}

} // namespace

namespace vyr {

unitptr plain_container(const std::vector<std::string> &in, const std::vector<std::string> &out,
                        unitptr host) {
    std::vector<const char *> i = c_strings(in), o = c_strings(out);
    unitptr u = void_unit3(static_cast<int>(i.size()), i.data(), static_cast<int>(o.size()),
                           o.data(), host);
    if (!u) return nullptr;
    label(u, "CONTAINER");
    u->exec = rux_exec_container;
    return u;
}

} // namespace vyr

extern "C" {

int VyrIsContainerDef(RuxIconDef_ *def) { return def && def->create == _fun1_container; }

unitptr _fun1_container(int, int, RuxIconDef_ *, unitptr host) {
    std::vector<std::string> in, out;
    if (!side_fields(0, in) || !side_fields(3, out)) return nullptr;
    if (!IVAL(kKindEntry)) return vyr::plain_container(in, out, host);
    std::vector<const char *> i = c_strings(in), o = c_strings(out);
    return thread_box(static_cast<int>(i.size()), i.data(), static_cast<int>(o.size()), o.data(),
                      host);
}

int _fun2_container(int, int, RuxIconDef_ *, unitptr) {
    vyr_set_iconlabel(TVAL(0));
    return 1;
}

unitptr _fun1_void_unit(int, int, RuxIconDef_ *, unitptr) {
    int inputs[kVoidRows + 1] = {0}, outputs[kVoidRows + 1] = {0};
    for (int side = 0; side < 2; ++side) {
        int *list = side == 0 ? inputs : outputs;
        for (int r = 0; r < kVoidRows && !isBlankField(TVAL(2 * r + side)); ++r)
            list[++list[0]] = IVAL(2 * r + side);
    }
    unitptr u = void_unit1(inputs, outputs, ROOT);
    if (u) u->exec = rux_exec_void_unit;
    return u;
}

int _fun2_void_unit(int, int, RuxIconDef_ *, unitptr) {
    vyr_set_iconlabel(TVAL(0));
    return 1;
}

} // extern "C"

/* Icon forms of the control and routing units: break, return, no_op, while_idle, var_info, if_op, the loops, mergers, splitters, switches and the ctrl operator.
 *
 * Each creation form records its code template before, or whether or not,
 * its constructor succeeds (only switch_op without labels records nothing);
 * the placeholders "$n", "#n" and "@n" stand for the dialog's entries, so
 * generated code takes the values the dialog holds then. Configuration forms
 * that have nothing to apply return 1. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/c_literal.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"

namespace {

constexpr int kRouterRows = 17;           /* dimension rows of a merger or splitter */
constexpr int kPackedEntry = 17;          /* its unpacked|packed button             */
constexpr char kLabelBreaks[] = " ,\t\n"; /* what separates case labels             */

/* The loop option of the mode buttons from first on (exec+adapt, adapt1,
 * adapt2); the last set button wins. */
std::string loop_mode(int first) {
    std::string options;
    if (IVAL(first)) options = "%a";
    if (IVAL(first + 1)) options = "%A";
    if (IVAL(first + 2)) options = "%p";
    return options;
}

/* Merger and splitter: the descriptor {+-n, d1, ..., dn} from the rows up
 * to the first blank one, and the template that rebuilds it from the
 * dialog's values. */
unitptr make_router(const char *constructor, unitptr (*make)(int *, unitptr), unitptr host) {
    std::vector<int> desc{0};
    for (int i = 0; i < kRouterRows && !isBlankField(TVAL(i)); ++i) desc.push_back(IVAL(i));
    const int n = static_cast<int>(desc.size()) - 1;
    desc[0] = IVAL(kPackedEntry) == 1 ? -n : n;
    SRCLINE("{  int aiDesc[]={%d", desc[0]);
    for (int i = 0; i < n; ++i) SRCLINE(",$%d", i);
    SRCLINE("};\n");
    SRCLINE("   $ = %s(aiDesc,@);\n}\n", constructor);
    return make(desc.data(), host);
}

/* A counted mode list as the template's initialiser: "{k,m1,...}". */
void record_modes(const char *head, const int *modes) {
    const int k = modes ? modes[0] : 0;
    SRCLINE(head, k + 1, k);
    for (int i = 1; i <= k; ++i) SRCLINE(",%d", modes[i]);
}

/* Both switches: the selected block goes into the index pin. */
int select_block(unitptr unit) {
    if (IsLegalEps(unit, 0)) {
        pin *p = unit->inp[unit->ninp - 2]->p[0];
        if (p && p->adr) *static_cast<float *>(p->adr) = static_cast<float>(IVAL(0));
    }
    SRCLINE("EPS_in($,0)=$0;\n");
    return 1;
}

} // namespace

extern "C" {

unitptr _fun1_break_unit(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(@);\n");
    return break_unit(host);
}

unitptr _fun1_return_unit(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(@);\n");
    return return_unit(host);
}

unitptr _fun1_no_op(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #($0,@);\n");
    return no_op(IVAL(0), host);
}

unitptr _fun1_while_idle(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #($0,#1,$2,NULL,@);\n");
    return while_idle(IVAL(0), FVAL(1), IVAL(2), nullptr, host);
}

unitptr _fun1_var_info(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #(@0,$0,NULL,@);\n");
    return var_info(TVAL(0), IVAL(0), nullptr, host);
}

unitptr _fun1_if_op(int, int, RuxIconDef_ *, unitptr host) {
    SRCLINE("$ = #($0,@1,@);\n");
    return if_op(IVAL(0), TVAL(1), host);
}

/* The Further options text of for_op and virtual_for_op is not read. */
unitptr _fun1_for_op(int, int, RuxIconDef_ *, unitptr host) {
    const std::string options = loop_mode(3);
    SRCLINE("$ = #($0,$1,\"%s\",@);\n", options.c_str());
    unitptr u = for_op(IVAL(0), static_cast<float>(IVAL(1)), options.c_str(), host);
    INFO_FOR_INP(0, "index limit for iterations");
    INFO_FOR_OUT(0, "iteration count");
    return u;
}

unitptr _fun1_virtual_for_op(int, int, RuxIconDef_ *, unitptr host) {
    const std::string options = loop_mode(4);
    SRCLINE("$ = #($0,$1,$2,\"%s\",@);\n", options.c_str());
    return virtual_for_op(IVAL(0), IVAL(1), static_cast<float>(IVAL(2)), options.c_str(), host);
}

unitptr _fun1_for_loop(int, int, RuxIconDef_ *, unitptr host) {
    std::string options = loop_mode(3);
    if (IVAL(6) == 1) options += "%o"; /* always|once */
    const char *further = TVAL(2);
    if (further && std::strstr(further, "%v")) options += "%v";
    SRCLINE("$ = #($0,$1,\"%s\",@);\n", options.c_str());
    return for_loop(IVAL(0), static_cast<float>(IVAL(1)), options.c_str(), host);
}

int _fun2_for_loop(int, int, RuxIconDef_ *, unitptr unit) {
    if (IVAL(0)) ctrl_unit(RESET, unit);
    return 1;
}

unitptr _fun1_merger(int, int, RuxIconDef_ *, unitptr host) {
    return make_router("merger1", merger1, host);
}

unitptr _fun1_splitter(int, int, RuxIconDef_ *, unitptr) {
    return make_router("splitter1", splitter1, ROOT);
}

unitptr _fun1_switch_input(int, int, RuxIconDef_ *, unitptr) {
    SRCLINE("$ = #($0,$1,@);\n");
    return switch_input(IVAL(0), IVAL(1), ROOT);
}

unitptr _fun1_switch_output(int, int, RuxIconDef_ *, unitptr) {
    SRCLINE("$ = #($0,$1,@);\n");
    return switch_output(IVAL(0), IVAL(1), ROOT);
}

int _fun2_switch_input(int, int, RuxIconDef_ *, unitptr unit) { return select_block(unit); }
int _fun2_switch_output(int, int, RuxIconDef_ *, unitptr unit) { return select_block(unit); }

unitptr _fun1_switch_op(int, int, RuxIconDef_ *, unitptr) {
    const char *text = TVAL(0);
    std::vector<std::string> labels;
    for (const char *p = text ? text : ""; *p;) {
        p += std::strspn(p, kLabelBreaks);
        const size_t len = std::strcspn(p, kLabelBreaks);
        if (len) labels.emplace_back(p, len);
        p += len;
    }
    if (labels.empty()) return nullptr;
    int count = static_cast<int>(labels.size());
    if (IVAL(0) == 1) count = -count; /* no additional default operand */
    SRCLINE("{  const char *apcCaseLabels[] = {\n       ");
    for (size_t i = 0; i < labels.size(); ++i) {
        char *literal = VyrCStringLiteral(labels[i].c_str());
        SRCLINE(i + 1 < labels.size() ? "\"%s\"," : "\"%s\"\n                           };\n",
                literal ? literal : "");
        std::free(literal);
    }
    SRCLINE("   $ = #(%d,apcCaseLabels,@);\n", count);
    SRCLINE("}\n");
    std::vector<const char *> pointers;
    for (const std::string &l : labels) pointers.push_back(l.c_str());
    return switch_op(count, pointers.data(), ROOT);
}

unitptr _fun1_ctrl_op(int, int, RuxIconDef_ *, unitptr host) {
    const char *triggers_text = TVAL(2);
    int *triggers = piMakeModeArray(isBlankField(triggers_text) ? nullptr : triggers_text);
    const char *responses_text = TVAL(3);
    int *responses = piMakeModeArray(responses_text ? responses_text : "");
    unitptr u = ctrl_op(IVAL(0), IVAL(1), triggers, responses, host);
    /* after the call: the constructor puts EXEC and ADAPT first */
    record_modes("{ static int piTriggers[%d] = {%d", triggers);
    record_modes("};\n  static int piResponses[%d] = {%d", responses);
    SRCLINE("};\n   $ = #($0,$1,piTriggers,piResponses,@);\n}\n");
    std::free(triggers);
    std::free(responses);
    return u;
}

int _fun2_break_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_return_unit(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_no_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_while_idle(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_var_info(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_if_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_for_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_virtual_for_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_merger(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_splitter(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_switch_op(int, int, RuxIconDef_ *, unitptr) { return 1; }
int _fun2_ctrl_op(int, int, RuxIconDef_ *, unitptr) { return 1; }

} // extern "C"

/* Icon forms of the scripted unit: the prog_unit made from its program text and interface rows, its configuration, and the information texts of its pins and methods.
 *
 * The template keeps the program text as adjacent C literals, one per
 * line, each line with its line break, escaped so that the generated
 * program holds the text byte for byte and template expansion never reads
 * a "$", "@" or "#" of the program as a placeholder. */
#include <cstdio>
#include <string>

#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icon_forms/icon_info.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "icon_forms/screen_forms.h"

namespace {

constexpr char kErrorMark = 14; /* the initial token that puts the text cursor at an error */

/* The program text as template lines: "{ char *pcProgText = ", one literal
 * per line, the last closing the declaration. */
void record_program(const std::string &text) {
    SRCLINE("{ char *pcProgText = \n");
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            SRCLINE("   \"%s\";\n", vyr::literal(text.substr(start).c_str()).c_str());
            break;
        }
        SRCLINE("   \"%s\"\n", vyr::literal(text.substr(start, end - start + 1).c_str()).c_str());
        start = end + 1;
    }
}

} // namespace

extern "C" {

unitptr _fun1_prog_unit(int, int, RuxIconDef_ *, unitptr host) {
    static const char kinds[] = "io.[].";
    char code[5] = "....";
    for (int k = 0; k < 4; ++k) {
        const int kind = IVAL(3 * k), type = IVAL(3 * k + 2);
        if (kind >= 0 && kind <= 2 && type >= 0 && type <= 1) code[k] = kinds[kind + 3 * type];
    }
    std::string text = TVAL(0) ? TVAL(0) : "";
    unitptr unit = prog_unit(IVAL(1), IVAL(4), IVAL(7), IVAL(10), code, text.data(), host);
    if (unit) {
        record_program(TVAL(0) ? TVAL(0) : "");
        SRCLINE("   $ = #($1,$4,$7,$10,\"%s\",pcProgText,@);\n}\n", code);
    }
    if (rux_prog_errors()) {
        VyrNoteUntranslatedScript();
        char token[32];
        std::snprintf(token, sizeof token, "%c%d", kErrorMark, prog_error_position());
        rux_set_initial_token(token, 1);
        vyr_request_retry();
    } else if (rux_is_prog_unit(unit)) {
        SetInfoTextsForProgUnit(unit);
    }
    return unit;
}

int _fun2_prog_unit(int, int, RuxIconDef_ *, unitptr unit) {
    vyr_set_iconlabel(isBlankField(TVAL(0)) ? "prog_unit" : TVAL(0));
    if (unit && IVAL(0)) ctrl_unit(INIT, unit);
    if (unit && IVAL(1)) ctrl_unit(RESET, unit);
    return 1;
}

void SetInfoTextsForProgUnit(unitptr unit) {
    prog_data *prog = rux_prog_data_of(unit);
    const int n = prog ? num_prog_methods_of(prog) : 0;
    for (int m = 0; m < n && prog->methods; ++m) {
        const prog_method_t *method = prog->methods[m];
        if (!method) continue;
        if (m > 0) SET_INFO_FOR_METHOD(method->name);
        for (int i = 0; method->input_field_text && i < method->n_input_fields; ++i)
            if (method->input_field_text[i] && *method->input_field_text[i])
                INFO_FOR_INP(i, "%s", method->input_field_text[i]);
        for (int i = 0; method->output_field_text && i < method->n_output_fields; ++i)
            if (method->output_field_text[i] && *method->output_field_text[i])
                INFO_FOR_OUT(i, "%s", method->output_field_text[i]);
    }
}

} // extern "C"

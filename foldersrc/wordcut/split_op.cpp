/* The folder "wordcut": the operator unit split_op, which cuts its input text into words and runs its operand once per word, and the folder's exports. */
#include <string.h>

#include <string>

#include "icon_forms/form_values.h"
#include "vyr_icondefs.h"

namespace {

const char kRoutine[] = "split_op";
/* The characters that end a word; runs of them count as one. */
const char kSeparators[] = " \n\".,;:!`(){}[]-\r*/+@?";
const int kTextCapacity = 20;

/* Runs the unit's operands (the units after it in its host's queue), stopping
 * at a negative result. */
void run_operands(unitptr u) {
    unitptr op = u->succ;
    for (int k = 0; k < u->nops && op; ++k, op = op->succ)
        if (exec_unit(op) < 0) break;
}

int exec_split_op(unitptr u) {
    const char *input = static_cast<const char *>(u->inp[0]->p[0]->adr);
    /* the split cuts a private copy: the text belongs to the input's writer */
    std::string text = input ? input : "";
    char *rest = nullptr;
    /* the text up to the first blank is not a word of its own */
    if (strtok_r(text.data(), " ", &rest)) {
        while (const char *word = strtok_r(nullptr, kSeparators, &rest)) {
            RuxOutStrCpy(u, 0, 0, word);
            run_operands(u);
        }
    }
    /* the host's own pass through the queue must not run the operands again */
    unitptr op = u->succ;
    for (int k = 0; k < u->nops && op; ++k, op = op->succ) op->flags |= UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    return 0;
}

} // namespace

extern "C" {

unitptr split_op(unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kRoutine, 1, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(RUX_INP, RUX_STRING, kTextCapacity, RUX_INP, RUX_STRING, kTextCapacity,
                               RUX_OUT, RUX_STRING, kTextCapacity, RUX_HOST, host);
    if (!u) {
        error_msg(30, kRoutine, 0, nullptr);
        return nullptr;
    }
    u->nops = 1;
    u->exec = exec_split_op;
    u->remove = DELETE_DEFAULT;
    label(u, kRoutine);
    return u;
}

unitptr _fun1_split_op(int, int, RuxIconDef_ *, unitptr host) {
    if (SRCLINE) SRCLINE("$ = #(@);\n");
    return split_op(host);
}

/* The delimiter entry goes to the second input; the split itself keeps to
 * its fixed separators. */
int _fun2_split_op(int, int, RuxIconDef_ *, unitptr u) {
    const char *delimiters = TVAL(0);
    RuxInpStrCpy(u, 1, 0, delimiters ? delimiters : "");
    return 1;
}

RuxIconDef_ ICONDEF_split_op = {
    nullptr, _fun1_split_op, _fun2_split_op,
    " unit split_op - split_op text string into substrings%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ",
    "Delimiter: %{ .;:,\n!?\"`%}%32t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ",
    "split_op", "", nullptr};

VyrIconEntry_ gasIconsOfFolder_wordcut[] = {
    {"wordcut", "split_op", &ICONDEF_split_op, 0, nullptr},
    {"", "", nullptr, 0, nullptr},
};

VyrFolderExport_ gsFolder_wordcut = {0, "wordcut", gasIconsOfFolder_wordcut};
/* The editor and library versions the folder was built for. */
const char *Vyr_V_of_wordcut[2] = {RUX_VERSION_TEXT " wordcut", RUX_VERSION_TEXT " wordcut"};

} // extern "C"

/* The current program: its variable tables, function, function-pointer slots and error variables. */
#include <cstdlib>

#include "progexec/package_call_internal.h"

prog_data *gpProgData = nullptr;
prog_instruction *gpInstructionBase = nullptr;
static_var_t *gpStatic = nullptr;
symbol_t *gpGlobal = nullptr;
float **gppfStaticVar = nullptr;
float ***gpppfStaticVar = nullptr;
int *gpiStaticDim = nullptr;
int **gppiStaticDim = nullptr;
int *gpiStaticType = nullptr;
function_t *gpCurrentFunction = nullptr;
int *gpiAutoDim = nullptr;
int *gpiAutoType = nullptr;
float **gppfAutoVar = nullptr;
int *gpiCurrentIndexShift = nullptr;
int *gpiFunctionForFunPtrId = nullptr;
int *gpiClassIndexForFunPtrId = nullptr;

namespace {
/* Names of the function-pointer slots, used while a program is compiled. */
char *gpcFunPtrIdent[PROG_FUN_PTR_SLOTS];
int giNumFunPtrsUsed = 0;
} // namespace

void set_static_var_pointers(prog_data *prog) {
    gpProgData = prog;
    static_var_t *s = prog != nullptr ? prog->statics : nullptr;
    gpStatic = s;
    gpGlobal = s != nullptr ? s->names : nullptr;
    gppfStaticVar = s != nullptr ? s->adr : nullptr;
    gpppfStaticVar = s != nullptr ? s->adr_loc : nullptr;
    gpiStaticDim = s != nullptr ? s->dim : nullptr;
    gppiStaticDim = s != nullptr ? s->dim_loc : nullptr;
    gpiStaticType = s != nullptr ? s->type : nullptr;
    set_fun_ptr_access(prog);
}

void set_current_function(function_t *function) {
    gpCurrentFunction = function;
    gpiAutoDim = function != nullptr ? function->dims : nullptr;
    gpiAutoType = function != nullptr ? function->types : nullptr;
}

void set_fun_ptr_access(prog_data *prog) {
    gpiFunctionForFunPtrId = prog != nullptr ? prog->fun_ptr_function : nullptr;
    gpiClassIndexForFunPtrId = prog != nullptr ? prog->fun_ptr_class : nullptr;
}

void init_fun_ptr_access(void) {
    for (int i = 0; i < giNumFunPtrsUsed; ++i) {
        free(gpcFunPtrIdent[i]);
        gpcFunPtrIdent[i] = nullptr;
    }
    giNumFunPtrsUsed = 0;
}

/* A name keeps its slot for the same function; the overloads of a package
 * name, given with their type lists, take a slot each (one slot for both
 * would call the last one for every use). */
int new_fun_ptr_id(const char *name, int function_id, int class_index) {
    (void)class_index; /* stored when the pointer is handed over */
    if (name == nullptr || gpiFunctionForFunPtrId == nullptr) return -1;
    for (int i = 0; i < giNumFunPtrsUsed; ++i)
        if (strcmp(gpcFunPtrIdent[i], name) == 0 && gpiFunctionForFunPtrId[i] == function_id)
            return i;
    if (giNumFunPtrsUsed >= PROG_FUN_PTR_SLOTS) return -1;
    char *copy = rux_strdup(name);
    if (copy == nullptr) return -1;
    const int slot = giNumFunPtrsUsed++;
    gpcFunPtrIdent[slot] = copy;
    gpiFunctionForFunPtrId[slot] = function_id;
    return slot;
}

void SetFunPtrClassIndex(int slot, int class_index) {
    if (gpiClassIndexForFunPtrId != nullptr && slot >= 0 && slot < PROG_FUN_PTR_SLOTS)
        gpiClassIndexForFunPtrId[slot] = class_index;
}

int FunctionIdFromFunPtrId(int slot) {
    if (gpiFunctionForFunPtrId == nullptr || slot < 0 || slot >= PROG_FUN_PTR_SLOTS) return 0;
    return gpiFunctionForFunPtrId[slot];
}

int ClassIndexFromFunPtrId(int slot) {
    if (gpiClassIndexForFunPtrId == nullptr || slot < 0 || slot >= PROG_FUN_PTR_SLOTS) return 0;
    return gpiClassIndexForFunPtrId[slot];
}

/* ---- the error variables errtype and errtext ---- */

namespace {

bool has_error_variables() {
    /* errtext is the static just below errtype */
    return gpProgData != nullptr && gpProgData->errtype_index < 0 && gpStatic != nullptr &&
           1 - gpProgData->errtype_index <= gpStatic->n;
}

/* Gives the char-array variable v an owned block holding text. */
void set_text_variable(int v, const char *text) {
    const size_t n = strlen(text) + 1;
    float **slot = gpppfStaticVar[v];
    void *old = (gpiStaticType[v] & VAR_OWNS_DATA) != 0 ? *slot : nullptr;
    char *block = static_cast<char *>(realloc(old, n));
    if (block == nullptr) return;
    memcpy(block, text, n);
    *slot = reinterpret_cast<float *>(block);
    *gppiStaticDim[v] = static_cast<int>(n);
    gpiStaticType[v] |= VAR_OWNS_DATA;
}

const char *text_variable(int v) {
    const char *text = reinterpret_cast<const char *>(*gpppfStaticVar[v]);
    return text != nullptr ? text : "";
}

} // namespace

void rux_set_prog_error(const char *type, const char *text) {
    if (type == nullptr || !has_error_variables()) return;
    const int v = gpProgData->errtype_index;
    set_text_variable(v, type);
    set_text_variable(v - 1, text != nullptr ? text : "--- no error message provided ---");
}

const char *rux_prog_errtype(void) {
    return has_error_variables() ? text_variable(gpProgData->errtype_index) : "";
}

const char *rux_prog_errtext(void) {
    return has_error_variables() ? text_variable(gpProgData->errtype_index - 1) : "";
}

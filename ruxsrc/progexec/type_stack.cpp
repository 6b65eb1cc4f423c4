/* The expression type stack, the integer-division pass and the typing of constant expressions.
 *
 * The compiler generates float arithmetic throughout; after generation it
 * walks the instructions with a stack that mirrors the value stack, one entry
 * per value (int, float or unknown), to find divisions of two ints and the
 * type of constant expressions. The stack is a vector that grows with the
 * expression: an index below the base reads as unknown and is never written,
 * so a malformed sequence cannot make a walk write outside it. */
#include <cstdio>
#include <cstring>
#include <vector>

#include "progexec/prog_kinds.h"
#include "progexec/type_stack.h"

namespace {

/* What one kind does to the type stack. */
enum class Effect : unsigned char {
    Illegal,      /* no rule: the kind must not reach a walk          */
    None,         /* leaves the stack as it is                        */
    Pop,          /* removes the top entry                            */
    TopInt,       /* the top entry becomes int                        */
    TopFloat,     /* the top entry becomes float                      */
    Dup,          /* pushes a copy of the top                         */
    PopTopFloat,  /* pop, then the top becomes float                  */
    PopArith,     /* pop, then int when both operands were int        */
    PushFloat,    /* pushes a float                                   */
    PopTopInt,    /* pop, then the top becomes int                    */
    PushInt,      /* pushes an int                                    */
    Call,         /* script function call: its arguments and result   */
    Printf,       /* printf, sprintf: one entry per signature code    */
    PushIntTwice, /* pushes two ints                                  */
};

struct Rule {
    int first, last;
    Effect effect;
};

/* The effects by ranges of kinds; kinds not listed have no rule. */
constexpr Rule kRules[] = {
    {0, 2, Effect::None},          {9, 12, Effect::None},         {19, 19, Effect::None},
    {52, 52, Effect::None},        {57, 57, Effect::None},        {60, 63, Effect::None},
    {70, 70, Effect::None},        {85, 85, Effect::None},        {110, 124, Effect::None},
    {129, 129, Effect::None},      {138, 138, Effect::None},      {144, 151, Effect::None},
    {153, 178, Effect::None},      {199, 200, Effect::None},      {211, 211, Effect::None},
    {240, 241, Effect::None},      {248, 249, Effect::None},      {254, 276, Effect::None},
    {278, 282, Effect::None},      {287, 290, Effect::None},      {294, 296, Effect::None},
    {299, 314, Effect::None},

    {3, 3, Effect::Pop},           {7, 7, Effect::Pop},           {140, 143, Effect::Pop},
    {250, 253, Effect::Pop},       {293, 293, Effect::Pop},

    {4, 5, Effect::TopInt},        {47, 47, Effect::TopInt},      {89, 89, Effect::TopInt},
    {134, 134, Effect::TopInt},    {136, 137, Effect::TopInt},    {187, 190, Effect::TopInt},
    {195, 195, Effect::TopInt},    {198, 198, Effect::TopInt},    {201, 204, Effect::TopInt},
    {212, 215, Effect::TopInt},    {218, 219, Effect::TopInt},    {228, 231, Effect::TopInt},
    {236, 236, Effect::TopInt},    {239, 239, Effect::TopInt},    {242, 245, Effect::TopInt},
    {285, 286, Effect::TopInt},    {291, 292, Effect::TopInt},

    {6, 6, Effect::TopFloat},      {13, 16, Effect::TopFloat},    {25, 28, Effect::TopFloat},
    {53, 53, Effect::TopFloat},    {56, 56, Effect::TopFloat},    {64, 67, Effect::TopFloat},
    {71, 73, Effect::TopFloat},    {77, 84, Effect::TopFloat},    {86, 88, Effect::TopFloat},
    {90, 92, Effect::TopFloat},    {94, 96, Effect::TopFloat},    {98, 100, Effect::TopFloat},
    {102, 104, Effect::TopFloat},  {106, 106, Effect::TopFloat},  {130, 133, Effect::TopFloat},
    {135, 135, Effect::TopFloat},  {283, 284, Effect::TopFloat},

    {8, 8, Effect::Dup},

    {17, 18, Effect::PopTopFloat}, {24, 24, Effect::PopTopFloat}, {54, 55, Effect::PopTopFloat},
    {68, 69, Effect::PopTopFloat},

    {20, 23, Effect::PopArith},    {37, 37, Effect::PopArith},

    {29, 36, Effect::PushFloat},   {39, 39, Effect::PushFloat},   {50, 51, Effect::PushFloat},
    {59, 59, Effect::PushFloat},   {152, 152, Effect::PushFloat},

    {38, 38, Effect::PopTopInt},   {41, 46, Effect::PopTopInt},   {48, 49, Effect::PopTopInt},
    {191, 192, Effect::PopTopInt}, {196, 197, Effect::PopTopInt}, {205, 206, Effect::PopTopInt},
    {216, 216, Effect::PopTopInt}, {232, 233, Effect::PopTopInt}, {237, 238, Effect::PopTopInt},
    {246, 247, Effect::PopTopInt},

    {40, 40, Effect::PushInt},     {107, 109, Effect::PushInt},   {179, 186, Effect::PushInt},
    {210, 210, Effect::PushInt},   {220, 227, Effect::PushInt},   {277, 277, Effect::PushInt},
    {297, 298, Effect::PushInt},

    {128, 128, Effect::Call},      {207, 208, Effect::Printf},    {315, 315, Effect::PushIntTwice},
};

struct EffectTable {
    Effect of[OP_KIND_COUNT] = {};
    constexpr EffectTable() {
        for (const Rule &r : kRules)
            for (int k = r.first; k <= r.last; ++k) of[k] = r.effect;
    }
};
constexpr EffectTable kEffects;

/* Above this many entries the walk keeps no entries: no expression that the
 * value stack can hold comes near it. */
constexpr int kMaxEntries = 1 << 16;

std::vector<signed char> gTypeStack;

void set_entry(int i, int type) {
    if (i < 0 || i >= kMaxEntries) return;
    if (static_cast<size_t>(i) >= gTypeStack.size()) gTypeStack.resize(static_cast<size_t>(i) + 1);
    gTypeStack[static_cast<size_t>(i)] = static_cast<signed char>(type);
}

int push(int top, int type) {
    set_entry(top + 1, type);
    return top + 1;
}

/* The rule of a package call with n arguments given. */
int package_call(int top, int n, const function_def_t *def) {
    if (def == nullptr) return top - n;
    const long d = def->n_args;
    long t = top - d;
    const char *codes = def->codes;
    const size_t length = codes != nullptr ? strlen(codes) : 0;
    const char last = length > 0 ? codes[length - 1] : '\0';
    if (last == '+' || last == '-' || last == '!' || last == ':') {
        t -= 2 * (n + 1 - d) - 1;
    } else if (last == '"' || last == '#' || (last >= 'A' && last <= 'Z')) {
        t -= 3 * (n - (d - 1)) - 1;
    } else if (n < d) {
        t += d - n;
    }
    t -= def->n_array_args + 2L * def->n_class_args;
    if (t < -kMaxEntries) t = -kMaxEntries;
    if (t > kMaxEntries) t = kMaxEntries;
    const int result = static_cast<int>(t);
    if (def->result_type == PKG_T_FLOAT) return push(result, progexec::kTypeFloat);
    if (def->result_type == PKG_T_INT) return push(result, progexec::kTypeInt);
    return result;
}

/* The call of script function b: its arguments go, its result comes. */
int function_call(int top, const prog_instruction *ins) {
    const prog_data *prog = gpProgData;
    const intptr_t index = ins->b.i;
    if (prog == nullptr || prog->functions == nullptr || index < 0 || index >= prog->n_functions ||
        prog->functions[index] == nullptr)
        return top;
    const function_t *f = prog->functions[index];
    top -= f->n_params + f->n_array_params;
    if (f->kind == PROG_FUN_FLOAT) return push(top, progexec::kTypeFloat);
    if (f->kind == PROG_FUN_INT) return push(top, progexec::kTypeInt);
    return top;
}

} // namespace

namespace progexec {

int type_stack_reset() {
    gTypeStack.assign(1, kTypeUnknown);
    return 0;
}

int type_stack_entry(int i) {
    if (i < 0 || static_cast<size_t>(i) >= gTypeStack.size()) return kTypeUnknown;
    return gTypeStack[static_cast<size_t>(i)];
}

int update_type_stack(int top, const prog_instruction *ins) {
    const int kind = ins->kind;
    if (kind >= OP_PACKAGE_CALL)
        return package_call(top, kind - OP_PACKAGE_CALL,
                            static_cast<const function_def_t *>(ins->b.p));
    const Effect effect = kind >= 0 && kind < OP_KIND_COUNT ? kEffects.of[kind] : Effect::Illegal;
    switch (effect) {
        case Effect::Illegal:
            fprintf(stderr, "ERROR: illegal instruction #%d\n", kind);
            fprintf(stderr, "(maybe update_type_stack called after optimizer!)\n");
            return top;
        case Effect::None:
            return top;
        case Effect::Pop:
            return top - 1;
        case Effect::TopInt:
            set_entry(top, kTypeInt);
            return top;
        case Effect::TopFloat:
            set_entry(top, kTypeFloat);
            return top;
        case Effect::Dup:
            return push(top, type_stack_entry(top));
        case Effect::PopTopFloat:
            set_entry(top - 1, kTypeFloat);
            return top - 1;
        case Effect::PopArith: {
            const bool ints =
                type_stack_entry(top) == kTypeInt && type_stack_entry(top - 1) == kTypeInt;
            set_entry(top - 1, ints ? kTypeInt : kTypeFloat);
            return top - 1;
        }
        case Effect::PushFloat:
            return push(top, kTypeFloat);
        case Effect::PopTopInt:
            set_entry(top - 1, kTypeInt);
            return top - 1;
        case Effect::PushInt:
            return push(top, kTypeInt);
        case Effect::Call:
            return function_call(top, ins);
        case Effect::Printf:
            top -= ins->b.s != nullptr ? static_cast<int>(strnlen(ins->b.s, kMaxEntries)) : 0;
            return push(top, kTypeInt);
        case Effect::PushIntTwice:
            return push(push(top, kTypeInt), kTypeInt);
    }
    return top;
}

} // namespace progexec

extern "C" {

void rux_enforce_type_correct_rounding(prog_instruction *instructions) {
    if (instructions == nullptr) return;
    int top = progexec::type_stack_reset();
    for (prog_instruction *ins = instructions; ins->kind != OP_END; ++ins) {
        if (ins->kind == OP_DIV1 && progexec::type_stack_entry(top) == progexec::kTypeInt &&
            progexec::type_stack_entry(top - 1) == progexec::kTypeInt)
            ins->kind = OP_DIV1_INT;
        top = progexec::update_type_stack(top, ins);
    }
}

int rux_type_of_expr(prog_instruction *instructions) {
    int top = progexec::type_stack_reset();
    for (prog_instruction *ins = instructions; ins != nullptr && ins->kind != OP_END; ++ins)
        top = progexec::update_type_stack(top, ins);
    return progexec::type_stack_entry(top) == progexec::kTypeFloat ? VK_CONST_FLOAT : VK_CONST_INT;
}

} // extern "C"

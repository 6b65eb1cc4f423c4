/* Variable references as lvalues (a store is written last) and as values (the store turned into its load), increments and postfix placeholders.
 *
 * A reference is always compiled as the target of an assignment first; a
 * caller that wants its value turns the store just written into the matching
 * load. Postfix increments of scalars are written as placeholders behind the
 * load and moved behind the statement that used the value. */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"

namespace {

/* Each store family: store, load, +=, -=, *=, /=, ++ and -- as stores, ++ and
 * -- after the load (postfix), ++ and -- before it (prefix). The scalar
 * families have no element increments: their postfix forms are placeholders. */
const StoreFamily kFamilies[] = {
    {OP_STOR, OP_LOAD, OP_ADDE, OP_SUBE, OP_MULE, OP_DIVE, -1, -1, OP_INC_POSTFIX, OP_DEC_POSTFIX,
     OP_INC, OP_DEC},
    {OP_STOR_INT, OP_LOAD_INT, OP_ADDE_INT, OP_SUBE_INT, OP_MULE_INT, OP_DIVE_INT, -1, -1,
     OP_INC_INT_POSTFIX, OP_DEC_INT_POSTFIX, OP_INC_INT, OP_DEC_INT},
    {OP_STORI, OP_LOADI, OP_ADDEI, OP_SUBEI, OP_MULEI, OP_DIVEI, OP_STINCI, OP_STDECI, OP_LDINCI,
     OP_LDDECI, OP_INCLDI, OP_DECLDI},
    {OP_STORI1, OP_LOADI1, OP_ADDEI1, OP_SUBEI1, OP_MULEI1, OP_DIVEI1, OP_STINCI1, OP_STDECI1,
     OP_LDINCI1, OP_LDDECI1, OP_INCLDI1, OP_DECLDI1},
    {OP_STORI_BYTE, OP_LOADI_BYTE, OP_ADDEI_BYTE, OP_SUBEI_BYTE, OP_MULEI_BYTE, OP_DIVEI_BYTE,
     OP_STINCI_BYTE, OP_STDECI_BYTE, OP_LDINCI_BYTE, OP_LDDECI_BYTE, OP_INCLDI_BYTE,
     OP_DECLDI_BYTE},
    {OP_STORI1_BYTE, OP_LOADI1_BYTE, OP_ADDEI1_BYTE, OP_SUBEI1_BYTE, OP_MULEI1_BYTE, OP_DIVEI1_BYTE,
     OP_STINCI1_BYTE, OP_STDECI1_BYTE, OP_LDINCI1_BYTE, OP_LDDECI1_BYTE, OP_INCLDI1_BYTE,
     OP_DECLDI1_BYTE},
    {OP_STORI_INT, OP_LOADI_INT, OP_ADDEI_INT, OP_SUBEI_INT, OP_MULEI_INT, OP_DIVEI_INT,
     OP_STINCI_INT, OP_STDECI_INT, OP_LDINCI_INT, OP_LDDECI_INT, OP_INCLDI_INT, OP_DECLDI_INT},
    {OP_STORI1_INT, OP_LOADI1_INT, OP_ADDEI1_INT, OP_SUBEI1_INT, OP_MULEI1_INT, OP_DIVEI1_INT,
     OP_STINCI1_INT, OP_STDECI1_INT, OP_LDINCI1_INT, OP_LDDECI1_INT, OP_INCLDI1_INT,
     OP_DECLDI1_INT},
};

// Only the plain load column is searched, so a load that already increments, or a constant record,
// gives null. CompValue relies on that to tell which values can take ++ or --.
const StoreFamily *family_of_load(int kind) {
    for (const StoreFamily &f : kFamilies)
        if (f.load == kind) return &f;
    return nullptr;
}

// The default branch stands for OP_DEC_INT_POSTFIX but would take any other kind too, so call this
// only for records that is_postfix_instruction accepts.
int postfix_increment(int kind) {
    switch (kind) {
        case OP_INC_POSTFIX:
            return OP_INC;
        case OP_DEC_POSTFIX:
            return OP_DEC;
        case OP_INC_INT_POSTFIX:
            return OP_INC_INT;
        default:
            return OP_DEC_INT;
    }
}

/* A name with at most one dot, each part a letter or "_" and then letters,
 * digits or "_". */
bool is_variable_name(const char *name) {
    // part_start is true while the current part has no character yet. "a.b1" passes; "a.b.c" fails
    // at its second dot, "a..b" because a part is empty, and "1a" because a digit may not open a
    // part. "a." and the empty name leave part_start true and fail at the end.
    int dots = 0;
    bool part_start = true;
    for (const char *c = name; *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (*c == '.') {
            if (part_start || ++dots > 1) return false;
            part_start = true;
        } else if (isalpha(u) || *c == '_' || (!part_start && isdigit(u))) {
            part_start = false;
        } else {
            return false;
        }
    }
    return !part_start;
}

// These one-letter names may be indexed with round brackets as well as square ones; see
// CompArrayEl0.
bool is_interface_name(const char *name) {
    return name[1] == '\0' && strchr("TXYZ", name[0]) != nullptr;
}

/* The index expression and its closing bracket. */
int compile_index(prog_instruction **pc, const char *close, const char *missing) {
    // CompDisj fails either with an error already reported, which giNoErrors == 0 shows, or
    // because no expression stands here. Only the second case needs a message of its own.
    if (!CompDisj(pc)) {
        if (giNoErrors == 0) return 0;
        return CompError("illegal index expression of array!");
    }
    // A ".." after the first bound makes this a range, not an element. The dots are consumed and
    // -3 is returned, which CompIndexedElement hands on as its result and CompRVal rejects. Round
    // brackets take no range.
    if (strcmp(close, "]") == 0 && accept_token("..")) return -3;
    if (!accept_token(close)) return CompError(missing);
    return 1;
}

} // namespace

// Finds a family by its plain store or by its element increments, not by +=, -=, *= or /=. The
// scalar families hold -1 for the missing increments; the kind >= 0 tests keep a kind of -1 from
// matching them.
const StoreFamily *store_family_of(int kind) {
    for (const StoreFamily &f : kFamilies)
        if (f.store == kind || (f.st_inc == kind && kind >= 0) || (f.st_dec == kind && kind >= 0))
            return &f;
    return nullptr;
}

// The load pops up in the same place as the store: OP_STORI becomes OP_LOADI, and the increment
// OP_STINCI becomes OP_LDINCI, which loads and then increments. -1 means that the record is not
// such a store and has no value form.
int load_kind_of_store(int kind) {
    for (const StoreFamily &f : kFamilies) {
        if (f.store == kind) return f.load;
        if (f.st_inc >= 0 && f.st_inc == kind) return f.ld_inc;
        if (f.st_dec >= 0 && f.st_dec == kind) return f.ld_dec;
    }
    return -1;
}

// One matching flag is enough, but a class variable is refused whatever its flags. Variable
// numbers can be negative (CompRVal0 reads static data for those), so compare the result with
// VAR_NOT_FOUND, not with zero.
int variable_with_any_of(const char *name, int flags) {
    const int v = name != nullptr ? index_of_symbol(name, gpCurrentFunction) : VAR_NOT_FOUND;
    if (v == VAR_NOT_FOUND || (var_type_of(v) & flags) == 0 ||
        (var_type_of(v) & VK_MASK) == VK_CLASS)
        return VAR_NOT_FOUND;
    return v;
}

// Expects the token behind the name to be unread, since the choice of message depends on whether
// it is "=".
int CompErrorArrayVarUse(const char *name) {
    if (next_token_is("=")) {
        return CompError(is_array_and_not_pointer(name)
                             ? "illegal attempt to assign or resize array variable!"
                             : "illegal attempt to assign pointer variable!");
    }
    return CompError(" '[' expected after array or pointer identifier!");
}

// Called with the name already read. It compiles only the index; the caller adds the store record
// afterwards. 0 without an error means that the name is no array, or that no index follows and
// must_index is 0. The token behind the name is then still to be read. -3 reports a range.
int CompArrayEl0(const char *name, int *is_parameter_out, int must_index, prog_instruction **pc) {
    int is_parameter = 0;
    if (variable_with_any_of(name, VAR_ARRAY | VAR_RESIZABLE) == VAR_NOT_FOUND) return 0;
    is_array_variable(name, &is_parameter);
    if (is_parameter_out != nullptr) *is_parameter_out = is_parameter;
    if (giAllowOnlyConstExpr != 0) return CompError("const value expected!");
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end of formula!");
    if (strcmp(token, "[") == 0) {
        CompCheckClass(name, pc);
        return compile_index(pc, "]", " ']' expected!");
    }
    // For these names X(2) is compiled like X[2].
    if (is_interface_name(name)) {
        if (strcmp(token, "(") == 0) return compile_index(pc, ")", "')' expected!");
        unget_token();
        return must_index ? CompError(" '[' or '(' expected!") : 0;
    }
    // The token must go back before CompErrorArrayVarUse, which looks at it again.
    unget_token();
    return must_index ? CompErrorArrayVarUse(name) : 0;
}

// Like CompArrayEl0, but reads the name itself and puts it back if it is no array. name_out needs
// room for 100 characters, the closing zero included, and is filled even when 0 is returned.
int CompArrayEl(char *name_out, int *is_parameter_out, int must_index, prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end of formula!");
    char name[100];
    const size_t n = strnlen(token, sizeof name - 1); /* cut as a formatted copy would */
    memcpy(name, token, n);
    name[n] = '\0';
    if (name_out != nullptr) memcpy(name_out, name, n + 1);
    if (variable_with_any_of(name, VAR_ARRAY | VAR_RESIZABLE) == VAR_NOT_FOUND) {
        unget_token();
        return 0;
    }
    return CompArrayEl0(name, is_parameter_out, must_index, pc);
}

// Expects the index code to be written already and adds the store behind it. The byte flag is
// tested before the integer kind and so wins over it; parameters take the kinds with a 1 in their
// name.
int CompScalarArrayLValue(const char *name, int v, int is_parameter, prog_instruction **pc) {
    (void)name;
    const int type = var_type_of(v);
    int kind;
    if ((type & VAR_BYTES) != 0)
        kind = is_parameter ? OP_STORI1_BYTE : OP_STORI_BYTE;
    else if ((type & VK_MASK) == VK_INT)
        kind = is_parameter ? OP_STORI1_INT : OP_STORI_INT;
    else
        kind = is_parameter ? OP_STORI1 : OP_STORI;
    /* Pointers change their length at run time and foreign data may be
     * empty: their elements are checked against the length at every access. */
    const bool fixed = (type & (VAR_RESIZABLE | VAR_EXTERN)) == 0;
    // The record carries the highest valid index, so a dimension of 10 gives 9; -1 stands for a
    // length that is not fixed at compile time.
    emit_instruction(pc, kind, fixed ? var_dim_of(v) - 1 : -1, v);
    return 1;
}

// The v passed in is not used: it is looked up again from the name. kind_out is written only on
// success, so callers set it to 0 first; a nonzero kind later reaches CompRVal0 as is_constant.
int CompScalarLValue1(const char *name, int v, int *kind_out, int *flag_out,
                      prog_instruction **pc) {
    int kind = 0;
    if (flag_out != nullptr) *flag_out = 0;
    if (!definition_of_scalar_variable(name, &kind, gpCurrentFunction)) {
        if (giNoErrors == 0) return 0;
        v = index_of_symbol(name, gpCurrentFunction);
        const bool is_class = v != VAR_NOT_FOUND && (var_type_of(v) & VK_MASK) == VK_CLASS;
        return CompError(is_class ? "is class variable!" : "is array variable!");
    }
    v = index_of_symbol(name, gpCurrentFunction);
    CompCheckClass(name, pc);
    const int type = var_type_of(v) & VK_MASK;
    // An integer constant takes the integer store even if its variable type is not VK_INT.
    const bool is_int = type == VK_INT || kind == VK_CONST_INT;
    emit_instruction(pc, is_int ? OP_STOR_INT : OP_STOR, 0, v);
    if (kind_out != nullptr) *kind_out = kind;
    return 1;
}

// Returns 0 with the token put back when it cannot be a variable, so that another rule can try it.
// A token that starts with a letter but is no well-formed name is an error instead. The name is
// copied because looking at the next token may reuse the reader's slots.
int CompScalarLValue(int *kind_out, int *flag_out, prog_instruction **pc) {
    const char *token = get_token();
    if (token == nullptr) return 0;
    const std::string name = token;
    const auto first = static_cast<unsigned char>(name[0]);
    if (!isalpha(first) || is_reserved_word_or_function(name.c_str())) {
        unget_token();
        return 0;
    }
    if (next_token_is("(")) { /* a call: compiled by the call rules */
        unget_token();
        return 0;
    }
    if (!is_variable_name(name.c_str())) return CompError("illegal variable name!");
    int v = VAR_NOT_FOUND;
    if (giAllowOnlyConstExpr != 0 && adr_of_const_variable(name.c_str(), &v) < 0)
        return CompError("const value expected!");
    return CompScalarLValue1(name.c_str(), index_of_symbol(name.c_str(), gpCurrentFunction),
                             kind_out, flag_out, pc);
}

// Tries a member of a class array first, then a plain array element. For a plain element
// result_out is 0 and the last record written is a store, which the caller may keep or turn into a
// load. A result of -3 means that a range was found and no store was written.
int CompIndexedElement(prog_instruction **pc, int *kind_out, int *flag_out, int *result_out,
                       int *lvalue_out, char *element_out) {
    (void)flag_out;
    if (kind_out != nullptr) *kind_out = 0;
    if (lvalue_out != nullptr) *lvalue_out = 0;
    if (element_out != nullptr) element_out[0] = '\0';
    int result = 0, lvalue = 0;
    if (CompMemberOfClassArrayEl(pc, &result, &lvalue)) {
        if (result_out != nullptr) *result_out = result;
        if (lvalue_out != nullptr) *lvalue_out = lvalue;
        return giNoErrors;
    }
    // Without this test a failed class member would be parsed a second time as a plain array.
    if (giNoErrors == 0) return 0;
    char name[100];
    int is_parameter = 0;
    const int indexed = CompArrayEl(name, &is_parameter, 1, pc);
    if (indexed == 0) return 0;
    if (indexed == -3) {
        if (result_out != nullptr) *result_out = -3;
        return 1;
    }
    CompScalarArrayLValue(name, index_of_symbol(name, gpCurrentFunction), is_parameter, pc);
    if (result_out != nullptr) *result_out = 0;
    if (lvalue_out != nullptr) *lvalue_out = 1;
    return 1;
}

// The indexed form has to come first, as the scalar rule reports an array name as an error. For a
// scalar the result stays 0, which CompRVal reads as a store still to be converted.
int CompLValOrRVal(int *kind_out, int *flag_out, int *result_out, prog_instruction **pc) {
    int lvalue = 0;
    char element[100];
    if (result_out != nullptr) *result_out = 0;
    if (CompIndexedElement(pc, kind_out, flag_out, result_out, &lvalue, element)) return 1;
    if (giNoErrors == 0) return 0;
    return CompScalarLValue(kind_out, flag_out, pc);
}

// Works on the record just before *pc, which must be the store of the reference; nothing may be
// written between the two steps.
int CompRVal0(prog_instruction **pc, int is_constant) {
    prog_instruction *last = *pc - 1;
    if (is_constant != 0 && (last->kind == OP_STOR || last->kind == OP_STOR_INT)) {
        const intptr_t v = last->b.i;
        const int type = var_type_of(static_cast<int>(v));
        const float *data = v < 0 ? *gpppfStaticVar[v] : nullptr;
        float value = data != nullptr ? *data : 0.0f;
        // Integer data lies as int bits in float storage, so the bits are copied out and
        // converted. Read directly as a float, a stored 5 would give a tiny number instead of 5.0.
        if (data != nullptr && (type & (VK_CONST_INT | VK_INT | VAR_INT)) != 0) {
            int32_t i;
            memcpy(&i, data, sizeof i);
            value = static_cast<float>(i);
        }
        *pc = last;
        // *pc was set back onto the store, so the constant overwrites it and nothing is loaded at
        // run time.
        emit_constant(pc, (type & VK_CONST_INT) != 0 ? OP_CONST_INT : OP_CONST_FLOAT, value);
        return 1;
    }
    const int load = load_kind_of_store(last->kind);
    if (load < 0) {
        fprintf(stderr, "prog_aux %d: this should not happen!\n", 12340);
        return CompError("illegal value: scalar expected!");
    }
    last->kind = load;
    return 1;
}

// Negative results name references that have no scalar value. 1 means that the code written
// already yields the value, so no store is waiting; 0 goes to CompRVal0 for the conversion.
int CompRVal(prog_instruction **pc) {
    int kind = 0, flag = 0, result = 0;
    if (!CompLValOrRVal(&kind, &flag, &result, pc)) return 0;
    switch (result) {
        case -9:
            return CompError("illegal value: scalar expected!");
        case -3:
            return CompError("illegal index expression!");
        case -2:
            return CompError("object on right hand side!");
        case -1:
            return CompError("void function on right hand side!");
        case 1:
            return 1;
        default:
            return CompRVal0(pc, kind);
    }
}

// Order matters: constants first, then a prefix operator, the reference, and a postfix operator.
// Each form edits or extends the load that CompRVal left as the last record, so 0 without an error
// means that no value starts here.
int CompValue(prog_instruction **pc) {
    if (CompConst(pc)) return 1;
    if (giNoErrors == 0) return 0;
    int prefix = 0;
    if (accept_token("++"))
        prefix = 1;
    else if (accept_token("--"))
        prefix = -1;
    if (giAllowOnlyConstExpr != 0 && prefix != 0) return CompError("const value expected!");
    if (!CompRVal(pc)) {
        if (giNoErrors == 0) return 0;
        return prefix != 0 ? CompError("illegal op!") : 0;
    }
    prog_instruction *last = *pc - 1;
    const StoreFamily *f = family_of_load(last->kind);
    if (prefix != 0) {
        if (f == nullptr) return CompError("illegal op!");
        // Only the scalar families have -1 here. For them ++x becomes OP_INC x followed by OP_LOAD
        // x, while ++a[i] needs just the one record OP_INCLDI, which increments and loads.
        const bool scalar = f->st_inc < 0;
        last->kind = prefix > 0 ? f->inc_ld : f->dec_ld;
        if (scalar) emit_instruction(pc, f->load, 0, last->b.i); /* the new value */
        return 1;
    }
    const char *token = get_token();
    if (token == nullptr) return CompError("unexpected end!");
    const int postfix = strcmp(token, "++") == 0 ? 1 : strcmp(token, "--") == 0 ? -1 : 0;
    // Every value passes here, so the token that is no ++ or -- must go back for the rule that
    // follows.
    if (postfix == 0) {
        unget_token();
        return 1;
    }
    if (f == nullptr) return 1; /* read, but without effect */
    // x++ on a scalar leaves OP_LOAD x, OP_INC_POSTFIX x, and move_postfix_instructions later
    // turns the second into a real increment. An element needs no placeholder: its load becomes
    // OP_LDINCI in place.
    if (f->st_inc < 0)
        emit_instruction(pc, postfix > 0 ? f->ld_inc : f->ld_dec, 0, last->b.i);
    else
        last->kind = postfix > 0 ? f->ld_inc : f->ld_dec;
    return 1;
}

// Relies on the postfix placeholder kinds lying side by side in the enumeration; a kind inserted
// between them would be moved as an increment.
int is_postfix_instruction(const prog_instruction *record) {
    return record->kind >= OP_INC_POSTFIX && record->kind <= OP_DEC_INT_POSTFIX;
}

// Takes the placeholders out of start..middle and puts them behind end as real increments. With
// middle at the store, y = x++ goes from LOAD x, INC_POSTFIX x, STOR y to LOAD x, STOR y, INC x,
// so y gets the old value.
void move_postfix_instructions(prog_instruction *start, prog_instruction *middle,
                               prog_instruction *end) {
    /* most statements have no postfix record: nothing to move */
    if (std::none_of(start, middle,
                     [](const prog_instruction &r) { return is_postfix_instruction(&r) != 0; }))
        return;
    std::vector<prog_instruction> kept, moved;
    std::vector<int> new_index(static_cast<size_t>(end - start));
    // Jump targets are indices into the whole program, not into this range, so the new positions
    // are counted from the index of start.
    const int base = index_of(start);
    for (prog_instruction *p = start; p < middle; ++p) {
        if (is_postfix_instruction(p)) {
            prog_instruction inc = *p;
            inc.kind = postfix_increment(p->kind);
            moved.push_back(inc);
        } else {
            new_index[static_cast<size_t>(p - start)] = base + static_cast<int>(kept.size());
            kept.push_back(*p);
        }
    }
    if (moved.empty()) return;
    for (prog_instruction *p = middle; p < end; ++p) {
        new_index[static_cast<size_t>(p - start)] = base + static_cast<int>(kept.size());
        kept.push_back(*p);
    }
    /* jumps inside the range keep pointing at the records they pointed at */
    for (prog_instruction &r : kept) {
        // b.i is a target only in jump records; elsewhere it can hold a variable number, which
        // must not change. With base 10 and a placeholder at 11, a jump to 12 becomes a jump to
        // 11.
        const intptr_t target = r.b.i;
        if (has_jump_target(r.kind) && target >= base && target < base + (end - start))
            r.b.i = new_index[static_cast<size_t>(target - base)];
    }
    // The increments keep their order among themselves. Records are only rearranged, so the count
    // stays the same and the copy back fills exactly start..end.
    kept.insert(kept.end(), moved.begin(), moved.end());
    std::copy(kept.begin(), kept.end(), start);
}

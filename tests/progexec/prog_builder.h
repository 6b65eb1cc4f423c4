/* Test assembler: builds program records, functions, statics and instructions from (kind, a, b, c). */
#ifndef RUX_TEST_PROG_BUILDER_H
#define RUX_TEST_PROG_BUILDER_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/exec_internal.h"

namespace progtest {

/* A program under construction. Instruction 0 is "end", 1..6 jump to the
 * entry labels (to instruction 0 until a label is placed). Statics -1..-3 are
 * "$1$", errtype and errtext, as the compiler makes them. */
class Program {
public:
    Program() {
        prog_.methods = methods_;
        // Slot 0 of methods_ stays null and counts as taken; function() puts public functions in
        // from slot 1.
        prog_.n_methods = 1;
        prog_.statics = &statics_;
        statics_.capacity = kStatics;
        statics_.words_capacity = kWords;
        // Statics have negative indices, so each table pointer is set one past the end of its
        // array: adr[-1] is adr_[63], and later statics move toward the front.
        statics_.adr = adr_ + kStatics;
        statics_.adr_loc = adr_loc_ + kStatics;
        statics_.dim = dim_ + kStatics;
        statics_.dim_loc = dim_loc_ + kStatics;
        statics_.type = type_ + kStatics;
        statics_.storage = storage_;
        // The order of these emits fixes the numbering: the end must be instruction 0, and the
        // jump for label n must be instruction n, since label() patches the jump by that index.
        emit(OP_END);
        for (int label = 1; label <= PROG_LABEL_CTRL; ++label) emit(OP_JMP, 0, 0);
        // These three must come before any other static, because add_static hands out -1, -2 and
        // -3 in call order; errtype_index thus becomes -2.
        add_static(1, VK_SCALAR);
        prog_.errtype_index = add_static(1, 0x2108008);
        add_static(1, 0x2108008);
    }
    // Only blocks marked VAR_OWNS_DATA are freed; other statics point into storage_ or into
    // another variable's data. The global pointers are reset last, and only if this program is
    // still the current one, so that a newer Program keeps its own.
    ~Program() {
        for (int v = -1; v >= -statics_.n; --v)
            if ((statics_.type[v] & VAR_OWNS_DATA) != 0) free(statics_.adr[v]);
        for (function_t *f : functions_) delete f;
        for (prog_method_t *m : method_records_) delete m;
        if (gpProgData == &prog_) set_static_var_pointers(nullptr);
    }
    // The record points into this object's own arrays, so a copy would refer to the original's
    // statics and methods.
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    /* ---- instructions ---- */

    int here() const { return static_cast<int>(code_.size()); }

    // Returns the index of the new instruction, which a test can use as a jump target or pass to
    // at().
    int emit(int kind, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, int line = 0) {
        prog_instruction ins{};
        ins.kind = kind;
        ins.a.i = a;
        ins.b.i = b;
        ins.c.i = c;
        ins.line = static_cast<uint16_t>(line);
        code_.push_back(ins);
        return here() - 1;
    }
    /* A constant: kind 39 with the float in operand b. */
    int konst(float x) {
        const int at = emit(OP_CONST_FLOAT);
        // The float covers only four bytes of the operand, so the whole integer is cleared first
        // to leave no stray bits beside it.
        code_[at].b.i = 0;
        code_[at].b.f = x;
        return at;
    }
    // The reference holds only until the next emit, which may move the instruction vector.
    prog_instruction &at(int index) { return code_[static_cast<size_t>(index)]; }

    /* The code of an entry label starts here. */
    void label(int label) { code_[static_cast<size_t>(label)].b.i = here(); }

    /* ---- static variables ---- */

    /* A static of dim elements (bytes under VAR_BYTES); returns its index. */
    int add_static(int dim, int type, std::vector<float> values = {}) {
        const int v = -(++statics_.n);
        const int words = dim < 1 ? 0 : (type & VAR_BYTES) != 0 ? (dim + 3) / 4 : dim;
        float *data = words > 0 ? storage_ + statics_.words_used : nullptr;
        statics_.words_used += words;
        statics_.adr[v] = data;
        statics_.adr_loc[v] = &statics_.adr[v];
        statics_.dim[v] = dim;
        statics_.dim_loc[v] = &statics_.dim[v];
        statics_.type[v] = type;
        // set_element looks up the address and the type of v, so both must be stored before the
        // values are written.
        for (size_t i = 0; i < values.size() && data != nullptr; ++i)
            set_element(v, static_cast<int>(i), values[i]);
        return v;
    }
    /* A constant text, as the compiler keeps string literals. */
    int text(const char *s) {
        // The terminator counts as an element: "ab" makes a static of dimension 3.
        const int n = static_cast<int>(strlen(s)) + 1;
        const int v = add_static(n, 0x2108028);
        memcpy(statics_.adr[v], s, static_cast<size_t>(n));
        return v;
    }
    /* Element i of static v, read by its element type. */
    float element(int v, int i) const {
        const float *data = statics_.adr[v];
        const int type = statics_.type[v];
        if ((type & VAR_BYTES) != 0) return reinterpret_cast<const unsigned char *>(data)[i];
        if ((type & VK_MASK) == VK_INT) return static_cast<float>(progexec::word_int(data + i));
        return data[i];
    }
    // The value is converted by the element type, so byte elements need a value from 0 to 255, and
    // an int element drops the fraction.
    void set_element(int v, int i, float x) {
        float *data = statics_.adr[v];
        const int type = statics_.type[v];
        if ((type & VAR_BYTES) != 0)
            reinterpret_cast<unsigned char *>(data)[i] = static_cast<unsigned char>(x);
        else if ((type & VK_MASK) == VK_INT)
            progexec::set_word_int(data + i, static_cast<int32_t>(x));
        else
            data[i] = x;
    }
    float value(int v) const { return element(v, 0); }

    /* ---- source functions ---- */

    /* A function with its parameters from the signature; returns its index. */
    int function(const char *name, const char *signature, int kind) {
        auto *f = new function_t{};
        f->name = const_cast<char *>(name);
        f->signature = const_cast<char *>(signature);
        f->kind = kind;
        f->n_params = static_cast<int>(strlen(signature));
        // The function keeps raw pointers to these inner vectors. When the outer vector grows, the
        // inner ones are moved and their buffers stay in place, so the pointers remain valid.
        f->storage = f_storage_.emplace_back(std::vector<float>(kWords)).data();
        f->offsets = f_offsets_.emplace_back(std::vector<int>(64)).data();
        f->dims = f_dims_.emplace_back(std::vector<int>(64)).data();
        f->types = f_types_.emplace_back(std::vector<int>(64)).data();
        // Each character is one parameter. Scalars get dimension 1, arrays 0, and a text also
        // counts as an array. Any other character counts as a struct and gets no variable, so
        // n_params can exceed n_auto_params: ".*;" gives 3 of both and one array.
        for (const char *c = signature; *c != '\0'; ++c) {
            switch (*c) {
                case '.':
                    add_param(f, 1, 0);
                    break;
                case ';':
                    add_param(f, 1, VK_INT);
                    break;
                case '*':
                    add_param(f, 0, 0x48000), ++f->n_array_params;
                    break;
                case '&':
                    add_param(f, 0, 0x88004), ++f->n_array_params;
                    break;
                case '%':
                    add_param(f, 0, 0x108010), ++f->n_array_params;
                    break;
                case '$':
                    add_param(f, 0, 0x108008), ++f->n_array_params;
                    ++f->n_text_params;
                    break;
                default:
                    ++f->n_struct_params;
                    break;
            }
        }
        functions_.push_back(f);
        // The vector may have moved its contents on push_back, so the record's pointer is taken
        // afresh each time.
        prog_.functions = functions_.data();
        prog_.n_functions = static_cast<int>(functions_.size());
        if (kind == PROG_FUN_PUBLIC) {
            auto *m = new prog_method_t{};
            m->function = f;
            method_records_.push_back(m);
            methods_[prog_.n_methods++] = m;
        }
        return prog_.n_functions - 1;
    }
    /* A local of the function with its initial values; returns its index. */
    int local(int fn, int dim, int type, std::vector<float> values = {}) {
        function_t *f = functions_[static_cast<size_t>(fn)];
        const int v = f->n_vars++;
        const int offset = f->storage_used / 4;
        const int words = dim < 1 ? 0 : (type & VAR_BYTES) != 0 ? (dim + 3) / 4 : dim;
        f->offsets[v - f->n_auto_params] = offset;
        f->storage_used += 4 * words;
        f->dims[v] = dim;
        f->types[v] = type;
        for (size_t i = 0; i < values.size(); ++i)
            f->storage[offset + static_cast<int>(i)] = values[i];
        return v;
    }
    /* The function's header; its body follows. */
    void begin(int fn) {
        emit(OP_FUN, 0, fn);
        // The entry is the instruction after the header, so the header must be emitted first.
        functions_[static_cast<size_t>(fn)]->entry = here();
    }
    function_t *fn(int index) { return functions_[static_cast<size_t>(index)]; }

    /* ---- the record ---- */

    /* The finished record, with empty error texts as after compiling. */
    prog_data *prog() {
        code_.push_back(prog_instruction{}); /* a terminating end */
        prog_.instructions = code_.data();
        set_static_var_pointers(&prog_);
        rux_set_prog_error("", "");
        return &prog_;
    }

private:
    static constexpr int kStatics = 64;
    static constexpr int kWords = 4096;

    // Parameters get no offset and no storage here, only a number, a dimension and a type. They
    // must all be added before the first local, whose offset index is reckoned from n_auto_params.
    void add_param(function_t *f, int dim, int type) {
        const int v = f->n_vars++;
        ++f->n_auto_params;
        f->dims[v] = dim;
        f->types[v] = type;
    }

    prog_data prog_{};
    prog_method_t *methods_[PROG_MAX_METHODS] = {};
    static_var_t statics_{};
    float *adr_[kStatics] = {};
    float **adr_loc_[kStatics] = {};
    int dim_[kStatics] = {};
    int *dim_loc_[kStatics] = {};
    int type_[kStatics] = {};
    alignas(16) float storage_[kWords] = {};
    std::vector<prog_instruction> code_;
    std::vector<function_t *> functions_;
    std::vector<prog_method_t *> method_records_;
    std::vector<std::vector<float>> f_storage_;
    std::vector<std::vector<int>> f_offsets_;
    std::vector<std::vector<int>> f_dims_;
    std::vector<std::vector<int>> f_types_;
};

} // namespace progtest

#endif

/* Test fixture for the compiler: a fresh program record made current, with the compiler's state reset. */
#ifndef RUX_TEST_COMP_FIXTURE_H
#define RUX_TEST_COMP_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "progcomp/comp_internal.h"

namespace comptest {

class CompTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        prog = static_cast<prog_data *>(calloc(1, sizeof(prog_data)));
        prog->statics = init_static_var(106, 106);
        prog->methods =
            static_cast<prog_method_t **>(calloc(PROG_MAX_METHODS, sizeof(prog_method_t *)));
        prog->n_methods = 1;
        begin_compiler_functions();
        set_static_var_pointers(prog);
        set_current_function(nullptr);
        reset_comp_errors();
        gpcImplicit = nullptr;
        giNoIntRounding = 0;
    }
    void TearDown() override {
        set_current_function(nullptr);
        free_prog_data(prog);
        free(gpcImplicit);
        gpcImplicit = nullptr;
        rux_get_prog_token(const_cast<char *>(""));
        RuxTest::TearDown();
    }
    /* Starts the token reader on source. */
    static void read(const char *source) { rux_get_prog_token(const_cast<char *>(source)); }
    /* All tokens of source. */
    static std::vector<std::string> tokens(const char *source) {
        read(source);
        std::vector<std::string> out;
        for (const char *t = rux_get_prog_token(nullptr); t != nullptr;
             t = rux_get_prog_token(nullptr))
            out.emplace_back(t);
        return out;
    }
    /* The first error recorded, without its line feed. */
    static std::string error() {
        CompError(nullptr);
        std::string e = gpcErrorMsg;
        if (!e.empty() && e.back() == '\n') e.pop_back();
        return e;
    }
    prog_data *prog = nullptr;
};

/* A program compiled from source by the driver; listings of its records. */
class ProgramTest : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        free_prog_data(prog);
        prog = nullptr;
        rux_get_prog_token(const_cast<char *>(""));
        RuxTest::TearDown();
    }
    /* Compiles source with no interface variables; true when it translated. */
    bool compile(const char *source, const char *code = "....", int nx = 0, int ny = 0, int nz = 0,
                 int nt = 0) {
        free_prog_data(prog);
        std::string text = source;
        prog = CompileProgram(&text[0], code, nx, ny, nz, nt, nullptr);
        return prog != nullptr && prog->instructions != nullptr;
    }
    /* A new record made current, for variables declared before compiling
     * into it (as declarations of the program would make them). */
    void fresh_record() {
        free_prog_data(prog);
        prog = static_cast<prog_data *>(calloc(1, sizeof(prog_data)));
        prog->statics = init_static_var(106, 106);
        prog->n_methods = 1;
        prog->methods =
            static_cast<prog_method_t **>(calloc(PROG_MAX_METHODS, sizeof(prog_method_t *)));
        prog->methods[0] = new_method(nullptr);
        begin_compiler_functions();
        prog->functions = gapFunction;
        set_static_var_pointers(prog);
    }
    /* A static of the fresh record: its index. */
    int declare(const char *name, int size, int type) {
        int error = 0;
        explicit_static_define(name, size, type, &error, nullptr);
        return index_of_previous_static_define();
    }
    /* Compiles source into the fresh record. */
    bool compile_into(const char *source) {
        std::string text = source;
        CompileProgram(&text[0], "....", 0, 0, 0, 0, prog);
        return prog->instructions != nullptr;
    }
    std::string error_text() const {
        const char *e = CompilationErrors(prog);
        return e != nullptr ? e : "";
    }
    /* The message behind the separator of the error text, without its line feed. */
    std::string message() const {
        const std::string e = error_text();
        const std::string separator = "<<<<< syntax error!\n";
        const size_t at = e.find(separator);
        std::string m = at == std::string::npos ? e : e.substr(at + separator.size());
        if (!m.empty() && m.back() == '\n') m.pop_back();
        return m;
    }
    /* The static variable of that name. */
    int var(const char *name) const { return find_symbol(name, prog->statics->names); }
    float value(const char *name) const {
        const int v = var(name);
        const int type = prog->statics->type[v];
        const float *data = *prog->statics->adr_loc[v];
        if ((type & VK_MASK) == VK_INT) {
            int32_t i;
            memcpy(&i, data, sizeof i);
            return static_cast<float>(i);
        }
        return data[0];
    }
    /* The records from index first up to the end, one "kind operands" entry
     * each, joined by " | ": constants show their value, jumps "@index",
     * statics their name. */
    std::string listing(int first = 7) const { return listing_of(prog, first); }
    static std::string listing_of(prog_data *p, int first, int last = -1) {
        std::string out;
        const prog_instruction *list = p->instructions != nullptr ? p->instructions : nullptr;
        for (int i = first; list != nullptr && (last < 0 ? list[i].kind != OP_END : i < last);
             ++i) {
            if (!out.empty()) out += " | ";
            out += record_text(p, list[i]);
        }
        return out;
    }
    static std::string record_text(prog_data *p, const prog_instruction &r) {
        const char *name = r.kind < OP_KIND_COUNT ? gapcKindName[r.kind] : nullptr;
        std::string out = name != nullptr ? name : "ins#" + std::to_string(r.kind);
        char number[32];
        auto operand = [&](intptr_t v) {
            if (v < 0 && p->statics != nullptr && v >= -p->statics->n)
                return std::string(name_of_var(static_cast<int>(v), p));
            return std::to_string(v);
        };
        switch (r.kind) {
            case OP_CONST_FLOAT:
            case OP_CONST_INT:
                snprintf(number, sizeof number, " %g", static_cast<double>(r.b.f));
                return out + number;
            case OP_JMP:
            case OP_JZ:
            case OP_JNZ:
            case OP_LJZ:
            case OP_LJNZ:
                return out + " @" + std::to_string(r.b.i);
            case OP_JNE:
            case OP_JEQ:
                return out + " " + std::to_string(r.a.i) + " @" + std::to_string(r.b.i);
            case OP_MOVEA:
            case OP_MOVES:
                return out + " " + operand(r.a.i) + " " + operand(r.b.i);
            case OP_JILT:
            case OP_JILE:
            case OP_JDGT:
            case OP_JDGE:
            case OP_JILT_INT:
            case OP_JILE_INT:
            case OP_JDGT_INT:
            case OP_JDGE_INT:
                return out + " " + operand(r.a.i) + " @" + std::to_string(r.b.i);
            case OP_NOP:
            case OP_POP:
            case OP_END:
            case OP_NEG:
            case OP_NOT:
            case OP_ADD:
            case OP_MUL:
            case OP_POW:
            case OP_DIV1:
            case OP_MOD:
            case OP_LT:
            case OP_GT:
            case OP_LE:
            case OP_GE:
            case OP_EQ:
            case OP_NE:
            case OP_AND:
            case OP_OR:
            case OP_BREAK:
            case OP_CONT:
                return out;
            default:
                return r.b.i != 0 ? out + " " + operand(r.b.i) : out;
        }
    }
    prog_data *prog = nullptr;
};

} // namespace comptest

#endif

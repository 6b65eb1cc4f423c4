/* The compiler driver: program records, the entry jump table, directives, the top-level grammar and the error text.
 *
 * One compilation at a time writes into the shared instruction buffer through
 * a cursor. A successful compilation copies the records out of the buffer,
 * runs the rounding pass and the optimiser over the copy and hands it to the
 * program record; a failed one leaves the consumed source, a separator and
 * the first error message as the record's error text. */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "progcomp/comp_internal.h"
#include "progexec/call_plans.h"
#include "progcomp/native_compile.h"

// Record 0 is an OP_END and record 1 the jump of the first label. Each compilation writes from the
// start again, so whatever must outlive it has to be copied out first.
prog_instruction gInstructionStack[kInstructionCapacity];
int giSwitchNestingDepth = 0;
int giSwitchStackSlots = 0;
int giVerbose = 0;
int giNoCompile = 0;
int giErrorPosition = 0;
char *gpcPostponedErrors = nullptr;
prog_instruction *gpStartOfMain = nullptr;

namespace {

const char *gapcDefaultLabel[] = {"EXEC", "ADAPT", "INIT", "RESET", "REMOVE", "CTRL", nullptr};
int iId = 0; /* counts every compilation of the process */
const char *gpcCurrentSource = nullptr;
// Texts stay listed here only while a compilation runs; a successful one hands those still in use
// to its records, a failed one frees them all.
std::vector<char *> gOwnedTexts; /* texts that records of the buffer point at */

// Also called at the start of each compilation. It cannot hit texts of an earlier finished
// program, because keep_owned_texts_of has already emptied the list.
void free_owned_texts() {
    for (char *text : gOwnedTexts) free(text);
    gOwnedTexts.clear();
}

/* After a successful compilation the list keeps the texts its records use;
 * the texts of records that were dropped are released. */
void keep_owned_texts_of(const prog_instruction *list, int n) {
    std::unordered_set<const void *> used;
    // Only these two kinds are searched. A new kind of record that holds an owned text in b.p must
    // be added here, or its text is freed while the record still points at it.
    for (int i = 0; i < n; ++i)
        if (list[i].kind == OP_PRINTF || list[i].kind == OP_SPRINTF) used.insert(list[i].b.p);
    for (char *text : gOwnedTexts)
        if (used.count(text) == 0) free(text);
    gOwnedTexts.clear();
}

bool is_blank(const char *text) {
    for (; *text != '\0'; ++text)
        if (!isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

/* Binds an interface variable to the pins its code character asks for. */
void bind_interface_variable(char code, int size, int v) {
    // The variable's own pointer slot is handed on, not the data it points at.
    void **slot = reinterpret_cast<void **>(gpStatic->adr_loc[v]);
    giStartNewField = 1;
    switch (code) {
        case 'I':
            add_input_variable(size, "f", v, slot, nullptr);
            break;
        case 'O':
            add_output_variable(size, "f", v, slot);
            break;
        case '[':
            add_input_variable(size, "t", v, slot, nullptr);
            break;
        case ']':
            add_output_variable(size, "t", v, slot);
            break;
        case 'i':
            add_input_variable(size, "s", v, slot, nullptr);
            break;
        case 'o':
            add_output_variable(size, "s", v, slot);
            break;
        default:
            break;
    }
    // Lowered for every code, also for one that matched no case, so the flag never stays up after
    // this call.
    giStartNewField = 0;
}

/* Defines the built-in statics and the interface variables X, Y, Z and T. */
void define_builtin_statics(prog_data *prog, const int sizes[4]) {
    int error = 0;
    explicit_static_define("$1$", 0, VAR_NOSAVE | VAR_RESIZABLE, &error, nullptr);
    explicit_static_define("errtype", 0, VAR_NOSAVE | VAR_BYTES | VAR_ARRAY | VK_CHAR, &error,
                           nullptr);
    // Must be read before errtext is defined, since it gives the index of the latest definition
    // only.
    prog->errtype_index = index_of_previous_static_define();
    explicit_static_define("errtext", 0, VAR_NOSAVE | VAR_BYTES | VAR_ARRAY | VK_CHAR, &error,
                           nullptr);
    rux_set_prog_error("", "");
    static const char *const names[4] = {"X", "Y", "Z", "T"};
    for (int k = 0; k < 4; ++k) {
        // A size of 0 means the variable does not exist for this program; a negative size counts
        // by its magnitude, so -5 defines 5 elements.
        if (sizes[k] == 0) continue;
        const char code = prog->interface[k];
        const int size = sizes[k] < 0 ? -sizes[k] : sizes[k];
        // Lower-case codes such as 'i' and 'o' make the variable a scalar kind. A '-' that stands
        // for a missing code still defines the array but binds it to no pin.
        const int kind = islower(static_cast<unsigned char>(code)) ? VK_SCALAR : 0;
        explicit_static_define(names[k], size, VAR_NOSAVE | VAR_ARRAY | kind, &error, nullptr);
        bind_interface_variable(code, size, index_of_previous_static_define());
    }
}

/* Imports one package; a package that cannot be had refuses the program,
 * which would otherwise run with its names taken for undeclared variables. */
bool import_package(const char *directive, const char *lib, const char *mask) {
    if (ImportLoadlib(lib, mask, gpProgData)) return true;
    std::string name = lib;
    // A quoted name loses its quotes here because the message adds its own pair.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    const std::string message = std::string("cannot ") + directive + " \"" + name +
                                "\": the package could not be loaded!";
    CompError(message.c_str());
    return false;
}

/* One "#loadlib" or "#import" list: names separated by ","; every name is
 * tried, so that each failure is reported, and the first one is the error. */
int compile_import_list(bool split) {
    bool all = true;
    do {
        const char *token = get_token();
        if (token == nullptr) return CompError("unexpected end");
        if (split) {
            char *lib = nullptr, *mask = nullptr;
            MakeLibNameAndMask(token, &lib, &mask);
            // The import stands left of the "&&" on purpose: with "all" first, one failure would
            // short-circuit the later imports and their errors would go unreported.
            all = import_package("#import", lib, mask) && all;
            free(lib);
            free(mask);
        } else {
            all = import_package("#loadlib", token, nullptr) && all;
        }
    } while (accept_token(","));
    return all ? 1 : 0;
}

// The string may be empty, but each character in it must be a letter. On success gpcImplicit owns
// the string.
int compile_implicit_directive() {
    char *letters = nullptr;
    if (CompEnd() || !CompConstStr(&letters, 0) || letters == nullptr)
        return CompError("missing string argument of #implicit directive!");
    for (const char *c = letters; *c != '\0'; ++c) {
        if (!isalpha(static_cast<unsigned char>(*c))) {
            free(letters);
            return CompError("malformed string argument of #implicit directive!");
        }
    }
    // The old letters are released only after the new ones have passed the check, so a malformed
    // directive leaves the earlier setting in place.
    free(gpcImplicit);
    gpcImplicit = letters;
    return 1;
}

/* The directives at the start of a program; 0 after an error. */
int compile_directives() {
    bool debug_imported = false;
    for (;;) {
        const char *token = get_token();
        if (token == nullptr) return 1;
        const std::string word = token;
        if (word == "#loadlib" || word == "#import") {
            if (!compile_import_list(word == "#import")) return 0;
        } else if (word == "#debug") {
            // A repeated #debug loads the package once; the mode flag is simply set again.
            if (!debug_imported) {
                char *lib = nullptr, *mask = nullptr;
                MakeLibNameAndMask("debug", &lib, &mask);
                const bool imported = import_package("#debug", lib, mask);
                free(lib);
                free(mask);
                if (!imported) return 0;
                debug_imported = true;
            }
            giDebugMode = 1;
        } else if (word == "#implicit") {
            if (!compile_implicit_directive()) return 0;
        } else if (word == "#noimplicit") {
            free(gpcImplicit);
            // An empty string, not null: null is the state CompileProgram sets up and means that
            // neither directive was given.
            gpcImplicit = rux_strdup("");
        } else if (word == "#verbose") {
            giVerbose = 1;
        } else if (word == "#silent") {
            giVerbose = 0;
        } else if (word == "#nocompile") {
            giNoCompile = 1;
        } else {
            // The first token that is no directive belongs to the program and must be there for
            // the declaration parsers to read.
            unget_token();
            return 1;
        }
    }
}

} // namespace

// Any other table put here must also end with a null pointer, which is what PrependJumpTable stops
// at.
const char **gppcLabel = gapcDefaultLabel;

int prog_error_position(void) { return giErrorPosition; }

// The copy belongs to the list of owned texts, so callers must not free it. A null result means
// that no copy was made.
char *owned_instruction_text(const char *text) {
    char *copy = rux_strdup(text);
    if (copy != nullptr) gOwnedTexts.push_back(copy);
    return copy;
}

// Leaves giNoErrors alone, so parsing goes on and further messages can gather; CompileInstructions
// refuses the program at the end. "a" and then "b" give "\na\nb".
void CompPostponedError(const char *message) {
    const std::string joined =
        std::string(gpcPostponedErrors != nullptr ? gpcPostponedErrors : "") + "\n" + message;
    free(gpcPostponedErrors);
    gpcPostponedErrors = rux_strdup(joined.c_str());
}

bool accept_token(const char *text) { return match_prog_token(text, true); }

bool next_token_is(const char *text) { return match_prog_token(text, false); }

int CompEnd() {
    if (get_token() == nullptr) return 1;
    unget_token();
    return 0;
}

// Writes one OP_END and one jump per label. With the six default labels that fills records 0 to 6,
// and the jump in record 1 (EXEC) is aimed at record 7, the first one behind the table. The
// targets of the other jumps are not set here.
void PrependJumpTable(prog_instruction **pc, const char **labels) {
    prog_instruction *first = *pc;
    emit_instruction(pc, OP_END);
    for (const char **label = labels; *label != nullptr; ++label) emit_instruction(pc, OP_JMP);
    first[1].b.i = index_of(*pc);
}

// Splits at the first dot: "foo.bar" in quotes gives the library "foo.so", still quoted, and the
// mask bar. A bare debug gives debug.so and a null mask. Further dots stay in the mask. The caller
// frees both results.
int MakeLibNameAndMask(const char *token, char **lib, char **mask) {
    const size_t n = strlen(token);
    const bool quoted = n >= 2 && token[0] == '"' && token[n - 1] == '"';
    size_t end = quoted ? 1 : 0;
    while (end < n && token[end] != '.' && token[end] != '"') ++end;
    std::string name(token, end);
    name += ".so";
    if (quoted) name += '"';
    *lib = rux_strdup(name.c_str());
    *mask = nullptr;
    if (end < n && token[end] == '.') {
        size_t stop = end + 1;
        while (stop < n && token[stop] != '"') ++stop;
        *mask = rux_strdup(std::string(token + end + 1, stop - end - 1).c_str());
    }
    return 1;
}

// Works in place, as the output never overtakes the input. The indentation of the next non-blank
// line survives: "a\n\n  \n  b" becomes "a\n  b", and "a\n  \n" becomes "a\n".
void CollapseBlankLines(char *text) {
    char *out = text;
    const char *in = text;
    while (*in != '\0') {
        *out++ = *in;
        if (*in++ != '\n') continue;
        /* the white space behind a line feed: up to the next non-blank */
        const char *p = in;
        const char *last_feed = nullptr;
        while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) {
            if (*p == '\n') last_feed = p;
            ++p;
        }
        if (*p == '\0') break; /* only white space is left: the text ends here */
        if (last_feed != nullptr) in = last_feed + 1; /* blank lines are dropped */
    }
    *out = '\0';
}

// The OP_FUN record carries the function's position in gapFunction, or the next free position if
// it is not entered yet. The entry is taken after the emit, so it lies just behind OP_FUN.
void begin_current_function(prog_instruction **pc) {
    int index = giNumFunctions;
    for (int i = 0; i < giNumFunctions; ++i)
        if (gapFunction[i] == gpCurrentFunction) index = i;
    emit_instruction(pc, OP_FUN, 0, index);
    if (gpCurrentFunction != nullptr) gpCurrentFunction->entry = index_of(*pc);
}

// Function bodies lie in the same buffer as the main code, so the EXEC jump is moved behind each
// finished body; otherwise a run would start inside the function.
void finish_current_function(prog_instruction **pc) {
    emit_instruction(pc, OP_RET, 0, 0);
    if (gpCurrentFunction != nullptr) gpCurrentFunction->end = index_of(*pc);
    set_current_function(nullptr);
    reset_entry_point(pc);
}

void discard_current_function(prog_instruction **pc) {
    (void)pc;
    // Only the newest table entry can be removed, which keeps the table free of gaps and the
    // indices in earlier OP_FUN records valid. For any other function just the current pointer is
    // cleared.
    if (gpCurrentFunction != nullptr && giNumFunctions > 0 &&
        gapFunction[giNumFunctions - 1] == gpCurrentFunction) {
        free_function_t(gpCurrentFunction);
        gapFunction[--giNumFunctions] = nullptr;
        // The program's count follows only if it uses the shared table rather than one of its own.
        if (gpProgData != nullptr && gpProgData->functions == gapFunction)
            gpProgData->n_functions = giNumFunctions;
    }
    set_current_function(nullptr);
}

void reset_entry_point(prog_instruction **pc) { gInstructionStack[1].b.i = index_of(*pc); }

// Compiles statements until the text ends, an error occurs or a "}" comes next. The brace is not
// consumed: the caller must take it or reject it.
int CompProgram0(prog_instruction **pc) {
    for (;;) {
        if (giNoErrors == 0) return 0;
        if (CompEnd()) return giNoErrors;
        if (next_token_is("}")) return 1;
        if (!CompBody(pc)) return 0;
    }
}

int CompProgram(prog_instruction **pc) {
    giVerbose = 0;
    giDebugMode = 0;
    giNoCompile = 0;
    rux_prog_loadlib("error_handling");
    rux_prog_loadlib("std_extensions");
    if (!compile_directives()) return 0;
    // A program of directives alone ends here and counts as compiled if no error was recorded.
    if (!FinalizeImportedLibraries() || CompEnd()) return giNoErrors;
    for (;;) {
        const long taken = prog_tokens_taken();
        // The three parsers are tried in turn for each declaration. When all decline without an
        // error, the declarations are over and the statements begin, so a declaration cannot
        // follow the first statement at this level.
        if (CompFunctionDef(pc) || CompGlobalVarDeclaration(pc) || CompConstScalarDef(pc)) {
            /* a definition that took no token would be read again for ever */
            if (giNoErrors != 0 && prog_tokens_taken() == taken && !CompEnd())
                return CompError("declaration expected!");
            continue;
        }
        if (giNoErrors == 0) return 0;
        break;
    }
    giForbidCompilation = 1;
    if (!CompileAndLoadFunctionLibrary()) return 0;
    gpStartOfMain = *pc;
    if (!CompProgram0(pc)) return 0;
    /* a "}" that closes no block would silently end the program */
    if (!CompEnd()) return CompError("'}' without matching '{'!");
    if (!CompUnresolvedFunctions()) return 0;
    return giNoErrors;
}

// Returns a list the caller owns with a null *error_text, or null with an allocated message. It
// relies on the globals CompileProgram has set up and clears what an earlier compilation left
// behind before the first token is compiled.
prog_instruction *CompileInstructions(char *source, char **error_text) {
    set_current_function(nullptr);
    *error_text = nullptr;
    if (source == nullptr || is_blank(source)) {
        *error_text = rux_strdup(" no program text! ");
        return nullptr;
    }
    rux_get_prog_token(source);
    gpcCurrentSource = source;
    reset_comp_errors();
    reset_unresolved_functions();
    giErrorPosition = 0;
    giSwitchNestingDepth = 0;
    giSwitchStackSlots = 0;
    giNoIntRounding = prog_no_int_rounding();
    free(gpcPostponedErrors);
    gpcPostponedErrors = nullptr;
    free_owned_texts();

    prog_instruction *pc = gInstructionStack;
    PrependJumpTable(&pc, gppcLabel);
    const int compiled = CompProgram(&pc);
    if (compiled && giNoErrors != 0 && gpcPostponedErrors == nullptr) {
        pc->kind = OP_END; /* the buffer keeps room for this record */
        // The search starts at 1 because record 0 is itself an OP_END. n becomes the index of the
        // closing one, so n records are copied and the extra record stays zeroed from calloc.
        int n = 1;
        while (gInstructionStack[n].kind != OP_END) ++n;
        auto *list = static_cast<prog_instruction *>(
            calloc(static_cast<size_t>(n + 1), sizeof(prog_instruction)));
        if (list == nullptr) {
            free_owned_texts();
            *error_text = rux_strdup(" out of memory! ");
            return nullptr;
        }
        memcpy(list, gInstructionStack, static_cast<size_t>(n) * sizeof(prog_instruction));
        keep_owned_texts_of(list, n);
        if (giNoIntRounding == 0 && n >= 2) rux_enforce_type_correct_rounding(list + 1);
        optimize_instructions(n, list);
        // Indices now count from the copy, no longer from the shared buffer.
        gpInstructionBase = list;
        if (giVerbose != 0) print_instructions(n - 1, list + 1);
        gpProgData = nullptr;
        return list;
    }

    free_owned_texts();
    const char *consumed = strToken(const_cast<char *>(""));
    std::string text = consumed != nullptr ? consumed : "";
    // Taken before the blank lines are collapsed, so it counts characters of the consumed source
    // and not of the message.
    giErrorPosition = static_cast<int>(text.size());
    CollapseBlankLines(&text[0]);
    // The collapse only moves the terminating zero; without this the appended text would land
    // behind stale characters.
    text.resize(strlen(text.c_str()));
    // A null message records no error and only points gpcErrorMsg at the message buffer.
    CompError(nullptr);
    // An ordinary error wins: the postponed messages are shown only when there is none, and are
    // released unseen otherwise.
    const bool postponed = giNoErrors != 0 && gpcPostponedErrors != nullptr;
    text += postponed ? "\n**** Errors: " : "<<<<< syntax error!\n";
    text += postponed ? gpcPostponedErrors : gpcErrorMsg;
    free(gpcPostponedErrors);
    gpcPostponedErrors = nullptr;
    *error_text = rux_strdup(text.c_str());
    return nullptr;
}

// A null prog creates a new record; otherwise the given one is compiled again and keeps its
// statics, methods and types. A failed compilation still returns the record, with null
// instructions and the error text; null comes back only when the record cannot be allocated.
prog_data *CompileProgram(char *source, const char *code, int nx, int ny, int nz, int nt,
                          prog_data *prog) {
    set_current_function(nullptr);
    if (prog == nullptr) {
        prog = static_cast<prog_data *>(calloc(1, sizeof(prog_data)));
        if (prog == nullptr) return nullptr;
        prog->statics = init_static_var(106, 106);
        prog->unit = rux_currently_created_prog_unit();
        prog->n_methods = 1;
        prog->methods =
            static_cast<prog_method_t **>(calloc(PROG_MAX_METHODS, sizeof(prog_method_t *)));
        prog->methods[0] = new_method(nullptr);
        begin_compiler_functions();
        prog->functions = gapFunction;
        prog->n_functions = 0;
    }
    strncpy(prog->interface, code != nullptr ? code : "", 4);
    prog->interface[4] = '\0';
    prog->program_number = iId++;
    init_fun_ptr_access();
    set_static_var_pointers(prog);
    // Points at the shared buffer only during the compilation; the result, a list or null,
    // replaces it below.
    prog->instructions = gInstructionStack;
    gpInstructionBase = gInstructionStack;
    if (prog->types == nullptr) init_type_definitions(prog);
    init_builtin_libraries();
    init_match_table();
    gpCurrentlyDescribedLoadlib = nullptr;

    const int sizes[4] = {nx, ny, nz, nt};
    // Must precede define_builtin_statics, which reads these codes. The code "IO" with sizes 10,
    // 5, 0, 0 becomes "IO--".
    for (int k = 0; k < 4; ++k)
        if (sizes[k] == 0 || prog->interface[k] == '\0') prog->interface[k] = '-';
    define_builtin_statics(prog, sizes);
    giDebugMode = 0;
    free(gpcImplicit);
    gpcImplicit = nullptr;

    char *error_text = nullptr;
    prog->instructions = CompileInstructions(source, &error_text);
    free(prog->error_text);
    prog->error_text = error_text;

    adopt_all_defined_methods(prog);
    if (prog->functions == gapFunction) adopt_all_defined_functions(prog);
    resize_all_methods(prog);
    // The flag is still set only if the source held #debug, so other programs get no new copy of
    // their source.
    if (giDebugMode != 0 && source != nullptr) {
        free(prog->source);
        prog->source = rux_strdup(source);
    }
    giDebugMode = 0;
    set_static_var_pointers(prog);
    register_call_plans(prog);
    return prog;
}

// The text still belongs to the record and must not be freed by the caller; the next compilation
// of that record releases it.
char *CompilationErrors(prog_data *prog) {
    return prog != nullptr && prog->instructions == nullptr ? prog->error_text : nullptr;
}

namespace {
FILE *gfpDiagnostics = nullptr;
int giProgMessages = 0;
} // namespace

void rux_add_prog_message(int program_number, const char *text) {
    if (gfpDiagnostics == nullptr) {
        // Opened at the first message and kept open; "w" drops the content of an earlier run. If
        // it fails, stderr takes its place for good, so the warning appears once.
        gfpDiagnostics = fopen(".VYR_DIAGNOSTICS.txt", "w");
        if (gfpDiagnostics == nullptr) {
            fputs(
                "Warning (from prog_unit): cannot open .VYR_DIAGNOSTICS.txt file: writing to "
                "stderr instead!\n",
                stderr);
            gfpDiagnostics = stderr;
        }
    }
    fprintf(gfpDiagnostics, "%6i %s", program_number, text);
    // Flushed each time, so that the messages already written survive a crash.
    fflush(gfpDiagnostics);
    ++giProgMessages;
}

// Prints the next token without consuming it; at the end of the text it prints an empty one and
// has nothing to put back.
void rux_peek_prog_token(int tag) {
    const char *token = get_token();
    printf("aux %d: token = \"%s\"\n", tag, token != nullptr ? token : "");
    if (token != nullptr) unget_token();
}

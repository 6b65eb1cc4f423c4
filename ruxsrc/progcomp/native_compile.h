/* Native compilation of "compiled" script functions: the compiler's side. */
#ifndef RUX_PROGCOMP_NATIVE_COMPILE_H
#define RUX_PROGCOMP_NATIVE_COMPILE_H

#include <string>
#include <utility>
#include <vector>

#include "progcomp/comp_internal.h"

/* The private compilation directory of the process, made on first use; null
 * when no entry of the search variables qualifies (searched again next time). */
const char *CompilationDirectory();
/* "tmplib" and the program number. */
std::string CompilationBaseName();
/* dir/tmplibn_function + suffix, or dir/tmplibn + suffix without a function. */
std::string CompilationFileName(const char *function, const char *suffix);
/* 0 when path passes every check the letters name, else the failed letter. */
char check_mode(const char *path, const char *letters);
int file_exists(const char *path);
/* Removes the compilation directory now, so that the next request searches
 * again (a fresh process, for tests). */
void ForgetCompilationDirectory();

/* Starts the compiled function: checks its result and parameter types,
 * reserves its C file and notes where its body text starts (just behind
 * "{"). 0 after a compile error. */
int BeginCompilation(const char *name, int kind, const std::string &signature,
                     const std::vector<std::string> &params);
/* Ends it: the body text up to the closing "}" is rewritten into C, written
 * and compiled into an object file; f is the function's compiler record
 * (for its local names). 1 on success, 0 after a compile error. */
int EndCompilation(function_t *f);
/* An error while the function was read: its file is removed. */
void CancelCompilation();
int InsideCompiledFunction();
/* Links the collected functions into a shared object and imports it as a
 * transient package; 1 on success or when nothing was collected. */
int CompileAndLoadFunctionLibrary();
/* Whether a compiled function of that name waits for the library. */
int IsCollectedCompiledFunction(const char *name);
/* Forgets collected functions (a new compilation starts). */
void FreeCompilationStuff();

/* Whether name is a compiled function of this program (collected, or the
 * one being compiled), with its kind and parameter codes. */
int CompiledFunctionSignature(const char *name, int *kind, std::string *signature);

/* A function that compiled code calls through a wrapper. */
struct NativeCallee {
    std::string name;            /* as the script calls it                    */
    std::string symbol;          /* C symbol of its entry                     */
    std::string codes;           /* parameter codes                           */
    std::string result;          /* C result type                             */
    std::vector<float> defaults; /* per parameter: its default, NaN for none  */
    int object = 0;              /* a method's static class variable, else 0  */
    const void *entry = nullptr; /* a method's entry, called by its address   */
    std::string method;          /* a method's name, for run-time errors      */
    bool element = false;        /* called on an element of a class array     */
};
/* The package call that the compiler resolved at the "(" at source offset
 * paren inside a compiled function. */
void NoteNativePackageCall(long paren, const function_def_t *def, int object);
void ForgetNativePackageCalls();
/* The callee of a call of name whose "(" stands at source offset paren: 1
 * found, 0 none (no package call there and no compiled function of that
 * name), -1 a callee without wrapper form (error set). */
int FindNativeCallee(const std::string &name, long paren, NativeCallee &callee, std::string &error);
int NativeIsScalarCode(char code);
/* Whether a parameter code is a class instance (passed as its variable). */
int NativeIsInstanceCode(char code);
/* The C element type of an array parameter code, null for a scalar. */
const char *NativeArrayElementType(char code);
std::string NativeWrapperName(const NativeCallee &callee);
/* The declaration of a callee's wrapper for a function's source. */
std::string NativeWrapperDeclaration(const NativeCallee &callee);
/* Notes a callee for the library; the wrappers of all notes, as C. */
void UseNativeCallee(const NativeCallee &callee);
std::string NativeWrapperDefinitions();
void ForgetNativeCallees();

/* C text the end of a compiled body needs: the counts of its local arrays
 * and pointers (definitions), and the release of its local pointers. */
struct NativeLocals {
    std::string definitions;
    std::string release;
};

/* Rewrites a compiled function's body text (which starts at source offset
 * body_offset) into C; the statics it uses are appended to accessed
 * (indexes), the functions it calls to callees, its local arrays and
 * pointers give locals; what compiled code cannot do sets error. */
std::string RewriteCompiledBody(const std::string &body, long body_offset, int first_line,
                                function_t *f, std::vector<std::pair<int, std::string>> &accessed,
                                std::vector<NativeCallee> &callees, NativeLocals &locals,
                                std::string &error);
/* The C definitions that give the body access to the statics used (index
 * and name); a static of another kind sets error. */
std::string DefinitionsOfAccessedStatics(const std::vector<std::pair<int, std::string>> &accessed,
                                         std::string &error);

#endif

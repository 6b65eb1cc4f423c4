/* Native compilation of "compiled" script functions: the compilation directory, the generated C files, gcc runs and the transient package.
 *
 * Each compiled function becomes one C file compiled into an object file;
 * before the first ordinary body (or the main program) the objects are
 * linked with a generated package table into a shared object that is
 * imported as a transient package of the program; the wrappers through
 * which compiled code calls package and compiled functions are defined in
 * the table's source (native_calls.cpp). The files live in a
 * private directory (mkdtemp, mode 0700) made inside the first usable entry
 * of the search variables, so that nobody else can plant or swap a file
 * between its writing and its loading; files are created exclusively, gcc is
 * started with an argument vector (never a shell) and the object is opened
 * by its absolute path. The directory is removed when the process ends. */
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "progcomp/native_compile.h"

extern char **environ;

namespace {

constexpr size_t kMaxEntry = 499; /* characters of a directory entry taken */

const char kNoDirectory[] =
    " Cannot find (or access) directory for compilation! \n [to use the \"compiled\" keyword, "
    "you must have at \n  least one directory in your RUX_LD_LIBRARY_PATH   or LD_LIBRARY_PATH "
    "with read-write permission!] \n";

std::string gpcCompilationDirectory; /* empty until one was made */
std::set<std::string> gKept;         /* files left for the user to read */

/* One function compiled into an object file, waiting for the library. */
struct Collected {
    std::string name;
    int kind;
    std::string signature;
    std::string arg_types;
    std::string object;
};
std::vector<Collected> gapFunctionToCompile;

/* The function being compiled. */
struct Current {
    bool open = false;
    std::string name;
    int kind = 0;
    std::string signature;
    std::vector<std::string> params;
    std::string stem;
    long body_begin = -1;
    int line = 1;
};
Current gCurrent;

void remove_directory() {
    if (gpcCompilationDirectory.empty()) return;
    if (DIR *d = opendir(gpcCompilationDirectory.c_str())) {
        while (const dirent *e = readdir(d)) {
            if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
            const std::string path = gpcCompilationDirectory + "/" + e->d_name;
            if (gKept.count(path) == 0) unlink(path.c_str());
        }
        closedir(d);
    }
    rmdir(gpcCompilationDirectory.c_str());
}

/* Runs argv[0] found on the PATH with these arguments; its wait status, or
 * -1 when it could not be started. */
int run(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

/* A new file opened for writing; null when it exists or cannot be made. */
FILE *create_exclusive(const std::string &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "w");
    if (file == nullptr) close(fd);
    return file;
}

const char *c_result(int kind) {
    return kind == PROG_FUN_FLOAT ? "float" : kind == PROG_FUN_INT ? "int" : "void";
}

/* The C type of a parameter's type character; null for any other. */
const char *c_param_type(char code) {
    switch (code) {
        case ';':
            return "int";
        case '.':
            return "float";
        case '&':
            return "int*";
        case '*':
            return "float*";
        case '$':
        case '%':
            return "char*";
        default:
            return nullptr;
    }
}

void banner(const char *what, const char *of, bool ok) {
    const std::string rule(76, '>');
    const int number = gpProgData != nullptr ? gpProgData->program_number : 0;
    fprintf(stderr, "\n%s\n>\n%s\n", rule.c_str(), what);
    fprintf(stderr, of, number, ok ? "SUCCESSFUL" : "FAILED");
    fprintf(stderr, "\n>\n%s\n", rule.c_str());
}

void PrintFile(FILE *stream, const std::string &path) {
    FILE *in = fopen(path.c_str(), "r");
    fputc('\n', stream);
    if (in != nullptr) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, stream);
        fclose(in);
    }
    fputc('\n', stream);
}

const char kHeader[] =
    "/*\n * #import library source generated from RUX prog_unit (editing useless)\n */\n\n"
    "#include <stdlib.h>\n#include <math.h>\n#include <string.h>\n"
    "\nextern double drand48(void);"
    "\nextern float gfRuxNaN;"
    "\nextern float ***gpppfStaticVar;"
    "\nextern int *gpiAutoDim;"
    "\nextern int **gppiStaticDim;"
    "\nextern float prog_grnd_function(float);"
    "\nextern double rux_prog_checked_system(const char *);"
    "\nextern void *GLOBAL_NEW__fn(int, int);"
    "\nextern void *GLOBAL_RESIZE__fn(int, int);"
    "\nextern void *LOCAL_NEW__fn(void *, int, int *, int);"
    "\nextern void *LOCAL_RESIZE__fn(void *, int, int *, int);"
    "\nextern void *OBJ__Ptr(int);"
    "\n#define rnd(X) ((X)*drand48())"
    "\n#define srand(X) (srand48((long int)(X)))"
    "\n#define grnd(X) prog_grnd_function(X)"
    "\n#define fermi(X) (1./(1.+exp(-(X))))"
    "\n#define step(X) ((X)>0?1:0)"
    "\n#define noneg(X) ((X)>0?(X):0)"
    "\n#undef isnan"
    "\n#define isnan(X) ((X)!=(X))"
    "\n#define VARADR(I) (gpppfStaticVar[I][0])"
    "\n#define A_DIMADR(I) (gpiAutoDim+(I))"
    "\n#define S_DIMADR(I) (gppiStaticDim[I])"
    "\n#define DIM__OF(I) (gppiStaticDim[I][0])"
    "\n#define dimof(A) DIM_OF__##A"
    "\n#define byte unsigned char"
    "\n#define system(X) rux_prog_checked_system(X)"
    "\n";

} // namespace

char check_mode(const char *path, const char *letters) {
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0)
        return errno == ENOENT || path == nullptr ? 'e' : errno == EACCES ? 'a' : '?';
    for (const char *l = letters; *l != '\0'; ++l) {
        switch (*l) {
            case 'e':
                break;
            case 'd':
                if (!S_ISDIR(st.st_mode)) return 'd';
                break;
            case 'x':
                if (access(path, X_OK) != 0) return 'x';
                break;
            case 'r':
                if (access(path, R_OK) != 0) return 'r';
                break;
            case 'w':
                if (access(path, W_OK) != 0) return 'w';
                break;
            default:
                break;
        }
    }
    return 0;
}

int file_exists(const char *path) { return check_mode(path, "e") == 0; }

void ForgetCompilationDirectory() {
    remove_directory();
    gpcCompilationDirectory.clear();
    gKept.clear();
}

const char *CompilationDirectory() {
    if (!gpcCompilationDirectory.empty()) return gpcCompilationDirectory.c_str();
    for (const char *variable : {"RUX_TMP_DIR", "RUX_LD_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
        const char *list = getenv(variable);
        if (list == nullptr) continue;
        const std::string text = list;
        size_t from = 0;
        while (from <= text.size()) {
            size_t to = text.find(':', from);
            if (to == std::string::npos) to = text.size();
            std::string entry = text.substr(from, to - from).substr(0, kMaxEntry);
            from = to + 1;
            if (entry.empty() || check_mode(entry.c_str(), "dxrw") != 0) continue;
            std::string pattern = entry + "/ruxcc.XXXXXX";
            if (mkdtemp(&pattern[0]) == nullptr) continue;
            if (pattern[0] != '/') { /* a relative entry: the directory by absolute path */
                char *absolute = realpath(pattern.c_str(), nullptr);
                if (absolute == nullptr) {
                    rmdir(pattern.c_str());
                    continue;
                }
                pattern = absolute;
                free(absolute);
            }
            static const bool registered = [] { return atexit(remove_directory) == 0; }();
            (void)registered;
            gpcCompilationDirectory = pattern;
            return gpcCompilationDirectory.c_str();
        }
    }
    return nullptr;
}

std::string CompilationBaseName() {
    return "tmplib" + std::to_string(gpProgData != nullptr ? gpProgData->program_number : 0);
}

std::string CompilationFileName(const char *function, const char *suffix) {
    const char *dir = CompilationDirectory();
    if (dir == nullptr) return std::string();
    std::string name = std::string(dir) + "/" + CompilationBaseName();
    if (function != nullptr) name += std::string("_") + function;
    return name + suffix;
}

int InsideCompiledFunction() { return gCurrent.open ? 1 : 0; }

int BeginCompilation(const char *name, int kind, const std::string &signature,
                     const std::vector<std::string> &params) {
    if (CompilationDirectory() == nullptr) return CompError(kNoDirectory);
    if (kind != PROG_FUN_VOID && kind != PROG_FUN_FLOAT && kind != PROG_FUN_INT)
        return CompError("illegal return type for compilation!\n");
    for (size_t k = 0; k < signature.size(); ++k) {
        if (c_param_type(signature[k]) == nullptr) {
            char message[160];
            snprintf(message, sizeof message,
                     "arg #%d: illegal type!\n(compilation restricted to "
                     "int,int*,float,float*,char*)\n",
                     static_cast<int>(k) + 1);
            return CompError(message);
        }
    }
    const std::string stem = CompilationFileName(name, "");
    const std::string source = stem + ".c";
    unlink(source.c_str()); /* a leftover of this process's own directory */
    FILE *file = create_exclusive(source);
    if (file == nullptr) return CompError("cannot open tmp file for compilation!\n");
    fclose(file);
    gCurrent = Current{};
    gCurrent.open = true;
    gCurrent.name = name;
    gCurrent.kind = kind;
    gCurrent.signature = signature;
    gCurrent.params = params;
    gCurrent.stem = stem;
    gCurrent.body_begin = rux_prog_token_offset(1);
    gCurrent.line = giCurrentProgLine;
    ForgetNativePackageCalls();
    return 1;
}

void CancelCompilation() {
    if (!gCurrent.open) return;
    unlink((gCurrent.stem + ".c").c_str());
    gCurrent = Current{};
    ForgetNativePackageCalls();
    giRequestCompilation = 0;
}

int EndCompilation(function_t *f) {
    if (!gCurrent.open) return 0;
    const long body_end = rux_prog_token_offset(0);
    const std::string body = rux_prog_text_between(gCurrent.body_begin, body_end);
    std::vector<std::pair<int, std::string>> accessed;
    std::vector<NativeCallee> callees;
    NativeLocals locals;
    std::string error;
    const std::string code = RewriteCompiledBody(body, gCurrent.body_begin, gCurrent.line, f,
                                                 accessed, callees, locals, error);
    const std::string definitions =
        error.empty() ? DefinitionsOfAccessedStatics(accessed, error) : std::string();
    if (!error.empty()) {
        CancelCompilation();
        return CompError(error.c_str());
    }
    const Current c = gCurrent;
    const std::string source = c.stem + ".c", object = c.stem + ".o";
    const int number = gpProgData != nullptr ? gpProgData->program_number : 0;
    const std::string prefix = "FI" + std::to_string(number) + "_";

    std::string text = kHeader;
    for (const NativeCallee &callee : callees) text += NativeWrapperDeclaration(callee);
    text += "\n" + std::string(c_result(c.kind)) + " " + prefix + c.name +
            "(int *piDIM, void **ppvARG) { \n";
    if (c.kind == PROG_FUN_FLOAT) text += "\n   float THE_RETURN__VAL=0;";
    if (c.kind == PROG_FUN_INT) text += "\n   int THE_RETURN__VAL=0;";
    std::string arg_types;
    char line[1200];
    for (size_t k = 0; k < c.signature.size(); ++k) {
        const char code_char = c.signature[k];
        const char *name = c.params[k].c_str();
        const int i = static_cast<int>(k);
        switch (code_char) {
            case ';':
                snprintf(line, sizeof line, "\n   int %s = *((int*) ppvARG[%d]);", name, i);
                break;
            case '.':
                snprintf(line, sizeof line, "\n   float %s = *((float*) ppvARG[%d]);", name, i);
                break;
            case '&':
                snprintf(line, sizeof line, "\n   int *%s = (int*) ppvARG[%d];", name, i);
                break;
            case '*':
                snprintf(line, sizeof line, "\n   float *%s = (float*) ppvARG[%d];", name, i);
                break;
            default:
                snprintf(line, sizeof line, "\n   char *%s = (char*) ppvARG[%d];", name, i);
                break;
        }
        text += line;
        if (code_char != ';' && code_char != '.') {
            snprintf(line, sizeof line, "\n   int %s%s = piDIM[%d];", "DIM_OF__", name, i);
            text += line;
        }
        if (!arg_types.empty()) arg_types += ",";
        arg_types += c_param_type(code_char);
    }
    if (arg_types.empty()) arg_types = "void";
    text += definitions;
    text += locals.definitions;
    text += "\n" + code;
    text += "\nRETURN: ;\n";
    text += locals.release;
    if (c.kind != PROG_FUN_VOID) text += "   return THE_RETURN__VAL;\n";
    text += "}\n";

    FILE *file = fopen(source.c_str(), "w"); /* the file this compilation made */
    bool written = file != nullptr && fputs(text.c_str(), file) >= 0;
    if (file != nullptr && fclose(file) != 0) written = false;
    gCurrent = Current{};
    giRequestCompilation = 0;
    if (!written) {
        unlink(source.c_str());
        return CompError("cannot open tmp file for compilation!\n");
    }
    unlink(object.c_str());
    run({"gcc", "-O2", "-fPIC", "-c", source, "-o", object});
    const bool ok = file_exists(object.c_str()) != 0;
    if (giDebugMode != 0) {
        char what[600];
        snprintf(what, sizeof what, ">  #debug info: source code for compiled function \"%s\" ",
                 c.name.c_str());
        banner(what, ">               of prog_unit #%d [compilation %s] ", ok);
        PrintFile(stderr, source);
    }
    if (!ok) {
        gKept.insert(source);
        char message[1400];
        snprintf(message, sizeof message,
                 "compilation of function %s() failed!\n(source code in file \"%s\")\n",
                 c.name.c_str(), source.c_str());
        return CompError(message);
    }
    unlink(source.c_str());
    gapFunctionToCompile.push_back({c.name, c.kind, c.signature, arg_types, object});
    for (const NativeCallee &callee : callees) UseNativeCallee(callee);
    return 1;
}

int IsCollectedCompiledFunction(const char *name) {
    for (const Collected &c : gapFunctionToCompile)
        if (name != nullptr && c.name == name) return 1;
    return 0;
}

int CompiledFunctionSignature(const char *name, int *kind, std::string *signature) {
    if (name == nullptr) return 0;
    if (gCurrent.open && gCurrent.name == name) {
        *kind = gCurrent.kind;
        *signature = gCurrent.signature;
        return 1;
    }
    for (const Collected &c : gapFunctionToCompile) {
        if (c.name == name) {
            *kind = c.kind;
            *signature = c.signature;
            return 1;
        }
    }
    return 0;
}

void FreeCompilationStuff() {
    for (const Collected &c : gapFunctionToCompile) unlink(c.object.c_str());
    gapFunctionToCompile.clear();
    ForgetNativeCallees();
}

int CompileAndLoadFunctionLibrary() {
    if (gapFunctionToCompile.empty()) return 1;
    const std::string base = CompilationBaseName();
    const std::string source = CompilationFileName(nullptr, ".c");
    const std::string library = CompilationFileName(nullptr, ".so");
    const int number = gpProgData != nullptr ? gpProgData->program_number : 0;
    std::string text =
        "/*\n * #import library wrapper generated from RUX prog_unit (editing useless)\n */\n";
    text += "\n#include <stdlib.h>\n#include <string.h>\n";
    text += "\nextern void *OBJ__Bind(int, const char *, void **);";
    text += "\nextern void OBJ__Unbind(void **);";
    text += "\nextern void *OBJ__BindEl(int, int, const char *, void **);";
    text += "\nextern void *OBJ__Arg(int, int);\n";
    text += "\nchar *NAMESPACE_" + base + " = \"Co\";\n";
    text += "\nchar *FUNCTIONS_" + base + "[] = {\n";
    text += "\n   \"FI" + std::to_string(number) + "_:\",";
    for (const Collected &c : gapFunctionToCompile)
        text +=
            "\n   \"" + std::string(c_result(c.kind)) + " " + c.name + "(" + c.arg_types + ")\",\n";
    text += "\n   NULL\n};\n";
    text += "\nvoid Unused_function" + std::to_string(number) +
            "_to_please_dlopen(void){ free(NULL); }\n";
    text += NativeWrapperDefinitions();
    unlink(source.c_str());
    FILE *file = create_exclusive(source);
    bool written = file != nullptr && fputs(text.c_str(), file) >= 0;
    if (file != nullptr && fclose(file) != 0) written = false;
    if (!written) {
        FreeCompilationStuff();
        return CompError("could not write tmp file!\n");
    }
    std::vector<std::string> args = {"gcc", "-O2", "-shared", "-fPIC", source};
    for (const Collected &c : gapFunctionToCompile) args.push_back(c.object);
    args.push_back("-o");
    args.push_back(library);
    unlink(library.c_str());
    run(args);
    FreeCompilationStuff();
    int imported = 0;
    const bool built = file_exists(library.c_str()) != 0;
    if (built) imported = ImportTransientLoadlib(library.c_str());
    unlink(library.c_str()); /* the loaded mapping stays */
    if (giDebugMode != 0) {
        banner(">  #debug info: wrapper code for compiled functions ",
               ">               of prog_unit #%d  [compilation %s]", imported != 0);
        PrintFile(stderr, source);
    }
    if (imported != 0 || giDebugMode == 0) {
        unlink(source.c_str());
    } else {
        gKept.insert(source);
        fprintf(stderr, "wrapper source of the failed import kept in \"%s\"\n", source.c_str());
    }
    if (!built) return CompError("creation of tmp shared lib failed!\n");
    if (imported == 0) return CompError("creation of tmp shared lib failed!\n");
    return 1;
}

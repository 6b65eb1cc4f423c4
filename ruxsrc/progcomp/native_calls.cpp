/* Native compilation: calls that compiled functions make to package functions and to other compiled functions, through generated wrappers.
 *
 * The entries of package functions and of compiled functions take the
 * argument shape of package calls (counts and argument addresses). A call in
 * compiled C code goes to a wrapper of the callee that takes plain C
 * arguments: a scalar as its value, an array as its count, its address and
 * the offset of the first element passed. The wrapper packs them and calls
 * the entry by its C symbol. Which package function a call reaches is known
 * only after overload resolution, so the compiler notes, for every package
 * call it compiles inside a compiled function, the definition it chose,
 * keyed by the source position of the call's "(". Wrappers are defined in
 * the library's table source, declared in the sources of the functions that
 * use them. */
#include <dlfcn.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "progcomp/native_compile.h"

namespace {

using uchar = unsigned char;

struct Noted {
    const function_def_t *def;
    int object;
};
std::map<long, Noted> gNotedCalls;      /* package calls of the function being compiled */
std::vector<NativeCallee> gUsedCallees; /* callees of the library being collected      */

std::string program_number() {
    return std::to_string(gpProgData != nullptr ? gpProgData->program_number : 0);
}

std::string not_supported(const std::string &name, const char *why) {
    return "inside compiled function: call of '" + name + "()' not supported!\n" + why;
}

/* The C type of a scalar code; null for any other. */
const char *scalar_c_type(uchar code) {
    switch (code) {
        case '.':
            return "float";
        case ';':
        case 0xF6:
            return "int";
        case '|':
            return "double";
        case 0xB0:
            return "short";
        case 0xFC:
            return "unsigned short";
        case 0xE4:
            return "signed char";
        case 0xDF:
            return "unsigned char";
        default:
            return nullptr;
    }
}

/* The C element type of an array code; null for any other. */
const char *array_c_type(uchar code) {
    switch (code) {
        case '*':
            return "float";
        case '&':
            return "int";
        case '/':
            return "double";
        case 0xB5:
            return "short";
        case 0xDC:
            return "unsigned short";
        case '%':
            return "unsigned char";
        case '$':
        case 0xC4:
            return "char";
        default:
            return nullptr;
    }
}

const char *result_c_type(int word) {
    if ((word & PKG_T_VOID) != 0) return "void";
    switch (word) {
        case PKG_T_FLOAT:
            return "float";
        case PKG_T_INT:
            return "int";
        case PKG_T_CHAR:
            return "signed char";
        case PKG_T_BYTE:
            return "unsigned char";
        case PKG_T_SHORT:
            return "short";
        case PKG_T_USHORT:
            return "unsigned short";
        case PKG_T_DOUBLE:
            return "double";
        default:
            return nullptr; /* arrays, texts, class instances */
    }
}

/* A class instance passed as its data (template parameters, passed as
 * handles, are not among them). */
bool instance_code(uchar c) {
    return c == '@' || c == 0xA7 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/* Whether every argument code has a wrapper form; else the error. */
bool codes_supported(const std::string &name, const std::string &codes, std::string &error) {
    for (const char c : codes) {
        if (scalar_c_type(static_cast<uchar>(c)) == nullptr &&
            array_c_type(static_cast<uchar>(c)) == nullptr &&
            !instance_code(static_cast<uchar>(c))) {
            error = not_supported(
                name, "(arguments restricted to scalars, arrays, texts and class variables)\n");
            return false;
        }
    }
    return true;
}

} // namespace

void NoteNativePackageCall(long paren, const function_def_t *def, int object) {
    if (paren >= 0 && def != nullptr) gNotedCalls[paren] = {def, object};
}

void ForgetNativePackageCalls() { gNotedCalls.clear(); }

int FindNativeCallee(const std::string &name, long paren, NativeCallee &callee,
                     std::string &error) {
    callee = NativeCallee{};
    callee.name = name;
    const auto noted = gNotedCalls.find(paren);
    if (noted != gNotedCalls.end()) {
        const function_def_t *def = noted->second.def;
        /* the call's object: a package index, or a class variable (negative) */
        const int object = noted->second.object;
        const bool method = def->kind == PKG_METHOD;
        if (method ? object >= 0 || object == VAR_NOT_FOUND || def->entry == nullptr
                   : def->kind != PKG_FREE_FUNCTION || (object < 0 && object != VAR_NOT_FOUND)) {
            error = not_supported(name, method ? "(methods only of static class variables)\n"
                                               : "(no constructors or class results)\n");
            return -1;
        }
        const std::string codes = def->codes != nullptr ? def->codes : "";
        const char first = codes.empty() ? ' ' : codes[0];
        if ((first >= '0' && first <= '9') || first == '?' || def->symbol == nullptr) {
            error = not_supported(name, "(no functions of the short or counted forms)\n");
            return -1;
        }
        const char *result = result_c_type(def->result_type);
        if (result == nullptr) {
            error = not_supported(name, "(results restricted to scalars)\n");
            return -1;
        }
        if (!codes_supported(name, codes, error)) return -1;
        /* the library links a function's wrapper to the entry by the entry's
         * name; a method's entry, which a package need not show by name, is
         * called by its address in this process */
        if (method) {
            callee.object = object;
            callee.entry = def->entry;
            callee.method = def->name != nullptr ? def->name : name;
            for (char &c : callee.method)
                if (std::isalnum(static_cast<uchar>(c)) == 0 && c != '_' && c != '.') c = '?';
        } else if (dlsym(RTLD_DEFAULT, def->symbol) != def->entry) {
            error = not_supported(name, "(its entry is not visible by name)\n");
            return -1;
        }
        callee.symbol = def->symbol;
        callee.codes = codes;
        callee.result = result;
        for (size_t i = 0; i < codes.size(); ++i)
            callee.defaults.push_back(def->args != nullptr && static_cast<int>(i) < def->n_args
                                          ? def->args[i].default_value
                                          : NAN);
        return 1;
    }
    int kind = 0;
    std::string signature;
    if (!CompiledFunctionSignature(name.c_str(), &kind, &signature)) return 0;
    callee.symbol = "FI" + program_number() + "_" + name;
    callee.codes = signature;
    callee.result = kind == PROG_FUN_FLOAT ? "float" : kind == PROG_FUN_INT ? "int" : "void";
    callee.defaults.assign(signature.size(), NAN);
    return codes_supported(name, signature, error) ? 1 : -1;
}

int NativeIsScalarCode(char code) { return scalar_c_type(static_cast<uchar>(code)) != nullptr; }

int NativeIsInstanceCode(char code) { return instance_code(static_cast<uchar>(code)) ? 1 : 0; }

const char *NativeArrayElementType(char code) { return array_c_type(static_cast<uchar>(code)); }

std::string NativeWrapperName(const NativeCallee &callee) {
    return "FW" + program_number() + "__" + callee.symbol + (callee.element ? "__EL" : "");
}

namespace {

/* The wrapper's parameter list: a scalar as Arg__i, an array as Dim__i (its
 * count), Arg__i (its address), Off__i (the first element passed) and
 * Max__i (the most elements passed, from a "DIM" cast), a class instance as
 * Inst__i (its static class variable). */
std::string parameter_list(const NativeCallee &callee) {
    std::string list;
    for (size_t i = 0; i < callee.codes.size(); ++i) {
        const std::string k = std::to_string(i);
        const uchar c = static_cast<uchar>(callee.codes[i]);
        if (!list.empty()) list += ",";
        if (const char *scalar = scalar_c_type(c))
            list += std::string(scalar) + " Arg__" + k;
        else if (instance_code(c))
            list += "int Inst__" + k;
        else
            list += "int Dim__" + k + "," + array_c_type(c) + " *Arg__" + k + ",int Off__" + k +
                    ",int Max__" + k;
    }
    if (callee.entry != nullptr) list += std::string(list.empty() ? "" : ",") + "int Obj__Var";
    if (callee.entry != nullptr && callee.element) list += ",int Obj__El";
    return list.empty() ? "void" : list;
}

} // namespace

std::string NativeWrapperDeclaration(const NativeCallee &callee) {
    return "\nextern " + callee.result + " " + NativeWrapperName(callee) + "(" +
           parameter_list(callee) + ");";
}

void UseNativeCallee(const NativeCallee &callee) {
    for (const NativeCallee &c : gUsedCallees)
        if (c.symbol == callee.symbol && c.entry == callee.entry && c.element == callee.element)
            return;
    gUsedCallees.push_back(callee);
}

std::string NativeWrapperDefinitions() {
    std::string text;
    for (const NativeCallee &c : gUsedCallees) {
        const size_t n = c.codes.size();
        const std::string room = std::to_string(n > 0 ? n : 1);
        if (c.entry == nullptr) text += "\nextern " + c.result + " " + c.symbol + "(int*,void**);";
        text += "\n";
        text += c.result + " " + NativeWrapperName(c) + "(" + parameter_list(c) + ") {";
        text += "\n   void *apv__ARG[" + room + "];";
        text += "\n   int  ai__DIM[" + room + "+1], *pi__DIM = ai__DIM+1;";
        text += "\n   ai__DIM[0] = 0;";
        for (size_t i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            if (scalar_c_type(static_cast<uchar>(c.codes[i])) != nullptr) {
                text +=
                    "\n   apv__ARG[" + k + "] = (void*) (&Arg__" + k + "); pi__DIM[" + k + "] = 1;";
                continue;
            }
            if (instance_code(static_cast<uchar>(c.codes[i]))) { /* none: no call */
                text += "\n   apv__ARG[" + k + "] = OBJ__Arg(Inst__" + k + "," +
                        std::to_string(i + 1) + "); pi__DIM[" + k + "] = 1;";
                text += "\n   if (apv__ARG[" + k + "] == NULL) return" +
                        (c.result == "void" ? "" : " 0") + ";";
                continue;
            }
            /* the elements from the offset on; none, a null address */
            text += "\n   if (Off__" + k + " < 0) Off__" + k + " = 0;";
            text += "\n   pi__DIM[" + k + "] = Arg__" + k + " != NULL && Dim__" + k + " > Off__" +
                    k + " ? Dim__" + k + "-Off__" + k + " : 0;";
            text += "\n   if (pi__DIM[" + k + "] > Max__" + k + ") pi__DIM[" + k + "] = Max__" + k +
                    " > 0 ? Max__" + k + " : 0;";
            text += "\n   apv__ARG[" + k + "] = pi__DIM[" + k + "] > 0 ? (void*) (Arg__" + k +
                    "+Off__" + k + ") : NULL;";
        }
        if (c.entry != nullptr) { /* bound to its instance for the call */
            char address[48];
            snprintf(address, sizeof address, "(__UINTPTR_TYPE__) %#llxULL",
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(c.entry)));
            const bool value = c.result != "void";
            text += "\n   void *apv__BOUND[2];";
            text += c.element ? "\n   void *Obj__Ptr = OBJ__BindEl(Obj__Var,Obj__El,\"" + c.method +
                                    "\",apv__BOUND);"
                              : "\n   void *Obj__Ptr = OBJ__Bind(Obj__Var,\"" + c.method +
                                    "\",apv__BOUND);";
            if (value) text += "\n   " + c.result + " r__VAL = 0;";
            text += "\n   if (Obj__Ptr != NULL) ";
            if (value) text += "r__VAL = ";
            text += "((" + c.result + " (*)(int*,void**,void*)) " + address +
                    ")(pi__DIM,(void**) apv__ARG,Obj__Ptr);";
            text += "\n   OBJ__Unbind(apv__BOUND);";
            if (value) text += "\n   return r__VAL;";
            text += "\n}\n";
            continue;
        }
        text += "\n   ";
        if (c.result != "void") text += "return ";
        text += c.symbol + "(pi__DIM,(void**) apv__ARG);\n}\n";
    }
    return text;
}

void ForgetNativeCallees() { gUsedCallees.clear(); }

/* Compiler internals of class variables: the type-info records of template instances and the class rules' shared helpers. */
#ifndef RUX_PROGCOMP_CLASS_INTERNAL_H
#define RUX_PROGCOMP_CLASS_INTERNAL_H

#include <string>

#include "progcomp/comp_internal.h"

constexpr int kTypeInfoNameBytes = 104; /* a record's name: 103 characters and its zero */

/* One template instance: a class with its parameters bound to classes,
 * shared by every class variable of that binding. */
struct type_info_t {
    char name[kTypeInfoNameBytes]; /* "class<bound,...>" and " #n " for look-alikes */
    int n_params;                  /* template parameters of the class            */
    int unique;                    /* 0, or the number shown after " #"           */
    class_def_t *class_def;        /* the template class                          */
    class_def_t **bound;           /* per parameter its bound class, or null      */
    struct_def **structs;          /* per parameter the bound struct, or null     */
    int *refs;                     /* shared counter                              */
};

extern type_info_t **gppTypeInfo;
extern int giNumTypeInfos;
extern int giMaxNumTypeInfos;

type_info_t *CreateActualTemplateArgInfo(class_def_t *c, char **names);
type_info_t *CreateTypeInfo(char **names, int renumber, class_def_t *c);
type_info_t *CopyOfTypeInfo(type_info_t *t);
void FreeTypeInfo(type_info_t *t);
int StructDefsAreEqual(const struct_def *a, const struct_def *b);
int TemplateBindingsDiffer(int n, const type_info_t *a, const type_info_t *b);
/* "<", the bound class names separated by "," and ">" (owned by the caller). */
char *ExpandTemplateArgs(int n, const type_info_t *t);

/* The class variable whose bindings resolve template parameters of methods
 * while it is set. */
extern class_var_t *gpClassVarToResolveTi;
/* The class that the instance binds to template code t (0xE6 to 0xEF), or null. */
class_def_t *bound_class(const class_var_t *instance, unsigned char t);
/* The method's signature with the instance's bindings (0xA7 with the class
 * in the record for each bound parameter), or null when one it uses is
 * unbound; records (n_args of them) receive copies of the argument records. */
char *template_signature_of(const function_def_t *def, const class_var_t *instance,
                            arg_info_t *records);
const arg_info_t *ResolvedArgInfo(const function_def_t *def);

/* Class declarations: the class name with its bindings (kept for the
 * variables that follow), and one variable of it. */
int CompClassDef0(int *copy_ok, class_def_t **c_out, int *n_bound);
int CompClassVarDef(int type, int copy_ok, class_def_t *c, int n_bound, int *index_out,
                    prog_instruction **pc);

/* Class variables. */
class_var_t *CreateClassVar(const char *name, int dim, int type, int open, class_def_t *c,
                            int *index_out);
void free_class_var_t(class_var_t *var);
/* The borrowed holder of a struct parameter and its element variables. */
int CreateStructArg(const char *name, char letter);
/* Releases the records of all class variables of the statics. */
void free_all_class_vars(static_var_t *statics);
class_var_t *class_var_of(int v); /* the record of a class variable, or null */
bool is_class_var(int v);
/* The type character of a class-instance argument of class c. */
int find_class_char_of_arg(const class_def_t *c);
/* Compiles a call "object.method(...)" of an instance; 0 when name is none. */
int CompOverloadedFunctionCall1(const char *name, prog_instruction **pc, int *requested);
void AddUnresolvedEntry(const char *entry);
/* For "instance.member" of a single instance: the check that an instance is
 * there, emitted before the member is used; 0 for other names. */
int CompCheckClass(const char *name, prog_instruction **pc);
/* An element of an instance array with a member: the member's store (an
 * lvalue) or a method's value (*result_out 1, -1 for a void method). */
int CompMemberOfClassArrayEl(prog_instruction **pc, int *result_out, int *lvalue_out);
/* a[i].method(...) with the index code from start on: its call; *type 2 for a void method. */
int CompIndexedClassFunction(const char *name, int v, prog_instruction *start, int *type,
                             prog_instruction **pc);
/* Plain name of a class (after its namespace prefix). */
const char *plain_class_name(const class_def_t *c);

#endif

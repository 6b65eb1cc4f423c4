/* Code generation: the C source, header and makefile of a circuit, and the expansion of the icons' code templates. */
#ifndef VYR_CODE_GENERATION_H
#define VYR_CODE_GENERATION_H

#include <cstdio>
#include <string>
#include <vector>

#include "rux_all.h"

extern "C" {

/* Settings of one generation, set by the Code dialog or -gensrc. */
extern int giMakeObjectOnly;       /* a linkable object without main()          */
extern int giVarsFromDeclarations; /* parameter values written into declarations */
extern int giVarsFromArgList;      /* parameter values from positional argv      */
extern int giVarsFromGetOpt;       /* parameter values from the option file      */

/* Template expansion: mode 1/-1 creation template, 2/-2 configuration
 * template; negative modes give the comparison form. The text stays valid
 * until the next call. */
const char *ExpandSrcLine(unitptr icon, const char *host, int mode);
char *VyrVarStr(const char *kind, int n, unitptr dialog);
int VyrInsertWindowSize(int position, char letter, unitptr unit);
char *MakeStatementForStringSubst(const char *text, unitptr icon);
int isVariableRef(int n, unitptr dialog, int *number);
int rmNumFromStr(char *text);
int VyrFindArgsAndTheirTypesAndSlotNrsFor(unitptr icon, int global, char *types, int *slots);
void VyrMakeCodeForConstructor(FILE *fp, int n, const char *kinds, int *slots, unitptr icon);

/* Source (with header when asked) and makefile of base written whole, or
 * no file and the reason reported: 1 or 0. */
int VyrWriteCodeFiles(const char *base, const char *src_template, const char *mak_template, int with_header,
                      unitptr icon);
/* Generation (VyrMakeCode and VyrMakeMakeFile are declared in editor.h). */
void VyrInitCode(unitptr icon);
int EqualIcons(unitptr a, unitptr b);
int isRemakeIcon(unitptr icon);
char *ArgForField(char *buffer, field *f);

} // extern "C"

namespace vyr {

/* The variable of an icon's unit in generated code: "u" and its generated
 * name, with a suffix where two icons of the tree would share one. The
 * names hold from assign_unit_variables until forget_unit_variables. */
std::string unit_variable(unitptr icon);
void assign_unit_variables(unitptr top);
void forget_unit_variables();
/* The dialog a template of an icon reads: creation or configuration. */
unitptr template_dialog(unitptr icon, bool creation);
/* Value entry n of a dialog as C text: a number, a parameter name or
 * arithmetic of those; blank for an empty entry. */
std::string value_expression(int n, unitptr dialog, const char *blank, unitptr icon);
/* While the creation statement of an array element is expanded (keep
 * set), a value entry whose text is arithmetic of the index token "$#"
 * keeps the token, which with_array_index then makes the element's index;
 * elsewhere such an entry gives its number. */
void keep_index_token(bool keep);
/* Text entry slot of a dialog as C text: a parameter name or an escaped
 * literal. */
std::string text_argument(int slot, unitptr dialog);
/* The procedure a container icon is made by in generated code. */
std::string procedure_name(unitptr icon);
/* The constructor an icon's "#(" stands for. */
std::string constructor_of(unitptr icon);
/* A text as one escaped C string literal, quotes included. */
std::string quoted_literal(const char *text);

/* The window geometry a "$x", "$y", "$w" or "$h" stands for; 0 for any
 * other letter. */
int window_coordinate(char letter, unitptr unit);
/* The parameter types of an icon's definition dialog ("i", "f", "t" per
 * parameter) and their slots; global: the global variable window's. */
std::string parameter_types(unitptr icon, bool global, std::string *slots_text = nullptr);
/* The object names of the folders a circuit uses ("stdr" for rux_stdr.h);
 * a name that could not stand in an include line or a makefile is
 * warned about and left out. */
std::vector<std::string> used_folder_objects(unitptr top);
/* A template's file name with "$" variables and "~" expanded, its
 * leading VYRHOME directory taken as it is (a new text, or null). */
char *expand_template_name(const char *name);
/* Letters, digits, "_", "-", "." and "+", not starting with "-" or ".". */
bool is_plain_name(const std::string &name);
/* The code of an array element with "$#" made the element's index: the
 * index expressions, one per dimension, in dimension order. Each text made
 * for a literal is stored in holder[texts], texts counting on. With a slot
 * text (an expression giving the index as the editor writes it, or "$#"
 * outside an array), literals take that text in place of the numbers. */
std::string with_array_index(const std::string &code, const std::vector<std::string> &index,
                             const std::string &holder, int &texts, const std::string &slot_text = "");

} // namespace vyr

#endif

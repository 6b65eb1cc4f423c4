/* The built-in syntax definitions and the syntax table: markers, keywords by class, option characters and class colours.
 *
 * A keyword list names its classes inline: an entry "N:" makes the entries
 * after it class keywordN. The live definitions start as copies of the
 * built-in ones; the colour file and the colouring state change only the
 * copies. */
#include "windows/syntax/syntax_internal.h"

namespace rux::syn {
namespace {

/* Class colours in class order: keyword, keyword1..9, comment, string,
 * vyrvariable, optionsym, optionarg, optionchar, callbacksym, callbackname. */
constexpr rux_syntaxdef kDefault = {
    "", "", "", {nullptr}, "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}, 0, 0, 0, 0};

constexpr rux_syntaxdef kWidget = {"%#",
                                   "",
                                   "",
                                   {"1:", "%Font", nullptr},
                                   "%=sSbBdDlvRXCc[]tTmMNPiIjkJfFgGHh<^x|{}'!AaZz?~|>",
                                   {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 7, -23, -30, 3, 7, -23},
                                   0,
                                   0,
                                   0,
                                   0};

constexpr rux_syntaxdef kScript = {
    "//",
    "/*",
    "*/",
    {"do",
     "while",
     "switch",
     "case",
     "default",
     "next",
     "break",
     "continue",
     "for",
     "if",
     "then",
     "else",
     "return",
     "1:",
     "extern",
     "static",
     "const",
     "scalar",
     "float",
     "int",
     "char",
     "byte",
     "class",
     "struct",
     "void",
     "SHARED",
     "2:",
     "#import",
     "#loadlib",
     "#debug",
     "#verbose",
     "#implicit",
     "#noimplicit",
     "#nocompile",
     "3:",
     "NULL",
     "NaN",
     "PI",
     "M_PI",
     "NX",
     "NY",
     "NZ",
     "NT",
     "__LINE__",
     "__NAME__",
     "X",
     "Y",
     "Z",
     "T",
     "4:",
     "INP",
     "OUT",
     "public",
     "compiled",
     "INIT:",
     "ADAPT:",
     "EXEC:",
     "RESET:",
     "5:",
     "exec_opnds",
     "adapt_opnds",
     "exec_container_opnds",
     "adapt_container_opnds",
     "6:",
     "init_unit",
     "reset_unit",
     "ctrl_unit",
     "adapt_unit",
     "ctrl_opnd",
     "reset_opnd",
     "init_opnd",
     "exec_opnd",
     "adapt_opnd",
     "7:",
     ":=",
     "::=",
     nullptr},
    "",
    {-2, -22, -33, 1, 3, -28, -27, -27, 0, 0, -31, 3, 7, 0, 0, 0, 1, 1},
    0,
    0,
    0,
    0};

constexpr rux_syntaxdef kRemake = {
    "//", "#",
    "",   {"%USEUNIT", "%PRESERVE", "%NEWNAME", ">", "^", nullptr},
    "=",  {-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, -31, 3, 7, 3, -30, -23, 7, -23},
    0,    0,
    0,    0};

constexpr rux_syntaxdef kMouse = {"",
                                  "",
                                  "",
                                  {nullptr},
                                  "!LNabBcuFGmso",
                                  {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 7, 3, -30, -23, 7, -23},
                                  0,
                                  0,
                                  0,
                                  0};

constexpr rux_syntaxdef kTcl = {
    "#",
    "",
    "",
    {"set",        "eval",      "if",         "else",     "for",        "foreach",   "break",
     "continue",   "proc",      "while",      "case",     "catch",      "exit",      "bind",
     "exec",       "upvar",     "return",     "1:",       "global",     "scalar",    "float",
     "string",     "2:",        "#loadlib",   "#verbose", "#silent",    "#ruxstyle", "4:",
     "INP",        "OUT",       "named_area", "5:",       "exec_opnds", "6:",        "exec_opnd",
     "adapt_opnd", "init_opnd", "reset_opnd", nullptr},
    "",
    {-2, -22, -33, 1, 3, -28, -27, -27, 0, 0, -31, 3, 7, 3, -30, -23, 7, -23},
    0,
    0,
    0,
    0};

constexpr rux_syntaxdef kMatrixAlgebra = {
    "//",
    "",
    "",
    {"while", "for", "to", "step", "if", "else", "break", "continue", "div", "3:", "#pi",
     "4:", "INPUT:", "EXEC:", "ADAPT:", "INIT:", "RESET:", "SAVE:", nullptr},
    "",
    {-2, 0, 0, 1, 3, 0, 0, 0, 0, 0, 4, -23, 7, 3, -30, -23, 7, -23},
    0,
    0,
    0,
    0};

rux_syntaxdef gDefaultSyntax = kDefault;
rux_syntaxdef gWidgetSyntax = kWidget;
rux_syntaxdef gCSyntax = kScript;
rux_syntaxdef gRemakeUnitSyntax = kRemake;
rux_syntaxdef gMouseSyntax = kMouse;
rux_syntaxdef gTclSyntax = kTcl;
rux_syntaxdef gMatrixAlgebraSyntax = kMatrixAlgebra;

} // namespace

void reset_syntax_definitions() {
    gDefaultSyntax = kDefault;
    gWidgetSyntax = kWidget;
    gCSyntax = kScript;
    gRemakeUnitSyntax = kRemake;
    gMouseSyntax = kMouse;
    gTclSyntax = kTcl;
    gMatrixAlgebraSyntax = kMatrixAlgebra;
    rux_syntaxdef *const slots[RUX_NSYNTAX] = {
        &gDefaultSyntax, &gWidgetSyntax, &gWidgetSyntax,        &gCSyntax, &gRemakeUnitSyntax,
        &gMouseSyntax,   &gTclSyntax,    &gMatrixAlgebraSyntax, nullptr,   nullptr};
    for (int i = 0; i < RUX_NSYNTAX; ++i) gapsSyntaxDef[i] = slots[i];
}

int class_colour(const rux_syntaxdef *syntax, int cls) {
    const int c = syntax->colors[cls];
    return c == 0 ? 11 : c;
}

} // namespace rux::syn

using namespace rux::syn;

/* Slots 1 and 2 share the dialog format syntax. */
rux_syntaxdef *gapsSyntaxDef[RUX_NSYNTAX] = {
    &gDefaultSyntax, &gWidgetSyntax, &gWidgetSyntax,        &gCSyntax, &gRemakeUnitSyntax,
    &gMouseSyntax,   &gTclSyntax,    &gMatrixAlgebraSyntax, nullptr,   nullptr};

const char *const apcSyntaxName[RUX_SYNTAX_CLASSES] = {
    "keyword",     "keyword1",  "keyword2",  "keyword3",   "keyword4",    "keyword5",
    "keyword6",    "keyword7",  "keyword8",  "keyword9",   "comment",     "string",
    "vyrvariable", "optionsym", "optionarg", "optionchar", "callbacksym", "callbackname"};

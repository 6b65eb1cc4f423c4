/* The formats of the editor's own dialogs: preferences, control, exit, help, hide and the load, save, code and print queries. */
#include "editor.h"

extern "C" {

// One printf-like string: adjacent literals join, so "Adap" and "t" become one word, and an edit
// must keep the blanks inside the quotes. Fields count by position: five step numbers, five adapt
// choices for circuits #0 to #4, then the shared settings. The [unused] choice still holds a
// place, so dropping it shifts those after it. The connector choice lists nothing, info, data in
// the order of giDisplayFieldInfo's 0, 1, 2.
const char *gpcPrefs =
    " Set Preferences:"
    " %n Circuit    :     #0         #1         #2         #3         #4"
    " %n Run # Steps: %1i %1i %1i %1i %1i"
    " %n Do adapt?  : %b%lNo|Adapt %b%lNo|Adapt %b%lNo|Adapt %b%lNo|Adapt %b%lNo|Adap"
    "t %n The following settings are shared among all circuits:"
    " %n Modes      : %b%l`HideOnRun %b%l`Trace~Off|`Trace~On %0:1:0:15b%l[unused]"
    " %n              %0:1:1:10b%lCon`firm major delete's"
    " %n              %0:1:0b%lN`o|All`ow user-interrupt in loops (No=faster)"
    " %n              %0:2:0:21b%l`Show~nothing|`Show~info|`Show~data when on connect"
    "or%n Src Code to: %40t %n Grid snap  : %5i %n %R%l`Ok%H";
// Counted from 0, the 22 operation buttons are fields 0 to 21, the mode number is 22, Send_it 23,
// the three targets 24 to 26 and Ok 27. A new button before the number therefore moves all of
// these. The number entry lets a mode without a button of its own be sent.
const char *gpcControl =
    " Issue control operation:"
    " %n%[   %0:1:0:12d%l`INIT %d%lRESE`T %d%lI_`ZERO%n   %d%lI_R`ND %d%lI_NOR %d%lI_"
    "USER %n   %d%lI_OPEN %d%lI_CLOSE %n Window controls:"
    " %n   %d%lW_`REDRAW %d%lW_C`LEAR %d%lW_O`PEN"
    " %n   %d%lW_CLO`SE %d%lW_PENUP %d%lW_PENDOWN"
    " %n   %d%lW_`XRESCL %d%lW_`YRESCL %d%l`W_RESCL %n Further special modes:"
    " %n   %d%lW_RESTORE %d%lW_NOEDIT %d%lW_EDIT"
    " %n   %d%lT_GETPINS %d%lT_SETPINS %]%n Send ctrl-mode # %i %d%lSend_it"
    " %n Targets:"
    " %n%[   %b%lSelctdUnit %0:1:1b%lCircuitWdw %b%lAllUnits%n   %]             %d%l`"
    "Ok %H ";
// Cancel is the first field and Ok the second; swapping only the labels would exchange their
// meanings for code that reads by position.
const char *gpcExit = "  Quit Vyr: Are you sure? %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
// A single button without Ok or Cancel; the tildes stand for blanks inside its label, since a
// plain blank ends a label.
const char *gpcHideWindow = "%H%X%l~Unhide~Vyr~";
// A choice's range must fit its labels: two labels take 0:1, while newest, exact and closest take
// 0:2. A fourth version rule needs 0:3 as well as its label.
const char *pcQueryLoadWdwFmt =
    " Load file from directory:"
    " %n %1'%78:-32:2:1A%2^%n Filter with : %2'%{*.RUX*%}%66t"
    " %n Loading mode: %0:1:0:16b%lcircuit~&~data|only~circuit %0:1b%lsilent~loading|"
    "verbose~loading %0:2b%lnewest~version|exact~version|closest~version"
    " %n Selected file: %n %80:1:65t %n %[%0:1:0:10d%l`Cancel %d%l`Ok%]%H";
// The percent sign after Gzip and the n opening the next literal form one line break, so nothing
// may come between them. Ok belongs to the file name at the top, Save to the quick-save name,
// which follows its button as the last field.
const char *pcQuerySaveWdwFmt =
    " Save to file: %n %80:1:65t"
    " %n %[%0:1:1:25b%l`Entire~Circuit %b%l`Displayed~Subcircuit%] %0:1:1:10b%l`Gzip%"
    "n %0:2:2:25b%lSame~*.RUX-circuit~`file|Separate~*.rux~`file|No~`file for data.  "
    "    %[%0:1:0:10d%l`Cancel %d%l`Ok%]%n %0l%n Use circuit name for quick save:    "
    "                %0:1:0:10d%l`Save%n %80:1:65t%H";
// Declaration, argv and Preprocessor are three separate fields, unlike the choices parted by a
// bar, which share one field.
const char *pcQueryCodeWdwFmt =
    " Write source code to file: %n %60t %n Use source template file: %n %60t"
    " %n Use make template file: %n %60t"
    " %n %1'%[%0:1:0:31b%lMake~main()~program|Make~linkable~*.o~file"
    " %n Parameter values via"
    " %n %0:1:0:15b%lDeclaration %0:1:0:15b%largv[]-array %0:1:1:15b%lPreprocessor%] "
    "%n %1'%1:0:0:15b%lsep.~*.h-file|no~*.h-file %[%d%l`Cancel %d%l`Ok%]%H ";
// The icon width starts at 0.1 cm, which keeps out a zero scale, whereas the bounding box sides
// may be 0. Preview precedes Cancel here, so Cancel is not the first button as in the exit dialog.
const char *pcQueryPrintWdwFmt =
    " Print circuit diagram as eps-postscript file: %n %60t"
    " %n Scale icon width to   %0.1:30:1f cm"
    " %n Bounding box: width = %0:100:0f cm  Height = %0:100:0f cm "
    " %n Alignment in bounding box is    %0:1:1:15b%llower~left|centered"
    " %n %[%d%l`Preview %d%l`Cancel %d%l`Ok%]%H ";
// Plain text without input fields; a literal percent sign would have to be doubled. Nothing ties
// it to the key handling: a change to the "a" or "s" key in icon_interaction.cpp must be repeated
// here by hand.
const char *gpcF1Window =
    " %11l Vyr accelerator keys: %0l"
    " %n Esc           leave current dialog with Cancel %n Ctrl-Return   dito"
    " %n Alt-Return    accept current dialog with Ok"
    " %n Alt-0..4      select one of circuits #0..#4"
    " %n Alt-Tab       select next icon %n Alt-Backspace select previous icon"
    " %n Alt-x         execute selected icon once"
    " %n Alt-z         disable execution of selected icon(s)%n Alt-m         modify s"
    "elected icon %n Alt-#         open parameter dialog for selected icon"
    " %n Alt-o         open selected icon"
    " %n Alt-u         if inside icon: goto next outer circuit"
    " %n               at top level  : dialog to define variables"
    " %n Alt -/+       wrap selected icons in container and undo"
    " %n Alt-^         swap wirings of two selected icons"
    " %n A-key         alternate circuit display"
    " %n D-key         delete wire on left mouse button press"
    " %n S-key         toggle select state of icon under pointer"
    " %n F12-key       iconize all vyr windows"
    " %n %11l RUX text editing commands: %0l %n Tab       enter next text entry"
    " %n Ctrl-A,E  goto begin/end of line %n Ctrl-B,F  one letter backward/forward"
    " %n Ctrl-C    copy selection into paste buffer"
    " %n Ctrl-D,U  one letter downward/upward"
    " %n Ctrl-G    goto token or find a token"
    " %n Ctrl-J    invoke external editor $MYEDITOR"
    " %n Ctrl-K    kill line (into paste buffer)"
    " %n Ctrl-L    cut all text into paste buffer"
    " %n Ctrl-N    find next occurrence of selected text"
    " %n Ctrl-H    backspace erase"
    " %n Ctrl-P    find previous occurrence of selected text"
    " %n Ctrl-Q    query man page of currently edited icon"
    " %n Ctrl-R    delete current char"
    " %n Ctrl-S    substitute selected text by contents of buffer"
    " %n           and progress to next/previous occurrence"
    " %n Ctrl-T,Z  goto top/bottom of text"
    " %n Ctrl-V    insert (and empty) paste buffer at cursor"
    " %n Ctrl-W    if cursor is on delimiter: goto matching bracket"
    " %n           or C-comment delimiter"
    " %n Ctrl-X    kill selection (into paste buffer)"
    " %n Ctrl-Y    yank paste buffer  %H";

} // extern "C"

/* The room notes/ owns the notes of a circuit: the annotation unit and its
 * record, drawing notes on the screen and into PostScript, the Edit_Note
 * dialog, the mouse on notes, command notes and notes in the HTML
 * documentation.
 */
/* Command notes: the commands parsed from a clicked command note's comment
 * and their run by the main loop after the event. */
#ifndef VYR_ANNOTATION_COMMANDS_H
#define VYR_ANNOTATION_COMMANDS_H

#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"

/* A word of a command holds at most this many characters, further ones are
 * cut off; a command's word list grows with the command. */
#define VYR_NOTE_COMMAND_WORD_LEN 500

extern "C" {

/* Parses the comment of note i into the command list (the previous list is
 * freed first); returns the number of commands. */
int ParseAnnotationCommands(int i, VyrNoteRecord_ *record);
/* Runs the command list and frees it (VyrDoAnnotationCommands in main_loop.h). */
void FreeAnnotationCommands(void);
}

namespace vyr {

/* The command list as parsed, each command its words. */
const std::vector<std::vector<std::string>> &annotation_commands();

/* Splits a command script into commands of words. */
std::vector<std::vector<std::string>> parse_command_script(const char *script);

/* Up to ten values (args[1] on) into the displayed circuit's dialog, the
 * circuit rebuilt when any was stored (load_command.cpp). */
void apply_generic_values(char **args, unitptr displayed);

} // namespace vyr

#endif

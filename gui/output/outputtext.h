// What the output windows compute without a display: the texts the panel
// shows, the script file as the editor loads and writes it, the deletion of
// chosen formats and the WRITE text of Export Data.
#ifndef VELDRIX_GUI_OUTPUT_OUTPUTTEXT_H
#define VELDRIX_GUI_OUTPUT_OUTPUTTEXT_H

#include <string>

#include "gstring.h"

class TFormatState;

// How real values of a status are written, as the panel shows it:
// "DEFAULT", "BLANK", "STAR", or the own text unchanged.
gstring real_mode_label(const TFormatState& state, int status);

// A script file as the editor shows it: each line whole, whatever its
// length, with white space at both ends removed; lines joined by single
// line feeds. A missing file is an empty script; a file that exists but
// cannot be read is a TError naming it.
std::string load_script_text(const char* file_name);

// Writes the text to the file, replacing it, one byte per character. A file
// that cannot be written is a TError naming it.
void save_script_text(const char* file_name, const std::string& text);

// Removes the formats at the chosen positions (ascending) from both lists.
void delete_chosen_formats(TFormatState& state, const TCIntArray& chosen);

// The data types that Export Data offers.
const TCStringArray& export_data_types();

// The WRITE argument of Export Data: type, format name and field list, or
// the format name alone when no type was picked (type empty).
gstring export_command_text(const char* type, const char* format_name, const char* fields);

#endif

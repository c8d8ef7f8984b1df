/*
 * Helpers that need no widgets: a label for a status's real mode, script text read from and
 * written to a file, removal of chosen format positions, and the text of an export command.
 * Loading trims each line, while saving writes the text unchanged.
 */
#include "outputtext.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "format.h"
#include "formatstate.h"
#include "terror.h"

gstring real_mode_label(const TFormatState& state, int status)
{
    switch (state.get_real_mode(status)) {
    case REAL_BLANK:
        return gstring("BLANK");
    case REAL_STAR:
        return gstring("STAR");
    case REAL_OWN_TEXT:
        return state.get_real_text(status);
    default:
        return gstring("DEFAULT");
    }
}

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& line)
{
    // Strips ASCII white space at both ends; in binary reading, "  ab\r" becomes "ab", and a line
    // of spaces becomes empty.
    size_t b = 0, e = line.size();
    while (b < e && is_space(line[b]))
        ++b;
    while (e > b && is_space(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

bool path_exists(const char* name)
{
    struct stat st;
    return ::stat(name, &st) == 0;
}

} // namespace

std::string load_script_text(const char* file_name)
{
    std::ifstream in(file_name, std::ios::binary);
    if (!in.is_open()) {
        // Nothing there yet: the editor starts empty and writes it later.
        if (!path_exists(file_name))
            return std::string();
        throw_error(file_name, "Script file opens error.");
    }
    std::string text, line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!first)
            text += '\n';
        text += trimmed(line);
        first = false;
    }
    // A directory opens but cannot be read; so does a file on a failing disk.
    if (in.bad() || (!in.eof() && in.fail()))
        throw_error(file_name, "Script file opens error.");
    return text;
}

void save_script_text(const char* file_name, const std::string& text)
{
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        throw_error(file_name, "Script file write error.");
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    // The stream state is taken before close and close's own failure is checked after it, so an
    // error in either step raises.
    const bool written = out.good();
    out.close();
    if (!written || out.fail())
        throw_error(file_name, "Script file write error.");
}

void delete_chosen_formats(TFormatState& state, const TCIntArray& chosen)
{
    // Each removal moves the later entries down by one place.
    for (int k = 0; k < chosen.Count(); ++k) {
        // For chosen {1, 3, 4} this removes position 1, then 3-1=2, then 4-2=2; a shifted position
        // outside the list is skipped.
        const int p = chosen[k] - k;
        if (p >= 0 && p < state.format_count())
            state.remove_format(p);
    }
}

const TCStringArray& export_data_types()
{
    // The list is built once, on the first call, and the returned reference stays valid for the
    // rest of the program.
    static const TCStringArray types = [] {
        TCStringArray t;
        for (const char* name : {"ALL", "ELEMENT", "PRI_MAST", "SEC_MAST", "PRODUCT", "MINERAL", "GAS"})
            t.Add(gstring(name));
        return t;
    }();
    return types;
}

gstring export_command_text(const char* type, const char* format_name, const char* fields)
{
    // A null or empty type gives the format name alone; otherwise the three parts are joined by
    // single spaces, even when fields is empty.
    if (!type || !*type)
        return gstring(format_name);
    gstring text(type);
    text += " ";
    text += format_name;
    text += " ";
    text += fields;
    return text;
}

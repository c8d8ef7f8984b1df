// Output settings and the script language.
//
// TFormatState holds everything formatted output needs besides the records:
// the fixed stoichiometry, comment and reference formats, the named user
// formats, the output file, the index offset, how real values of each status
// are shown and whether valences are printed. Script commands change it, and
// the output windows call the same command operations with their fields.
#ifndef VELDRIX_FORMATSTATE_H
#define VELDRIX_FORMATSTATE_H

#include <fstream>
#include <ostream>
#include <string>

#include "format.h"
#include "gstring.h"

class QWidget;
class FormatDialog;
class TMaster;
class TPMGdata;
class TElement;

// Output devices (only stored: output always goes to the output file).
enum output_device
{
    DEV_SCREEN = 0,
    DEV_PRINTER = 1,
    DEV_FILE = 2
};

class TFormatState
{
public:
    TFormatState();
    virtual ~TFormatState();

    // Opens the formatted-output window, or shows and raises it.
    void show_format_dialog(QWidget* parent);

    // ---- settings -----------------------------------------------------
    // status: 0 not set, 1 entered, 2 calculated
    int get_real_mode(int status) const;
    gstring get_real_text(int status) const;
    void set_real_mode(int status, int mode);
    void set_real_text(int status, const char* text);

    int get_device() const { return device; }
    void set_device(int dev) { device = dev; }
    gstring get_out_file() const { return out_file; }
    void set_out_file(const char* name) { out_file = name; }
    int get_offset() const { return offset; }
    int get_line_len() const { return line_len; }
    // The offset and the line length as numbers, refused outside the
    // ranges of OFFSET and LINELEN with their messages.
    void set_offset(int n);
    void set_line_len(int n);
    bool get_print_valence() const { return print_valence != 0; }
    void set_print_valence(bool on) { print_valence = on ? 1 : 0; }

    TFormat& stoich_format() { return stoich_fmt; }
    TFormat& comment_format() { return comment_fmt; }
    TFormat& reference_format() { return reference_fmt; }
    const TFormat& stoich_format() const { return stoich_fmt; }
    const TFormat& comment_format() const { return comment_fmt; }
    const TFormat& reference_format() const { return reference_fmt; }

    // ---- user formats: two parallel lists -------------------------------
    int format_count() const { return formats.Count(); }
    gstring format_name(int i) const { return format_names[i]; }
    TFormat* format_at(int i) const { return formats[i]; }
    const TCStringArray& get_format_names() const { return format_names; }
    // Removes the format at i from both lists and deletes it.
    void remove_format(int i);
    // The format whose name equals name cut before its first blank, comma
    // or newline (case counts); the first in list order, or -1.
    int find_format(const char* name) const;

    // ---- commands (argument: the text after the command word) -----------
    void offset_command(const char* arg);
    void linelen_command(const char* arg);
    void prnt_valence_command(const char* arg);
    void comref_command(bool comment, const char* arg);
    void outdev_command(const char* arg);
    void real_command(const char* arg);
    void stoich_command(const char* arg);
    int format_command(const char* arg);
    void delformat_command(const char* arg);
    void write_command(const char* arg);

    // Runs a script file; the first error leaves with its TError.
    void run_script(QWidget* parent, const char* file_name);

    // ---- record printers (used by WRITE) ---------------------------------
    // index: the record's index in its file, as INDEX prints it.
    void print_mst_records(TMaster& file, std::ostream& os, int kind,
                           const TFormat& fmt, const TCIntArray& fields);
    void print_pmg_records(TPMGdata& file, std::ostream& os, int kind,
                           const TFormat& fmt, const TCIntArray& fields);
    void print_elm_records(TElement& file, std::ostream& os,
                           const TFormat& fmt, const TCIntArray& fields);
    void print_mst_record(TMaster& file, std::ostream& os, const TFormat& fmt,
                          const TCIntArray& fields, int index);
    void print_pmg_record(TPMGdata& file, std::ostream& os, const TFormat& fmt,
                          const TCIntArray& fields, int index);
    void print_elm_record(TElement& file, std::ostream& os, const TFormat& fmt,
                          const TCIntArray& fields, int index);
    void print_mst_stoich(TMaster& file, std::ostream& os);
    void print_pmg_stoich(TPMGdata& file, std::ostream& os);
    // A comment (true) or reference text through its format; at most
    // max_lines lines, 0 for all.
    void write_text_block(std::ostream& os, bool comment, int max_lines, const char* text);
    // The composition without its "|valence|" parts unless valences print.
    gstring strip_valence(const char* composition) const;

private:
    TFormatState(const TFormatState&) = delete;
    TFormatState& operator=(const TFormatState&) = delete;

    // The argument text after its leading blanks.
    static const char* skip_blanks(const char* p);
    // The position just past the next blank and the blanks after it; null
    // when no blank follows.
    static const char* next_word(const char* p);
    void run_command(const std::string& line);
    // The part of WRITE that writes into the opened output file (arg the
    // argument, text it after its blanks, kind its first word's keyword).
    void write_output(std::ofstream& os, const gstring& file_name, const char* arg,
                      const char* text, int kind);
    void clear_formats();
    void add_default_format();

    FormatDialog* dialog;
    TFormat stoich_fmt;
    TFormat comment_fmt;
    TFormat reference_fmt;
    int device;
    gstring out_file;
    int offset;
    int line_len;
    char print_valence;
    int real_mode[3];
    gstring real_text[3];
    TCStringArray format_names;
    TOArray<TFormat*> formats;  // owned, parallel to format_names
};

#endif

// Column-oriented output formats.
//
// A format is written in a small notation after Fortran edit descriptors,
// for example "A15,5X,F12.5". The text is parsed once into items; each item
// either writes one data value (text, integer, real, stoichiometry, comment,
// reference) or controls the layout (literal text, tab, blank, new line).
// A data item keeps the ready-made printf pattern with which it writes.
#ifndef VELDRIX_FORMAT_H
#define VELDRIX_FORMAT_H

#include <ostream>

#include "gstring.h"

// Item types, in the order the item table knows them.
enum format_item_type
{
    FMT_REAL = 0,       // E, F or G
    FMT_ALPHA = 1,      // A
    FMT_INT = 2,        // I
    FMT_STOICH = 3,     // S
    FMT_COMMENT = 4,    // C
    FMT_REFERENCE = 5,  // R
    FMT_LITERAL = 6,    // 'text'
    FMT_TAB = 7,        // T
    FMT_BLANK = 8,      // X
    FMT_NEWLINE = 9     // /
};

// How a real value is written (see format_rec::put_real).
enum real_write_mode
{
    REAL_DEFAULT = 0,
    REAL_BLANK = 1,
    REAL_STAR = 2,
    REAL_OWN_TEXT = 3
};

// Characters written on the current output line since the last new line.
extern int out_column;

// The decimal integer at the start of text, read as "%d" reads it (leading
// white space and a sign allowed). No integer: "Error convert string to
// integer"; outside min..max: "Illegal integer"; the text is the context.
int parse_bounded_int(const char* text, int min, int max);

// Reads an integer as "%d" does; false when no digit stands there. A value
// beyond the int range is clamped, so that range checks refuse it.
bool scan_int(const char* text, int& value);

// The position after the next comma of p and the blanks and newlines
// behind it; null when no comma follows. Item lists and field lists go on
// there.
const char* after_next_comma(const char* p);

class format_rec
{
public:
    // Builds one item from the text that starts at the item's first
    // character and runs to the end of the format text.
    explicit format_rec(const char* tail);

    int get_type() const { return type; }
    int get_width() const { return width; }
    bool get_negate() const { return negate != 0; }
    // The printf pattern of a data item, the text of a literal, or the
    // fixed text of a control item.
    const gstring& get_pattern() const { return pattern; }

    // The item written back in the notation (context of error messages).
    gstring format_item_text() const;

    // Writers: each advances out_column by what it writes.
    void put_real(std::ostream& os, double value, int mode) const;
    void put_stoich_coef(std::ostream& os, double value) const;
    void put_real_text(std::ostream& os, const char* text) const;
    void put_int(std::ostream& os, int value) const;
    void put_alpha(std::ostream& os, const char* text) const;
    void put_control(std::ostream& os) const;
    // The text, or the item's width in stars when it does not fit.
    void put_field(std::ostream& os, const char* text) const;

private:
    void parse_format_item(const char* tail);
    void require_real() const;

    int type;
    int width;
    char negate;
    gstring pattern;
};

class TFormat
{
public:
    // Stores name and text and parses the text; a parse error leaves the
    // constructor with the TError.
    TFormat(const char* name, const char* text);
    virtual ~TFormat();

    // Re-parses in place: the text is kept even when the parse fails, and
    // the items read before the error stay in the list.
    void parse_format_list(const char* text);

    gstring get_name() const { return name; }
    gstring get_format_string() const { return text; }

    int item_count() const { return items.Count(); }
    const format_rec& item(int i) const { return *items[i]; }

    // Writes every item as a control item; the number of items.
    int put_controls(std::ostream& os) const;

private:
    TFormat(const TFormat&) = delete;
    TFormat& operator=(const TFormat&) = delete;
    void clear_items();

    gstring name;
    gstring text;
    TOArray<format_rec*> items;  // owned by the format
};

#endif

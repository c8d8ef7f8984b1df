// Output settings, the script reader and the setting commands.
#include "formatstate.h"

#include <cstring>
#include <fstream>
#include <string>

#include "cnum.h"
#include "keywords.h"
#include "terror.h"
#include "units.h"
#include "window_seam.h"

namespace
{

// Counts the data items of a format text by class, as the item grammar
// reads them: repeat counts multiply, a letter inside a literal is no item.
struct item_counts
{
    // Each field is the summed repeat counts of that class's items, so "3A5" adds 3 to alpha, not
    // 1.
    long alpha = 0;
    long integer = 0;
    long real = 0;
};

// Reads one item per comma-separated field: leading digits give the repeat count (1 when absent),
// then the item letter, after an optional '-', picks the class. For "A15,5X,F12.5" this gives
// alpha 1 and real 1; the X item counts in no class.
item_counts count_items(const char* text)
{
    item_counts n;
    const char* p = text;
    while (*p != '\0') {
        long count = 1;
        if (*p >= '0' && *p <= '9') {
            count = 0;
            while (*p >= '0' && *p <= '9') {
                // Digits beyond a count of a million are still passed over but no longer added, so
                // a long digit run cannot overflow the count.
                if (count < 1000000)
                    count = count * 10 + (*p - '0');
                p++;
            }
        }
        // A repeat count of 0, as in "0A5", adds nothing to any class.
        if (count > 0) {
            // The item's own leading digits and its sign are passed over.
            const char* q = p;
            while (*q >= '0' && *q <= '9')
                q++;
            if (*q == '-')
                q++;
            switch (*q) {
            case 'A': case 'a': n.alpha += count; break;
            case 'I': case 'i': n.integer += count; break;
            case 'E': case 'e': case 'F': case 'f': case 'G': case 'g': n.real += count; break;
            default: break;
            }
        }
        // A null result ends the scan after the last field.
        p = after_next_comma(p);
        if (p == nullptr)
            break;
    }
    return n;
}

}  // namespace

// Only the space character is passed over; run_script has already turned tabs into spaces.
const char* TFormatState::skip_blanks(const char* p)
{
    while (*p == ' ')
        p++;
    return p;
}

// With only blanks after the word, the result points at the terminating NUL rather than null, so
// callers check both cases.
const char* TFormatState::next_word(const char* p)
{
    const char* b = std::strchr(p, ' ');
    return b ? skip_blanks(b) : nullptr;
}

// Starts with a single user format, "default", and output to the file named "default".
TFormatState::TFormatState()
    : dialog(nullptr),
      stoich_fmt("stoichiometry", "A15,5X,F12.5"),
      comment_fmt("comment", "/,A80"),
      reference_fmt("reference", "/,A80"),
      device(DEV_FILE),
      out_file("default"),
      offset(0),
      line_len(80),
      print_valence(0)
{
    // Each status starts in default mode; its own text stays empty until REAL sets one.
    for (int i = 0; i < 3; i++)
        real_mode[i] = REAL_DEFAULT;
    add_default_format();
}

TFormatState::~TFormatState()
{
    // The user formats are owned here, so each is deleted along with both name lists.
    clear_formats();
}

void TFormatState::show_format_dialog(QWidget* parent)
{
    window_seam().show_format_dialog(dialog, this, parent);
}

int TFormatState::get_real_mode(int status) const
{
    // A status outside 0..2 reads as default mode instead of indexing past the array.
    return (status >= 0 && status < 3) ? real_mode[status] : REAL_DEFAULT;
}

gstring TFormatState::get_real_text(int status) const
{
    // An out-of-range status gives an empty text.
    return (status >= 0 && status < 3) ? real_text[status] : gstring();
}

void TFormatState::set_real_mode(int status, int mode)
{
    // An out-of-range status is ignored without error.
    if (status >= 0 && status < 3)
        real_mode[status] = mode;
}

void TFormatState::set_real_text(int status, const char* text)
{
    if (status >= 0 && status < 3)
        real_text[status] = text;
}

void TFormatState::clear_formats()
{
    // Every owned format is deleted before both lists are emptied, keeping them parallel at zero
    // length.
    for (int i = 0; i < formats.Count(); i++)
        delete formats[i];
    formats.Clear();
    format_names.Clear();
}

void TFormatState::add_default_format()
{
    // The same name goes into both lists at the same position.
    TFormat* f = new TFormat("default", "/,'default'");
    formats.Add(f);
    format_names.Add(gstring("default"));
}

// i must lie within 0..format_count()-1; no check is made here.
void TFormatState::remove_format(int i)
{
    delete formats[i];
    formats.Remove(i);
    format_names.Remove(i);
}

int TFormatState::find_format(const char* name) const
{
    // The key ends at the first blank, comma or newline, so "mine A5" looks up "mine".
    gstring key(name, 0, static_cast<unsigned>(std::strcspn(name, " ,\n")));
    for (int i = 0; i < format_names.Count(); i++) {
        gstring n = format_names[i];
        if (n.Length() == key.Length() && std::strcmp(n.CStr(), key.CStr()) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Commands

namespace
{

const char* const OFFSET_RANGE = "offset must be in range 0 to 1000";
const char* const LINE_LEN_RANGE = "line length must be in range 80 to 255";

// n when it lies within min..max; otherwise the range message, with
// context the text n was read from.
int in_range(int n, const char* context, int min, int max, const char* range_message)
{
    // throw_error does not return, so an accepted value always lies within min..max.
    if (n < min || n > max)
        throw_error(context, range_message);
    return n;
}

// An integer setting: the default when the text (after its blanks) is
// empty, otherwise a number within min..max.
int bounded_setting(const char* text, int fallback, int min, int max,
                    const char* range_message)
{
    // A command with no value restores the default, e.g. a bare "LINELEN" sets 80.
    if (*text == '\0')
        return fallback;
    int n = 0;
    // Non-numeric text is refused with the conversion message before any range check.
    if (!scan_int(text, n))
        throw_error(text, "Error convert string to integer");
    // For example "LINELEN 60" reads 60, which is below 80, and the line-length range message is
    // raised.
    return in_range(n, text, min, max, range_message);
}

}  // namespace

void TFormatState::offset_command(const char* arg)
{
    // OFFSET accepts 0 to 1000 and defaults to 0.
    offset = bounded_setting(skip_blanks(arg), 0, 0, 1000, OFFSET_RANGE);
}

void TFormatState::linelen_command(const char* arg)
{
    // LINELEN accepts 80 to 255 and defaults to 80.
    line_len = bounded_setting(skip_blanks(arg), 80, 80, 255, LINE_LEN_RANGE);
}

void TFormatState::set_offset(int n)
{
    // The error context is the number's decimal text, e.g. "-5" for set_offset(-5).
    offset = in_range(n, c_format("%d", n).CStr(), 0, 1000, OFFSET_RANGE);
}

void TFormatState::set_line_len(int n)
{
    line_len = in_range(n, c_format("%d", n).CStr(), 80, 255, LINE_LEN_RANGE);
}

void TFormatState::prnt_valence_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    // A missing value is refused here instead of being passed to the keyword lookup.
    if (*text == '\0')
        throw_error("prnt_valence", "no/insufficient data for command");
    switch (keyword_index(text)) {
    case K_YES:
        print_valence = 1;
        break;
    case K_NO:
        print_valence = 0;
        break;
    default:
        throw_error(text, "illegal token for command prnt_valence");
    }
}

void TFormatState::comref_command(bool comment, const char* arg)
{
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error("COMMENT/REFERENCE", "no/insufficient data for command");
    // This looks for the letter anywhere in the text; the item count below then allows at most one
    // A item.
    if (std::strpbrk(text, "Aa") == nullptr)
        throw_error(text, "no A specifier in format");
    if (count_items(text).alpha > 1)
        throw_error(text, "only 1 data specifier of type A allowed");
    (comment ? comment_fmt : reference_fmt).parse_format_list(text);
}

void TFormatState::stoich_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error(arg, "no/insufficient data for command STOICH");
    // The text is counted once and each class is checked against a limit of one item.
    const item_counts n = count_items(text);
    if (n.alpha > 1)
        throw_error(text, "only 1 data specifier of type A allowed");
    if (n.integer > 1)
        throw_error(text, "only 1 data specifier of type I allowed");
    if (n.real > 1)
        throw_error(text, "only 1 data specifier of type real allowed");
    // Even with each class within its limit, at least one I, A or real letter must appear
    // somewhere in the text.
    if (std::strpbrk(text, "AaIiEeFfGg") == nullptr)
        throw_error(text, "no I, A, or real specifier in format");
    stoich_fmt.parse_format_list(text);
}

void TFormatState::outdev_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error("OUTDEV", "no/insufficient data for command");
    switch (keyword_index(text)) {
    case K_SCREEN:
        device = DEV_SCREEN;
        break;
    case K_PRINTER:
        device = DEV_PRINTER;
        break;
    case K_FILE: {
        // Everything after the FILE keyword and its blanks becomes the file name, including any
        // later words.
        const char* name = next_word(text);
        // "FILE" alone gives null and "FILE " with a trailing blank gives an empty name; both are
        // refused.
        if (name == nullptr || *name == '\0')
            throw_error("OUTDEV FILE", "no/insufficient data for command");
        // The device changes only after the name is accepted, so a refused FILE leaves device and
        // file as they were.
        device = DEV_FILE;
        out_file = name;
        break;
    }
    default:
        throw_error(text, "illegal token for command OUTDEV");
    }
}

// Expects "<status> <mode>": NULL, ENTERED or CALCULATED selects entry 0, 1 or 2, then DEFAULT,
// BLANK, STAR or a quoted literal sets how that status is shown.
void TFormatState::real_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    // Missing arguments, a missing mode word, or a trailing blank with nothing after it all lead
    // to the same refusal.
    const char* mode_word = (*text == '\0') ? nullptr : next_word(text);
    if (mode_word == nullptr || *mode_word == '\0')
        throw_error(arg, "no/insufficient data for command REAL");

    int status = -1;
    switch (keyword_index(text)) {
    case K_NULL: status = 0; break;
    case K_ENTERED: status = 1; break;
    case K_CALCULATED: status = 2; break;
    // throw_error leaves here, so status is never -1 when it is used as an index below.
    default: throw_error(arg, "illegal token in REAL command");
    }

    switch (keyword_index(mode_word)) {
    case K_DEFAULT:
        // The keyword modes leave any earlier text for this status in place.
        real_mode[status] = REAL_DEFAULT;
        return;
    case K_BLANK:
        real_mode[status] = REAL_BLANK;
        return;
    case K_STAR:
        real_mode[status] = REAL_STAR;
        return;
    default:
        break;
    }
    if (*mode_word != '\'')
        throw_error(mode_word, "must be literal");
    const char* start = mode_word + 1;
    const char* close = std::strchr(start, '\'');
    // The literal runs up to the next quote, or to the end when none follows, so "'--'" and "'--"
    // both store "--".
    const size_t n = close ? static_cast<size_t>(close - start) : std::strlen(start);
    real_text[status] = gstring(start, 0, static_cast<unsigned>(n));
    real_mode[status] = REAL_OWN_TEXT;
}

// Defining an existing name replaces that format's items in place and returns its index; a new
// name is appended to both lists together.
int TFormatState::format_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error(arg, "no/insufficient data for command FORMAT");
    // The first word is the format name and everything after its blanks is the item list.
    const char* blank = std::strchr(text, ' ');
    const char* items = blank ? skip_blanks(blank) : nullptr;
    if (items == nullptr || *items == '\0')
        throw_error(arg, "not enough fields for command FORMAT");
    // blank is non-null here, because a missing blank already failed the check on items.
    gstring name(text, 0, static_cast<unsigned>(blank - text));

    const int i = find_format(name.CStr());
    if (i >= 0) {
        formats[i]->parse_format_list(items);
        return i;
    }
    TFormat* f = new TFormat(name.CStr(), items);
    // The name is appended to format_names and the new format to formats, so both lists stay
    // aligned at the same index.
    format_names.Add(name);
    return static_cast<int>(formats.Add(f));
}

void TFormatState::delformat_command(const char* arg)
{
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error(arg, "no/insufficient data for command DELFORMAT");
    // Any argument beginning with "ALL" clears every format and restores the single default.
    if (std::strncmp(text, "ALL", 3) == 0) {
        clear_formats();
        add_default_format();
        return;
    }
    const char* name = text;
    // Names are removed left to right; an unknown name stops the command, but formats removed
    // before it remain removed.
    while (name != nullptr && *name != '\0') {
        const int i = find_format(name);
        if (i < 0)
            throw_error(name, "illegal format type");
        remove_format(i);
        name = next_word(name);
    }
    // The list is never left empty: deleting the last format brings back "default".
    if (formats.Count() == 0)
        add_default_format();
}

// ---------------------------------------------------------------------------
// Scripts

void TFormatState::run_command(const std::string& line)
{
    // Lines that hold only blanks are skipped.
    const char* text = skip_blanks(line.c_str());
    if (*text == '\0')
        return;

    const char* blank = std::strchr(text, ' ');
    // The argument keeps its leading blank, which each command skips itself; a bare command word
    // gets "", which commands that need data refuse.
    const char* arg = blank ? blank : "";

    switch (keyword_index(text)) {
    case K_STOICH: stoich_command(arg); break;
    case K_COMMENT: comref_command(true, arg); break;
    case K_REFERENCE: comref_command(false, arg); break;
    case K_UNITS: global_units.parse_units(arg); break;
    case K_FORMAT: format_command(arg); break;
    case K_DELFORMAT: delformat_command(arg); break;
    case K_REAL: real_command(arg); break;
    case K_OUTDEV: outdev_command(arg); break;
    // CLOSE is accepted and changes nothing.
    case K_CLOSE: break;
    case K_WRITE: write_command(arg); break;
    case K_OFFSET: offset_command(arg); break;
    case K_LINELEN: linelen_command(arg); break;
    case K_PRNT_VALENCE: prnt_valence_command(arg); break;
    default: throw_error("Illegal command", text);
    }
}

// Reads one character at a time: tabs become blanks, NULs and the CR of a CRLF are dropped, and a
// '+' outside quotes is removed and marks the line as continued. At the next newline a continued
// line keeps a '\n' and reads on; any other line runs as a command.
void TFormatState::run_script(QWidget* /*parent*/, const char* file_name)
{
    std::ifstream in(file_name);
    if (!in.is_open())
        throw_error(file_name, "Script file opens error.");

    // A command line joined with "+" has no length limit.
    std::string line;
    // Quote state flips on each apostrophe, so a '+' between apostrophes stays in the text.
    bool quoted = false;
    bool continued = false;
    int c;
    while ((c = in.get()) != std::char_traits<char>::eof()) {
        const char ch = static_cast<char>(c);
        if (ch == '\'') {
            quoted = !quoted;
            line += ch;
        } else if (ch == '\t') {
            line += ' ';
        } else if (ch == '+' && !quoted) {
            continued = true;
        } else if (ch == '\r' && in.peek() == '\n') {
            // a line end written on another platform
        } else if (ch == '\n') {
            if (continued) {
                line += '\n';
                continued = false;
            } else {
                run_command(line);
                line.clear();
                // Quote state resets only when a command runs, so a literal may span joined lines
                // but an unbalanced quote does not carry into the next command.
                quoted = false;
            }
        } else if (ch != '\0') {
            line += ch;
        }
    }
    // A name that opens but cannot be read (a directory, a read error) is
    // no script: its last line may be cut short.
    if (in.bad())
        throw_error(file_name, "Script file opens error.");
    // The last line runs even without a final newline; when the file ends with a newline this line
    // is empty and run_command skips it.
    run_command(line);
}

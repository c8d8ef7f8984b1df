// Format items: the notation, the parser and the item writers.
#include "format.h"

#include <climits>
#include <cstring>

#include "cnum.h"
#include "terror.h"

// Shared by every writer of every format: T items measure from it, and / sets it back to 0.
int out_column = 0;

namespace
{

// A repeat count beyond this would only exhaust memory: no output line or
// group of lines needs more items than this.
const int MAX_REPEAT = 10000;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// One number through a printf pattern, whatever its length. A zero never
// shows a minus sign.
gstring format_double(const gstring& pattern, double value)
{
    gstring p = pattern;
    return c_format_number(p.CStr(), value);
}

gstring format_int(const gstring& pattern, int value)
{
    gstring p = pattern;
    return c_format(p.CStr(), value);
}

gstring int_text(int value)
{
    return c_format("%d", value);
}

// The printf pattern of a data item: lead, width, "." and the precision
// when there is one (not negative), conversion.
gstring make_pattern(const char* lead, int width, int precision, const char* conversion)
{
    // For example ("%", 12, 5, "f") gives "%12.5f" and ("%-", 15, -1, "s") gives "%-15s".
    gstring p(lead);
    p += int_text(width);
    if (precision >= 0) {
        p += ".";
        p += int_text(precision);
    }
    p += conversion;
    return p;
}

void write_blanks(std::ostream& os, int n)
{
    for (int i = 0; i < n; i++)
        os.put(' ');
}

}  // namespace

bool scan_int(const char* text, int& value)
{
    const char* p = text;
    // The blanks skipped are those isspace knows in the C locale.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        p++;
    }
    if (!is_digit(*p))
        return false;
    long long v = 0;
    while (is_digit(*p)) {
        // Once v passes INT_MAX + 1 it stops growing while the digits are still read, so it cannot
        // overflow; "-2147483648" reaches exactly INT_MAX + 1 and negates to INT_MIN, while
        // "99999999999" clamps to INT_MAX.
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (*p - '0');
        p++;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    value = static_cast<int>(v);
    return true;
}

const char* after_next_comma(const char* p)
{
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr)
        return nullptr;
    p = comma + 1;
    // Only blanks and newlines are skipped here, not tabs.
    while (*p == ' ' || *p == '\n')
        p++;
    return p;
}

int parse_bounded_int(const char* text, int min, int max)
{
    int v = 0;
    if (!scan_int(text, v))
        throw_error(text, "Error convert string to integer");
    // A clamped value sits on the int limits, far outside every range used.
    if (v < min || v > max)
        throw_error(text, "Illegal integer");
    return v;
}

// ---------------------------------------------------------------------------
// format_rec

format_rec::format_rec(const char* tail)
    : type(FMT_NEWLINE), width(0), negate(0)
{
    parse_format_item(tail);
}

void format_rec::parse_format_item(const char* tail)
{
    // The item ends at the first blank, comma or newline: "F12.5,A3" gives "F12.5".
    gstring item(tail, 0, static_cast<unsigned>(std::strcspn(tail, " ,\n")));
    const char* s = item.CStr();

    size_t i = 0;
    // Leading digits are passed over; an item made only of digits has no letter and is refused.
    while (is_digit(s[i]))
        i++;
    if (s[i] == '\0')
        throw_error(s, "string all numbers.");

    negate = 0;
    // A minus before the letter sets negate, which flips the sign of every real the item writes.
    if (s[i] == '-') {
        negate = 1;
        i++;
    }

    const char letter = ascii_upper(s[i]);
    // When the item ends at its letter, number is the empty text: A, I, G, F, E and T then throw
    // in parse_bounded_int, while C and R take width 0.
    const char* number = (s[i] == '\0') ? s + i : s + i + 1;

    // Precision after the first point of the item, 0 without one.
    auto precision = [&]() -> int {
        const char* dot = std::strchr(s, '.');
        return dot ? parse_bounded_int(dot + 1, 0, 10) : 0;
    };

    switch (letter) {
    case 'A':
        width = parse_bounded_int(number, 0, 256);
        type = FMT_ALPHA;
        pattern = make_pattern("%-", width, -1, "s");
        break;
    case 'I':
        width = parse_bounded_int(number, 0, 256);
        type = FMT_INT;
        pattern = make_pattern("%", width, -1, "d");
        break;
    case 'G':
        width = parse_bounded_int(number, 0, 256);
        type = FMT_REAL;
        pattern = make_pattern("%", width, -1, "G");
        break;
    case 'F': {
        const int d = precision();
        // The width must be at least the precision plus 3: F12.5 passes against a minimum of 8 and
        // becomes "%12.5f", while F6.5 is refused.
        width = parse_bounded_int(number, d + 3, 256);
        type = FMT_REAL;
        pattern = make_pattern("%", width, d, "f");
        break;
    }
    case 'E': {
        const int d = precision();
        // printf shows one digit before the point: E15.7 keeps 7 significant digits.
        const int shown = d > 0 ? d - 1 : 0;
        // E15.7 gives shown 6, a minimum width of 13 and the pattern "%15.6E"; E8 gives shown 0
        // and a minimum of 7.
        width = parse_bounded_int(number, shown + 7, 256);
        type = FMT_REAL;
        pattern = make_pattern("%", width, shown, "E");
        break;
    }
    case 'C':
    case 'R':
        width = (*number == '\0') ? 0 : parse_bounded_int(number, 0, 256);
        type = (letter == 'C') ? FMT_COMMENT : FMT_REFERENCE;
        pattern = "";
        break;
    case 'S':
        width = 0;
        type = FMT_STOICH;
        pattern = "";
        break;
    case 'T':
        width = parse_bounded_int(number, 0, 256);
        type = FMT_TAB;
        pattern = "";
        break;
    case 'X':
        // Each X writes one blank; a count as in 5X comes from parse_format_list as five X items.
        width = 1;
        type = FMT_BLANK;
        pattern = " ";
        break;
    case '/':
        width = 0;
        type = FMT_NEWLINE;
        pattern = "\n";
        break;
    case '\'': {
        // The literal runs over blanks and commas of the tail up to the
        // closing quote, or to the end of the text without one.
        const char* open = std::strchr(tail, '\'');
        const char* start = open + 1;
        const char* close = std::strchr(start, '\'');
        const size_t n = close ? static_cast<size_t>(close - start) : std::strlen(start);
        width = 0;
        type = FMT_LITERAL;
        pattern = gstring(start, 0, static_cast<unsigned>(n));
        break;
    }
    default:
        throw_error(s, "Unknown format");
    }
}

gstring format_rec::format_item_text() const
{
    gstring t;
    switch (type) {
    case FMT_REAL: {
        if (negate)
            t += "-";
        gstring p = pattern;
        const char* s = p.CStr();
        const size_t n = std::strlen(s);
        // first and last bound the digits of the pattern, and the character after the last is the
        // conversion: "%12.5f" gives "f12.5", and the E15.7 item gives "E15.6", its printf
        // precision.
        size_t first = n, last = n;
        for (size_t i = 0; i < n; i++) {
            if (is_digit(s[i])) {
                if (first == n)
                    first = i;
                last = i;
            }
        }
        // A pattern without digits yields only the sign.
        if (first == n)
            return t;
        const char letter[2] = {s[last + 1], '\0'};
        t += letter;
        t += gstring(s, static_cast<int>(first), static_cast<unsigned>(last - first + 1));
        break;
    }
    case FMT_ALPHA:
        t = "A";
        t += int_text(width);
        break;
    case FMT_INT:
        t = "I";
        t += int_text(width);
        break;
    case FMT_TAB:
        t = "T";
        t += int_text(width);
        break;
    case FMT_COMMENT:
    case FMT_REFERENCE:
        t = (type == FMT_COMMENT) ? "C" : "R";
        if (width != 0)
            t += int_text(width);
        break;
    case FMT_STOICH:
        t = "S";
        break;
    case FMT_BLANK:
        // X items always have width 1, so this gives "1X".
        t = int_text(width);
        t += "X";
        break;
    case FMT_NEWLINE:
        t = "/";
        break;
    case FMT_LITERAL:
        t = "'";
        t += pattern;
        t += "'";
        break;
    default:
        break;
    }
    return t;
}

void format_rec::put_field(std::ostream& os, const char* text) const
{
    const size_t n = std::strlen(text);
    // A negative width counts as 0. Text longer than the width is replaced by width stars: width 5
    // and "123456" write "*****".
    if (n > static_cast<size_t>(width < 0 ? 0 : width)) {
        for (int i = 0; i < width; i++)
            os.put('*');
        out_column += width;
    } else {
        os.write(text, static_cast<std::streamsize>(n));
        out_column += static_cast<int>(n);
    }
}

void format_rec::require_real() const
{
    if (type != FMT_REAL) {
        gstring t = format_item_text();
        throw_error(t.CStr(), "Must be real data type");
    }
}

void format_rec::put_real(std::ostream& os, double value, int mode) const
{
    require_real();
    if (negate)
        value = -value;
    switch (mode) {
    case REAL_DEFAULT:
    case REAL_STAR: {
        gstring v = format_double(pattern, value);
        put_field(os, v.CStr());
        // Each real is followed by one mark column, '*' for REAL_STAR and a blank otherwise, so it
        // takes width + 1 columns.
        os.put(mode == REAL_STAR ? '*' : ' ');
        out_column++;
        break;
    }
    case REAL_BLANK:
        // A blank value fills the same width + 1 columns as a written one, so the columns after it
        // stay aligned.
        write_blanks(os, width + 1);
        out_column += width + 1;
        break;
    default:
        // Own text: the caller writes it with put_real_text.
        break;
    }
}

void format_rec::put_stoich_coef(std::ostream& os, double value) const
{
    require_real();
    if (negate)
        value = -value;
    // The sign of a coefficient is always shown.
    gstring p = "%+";
    p += gstring(pattern, 1, gstring::npos);
    gstring v = format_double(p, value);
    put_field(os, v.CStr());
}

void format_rec::put_real_text(std::ostream& os, const char* text) const
{
    require_real();
    size_t n = std::strlen(text);
    // Text is cut to the width and right-aligned, then a blank, again width + 1 columns.
    if (n > static_cast<size_t>(width))
        n = static_cast<size_t>(width);
    write_blanks(os, width - static_cast<int>(n));
    os.write(text, static_cast<std::streamsize>(n));
    os.put(' ');
    out_column += width + 1;
}

void format_rec::put_int(std::ostream& os, int value) const
{
    if (type != FMT_INT) {
        gstring t = format_item_text();
        throw_error(t.CStr(), "Must be integer data type");
    }
    gstring v = format_int(pattern, value);
    put_field(os, v.CStr());
}

void format_rec::put_alpha(std::ostream& os, const char* text) const
{
    if (type != FMT_ALPHA) {
        gstring p = pattern;
        throw_error(p.CStr(), "Must be alpha data type");
    }
    size_t n = std::strlen(text);
    // Text is cut to the width and padded with blanks on the right, so exactly width columns are
    // written.
    if (n > static_cast<size_t>(width))
        n = static_cast<size_t>(width);
    os.write(text, static_cast<std::streamsize>(n));
    write_blanks(os, width - static_cast<int>(n));
    out_column += width;
}

void format_rec::put_control(std::ostream& os) const
{
    switch (type) {
    case FMT_LITERAL: {
        gstring p = pattern;
        os.write(p.CStr(), static_cast<std::streamsize>(p.Length()));
        out_column += static_cast<int>(p.Length());
        break;
    }
    case FMT_TAB:
        // Blanks reach column width only when the line is short of it; when already past, nothing
        // is written, yet out_column is set to width: at column 20, T10 writes nothing and leaves
        // 10.
        if (out_column < width)
            write_blanks(os, width - out_column);
        out_column = width;
        break;
    case FMT_BLANK:
        os.put(' ');
        out_column++;
        break;
    case FMT_NEWLINE:
        os.put('\n');
        out_column = 0;
        break;
    // Data items cannot be written without a value.
    default: {
        gstring t = format_item_text();
        throw_error(t.CStr(), "Must be control format type");
    }
    }
}

// ---------------------------------------------------------------------------
// TFormat

TFormat::TFormat(const char* name_, const char* text_)
    : name(name_)
{
    // A constructor that throws runs no destructor, so the items made before the error are deleted
    // here.
    try {
        parse_format_list(text_);
    } catch (...) {
        clear_items();
        throw;
    }
}

TFormat::~TFormat()
{
    clear_items();
}

void TFormat::clear_items()
{
    // Items are owned: each is deleted before the list is emptied.
    for (int i = 0; i < items.Count(); i++)
        delete items[i];
    items.Clear();
}

void TFormat::parse_format_list(const char* text_)
{
    // The caller may hand in our own text.
    gstring src(text_);
    text = src;
    clear_items();

    const char* t = src.CStr();
    const char* p = t;
    while (*p != '\0') {
        int count = 1;
        // A leading count repeats the item: "3F8.2" adds three items parsed from "F8.2"; a count
        // of 0 adds none.
        if (is_digit(*p)) {
            const char* q = p;
            while (is_digit(*q))
                q++;
            gstring digits(p, 0, static_cast<unsigned>(q - p));
            count = parse_bounded_int(digits.CStr(), 0, MAX_REPEAT);
            p = q;
        }
        for (int k = 0; k < count; k++)
            items.Add(new format_rec(p));

        // Without another comma the list ends; a trailing comma, as in "A5,", leaves p on the
        // terminator and also ends it.
        p = after_next_comma(p);
        if (p == nullptr)
            break;
    }
}

int TFormat::put_controls(std::ostream& os) const
{
    const int n = item_count();
    // A data item throws from put_control, after the items before it are written.
    for (int i = 0; i < n; i++)
        items[i]->put_control(os);
    return n;
}

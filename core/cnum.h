// Number text in the C locale, whatever locale the process runs in, and
// bounded copies into fixed-width character fields.
#ifndef VELDRIX_CNUM_H
#define VELDRIX_CNUM_H

#include <cstddef>

#include "gstring.h"

// snprintf / sscanf with the C locale's decimal point.
int c_snprintf(char* buf, size_t size, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
int c_sscanf(const char* text, const char* fmt, ...)
    __attribute__((format(scanf, 2, 3)));
// The whole formatted text, however long.
gstring c_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One double through a pattern of one floating-point conversion, for the
// user to read: a number that shows as zero shows without a minus ("0", not
// "-0", "-0.000" or "-0.0E+00"), be it a negative zero or a small negative
// value rounded away.
gstring c_format_number(const char* pattern, double value);

// Whether the length characters at text are a plain decimal number in the
// C locale's form and nothing else: a sign, digits with at most one decimal
// point (one digit at least), then an exponent ("e" or "E", a sign, digits),
// sign and exponent optional. "12abc", "1,5", "1.5D+03", "1e", "0x10",
// "inf", "nan" and "." are none. out gets its value, an infinity when it is
// too large for a double. The scanner alone would take "1e" as 1 and "0x10"
// as 16.
bool scan_decimal_text(const char* text, size_t length, double& out);

// Letter case as plain ASCII, whatever the locale: keywords, field keys and
// format items must match the same way under every language setting.
inline char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
inline char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Copies at most width characters of src into a field of width bytes and
// fills the rest with NULs; a text of width characters keeps no NUL.
void bounded_copy(char* field, size_t width, const char* src);
// The text held in a fixed-width field, which may lack a NUL.
gstring field_text(const char* field, size_t width);
// Length of the text in a fixed-width field.
size_t field_len(const char* field, size_t width);

#endif

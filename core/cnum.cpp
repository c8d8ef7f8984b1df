/*
 * Formats and scans numbers in the C locale, whatever locale the process uses, so the decimal
 * point is always '.'. Each call switches the calling thread to one shared C locale object and
 * switches back when it returns. c_format first formats into a small stack buffer and formats a
 * second time into a heap buffer only when the text does not fit. c_format_number redoes a result
 * that shows a negative zero, formatting 0.0 instead. scan_decimal_text checks the text's whole
 * form by hand before the scanner reads it. The field helpers treat a fixed-width field as text up
 * to its first NUL, or its full width when it has none.
 */
#include "cnum.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace {

locale_t c_locale()
{
    // The locale object is made once, on the first call, and kept for the rest of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Switches this thread to the C locale for the life of the object.
struct CLocaleScope
{
    locale_t old;
    CLocaleScope() : old(uselocale(c_locale())) {}
    ~CLocaleScope() { uselocale(old); }
};

} // namespace

int c_snprintf(char* buf, size_t size, const char* fmt, ...)
{
    CLocaleScope scope;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

int c_sscanf(const char* text, const char* fmt, ...)
{
    CLocaleScope scope;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsscanf(text, fmt, ap);
    va_end(ap);
    return n;
}

bool scan_decimal_text(const char* text, size_t length, double& out)
{
    const char* p = text;
    const char* const end = text + length;
    auto digits = [&p, end] {
        int n = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            ++n;
        return n;
    };
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    int mantissa = digits();
    if (p < end && *p == '.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    // Any character left over rejects the text: in "0x10" the scan stops at 'x' after one digit,
    // so the result is false.
    if (p != end)
        return false;
    // the checked characters are all the scanner may take: a copy ends them
    const std::string whole(text, length);
    return c_sscanf(whole.c_str(), "%lg", &out) == 1;
}

gstring c_format(const char* fmt, ...)
{
    CLocaleScope scope;
    char small[128];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    // The first vsnprintf uses up ap, so the copy is kept for a second pass when the text is too
    // long.
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return gstring();
    }
    // n counts the characters without the NUL, so a text of exactly 128 characters does not fit
    // and goes to the heap buffer.
    if (size_t(n) < sizeof small) {
        va_end(again);
        return gstring(small);
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    return gstring(big.data());
}

namespace {

// True when a formatted number is a zero with a minus sign.
bool shows_negative_zero(const char* text)
{
    const char* minus = std::strchr(text, '-');
    if (minus == nullptr)
        return false;
    bool digit = false;
    // The scan runs to an exponent, a space or the end: "-0.000" holds only zeros and gives true,
    // while "-0.001" reaches '1' and gives false.
    for (const char* p = minus + 1; *p && *p != 'e' && *p != 'E' && *p != ' '; ++p) {
        if (*p >= '1' && *p <= '9')
            return false;
        if (*p == '0')
            digit = true;
        else if (*p != '.')
            return false; // "-nan", "-inf": no number to mend
    }
    return digit;
}

} // namespace

gstring c_format_number(const char* pattern, double value)
{
    gstring text = c_format(pattern, value);
    if (shows_negative_zero(text.CStr()))
        text = c_format(pattern, 0.0);
    return text;
}

void bounded_copy(char* field, size_t width, const char* src)
{
    size_t n = src ? field_len(src, width) : 0;
    std::memcpy(field, src ? src : "", n);
    // field_len never returns more than width, so width - n cannot wrap, and a text of width
    // characters leaves no NUL.
    std::memset(field + n, 0, width - n);
}

size_t field_len(const char* field, size_t width)
{
    const void* nul = std::memchr(field, '\0', width);
    return nul ? size_t(static_cast<const char*>(nul) - field) : width;
}

gstring field_text(const char* field, size_t width)
{
    return gstring(field, 0, unsigned(field_len(field, width)));
}

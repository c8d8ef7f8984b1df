/*
 * Implements the character buffer and the string built on it. Each gstring holds its own str_val,
 * except that default-made and moved-from strings share one static empty buffer until something is
 * appended to them. Copies clone the buffer, so no two strings write to the same block. The text
 * carries no NUL; CStr writes one into the slot past count. Every append goes through
 * append_chars, which leaves the shared buffer and grows the capacity first. Null-tolerant
 * wrappers of the C string functions follow.
 */
#include "gstring.h"

#include <cstring>

// ---- str_val ---------------------------------------------------------------

str_val* str_val::Clone() const
{
    // A hint of count+1 makes the capacity exceed count, leaving the slot that CStr writes: count
    // 20 gives hint 21 and capacity 40.
    str_val* c = new str_val(unsigned(count) + 1);
    std::memcpy(c->block, block, size_t(count));
    c->count = count;
    return c;
}

bool str_val::operator==(const str_val& other) const
{
    if (this == &other)
        return true;
    // Only the first count bytes are compared, so the NUL slot plays no part.
    return count == other.count && std::memcmp(block, other.block, size_t(count)) == 0;
}

const char* str_val::CStr()
{
    // capacity always exceeds count, so the slot behind the text exists
    if (block[count] != '\0')
        block[count] = '\0';
    return block;
}

void str_val::Reserve(unsigned i)
{
    // Rounds up to the next multiple of 20 above i, e.g. i 45 gives 60; the count stays and the
    // first count characters are kept.
    if (i >= unsigned(capacity))
        Realloc(int((i / 20) * 20 + 20), count);
}

// ---- gstring ---------------------------------------------------------------

static str_val* make_buffer(const char* s, unsigned n)
{
    // The extra slot is where CStr puts the NUL.
    str_val* b = new str_val(n + 1);
    if (n)
        std::memcpy(b->Data(), s, n);
    b->SetCount(int(n));
    return b;
}

// The buffer every empty new string shares until something is appended, so
// that empty strings (spare array slots, temporaries) cost no allocation.
// It is never written: appending detaches first, and its NUL is in place.
static str_val* shared_empty()
{
    // Built once on first use and never freed.
    static str_val* empty = [] {
        str_val* e = new str_val(30);
        e->CStr();
        return e;
    }();
    return empty;
}

static void release(str_val* sv)
{
    // The shared buffer is never deleted, since other strings still point at it.
    if (sv != shared_empty())
        delete sv;
}

gstring::gstring() : sv(shared_empty()) {}

gstring::gstring(gstring&& s) noexcept : sv(s.sv)
{
    // Leaving s on the shared buffer means its destructor frees nothing.
    s.sv = shared_empty();
}

gstring::gstring(const char* s, int pos, unsigned n)
{
    const char* from = s + pos;
    unsigned len = 0;
    // Copies at most n characters and stops early at a NUL, so the default npos copies up to the
    // terminator.
    while (len < n && from[len] != '\0')
        ++len;
    sv = make_buffer(from, len);
}

gstring::gstring(const gstring& s, unsigned pos, unsigned n)
{
    // pos must be at most s.Length(); the length is then clipped, e.g. "abcdef" with pos 4 and n 5
    // gives "ef".
    unsigned avail = s.Length() - pos;
    unsigned len = n < avail ? n : avail;
    sv = make_buffer(s.sv->Data() + pos, len);
}

gstring::gstring(unsigned n, char c)
{
    sv = new str_val(n + 1);
    std::memset(sv->Data(), c, n);
    sv->SetCount(int(n));
}

gstring::gstring(const gstring& s) : sv(s.sv->Clone()) {}

gstring::~gstring() { release(sv); }

gstring& gstring::operator=(const char* s)
{
    // s may point into our own text: build the new buffer first
    str_val* fresh = make_buffer(s, unsigned(std::strlen(s)));
    release(sv);
    sv = fresh;
    return *this;
}

gstring& gstring::operator=(const gstring& s)
{
    if (this != &s) {
        str_val* fresh = s.sv->Clone();
        release(sv);
        sv = fresh;
    }
    return *this;
}

static void append_chars(str_val*& sv, const char* s, unsigned n)
{
    // Leaves the shared buffer before anything is written.
    if (sv == shared_empty())
        sv = new str_val(30);
    unsigned old = unsigned(sv->Count());
    // callers pass a stable copy when s lies in our own buffer
    sv->Reserve(old + n + 1);
    std::memmove(sv->Data() + old, s, n);
    sv->SetCount(int(old + n));
}

gstring& gstring::operator+=(const char* s)
{
    const char* base = sv->Data();
    unsigned n = unsigned(std::strlen(s));
    // Reserve may move the block and free s, so text lying anywhere in our own capacity is copied
    // first.
    if (s >= base && s < base + sv->Capacity()) {
        gstring copy(s, 0, n);
        append_chars(sv, copy.sv->Data(), n);
    } else {
        append_chars(sv, s, n);
    }
    return *this;
}

gstring& gstring::operator+=(const gstring& s)
{
    // Appending to itself copies first, for the same reason.
    if (&s == this) {
        gstring copy(s);
        append_chars(sv, copy.sv->Data(), copy.Length());
    } else {
        append_chars(sv, s.sv->Data(), s.Length());
    }
    return *this;
}

gstring& gstring::operator+=(char c)
{
    append_chars(sv, &c, 1);
    return *this;
}

unsigned gstring::Find(const gstring& pattern, unsigned pos) const
{
    unsigned L = Length();
    unsigned n = pattern.Length();
    // A pattern that cannot fit returns npos at once; an empty pattern matches at pos.
    if (pos > L || n > L - pos)
        return npos;
    const char* t = sv->Data();
    const char* p = pattern.sv->Data();
    // only positions where the whole pattern fits are tried
    for (unsigned i = pos; i < L && i + n <= L; ++i)
        if (std::memcmp(t + i, p, n) == 0)
            return i;
    return npos;
}

unsigned gstring::Find(const char* pattern, unsigned pos) const
{
    return Find(gstring(pattern), pos);
}

unsigned gstring::Find(char c, unsigned pos) const
{
    unsigned L = Length();
    const char* t = sv->Data();
    for (unsigned i = pos; i < L; ++i)
        if (t[i] == c)
            return i;
    return npos;
}

unsigned gstring::FindFirstOf(const char* set) const
{
    unsigned L = Length();
    const char* t = sv->Data();
    for (unsigned i = 0; i < L; ++i)
        if (t[i] != '\0' && std::strchr(set, t[i]))
            return i;
    return npos;
}

unsigned gstring::FindLastOf(const char* set) const
{
    const char* t = sv->Data();
    for (unsigned i = Length(); i-- > 0;)
        if (t[i] != '\0' && std::strchr(set, t[i]))
            return i;
    return npos;
}

unsigned gstring::RFind(const char* s) const
{
    unsigned L = Length();
    unsigned n = unsigned(std::strlen(s));
    // Unlike Find, an empty pattern gives npos here.
    if (n == 0 || n > L)
        return npos;
    const char* t = sv->Data();
    // Starts at the last position where s fits and counts down: L 5 and n 2 try 3, 2, 1, 0.
    for (unsigned i = L - n + 1; i-- > 0;)
        if (std::memcmp(t + i, s, n) == 0)
            return i;
    return npos;
}

gstring gstring::SubStr(unsigned pos, unsigned n) const
{
    return gstring(*this, pos, n);
}

bool gstring::operator==(const char* s) const
{
    size_t n = std::strlen(s);
    return n == Length() && std::memcmp(sv->Data(), s, n) == 0;
}

// ---- null-tolerant C-string functions -----------------------------------------

size_t safe_strlen(const char* s)
{
    return s ? std::strlen(s) : 0;
}

char* safe_strcpy(char* dest, const char* src)
{
    // A null src leaves dest as it was.
    if (src)
        std::strcpy(dest, src);
    return dest;
}

int safe_strncmp(const char* a, const char* b, size_t n)
{
    if (a && b)
        return std::strncmp(a, b, n);
    // Two nulls compare equal; one null against a string gives 1 in either order.
    return (!a && !b) ? 0 : 1;
}

int safe_strcmp(const char* a, const char* b)
{
    if (a && b)
        return std::strcmp(a, b);
    return (!a && !b) ? 0 : 1;
}

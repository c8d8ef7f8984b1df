#include "nameindex.h"

#include <cstring>

std::string TNameIndex::key(const char* text) const
{
    // strncmp stops at the first NUL and after width characters
    size_t n = 0;
    while (n < size_t(width) && text[n] != '\0')
        ++n;
    return std::string(text, n);
}

void TNameIndex::follow(const TCStringArray& names) const
{
    if (stale || names.Count() < indexed) {
        first.clear();
        indexed = 0;
        stale = false;
    }
    for (; indexed < names.Count(); ++indexed)
        first.emplace(key(names[indexed].CStr()), indexed); // keeps the first
}

int TNameIndex::find(const TCStringArray& names, const char* name) const
{
    if (!name)
        return -1;
    follow(names);
    auto it = first.find(key(name));
    return it == first.end() ? -1 : it->second;
}

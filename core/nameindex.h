// A hash index kept beside a file's list of record names, so that a lookup
// by name does not scan every name. It answers exactly as a scan of the
// list in index order over the key width would: the first index whose name
// matches, or -1.
//
// The index follows the list by itself as names are appended; the file
// calls invalidate() whenever a name is removed or the list is emptied, and
// the next lookup rebuilds it.
#ifndef VELDRIX_NAMEINDEX_H
#define VELDRIX_NAMEINDEX_H

#include <string>
#include <unordered_map>

#include "gstring.h"

class TNameIndex
{
public:
    explicit TNameIndex(int key_width) : width(key_width) {}

    // Index of the first name of the list equal to name over the key width
    // (as strncmp compares them); -1 when none or when name is null.
    int find(const TCStringArray& names, const char* name) const;

    void invalidate() { stale = true; }

private:
    std::string key(const char* text) const;
    void follow(const TCStringArray& names) const;

    int width;
    mutable std::unordered_map<std::string, int> first; // key -> first index
    mutable int indexed = 0; // names of the list already in the map
    mutable bool stale = false;
};

#endif

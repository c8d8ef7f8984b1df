// A hash index kept beside a file's list of record names, so that a lookup
// by name does not scan every name. It answers exactly as a scan of the
// list in index order over the key width would: the first index whose name
// matches, or -1.
//
// The index holds only record indexes, each with a tag of its name's hash,
// in an open-addressed table at most half full, and compares names in the
// list itself: at 100,000 names it takes four megabytes, not a copy of
// every name. The tags spare most comparisons with names that do not match,
// whose strings lie all over the heap.
//
// The index follows the list by itself as names are appended; the file
// calls invalidate() whenever a name is removed or the list is emptied, and
// the next lookup rebuilds it.
#ifndef VELDRIX_NAMEINDEX_H
#define VELDRIX_NAMEINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gstring.h"

// FNV-1a over a name as strncmp compares it: up to its first NUL, and at
// most width characters. 64 bits wide on every system: the index keeps its
// upper half as a tag.
std::uint64_t name_hash(const char* text, int width);

class TNameIndex
{
public:
    explicit TNameIndex(int key_width) : width(key_width) {}

    // Index of the first name of the list equal to name over the key width
    // (as strncmp compares them); -1 when none or when name is null.
    int find(const TCStringArray& names, const char* name) const;

    void invalidate() { stale = true; }

private:
    void follow(const TCStringArray& names) const;
    // Adds index unless an earlier name of the same key is there.
    void insert(const TCStringArray& names, int index) const;

    struct slot
    {
        int index; // record index + 1; 0 is an empty slot
        unsigned tag; // the high half of the name's hash
    };

    int width;
    mutable std::vector<slot> slots;
    mutable int indexed = 0;        // names of the list already in the table
    mutable bool stale = false;
};

#endif

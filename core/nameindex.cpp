/*
 * Looks names up in a file's list through an open-addressed hash table of record indexes and hash
 * tags. The table catches up with the list lazily, on the first lookup after names are appended.
 * It is rebuilt from scratch after invalidate() or when the list has shrunk. Equal names keep the
 * earliest index, so lookups agree with a front-to-back scan.
 */
#include "nameindex.h"

#include <cstdint>
#include <cstring>

std::uint64_t name_hash(const char* text, int width)
{
    std::uint64_t h = 14695981039346656037ull;
    for (int n = 0; n < width && text[n] != '\0'; ++n) {
        h ^= static_cast<unsigned char>(text[n]);
        h *= 1099511628211ull;
    }
    return h;
}

void TNameIndex::insert(const TCStringArray& names, int index) const
{
    const char* name = names[index].CStr();
    const std::uint64_t h = name_hash(name, width);
    // The tag lets most slots be rejected without reading the listed string.
    const unsigned tag = unsigned(h >> 32);
    size_t mask = slots.size() - 1;
    // Linear probing always ends at an empty slot, since the table is kept at most half full.
    for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
        const slot& s = slots[at];
        if (s.index == 0) {
            slots[at] = slot{index + 1, tag};
            return;
        }
        if (s.tag == tag && std::strncmp(names[s.index - 1].CStr(), name, size_t(width)) == 0)
            return; // the first one stays
    }
}

void TNameIndex::follow(const TCStringArray& names) const
{
    if (stale || names.Count() < indexed) {
        slots.clear();
        indexed = 0;
        stale = false;
    }
    if (indexed == names.Count())
        return;
    // The table grows to the least power of two, from 64, that is at least three times the count.
    // For example, 100 names give 512 slots, and it grows again once the count passes 256.
    if (size_t(names.Count()) * 2 > slots.size()) {
        // Grown in powers of two, the names already in go in again in list
        // order, so that the first of equal names keeps its slot.
        size_t size = 64;
        while (size < size_t(names.Count()) * 3)
            size *= 2;
        slots.assign(size, slot{0, 0});
        // Only the names indexed before are re-inserted here; the loop below adds the new ones.
        for (int k = 0; k < indexed; ++k)
            insert(names, k);
    }
    for (; indexed < names.Count(); ++indexed)
        insert(names, indexed);
}

int TNameIndex::find(const TCStringArray& names, const char* name) const
{
    if (!name)
        return -1;
    follow(names);
    if (slots.empty())
        return -1;
    const std::uint64_t h = name_hash(name, width);
    const unsigned tag = unsigned(h >> 32);
    size_t mask = slots.size() - 1;
    for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
        const slot& s = slots[at];
        // An empty slot ends the probe chain, so no later slot can hold the name.
        if (s.index == 0)
            return -1;
        if (s.tag == tag && std::strncmp(names[s.index - 1].CStr(), name, size_t(width)) == 0)
            return s.index - 1;
    }
}

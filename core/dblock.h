// The lock of the database a program has open.
//
// A second program that opened the same database would find the journal of
// the change the first is writing and take it back under its feet, and both
// would write over the same files. So while a program has a database open
// it holds an exclusive lock on the database's text store: an flock lock,
// which the system drops when the program ends, however it ends, so a
// killed program leaves nothing to clear by hand. Within one program the
// lock is shared: every holder of the same file shares one descriptor and
// one lock, so the program opening the database it already has open again
// is never refused by itself. A forked child counts as another program.
#ifndef VELDRIX_DBLOCK_H
#define VELDRIX_DBLOCK_H

#include "gstring.h"

// The refusal when another program holds the database.
extern const char* const DATABASE_IN_USE_TEXT;

class database_lock
{
public:
    database_lock() = default;
    ~database_lock() { release(); }
    database_lock(const database_lock& other);
    database_lock& operator=(const database_lock& other);

    // Takes the lock of the database of base_path. create: the text store
    // is made, empty, when it is missing (a database about to be made).
    // Throws TError(base_path, DATABASE_IN_USE_TEXT) when another program
    // holds it, and a TError naming the text store with the system's reason
    // when it cannot be opened or locked.
    static database_lock take(const char* base_path, bool create);

    bool held() const { return entry >= 0; }
    void release();

private:
    int entry = -1; // the shared lock in this program's table
};

#endif

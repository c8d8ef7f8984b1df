// The lock of the database a program has open.
//
// A second program that opened the same database would find the journal of
// the change the first is writing and take it back under its feet, and both
// would write over the same files. So while a program has a database open
// it holds an exclusive lock on each of the database's four files: an
// flock lock, which the system drops when the program ends, however it
// ends, so a killed program leaves nothing to clear by hand. Each file is
// locked, not only the text store, so that a second program is kept out by
// whatever name reaches any of them: a text store replaced under its name,
// or one file moved beside copies of the others. Within one program the
// lock is shared: every holder of the same file shares one descriptor and
// one lock, so the program opening the database it already has open again
// is never refused by itself. A forked child counts as another program.
#ifndef VELDRIX_DBLOCK_H
#define VELDRIX_DBLOCK_H

#include "dbio.h"
#include "gstring.h"

// The refusal when another program holds the database.
extern const char* const DATABASE_IN_USE_TEXT;

class database_lock
{
public:
    static const int FILES = 4; // in the order of the journal's files

    database_lock();
    ~database_lock() { release(); }
    database_lock(const database_lock& other);
    database_lock& operator=(const database_lock& other);

    // Takes the lock of each file of the database of base_path. create: a
    // file that is missing is made, empty (a database about to be made);
    // otherwise a missing file is left unlocked. Throws
    // TError(base_path, DATABASE_IN_USE_TEXT) when another program holds
    // any of them (and then holds none), and a TError naming the file with
    // the system's reason when one cannot be opened or locked.
    static database_lock take(const char* base_path, bool create);

    bool held() const;
    void release();
    // The files locked, by slot; unknown for a file that was missing. The
    // database opens and writes these files and no others.
    const dbio::file_id* files() const { return ids; }

private:
    int entries[FILES]; // the shared locks in this program's table, -1 none
    dbio::file_id ids[FILES];
};

#endif

// The lock of the database a program has open.
//
// A second program that opened the same database would find the journal of
// the change the first is writing and take it back under its feet, and both
// would write over the same files. So while a program has a database open
// it holds an exclusive lock on each of the database's four files (see
// dbio::lock_file), which the system drops when the program ends, however
// it ends, so a killed program leaves nothing to clear by hand. Each file is
// locked, not only the text store, so that a second program is kept out by
// whatever name reaches any of them: a text store replaced under its name,
// or one file moved beside copies of the others. Within one program the
// lock is shared: every holder of the same file shares one descriptor and
// one lock, so the program opening the database it already has open again
// is never refused by itself. A forked child counts as another program.
// What a lock's result means, and what follows where the filesystem keeps
// no locks: see lockrules.h.
#ifndef VELDRIX_DBLOCK_H
#define VELDRIX_DBLOCK_H

#include <sys/types.h>

#include <string>

#include "dbio.h"
#include "gstring.h"
#include "lockrules.h"

class database_lock
{
public:
    static const int FILES = 4; // in the order of the journal's files

    database_lock();
    ~database_lock() { release(); }
    database_lock(const database_lock& other);
    database_lock& operator=(const database_lock& other);

    enum class mode
    {
        open, // Open Database: the files there
        look, // New Database before its question: the files there, none made
        make, // New Database: a file that is missing is made, empty
    };
    // Takes the lock of each file of the database of base_path, each opened
    // for writing first; a missing file is left unlocked unless made.
    // Throws refuse_lock's refusal when one cannot be locked, and a TError
    // naming the file with the system's reason when one cannot be opened
    // or made; then it holds none, and no file that it made and held is
    // left. (A file it made but could not lock stays: another program may
    // have locked it first, and made its database there.)
    static database_lock take(const char* base_path, mode how);

    bool held() const;
    // Whether every file held is locked: false where the filesystem keeps
    // no locks, so that nothing tells whether another program has the
    // database open.
    bool locks_kept() const;
    void release();
    // Removes the files that take made and holds, while their names still
    // hold them, and lets them go: a New Database that failed leaves none
    // of its own files behind.
    void remove_made();
    // The files that take made are kept: the New Database is done.
    void keep_made();
    // The files locked, by slot; unknown for a file that was missing. The
    // database opens and writes these files and no others.
    const dbio::file_id* files() const { return ids; }

private:
    int entries[FILES]; // the shared locks in this program's table, -1 none
    dbio::file_id ids[FILES];
    std::string made[FILES]; // where take made a file that it holds, by its real name

    // The file of slot is no longer held (nor to be removed).
    void let_go(int slot);
    // Holds the file open as fd: locks it, or shares the lock that this
    // program (process me) holds.
    void hold(int slot, int fd, const dbio::file_id& id, const char* name,
              const char* base_path, pid_t me);
    // Makes the missing file of slot, empty, and holds it.
    void make(int slot, const char* name, const char* base_path, pid_t me);
};

#endif

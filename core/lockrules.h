// The rules of the lock and of the take-back, in one place.
//
// 1. A program that has a database open holds a lock on each of its four
//    files (database_lock); a unit of change locks its journal as well
//    while it runs. The system drops a lock when its program ends, however
//    it ends.
// 2. A lock's result is one of three: held; EWOULDBLOCK, another program
//    holds it, so the database is in use; any other error (ENOLCK among
//    them), a lock that failed, which refuses the database naming the file.
//    refuse_lock turns a result into its refusal.
// 3. Whether locks are kept is decided once, when the database's files are
//    taken (database_lock::locks_kept), and passed down. Where the
//    filesystem keeps none (the lock fails with EOPNOTSUPP or ENOSYS), the
//    files are held unlocked, and nothing tells whether another program has
//    the database open or runs the unit whose journal lies there.
// 4. A journal found when a database is taken is taken back only as its
//    take_back_consent allows: where locks are kept, any journal (the
//    journal of a running unit is refused by that unit's lock); where they
//    are not, only the very journal the user agreed to take back, as it was
//    seen then, or none.
#ifndef VELDRIX_LOCKRULES_H
#define VELDRIX_LOCKRULES_H

#include <string>

#include "dbio.h"
#include "gstring.h"

// The refusal when another program holds the database.
extern const char* const DATABASE_IN_USE_TEXT;
// What the user can do when a lock fails with ENOLCK.
extern const char* const NO_LOCKS_AVAILABLE_TEXT;
// The refusal for a lock that failed with error: message and the system's
// reason, then, for ENOLCK, NO_LOCKS_AVAILABLE_TEXT.
gstring lock_failure_text(const char* message, int error);
// Throws the refusal of a lock whose result (dbio::lock_file) was not 0:
// TError(base_path, DATABASE_IN_USE_TEXT) for EWOULDBLOCK, a "File lock
// error." naming file for any other error.
void refuse_lock(int result, const char* file, const char* base_path);

// The question before a journal is taken back where the filesystem keeps
// no locks, and the refusal of one that the user was not asked about.
extern const char* const UNLOCKED_JOURNAL_QUESTION;
extern const char* const UNLOCKED_JOURNAL_REFUSED_TEXT;

// A journal as it was seen: its file, length, times and first bytes (the
// header, with the number of its unit). The journal the user agreed to take
// back is told by all of these from one that took its place meanwhile, at
// the same inode too.
struct journal_seen
{
    dbio::file_id id;
    long long length = -1;
    long long modified = 0; // ns
    long long changed = 0;  // ns, of the inode
    std::string head;
    bool operator==(const journal_seen& other) const
    {
        return id == other.id && length == other.length && modified == other.modified &&
               changed == other.changed && head == other.head;
    }
};

// What a take-back may take back.
class take_back_consent
{
public:
    // Where the database's locks are kept.
    static take_back_consent any() { return take_back_consent(kind::any, journal_seen()); }
    // Where they are not: the journal agreed to, as it was seen then.
    static take_back_consent only(const journal_seen& agreed)
    {
        return take_back_consent(kind::only, agreed);
    }
    // Where they are not, and no journal lay there to agree to.
    static take_back_consent none() { return take_back_consent(kind::none, journal_seen()); }
    // Where no one is asked: any, or none.
    static take_back_consent unasked(bool locks_kept) { return locks_kept ? any() : none(); }

    bool allows(const journal_seen& found) const
    {
        return which == kind::any || (which == kind::only && found == agreed);
    }
    // Whether nothing but the user's word tells that the change had
    // stopped: what a report of the take-back may claim.
    bool on_the_users_word() const { return which != kind::any; }

private:
    enum class kind
    {
        any,
        only,
        none,
    };
    take_back_consent(kind which, const journal_seen& agreed) : which(which), agreed(agreed) {}
    kind which;
    journal_seen agreed;
};

#endif

#include "lockrules.h"

#include <cerrno>

#include "terror.h"

const char* const DATABASE_IN_USE_TEXT =
    "This data base is open in another program: first open another data base there, or leave "
    "that program.";

const char* const NO_LOCKS_AVAILABLE_TEXT =
    " The lock service of its share, or of this computer, did not answer. Try again later; for "
    "a share of NFS version 2 or 3, see that the lock service of this computer (rpc-statd) "
    "runs. Where only this computer uses the share, mount it with its locks kept on this "
    "computer: for NFS versions 2 and 3 with the option local_lock=posix or local_lock=all, "
    "for SMB with the option nobrl.";

const char* const UNLOCKED_JOURNAL_QUESTION =
    "A change to this data base did not end, or another program is making it now: the "
    "filesystem of the data base keeps no locks, so this program cannot tell which. Take the "
    "change back only when no other program has this data base open: taken back under a "
    "program still making it, it is lost, and so is the data base.\n\nTake the change back now?";

const char* const UNLOCKED_JOURNAL_REFUSED_TEXT =
    "A change to this data base did not end, or another program is making it now: the "
    "filesystem of the data base keeps no locks, so this program cannot tell which. Nothing was "
    "taken back. Open the data base again with Open Database to be asked whether to take the "
    "change back.";

gstring lock_failure_text(const char* message, int error)
{
    gstring text = dbio::with_reason(message, error);
    if (error == ENOLCK)
        text += NO_LOCKS_AVAILABLE_TEXT;
    return text;
}

void refuse_lock(int result, const char* file, const char* base_path)
{
    if (result == 0)
        return;
    if (result == EWOULDBLOCK)
        throw_error(base_path, DATABASE_IN_USE_TEXT);
    throw_error(file, lock_failure_text("File lock error.", result).CStr());
}

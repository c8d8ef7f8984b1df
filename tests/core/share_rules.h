// Filesystems other than a local disk, acted out on one through dbio's
// system calls: the lock rules of an NFS share and of an SMB share, and a
// filesystem that keeps no locks. A forked child (another program) keeps
// the rules of its parent, as a second program on the same share would.
//
// - NFS: an exclusive lock needs a descriptor open for writing (EBADF
//   otherwise); locks are advisory, so reads and writes go on.
// - SMB: a lock is a mandatory byte-range lock held by the open file it was
//   taken through: reading or writing locked bytes through any other open
//   of the file fails with EACCES, in the same program too. (Told through
//   F_OFD_GETLK, which reports a lock of any other open, of any process.)
// - No locks: every lock fails with the error of a filesystem that keeps
//   none (EOPNOTSUPP or ENOSYS).
// - Failing locks: every lock fails with another error, which no filesystem
//   without locks gives; ENOLCK among them, as a share whose lock service
//   is out of locks, or out of reach of this computer only, gives it.
// - Failing journal locks: the same, for the journal's lock only.
#ifndef VELDRIX_TEST_SHARE_RULES_H
#define VELDRIX_TEST_SHARE_RULES_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "dbio.h"

namespace sharetest {

enum class share
{
    local_disk,
    nfs,
    smb,
    no_locks,
    failing_locks,
    failing_journal_locks,
};

struct rules
{
    const char* name;
    share kind;
    int lock_error; // for no_locks and the failing locks
};

inline rules& current()
{
    static rules in_force{"a local disk", share::local_disk, 0};
    return in_force;
}

inline bool writable(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Whether an open other than fd holds a lock on bytes [offset, offset + n).
inline bool locked_elsewhere(int fd, off_t offset, size_t n)
{
    if (n == 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = offset;
    probe.l_len = off_t(n);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

inline ssize_t share_pread(int fd, void* data, size_t n, off_t offset)
{
    if (current().kind == share::smb && locked_elsewhere(fd, offset, n)) {
        errno = EACCES;
        return -1;
    }
    return ::pread(fd, data, n, offset);
}

inline ssize_t share_pwrite(int fd, const void* data, size_t n, off_t offset)
{
    if (current().kind == share::smb && locked_elsewhere(fd, offset, n)) {
        errno = EACCES;
        return -1;
    }
    return ::pwrite(fd, data, n, offset);
}

// Whether fd is open on a file whose name ends in ext (".jnl").
inline bool open_on(int fd, const std::string& ext)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > ssize_t(ext.size()) && std::string(target + n - ext.size(), ext.size()) == ext;
}

inline bool is_journal(int fd)
{
    return open_on(fd, ".jnl");
}

inline int share_lock(int fd, struct flock* lock)
{
    switch (current().kind) {
    case share::failing_journal_locks:
        if (!is_journal(fd))
            break;
        errno = current().lock_error;
        return -1;
    case share::no_locks:
    case share::failing_locks:
        errno = current().lock_error;
        return -1;
    case share::nfs:
        if (lock->l_type == F_WRLCK && !writable(fd)) {
            errno = EBADF;
            return -1;
        }
        break;
    default:
        break;
    }
    const int done = ::fcntl(fd, F_OFD_SETLK, lock);
    // An SMB client tells a lock that another open holds by EACCES.
    if (done != 0 && errno == EAGAIN && current().kind == share::smb)
        errno = EACCES;
    return done;
}

// While it lives, the files are read, written and locked under r.
class ShareRules
{
public:
    explicit ShareRules(const rules& r)
    {
        static const dbio::system_calls calls = {share_pread, share_pwrite, share_lock};
        current() = r;
        before = dbio::set_system_calls(&calls);
    }
    ~ShareRules()
    {
        dbio::set_system_calls(before);
        current() = rules{"a local disk", share::local_disk, 0};
    }
    ShareRules(const ShareRules&) = delete;
    ShareRules& operator=(const ShareRules&) = delete;

private:
    const dbio::system_calls* before = nullptr;
};

// Every filesystem a database may lie on, as the tests act them out.
inline const rules SHARES[] = {
    {"a local disk", share::local_disk, 0},
    {"an NFS share", share::nfs, 0},
    {"an SMB share", share::smb, 0},
    {"a filesystem without locks (EOPNOTSUPP)", share::no_locks, EOPNOTSUPP},
    {"a filesystem without locks (ENOSYS)", share::no_locks, ENOSYS},
};

inline void PrintTo(const rules& r, std::ostream* os)
{
    *os << r.name;
}

inline bool keeps_locks(const rules& r)
{
    return r.kind != share::no_locks;
}

} // namespace sharetest

#endif

// The system calls that change the files of a database.
//
// Every write, truncation, creation and removal of a database file or of
// its journal goes through here, and nothing else changes them. A test
// installs a hook that sees each change before it is made: it may let it
// go on, fail it as the system would (a full disk), or end the program
// there, to show that no stop at any change costs the database.
#ifndef VELDRIX_DBIO_H
#define VELDRIX_DBIO_H

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "gstring.h"

namespace dbio {

enum class change
{
    write,    // bytes written at an offset
    truncate, // a file cut to a length
    create,   // a file made new, where nothing lay
    remove,   // a file removed
};

// Called before each change: 0 lets it go on; an errno fails it. A write
// that fails writes the first half of its bytes first, as a disk that
// fills up part way through would.
using change_hook = int (*)(change what, const char* path, void* context);
// Installs a hook (null: none); returns the one before.
change_hook set_change_hook(change_hook hook, void* context);

// Each returns 0, or the errno of the failure.
int write_at(int fd, const char* path, const void* data, size_t n, long offset);
int truncate_to(int fd, const char* path, long length);
// What a name holds when it is no regular file: not errno values, told
// apart by reason() (as is IS_REPLACED below). A folder is EISDIR.
const int IS_PIPE = -2;
const int IS_DEVICE = -3;
const int IS_SOCKET = -4;
// 0 when path holds a regular file or nothing (a link is followed),
// otherwise EISDIR or one of the codes above. Nothing is opened, so no
// pipe or device is woken.
int not_a_file(const char* path);
// Whether an error is one of not_a_file's.
bool is_not_a_file(int error);

// A file's identity: the device and inode it lies on, whatever its names.
struct file_id
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const file_id& other) const
    {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const file_id& other) const { return !(*this == other); }
};
// The identity of the file path leads to (links followed), or of fd; 0 or
// the errno. id_of: of the file a stat describes.
file_id id_of(const struct stat& st);
int identify(const char* path, file_id& id);
int identify(int fd, file_id& id);
// What open_file gives when the file at a name is not the one expected:
// something was put there meanwhile.
const int IS_REPLACED = -5;

// Opens the existing file at path for reading and writing. fd is -1 on
// failure. A name that holds no regular file is refused (see not_a_file)
// without waiting on what it holds. expected: the file must be that one
// (IS_REPLACED otherwise).
int open_file(const char* path, int& fd, const file_id* expected = nullptr);
// Makes path a new file for reading and writing, where nothing at all lies
// yet: a link at the name is not followed, and anything there (a file, a
// link, a pipe) is EEXIST. fd is -1 on failure; id is set to the file's. A
// file made but not identified is removed again.
int create_new(const char* path, int& fd, file_id& id);
// Opens the existing file at path for reading and writing without
// following a link at the name (ELOOP then). fd is -1 on failure.
int open_unfollowed(const char* path, int& fd);
// Opens the existing file at path to be locked, for reading and writing:
// an exclusive lock on a network share needs a descriptor open for
// writing, and a file that cannot be written is refused before anything
// is changed. fd is -1 on failure; id is set to the file's. Refuses what
// is no regular file as open_file does.
int open_for_lock(const char* path, int& fd, file_id& id);

// The byte every lock covers, far past any data a file can hold (records
// are counted in 32 bits: no file of a database reaches 2^42 bytes).
//
// The lock is a lock of the open file (F_OFD_SETLK), as flock's is: the
// system drops it when the program ends, however it ends, and a second
// open of the file conflicts with it, in the same program too. Unlike
// flock's, it is a byte-range lock, which NFS and SMB servers keep for
// every machine that uses the share. An SMB server enforces such a lock on
// the bytes it covers against every other open of the file; no read or
// write of this program reaches this byte, so the files are read and
// written through any descriptor, as on a local disk.
const long long LOCK_BYTE = 1LL << 62;
// An exclusive lock of LOCK_BYTE through fd, not waiting: 0, EWOULDBLOCK
// when another open of the file holds it, or another errno. 0 too where
// the filesystem keeps no locks at all (EOPNOTSUPP, ENOSYS): the file works
// as on any other, and nothing keeps another program out; kept, when
// given, says whether the file is locked. ENOLCK is an errno like any
// other: a share whose lock service is out of locks, or out of reach of
// this computer only, still keeps the locks of other computers.
int lock_file(int fd, bool* kept = nullptr);
// Removing a file that is not there is no failure.
int remove_file(const char* path);
// Removes the name path only while it holds the file id itself (a link at
// the name is not followed): what was put there since is left alone, as
// is a missing name. 0, or the errno.
int remove_own(const char* path, const file_id& id);

// The calls through which the files are read, written and locked. A test
// puts its own in their place to act as another filesystem would: the
// lock rules of a network share, or a filesystem that keeps no locks.
struct system_calls
{
    ssize_t (*pread)(int fd, void* data, size_t n, off_t offset);
    ssize_t (*pwrite)(int fd, const void* data, size_t n, off_t offset);
    // fcntl(fd, F_OFD_SETLK, lock).
    int (*lock)(int fd, struct flock* lock);
};
// Installs calls (null: the system's own); returns the ones before.
const system_calls* set_system_calls(const system_calls* calls);

// Reads n bytes at offset: the count read (short at the end of the file),
// or -1 with the errno in error.
long read_at(int fd, void* data, size_t n, long offset, int& error);

// A path's folder ("." when it names none) and its last name.
std::string folder_of(const std::string& path);
std::string name_of(const std::string& path);
// path with every symbolic link resolved, of its folders and of the file.
// A file that is missing, or that a dangling link names, is put in its
// folder's real path: there the open that makes it puts it. Empty, with the
// errno in error, when that cannot be done (a loop, a missing folder).
std::string real_path(std::string path, int& error);

// "No space left on device" and the like: the system's reason for errno,
// or the text of a not_a_file code ("Is a pipe, not a file").
gstring reason(int error);
// A failure's message followed by the reason in brackets, "record write
// error (No space left on device)"; the message alone when error is 0.
gstring with_reason(const char* message, int error);

} // namespace dbio

#endif

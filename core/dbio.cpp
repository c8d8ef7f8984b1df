#include "dbio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dbio {

static_assert(sizeof(off_t) >= 8, "the lock lies past any data: it needs 64-bit file offsets");

namespace {

change_hook installed_hook = nullptr;
void* hook_context = nullptr;

int system_lock(int fd, struct flock* lock)
{
    return ::fcntl(fd, F_OFD_SETLK, lock);
}

const system_calls system_own = {::pread, ::pwrite, system_lock};
const system_calls* calls = &system_own;

int ask_hook(change what, const char* path)
{
    return installed_hook ? installed_hook(what, path, hook_context) : 0;
}

// 0 for a regular file, otherwise what not_a_file says of the mode.
int kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    if (S_ISDIR(mode))
        return EISDIR;
    if (S_ISFIFO(mode))
        return IS_PIPE;
    if (S_ISSOCK(mode))
        return IS_SOCKET;
    return IS_DEVICE;
}

// open(2), tried again when a signal stops it; 0, or the errno of the
// failure. A file it makes may be read and written by everybody, as far as
// the creation mask allows. What the name holds is looked at before and
// after the open: a pipe would make a plain open wait for a writer, and a
// device may act on being opened. The open itself does not wait (the race
// of something put at the name in between is met by the second look), and
// the descriptor is left blocking as usual. id: set to the file's.
int open_regular(const char* path, int flags, int& fd, file_id* id = nullptr)
{
    fd = -1;
    if (int kind = not_a_file(path))
        return kind;
    auto open_with = [&](int more) {
        do
            fd = ::open(path, flags | more | O_NOCTTY | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
    };
    open_with(O_NONBLOCK);
    int error = fd < 0 ? errno : 0;
    // A lease that another program (a file server) holds on a regular file
    // refuses an open that may not wait: this one waits for it, as any
    // open of a file would.
    if (error == EWOULDBLOCK && not_a_file(path) == 0) {
        open_with(0);
        error = fd < 0 ? errno : 0;
    }
    if (error != 0)
        return error;
    struct stat st;
    error = ::fstat(fd, &st) != 0 ? errno : kind_of(st.st_mode);
    if (error == 0 && id)
        *id = id_of(st);
    if (error == 0) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1)
            error = errno;
    }
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

int pwrite_all(int fd, const char* p, size_t n, long offset)
{
    while (n > 0) {
        ssize_t done = calls->pwrite(fd, p, n, off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return EIO;
        p += done;
        n -= size_t(done);
        offset += long(done);
    }
    return 0;
}

} // namespace

const system_calls* set_system_calls(const system_calls* installed)
{
    const system_calls* before = calls == &system_own ? nullptr : calls;
    calls = installed ? installed : &system_own;
    return before;
}

change_hook set_change_hook(change_hook hook, void* context)
{
    change_hook before = installed_hook;
    installed_hook = hook;
    hook_context = context;
    return before;
}

int write_at(int fd, const char* path, const void* data, size_t n, long offset)
{
    if (n == 0)
        return 0;
    const char* p = static_cast<const char*>(data);
    if (int failure = ask_hook(change::write, path)) {
        pwrite_all(fd, p, n / 2, offset);
        return failure;
    }
    return pwrite_all(fd, p, n, offset);
}

int truncate_to(int fd, const char* path, long length)
{
    if (int failure = ask_hook(change::truncate, path))
        return failure;
    while (::ftruncate(fd, off_t(length)) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

int not_a_file(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 ? kind_of(st.st_mode) : 0;
}

bool is_not_a_file(int error)
{
    return error == EISDIR || error == IS_PIPE || error == IS_DEVICE || error == IS_SOCKET;
}

file_id id_of(const struct stat& st)
{
    file_id id;
    id.device = (unsigned long long)st.st_dev;
    id.inode = (unsigned long long)st.st_ino;
    return id;
}

int identify(const char* path, file_id& id)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return errno;
    id = id_of(st);
    return 0;
}

int identify(int fd, file_id& id)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    id = id_of(st);
    return 0;
}

int open_file(const char* path, int& fd, const file_id* expected)
{
    file_id id;
    int error = open_regular(path, O_RDWR, fd, &id);
    if (error == 0 && expected && id != *expected) {
        ::close(fd);
        fd = -1;
        error = IS_REPLACED;
    }
    return error;
}

int create_new(const char* path, int& fd, file_id& id)
{
    fd = -1;
    if (int failure = ask_hook(change::create, path))
        return failure;
    // O_EXCL: nothing at the name is opened, a link included, so nothing
    // there can be woken or written over.
    do
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = identify(fd, id);
    if (error != 0) {
        ::close(fd);
        fd = -1;
        remove_file(path); // just made, and no one else's
    }
    return error;
}

int open_unfollowed(const char* path, int& fd)
{
    return open_regular(path, O_RDWR | O_NOFOLLOW, fd);
}

int open_for_lock(const char* path, int& fd, file_id& id)
{
    return open_regular(path, O_RDWR, fd, &id);
}

int remove_file(const char* path)
{
    if (int failure = ask_hook(change::remove, path))
        return failure;
    if (::unlink(path) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

int lock_file(int fd, bool* kept)
{
    if (kept)
        *kept = false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(LOCK_BYTE);
    lock.l_len = 1;
    while (calls->lock(fd, &lock) != 0) {
        // Held by another open: EAGAIN here, EACCES on some filesystems
        // (an SMB share).
        if (errno == EAGAIN || errno == EACCES)
            return EWOULDBLOCK;
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            return 0;
        if (errno != EINTR)
            return errno;
    }
    if (kept)
        *kept = true;
    return 0;
}

int remove_own(const char* path, const file_id& id)
{
    struct stat st;
    if (::lstat(path, &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (id_of(st) != id)
        return 0;
    return remove_file(path);
}

long read_at(int fd, void* data, size_t n, long offset, int& error)
{
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        ssize_t r = calls->pread(fd, p + got, n - got, off_t(offset + long(got)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return -1;
        }
        if (r == 0)
            break;
        got += size_t(r);
    }
    error = 0;
    return long(got);
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string real_path(std::string path, int& error)
{
    // The system follows at most 40 links in one name; so does this.
    for (int hop = 0; hop <= 40; ++hop) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string name(real);
            std::free(real);
            return name;
        }
        if (errno != ENOENT) {
            error = errno;
            return std::string();
        }
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0 || size_t(n) >= sizeof target) {
            // No link: the file itself is missing, in a folder that may be.
            char* folder = ::realpath(folder_of(path).c_str(), nullptr);
            if (!folder) {
                error = errno;
                return std::string();
            }
            std::string name(folder);
            std::free(folder);
            return (name == "/" ? "" : name) + "/" + name_of(path);
        }
        const std::string to(target, size_t(n));
        path = !to.empty() && to[0] == '/' ? to : folder_of(path) + "/" + to;
    }
    error = ELOOP;
    return std::string();
}

gstring reason(int error)
{
    switch (error) {
    case IS_PIPE:
        return gstring("Is a pipe, not a file");
    case IS_DEVICE:
        return gstring("Is a device, not a file");
    case IS_SOCKET:
        return gstring("Is a socket, not a file");
    case IS_REPLACED:
        return gstring("Another file was put at its name meanwhile: try again");
    default:
        return gstring(std::strerror(error));
    }
}

gstring with_reason(const char* message, int error)
{
    gstring text(message);
    if (error != 0) {
        text += " (";
        text += reason(error);
        text += ")";
    }
    return text;
}

} // namespace dbio

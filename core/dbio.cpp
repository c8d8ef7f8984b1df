#include "dbio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dbio {

namespace {

change_hook installed_hook = nullptr;
void* hook_context = nullptr;

int ask_hook(change what, const char* path)
{
    return installed_hook ? installed_hook(what, path, hook_context) : 0;
}

// open(2), tried again when a signal stops it; -1 with errno on failure. A
// file it makes may be read and written by everybody, as far as the
// creation mask allows.
int open_retrying(const char* path, int flags)
{
    int fd;
    do
        fd = ::open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int pwrite_all(int fd, const char* p, size_t n, long offset)
{
    while (n > 0) {
        ssize_t done = ::pwrite(fd, p, n, off_t(offset));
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

int open_file(const char* path, bool create, int& fd)
{
    fd = -1;
    if (create)
        if (int failure = ask_hook(change::create, path))
            return failure;
    fd = open_retrying(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0));
    if (fd < 0)
        return errno;
    // A folder or a device is no database file.
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        ::close(fd);
        fd = -1;
        return error;
    }
    return 0;
}

int open_for_lock(const char* path, bool create, int& fd)
{
    fd = open_retrying(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        return 0;
    if (errno != ENOENT || !create)
        return errno;
    if (int failure = ask_hook(change::create, path))
        return failure;
    fd = open_retrying(path, O_RDONLY | O_CLOEXEC | O_CREAT);
    return fd < 0 ? errno : 0;
}

int remove_file(const char* path)
{
    if (int failure = ask_hook(change::remove, path))
        return failure;
    if (::unlink(path) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

long read_at(int fd, void* data, size_t n, long offset, int& error)
{
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, p + got, n - got, off_t(offset + long(got)));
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

gstring reason(int error)
{
    return gstring(std::strerror(error));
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

#include "dblock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dbio.h"
#include "terror.h"

const char* const DATABASE_IN_USE_TEXT =
    "This data base is open in another program: close it there first.";

namespace {

// One locked file of this program, with the number of its holders.
struct held_file
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    int fd = -1;
    int holders = 0; // 0: a free slot
    // The process that took it: a forked child is another program, which
    // shares the descriptor but not the database.
    pid_t owner = 0;
};

std::vector<held_file>& table()
{
    static std::vector<held_file> files;
    return files;
}

int store_slot(const held_file& file)
{
    std::vector<held_file>& files = table();
    for (size_t k = 0; k < files.size(); ++k)
        if (files[k].holders == 0) {
            files[k] = file;
            return int(k);
        }
    files.push_back(file);
    return int(files.size() - 1);
}

int lock_file(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

} // namespace

database_lock::database_lock(const database_lock& other) : entry(other.entry)
{
    if (entry >= 0)
        ++table()[size_t(entry)].holders;
}

database_lock& database_lock::operator=(const database_lock& other)
{
    if (other.entry >= 0)
        ++table()[size_t(other.entry)].holders;
    release();
    entry = other.entry;
    return *this;
}

void database_lock::release()
{
    if (entry < 0)
        return;
    held_file& file = table()[size_t(entry)];
    entry = -1;
    if (--file.holders > 0)
        return;
    // Closing the last descriptor of the lock drops it.
    ::close(file.fd);
    file = held_file();
}

database_lock database_lock::take(const char* base_path, bool create)
{
    gstring store(base_path);
    store += ".jtx";
    int fd = -1;
    if (int error = dbio::open_for_lock(store.CStr(), create, fd))
        throw_error(store.CStr(),
                    dbio::with_reason(create ? "File creation error." : "File opens error.", error)
                        .CStr());
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw_error(store.CStr(), dbio::with_reason("File opens error.", error).CStr());
    }
    database_lock lock;
    std::vector<held_file>& files = table();
    for (size_t k = 0; k < files.size(); ++k)
        if (files[k].holders > 0 && files[k].owner == ::getpid() &&
            files[k].device == (unsigned long long)st.st_dev &&
            files[k].inode == (unsigned long long)st.st_ino) {
            // This program holds it already.
            ::close(fd);
            ++files[k].holders;
            lock.entry = int(k);
            return lock;
        }
    if (int error = lock_file(fd)) {
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw_error(base_path, DATABASE_IN_USE_TEXT);
        throw_error(store.CStr(), dbio::with_reason("File lock error.", error).CStr());
    }
    held_file file;
    file.device = (unsigned long long)st.st_dev;
    file.inode = (unsigned long long)st.st_ino;
    file.fd = fd;
    file.holders = 1;
    file.owner = ::getpid();
    lock.entry = store_slot(file);
    return lock;
}

#include "dblock.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "journal.h"
#include "terror.h"

const char* const DATABASE_IN_USE_TEXT =
    "This data base is open in another program: close it there first.";

static_assert(database_lock::FILES == JOURNAL_FILES, "one lock for each file of a database");

namespace {

// One locked file of this program, with the number of its holders.
struct held_file
{
    dbio::file_id id;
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

// The entry of program me that holds file id, or -1.
int held_entry(const dbio::file_id& id, pid_t me)
{
    const std::vector<held_file>& files = table();
    for (size_t k = 0; k < files.size(); ++k)
        if (files[k].holders > 0 && files[k].owner == me && files[k].id == id)
            return int(k);
    return -1;
}

void drop_entry(int entry)
{
    held_file& file = table()[size_t(entry)];
    if (--file.holders > 0)
        return;
    // Closing the last descriptor of the lock drops it.
    ::close(file.fd);
    file = held_file();
}

} // namespace

database_lock::database_lock()
{
    for (int& entry : entries)
        entry = -1;
}

database_lock::database_lock(const database_lock& other) : database_lock()
{
    *this = other;
}

database_lock& database_lock::operator=(const database_lock& other)
{
    for (int entry : other.entries)
        if (entry >= 0)
            ++table()[size_t(entry)].holders;
    release();
    for (int slot = 0; slot < FILES; ++slot) {
        entries[slot] = other.entries[slot];
        ids[slot] = other.ids[slot];
    }
    return *this;
}

bool database_lock::held() const
{
    for (int entry : entries)
        if (entry >= 0)
            return true;
    return false;
}

void database_lock::release()
{
    for (int slot = 0; slot < FILES; ++slot) {
        if (entries[slot] >= 0)
            drop_entry(entries[slot]);
        entries[slot] = -1;
        ids[slot] = dbio::file_id();
    }
}

database_lock database_lock::take(const char* base_path, bool create)
{
    // Released whole, should any file be refused.
    database_lock lock;
    const pid_t me = ::getpid();
    for (int slot = 0; slot < FILES; ++slot) {
        gstring name(base_path);
        name += JOURNAL_EXTENSIONS[slot];
        const char* const message = create ? "File creation error." : "File opens error.";
        int fd = -1;
        dbio::file_id id;
        const int error = dbio::open_for_lock(name.CStr(), create, fd, id);
        if (error == ENOENT && !create)
            continue; // nothing there to hold
        if (error != 0)
            throw_error(name.CStr(), dbio::with_reason(message, error).CStr());
        lock.ids[slot] = id;
        const int entry = held_entry(id, me);
        if (entry >= 0) {
            // This program holds it already.
            ::close(fd);
            ++table()[size_t(entry)].holders;
            lock.entries[slot] = entry;
            continue;
        }
        if (int refused = dbio::lock_file(fd)) {
            ::close(fd);
            if (refused == EWOULDBLOCK)
                throw_error(base_path, DATABASE_IN_USE_TEXT);
            throw_error(name.CStr(), dbio::with_reason("File lock error.", refused).CStr());
        }
        held_file file;
        file.id = id;
        file.fd = fd;
        file.holders = 1;
        file.owner = me;
        lock.entries[slot] = store_slot(file);
    }
    return lock;
}

#include "dblock.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "journal.h"
#include "terror.h"

static_assert(database_lock::FILES == JOURNAL_FILES, "one lock for each file of a database");

namespace {

// One locked file of this program, with the number of its holders.
struct held_file
{
    dbio::file_id id;
    int fd = -1;
    int holders = 0; // 0: a free slot
    bool locked = false; // false where the filesystem keeps no locks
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
        made[slot] = other.made[slot];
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

bool database_lock::locks_kept() const
{
    for (int entry : entries)
        if (entry >= 0 && !table()[size_t(entry)].locked)
            return false;
    return true;
}

void database_lock::release()
{
    for (int slot = 0; slot < FILES; ++slot)
        let_go(slot);
}

void database_lock::let_go(int slot)
{
    if (entries[slot] >= 0)
        drop_entry(entries[slot]);
    entries[slot] = -1;
    ids[slot] = dbio::file_id();
    made[slot].clear();
}

void database_lock::remove_made()
{
    for (int slot = 0; slot < FILES; ++slot) {
        if (made[slot].empty())
            continue;
        dbio::remove_own(made[slot].c_str(), ids[slot]);
        // Closed at once: on a network share a removed file that is still
        // open lingers under a hidden name until it is closed.
        let_go(slot);
    }
}

void database_lock::keep_made()
{
    for (std::string& name : made)
        name.clear();
}

void database_lock::hold(int slot, int fd, const dbio::file_id& id, const char* name,
                         const char* base_path, pid_t me)
{
    ids[slot] = id;
    const int entry = held_entry(id, me);
    if (entry >= 0) {
        // This program holds it already.
        ::close(fd);
        ++table()[size_t(entry)].holders;
        entries[slot] = entry;
        return;
    }
    // On a filesystem without locks the file is held open all the same,
    // unlocked.
    bool locked = false;
    if (const int result = dbio::lock_file(fd, &locked)) {
        ::close(fd);
        refuse_lock(result, name, base_path);
    }
    held_file file;
    file.id = id;
    file.fd = fd;
    file.holders = 1;
    file.locked = locked;
    file.owner = me;
    entries[slot] = store_slot(file);
}

database_lock database_lock::take(const char* base_path, mode how)
{
    // Released whole, should any file be refused.
    database_lock lock;
    const pid_t me = ::getpid();
    const char* const message = how == mode::open ? "File opens error." : "File creation error.";
    gstring names[FILES];
    bool missing[FILES] = {};
    // Every file there is opened for writing, and locked, before any is
    // made: a file that cannot be written refuses the database while
    // nothing is changed.
    for (int slot = 0; slot < FILES; ++slot) {
        names[slot] = base_path;
        names[slot] += JOURNAL_EXTENSIONS[slot];
        int fd = -1;
        dbio::file_id id;
        const int error = dbio::open_for_lock(names[slot].CStr(), fd, id);
        if (error == ENOENT) {
            missing[slot] = true; // nothing there to hold
            continue;
        }
        if (error != 0)
            throw_error(names[slot].CStr(), dbio::with_reason(message, error).CStr());
        lock.hold(slot, fd, id, names[slot].CStr(), base_path, me);
    }
    if (how != mode::make)
        return lock;
    try {
        for (int slot = 0; slot < FILES; ++slot)
            if (missing[slot])
                lock.make(slot, names[slot].CStr(), base_path, me);
    } catch (...) {
        lock.remove_made();
        throw;
    }
    return lock;
}

void database_lock::make(int slot, const char* name, const char* base_path, pid_t me)
{
    // Made new at its real name (a dangling link at the name leads there),
    // so that the file is known to be this program's to remove should the
    // New Database fail.
    int error = 0;
    const std::string real = dbio::real_path(name, error);
    int fd = -1;
    dbio::file_id id;
    if (!real.empty())
        error = dbio::create_new(real.c_str(), fd, id);
    const bool made_here = error == 0;
    if (error == EEXIST) {
        // Made meanwhile by someone else: it is held as any file there.
        error = dbio::open_for_lock(name, fd, id);
    }
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        throw_error(name, dbio::with_reason("File creation error.", error).CStr());
    }
    hold(slot, fd, id, name, base_path, me);
    // Only once held is it this program's to remove: until then another
    // program that found it may have locked it first, and made its own
    // database of it.
    if (made_here)
        made[slot] = real;
}

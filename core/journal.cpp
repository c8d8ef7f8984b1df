#include "journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "dbio.h"
#include "terror.h"
#include "tfile.h"

const char* const JOURNAL_EXTENSIONS[JOURNAL_FILES] = {".jtx", ".elm", ".mst", ".pmg"};

const char* const JOURNAL_NAME_TAKEN_TEXT =
    "The change was not made: something already lies at the name of its journal (a file, "
    "or a link to one), which this program does not write over. Move it away, then make the "
    "change again.";

const char* const FILE_REPLACED_TEXT =
    "The change was not made: this file of the data base was moved or replaced while the data "
    "base was open, so the change would not reach the data base. Nothing was written. Open the "
    "data base again with Open Database, or leave the program.";

const char* const JOURNAL_LOCK_FAILURE_TEXT = "The change was not made: its journal cannot be locked.";

gstring more_names_text(const char* message, unsigned long names)
{
    gstring text(message);
    text += " (It has ";
    text += std::to_string(names).c_str();
    text += " names, by hard links: each file of a data base must have one name only; remove "
            "the other ";
    text += names > 2 ? "names" : "name";
    text += ", or put a copy of the files there instead)";
    return text;
}

gstring journal_folder_text(int error)
{
    gstring text = dbio::with_reason("File creation error.", error);
    text += " Every change to a data base makes its journal, a file beside its files, and "
            "removes it when the change ends: this user must be able to make and remove files "
            "in this folder.";
    return text;
}

gstring journal_kept_text(int error)
{
    gstring text("The last change to this data base did not end, and it was taken back: every "
                 "file of the data base is as it was before that change. But its journal could "
                 "not be removed (");
    text += dbio::reason(error);
    text += "), and the data base cannot be opened or made anew while the journal lies there. "
            "Have it removed by a user who may (its owner, or the owner of its folder), then "
            "open the data base again.";
    return text;
}

namespace {

const char MAGIC[16] = "VELDRIX JOURNAL";
const uint32_t JOURNAL_VERSION = 1;
const size_t HEADER_SIZE = 64;
const size_t ENTRY_HEAD = 16; // file, length, offset
const size_t CHECKSUM_SIZE = 8;

uint64_t checksum(uint64_t h, const unsigned char* p, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        h ^= p[k];
        h *= 1099511628211ULL;
    }
    return h;
}

const uint64_t CHECKSUM_START = 14695981039346656037ULL;

void put_le(std::string& out, uint64_t v, int n)
{
    for (int k = 0; k < n; ++k)
        out.push_back(char((v >> (8 * k)) & 0xFF));
}

uint64_t get_le(const unsigned char* p, int n)
{
    uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint64_t(p[k]) << (8 * k);
    return v;
}

uint64_t entry_checksum(uint32_t nonce, const unsigned char* entry, size_t n)
{
    unsigned char seed[4];
    for (int k = 0; k < 4; ++k)
        seed[k] = (unsigned char)((nonce >> (8 * k)) & 0xFF);
    return checksum(checksum(CHECKSUM_START, seed, 4), entry, n);
}

uint32_t fresh_nonce()
{
    static uint32_t counter = 0;
    return uint32_t(std::time(nullptr)) ^ (uint32_t(::getpid()) << 16) ^ (++counter * 2654435761U);
}

gstring base_file(const std::string& base, int slot)
{
    gstring name(base.c_str());
    name += JOURNAL_EXTENSIONS[slot];
    return name;
}

[[noreturn]] void cannot_put_back(const gstring& path, int error)
{
    gstring text("The last change of the data base did not end, and it could not be taken "
                 "back: ");
    text += dbio::reason(error);
    text += ". Open the data base again once the cause is gone: the change is taken back "
            "then.";
    throw_error(path.CStr(), text.CStr());
}

[[noreturn]] void cannot_remove(const gstring& path, int error)
{
    throw_error(path.CStr(), journal_kept_text(error).CStr());
}

// The files of a database opened to be put back, closed however it ends.
class database_fds
{
public:
    int fd[JOURNAL_FILES];
    database_fds() { std::fill(std::begin(fd), std::end(fd), -1); }
    ~database_fds()
    {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    database_fds(const database_fds&) = delete;
    database_fds& operator=(const database_fds&) = delete;
};

// A descriptor closed however the code that reads it ends.
class closing_fd
{
public:
    explicit closing_fd(int fd) : fd(fd) {}
    ~closing_fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    closing_fd(const closing_fd&) = delete;
    closing_fd& operator=(const closing_fd&) = delete;

private:
    int fd;
};

// The whole journal read through jfd.
std::vector<unsigned char> read_journal(int jfd, const gstring& jpath)
{
    struct stat st;
    if (::fstat(jfd, &st) != 0)
        cannot_put_back(jpath, errno);
    std::vector<unsigned char> j(size_t(st.st_size));
    int error = 0;
    const long got = dbio::read_at(jfd, j.data(), j.size(), 0, error);
    if (got < 0)
        cannot_put_back(jpath, error);
    j.resize(size_t(got));
    return j;
}

// A journal without a whole header was being made when the program
// stopped, before any file was changed.
bool whole_header(const std::vector<unsigned char>& j)
{
    bool whole = j.size() >= HEADER_SIZE && std::memcmp(j.data(), MAGIC, sizeof MAGIC) == 0 &&
                 get_le(j.data() + 16, 4) == JOURNAL_VERSION &&
                 get_le(j.data() + 56, 8) == checksum(CHECKSUM_START, j.data(), 56);
    for (int slot = 0; whole && slot < JOURNAL_FILES; ++slot)
        whole = int64_t(get_le(j.data() + 24 + 8 * slot, 8)) >= 0;
    return whole;
}

// Puts back into the database's files, open as fd, what the journal j
// kept: the bytes first, then each file cut to the length it had. True
// when it did (j held a whole header and sound lengths).
bool put_back(const std::vector<unsigned char>& j, const int fd[JOURNAL_FILES],
              const std::string& base)
{
    if (!whole_header(j))
        return false;
    const uint32_t nonce = uint32_t(get_le(j.data() + 20, 4));
    long original[JOURNAL_FILES];
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        original[slot] = long(int64_t(get_le(j.data() + 24 + 8 * slot, 8)));
        // What a file held beyond its length now is all in the journal:
        // a length past that is no length this program noted.
        struct stat fs;
        if (::fstat(fd[slot], &fs) != 0)
            cannot_put_back(base_file(base, slot), errno);
        if (original[slot] > long(fs.st_size) + long(j.size()))
            original[slot] = -1;
    }
    bool sound = true;
    for (long length : original)
        sound = sound && length >= 0;
    size_t at = sound ? HEADER_SIZE : j.size();
    while (at + ENTRY_HEAD + CHECKSUM_SIZE <= j.size()) {
        const unsigned char* e = j.data() + at;
        const uint32_t slot = uint32_t(get_le(e, 4));
        const size_t n = size_t(get_le(e + 4, 4));
        const long offset = long(int64_t(get_le(e + 8, 8)));
        // Kept bytes lie within what the file held when the unit began.
        if (slot >= uint32_t(JOURNAL_FILES) || offset < 0 ||
            n > j.size() - at - ENTRY_HEAD - CHECKSUM_SIZE || offset > original[slot] - long(n) ||
            get_le(e + ENTRY_HEAD + n, 8) != entry_checksum(nonce, e, ENTRY_HEAD + n))
            break; // cut short by the stop: its bytes were never changed
        const gstring name = base_file(base, int(slot));
        if (int w = dbio::write_at(fd[slot], name.CStr(), e + ENTRY_HEAD, n, offset))
            cannot_put_back(name, w);
        at += ENTRY_HEAD + n + CHECKSUM_SIZE;
    }
    for (int slot = 0; sound && slot < JOURNAL_FILES; ++slot) {
        struct stat fs;
        const gstring name = base_file(base, slot);
        if (::fstat(fd[slot], &fs) != 0)
            cannot_put_back(name, errno);
        if (long(fs.st_size) > original[slot])
            if (int t = dbio::truncate_to(fd[slot], name.CStr(), original[slot]))
                cannot_put_back(name, t);
    }
    return sound;
}

// Ends the journal open as fd: its name goes, while it still holds it.
// Should the journal have another name by then (its folder renamed, a hard
// link made), it is emptied through fd as well: the next open there finds
// no header, takes nothing back and removes it. 0, or the errno.
int forget_journal(int fd, const char* path, const dbio::file_id& id)
{
    if (int error = dbio::remove_own(path, id))
        return error;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    return st.st_nlink > 0 ? dbio::truncate_to(fd, path, 0) : 0;
}

} // namespace

TJournal::TJournal() = default;

TJournal::~TJournal()
{
    close_journal();
}

void TJournal::attach(int slot, db_filebuf* file)
{
    files[slot] = file;
    file->set_guard(this, slot);
}

gstring TJournal::journal_path(const char* base_path)
{
    const std::string given = std::string(base_path) + JOURNAL_EXTENSIONS[0];
    int error = 0;
    const std::string store = dbio::real_path(given, error);
    // Without even a folder there is no database to find: the name as
    // given is all there is, and opening the files says what is missing.
    if (store.empty() && error != ENOENT)
        throw_error(given.c_str(), dbio::with_reason("File opens error.", error).CStr());
    return gstring(journal_beside(store.empty() ? given : store).c_str());
}

std::string TJournal::journal_beside(const std::string& store)
{
    const std::string ext = JOURNAL_EXTENSIONS[0];
    const bool named = store.size() > ext.size() &&
                       store.compare(store.size() - ext.size(), ext.size(), ext) == 0;
    return (named ? store.substr(0, store.size() - ext.size()) : store) + ".jnl";
}

void TJournal::bind(const char* base_path, const dbio::file_id given_ids[JOURNAL_FILES])
{
    close_journal();
    active = false;
    started = false;
    base = base_path;
    path = journal_path(base_path).CStr();
    std::copy(given_ids, given_ids + JOURNAL_FILES, ids);
}

void TJournal::begin()
{
    close_journal();
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        original[slot] = files[slot] ? files[slot]->stored_size() : 0;
        kept[slot].clear();
    }
    active = true;
    started = false;
    broken = 0;
    refused = refusal::failure;
    refused_name.clear();
    end = 0;
}

std::string TJournal::refusing_file() const
{
    return refused_name.empty() ? path : refused_name;
}

std::string TJournal::refusal_text(int error) const
{
    switch (refused) {
    case refusal::name_taken:
        return JOURNAL_NAME_TAKEN_TEXT;
    case refusal::replaced:
        return FILE_REPLACED_TEXT;
    case refusal::unlocked:
        return lock_failure_text(JOURNAL_LOCK_FAILURE_TEXT, error).CStr();
    default:
        return dbio::with_reason(JOURNAL_FAILURE_TEXT, error).CStr();
    }
}

int TJournal::check_files()
{
    // The journal lies beside the real files: their real names must still
    // hold them too, or a stop would leave it where no open looks.
    const std::string stem = path.substr(0, path.size() - 4); // less ".jnl"
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        if (!ids[slot].known())
            continue;
        const std::string given = base + JOURNAL_EXTENSIONS[slot];
        const std::string real = stem + JOURNAL_EXTENSIONS[slot];
        for (const std::string* name : {&given, &real}) {
            if (name == &real && real == given)
                continue;
            dbio::file_id now;
            if (dbio::identify(name->c_str(), now) != 0 || now != ids[slot]) {
                refused = refusal::replaced;
                refused_name = *name;
                return dbio::IS_REPLACED;
            }
        }
    }
    return 0;
}

int TJournal::start()
{
    if (int error = check_files()) {
        broken = error;
        return error;
    }
    int error = dbio::create_new(path.c_str(), fd, journal_id);
    if (error != 0) {
        // Nothing of this unit lies at the name: whatever does is left.
        if (error == EEXIST)
            refused = refusal::name_taken;
        close_journal();
        broken = error;
        return error;
    }
    // Made: a rollback removes it, even when its header did not get written.
    started = true;
    // Locked while the unit runs: another program that reaches the database
    // by names that were given to other files meanwhile must not take this
    // journal back under this program's feet (where the filesystem keeps
    // locks).
    if ((error = dbio::lock_file(fd)) != 0) {
        refused = refusal::unlocked;
        broken = error;
        return error;
    }
    nonce = fresh_nonce();
    std::string header(MAGIC, sizeof MAGIC);
    put_le(header, JOURNAL_VERSION, 4);
    put_le(header, nonce, 4);
    for (long length : original)
        put_le(header, uint64_t(int64_t(length)), 8);
    put_le(header, checksum(CHECKSUM_START, reinterpret_cast<const unsigned char*>(header.data()),
                            header.size()),
           8);
    error = dbio::write_at(fd, path.c_str(), header.data(), header.size(), 0);
    if (error != 0) {
        broken = error;
        return error;
    }
    end = long(header.size());
    return 0;
}

int TJournal::keep(int slot, long from, long to)
{
    std::map<long, long>& done = kept[slot];
    std::string entries;
    std::vector<std::pair<long, long>> added;
    std::vector<char> bytes;
    long at = from;
    while (at < to) {
        auto next = done.upper_bound(at);
        if (next != done.begin()) {
            auto before = std::prev(next);
            if (before->second > at) {
                at = before->second;
                continue;
            }
        }
        const long gap_end = next == done.end() ? to : std::min(to, next->first);
        bytes.resize(size_t(gap_end - at));
        int error = 0;
        long got = dbio::read_at(files[slot]->descriptor(), bytes.data(), bytes.size(), at, error);
        if (got < 0)
            return error;
        const size_t head = entries.size();
        put_le(entries, uint32_t(slot), 4);
        put_le(entries, uint32_t(got), 4);
        put_le(entries, uint64_t(int64_t(at)), 8);
        entries.append(bytes.data(), size_t(got));
        put_le(entries,
               entry_checksum(nonce, reinterpret_cast<const unsigned char*>(entries.data()) + head,
                              entries.size() - head),
               8);
        added.emplace_back(at, gap_end);
        at = gap_end;
    }
    if (entries.empty())
        return 0;
    int error = dbio::write_at(fd, path.c_str(), entries.data(), entries.size(), end);
    if (error != 0) {
        broken = error;
        return error;
    }
    end += long(entries.size());
    for (const auto& range : added) {
        long lo = range.first, hi = range.second;
        auto next = done.lower_bound(lo);
        if (next != done.begin() && std::prev(next)->second == lo) {
            lo = std::prev(next)->first;
            done.erase(std::prev(next));
        }
        next = done.find(hi);
        if (next != done.end()) {
            hi = next->second;
            done.erase(next);
        }
        done[lo] = hi;
    }
    return 0;
}

int TJournal::before_change(int slot, long from, long to)
{
    if (!active)
        return 0;
    if (broken != 0)
        return broken;
    if (!started)
        if (int error = start())
            return error;
    if (from < original[slot])
        return keep(slot, from, std::min(to, original[slot]));
    return 0;
}

int TJournal::before_write(int slot, long offset, size_t n)
{
    return before_change(slot, offset, offset + long(n));
}

int TJournal::before_truncate(int slot, long length)
{
    // What the cut takes of the bytes the unit began with.
    return before_change(slot, length, original[slot]);
}

void TJournal::close_journal()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int TJournal::commit()
{
    if (!active)
        return 0;
    if (started) {
        // Until it is gone, a stop still takes the unit back whole; and the
        // rollback that follows a failure here reads it through fd.
        if (int error = forget_journal(fd, path.c_str(), journal_id))
            return error;
        close_journal();
    }
    active = false;
    started = false;
    return 0;
}

void TJournal::rollback()
{
    for (db_filebuf* f : files)
        if (f)
            f->discard();
    if (!active)
        return;
    const bool had_changes = started;
    active = false;
    started = false;
    broken = 0;
    if (!had_changes) {
        close_journal();
        return;
    }
    // Read back through the descriptor it was written with, and put back
    // into the files that were changed, through theirs.
    const gstring jpath(path.c_str());
    const int jfd = fd;
    fd = -1;
    const closing_fd closer(jfd);
    const std::vector<unsigned char> j = read_journal(jfd, jpath);
    int open_fds[JOURNAL_FILES];
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        open_fds[slot] = files[slot] ? files[slot]->descriptor() : -1;
        if (open_fds[slot] < 0)
            cannot_put_back(base_file(base, slot), EBADF);
    }
    put_back(j, open_fds, base);
    // Left, the journal refuses every change until it goes (something lies
    // at its name); the database is closed, and an open takes it back again,
    // to no effect, once it can be removed.
    if (int r = forget_journal(jfd, jpath.CStr(), journal_id))
        cannot_remove(jpath, r);
}

void TJournal::check_not_running(const std::string& journal, const char* base_path)
{
    int fd = -1;
    const int error = dbio::open_unfollowed(journal.c_str(), fd);
    if (error == ENOENT)
        return;
    if (error != 0)
        throw_error(journal.c_str(), dbio::with_reason("File creation error.", error).CStr());
    const int locked = dbio::lock_file(fd);
    ::close(fd);
    refuse_lock(locked, journal.c_str(), base_path);
}

namespace {

// Makes a new file beside the journal, named as the journal with another
// extension of as many characters (so it fits wherever the journal does)
// that no file of any database has: so it is never taken for one, should it
// stay. A name taken is passed over for another: a check file left by an
// earlier check never lets this one through untried.
int make_check_file(const std::string& journal, std::string& name, int& fd, dbio::file_id& id)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const size_t stem = journal.size() - 3; // less "jnl"
    uint32_t random = fresh_nonce();
    int error = EEXIST;
    for (int tries = 0; tries < 100 && error == EEXIST; ++tries) {
        std::string extension;
        for (int k = 0; k < 3; ++k) {
            random = random * 1664525U + 1013904223U;
            extension += LETTERS[(random >> 16) % (sizeof LETTERS - 1)];
        }
        const bool a_database_file =
            extension == "jnl" ||
            std::any_of(std::begin(JOURNAL_EXTENSIONS), std::end(JOURNAL_EXTENSIONS),
                        [&](const char* ext) { return extension == ext + 1; });
        if (a_database_file)
            continue;
        name = journal.substr(0, stem) + extension;
        error = dbio::create_new(name.c_str(), fd, id);
    }
    return error;
}

} // namespace

void TJournal::check_beside(const std::string& journal, const char* base_path)
{
    const std::string folder = dbio::folder_of(journal);
    std::string name;
    int fd = -1;
    dbio::file_id id;
    if (const int error = make_check_file(journal, name, fd, id))
        throw_error(folder.c_str(), journal_folder_text(error).CStr());
    const int locked = dbio::lock_file(fd);
    ::close(fd);
    const int removed = dbio::remove_own(name.c_str(), id);
    // A lock that fails there fails for every file of the database: refused
    // before any of them is made.
    gstring store(base_path);
    store += JOURNAL_EXTENSIONS[0];
    refuse_lock(locked, store.CStr(), base_path);
    if (removed != 0)
        throw_error(folder.c_str(), journal_folder_text(removed).CStr());
}

namespace {

journal_seen seen_of(const struct stat& st, const unsigned char* bytes, size_t n)
{
    journal_seen seen;
    seen.id = dbio::id_of(st);
    seen.length = (long long)st.st_size;
    seen.modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    seen.changed = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    seen.head.assign(reinterpret_cast<const char*>(bytes), std::min(n, HEADER_SIZE));
    return seen;
}

} // namespace

bool TJournal::look_at(const std::string& journal, journal_seen& seen)
{
    int fd = -1;
    if (dbio::open_unfollowed(journal.c_str(), fd) != 0)
        return false;
    const closing_fd closer(fd);
    struct stat st;
    unsigned char head[HEADER_SIZE];
    int error = 0;
    const long got = ::fstat(fd, &st) == 0 ? dbio::read_at(fd, head, sizeof head, 0, error) : -1;
    if (got < 0)
        return false;
    seen = seen_of(st, head, size_t(got));
    return true;
}

bool TJournal::recover(const take_back_consent& consent)
{
    return take_back("File opens error.", consent);
}

bool TJournal::recover_before_making(const take_back_consent& consent)
{
    return take_back("File creation error.", consent);
}

bool TJournal::take_back(const char* message, const take_back_consent& consent)
{
    const gstring jpath(path.c_str());
    int jfd = -1;
    // A link at the journal's name is not followed: it could lead to
    // another database's journal, or to any file.
    int error = dbio::open_unfollowed(jpath.CStr(), jfd);
    if (error == ENOENT)
        return false;
    if (dbio::is_not_a_file(error) || error == ELOOP)
        throw_error(jpath.CStr(), dbio::with_reason(message, error).CStr());
    if (error != 0)
        cannot_put_back(jpath, error);
    const closing_fd closer(jfd);
    struct stat st;
    if (::fstat(jfd, &st) != 0)
        cannot_put_back(jpath, errno);
    // A second name may be another database's journal: taken back here it
    // would write that database's bytes into this one, and be lost there.
    // Said before the lock, which a file that a program holds under the
    // other name would refuse as a database in use.
    if (st.st_nlink > 1)
        throw_error(jpath.CStr(), more_names_text(message, (unsigned long)st.st_nlink).CStr());
    // A program that runs the unit still holds it. Where the database's
    // locks are not kept, nothing tells: consent says what may be taken.
    const dbio::file_id jid = dbio::id_of(st);
    refuse_lock(dbio::lock_file(jfd), jpath.CStr(), base.c_str());
    const std::vector<unsigned char> j = read_journal(jfd, jpath);
    if (!consent.allows(seen_of(st, j.data(), j.size())))
        throw_error(base.c_str(), UNLOCKED_JOURNAL_REFUSED_TEXT);

    const bool whole = whole_header(j);
    database_fds db;
    for (int slot = 0; whole && slot < JOURNAL_FILES; ++slot) {
        const gstring name = base_file(base, slot);
        // Only into the files locked: a file that was missing then is none.
        int e = dbio::open_file(name.CStr(), db.fd[slot], &ids[slot]);
        if (e == dbio::IS_REPLACED)
            throw_error(name.CStr(), dbio::with_reason(message, e).CStr());
        if (e != 0)
            cannot_put_back(name, e);
    }
    const bool applied = whole && put_back(j, db.fd, base);
    if (int r = forget_journal(jfd, jpath.CStr(), jid))
        cannot_remove(jpath, r);
    return applied;
}

// One database, two programs: while one program has a database open, no
// other program opens it, makes it anew or takes back its journal; the lock
// goes with the program, however it ends. And a database that cannot be
// opened or changed says why.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "db_fixture.h"
#include "dbio.h"
#include "dblock.h"
#include "journal.h"
#include "tfile.h"

namespace {

using dbtest::S;

// ---- a second program --------------------------------------------------------

int ready_pipe = -1;

// Whether path is a file of the database with extension ext (".jnl").
bool has_extension(const char* path, const char* ext)
{
    const std::string p(path);
    const size_t n = std::strlen(ext);
    return p.size() > n && p.compare(p.size() - n, n, ext) == 0;
}

void tell_parent()
{
    const char c = 'r';
    while (::write(ready_pipe, &c, 1) < 0 && errno == EINTR) {
    }
}

// Stops the program in the middle of a change: when every write of it is in
// the files and only the removal of its journal is left.
int stop_before_commit(dbio::change what, const char* path, void*)
{
    if (what == dbio::change::remove && has_extension(path, ".jnl")) {
        tell_parent();
        for (;;)
            ::pause();
    }
    return 0;
}

// A forked child, as another program: it opens base and runs work on it,
// which may stop in the middle of a write; once it holds the database
// there, it tells the parent and waits to be killed.
class OtherProgram
{
public:
    OtherProgram(const std::string& base, const std::function<void(TDataBase&)>& work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            ready_pipe = fds[1];
            try {
                TDataBase db;
                db.open_database(nullptr, base.c_str());
                if (work)
                    work(db);
                tell_parent();
                for (;;)
                    ::pause();
            } catch (...) {
                ::_exit(4);
            }
        }
        ::close(fds[1]);
        from_child = fds[0];
    }
    ~OtherProgram()
    {
        kill();
        if (from_child >= 0)
            ::close(from_child);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // True once the child holds the database where its work left it.
    bool ready()
    {
        char c = 0;
        ssize_t n;
        while ((n = ::read(from_child, &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1;
    }
    // Ends it as a kill does: no code of it runs.
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int from_child = -1;
};

// What another program's open of base gives: "opened", or the error.
std::string open_in_another_program(const std::string& base)
{
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            TDataBase db;
            db.open_database(nullptr, base.c_str());
        } catch (const TError& e) {
            code = S(e.message) == DATABASE_IN_USE_TEXT ? 1 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "ended abnormally";
    switch (WEXITSTATUS(status)) {
    case 0:
        return "opened";
    case 1:
        return "refused";
    default:
        return "another error";
    }
}

// The bytes of the four files and of the journal ("none" when there is none).
using Files = std::map<std::string, std::string>;

Files files_of(const std::string& base)
{
    Files files;
    for (const char* ext : {".jtx", ".elm", ".mst", ".pmg", ".jnl"}) {
        const std::string name = base + ext;
        if (!std::filesystem::exists(name)) {
            files[ext] = "none";
            continue;
        }
        const std::vector<unsigned char> bytes = dbtest::read_file(name);
        files[ext] = std::string(bytes.begin(), bytes.end());
    }
    return files;
}

class TwoPrograms : public DbFixture
{
protected:
    std::string other = tmp.path("other");

    void SetUp() override
    {
        DbFixture::SetUp();
        add_element("Hydrogen", "H", 1.008);
        add_master("H+", 'P', {}, "the proton", "by convention");
        add_master("Na+", 'P', {}, "sodium");
        // Meanwhile this program works on a database of its own.
        db.create_database(nullptr, other.c_str());
        add_master("K+");
    }

    void expect_other_still_open()
    {
        EXPECT_TRUE(db.database_is_open());
        EXPECT_EQ(S(db.database_path()), other);
        EXPECT_EQ(db.masters.find_mst_record("K+"), 0);
    }
};

// Replaces a master's texts with longer ones: the text store grows and a
// record is written over.
void replace_texts(TDataBase& db)
{
    TMaster& m = db.masters;
    m.get_mst_record(m.find_mst_record("H+"));
    m.edit_rec.set_text(true, "the proton, with a comment much longer than before");
    m.edit_rec.set_text(false, "and a longer reference as well");
    m.update_mst_record(m.find_mst_record("H+"));
}

} // namespace

TEST_F(TwoPrograms, AnotherProgramsDatabaseIsRefusedUntilItEnds)
{
    const Files before = files_of(base);
    ASSERT_EQ(before.at(".jnl"), "none");
    struct Case
    {
        const char* what;
        std::function<void(TDataBase&)> work;
    };
    const Case cases[] = {
        {"held open, idle", nullptr},
        {"stopped in the middle of a save",
         [](TDataBase& d) {
             dbio::set_change_hook(stop_before_commit, nullptr);
             replace_texts(d);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OtherProgram holder(base, c.work);
        ASSERT_TRUE(holder.ready());
        const Files held = files_of(base);
        if (c.work) {
            ASSERT_NE(held.at(".jnl"), "none"); // a change under way
        }

        seam.calls.clear();
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), base, DATABASE_IN_USE_TEXT);
        expect_other_still_open();
        // Made anew over it: refused before the question.
        seam.answers.assign(1, true);
        EXPECT_TERROR(db.create_database(nullptr, base.c_str()), base, DATABASE_IN_USE_TEXT);
        EXPECT_TRUE(seam.of_kind("ask").empty());
        expect_other_still_open();
        seam.answers.clear();
        // Not a byte changed, the journal of the other program's change
        // included.
        EXPECT_EQ(files_of(base), held);

        holder.kill();
        seam.calls.clear();
        db.open_database(nullptr, base.c_str());
        const auto messages = seam.of_kind("message");
        if (c.work) {
            // What the killed program left is taken back.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].text.find("taken back"), std::string::npos);
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(files_of(base), before);
        db.masters.get_mst_record(db.masters.find_mst_record("H+"));
        EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
        db.open_database(nullptr, other.c_str());
    }
}

TEST_F(TwoPrograms, ThisProgramsLockIsItsOwnAndGoesWithTheDatabase)
{
    // Open again, and opened again by a second database object: this program
    // is not refused by itself.
    db.open_database(nullptr, base.c_str());
    db.open_database(nullptr, base.c_str());
    {
        database_lock again = database_lock::take(base.c_str(), false);
        EXPECT_TRUE(again.held());
    }
    EXPECT_EQ(open_in_another_program(base), "refused");
    // A change taken back opens the database again, under the same lock:
    // its first write of the master file fails.
    static bool failed;
    failed = false;
    dbio::change_hook previous = dbio::set_change_hook(
        [](dbio::change what, const char* path, void*) {
            if (failed || what != dbio::change::write || !has_extension(path, ".mst"))
                return 0;
            failed = true;
            return ENOSPC;
        },
        nullptr);
    EXPECT_THROW(add_master("Cl-"), TError);
    dbio::set_change_hook(previous, nullptr);
    ASSERT_TRUE(db.database_is_open());
    EXPECT_EQ(db.masters.find_mst_record("Cl-"), -1);
    EXPECT_EQ(open_in_another_program(base), "refused");
    // Another database opened in its place, or the database closed, lets
    // it go.
    db.open_database(nullptr, other.c_str());
    EXPECT_EQ(open_in_another_program(base), "opened");
    EXPECT_EQ(open_in_another_program(other), "refused");
    db.close_database(nullptr);
    EXPECT_EQ(open_in_another_program(other), "opened");
    // A failed open keeps the database that was open, and its lock.
    db.open_database(nullptr, base.c_str());
    const std::string bad = tmp.path("bad");
    for (const char* ext : JOURNAL_EXTENSIONS)
        dbtest::write_file(bad + ext, std::vector<unsigned char>(64, 'x'));
    EXPECT_THROW(db.open_database(nullptr, bad.c_str()), TError);
    EXPECT_EQ(S(db.database_path()), base);
    EXPECT_EQ(open_in_another_program(base), "refused");
    EXPECT_EQ(open_in_another_program(bad), "another error");
}

// ---- failures that say why -----------------------------------------------------

namespace {

enum class User
{
    same,
    other // one who does not own the files: nobody, when the tests run as root
};

// Runs body in a forked child and returns what it returned, or
// "context|message" of the TError it threw; empty when the child could not
// change its user. A child that waits for ever is ended after a while, and
// says so.
std::string in_child(User user, const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "";
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (user == User::other && ::geteuid() == 0 &&
            (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(1);
        ::alarm(30);
        std::string out;
        try {
            out = body();
        } catch (const TError& e) {
            out = S(e.context) + "|" + S(e.message);
        }
        if (::write(fds[1], out.data(), out.size()) < 0)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "waited for ever" : "ended by a signal";
    return out;
}

std::string as_other_user(const std::function<std::string()>& body)
{
    return in_child(User::other, body);
}

void set_mode(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

} // namespace

TEST_F(TwoPrograms, AFailedOpenAndAJournalThatCannotBeMadeSayWhy)
{
    db.close_database(nullptr);
    const std::string folder = std::filesystem::path(base).parent_path().string();
    set_mode(folder, 0755);
    for (const char* ext : JOURNAL_EXTENSIONS)
        set_mode(base + ext, 0444);
    const std::string denied = std::string(" (") + std::strerror(EACCES) + ")";
    auto open_it = [&]() -> std::string {
        TDataBase d;
        d.open_database(nullptr, base.c_str());
        replace_texts(d);
        return "changed";
    };

    // Files that may be read, not written: the open fails, with the reason.
    const std::string read_only = as_other_user(open_it);
    if (read_only.empty())
        GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(read_only, base + ".jtx|File opens error." + denied);

    // Writable files in a folder that is not: the journal cannot be made,
    // the error names it, and nothing changes.
    for (const char* ext : JOURNAL_EXTENSIONS)
        set_mode(base + ext, 0666);
    set_mode(folder, 0555);
    const Files before = files_of(base);
    EXPECT_EQ(as_other_user(open_it), base + ".jnl|" + JOURNAL_FAILURE_TEXT + denied);
    EXPECT_EQ(files_of(base), before);
    set_mode(folder, 0755);
}

TEST_F(TwoPrograms, AJournalThatCannotBeWrittenIsNamed)
{
    // The same through the hook, whoever runs the tests: the journal's
    // making fails, then its first entry.
    db.open_database(nullptr, base.c_str());
    struct Failing
    {
        dbio::change what;
        int error;
    };
    for (const Failing f : {Failing{dbio::change::create, EACCES}, Failing{dbio::change::write, ENOSPC}}) {
        static Failing current;
        current = f;
        const Files before = files_of(base);
        auto hook = [](dbio::change what, const char* path, void*) {
            return has_extension(path, ".jnl") && what == current.what ? current.error : 0;
        };
        dbio::change_hook previous = dbio::set_change_hook(hook, nullptr);
        EXPECT_TERROR(replace_texts(db), base + ".jnl",
                      std::string(JOURNAL_FAILURE_TEXT) + " (" + std::strerror(f.error) + ")");
        dbio::set_change_hook(previous, nullptr);
        EXPECT_EQ(files_of(base), before);
        ASSERT_TRUE(db.database_is_open());
        replace_texts(db);
        reopen();
        db.masters.get_mst_record(db.masters.find_mst_record("H+"));
        EXPECT_STREQ(db.masters.edit_rec.REFERENCE, "and a longer reference as well");
        // Back as it was for the next case.
        db.masters.edit_rec.set_text(true, "the proton");
        db.masters.edit_rec.set_text(false, "by convention");
        db.masters.update_mst_record(db.masters.find_mst_record("H+"));
    }
}

TEST_F(TwoPrograms, WhatIsNoFileAtAFilesNameIsRefusedAtOnce)
{
    // A pipe, a device or a folder at one of the names; the database's own
    // file, if it has one there, waits aside. Each open and each New
    // Database over the base is refused at once, before any question,
    // naming the file and why, and changes nothing: the program keeps the
    // database it had open.
    struct Odd
    {
        const char* what;
        int (*make)(const char* name);
        std::string reason;
    };
    const Odd odds[] = {
        {"a pipe", [](const char* name) { return ::mkfifo(name, 0666); }, "Is a pipe, not a file"},
        {"a device", [](const char* name) { return ::symlink("/dev/zero", name); },
         "Is a device, not a file"},
        {"a folder", [](const char* name) { return ::mkdir(name, 0777); }, std::strerror(EISDIR)},
    };
    // The bytes of every regular file of the folder.
    auto files = [&] {
        Files all;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path("")))
            if (entry.is_regular_file() && !entry.is_symlink()) {
                const std::vector<unsigned char> bytes = dbtest::read_file(entry.path().string());
                all[entry.path().string()] = std::string(bytes.begin(), bytes.end());
            }
        return all;
    };
    for (const char* ext : {".jtx", ".elm", ".mst", ".pmg", ".jnl"}) {
        const std::string name = base + ext;
        const std::string aside = name + ".aside";
        const bool own = std::filesystem::exists(name);
        for (const Odd& odd : odds) {
            SCOPED_TRACE(odd.what + std::string(" at ") + ext);
            if (own) {
                ASSERT_EQ(::rename(name.c_str(), aside.c_str()), 0);
            }
            ASSERT_EQ(odd.make(name.c_str()), 0);
            const Files before = files();
            for (const bool create : {false, true}) {
                const std::string got = in_child(User::same, [&] {
                    seam.calls.clear();
                    seam.answers.assign(1, true); // overwrite, if asked
                    std::string out = "done";
                    try {
                        if (create)
                            db.create_database(nullptr, base.c_str());
                        else
                            db.open_database(nullptr, base.c_str());
                    } catch (const TError& e) {
                        out = S(e.context) + "|" + S(e.message);
                    }
                    if (!seam.of_kind("ask").empty())
                        out += ", after a question";
                    if (S(db.database_path()) != other || db.masters.find_mst_record("K+") != 0)
                        out += ", and the open database lost";
                    return out;
                });
                EXPECT_EQ(got, name + "|" + (create ? "File creation error." : "File opens error.") +
                                   " (" + odd.reason + ")");
                EXPECT_EQ(files(), before);
            }
            std::filesystem::remove(name);
            if (own) {
                ASSERT_EQ(::rename(aside.c_str(), name.c_str()), 0);
            }
        }
    }
    // A text store that is a dangling link: its journal's name is found
    // beside the file the link names, and nothing is made there.
    const std::string elsewhere = tmp.path("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo((elsewhere + "/real.jnl").c_str(), 0666), 0);
    ASSERT_EQ(::symlink((elsewhere + "/real.jtx").c_str(), tmp.path("dangling.jtx").c_str()), 0);
    EXPECT_EQ(in_child(User::same,
                       [&] {
                           db.create_database(nullptr, tmp.path("dangling").c_str());
                           return std::string("made");
                       }),
              elsewhere + "/real.jnl|File creation error. (Is a pipe, not a file)");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/real.jtx"));
    // The database opens again as it was.
    db.open_database(nullptr, base.c_str());
    EXPECT_EQ(db.masters.record_count(), 2);
}

// Another program on the same database, played by a forked child, and the
// helpers that look at what it and this program leave in the files.
#ifndef VELDRIX_TEST_OTHER_PROGRAM_H
#define VELDRIX_TEST_OTHER_PROGRAM_H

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
#include <vector>

#include "database.h"
#include "dbfile_util.h"
#include "dbio.h"
#include "dblock.h"
#include "scripted_seam.h"

namespace progtest {

using dbtest::S;

// ---- a second program --------------------------------------------------------

inline int ready_pipe = -1;
inline int go_on_pipe = -1;

// Whether path is a file of the database with extension ext (".jnl").
inline bool has_extension(const char* path, const char* ext)
{
    const std::string p(path);
    const size_t n = std::strlen(ext);
    return p.size() > n && p.compare(p.size() - n, n, ext) == 0;
}

// One change of the files that fails: what, on which file (by extension;
// "" for any), and how.
struct Failing
{
    dbio::change what;
    const char* ext;
    int error;
};

inline Failing failing;

inline int fail_as_set(dbio::change what, const char* path, void*)
{
    return what == failing.what && has_extension(path, failing.ext) ? failing.error : 0;
}

// While it lives, hook sees every change of the files.
class Hooked
{
public:
    Hooked(dbio::change_hook hook, void* context)
        : previous(dbio::set_change_hook(hook, context))
    {
    }
    ~Hooked() { dbio::set_change_hook(previous, nullptr); }
    Hooked(const Hooked&) = delete;
    Hooked& operator=(const Hooked&) = delete;

private:
    dbio::change_hook previous;
};

// What body gives while the change f fails.
template <class Body>
auto while_failing(const Failing& f, Body body)
{
    failing = f;
    const Hooked hooked(fail_as_set, nullptr);
    return body();
}

inline void tell_parent()
{
    const char c = 'r';
    while (::write(ready_pipe, &c, 1) < 0 && errno == EINTR) {
    }
}

// Waits until the parent lets the program go on (or has ended).
inline void wait_for_parent()
{
    char c = 0;
    while (::read(go_on_pipe, &c, 1) < 0 && errno == EINTR) {
    }
}

// Pauses the program at its write number pause_at (of any file, the
// journal's included), until the parent lets it go on.
inline int pause_at = 0;
inline int writes_seen = 0;
inline int pause_at_write(dbio::change what, const char*, void*)
{
    if (what == dbio::change::write && ++writes_seen == pause_at) {
        tell_parent();
        wait_for_parent();
    }
    return 0;
}

// Stops the program in the middle of a change: when every write of it is in
// the files and only the removal of its journal is left.
inline int stop_before_commit(dbio::change what, const char* path, void*)
{
    if (what == dbio::change::remove && has_extension(path, ".jnl")) {
        tell_parent();
        for (;;)
            ::pause();
    }
    return 0;
}

// What a child's body returned, or "context|message" of the TError it
// threw: what it tells its parent.
inline std::string outcome_of(const std::function<std::string()>& body)
{
    try {
        return body();
    } catch (const TError& e) {
        return S(e.context) + "|" + S(e.message);
    }
}

// Writes text whole into fd; false when it cannot.
inline bool write_whole(int fd, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno != EINTR)
            return false;
        at += n > 0 ? size_t(n) : 0;
    }
    return true;
}

// All that fd gives, up to its end.
inline std::string read_to_end(int fd)
{
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, size_t(n));
    return text;
}

// A forked child, as another program: it opens base and runs work on it,
// which may stop in the middle of a write, or pause there until go_on;
// once it holds the database there, it tells the parent and waits to be
// killed.
class OtherProgram
{
public:
    OtherProgram(const std::string& base, const std::function<void(TDataBase&)>& work)
    {
        start([&] {
            try {
                TDataBase db;
                if (!db.open_database(nullptr, base.c_str()))
                    ::_exit(4);
                if (work)
                    work(db);
                tell_parent();
                for (;;)
                    ::pause();
            } catch (...) {
                ::_exit(4);
            }
        });
    }
    // A child that runs body, which may pause (tell_parent, then
    // wait_for_parent) until go_on, and then ends: result() is what body
    // returned, or "context|message" of the TError it threw.
    explicit OtherProgram(const std::function<std::string()>& body)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        start([&] {
            ::close(out[0]);
            ::_exit(write_whole(out[1], outcome_of(body)) ? 0 : 2);
        });
        ::close(out[1]);
        from_body = out[0];
    }
    ~OtherProgram()
    {
        kill();
        for (int fd : {from_child, to_child, from_body})
            if (fd >= 0)
                ::close(fd);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // A program paused by pause_at_write goes on.
    void go_on()
    {
        const char c = 'g';
        while (::write(to_child, &c, 1) < 0 && errno == EINTR) {
        }
    }
    // True once the child holds the database where its work left it (or
    // paused it).
    bool ready()
    {
        char c = 0;
        ssize_t n;
        while ((n = ::read(from_child, &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1;
    }
    // What the body of a child that runs one gave, once it has ended.
    std::string result()
    {
        const std::string text = read_to_end(from_body);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return text;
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
    int to_child = -1;
    int from_body = -1;

    // Forks; the child, with the pipes to the parent set, runs child,
    // which never returns.
    void start(const std::function<void()>& child)
    {
        int fds[2], back[2];
        if (::pipe(fds) != 0)
            return;
        if (::pipe(back) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            ::close(back[1]);
            ready_pipe = fds[1];
            go_on_pipe = back[0];
            child();
            ::_exit(0);
        }
        ::close(fds[1]);
        ::close(back[0]);
        from_child = fds[0];
        to_child = back[1];
    }
};

// What another program's open of base gives: "opened", or the error.
inline std::string open_in_another_program(const std::string& base)
{
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        int code = 0;
        try {
            TDataBase db;
            if (!db.open_database(nullptr, base.c_str()))
                code = 2;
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

inline Files files_of(const std::string& base)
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

enum class User
{
    same,
    other // one who does not own the files: nobody, when the tests run as root
};

// Runs body in a forked child and returns what it returned, or
// "context|message" of the TError it threw; empty when the child could not
// change its user. A child that waits for ever is ended after a while, and
// says so.
inline std::string in_child(User user, const std::function<std::string()>& body)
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
        ::_exit(write_whole(fds[1], outcome_of(body)) ? 0 : 2);
    }
    ::close(fds[1]);
    const std::string out = read_to_end(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "waited for ever" : "ended by a signal";
    return out;
}

// The bytes of every regular file under folder (links are not followed).
inline Files regular_files(const std::string& folder)
{
    Files all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (std::filesystem::is_regular_file(entry.symlink_status())) {
            const std::vector<unsigned char> bytes = dbtest::read_file(entry.path().string());
            all[entry.path().string()] = std::string(bytes.begin(), bytes.end());
        }
    return all;
}

// The names of the files that differ between two states: short to read
// where a failure shows them.
inline std::vector<std::string> changed(const Files& before, const Files& now)
{
    std::vector<std::string> names;
    for (const auto& f : before)
        if (!now.count(f.first) || now.at(f.first) != f.second)
            names.push_back(f.first);
    for (const auto& f : now)
        if (!before.count(f.first))
            names.push_back(f.first + " (new)");
    return names;
}

// Replaces a master's texts with longer ones: the text store grows and a
// record is written over.
inline void replace_texts(TDataBase& db)
{
    TMaster& m = db.masters;
    m.get_mst_record(m.find_mst_record("H+"));
    m.edit_rec.set_text(true, "the proton, with a comment much longer than before");
    m.edit_rec.set_text(false, "and a longer reference as well");
    m.update_mst_record(m.find_mst_record("H+"));
}

// A save that stops when every write of it is in the files and only the
// removal of its journal is left.
inline void stop_in_a_save(TDataBase& db)
{
    dbio::set_change_hook(stop_before_commit, nullptr);
    replace_texts(db);
}

// The master's texts are those that replace_texts saved.
inline void expect_replaced_texts(TDataBase& db)
{
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.REFERENCE, "and a longer reference as well");
}

// Opens base, where a stopped program left a change: the open takes it
// back, and says so in one box.
inline void expect_open_takes_back(TDataBase& db, ScriptedSeam& seam, const std::string& base)
{
    seam.calls.clear();
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    const auto messages = seam.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("taken back"), std::string::npos);
}

inline std::string as_other_user(const std::function<std::string()>& body)
{
    return in_child(User::other, body);
}

inline void set_mode(const std::string& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

inline void link_to(const std::string& target, const std::string& name)
{
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0) << name;
}

inline void copy_to(const std::string& from, const std::string& name)
{
    dbtest::write_file(name, dbtest::read_file(from));
}

// A copy of from put at name by rename, as sync tools, editors and restores
// put a new version of a file in place.
inline void put_by_rename(const std::string& from, const std::string& name)
{
    const std::string next = name + ".next";
    copy_to(from, next);
    ASSERT_EQ(::rename(next.c_str(), name.c_str()), 0) << name;
}

} // namespace progtest

#endif

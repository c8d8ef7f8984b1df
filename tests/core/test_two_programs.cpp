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
#include "other_program.h"
#include "share_rules.h"
#include "tfile.h"

namespace {

using namespace progtest;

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
        EXPECT_TRUE(db.create_database(nullptr, other.c_str()));
        add_master("K+");
    }

    void expect_other_still_open()
    {
        EXPECT_TRUE(db.database_is_open());
        EXPECT_EQ(S(db.database_path()), other);
        EXPECT_EQ(db.masters.find_mst_record("K+"), 0);
    }

    void expect_unchanged(const Files& before)
    {
        EXPECT_EQ(changed(before, regular_files(tmp.path(""))), std::vector<std::string>());
    }

    // What Open Database, or New Database answering Yes to the overwrite
    // question, does at base_path, run in a child so that nothing of it
    // stays here: "opened N masters", "made", or "name|message" of its
    // refusal; then ", after a question" when it asked one, and ", and the
    // open database lost" when the one open before was not kept after a
    // refusal.
    std::string open_or_make(bool create, const std::string& base_path, User user = User::same)
    {
        return in_child(user, [&] {
            seam.calls.clear();
            seam.answers.assign(1, true);
            const std::string was = S(db.database_path());
            const int masters = db.masters.record_count();
            std::string out;
            try {
                if (create) {
                    EXPECT_TRUE(db.create_database(nullptr, base_path.c_str()));
                    out = "made";
                } else {
                    EXPECT_TRUE(db.open_database(nullptr, base_path.c_str()));
                    out = "opened " + std::to_string(db.masters.record_count()) + " masters";
                }
            } catch (const TError& e) {
                out = S(e.context) + "|" + S(e.message);
                if (S(db.database_path()) != was || db.masters.record_count() != masters)
                    out += ", and the open database lost";
            }
            if (!seam.of_kind("ask").empty())
                out += ", after a question";
            return out;
        });
    }
};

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
        {"stopped in the middle of a save", stop_in_a_save},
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
        EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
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
        EXPECT_TRUE(db.open_database(nullptr, other.c_str()));
    }
}

TEST_F(TwoPrograms, ThisProgramsLockIsItsOwnAndGoesWithTheDatabase)
{
    // Open again, and opened again by a second database object: this program
    // is not refused by itself.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    {
        database_lock again = database_lock::take(base.c_str(), database_lock::mode::open);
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
    EXPECT_TRUE(db.open_database(nullptr, other.c_str()));
    EXPECT_EQ(open_in_another_program(base), "opened");
    EXPECT_EQ(open_in_another_program(other), "refused");
    db.close_database(nullptr);
    EXPECT_EQ(open_in_another_program(other), "opened");
    // A failed open keeps the database that was open, and its lock.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    const std::string bad = tmp.path("bad");
    for (const char* ext : JOURNAL_EXTENSIONS)
        dbtest::write_file(bad + ext, std::vector<unsigned char>(64, 'x'));
    EXPECT_THROW((void)db.open_database(nullptr, bad.c_str()), TError);
    EXPECT_EQ(S(db.database_path()), base);
    EXPECT_EQ(open_in_another_program(base), "refused");
    EXPECT_EQ(open_in_another_program(bad), "another error");
}

// ---- failures that say why -----------------------------------------------------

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
        EXPECT_TRUE(d.open_database(nullptr, base.c_str()));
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
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    for (const Failing f : {Failing{dbio::change::create, ".jnl", EACCES},
                            Failing{dbio::change::write, ".jnl", ENOSPC}}) {
        const Files before = files_of(base);
        while_failing(f, [&] {
            EXPECT_TERROR(replace_texts(db), base + ".jnl",
                          std::string(JOURNAL_FAILURE_TEXT) + " (" + std::strerror(f.error) + ")");
        });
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
            const Files before = regular_files(tmp.path(""));
            for (const bool create : {false, true}) {
                EXPECT_EQ(open_or_make(create, base),
                          name + "|" + (create ? "File creation error." : "File opens error.") +
                              " (" + odd.reason + ")");
                expect_unchanged(before);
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
                           EXPECT_TRUE(db.create_database(nullptr, tmp.path("dangling").c_str()));
                           return std::string("made");
                       }),
              elsewhere + "/real.jnl|File creation error. (Is a pipe, not a file)");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/real.jtx"));
    // The database opens again as it was.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(db.masters.record_count(), 2);
}

// ---- one database: four files in one folder under one name -------------------

TEST_F(TwoPrograms, FilesThatDoNotLieTogetherAreRefusedAndALinkedDatabaseOpens)
{
    // Each layout is made in a folder of its own; "at" is the base opened.
    // A refused one names the file, where it really lies and the text
    // store; nothing is asked, made or changed, and the database that was
    // open stays open. One linked whole opens, and New Database over it
    // asks to overwrite, as any database.
    struct Layout
    {
        const char* what;
        std::function<void(const std::string& dir)> make;
        std::string at;        // within dir
        std::string refused;   // the file refused, within dir; "" when it opens
        std::string lies_at;   // where that file really lies
        std::string store;     // the text store it is not beside; "" when
                               // the refused file is the text store
    };
    const std::string D = base; // the database every layout reaches
    const std::string X = tmp.path("X");
    const std::vector<Layout> layouts = {
        {"the text store copied, the other three linked",
         [&](const std::string& dir) {
             copy_to(D + ".jtx", dir + "/U.jtx");
             for (const char* ext : {".elm", ".mst", ".pmg"})
                 link_to(D + ext, dir + "/U" + ext);
         },
         "U", "U.elm", D + ".elm", "U.jtx"},
        {"only the text store linked, the other three copies",
         [&](const std::string& dir) {
             link_to(D + ".jtx", dir + "/U.jtx");
             for (const char* ext : {".elm", ".mst", ".pmg"})
                 copy_to(D + ext, dir + "/U" + ext);
         },
         "U", "U.elm", "U.elm", D + ".jtx"},
        {"four links to two base names",
         [&](const std::string& dir) {
             copy_to(D + ".elm", X + ".elm");
             link_to(X + ".elm", dir + "/U.elm");
             for (const char* ext : {".jtx", ".mst", ".pmg"})
                 link_to(D + ext, dir + "/U" + ext);
         },
         "U", "U.elm", X + ".elm", D + ".jtx"},
        {"a link to the file of another kind",
         [&](const std::string& dir) {
             link_to(D + ".mst", dir + "/U.pmg");
             for (const char* ext : {".jtx", ".elm", ".mst"})
                 link_to(D + ext, dir + "/U" + ext);
         },
         "U", "U.pmg", D + ".mst", D + ".jtx"},
        {"the text store a link to another database's element file",
         [&](const std::string& dir) {
             link_to(D + ".elm", dir + "/U.jtx");
             for (const char* ext : {".elm", ".mst", ".pmg"}) {
                 copy_to(D + ext, D + ".elm" + ext);
                 link_to(D + ".elm" + ext, dir + "/U" + ext);
             }
         },
         "U", "U.jtx", D + ".elm", ""},
        {"the journal's name linked elsewhere",
         [&](const std::string& dir) {
             for (const char* ext : JOURNAL_EXTENSIONS)
                 copy_to(D + ext, dir + "/U" + ext);
             link_to(X + ".jnl", dir + "/U.jnl");
         },
         "U", "U.jnl", X + ".jnl", "U.jtx"},
        {"absolute links",
         [&](const std::string& dir) {
             for (const char* ext : JOURNAL_EXTENSIONS)
                 link_to(D + ext, dir + "/U" + ext);
         },
         "U", "", "", ""},
        {"relative links",
         [&](const std::string& dir) {
             for (const char* ext : JOURNAL_EXTENSIONS)
                 link_to(std::string("../db") + ext, dir + "/U" + ext);
         },
         "U", "", "", ""},
        {"chains of links",
         [&](const std::string& dir) {
             for (const char* ext : JOURNAL_EXTENSIONS) {
                 link_to(D + ext, dir + "/V" + ext);
                 link_to(std::string("V") + ext, dir + "/U" + ext);
             }
         },
         "U", "", "", ""},
        {"a linked folder",
         [&](const std::string& dir) { link_to(tmp.path(""), dir + "/L"); },
         "L/db", "", "", ""},
        {"a folder link holding file links",
         [&](const std::string& dir) {
             ASSERT_EQ(::mkdir((dir + "/F").c_str(), 0777), 0);
             for (const char* ext : JOURNAL_EXTENSIONS)
                 link_to(D + ext, dir + "/F/U" + ext);
             link_to(dir + "/F", dir + "/G");
         },
         "G/U", "", "", ""},
    };
    int serial = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const std::string dir = tmp.path("layout" + std::to_string(++serial));
        ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
        layout.make(dir);
        const std::string at = dir + "/" + layout.at;
        const Files before = regular_files(tmp.path(""));
        if (layout.refused.empty()) {
            EXPECT_EQ(open_or_make(false, at), "opened 2 masters");
            // Asked, and declined: nothing is made.
            seam.answers.clear();
            seam.calls.clear();
            EXPECT_FALSE(db.create_database(nullptr, at.c_str()));
            EXPECT_EQ(seam.of_kind("ask").size(), 1u);
            expect_other_still_open();
            expect_unchanged(before);
            continue;
        }
        // Names within dir are made whole.
        auto whole = [&](const std::string& name) {
            return name.empty() || name[0] == '/' ? name : dir + "/" + name;
        };
        const std::string refused = whole(layout.refused);
        for (const bool create : {false, true}) {
            const char* message = create ? "File creation error." : "File opens error.";
            const gstring why =
                layout.store.empty()
                    ? no_store_name_text(message, whole(layout.lies_at))
                    : apart_from_store_text(message, whole(layout.lies_at), whole(layout.store));
            EXPECT_EQ(open_or_make(create, at), refused + "|" + S(why));
            expect_unchanged(before);
            EXPECT_FALSE(std::filesystem::exists(X + ".jnl"));
        }
    }
}

TEST_F(TwoPrograms, AFileWithASecondNameIsRefusedByEitherName)
{
    // The four files hard-linked under another name, then one file only (a
    // copy that a backup tool made by a hard link): every open and every
    // New Database by either name is refused, with the file and how many
    // names it has, before a question, changing nothing.
    const std::string H = tmp.path("H");
    ASSERT_EQ(::mkdir(H.c_str(), 0777), 0);
    for (const char* ext : JOURNAL_EXTENSIONS)
        ASSERT_EQ(::link((base + ext).c_str(), (H + "/T" + ext).c_str()), 0);
    struct Case
    {
        std::string at;
        std::string refused;
    };
    auto expect_refused = [&](const std::vector<Case>& cases, unsigned long names) {
        const Files before = regular_files(tmp.path(""));
        for (const Case& c : cases)
            for (const bool create : {false, true}) {
                SCOPED_TRACE(c.at + (create ? ", made anew" : ", opened"));
                EXPECT_EQ(open_or_make(create, c.at),
                          c.refused + "|" +
                              S(more_names_text(create ? "File creation error." : "File opens error.",
                                                names)));
                expect_unchanged(before);
            }
    };
    expect_refused({{base, base + ".jtx"}, {H + "/T", H + "/T.jtx"}}, 2);
    // The way out names as many names as there are to remove.
    EXPECT_NE(S(more_names_text("File opens error.", 2)).find("remove the other name, or"),
              std::string::npos);
    EXPECT_NE(S(more_names_text("File opens error.", 3)).find("remove the other names, or"),
              std::string::npos);
    for (const char* ext : JOURNAL_EXTENSIONS)
        ASSERT_EQ(::unlink((H + "/T" + ext).c_str()), 0);
    ASSERT_EQ(::link((base + ".pmg").c_str(), (H + "/other.pmg").c_str()), 0);
    ASSERT_EQ(::link((base + ".pmg").c_str(), (H + "/third.pmg").c_str()), 0);
    expect_refused({{base, base + ".pmg"}}, 3);
    // With the other names gone it opens as before.
    ASSERT_EQ(::unlink((H + "/other.pmg").c_str()), 0);
    ASSERT_EQ(::unlink((H + "/third.pmg").c_str()), 0);
    EXPECT_EQ(open_or_make(false, base), "opened 2 masters");
}

TEST_F(TwoPrograms, ANameThatLeadsNowhereIsRefusedBeforeAnythingIsMade)
{
    const std::string loop = std::string(" (") + std::strerror(ELOOP) + ")";
    const std::string missing = std::string(" (") + std::strerror(ENOENT) + ")";
    // New Database at a fresh name: nothing is made, not even the files
    // before the one that leads nowhere.
    const std::string T = tmp.path("T");
    struct Case
    {
        const char* what;
        const char* ext;
        std::string target;
        std::string reason;
    };
    const Case cases[] = {
        {"a looping link", ".mst", T + ".mst", loop},
        {"a link into a missing folder", ".elm", tmp.path("missing/T.elm"), missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link_to(c.target, T + c.ext);
        const Files before = regular_files(tmp.path(""));
        EXPECT_EQ(open_or_make(true, T), T + c.ext + "|File creation error." + c.reason);
        expect_unchanged(before);
        for (const char* ext : {".jtx", ".elm", ".mst", ".pmg", ".jnl"}) {
            if (std::string(ext) != c.ext) {
                EXPECT_FALSE(std::filesystem::exists(T + ext)) << ext;
            }
        }
        ASSERT_EQ(::unlink((T + c.ext).c_str()), 0);
    }
    // Over an existing database: none of its files is emptied.
    const std::string aside = base + ".pmg.aside";
    ASSERT_EQ(::rename((base + ".pmg").c_str(), aside.c_str()), 0);
    link_to(base + ".pmg", base + ".pmg");
    const Files before = regular_files(tmp.path(""));
    EXPECT_EQ(open_or_make(true, base), base + ".pmg|File creation error." + loop);
    expect_unchanged(before);
    ASSERT_EQ(::unlink((base + ".pmg").c_str()), 0);
    ASSERT_EQ(::rename(aside.c_str(), (base + ".pmg").c_str()), 0);
    // A looping link at the journal's name is what it is, not a change that
    // could not be taken back.
    link_to(base + ".jnl", base + ".jnl");
    const Files kept = regular_files(tmp.path(""));
    EXPECT_EQ(open_or_make(false, base), base + ".jnl|File opens error." + loop);
    EXPECT_EQ(open_or_make(true, base), base + ".jnl|File creation error." + loop);
    expect_unchanged(kept);
    ASSERT_EQ(::unlink((base + ".jnl").c_str()), 0);
    EXPECT_EQ(open_or_make(false, base), "opened 2 masters");
}

// ---- a New Database that is refused changes nothing ------------------------------

TEST_F(TwoPrograms, ANewDatabaseThatCannotWriteEveryFileChangesNothing)
{
    // Over a database one of whose files this user may read but not write,
    // at a fresh name where such a file lies alone, and over a database in
    // a folder this user may not write: refused before the question,
    // naming that file, or the journal, and why; every file stays as it
    // was, and nothing is made.
    const std::string folder = std::filesystem::path(base).parent_path().string();
    set_mode(folder, 0777);
    const std::string T = tmp.path("T");
    copy_to(base + ".pmg", T + ".pmg");
    const std::string denied = std::string("|File creation error. (") + std::strerror(EACCES) + ")";
    struct Case
    {
        std::string at;
        const char* unwritable;
    };
    for (const Case& c : {Case{base, ".mst"}, Case{base, ".pmg"}, Case{T, ".pmg"}}) {
        SCOPED_TRACE(c.at + c.unwritable);
        for (const char* ext : JOURNAL_EXTENSIONS)
            if (std::filesystem::exists(c.at + ext))
                set_mode(c.at + ext, 0666);
        set_mode(c.at + c.unwritable, 0444);
        const Files before = regular_files(tmp.path(""));
        const std::string made = open_or_make(true, c.at, User::other);
        if (made.empty())
            GTEST_SKIP() << "cannot run as another user here";
        EXPECT_EQ(made, c.at + c.unwritable + denied);
        expect_unchanged(before);
        set_mode(c.at + c.unwritable, 0666);
    }
    // Every file writable, in a folder that is not: no change of the new
    // database could make its journal, so it would stay empty for good. The
    // refusal names the folder, and says why it must be writable.
    set_mode(folder, 0555);
    const Files before = regular_files(tmp.path(""));
    EXPECT_EQ(open_or_make(true, base, User::other), folder + "|" + S(journal_folder_text(EACCES)));
    expect_unchanged(before);
    set_mode(folder, 0755);
}

TEST_F(TwoPrograms, ANewDatabaseThatFailsLeavesNoneOfTheFilesItMade)
{
    // At a fresh name, a file that cannot be made, or a header that cannot
    // be written: the files this New made are gone again.
    const std::string T = tmp.path("T");
    struct Case
    {
        Failing failing;
        std::string refused;
    };
    const Case cases[] = {
        {{dbio::change::create, ".mst", EACCES}, T + ".mst|File creation error."},
        {{dbio::change::write, ".pmg", ENOSPC}, "write_header|File header write error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.ext);
        const Files before = regular_files(tmp.path(""));
        EXPECT_EQ(while_failing(c.failing, [&] { return open_or_make(true, T); }),
                  c.refused + " (" + std::strerror(c.failing.error) + ")");
        expect_unchanged(before);
    }
    // Over a database: a journal left beside it that cannot be removed
    // refuses the New before any file is emptied, as it refuses an open;
    // and as every file is emptied before any is written, a header that
    // cannot be written leaves no old records beside new files.
    dbtest::write_file(base + ".jnl", {});
    const Files before = regular_files(tmp.path(""));
    EXPECT_EQ(while_failing({dbio::change::remove, ".jnl", EACCES},
                                 [&] { return open_or_make(true, base); }),
              base + ".jnl|" + S(journal_kept_text(EACCES)) + ", after a question");
    expect_unchanged(before);
    std::filesystem::remove(base + ".jnl");
    // A file that cannot be emptied leaves the ones before it empty, not
    // new: what is left does not open as a database.
    EXPECT_EQ(while_failing({dbio::change::truncate, ".mst", EIO},
                                 [&] { return open_or_make(true, base); }),
              base + ".mst|File creation error. (" + std::strerror(EIO) + "), after a question");
    EXPECT_EQ(open_or_make(false, base), "write_header|File header read error.");
    EXPECT_EQ(while_failing({dbio::change::write, ".jtx", ENOSPC},
                                 [&] { return open_or_make(true, base); }),
              "write_header|File header write error. (" + std::string(std::strerror(ENOSPC)) +
                  "), after a question");
    for (const char* ext : JOURNAL_EXTENSIONS)
        EXPECT_LE(std::filesystem::file_size(base + ext), uintmax_t(FILE_HEADER_SIZE)) << ext;
}

TEST_F(TwoPrograms, ANewDatabaseIsMadeWhereverItsJournalFits)
{
    // Base names whose journal's name is 250 to 255 bytes long, the most a
    // name may be: New Database makes them, a change makes and removes its
    // journal there, and New Database makes them anew.
    for (size_t length = 246; length <= 251; ++length) {
        SCOPED_TRACE(length);
        const std::string at = tmp.path(std::string(length, 'L'));
        EXPECT_TRUE(db.create_database(nullptr, at.c_str()));
        add_master("K+");
        EXPECT_FALSE(std::filesystem::exists(at + ".jnl"));
        seam.answers.assign(1, true);
        EXPECT_TRUE(db.create_database(nullptr, at.c_str()));
        EXPECT_EQ(db.masters.record_count(), 0);
        reopen(at);
    }
}

TEST_F(TwoPrograms, ANewDatabaseWhereFilesCannotBeRemovedIsRefusedEveryTime)
{
    // A folder where files can be made but not removed (append-only, or a
    // share whose rights allow making but not deleting): the first change
    // of a new database would leave a journal that nobody can remove. New
    // Database is refused every time, before its question, at a fresh name
    // too, naming the folder; the database is unchanged and nothing new is
    // made there but the checks' files, which are never taken for a
    // journal.
    const std::string folder = std::filesystem::path(base).parent_path().string();
    const std::string fresh = tmp.path("fresh");
    const std::string refused = folder + "|" + S(journal_folder_text(EPERM));
    const Files before = regular_files(folder);
    for (const std::string& at : {base, base, fresh}) {
        EXPECT_EQ(while_failing({dbio::change::remove, "", EPERM},
                                [&] { return open_or_make(true, at); }),
                  refused);
    }
    const std::vector<std::string> left = changed(before, regular_files(folder));
    EXPECT_EQ(left.size(), 3u);
    for (const std::string& name : left) {
        EXPECT_TRUE(name.rfind(base + ".", 0) == 0 || name.rfind(fresh + ".", 0) == 0) << name;
        const std::string made = name.substr(0, name.size() - std::strlen(" (new)"));
        for (const char* ext : {".jtx", ".elm", ".mst", ".pmg", ".jnl"})
            EXPECT_FALSE(has_extension(made.c_str(), ext)) << name;
    }
    EXPECT_EQ(open_or_make(false, base), "opened 2 masters");
}

TEST_F(TwoPrograms, TwoNewDatabasesAtOneFreshNameLeaveTheOneThatWasMade)
{
    // Another program makes the text store of a fresh name and, before it
    // locks it, this program locks it and makes its own New Database there.
    // The other is refused, as the database is in use, and leaves the text
    // store it made: this program holds it, and its database opens and
    // takes changes.
    const std::string fresh = tmp.path("fresh");
    OtherProgram making([&] {
        static const dbio::system_calls pausing = {
            ::pread, ::pwrite, [](int fd, struct flock* lock) {
                static bool paused = false;
                if (!paused && sharetest::open_on(fd, ".jtx")) {
                    paused = true;
                    tell_parent();
                    wait_for_parent();
                }
                return ::fcntl(fd, F_OFD_SETLK, lock);
            }};
        dbio::set_system_calls(&pausing);
        TDataBase his;
        return std::string(his.create_database(nullptr, fresh.c_str()) ? "made" : "declined");
    });
    ASSERT_TRUE(making.ready());
    ASSERT_TRUE(std::filesystem::exists(fresh + ".jtx"));
    seam.answers.assign(1, true);
    EXPECT_TRUE(db.create_database(nullptr, fresh.c_str()));
    making.go_on();
    EXPECT_EQ(making.result(), fresh + "|" + DATABASE_IN_USE_TEXT);
    add_master("K+");
    reopen(fresh);
    EXPECT_EQ(db.masters.find_mst_record("K+"), 0);
}

TEST_F(TwoPrograms, ATakeBackWhoseJournalCannotBeRemovedSaysTheFilesArePutBack)
{
    // A save stopped before its end leaves its journal in a folder open to
    // all that keeps each user's files from the others (the sticky bit, as
    // /tmp has). Another user's Open and New Database take the change back
    // into the files, and cannot remove the journal: they say so, and what
    // to do. The owner's next open takes it back again, harmlessly.
    const std::string folder = std::filesystem::path(base).parent_path().string();
    const Files before = files_of(base);
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    Files put_back = before;
    put_back[".jnl"] = files_of(base).at(".jnl");
    set_mode(folder, 01777);
    for (const char* ext : {".jtx", ".elm", ".mst", ".pmg", ".jnl"})
        set_mode(base + ext, 0666);
    // The database the other user has open, kept when the open fails.
    for (const char* ext : JOURNAL_EXTENSIONS)
        set_mode(other + ext, 0666);
    const std::string kept = base + ".jnl|" + S(journal_kept_text(EPERM));
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "New Database" : "Open Database");
        const std::string got = open_or_make(create, base, User::other);
        if (got.empty())
            GTEST_SKIP() << "cannot run as another user here";
        EXPECT_EQ(got, create ? kept + ", after a question" : kept);
        EXPECT_EQ(files_of(base), put_back);
    }
    set_mode(folder, 0755);
    expect_open_takes_back(db, seam, base);
    EXPECT_EQ(files_of(base), before);
}

TEST_F(TwoPrograms, AJournalWhoseOtherNameAProgramHoldsSaysItHasTwoNames)
{
    // The journal's name is a second name of a file that another program
    // holds (here the element file of the database it has open): Open and
    // New Database say that the journal has two names, not that the data
    // base is in use.
    db.close_database(nullptr);
    OtherProgram holder(other, nullptr);
    ASSERT_TRUE(holder.ready());
    ASSERT_EQ(::link((other + ".elm").c_str(), (base + ".jnl").c_str()), 0);
    const Files before = regular_files(tmp.path(""));
    for (const bool create : {false, true})
        EXPECT_EQ(open_or_make(create, base),
                  base + ".jnl|" +
                      S(more_names_text(create ? "File creation error." : "File opens error.", 2)));
    expect_unchanged(before);
}

// ---- the journal: made new each time -----------------------------------------

TEST_F(TwoPrograms, TheJournalIsMadeNewNeverThroughANameThatIsThere)
{
    // Something put at the journal's name while the database is open: a
    // link to a notes file in another folder, then a second name of the
    // element file. The save is refused before anything is written, naming
    // the journal; that file and the database are unchanged, and the
    // database stays open. Once the name is free, the save goes through.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    const std::string journal = base + ".jnl";
    const std::string notes = tmp.path("notes/notes.txt");
    ASSERT_EQ(::mkdir(tmp.path("notes").c_str(), 0777), 0);
    const std::string text = "my notes\n";
    dbtest::write_file(notes, std::vector<unsigned char>(text.begin(), text.end()));
    struct Case
    {
        const char* what;
        std::function<int()> put;
    };
    const Case cases[] = {
        {"a link to a file elsewhere", [&] { return ::symlink(notes.c_str(), journal.c_str()); }},
        {"a second name of the element file",
         [&] { return ::link((base + ".elm").c_str(), journal.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.put(), 0);
        const Files before = regular_files(tmp.path(""));
        EXPECT_TERROR(replace_texts(db), journal, JOURNAL_NAME_TAKEN_TEXT);
        expect_unchanged(before);
        ASSERT_TRUE(db.database_is_open());
        db.masters.get_mst_record(db.masters.find_mst_record("H+"));
        EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
        ASSERT_EQ(::unlink(journal.c_str()), 0);
    }
    replace_texts(db);
    EXPECT_FALSE(std::filesystem::exists(journal));
    reopen();
    expect_replaced_texts(db);
}

TEST_F(TwoPrograms, AJournalWithASecondNameIsNotTakenBack)
{
    // A save of this database stopped before its end leaves its journal; a
    // copy of another database gets a second name of that journal as its
    // own. Opening either is refused, naming the journal: nothing is taken
    // back into the copy, and the journal is kept for its own database,
    // which takes it back once the second name is gone.
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    ASSERT_TRUE(std::filesystem::exists(base + ".jnl"));
    const std::string X = tmp.path("X");
    for (const char* ext : JOURNAL_EXTENSIONS)
        copy_to(other + ext, X + ext);
    ASSERT_EQ(::link((base + ".jnl").c_str(), (X + ".jnl").c_str()), 0);
    const Files before = regular_files(tmp.path(""));
    for (const std::string& at : {X, base}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(open_or_make(false, at),
                  at + ".jnl|" + S(more_names_text("File opens error.", 2)));
        expect_unchanged(before);
    }
    ASSERT_EQ(::unlink((X + ".jnl").c_str()), 0);
    EXPECT_EQ(open_or_make(false, X), "opened 1 masters");
    expect_open_takes_back(db, seam, base);
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
}

// ---- files moved or replaced while the database is open ----------------------

TEST_F(TwoPrograms, EveryFileIsHeldAndAChangeGoesOnlyIntoTheFilesThatWereOpened)
{
    // This program holds a database whose files are then moved or replaced
    // under it. Another program is refused by any name that reaches a held
    // file, by Open and New Database alike, before any question; this
    // program's next change is refused, naming the file, with nothing
    // written, and its records are still read as they were.
    struct Case
    {
        const char* what;
        std::function<void(const std::string& dir)> change;
        std::string second; // within dir: what another program opens; "" none
        std::string refused; // within dir
    };
    const Case cases[] = {
        {"the text store replaced by rename",
         [](const std::string& dir) { put_by_rename(dir + "/T.jtx", dir + "/T.jtx"); }, "T",
         "T.jtx"},
        {"one file moved beside copies of the other three",
         [](const std::string& dir) {
             ASSERT_EQ(::mkdir((dir + "/S").c_str(), 0777), 0);
             ASSERT_EQ(::rename((dir + "/T.elm").c_str(), (dir + "/S/U.elm").c_str()), 0);
             for (const char* ext : {".jtx", ".mst", ".pmg"})
                 copy_to(dir + "/T" + ext, dir + "/S/U" + ext);
         },
         "S/U", "T.elm"},
        {"all four files replaced by rename",
         [](const std::string& dir) {
             for (const char* ext : JOURNAL_EXTENSIONS)
                 put_by_rename(dir + "/T" + ext, dir + "/T" + ext);
         },
         "", "T.jtx"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = tmp.path("held" + std::to_string(++serial));
        ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
        for (const char* ext : JOURNAL_EXTENSIONS)
            copy_to(base + ext, dir + "/T" + ext);
        EXPECT_TRUE(db.open_database(nullptr, (dir + "/T").c_str()));
        c.change(dir);
        const Files before = regular_files(tmp.path(""));
        if (!c.second.empty()) {
            const std::string second = dir + "/" + c.second;
            for (const bool create : {false, true})
                EXPECT_EQ(open_or_make(create, second), second + "|" + DATABASE_IN_USE_TEXT);
        }
        EXPECT_TERROR(replace_texts(db), dir + "/" + c.refused, FILE_REPLACED_TEXT);
        expect_unchanged(before);
        ASSERT_TRUE(db.database_is_open());
        EXPECT_EQ(db.masters.record_count(), 2);
        db.masters.get_mst_record(db.masters.find_mst_record("H+"));
        EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
    }
    // Opened again, the files now at the names are the database.
    const std::string T = tmp.path("held3/T");
    EXPECT_TRUE(db.open_database(nullptr, T.c_str()));
    replace_texts(db);
    EXPECT_TRUE(db.open_database(nullptr, T.c_str()));
    expect_replaced_texts(db);
}

TEST_F(TwoPrograms, AChangeTakenBackStaysWithTheFilesThatWereOpened)
{
    // The text store is replaced, by another database's, in the middle of a
    // save whose next write then fails: the save is taken back into the
    // files it changed, and memory is read again from them, not from the
    // file now at the name, which nothing touches.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    static std::string store, stranger;
    static bool replaced;
    store = base + ".jtx";
    stranger = other + ".jtx";
    replaced = false;
    const Files before = files_of(base);
    const std::vector<unsigned char> strangers = dbtest::read_file(stranger);
    dbio::change_hook previous = dbio::set_change_hook(
        [](dbio::change what, const char* path, void*) {
            if (replaced || what != dbio::change::write || !has_extension(path, ".mst"))
                return 0;
            replaced = true;
            put_by_rename(stranger, store);
            return ENOSPC;
        },
        nullptr);
    EXPECT_THROW(replace_texts(db), TError);
    dbio::set_change_hook(previous, nullptr);
    ASSERT_TRUE(db.database_is_open());
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
    EXPECT_STREQ(db.masters.edit_rec.REFERENCE, "by convention");
    EXPECT_EQ(dbtest::read_file(store), strangers);
    const Files now = files_of(base);
    for (const char* ext : {".elm", ".mst", ".pmg", ".jnl"})
        EXPECT_EQ(now.at(ext), before.at(ext)) << ext;
    EXPECT_TERROR(replace_texts(db), store, FILE_REPLACED_TEXT);
}

TEST_F(TwoPrograms, ASaveWhoseFolderIsRenamedMeanwhileStaysSaved)
{
    // The database's folder is renamed while a save writes: the save ends
    // through the files it opened, and its journal, now under the new
    // folder, is emptied so that the next open there takes nothing back.
    const std::string dir = tmp.path("moving");
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    for (const char* ext : JOURNAL_EXTENSIONS)
        copy_to(base + ext, dir + "/T" + ext);
    EXPECT_TRUE(db.open_database(nullptr, (dir + "/T").c_str()));
    static std::string from, to;
    static bool renamed;
    from = dir;
    to = tmp.path("moved");
    renamed = false;
    dbio::change_hook previous = dbio::set_change_hook(
        [](dbio::change what, const char* path, void*) {
            if (!renamed && what == dbio::change::write && has_extension(path, ".mst")) {
                renamed = true;
                EXPECT_EQ(::rename(from.c_str(), to.c_str()), 0);
            }
            return 0;
        },
        nullptr);
    replace_texts(db);
    dbio::set_change_hook(previous, nullptr);
    ASSERT_TRUE(renamed);
    db.close_database(nullptr);
    seam.calls.clear();
    EXPECT_TRUE(db.open_database(nullptr, (to + "/T").c_str()));
    EXPECT_TRUE(seam.of_kind("message").empty());
    EXPECT_FALSE(std::filesystem::exists(to + "/T.jnl"));
    expect_replaced_texts(db);
}

TEST_F(TwoPrograms, AJournalOfAProgramStillWritingIsNotTakenBack)
{
    // A program is in the middle of a save when all four files are replaced
    // by rename under it: another program reaches new files, unlocked, but
    // the journal beside them belongs to the unit still running, and is
    // neither taken back into them nor removed.
    OtherProgram writing(base, stop_in_a_save);
    ASSERT_TRUE(writing.ready());
    for (const char* ext : JOURNAL_EXTENSIONS)
        put_by_rename(base + ext, base + ext);
    const Files before = regular_files(tmp.path(""));
    for (const bool create : {false, true})
        EXPECT_EQ(open_or_make(create, base), base + "|" + DATABASE_IN_USE_TEXT);
    expect_unchanged(before);
}

// A database on a network share, or on a filesystem that keeps no locks:
// every command works as on a local disk, a second program is kept out
// wherever the filesystem keeps locks, and a stopped change is taken back,
// where nothing tells it from a running one only when the user says so. A
// lock that fails refuses the database, and changes nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup.h"
#include "db_fixture.h"
#include "dbio.h"
#include "dblock.h"
#include "formatstate.h"
#include "generator.h"
#include "journal.h"
#include "other_program.h"
#include "script_util.h"
#include "share_rules.h"
#include "tfile.h"
#include "typeinfo.h"

namespace {

using namespace progtest;
using sharetest::rules;

// A database of a few records, closed, for another program to open.
class SharedDatabase : public DbFixture
{
protected:
    void fill()
    {
        add_element("Hydrogen", "H", 1.008);
        add_master("H+", 'P', {}, "the proton", "by convention");
        add_master("Na+", 'P', {}, "sodium");
        add_master("Cl-", 'P', {}, "chloride");
        add_pmg("NaCl", 3, {"Na+", "Cl-"}, "halite");
        db.close_database(nullptr);
    }

    // The whole open database as backup text.
    std::string backup_of(const std::string& name)
    {
        const std::string file = tmp.path(name + ".txt");
        write_backup(db, nullptr, file.c_str());
        return scripttest::file_text(file);
    }
};

class OnEveryFilesystem : public SharedDatabase, public ::testing::WithParamInterface<rules>
{
protected:
    std::optional<sharetest::ShareRules> share;

    // The database is made under the filesystem's rules.
    void SetUp() override
    {
        share.emplace(GetParam());
        DbFixture::SetUp();
        fill();
    }

    // Opens base, where a stopped program left a change, and sees it taken
    // back. Where the filesystem keeps no locks the open asks first, with
    // No as the default: No leaves every file, the journal included, as it
    // is, opens nothing and keeps the database that was open.
    void open_taking_back()
    {
        if (!sharetest::keeps_locks(GetParam())) {
            const std::string other = tmp.path("other");
            EXPECT_TRUE(db.create_database(nullptr, other.c_str()));
            const Files left = files_of(base);
            seam.calls.clear();
            seam.answers.assign(1, false);
            EXPECT_FALSE(db.open_database(nullptr, base.c_str()));
            const auto asked = seam.of_kind("ask");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].caption, base);
            EXPECT_EQ(asked[0].text, UNLOCKED_JOURNAL_QUESTION);
            EXPECT_TRUE(asked[0].default_no);
            EXPECT_EQ(S(db.database_path()), other);
            EXPECT_EQ(files_of(base), left);
            seam.answers.assign(1, true);
        }
        expect_open_takes_back(db, seam, base);
        EXPECT_EQ(seam.of_kind("ask").size(), sharetest::keeps_locks(GetParam()) ? 0u : 1u);
        // Where nothing but the user's word tells that the program making
        // the change stopped, the report does not claim it did.
        const auto messages = seam.of_kind("message");
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].text, sharetest::keeps_locks(GetParam())
                                        ? STOPPED_CHANGE_TAKEN_BACK_TEXT
                                        : AGREED_CHANGE_TAKEN_BACK_TEXT);
    }
};

std::string share_name(const ::testing::TestParamInfo<rules>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum((unsigned char)*p))
            name += *p;
    return name;
}

} // namespace

TEST_P(OnEveryFilesystem, EveryCommandWorksAsOnALocalDisk)
{
    // A save over a record and its texts, and a deletion with the species
    // made from the deleted master.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    replace_texts(db);
    db.masters.delete_mst_record(db.masters.find_mst_record("Cl-"));
    EXPECT_EQ(db.products.record_count(), 0);
    reopen();
    EXPECT_EQ(db.masters.record_count(), 2);
    expect_replaced_texts(db);

    // Formatted output reads the records.
    build_field_table();
    TFormatState output;
    const std::string out = tmp.path("out.txt");
    output.set_out_file(out.c_str());
    scripttest::run_script_text(output, tmp.path("script.txt"),
                                "FORMAT f A6,R\nWRITE PRI_MAST f NAME, REFERENCE\n");
    const std::string written = scripttest::file_text(out);
    EXPECT_EQ(written.rfind("H+    \nand a longer reference as well  ", 0), 0u) << written;
    EXPECT_NE(written.find("\nNa+   \n"), std::string::npos) << written;

    // Write Backup, and Read Backup into a new database: the same records.
    const std::string saved = backup_of("saved");
    const std::string copy = tmp.path("copy");
    EXPECT_TRUE(db.create_database(nullptr, copy.c_str()));
    const backup_result read = read_backup(db, nullptr, tmp.path("saved.txt").c_str());
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_EQ(backup_of("copied"), saved);
    EXPECT_TRUE(db.open_database(nullptr, copy.c_str()));
    EXPECT_EQ(backup_of("opened"), saved);

    // New Database over a database, answering Yes: made anew, empty.
    seam.answers.assign(1, true);
    EXPECT_TRUE(db.create_database(nullptr, base.c_str()));
    EXPECT_EQ(db.masters.record_count(), 0);
    add_master("K+");
    reopen();
    EXPECT_EQ(db.masters.find_mst_record("K+"), 0);
}

TEST_P(OnEveryFilesystem, ASecondProgramIsKeptOutWhereLocksAreKept)
{
    const Files before = files_of(base);
    {
        // Held open, idle.
        OtherProgram holder(base, nullptr);
        ASSERT_TRUE(holder.ready());
        if (!sharetest::keeps_locks(GetParam())) {
            // Nothing keeps it out: it opens, as it did before locks.
            EXPECT_EQ(open_in_another_program(base), "opened");
            return;
        }
        EXPECT_EQ(open_in_another_program(base), "refused");
        seam.answers.assign(1, true);
        EXPECT_TERROR(db.create_database(nullptr, base.c_str()), base, DATABASE_IN_USE_TEXT);
        EXPECT_TRUE(seam.of_kind("ask").empty());
    }
    {
        // Stopped in the middle of a save: its journal is kept from others
        // by the lock of the running change, even once all four files are
        // replaced under it.
        OtherProgram writing(base, stop_in_a_save);
        ASSERT_TRUE(writing.ready());
        ASSERT_NE(files_of(base).at(".jnl"), "none");
        EXPECT_EQ(open_in_another_program(base), "refused");
        for (const char* ext : JOURNAL_EXTENSIONS)
            put_by_rename(base + ext, base + ext);
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), base, DATABASE_IN_USE_TEXT);
    }
    // Once it has ended, its journal takes the change back from the copies
    // now at the names.
    open_taking_back();
    EXPECT_EQ(files_of(base), before);
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
}

TEST_P(OnEveryFilesystem, ANewDatabaseOverAStoppedChangeTakesItBackFirst)
{
    Files before = files_of(base);
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    ASSERT_NE(files_of(base).at(".jnl"), "none");
    // When the journal goes, the files are as they were before the stopped
    // save: the change was taken back, not its journal only dropped.
    struct Watch
    {
        std::string base;
        Files at_removal;
    } watch{base, {}};
    {
        const Hooked watching(
            [](dbio::change what, const char* path, void* context) -> int {
                auto* w = static_cast<Watch*>(context);
                if (what == dbio::change::remove && has_extension(path, ".jnl"))
                    w->at_removal = files_of(w->base);
                return 0;
            },
            &watch);
        // The question whether to overwrite is the only one, with or
        // without locks.
        seam.calls.clear();
        seam.answers.assign(1, true);
        EXPECT_TRUE(db.create_database(nullptr, base.c_str()));
    }
    watch.at_removal.erase(".jnl");
    before.erase(".jnl");
    EXPECT_EQ(watch.at_removal, before);
    EXPECT_EQ(seam.of_kind("ask").size(), 1u);
    EXPECT_EQ(files_of(base).at(".jnl"), "none");
    EXPECT_EQ(db.masters.record_count(), 0);
    add_master("K+");
    reopen();
    EXPECT_EQ(db.masters.find_mst_record("K+"), 0);
}

TEST_P(OnEveryFilesystem, AStoppedChangeIsTakenBack)
{
    const Files before = files_of(base);
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    ASSERT_NE(files_of(base).at(".jnl"), "none");
    open_taking_back();
    EXPECT_EQ(files_of(base), before);
    replace_texts(db);
    reopen();
    expect_replaced_texts(db);
}

INSTANTIATE_TEST_SUITE_P(Shares, OnEveryFilesystem, ::testing::ValuesIn(sharetest::SHARES),
                         share_name);

// The filesystems that keep no locks.
class WithoutLocks : public OnEveryFilesystem
{
public:
    static std::vector<rules> shares()
    {
        std::vector<rules> none;
        for (const rules& r : sharetest::SHARES)
            if (!sharetest::keeps_locks(r))
                none.push_back(r);
        return none;
    }
};

TEST_P(WithoutLocks, AJournalPutThereAfterTheQuestionIsNotTakenBack)
{
    // While the user reads the question, another program ends the change
    // and starts one of its own: its journal, put there by rename or made
    // again at the name (on the same inode, as the system may give it), is
    // not the one the user agreed to.
    const std::string journal = base + ".jnl";
    struct Case
    {
        const char* what;
        std::function<void()> put;
    };
    const Case cases[] = {
        {"put there by rename", [&] { put_by_rename(journal, journal); }},
        {"removed and made again",
         [&] {
             std::vector<unsigned char> next = dbtest::read_file(journal);
             next.at(20) ^= 0xFF; // the number of another unit
             ASSERT_EQ(::unlink(journal.c_str()), 0);
             dbtest::write_file(journal, next);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            OtherProgram stopped(base, stop_in_a_save);
            ASSERT_TRUE(stopped.ready());
        }
        seam.answers.assign(1, true);
        Files put;
        seam.while_asking = [&] {
            c.put();
            put = files_of(base);
        };
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), base, UNLOCKED_JOURNAL_REFUSED_TEXT);
        EXPECT_FALSE(db.database_is_open());
        EXPECT_EQ(files_of(base), put);
        // Asked again, the user agrees to that one.
        seam.calls.clear();
        seam.answers.assign(1, true);
        EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
        EXPECT_EQ(seam.of_kind("ask").size(), 1u);
        EXPECT_EQ(files_of(base).at(".jnl"), "none");
        db.close_database(nullptr);
    }
}

TEST_P(WithoutLocks, AnOpenThatFailsAfterTheTakeBackClaimsNoStop)
{
    // The user agreed to take the change back; then a file the change did
    // not touch turns out damaged. The error says that the change was taken
    // back, not that its program had stopped: nothing tells that it had.
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    const std::vector<unsigned char> elements = dbtest::read_file(base + ".elm");
    std::vector<unsigned char> damaged = elements;
    damaged[0] ^= 0x20;
    dbtest::write_file(base + ".elm", damaged);
    seam.answers.assign(1, true);
    EXPECT_TERROR(db.open_database(nullptr, base.c_str()), base + ".elm",
                  std::string("file is not a VELDRIX file") + AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT);
    EXPECT_EQ(files_of(base).at(".jnl"), "none");
}

INSTANTIATE_TEST_SUITE_P(Shares, WithoutLocks, ::testing::ValuesIn(WithoutLocks::shares()),
                         share_name);

TEST_F(SharedDatabase, WhereTheFilesAreLockedAJournalWhoseLockIsNotKeptIsTakenBack)
{
    // Files whose locks are kept beside a journal whose lock is not (its
    // lock fails as on a filesystem without locks): whether locks are kept
    // is decided once, by the files, so the change a stopped program left
    // is taken back at the open with no question, as on a local disk.
    fill();
    const Files before = files_of(base);
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    const sharetest::ShareRules rules(
        {"journal locks not kept", sharetest::share::failing_journal_locks, EOPNOTSUPP});
    expect_open_takes_back(db, seam, base);
    EXPECT_TRUE(seam.of_kind("ask").empty());
    EXPECT_EQ(seam.of_kind("message").at(0).text, STOPPED_CHANGE_TAKEN_BACK_TEXT);
    EXPECT_EQ(files_of(base), before);
}

// A lock that the filesystem keeps but that fails: ENOLCK (a share whose
// lock service is out of locks, or out of reach of this computer only), or
// any other error.
class LockErrors : public SharedDatabase, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        fill();
    }

    static rules rules_of(int error)
    {
        return {"failing locks", sharetest::share::failing_locks, error};
    }
    static rules journal_rules_of(int error)
    {
        return {"failing journal locks", sharetest::share::failing_journal_locks, error};
    }
    // The reason, and for ENOLCK what the user can do.
    static std::string why(int error)
    {
        const std::string reason = std::string(" (") + std::strerror(error) + ")";
        return error == ENOLCK ? reason + NO_LOCKS_AVAILABLE_TEXT : reason;
    }
    // Open Database at at, and New Database over it answering Yes, under
    // failing locks r: refused before any question, naming the file of
    // extension ext.
    void expect_refused(const std::string& at, const rules& r, const char* ext = ".jtx")
    {
        const sharetest::ShareRules rules(r);
        const std::string refusal = "File lock error." + why(GetParam());
        seam.calls.clear();
        seam.answers.assign(1, true);
        EXPECT_TERROR(db.open_database(nullptr, at.c_str()), at + ext, refusal);
        EXPECT_TERROR(db.create_database(nullptr, at.c_str()), at + ext, refusal);
        EXPECT_TRUE(seam.of_kind("ask").empty());
    }
};

TEST_P(LockErrors, ALockThatFailsRefusesNamingTheFileAndWhyAndChangesNothing)
{
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    const std::string fresh = tmp.path("fresh");
    const Files before = regular_files(tmp.path(""));
    // Refused before anything is read, asked or written, and nothing is
    // left made: the change a stopped program left waits for a lock that
    // works. So it does when only the journal's lock fails.
    expect_refused(base, rules_of(GetParam()));
    expect_refused(base, journal_rules_of(GetParam()), ".jnl");
    {
        const sharetest::ShareRules rules(rules_of(GetParam()));
        EXPECT_TERROR(db.create_database(nullptr, fresh.c_str()), fresh + ".jtx",
                      "File lock error." + why(GetParam()));
    }
    EXPECT_FALSE(db.database_is_open());
    EXPECT_EQ(changed(before, regular_files(tmp.path(""))), std::vector<std::string>());
    expect_open_takes_back(db, seam, base);
    {
        const sharetest::ShareRules rules(rules_of(GetParam()));
        // The change's journal cannot be locked: refused, naming it.
        EXPECT_TERROR(replace_texts(db), base + ".jnl", JOURNAL_LOCK_FAILURE_TEXT + why(GetParam()));
    }
    reopen();
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
}

TEST_P(LockErrors, AProgramWhoseLocksFailLeavesAnotherProgramsChangeWhole)
{
    // The first program, whose locks work, reads a backup into a database
    // of its own; at its 10th write, in the middle of its first save, the
    // locks of a second program start to fail. The second is refused, and
    // the first finishes its change.
    GenOptions options;
    options.records = 600;
    const std::string text = tmp.path("generated.txt");
    ASSERT_TRUE(generate_backup_file(text.c_str(), options));
    const std::string big = tmp.path("big");
    EXPECT_TRUE(db.create_database(nullptr, big.c_str()));
    db.close_database(nullptr);
    pause_at = 10;
    OtherProgram first(big, [&](TDataBase& his) {
        dbio::set_change_hook(pause_at_write, nullptr);
        read_backup(his, nullptr, text.c_str());
    });
    ASSERT_TRUE(first.ready());
    const Files paused = files_of(big);
    ASSERT_NE(paused.at(".jnl"), "none");
    expect_refused(big, rules_of(GetParam()));
    EXPECT_EQ(files_of(big), paused);
    first.go_on();
    ASSERT_TRUE(first.ready()) << "the first program did not finish its change";
    first.kill();

    // Whole: the records of the backup, as a database that read it alone
    // holds them, and no change left to take back.
    const std::string alone = tmp.path("alone");
    EXPECT_TRUE(db.create_database(nullptr, alone.c_str()));
    read_backup(db, nullptr, text.c_str());
    global_units.set_units(true, true);
    const std::string expected = backup_of("alone");
    seam.calls.clear();
    EXPECT_TRUE(db.open_database(nullptr, big.c_str()));
    EXPECT_TRUE(seam.of_kind("message").empty());
    EXPECT_EQ(files_of(big).at(".jnl"), "none");
    EXPECT_EQ(backup_of("big"), expected);
}

INSTANTIATE_TEST_SUITE_P(Fails, LockErrors, ::testing::Values(ENOLCK, EIO),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ENOLCK ? "NoLocksAvailable"
                                                                      : "InputOutputError");
                         });

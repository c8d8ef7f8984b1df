// A database on a network share, or on a filesystem that keeps no locks:
// every command works as on a local disk, a second program is kept out
// wherever the filesystem keeps locks, and a stopped change is taken back.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "backup.h"
#include "db_fixture.h"
#include "dbio.h"
#include "dblock.h"
#include "formatstate.h"
#include "journal.h"
#include "other_program.h"
#include "script_util.h"
#include "share_rules.h"
#include "tfile.h"
#include "typeinfo.h"

namespace {

using namespace progtest;
using sharetest::rules;

class OnEveryFilesystem : public DbFixture, public ::testing::WithParamInterface<rules>
{
protected:
    std::optional<sharetest::ShareRules> share;

    // The database is made under the filesystem's rules.
    void SetUp() override
    {
        share.emplace(GetParam());
        DbFixture::SetUp();
        add_element("Hydrogen", "H", 1.008);
        add_master("H+", 'P', {}, "the proton", "by convention");
        add_master("Na+", 'P', {}, "sodium");
        add_master("Cl-", 'P', {}, "chloride");
        add_pmg("NaCl", 3, {"Na+", "Cl-"}, "halite");
        // Left for another program to open.
        db.close_database(nullptr);
    }

    // The whole database as backup text.
    std::string backup_of(const std::string& name)
    {
        const std::string file = tmp.path(name + ".txt");
        write_backup(db, nullptr, file.c_str());
        return scripttest::file_text(file);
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
    db.open_database(nullptr, base.c_str());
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
    db.create_database(nullptr, copy.c_str());
    const backup_result read = read_backup(db, nullptr, tmp.path("saved.txt").c_str());
    EXPECT_TRUE(read.skipped.empty());
    EXPECT_EQ(backup_of("copied"), saved);
    db.open_database(nullptr, copy.c_str());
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
    expect_open_takes_back(db, seam, base);
    EXPECT_EQ(files_of(base), before);
    db.masters.get_mst_record(db.masters.find_mst_record("H+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "the proton");
}

TEST_P(OnEveryFilesystem, AStoppedChangeIsTakenBack)
{
    const Files before = files_of(base);
    {
        OtherProgram stopped(base, stop_in_a_save);
        ASSERT_TRUE(stopped.ready());
    }
    ASSERT_NE(files_of(base).at(".jnl"), "none");
    expect_open_takes_back(db, seam, base);
    EXPECT_EQ(files_of(base), before);
    replace_texts(db);
    reopen();
    expect_replaced_texts(db);
}

INSTANTIATE_TEST_SUITE_P(Shares, OnEveryFilesystem, ::testing::ValuesIn(sharetest::SHARES),
                         share_name);

TEST(LockErrors, AnyOtherLockErrorRefusesNamingTheFileAndWhy)
{
    dbtest::TempDir tmp;
    FilesSeam seam;
    TDataBase db;
    const std::string base = tmp.path("db");
    db.create_database(nullptr, base.c_str());
    const std::string io = std::string(" (") + std::strerror(EIO) + ")";
    {
        const sharetest::ShareRules failing({"failing locks", sharetest::share::failing_locks, EIO});
        // The change's journal cannot be locked: refused, naming it.
        db.masters.clear_mst_record(false);
        bounded_copy(db.masters.edit_rec.NAME, NAME_LEN, "H+");
        db.masters.edit_rec.PS_FLAG = 'P';
        db.masters.edit_rec.value(K_CHARGE) = real_data_rec(1, 0.0);
        EXPECT_TERROR(db.masters.add_mst_record(), base + ".jnl",
                      std::string(JOURNAL_FAILURE_TEXT) + io);
        EXPECT_EQ(db.masters.record_count(), 0);
        db.close_database(nullptr);
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), base + ".jtx",
                      "File lock error." + io);
        seam.answers.assign(1, true);
        EXPECT_TERROR(db.create_database(nullptr, base.c_str()), base + ".jtx",
                      "File lock error." + io);
        EXPECT_TRUE(seam.of_kind("ask").empty());
        EXPECT_FALSE(db.database_is_open());
    }
    db.open_database(nullptr, base.c_str());
    EXPECT_EQ(db.masters.record_count(), 0);
}

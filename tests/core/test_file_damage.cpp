// Header counts come from the file: on open they must agree with each
// other and with the file's length, or the file is reported as damaged
// before any add or delete could overflow a count or overwrite a record
// that a too low count hides.
//
// A write that fails (the disk full, the file size limit reached) leaves
// the database usable: once the cause is gone the next operation works,
// the headers count what is on disk, and nothing stored before is lost.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

#include "backup.h"
#include "db_fixture.h"
#include "generator.h"

namespace {

const size_t APPENDED_AT = 44, LIVE_AT = 48; // the two counts of a header

class HeaderCounts : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        add_element("Hydrogen", "H");
        add_master("H+", 'P', {}, "first comment", "first reference");
        add_master("Na+", 'P', {}, "second comment");
        add_master("Cl-", 'P');
        add_pmg("NaCl", 3, {"Na+", "Cl-"});
        add_pmg("HCl", 2, {"H+", "Cl-"});
        db.close_database(nullptr);
    }

    void set_counts(const char* ext, int32_t appended, int32_t live)
    {
        dbtest::patch_i32(file(ext), APPENDED_AT, appended);
        dbtest::patch_i32(file(ext), LIVE_AT, live);
    }
};

} // namespace

TEST_F(HeaderCounts, CountsThatDisagreeAreReportedAsDamage)
{
    struct Case
    {
        const char* what;
        const char* ext;
        int32_t appended;
        int32_t live;
        const char* message;
    };
    const char* const RECORD = "record read error";
    const char* const TEXT = "record reading error.";
    const Case cases[] = {
        {"live count at the largest int", ".mst", 3, INT32_MAX, RECORD},
        {"live count at the smallest int", ".mst", 3, INT32_MIN, RECORD},
        {"more live records than appended", ".pmg", 1, 2, RECORD},
        {"both counts at the largest int", ".elm", INT32_MAX, INT32_MAX, RECORD},
        {"an appended count of 0 hides every master", ".mst", 0, 0, RECORD},
        {"two records past the count", ".pmg", 0, 0, RECORD},
        {"text store: live count at the largest int", ".jtx", 3, INT32_MAX, TEXT},
        {"text store: negative appended count", ".jtx", INT32_MIN, 0, TEXT},
        {"text store: more live than appended", ".jtx", 2, 3, TEXT},
        {"text store: more texts than the file can hold", ".jtx", 1000, 3, TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> saved = dbtest::read_file(file(c.ext));
        set_counts(c.ext, c.appended, c.live);
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "read_veld_file", c.message);
        EXPECT_FALSE(db.database_is_open());
        dbtest::write_file(file(c.ext), saved);
    }
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(db.masters.record_count(), 3);
}

TEST_F(HeaderCounts, OneUncountedRecordIsWhatAnInterruptedAddLeaves)
{
    // The header was not written after the third master: it is not listed,
    // and the next add takes its place.
    set_counts(".mst", 2, 2);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+"}));
    add_master("K+", 'P');
    reopen();
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "K+"}));
    EXPECT_EQ(dbtest::file_length(file(".mst")), long(FILE_HEADER_SIZE + 3 * MST_RECORD_SIZE));
    int appended = 0, live = 0;
    db.file_counts(0, appended, live);
    EXPECT_EQ(appended, 3);
    EXPECT_EQ(live, 3);
}

TEST_F(HeaderCounts, RecordsOfABatchThatAStopCutShortAreDropped)
{
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    const std::string stopped = base + "_stopped";
    {
        TBatchWrite batch(db);
        // More than the stream holds: some of them reach the disk uncounted.
        for (int k = 0; k < 40; ++k)
            add_master(("M" + std::to_string(k)).c_str(), 'P');
        // What a program stopped here leaves behind.
        for (const char* ext : {".mst", ".pmg", ".elm", ".jtx"})
            dbtest::write_file(stopped + ext, dbtest::read_file(file(ext)));
        batch.finish();
    }
    ASSERT_GT(dbtest::file_length(stopped + ".mst"), long(FILE_HEADER_SIZE + 4 * MST_RECORD_SIZE));
    db.close_database(nullptr);

    // It opens as it was at the last save, and no trace of the batch is
    // left to hide a record or to be called damage later.
    EXPECT_TRUE(db.open_database(nullptr, stopped.c_str()));
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "Cl-"}));
    EXPECT_EQ(dbtest::file_length(stopped + ".mst"), long(FILE_HEADER_SIZE + 3 * MST_RECORD_SIZE));
    add_master("K+", 'P');
    db.close_database(nullptr);
    EXPECT_TRUE(db.open_database(nullptr, stopped.c_str()));
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "Cl-", "K+"}));
    EXPECT_EQ(db.products.record_count(), 2);

    // The batch that ended saved every record under a plain header.
    db.close_database(nullptr);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(db.masters.record_count(), 43);
}

TEST_F(HeaderCounts, AnOpenThatFailsChangesNoFileEvenAfterAStop)
{
    // A stop in a batch leaves the master file with records behind its
    // counted ones and the text store with a header that says so too.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    {
        TBatchWrite batch(db);
        for (int k = 0; k < 40; ++k)
            add_master(("M" + std::to_string(k)).c_str(), 'P');
        for (const char* ext : {".mst", ".pmg", ".elm", ".jtx"})
            dbtest::write_file(file(ext) + ".stopped", dbtest::read_file(file(ext)));
        batch.finish();
    }
    db.close_database(nullptr);
    const size_t VERSION_AT = 40;
    for (const char* ext : {".mst", ".pmg", ".elm", ".jtx"})
        dbtest::write_file(file(ext), dbtest::read_file(file(ext) + ".stopped"));
    dbtest::patch_i32(file(".jtx"), VERSION_AT, FILE_VERSION_IN_BATCH);
    ASSERT_GT(dbtest::file_length(file(".mst")), long(FILE_HEADER_SIZE + 3 * MST_RECORD_SIZE));

    // Another file is damaged: the open fails and leaves all four as they were.
    struct Case
    {
        const char* what;
        const char* ext;
        size_t at;
        int32_t value;
        const char* context; // empty: the damaged file's name
        const char* message;
    };
    const Case cases[] = {
        {"element file of another version", ".elm", VERSION_AT, 3, "",
         "file created by different version of VELDRIX"},
        {"product file counting more live records than appended", ".pmg", LIVE_AT, 9,
         "read_veld_file", "record read error"},
    };
    const char* const exts[] = {".jtx", ".elm", ".mst", ".pmg"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> sound = dbtest::read_file(file(c.ext));
        dbtest::patch_i32(file(c.ext), c.at, c.value);
        std::vector<std::vector<unsigned char>> before;
        for (const char* ext : exts)
            before.push_back(dbtest::read_file(file(ext)));
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()),
                      *c.context ? std::string(c.context) : file(c.ext), c.message);
        EXPECT_FALSE(db.database_is_open());
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(dbtest::read_file(file(exts[k])), before[k]) << exts[k];
        dbtest::write_file(file(c.ext), sound);
    }

    // Once the damage is gone the open takes the batch back as before.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "Cl-"}));
    EXPECT_EQ(dbtest::file_length(file(".mst")), long(FILE_HEADER_SIZE + 3 * MST_RECORD_SIZE));
    for (const char* ext : exts)
        EXPECT_EQ(dbtest::i32_at(dbtest::read_file(file(ext)), VERSION_AT), FILE_VERSION) << ext;
}

namespace {

// Lowers the file size limit while it lives; a write past the limit then
// fails (EFBIG) instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved;
        lower.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};

class FailedWrites : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Every read below goes to the disk.
        db.masters.set_cache_limit(0);
        db.elements.set_cache_limit(0);
        add_element("Hydrogen", "H");
        add_master("H+", 'P', {}, "comment of H+", "reference of H+");
        add_master("Na+", 'P');
    }

    // The counts of every header agree with what a fresh open finds.
    void expect_counts_true()
    {
        int appended[4], live[4];
        for (int kind = 0; kind < 4; ++kind)
            db.file_counts(kind, appended[kind], live[kind]);
        const std::string path = dbtest::S(db.database_path());
        db.close_database(nullptr);
        EXPECT_TRUE(db.open_database(nullptr, path.c_str()));
        for (int kind = 0; kind < 4; ++kind) {
            int a = 0, l = 0;
            db.file_counts(kind, a, l);
            EXPECT_EQ(a, appended[kind]) << "file " << kind;
            EXPECT_EQ(l, live[kind]) << "file " << kind;
        }
        EXPECT_EQ(live[0], db.masters.record_count());
        EXPECT_EQ(live[1], db.products.record_count());
        EXPECT_EQ(live[3], db.elements.record_count());
    }

    void expect_first_master_whole()
    {
        db.masters.get_mst_record(db.masters.find_mst_record("H+"));
        EXPECT_STREQ(db.masters.edit_rec.COMMENT, "comment of H+");
        EXPECT_STREQ(db.masters.edit_rec.REFERENCE, "reference of H+");
    }
};

} // namespace

TEST_F(FailedWrites, TextStoreWorksAgainOnceTheCauseIsGone)
{
    {
        FileSizeLimit limit(dbtest::file_length(file(".jtx")) + 20);
        EXPECT_THROW(add_master("Cl-", 'P', {}, "a comment that no longer fits"), TError);
    }
    expect_first_master_whole();
    add_master("K+", 'P', {}, "comment of K+");
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "K+"}));
    expect_counts_true();
    expect_first_master_whole();
    db.masters.get_mst_record(db.masters.find_mst_record("K+"));
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "comment of K+");
}

TEST_F(FailedWrites, ReplacingATextThatCannotBeWrittenKeepsTheOldOne)
{
    int appended = 0, live = 0;
    db.file_counts(2, appended, live);
    TMaster& m = db.masters;
    const int h = m.find_mst_record("H+");
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileSizeLimit limit(dbtest::file_length(file(".jtx")) + 20);
        m.get_mst_record(h);
        m.edit_rec.set_text(true, "a longer comment of H+ that no longer fits");
        EXPECT_THROW(m.update_mst_record(h), TError);
    }
    int a = 0, l = 0;
    db.file_counts(2, a, l);
    EXPECT_EQ(a, appended);
    EXPECT_EQ(l, live);
    expect_counts_true();
    expect_first_master_whole();

    m.get_mst_record(h);
    m.edit_rec.set_text(true, "a longer comment of H+ that fits now");
    m.update_mst_record(h);
    db.file_counts(2, a, l);
    EXPECT_EQ(a, appended + 1);
    EXPECT_EQ(l, live);
    expect_counts_true();
    m.get_mst_record(h);
    EXPECT_STREQ(m.edit_rec.COMMENT, "a longer comment of H+ that fits now");
}

TEST_F(FailedWrites, RecordFileWorksAgainOnceTheCauseIsGone)
{
    {
        // Room for part of one more master record only.
        FileSizeLimit limit(dbtest::file_length(file(".mst")) + 100);
        EXPECT_THROW(add_master("Cl-", 'P'), TError);
        EXPECT_EQ(db.masters.find_mst_record("Cl-"), -1);
    }
    add_master("Cl-", 'P');
    add_master("K+", 'P');
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "Cl-", "K+"}));
    expect_counts_true();
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+", "Cl-", "K+"}));
    expect_first_master_whole();
}

TEST_F(FailedWrites, BackupReadThatCannotBeWrittenKeepsWhatWasSaved)
{
    GenOptions options;
    options.records = 3000;
    std::string text = tmp.path("generated.txt");
    ASSERT_TRUE(generate_backup_file(text.c_str(), options));
    // A database of its own: the generated records are all new there.
    EXPECT_TRUE(db.create_database(nullptr, tmp.path("bulk").c_str()));
    {
        // The product species file reaches the limit after more than one
        // batch of records was saved.
        FileSizeLimit limit(1200000);
        try {
            read_backup(db, nullptr, text.c_str());
            ADD_FAILURE() << "the backup was read whole";
        } catch (const TError& e) {
            // The write's own error, not a later consequence, with the
            // system's reason.
            const std::string message = dbtest::S(e.message);
            const std::string reason = std::string(" (") + std::strerror(EFBIG) + ")";
            EXPECT_TRUE(message == "record write error" + reason ||
                        message == "record writting error." + reason ||
                        message == "File header write error." + reason)
                << message;
        }
    }
    global_units.set_units(true, true);
    ASSERT_TRUE(db.database_is_open());
    EXPECT_GE(db.products.record_count(), RECORDS_PER_BATCH);
    EXPECT_LT(db.products.record_count(), 2000);
    expect_counts_true();
    // Every record counted is there whole, texts included.
    for (int i = 0; i < db.elements.record_count(); ++i)
        db.elements.get_elm_record(i);
    for (int i = 0; i < db.masters.record_count(); ++i)
        db.masters.get_mst_record(i);
    for (int i = 0; i < db.products.record_count(); ++i)
        db.products.get_pmg_record(i);
    const std::string master = dbtest::S(db.masters.names[0]);
    add_pmg("Fresh_species", 2, {master.c_str()}, "a comment");
    EXPECT_EQ(db.products.find_pmg_record("Fresh_species"), db.products.record_count() - 1);
    expect_counts_true();
}

// The database object: four files created, opened and closed together.
#include <unistd.h>

#include "db_fixture.h"

using namespace dbtest;

namespace {

class Database : public DbFixture
{
protected:
    static const char* const extensions[4];
};

const char* const Database::extensions[4] = {".jtx", ".pmg", ".mst", ".elm"};

} // namespace

// A plain TEST, not TEST_F, so the TDataBase here is built without any database open, and its
// scope ends before the last checks.
TEST(DatabaseObject, ConstructionPublishesTheFiles)
{
    {
        // Before any create or open, name and path read "Undefined". After a close they read "",
        // as OpenListsTheRecordsAgain shows.
        TDataBase db;
        EXPECT_EQ(S(db.database_name()), "Undefined");
        EXPECT_EQ(S(db.database_path()), "Undefined");
        EXPECT_FALSE(db.database_is_open());
        // Construction points each global file pointer at the matching member, and each member
        // file carries its own label.
        EXPECT_EQ(txt_file, &db.texts);
        EXPECT_EQ(master_file, &db.masters);
        EXPECT_EQ(pmg_file, &db.products);
        EXPECT_EQ(element_file, &db.elements);
        EXPECT_EQ(S(db.masters.label()), "VELDRIX MASTER FILE");
        EXPECT_EQ(S(db.products.label()), "VELDRIX PMG FILE");
        EXPECT_EQ(S(db.elements.label()), "VELDRIX ELEMENT FILE");
        EXPECT_EQ(S(db.texts.label()), "VELDRIX TXT FILE");
    }
    // Destroying the object resets the globals to null, so none of them is left pointing into a
    // dead object.
    EXPECT_EQ(master_file, nullptr);
    EXPECT_EQ(txt_file, nullptr);
}

TEST_F(Database, CreateMakesFourEmptyFiles)
{
    // The fixture has already created the database at base under the name "db", and that create
    // asked no overwrite question.
    EXPECT_TRUE(db.database_is_open());
    EXPECT_EQ(S(db.database_path()), base);
    EXPECT_EQ(S(db.database_name()), "db");
    // An empty file is 52 bytes, only its header. The element layout test shows records starting
    // at offset 52.
    for (const char* ext : extensions)
        EXPECT_EQ(file_length(file(ext)), 52) << ext;
    for (int kind = 0; kind < 4; ++kind) {
        int a = -1, l = -1;
        // Every kind from 0 to 3 reports 0 for both outputs in a fresh database.
        db.file_counts(kind, a, l);
        EXPECT_EQ(a, 0) << kind;
        EXPECT_EQ(l, 0) << kind;
    }
    int a = 77, l = 88;
    // Kind 4 is out of range and leaves both outputs untouched, so the 77 and 88 sentinels prove
    // nothing was written.
    db.file_counts(4, a, l);
    EXPECT_EQ(a, 77);
    EXPECT_EQ(l, 88);
    EXPECT_TRUE(seam.of_kind("ask").empty());
}

TEST_F(Database, FileCountsFollowTheFiles)
{
    add_master("A", 'P', {}, "comment");
    add_pmg("B", 3);
    add_pmg("C", 2);
    add_element("D", "D");
    // The two product records show up only under kind 1. Each other kind counts the one record its
    // add produced.
    int expected[4][2] = {{1, 1}, {2, 2}, {1, 1}, {1, 1}};
    for (int kind = 0; kind < 4; ++kind) {
        int a = 0, l = 0;
        db.file_counts(kind, a, l);
        EXPECT_EQ(a, expected[kind][0]) << kind;
        EXPECT_EQ(l, expected[kind][1]) << kind;
    }
}

TEST_F(Database, CreateOverExistingFilesAsksFirst)
{
    add_master("Keep");
    std::string other = tmp.path("other");
    // Only the .elm file exists at this path, yet the single question is captioned with the .mst
    // path.
    write_file(other + ".elm", {1, 2, 3});

    // No: the open database stays open and unchanged.
    EXPECT_FALSE(db.create_database(nullptr, other.c_str()));
    std::vector<ScriptedSeam::Call> asks = seam.of_kind("ask");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].caption, other + ".mst");
    EXPECT_EQ(asks[0].text, "Files with this name already exist.\nDo you want to overwrite them?");
    // Enter alone must not wipe the files: the default answer is No.
    EXPECT_TRUE(asks[0].default_no);
    EXPECT_TRUE(db.database_is_open());
    EXPECT_EQ(S(db.database_name()), "db");
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"Keep"}));
    // Declining leaves the existing file at its three bytes.
    EXPECT_EQ(file_length(other + ".elm"), 3);

    // Yes: all four are made anew.
    seam.answers.push_back(true);
    // The queued Yes lets create replace the open database. The name becomes "other", the master
    // list empties, and all four files become 52-byte empty headers.
    EXPECT_TRUE(db.create_database(nullptr, other.c_str()));
    EXPECT_EQ(S(db.database_name()), "other");
    EXPECT_EQ(db.masters.names.Count(), 0);
    for (const char* ext : extensions)
        EXPECT_EQ(file_length(other + ext), 52) << ext;
}

TEST_F(Database, OpenNeedsAllFourFiles)
{
    add_master("Keep");
    std::string partial = tmp.path("partial");
    for (const char* ext : {".jtx", ".pmg", ".mst"})
        write_file(partial + ext, {});
    // .elm is missing, so open throws with the path stem as context. The open database keeps
    // working, and its first master can still be read.
    EXPECT_TERROR(db.open_database(nullptr, partial.c_str()), partial,
                  "required file(s) does/do not exist");
    EXPECT_TRUE(db.database_is_open());
    EXPECT_EQ(S(db.database_name()), "db");
    db.masters.get_mst_record(0);
    EXPECT_STREQ(db.masters.edit_rec.NAME, "Keep");
}

TEST_F(Database, OpenListsTheRecordsAgain)
{
    add_element("Hydrogen", "H");
    add_master("H+");
    add_pmg("OH-", 2, {"H+"});
    // A close empties the path and name, closes each file, clears the name lists and sets current
    // to -1.
    db.close_database(nullptr);
    EXPECT_FALSE(db.database_is_open());
    EXPECT_EQ(S(db.database_path()), "");
    EXPECT_EQ(S(db.database_name()), "");
    EXPECT_FALSE(db.masters.is_opened());
    EXPECT_EQ(db.masters.names.Count(), 0);
    EXPECT_EQ(db.masters.current, -1);

    // Reopening rebuilds every name list from the records on disk.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_TRUE(db.database_is_open());
    EXPECT_EQ(list(db.elements.names), (std::vector<std::string>{"Hydrogen"}));
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+"}));
    EXPECT_EQ(list(db.products.names), (std::vector<std::string>{"OH-"}));
}

TEST_F(Database, NameIsTheLastPathComponent)
{
    std::string deep = tmp.path("sub/dir/thermo");
    std::filesystem::create_directories(tmp.path("sub/dir"));
    // The name is the last path component, while the path is kept exactly as given, directories
    // included.
    EXPECT_TRUE(db.create_database(nullptr, deep.c_str()));
    EXPECT_EQ(S(db.database_name()), "thermo");
    EXPECT_EQ(S(db.database_path()), deep);

    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    // With the working folder changed, a bare relative name opens and is kept as the path. The
    // try/catch turns a TError into a failure so the chdir back always runs; otherwise later tests
    // would run in the wrong folder.
    ASSERT_EQ(::chdir(tmp.path("sub/dir").c_str()), 0);
    try {
        EXPECT_TRUE(db.open_database(nullptr, "thermo"));
        EXPECT_EQ(S(db.database_name()), "thermo");
        EXPECT_EQ(S(db.database_path()), "thermo");
    } catch (const TError& e) {
        ADD_FAILURE() << S(e.message);
    }
    db.close_database(nullptr);
    ASSERT_EQ(::chdir(here), 0);
}

// A create or open that fails leaves the database that was open open, with
// its records and the record its editor had loaded; without one open, no
// file stays open behind the failure.
TEST_F(Database, FailedCreateOrOpenKeepsTheOpenDatabase)
{
    add_element("Hydrogen", "H");
    add_master("H+");
    add_master("Na+");
    add_pmg("OH-", 2, {"H+"});
    // Loading Na+ sets masters.current to 1, which each failure case below must leave in place.
    db.masters.get_mst_record(1);

    // A product file that belongs to another kind of file, a master file of
    // garbage, a master file that cannot be made, a folder that is missing.
    const std::string foreign = tmp.path("foreign"), garbage = tmp.path("garbage");
    seam.answers.push_back(true);
    // Each successful create switches db to the new files, so base is reopened afterwards and Na+
    // is loaded again.
    EXPECT_TRUE(db.create_database(nullptr, foreign.c_str()));
    seam.answers.push_back(true);
    EXPECT_TRUE(db.create_database(nullptr, garbage.c_str()));
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    db.masters.get_mst_record(1);
    // The .pmg gets an element file's bytes, and the .mst gets 52 bytes of 'x'. A folder named
    // like the .mst file stops that file from being made.
    write_file(foreign + ".pmg", read_file(foreign + ".elm"));
    write_file(garbage + ".mst", std::vector<unsigned char>(52, 'x'));
    const std::string unmakable = tmp.path("unmakable");
    std::filesystem::create_directories(unmakable + ".mst");
    const std::string missing = tmp.path("no/such/folder/db");

    struct Case
    {
        const char* what;
        bool create;
        std::string path, context;
    };
    // context is the file named in the thrown TError. For the missing folder this is the .jtx
    // path.
    const Case cases[] = {
        {"foreign product file", false, foreign, foreign + ".pmg"},
        {"garbage master file", false, garbage, garbage + ".mst"},
        {"master file cannot be made", true, unmakable, unmakable + ".mst"},
        {"missing folder", true, missing, missing + ".jtx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Create cases queue a Yes so an overwrite question cannot stop the attempt before it
        // fails.
        if (c.create)
            seam.answers.push_back(true);
        try {
            if (c.create)
                EXPECT_TRUE(db.create_database(nullptr, c.path.c_str()));
            else
                EXPECT_TRUE(db.open_database(nullptr, c.path.c_str()));
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no TError";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
        }
        // After every failure, base stays open with its name, path, records and the master
        // editor's current record.
        EXPECT_TRUE(db.database_is_open());
        EXPECT_EQ(S(db.database_name()), "db");
        EXPECT_EQ(S(db.database_path()), base);
        EXPECT_EQ(list(db.elements.names), (std::vector<std::string>{"Hydrogen"}));
        EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"H+", "Na+"}));
        EXPECT_EQ(list(db.products.names), (std::vector<std::string>{"OH-"}));
        EXPECT_EQ(db.masters.current, 1);
        // The files work: a record is added and read back.
        add_master("K+");
        db.masters.get_mst_record(2);
        EXPECT_STREQ(db.masters.edit_rec.NAME, "K+");
        db.masters.delete_mst_record(2);
        db.masters.get_mst_record(1);
    }

    // Nothing open before: nothing open after.
    db.close_database(nullptr);
    // With nothing open, the failing open leaves all four files closed. A master read then throws
    // "file is not open".
    EXPECT_TERROR(db.open_database(nullptr, foreign.c_str()), foreign + ".pmg",
                  "file is not a VELDRIX file");
    EXPECT_FALSE(db.database_is_open());
    EXPECT_EQ(S(db.database_name()), "");
    EXPECT_FALSE(db.texts.is_opened());
    EXPECT_FALSE(db.elements.is_opened());
    EXPECT_FALSE(db.masters.is_opened());
    EXPECT_FALSE(db.products.is_opened());
    EXPECT_TERROR(db.masters.get_mst_record(0), "read_veld_file", "file is not open");
}

TEST_F(Database, RefreshAndManagerGoThroughTheSeam)
{
    // refresh_dialogs calls the seam only for editors that exist.
    db.refresh_dialogs(); // no editor yet: nothing to refresh
    EXPECT_TRUE(seam.of_kind("refresh_mst").empty());

    // Opening each editor once creates it. Clearing the calls afterwards leaves only the
    // refreshes, which come in element, master, product order.
    db.elements.select_and_edit_elm(nullptr);
    db.masters.select_and_edit_mst(nullptr);
    db.products.select_and_edit_pmg(nullptr);
    seam.calls.clear();
    db.refresh_dialogs();
    std::vector<std::string> kinds;
    for (const ScriptedSeam::Call& c : seam.calls)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"refresh_elm", "refresh_mst", "refresh_pmg"}));

    // Both calls reach the seam, numbered 0 then 1, and a manager exists afterwards.
    db.show_dbase_dialog(nullptr);
    db.show_dbase_dialog(nullptr);
    std::vector<ScriptedSeam::Call> shows = seam.of_kind("show_dbase");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].number, 0);
    EXPECT_EQ(shows[1].number, 1);
    EXPECT_NE(db.manager, nullptr);
}

// Bytes behind the counted records (a record torn by a failed write) must
// not hide a record added later: the index reads the counted records one
// after another, so the new record goes right behind them.
TEST_F(Database, RecordAddedAfterATornRecordIsFoundAgain)
{
    const char* const files[3] = {".mst", ".pmg", ".elm"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(files[k]);
        auto add = [&](const char* name) {
            if (k == 0)
                add_master(name);
            else if (k == 1)
                add_pmg(name, K_GAS);
            else
                add_element(name, name);
        };
        auto names = [&]() {
            return k == 0 ? list(db.masters.names)
                          : k == 1 ? list(db.products.names) : list(db.elements.names);
        };
        // The Yes lets create overwrite base, so each file kind starts from an empty database.
        seam.answers.push_back(true);
        EXPECT_TRUE(db.create_database(nullptr, base.c_str()));
        add("A");
        db.close_database(nullptr);
        std::vector<unsigned char> b = read_file(file(files[k]));
        // 100 'x' bytes are appended after the one counted record.
        b.insert(b.end(), 100, 'x');
        write_file(file(files[k]), b);

        reopen();
        add("B");
        // The second reopen rebuilds the list from disk, so B comes back only if it was written
        // where the index reads next.
        reopen();
        EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    }
}

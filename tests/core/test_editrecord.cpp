// The edit records between commands: in the units the editors show, cleared
// after a backup was read, and the two questions the editors ask the files
// before they delete or save (who goes with a master, which kind a stored
// name has).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "backup.h"
#include "check.h"
#include "db_fixture.h"

namespace {

class EditRecord : public DbFixture
{
protected:
    // A primary master whose GF is stored as -261880 J.
    void add_sodium()
    {
        add_master("Na+");
        db.masters.find_mst_record("Na+");
        db.masters.get_mst_record(0);
        db.masters.edit_rec.value(K_GF) = real_data_rec(1, -261880.0);
        db.masters.update_mst_record(0);
    }
    double master_gf() { return db.masters.edit_rec.value(K_GF).value; }
};

// Opening an editor that is open already: its unsaved edits are offered for
// saving before the pick, a save that did not happen stops there, and only
// a picked record replaces what the editor shows.
TEST_F(EditRecord, ReopeningAnEditorAsksFirstAndReloadsOnlyAPick)
{
    add_sodium();
    add_pmg("NaOH", K_PRODUCT, {"Na+"});
    add_element("Sodium", "Na");
    struct File
    {
        const char* ask;
        const char* select;
        const char* show;
        std::function<void(int)> pick;
        std::function<void()> open;
    } files[] = {
        {"ask_save_mst", "select", "show_mst", [&](int i) { seam.picks.push_back(i); },
         [&] { db.masters.select_and_edit_mst(nullptr); }},
        {"ask_save_elm", "select", "show_elm", [&](int i) { seam.picks.push_back(i); },
         [&] { db.elements.select_and_edit_elm(nullptr); }},
        {"ask_save_pmg", "select_pmg", "show_pmg", [&](int i) { seam.pmg_picks.push_back(i); },
         [&] { db.products.select_and_edit_pmg(nullptr); }},
    };
    struct Case
    {
        bool saves;
        int pick;
        size_t shows;
        const char* record; // "record" when the editor shows the edit record
    } cases[] = {{false, 0, 0, ""}, {true, -1, 1, ""}, {true, 0, 1, "record"}};
    for (const File& f : files) {
        f.open(); // makes the editor: there is nothing to ask yet
        EXPECT_TRUE(seam.of_kind(f.ask).empty()) << f.ask;
        for (const Case& c : cases) {
            seam.calls.clear();
            seam.saves = c.saves;
            f.pick(c.pick);
            f.open();
            ASSERT_FALSE(seam.calls.empty());
            EXPECT_EQ(seam.calls[0].kind, f.ask);
            EXPECT_EQ(seam.of_kind(f.select).size(), c.saves ? 1u : 0u) << f.ask;
            const std::vector<ScriptedSeam::Call> shows = seam.of_kind(f.show);
            ASSERT_EQ(shows.size(), c.shows) << f.ask;
            if (c.shows) {
                EXPECT_EQ(shows[0].text, c.record) << f.ask << " pick " << c.pick;
            }
            seam.picks.clear();
            seam.pmg_picks.clear();
        }
    }
}

TEST_F(EditRecord, CancelledPickShowsTheEditRecordInTheUsersUnits)
{
    add_sodium();
    // Something else (a completion, the WRITE command) left the master in
    // the edit record as stored, in joules.
    db.masters.get_mst_record(0);
    ASSERT_DOUBLE_EQ(master_gf(), -261880.0);

    seam.picks.push_back(-1);
    db.masters.select_and_edit_mst(nullptr);
    EXPECT_DOUBLE_EQ(master_gf(), -261.88); // kJ, as the editor's labels say

    // The same for the other two files.
    add_pmg("NaCl", K_MINERAL, {"Na+"});
    db.products.get_pmg_record(0);
    db.products.edit_rec.value(K_HF) = real_data_rec(1, -411000.0);
    db.products.update_pmg_record(0);
    db.products.get_pmg_record(0);
    seam.pmg_picks.push_back(-1);
    db.products.select_and_edit_pmg(nullptr);
    EXPECT_DOUBLE_EQ(db.products.edit_rec.value(K_HF).value, -411.0);

    global_units.set_units(false, false); // calories: entropies scale too
    add_element("Sodium", "Na");
    db.elements.get_elm_record(0);
    db.elements.edit_rec.value(K_S0)->value = 4.184;
    seam.picks.push_back(-1);
    db.elements.select_and_edit_elm(nullptr);
    EXPECT_DOUBLE_EQ(db.elements.edit_rec.value(K_S0)->value, 1.0);
}

TEST_F(EditRecord, UnitsChangedSinceTheLastConversionAreFollowed)
{
    add_sodium();
    db.masters.get_mst_record(0);
    db.masters.mst_from_internal(); // kJ
    ASSERT_DOUBLE_EQ(master_gf(), -261.88);

    struct Case
    {
        bool joules, kilo;
        double gf;
    } cases[] = {
        {true, false, -261880.0},
        {false, true, -261.88 / 4.184},
        {false, false, -261880.0 / 4.184},
        {true, true, -261.88},
    };
    for (const Case& c : cases) {
        global_units.set_units(c.joules, c.kilo);
        db.masters.edit_to_user_units();
        EXPECT_NEAR(master_gf(), c.gf, 1e-9 * std::fabs(c.gf)) << c.joules << c.kilo;
        // A second call changes nothing.
        db.masters.edit_to_user_units();
        EXPECT_NEAR(master_gf(), c.gf, 1e-9 * std::fabs(c.gf));
    }
}

TEST_F(EditRecord, ReactionSumsPutBackTheUnitsOfTheMasterEditRecord)
{
    add_master("A");
    add_master("B", 'S', {{2.0, "A"}});
    TMaster& m = db.masters;
    m.get_mst_record(m.find_mst_record("B"));
    m.mst_from_internal();
    m.edit_rec.value(K_GF) = real_data_rec(1, -1.5); // as typed, in kJ

    calc_mst_opv(); // loads A into the edit record and puts B back
    m.edit_to_user_units();
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, -1.5);

    // A completion of the secondary master does the same.
    m.mst_to_internal();
    calc_mst_record(true);
    m.mst_from_internal();
    m.edit_to_user_units();
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, -1.5);
}

TEST_F(EditRecord, ReadingABackupLeavesTheThreeEditRecordsCleared)
{
    const std::string path = tmp.path("in.txt");
    {
        std::ofstream out(path);
        out << "UNITS JOULES ONE\n"
               "ELEMENT Sodium SYMBOL Na ATOMIC_MASS 22.99 S0 51.3 ENDDATA\n"
               "MASTER Na+ PS_FLAG P CHARGE 1 GF -261880 ENDDATA\n"
               "MINERAL Halite LGK25 1.57 HF -411000 STOICH 1 Na+ ENDST ENDDATA\n"
               "ENDDATA\n";
    }
    try {
        read_backup(db, nullptr, path.c_str());
    } catch (TError& e) {
        FAIL() << e.context.CStr() << ": " << e.message.CStr();
    }
    global_units.set_units(true, true);
    ASSERT_EQ(db.masters.record_count(), 1);
    ASSERT_EQ(db.products.record_count(), 1);
    ASSERT_EQ(db.elements.record_count(), 1);

    EXPECT_EQ(db.masters.edit_rec.NAME[0], '\0');
    EXPECT_EQ(db.masters.edit_rec.value(K_GF).status, 0);
    EXPECT_EQ(db.products.edit_rec.NAME[0], '\0');
    EXPECT_EQ(db.products.edit_rec.value(K_HF).status, 0);
    EXPECT_EQ(db.elements.edit_rec.NAME[0], '\0');
    EXPECT_EQ(db.elements.edit_rec.value(K_S0)->status, 0);

    // A cancelled pick then shows an empty record, not the last one read.
    seam.picks.push_back(-1);
    db.masters.select_and_edit_mst(nullptr);
    EXPECT_EQ(db.masters.edit_rec.value(K_GF).status, 0);
}

TEST_F(EditRecord, ABackupThatFailsStillLeavesTheEditRecordsCleared)
{
    const std::string path = tmp.path("bad.txt");
    {
        std::ofstream out(path);
        out << "MASTER Na+ PS_FLAG P CHARGE 1 GF -261880 ENDDATA\nNONSENSE\n";
    }
    EXPECT_THROW(read_backup(db, nullptr, path.c_str()), TError);
    global_units.set_units(true, true);
    EXPECT_EQ(db.masters.record_count(), 1);
    EXPECT_EQ(db.masters.edit_rec.NAME[0], '\0');
}

TEST_F(EditRecord, CountsTheSpeciesThatGoWithAMasterWithoutTouchingTheEditRecord)
{
    add_master("Na+");
    add_master("Cl-");
    add_master("K+");
    add_pmg("NaCl", K_MINERAL, {"Na+", "Cl-"});
    add_pmg("NaOH", K_PRODUCT, {"Na+"});
    add_pmg("KCl", K_MINERAL, {"K+", "Cl-"});
    add_pmg("Cl2", K_GAS, {"Cl-"});

    db.products.clear_pmg_record(false);
    bounded_copy(db.products.edit_rec.NAME, NAME_LEN, "typed");

    struct Case
    {
        const char* master;
        int count;
    } cases[] = {{"Na+", 2}, {"Cl-", 3}, {"K+", 1}, {"H+", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(db.products.count_pmg_users(c.master), c.count) << c.master;
    EXPECT_STREQ(db.products.edit_rec.NAME, "typed");

    // The count is what a deletion removes.
    db.masters.delete_mst_record(db.masters.find_mst_record("Cl-"));
    EXPECT_EQ(list(db.products.names), (std::vector<std::string>{"NaOH"}));
}

TEST_F(EditRecord, KindOfAStoredName)
{
    add_pmg("NaOH", K_PRODUCT);
    add_pmg("Halite", K_MINERAL);
    add_pmg("CO2(g)", K_GAS);
    EXPECT_EQ(db.products.kind_of(0), K_PRODUCT);
    EXPECT_EQ(db.products.kind_of(1), K_MINERAL);
    EXPECT_EQ(db.products.kind_of(2), K_GAS);
    EXPECT_EQ(db.products.kind_of(3), 0);
    EXPECT_EQ(db.products.kind_of(-1), 0);
}

} // namespace

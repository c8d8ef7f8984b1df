// The element file.
#include "db_fixture.h"

using namespace dbtest;

namespace {

class ElementFile : public DbFixture
{
protected:
    // Shorthand for the database's element file.
    TElement& e = db.elements;
};

} // namespace

TEST_F(ElementFile, RecordLayoutOnDisk)
{
    e.clear_elm_record(false);
    bounded_copy(e.edit_rec.NAME, NAME_LEN, "Calcium");
    bounded_copy(e.edit_rec.SYMBOL, SYMBOL_LEN, "Ca");
    *e.edit_rec.value(K_ATOMIC_NO) = real_data_rec(1, 20.0);
    *e.edit_rec.value(K_ATOMIC_MASS) = real_data_rec(1, 40.078);
    *e.edit_rec.value(K_VALENCE) = real_data_rec(1, 2.0);
    e.edit_rec.V0 = real_data_rec(1, 26.2);
    e.edit_rec.S0 = real_data_rec(1, 41.59);
    // CP0 gets status 2 so the record layout shows where a status is stored.
    e.edit_rec.CP0 = real_data_rec(2, 25.93);
    e.edit_rec.set_text(true, "comment");
    e.add_elm_record();

    std::vector<unsigned char> b = read_file(file(".elm"));
    // One element record takes 116 bytes after the 52-byte header.
    ASSERT_EQ(b.size(), 52u + 116u);
    const size_t r = 52;
    // The record's first byte is 1, and the NUL-terminated name starts at byte 1.
    EXPECT_EQ(b[r], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 1])), "Calcium");
    EXPECT_EQ(b[r + 31], 'C');
    EXPECT_EQ(b[r + 32], 'a');
    // The symbol field spans bytes 31 to 35. "Ca" leaves bytes 33 to 35 zero.
    for (int k = 33; k <= 35; ++k)
        EXPECT_EQ(b[r + k], 0) << k;
    EXPECT_EQ(f64_at(b, r + 40), 20.0);
    EXPECT_EQ(f64_at(b, r + 52), 40.078);
    EXPECT_EQ(f64_at(b, r + 64), 2.0);
    EXPECT_EQ(f64_at(b, r + 76), 26.2);
    EXPECT_EQ(f64_at(b, r + 88), 41.59);
    // CP0's status is stored as an int at 96, just before its value at 100.
    EXPECT_EQ(i32_at(b, r + 96), 2);
    EXPECT_EQ(f64_at(b, r + 100), 25.93);
    // Offset 108 holds 52, which is where the first .jtx record starts. The next check reads this
    // comment's owner kind there.
    EXPECT_EQ(i32_at(b, r + 108), 52);
    EXPECT_EQ(i32_at(b, r + 112), 0);
    EXPECT_EQ(i32_at(read_file(file(".jtx")), 52 + 31), 0); // owner kind ELEMENT

    // Reopening reads the symbol list, values, status and comment back from disk.
    reopen();
    EXPECT_EQ(list(e.symbols), (std::vector<std::string>{"Ca"}));
    e.get_elm_record(0);
    EXPECT_DOUBLE_EQ(e.edit_rec.value(K_ATOMIC_MASS)->value, 40.078);
    EXPECT_EQ(e.edit_rec.CP0.status, 2);
    EXPECT_STREQ(e.edit_rec.COMMENT, "comment");
}

TEST_F(ElementFile, SymbolLookup)
{
    add_element("Carbon", "C", 12.011);
    add_element("Calcium", "Ca", 40.078);
    add_element("Calcium-bis", "Ca", 99.0);
    // Lookup returns the first matching index, so the duplicate "Ca" at 1 and 2 gives 1. A symbol
    // with no match gives -1.
    EXPECT_EQ(e.find_elm_symbol("Ca"), 1);
    EXPECT_EQ(e.find_elm_symbol("C"), 0);
    EXPECT_EQ(e.find_elm_symbol("Cl"), -1);

    double valence = 0;
    real_data_rec mass, s0(1, 5.0), cp0(1, 5.0);
    // s0 and cp0 go in with status 1 and value 5.0 and come out reset to 0, because Calcium has
    // neither. The call also loads the record into edit_rec and sets current.
    e.elm_data_by_symbol("Ca", mass, s0, valence, cp0);
    EXPECT_DOUBLE_EQ(mass.value, 40.078);
    EXPECT_EQ(mass.status, 1);
    EXPECT_EQ(s0.status, 0); // not set
    EXPECT_EQ(s0.value, 0.0);
    EXPECT_EQ(cp0.status, 0);
    EXPECT_EQ(e.current, 1);
    EXPECT_STREQ(e.edit_rec.NAME, "Calcium");
    EXPECT_TERROR(e.elm_data_by_symbol("Xx", mass, s0, valence, cp0), "Xx", "No Element symbol");

    // A five-letter symbol fills its field without NUL.
    add_element("Odd", "Abcde");
    EXPECT_EQ(list(e.symbols).back(), "Abcde");
    EXPECT_EQ(e.find_elm_symbol("Abcde"), 3);
    reopen();
    // After reopening, the five-letter symbol reads back intact next to the shorter ones.
    EXPECT_EQ(list(e.symbols), (std::vector<std::string>{"C", "Ca", "Ca", "Abcde"}));
}

// Lookups by symbol see the symbol that an update stored.
TEST_F(ElementFile, UpdatedSymbolIsFound)
{
    add_element("Sodium", "So");
    e.get_elm_record(0);
    bounded_copy(e.edit_rec.SYMBOL, SYMBOL_LEN, "Na");
    e.update_elm_record(0);
    // An update refreshes the symbol list, so only the new symbol is found.
    EXPECT_EQ(e.find_elm_symbol("Na"), 0);
    EXPECT_EQ(e.find_elm_symbol("So"), -1);
}

TEST_F(ElementFile, DeleteTouchesNoFormula)
{
    add_element("Carbon", "C");
    add_element("Oxygen", "O");
    add_master("CO3-2");
    db.masters.get_mst_record(0);
    bounded_copy(db.masters.edit_rec.COMPOSITION, FORMULA_LEN, "CO3-2");
    db.masters.update_mst_record(0);

    // Deleting an element leaves a master composition that names it unchanged.
    e.delete_elm_record(0);
    EXPECT_EQ(list(e.names), (std::vector<std::string>{"Oxygen"}));
    EXPECT_EQ(list(e.symbols), (std::vector<std::string>{"O"}));
    db.masters.get_mst_record(0);
    EXPECT_STREQ(db.masters.edit_rec.COMPOSITION, "CO3-2");
}

TEST_F(ElementFile, OnlyVolumeEntropyAndHeatCapacityHaveUnits)
{
    for (bool kilo : {true, false}) {
        SCOPED_TRACE(kilo);
        // Calories are used with both kilo settings. S0 and CP0 scale by 4.184 into internal units
        // in either case, and the other four fields keep 1.0.
        global_units.set_units(false, kilo);
        e.clear_elm_record(false);
        for (int id : {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0})
            *e.edit_rec.value(id) = real_data_rec(1, 1.0);
        e.elm_to_internal();
        EXPECT_DOUBLE_EQ(e.edit_rec.S0.value, 4.184);
        EXPECT_DOUBLE_EQ(e.edit_rec.CP0.value, 4.184);
        for (int id : {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0})
            EXPECT_DOUBLE_EQ(e.edit_rec.value(id)->value, 1.0) << id;
        e.elm_from_internal();
        EXPECT_DOUBLE_EQ(e.edit_rec.S0.value, 1.0);
    }
    // An element record has no GF field, so value(K_GF) returns null.
    EXPECT_EQ(e.edit_rec.value(K_GF), nullptr);
}

TEST_F(ElementFile, RecordsDeletedBehindTheIndex)
{
    add_element("Iron", "Fe");
    // Zeroing the record's first byte marks it deleted on disk while the index still lists it. The
    // get still succeeds, but update and delete throw with the record name as context.
    patch_byte(file(".elm"), 52, 0);
    e.get_elm_record(0);
    EXPECT_TERROR(e.update_elm_record(0), "Iron", "update_elm_record - record is invalid");
    EXPECT_TERROR(e.delete_elm_record(0), "Iron",
                  "delete_elm_record - this record has already been deleted");

    add_master("Fe+2");
    patch_byte(file(".mst"), 52, 0);
    db.masters.get_mst_record(0);
    EXPECT_TERROR(db.masters.update_mst_record(0), "Fe+2", "update_mst_record - record is invalid");
    EXPECT_TERROR(db.masters.delete_mst_record(0), "Fe+2",
                  "delete_mst_record - this record has already been deleted");

    add_pmg("Fe(OH)2", 2);
    patch_byte(file(".pmg"), 52, 0);
    db.products.get_pmg_record(0);
    EXPECT_TERROR(db.products.update_pmg_record(0), "Fe(OH)2",
                  "update_pmg_record - record is invalid");
    EXPECT_TERROR(db.products.delete_pmg_record(0), "Fe(OH)2",
                  "delete_pmg_record - this record has already been deleted");
}

TEST_F(ElementFile, SelectAndRefreshThroughTheSeam)
{
    add_element("Helium", "He");
    add_element("Neon", "Ne");
    seam.picks.push_back(1);
    e.select_and_edit_elm(nullptr);
    std::vector<ScriptedSeam::Call> sel = seam.of_kind("select");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].caption, "Please, Select Element Species name");
    // The picker is made on first use and kept. Pick 1 makes Neon current.
    EXPECT_EQ(seam.of_kind("make_picker").size(), 1u);
    EXPECT_EQ(e.current, 1);
    EXPECT_EQ(seam.of_kind("show_elm").size(), 1u);

    // No pick is queued, so the pick is cancelled and the editor is shown again with current still
    // 1.
    e.select_and_edit_elm(nullptr); // picker kept, pick cancelled
    EXPECT_EQ(seam.of_kind("make_picker").size(), 1u);
    EXPECT_EQ(seam.of_kind("show_elm").back().number, 1);

    e.refresh_elm_dialog();
    // A refresh leaves the element edit record's name empty.
    EXPECT_STREQ(e.edit_rec.NAME, "");
    EXPECT_EQ(seam.of_kind("refresh_elm").size(), 1u);
}

TEST_F(ElementFile, DamagedFiles)
{
    add_element("Hydrogen", "H");
    db.close_database(nullptr);
    std::vector<unsigned char> good = read_file(file(".elm"));
    std::vector<unsigned char> b = good;
    // Setting the header int at 44 to 2 makes open fail while reading records.
    put_i32_at(b, 44, 2);
    write_file(file(".elm"), b);
    EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "read_veld_file", "record read error");

    b = good;
    put_i32_at(b, 52 + 112, 40); // reference key inside the header
    write_file(file(".elm"), b);
    EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "read_veld_file",
                  "record reading error.");
    // A failed open with no database open leaves nothing open.
    EXPECT_FALSE(db.database_is_open());
}

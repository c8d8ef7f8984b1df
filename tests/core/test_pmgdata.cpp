// The product species, mineral and gas file, and the master deletion cascade.
#include "db_fixture.h"

using namespace dbtest;

namespace {

class PmgFile : public DbFixture
{
protected:
    // Every test works on the database's product species file through this reference, so records
    // added here feed the same kind lists and text store that the other files of the fixture see.
    TPMGdata& p = db.products;

    void counts(int& a, int& l) const { p.header_counts(a, l); }
};

} // namespace

TEST_F(PmgFile, RecordLayoutOnDisk)
{
    // Clearing without the flag set gives the defaults the next two checks expect: kind 2 (a
    // product species) and HKF flag 'N'.
    p.clear_pmg_record(false);
    EXPECT_EQ(p.edit_rec.kind, 2);
    EXPECT_EQ(p.edit_rec.HKF_FLAG, 'N');
    bounded_copy(p.edit_rec.NAME, NAME_LEN, "Calcite");
    bounded_copy(p.edit_rec.COMPOSITION, FORMULA_LEN, "CaCO3");
    p.edit_rec.kind = 3;
    p.edit_rec.value(K_CHARGE) = real_data_rec(2, 0.0);
    p.edit_rec.value(K_GF) = real_data_rec(1, -1128790.0);
    p.edit_rec.value(K_DVR) = real_data_rec(1, -3.5);
    p.edit_rec.STOICH.count = 2;
    p.edit_rec.STOICH.coef[0] = 1.0;
    bounded_copy(p.edit_rec.STOICH.name[0], NAME_LEN, "Ca+2");
    p.edit_rec.STOICH.coef[1] = 1.0;
    bounded_copy(p.edit_rec.STOICH.name[1], NAME_LEN, "CO3-2");
    p.edit_rec.set_text(false, "ref");
    p.add_pmg_record();

    // One record follows the 52-byte header, so the file is 52 + 1026 bytes long and the record
    // starts at r = 52.
    std::vector<unsigned char> b = read_file(file(".pmg"));
    ASSERT_EQ(b.size(), 52u + 1026u);
    const size_t r = 52;
    EXPECT_EQ(b[r], 1);
    EXPECT_EQ(i32_at(b, r + 1), 3);
    EXPECT_EQ(b[r + 5], 'N');
    // The name field begins at r + 6 and the formula field at r + 36, so a name occupies 30 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 6])), "Calcite");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 36])), "CaCO3");
    EXPECT_EQ(i32_at(b, r + 96), 2);
    EXPECT_EQ(i32_at(b, r + 252), 1);
    // Each value entry is a 32-bit flag followed by a double, 12 bytes in all. The first entry's
    // flag sits at r + 252 and its value at r + 256.
    EXPECT_EQ(f64_at(b, r + 256), -1128790.0);
    // Entry 31 of the value table starts 31 * 12 bytes past r + 252; its double lies 4 bytes
    // further, after the flag.
    EXPECT_EQ(f64_at(b, r + 252 + 31 * 12 + 4), -3.5);
    EXPECT_EQ(i16_at(b, r + 636), 2);
    EXPECT_EQ(f64_at(b, r + 646), 1.0);
    // Reaction names are 30-byte slots from r + 718, so the second name starts at r + 748.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 718 + 30])), "CO3-2");
    // set_text(false, ...) filled only the reference, so the comment slot holds 0 and the
    // reference slot points into the text store.
    EXPECT_EQ(i32_at(b, r + 1018), 0);
    EXPECT_EQ(i32_at(b, r + 1022), 52); // the reference, first text of the store
    // The text belongs to a mineral.
    EXPECT_EQ(i32_at(read_file(file(".jtx")), 52 + 31), 3);

    // Reopening rebuilds the kind lists from the stored records, not from memory.
    reopen();
    EXPECT_EQ(list(p.minerals), (std::vector<int>{0}));
    p.get_pmg_record(0);
    EXPECT_EQ(p.edit_rec.kind, 3);
    EXPECT_STREQ(p.edit_rec.REFERENCE, "ref");
    EXPECT_EQ(p.edit_rec.STOICH.count, 2);
}

TEST_F(PmgFile, KindListsFollowAddsDeletesAndReopening)
{
    add_pmg("p0", 2);
    add_pmg("m1", 3);
    add_pmg("p2", 2);
    add_pmg("g3", 4);
    add_pmg("g4", 4);
    add_pmg("p5", 2);
    EXPECT_EQ(list(p.products), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{1}));
    EXPECT_EQ(list(p.gases), (std::vector<int>{3, 4}));

    // Deleting record 2 shifts every later index down by one: products {0, 2, 5} become {0, 4},
    // and gases {3, 4} become {2, 3}.
    p.delete_pmg_record(2);
    EXPECT_EQ(list(p.products), (std::vector<int>{0, 4}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{1}));
    EXPECT_EQ(list(p.gases), (std::vector<int>{2, 3}));

    // A new record is appended at the end, index 5 of the six now live, and joins the gas list
    // there.
    add_pmg("g6", 4);
    EXPECT_EQ(list(p.gases), (std::vector<int>{2, 3, 5}));
    int np = 0, nm = 0, ng = 0;
    db.pmg_counts(np, nm, ng);
    EXPECT_EQ(np, 2);
    EXPECT_EQ(nm, 1);
    EXPECT_EQ(ng, 3);

    reopen();
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"p0", "m1", "g3", "g4", "p5", "g6"}));
    EXPECT_EQ(list(p.products), (std::vector<int>{0, 4}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{1}));
    EXPECT_EQ(list(p.gases), (std::vector<int>{2, 3, 5}));
}

TEST_F(PmgFile, CopyKeepsTheReactionWhateverTheKind)
{
    pmg_rec a;
    a.kind = 4;
    a.STOICH.count = 1;
    a.STOICH.coef[0] = 2.0;
    bounded_copy(a.STOICH.name[0], NAME_LEN, "O2");
    a.set_text(true, "c");
    pmg_rec b;
    // Assignment copies the texts into separate storage, which is why the check below finds the
    // two COMMENT pointers different.
    b = a;
    EXPECT_EQ(b.kind, 4);
    EXPECT_EQ(b.STOICH.count, 1);
    EXPECT_STREQ(b.STOICH.name[0], "O2");
    EXPECT_STREQ(b.COMMENT, "c");
    EXPECT_NE(b.COMMENT, a.COMMENT);
}

// An invalid kind is refused before anything is written, so the file
// stays openable.
TEST_F(PmgFile, InvalidKindIsRefusedBeforeWriting)
{
    add_pmg("ok", 2);
    long size = file_length(file(".pmg"));
    long texts = file_length(file(".jtx"));
    // Every value tried lies outside kinds 2 to 4, the only kinds the other tests store.
    for (int kind : {0, 1, 5, 7, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_TERROR(add_pmg("bad", kind, {}, "comment"), "bad", "invalid type of record");
        EXPECT_EQ(file_length(file(".pmg")), size);
        EXPECT_EQ(file_length(file(".jtx")), texts);
    }
    p.get_pmg_record(0);
    p.edit_rec.kind = 9;
    EXPECT_TERROR(p.update_pmg_record(0), "ok", "invalid type of record");
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"ok"}));
    reopen();
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(list(p.products), (std::vector<int>{0}));
}

TEST_F(PmgFile, StoredRecordOfAnotherKindEndsTheOpen)
{
    add_pmg("first", 2);
    add_pmg("strange", 2);
    add_pmg("gone", 2);
    p.delete_pmg_record(2);
    db.close_database(nullptr);
    // A deleted record's kind is not looked at.
    patch_i32(file(".pmg"), 52 + 2 * 1026 + 1, 8);
    // A deleted record still lies in the file, yet opening skips its kind and succeeds.
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    db.close_database(nullptr);
    // This overwrites the kind of the live second record, which is why opening then fails, naming
    // that record.
    patch_i32(file(".pmg"), 52 + 1026 + 1, 8);
    EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "strange", "invalid type of record");
    // A failed open leaves the database, the species file and the text store all closed.
    EXPECT_FALSE(db.database_is_open());
    EXPECT_FALSE(p.is_opened());
    EXPECT_FALSE(db.texts.is_opened());
}

TEST_F(PmgFile, UpdateKeepsListsOrMovesAChangedKind)
{
    add_pmg("a", 2);
    add_pmg("b", 3);
    add_pmg("c", 2);
    p.get_pmg_record(0);
    p.edit_rec.value(K_LGK25) = real_data_rec(1, 3.0);
    p.update_pmg_record(0);
    EXPECT_EQ(list(p.products), (std::vector<int>{0, 2}));

    // Saved as a mineral: listed as the next opening would list it.
    p.edit_rec.kind = 3;
    // Changing kind 2 to 3 takes index 0 out of the products and places it first among the
    // minerals, the same order a reopen produces.
    p.update_pmg_record(0);
    EXPECT_EQ(list(p.products), (std::vector<int>{2}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{0, 1}));
    reopen();
    EXPECT_EQ(list(p.products), (std::vector<int>{2}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{0, 1}));

    // A record with a text cannot change its kind: the text belongs to the
    // old kind, and nothing is written.
    add_pmg("d", 4, {}, "gas text");
    p.get_pmg_record(3);
    p.edit_rec.kind = 2;
    // The record carries a comment, so changing its kind is refused before anything is written.
    EXPECT_TERROR(p.update_pmg_record(3), "d", "Error record type");
    EXPECT_EQ(list(p.gases), (std::vector<int>{3}));
    p.get_pmg_record(3);
    EXPECT_EQ(p.edit_rec.kind, 4);
}

TEST_F(PmgFile, DeletingAMasterDeletesItsSpecies)
{
    add_master("Ca+2");
    add_master("CO3-2");
    add_master("CaOH+", 'S', {{1.0, "Ca+2"}}); // a secondary master stays
    add_pmg("s0", 2, {"CO3-2"});
    add_pmg("s1", 3, {"Ca+2", "CO3-2"});
    add_pmg("s2", 2, {"Ca+2"});
    add_pmg("s3", 4, {"CO3-2"});
    // A species that names the deleted master twice must still be removed only once; a second
    // removal would shift the indices and take a wrong record.
    add_pmg("s4", 2, {"Ca+2", "Ca+2"}); // named twice, deleted once
    add_pmg("s5", 2, {});

    // Deleting Ca+2 removes s1, s2 and s4. The survivors s0, s3 and s5 are renumbered 0, 1 and 2,
    // leaving products {0, 2} and gas {1}.
    db.masters.delete_mst_record(0);
    EXPECT_EQ(list(db.masters.names), (std::vector<std::string>{"CO3-2", "CaOH+"}));
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"s0", "s3", "s5"}));
    EXPECT_EQ(list(p.products), (std::vector<int>{0, 2}));
    EXPECT_EQ(list(p.minerals), (std::vector<int>{}));
    EXPECT_EQ(list(p.gases), (std::vector<int>{1}));
    int a = 0, l = 0;
    // The first count stays at 6, the records ever written, while the second drops to the 3 still
    // live.
    p.header_counts(a, l);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(l, 3);
    // The cascade leaves the last species it loaded in the edit record.
    EXPECT_STREQ(p.edit_rec.NAME, "s5");

    reopen();
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"s0", "s3", "s5"}));
    // CaOH+ moved to index 1 and survived, even though its reaction still names Ca+2.
    db.masters.get_mst_record(1);
    EXPECT_STREQ(db.masters.edit_rec.STOICH.name[0], "Ca+2");
}

// The two masters differ only in their 30th character, so a shorter comparison would delete both
// species.
TEST_F(PmgFile, CascadeComparesFullWidthNames)
{
    std::string n30(30, 'M');
    add_master(n30.c_str());
    add_master((std::string(29, 'M') + "N").c_str());
    add_pmg("uses_full", 2, {n30.c_str()});
    add_pmg("uses_other", 2, {(std::string(29, 'M') + "N").c_str()});
    db.masters.delete_mst_record(0);
    EXPECT_EQ(list(p.names), (std::vector<std::string>{"uses_other"}));
}

TEST_F(PmgFile, SelectAndEditThroughTheSeam)
{
    // With no records there is nothing to select, so no selection call is made; the dialog is
    // still shown once.
    p.select_and_edit_pmg(nullptr);
    EXPECT_TRUE(seam.of_kind("select_pmg").empty());
    EXPECT_EQ(seam.of_kind("show_pmg").size(), 1u);

    add_pmg("a", 2);
    p.clear_pmg_record(false);
    bounded_copy(p.edit_rec.NAME, NAME_LEN, "b");
    p.edit_rec.kind = 4;
    // The value stored as 5000 reads back as 5.0 after selection, so the edit path divides this
    // entry by 1000.
    p.edit_rec.value(K_DHR) = real_data_rec(1, 5000.0);
    p.add_pmg_record();
    p.clear_pmg_record(false);

    // The scripted seam answers the selection with index 1, the gas "b".
    seam.pmg_picks.push_back(1);
    p.select_and_edit_pmg(nullptr);
    std::vector<ScriptedSeam::Call> sel = seam.of_kind("select_pmg");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].caption, "Please, Select Non-Master Species name");
    EXPECT_EQ(sel[0].number, 0);
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(p.edit_rec.kind, 4);
    EXPECT_DOUBLE_EQ(p.edit_rec.value(K_DHR).value, 5.0);
    EXPECT_EQ(seam.of_kind("show_pmg").back().number, 1);

    // Refreshing clears the edit record to its defaults before the dialog is redrawn.
    p.refresh_pmg_dialog();
    EXPECT_EQ(p.edit_rec.kind, 2);
    EXPECT_STREQ(p.edit_rec.NAME, "");
    EXPECT_EQ(seam.of_kind("refresh_pmg").size(), 1u);
}

TEST_F(PmgFile, DamagedStoichCount)
{
    add_pmg("x", 2, {"A"});
    db.close_database(nullptr);
    // Counts of -3, 11 and 32767 all fail the read, while 10 is accepted below, so the accepted
    // counts reach 10.
    for (int16_t bad : {int16_t(-3), int16_t(11), int16_t(32767)}) {
        SCOPED_TRACE(bad);
        patch_i16(file(".pmg"), 52 + 636, bad);
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "read_veld_file",
                      "record read error");
        EXPECT_FALSE(db.database_is_open());
    }
    patch_i16(file(".pmg"), 52 + 636, 10);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    p.get_pmg_record(0);
    EXPECT_EQ(p.edit_rec.STOICH.count, 10);
}

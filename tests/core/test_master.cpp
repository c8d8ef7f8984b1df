// The master species file.
#include "db_fixture.h"

using namespace dbtest;

namespace {

class MasterFile : public DbFixture
{
protected:
    TMaster& m = db.masters;

    // Reads only the live count from the pair that header_counts fills.
    int live() const
    {
        int a = 0, l = 0;
        m.header_counts(a, l);
        return l;
    }
    // Reads only the appended count, which includes records later marked deleted.
    int appended() const
    {
        int a = 0, l = 0;
        m.header_counts(a, l);
        return a;
    }
};

} // namespace

TEST_F(MasterFile, RecordLayoutOnDisk)
{
    // Fills a record whose fields all land at known offsets, so the byte checks below pin the
    // on-disk layout.
    m.clear_mst_record(false);
    bounded_copy(m.edit_rec.NAME, NAME_LEN, "CO3-2");
    bounded_copy(m.edit_rec.COMPOSITION, FORMULA_LEN, "CO3-2");
    m.edit_rec.PS_FLAG = 'S';
    m.edit_rec.HKF_FLAG = 'Y';
    m.edit_rec.value(K_CHARGE) = real_data_rec(1, -2.0);
    m.edit_rec.value(K_GFW) = real_data_rec(2, 60.009);
    m.edit_rec.value(K_GF) = real_data_rec(1, -527810.0);
    m.edit_rec.value(K_DVR) = real_data_rec(2, 1.5);
    m.edit_rec.STOICH.count = 2;
    m.edit_rec.STOICH.coef[0] = 1.0;
    bounded_copy(m.edit_rec.STOICH.name[0], NAME_LEN, "HCO3-");
    m.edit_rec.STOICH.coef[1] = -1.0;
    bounded_copy(m.edit_rec.STOICH.name[1], NAME_LEN, "H+");
    m.add_mst_record();

    ASSERT_EQ(m.offsets.Count(), 1);
    // The first record follows the 52-byte file header.
    EXPECT_EQ(m.offsets[0], 52);
    EXPECT_EQ(appended(), 1);
    EXPECT_EQ(live(), 1);

    std::vector<unsigned char> b = read_file(file(".mst"));
    ASSERT_EQ(b.size(), 52u + 1023u);
    EXPECT_EQ(i32_at(b, 44), 1);
    EXPECT_EQ(i32_at(b, 48), 1);
    const size_t r = 52;
    // Byte 0 is the validity flag, bytes 1 and 2 hold PS_FLAG and HKF_FLAG, the name starts at
    // byte 3 and the composition at byte 33.
    EXPECT_EQ(b[r + 0], 1);
    EXPECT_EQ(b[r + 1], 'S');
    EXPECT_EQ(b[r + 2], 'Y');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 3])), "CO3-2");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 33])), "CO3-2");
    // Each value slot is 12 bytes: a 4-byte status, then an 8-byte double. GFW (id 17) lies 12
    // slots after CHARGE at 93, so slot = 93 + (id - 5) * 12. For GF (id 18) that gives 249, and
    // DVR (id 49) gives 249 + 31 * 12 = 621.
    EXPECT_EQ(i32_at(b, r + 93), 1);                      // CHARGE status
    EXPECT_EQ(f64_at(b, r + 97), -2.0);                   // CHARGE value
    EXPECT_EQ(i32_at(b, r + 93 + 12 * 12), 2);            // GFW (id 17)
    EXPECT_EQ(f64_at(b, r + 93 + 12 * 12 + 4), 60.009);
    EXPECT_EQ(i32_at(b, r + 249), 1);                     // GF (id 18)
    EXPECT_EQ(f64_at(b, r + 253), -527810.0);
    EXPECT_EQ(i32_at(b, r + 249 + 31 * 12), 2);           // DVR (id 49)
    // The STOICH count is a 16-bit value at 633, right after the DVR slot. Ten 8-byte coefficients
    // fill 635 to 714, and ten 30-byte names fill 715 to 1014.
    EXPECT_EQ(i16_at(b, r + 633), 2);
    EXPECT_EQ(f64_at(b, r + 635), 1.0);
    EXPECT_EQ(f64_at(b, r + 643), -1.0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 715])), "HCO3-");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[r + 745])), "H+");
    // The comment key and the reference key close the 1023-byte record. Both are 0 because no text
    // was given.
    EXPECT_EQ(i32_at(b, r + 1015), 0);
    EXPECT_EQ(i32_at(b, r + 1019), 0);

    // And back.
    reopen();
    m.get_mst_record(0);
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(m.edit_rec.PS_FLAG, 'S');
    EXPECT_EQ(m.edit_rec.HKF_FLAG, 'Y');
    EXPECT_EQ(m.edit_rec.value(K_GFW).status, 2);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, -527810.0);
    EXPECT_EQ(m.edit_rec.STOICH.count, 2);
    EXPECT_STREQ(m.edit_rec.STOICH.name[1], "H+");
}

TEST_F(MasterFile, DuplicateNameWritesNothing)
{
    add_master("Ca+2");
    long size = file_length(file(".mst"));
    EXPECT_TERROR(add_master("Ca+2", 'P', {}, "a comment"), "Ca+2",
                  "A record with that name already exists in the data base");
    EXPECT_EQ(file_length(file(".mst")), size);
    // The text store is still only its 52-byte header, so the name check runs before any comment
    // is stored.
    EXPECT_EQ(file_length(file(".jtx")), 52);
    EXPECT_EQ(m.names.Count(), 1);
}

TEST_F(MasterFile, IndexChecks)
{
    EXPECT_TERROR(m.get_mst_record(0), "read_veld_file", "bad index");
    add_master("A");
    add_master("B");
    // Index -1 and index 2, which equals the count, are both refused by get, update and delete.
    for (int bad : {-1, 2}) {
        SCOPED_TRACE(bad);
        EXPECT_TERROR(m.get_mst_record(bad), "read_veld_file", "bad index");
        EXPECT_TERROR(m.update_mst_record(bad), "read_veld_file", "bad index");
        EXPECT_TERROR(m.delete_mst_record(bad), "read_veld_file", "bad index");
    }
    db.close_database(nullptr);
    EXPECT_TERROR(m.get_mst_record(0), "read_veld_file", "file is not open");
}

TEST_F(MasterFile, UpdateNeedsTheListedName)
{
    for (const char* n : {"M0", "M1", "M2", "M3", "M4"})
        add_master(n);
    m.get_mst_record(4);
    // Update takes the name in the edit record, M4, and refuses it for index 3. The error is
    // raised with the name listed at that index as context.
    EXPECT_TERROR(m.update_mst_record(3), "M3", "illegal record index");

    m.get_mst_record(3);
    m.edit_rec.value(K_GF) = real_data_rec(1, -100.0);
    long size = file_length(file(".mst"));
    m.update_mst_record(3);
    // The rewrite happens in place, so the file does not grow.
    EXPECT_EQ(file_length(file(".mst")), size);
    m.clear_mst_record(false);
    m.get_mst_record(3);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, -100.0);
}

TEST_F(MasterFile, DeleteShiftsIndexesAndSurvivesReopening)
{
    add_master("A");
    add_master("B");
    add_master("C");
    m.delete_mst_record(0);
    EXPECT_EQ(list(m.names), (std::vector<std::string>{"B", "C"}));
    // Deletion only clears the validity byte. The appended count keeps the dead record, and the
    // names and indexes shift down.
    EXPECT_EQ(appended(), 3);
    EXPECT_EQ(live(), 2);
    m.get_mst_record(0);
    EXPECT_STREQ(m.edit_rec.NAME, "B");
    EXPECT_EQ(read_file(file(".mst"))[52], 0); // validity byte cleared

    reopen();
    EXPECT_EQ(list(m.names), (std::vector<std::string>{"B", "C"}));
    // On reopen the dead record is skipped, so index 0 now points at the second record, 52 + 1023.
    EXPECT_EQ(m.offsets[0], 52 + 1023);
    EXPECT_EQ(live(), 2);
    EXPECT_EQ(appended(), 3);
}

TEST_F(MasterFile, TextsAreStoredReplacedAndDropped)
{
    add_master("Na+", 'P', {}, "comment 10", "a reference");
    int text_appended = 0, text_live = 0;
    // Here file 2's counts track the stored texts: one for the comment and one for the reference.
    db.file_counts(2, text_appended, text_live);
    EXPECT_EQ(text_appended, 2);
    EXPECT_EQ(text_live, 2);

    reopen();
    m.get_mst_record(0);
    EXPECT_STREQ(m.edit_rec.COMMENT, "comment 10");
    EXPECT_STREQ(m.edit_rec.REFERENCE, "a reference");

    // Same length in place, other length appended, none dropped.
    m.edit_rec.set_text(true, "COMMENT 10");
    m.update_mst_record(0);
    db.file_counts(2, text_appended, text_live);
    EXPECT_EQ(text_appended, 2);
    // A reference of another length is appended, which gives 3 appended texts. The old reference
    // is dropped, so 2 texts stay live.
    m.edit_rec.set_text(false, "another reference");
    m.update_mst_record(0);
    db.file_counts(2, text_appended, text_live);
    EXPECT_EQ(text_appended, 3);
    EXPECT_EQ(text_live, 2);
    m.clear_mst_record(false);
    m.get_mst_record(0);
    EXPECT_STREQ(m.edit_rec.COMMENT, "COMMENT 10");
    EXPECT_STREQ(m.edit_rec.REFERENCE, "another reference");

    m.delete_mst_record(0);
    db.file_counts(2, text_appended, text_live);
    EXPECT_EQ(text_live, 0);
    std::vector<unsigned char> b = read_file(file(".mst"));
    // Deleting the record drops both its texts and zeroes both keys at offsets 1015 and 1019.
    EXPECT_EQ(i32_at(b, 52 + 1015), 0);
    EXPECT_EQ(i32_at(b, 52 + 1019), 0);
}

TEST_F(MasterFile, PrimaryMasterCarriesNoReaction)
{
    add_master("HCO3-", 'S', {{1.0, "CO3-2"}, {1.0, "H+"}});
    // A primary copy drops the reaction...
    master_rec primary;
    primary = m.edit_rec;
    EXPECT_EQ(primary.STOICH.count, 2);
    m.edit_rec.PS_FLAG = 'P';
    // Assigning a record whose PS_FLAG is 'P' resets STOICH.count to 0.
    primary = m.edit_rec;
    EXPECT_EQ(primary.STOICH.count, 0);
    // ... and so does a primary record loaded from the file, whatever its
    // stored count.
    patch_byte(file(".mst"), 52 + 1, 'P');
    // Byte 53 is the first record's PS_FLAG, patched to 'P' while the stored count stays 2.
    reopen();
    m.get_mst_record(0);
    EXPECT_EQ(m.edit_rec.PS_FLAG, 'P');
    EXPECT_EQ(m.edit_rec.STOICH.count, 0);
}

TEST_F(MasterFile, ValueByName)
{
    add_master("A");
    m.clear_mst_record(false);
    bounded_copy(m.edit_rec.NAME, NAME_LEN, "B");
    m.edit_rec.value(K_CHARGE) = real_data_rec(1, 2.0);
    m.edit_rec.value(K_OPV) = real_data_rec(2, 4.0);
    m.add_mst_record();

    m.get_mst_record(0);
    // A failed lookup throws before loading anything, so the edit record and current keep record
    // A.
    EXPECT_TERROR(m.mst_value_by_name(0, "Z"), "Z", "No Master Species name");
    EXPECT_STREQ(m.edit_rec.NAME, "A"); // untouched by the failed lookup
    EXPECT_EQ(m.current, 0);

    // The first argument picks the value: 0 gives CHARGE (2.0) and 1 gives OPV (4.0). A successful
    // lookup loads the record, so current becomes 1.
    EXPECT_DOUBLE_EQ(m.mst_value_by_name(0, "B"), 2.0);
    EXPECT_DOUBLE_EQ(m.mst_value_by_name(1, "B"), 4.0);
    EXPECT_EQ(m.current, 1);
}

TEST_F(MasterFile, ThermoByNameCompletesQuietlyAndCopies)
{
    m.clear_mst_record(false);
    bounded_copy(m.edit_rec.NAME, NAME_LEN, "Ca+2");
    m.edit_rec.value(K_CHARGE) = real_data_rec(1, 2.0);
    m.edit_rec.value(K_SIT3) = real_data_rec(1, 0.25);
    m.edit_rec.value(K_GF) = real_data_rec(1, -552790.0);
    m.edit_rec.value(K_HF) = real_data_rec(1, -543000.0);
    m.edit_rec.value(K_VF) = real_data_rec(1, -18.0);
    m.add_mst_record();
    m.clear_mst_record(false);

    real_data_rec formation[8], properties[12];
    EXPECT_TERROR(m.mst_thermo_by_name("Mg+2", formation, properties), "Mg+2",
                  "No Master Species name");
    m.mst_thermo_by_name("Ca+2", formation, properties);
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(formation[0].status, 1);
    EXPECT_DOUBLE_EQ(formation[0].value, -552790.0);
    // Status 2 marks a calculated value. Here SF = (HF - GF) / T_REF = (-543000 + 552790) / T_REF
    // = 9790 / T_REF.
    EXPECT_EQ(formation[2].status, 2); // SF completed from GF and HF
    EXPECT_NEAR(formation[2].value, (-543000.0 + 552790.0) / T_REF, 1e-9);
    EXPECT_DOUBLE_EQ(formation[7].value, -18.0);
    // The properties array starts with CHARGE at slot 0 and ends with SIT3 at slot 11.
    EXPECT_EQ(properties[0].status, 1);
    EXPECT_DOUBLE_EQ(properties[0].value, 2.0);
    EXPECT_DOUBLE_EQ(properties[11].value, 0.25);
    EXPECT_TRUE(seam.calls.empty()); // quiet: no box, no question
}

TEST_F(MasterFile, UnitConversions)
{
    // With units set to kilocalories, energies are multiplied by 4184 on entry, giving 4184 J for
    // GF and 4.184 for S0. VF and LGK25 pass unchanged, and mst_from_internal divides back.
    global_units.set_units(false, true); // kilocalories
    m.clear_mst_record(false);
    m.edit_rec.value(K_GF) = real_data_rec(1, 1.0);
    m.edit_rec.value(K_S0) = real_data_rec(1, 1.0);
    m.edit_rec.value(K_VF) = real_data_rec(1, 1.0);
    m.edit_rec.value(K_LGK25) = real_data_rec(1, 1.0);
    m.mst_to_internal();
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, 4184.0);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_S0).value, 4.184);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_VF).value, 1.0);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_LGK25).value, 1.0);
    m.mst_from_internal();
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, 1.0);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_S0).value, 1.0);
}

TEST_F(MasterFile, ClearCalculatedKeepsEnteredValues)
{
    m.clear_mst_record(false);
    m.edit_rec.value(K_GF) = real_data_rec(1, 1.0);
    m.edit_rec.value(K_HF) = real_data_rec(2, 2.0);
    // Clearing with true resets only calculated values (status 2) to status 0 and value 0.0.
    // Entered values with status 1 stay.
    m.clear_mst_record(true);
    EXPECT_EQ(m.edit_rec.value(K_GF).status, 1);
    EXPECT_EQ(m.edit_rec.value(K_HF).status, 0);
    EXPECT_EQ(m.edit_rec.value(K_HF).value, 0.0);
}

// Names that fill the whole 30-character field carry no NUL.
TEST_F(MasterFile, FullWidthNames)
{
    std::string n30(30, 'x');
    add_master(n30.c_str(), 'P', {}, "comment");
    EXPECT_EQ(list(m.names), (std::vector<std::string>{n30}));
    EXPECT_EQ(m.find_mst_record(n30.c_str()), 0);
    // Names are compared over the 30-character field only, so a longer probe still finds the
    // record.
    EXPECT_EQ(m.find_mst_record((n30 + "yz").c_str()), 0); // compared over 30
    EXPECT_TERROR(add_master(n30.c_str()), n30,
                  "A record with that name already exists in the data base");
    reopen();
    m.get_mst_record(0);
    EXPECT_EQ(std::string(m.edit_rec.NAME, 30), n30);
    EXPECT_STREQ(m.edit_rec.COMMENT, "comment");
    // The error context is cut to the first 30 characters of the probe.
    EXPECT_TERROR(m.mst_value_by_name(0, (std::string(30, 'q') + "tail").c_str()),
                  std::string(30, 'q'), "No Master Species name");
}

TEST_F(MasterFile, DamagedFilesAreClearErrors)
{
    add_master("A", 'S', {{1.0, "B"}});
    add_master("B");
    db.close_database(nullptr);
    std::vector<unsigned char> good = read_file(file(".mst"));

    struct Case
    {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
    } cases[] = {
        {"STOICH count below 0", [](std::vector<unsigned char>& b) { put_i16_at(b, 52 + 633, -1); }},
        {"STOICH count above 10", [](std::vector<unsigned char>& b) { put_i16_at(b, 52 + 633, 11); }},
        {"header count past the end",
         [](std::vector<unsigned char>& b) { put_i32_at(b, 44, 3); }},
        {"huge header count",
         [](std::vector<unsigned char>& b) { put_i32_at(b, 44, 0x7fffffff); }},
        {"negative header count",
         [](std::vector<unsigned char>& b) { put_i32_at(b, 44, -2); }},
        {"record cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }},
        {"comment key inside the header",
         [](std::vector<unsigned char>& b) { put_i32_at(b, 52 + 1015, 12); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy of the good bytes, so the cases do not add up.
        std::vector<unsigned char> b = good;
        c.damage(b);
        write_file(file(".mst"), b);
        try {
            EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
            ADD_FAILURE() << "opened";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), "read_veld_file");
            EXPECT_TRUE(S(e.message) == "record read error" ||
                        S(e.message) == "record reading error.")
                << S(e.message);
        }
        // Every failed open leaves the database closed. Reopening the good bytes afterwards shows
        // the damage was the only cause.
        EXPECT_FALSE(db.database_is_open());
    }
    write_file(file(".mst"), good);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(list(m.names), (std::vector<std::string>{"A", "B"}));
}

// After a failed read the stream is used again for the next record.
TEST_F(MasterFile, FailedReadLeavesTheFileUsable)
{
    // A record kept decoded since it was written would answer for the disk.
    m.set_cache_limit(0);
    // The cache limit of 0, set just above, makes every get read the disk, so the damage below is
    // seen.
    add_master("A", 'P', {}, "text of A");
    add_master("B");
    // Damage A's comment record after the index was loaded.
    patch_i32(file(".jtx"), 52 + 36, 1 << 30);
    // At 52 + 36 lies the length of the first text in the store, here A's comment. A length of
    // 2^30 runs past the file, so the read fails.
    EXPECT_TERROR(m.get_mst_record(0), "read_veld_file", "record reading error.");
    // After the failed read, the same stream still serves record B and a later append.
    m.get_mst_record(1);
    EXPECT_STREQ(m.edit_rec.NAME, "B");
    add_master("C", 'P', {}, "text of C");
    m.get_mst_record(2);
    EXPECT_STREQ(m.edit_rec.COMMENT, "text of C");
}

TEST_F(MasterFile, SelectAndEditThroughTheSeam)
{
    // With an empty file no pick is offered; the editor opens on the edit record.
    m.select_and_edit_mst(nullptr);
    EXPECT_TRUE(seam.of_kind("select").empty());
    ASSERT_EQ(seam.of_kind("show_mst").size(), 1u);
    // Number 0 means the editor was made anew. A later show gives 1.
    EXPECT_EQ(seam.of_kind("show_mst")[0].number, 0); // made anew
    EXPECT_NE(m.editor, nullptr);

    add_master("A");
    m.clear_mst_record(false);
    bounded_copy(m.edit_rec.NAME, NAME_LEN, "B");
    m.edit_rec.value(K_GF) = real_data_rec(1, -2000.0);
    m.add_mst_record();
    m.clear_mst_record(false);

    // The scripted seam answers the next select with index 1. Without a queued pick, the third
    // call below is cancelled.
    seam.picks.push_back(1);
    m.select_and_edit_mst(nullptr);
    std::vector<ScriptedSeam::Call> sel = seam.of_kind("select");
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].caption, "Please, Select Master Species name");
    // The select offers both records, and the pick loads record 1 with its GF of -2000 shown as
    // -2.
    EXPECT_EQ(sel[0].number, 2);
    EXPECT_EQ(m.current, 1);
    EXPECT_DOUBLE_EQ(m.edit_rec.value(K_GF).value, -2.0); // shown in kJ
    EXPECT_EQ(seam.of_kind("show_mst").back().number, 1); // shown again

    // Cancelled: the edit record stays as it was.
    m.select_and_edit_mst(nullptr);
    EXPECT_EQ(m.current, 1);
    EXPECT_STREQ(m.edit_rec.NAME, "B");
}

TEST_F(MasterFile, RefreshClearsOnlyWithAnEditor)
{
    add_master("A");
    m.get_mst_record(0);
    // Without an editor, a refresh leaves the edit record and makes no seam call.
    m.refresh_mst_dialog();
    EXPECT_STREQ(m.edit_rec.NAME, "A");
    EXPECT_TRUE(seam.of_kind("refresh_mst").empty());

    m.select_and_edit_mst(nullptr); // makes the editor (the pick is cancelled)
    m.refresh_mst_dialog();
    EXPECT_STREQ(m.edit_rec.NAME, "");
    EXPECT_EQ(seam.of_kind("refresh_mst").size(), 1u);
}

// ---- reactions between masters ------------------------------------------------

TEST_F(MasterFile, SavesThatWouldCloseACycleOfReactionsAreRefused)
{
    add_master("A");
    add_master("B", 'S', {{1.0, "A"}});
    add_master("C", 'S', {{1.0, "B"}, {2.0, "A"}});
    // M0 to M14, each built on the one before
    add_master("M0", 'S', {{1.0, "A"}});
    // This builds the chain M0 to M14 so that a cycle through it is longer than the refusal text
    // shows.
    for (int k = 1; k < 15; ++k) {
        const std::string name = "M" + std::to_string(k), before = "M" + std::to_string(k - 1);
        add_master(name.c_str(), 'S', {{1.0, before.c_str()}});
    }
    typedef std::vector<std::pair<double, const char*>> Reaction;
    struct Case
    {
        const char* name;
        char flag;
        Reaction reaction;
        const char* refusal; // null: stored
    } cases[] = {
        {"B", 'S', {{1.0, "C"}}, "reaction cycle: B -> C -> B"},
        {"B", 'S', {{1.0, "A"}, {1.0, "B"}}, "reaction cycle: B -> B"},
        {"New", 'S', {{1.0, "A"}, {-1.0, "New"}}, "reaction cycle: New -> New"},
        {"M0", 'S', {{1.0, "M14"}},
         "reaction cycle: M0 -> M14 -> M13 -> M12 -> M11 -> M10 -> M9 -> M8 -> M7 -> M6 -> ... "
         "-> M0"},
        // through masters that are not in the file, or are primary, no
        // reaction leads anywhere
        {"B", 'S', {{1.0, "A"}, {1.0, "Nowhere"}}, nullptr},
        {"A", 'P', {{1.0, "C"}}, nullptr},
        {"Other", 'S', {{1.0, "C"}, {1.0, "M14"}}, nullptr},
    };
    // The cases run in order on one file, so an accepted save, such as B's new reaction, changes
    // the graph for the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long mst_size = file_length(file(".mst"));
        const int count = m.record_count();
        const int at = m.find_mst_record(c.name);
        std::vector<std::string> stored_terms;
        if (at >= 0) {
            m.get_mst_record(at);
            for (int k = 0; k < m.edit_rec.STOICH.count; ++k)
                stored_terms.push_back(S(field_text(m.edit_rec.STOICH.name[k], NAME_LEN)));
        }
        m.clear_mst_record(false);
        bounded_copy(m.edit_rec.NAME, NAME_LEN, c.name);
        m.edit_rec.PS_FLAG = c.flag;
        m.edit_rec.value(K_CHARGE) = real_data_rec(1, 0.0);
        m.edit_rec.STOICH.count = short(c.reaction.size());
        for (size_t k = 0; k < c.reaction.size(); ++k) {
            m.edit_rec.STOICH.coef[k] = c.reaction[k].first;
            bounded_copy(m.edit_rec.STOICH.name[k], NAME_LEN, c.reaction[k].second);
        }
        // reaction_cycle checks the edit record as it stands, before any save, and returns an
        // empty text when there is no cycle.
        EXPECT_EQ(S(m.reaction_cycle()), c.refusal ? c.refusal : "");
        auto save = [&] {
            if (at >= 0)
                m.update_mst_record(at);
            else
                m.add_mst_record();
        };
        if (!c.refusal) {
            save();
            continue;
        }
        // The refused save throws the cycle text with the record name as context.
        EXPECT_TERROR(save(), c.name, c.refusal);
        // nothing written
        EXPECT_EQ(file_length(file(".mst")), mst_size);
        EXPECT_EQ(m.record_count(), count);
        // The stored reaction is reread after a reopen and must match the terms captured before
        // the attempt.
        if (at >= 0) {
            reopen();
            m.get_mst_record(at);
            std::vector<std::string> terms;
            for (int k = 0; k < m.edit_rec.STOICH.count; ++k)
                terms.push_back(S(field_text(m.edit_rec.STOICH.name[k], NAME_LEN)));
            EXPECT_EQ(terms, stored_terms);
        }
    }
}

TEST_F(MasterFile, DeletionsThatWouldLeaveReactionsNamingNoMasterAreRefused)
{
    add_master("A");
    add_master("B", 'S', {{1.0, "A"}});
    add_master("C", 'S', {{1.0, "B"}, {2.0, "A"}, {1.0, "A"}});
    add_master("Lone");
    add_master("Self", 'S', {{1.0, "Later"}});
    // Record 4 (Self) gets its first reaction name rewritten to its own name.
    store_reaction_name(db, base, 4, 0, "Self"); // as a damaged database holds it
    // U0 to U11 all use Many
    add_master("Many");
    for (int k = 0; k < 12; ++k)
        add_master(("U" + std::to_string(k)).c_str(), 'S', {{1.0, "Many"}});
    // P0 to P10, each used by the next one
    add_master("P0");
    for (int k = 1; k <= 11; ++k)
        add_master(("P" + std::to_string(k)).c_str(), 'S',
                   {{1.0, ("P" + std::to_string(k - 1)).c_str()}});
    // The error carries this head, then one line per used master.
    const std::string head = "Master species used in the reactions of other master species "
                             "cannot be deleted; delete those or change their reactions first.";
    struct Case
    {
        std::vector<const char*> names;
        std::string lines; // none: the deletion may go on
    } cases[] = {
        {{"A"}, "\nA is used by B, C"},
        {{"B"}, "\nB is used by C"},
        {{"A", "B", "Lone"}, "\nA is used by B, C\nB is used by C"},
        {{"C"}, ""},
        {{"Lone"}, ""},
        {{"Self"}, ""}, // a reaction that names its own master goes with it
        {{"Many"}, "\nMany is used by U0, U1, U2, U3, U4, U5, U6, U7, U8, U9 and 2 more"},
        {{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11"},
         "\nP0 is used by P1\nP1 is used by P2\nP2 is used by P3\nP3 is used by P4"
         "\nP4 is used by P5\nP5 is used by P6\nP6 is used by P7\nP7 is used by P8"
         "\nP8 is used by P9\nP9 is used by P10\n... and 1 more"},
    };
    for (const Case& c : cases) {
        std::vector<int> indexes;
        for (const char* name : c.names)
            indexes.push_back(m.find_mst_record(name));
        SCOPED_TRACE(c.names[0]);
        // Record B is loaded first so the test can show that the check never touches the edit
        // record or current.
        m.get_mst_record(1);
        if (c.lines.empty())
            m.refuse_used_masters(indexes);
        else
            EXPECT_TERROR(m.refuse_used_masters(indexes), "Delete command", head + c.lines);
        // the edit record and the current index stay as they were
        EXPECT_STREQ(m.edit_rec.NAME, "B");
        EXPECT_EQ(m.current, 1);
    }
}

// The lookups by name of the three record files use a hash index; on a
// generated database of a few thousand records they must give exactly the
// answers of a plain scan of the name list in index order, also after
// deletions, additions, a reopen and with duplicate names in a file.
//
// Opening reads the record files in runs and the text store in one piece;
// it must still check every text key of every record, live or deleted, as
// reading each record does, and fail with the same errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup.h"
#include "generated_db.h"

namespace {

int plain_scan(const TCStringArray& names, const char* name, int width = NAME_LEN)
{
    for (int k = 0; k < names.Count(); ++k)
        if (safe_strncmp(names[k].CStr(), name, size_t(width)) == 0)
            return k;
    return -1;
}

const char* const LONG_NAME = "Abcdefghijklmnopqrstuvwxyz0123"; // 30 characters

class LookupScale : public GeneratedDbFixture
{
protected:
    void SetUp() override
    {
        GeneratedDbFixture::SetUp();
        read_generated(3000, 99);
        if (HasFatalFailure())
            return;
        add_master(LONG_NAME);
    }

    // Every name the generator made, with variants that must not match or
    // match only over the first 30 characters.
    std::vector<std::string> probes() const
    {
        std::vector<std::string> out;
        auto add_all = [&](const std::vector<std::string>& names) {
            for (const std::string& n : names) {
                out.push_back(n);
                out.push_back(n + "x");
                out.push_back(n.substr(0, n.size() - 1));
            }
        };
        add_all(gen.element_names);
        add_all(gen.master_names);
        add_all(gen.pmg_names);
        out.push_back(LONG_NAME);
        out.push_back(std::string(LONG_NAME) + "beyond thirty");
        out.push_back("");
        out.push_back("no such species");
        return out;
    }

    void expect_same_answers()
    {
        int hits = 0;
        for (const std::string& p : probes()) {
            const char* n = p.c_str();
            int m = db.masters.find_mst_record(n);
            ASSERT_EQ(m, plain_scan(db.masters.names, n)) << "master " << p;
            int q = db.products.find_pmg_record(n);
            ASSERT_EQ(q, plain_scan(db.products.names, n)) << "product " << p;
            int e = db.elements.find_elm_record(n);
            ASSERT_EQ(e, plain_scan(db.elements.names, n)) << "element " << p;
            hits += (m >= 0) + (q >= 0) + (e >= 0);
        }
        // Element symbols, over their five characters.
        std::vector<std::string> symbols{"", "H", "Zz", "Abcdef"};
        for (int k = 0; k < db.elements.symbols.Count(); ++k) {
            std::string sym = dbtest::S(db.elements.symbols[k]);
            symbols.push_back(sym);
            symbols.push_back(sym + "x");
            symbols.push_back(sym.substr(0, sym.size() / 2));
        }
        for (const std::string& sym : symbols)
            ASSERT_EQ(db.elements.find_elm_symbol(sym.c_str()),
                      plain_scan(db.elements.symbols, sym.c_str(), SYMBOL_LEN))
                << "symbol " << sym;
        EXPECT_EQ(db.elements.find_elm_symbol(nullptr), -1);
        EXPECT_GT(hits, 2000);
        EXPECT_EQ(db.masters.find_mst_record(nullptr), -1);
        EXPECT_EQ(db.products.find_pmg_record(nullptr), -1);
    }
};

} // namespace

TEST_F(LookupScale, SameAnswersAsAScan)
{
    ASSERT_GT(db.products.record_count(), 2500);
    expect_same_answers();
    // A name longer than the field matches the stored 30 characters.
    EXPECT_EQ(db.masters.find_mst_record((std::string(LONG_NAME) + "x").c_str()),
              db.masters.find_mst_record(LONG_NAME));
}

TEST_F(LookupScale, SameAnswersAfterDeletionsAdditionsAndReopen)
{
    // Deleting masters moves later indexes down and removes the products
    // made from them; lookups in between must follow every change.
    for (int k = 0; k < 2; ++k) {
        int index = db.masters.find_mst_record(gen.master_names[size_t(k * 7)].c_str());
        ASSERT_GE(index, 0);
        db.masters.delete_mst_record(index);
        ASSERT_EQ(db.masters.find_mst_record(gen.master_names[size_t(k * 7)].c_str()), -1);
    }
    for (int k = 0; k < 10; ++k) {
        int index = db.products.record_count() / 2;
        db.products.delete_pmg_record(index);
        db.elements.delete_elm_record(0);
        if (k == 5)
            expect_same_answers();
    }
    // A deleted name can be added again, at the end.
    const std::string again = gen.master_names[0];
    add_master(again.c_str());
    EXPECT_EQ(db.masters.find_mst_record(again.c_str()), db.masters.record_count() - 1);
    add_pmg("Fresh_species", 4, {again.c_str()});
    expect_same_answers();

    reopen();
    expect_same_answers();
}

TEST_F(LookupScale, DuplicateNamesGiveTheFirstInIndexOrder)
{
    // Two live records of one name can only come from a file written
    // elsewhere: append a copy of the first master record by hand.
    db.close_database(nullptr);
    std::vector<unsigned char> bytes = dbtest::read_file(file(".mst"));
    std::vector<unsigned char> first(bytes.begin() + 52, bytes.begin() + 52 + MST_RECORD_SIZE);
    bytes.insert(bytes.end(), first.begin(), first.end());
    for (size_t at : {44, 48}) // both header counts
        dbtest::put_i32_at(bytes, at, dbtest::i32_at(bytes, at) + 1);
    dbtest::write_file(file(".mst"), bytes);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));

    const char* name = gen.master_names[0].c_str();
    int last = db.masters.record_count() - 1;
    ASSERT_EQ(dbtest::S(db.masters.names[last]), gen.master_names[0]);
    EXPECT_EQ(db.masters.find_mst_record(name), 0);
    // With the first one deleted, the copy is found at its new index.
    db.masters.delete_mst_record(0);
    EXPECT_EQ(db.masters.find_mst_record(name), last - 1);
    expect_same_answers();
}

namespace {

// Offsets of the two text keys in each kind of record.
const size_t ELM_KEYS = 108, MST_KEYS = 1015, PMG_KEYS = 1018;

class OpenChecksTexts : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        add_element("Hydrogen", "H");
        db.elements.get_elm_record(0);
        db.elements.edit_rec.set_text(true, "element comment");
        db.elements.update_elm_record(0);
        add_master("H+", 'P', {}, "master comment", "master reference");
        add_master("Na+", 'P', {}, nullptr, "Na reference");
        add_pmg("NaOH", 2, {"Na+"}, "product comment");
        add_pmg("Gone", 3, {"Na+"}, "to be deleted");
        add_pmg("H2O(g)", 4, {"H+"}, "gas comment");
        db.products.delete_pmg_record(db.products.find_pmg_record("Gone"));
        db.close_database(nullptr);
    }

    // Offset of record k of a file of records of the given size.
    static size_t record(int k, int size) { return size_t(FILE_HEADER_SIZE + k * size); }

    int32_t key_at(const char* ext, size_t at)
    {
        return dbtest::i32_at(dbtest::read_file(file(ext)), at);
    }
};

} // namespace

TEST_F(OpenChecksTexts, SoundDatabaseOpensWithEveryText)
{
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    db.elements.get_elm_record(0);
    EXPECT_STREQ(db.elements.edit_rec.COMMENT, "element comment");
    db.masters.get_mst_record(0);
    EXPECT_STREQ(db.masters.edit_rec.REFERENCE, "master reference");
    db.products.get_pmg_record(1);
    EXPECT_STREQ(db.products.edit_rec.COMMENT, "gas comment");
    // The store is written again after the open: no stale copy is read.
    db.products.edit_rec.set_text(true, "a longer gas comment than before");
    db.products.update_pmg_record(1);
    db.products.get_pmg_record(1);
    EXPECT_STREQ(db.products.edit_rec.COMMENT, "a longer gas comment than before");
    reopen();
    db.products.get_pmg_record(1);
    EXPECT_STREQ(db.products.edit_rec.COMMENT, "a longer gas comment than before");
}

TEST_F(OpenChecksTexts, BadTextKeysFailTheOpenAsAnyRead)
{
    const int32_t na_reference = key_at(".mst", record(1, MST_RECORD_SIZE) + MST_KEYS + 4);
    const int32_t naoh_comment = key_at(".pmg", record(0, PMG_RECORD_SIZE) + PMG_KEYS);
    const long store_size = dbtest::file_length(file(".jtx"));
    struct Case
    {
        const char* what;
        const char* ext;
        size_t at;
        int32_t key;
        const char* context;
        const char* message;
    };
    const Case cases[] = {
        {"another record's text", ".pmg", record(2, PMG_RECORD_SIZE) + PMG_KEYS, naoh_comment,
         "H2O(g)", "Error record name"},
        {"a reference where a comment is", ".mst", record(1, MST_RECORD_SIZE) + MST_KEYS,
         na_reference, "Na+", "Error record type"},
        {"a key inside the header", ".elm", record(0, ELM_RECORD_SIZE) + ELM_KEYS + 4, 10,
         "read_veld_file", "record reading error."},
        {"a deleted record's key", ".pmg", record(1, PMG_RECORD_SIZE) + PMG_KEYS, naoh_comment,
         "Gone", "Error record name"},
    };
    const std::string name = file(".jtx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> saved = dbtest::read_file(file(c.ext));
        dbtest::patch_i32(file(c.ext), c.at, c.key);
        EXPECT_TERROR(db.open_database(nullptr, base.c_str()), c.context, c.message);
        EXPECT_FALSE(db.database_is_open());
        dbtest::write_file(file(c.ext), saved);
    }
    // Another owner's text whose length runs past the end of the store.
    std::vector<unsigned char> store = dbtest::read_file(name);
    dbtest::put_i32_at(store, size_t(naoh_comment) + 36, 1 << 30);
    dbtest::write_file(name, store);
    dbtest::patch_i32(file(".mst"), record(0, MST_RECORD_SIZE) + MST_KEYS, naoh_comment);
    EXPECT_TERROR(db.open_database(nullptr, base.c_str()), "read_veld_file",
                  "record reading error.");
    EXPECT_FALSE(db.database_is_open());
    EXPECT_LT(store_size, 1 << 30);
}

TEST_F(OpenChecksTexts, ATextTheStoreDoesNotHoldCostsOnlyThatText)
{
    // What a stop while writing could leave: records whose texts lie behind
    // the end of the store, or run past it.
    const long store_size = dbtest::file_length(file(".jtx"));
    const int32_t naoh_comment = key_at(".pmg", record(0, PMG_RECORD_SIZE) + PMG_KEYS);
    dbtest::patch_i32(file(".elm"), record(0, ELM_RECORD_SIZE) + ELM_KEYS,
                      int32_t(store_size + 10));
    dbtest::patch_i32(file(".mst"), record(0, MST_RECORD_SIZE) + MST_KEYS + 4,
                      int32_t(store_size));
    std::vector<unsigned char> store = dbtest::read_file(file(".jtx"));
    dbtest::put_i32_at(store, size_t(naoh_comment) + 36, 1 << 30);
    dbtest::write_file(file(".jtx"), store);

    seam.calls.clear();
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    ASSERT_TRUE(db.database_is_open());
    const auto messages = seam.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, base);
    EXPECT_NE(messages[0].text.find("They were opened without that text"), std::string::npos);
    EXPECT_NE(messages[0].text.find("\nHydrogen (comment)\nH+ (reference)\nNaOH (comment)"),
              std::string::npos)
        << messages[0].text;

    // Each keeps the rest of its data and its other text.
    db.elements.get_elm_record(0);
    EXPECT_EQ(db.elements.edit_rec.COMMENT, nullptr);
    EXPECT_EQ(db.elements.edit_rec.value(K_ATOMIC_MASS)->value, 1.0);
    db.masters.get_mst_record(0);
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "master comment");
    EXPECT_EQ(db.masters.edit_rec.REFERENCE, nullptr);
    db.products.get_pmg_record(0);
    EXPECT_STREQ(db.products.edit_rec.NAME, "NaOH");
    EXPECT_EQ(db.products.edit_rec.COMMENT, nullptr);
    db.products.get_pmg_record(1);
    EXPECT_STREQ(db.products.edit_rec.COMMENT, "gas comment");

    // The records name no text any more: the next open says nothing.
    EXPECT_EQ(key_at(".elm", record(0, ELM_RECORD_SIZE) + ELM_KEYS), 0);
    seam.calls.clear();
    reopen();
    EXPECT_TRUE(seam.of_kind("message").empty());
    db.masters.get_mst_record(0);
    EXPECT_STREQ(db.masters.edit_rec.COMMENT, "master comment");
}

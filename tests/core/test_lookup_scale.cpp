// The lookups by name of the three record files use a hash index; on a
// generated database of a few thousand records they must give exactly the
// answers of a plain scan of the name list in index order, also after
// deletions, additions, a reopen and with duplicate names in a file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "generator.h"

namespace {

int plain_scan(const TCStringArray& names, const char* name)
{
    for (int k = 0; k < names.Count(); ++k)
        if (safe_strncmp(names[k].CStr(), name, NAME_LEN) == 0)
            return k;
    return -1;
}

const char* const LONG_NAME = "Abcdefghijklmnopqrstuvwxyz0123"; // 30 characters

class LookupScale : public DbFixture
{
protected:
    GenStats gen;

    void SetUp() override
    {
        DbFixture::SetUp();
        std::ostringstream text;
        GenOptions options;
        options.records = 3000;
        options.seed = 99;
        gen = generate_backup(text, options);

        for (size_t k = 0; k < gen.element_names.size(); ++k)
            add_element(gen.element_names[k].c_str(), gen.element_symbols[k].c_str());
        for (const std::string& m : gen.master_names)
            add_master(m.c_str());
        add_master(LONG_NAME);
        // Every product names a master, so deleting masters cascades.
        for (size_t k = 0; k < gen.pmg_names.size(); ++k) {
            const std::string& m = gen.master_names[k % gen.master_names.size()];
            add_pmg(gen.pmg_names[k].c_str(), 2 + int(k % 3), {m.c_str()});
        }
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
    add_pmg("Fresh species", 4, {again.c_str()});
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
    for (int at : {44, 48}) { // both header counts, little-endian
        unsigned v = unsigned(bytes[size_t(at)]) | unsigned(bytes[size_t(at) + 1]) << 8;
        ++v;
        bytes[size_t(at)] = static_cast<unsigned char>(v & 0xff);
        bytes[size_t(at) + 1] = static_cast<unsigned char>(v >> 8);
    }
    dbtest::write_file(file(".mst"), bytes);
    db.open_database(nullptr, base.c_str());

    const char* name = gen.master_names[0].c_str();
    int last = db.masters.record_count() - 1;
    ASSERT_EQ(dbtest::S(db.masters.names[last]), gen.master_names[0]);
    EXPECT_EQ(db.masters.find_mst_record(name), 0);
    // With the first one deleted, the copy is found at its new index.
    db.masters.delete_mst_record(0);
    EXPECT_EQ(db.masters.find_mst_record(name), last - 1);
    expect_same_answers();
}
